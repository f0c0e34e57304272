// Pattern, associative region and seed point linkages, and the hatch
// pattern objects they carry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "linkages/DgAreaLinkages.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "OdAnsiString.h"

using namespace lk;

namespace
{
// Tests decode linkage bytes into pattern, region and seed point objects and check what those
// objects write back. The data is put together with the put helpers, wrapped by linkage() under an
// id, handed to odDgCreateLinkage and cast to the class expected for that id. Two written forms
// are compared: getData, which gives back the stored bytes until something is edited, and
// getCanonicalData, which encodes the current values. Pattern values are reached through
// odDgPatternValues, on an object shared with the linkage. The fixture's module scope has to be
// open before anything is created.
class DgAreaLinkages : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Gives null when the bytes were not decoded as a pattern, so callers test the result before using
// it. The local buffer is gone on return while the tests go on reading the linkage, so the linkage
// has to hold bytes of its own.
OdSmartPtr<OdDgPatternLinkageImpl> readPattern(const Bytes& data)
{
  const Bytes raw = linkage(0x7D28, data);
  return OdDgPatternLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
}

// The reference points into the pattern the linkage holds, so the linkage must outlive it, and a
// value set through it is an edit of that linkage.
OdDgHatchPatternValues& values(const OdSmartPtr<OdDgPatternLinkageImpl>& l)
{
  return *odDgPatternValues(l->getHatchPattern().get());
}

// The name alone does not prove that decoding worked: a malformed pattern linkage gives the same
// name as a decoded one, so tests that care also check the cast.
std::string className(const OdRxObject* o)
{
  return OdAnsiString(o->isA()->name()).c_str();
}
} // namespace

// Bit 0x20 selects a symbol pattern, 0x4000 a DWG one, 0x4 a cross one and 0x1 a linear one; a
// word with none of these gives a proxy. The more special bit wins, so 0x5 is cross and not
// linear.
TEST_F(DgAreaLinkages, OptionFlagsSelectThePatternKind)
{
  struct Case
  {
    OdUInt32 flags;
    OdDgHatchPattern::PatternType type;
    const char* cls;
    // The word after reading has the kind's default bits added: 0x5 becomes 0xF for a cross
    // pattern, 0x1 becomes 0x3 for a linear one, and a proxy adds nothing.
    OdUInt32 flagsAfter;
  } cases[] = {
    {0x00000023, OdDgHatchPattern::kSymbolPattern, "OdDgSymbolHatchPattern", 0x3F},
    {0x00004001, OdDgHatchPattern::kDWGPattern, "OdDgDWGHatchPattern", 0x4001},
    {0x00000005, OdDgHatchPattern::kCrossPattern, "OdDgCrossHatchPattern", 0xF},
    {0x00000001, OdDgHatchPattern::kLinearPattern, "OdDgLinearHatchPattern", 0x3},
    {0x00000002, OdDgHatchPattern::kProxyPattern, "OdDgProxyHatchPattern", 0x2},
    {0x00000000, OdDgHatchPattern::kProxyPattern, "OdDgProxyHatchPattern", 0x0},
    // Flag 10 is not taken from the file; flag 19 is.
    {0x00080401, OdDgHatchPattern::kLinearPattern, "OdDgLinearHatchPattern", 0x80003},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.flags);
    Bytes d;
    put32(d, c.flags);
    // Enough doubles for every field the flags name here (at most three);
    // the DWG case needs its 16-bit line count after its spacing.
    if (c.flags & 0x4000)
    {
      putD(d, 2.0);
      put16(d, 0);
    }
    else
      for (int i = 0; i < 3; ++i)
        putD(d, 2.0);
    // Doubles left over behind the announced fields do not spoil the reading: flags 0 name no
    // field, yet the three doubles after them still give a pattern linkage.
    OdSmartPtr<OdDgPatternLinkageImpl> l = readPattern(d);
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(className(l.get()), "OdDgPatternLinkage");
    OdSmartPtr<OdDgHatchPattern> p = l->getHatchPattern();
    EXPECT_EQ(p->getType(), c.type);
    EXPECT_EQ(className(p.get()), c.cls);
    EXPECT_EQ(odDgPatternValues(p.get())->getOptionFlags(), c.flagsAfter);
  }
}

