#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DrawRecords.h"

namespace
{
// A handle too long for the record keeps a shared name: copies, moves and
// drops of such records show up under the leak checker when one is lost.
DrawLineShape Line(int i)
{
  DrawLineShape line(DrawPoint(i, 0), DrawPoint(i, 1));
  line.handle = (i % 3 == 0) ? "a-handle-longer-than-fifteen-" + std::to_string(i) : std::to_string(i);
  return line;
}

void ExpectLines(const DrawLineList& list, int n, const char* where)
{
  ASSERT_EQ(size_t(n), list.size()) << where;
  EXPECT_EQ(n == 0, list.empty()) << where;
  int i = 0;
  for (const DrawLineShape& line : list) {
    ASSERT_EQ(double(i), line.start.x) << where << " at " << i;
    ASSERT_EQ(Line(i).handle, line.handle) << where << " at " << i;
    ++i;
  }
  ASSERT_EQ(n, i) << where;
  if (n > 0) {
    EXPECT_EQ(0.0, list.front().start.x) << where;
    EXPECT_EQ(double(n - 1), list.back().start.x) << where;
    EXPECT_EQ(double(n / 2), list[size_t(n / 2)].start.x) << where;
    EXPECT_EQ(double(n - 1), list[size_t(n - 1)].start.x) << where;
  }
}
} // namespace

TEST(OutputLineList, KeepsOrderAndNeverMovesARecord)
{
  DrawLinePoolHandle pool(sizeof(DrawLineShape));
  for (const bool pooled : {false, true}) {
    for (const int n : {0, 1, 2, 5, 6, 12, 100, 5000, 40000}) {
      const std::string where = std::to_string(n) + (pooled ? " pooled" : " heap");
      DrawLineList list;
      if (pooled)
        list.UsePool(pool.get());
      std::vector<const DrawLineShape*> places;
      for (int i = 0; i < n; ++i)
        places.push_back(&list.emplace_back(Line(i)));
      ExpectLines(list, n, where.c_str());
      EXPECT_GE(list.capacity(), list.size());
      // A short list moves as it grows (room for twice its records at
      // most); past eight records every record stays where it was made.
      if (n > 0 && n <= 8)
        EXPECT_LT(list.capacity(), 2u * list.size()) << where;
      int i = 0;
      for (const DrawLineShape& line : list) {
        if (i >= 8)
          ASSERT_EQ(places[size_t(i)], &line) << where;
        ++i;
      }
    }
  }
}

TEST(OutputLineList, CopiesMovesAndRemovals)
{
  DrawLinePoolHandle pool(sizeof(DrawLineShape));
  DrawLineList list;
  list.UsePool(pool.get());
  for (int i = 0; i < 300; ++i)
    list.push_back(Line(i));

  DrawLineList copy(list);
  EXPECT_EQ(pool.get(), copy.Pool());
  ExpectLines(copy, 300, "copy");
  copy.front().start.x = 99; // a copy of its own
  EXPECT_EQ(0.0, list.front().start.x);

  DrawLineList moved(std::move(copy));
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy.begin(), copy.end());
  EXPECT_EQ(300u, moved.size());

  // Removing from the end across the boundaries of segments, then growing again.
  for (int i = 0; i < 290; ++i)
    list.pop_back();
  ExpectLines(list, 10, "after removals");
  for (int i = 10; i < 40; ++i)
    list.push_back(Line(i));
  ExpectLines(list, 40, "grown again");
  while (!list.empty())
    list.pop_back();
  ExpectLines(list, 0, "emptied");
  list.push_back(Line(0));
  ExpectLines(list, 1, "one again");

  moved = list; // copy assignment drops what was there
  ExpectLines(moved, 1, "assigned");
  moved.clear();
  ExpectLines(moved, 0, "cleared");
}

TEST(OutputLineList, ShrinkKeepsRecordsInExactRoom)
{
  DrawLinePoolHandle pool(sizeof(DrawLineShape));
  for (const int n : {0, 1, 7, 1000}) {
    DrawLineList list;
    list.UsePool(pool.get());
    for (int i = 0; i < n; ++i)
      list.push_back(Line(i));
    const DrawLineShape* first = n > 0 ? &list.front() : nullptr;
    list.shrink_to_fit();
    EXPECT_EQ(list.size(), list.capacity()) << n;
    // In a list of several segments only the records of the last one move.
    if (n > 8)
      EXPECT_EQ(first, &list.front()) << n;
    ExpectLines(list, n, "shrunk");
    list.push_back(Line(n)); // grows on from the exact segment
    ExpectLines(list, n + 1, "grown after shrinking");
  }
}

