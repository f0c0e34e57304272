// Elements of a type no class reads: kept whole in a proxy of the right
// kind, their own bytes handed out as read, and the geometry cache test.
#include <gtest/gtest.h>

#include "../dgn_load/DgnFixtures.h"
#include "module/DgModule.h"
#include "storage/DgProxyElements.h"
#include "tables/DgTables.h"

using namespace dgtest;

namespace
{
// A record of `type` with `own` bytes after the head, then `linkage` bytes
// of linkages.
OdDgByteArray unknownRecord(OdInt16 type, OdUInt16 flags, const OdDgByteArray& own, std::size_t linkage)
{
  const std::size_t head = 36 + ((flags & 0x1000) ? 72 : 0);
  OdDgByteArray r = record(type, flags, static_cast<OdUInt32>(head + own.size() + linkage), 0, 7);
  std::copy(own.begin(), own.end(), r.begin() + static_cast<std::ptrdiff_t>(head));
  putU32(r, 12, static_cast<OdUInt32>((head + own.size() - 4) / 2));
  for (std::size_t i = head + own.size(); i < r.size(); ++i)
    r[i] = 0xAB;
  return r;
}
} // namespace

TEST(DgProxyElements, UnknownTypesKeepTheirBytesInTheirKindOfProxy)
{
  OdDgModuleScope module;
  const OdDgByteArray own = {1, 2, 3, 4, 5, 6};
  struct Case
  {
    OdUInt16 flags;
    OdRxClass* (*cls)();
  };
  const Case cases[] = {
    {0x0000, &OdDgProxyElement::desc},
    {0x1000, &OdDgProxyGraphicsElement::desc},
    {0x2000, &OdDgComplexProxyElement::desc},
    {0x3000, &OdDgComplexProxyGraphicsElement::desc},
  };
  for (const Case& c : cases)
  {
    const OdDgByteArray bytes = unknownRecord(200, c.flags, own, 8);
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e->isA(), c.cls()) << c.flags;
    EXPECT_EQ(e->getElementType(), 200) << c.flags;
    EXPECT_EQ(odDgProxyElementData(e.get()), own) << c.flags;
    // Written back byte for byte.
    OdDgByteArray out;
    e->writeRecord(out);
    EXPECT_EQ(out, bytes) << c.flags;
  }
  // Nothing of its own, or a linkage offset inside the head: no bytes.
  EXPECT_TRUE(odDgProxyElementData(odDgCreateElementFromRecord(unknownRecord(201, 0, {}, 4)).get()).empty());
  OdDgByteArray odd = unknownRecord(201, 0x1000, own, 0);
  putU32(odd, 12, 4);
  EXPECT_TRUE(odDgProxyElementData(odDgCreateElementFromRecord(odd).get()).empty());
  EXPECT_TRUE(odDgProxyElementData(nullptr).empty());
}

TEST(DgProxyElements, GeometryCacheNeedsTheGraphicFlagAndItsXAttribute)
{
  OdDgModuleScope module;
  OdDgElementPtr graphic = odDgCreateElementFromRecord(unknownRecord(200, 0x1000, {1, 2}, 0));
  OdDgElementPtr plain = odDgCreateElementFromRecord(unknownRecord(200, 0x0000, {1, 2}, 0));
  EXPECT_FALSE(odDgHasGraphicsCache(graphic.get()));
  graphic->addXAttribute(0x57180000, 1, OdDgByteArray{9});
  plain->addXAttribute(0x57180000, 1, OdDgByteArray{9});
  EXPECT_TRUE(odDgHasGraphicsCache(graphic.get()));
  EXPECT_FALSE(odDgHasGraphicsCache(plain.get()));
  EXPECT_FALSE(odDgHasGraphicsCache(nullptr));
}
