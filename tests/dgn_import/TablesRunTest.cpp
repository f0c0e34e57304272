// The table steps inside whole import runs of the real drawings: a layer
// for every named level, the internal linetypes, the current layer of the
// active level, and the module's line-style importer.
#include <gtest/gtest.h>

#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "module/OdDgnImport.h"
#include "tables/DgnTableImport.h"

using namespace TD_DGN_IMPORT;

// Runs the import module end to end on real drawings and checks the resulting database against a
// second, separate read of the same DGN file. Data passes through the importer's property
// dictionary: the services and the path go in before the run, and the database, the view index and
// the line-style importer come out after it. The module has to be registered and loaded before an
// importer can be made, and it is unloaded once the last path is done.
TEST(TablesRun, EachRunMakesALayerPerNamedLevelAndTheInternalLinetypes)
{
  // A path is kept when it ends in one of the names. The leading slash makes the whole file name
  // count: "old_leader.dgn" ends in "_leader.dgn" and is passed over. The length test comes first
  // so that the unsigned subtraction cannot wrap round.
  std::vector<std::string> paths;
  for (const std::string& p : dgntest::v8TestFiles())
    for (const char* name : {"/REFERENCE.dgn", "/leader.dgn", "/problem_dims.dgn"})
      if (p.size() > std::string(name).size() && p.compare(p.size() - std::string(name).size(), std::string::npos, name) == 0)
        paths.push_back(p);
  if (paths.empty())
    GTEST_SKIP() << "no test data";
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  OdDgnImportModulePtr module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(module.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  for (const std::string& path : paths)
  {
    SCOPED_TRACE(path);
    // A new importer for each path, so the properties of one drawing do not reach the next.
    OdDgnImportPtr importer = module->create();
    OdRxDictionaryPtr props = importer->properties();
    props->putAt(OdString("Services"), services.get());
    props->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
    ASSERT_EQ(importer->import(), 0);
    OdDbDatabasePtr db = OdDbDatabase::cast(props->getAt(OdString("Database")).get());
    ASSERT_FALSE(db.isNull());

    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgn = dgnServices->createDatabase();
    dgn->readFile(OdString(path.c_str()));
    // The run names the view it drew with; the levels that view hides are
    // off in the drawing as well.
    const OdUInt8 viewIndex =
        OdUInt8(OdRxVariant::cast(props->getAt(OdString("ImportViewIndex")))->getInt8());
    // Stays null when there is no active view group or no such view. A displayed level whose layer
    // is off then fails the check below, as no view explains it.
    OdDgViewPtr shown;
    if (OdDgViewGroupPtr group = OdDgViewGroup::cast(dgn->getActiveViewGroupId().openObject().get()))
      shown = OdDgView::cast(group->getViewAt(viewIndex).openObject().get());
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get());
    for (const OdDgElementId& id : dgn->getLevelTable()->childIds())
    {
      OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
      if (level.isNull() || id.isErased() || level->getName().isEmpty())
        continue;
      // A level called "default", in any letter case, is looked up as layer "0". Other names go
      // through the importer's own repair, so the lookup uses the name as the drawing can hold it.
      const OdString name = level->getName().iCompare(L"default") == 0 ? OdString(L"0")
                                                                        : repairedSymbolName(level->getName(), db.get());
      OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layers->getAt(name).openObject().get());
      ASSERT_FALSE(layer.isNull()) << OdAnsiString(name).c_str();
      // The rule is not symmetric: a level that is not displayed must give a layer that is off,
      // while a displayed level may have one if the drawn view hides it.
      if (!level->getIsDisplayed())
        EXPECT_TRUE(layer->isOff());
      else if (layer->isOff())
        EXPECT_TRUE(!shown.isNull() && !shown->isLevelVisible(level->getEntryId()));
      EXPECT_EQ(layer->isFrozen(), level->getFlagBit14());
    }
    OdDbSymbolTablePtr linetypes = OdDbSymbolTable::cast(db->getLinetypeTableId().openObject().get());
    for (const wchar_t* name : {L"DGN1", L"DGN2", L"DGN3", L"DGN4", L"DGN5", L"DGN6", L"DGN7"})
      EXPECT_FALSE(linetypes->getAt(name).isNull()) << OdAnsiString(OdString(name)).c_str();

    // The module's line-style importer takes a style into another drawing.
    OdSmartPtr<OdDgnImportLineStyle> byName = OdDgnImportLineStyle::cast(props->getAt(OdString("LineStyleImporter")).get());
    ASSERT_FALSE(byName.isNull());
    OdDbDatabasePtr other = dbServices.createDatabase();
    const OdDbObjectId dgn5 = byName->importLineStyle(dgn.get(), other.get(), L"DGN5");
    OdDbSymbolTablePtr otherTypes = OdDbSymbolTable::cast(other->getLinetypeTableId().openObject().get());
    // Comparing with the other drawing's table shows that the id belongs there and not to the
    // run's database. Two null ids would also be equal, hence the null check after it.
    EXPECT_EQ(dgn5, otherTypes->getAt(L"DGN5"));
    EXPECT_FALSE(dgn5.isNull());
  }
  // The pointer lets go of the module before the linker unloads it.
  module.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
}
