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
  // Opened before a test body runs and closed after it, since gtest builds a new fixture object
  // for each test; patterns held in a body's local variables are released first.
  OdDgModuleScope module;
};

// Creates the object through its class descriptor and returns it as the common base class, so the
// caller sees only what all kinds share.
template <class T>
OdSmartPtr<OdDgHatchPattern> make()
{
  OdRxObjectPtr o = T::desc()->create();
  return OdDgHatchPattern::cast(o.get());
}

// Runs f and turns a thrown OdError into its code. eOk means that nothing was thrown; an exception
// of another type passes through and fails the test.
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
  // Clearing the bit hides the value but does not erase it: 2.5 is back below as soon as the bit
  // is set again.
  p->setHasLengthValue(false);
  EXPECT_EQ(codeOf([&] { p->getLengthValue(); }), eNotApplicable);
  p->setHasLengthValue(true);
  EXPECT_EQ(p->getLengthValue(), 2.5);

  // A rotation bit set without a rotation gives the identity.
  double q[4] = {5, 5, 5, 5};
  EXPECT_EQ(codeOf([&] { p->getRotation(q); }), eNotApplicable);
  // The fives put into q beforehand prove that getRotation writes all four numbers; left alone,
  // the last three would add up to 15.
  p->setHasRotation(true);
  p->getRotation(q);
  EXPECT_EQ(q[0], 1.0);
  EXPECT_EQ(q[1] + q[2] + q[3], 0.0);

  OdGePoint3d offset(7, 8, 9);
  // The getter throws before the assignment happens, so offset keeps 7 + 8 + 9 = 24.
  EXPECT_EQ(codeOf([&] { offset = p->getOffset(); }), eNotApplicable);
  EXPECT_EQ(offset.x + offset.y + offset.z, 24.0);
  EXPECT_EQ(codeOf([&] { p->getDwgStyleValue(); }), eNotApplicable);
  p->setDwgStyleValue(0xBEEF);
  EXPECT_EQ(p->getDwgStyleValue(), 0xBEEF);

  // One bit covers both indices: setting the low one makes the high one readable too, as 0.
  p->setMultilineLowIndex(3);
  EXPECT_TRUE(p->hasMultilineIndices());
  EXPECT_EQ(p->getMultilineHighIndex(), 0);
  // With this the word holds bits for the length, rotation, style value, multiline indices and
  // flag 10. The refused getOffset leaves no bit behind.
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
  // A hidden offset must still be scaled, or it would come back in the old units: (1, 2, 3) reads
  // as (2, 4, 6) once its bit is set again.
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
  DWGHatchLine line;
  line.angle = 1.0;
  line.base.set(1, 2);
  line.offset.set(0, 3);
  line.dashes = {0.5, -0.25};
  std::vector<DWGHatchLine> lines(1, line);
  dwg->setDwgHatchLines(lines);
  // Base, offset and dashes are lengths and grow fourfold. The dash -0.25 becomes -1.0 and keeps
  // its sign, so a gap stays a gap.
  dwg->scale(4.0);
  const DWGHatchLine& scaled = dwg->getDwgHatchLines()[0];
  EXPECT_EQ(scaled.angle, 1.0);
  EXPECT_EQ(scaled.base.y, 8.0);
  EXPECT_EQ(scaled.offset.y, 12.0);
  EXPECT_EQ(scaled.dashes[1], -1.0);
  // The lines handed in are untouched.
  EXPECT_EQ(lines[0].dashes[0], 0.5);
  EXPECT_EQ(make<OdDgProxyHatchPattern>()->getType(), OdDgHatchPattern::kProxyPattern);
  EXPECT_EQ(make<OdDgSymbolHatchPattern>()->getType(), OdDgHatchPattern::kSymbolPattern);
}

namespace
{
// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. Callers
// therefore test for null themselves before they use the result.
template <class Kind>
OdSmartPtr<Kind> makeKind()
{
  OdSmartPtr<Kind> k = Kind::cast(make<Kind>().get());
  EXPECT_FALSE(k.isNull());
  return k;
}

// The option flags word a kind writes first in its stored form.
template <class Kind>
OdUInt32 writtenFlags(const Kind& k)
{
  OdDgLinkageBytes out;
  k.writeLinkageData(out);
  EXPECT_GE(out.size(), 4u);
  // The lowest byte comes first. EXPECT_GE does not stop the function, so a short result is caught
  // here before it is indexed; the cast keeps a high top byte from being shifted into the sign of
  // an int.
  return out.size() < 4 ? 0 : out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<OdUInt32>(out[3]) << 24);
}
} // namespace

