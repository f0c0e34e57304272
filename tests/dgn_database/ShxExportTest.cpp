/*
 * Checks the exact bytes that the shape export writes and the scale it picks. shape() exports into
 * a fresh memory stream and bytesOf() returns the content as signed numbers, so that a test
 * compares a whole record with a list. In these lists a polyline is a start group followed by a
 * group of 8, dx, dy for each step, in scaled units, and a final 0 closes the record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DgShxExport.h"
#include "OdMemoryStream.h"

namespace
{
// The bytes are taken as signed, so a step of -46, stored as 210, comes back as -46.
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
  // The larger side is 10, so the scale is 127 / 10 = 12.7 and x = 10 becomes 127.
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
  // scale still holds 12.7 from the first call, so the 1.0 below must come from this export.
  EXPECT_EQ(shape(OdGeExtents3d(OdGePoint3d(2, 2, 0), OdGePoint3d(2, 2, 0)), {}, &scale), (std::vector<int>{0, 2, 0}));
  EXPECT_DOUBLE_EQ(scale, 1.0);
}

TEST(DgnShxExport, LongStepsAreSplitIntoStepsOf127)
{
  const OdGeExtents3d none(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0));   // scale 1
  // For example 300 is written as 127 + 127 + 46, and 200 as 127 + 73.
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
