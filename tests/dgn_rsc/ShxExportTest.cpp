#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "drawing/DgShxExport.h"
#include "OdMemoryStream.h"
#include "geometry/DgArcElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

namespace
{
std::vector<int> bytesOf(OdMemoryStream* s)
{
  std::vector<OdUInt8> raw(static_cast<std::size_t>(s->length()));
  s->rewind();
  if (!raw.empty())
    s->getBytes(raw.data(), raw.size());
  std::vector<int> out;
  for (OdUInt8 b : raw)
    out.push_back(static_cast<signed char>(b));
  return out;
}

std::vector<int> shape(const OdGeExtents3d& ext, const std::vector<std::vector<OdGePoint3d>>& lines, double* scale = nullptr)
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  OdDgShxExport x;
  x.exportShape(ext, lines, s.get());
  if (scale)
    *scale = x.scale();
  return bytesOf(s.get());
}
} // namespace

TEST(DgnShxExport, ShapesScaleTheLargerSideTo127Units)
{
  const OdGeExtents3d ext(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0));
  double scale = 0;
  EXPECT_EQ(shape(ext, {{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}}, &scale),
            (std::vector<int>{0, 2, 8, 0, 0, 1, 8, 127, 0, 2, 0}));
  EXPECT_DOUBLE_EQ(scale, 12.7);
  // (10, 5) lands on (127, 64): 63.5 rounds away from zero.
  EXPECT_EQ(shape(ext, {{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0)}}),
            (std::vector<int>{0, 2, 8, 0, 0, 1, 8, 127, 64, 2, 0}));
  // A polygon stays open; a single point draws nothing and keeps scale 1.
  EXPECT_EQ(shape(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)),
                  {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)}, {OdGePoint3d(5, 5, 0)}}),
            (std::vector<int>{0, 2, 8, 0, 0, 1, 8, 127, 0, 8, 0, 127, 2, 0}));
  EXPECT_EQ(shape(OdGeExtents3d(OdGePoint3d(2, 2, 0), OdGePoint3d(2, 2, 0)), {}, &scale), (std::vector<int>{0, 2, 0}));
  EXPECT_DOUBLE_EQ(scale, 1.0);
}

TEST(DgnShxExport, LongStepsAreSplitIntoStepsOf127)
{
  const OdGeExtents3d none(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0));   // scale 1
  const struct
  {
    double dx, dy;
    std::vector<int> steps;
  } cases[] = {
    {300, 0, {8, 127, 0, 8, 127, 0, 8, 46, 0}},
    {255, 0, {8, 127, 0, 8, 127, 0, 8, 1, 0}},
    {128, 0, {8, 127, 0}},
    {-300, 0, {8, -127, 0, 8, -127, 0, 8, -46, 0}},
    {0, 200, {8, 0, 127, 8, 0, 73}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.dx);
    std::vector<int> expected{0, 2, 8, 0, 0, 1};
    expected.insert(expected.end(), c.steps.begin(), c.steps.end());
    expected.insert(expected.end(), {2, 0});
    EXPECT_EQ(shape(none, {{OdGePoint3d(0, 0, 0), OdGePoint3d(c.dx, c.dy, 0)}}), expected);
  }
  // After a step of 128 written as 127 the next one starts from the true
  // position: 128 to 129 is one unit.
  EXPECT_EQ(shape(none, {{OdGePoint3d(0, 0, 0), OdGePoint3d(128, 0, 0), OdGePoint3d(129, 0, 0)}}),
            (std::vector<int>{0, 2, 8, 0, 0, 1, 8, 127, 0, 8, 1, 0, 2, 0}));
}

namespace
{
std::vector<int> elementShape(const OdDgElement& e)
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  OdDgShxExport x;
  x.exportShape(e, s.get());
  return bytesOf(s.get());
}

OdSmartPtr<OdDgLine2d> line2d(double x1, double y1, double x2, double y2)
{
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setStartPoint(OdGePoint2d(x1, y1));
  line->setEndPoint(OdGePoint2d(x2, y2));
  return line;
}
} // namespace

// Elements draw themselves into the shape, scaled by their extents.
TEST(DgnShxExport, ElementsDrawThemselvesIntoTheShape)
{
  OdDgModuleScope module;
  EXPECT_EQ(elementShape(*line2d(0, 0, 10, 5)), (std::vector<int>{0, 2, 8, 0, 0, 1, 8, 127, 64, 2, 0}));

  // A shape's outline stays open: no edge from C back to A.
  OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1), OdGePoint2d(0, 0)})
    shape->addVertex(p);
  const std::vector<int> outline = elementShape(*shape);
  ASSERT_GE(outline.size(), 12u);
  EXPECT_EQ(std::vector<int>(outline.begin(), outline.begin() + 12),
            (std::vector<int>{0, 2, 8, 0, 0, 1, 8, 127, 0, 8, 0, 127}));

  // A cell draws its members, one polyline each, in the cell's scale.
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  cell->add(line2d(0, 0, 2, 0).get());
  cell->add(line2d(0, 1, 2, 1).get());
  EXPECT_EQ(elementShape(*cell),
            (std::vector<int>{0, 2, 8, 0, 0, 1, 8, 127, 0, 2, 8, -127, 64, 1, 8, 127, 0, 2, 0}));

  // A circle becomes chords, ending where it started. Made in code and never
  // measured, it is measured for its extents like the line: its width of
  // 100 is scaled to the shape's 127 units (the rounded ends span 128).
  OdSmartPtr<OdDgEllipse2d> circle = OdDgEllipse2d::createObject();
  circle->setPrimaryAxis(50.0);
  circle->setSecondaryAxis(50.0);
  circle->setOrigin(OdGePoint2d(0, 0));
  const std::vector<int> round = elementShape(*circle);
  ASSERT_GE(round.size(), 20u);
  EXPECT_EQ(round[1], 2);
  EXPECT_EQ(round[2], 8);
  EXPECT_EQ(round[5], 1);
  int x = round[3], y = round[4], steps = 0, minX = x, maxX = x;
  for (std::size_t i = 6; i + 2 < round.size() && round[i] == 8; i += 3, ++steps)
  {
    x += round[i + 1];
    y += round[i + 2];
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  EXPECT_GT(steps, 16);
  EXPECT_EQ(x, round[3]);
  EXPECT_EQ(y, round[4]);
  EXPECT_EQ(maxX - minX, 128);
  EXPECT_EQ(std::vector<int>(round.end() - 2, round.end()), (std::vector<int>{2, 0}));
}