TEST_F(DgAreaLinkages, ALinearPatternReadWithSpacingOnlyWritesBothValues)
{
  Bytes d;
  // Bit 0x1 announces the spacing; bit 0x2 for the angle is missing, so one double follows.
  put32(d, 1);
  putD(d, 2.5);
  OdSmartPtr<OdDgPatternLinkageImpl> l = readPattern(d);
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(values(l).getSpacing(), 2.5);
  EXPECT_EQ(values(l).getAngle(), 0.0);
  // Unchanged, it gives back the stored bytes; in its own form both values.
  Bytes kept;
  l->getData(kept);
  // Still 1 and not 3, although the pattern itself has gained the angle bit by being linear.
  EXPECT_EQ(get32(kept, 0), 1u);
  Bytes canonical;
  l->getCanonicalData(canonical);
  // Four bytes of flags and two doubles. The angle is written as 0.0 even though none was read,
  // because a linear pattern carries bit 0x2.
  ASSERT_EQ(canonical.size(), 20u);
  EXPECT_EQ(get32(canonical, 0), 3u);
  EXPECT_EQ(getD(canonical, 4), 2.5);
  EXPECT_EQ(getD(canonical, 12), 0.0);
  // An edit through the shared pattern counts as an edit of the linkage.
  values(l).setAngle(0.5);
  Bytes edited;
  l->getData(edited);
  EXPECT_EQ(edited.size(), 20u);
  EXPECT_EQ(getD(edited, 12), 0.5);
}