// The segments of a view that is dropped serve the next view: drawing the
// same again takes no new memory, and many small buckets share blocks.
TEST(OutputLineList, PoolReusesSegmentsAndBoundsBlocks)
{
  DrawLinePoolHandle pool(sizeof(DrawLineShape));
  auto fill = [&](int lists, int each) {
    auto made = std::make_unique<std::vector<DrawLineList>>(size_t(lists));
    for (DrawLineList& list : *made) {
      list.UsePool(pool.get());
      for (int i = 0; i < each; ++i)
        list.emplace_back(DrawPoint(i, i), DrawPoint(i, i));
    }
    return made;
  };
  auto first = fill(10000, 3);
  const size_t blocks = pool.get()->BlockCount();
  // 10 000 buckets of three lines: 30 000 records of 88 bytes, with room
  // for at most as many again.
  EXPECT_LE(blocks, 6u);
  first.reset();
  auto second = fill(10000, 3);
  EXPECT_EQ(blocks, pool.get()->BlockCount());
  second.reset();
  auto big = fill(1, 200000);
  const size_t bigBlocks = pool.get()->BlockCount();
  EXPECT_LE(bigBlocks, blocks + 21u); // 17.6 MB of records, in twice that at most
  big.reset();
  auto again = fill(1, 200000);
  EXPECT_EQ(bigBlocks, pool.get()->BlockCount());
}

// A list copied out of a device may outlive it: the pool stays until its
// last list is gone.
TEST(OutputLineList, ListOutlivesThePoolHandle)
{
  std::unique_ptr<DrawLineList> kept;
  {
    DrawLinePoolHandle pool(sizeof(DrawLineShape));
    DrawLineList list;
    list.UsePool(pool.get());
    for (int i = 0; i < 50; ++i)
      list.push_back(Line(i));
    kept = std::make_unique<DrawLineList>(list);
  }
  ExpectLines(*kept, 50, "kept");
  kept->push_back(Line(50));
  ExpectLines(*kept, 51, "kept and grown");
}

// A list that had segments of the heap before it took a pool keeps both kinds
// apart when it gives them back.
TEST(OutputLineList, HeapSegmentsThenPool)
{
  DrawLinePoolHandle pool(sizeof(DrawLineShape));
  DrawLineList list;
  for (int i = 0; i < 20; ++i)
    list.push_back(Line(i));
  list.UsePool(pool.get());
  for (int i = 20; i < 200; ++i)
    list.push_back(Line(i));
  ExpectLines(list, 200, "mixed");
  EXPECT_GE(pool.get()->BlockCount(), 1u);
  list.clear();
  ExpectLines(list, 0, "mixed cleared");
}

// A pool serves records of the one size it was made for.
TEST(OutputLineList, PoolOfAnotherRecordSizeIsNotTaken)
{
  DrawLinePoolHandle other(sizeof(DrawLineShape) + 8);
  DrawLineList list;
  list.UsePool(other.get());
  EXPECT_EQ(nullptr, list.Pool());
  list.push_back(Line(0));
  ExpectLines(list, 1, "on the heap");
  EXPECT_EQ(0u, other.get()->BlockCount());
  EXPECT_THROW(DrawLinePoolHandle(0), std::length_error);
  EXPECT_THROW(DrawLinePoolHandle(size_t(1) << 20), std::length_error);
}

// Appending goes by the tail's place kept in the list itself: every change
// of the tail (a swap, a move either way, removals down to nothing, a shrink,
// a short list moving into a larger segment) must leave that place where the
// records end, or the next record lands on one already there or past the
// segment.
TEST(OutputLineList, AppendsAfterEveryChangeOfTheTail)
{
  DrawLinePoolHandle pool(sizeof(DrawLineShape));
  for (const bool pooled : {false, true}) {
    const char* how = pooled ? "pooled" : "heap";
    auto make = [&](int n) {
      DrawLineList list;
      if (pooled)
        list.UsePool(pool.get());
      for (int i = 0; i < n; ++i)
        list.emplace_back(Line(i));
      return list;
    };
    auto grow = [](DrawLineList& list, int to) {
      for (int i = int(list.size()); i < to; ++i)
        list.emplace_back(Line(i));
    };
    for (const int n : {0, 1, 3, 8, 9, 64, 65, 300}) {
      const std::string where = std::string(how) + " " + std::to_string(n);
      DrawLineList a = make(n);
      DrawLineList b = make(n / 2 + 1);
      a.swap(b);
      grow(a, n / 2 + 20);
      grow(b, n + 20);
      ExpectLines(a, n / 2 + 20, (where + " swapped a").c_str());
      ExpectLines(b, n + 20, (where + " swapped b").c_str());

      DrawLineList moved(std::move(a));
      grow(a, 5); // a moved-from list starts afresh
      grow(moved, n / 2 + 30);
      ExpectLines(a, 5, (where + " moved from").c_str());
      ExpectLines(moved, n / 2 + 30, (where + " moved to").c_str());

      b = std::move(moved);
      grow(b, n / 2 + 40);
      ExpectLines(b, n / 2 + 40, (where + " move-assigned").c_str());

      while (b.size() > size_t(n / 3))
        b.pop_back();
      grow(b, n + 50);
      ExpectLines(b, n + 50, (where + " removed and grown").c_str());

      b.shrink_to_fit();
      grow(b, n + 51);
      grow(b, n + 200);
      ExpectLines(b, n + 200, (where + " shrunk and grown").c_str());

      b.clear();
      grow(b, n);
      ExpectLines(b, n, (where + " cleared and grown").c_str());
    }
  }
}
