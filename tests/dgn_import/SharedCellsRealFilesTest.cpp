// Shared cells of real drawings through a whole import run: every
// definition of the file has a block, and each shown reference of the
// active model becomes one block reference to the block of its definition;
// references the file hides bring none. What to expect is read from the
// file's records here.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymbolTable.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "module/OdDgnImport.h"
#include "sharedcells/DgnSharedCells.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTables.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Pairs a drawing with the reference counts its records must give. A negative displayedReferences
// switches the count checks off, so problem_dims.dgn is compared only with what is read from its
// own records.
struct FileCase
{
  const char* name;
  int displayedReferences;   // as the drawing's own figures say
  int hiddenReferences;
};

// Compares the end of each path, so the directory does not matter and the first match wins. The
// length test comes first because the unsigned subtraction would wrap for a path shorter than the
// name. An empty result means that no path matched.
std::string findFile(const char* name)
{
  for (const std::string& path : dgntest::v8TestFiles())
    if (path.size() >= std::strlen(name) && path.compare(path.size() - std::strlen(name), std::string::npos, name) == 0)
      return path;
  return std::string();
}

// The reference's own flags decide first, then its level: a level that is not displayed or has bit
// 14 set hides the reference, while a reference without a level record counts as shown.
bool shown(const OdDgSharedCellReference* ref)
{
  if (ref->getInvisibleFlag() || !ref->isDisplayable())
    return false;
  const OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(ref->getLevelId().openObject().get());
  return level.isNull() || (level->getIsDisplayed() && !level->getFlagBit14());
}

// The importer's property dictionary takes objects, so plain values such as a path or a bool have
// to be wrapped before putAt.
OdRxObjectPtr box(const OdVariant& v)
{
  return OdRxObjectPtr(OdRxVariant::createObject(v).get());
}

class SharedCellsRealFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Registration has to come before loadModule, which finds a static module by this name.
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    ASSERT_FALSE(module.isNull());
    services = OdDbHostAppServicesObject::create(&dbServices);
  }
  void TearDown() override
  {
    // The module pointer is dropped before the unload, so that the fixture holds no reference into
    // a module that is gone.
    module.release();
    odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  }
  OdDgnImportModulePtr module;
  // Declared before services, which is created from its address, and therefore destroyed after it.
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
};
} // namespace

TEST_F(SharedCellsRealFiles, ShownReferencesBecomeBlockReferencesToTheirDefinitionsBlocks)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no test data";
  const FileCase cases[] = {{"PlaceCell.dgn", 5, 0}, {"GlassColor.dgn", 0, 19}, {"problem_dims.dgn", -1, -1}};
  for (const FileCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = findFile(c.name);
    // A drawing missing from the test data is passed over and the remaining cases still run.
    if (path.empty())
      continue;

    // What the records say: the definitions' block names and the shown
    // references of the active model.
    std::set<OdString> definitionBlocks;
    int displayed = 0, hidden = 0;
    {
      // The module scope is declared first in this block, so the drawing's objects go before it
      // does. Only names and counts leave the block, and the import below starts with this reading
      // of the file closed.
      OdDgModuleScope dgnModule;
      OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
      OdDgDatabasePtr dgn = dgnServices->createDatabase();
      dgn->readFile(OdString(path.c_str()));
      // sharedCellBlockName needs a drawing to make names for; a fresh one serves, as nothing is
      // imported into it.
      OdDbDatabasePtr scratch = dbServices.createDatabase();
      for (OdDgElementIteratorPtr it = dgn->getSharedCellDefinitionTable()->createIterator(); !it->done(); it->step())
      {
        OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::cast(it->item().openObject().get());
        if (!def.isNull())
          definitionBlocks.insert(sharedCellBlockName(def->getName(), scratch.get()));
      }
      OdDgModelPtr model = OdDgModel::cast(dgn->getActiveModelId().openObject().get());
      ASSERT_FALSE(model.isNull());
      for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
      {
        OdDgSharedCellReferencePtr ref = OdDgSharedCellReference::cast(it->item().openObject().get());
        if (ref.isNull())
          continue;
        // A reference whose definition cannot be found counts as hidden too, because there is no
        // block it could place.
        if (shown(ref.get()) && !ref->findDefinition().isNull())
          ++displayed;
        else
          ++hidden;
      }
    }
    if (c.displayedReferences >= 0)
    {
      EXPECT_EQ(displayed, c.displayedReferences);
      EXPECT_EQ(hidden, c.hiddenReferences);
    }
    // Without any definition the block checks below would pass without testing anything.
    ASSERT_FALSE(definitionBlocks.empty());

    OdDgnImportPtr importer = module->create();
    importer->properties()->putAt(OdString("Services"), services.get());
    importer->properties()->putAt(OdString("DgnPath"), box(OdVariant(OdString(path.c_str()))).get());
    // As the converter runs it: what the file hides stays out.
    importer->properties()->putAt(OdString("DontImportInvisibleElements"), box(OdVariant(true)).get());
    ASSERT_EQ(importer->import(), 0);
    OdDbDatabasePtr db = OdDbDatabase::cast(importer->properties()->getAt(OdString("Database")).get());
    ASSERT_FALSE(db.isNull());

    OdDbBlockTablePtr blocks = OdDbBlockTable::cast(db->getBlockTableId().openObject().get());
    // Names starting with an asterisk are passed over: "*U" asks for an anonymous block and does
    // not identify a single block by itself.
    for (const OdString& name : definitionBlocks)
      if (name[0] != L'*')
        EXPECT_TRUE(blocks->has(name)) << name.c_str();

    // Block references in model space to definition blocks.
    int inserted = 0;
    OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
    {
      OdDbBlockReferencePtr ref = OdDbBlockReference::cast(it->entity().get());
      if (ref.isNull())
        continue;
      OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::cast(ref->blockTableRecord().openObject().get());
      if (!b.isNull() && definitionBlocks.count(b->getName()))
        ++inserted;
    }
    // Equality catches both directions: a shown reference that was lost lowers the count, a hidden
    // one that was imported raises it.
    EXPECT_EQ(inserted, displayed);
  }
}