TEST_F(DgAreaLinkages, EveryOptionalFieldReadsAndWritesInStoredOrder)
{
  Bytes d;
  // The bits stand in the order their fields are stored, which is not numeric order: 0x8000 comes
  // before 0x2000. Bit 0x8000 covers both multiline indices, so twelve bits announce thirteen
  // fields. The bits that would select another kind are left out, which keeps the pattern linear.
  const OdUInt32 f = 0x1 | 0x2 | 0x40 | 0x80 | 0x100 | 0x200 | 0x800 | 0x1000 | 0x8000 | 0x2000 | 0x20000 | 0x40000;
  put32(d, f);
  putD(d, 1.5);                   // spacing
  putD(d, 0.25);                  // angle
  putD(d, 7.0);                   // length value
  put32(d, 3);                    // line style
  put32(d, 2);                    // weight
  put32(d, 5);                    // colour
  for (double v : {1.0, 0.0, 0.0, 0.0})
    putD(d, v);                   // rotation
  for (double v : {1.0, 2.0, 3.0})
    putD(d, v);                   // offset
  put32(d, 1);                    // low index
  put32(d, 4);                    // high index
  put16(d, 1);                    // DWG style
  putD(d, 9.5);                   // proxy double
  put16(d, 0xBEEF);               // proxy short
  OdSmartPtr<OdDgPatternLinkageImpl> l = readPattern(d);
  ASSERT_FALSE(l.isNull());
  OdDgHatchPatternValues& p = values(l);
  EXPECT_EQ(p.getType(), OdDgHatchPattern::kLinearPattern);
  EXPECT_EQ(p.getLengthValue(), 7.0);
  EXPECT_EQ(p.getLineStyle(), 3);
  EXPECT_EQ(p.getLineWeight(), 2);
  EXPECT_EQ(p.getColor(), 5);
  EXPECT_EQ(p.getOffset(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(p.getMultilineLowIndex(), 1);
  EXPECT_EQ(p.getMultilineHighIndex(), 4);
  EXPECT_EQ(p.getDwgStyleValue(), 1);
  EXPECT_EQ(p.getProxyDouble(), 9.5);
  EXPECT_EQ(p.getProxyShort(), 0xBEEF);
  // Nothing is added here, since the two default bits of a linear pattern, 0x3, are already in the
  // word.
  EXPECT_EQ(p.getOptionFlags(), f);
  // Every field present and in stored order: the same bytes again.
  Bytes canonical;
  l->getCanonicalData(canonical);
  // The comparison covers 116 bytes, with no padding after the last 16-bit value.
  EXPECT_EQ(canonical, d);
}

TEST_F(DgAreaLinkages, HatchLinesAndNonFiniteValues)
{
  Bytes d;
  // The word is 0x4021: spacing, symbol kind and hatch lines. Reading has to follow these bits and
  // not the 0x3F a symbol pattern ends up with, or the line count after the spacing would be taken
  // for part of an angle.
  put32(d, 0x4020 | 0x1);
  putD(d, std::numeric_limits<double>::infinity());
  put16(d, 2);
  for (int line = 0; line < 2; ++line)
  {
    // Each hatch line starts with five doubles, of which the second and third are the base point,
    // followed by a 16-bit dash count and the dashes.
    for (double v : {0.5, 1.0, 2.0, 0.0, 3.0})
      putD(d, v);
    put16(d, line);
    for (int k = 0; k < line; ++k)
      putD(d, std::numeric_limits<double>::quiet_NaN());
  }
  OdSmartPtr<OdDgPatternLinkageImpl> l = readPattern(d);
  ASSERT_FALSE(l.isNull());
  OdDgHatchPatternValues& p = values(l);
  // A symbol pattern that still reads the lines bit 14 announces.
  EXPECT_EQ(p.getType(), OdDgHatchPattern::kSymbolPattern);
  // The stored infinity is read as 0.0, and the NaN dash below likewise; a non-finite value does
  // not make the linkage malformed.
  EXPECT_EQ(p.getSpacing(), 0.0);
  ASSERT_EQ(p.getHatchLines().size(), 2u);
  EXPECT_TRUE(p.getHatchLines()[0].dashes.empty());
  ASSERT_EQ(p.getHatchLines()[1].dashes.size(), 1u);
  EXPECT_EQ(p.getHatchLines()[1].dashes[0], 0.0);
  EXPECT_EQ(p.getHatchLines()[1].base, OdGePoint2d(1.0, 2.0));
}

TEST_F(DgAreaLinkages, MalformedPatternsKeepTheirBytesInTheGenericClass)
{
  struct Case
  {
    const char* label;
    // Each payload is built by a lambda called on the spot, so a table row can hold bytes that
    // take several steps to write.
    Bytes data;
  } cases[] = {
    {"announced double missing", [] { Bytes d; put32(d, 0x3); putD(d, 1.0); return d; }()},
    {"line count beyond the bytes", [] { Bytes d; put32(d, 0x4000); put16(d, 0xFFFF); return d; }()},
    {"dash count beyond the bytes", [] {
       Bytes d;
       put32(d, 0x4000);
       put16(d, 1);
       // Five doubles complete the fixed part of one hatch line, so reading gets as far as the
       // dash count before the bytes run out.
       for (int i = 0; i < 5; ++i)
         putD(d, 1.0);
       put16(d, 0xFFFF);
       return d;
     }()},
    {"no flags", Bytes{}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    Bytes raw = linkage(0x7D28, c.data);
    // The fixture's own padding may hold what the flags announce; the
    // linkage is cut to its data so that it truly ends early.
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), c.data.size() + 4);
    ASSERT_FALSE(l.isNull());
    // The failed cast is what shows the generic class here, as the class name below is the same as
    // for a decoded pattern. The bytes handed in must come back whole.
    EXPECT_TRUE(OdDgPatternLinkageImpl::cast(l.get()).isNull());
    EXPECT_EQ(className(l.get()), "OdDgPatternLinkage");
    EXPECT_EQ(l->toRawData(), Bytes(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(c.data.size() + 4)));
  }
}

// The type is the low two bits plus one, so 0x0001 gives 2 and 0x0003 gives 4, except that bit
// 0x4000 makes it 0 whatever the low bits say. Bit 0x400 is the region flag.
TEST_F(DgAreaLinkages, RegionSettingsDecodeAndEncode)
{
  struct Case
  {
    OdUInt32 flags;
    // The option needs bit 0x200: alone it gives 1, with 0x100 it gives 2, and 0x100 without it
    // counts as 0.
    OdUInt32 type, option;
    bool flag;
    // Writing sets 0x1880 in each of these cases and drops bits without meaning: 0x0100 goes back
    // as 0x1880 without its 0x100, and 0x4003 as 0x5880 with its low bits cleared.
    OdUInt32 written;
  } cases[] = {
    {0x4003, 0, 0, false, 0x5880}, {0x0000, 1, 0, false, 0x1880}, {0x0001, 2, 0, false, 0x1881},
    {0x0003, 4, 0, false, 0x1883}, {0x0200, 1, 1, false, 0x1A80}, {0x0100, 1, 0, false, 0x1880},
    {0x0300, 1, 2, false, 0x1B80}, {0x0402, 3, 0, true, 0x1C82},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.flags);
    Bytes d;
    put32(d, c.flags);
    putD(d, 2.5);
    const Bytes raw = linkage(0x56D8, d);
    OdSmartPtr<OdDgAssocRegionLinkageImpl> l =
        OdDgAssocRegionLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(l->getRegionType(), c.type);
    EXPECT_EQ(l->getOption(), c.option);
    EXPECT_EQ(l->getRegionFlag(), c.flag);
    EXPECT_EQ(l->getRegionValue(), 2.5);
    Bytes out;
    l->getCanonicalData(out);
    // Four bytes of flags and the region value as a double.
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(get32(out, 0), c.written);
  }
  // A linkage made without any bytes starts with the value 1.0 and already knows its id.
  OdSmartPtr<OdDgAssocRegionLinkageImpl> fresh = OdDgAssocRegionLinkageImpl::createObject();
  EXPECT_EQ(fresh->getRegionValue(), 1.0);
  EXPECT_EQ(fresh->getPrimaryId(), 0x56D8);
}

