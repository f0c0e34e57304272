#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "record/DgLinkageStore.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"

using namespace dgel;

namespace
{
// One user-data linkage of `bytes` bytes (even, at least 4) in the plain
// form, data filled with `fill`.
std::vector<OdUInt8> linkage(OdUInt16 id, std::size_t bytes, OdUInt8 fill = 0xAB)
{
  std::vector<OdUInt8> l(bytes, fill);
  putU16(l, 0, static_cast<OdUInt16>(0x1000 | (bytes / 2 - 1)));
  putU16(l, 2, id);
  return l;
}

std::vector<OdUInt8> concat(const std::vector<std::vector<OdUInt8>>& parts)
{
  std::vector<OdUInt8> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}
} // namespace

TEST(DgLinkageHeader, EncodedSizes)
{
  struct Case
  {
    OdUInt16 word;
    OdUInt32 size;
  } cases[] = {
      {0x0000, 8},        // header only, whatever the count says
      {0x00FF, 8},
      {0x1005, 12},       // 2 × 5 + 2
      {0x1000, 2},
      {0x5103, 12},       // 3 × (2 << 1)
      {0x5000, 0},        // the rest of the area
      {0x3005, 12},       // the changed flag does not count
  };
  for (const Case& c : cases)
    EXPECT_EQ(OdDgLinkageHeader::encodedSize(c.word), c.size) << std::hex << c.word;
  // The header for a size says at least that size.
  for (OdUInt32 size : {4u, 5u, 12u, 514u, 515u, 2000u, 60000u})
  {
    const OdUInt32 got = OdDgLinkageHeader::encodedSize(OdDgLinkageHeader::forSize(size, true));
    EXPECT_GE(got, size) << size;
    EXPECT_LT(got, size + (size / 64) + 16) << size;
  }
}

TEST(DgLinkageHeader, WordsFormBelow256BytesExponentFormFrom256)
{
  const struct
  {
    OdUInt32 size;
    OdUInt16 word;
    OdUInt32 encoded;
  } cases[] = {
      {4, 0x1001, 4},      {12, 0x1005, 12},    {13, 0x1006, 14},    {254, 0x107E, 254},
      {255, 0x107F, 256},  // still the words form
      {256, 0x5140, 256},  // exponent 1, mantissa 64
      {300, 0x514B, 300},  {512, 0x5180, 512},  {514, 0x5181, 516},  {1020, 0x51FF, 1020},
      {1021, 0x5280, 1024},  // exponent 2, mantissa 128
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.size);
    const OdUInt16 word = OdDgLinkageHeader::forSize(c.size, true);
    EXPECT_EQ(word, c.word) << std::hex << word;
    EXPECT_EQ(OdDgLinkageHeader::encodedSize(word), c.encoded);
  }
  // No user data: the header-only form, whatever the size.
  EXPECT_EQ(OdDgLinkageHeader::forSize(300, false), 0);
  // A size of 0 is refused: its word would read as the rest of the area.
  EXPECT_THROW(OdDgLinkageHeader::forSize(0, true), OdError);
  EXPECT_NO_THROW(OdDgLinkageHeader::forSize(255u << 16, true));
  EXPECT_THROW(OdDgLinkageHeader::forSize((255u << 16) + 1, true), OdError);
}

TEST(DgLinkageStore, SplitsAnAreaByPrimaryIdKeepingFileOrderWithinOneId)
{
  const auto a1 = linkage(0x56D4, 12, 1), a2 = linkage(0x56D4, 8, 2), b = linkage(0x0041, 16, 3);
  std::vector<OdUInt8> dbLink(8, 9);
  putU16(dbLink, 0, 0x0003);                 // header only: 8 bytes, key 0
  const std::vector<OdUInt8> area = concat({a1, a2, b, dbLink});
  OdDgLinkageMultimap m;
  m.fromRawArea(area.data(), area.size());
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m.count(0x56D4), 2u);
  EXPECT_TRUE(m.has(0));
  const auto twins = m.linkages(0x56D4);
  EXPECT_EQ(*twins[0], a1);
  EXPECT_EQ(*twins[1], a2);
  // Written back in ascending id order.
  std::vector<OdUInt8> out;
  m.toRawArea(out, false);
  EXPECT_EQ(out, concat({dbLink, b, a1, a2}));
}

