#pragma once
// Names, constants and process-wide values shared by both SVG devices (the
// viewer SVG device and the simplified SVG device). The style block writes one
// rule per line type and the element writers put the same class on every shape
// of that line type; both go through these services so the rule and the class
// agree. Everything that must be identical in the two devices' files lives here
// once.

#include <list>
#include <string>
#include <vector>

#include "DrawRecords.h"
#include "OdString.h"

// ---- Class names -----------------------------------------------------------

// Class text of a name: CSS-hostile characters (blank ( ) - . $ [ ] | ? @ ! % ^
// * { } ' " and control characters) become "_", the rest is UTF-8 upper-cased
// byte by byte, every "&" is written as a single "&amp;" (an "&amp;" already
// there stays single) and "<", ">" as "&lt;", "&gt;".
std::string CssClassText(const OdString& name);
// The same for a name already held as UTF-8 (the driver's line type lists).
std::string CssClassText(const std::string& utf8Name);

// A class text (as CssClassText gives it) written as the class selector of a
// rule in the style block: the style block is CDATA, where no entity is read,
// so "&amp;", "&lt;" and "&gt;" are turned back into their characters, and
// every ASCII character that cannot stand in a CSS identifier as it is (all
// but letters, digits, "_" and "-") is escaped with a backslash. The selector
// then matches the class attribute, which XML reads with its entities.
std::string CssSelectorText(const std::string& classText);

// "sLt_" and the class text of a line type name; empty for the complex line
// types of the conversion driver (complexLinetypeNames, exact comparison), which
// get neither a rule nor a class.
std::string LineTypeClassName(const OdString& lineTypeName);
std::string LineTypeClassName(const std::string& utf8LineTypeName);

// The SVG form of a layer or block name, as both devices standardise it before
// writing a view: "\U+" -> "\u"; "&" -> "&amp;" (kept single); "#" -> "_"; the
// characters ( ) - . $ [ ] | ? @ ! % ^ * { } ' " (and the blank unless
// keepBlanks) -> "_XX_" with their hexadecimal code; the Latin-1 ligature
// letters spelled out; "\uXXXX" -> "_uXXXX"; other Latin-1 letters folded to
// ASCII and Latin-1 signs (160-191, 247) -> "_".
void StandardizeSvgName(OdString& name, bool keepBlanks);

// Gives every layer of the views (their own layers, then those of each block
// group) its SVG name: nameText := the name in UTF-8, displayName := the
// StandardizeSvgName form (blanks replaced). A name not yet in svgNames is
// appended to it and the layer's drawing name to sourceNames, so the two lists
// stay parallel. Group names are standardised as well, "&" first becoming
// "and".
void StandardizeViewLayerNames(std::list<DrawView>& views, std::vector<OdString>& svgNames,
                               std::vector<OdString>& sourceNames);

// ---- Bucket writing ----------------------------------------------------------

// The strokes of a colour bucket in the order both devices write them:
// polylines (with the device's polyline mode), lines, points, arcs, then
// circles and ellipses.
template <typename SvgDevice> void OutputBucketStrokes(SvgDevice& device, DrawPath& path, int polylineMode)
{
  if (!path.polylines.empty())
    device.OutputPath(path.polylines, polylineMode);
  if (!path.lines.empty())
    device.OutputLines(path.lines);
  if (!path.points.empty())
    device.OutputPoints(path.points);
  if (!path.arcs.empty())
    device.OutputArcs(path.arcs);
  if (!path.ellipses.empty())
    device.OutputCircles(path.ellipses);
}

// ---- Text attributes -------------------------------------------------------

// The decoration, italic and bold attributes of a text element, each followed
// by a blank: text-decoration for decoration 1 (underline), 2 (line-through)
// and 3 (overline), then font-style="italic" and font-weight="bold". Empty for
// a plain text.
std::string TextStyleAttributes(const DrawText& text);

// ---- Geometry --------------------------------------------------------------

// Absolute area of the triangle (x1, y1), (x2, y2), (x3, y3); the fill writers
// drop hatch slivers below 0.01 with it.
double TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3);

// SVG units per drawing unit of a view's frame: the larger of viewWidth over
// the frame's width and viewHeight over its height. An axis of the frame
// without extent gives no ratio; 1 when the view has no frame or no finite,
// positive ratio comes out, so a one-point window never yields an infinite or
// undefined scale.
double ViewFrameRatio(const DrawView& view, double viewWidth, double viewHeight);

// ---- Document constants ----------------------------------------------------

// Third line of every SVG head: a comment with the maker's web address.
extern const char* const kSvgMakerComment;
// System identifier of the SVG 1.0 document type definition.
extern const char* const kSvgDtdSystemId;
extern const char* const kSvgNamespace;
extern const char* const kXlinkNamespace;
// Namespace of the viewer's own attributes (prefix lmjs).
extern const char* const kViewerNamespace;

// ---- Process-wide values ---------------------------------------------------

// Factor for weighted line widths, written by each SVG header and read by the
// line-width hooks and the dash arrays; 1.0 before the first header.
extern double lineScaleFactor;
// Ratio of the canvas box to the view frame, written by the viewer SVG header;
// 1.0 when the view has no frame.
extern double frameRatio;
// Number of the last clip path written by either device's image writer; never
// reset, so clip path ids stay unique over every file of a run.
extern int svgClipPathCounter;