TEST_F(DgAreaLinkages, SeedPointsPadShortListsAndWriteWholeNumbers)
{
  Bytes d;
  // The count says three, but the doubles below make up two points; the third is filled with zeros
  // and the linkage still decodes.
  put32(d, 3);
  for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
    putD(d, v);
  Bytes raw = linkage(0x56DA, d);
  OdSmartPtr<OdDgSeedPointsLinkageImpl> l =
      OdDgSeedPointsLinkageImpl::cast(odDgCreateLinkage(raw.data(), d.size() + 4).get());
  ASSERT_FALSE(l.isNull());
  ASSERT_EQ(l->getPointCount(), 3u);
  EXPECT_EQ(l->getPoint(1), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(l->getPoint(2), OdGePoint3d(0, 0, 0));
  // An index past the end answers the origin instead of failing.
  EXPECT_EQ(l->getPoint(3), OdGePoint3d(0, 0, 0));
  l->setPoint(0, OdGePoint3d(1.7, -2.7, 3.0));
  // Setting or removing a point past the end changes nothing, so three points are still written
  // below.
  l->setPoint(9, OdGePoint3d(5, 5, 5));
  l->removePoint(9);
  Bytes out;
  l->getData(out);
  ASSERT_EQ(out.size(), 4u + 3 * 24u);
  EXPECT_EQ(getD(out, 4), 1.0);
  // Coordinates are cut towards zero when written: -2.7 becomes -2.0, where rounding or flooring
  // would give -3.0, and 1.7 becomes 1.0.
  EXPECT_EQ(getD(out, 12), -2.0);
  EXPECT_EQ(getD(out, 20), 3.0);

  // A count far beyond the bytes is malformed, not an allocation.
  Bytes huge;
  put32(huge, 0xFFFFFFFFu);
  raw = linkage(0x56DA, huge);
  OdDgAttributeLinkagePtr g = odDgCreateLinkage(raw.data(), raw.size());
  EXPECT_TRUE(OdDgSeedPointsLinkageImpl::cast(g.get()).isNull());
  // Unlike the list that was one point short, this one is kept undecoded and gives back its bytes
  // unchanged.
  EXPECT_EQ(g->toRawData(), raw);
}

TEST_F(DgAreaLinkages, HatchPatternDefaultsPresenceAndScaling)
{
  OdSmartPtr<OdDgHatchPattern> cross = createHatchPattern(OdDgHatchPattern::kCrossPattern);
  OdDgHatchPatternValues& c = *odDgPatternValues(cross.get());
  // The default is the literal 1.57 and not half of pi; EXPECT_EQ compares doubles exactly, so a
  // more precise constant would fail here.
  EXPECT_EQ(c.getAngle2(), 1.57);
  EXPECT_EQ(c.getOptionFlags(), 0xFu);
  // An unknown kind number gives a null pointer and no exception.
  EXPECT_TRUE(createHatchPattern(7).isNull());

  OdSmartPtr<OdDgHatchPattern> linear = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  OdDgHatchPatternValues& l = *odDgPatternValues(linear.get());
  // A linear pattern starts without bit 0x8000, yet its low index answers 0; the absent colour
  // below throws instead.
  EXPECT_EQ(l.getMultilineLowIndex(), 0);
  // A try block is used where EXPECT_THROW would do for the type, because the error code is
  // checked too.
  try
  {
    l.getColor();
    ADD_FAILURE() << "an absent colour was answered";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotApplicable);
  }
  l.setColor(3);
  EXPECT_EQ(l.getColor(), 3);
  EXPECT_TRUE(l.getOptionFlags() & 0x200);
  // Clearing the bit hides the colour without erasing it, so setting the bit again brings back 3.
  l.setHasColor(false);
  EXPECT_THROW(l.getColor(), OdError);
  l.setHasColor(true);
  EXPECT_EQ(l.getColor(), 3);

  OdSmartPtr<OdDgHatchPattern> symbol = createHatchPattern(OdDgHatchPattern::kSymbolPattern);
  OdDgHatchPatternValues& s = *odDgPatternValues(symbol.get());
  EXPECT_EQ(s.getOptionFlags(), 0x3Fu);
  s.setSpacing(2);
  s.setSymbolScale(1.5);
  s.setOffset(OdGePoint3d(1, 2, 0));
  // Scaling multiplies lengths, here spacing, symbol scale and offset, and leaves angles as they
  // are.
  s.scale(10);
  EXPECT_EQ(s.getSpacing(), 20);
  EXPECT_EQ(s.getSymbolScale(), 15);
  EXPECT_EQ(s.getOffset(), OdGePoint3d(10, 20, 0));
  EXPECT_EQ(s.getAngle2(), 1.57);

  OdSmartPtr<OdDgHatchPattern> dwg = createHatchPattern(OdDgHatchPattern::kDWGPattern);
  OdDgHatchPatternValues& w = *odDgPatternValues(dwg.get());
  EXPECT_EQ(w.getOptionFlags(), 0x4000u);
  DWGHatchLine line;
  line.angle = 0.5;
  line.base = OdGePoint2d(1, 2);
  line.offset = OdGeVector2d(0, 3);
  line.dashes = {0.5, -0.25};
  w.setHatchLines({line});
  w.scale(2);
  // This reference is used again for the clone below, so the hatch lines of w must not be set or
  // scaled in between.
  const DWGHatchLine& scaled = w.getHatchLines()[0];
  EXPECT_EQ(scaled.base, OdGePoint2d(2, 4));
  EXPECT_EQ(scaled.offset, OdGeVector2d(0, 6));
  EXPECT_EQ(scaled.dashes, (std::vector<double>{1.0, -0.5}));
  EXPECT_EQ(scaled.angle, 0.5);

  // A clone holds every value and bit, and is its own object.
  w.setText(OdString(L"ANSI31"));
  w.setLineWeight(4);
  OdSmartPtr<OdDgHatchPattern> copy = odDgPatternValues(dwg.get())->clone();
  OdDgHatchPatternValues& k = *odDgPatternValues(copy.get());
  EXPECT_EQ(copy->getType(), OdDgHatchPattern::kDWGPattern);
  EXPECT_EQ(k.getOptionFlags(), w.getOptionFlags());
  EXPECT_EQ(k.getText(), OdString(L"ANSI31"));
  EXPECT_EQ(k.getHatchLines()[0].dashes, scaled.dashes);
  Bytes a, b;
  w.writeLinkageData(a);
  k.writeLinkageData(b);
  EXPECT_EQ(a, b);
  // Changing the clone must leave the original's weight at 4, which shows that the two share no
  // values.
  k.setLineWeight(9);
  EXPECT_EQ(w.getLineWeight(), 4);
}

