// Hatch patterns: optional values behind their flag bits, and scaling.
#include <gtest/gtest.h>

#include "extensions/DgExtensionClasses.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
class DgHatchPatterns : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

template <class T>
OdSmartPtr<OdDgHatchPattern> make()
{
  OdRxObjectPtr o = T::desc()->create();
  return OdDgHatchPattern::cast(o.get());
}

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST_F(DgHatchPatterns, OptionalValuesAnswerOnlyWhileTheirBitIsSet)
{
  OdSmartPtr<OdDgHatchPattern> p = make<OdDgLinearHatchPattern>();
  EXPECT_EQ(p->getType(), OdDgHatchPattern::kLinearPattern);
  EXPECT_EQ(codeOf([&] { p->getDistance(); }), eNotApplicable);
  p->setDistance(2.5);
  EXPECT_TRUE(p->getUseDistance());
  EXPECT_EQ(p->getDistance(), 2.5);
  p->setUseDistance(false);
  EXPECT_EQ(codeOf([&] { p->getDistance(); }), eNotApplicable);
  p->setUseDistance(true);
  EXPECT_EQ(p->getDistance(), 2.5);

  // A rotation bit set without a rotation gives the identity.
  EXPECT_EQ(codeOf([&] { p->getRotation(); }), eNotApplicable);
  p->setUseRotation(true);
  const OdGeQuaternion q = p->getRotation();
  EXPECT_EQ(q.w, 1.0);
  EXPECT_EQ(q.x + q.y + q.z, 0.0);

  double x = 7, y = 8, z = 9;
  EXPECT_EQ(codeOf([&] { p->getOffset(x, y, z); }), eNotApplicable);
  EXPECT_EQ(x + y + z, 24.0);
  EXPECT_EQ(codeOf([&] { p->getWordValue(); }), eNotApplicable);
  p->setWordValue(0xBEEF);
  EXPECT_EQ(p->getWordValue(), 0xBEEF);

  p->setFirstIndex(3);
  EXPECT_TRUE(p->getUseIndices());
  EXPECT_EQ(p->getSecondIndex(), 0u);
  p->setFlag10(true);
  // Bits 0 and 1: the linear kind's own spacing and angle, set when it was made.
  EXPECT_EQ(p->getFlags(), (1u << 0) | (1u << 1) | (1u << 6) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 15));
}

TEST_F(DgHatchPatterns, ScalingMultipliesLengthsAndLeavesAnglesAlone)
{
  OdSmartPtr<OdDgHatchPattern> cross = make<OdDgCrossHatchPattern>();
  EXPECT_EQ(cross->getType(), OdDgHatchPattern::kCrossPattern);
  cross->setSpacing(0, 1.5);
  cross->setSpacing(1, 3.0);
  cross->setAngle(0, 0.25);
  cross->setAngle(1, 0.5);
  cross->setOffset(1, 2, 3);
  cross->setUseOffset(false);
  cross->setFirstIndex(4);
  cross->scaleBy(2.0);
  EXPECT_EQ(cross->getSpacing(0), 3.0);
  EXPECT_EQ(cross->getSpacing(1), 6.0);
  EXPECT_EQ(cross->getAngle(0), 0.25);
  EXPECT_EQ(cross->getAngle(1), 0.5);
  EXPECT_EQ(cross->getFirstIndex(), 4u);
  cross->setUseOffset(true);
  double x = 0, y = 0, z = 0;
  cross->getOffset(x, y, z);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(z, 6.0);

  OdSmartPtr<OdDgHatchPattern> dwg = make<OdDgDWGHatchPattern>();
  EXPECT_EQ(dwg->getType(), OdDgHatchPattern::kDWGPattern);
  OdDgDwgHatchLine line;
  line.angle = 1.0;
  line.base.set(1, 2);
  line.offset.set(0, 3);
  line.dashes = {0.5, -0.25};
  std::vector<OdDgDwgHatchLine> lines(1, line);
  dwg->setDwgHatchLines(lines);
  dwg->scaleBy(4.0);
  const OdDgDwgHatchLine& scaled = dwg->getDwgHatchLines()[0];
  EXPECT_EQ(scaled.angle, 1.0);
  EXPECT_EQ(scaled.base.y, 8.0);
  EXPECT_EQ(scaled.offset.y, 12.0);
  EXPECT_EQ(scaled.dashes[1], -1.0);
  // The lines handed in are untouched.
  EXPECT_EQ(lines[0].dashes[0], 0.5);
  EXPECT_EQ(make<OdDgProxyHatchPattern>()->getType(), OdDgHatchPattern::kProxyPattern);
  EXPECT_EQ(make<OdDgSymbolHatchPattern>()->getType(), OdDgHatchPattern::kSymbolPattern);
}
