// The dimension record's settings of its fixed part: what each setter takes
// and refuses, which bits it touches, and which changes leave the proxy
// cell still matching.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimTextAttributes.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"

namespace
{
// Holds the module open around each test, including the tests that create a database and table
// records.
class DgDimensionProperties : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// A record whose proxy cell still matches, as one just read.
EDimension matching()
{
  EDimension r;
  r.setProxyCellValid(true);
  return r;
}
} // namespace

TEST_F(DgDimensionProperties, CheckedSettersTakeTheirRangeAndRefuseTheRest)
{
  // One setter call on a fresh record. holds is checked after refused calls as well, where it
  // describes the untouched starting value.
  struct Case
  {
    const char* name;
    std::function<OdResult(EDimension&)> set;
    OdResult result;
    std::function<bool(const EDimension&)> holds;
  };
  // Mostly values on both sides of a limit: line weights run from -2 to 31, text weights stop at
  // 31. A text colour also raises bit 0 of the text flags and a text weight bit 1. The primary
  // accuracy sits in the high byte, so 136 (0x88) is stored as 0x8800, and the secondary in the
  // low byte. The arrowhead mask isn't refused but reduced: 3 becomes 1, as bit 0 wins over bit 1,
  // and 4 has neither bit and becomes 0.
  const Case cases[] = {
      {"line weight -2", [](EDimension& r) { return r.setLineWeight(-2); }, eOk,
       [](const EDimension& r) { return r.getLineWeight() == -2; }},
      {"line weight -1", [](EDimension& r) { return r.setLineWeight(-1); }, eOk,
       [](const EDimension& r) { return r.getLineWeight() == -1; }},
      {"line weight 31", [](EDimension& r) { return r.setLineWeight(31); }, eOk,
       [](const EDimension& r) { return r.getLineWeight() == 31; }},
      {"line weight 32", [](EDimension& r) { return r.setLineWeight(32); }, eInvalidInput,
       [](const EDimension& r) { return r.getLineWeight() == 0; }},
      {"line weight -3", [](EDimension& r) { return r.setLineWeight(-3); }, eInvalidInput,
       [](const EDimension& r) { return r.getLineWeight() == 0; }},
      {"text weight 31", [](EDimension& r) { return r.setTextWeight(31); }, eOk,
       [](const EDimension& r) { return r.getTextWeight() == 31 && r.getTextFlags() == 2u; }},
      {"text weight 32", [](EDimension& r) { return r.setTextWeight(32); }, eInvalidInput,
       [](const EDimension& r) { return r.getTextWeight() == 0 && r.getTextFlags() == 0u; }},
      {"text colour", [](EDimension& r) { return r.setTextColor(0x123); }, eOk,
       [](const EDimension& r) { return r.getTextColor() == 0x123u && r.getTextFlags() == 1u; }},
      {"primary accuracy 136", [](EDimension& r) { return r.setPrimaryAccuracy(136); }, eOk,
       [](const EDimension& r) { return r.getPrimaryAccuracy() == 136 && r.fixedPart().accuracy == 0x8800; }},
      {"primary accuracy 7", [](EDimension& r) { return r.setPrimaryAccuracy(7); }, eInvalidInput,
       [](const EDimension& r) { return r.fixedPart().accuracy == 0; }},
      {"primary accuracy 256", [](EDimension& r) { return r.setPrimaryAccuracy(256); }, eInvalidInput,
       [](const EDimension& r) { return r.fixedPart().accuracy == 0; }},
      {"secondary accuracy 71", [](EDimension& r) { return r.setSecondaryAccuracy(71); }, eOk,
       [](const EDimension& r) { return r.getSecondaryAccuracy() == 71 && r.fixedPart().accuracy == 71; }},
      {"secondary accuracy 72", [](EDimension& r) { return r.setSecondaryAccuracy(72); }, eInvalidInput,
       [](const EDimension& r) { return r.fixedPart().accuracy == 0; }},
      {"format code 3", [](EDimension& r) { return r.setTextFormatCode2(3); }, eOk,
       [](const EDimension& r) { return r.getTextFormatFlags() == (3u << 2) && r.getTextFormatCode2() == 3; }},
      {"format code 7", [](EDimension& r) { return r.setTextFormatCode2(7); }, eOk,
       [](const EDimension& r) { return r.getTextFormatFlags() == (7u << 2); }},
      {"format code 1", [](EDimension& r) { return r.setTextFormatCode2(1); }, eInvalidInput,
       [](const EDimension& r) { return r.getTextFormatFlags() == 0; }},
      {"format code 9", [](EDimension& r) { return r.setTextFormatCode2(9); }, eInvalidInput,
       [](const EDimension& r) { return r.getTextFormatFlags() == 0; }},
      {"format code 11", [](EDimension& r) { return r.setTextFormatCode2(11); }, eInvalidInput,
       [](const EDimension& r) { return r.getTextFormatFlags() == 0; }},
      {"code 9 as 3", [](EDimension& r) { return r.setDimCode9(3); }, eOk,
       [](const EDimension& r) { return r.getDimFlags() == (3u << 9) && r.getDimCode9() == 3; }},
      {"code 9 as 2", [](EDimension& r) { return r.setDimCode9(2); }, eInvalidInput,
       [](const EDimension& r) { return r.getDimFlags() == 0; }},
      {"code 12 as 2", [](EDimension& r) { return r.setDimCode12(2); }, eOk,
       [](const EDimension& r) { return r.getDimFlags() == (2u << 12) && r.getDimCode12() == 2; }},
      {"code 12 as 4", [](EDimension& r) { return r.setDimCode12(4); }, eInvalidInput,
       [](const EDimension& r) { return r.getDimFlags() == 0; }},
      {"code 21 as 3", [](EDimension& r) { return r.setDimCode21(3); }, eOk,
       [](const EDimension& r) { return r.getDimFlags() == (3u << 21) && r.getDimCode21() == 3; }},
      {"code 21 as 5", [](EDimension& r) { return r.setDimCode21(5); }, eInvalidInput,
       [](const EDimension& r) { return r.getDimFlags() == 0; }},
      {"arrowhead mask 3", [](EDimension& r) { return r.setDimCode14(3); }, eOk,
       [](const EDimension& r) { return r.getDimCode14() == 1 && r.getDimFlags() == (1u << 14); }},
      {"arrowhead mask 2", [](EDimension& r) { return r.setDimCode14(2); }, eOk,
       [](const EDimension& r) { return r.getDimCode14() == 2; }},
      {"arrowhead mask 4", [](EDimension& r) { return r.setDimCode14(4); }, eOk,
       [](const EDimension& r) { return r.getDimCode14() == 0; }},
  };
  for (const Case& c : cases)
  {
    // A new record for each case, so a refused value can be compared with the defaults and the
    // proxy cell flag starts raised.
    EDimension r = matching();
    // An accepted value clears the proxy cell match even when the stored code ends up 0, as with
    // arrowhead mask 4.
    EXPECT_EQ(c.set(r), c.result) << c.name;
    EXPECT_TRUE(c.holds(r)) << c.name;
    // A refused value changes nothing, the proxy cell's match included.
    EXPECT_EQ(r.isProxyCellValid(), c.result != eOk) << c.name;
  }
}