TEST_F(DgAreaLinkages, RotationMatrices)
{
  OdSmartPtr<OdDgHatchPattern> p = createHatchPattern(OdDgHatchPattern::kLinearPattern);
  OdDgHatchPatternValues& v = *odDgPatternValues(p.get());
  // With no rotation set, the 3D form answers the default matrix while the 2D form throws.
  EXPECT_EQ(getRotationMatrix3d(true, v), OdGeMatrix3d());
  OdGeMatrix2d m2;
  EXPECT_THROW(getRotationMatrix2d(v, m2), OdError);

  const double half = 0.25;
  // A quaternion holds half the angle, scalar part first, so 0.25 here stands for a turn of 0.5
  // about z.
  const double q[4] = {std::cos(half), 0, 0, std::sin(half)};
  v.setRotation(q);
  // The first argument chooses how the four stored numbers are read: true takes them as a
  // quaternion, false as a 2x2 matrix.
  const OdGeMatrix3d m = getRotationMatrix3d(true, v);
  // The transpose of the rotation by 0.5 about z: a rotation by -0.5.
  EXPECT_NEAR(m(0, 0), std::cos(0.5), 1e-12);
  EXPECT_NEAR(m(0, 1), std::sin(0.5), 1e-12);
  EXPECT_NEAR(m(1, 0), -std::sin(0.5), 1e-12);

  // The determinant is 1*4 - 2*2 = 0, so the matrix cannot be a rotation and the default matrix is
  // returned.
  const double singular[4] = {1, 2, 2, 4};
  v.setRotation(singular);
  EXPECT_EQ(getRotationMatrix3d(false, v), OdGeMatrix3d());
  // Taken row by row, with determinant 1. These values land in the 3D matrix untransposed, unlike
  // those from the quaternion.
  const double turn[4] = {0, -1, 1, 0};
  v.setRotation(turn);
  const OdGeMatrix3d t = getRotationMatrix3d(false, v);
  EXPECT_EQ(t(0, 1), -1.0);
  EXPECT_EQ(t(1, 0), 1.0);
  EXPECT_EQ(t(2, 2), 1.0);
}

