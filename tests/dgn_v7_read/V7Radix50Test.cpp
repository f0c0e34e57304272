// Radix-50 names: three characters a half-word, decoded to six positions,
// encoded left-aligned so that a short name reads back as written.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../dgn_testkit/V7TestFiles.h"
#include "OdAnsiString.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRadix50.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/cells/IsffCells.h"

namespace
{
std::string text(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}
} // namespace

TEST(V7Radix50, ValuesDecodeToSixPositions)
{
  const struct
  {
    OdUInt32 value;
    const char* text;
  } cases[] = {
    {0x06930000u, "ABC   "},
    {0x0000693u, "   ABC"},
    {0x069319CEu, "ABCDEF"},
    {0u, "      "},
    {(29u * 1600u) << 16, "_     "},
    {(27u * 1600u + 28u * 40u + 30u) << 16 | (39u * 1600u), "$.09  "},
    // A first code of 40 or more adds no character.
    {64000u << 16, "     "},
    {(64000u + 1u) << 16, " A   "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(decodeRadix50(c.value)), c.text) << std::hex << c.value;
  EXPECT_EQ(text(decodeRadix50Half(0x0693)), "ABC");
}

TEST(V7Radix50, NamesEncodeLeftAligned)
{
  const struct
  {
    const char* name;
    OdUInt32 value;
    const char* readBack;
  } cases[] = {
    {"ABC", 0x06930000u, "ABC   "},
    {"ABCDEF", 0x069319CEu, "ABCDEF"},
    {"abc", 0x06930000u, "ABC   "},
    {"x_y", (24u * 1600u + 29u * 40u + 25u) << 16, "X_Y   "},
    {"DR1L", ((4u * 1600u + 18u * 40u + 31u) << 16) | (12u * 1600u), "DR1L  "},
    {"A-B", (1u * 1600u + 0u * 40u + 2u) << 16, "A B   "},
    {"", 0u, "      "},
  };
  for (const auto& c : cases)
  {
    OdUInt32 value = 0xDEADBEEF;
    EXPECT_EQ(encodeRadix50(OdString(c.name), value), 0u) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(text(decodeRadix50(value)), c.readBack) << c.name;
  }
  // Longer names are refused: the value stays, the length comes back.
  OdUInt32 value = 42;
  EXPECT_EQ(encodeRadix50(OdString("ABCDEFG"), value), 7u);
  EXPECT_EQ(value, 42u);
}

// Design files store a short cell name from the first position on ("COL"
// as "COL   "), never in the low half: every cell name of the real drawings,
// set again without its trailing blanks, reads back unchanged. Skipped
// without the test data.
TEST(V7Radix50, CellNamesOfRealDrawingsReadBackWhenSetAgain)
{
  const std::vector<std::string> files = v7files::all();
  if (files.empty())
    GTEST_SKIP() << "no V7 test data in " << v7files::root();
  int shortNames = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    std::unique_ptr<CIsffRecordsList> tree(odIsffLibrary().readFile(OdString(path.c_str())));
    ASSERT_NE(tree, nullptr);
    for (OdUInt32 i = 0; i < tree->getCount(); ++i)
    {
      I_dgCellInst* cell = odIsffInterface<I_dgCellInst>(tree->getAt(i));
      if (!cell)
        continue;
      const std::string stored = text(cell->getName());
      std::string name = stored;
      while (!name.empty() && name.back() == ' ')
        name.pop_back();
      if (name.empty() || name.find(' ') != std::string::npos)
        continue;
      if (name.size() < 6)
        ++shortNames;
      ASSERT_EQ(cell->setName(OdString(name.c_str())), 0) << name;
      EXPECT_EQ(text(cell->getName()), stored) << name;
    }
  }
  // The drawings hold names of fewer than six characters ("DOOR", "COL").
  EXPECT_GT(shortNames, 0);
}