TEST_F(DgDimensionProperties, AccuracyCodesAreExactlyTheListedOnes)
{
  // Written out by hand rather than computed, so the test doesn't repeat the rule it checks. 7 is
  // missing between 6 and 8, although 71, which is 64 + 7, is valid.
  std::vector<OdUInt32> valid = {0, 1, 2, 3, 4, 5, 6, 8, 16, 32, 128, 129, 130, 132, 136, 144, 160, 192};
  for (OdUInt32 c = 64; c <= 71; ++c)
    valid.push_back(c);
  // Running past 255 also covers values that no longer fit the byte an accuracy is stored in.
  for (OdUInt32 c = 0; c < 300; ++c)
  {
    const bool listed = std::find(valid.begin(), valid.end(), c) != valid.end();
    EXPECT_EQ(EDimension::isValidAccuracy(c), listed) << c;
  }
  // 0x100 | 130 is 386, whose low byte is a valid code; a check made after cutting the value to a
  // byte would let it through.
  EXPECT_FALSE(EDimension::isValidAccuracy(0x100 | 130)) << "nothing above 255";
  EXPECT_FALSE(EDimension::isValidAccuracy(0xFFFFFFFFu));
  // Each accuracy keeps its own byte.
  EDimension r;
  // 4 goes to the low byte and 130 (0x82) to the high one, which gives 0x8204. Setting the primary
  // back to 0 must then clear the high byte alone.
  ASSERT_EQ(r.setSecondaryAccuracy(4), eOk);
  ASSERT_EQ(r.setPrimaryAccuracy(130), eOk);
  EXPECT_EQ(r.fixedPart().accuracy, 0x8204);
  ASSERT_EQ(r.setPrimaryAccuracy(0), eOk);
  EXPECT_EQ(r.getSecondaryAccuracy(), 4);
}

