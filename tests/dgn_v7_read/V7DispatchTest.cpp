// Reading V7 files into record trees: the walk from header to header, the
// design settings rules, deleted and unknown elements, components of
// complex elements, and elements that are dropped without ending the read.
#include <cstdio>

#include "V7ReadKit.h"
#include "v7io/IsffRecord.h"

using namespace v7read;
using v7test::V7FileBuilder;

namespace
{
std::vector<std::uint8_t> toBytes(const std::vector<std::uint16_t>& words)
{
  std::vector<std::uint8_t> b;
  for (std::uint16_t w : words)
  {
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    b.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return b;
}

std::vector<int> typesOf(I_dgRecordsList* list)
{
  std::vector<int> types;
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
    types.push_back(list->getAt(i)->getType());
  return types;
}

// Reads words (no design header needed) straight through the dispatcher.
std::unique_ptr<CIsffRecordsList> dispatch(const std::vector<std::uint16_t>& words, OdInt64 end = -1,
                                           OdInt64 limit = -1, bool firstMustBeHeader = false,
                                           OdUInt32* dropped = nullptr)
{
  const std::vector<std::uint8_t> bytes = toBytes(words);
  auto in = readerOf(bytes);
  std::unique_ptr<CIsffRecordsList> list(new CIsffRecordsList());
  I_dgLibraryImpl::readRecords(*in, end, list.get(), limit, nullptr, firstMustBeHeader);
  if (dropped)
    *dropped = in->droppedElements();
  return list;
}

std::vector<std::uint16_t> join(std::initializer_list<std::vector<std::uint16_t>> parts)
{
  std::vector<std::uint16_t> all;
  for (const auto& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}
} // namespace

TEST(V7Dispatch, ADesignBeginsWithItsSettingsRecord)
{
  for (bool threeD : {false, true})
  {
    V7FileBuilder file(threeD);
    file.appendWords(plain(20, 4));
    Tree tree = readTree(file.bytes());
    ASSERT_EQ(tree->getCount(), 2u);
    ASSERT_NE(tree->getDesignHeader(), nullptr);
    EXPECT_EQ(tree->getDesignHeader()->headerWord(), threeD ? 0x09C8u : 0x0908u);
    EXPECT_EQ(tree->getAt(1)->getType(), 20u);
    EXPECT_EQ(tree->droppedElements(), 0u);
  }
  // The end of the design first: nothing to read, and no header.
  EXPECT_EQ(codeOf([] { readTree({0xFF, 0xFF, 0, 0}); }), eInvalidInput);
  EXPECT_EQ(codeOf([] { readTree({}); }), eInvalidInput);
  // A file of a line only is no design file.
  V7FileBuilder noHeader(false, false);
  noHeader.appendWords(plain(20, 4));
  EXPECT_EQ(codeOf([&] { readTree(noHeader.bytes()); }), eInvalidInput);
}

TEST(V7Dispatch, TheFirstElementRuleDependsOnTheExtension)
{
  const std::vector<std::uint16_t> words = join({plain(20, 4), plain(20, 4), {0xFFFF}});
  // With the rule the read stops at a first element that is no header.
  EXPECT_EQ(dispatch(words, -1, -1, true)->getCount(), 0u);
  EXPECT_EQ(dispatch(words, -1, -1, false)->getCount(), 2u);
  const struct
  {
    const char* name;
    bool stops;
  } names[] = {{"a.dgn", false}, {"A.DGN", false}, {"lib.cel", false}, {"x.rdl", false}, {"f.xyz", true},
               {"f.dg", true},   {"noextension", true}, {"dir.d/file", true}};
  for (const auto& n : names)
    EXPECT_EQ(I_dgLibraryImpl::stopsAtForeignFirstElement(OdString(n.name)), n.stops) << n.name;
  // Either way such a file is refused by name.
  V7FileBuilder noHeader(false, false);
  noHeader.appendWords(plain(20, 4));
  for (const char* name : {"v7test_noheader.dgn", "v7test_noheader.xyz"})
  {
    noHeader.write(name);
    EXPECT_EQ(codeOf([&] { delete odIsffLibrary().readFile(OdString(name)); }), eInvalidInput) << name;
    std::remove(name);
  }
  // A file that cannot be opened is invalid input that names its cause.
  try
  {
    delete odIsffLibrary().readFile(OdString("v7test_missing.dgn"));
    ADD_FAILURE() << "read";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
    EXPECT_NE(std::string(OdAnsiString(e.description()).c_str()).find("v7test_missing.dgn"), std::string::npos);
  }
  // A design header cut short is dropped, and the refusal says so.
  try
  {
    readTree({0x08, 0x09, 0xFE, 0x02, 0, 0});
    ADD_FAILURE() << "read";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
    const std::string text = OdAnsiString(e.description()).c_str();
    EXPECT_NE(text.find("design file header"), std::string::npos) << text;
    EXPECT_NE(text.find("type 9"), std::string::npos) << text;
  }
}

TEST(V7Dispatch, SettingsCountOnlyAsTheFirstCountedElement)
{
  V7FileBuilder header(false);
  std::vector<std::uint16_t> settings = header.allWords();
  // A deleted element before the header: skipped, and the header is still
  // the first counted element.
  const std::vector<std::uint16_t> deletedFirst = join({plain(20, 4, 0x8000), settings, plain(20, 4), {0xFFFF}});
  auto list = dispatch(deletedFirst, -1, -1, true);
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{9, 20}));
  ASSERT_NE(list->getDesignHeader(), nullptr);
  // A second settings element, and one on another level, are skipped.
  std::vector<std::uint16_t> other = settings;
  other[0] = 0x0907;
  list = dispatch(join({settings, plain(20, 4), settings, other, plain(21, 2), {0xFFFF}}));
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{9, 20, 21}));
  // Settings in a type-5 element of level 8 first: a settings record of
  // default contents; type-5 elements of other levels are skipped.
  list = dispatch(join({plain(5, 6, 0, 8), plain(5, 3, 0, 2), plain(20, 4), {0xFFFF}}));
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{9, 20}));
  EXPECT_EQ(list->getAt(0)->headerWord(), 0x0908u);
  EXPECT_TRUE(list->getAt(0)->isKnownType());
}

