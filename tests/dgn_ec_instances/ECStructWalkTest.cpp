#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "elements/DgECInstance.h"
#include "elements/DgECVariant.h"
#include "elements/DgItemTypes.h"
#include "module/DgModule.h"

namespace
{
typedef OdDgECPropertyInstance P;

// A value-map entry that counts every copy made of it; its copies count too.
int g_copies = 0;

class CountedValueMap : public OdDgValueMapClassInstance
{
public:
  std::shared_ptr<OdDgECClassInstance> createCopy() const override
  {
    ++g_copies;
    auto c = std::make_shared<CountedValueMap>();
    c->copyFrom(*this);
    return c;
  }
};

std::shared_ptr<CountedValueMap> entry(int value)
{
  auto e = std::make_shared<CountedValueMap>();
  e->setValue(value);
  return e;
}

class ECStructWalk : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

const int kSizes[] = {10, 100, 1000};
} // namespace

TEST_F(ECStructWalk, TypedListsCopyEachEntryOnceWhenWalkedAndNoneWhenGrown)
{
  int firstGrowth = -1;
  for (const int n : kSizes)
  {
    SCOPED_TRACE(n);
    OdDgStandardValuesClassInstance values;
    g_copies = 0;
    values.addValueMap(entry(0));
    // The first entry goes through the checked store (a converted copy);
    // every later one is copied once, the entries held not at all, so
    // growing the list costs one copy per entry whatever its length.
    EXPECT_GE(g_copies, 1);
    EXPECT_LE(g_copies, 2);
    if (firstGrowth < 0)
      firstGrowth = g_copies;
    EXPECT_EQ(g_copies, firstGrowth);
    for (int i = 1; i < n; ++i)
      values.addValueMap(entry(i));
    EXPECT_EQ(g_copies, firstGrowth + n - 1);
    ASSERT_EQ(values.getValueMapCount(), static_cast<OdUInt32>(n));

    g_copies = 0;
    long long sum = 0;
    for (OdUInt32 i = 0; i < values.getValueMapCount(); ++i)
      sum += values.getValueMap(i)->getValue();
    EXPECT_EQ(g_copies, n);
    EXPECT_EQ(sum, static_cast<long long>(n) * (n - 1) / 2);

    // Replacing one entry copies the entry given, once; removing copies
    // none.
    g_copies = 0;
    const auto held = entry(-1);
    values.setValueMap(0, held);
    EXPECT_EQ(g_copies, 1);
    values.setValueMap(1, held);
    EXPECT_EQ(g_copies, 2);
    values.removeValueMap(2);
    EXPECT_EQ(g_copies, 2);
    ASSERT_EQ(values.getValueMapCount(), static_cast<OdUInt32>(n - 1));
    EXPECT_EQ(values.getValueMap(0)->getValue(), -1);
    EXPECT_EQ(values.getValueMap(1)->getValue(), -1);
    EXPECT_EQ(values.getValueMap(2)->getValue(), 3);
    EXPECT_TRUE(values.getModifiedFlag());
  }
}

TEST_F(ECStructWalk, EditedListsStayCheckedAndOwned)
{
  OdDgStandardValuesClassInstance values;
  values.addValueMap(entry(1));
  // An entry of another class is refused in place as by the checked store.
  OdDgECClassInstancePtr other = std::make_shared<OdDgUnitSpecificationClassInstance>();
  values.addValueMap(other);
  values.setValueMap(0, other);
  ASSERT_EQ(values.getValueMapCount(), 1u);
  EXPECT_EQ(values.getValueMap(0)->getValue(), 1);
  EXPECT_FALSE(values.getValueMap(1));

  // What the getter answers is a copy: changing it leaves the list alone.
  values.getValueMap(0)->setValue(7);
  EXPECT_EQ(values.getValueMap(0)->getValue(), 1);

  // A copy of the instance holds its own entries.
  const std::shared_ptr<OdDgECClassInstance> copy = values.createCopy();
  auto* copied = dynamic_cast<OdDgStandardValuesClassInstance*>(copy.get());
  ASSERT_NE(copied, nullptr);
  values.addValueMap(entry(2));
  EXPECT_EQ(copied->getValueMapCount(), 1u);
  EXPECT_EQ(values.getValueMapCount(), 2u);
}

TEST_F(ECStructWalk, ValueListsAreWalkedByIndexWithoutCopies)
{
  for (const int n : kSizes)
  {
    SCOPED_TRACE(n);
    std::vector<OdDgECClassInstancePtr> list;
    for (int i = 0; i < n; ++i)
      list.push_back(entry(i));
    P v(OdString("ValueMap"));
    g_copies = 0;
    ASSERT_TRUE(v.setClassInstanceArray(list));
    EXPECT_EQ(g_copies, 0);
    ASSERT_EQ(v.getClassInstanceCount(), static_cast<OdUInt32>(n));
    for (OdUInt32 i = 0; i < v.getClassInstanceCount(); ++i)
      EXPECT_EQ(v.getClassInstanceAt(i), list[i]);
    EXPECT_EQ(g_copies, 0);
    EXPECT_FALSE(v.getClassInstanceAt(static_cast<OdUInt32>(n)));
    // A copy of the value owns copies of its entries: one each.
    const P second = v;
    EXPECT_EQ(g_copies, n);
    EXPECT_NE(second.getClassInstanceAt(0), list[0]);
  }
  P scalar(OdString("x"));
  scalar.setInt32(1);
  EXPECT_EQ(scalar.getClassInstanceCount(), 0u);
  EXPECT_FALSE(scalar.getClassInstanceAt(0));
}

namespace
{
// A generic instance holding a chain of `depth` struct values, the
// innermost holding `leaf`.
OdDgECClassInstancePtr chain(int depth, int leaf)
{
  OdDgECClassInstancePtr inner = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Box"));
  P value(OdString("Red"));
  value.setInt32(leaf);
  inner->setPropertyValue(value);
  for (int d = 1; d < depth; ++d)
  {
    OdDgECClassInstancePtr outer = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Box"));
    P held(OdString("Inner"));
    held.setClassInstance(inner);
    outer->setPropertyValue(held);
    inner = outer;
  }
  return inner;
}
} // namespace

TEST_F(ECStructWalk, StructValuesCompareAtEveryDepth)
{
  struct Case
  {
    int depth;
    int leafA, leafB;
    bool equal;
  };
  const Case cases[] = {{1, 1, 1, true}, {1, 1, 2, false}, {3, 5, 5, true},
                        {3, 5, 6, false}, {40, 9, 9, true}, {40, 9, 8, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.depth);
    const OdDgECClassInstancePtr a = chain(c.depth, c.leafA), b = chain(c.depth, c.leafB);
    EXPECT_EQ(a->isEqualInstance(*b), c.equal);
    EXPECT_EQ(b->isEqualInstance(*a), c.equal);
  }
  // Standard instances compare their struct lists entry by entry.
  OdDgStandardValuesClassInstance x, y;
  x.addValueMap(entry(1));
  y.addValueMap(entry(1));
  EXPECT_TRUE(x.isEqualInstance(y));
  y.setValueMap(0, entry(2));
  EXPECT_FALSE(x.isEqualInstance(y));
}