TEST_F(DgDimensionProperties, SingleBitsSetOnlyForOne)
{
  // bit is the position in the dimension flags that the setter and getter pair works on.
  struct Bit
  {
    int bit;
    std::function<void(EDimension&, OdUInt32)> set;
    std::function<OdUInt32(const EDimension&)> get;
  };
  const Bit bits[] = {
      {1, [](EDimension& r, OdUInt32 v) { r.setDimFlag1(v); }, [](const EDimension& r) { return r.getDimFlag1(); }},
      {2, [](EDimension& r, OdUInt32 v) { r.setDimFlag2(v); }, [](const EDimension& r) { return r.getDimFlag2(); }},
      {3, [](EDimension& r, OdUInt32 v) { r.setDimFlag3(v); }, [](const EDimension& r) { return r.getDimFlag3(); }},
      {4, [](EDimension& r, OdUInt32 v) { r.setDimFlag4(v); }, [](const EDimension& r) { return r.getDimFlag4(); }},
      {6, [](EDimension& r, OdUInt32 v) { r.setDimFlag6(v); }, [](const EDimension& r) { return r.getDimFlag6(); }},
      {18, [](EDimension& r, OdUInt32 v) { r.setDimFlag18(v); }, [](const EDimension& r) { return r.getDimFlag18(); }},
  };
  for (const Bit& b : bits)
  {
    EDimension r = matching();
    // The top bit stands in for unrelated flags: it has to survive both setting and clearing the
    // bit under test.
    r.setDimFlags(0x80000000u);
    b.set(r, 1);
    EXPECT_EQ(r.getDimFlags(), 0x80000000u | (1u << b.bit)) << b.bit;
    EXPECT_EQ(b.get(r), 1u) << b.bit;
    // 2 is not taken as true. It clears the bit that the call before had set.
    b.set(r, 2);
    EXPECT_EQ(r.getDimFlags(), 0x80000000u) << "only 1 sets bit " << b.bit;
    // The bit has to be raised again first, since the 2 above already cleared it and the 0 would
    // have nothing to clear.
    b.set(r, 1);
    b.set(r, 0);
    EXPECT_EQ(b.get(r), 0u) << b.bit;
  }
  EDimension r = matching();
  r.setTextFormatFlag0(1);
  r.setTextFormatFlag8(1);
  // Flags 0 and 8 of the text format word together give 0x001 | 0x100.
  EXPECT_EQ(r.getTextFormatFlags(), 0x101u);
  EXPECT_FALSE(r.isProxyCellValid());
  // The text format flags follow the same rule: 3 clears flag 8 and leaves flag 0 standing.
  r.setTextFormatFlag8(3);
  EXPECT_EQ(r.getTextFormatFlag8(), 0u);
  EXPECT_EQ(r.getTextFormatFlag0(), 1u);
}

