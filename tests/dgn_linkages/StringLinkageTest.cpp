#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgCellRecord.h"
#include "registry/DgExtensionRegistries.h"
#include "elements/DgHatchPatterns.h"
#include "extensions/DgExtensionClasses.h"

using namespace dgel;

namespace
{
class StringLinkages : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgElementPtr element = OdDgElement::cast(OdDgLine2d::desc()->create().get());

  // A stored string linkage: header, key, count, text bytes, padding.
  static OdDgLinkageBytes stored(OdUInt32 key, const std::vector<OdUInt8>& text, OdUInt32 count)
  {
    std::size_t size = 12 + text.size();
    size = (size + 7) & ~std::size_t(7);
    OdDgLinkageBytes b(size, 0);
    putU16(b, 0, static_cast<OdUInt16>(0x1000 | (size / 2 - 1)));
    putU16(b, 2, 0x56D2);
    putU32(b, 4, key);
    putU32(b, 8, count);
    std::copy(text.begin(), text.end(), b.begin() + 12);
    return b;
  }
  void store(const OdDgLinkageBytes& b) { element->addRawLinkage(0x56D2, b.data() + 4, b.size() - 4); }
};
} // namespace

TEST_F(StringLinkages, WrittenInTheWideFormPaddedToWholeUnits)
{
  element->setStringLinkageText(5, OdString("abc"));
  const OdDgLinkageBytes* b = element->findStringLinkage(5);
  ASSERT_TRUE(b);
  const OdDgLinkageBytes expected = {0x0B, 0x10, 0xD2, 0x56, 5, 0, 0, 0, 8, 0, 0, 0,
                                     0xFF, 0xFD, 'a', 0, 'b', 0, 'c', 0, 0, 0, 0, 0};
  EXPECT_EQ(*b, expected);
  EXPECT_EQ(element->getStringLinkageText(5), OdString("abc"));
  // A character past 16 bits is stored as its surrogate pair and read back
  // whole; a lone surrogate stored by another writer is kept as it is.
  OdChar wide[] = {static_cast<OdChar>(0x1F600), 'x', 0};
  element->setStringLinkageText(6, OdString(wide));
  const OdDgLinkageBytes* pair = element->findStringLinkage(6);
  ASSERT_TRUE(pair);
  ASSERT_GE(pair->size(), 20u);
  EXPECT_EQ((*pair)[8], 8);
  EXPECT_EQ((*pair)[14] | ((*pair)[15] << 8), 0xD83D);
  EXPECT_EQ((*pair)[16] | ((*pair)[17] << 8), 0xDE00);
  EXPECT_EQ((*pair)[18], 'x');
  EXPECT_EQ(element->getStringLinkageText(6), OdString(wide));
  store(stored(7, {0xFF, 0xFD, 0x3D, 0xD8, 'y', 0}, 6));
  const OdString lone = element->getStringLinkageText(7);
  ASSERT_EQ(lone.getLength(), 2);
  EXPECT_EQ(lone.getAt(0), static_cast<OdChar>(0xD83D));
  EXPECT_EQ(lone.getAt(1), OdChar('y'));
}

TEST_F(StringLinkages, StoredEncodingsAreTold)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> text;
    OdUInt32 count;
    const char* expected;
  };
  const std::vector<Case> cases = {
    {"8-bit", {'h', 'i'}, 2, "hi"},
    {"0xFF 0xF0 is still 8-bit", {0xFF, 0xF0}, 2, "\xC3\xBF\xC3\xB0"},
    {"0xFF 0xF1 is 16-bit", {0xFF, 0xF1, 'o', 0, 'k', 0}, 6, "ok"},
    {"odd count drops the last byte", {0xFF, 0xFD, 'o', 0, 'k'}, 5, "o"},
    {"multibyte after a 4-byte marker, to its zero", {0xFF, 0xFE, 0x01, 0x00, 'm', 'b', 0, 'x'}, 8, "mb"},
    {"no text", {}, 0, ""},
    {"8-bit text ends at its zero", {'a', 0, 'b'}, 3, "a"},
    {"zero units are skipped", {0xFF, 0xFD, 'a', 0, 0, 0, 'b', 0}, 8, "ab"},
    {"count past the linkage reads what is there", {'a', 'b', 'c', 'd'}, 4000, "abcd"},
  };
  OdUInt32 key = 100;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    store(stored(key, c.text, c.count));
    EXPECT_EQ(element->getStringLinkageText(key), OdString(std::string(c.expected), CP_UTF_8));
    ++key;
  }
}

TEST_F(StringLinkages, TextsThatLookLikeAnotherFormSurviveTheirRewrite)
{
  // A first character of 1 is the multibyte form's marker when it follows
  // 0xFF 0xFD; zero characters are not stored at all, and U+10000 (whose
  // low 16 bits are zero) is stored as its surrogate pair.
  const std::vector<std::vector<OdChar>> texts = {
    {1, 'x', 'y'}, {1}, {'a', 1, 'b'}, {'a', 0x10000, 'b'}, {0xFE, 0xFF, 1, 0}};
  OdUInt32 key = 300;
  for (const std::vector<OdChar>& t : texts)
  {
    const OdString text(t.data(), static_cast<int>(t.size()));
    element->setStringLinkageText(key, text);
    OdString expected;
    for (OdChar c : t)
      if (c)
        expected += c;
    EXPECT_EQ(element->getStringLinkageText(key), expected) << "key " << key;
    ++key;
  }
}

