// Laying out the child texts of a text node in lines: the node keeps no
// line structure of its own, so the lines are rebuilt from the white-space
// codes of the node and its children (tab, paragraph and line break), the
// line-feed counts of the children and their stacked-fraction marks. Each
// child is measured with its font; lines break at a wrap width or at the
// node's most characters per line; tabs go to the tab stops, new lines take
// the first-line or hanging indent; lines are spaced by the node's line
// spacing rule and aligned, with the whole block, by a justification code.
// Last, every child text gets its origin and the node's rotation.
//
// Drawing a node (with its node mark and its children) works on copies of
// the children: a node drawn with an annotation scale never rescales the
// texts it holds, so nothing is left rescaled when drawing fails half-way
// and two threads may draw one node at once.
#pragma once

#include <vector>

#include "text/DgTextLayout.h"
#include "OdGeExtents3d.h"
#include "OdResult.h"

class OdDgTextNodeRecord;
class OdDgTextRecord;
class OdGiGeometry;

struct OdDgTextNodeLayoutResult
{
  double width = 0.0;          // the widest line
  double height = 0.0;         // line heights and the gaps between them
  double maxTextHeight = 0.0;  // the tallest text
  double lastLineDescent = 0.0;
  std::size_t lines = 0;
};

// The indentation a layout starts from: the default tab interval, then the
// node's own indents and tab stops when it has any, else those of its
// first child text with indentation data; without either the outputs
// other than `interval` keep what the caller gave. Tab stops come back in
// ascending order; `paragraphBreak` tells whether the node or any child
// carries a paragraph break (white-space code 1), which makes the first
// and hanging indents relative to each other.
void getIndentation(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                    double& interval, double& first, double& second, std::vector<double>& tabs,
                    bool& paragraphBreak);
// The two answers getIndentation chooses from: the node's own values, and
// one child text's.
void getOwnIndentation(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                       double& first, double& second, std::vector<double>& tabs, bool& paragraphBreak);
void getIndentationFromText(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                            const OdDgTextRecord& child, double& first, double& second, std::vector<double>& tabs,
                            bool& paragraphBreak);

// The first stop past `position`, else the next multiple of `interval`.
double nextTabStop(const std::vector<double>& stops, double position, double interval);

// Lays the children out (in their order) and writes their origins and
// rotations. eInvalidInput, and nothing moved, for a child of the other
// dimension or a null child.
OdResult layoutTexts(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                     int justification, double wrapWidth, const OdDgTextEnvironment& env,
                     OdDgTextNodeLayoutResult& result);

// The box the child texts occupy in the node's frame (each child's box from
// its origin along the node's axes, mirrored children extending the other
// way) and the tallest of them. All 0 for a node without texts.
// OdError(eNotThatKindOfClass), the outputs 0, for a child that is no text
// of the node's dimension.
void computeNodeSize(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                     const OdDgTextEnvironment& env, double& width, double& height, double& maxTextHeight);
// The node's justification point: the upper-left corner of its children's
// origins in the node's frame, moved across that box by the node's code.
// The node's origin when it has no texts of its dimension.
OdGePoint3d getJustificationPoint(const OdDgTextNodeRecord& node,
                                  const std::vector<const OdDgTextRecord*>& children,
                                  const OdDgTextEnvironment& env);
// Scales the children's origins about a point (their justification becomes
// 0, top left).
void scaleChildPositions(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                         const OdGePoint3d& centre, double factor);

// The same for text standing in columns (cells with vertical text): each
// text is a column run, breaks start a new column to the right, columns
// wrap at `wrapWidth` along their length. Tabs and indents take no part.
// `result.width` is the width of all columns with their gaps, `height` the
// longest column and `maxTextHeight` the widest run.
OdResult layoutTextsVertical(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                             int justification, double wrapWidth, const OdDgTextEnvironment& env,
                             OdDgTextNodeLayoutResult& result);

// The node's own re-layout: its justification, and its auxiliary length
// (the width lines wrap at, when the node keeps one) as the wrap width.
OdResult relayout(const OdDgTextNodeRecord& node, const std::vector<OdDgTextRecord*>& children,
                  const OdDgTextEnvironment& env, OdDgTextNodeLayoutResult& result);
// The wrap width a node keeps in its attribute linkage, 0 for none.
double odDgTextNodeWrapWidth(const OdDgTextNodeRecord& node);

// Drawing options of a node.
struct OdDgTextNodeDrawOptions
{
  bool drawMark = true;          // the cross and node number at the origin
  double annotationScale = 0.0;  // above 1e-10: the scale the drawing is made at
};

// Draws the node mark (unless switched off or the node has no size) and
// every child text of the node's dimension. Children are drawn from copies;
// with an annotation scale the copies are scaled about the node's origin by
// that scale over the node's own. False when a child has no font to draw
// with.
bool odDgDrawTextNode(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                      const OdDgTextEnvironment& env, OdGiGeometry& geometry,
                      const OdDgTextNodeDrawOptions& options = OdDgTextNodeDrawOptions());

// The box of the children's text boxes in the node's frame, as corners in
// world space: lower left, upper left, upper right, lower right of the
// frame (a 3D node's first two at the least depth, its last two at the
// greatest). Without texts of its dimension the box is the empty one, its
// corners at +-1e20 in the frame.
void odDgTextNodeBoxPoints(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                           const OdDgTextEnvironment& env, OdGePoint3d corners[4]);

// The extents of the node: its mark cross and the boxes of its children.
OdGeExtents3d odDgTextNodeExtents(const OdDgTextNodeRecord& node, const std::vector<const OdDgTextRecord*>& children,
                                  const OdDgTextEnvironment& env);