TEST_F(DgDimensionProperties, StoredValuesClearTheProxyCellMatchButTheAuxByteDoesNot)
{
  EDimension r = matching();
  // The aux byte takes values up to 7; 8 is refused.
  EXPECT_EQ(r.setAuxByte(8), eInvalidInput);
  EXPECT_EQ(r.setAuxByte(7), eOk);
  EXPECT_EQ(r.getAuxByte(), 7);
  r.setSuppressed(true);
  r.setVersion(9);
  EXPECT_TRUE(r.isSuppressed());
  EXPECT_TRUE(r.isProxyCellValid()) << "aux byte, suppression and version are not checked";

  // Setters for values that the proxy cell depends on. A new setter that should clear the match
  // belongs in this list.
  const std::function<void(EDimension&)> changes[] = {
      [](EDimension& d) { d.setGeometryDistance1(2.0); },
      [](EDimension& d) { d.setGeometryDistance9(2.0); },
      [](EDimension& d) { d.setTextWidth(2.0); },
      [](EDimension& d) { d.setTextHeight(2.0); },
      [](EDimension& d) { d.setRotationQuaternion({{0.0, 1.0, 0.0, 0.0}}); },
      [](EDimension& d) { d.setRotationMatrix(OdGeMatrix3d::kIdentity); },
      [](EDimension& d) { d.setLineStyle(3); },
      [](EDimension& d) { d.setColor(4); },
      [](EDimension& d) { d.setTextFontEntryId(5); },
      [](EDimension& d) { d.setTextFormatFlags(6); },
  };
  for (std::size_t i = 0; i < sizeof changes / sizeof changes[0]; ++i)
  {
    // Each change gets its own record, because once one setter has lowered the flag a later one
    // could no longer be seen to do so.
    EDimension d = matching();
    changes[i](d);
    EXPECT_FALSE(d.isProxyCellValid()) << i;
  }
  // The distances are elements 0 to 8 of the stored array.
  EDimension d;
  // The distances are numbered from 1 while the array starts at 0, so distance 5 is element 4 and
  // holds 50.
  for (int n = 1; n <= 9; ++n)
    d.setGeometryDistance(n, 10.0 * n);
  for (int n = 1; n <= 9; ++n)
    EXPECT_EQ(d.fixedPart().geometryDistances[n - 1], 10.0 * n) << n;
  EXPECT_EQ(d.getGeometryDistance5(), 50.0);
  // 0 and 10 lie just outside the numbers 1 to 9, and both the getter and the setter throw instead
  // of returning a result code.
  EXPECT_THROW(d.getGeometryDistance(0), OdError);
  EXPECT_THROW(d.setGeometryDistance(10, 1.0), OdError);
  EXPECT_EQ(d.getReservedValue(), 0u);
  // The setter has no effect: the reserved value reads 0 before and after.
  d.setReservedValue(9);
  EXPECT_EQ(d.getReservedValue(), 0u);
  // This record was never given a rotation, so the 1.0 in element 0 is its starting value.
  EXPECT_EQ(d.getRotationQuaternion()[0], 1.0);
}

