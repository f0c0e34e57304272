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
  EXPECT_EQ(codeOf([&] { p->getLengthValue(); }), eNotApplicable);
  p->setLengthValue(2.5);
  EXPECT_TRUE(p->hasLengthValue());
  EXPECT_EQ(p->getLengthValue(), 2.5);
  p->setHasLengthValue(false);
  EXPECT_EQ(codeOf([&] { p->getLengthValue(); }), eNotApplicable);
  p->setHasLengthValue(true);
  EXPECT_EQ(p->getLengthValue(), 2.5);

  // A rotation bit set without a rotation gives the identity.
  double q[4] = {5, 5, 5, 5};
  EXPECT_EQ(codeOf([&] { p->getRotation(q); }), eNotApplicable);
  p->setHasRotation(true);
  p->getRotation(q);
  EXPECT_EQ(q[0], 1.0);
  EXPECT_EQ(q[1] + q[2] + q[3], 0.0);

  OdGePoint3d offset(7, 8, 9);
  EXPECT_EQ(codeOf([&] { offset = p->getOffset(); }), eNotApplicable);
  EXPECT_EQ(offset.x + offset.y + offset.z, 24.0);
  EXPECT_EQ(codeOf([&] { p->getDwgStyleValue(); }), eNotApplicable);
  p->setDwgStyleValue(0xBEEF);
  EXPECT_EQ(p->getDwgStyleValue(), 0xBEEF);

  p->setMultilineLowIndex(3);
  EXPECT_TRUE(p->hasMultilineIndices());
  EXPECT_EQ(p->getMultilineHighIndex(), 0);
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
  cross->setOffset(OdGePoint3d(1, 2, 3));
  cross->setHasOffset(false);
  cross->setMultilineLowIndex(4);
  cross->scale(2.0);
  EXPECT_EQ(cross->getSpacing(0), 3.0);
  EXPECT_EQ(cross->getSpacing(1), 6.0);
  EXPECT_EQ(cross->getAngle(0), 0.25);
  EXPECT_EQ(cross->getAngle(1), 0.5);
  EXPECT_EQ(cross->getMultilineLowIndex(), 4);
  cross->setHasOffset(true);
  const OdGePoint3d offset = cross->getOffset();
  EXPECT_EQ(offset.x, 2.0);
  EXPECT_EQ(offset.z, 6.0);

  OdSmartPtr<OdDgHatchPattern> dwg = make<OdDgDWGHatchPattern>();
  EXPECT_EQ(dwg->getType(), OdDgHatchPattern::kDWGPattern);
  OdDgDwgHatchLine line;
  line.angle = 1.0;
  line.base.set(1, 2);
  line.offset.set(0, 3);
  line.dashes = {0.5, -0.25};
  std::vector<OdDgDwgHatchLine> lines(1, line);
  dwg->setDwgHatchLines(lines);
  dwg->scale(4.0);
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
