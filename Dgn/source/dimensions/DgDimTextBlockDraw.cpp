// Drawing the text blocks of a dimension: each string of a block goes to
// its own string drawer at the place the block's boxes give it, in the
// text style and decorations set up once for the block.
#include "dimensions/DgDimTextBlock.h"

#include <cmath>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimTextGeometryDraw.h"
#include "OdGeVector3d.h"
#include "OdGiGeometry.h"

namespace
{
constexpr double kZero = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;

// Where a block draws: its origin and the text's axes.
struct Frame
{
  OdGePoint3d O;
  OdGeVector3d X, Y, N;
  OdGePoint3d at(double x, double y) const { return O + x * X + y * Y; }
};

Frame frameOf(const OdGePoint3d& origin, const OdGeVector3d& X, const OdGeVector3d& normal)
{
  Frame f;
  f.O = origin;
  f.X = X;
  f.N = normal;
  f.Y = X;
  f.Y.rotateBy(kHalfPi, normal);
  return f;
}

// A box that was never filled starts and ends at the origin.
OdGePoint3d cornerOf(const OdGeExtents3d& box)
{
  return box.isValidExtents() ? box.minPoint() : OdGePoint3d();
}
double widthOf(const OdGeExtents3d& box)
{
  return box.isValidExtents() ? box.maxPoint().x - box.minPoint().x : 0.0;
}
double maxXOf(const OdGeExtents3d& box)
{
  return box.isValidExtents() ? box.maxPoint().x : 0.0;
}

// The database and level every string of the dimension is drawn with.
struct Target
{
  OdDgDatabase* database = nullptr;
  OdDgElementId level;
  explicit Target(const OdDgDimension* dimension)
  {
    if (dimension)
    {
      database = dimension->database();
      level = dimension->getLevelId();
    }
  }
};

// One string drawer for `dimension`, measuring by the block's font.
void prepare(OdDgDimTextGeometryDraw& drawer, const OdDgDimension* dimension, OdUInt32 fontEntryId)
{
  drawer.setMeasuringFont(fontEntryId);
  drawer.takeDiameterSymbol(dimension);
}

// The style a block's strings are set in: its text style, font, size and
// underline flag, the same for the value block and the angle block.
template <class Block> OdDgDimTextStyleSource styleSourceOf(const Block& block)
{
  OdDgDimTextStyleSource source;
  source.textStyle = block.textStyle.get();
  source.fontEntryId = block.fontEntryId;
  source.textHeight = block.textHeight;
  source.textWidth = block.textWidth;
  source.textStyleFlag = block.textStyleFlag;
  return source;
}
} // namespace

OdUInt32 OdDgDimTextBlock::draw(const OdDgDimension* dimension, OdGiWorldDraw* worldDraw, const OdGePoint3d& origin,
                                const OdGeVector3d& direction, const OdGeVector3d& normal) const
{
  if (!worldDraw)
    return 1;
  OdGeVector3d X = direction.length() <= kZero ? OdGeVector3d::kXAxis : direction;
  X.normalize();

  OdDgDimTextStyleSource source = styleSourceOf(*this);
  OdGiTextStyle style;
  OdDgTextDecorations decorations;
  setUpDimTextStyle(dimension, worldDraw, source, style, decorations);
  const Frame f = frameOf(origin, X, normal);
  const Target target(dimension);
  const double height = std::fabs(textHeight);

  if (!text.isEmpty())
  {
    OdDgDimTextGeometryDraw drawer;
    prepare(drawer, dimension, fontEntryId);
    const OdGePoint3d c = cornerOf(textBox);
    drawer.drawString(target.database, target.level, worldDraw, 0, false, maxXOf(textBox), textWidth, height,
                      f.at(c.x, c.y), f.X, f.Y, f.N, style, text, decorations);
  }

  if (!numeratorText.isEmpty())
  {
    style.setTextSize(textHeight * fractionScale);
    const double fractionHeight = std::fabs(textHeight * fractionScale);
    OdDgDimTextGeometryDraw drawer;
    prepare(drawer, dimension, fontEntryId);
    // The numerator is never overlined; from it on nothing is underlined.
    OdDgTextDecorations numerator = decorations;
    numerator.set(OdDgTextDecorations::kOverline, false);
    const OdGePoint3d n = cornerOf(numeratorBox);
    drawer.drawString(target.database, target.level, worldDraw, 0, false, widthOf(numeratorBox), textWidth,
                      fractionHeight, f.at(n.x, n.y), f.X, f.Y, f.N, style, numeratorText, numerator);
    decorations.set(OdDgTextDecorations::kUnderline, false);
    // An empty denominator still draws its decorations.
    const OdGePoint3d d = cornerOf(denominatorBox);
    drawer.drawString(target.database, target.level, worldDraw, 0, false, widthOf(denominatorBox), textWidth,
                      fractionHeight, f.at(d.x, d.y), f.X, f.Y, f.N, style, denominatorText, decorations);
    const OdGePoint3d bar[2] = {f.at(fractionBarStart.x, fractionBarStart.y),
                                f.at(fractionBarEnd.x, fractionBarEnd.y)};
    worldDraw->geometry().polyline(2, bar, nullptr, nullptr, -1);
  }

  if (!afterFractionText.isEmpty())
  {
    style.setUnderlined(textStyleFlag);
    style.setTextSize(textHeight);
    OdDgDimTextGeometryDraw drawer;
    prepare(drawer, dimension, fontEntryId);
    const OdGePoint3d a = cornerOf(afterFractionBox);
    drawer.drawString(target.database, target.level, worldDraw, 0, false, widthOf(afterFractionBox), textWidth,
                      height, f.at(a.x, a.y), f.X, f.Y, f.N, style, afterFractionText, decorations);
  }
  return 1;
}

OdUInt32 OdDgDimAngleTextBlock::draw(const OdDgDimension* dimension, OdGiWorldDraw* worldDraw,
                                     const OdGePoint3d& origin, const OdGeVector3d& direction,
                                     const OdGeVector3d& normal) const
{
  if (!worldDraw)
    return 1;
  OdDgDimTextStyleSource source = styleSourceOf(*this);
  source.verticalOffWithTrueType = true;
  OdGiTextStyle style;
  OdDgTextDecorations decorations;
  setUpDimTextStyle(dimension, worldDraw, source, style, decorations);
  // The single-string blocks take the direction as the layout gives it.
  const Frame f = frameOf(origin, direction, normal);
  const Target target(dimension);
  OdDgDimTextGeometryDraw drawer;
  prepare(drawer, dimension, fontEntryId);
  drawer.drawString(target.database, target.level, worldDraw, 0, false, maxXOf(textBox), textWidth,
                    std::fabs(textHeight), origin, f.X, f.Y, f.N, style, text, decorations);
  return 1;
}
