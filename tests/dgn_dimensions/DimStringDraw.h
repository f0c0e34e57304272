#pragma once
// What the tolerance layout tests draw into and build from: a world draw
// that records the strings drawn and where, a dimension point, and a
// layout's texts computed for a value with the sizes of its blocks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "dimensions/DgDimTextBlock.h"
#include "dimensions/DgDimTextLayoutsTolerance.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "OdGeMatrix3d.h"

namespace dimdraw
{
inline std::string narrow(const OdString& s)
{
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
    out += static_cast<char>(s[i]);
  return out;
}

// The first `count` characters of a drawn string, up to a null one.
inline std::string narrow(const OdChar* chars, OdInt32 count)
{
  OdString msg;
  for (OdInt32 i = 0; chars && i < count && chars[i]; ++i)
    msg += chars[i];
  return narrow(msg);
}

// Records the strings drawn and where, in order.
class StringDraw : public OdGiWorldDraw
{
public:
  struct Geometry : dgntest::RecordingGeometry
  {
    std::vector<std::string> texts;
    std::vector<OdGePoint3d> positions;
    void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
              const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
    {
      RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
      texts.push_back(narrow(chars, count));
      positions.push_back(position);
    }
    OdGeMatrix3d getModelToWorldTransform() const override { return OdGeMatrix3d(); }
  };
  StringDraw() { geo.owner = this; }
  OdGiWorldGeometry& geometry() const override { return geo; }
  OdGiGeometry& rawGeometry() const override { return geo; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable Geometry geo;
  mutable OdGiDummySubEntityTraits traits;
};

inline CDGDimensionPoint point(double x, double y)
{
  CDGDimensionPoint p;
  p.setPoint(OdGePoint3d(x, y, 0.0));
  return p;
}

// The layout's texts for `value` at the first segment, without a
// multiplier.
template <class Layout>
void compute(Layout& layout, const OdDgDimension& dim, double value, OdGiWorldDraw* wd = nullptr)
{
  layout.setupTexts(dim, dim.kindRecord());
  EXPECT_TRUE(layout.computeTexts(dim, &dim.kindRecord(), wd, 1, value, 0.0));
}

inline double W(const OdDgDimTextBlock& b) { return b.getExtents().maxPoint().x; }
inline double H(const OdDgDimTextBlock& b) { return b.getExtents().maxPoint().y; }
inline std::string T(const OdDgDimTextBlock& b) { return narrow(b.getSingleLineText()); }

inline void expectAnchor(const OdDgDimTextAnchor& a, double x, double y, const char* what, double tol = 1e-9)
{
  EXPECT_NEAR(a.x, x, tol) << what;
  EXPECT_NEAR(a.y, y, tol) << what;
}
} // namespace dimdraw
