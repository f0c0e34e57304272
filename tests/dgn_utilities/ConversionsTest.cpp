// The shared conversions: stored strings, escapes, XML text, colours and
// the small mode checks.
#include <gtest/gtest.h>

#include "linkages/DgConversions.h"

TEST(DgConversions, StoredStringsDecodeByTheirPrefix)
{
  const struct
  {
    std::vector<OdUInt8> bytes;
    const wchar_t* text;
  } cases[] = {{{0x41, 0x42, 0x00, 0x43}, L"AB"},
               {{0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, L"AB"},
               {{0xFF, 0xFD, 0x01, 0x00, 0x41, 0x42}, L"AB"},
               {{0xFF, 0xFE, 0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, L"AB"},
               {{0xFF, 0xFE, 0x41}, L""},
               {{0xFF, 0xFE, 0x3A, 0x26}, L"\x263A"},
               {{0xFF, 0xFE, 0x41, 0x00, 0x42}, L"A"}, // odd last byte ignored
               {{}, L""}};
  for (const auto& c : cases)
    EXPECT_EQ(decodeDgnTextString(c.bytes.data(), c.bytes.size()), OdString(c.text));
  // Another second byte: 8-bit text, the 0xFF included.
  const OdUInt8 other[] = {0xFF, 0xFC, 0x41, 0x42};
  const OdString s = decodeDgnTextString(other, sizeof other);
  ASSERT_EQ(s.getLength(), 4);
  EXPECT_EQ(s.getAt(2), L'A');
  EXPECT_NE(s.getAt(0), 0);
}

TEST(DgConversions, EscapesXmlTextAndModes)
{
  EXPECT_EQ(whiteSpaceCodesToEscapes({0, 1, 2, 7}), OdString(L"\\t\\p\\n"));
  const OdAnsiString x = toXmlCharRefString(OdString(L"a\x263A\xE9"));
  const std::string got(x.c_str());
  EXPECT_EQ(got, std::string("a&#x263A;\xE9"));

  for (OdUInt32 w : {0x000u, 0x008u, 0x020u, 0x080u})
    EXPECT_EQ(decodeLineStyleModifierMode(w), 1) << w;
  for (OdUInt32 w : {0x001u, 0x200u, 0x357u})
    EXPECT_EQ(decodeLineStyleModifierMode(w), 0) << w;
  EXPECT_TRUE(isAcceptedDimensionMode(0));
  EXPECT_TRUE(isAcceptedDimensionMode(3));
  EXPECT_FALSE(isAcceptedDimensionMode(2));
  EXPECT_FALSE(isAcceptedDimensionMode(4));
}

TEST(DgConversions, NearestColourSkipsEntryZeroAndKeepsTheLowerOfTies)
{
  OdUInt32 table[256];
  for (OdUInt32 i = 0; i < 256; ++i)
    table[i] = i | (i << 8) | (i << 16);
  table[0] = 0x123456;
  // Entry 0 matches exactly but is never chosen.
  EXPECT_NE(findNearestColorIndex(table, 0x123456), 0u);
  table[5] = table[9] = 0x00FF00;
  EXPECT_EQ(findNearestColorIndex(table, 0x00FF00), 5u);
  // Black is nearest to entry 1 (grey 1) once 0 is out of the running.
  EXPECT_EQ(findNearestColorIndex(table, 0x000000), 1u);
  // Grey 200 is its own entry.
  EXPECT_EQ(findNearestColorIndex(table, 0xC8C8C8), 200u);
}
