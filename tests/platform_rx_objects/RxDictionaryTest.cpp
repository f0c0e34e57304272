// Dictionaries, the system registry, property dictionaries and variants.

#include <gtest/gtest.h>

#include <vector>

#include "OdError.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "RxTestClasses.h"

namespace
{
OdRxVariantPtr boxed(const OdVariant& value)
{
  return OdRxVariant::createObject(value);
}
} // namespace

TEST(RxDictionaries, EntriesKeepTheirIdsInInsertionOrder)
{
  OdRxDictionaryPtr pDict = odrxCreateRxDictionary();
  OdRxVariantPtr a = boxed(OdVariant(OdInt32(1))), b = boxed(OdVariant(OdInt32(2))), c = boxed(OdVariant(OdInt32(3)));
  OdUInt32 idA = 99, idB = 99, idC = 99;
  EXPECT_TRUE(pDict->putAt(OdString("a"), a, &idA).isNull());
  pDict->putAt(OdString("b"), b, &idB);
  pDict->putAt(OdString("c"), c, &idC);
  EXPECT_EQ(idA, 0u);
  EXPECT_EQ(idB, 1u);
  EXPECT_EQ(idC, 2u);
  EXPECT_EQ(pDict->numEntries(), 3u);
  EXPECT_EQ(a->numRefs(), 2);

  // Replacing answers the old object and keeps the id.
  OdRxVariantPtr a2 = boxed(OdVariant(OdInt32(10)));
  OdUInt32 idA2 = 99;
  EXPECT_EQ(pDict->putAt(OdString("a"), a2, &idA2).get(), a.get());
  EXPECT_EQ(idA2, 0u);
  EXPECT_EQ(a->numRefs(), 1);

  // Removing answers the object; the id is not given out again.
  EXPECT_EQ(pDict->remove(OdString("b")).get(), b.get());
  EXPECT_EQ(b->numRefs(), 1);
  EXPECT_FALSE(pDict->has(OdString("b")));
  EXPECT_FALSE(pDict->has(1u));
  EXPECT_TRUE(pDict->remove(OdString("b")).isNull());
  OdUInt32 idD = 99;
  pDict->putAt(OdString("d"), b, &idD);
  EXPECT_EQ(idD, 3u);

  EXPECT_EQ(pDict->getAt(2u).get(), c.get());
  EXPECT_EQ(pDict->keyAt(2u), OdString("c"));
  EXPECT_EQ(pDict->idAt(OdString("c")), 2u);
  EXPECT_EQ(pDict->idAt(OdString("zz")), OdRxDictionary::kNoId);
  EXPECT_TRUE(pDict->getAt(77u).isNull());
  EXPECT_THROW(pDict->putAt(1u, a), OdError_InvalidIndex);

  std::vector<OdUInt32> ids;
  std::vector<OdString> keys;
  for (OdRxDictionaryIteratorPtr pIt = pDict->newIterator(); !pIt->done(); pIt->next())
  {
    ids.push_back(pIt->id());
    keys.push_back(pIt->getKey());
  }
  EXPECT_EQ(ids, (std::vector<OdUInt32>{0, 2, 3}));
  EXPECT_EQ(keys, (std::vector<OdString>{OdString("a"), OdString("c"), OdString("d")}));
}

TEST(RxDictionaries, KeysMatchExactlyOrWithoutCase)
{
  OdRxVariantPtr v = boxed(OdVariant(true));
  OdRxDictionaryPtr pExact = odrxCreateRxDictionary();
  OdRxDictionaryPtr pNoCase = odrxCreateRxDictionary(false);
  pExact->putAt(OdString("ThreadPool"), v);
  pNoCase->putAt(OdString("ThreadPool"), v);
  EXPECT_TRUE(pExact->getAt(OdString("threadpool")).isNull());
  EXPECT_EQ(pNoCase->getAt(OdString("THREADPOOL")).get(), v.get());
  EXPECT_EQ(pNoCase->keyAt(0), OdString("ThreadPool")) << "the key keeps its spelling";
}

TEST(RxDictionaries, IteratorIsASnapshot)
{
  OdRxDictionaryPtr pDict = odrxCreateRxDictionary();
  pDict->putAt(OdString("x"), boxed(OdVariant(OdInt8(1))));
  OdRxDictionaryIteratorPtr pIt = pDict->newIterator();
  pDict->remove(OdString("x"));
  ASSERT_FALSE(pIt->done());
  EXPECT_EQ(pIt->getKey(), OdString("x"));
  EXPECT_FALSE(pIt->object().isNull()) << "the snapshot keeps the object alive";
  EXPECT_FALSE(pIt->next());
  EXPECT_TRUE(pIt->done());
  EXPECT_TRUE(pIt->object().isNull());
}