// Every kind answers the values of its kind through its own class, guarded
// by their bits like the common ones.
TEST_F(DgHatchPatterns, EachKindAnswersItsOwnValuesThroughItsClass)
{
  OdSmartPtr<OdDgLinearHatchPattern> linear = makeKind<OdDgLinearHatchPattern>();
  ASSERT_FALSE(linear.isNull());
  EXPECT_EQ(linear->getSpacing(), 1.0);
  EXPECT_EQ(codeOf([&] { linear->getColor(); }), eNotApplicable);
  linear->setColor(3);
  EXPECT_EQ(linear->getColor(), 3);
  EXPECT_TRUE(linear->hasColor());
  // 0x203 is bits 0 and 1, present from creation, plus bit 9 for the colour.
  EXPECT_EQ(writtenFlags(*linear), 0x203u);
  linear->setHasColor(false);
  EXPECT_EQ(codeOf([&] { linear->getColor(); }), eNotApplicable);
  linear->setHasColor(true);
  EXPECT_EQ(linear->getColor(), 3);
  linear->setSpacing(2.0);
  EXPECT_EQ(linear->getSpacing(0), 2.0);
  linear->setLineWeight(4);
  linear->setHasLineStyle(true);
  EXPECT_EQ(linear->getLineWeight(), 4);
  // 0x383 adds bits 7 and 8 to 0x203, for the line style and the line weight.
  EXPECT_EQ(writtenFlags(*linear), 0x383u);

  OdSmartPtr<OdDgCrossHatchPattern> cross = makeKind<OdDgCrossHatchPattern>();
  ASSERT_FALSE(cross.isNull());
  EXPECT_EQ(cross->getAngle2(), 1.57);
  EXPECT_EQ(writtenFlags(*cross), 0xFu);

  OdSmartPtr<OdDgSymbolHatchPattern> symbol = makeKind<OdDgSymbolHatchPattern>();
  ASSERT_FALSE(symbol.isNull());
  EXPECT_EQ(symbol->getSymbolCellHandle(), 0u);
  symbol->setSymbolCellHandle(0x42);
  EXPECT_EQ(symbol->getSymbolCellHandle(), 0x42u);
  EXPECT_FALSE(symbol->getFlag19());
  symbol->setFlag19(true);
  EXPECT_TRUE(symbol->getFlag19());
  symbol->setSymbolScale(1.5);
  EXPECT_EQ(symbol->getSymbolScale(), 1.5);
  // Bit 19 is the flag set above; the low four are the same bits that the cross pattern carries
  // from creation.
  EXPECT_EQ(writtenFlags(*symbol), 0x8003Fu);

  OdSmartPtr<OdDgProxyHatchPattern> proxy = makeKind<OdDgProxyHatchPattern>();
  ASSERT_FALSE(proxy.isNull());
  EXPECT_EQ(codeOf([&] { proxy->getProxyDouble(); }), eNotApplicable);
  EXPECT_EQ(codeOf([&] { proxy->getLineWeight(); }), eNotApplicable);
  proxy->setProxyDouble(0.5);
  proxy->setProxyShort(7);
  proxy->setLineWeight(2);
  EXPECT_EQ(proxy->getProxyDouble(), 0.5);
  EXPECT_EQ(proxy->getProxyShort(), 7);
  EXPECT_EQ(proxy->getLineWeight(), 2);
  // Bit 8 is the line weight, as in the linear pattern; bits 17 and 18 belong to the two proxy
  // values.
  EXPECT_EQ(writtenFlags(*proxy), 0x60100u);

  OdSmartPtr<OdDgDWGHatchPattern> dwg = makeKind<OdDgDWGHatchPattern>();
  ASSERT_FALSE(dwg.isNull());
  // A new DWG pattern answers with an empty list instead of refusing, unlike the colour of a
  // linear one.
  EXPECT_TRUE(dwg->getHatchLines().empty());
  DWGHatchLine line;
  line.angle = 0.5;
  line.dashes = {0.5, -0.25};
  dwg->setHatchLines({line, line});
  ASSERT_EQ(dwg->getHatchLines().size(), 2u);
  EXPECT_EQ(dwg->getHatchLines()[1].dashes.size(), 2u);
  dwg->setText(L"ANSI31");
  EXPECT_EQ(dwg->getText(), OdString(L"ANSI31"));
  // Only bit 14, for the hatch lines, is set; the text leaves no bit in this word.
  EXPECT_EQ(writtenFlags(*dwg), 0x4000u);
}
