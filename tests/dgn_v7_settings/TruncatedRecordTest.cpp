// Records cut short: each kind's parse stays within its element, so a
// record too short for what it announces is dropped with a warning and the
// elements after it are still read.
#include "V7SettingsKit.h"

#include "v7io/references/IsffReferences.h"

using namespace v7settings;
using v7test::V7FileBuilder;

namespace
{
// The words of one whole record of a kind, made by `add` in a file of its
// own (the design file header's words taken off).
std::vector<std::uint16_t> recordWords(const std::function<void(V7FileBuilder&)>& add)
{
  V7FileBuilder file(false);
  const std::size_t header = file.allWords().size();
  add(file);
  return std::vector<std::uint16_t>(file.allWords().begin() + header, file.allWords().end());
}
} // namespace

TEST(V7TruncatedRecords, ARecordShorterThanItsFieldsIsDroppedAndReadingGoesOn)
{
  std::vector<std::uint8_t> rgb(768, 1);
  struct Kind
  {
    const char* name;
    std::uint16_t type, level;
    std::function<void(V7FileBuilder&)> add;
    // Whether the record's last word is a field (not zero padding).
    bool lastWordIsField = true;
  } kinds[] = {
    {"colour table", 5, 1, [&](V7FileBuilder& f) { addColorMap(f, 0, rgb, field("name", 4), 4); }},
    {"level names", 66, 6, [](V7FileBuilder& f) { addLevelNames(f, {{1, "A", "a", 0}, {2, "B", "b", 0}}); }},
    {"level symbology", 10, 0, [](V7FileBuilder& f) { addLevelSymbology(f, 0, std::vector<std::uint16_t>(64, 3)); }},
    {"line style names", 66, 23, [](V7FileBuilder& f) { addLineStyleNames(f, {{1, "One"}, {2, "Two"}}); }, false},
    {"views layout", 66, 7, [](V7FileBuilder& f) { addViewsLayout(f, {1, 2, 3, 4}, {{1, {1, 2, 3, 4}}}); }},
  };
  for (const Kind& k : kinds)
  {
    const std::vector<std::uint16_t> whole = recordWords(k.add);
    // Cut after the display header, in the middle, and one word short.
    for (std::size_t keep : {std::size_t(20), whole.size() / 2, whole.size() - 1})
    {
      if (keep >= whole.size() || (keep == whole.size() - 1 && !k.lastWordIsField))
        continue;
      std::vector<std::uint16_t> cut(whole.begin(), whole.begin() + keep);
      cut[1] = static_cast<std::uint16_t>(keep - 2);
      V7FileBuilder file(false);
      file.appendWords(cut);
      // A line string after it still comes.
      file.element(4, 3).range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0).word(2).int32(0).int32(0).int32(5).int32(5).done();
      ReadList read(file.bytes());
      ASSERT_NE(read.list, nullptr) << k.name;
      EXPECT_TRUE(read.records(k.type, k.level).empty()) << k.name << " " << keep;
      EXPECT_EQ(read.list->droppedElements(), 1u) << k.name << " " << keep;
      EXPECT_EQ(read.list->readWarnings().size(), 1u) << k.name;
      EXPECT_EQ(read.records(4, 3).size(), 1u) << k.name << " " << keep;
    }
  }
}

TEST(V7TruncatedRecords, CountsBeyondTheRecordAreRefusedBeforeAnythingIsMade)
{
  // A level name record that announces 60000 entries and holds one.
  V7FileBuilder file(false);
  auto e = file.element(66, 6);
  tableHeader(e).word(0).word(0).word(60000);
  e.bytes(std::vector<std::uint8_t>(104, 'x')).done();
  // And a form 1 record that announces more than it holds.
  auto f = file.element(66, 6);
  tableHeader(f).word(0).word(1).word(3);
  f.bytes(std::vector<std::uint8_t>(38 * 2, 'y')).done();
  ReadList read(file.bytes());
  ASSERT_NE(read.list, nullptr);
  EXPECT_TRUE(read.records(66, 6).empty());
  EXPECT_EQ(read.list->droppedElements(), 2u);
}

TEST(V7TruncatedRecords, ALevelNameElementThatBreaksOffLeavesTheNamesReadBefore)
{
  V7FileBuilder file(false);
  addLevelNames(file, {{1, "A", "a", 0}, {2, "B", "b", 0}});
  // A second level name element, which joins the first, announcing 60000
  // entries and holding one.
  auto e = file.element(66, 6);
  tableHeader(e).word(0).word(0).word(60000);
  e.bytes(std::vector<std::uint8_t>(104, 'x')).done();
  ReadList read(file.bytes());
  ASSERT_NE(read.list, nullptr);
  const std::vector<CRecHeader*> names = read.records(66, 6);
  ASSERT_EQ(names.size(), 1u);
  const CIsffNamedLevel* named = dynamic_cast<const CIsffNamedLevel*>(names[0]);
  ASSERT_NE(named, nullptr);
  ASSERT_EQ(named->getLevelEntryCount(), 2u);
  EXPECT_EQ(named->getLevelName(0), OdString("A"));
  EXPECT_EQ(named->getLevelName(1), OdString("B"));
  EXPECT_EQ(read.list->droppedElements(), 1u);
}