TEST(V7Dispatch, TheDesignHeaderSetsTheDimensionOfEveryLaterElement)
{
  for (bool threeD : {false, true})
  {
    V7FileBuilder file(threeD);
    const std::vector<std::uint8_t> bytes = file.bytes();
    auto in = readerOf(bytes);
    CIsffRecordsList list;
    I_dgLibraryImpl::readRecords(*in, -1, &list, -1, nullptr, true);
    EXPECT_EQ(in->is3d(), threeD);
    EXPECT_EQ(in->recordCount(), 1);
  }
}

TEST(V7Dispatch, UnknownKindsKeepTheirBytes)
{
  const std::vector<std::uint16_t> words = join({plain(100, 3), plain(66, 2, 0, 40), plain(0, 0), {0xFFFF}});
  auto list = dispatch(words);
  ASSERT_EQ(list->getCount(), 3u);
  const struct
  {
    OdUInt16 word;
    OdUInt32 bytes;
  } expected[] = {{0x6401, 6}, {0x4228, 4}, {0x0001, 0}};
  for (OdUInt32 i = 0; i < 3; ++i)
  {
    CRecHeader* record = list->getAt(i);
    EXPECT_FALSE(record->isKnownType());
    EXPECT_EQ(record->headerWord(), expected[i].word);
    I_dgUnknownRecord* unknown = static_cast<I_dgUnknownRecord*>(record->getTypedInterface());
    ASSERT_NE(unknown, nullptr);
    OdUInt32 length = 77;
    if (expected[i].bytes == 0)
    {
      EXPECT_EQ(codeOf([&] { unknown->getData(length); }), eInvalidIndex);
      EXPECT_EQ(length, 0u);
      continue;
    }
    const OdUInt8* data = unknown->getData(length);
    EXPECT_EQ(length, expected[i].bytes);
    EXPECT_EQ(data[0], 0x34);
    EXPECT_EQ(data[1], 0x12);
  }
}

TEST(V7Dispatch, ADroppedElementLeavesTheOthers)
{
  // An element the file cuts short at its end is dropped, and the read
  // ends; the elements before it stay.
  std::vector<std::uint16_t> words = join({plain(20, 4), plain(100, 2)});
  words.insert(words.end(), {0x6401, 50, 1, 2, 3});
  OdUInt32 dropped = 0;
  auto list = dispatch(words, -1, -1, false, &dropped);
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{20, 100}));
  EXPECT_EQ(dropped, 1u);
  // A cell whose words are too few for its own fields is dropped, and the
  // element after it is read from where the header said it begins.
  words = join({plain(20, 4), plain(2, 10), plain(21, 2), {0xFFFF}});
  list = dispatch(words, -1, -1, false, &dropped);
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{20, 21}));
  EXPECT_EQ(dropped, 1u);
  // The root list of a file says what was dropped, with a warning each.
  V7FileBuilder file(false);
  file.appendWords(plain(2, 10));
  file.appendWords(plain(20, 4));
  Tree tree = readTree(file.bytes());
  EXPECT_EQ(tree->getCount(), 2u);
  EXPECT_EQ(tree->droppedElements(), 1u);
  ASSERT_EQ(tree->readWarnings().size(), 1u);
  EXPECT_NE(std::string(OdAnsiString(tree->readWarnings()[0]).c_str()).find("type 2"), std::string::npos);
}

