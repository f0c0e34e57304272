// References of line-style definitions that carry no handle get the handle
// of the definition their type index and id name, when the record joins a
// model and after a read; a compound is never made to contain itself, and
// a record with nothing to resolve keeps its bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "rsc/DgLineStyleResources.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "LineStyleDefinitionFixture.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class LineStyleReferenceResolution : public lstest::DefinitionTableTest
{
protected:
  OdDgElementId addKind(int kind)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setResourceKind(kind);
    return lstest::addDefinition(*db, *definitions, impl);
  }

  OdDgElementId addCompound(const std::vector<OdDgCompoundComponentInfo>& components)
  {
    OdDgLineStyleDefTableRecordImpl impl;
    impl.setResourceKind(OdDgLineStyleResource::kCompound);
    for (const OdDgCompoundComponentInfo& c : components)
      static_cast<OdDgCompoundLineStyleResource*>(impl.resource())->addComponent(c);
    return lstest::addDefinition(*db, *definitions, impl);
  }

  static OdDgCompoundComponentInfo component(int typeIndex, OdInt32 id, OdUInt64 handle = 0)
  {
    OdDgCompoundComponentInfo c;
    c.setType(typeIndex);
    c.setId(id);
    c.handle = handle;
    return c;
  }

  static OdDgLineStyleDefTableRecordPtr open(const OdDgElementId& id)
  {
    return OdDgLineStyleDefTableRecord::cast(id.openObject().get());
  }

  // The handles the record stores, in stored order.
  static std::vector<OdUInt64> handlesOf(const OdDgElementId& id)
  {
    const OdDgByteArray own = open(id)->ownData();
    OdByteReader reader(own.data(), own.size());
    OdDgLineStyleDefTableRecordImpl impl;
    impl.readFields(reader);
    return impl.handles();
  }

  static void join(const OdDgElementId& id) { open(id)->setLevelFromModel(true, false, nullptr); }
};
} // namespace

TEST_F(LineStyleReferenceResolution, CompoundComponentsFindTheirDefinitionByOrdinal)
{
  addKind(OdDgLineStyleResource::kLineCode);                                  // line code 0
  const OdDgElementId code1 = addKind(OdDgLineStyleResource::kLineCode);      // line code 1
  const OdDgElementId point0 = addKind(OdDgLineStyleResource::kLinePoint);
  const OdDgElementId compound = addCompound({
      component(kLsTypeLineCode, 1),            // found by ordinal
      component(kLsTypeLinePoint, 0),
      component(kLsTypeLineCode, 7),            // no eighth line code: stays 0
      component(kLsTypeNone, 0x80000002),       // a built-in code: no definition
      component(kLsTypeLineCode, 0, 0x4242),    // a stored handle wins
      component(kLsTypeCompound, 0),            // itself: never resolved
  });
  join(compound);
  EXPECT_EQ(handlesOf(compound),
            (std::vector<OdUInt64>{code1.getHandle(), point0.getHandle(), 0, 0, 0x4242, 0}));
  // Once resolved, the references stay: a second join changes nothing.
  const OdDgByteArray before = open(compound)->recordBytes();
  EXPECT_FALSE(open(compound)->resolveReferences());
  EXPECT_EQ(open(compound)->recordBytes(), before);
}

TEST_F(LineStyleReferenceResolution, CompoundsThatWouldContainThemselvesKeepHandleZero)
{
  // Compound 0 names compound 1, which names compound 0, both by ordinal:
  // either resolution would close the cycle, so neither is made. Compound
  // 2 names compound 3, which only names a line code: that one resolves.
  const OdDgElementId first = addCompound({component(kLsTypeCompound, 1)});
  const OdDgElementId second = addCompound({component(kLsTypeCompound, 0)});
  const OdDgElementId third = addCompound({component(kLsTypeCompound, 3)});
  const OdDgElementId fourth = addCompound({component(kLsTypeLineCode, 0)});
  const OdDgElementId code = addKind(OdDgLineStyleResource::kLineCode);
  for (const OdDgElementId& id : {first, second, third, fourth})
    join(id);
  EXPECT_EQ(handlesOf(first), (std::vector<OdUInt64>{0}));
  EXPECT_EQ(handlesOf(second), (std::vector<OdUInt64>{0}));
  EXPECT_EQ(handlesOf(third), (std::vector<OdUInt64>{fourth.getHandle()}));
  EXPECT_EQ(handlesOf(fourth), (std::vector<OdUInt64>{code.getHandle()}));
}