TEST_F(StringLinkages, FirstOfAKeyIsReplacedInPlaceAndEmptyTextRemoves)
{
  store(stored(1, {'o', 'n', 'e'}, 3));
  store(stored(2, {'x'}, 1));
  store(stored(1, {'t', 'w', 'o'}, 3));
  element->setStringLinkageText(1, OdString("first"));
  auto all = element->linkages().linkages(0x56D2);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(getU32(*all[0], 4), 1u);
  EXPECT_EQ(element->getStringLinkageText(1), OdString("first"));
  // The second linkage of key 1 stayed as it was.
  EXPECT_EQ(getU32(*all[2], 8), 3u);

  element->setStringLinkageText(1, OdString());
  all = element->linkages().linkages(0x56D2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(element->getStringLinkageText(1), OdString("two"));
  // An empty text for a key without a linkage changes nothing.
  element->setStringLinkageText(77, OdString());
  EXPECT_EQ(element->linkages().linkages(0x56D2).size(), 2u);
  EXPECT_EQ(element->findStringLinkage(77), nullptr);
}

TEST_F(StringLinkages, ANewTextReachesTheWrittenRecord)
{
  const std::vector<OdUInt8> head = graphicRecord(3, 108, 108, 0x200);
  OdDgRecordKey key;
  key.read(head.data(), head.size(), 0);
  element->readRecord(key, head.data(), static_cast<OdUInt32>(head.size()));
  element->setStringLinkageText(9, OdString("kept"));
  OdDgByteArray written;
  element->writeRecord(written);
  ASSERT_GT(written.size(), head.size());
  OdDgElementPtr again = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  OdDgRecordKey key2;
  key2.read(written.data(), written.size(), 0);
  again->readRecord(key2, written.data(), static_cast<OdUInt32>(written.size()));
  EXPECT_EQ(again->getStringLinkageText(9), OdString("kept"));
}

// The linkage object a reader gets for a string linkage tells the same
// forms as the element's own texts, and writes the 16-bit form: a name
// written by the element reads back through the cell's name.
TEST_F(StringLinkages, TheLinkageObjectReadsAndWritesTheElementsForm)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> text;
    const char* expected;
  } cases[] = {
    {"16-bit after 0xFF 0xFD", {0xFF, 0xFD, 'D', 0, 'o', 0, 'o', 0, 'r', 0}, "Door"},
    {"0xFF 0xF1 is 16-bit", {0xFF, 0xF1, 'o', 0, 'k', 0}, "ok"},
    {"0xFF 0xF0 is 8-bit", {0xFF, 0xF0}, "\xC3\xBF\xC3\xB0"},
    {"one 16-bit unit of 1 before a short mark", {0xFF, 0xFE, 0x01, 0x00}, "\x01"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgLinkageBytes b = stored(1, c.text, static_cast<OdUInt32>(c.text.size()));
    OdDgStringLinkagePtr s = OdDgStringLinkage::cast(odDgCreateLinkage(b.data(), b.size()).get());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->getString(), OdString(std::string(c.expected), CP_UTF_8));
    // Not set since: the bytes as read.
    EXPECT_EQ(s->toRawData(), b);
  }

  element->setStringLinkageText(1, OdString("Door"));
  EXPECT_EQ(OdDgCellRecord::getName(*element), OdString("Door"));

  // Written: key, 2n + 2, 0xFF 0xFD, the units, zero fill to the header's size.
  struct Written
  {
    const char* text;
    std::size_t dataSize;
  } written[] = {{"", 12}, {"abcde", 20}, {"abc", 20}};
  for (const Written& w : written)
  {
    SCOPED_TRACE(w.text);
    OdDgStringLinkagePtr s = OdDgStringLinkage::createObject(9);
    ASSERT_FALSE(s.isNull());
    s->setString(OdString(w.text));
    OdDgLinkageBytes data;
    s->getData(data);
    ASSERT_EQ(data.size(), w.dataSize);
    const OdUInt32 n = static_cast<OdUInt32>(2 * std::string(w.text).size() + 2);
    EXPECT_EQ(data[4] | (data[5] << 8), static_cast<int>(n));
    EXPECT_EQ(data[8], 0xFF);
    EXPECT_EQ(data[9], 0xFD);
    for (std::size_t i = 10 + n - 2; i < data.size(); ++i)
      EXPECT_EQ(data[i], 0) << i;
    EXPECT_EQ(s->getHeader(true).getSizeInBytes(), w.dataSize + 4);
    // The element's reader and the object's reader agree on it.
    const OdDgLinkageBytes whole = s->toRawData();
    OdDgStringLinkagePtr back = OdDgStringLinkage::cast(odDgCreateLinkage(whole.data(), whole.size()).get());
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->getString(), OdString(w.text));
    EXPECT_EQ(odDgRawStringLinkageText(whole), OdString(w.text));
  }

  // A text set on a linkage read keeps none of what followed the old text.
  const OdDgLinkageBytes old = stored(4, {'l', 'o', 'n', 'g', 'e', 'r', 't', 'e', 'x', 't'}, 10);
  OdDgStringLinkagePtr edited = OdDgStringLinkage::cast(odDgCreateLinkage(old.data(), old.size()).get());
  ASSERT_FALSE(edited.isNull());
  edited->setString(OdString("x"));
  OdDgLinkageBytes data;
  edited->getData(data);
  EXPECT_EQ(data.size(), 12u);
}