TEST(DgAreaLinkagesWithoutModule, PatternsAndLinkagesNeedTheModule)
{
  // A plain TEST has no fixture and so no module scope. These kind numbers throw here, whereas an
  // unknown number with the module running gives null.
  for (int type = 0; type <= 4; ++type)
  {
    try
    {
      createHatchPattern(type);
      ADD_FAILURE() << "pattern " << type << " made without the module";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotInitializedYet);
    }
  }
  EXPECT_THROW(OdDgPatternLinkageImpl::createObject(), OdError);
  EXPECT_THROW(OdDgSeedPointsLinkageImpl::createObject(), OdError);
  // The kinds' own creation operations refuse the same way.
  EXPECT_THROW(OdDgSymbolHatchPattern::createObject(), OdError);
  EXPECT_THROW(OdDgLinearHatchPattern::createObject(), OdError);
}

// Each kind's creation operation makes that kind with its defaults, the
// one the pattern linkage reader and createHatchPattern use.
TEST_F(DgAreaLinkages, EachKindIsMadeByItsOwnCreationOperation)
{
  struct Case
  {
    // Each lambda widens its own kind's pointer to the base type, so that creators with different
    // return types fit one table.
    std::function<OdSmartPtr<OdDgHatchPattern>()> make;
    OdDgHatchPattern::PatternType type;
    OdUInt32 flags;
    const char* cls;
  } cases[] = {
    {[] { return OdSmartPtr<OdDgHatchPattern>(OdDgLinearHatchPattern::createObject().get()); },
     OdDgHatchPattern::kLinearPattern, 0x3, "OdDgLinearHatchPattern"},
    {[] { return OdSmartPtr<OdDgHatchPattern>(OdDgCrossHatchPattern::createObject().get()); },
     OdDgHatchPattern::kCrossPattern, 0xF, "OdDgCrossHatchPattern"},
    {[] { return OdSmartPtr<OdDgHatchPattern>(OdDgSymbolHatchPattern::createObject().get()); },
     OdDgHatchPattern::kSymbolPattern, 0x3F, "OdDgSymbolHatchPattern"},
    {[] { return OdSmartPtr<OdDgHatchPattern>(OdDgDWGHatchPattern::createObject().get()); },
     OdDgHatchPattern::kDWGPattern, 0x4000, "OdDgDWGHatchPattern"},
    {[] { return OdSmartPtr<OdDgHatchPattern>(OdDgProxyHatchPattern::createObject().get()); },
     OdDgHatchPattern::kProxyPattern, 0x0, "OdDgProxyHatchPattern"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.cls);
    OdSmartPtr<OdDgHatchPattern> p = c.make();
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p->getType(), c.type);
    EXPECT_EQ(className(p.get()), c.cls);
    ASSERT_NE(odDgPatternValues(p.get()), nullptr);
    EXPECT_EQ(odDgPatternValues(p.get())->getOptionFlags(), c.flags);
    // Descriptors are compared by address, so both ways of creation must end in the same
    // registered class.
    EXPECT_EQ(createHatchPattern(c.type)->isA(), p->isA());
    // Made through the class descriptor, the kind has its values too.
    OdSmartPtr<OdDgHatchPattern> viaClass = OdDgHatchPattern::cast(p->isA()->create().get());
    ASSERT_FALSE(viaClass.isNull());
    ASSERT_NE(odDgPatternValues(viaClass.get()), nullptr);
    EXPECT_EQ(odDgPatternValues(viaClass.get())->getOptionFlags(), c.flags);
  }
}

