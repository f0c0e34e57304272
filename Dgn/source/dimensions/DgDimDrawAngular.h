// The drawing of the angular kinds: the context that draws one segment as
// an arc about the vertex (the text on or beside the arc, the arc broken
// around it, terminators tangent to the arc, outer leaders as arcs, offset
// text with its leader), and the workings it is built from. The kinds'
// walk over their points is OdDgDimension::drawAngular.
#pragma once

#include "dimensions/DgDimDraw.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdDgDimension;
class OdDgDimTextDraw;
class OdGiWorldDraw;
class EDimension;

namespace dgdim
{
// A circular arc: centre, radius, plane normal, the direction it starts
// in and its sweep about the normal (2 pi or more, or 0, is the circle).
struct AngularArc
{
  OdGePoint3d centre;
  double radius = 0.0;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  OdGeVector3d start = OdGeVector3d::kXAxis;
  double sweep = 0.0;
};

// A text box: its centre, the direction it is looked at from (the side of
// the box that faces it is the one met), its x and y directions and the
// normal angles are measured about.
struct ArcTextBox
{
  OdGePoint3d centre;
  OdGeVector3d reference = OdGeVector3d::kXAxis;
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d yAxis = OdGeVector3d::kYAxis;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
};

// Where the arc meets the box's horizontal side and its vertical side
// that face the reference direction: of all meeting points, measured about
// the normal from the direction arc centre to box centre (0 to 2 pi), the
// one of the smallest angle when `smallest` is set, else of the largest.
// False, `result` untouched, when neither side meets the arc.
bool findArcTextBoxIntersection(const AngularArc& arc, OdGePoint3d& result, bool smallest, double textWidth,
                                double textHeight, const ArcTextBox& box);

// Whether the terminators and the text of an arc segment go inside the
// arc, by the fit option, for an arc of length `arcLength` and radius
// `radius`, minimum leader `d`, text margin `g`, text width `tw` and the
// text's arc `textArc`.
struct ArcFit
{
  bool terminatorsInside = true;
  bool textInside = true;
};
ArcFit arcFitByOption(OdUInt32 fitOption, double arcLength, double d, double textArc, double g, double tw,
                      double radius);

// Whether an arc segment's text is set off from the arc: a text that the
// record asks to offset goes off the arc only when it does not fit in (its
// justification then counting as free, 0); otherwise a text offset beyond
// 1e-10 sets it off.
bool arcTextOffsetActive(bool offsetByRecord, OdUInt32& justification, double textOffset, bool textInside);

// The length along an arc of radius `radius` that a chord of `width`
// covers: 2R asin(w / 2R), the width itself when it exceeds the diameter.
double textArcLength(double width, double radius);
// The angle a chord of `width` subtends in a circle of `radius`; 0 when
// there is no such chord.
double chordAngle(double width, double radius);
} // namespace dgdim

// Draws one segment of an angular dimension; filled from the dimension and
// its text by init, then asked to draw the segment. A plain value.
class OdDgDimAngularSegmentDrawer
{
public:
  // Reads the settings of the dimension and the size of the text block;
  // valid once both were given.
  void init(const OdDgDimension* dimension, const EDimension* record, const OdDgDimTextDraw* text);
  // The key the segment's text placement is kept under (the segment's
  // number; 0 unless set).
  void setTextKey(OdUInt32 key) { m_textKey = key; }

  // The arc from `arcStart` to `arcEnd` about `centre` (normal `normal`,
  // the view's directions `viewX`, `viewY`), its terminators, witness-free,
  // and its text. `justification`, `offset` and `textOffset` are the end
  // point's; `angle` the measured angle. Nothing without a text block,
  // dimension, record or draw, or before init.
  void draw(const OdDgDimension* dimension, const EDimension* record, OdGiWorldDraw* wd, const OdDgDimTextDraw* text,
            OdUInt32 justification, double offset, double textOffset, double angle, OdGePoint3d arcStart,
            OdGePoint3d arcEnd, const OdGePoint3d& centre, const OdGeVector3d& normal, const OdGeVector3d& viewX,
            const OdGeVector3d& viewY, bool first) const;
  // The two layouts: text along the arc's tangent, text level in the view.
  void drawWithAlignedText(const OdDgDimension* dimension, const EDimension* record, OdGiWorldDraw* wd,
                           const OdDgDimTextDraw* text, OdUInt32 justification, double offset, double textOffset,
                           double angle, const OdGePoint3d& arcStart, const OdGePoint3d& arcEnd,
                           const OdGePoint3d& centre, const OdGeVector3d& normal, const OdGeVector3d& viewX,
                           const OdGeVector3d& viewY, bool first) const;
  void drawWithHorizontalText(const OdDgDimension* dimension, const EDimension* record, OdGiWorldDraw* wd,
                              const OdDgDimTextDraw* text, OdUInt32 justification, double offset,
                              double textOffset, double angle, const OdGePoint3d& arcStart,
                              const OdGePoint3d& arcEnd, const OdGePoint3d& centre, const OdGeVector3d& normal,
                              const OdGeVector3d& viewX, const OdGeVector3d& viewY, bool first) const;

  bool isValid() const { return m_valid; }
  OdUInt32 textPlacement() const { return m_textPlacement; }
  OdUInt32 fitOption() const { return m_fitOption; }
  double minLeader() const { return m_minLeader; }
  double terminatorWidth() const { return m_terminatorWidth; }
  double terminatorHeight() const { return m_terminatorHeight; }
  double textWidth() const { return m_textWidth; }
  double textHeight() const { return m_textHeight; }
  double textMargin() const { return m_textMargin; }
  double textLift() const { return m_textLift; }

private:
  void layout(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd, const OdDgDimTextDraw& text,
              OdUInt32 j, double k, double o, double a, const OdGePoint3d& As, const OdGePoint3d& Ae,
              const OdGePoint3d& C, const OdGeVector3d& M, const OdGeVector3d& Vx, const OdGeVector3d& Vy,
              bool first, bool horizontal) const;

  bool m_valid = false;
  OdUInt32 m_textPlacement = 0;
  OdUInt32 m_fitOption = 0;
  double m_minLeader = 0.0;
  double m_terminatorWidth = 0.0;
  double m_terminatorHeight = 0.0;
  double m_textWidth = 0.0;
  double m_textHeight = 0.0;
  double m_textMargin = 0.0;
  double m_textLift = 0.0;
  OdUInt32 m_textKey = 0;
};
