// Elements of a type no class reads: kept whole in a proxy of the right
// kind, their own bytes handed out as read, and the geometry cache test.
#include <gtest/gtest.h>

#include "../dgn_load/DgnFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "registry/DgElementTypeTable.h"
#include "storage/DgElementIterator.h"
#include "OdError.h"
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
    // The graphic proxies are graphic elements, the others are not.
    EXPECT_EQ(e->isKindOf(OdDgGraphicsElement::desc()), (c.flags & 0x1000) != 0) << c.flags;
    EXPECT_EQ(OdDgGraphicsElement::cast(e.get()).isNull(), (c.flags & 0x1000) == 0) << c.flags;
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

TEST(DgProxyElements, SetDataReplacesTheOwnBytesAndKeepsTheLinkages)
{
  OdDgModuleScope module;
  const OdDgByteArray own = {1, 2, 3, 4};
  for (OdUInt16 flags : {0x0000, 0x1000})
  {
    SCOPED_TRACE(flags);
    const OdDgByteArray bytes = unknownRecord(200, flags, own, 8);
    OdDgElementPtr e = odDgCreateElementFromRecord(bytes);
    e->setOpenMode(kDgForWrite);
    OdDgProxyElement* simple = dynamic_cast<OdDgProxyElement*>(e.get());
    OdDgProxyGraphicsElement* graphic = dynamic_cast<OdDgProxyGraphicsElement*>(e.get());
    ASSERT_TRUE(simple || graphic);
    auto setData = [&](const OdUInt8* p, OdUInt32 n) { return simple ? simple->setData(p, n) : graphic->setData(p, n); };
    auto getData = [&] { return simple ? simple->getData() : graphic->getData(); };
    const OdBinaryData before = getData();
    EXPECT_EQ(OdDgByteArray(before.getPtr(), before.getPtr() + before.size()), own);

    struct Case
    {
      OdDgByteArray data;
      OdDgByteArray kept;   // what the record then holds: whole words
    } cases[] = {
      {{9, 8, 7, 6, 5, 4}, {9, 8, 7, 6, 5, 4}},
      {{5, 6, 7}, {5, 6, 7, 0}},
      {{}, {}},
    };
    for (const Case& c : cases)
    {
      ASSERT_EQ(setData(c.data.data(), static_cast<OdUInt32>(c.data.size())), eOk);
      const OdBinaryData now = getData();
      EXPECT_EQ(OdDgByteArray(now.getPtr(), now.getPtr() + now.size()), c.kept);
      EXPECT_TRUE(e->isModified());
      // The record around them: same head, the linkage bytes after them.
      OdDgByteArray out;
      e->writeRecord(out);
      const std::size_t head = e->header().headSize();
      ASSERT_EQ(out.size(), head + c.kept.size() + 8);
      EXPECT_EQ(OdDgByteArray(out.begin() + 36, out.begin() + static_cast<std::ptrdiff_t>(head)),
                OdDgByteArray(bytes.begin() + 36, bytes.begin() + static_cast<std::ptrdiff_t>(head)));
      EXPECT_EQ(OdDgByteArray(out.end() - 8, out.end()), OdDgByteArray(8, 0xAB));
      EXPECT_EQ(odDgProxyElementData(e.get()), c.kept);
    }
    EXPECT_EQ(setData(nullptr, 4), eInvalidInput);
    // A count no record can hold is refused before a byte is read.
    EXPECT_EQ(setData(own.data(), 0x80000000u), eInvalidInput);
    EXPECT_TRUE(getData().isEmpty());
    // A read-only element refuses the change.
    e->setOpenMode(kDgForRead);
    EXPECT_THROW(setData(own.data(), 4), OdError);
    EXPECT_TRUE(getData().isEmpty());
  }
}

