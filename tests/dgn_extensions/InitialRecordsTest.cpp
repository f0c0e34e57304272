// What new extension objects hold before anything is set, and what the
// linkages built in place read from their stored forms and write back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dimensions/DgDimOptions.h"
#include "extensions/DgExtensionClasses.h"
#include "module/DgExtensionKinds.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxDictionary.h"

namespace
{
class DgInitialRecords : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

template <class T>
OdSmartPtr<T> make()
{
  OdRxObjectPtr o = T::desc()->create();
  return T::cast(o.get());
}

// Low byte first, whatever the byte order of the machine: 0x1234 is stored as 34 12.
void put16(OdDgLinkageBytes& b, OdUInt16 v)
{
  b.push_back(static_cast<OdUInt8>(v));
  b.push_back(static_cast<OdUInt8>(v >> 8));
}

// Low half first, which together with put16 gives plain little-endian order: 3 becomes 03 00 00
// 00.
void put32(OdDgLinkageBytes& b, OdUInt32 v)
{
  put16(b, static_cast<OdUInt16>(v));
  put16(b, static_cast<OdUInt16>(v >> 16));
}

// Copies the bit pattern with memcpy, the defined way to view a double as an integer, so that
// negative zero and infinities keep their exact bits. The low half goes first: 2.5 is
// 0x4004000000000000 and ends in the bytes 04 40.
void putDouble(OdDgLinkageBytes& b, double d)
{
  OdUInt64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  put32(b, static_cast<OdUInt32>(bits));
  put32(b, static_cast<OdUInt32>(bits >> 32));
}

// A whole linkage: header word for `data` (words to follow), id, data.
OdDgLinkageBytes linkage(OdUInt16 id, const OdDgLinkageBytes& data)
{
  OdDgLinkageBytes b;
  // The low part counts the 16-bit words after the header word. For 16 bytes of data this is (16 +
  // 4) / 2 - 1 = 9, so the word is 0x1009. The data must have an even size, or the last byte would
  // not be counted.
  put16(b, static_cast<OdUInt16>(0x1000 | ((data.size() + 4) / 2 - 1)));
  put16(b, id);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Returns the data as the linkage would store them, without the header word and id that linkage()
// puts in front.
OdDgLinkageBytes dataOf(const OdDgAttributeLinkage& l)
{
  OdDgLinkageBytes d;
  l.getData(d);
  return d;
}
} // namespace

TEST_F(DgInitialRecords, NewXAttributesHoldTheirInitialMembers)
{
  OdSmartPtr<OdDgAnnotationCellXAttribute> cell = make<OdDgAnnotationCellXAttribute>();
  EXPECT_EQ(cell->getAnnotationScale(), 1.0);
  EXPECT_EQ(cell->getXAttributeId(), 0u);
  OdSmartPtr<OdDgDisplayStyleNumberXAttribute> number = make<OdDgDisplayStyleNumberXAttribute>();
  EXPECT_EQ(number->getDisplayStyleNumber(), 0u);
  EXPECT_EQ(number->getXAttributeId(), 0u);
  OdSmartPtr<OdDgProxyXAttribute> proxy = make<OdDgProxyXAttribute>();
  EXPECT_EQ(proxy->getHandlerId(), 0u);
  EXPECT_TRUE(proxy->getData().empty());
  // The three kinds share one string base class, through which the initial format and id are
  // checked alike.
  for (OdRxClass* cls : {OdDgItemLibNameXAttribute::desc(), OdDgItemLibVersionXAttribute::desc(),
                         OdDgItemLibProviderXAttribute::desc()})
  {
    OdRxObjectPtr o = cls->create();
    OdSmartPtr<OdDgStringXAttribute> s = OdDgStringXAttribute::cast(o.get());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->getFormat(), 1u);
    EXPECT_EQ(s->getXAttributeId(), 0u);
  }
}

