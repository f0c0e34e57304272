#include <gtest/gtest.h>

#include "elements/DgLayerOverrides.h"
#include "module/DgModule.h"

TEST(DgLayerOverrides, OneEntryPerLevel)
{
  OdDgModuleScope module;
  OdGiLayerOverridesForDgDatabasePtr map =
      OdGiLayerOverridesForDgDatabase::cast(OdGiLayerOverridesForDgDatabase::desc()->create().get());
  ASSERT_TRUE(map.get());
  EXPECT_TRUE(map->isKindOf(OdGiLayerOverrides::desc()));
  OdDgElementStub s1, s2, s3;
  s1.handle = 1;
  s2.handle = 2;
  s3.handle = 3;
  const OdDgElementId a(&s1), b(&s2), c(&s3);
  EXPECT_TRUE(map->find(a).isNull());
  map->set(a, b);
  map->set(a, c);
  EXPECT_EQ(map->size(), 1u);
  EXPECT_EQ(map->find(a), c);
  map->remove(b);                       // never set: nothing changes
  EXPECT_EQ(map->size(), 1u);
  map->remove(a);
  EXPECT_TRUE(map->find(a).isNull());
}