TEST_F(DgAreaLinkages, APatternOutlivesItsLinkage)
{
  OdSmartPtr<OdDgHatchPattern> kept;
  {
    // The inner scope destroys the linkage, leaving kept as the pointer that holds the pattern
    // alive.
    OdSmartPtr<OdDgPatternLinkageImpl> l = OdDgPatternLinkageImpl::createObject();
    l->setHatchPattern(createHatchPattern(OdDgHatchPattern::kCrossPattern));
    kept = l->getHatchPattern();
  }
  // The linkage is gone; the pattern it shared is still whole.
  EXPECT_EQ(odDgPatternValues(kept.get())->getOptionFlags(), 0xFu);
  // A new pattern linkage without a pattern writes nothing.
  Bytes out{1, 2, 3};
  // The buffer starts with three bytes, so finding it empty shows that getData clears old content
  // and does not append to it.
  OdDgPatternLinkageImpl::createObject()->getData(out);
  EXPECT_TRUE(out.empty());
}

// The started module reads the three ids through their named creators,
// and each creator makes its own class from a linkage of its id.
TEST_F(DgAreaLinkages, TheModuleReadsTheThreeIdsThroughTheirNamedCreators)
{
  Bytes pattern;
  put32(pattern, 0x1);
  putD(pattern, 2.5);
  Bytes region;
  put32(region, 0x1881);
  putD(region, 1.0);
  Bytes seeds;
  put32(seeds, 1);
  for (double v : {1.0, 2.0, 3.0})
    putD(seeds, v);
  struct Case
  {
    OdUInt16 id;
    OdDgLinkageCreatorFn creator;
    Bytes data;
    const char* cls;
  } cases[] = {
    {0x7D28, &createPatternLinkage, pattern, "OdDgPatternLinkage"},
    {0x56D8, &createAssocRegionLinkage, region, "OdDgAssocRegionLinkage"},
    {0x56DA, &createSeedPointsLinkage, seeds, "OdDgSeedPointsLinkage"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.cls);
    // The registry must hold this very function, not merely one that makes the same class.
    EXPECT_EQ(OdDgLinkageCreatorRegistry::instance().lookup(c.id), c.creator);
    const Bytes raw = linkage(c.id, c.data);
    OdDgAttributeLinkagePtr made = c.creator(c.id, raw.data(), raw.size());
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(className(made.get()), c.cls);
    EXPECT_EQ(made->toRawData(), raw);
  }
}