TEST_F(DgInitialRecords, XAttributeMembersFollowTheirDataAndWriteIntoIt)
{
  OdDgLinkageBytes data;
  putDouble(data, 2.5);
  // One byte more than the double needs. It has to survive the setter, which shows that the value
  // is written into the existing data and the data are not rebuilt.
  data.push_back(0x77);
  OdDgXAttributePtr x = odDgCreateXAttribute(0x57020000, 3, data.data(), data.size());
  OdSmartPtr<OdDgAnnotationCellXAttribute> cell = OdDgAnnotationCellXAttribute::cast(x.get());
  ASSERT_FALSE(cell.isNull());
  EXPECT_EQ(cell->getAnnotationScale(), 2.5);
  cell->setAnnotationScale(4.0);
  OdDgLinkageBytes expected;
  putDouble(expected, 4.0);
  expected.push_back(0x77);
  EXPECT_EQ(cell->getData(), expected);
  // Data too short for the value leaves the initial one.
  const OdUInt8 shortData[3] = {1, 2, 3};
  x = odDgCreateXAttribute(0x586A0000, 1, shortData, sizeof shortData);
  OdSmartPtr<OdDgDisplayStyleNumberXAttribute> number = OdDgDisplayStyleNumberXAttribute::cast(x.get());
  ASSERT_FALSE(number.isNull());
  EXPECT_EQ(number->getDisplayStyleNumber(), 0u);
  number->setDisplayStyleNumber(0x01020304);
  // After the setter the short data are replaced by the four bytes of the number, low byte first,
  // with nothing left of 1, 2, 3.
  EXPECT_EQ(number->getData(), (std::vector<OdUInt8>{4, 3, 2, 1}));
}

TEST_F(DgInitialRecords, ByteArrayLinkagesReadTheirWordsAndBytesAndWriteThemBack)
{
  OdDgLinkageBytes d;
  put16(d, 0x1234);
  put16(d, 0xBEEF);
  put32(d, 3);
  // Three counted bytes followed by five zeros that fill up to eight. getBytes must stop at the
  // count, while writing back must produce the zeros again.
  d.insert(d.end(), {9, 8, 7, 0, 0, 0, 0, 0});
  const OdDgLinkageBytes raw = linkage(0x5751, d);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  OdSmartPtr<OdDgByteArrayLinkage> bytes = OdDgByteArrayLinkage::cast(l.get());
  ASSERT_FALSE(bytes.isNull());
  EXPECT_EQ(bytes->getFirstWord(), 0x1234);
  EXPECT_EQ(bytes->getSecondWord(), 0xBEEF);
  EXPECT_EQ(bytes->getBytes(), (OdDgLinkageBytes{9, 8, 7}));
  EXPECT_EQ(dataOf(*bytes), d);
  // Another id given through the header is the one it is stored under.
  bytes->setHeader(OdDgAttributeLinkageHeader(0x1000, 0x5800));
  // The class answers with its own id even though the header now carries another one.
  EXPECT_EQ(bytes->getPrimaryId(), 0x5751);
  EXPECT_EQ(bytes->getHeader(false).getPrimaryId(), 0x5800);

  // A count past the bytes is refused: the linkage stays a proxy with them.
  OdDgLinkageBytes bad = d;
  // Offset 4 is the low byte of the count, after two 16-bit words. It now claims 200 bytes where 8
  // follow.
  bad[4] = 200;
  const OdDgLinkageBytes badRaw = linkage(0x5751, bad);
  l = odDgCreateLinkage(badRaw.data(), badRaw.size());
  EXPECT_TRUE(OdDgByteArrayLinkage::cast(l.get()).isNull());
  EXPECT_EQ(dataOf(*l), bad);
}