TEST(RxDictionaries, SystemRegistryHoldsTheKitDictionariesAndServices)
{
  OdRxDictionaryPtr pRoot = odrxSysRegistry();
  EXPECT_EQ(pRoot->getAt(OdString("ClassDictionary")).get(), odrxClassDictionary().get());
  EXPECT_EQ(pRoot->getAt(OdString("ServiceDictionary")).get(), odrxServiceDictionary().get());
  EXPECT_EQ(odrxSysRegistry().get(), pRoot.get()) << "one registry per process";

  OdRxVariantPtr pService = boxed(OdVariant(OdString("service")));
  EXPECT_TRUE(odrxGetService(OdString("RxTestService")).isNull());
  pRoot->putAt(OdString("RxTestService"), pService);
  EXPECT_EQ(odrxGetService(OdString("RxTestService")).get(), pService.get());
  pRoot->remove(OdString("RxTestService"));
  odrxServiceDictionary()->putAt(OdString("RxTestService"), pService);
  EXPECT_EQ(odrxGetService(OdString("RxTestService")).get(), pService.get());
  odrxServiceDictionary()->remove(OdString("RxTestService"));
  EXPECT_EQ(pService->numRefs(), 1);
}

// ---------------------------------------------------------------------------
// Variants

TEST(RxVariants, KindsAndWrongKindReads)
{
  OdStringArray names;
  names.push_back(OdString("a.rsc"));
  names.push_back(OdString("b.rsc"));
  OdBinaryData bytes;
  bytes.push_back(1);
  bytes.push_back(255);
  struct Case
  {
    OdVariant value;
    OdVariant::Type type;
  } cases[] = {
    {OdVariant(), OdVariant::kVoid},
    {OdVariant(OdString("text")), OdVariant::kString},
    {OdVariant(true), OdVariant::kBool},
    {OdVariant(OdInt8(-3)), OdVariant::kInt8},
    {OdVariant(OdInt16(-300)), OdVariant::kInt16},
    {OdVariant(OdInt32(-70000)), OdVariant::kInt32},
    {OdVariant(OdInt64(-5000000000LL)), OdVariant::kInt64},
    {OdVariant(2.5), OdVariant::kDouble},
    {OdVariant(OdAnsiString("narrow")), OdVariant::kAnsiString},
    {OdVariant(names), OdVariant::kStringArray},
    {OdVariant(bytes), OdVariant::kByteArray},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.value.varType(), c.type);
    OdVariant copy(c.value);
    EXPECT_TRUE(copy == c.value) << int(c.type);
    if (c.type != OdVariant::kBool)
    {
      EXPECT_THROW(c.value.getBool(), OdError_InvalidVariantType) << int(c.type);
    }
  }
  EXPECT_EQ(cases[1].value.getString(), OdString("text"));
  EXPECT_EQ(cases[3].value.getInt8(), -3);
  EXPECT_EQ(cases[6].value.getInt64(), -5000000000LL);
  EXPECT_EQ(cases[9].value.getStringArray().size(), 2u);
  EXPECT_EQ(cases[10].value.getByteArray()[1], 255);
  EXPECT_THROW(cases[3].value.getInt16(), OdError_InvalidVariantType) << "no silent widening";
  EXPECT_EQ(OdVariant::kStringArray, 0x81);
  EXPECT_EQ(OdVariant(OdInt32(1)) == OdVariant(OdInt64(1)), false);
}

TEST(RxVariants, ObjectValueHoldsAReference)
{
  RxTestClassesScope classes;
  RxTestOtherPtr pObj = RxTestOther::createObject();
  {
    OdVariant v(pObj.get());
    EXPECT_EQ(pObj->numRefs(), 2);
    EXPECT_EQ(v.getRxObjectPtr().get(), pObj.get());
    v.setBool(false);
    EXPECT_EQ(pObj->numRefs(), 1);
    v.setRxObjectPtr(pObj);
  }
  EXPECT_EQ(pObj->numRefs(), 1);
}

// ---------------------------------------------------------------------------
// Property dictionaries

