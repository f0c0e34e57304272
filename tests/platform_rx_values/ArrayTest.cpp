/*
 * Checks that arrays share one reference-counted block until a holder changes it, and that the
 * changing holder then gets a block of its own. Sharing is observed through block addresses, and
 * element lifetimes through static counters that constructors raise and destructors lower, so each
 * test using such a counter resets it first. Error cases compare the code of the thrown error and
 * then confirm that the array kept its contents. Further tests cover growth, elements inserted
 * from the array itself and copies changed on several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ErrorCodeOf.h"
#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdString.h"

namespace
{
// Counts live objects so leaks and double destruction show up.
struct Tracked
{
  static int live;
  int value;
  Tracked(int v = 0) : value(v) { ++live; }
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  // Assignment creates no object, so the count must stay as it is.
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
  bool operator==(const Tracked& o) const { return value == o.value; }
};
int Tracked::live = 0;

// The const reference makes the loop use the const begin(). The non-const one detaches a shared
// block, which would copy elements and change the live count being checked.
template <class A> std::vector<int> values(const A& a)
{
  std::vector<int> v;
  for (const auto& x : a)
    v.push_back(int(x.value));
  return v;
}
} // namespace

TEST(OdArray, EmptyArraysShareOneBufferAndNeverAllocate)
{
  OdArray<int> a, b;
  OdArray<OdString> c;
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(0u, a.physicalLength());
  EXPECT_EQ(nullptr, a.getPtr());
  // Both point at the same static block; it survives any number of holders.
  EXPECT_EQ(a.begin(), b.begin());
  // The header sits directly before the first element, so stepping back by its size from begin()
  // reaches it. getPtr() would not do here, since it gives null for an empty array.
  EXPECT_EQ(static_cast<const void*>(&OdArrayBuffer::g_empty_array_buffer),
            static_cast<const void*>(reinterpret_cast<const char*>(a.begin()) - sizeof(OdArrayBuffer)));
  {
    OdArray<int> copy(a);
    OdArray<int> moved(std::move(copy));
  }
  // Every holder must give back exactly the reference it took; a drift in either direction would
  // show in this counter after the three arrays are gone.
  int before = OdArrayBuffer::g_empty_array_buffer.m_nRefCounter.load();
  {
    OdArray<double> d, e, f;
  }
  EXPECT_EQ(before, OdArrayBuffer::g_empty_array_buffer.m_nRefCounter.load());
  a.push_back(1);
  EXPECT_NE(a.begin(), b.begin());
}

TEST(OdArray, CopiesShareUntilOneChanges)
{
  OdArray<int> a;
  for (int i = 0; i < 5; ++i)
    a.push_back(i);
  OdArray<int> b(a);
  EXPECT_TRUE(a.isShared());
  EXPECT_EQ(a.getPtr(), b.getPtr());

  // Reading through const access does not detach.
  const OdArray<int>& cb = b;
  EXPECT_EQ(3, cb[3]);
  EXPECT_EQ(a.getPtr(), b.getPtr());

  // Every kind of change detaches the changed copy only.
  struct Change
  {
    const char* name;
    std::function<void(OdArray<int>&)> apply;
  };
  // Non-const begin() and asArrayPtr() belong here because they hand out writable pointers: the
  // array has to detach before the caller writes, as it cannot notice the write itself.
  const Change changes[] = {
    {"operator[]", [](OdArray<int>& x) { x[0] = 42; }},
    {"push_back", [](OdArray<int>& x) { x.push_back(9); }},
    {"insertAt", [](OdArray<int>& x) { x.insertAt(1, 7); }},
    {"removeAt", [](OdArray<int>& x) { x.removeAt(2); }},
    {"resize", [](OdArray<int>& x) { x.resize(2); }},
    {"setAll", [](OdArray<int>& x) { x.setAll(3); }},
    {"reverse", [](OdArray<int>& x) { x.reverse(); }},
    {"begin", [](OdArray<int>& x) { *x.begin() = -1; }},
    {"asArrayPtr", [](OdArray<int>& x) { x.asArrayPtr()[4] = -4; }},
    {"clear", [](OdArray<int>& x) { x.clear(); }},
    {"setPhysicalLength", [](OdArray<int>& x) { x.setPhysicalLength(3); }},
  };
  for (const Change& c : changes)
  {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case makes sure that the change starts from a shared block.
    OdArray<int> copy(a);
    c.apply(copy);
    EXPECT_NE(a.getPtr(), copy.getPtr());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), std::vector<int>(a.begin(), a.end()));
  }
}

TEST(OdArray, LastHolderDestroysElementsOnce)
{
  Tracked::live = 0;
  {
    OdArray<Tracked> a;
    for (int i = 0; i < 10; ++i)
      a.push_back(Tracked(i));
    // The temporaries passed to push_back and any blocks left behind by growth are gone by now, so
    // only the ten stored elements count.
    EXPECT_EQ(10, Tracked::live);
    OdArray<Tracked> b(a), c;
    c = b;
    EXPECT_EQ(10, Tracked::live);        // shared, not copied
    b.removeAt(0);                        // b detaches: 10 + 9
    EXPECT_EQ(19, Tracked::live);
    a = OdArray<Tracked>();               // c still holds the first block
    EXPECT_EQ(19, Tracked::live);
    OdArray<Tracked> d(b);
    OdArray<Tracked> e;
    e = std::move(d);                     // moving leaves the source empty
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(9u, e.size());
    // b still holds this block, so letting e go destroys nothing.
    e = OdArray<Tracked>();
    EXPECT_EQ(19, Tracked::live);
    // c is the last holder of the ten-element block, so clearing it destroys them all: 19 - 10 =
    // 9.
    c.clear();
    EXPECT_EQ(9, Tracked::live);
    // Both ends are included: b holds 1 to 9, and indexes 2 to 5 are the values 3, 4, 5 and 6.
    b.removeSubArray(2, 5);
    EXPECT_EQ((std::vector<int>{1, 2, 7, 8, 9}), values(b));
    EXPECT_EQ(5, Tracked::live);
  }
  EXPECT_EQ(0, Tracked::live);
}

namespace
{
// Copies fail once a budget of copies is spent, as a copy that runs out of
// memory would.
struct FailingCopy
{
  static int live;
  static int copiesLeft;
  int value;
  FailingCopy(int v = 0) : value(v) { ++live; }
  FailingCopy(const FailingCopy& o) : value(o.value)
  {
    // The throw comes before the count goes up, because no destructor runs for an object whose
    // constructor threw. With a budget of 3, the test sees 3, 2 and 1 and passes, then sees 0 and
    // throws.
    if (copiesLeft-- <= 0)
      throw OdError(eOutOfMemory);
    ++live;
  }
  FailingCopy& operator=(const FailingCopy&) = default;
  ~FailingCopy() { --live; }
};
int FailingCopy::live = 0;
int FailingCopy::copiesLeft = 0;
} // namespace

TEST(OdArray, FailedCopyOfASharedBlockLeavesNothingBehind)
{
  FailingCopy::live = 0;
  {
    OdArray<FailingCopy> a;
    // No copies have been allowed yet, so this works only if resize makes the new elements without
    // the copy constructor.
    a.resize(6);
    OdArray<FailingCopy> b(a);
    ASSERT_EQ(6, FailingCopy::live);
    struct Case
    {
      const char* name;
      std::function<void()> change;
    } cases[] = {
      {"element access", [&] { b[0].value = 1; }},
      {"append", [&] { b.push_back(FailingCopy(9)); }},
      {"resize", [&] { b.resize(3); }},
    };
    for (const Case& c : cases)
    {
      // The resize to 3 fails as well because the whole shared block is copied before it is cut;
      // copying just the three kept elements would fit the budget.
      FailingCopy::copiesLeft = 3; // the fourth copy of the detaching block fails
      EXPECT_EQ(codeOf(c.change), eOutOfMemory) << c.name;
      EXPECT_EQ(FailingCopy::live, 6) << c.name << ": copies leaked";
      EXPECT_TRUE(b.isShared()) << c.name << ": the array still shares the block it had";
      EXPECT_EQ(b.size(), 6u) << c.name;
    }
  }
  EXPECT_EQ(0, FailingCopy::live);
}

TEST(OdArray, GrowRules)
{
  struct Case
  {
    int grow;
    unsigned initial;
    unsigned pushes;
    unsigned expectedPhysical;
  };
  // The rule applies when a push finds the block full. With a step of 8 the ninth push goes from 8
  // to 16. With -200 and room for 4, the fifth push adds 200 percent of 4, giving 4 + 8 = 12.
  const Case cases[] = {
    {8, 0, 1, 8},       // a positive step rounds up to a multiple of the step
    {8, 0, 9, 16},
    {5, 0, 11, 15},
    {-100, 4, 5, 8},    // negative: that percentage of the current length
    {-200, 4, 5, 12},
    {-50, 4, 5, 6},
    {-100, 0, 1, 1},    // percentage of nothing: just what is needed
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "grow " << c.grow << " pushes " << c.pushes);
    OdArray<int> a(c.initial, c.grow);
    EXPECT_EQ(c.grow, a.growLength());
    for (unsigned i = 0; i < c.pushes; ++i)
      a.push_back(int(i));
    EXPECT_EQ(c.expectedPhysical, a.physicalLength());
    EXPECT_EQ(c.pushes, a.size());
  }
  OdArray<int> b;
  EXPECT_EQ(eInvalidInput, codeOf([&] { b.setGrowLength(0); }));
}

TEST(OdArray, AbsurdSizesThrowOutOfMemoryAndLeaveTheArrayAlone)
{
  struct Big
  {
    char bytes[1 << 20];
  };
  OdArray<int> a;
  a.push_back(1);
  a.push_back(2);
  // With four-byte ints this asks for nearly 16 GiB, and the reserve below for 8 GiB. The two
  // elements are read back afterwards to show that a refused request leaves the old block in
  // place.
  EXPECT_EQ(eOutOfMemory, codeOf([&] { a.resize(0xFFFFFFFFu); }));
  EXPECT_EQ(eOutOfMemory, codeOf([&] { a.reserve(0x80000000u); }));
  EXPECT_EQ(2u, a.size());
  EXPECT_EQ(2, a[1]);
  OdBytewiseArray<Big> big;
  EXPECT_EQ(eOutOfMemory, codeOf([&] { big.resize(1u << 21); }));    // 2 TiB
  EXPECT_TRUE(big.isEmpty());
}

TEST(OdArray, BadIndexesThrowInvalidIndex)
{
  OdArray<int> a{1, 2, 3};
  const OdArray<int>& ca = a;
  // The valid indexes are 0 to 2. insertAt also accepts 3, the position after the last element, so
  // its first bad index is 4. The removeSubArray calls cover a start after the end and an end past
  // the last element.
  const std::function<void()> bad[] = {
    [&] { (void)ca.at(3); },
    [&] { (void)ca[100]; },
    [&] { a[3] = 0; },
    [&] { a.removeAt(3); },
    [&] { a.insertAt(4, 0); },
    [&] { a.removeSubArray(2, 1); },
    [&] { a.removeSubArray(1, 3); },
    [&] { a.swap(0, 3); },
    [&] { OdArray<int>().first(); },
    [&] { OdArray<int>().last(); },
    [&] { OdArray<int>().removeLast(); },
  };
  for (std::size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i)
  {
    SCOPED_TRACE(i);
    // Only the index error class is caught, so an error of another type escapes and fails the
    // test.
    try
    {
      bad[i]();
      ADD_FAILURE() << "no error";
    }
    catch (const OdError_InvalidIndex& e)
    {
      EXPECT_EQ(eInvalidIndex, e.code());
    }
  }
  EXPECT_EQ((std::vector<int>{1, 2, 3}), std::vector<int>(ca.begin(), ca.end()));
}

TEST(OdArray, EditingOperations)
{
  OdArray<int> a;
  EXPECT_EQ(0u, a.append(10));
  a.insertAt(0, 5);
  // Index 2 equals the size at this point, so the insert works as an append: {5, 10} becomes {5,
  // 10, 20}.
  a.insertAt(2, 20);
  a.insertAt(1, 7);
  EXPECT_EQ((std::vector<int>{5, 7, 10, 20}), std::vector<int>(a.begin(), a.end()));
  // Starts at a value no search here can give, so a find that does not write its result is
  // noticed.
  OdArray<int>::size_type at = 99;
  EXPECT_TRUE(a.find(10, at));
  EXPECT_EQ(2u, at);
  // The search starts at index 1 and the only 5 is at index 0.
  EXPECT_FALSE(a.find(5, at, 1));
  EXPECT_TRUE(a.contains(20));
  EXPECT_TRUE(a.remove(7));
  EXPECT_FALSE(a.remove(7));
  EXPECT_EQ(5, a.first());
  EXPECT_EQ(20, a.last());
  // Source and target are the same array, so exactly the three elements it had at the start must
  // be added, even if the block is replaced on the way.
  a.append(a);                                  // appending itself
  EXPECT_EQ((std::vector<int>{5, 10, 20, 5, 10, 20}), std::vector<int>(a.begin(), a.end()));
  a.resize(8, 1);
  EXPECT_EQ(1, a[7]);
  a.setLogicalLength(2);
  EXPECT_EQ(2u, a.length());
  // A capacity below the current length cuts elements off, here from two to one.
  a.setPhysicalLength(1);
  EXPECT_EQ(1u, a.size());
  EXPECT_EQ(1u, a.physicalLength());
  a.setPhysicalLength(0);
  EXPECT_TRUE(a.isEmpty());
}

TEST(OdArray, ElementsOfTheSameArrayCanBeInsertedWhileItGrows)
{
  // Room for one element and a step of one leave no spare space, so the references passed in below
  // point into a block that is about to be replaced. The new element has to be copied before the
  // old block goes.
  OdArray<OdString> a(1, 1);
  a.push_back(OdString(L"first"));
  for (int i = 0; i < 20; ++i)
  {
    a.push_back(a[0]);                          // each push reallocates
    // An insert at the front also shifts the elements, so the one referred to may move before its
    // value is stored. Two additions in each of 20 rounds, plus the first, give 41.
    a.insertAt(0, a[a.size() - 1]);
  }
  EXPECT_EQ(41u, a.size());
  for (const OdString& s : static_cast<const OdArray<OdString>&>(a))
    EXPECT_EQ(OdString(L"first"), s);
}

TEST(OdArray, CopiesMayBeTakenAndChangedFromSeveralThreads)
{
  OdArray<OdString> shared;
  for (int i = 0; i < 64; ++i)
    shared.push_back(OdString().format(L"%d", i));
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared, &bad, t] {
      for (int round = 0; round < 200; ++round)
      {
        // All the threads raise and lower the holder count of the same block here, and the write
        // to mine[0] then detaches this copy only.
        OdArray<OdString> mine(shared);
        mine[0] = OdString().format(L"t%d", t);
        if (mine.size() != 64 || mine[63] != OdString(L"63") || mine[0] != OdString().format(L"t%d", t))
          ++bad;
      }
    });
  for (std::thread& th : threads)
    th.join();
  EXPECT_EQ(0, bad.load());
  EXPECT_EQ(OdString(L"0"), static_cast<const OdArray<OdString>&>(shared)[0]);
}

TEST(OdBinaryData, IsAByteArray)
{
  OdBinaryData bytes;
  bytes.resize(3);
  EXPECT_EQ(0, bytes[0]);                       // new bytes are zero
  bytes[1] = 0xAB;
  OdBinaryData copy(bytes);
  copy[1] = 0;
  EXPECT_EQ(0xAB, static_cast<const OdBinaryData&>(bytes)[1]);
}

// Appending one element at a time must not copy the block on every step: a long
// run of appends reallocates only a logarithmic number of times.
TEST(OdArrayGrowth, AppendingManyElementsReallocatesRarely)
{
  OdArray<int> a;
  unsigned reallocations = 0;
  unsigned physical = a.physicalLength();
  for (int i = 0; i < 1000000; ++i)
  {
    a.append(i);
    // A changed capacity is taken as one new block.
    if (a.physicalLength() != physical)
    {
      ++reallocations;
      physical = a.physicalLength();
    }
  }
  EXPECT_EQ(1000000u, a.length());
  EXPECT_EQ(999999, a[999999]);
  // Doubling from 8 passes a million after 17 steps, and growing by half each time after about 29,
  // while a fixed step of 8 would need 125000.
  EXPECT_LT(reallocations, 60u);
}