TEST(V7Dispatch, CellsReadTheirComponentsToTheirEnd)
{
  // A cell of two lines, a line after it.
  std::vector<std::uint16_t> words = join({cell2d(join({plain(20, 4), plain(20, 4)})), plain(21, 2), {0xFFFF}});
  auto list = dispatch(words);
  ASSERT_EQ(typesOf(list.get()), (std::vector<int>{2, 21}));
  I_dgRecordsList* components = list->getAt(0)->getRecordsList();
  ASSERT_NE(components, nullptr);
  EXPECT_EQ(typesOf(components), (std::vector<int>{20, 20}));
  // A deleted component is passed over.
  words = join({cell2d(join({plain(20, 4, 0x8000), plain(20, 4)})), {0xFFFF}});
  list = dispatch(words);
  EXPECT_EQ(typesOf(list->getAt(0)->getRecordsList()), (std::vector<int>{20}));
  // A cell whose component words reach past the file reads to the end.
  std::vector<std::uint16_t> open = cell2d(plain(20, 4));
  open[18] = 2000;
  list = dispatch(join({open, plain(20, 4)}));
  ASSERT_EQ(list->getCount(), 1u);
  EXPECT_EQ(typesOf(list->getAt(0)->getRecordsList()), (std::vector<int>{20, 20}));
}

TEST(V7Dispatch, NestingIsCapped)
{
  // Cells inside cells far deeper than any file nests: the read neither
  // recurses without end nor fails; the cell at the cap is dropped.
  std::vector<std::uint16_t> nested = plain(20, 4);
  const int depth = CIsffInStream::kMaxNesting + 8;
  for (int i = 0; i < depth; ++i)
    nested = cell2d(nested);
  OdUInt32 dropped = 0;
  auto list = dispatch(join({nested, plain(21, 2), {0xFFFF}}), -1, -1, false, &dropped);
  EXPECT_GE(dropped, 1u);
  ASSERT_GE(list->getCount(), 1u);
  EXPECT_EQ(list->getAt(0)->getType(), 2u);
  int levels = 0;
  for (I_dgRecordsList* l = list.get(); l && l->getCount(); l = l->getAt(0)->getRecordsList())
    ++levels;
  EXPECT_LE(levels, CIsffInStream::kMaxNesting);
  EXPECT_GE(levels, CIsffInStream::kMaxNesting - 1);
}

TEST(V7Dispatch, CountLimitsCountEveryHeaderButDeletedOnes)
{
  const std::vector<std::uint16_t> words =
    join({plain(20, 4, 0x8000), plain(20, 4), plain(21, 2), plain(6, 2), plain(11, 2), {0xFFFF}});
  auto list = dispatch(words, -1, 2);
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{20, 21}));
  // An end position stops before the element that begins there.
  const OdInt64 third = 2 * (2 + 4 + 2 + 4 + 2 + 2);
  list = dispatch(words, third);
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{20, 21}));
}

TEST(V7Dispatch, LevelNamesMergeIntoOneRecordPerList)
{
  // Two level name elements at the top and one inside a cell (no entries
  // of their own).
  const std::vector<std::uint16_t> names = plain(66, 19, 0, 6, 0);
  auto list = dispatch(join({names, plain(20, 4), names, cell2d(names), {0xFFFF}}));
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{66, 20, 2}));
  EXPECT_EQ(typesOf(list->getAt(2)->getRecordsList()), (std::vector<int>{66}));
}

TEST(V7Dispatch, RasterDataEndsTheComponentReadThatMetIt)
{
  // Raster data of format 0 (no pixel bytes), all zero words.
  // At the top of a file nothing is left for a caller: data elements and
  // what follows them are all read.
  auto list = dispatch(join({plain(88, 21, 0, 1, 0), plain(88, 21, 0, 1, 0), plain(20, 4), plain(21, 2), {0xFFFF}}));
  EXPECT_EQ(typesOf(list.get()), (std::vector<int>{88, 88, 20, 21}));
  // Inside a cell the line after the data is the enclosing list's, and it
  // is counted once.
  const std::vector<std::uint16_t> words = join({cell2d(join({plain(88, 21, 0, 1, 0), plain(20, 4)})), plain(21, 2), {0xFFFF}});
  const std::vector<std::uint8_t> bytes = toBytes(words);
  auto in = readerOf(bytes);
  CIsffRecordsList root;
  I_dgLibraryImpl::readRecords(*in, -1, &root, -1, nullptr, false);
  EXPECT_EQ(typesOf(&root), (std::vector<int>{2, 20, 21}));
  EXPECT_EQ(typesOf(root.getAt(0)->getRecordsList()), (std::vector<int>{88}));
  EXPECT_EQ(in->recordCount(), 4);
}