// The common values are the pattern interface's own: what a caller holding
// only the pattern sets is what the stored form and a copy carry, values
// behind a cleared bit included.
TEST_F(DgAreaLinkages, CommonValuesSetThroughThePatternReachTheStoredFormAndCopies)
{
  OdSmartPtr<OdDgHatchPattern> p = createHatchPattern(OdDgHatchPattern::kCrossPattern);
  p->setLengthValue(4.0);
  // The value 4.0 stays behind the cleared bit; the copy is tested for it further down.
  p->setHasLengthValue(false);
  const double q[4] = {0.0, 0.0, 0.0, 1.0};
  p->setRotation(q);
  p->setOffset(OdGePoint3d(1, 2, 3));
  p->setMultilineLowIndex(-2);
  p->setMultilineHighIndex(5);
  p->setDwgStyleValue(1);
  p->setFlag10(true);
  const OdDgHatchPatternValues& v = *odDgPatternValues(p.get());
  // The cross defaults 0xF plus one bit for each value set. The two multiline indices share
  // 0x8000, and 0x40 is missing because the length value was switched off.
  EXPECT_EQ(v.getOptionFlags(), 0xFu | 0x400u | 0x800u | 0x1000u | 0x2000u | 0x8000u);
  EXPECT_EQ(v.getMultilineLowIndex(), -2);

  OdDgLinkageBytes stored, copied;
  v.writeLinkageData(stored);
  OdSmartPtr<OdDgHatchPattern> copy = p->clone();
  EXPECT_EQ(copy->isA(), p->isA());
  odDgPatternValues(copy.get())->writeLinkageData(copied);
  EXPECT_EQ(copied, stored);
  EXPECT_FALSE(copy->hasLengthValue());
  // Equal stored bytes cannot show a hidden value, so the bit is switched on in the copy to see
  // that 4.0 came along.
  copy->setHasLengthValue(true);
  EXPECT_EQ(copy->getLengthValue(), 4.0);
  double r[4] = {};
  copy->getRotation(r);
  EXPECT_EQ(r[3], 1.0);
  EXPECT_EQ(copy->getOffset(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(copy->getMultilineHighIndex(), 5);
  EXPECT_EQ(copy->getDwgStyleValue(), 1);

  copy->scale(2.0);
  EXPECT_EQ(copy->getLengthValue(), 8.0);
  EXPECT_EQ(copy->getOffset(), OdGePoint3d(2, 4, 6));
  // The original is an object of its own.
  EXPECT_EQ(p->getOffset(), OdGePoint3d(1, 2, 3));

  // A copy through the interface keeps what the kind keeps itself.
  OdSmartPtr<OdDgHatchPattern> symbol = createHatchPattern(OdDgHatchPattern::kSymbolPattern);
  odDgPatternValues(symbol.get())->setColor(3);
  odDgPatternValues(symbol.get())->setSymbolCellHandle(0x42);
  OdSmartPtr<OdDgHatchPattern> symbolCopy = symbol->clone();
  ASSERT_EQ(symbolCopy->isA(), OdDgSymbolHatchPattern::desc());
  EXPECT_EQ(odDgPatternValues(symbolCopy.get())->getColor(), 3);
  EXPECT_EQ(odDgPatternValues(symbolCopy.get())->getSymbolCellHandle(), 0x42u);
  // Setting the colour added 0x200; setting the cell handle added no bit.
  EXPECT_EQ(odDgPatternValues(symbolCopy.get())->getOptionFlags(), 0x3Fu | 0x200u);
}
