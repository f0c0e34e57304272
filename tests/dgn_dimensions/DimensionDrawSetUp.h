#pragma once
// The record a dimension drawing test starts from: the text size and the
// geometry distances the test's drawings are measured by, two decimals,
// then the file's own preset, the case's edit and the file's finishing
// step, all set through the record's checks.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "OdError.h"

namespace dimdraw
{
using RecordEdit = std::function<void(EDimension&)>;

struct DimensionSizes
{
  double textHeight = 1.0;
  double textWidth = 1.0;
  // Index into the geometry distances (0 witness offset, 1 witness
  // extension, 2 text lift, 3 text margin, 4 minimum leader, 5 and 6
  // terminator width and height, 8 centre mark size) and its value.
  std::vector<std::pair<int, double>> distances;
  // Two decimals (the primary accuracy is the high byte); false keeps the
  // record's own accuracy.
  bool twoDecimals = true;
};

// Values keep their trailing zeros, so that the texts read "10.00".
inline void keepTrailingZeros(EDimension& r)
{
  r.setDimFlags(r.getDimFlags() | (1u << 4));
}

template <class Kind>
OdSmartPtr<OdDgDimension> makeDimension(const DimensionSizes& sizes, const RecordEdit& preset, const RecordEdit& edit,
                                        const RecordEdit& finish = {})
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(Kind::desc()->create().get());
  EDimension r = dim->dimensionRecord();
  EDimensionFixedPart& f = r.fixedPartForChange();
  f.textHeight = sizes.textHeight;
  f.textWidth = sizes.textWidth;
  for (const std::pair<int, double>& d : sizes.distances)
    f.geometryDistances[d.first] = d.second;
  if (sizes.twoDecimals)
    f.accuracy = 130 << 8;
  for (const RecordEdit* step : {&preset, &edit, &finish})
    if (*step)
      (*step)(r);
  EXPECT_EQ(dim->setDimensionRecord(r), eOk);
  return dim;
}

// A dimension point at (x, y) whose text lies `offset` off it.
inline CDGDimensionPoint dimensionPoint(double x, double y, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setLocation(OdGePoint3d(x, y, 0.0));
  p.setOffset(offset);
  return p;
}

// What the text layout tests draw at: text 1 by 1, text margin 0.25,
// minimum leader 1, terminators 1 by 0.5.
inline DimensionSizes textTestSizes(bool twoDecimals)
{
  return DimensionSizes{1.0, 1.0, {{3, 0.25}, {4, 1.0}, {5, 1.0}, {6, 0.5}}, twoDecimals};
}

// A dimension of `Kind` in those sizes from (0, 0), its text 3 off, to
// (length, 0): `preset` runs before the points go in, `edit` after.
template <class Kind>
OdSmartPtr<OdDgDimension> twoPointTextDimension(bool twoDecimals, const RecordEdit& preset, const RecordEdit& edit,
                                                double length = 10.0)
{
  return makeDimension<Kind>(
      textTestSizes(twoDecimals),
      [&](EDimension& r) {
        if (preset)
          preset(r);
        EXPECT_EQ(r.appendPoint(dimensionPoint(0, 0, 3)), eOk);
        EXPECT_EQ(r.appendPoint(dimensionPoint(length, 0)), eOk);
      },
      edit);
}
} // namespace dimdraw