TEST_F(DgDimensionProperties, TheTextFontComesFromAFontTableRecord)
{
  // Declared before the database, so the services are released after it.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
  font->setName(OdString(L"dimension font"));
  font->setType(1);
  // The font needs a place in the table first: setTextFont takes an element id, and the record
  // keeps the number of the entry that the id leads to.
  db->getFontTable(kDgOpenForWrite)->add(font.get());
  ASSERT_FALSE(font->elementId().isNull());

  EDimension r = matching();
  r.setTextFont(font->elementId());
  EXPECT_EQ(r.getTextFontEntryId(), font->getNumber());
  EXPECT_FALSE(r.isProxyCellValid());

  // A text style of the same database has a valid element id but is the wrong kind of record, so
  // the refusal must come from the type and not from a missing id.
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(OdString(L"not a font"));
  db->getTextStyleTable(kDgOpenForWrite)->add(style.get());
  EDimension other;
  // A known number beforehand, so the last check can show that neither failed call stored
  // anything.
  other.setTextFontEntryId(3);
  EXPECT_THROW(other.setTextFont(style->elementId()), OdError);
  EXPECT_THROW(other.setTextFont(OdDgElementId()), OdError);
  // Both calls throw before the stored number is touched.
  EXPECT_EQ(other.getTextFontEntryId(), 3u);
}

// The public dimension's settings go through the record's checks.
TEST_F(DgDimensionProperties, ThePublicDimensionUsesTheRecordsRules)
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimSizeArrow::createObject();
  OdDgDimTextFormatData format;
  // One valid and one invalid code in the same format: 136 and the flags are stored, while 7 is
  // passed over without an error and the secondary accuracy stays 0.
  format.setPrimaryAccuracy(136);
  format.setSecondaryAccuracy(7);
  format.setFlags(0x30);
  dim->setDimTextFormat(format);
  const EDimension r = dim->dimensionRecord();
  EXPECT_EQ(r.getPrimaryAccuracy(), 136);
  EXPECT_EQ(r.getSecondaryAccuracy(), 0) << "a code the formatting does not know keeps the stored one";
  EXPECT_EQ(r.getTextFormatFlags(), 0x30u);
  OdDgDimTextFormatData back;
  dim->getDimTextFormat(back);
  EXPECT_EQ(back.getPrimaryAccuracy(), 136u);
  // The mode byte is the record's aux byte under another name and has the same upper limit of 7.
  EXPECT_EQ(dim->setModeByte(8), eInvalidInput);
  EXPECT_EQ(dim->setModeByte(5), eOk);
  // The record is fetched again because r was copied before the mode byte changed.
  EXPECT_EQ(dim->dimensionRecord().getAuxByte(), 5);
  dim->setAltColor(12);
  dim->setAltLineStyle(2);
  EXPECT_EQ(dim->dimensionRecord().getColor(), 12u);
  EXPECT_EQ(dim->dimensionRecord().getLineStyle(), 2u);

  // Text attributes: sizes and font always, colour and weight where given,
  // a weight above 31 not at all.
  OdDgDimTextAttributes text;
  text.setWidth(2.0);
  text.setHeight(3.0);
  text.setFontEntryId(0);
  text.setColor(9);
  text.setWeight(4);
  // Bit 0 says that a colour is given and bit 1 that a weight is, so 3 passes both on.
  text.setFlags(3);
  dim->setDimTextAttributes(text);
  EDimension t = dim->dimensionRecord();
  EXPECT_EQ(t.getTextWidth(), 2.0);
  EXPECT_EQ(t.getTextHeight(), 3.0);
  EXPECT_EQ(t.getTextColor(), 9u);
  EXPECT_EQ(t.getTextWeight(), 4u);
  EXPECT_EQ(t.getTextFlags(), 3u);
  // The weight is marked as given but is out of range, so the stored 4 stays. The colour is in
  // order but its bit is missing from the flags below, so 11 is ignored and 9 stays.
  text.setWeight(32);
  text.setColor(11);
  text.setFlags(2);
  dim->setDimTextAttributes(text);
  // t is a copy of the record, so it has to be taken again to see the second call.
  t = dim->dimensionRecord();
  EXPECT_EQ(t.getTextWeight(), 4u);
  EXPECT_EQ(t.getTextColor(), 9u) << "a colour not given is not stored";
  // The flags follow the call even though its weight was refused: the weight bit is up and stands
  // for the older weight 4, while the colour bit is down.
  EXPECT_EQ(t.getTextFlags(), 2u);
}