namespace
{
// A small record with two properties: a name (string variant) and a level
// (8-bit variant; a bool variant is taken as 0 or 1), plus a read-only one.
struct RxTestRecord : public OdRxNamedValueDictionary
{
  OdString name;
  OdUInt8 level = 2;
  OdRxDictionaryPtr propertyMap() const override;
};

struct NameDesc : public OdRxPropDesc
{
  OdString name() const override { return OdString("Name"); }
  OdRxObjectPtr get(const OdRxObject* pThis) const override
  {
    return boxed(OdVariant(static_cast<const RxTestRecord*>(pThis)->name));
  }
  void put(OdRxObject* pThis, OdRxObject* pValue) override
  {
    OdRxVariantPtr v = OdRxVariant::cast(pValue);
    if (v.isNull() || v->varType() != OdVariant::kString)
      throw OdError_InvalidVariantType();
    static_cast<RxTestRecord*>(pThis)->name = v->getString();
  }
};

struct LevelDesc : public OdRxPropDesc
{
  OdString name() const override { return OdString("Level"); }
  OdRxObjectPtr get(const OdRxObject* pThis) const override
  {
    return boxed(OdVariant(static_cast<OdInt8>(static_cast<const RxTestRecord*>(pThis)->level)));
  }
  void put(OdRxObject* pThis, OdRxObject* pValue) override
  {
    OdRxVariantPtr v = OdRxVariant::cast(pValue);
    if (v.isNull())
      throw OdError_InvalidVariantType();
    OdUInt8 value;
    if (v->varType() == OdVariant::kBool)
      value = v->getBool() ? 1 : 0;
    else if (v->varType() == OdVariant::kInt8)
      value = static_cast<OdUInt8>(v->getInt8());
    else
      throw OdError_InvalidVariantType();
    static_cast<RxTestRecord*>(pThis)->level = value;
  }
};

struct VersionDesc : public OdRxPropDesc
{
  OdString name() const override { return OdString("Version"); }
  OdRxObjectPtr get(const OdRxObject*) const override { return boxed(OdVariant(OdInt32(7))); }
  void put(OdRxObject*, OdRxObject*) override { throw OdError(eNotImplementedYet); }
};

OdRxDictionaryPtr RxTestRecord::propertyMap() const
{
  static OdRxDictionaryPtr s_map = [] {
    OdRxDictionaryPtr pMap = odrxCreateRxDictionary();
    pMap->putAt(OdString("Name"), OdRxObjectImpl<NameDesc, OdRxPropDesc>::createObject());
    pMap->putAt(OdString("Level"), OdRxObjectImpl<LevelDesc, OdRxPropDesc>::createObject());
    pMap->putAt(OdString("Version"), OdRxObjectImpl<VersionDesc, OdRxPropDesc>::createObject());
    return pMap;
  }();
  return s_map;
}
} // namespace

TEST(RxPropertyDictionaries, GetAndPutGoThroughTheDescriptors)
{
  OdSmartPtr<OdRxDictionary> pProps = OdRxObjectImpl<RxTestRecord, OdRxDictionary>::createObject();
  RxTestRecord* pRecord = static_cast<RxTestRecord*>(pProps.get());
  EXPECT_EQ(pProps->numEntries(), 3u);
  EXPECT_EQ(OdRxVariant::cast(pProps->getAt(OdString("Level")).get())->getInt8(), 2);

  OdRxObjectPtr pOld = pProps->putAt(OdString("Name"), boxed(OdVariant(OdString("plan.dgn"))));
  EXPECT_TRUE(OdRxVariant::cast(pOld.get())->getString().isEmpty()) << "putAt answers the value before";
  EXPECT_EQ(pRecord->name, OdString("plan.dgn"));

  pProps->putAt(OdString("Level"), boxed(OdVariant(true)));
  EXPECT_EQ(pRecord->level, 1);

  EXPECT_THROW(pProps->putAt(OdString("Name"), boxed(OdVariant(true))), OdError_InvalidVariantType);
  EXPECT_EQ(pRecord->name, OdString("plan.dgn"));
  try
  {
    pProps->putAt(OdString("Version"), boxed(OdVariant(OdInt32(8))));
    ADD_FAILURE();
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet);
  }
  try
  {
    pProps->putAt(OdString("NoSuchProperty"), boxed(OdVariant(true)));
    ADD_FAILURE();
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eKeyNotFound);
  }
  EXPECT_TRUE(pProps->getAt(OdString("NoSuchProperty")).isNull());
  EXPECT_THROW(pProps->remove(OdString("Name")), OdError);

  int n = 0;
  for (OdRxDictionaryIteratorPtr pIt = pProps->newIterator(); !pIt->done(); pIt->next(), ++n)
    EXPECT_FALSE(pIt->object().isNull()) << pIt->getKey().toUtf8();
  EXPECT_EQ(n, 3);
}
