#pragma once
// DRAWSIMPLESVG: the simplified SVG device (format 1018). For every non-empty
// view it writes one stand-alone SVG file with the viewer SVG's frame and
// coordinate system but only geometry, colour and text: no layer groups, no
// handles, hyperlinks, rooms or per-entity rows, a short header and a flat body
// of colour groups (images first, then per layer its fills, strokes and texts).
//
// Topics: device, hooks and file naming (SimpleSvgDevice.cpp); head, style
// block, metadata, width classes and dash arrays (SimpleSvgDocument.cpp); body
// and shape writers (SimpleSvgShapes.cpp); text and image writers
// (SimpleSvgText.cpp).

#include <cstdint>
#include <list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "OutputWriter.h"
#include "TRANS_BASE2.h"

class DRAWSIMPLESVG : public TRANS_BASE2
{
public:
  DRAWSIMPLESVG();
  ~DRAWSIMPLESVG() override = default;

  // ---- Hooks ---------------------------------------------------------------
  int OutputDrawing(bool firstConversion) override;
  bool SupportsEllipses() const override { return true; }
  int GetDefaultExtension(OdString& name) override;
  void FinishHeader() override {}
  // The simplified output carries no hyperlinks.
  int SetHyperlink(const OdString& url, const OdString& name, int kind) override;
  int ClearHyperlink() override;
  double LineWidthFromLineweight(int viewport, bool weighted, double lineweight) override;
  bool MayAddColors() const override { return true; }
  int GetFormatCode() const override { return 1018; }

  // ---- Device and files (SimpleSvgDevice.cpp) --------------------------------
  int ResetFile();
  int StandardizeLayerNames();
  int BeginDocument();

  // ---- Document (SimpleSvgDocument.cpp) -------------------------------------
  void WriteHeader(const DrawView& view);
  // 0, or 1 when the file could not be written whole.
  int WriteTrailer();
  void BuildLineWidthClasses();
  const std::string& LineWidthClassName(double width);
  // Dash text of a line type at scale s ("%f" lengths); false without a
  // database or a pattern of that name (ignoring case).
  bool DashArray(const OdString& lineType, std::string& text, double scale);
  // "sLW_" and the width as "%f" without trailing zeros, "." as "_".
  static std::string WidthClassName(double width);

  // ---- Body and shapes (SimpleSvgShapes.cpp) --------------------------------
  // The writers mark records as written while they go.
  int WriteDrawing(DrawView& view, const OdString& fileName);
  int OutputFill(const DrawPolyList& fills, double unused = 0.7);
  int OutputPath(const DrawPolyList& polylines, int unused = 0);
  int OutputLines(const DrawLineList& lines);
  int OutputPoints(std::vector<DrawPoint>& points);
  int OutputArcs(const DrawArcList& arcs);
  bool OutputCircles(std::vector<DrawEllipseShape>& shapes);
  bool OutputCirclesOfWidth(std::vector<DrawEllipseShape>& shapes, double lineweight);

  // ---- Texts and images (SimpleSvgText.cpp) ---------------------------------
  int OutputFontGroups(std::list<DrawFont>& fonts, const std::string& blockHandle);
  bool OutputTexts(std::vector<DrawText>& texts, const std::string& blockHandle, bool smallFont);
  int OutputEmbeddedImages(std::vector<DrawImage>& images);
  // The CSS font-family list of a font record (font name, requested name).
  std::string FontFamilyList(const std::string& fontName, const std::string& requestedName) const;

  // ======================================================================
  std::ostream* outputStream = nullptr;
  // Everything the device writes goes through it, to outputStream. The
  // simplified files keep the default number style ("%g") throughout.
  OutputWriter writer{outputStream};
  // Three random characters and, after the style block, "_" (uniqueIds only).
  std::string idPrefix;
  // Colour of the bucket being written.
  std::string fillColor;
  // Last number used by "lm_" and "lmclr_" ids; counts over the whole run.
  std::int64_t elementCounter = 0;
  // Output name without extension, fixed by the first output call.
  OdString baseName;
  int layoutCounter = 0;
  int viewCounter = 0;
  std::vector<OdString> layerNameList;
  // The root always declares version 1.1; kept for the settings copy.
  int svgVersion = 2;

protected:
  std::string ElementId();
  // The integer part of an angle; 0 for a value no integer can hold.
  static long long IntegerPart(double value);
  void Newline();
  // Canvas coordinates relative to the drawing origin (min x, max y).
  double OriginX() const { return allExtents.minX; }
  double OriginY() const { return allExtents.maxY; }
  // A canvas coordinate as p2x and p2y write it, straight into the writer.
  TrimmedNumber Coordinate(double v) const { return TrimmedNumber{v, precision}; }
  void WriteMove(const DrawPoint& p);
  // Writes the segment q -> p unless both displacements are within the path
  // tolerance; inclusive makes a displacement equal to it count as within
  // when the axis-parallel forms are chosen. True when something was written.
  bool WriteSegment(const DrawPoint& q, const DrawPoint& p, bool inclusive);
  double StrokeWidth(const DrawShape& shape);
  // The line-type class when the shape shows its pattern through a class.
  std::string ShapeLineTypeClass(const DrawShape& shape) const;
  // ` stroke-dasharray="…" ` when the shape's pattern is drawn at a scale.
  std::string DashAttribute(const DrawShape& shape);
  bool LayerIsWritten(const DrawLayer& layer);

  // The dash scale the driver set, before this device's per-file reduction;
  // the reduction is applied to it anew for every file, never on top of the
  // previous file's.
  double dashScaleSetting = 1.0;
  double dashScaleApplied = 1.0;
  bool dashScaleKnown = false;
  bool layerFilesNoted = false;
  // Suffix of a view kind; layouts and named views take the next number.
  OdString KindSuffix(int kind);
  // Files written in this run (UTF-8 names without extension).
  std::set<std::string> writtenFiles;

  // The class part of a solid line's start tag by what decides it, kept from
  // bucket to bucket: a drawing of many layers has many buckets of a line or
  // two, and making the text again for each cost more than writing its lines.
  struct SolidLineHead
  {
    int viewport = 0;
    bool weighted = false;
    bool strokeText = false;
    double lineweight = 0.0;
    double width = 0.0;
    std::string text;
  };
  static constexpr size_t kSolidLineHeads = 8;
  SolidLineHead solidLineHeads[kSolidLineHeads];
  size_t solidLineHeadCount = 0;
  size_t solidLineHeadNext = 0; // the entry the next new head replaces once all are in use
  std::uint64_t solidLineHeadsMade = 0; // heads made so far: a pointer to one may be stale once it grows
  const std::string& SolidLineHeadText(const DrawLineShape& line);

  // The family text of the font group made last and what it was made from:
  // every bucket with texts opens a family group, nearly always in the font
  // of the one before.
  bool familyTextValid = false;
  std::string familyTextFont;
  std::string familyTextStyle;
  std::string familyTextDefault;
  std::string familyText;
  const std::string& FamilyText(const DrawFont& font);
  // The font-size texts made last, by the size they were made from.
  struct SizeText
  {
    double size = 0.0;
    std::string text;
  };
  static constexpr size_t kSizeTexts = 8;
  SizeText sizeTexts[kSizeTexts];
  size_t sizeTextCount = 0;
  size_t sizeTextNext = 0;
  const std::string& FontSizeText(double size);
};
