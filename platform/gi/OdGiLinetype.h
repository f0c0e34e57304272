// Line types and the line typer: a repeating pattern of dashes, gaps and
// dots, where a dash may carry a shape or a text (complex line types).
#pragma once

#include <functional>
#include <vector>

#include "OdGePoint3d.h"
#include "OdGeVector2d.h"
#include "OdGiTextStyle.h"

struct OdGiLinetypeDash
{
  enum Kind
  {
    kPlain = 0,
    kShape = 1,
    kText = 2
  };
  // Positive: drawn; negative: gap; zero: a dot.
  double length = 0.0;
  Kind kind = kPlain;
  OdUInt16 shapeNumber = 0;
  OdString text;
  // The font of the shape or text; the style's size is ignored, the dash's
  // scale is the height in drawing units.
  OdGiTextStyle style;
  double shapeScale = 1.0;
  // Radians; relative to the line unless absolute.
  double shapeRotation = 0.0;
  bool rotationAbsolute = false;
  // Text kept readable: turned half round when the line runs leftwards.
  bool uprightText = false;
  OdGeVector2d shapeOffset;
};

class OdGiLinetype
{
public:
  std::vector<OdGiLinetypeDash> dashes;
  // Pattern scaled so that whole repetitions fit each polyline.
  bool scaleToFit = false;

  // Sum of the absolute dash lengths.
  double patternLength() const;
  // No gaps, nothing to place: drawn as a solid line.
  bool isContinuous() const;
};

// Cuts polylines into the dashes of a line type. The pattern runs on across
// the vertices of one polyline and starts anew with the next. A pattern
// that would give more than kMaxDashes pieces for one polyline, or whose
// repeat is shorter than kMinRepeat output units, is drawn solid: at that
// density no output could show the gaps anyway, and a segment never takes
// more than its length over kMinRepeat repeats.
class OdGiDashStroker
{
public:
  static constexpr OdUInt32 kMaxDashes = 200000;
  // The distance curves are flattened to in output units: a repeat shorter
  // than that is far below what any output resolves.
  static constexpr double kMinRepeat = 0.05;

  // A drawn piece of the line.
  typedef std::function<void(OdInt32 numPoints, const OdGePoint3d* points)> DashFn;
  // A shape or text to place: the dash, its position on the line, the unit
  // direction of the line there and the scale to apply.
  typedef std::function<void(const OdGiLinetypeDash& dash, const OdGePoint3d& position,
                             const OdGeVector3d& direction, double scale)> ShapeFn;

  // Applies the line type at the given scale (line type scale times the
  // drawing-to-output scale). Answers false when it drew the polyline solid
  // (continuous, degenerate or too dense a pattern).
  static bool apply(const OdGiLinetype& linetype, double scale, OdInt32 numPoints, const OdGePoint3d* points,
                    const DashFn& dash, const ShapeFn& shape);
};

// Drawing traits that take a plain line type: what a style made of simple
// dashes hands over, with the length its pattern repeats at (which may
// differ from the sum of the dashes when the style says so).
class OdGiLinetypeTraits
{
public:
  virtual ~OdGiLinetypeTraits() = default;

  virtual void setLinetype(const OdGiLinetype& linetype, double patternLength)
  {
    m_linetype = linetype;
    m_patternLength = patternLength;
  }
  const OdGiLinetype& linetype() const { return m_linetype; }
  double patternLength() const { return m_patternLength; }

private:
  OdGiLinetype m_linetype;
  double m_patternLength = 0.0;
};
