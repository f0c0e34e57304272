#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"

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
  // Characters past 16 bits keep their low 16 bits.
  OdChar wide[] = {static_cast<OdChar>(0x1F600), 0};
  element->setStringLinkageText(6, OdString(wide));
  EXPECT_EQ(element->getStringLinkageText(6).getAt(0), static_cast<OdChar>(0xF600));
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
  // 0xFF 0xFD; zero characters are not stored at all.
  const std::vector<std::vector<OdChar>> texts = {
    {1, 'x', 'y'}, {1}, {'a', 1, 'b'}, {'a', 0x10000, 'b'}, {0xFE, 0xFF, 1, 0}};
  OdUInt32 key = 300;
  for (const std::vector<OdChar>& t : texts)
  {
    const OdString text(t.data(), static_cast<int>(t.size()));
    element->setStringLinkageText(key, text);
    OdString expected;
    for (OdChar c : t)
      if (c & 0xFFFF)
        expected += static_cast<OdChar>(c & 0xFFFF);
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