TEST_F(DgInitialRecords, DoubleArrayLinkagesKeepTheirStoredBitsAndCheckWhatTheyHandOut)
{
  OdDgLinkageBytes d;
  // Kind, count, three doubles and one closing zero word. Negative zero compares equal to zero, so
  // only the byte comparison below can show that its sign was kept.
  put32(d, 12);
  put32(d, 3);
  putDouble(d, 1.5);
  putDouble(d, -0.0);
  put32(d, 0);
  put32(d, 0x7FF00000); // an infinity: answers 0
  put32(d, 0);
  const OdDgLinkageBytes raw = linkage(0x56D5, d);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  OdSmartPtr<OdDgDoubleArrayLinkage> a = OdDgDoubleArrayLinkage::cast(l.get());
  ASSERT_FALSE(a.isNull());
  EXPECT_EQ(a->getArrayKind(), 12);
  ASSERT_EQ(a->getCount(), 3u);
  EXPECT_EQ(a->getValue(0), 1.5);
  // The stored infinity is answered as 0, yet the bytes checked below still contain it: the check
  // applies to what is handed out and not to what is kept.
  EXPECT_EQ(a->getValue(2), 0.0);
  // One past the last index answers 0 instead of reading beyond the array.
  EXPECT_EQ(a->getValue(3), 0.0);
  EXPECT_EQ(dataOf(*a), d);
  // Positions 7 and 9 do not exist, so both calls change nothing; setValue does not grow the
  // array.
  a->removeValue(7);
  a->setValue(9, 2.0);
  EXPECT_EQ(a->getCount(), 3u);
  // Removing the first value moves the others down, so the value added next lands at index 2 and
  // the count is 3 again.
  a->removeValue(0);
  a->addValue(3.25);
  EXPECT_EQ(a->getCount(), 3u);
  EXPECT_EQ(a->getValue(2), 3.25);

  // A count the bytes cannot hold is refused.
  OdDgLinkageBytes bad = d;
  // With bytes 4 and 7 changed the count reads 0x7F0000FF. Eight times that does not fit in 32
  // bits, so a size check done in 32-bit arithmetic would compare against a wrong number.
  bad[4] = 0xFF;
  bad[7] = 0x7F;
  const OdDgLinkageBytes badRaw = linkage(0x56D5, bad);
  l = odDgCreateLinkage(badRaw.data(), badRaw.size());
  EXPECT_TRUE(OdDgDoubleArrayLinkage::cast(l.get()).isNull());
}

TEST_F(DgInitialRecords, FilterMembersReadBothStringsAndPadWhatTheyWrite)
{
  OdDgLinkageBytes d;
  // The first value is at offset 0, the second at 4, the two lengths at 8 and 12, their total at
  // 16, and the text of both strings starts at 20. The checks on single bytes below use these
  // offsets.
  put32(d, 7);
  put16(d, 0xFFFE);
  put16(d, 0);
  put32(d, 3);
  put32(d, 2);
  put32(d, 5);
  d.insert(d.end(), {'a', 'b', 'c', 'x', 'y', 0, 0, 0});
  const OdDgLinkageBytes raw = linkage(0x56DD, d);
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  OdSmartPtr<OdDgFilterMemberLinkage> f = OdDgFilterMemberLinkage::cast(l.get());
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(f->getFirstValue(), 7);
  // The stored 0xFFFE is read as a signed 16-bit number.
  EXPECT_EQ(f->getSecondValue(), -2);
  EXPECT_EQ(f->getFirstString(), OdString(L"abc"));
  EXPECT_EQ(f->getSecondString(), OdString(L"xy"));
  EXPECT_EQ(dataOf(*f), d);
  f->setFirstString(OdString(L"abcdef"));
  const OdDgLinkageBytes written = dataOf(*f);
  // The new lengths are 6 and 2, and their sum of 8 fills the text block exactly, so no padding
  // follows: 20 + 8 bytes.
  ASSERT_EQ(written.size(), 20u + 8u);
  EXPECT_EQ(written[8], 6);
  EXPECT_EQ(written[16], 8);
  // The strings stand next to each other without a terminator; only the lengths tell where the
  // second begins.
  EXPECT_EQ(std::string(written.begin() + 20, written.begin() + 28), std::string("abcdefxy"));

  // A stored total that is not the sum of the lengths goes back as read
  // until a string is set.
  OdDgLinkageBytes odd = d;
  // The total now says 9 while the lengths add up to 5. That does not stop the linkage from being
  // read, as the lengths alone locate the strings.
  odd[16] = 9;
  const OdDgLinkageBytes oddRaw = linkage(0x56DD, odd);
  l = odDgCreateLinkage(oddRaw.data(), oddRaw.size());
  ASSERT_FALSE(OdDgFilterMemberLinkage::cast(l.get()).isNull());
  EXPECT_EQ(dataOf(*l), odd);

  // String lengths past the bytes are refused.
  OdDgLinkageBytes bad = d;
  // The first length claims 40 characters where the text block has 8 bytes.
  bad[8] = 40;
  const OdDgLinkageBytes badRaw = linkage(0x56DD, bad);
  l = odDgCreateLinkage(badRaw.data(), badRaw.size());
  EXPECT_TRUE(OdDgFilterMemberLinkage::cast(l.get()).isNull());
}