TEST(DgLinkageStore, MalformedAreasKeepWhatFitsAndNeverReadPastTheEnd)
{
  const auto good = linkage(0x56D2, 12);
  std::vector<OdUInt8> claimsTooMuch = linkage(0x7D28, 8);
  putU16(claimsTooMuch, 0, 0x10FF);          // says 512 bytes, has 8
  std::vector<OdUInt8> restOfArea = linkage(0x4F5A, 10);
  putU16(restOfArea, 0, 0x5000);             // size 0: the rest
  struct Case
  {
    const char* name;
    std::vector<OdUInt8> area;
    std::size_t linkages;
  } cases[] = {
      {"empty", {}, 0},
      {"three bytes", {1, 2, 3}, 0},
      {"a linkage then a count past the end", concat({good, claimsTooMuch}), 1},
      {"a trailing odd fragment", concat({good, std::vector<OdUInt8>{0x05, 0x10}}), 1},
      {"size 0 takes the rest", concat({good, restOfArea}), 2},
      {"a header-only linkage cut short", concat({good, std::vector<OdUInt8>{0, 0, 0, 0, 0, 0}}), 1},
      {"a linkage of two bytes", {0x00, 0x10, 0xD2, 0x56}, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgLinkageMultimap m;
    m.fromRawArea(c.area.data(), c.area.size());
    EXPECT_EQ(m.size(), c.linkages);
    std::size_t total = 0;
    for (const auto& kv : m.store())
      total += kv.second.size();
    EXPECT_LE(total, c.area.size());
  }
  OdDgLinkageMultimap m;
  m.fromRawArea(nullptr, 100);
  EXPECT_TRUE(m.empty());
}

TEST(DgLinkageStore, InsertChecksTheLengthAgainstTheHeader)
{
  OdDgLinkageMultimap m;
  EXPECT_THROW(m.insert(0x56D4, std::vector<OdUInt8>{0x05, 0x10}), OdError);
  std::vector<OdUInt8> wrong = linkage(0x56D4, 12);
  wrong.pop_back();
  EXPECT_THROW(m.insert(0x56D4, wrong), OdError);
  EXPECT_TRUE(m.empty());
  m.insert(0x56D4, linkage(0x56D4, 12));
  m.insert(0x56D4, linkage(0x56D4, 12, 7));
  EXPECT_EQ(m.remove(0x56D4), 2u);
  EXPECT_EQ(m.remove(0x56D4), 0u);
}

TEST(DgLinkageStore, SerialisingThroughTheFileClearsChangedFlags)
{
  std::vector<OdUInt8> l = linkage(0x56D4, 12);
  l[1] |= 0x20;
  OdDgLinkageMultimap m;
  m.insert(0x56D4, l);
  std::vector<OdUInt8> kept, cleared, again;
  m.toRawArea(kept, false);
  EXPECT_EQ(kept[1] & 0x20, 0x20);
  m.toRawArea(cleared, true);
  EXPECT_EQ(cleared[1] & 0x20, 0);
  m.toRawArea(again, false);
  EXPECT_EQ(again, cleared);           // the store lost the flag too
}

TEST(DgLinkageStore, RawNodesTakeTheHeadersIdAndCheckTheirLength)
{
  OdDgLinkageMultimap m;
  m.init();
  // A header that decodes to 16 bytes over 8 bytes is refused, as is none.
  std::vector<OdUInt8> claims16 = linkage(0x56D4, 8);
  putU16(claims16, 0, 0x1007);
  EXPECT_THROW(m.insertRaw(claims16.data(), claims16.size()), OdError);
  EXPECT_THROW(m.insertRaw(nullptr, 8), OdError);
  EXPECT_TRUE(m.empty());

  const auto first = linkage(0x56D4, 8, 1), second = linkage(0x56D4, 8, 2), fill = linkage(0x0041, 16, 3);
  std::vector<OdUInt8> noUserData(8, 5);
  putU16(noUserData, 0, 0x0000);
  putU16(noUserData, 2, 0x56D4);             // data, not an id
  const OdDgLinkageMultimap::Node a = m.insertRaw(first.data(), first.size());
  m.insertRaw(fill.data(), fill.size());
  m.insertRaw(second.data(), second.size());
  m.insertRaw(noUserData.data(), noUserData.size());
  EXPECT_EQ(a->first, 0x56D4);
  EXPECT_EQ(m.count(0x56D4), 2u);
  EXPECT_EQ(m.count(0x0041), 1u);
  EXPECT_EQ(m.count(0), 1u);

  // Replacing keeps the node's key and place; a wrong length changes nothing.
  const auto replacement = linkage(0x56D4, 8, 9);
  EXPECT_THROW(m.replaceRaw(a, claims16.data(), claims16.size()), OdError);
  EXPECT_EQ(a->second, first);
  m.replaceRaw(a, replacement.data(), replacement.size());
  std::vector<OdUInt8> out;
  m.toRawArea(out, false);
  EXPECT_EQ(out, concat({noUserData, fill, replacement, second}));

  m.eraseNode(m.nodeAt(0x56D4, 0));
  EXPECT_EQ(*m.linkages(0x56D4).front(), second);
  EXPECT_TRUE(m.nodeAt(0x56D4, 1) == m.end());
  m.destroy();
  EXPECT_TRUE(m.empty());
}

// A stamp names one state of the linkages: every change gives a new one, a
// copy carries its source's, and stores changed on other threads never
// meet a stamp another store had.
TEST(DgLinkageStore, EveryChangeGivesANewStampAndCopiesCarryTheirs)
{
  OdDgLinkageMultimap a;
  EXPECT_EQ(a.stamp(), 0u);
  std::set<OdUInt64> seen;
  const auto changed = [&](const char* what) {
    EXPECT_NE(a.stamp(), 0u) << what;
    EXPECT_TRUE(seen.insert(a.stamp()).second) << what;
  };
  a.insert(0x10, linkage(0x10, 8));
  changed("insert");
  EXPECT_TRUE(a.replace(0x10, 0, linkage(0x10, 8, 0x11)));
  changed("replace");
  a.insert(0x20, linkage(0x20, 12));
  changed("second insert");
  OdDgLinkageMultimap copy = a;
  EXPECT_EQ(copy.stamp(), a.stamp());
  EXPECT_TRUE(a.removeAt(0x20, 0));
  changed("removeAt");
  EXPECT_NE(copy.stamp(), a.stamp());
  EXPECT_EQ(a.remove(0x10), 1u);
  changed("remove");
  const std::vector<OdUInt8> area = concat({linkage(0x30, 8), linkage(0x31, 8)});
  a.fromRawArea(area.data(), area.size());
  changed("fromRawArea");
  OdDgLinkageBytes out;
  const OdUInt64 before = a.stamp();
  a.toRawArea(out, false);
  EXPECT_EQ(a.stamp(), before) << "writing without clearing changes nothing";
  a.toRawArea(out, true);
  changed("toRawArea clearing");
  a.clear();
  changed("clear");

  std::vector<OdUInt64> others(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < others.size(); ++t)
    threads.emplace_back([&others, t] {
      OdDgLinkageMultimap m;
      m.insert(0x40, linkage(0x40, 8));
      others[t] = m.stamp();
    });
  for (std::thread& t : threads)
    t.join();
  for (OdUInt64 s : others)
    EXPECT_TRUE(seen.insert(s).second) << s;
}

// A store without linkages answers as an empty one everywhere; copies and
// assignments between empty and filled stores carry the linkages as values
// (a copy changed later leaves its source alone); a node handed out as end
// stays end across a clear.
TEST(DgLinkageStore, EmptyAndFilledStoresCopyAndAssignAsValues)
{
  OdDgLinkageMultimap none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.size(), 0u);
  EXPECT_FALSE(none.has(0x10));
  EXPECT_TRUE(none.linkages(0x10).empty());
  EXPECT_TRUE(none.store().empty());
  OdDgLinkageBytes out(3, 1);
  none.toRawArea(out, true);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(none.remove(0x10), 0u);
  EXPECT_FALSE(none.removeAt(0x10, 0));
  EXPECT_FALSE(none.replace(0x10, 0, linkage(0x10, 8)));
  EXPECT_TRUE(none.nodeAt(0x10, 0) == none.end());
  none.fromRawArea(nullptr, 0);
  EXPECT_TRUE(none.empty());

  const std::vector<OdUInt8> l1 = linkage(0x10, 8, 1), l2 = linkage(0x20, 12, 2);
  OdDgLinkageMultimap filled;
  filled.insert(0x10, l1);
  filled.insert(0x20, l2);
  const auto area = [](OdDgLinkageMultimap& m) {
    OdDgLinkageBytes bytes;
    m.toRawArea(bytes, false);
    return bytes;
  };

  struct Case
  {
    const char* what;
    bool copied;  // made as a copy, else assigned
    bool fromFilled;
    bool intoFilled;
  } cases[] = {
      {"copy of a filled store", true, true, false},
      {"copy of an empty store", true, false, false},
      {"filled assigned over an empty store", false, true, false},
      {"empty assigned over a filled store", false, false, true},
      {"filled assigned over a filled store", false, true, true},
  };
  for (const Case& c : cases)
  {
    OdDgLinkageMultimap source;
    if (c.fromFilled)
      source = filled;
    OdDgLinkageMultimap target;
    if (c.intoFilled)
      target.insert(0x30, linkage(0x30, 8, 3));
    if (c.copied)
    {
      OdDgLinkageMultimap copy(source);
      target = std::move(copy);
    }
    else
      target = source;
    EXPECT_EQ(area(target), area(source)) << c.what;
    EXPECT_EQ(target.stamp(), source.stamp()) << c.what;
    EXPECT_EQ(target.size(), c.fromFilled ? 2u : 0u) << c.what;
    // Changing the copy leaves the source as it was.
    const OdDgLinkageBytes sourceBefore = area(source);
    target.insert(0x40, linkage(0x40, 8, 4));
    target.remove(0x10);
    EXPECT_EQ(area(source), sourceBefore) << c.what;
    EXPECT_EQ(source.size(), c.fromFilled ? 2u : 0u) << c.what;
  }

  // Self-assignment keeps the linkages.
  OdDgLinkageMultimap& same = filled;
  filled = same;
  EXPECT_EQ(area(filled), concat({l1, l2}));

  // A moved-from store is an empty one that takes linkages again.
  OdDgLinkageMultimap moved(std::move(filled));
  EXPECT_EQ(area(moved), concat({l1, l2}));
  EXPECT_TRUE(filled.empty());
  filled.insert(0x10, l1);
  EXPECT_EQ(area(filled), l1);

  // end() handed out before a clear still ends the store after it.
  const OdDgLinkageMultimap::Node end = moved.end();
  moved.clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_TRUE(moved.nodeAt(0x10, 0) == end);
  moved.insert(0x20, l2);
  EXPECT_TRUE(moved.nodeAt(0x20, 1) == end);
  EXPECT_EQ(area(moved), l2);
}
