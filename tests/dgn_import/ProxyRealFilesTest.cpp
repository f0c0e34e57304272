// Proxies and extended graphics elements of the real drawings: each one at
// the top of a model converts through the proxy importer, a cache of
// several graphic elements into a block named after the element, any
// other without one; a whole import run of the drawing makes proxy blocks
// only for those.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "DgnImport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymbolTable.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgProxyGraphicsCache.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "importer/DgnImportRegistry.h"
#include "module/DgModule.h"
#include "module/OdDgnImport.h"
#include "proxies/DgnProxyImport.h"

using namespace TD_DGN_IMPORT;

namespace
{
// proxyHandleOf compares this text letter for letter, so it has to stay identical to what the
// importer writes; with any difference a proxy block would read as handle 0 and drop out of every
// count below.
const OdString kPrefix(L"ProxyEement_0x");

enum class CacheKind
{
  // Decided before any members are counted, so a solid's cache is never classed by how many
  // graphic elements it holds.
  Solid,
  // Two or more graphic elements; the one kind for which the tests expect a proxy block.
  Grouped,
  // Also covers a cache without a cell and a cell without graphic elements, since the count is
  // then 0.
  Single
};

// The elements with a geometry cache at the top of the default model, by
// handle, with what their cache holds.
std::map<OdUInt64, CacheKind> cachedElementsOf(OdDgDatabase* db)
{
  std::map<OdUInt64, CacheKind> out;
  const OdDgElementId model = db->getDefaultModelId();
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    // Comparing the owner with the model leaves out elements nested in cells: they convert with
    // their parent and are not expected to have a block of their own.
    if (e.isNull() || e->ownerId() != model || !e->hasGeometryCache())
      return;
    OdSmartPtr<OdDgProxyElementGraphicsCachePE> pe = OdDgProxyElementGraphicsCachePE::cast(e.get());
    if (pe.isNull())
      return;
    if (pe->isSmartSolidCache(e.get()))
    {
      out[e->elementId().getHandle()] = CacheKind::Solid;
      return;
    }
    OdSmartPtr<OdDgCellHeader3d> cell = pe->getCacheCell(e.get());
    int graphics = 0;
    if (!cell.isNull())
      for (const OdDgElementPtr& child : cell->members(true))
        graphics += dynamic_cast<const OdDgGraphicsElement*>(child.get()) != nullptr;
    out[e->elementId().getHandle()] = graphics >= 2 ? CacheKind::Grouped : CacheKind::Single;
  });
  return out;
}

// The handle a proxy block's name carries, or 0 for another block.
OdUInt64 proxyHandleOf(const OdString& blockName)
{
  if (blockName.left(kPrefix.getLength()) != kPrefix)
    return 0;
  const OdString rest = blockName.mid(kPrefix.getLength());
  const std::wstring digits(rest.c_str());
  // Parsing stops at the first character that is not a hex digit: "ProxyEement_0x1A2" gives 0x1A2,
  // or 418. A name with nothing after the prefix gives 0, the same answer as for a block of
  // another kind.
  return std::wcstoull(digits.c_str(), nullptr, 16);
}

std::vector<OdDbBlockReferencePtr> referencesIn(const OdDbBlockTableRecord* space)
{
  std::vector<OdDbBlockReferencePtr> out;
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
  {
    OdDbBlockReferencePtr reference = OdDbBlockReference::cast(it->objectId().openObject().get());
    if (!reference.isNull())
      out.push_back(reference);
  }
  return out;
}

unsigned countEntities(const OdDbBlockTableRecord* block)
{
  unsigned n = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ++n;
  return n;
}
} // namespace