TEST_F(DgInitialRecords, WhiteSpaceCodesPackTwoBitsEach)
{
  OdRxObjectPtr o = OdDgTextWhiteSpaceLinkage::desc()->create();
  OdSmartPtr<OdDgTextWhiteSpaceLinkage> w = OdDgTextWhiteSpaceLinkage::cast(o.get());
  // The first code takes the lowest two bits of a byte. Codes 1, 2, 0, 2 give 1 + (2 << 2) + (0 <<
  // 4) + (2 << 6) = 0x89, and the fifth code starts the next byte.
  w->setCodes({1, 2, 0, 2, 1});
  OdDgLinkageBytes expected;
  put32(expected, 6);
  put32(expected, 10);
  put32(expected, 1);
  // codes 1, 2, 0, 2 in the first byte, 1 in the second; zeros up to 8.
  expected.insert(expected.end(), {0x89, 0x01, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(dataOf(*w), expected);
}

TEST_F(DgInitialRecords, StringXAttributesReadTheirSixteenBitTextAndWriteTheVersionOneForm)
{
  // Version 1, then a byte count of 6: two 16-bit characters and a 16-bit terminator. The count is
  // in bytes and includes the terminator, so "xyz" written below has a count of 8.
  const std::vector<OdUInt8> stored = {1, 0, 0, 0, 6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0};
  OdDgXAttributePtr x = odDgCreateXAttribute(0x56D2003D, 2, stored.data(), stored.size());
  OdSmartPtr<OdDgStringXAttribute> s = OdDgStringXAttribute::cast(x.get());
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->getString(), OdString(L"ab"));
  s->setString(OdString(L"xyz"));
  EXPECT_EQ(s->getData(), (std::vector<OdUInt8>{1, 0, 0, 0, 8, 0, 0, 0, 'x', 0, 'y', 0, 'z', 0, 0, 0}));

  struct Case
  {
    const char* what;
    std::vector<OdUInt8> data;
  } unread[] = {{"a count past the bytes", {1, 0, 0, 0, 200, 0, 0, 0, 'a', 0}},
                {"another version", {2, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 'd'}},
                {"too short", {1, 0, 0}}};
  // Data that cannot be read still give an object of the right class. Its text is empty and its
  // bytes are untouched, so saving it again loses nothing.
  for (const Case& c : unread)
  {
    SCOPED_TRACE(c.what);
    x = odDgCreateXAttribute(0x56D20050, 1, c.data.data(), c.data.size());
    s = OdDgStringXAttribute::cast(x.get());
    ASSERT_FALSE(s.isNull());
    EXPECT_TRUE(s->getString().isEmpty());
    EXPECT_EQ(s->getData(), c.data);
  }
}

TEST_F(DgInitialRecords, XmlXAttributesReadPlainAndCompressedTextAndWriteTheCompressedForm)
{
  // A new one holds no text.
  OdRxObjectPtr o = OdDgMaterialXAttribute::desc()->create();
  OdSmartPtr<OdDgXmlXAttribute> fresh = OdDgXmlXAttribute::cast(o.get());
  ASSERT_FALSE(fresh.isNull());
  EXPECT_TRUE(fresh->getXmlString().isEmpty());
  EXPECT_EQ(fresh->getXAttributeId(), 0u);

  // Written compressed, read back by another object of the kind.
  ASSERT_TRUE(fresh->setXmlString(OdString(L"<Material Name=\"\u00e9\"/>")));
  // The first byte tells the forms apart: 3 for compressed text here, 2 for the plain text further
  // down.
  EXPECT_EQ(fresh->getData()[0], 3);
  OdDgXAttributePtr x = odDgCreateXAttribute(0x57080000, 1, fresh->getData().data(), fresh->getData().size());
  OdSmartPtr<OdDgXmlXAttribute> back = OdDgXmlXAttribute::cast(x.get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getXmlString(), OdString(L"<Material Name=\"\u00e9\"/>"));

  // The plain form.
  const std::vector<OdUInt8> plain = {2, 0, 0, 0, 6, 0, 0, 0, '<', 0, 'a', 0, 0, 0};
  x = odDgCreateXAttribute(0x58660000, 1, plain.data(), plain.size());
  EXPECT_EQ(OdDgXmlXAttribute::cast(x.get())->getXmlString(), OdString(L"<a"));

  // A compressed payload larger than it says, damaged bytes, a size past
  // any text: no text, data as they were.
  std::vector<OdUInt8> understated = fresh->getData();
  // The size field starts at offset 4. Lowering it to 4 makes the payload expand to more than was
  // announced, and that must end without any text rather than with a cut one.
  understated[4] = 4;
  understated[5] = 0;
  std::vector<OdUInt8> damaged = fresh->getData();
  // Keeps the eight bytes in front and only four of the compressed payload, so expanding it cannot
  // finish.
  damaged.resize(12);
  // Announces 0xFFFFFFFF bytes of text with four bytes of payload, so a reader must not take the
  // announced size on trust when it reserves memory.
  const std::vector<OdUInt8> huge = {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C, 0, 0};
  for (const std::vector<OdUInt8>& data : {understated, damaged, huge})
  {
    x = odDgCreateXAttribute(0x57080000, 1, data.data(), data.size());
    OdSmartPtr<OdDgXmlXAttribute> xml = OdDgXmlXAttribute::cast(x.get());
    ASSERT_FALSE(xml.isNull());
    EXPECT_TRUE(xml->getXmlString().isEmpty());
    EXPECT_EQ(xml->getData(), data);
  }
}

TEST_F(DgInitialRecords, NewDependencyLinkagesCarryTheirRootTypeAndTheDependencyHeader)
{
  // The order of the rows matters, because a row's index is the expected data type. The type sits
  // above bit 9 and bits 8 to 9 hold 1, so the flag word is 0x0100 + index * 0x0400: row 6 gives
  // 0x1900.
  const struct
  {
    const char* name;
    OdUInt16 flagWord;
  } kinds[] = {{"OdDgDepLinkageElementId", 0x0100},    {"OdDgDepLinkageElementIdV", 0x0500},
               {"OdDgDepLinkageAssocPoint", 0x0900},   {"OdDgDepLinkageAssocPointI", 0x0D00},
               {"OdDgDepLinkageFarElementId", 0x1100}, {"OdDgDepLinkageFarElementIdV", 0x1500},
               {"OdDgDepLinkagePath", 0x1900}};
  // Must be a reference: the index is worked out from the row's address, and a copy would not lie
  // inside the array.
  for (const auto& k : kinds)
  {
    SCOPED_TRACE(k.name);
    // Looking the class up by name also proves that the module registered it. An unknown name ends
    // as a null pointer, which the next check catches.
    OdRxClass* cls = OdRxClass::cast(odrxClassDictionary()->getAt(OdString(k.name)).get()).get();
    ASSERT_NE(cls, nullptr);
    OdRxObjectPtr made = cls->create();
    EXPECT_EQ(made->isA(), cls);
    // Only the local pointer may own the new object. A higher count would mean that creation left
    // a reference behind and the object would not be freed.
    EXPECT_EQ(made->numRefs(), 1);
    OdSmartPtr<OdDgDependencyLinkage> d = OdDgDependencyLinkage::cast(made.get());
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(d->getFlagWord(), k.flagWord);
    // The subtraction gives the position of the row, from 0 for the first to 6 for the path.
    EXPECT_EQ(d->getDataType(), static_cast<OdUInt32>(&k - kinds));
    EXPECT_EQ(d->getBits8To9(), 1u);
    EXPECT_EQ(d->getAppId(), 0);
    EXPECT_EQ(d->getAppValue(), 0);
    EXPECT_EQ(d->getItemCount(), 0u);
    const OdDgAttributeLinkageHeader header = d->getHeader(false);
    EXPECT_TRUE(header.getUserDataFlag());
    EXPECT_EQ(header.getPrimaryId(), 0x56D0);
  }
}

TEST_F(DgInitialRecords, NewDimensionOptionsHoldTheirInitialValues)
{
  OdSmartPtr<OdDgDimOptionTolerance> tolerance = make<OdDgDimOptionTolerance>();
  ASSERT_FALSE(tolerance.isNull());
  EXPECT_EQ(tolerance->getFlags(), 0);
  EXPECT_EQ(tolerance->getFontEntryId(), 0u);
  const double values[] = {tolerance->getValue1(), tolerance->getValue2(), tolerance->getValue3(),
                           tolerance->getValue4(), tolerance->getValue5(), tolerance->getValue6()};
  EXPECT_EQ(std::vector<double>(values, values + 6), (std::vector<double>{0.75, 1.0, 0.0, 0.0, 0.5, 0.5}));
  EXPECT_EQ(tolerance->getWord1(), 0);
  EXPECT_EQ(tolerance->getWord2(), 0);
  EXPECT_EQ(tolerance->getWord3(), 0);
  EXPECT_EQ(tolerance->getWord4(), 0);

  for (OdRxClass* cls : {OdDgDimOptionPrimaryUnits::desc(), OdDgDimOptionSecondaryUnits::desc()})
  {
    SCOPED_TRACE(OdAnsiString(cls->name()).c_str());
    // The temporary returned by create lives to the end of the statement, long enough for the cast
    // to take its own reference.
    OdSmartPtr<OdDgDimOptionUnits> units = OdDgDimOptionUnits::cast(cls->create().get());
    ASSERT_FALSE(units.isNull());
    EXPECT_FALSE(units->getFlag0());
    EXPECT_EQ(units->getValue(), 0.0);
    // Master unit and sub unit must start out the same: label "m" and a ratio of 1 to 1.
    for (bool master : {true, false})
    {
      OdDgDimUnitDefinition u;
      if (master)
        units->getMasterUnit(u);
      else
        units->getSubUnit(u);
      // A starting ratio of 1 / 1 leaves a measured value unscaled, and a denominator of 1 cannot
      // cause a division by zero.
      EXPECT_EQ(u.label, OdString(L"m"));
      EXPECT_EQ(u.numerator, 1.0);
      EXPECT_EQ(u.denominator, 1.0);
    }
  }

  OdSmartPtr<OdDgDimOptionView> view = make<OdDgDimOptionView>();
  ASSERT_FALSE(view.isNull());
  // The identity rotation has w = 1, not four zeros, which would be no rotation at all.
  const OdGeQuaternion q = view->getRotationQuaternion();
  EXPECT_EQ((std::vector<double>{q.w, q.x, q.y, q.z}), (std::vector<double>{1.0, 0.0, 0.0, 0.0}));

  OdSmartPtr<OdDgDimOptionProxyCell> proxy = make<OdDgDimOptionProxyCell>();
  ASSERT_FALSE(proxy.isNull());
  EXPECT_EQ(proxy->getOrigin(), OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_TRUE(proxy->getTransformation() == OdGeMatrix3d::kIdentity);
  EXPECT_EQ(proxy->getExtraWord(), 0);

  OdSmartPtr<OdDgDimOptionTerminators> terminators = make<OdDgDimOptionTerminators>();
  ASSERT_FALSE(terminators.isNull());
  EXPECT_EQ(terminators->getFlags(), 0);
  // The scale starts at 1 while the flags and cell handles start at 0; a zeroed object would
  // shrink every terminator to nothing.
  EXPECT_EQ(terminators->getScale(), 1.0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(terminators->getCellHandle(i), 0u) << i;

  // Prefix and suffix share a base class, so one set of checks covers both, and the trace names
  // the one that failed.
  for (OdRxClass* cls : {OdDgDimOptionPrefixSymbol::desc(), OdDgDimOptionSuffixSymbol::desc()})
  {
    SCOPED_TRACE(OdAnsiString(cls->name()).c_str());
    OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> symbol = OdDgDimOptionPrefixSuffixSymbol::cast(cls->create().get());
    ASSERT_FALSE(symbol.isNull());
    EXPECT_EQ(symbol->getSymbolFont(), 0);
    EXPECT_EQ(symbol->getSymbolChar(), 0u);
    EXPECT_EQ(symbol->getSymbolKind(), 0u);
    EXPECT_EQ(symbol->getCellHandle(), 0u);
    EXPECT_EQ(symbol->getCellScale(), 1.0);
  }

  for (OdRxClass* cls : {OdDgDimOptionPrimaryAltFormat::desc(), OdDgDimOptionSecondaryAltFormat::desc()})
  {
    SCOPED_TRACE(OdAnsiString(cls->name()).c_str());
    OdSmartPtr<OdDgDimOptionAltFormat> alt = OdDgDimOptionAltFormat::cast(cls->create().get());
    ASSERT_FALSE(alt.isNull());
    EXPECT_EQ(alt->getAccuracy(), 0);
    EXPECT_TRUE(alt->getNotFlag15());
    EXPECT_EQ(alt->getThreshold(), 0.0);
  }
}

TEST_F(DgInitialRecords, EveryXAttributeClassAnswersItsHandlerId)
{
  // Maps class names to the ids under which their data are stored. A changed id would keep
  // existing data from finding their class. The two display style rows share one id, so an id
  // alone does not always settle the class.
  const struct
  {
    const char* name;
    OdUInt32 handlerId;
  } classes[] = {
    {"OdDgSectionClipDataXAttribute", 0x006D0000u},
    {"OdDgSectionClipDataExtXAttribute", 0x006D0001u},
    {"OdDgItemLibNameXAttribute", 0x56D2003Du},
    {"OdDgItemLibVersionXAttribute", 0x56D20050u},
    {"OdDgItemLibProviderXAttribute", 0x56D20054u},
    {"OdDgConstraintsXAttribute", 0x56DA0001u},
    {"OdDgMatProjectionXAttribute", 0x56DF0002u},
    {"OdDgExtendedElementTypeXAttribute", 0x56EC0000u},
    {"OdDgDgnLinkNodeXAttribute", 0x56F50000u},
    {"OdDgItemTypeXAttribute", 0x56FF0000u},
    {"OdDgBinXMLXAttribute", 0x56FF0001u},
    {"OdDgDetailingSymbolXAttribute", 0x57000000u},
    {"OdDgAnnotationCellXAttribute", 0x57020000u},
    {"OdDgColorBookXAttribute", 0x57040000u},
    {"OdDgTextFieldXAttribute", 0x57050000u},
    {"OdDgMaterialXAttribute", 0x57080000u},
    {"OdDgTrueColorXAttribute", 0x57090000u},
    {"OdDgMaterialTableExtXAttribute", 0x570A0000u},
    {"OdDgRasterClipXAttribute", 0x570B0000u},
    {"OdDgPdfLayerVisibilityDifXAttribute", 0x570B0007u},
    {"OdDgECRelationshipXAttribute", 0x57160001u},
    {"OdDgAcsXAttribute", 0x57170001u},
    {"OdDgGeometryCacheXAttribute", 0x57180000u},
    {"OdDgPrintStyleXAttribute", 0x571A0001u},
    {"OdDgTextStyleDataXAttribute", 0x58010001u},
    {"OdDgTemplateHeaderXAttribute", 0x583B0001u},
    {"OdDgTemplateIdXAttribute", 0x583B0004u},
    {"OdDgClipVolumeSettingsXAttribute", 0x58620000u},
    {"OdDgDisplayStyleXAttribute", 0x58660000u},
    {"OdDgDisplayStyleExtXAttribute", 0x58660000u},
    {"OdDgDisplayStyleNumberXAttribute", 0x586A0000u},
    {"OdDgDefaultTextStyleXAttribute", 0x586B0001u},
    {"OdDgLuxologySetupXAttribute", 0x58750000u},
    {"OdDgEnvironmentMapXAttribute", 0x58750001u},
    {"OdDgLightExtraDataXAttribute", 0x58790000u},
    {"OdDgTerrainStringXAttribute", 0x587A0000u},
    {"OdDgSetVariableAsPropertyXAttribute", 0x58E4000Au},
    {"OdDgDisplayStyleTypeFilterXAttribute", 0x58EA1000u},
    {"OdDgDisplayStyleLegendXAttribute", 0x58EA1001u},
    {"OdDgDisplayStyleAzimuthAltitudeXAttribute", 0x58EA1003u},
    {"OdDgTerrainDisplayStyleXAttribute", 0x58EC0001u},
    {"OdDgTerrainControlReferenceXAttribute", 0x58EC0064u},
    {"OdDgTerrainInfoXAttribute", 0x58EC012Cu},
    {"OdDgTerrainFeatureDescriptionXAttribute", 0x58EC012Du},
    {"OdDgTerrainVertexCoordinatesXAttribute", 0x58EC012Eu},
    {"OdDgTerrainVertexTopologyXAttribute", 0x58EC012Fu},
    {"OdDgTerrainEdgesXAttribute", 0x58EC0130u},
    {"OdDgTerrainFeatureTopologyXAttribute", 0x58EC0131u},
    {"OdDgTerrainGraphicsSettingsXAttribute", 0x58EC0136u},
    {"OdDgTerrainCorruptedFeatureXAttribute", 0x58EC0140u},
    {"OdDgTerrainTransformationXAttribute", 0x58EC014Eu},
    {"OdDgSchemaDescriptionXAttribute", 0xEC5C0000u},
    {"OdDgElementSchemaXAttribute", 0xECDA0000u},
  };
  for (const auto& c : classes)
  {
    SCOPED_TRACE(c.name);
    // Going through the dictionary checks the registered name as well as the id. A class is
    // covered only when it has a row above.
    OdRxClass* cls = OdRxClass::cast(odrxClassDictionary()->getAt(OdString(c.name)).get()).get();
    ASSERT_NE(cls, nullptr);
    // The cast fails for a class that does not derive from the X-attribute base, so a wrong entry
    // stops here before its id is asked for.
    OdSmartPtr<OdDgXAttribute> x = OdDgXAttribute::cast(cls->create().get());
    ASSERT_FALSE(x.isNull());
    EXPECT_EQ(x->getHandlerId(), c.handlerId);
  }
}