TEST(DgProxyElements, ComplexProxiesIterateTheirComponents)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  for (OdUInt16 flags : {0x2000, 0x3000})
  {
    SCOPED_TRACE(flags);
    OdDgElementPtr parent = odDgCreateElementFromRecord(unknownRecord(200, flags, {0, 0, 0, 0}, 0));
    const OdDgElementId parentId = db->addElement(parent.get(), 0);
    std::vector<OdDgElementId> children;
    for (int i = 0; i < 3; ++i)
    {
      OdDgElementPtr child = odDgCreateElementFromRecord(unknownRecord(201, 0, {}, 0));
      children.push_back(db->addElement(child.get(), 0, parentId));
      parent->appendChildId(children.back());
    }
    auto iterate = [&](bool atBeginning) {
      OdSmartPtr<OdDgElementIterator> it =
          flags & 0x1000 ? dynamic_cast<OdDgComplexProxyGraphicsElement*>(parent.get())->createIterator(atBeginning)
                         : dynamic_cast<OdDgComplexProxyElement*>(parent.get())->createIterator(atBeginning);
      std::vector<OdDgElementId> seen;
      for (; !it.isNull() && !it->done(); it->step(atBeginning))
        seen.push_back(it->item());
      return seen;
    };
    EXPECT_EQ(iterate(true), children);
    EXPECT_EQ(iterate(false), std::vector<OdDgElementId>(children.rbegin(), children.rend()));
  }
}

TEST(DgProxyElements, ClassesRegisterOnceAndNoTypeFindsThem)
{
  OdRxClass* (*const classes[])() = {&OdDgProxyElement::desc, &OdDgComplexProxyElement::desc,
                                      &OdDgProxyGraphicsElement::desc, &OdDgComplexProxyGraphicsElement::desc};
  void (*const inits[])() = {&OdDgProxyElement::rxInit, &OdDgComplexProxyElement::rxInit,
                             &OdDgProxyGraphicsElement::rxInit, &OdDgComplexProxyGraphicsElement::rxInit};
  void (*const uninits[])() = {&OdDgProxyElement::rxUninit, &OdDgComplexProxyElement::rxUninit,
                               &OdDgProxyGraphicsElement::rxUninit, &OdDgComplexProxyGraphicsElement::rxUninit};
  {
    OdDgModuleScope module;
    OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 4; ++i)
    {
      ASSERT_NE(classes[i](), nullptr);
      try
      {
        inits[i]();
        ADD_FAILURE() << "a second registration must be refused";
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), eExtendedError);
      }
    }
    for (OdInt32 type : {0xFFFF, 200, 120})
      for (OdUInt32 column : {0u, 1u, 0xFFu})
      {
        const OdRxClass* found = table->lookup(type, column);
        for (int i = 0; i < 4; ++i)
          EXPECT_NE(found, classes[i]()) << type << "/" << column;
      }
  }
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(classes[i](), nullptr);
    try
    {
      uninits[i]();
      ADD_FAILURE() << "removing an unregistered class must be refused";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotInitializedYet);
    }
  }
}

TEST(DgProxyElements, GraphicProxiesTakeTheSymbologyOfGraphicElements)
{
  OdDgModuleScope module;
  for (OdUInt16 flags : {0x1000, 0x3000})
  {
    SCOPED_TRACE(flags);
    const OdDgByteArray own = {1, 2, 3, 4};
    OdDgElementPtr e = odDgCreateElementFromRecord(unknownRecord(200, flags, own, 8));
    e->setOpenMode(kDgForWrite);
    OdSmartPtr<OdDgGraphicsElement> graphic = OdDgGraphicsElement::cast(e.get());
    ASSERT_FALSE(graphic.isNull());
    EXPECT_FALSE(graphic->getInvisibleFlag());
    EXPECT_EQ(graphic->setInvisibleFlag(true, false), eOk);
    EXPECT_TRUE(graphic->getInvisibleFlag());
    EXPECT_EQ(graphic->setColorIndex(5, false), eOk);
    EXPECT_EQ(graphic->getColorIndex(), 5u);
    // The bytes no class interprets stay as they were.
    EXPECT_EQ(odDgProxyElementData(e.get()), own);
  }
}