TEST_F(LineStyleReferenceResolution, LinePointsFindTheirLineCodeAndSymbols)
{
  const OdDgElementId code = addKind(OdDgLineStyleResource::kLineCode);
  const OdDgElementId symbol0 = addKind(OdDgLineStyleResource::kPointSymbol);
  const OdDgElementId symbol1 = addKind(OdDgLineStyleResource::kPointSymbol);
  OdDgLineStyleDefTableRecordImpl impl;
  impl.setResourceKind(OdDgLineStyleResource::kLinePoint);
  auto* point = static_cast<OdDgLinePointResource*>(impl.resource());
  point->setLineCodeType(kLsTypeLineCode);
  point->setLineCodeId(0);
  const struct
  {
    int typeIndex;
    OdInt32 id;
    OdUInt64 handle;
  } placements[] = {{kLsTypePointSymbolV8, 1, 0}, {kLsTypePointSymbolV7, 0, 0}, {kLsTypePointSymbolV8, 5, 0},
                    {kLsTypePointSymbolV8, 0, 0x77}};
  for (const auto& p : placements)
  {
    OdDgLinePointSymbolInfo info;
    info.setType(p.typeIndex);
    info.setId(p.id);
    info.setHandle(p.handle);
    point->addSymbol(info);
  }
  const OdDgElementId linePoint = lstest::addDefinition(*db, *definitions, impl);
  join(linePoint);
  EXPECT_EQ(handlesOf(linePoint), (std::vector<OdUInt64>{code.getHandle(), symbol1.getHandle(),
                                                         symbol0.getHandle(), 0, 0x77}));
}

TEST_F(LineStyleReferenceResolution, RecordsWithNothingToResolveKeepTheirBytes)
{
  const OdDgElementId code = addKind(OdDgLineStyleResource::kLineCode);
  const OdDgElementId compound = addCompound({component(kLsTypeLineCode, 0, code.getHandle()),
                                              component(kLsTypeLineCode, 3)});
  const OdDgElementId symbol = addKind(OdDgLineStyleResource::kPointSymbol);
  for (const OdDgElementId& id : {code, compound, symbol})
  {
    const OdDgByteArray before = open(id)->recordBytes();
    join(id);
    EXPECT_EQ(open(id)->recordBytes(), before);
  }
  // Outside a database nothing can be found.
  OdDgLineStyleDefTableRecordPtr loose = OdDgLineStyleDefTableRecord::createWithResourceKind(2);
  EXPECT_FALSE(loose->resolveReferences());
}

// Reading real files resolves what it can, which in the sample drawings is
// nothing: every definition record of a file read and saved again comes
// back byte for byte, and nothing is left to resolve after the read.
TEST(LineStyleReferenceResolutionFiles, ReadAndSavedDefinitionRecordsComeBackWhole)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int definitions = 0, withoutHandle = 0, compared = 0;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    OdDgLineStyleDefTablePtr table = db->getLineStyleDefTable();
    if (table.isNull())
      return;
    std::map<OdUInt64, OdDgByteArray> records;
    for (const OdDgElementId& id : table->childIds())
    {
      OdDgLineStyleDefTableRecordPtr def =
          id.isErased() ? OdDgLineStyleDefTableRecordPtr() : OdDgLineStyleDefTableRecord::cast(id.openObject().get());
      if (def.isNull())
        continue;
      ++definitions;
      const OdDgByteArray own = def->ownData();
      OdByteReader reader(own.data(), own.size());
      OdDgLineStyleDefTableRecordImpl impl;
      impl.readFields(reader);
      for (OdUInt64 h : impl.handles())
        withoutHandle += h == 0;
      EXPECT_FALSE(def->resolveReferences()) << def->getName().toUtf8();
      records[id.getHandle()] = def->recordBytes();
    }
    if (records.empty())
      return;
    OdMemoryStreamPtr saved = OdMemoryStream::create();
    try
    {
      db->writeFile(saved.get());
    }
    catch (const OdError&)
    {
      return;                                     // files the writer refuses are its own tests' concern
    }
    saved->rewind();
    OdDgDatabasePtr again = services->createDatabase();
    again->readFile(saved.get());
    for (const auto& r : records)
    {
      const OdDgElementId id = again->getElementId(r.first);
      ASSERT_FALSE(id.isNull()) << r.first;
      OdDgElementPtr e = id.openObject();
      ASSERT_FALSE(e.isNull());
      EXPECT_EQ(e->recordBytes(), r.second) << r.first;
      ++compared;
    }
  });
  std::printf("definitions %d (references without handle %d), compared after a save %d\n", definitions,
              withoutHandle, compared);
  if (definitions > 0)
  {
    EXPECT_GT(compared, 0);
  }
}
