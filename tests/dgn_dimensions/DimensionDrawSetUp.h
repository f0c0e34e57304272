#pragma once
// The record a dimension drawing test starts from: the text size and the
// geometry distances the test's drawings are measured by, two decimals,
// then the file's own preset, the case's edit and the file's finishing
// step, all set through the record's checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimTextDraw.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimensionTemplate.h"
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

// The same for a kind chosen at run time by its class.
inline OdSmartPtr<OdDgDimension> makeDimension(OdRxClass* kind, const DimensionSizes& sizes, const RecordEdit& preset,
                                               const RecordEdit& edit, const RecordEdit& finish = {})
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(kind->create().get());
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

template <class Kind>
OdSmartPtr<OdDgDimension> makeDimension(const DimensionSizes& sizes, const RecordEdit& preset, const RecordEdit& edit,
                                        const RecordEdit& finish = {})
{
  return makeDimension(Kind::desc(), sizes, preset, edit, finish);
}

// A dimension point at (x, y) whose text lies `offset` off it.
inline CDGDimensionPoint dimensionPoint(double x, double y, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  p.setDimLineOffset(offset);
  return p;
}

// A dimension point at (x, y, z) with its flag word and text offset.
inline CDGDimensionPoint flaggedPoint(double x, double y, double z = 0.0, OdUInt16 flags = 0, double offset = 0.0)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, z));
  p.setFlags(flags);
  p.setDimLineOffset(offset);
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

// A text of a given box, from (0, 0) to (w, h), that records where it is
// drawn; a dual one draws a separator line along its width when asked.
class BoxText : public OdDgDimTextDraw
{
public:
  BoxText(double w, double h, bool dual = false) : m_w(w), m_h(h), m_dual(dual) {}
  void setupTexts(const OdDgDimension&, const EDimension&) override {}
  bool computeTexts(const OdDgDimension&, const EDimension*, OdGiWorldDraw*, OdUInt32, double, double) override
  {
    return true;
  }
  bool draw(const OdDgDimension&, OdGiWorldDraw*, OdGePoint3d origin, OdGeVector3d direction,
            OdGeVector3d) const override
  {
    origins.push_back(origin);
    directions.push_back(direction);
    return true;
  }
  OdGeExtents3d getExtents() const override { return OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(m_w, m_h, 0)); }
  OdInt32 getLayoutKind() const override { return kDgDimSimpleOneUnitText; }
  bool isDualUnit() const override { return m_dual; }
  bool hasSymbolTexts() const override { return m_dual && separator; }
  bool getSeparatorLine(OdGePoint3d& a, OdGePoint3d& b, OdGePoint3d origin, OdGeVector3d x,
                        OdGeVector3d) const override
  {
    if (!m_dual)
      return false;
    a = origin;
    b = origin + m_w * x;
    return true;
  }
  bool separator = false;

  mutable std::vector<OdGePoint3d> origins;
  mutable std::vector<OdGeVector3d> directions;

private:
  double m_w, m_h;
  bool m_dual;
};


// A note's elbow of `length` along +x (elbow mode 0) and its text gap.
inline void setNoteElbow(OdDgDimension& dim, double length, double gap)
{
  OdDgDimToolNote* tool = dynamic_cast<OdDgDimToolNote*>(&dim);
  EXPECT_NE(tool, nullptr);
  if (tool)
  {
    tool->setNoteElbowLength(length);
    tool->setNoteTextGap(gap);
    tool->setNoteElbowMode(0);
  }
}

// Each dimension that holds its fixed part in each test drawing the reader
// takes, handed to `fn` with its element and the drawing's path.
template <class Services, class Fn> void forEachV8Dimension(Services& services, Fn fn)
{
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      const OdDgDimension* dim = e.isNull() ? nullptr : dynamic_cast<const OdDgDimension*>(e.get());
      if (!dim || !dim->holdsFixedPart())
        return;
      fn(e, dim, path);
    });
  });
}
} // namespace dimdraw