// Each cached element of the drawings through the proxy importer alone.
TEST(ProxiesOfRealFiles, EachCachedElementConvertsByWhatItsCacheHolds)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  // Declared before the services and the databases, so it is destroyed after them and the module
  // outlives the objects that depend on it.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Remembers whether this test has to register the protocol class, so that the end of the test
  // undoes only its own registration and leaves one made elsewhere alone.
  const bool ownsProtocolClass = !OdDgnImportPE::desc();
  if (ownsProtocolClass)
    OdDgnImportPE::rxInit();
  registerElementImportPEs(false);
  unsigned tried = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      // A drawing that cannot be read is passed over, not counted as a failure; the others are
      // still tried.
      continue;
    }
    for (const auto& cached : cachedElementsOf(db.get()))
    {
      SCOPED_TRACE(testing::Message() << std::hex << cached.first);
      OdDgElementPtr element = db->getElementId(cached.first).openObject();
      ASSERT_FALSE(element.isNull());
      DgnImporter importer;
      pushImportContext(&importer, false);
      // Hidden elements are let through as well, so a missing block can't be put down to
      // visibility.
      setImportInvisibleElements(true);
      // A fresh drawing for each element: the references found in its model space can then come
      // from this one conversion only.
      OdDbDatabasePtr drawing = OdDbDatabase::createObject();
      OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().openObject(OdDb::kForWrite);
      // queryX hands over a reference that is already counted; attaching takes it without counting
      // again, so it is released exactly once.
      OdRxObjectPtr protocol(element->queryX(OdDgnImportPE::desc()), kOdRxAttach);
      // Shows that the registered protocol leads to the same importer that the next line calls
      // directly.
      ASSERT_EQ(protocol.get(), proxyGraphicsImporter());
      proxyGraphicsImporter()->runImport(element.get(), space.get());
      popImportContext();
      ++tried;
      const std::vector<OdDbBlockReferencePtr> references = referencesIn(space.get());
      unsigned proxyBlocks = 0;
      for (const OdDbBlockReferencePtr& r : references)
      {
        OdDbBlockTableRecordPtr block = r->blockTableRecord().openObject();
        // The block name is expected to carry the low 32 bits of the handle, so the upper half is
        // masked off: 0x1000000A5 is compared as 0xA5.
        if (proxyHandleOf(block->getName()) == (cached.first & 0xFFFFFFFFu))
        {
          ++proxyBlocks;
          EXPECT_GT(countEntities(block.get()), 0u);
        }
      }
      EXPECT_EQ(proxyBlocks, cached.second == CacheKind::Grouped ? 1u : 0u);
    }
  }
  unregisterElementImportPEs();
  if (ownsProtocolClass)
    OdDgnImportPE::rxUninit();
  // Checked after the cleanup, because the skip returns from the test at once.
  if (tried == 0)
    GTEST_SKIP() << "no element of the test data carries a geometry cache";
}

// A whole import run of each drawing: proxy blocks only for elements whose
// cache groups several graphic elements, none of them empty.
TEST(ProxiesOfRealFiles, AnImportRunMakesProxyBlocksOnlyForGroupedCaches)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  // The static module has to be registered under its name before loadModule can find it.
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(module.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  unsigned runs = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    std::map<OdUInt64, CacheKind> cached;
    {
      // The inner scope closes the module, the services and the database before the importer opens
      // the same drawing by itself; only the map of handles lives on.
      OdDgModuleScope dgnModule;
      OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
      OdDgDatabasePtr db = dgnServices->createDatabase();
      try
      {
        db->readFile(OdString(file.c_str()));
      }
      catch (const OdError&)
      {
        continue;
      }
      cached = cachedElementsOf(db.get());
    }
    if (cached.empty())
      continue;
    OdDgnImportPtr importer = module->create();
    // The importer takes its input from these properties, so they are set before import() runs;
    // the finished drawing is fetched from "Database" afterwards.
    importer->properties()->putAt(OdString("Services"), services.get());
    importer->properties()->putAt(OdString("DgnPath"),
                                  OdRxObjectPtr(OdRxVariant::createObject(OdVariant(OdString(file.c_str())))).get());
    ASSERT_EQ(0, importer->import());
    OdDbDatabasePtr drawing = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
    ASSERT_FALSE(drawing.isNull());
    ++runs;
    OdDbBlockTableRecordPtr space = drawing->getModelSpaceId().openObject();
    EXPECT_GT(countEntities(space.get()), 0u);
    for (const OdDbBlockReferencePtr& r : referencesIn(space.get()))
    {
      OdDbBlockTableRecordPtr block = r->blockTableRecord().openObject();
      const OdUInt64 handle = proxyHandleOf(block->getName());
      if (handle == 0)
        continue;
      bool grouped = false;
      // The map is searched from end to end because its keys are whole handles while the name
      // gives 32 bits. A name that matches no cached element leaves grouped false and fails as
      // well.
      for (const auto& c : cached)
        grouped = grouped || ((c.first & 0xFFFFFFFFu) == handle && c.second == CacheKind::Grouped);
      EXPECT_TRUE(grouped) << block->getName().c_str();
      EXPECT_GT(countEntities(block.get()), 0u);
    }
  }
  // The last pointer to the module held here is let go before the module is unloaded.
  module.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  if (runs == 0)
    GTEST_SKIP() << "no drawing of the test data has cached elements at the top of its model";
}
