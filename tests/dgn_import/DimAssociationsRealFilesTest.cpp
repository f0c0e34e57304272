// Dimension associations of real drawings through a whole import run: each
// association the run made sits in its dimension's extension dictionary,
// names the dimension, and every object its references name exists and
// carries it; with "BreakDimensionAssociation" on, the run makes none.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbDimAssoc.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "module/DgElementKinds.h"
#include "module/DgModule.h"
#include "module/OdDgnImport.h"

namespace
{
// Whether the file holds a dimension (its points may be attached to
// other elements through the point data or through dependency linkages).
bool holdsDimension(OdDgDatabase* dgn)
{
  // Only the drawing's models are searched, through their graphic elements; a database without a
  // model table counts as holding no dimension.
  OdDgModelTablePtr models = dgn->getModelTable();
  if (models.isNull())
    return false;
  for (OdDgElementIteratorPtr m = models->createIterator(); !m->done(); m->step())
  {
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(m->item().openObject().get());
    if (model.isNull())
      continue;
    for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
    {
      OdDgElementPtr element = it->item().openObject();
      // One dimension settles the answer, so the walk stops here and leaves the remaining elements
      // and models unopened.
      if (dynamic_cast<const OdDgDimension*>(element.get()))
        return true;
    }
  }
  return false;
}

// Scans every object id of the database instead of following the dimensions' dictionaries, so an
// association that no dimension leads to is found as well and then fails in expectSound.
std::vector<OdDbDimAssocPtr> associationsOf(OdDbDatabase* db)
{
  std::vector<OdDbDimAssocPtr> out;
  for (const OdDbObjectId& id : db->allObjectIds(false))
    if (OdDbDimAssocPtr a = OdDbDimAssoc::cast(id.openObject().get()); !a.isNull())
      out.push_back(a);
  return out;
}

// Looks through the object's persistent reactors one by one. An object that cannot be opened
// carries nothing, so a dangling id shows up as a failed expectation in the caller.
bool carries(const OdDbObjectId& object, const OdDbObjectId& reactor)
{
  OdDbObjectPtr p = object.openObject();
  if (p.isNull())
    return false;
  const OdDbObjectIdArray reactors = p->getPersistentReactors();
  for (unsigned i = 0; i < reactors.size(); ++i)
    if (reactors[i] == reactor)
      return true;
  return false;
}

// Checks the links in both directions: from association to dimension and back, then from each
// reference to its objects and back. A failed ASSERT leaves only this function, so the caller goes
// on with the next association.
void expectSound(const OdDbDimAssoc* assoc)
{
  const OdDbObjectId dimensionId = assoc->dimObjId();
  OdDbDimensionPtr dimension = OdDbDimension::cast(dimensionId.openObject().get());
  ASSERT_FALSE(dimension.isNull());
  EXPECT_EQ(OdDbDimAssoc::dimAssocOf(dimension.get()), assoc->objectId());
  EXPECT_TRUE(carries(dimensionId, assoc->objectId()));
  // An association with no point bit set would hold no reference at all; none such may stay in the
  // drawing.
  EXPECT_NE(assoc->assocFlag(), 0);
  for (int k = 0; k < OdDbDimAssoc::kMaxPointRefs; ++k)
  {
    // Bit k says whether point k has a reference. With flag 5, points 0 and 2 are checked and
    // point 1 is passed over.
    if (!(assoc->assocFlag() & (1 << k)))
      continue;
    OdDbOsnapPointRefPtr ref = OdDbOsnapPointRef::cast(assoc->pointRef(k).get());
    ASSERT_FALSE(ref.isNull()) << k;
    const OdGePoint3d p = ref->point();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // The ids form a path that ends at the entity itself, with any block references before it. It
    // must not be empty, because last() is read next.
    const OdDbObjectIdArray& main = ref->mainEntity().objectIds();
    ASSERT_FALSE(main.empty());
    EXPECT_FALSE(OdDbEntity::cast(main.last().openObject().get()).isNull());
    for (unsigned i = 0; i < main.size(); ++i)
      EXPECT_TRUE(carries(main[i], assoc->objectId())) << k << " " << i;
    // This path may be empty, as for a point that is no intersection; the loop then checks
    // nothing.
    const OdDbObjectIdArray& second = ref->intersectEntity().objectIds();
    for (unsigned i = 0; i < second.size(); ++i)
      EXPECT_TRUE(carries(second[i], assoc->objectId())) << k << " " << i;
  }
}
} // namespace

TEST(DimAssociationsRun, TheRealDrawingsAssociateTheirDimensionsUnlessTheRunBreaksThem)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr readServices = odDgCreateHostAppServices();
  // Only paths are kept from this first pass; each import run below opens its drawing again by
  // path.
  std::vector<std::string> paths;
  dgntest::forEachV8Database(readServices, [&](OdDgDatabasePtr& dgn, const std::string& path) {
    if (holdsDimension(dgn.get()))
      paths.push_back(path);
  });
  if (paths.empty())
    GTEST_SKIP() << "no test drawing with dimensions";
  // The module has to be registered under its name before loadModule can find it by that name.
  odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
  TD_DGN_IMPORT::OdDgnImportModulePtr importModule =
      TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
  ASSERT_FALSE(importModule.isNull());
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services = OdDbHostAppServicesObject::create(&dbServices);
  std::size_t made = 0;
  // Each drawing is imported twice, each time into a new database, so the run with the option on
  // cannot see associations left by the run with it off.
  for (const std::string& path : paths)
    for (const bool breakThem : {false, true})
    {
      SCOPED_TRACE(path + (breakThem ? " broken" : ""));
      OdDbDatabasePtr db = dbServices.createDatabase();
      TD_DGN_IMPORT::OdDgnImportPtr run = importModule->create();
      run->properties()->putAt(OdString("Services"), services.get());
      run->properties()->putAt(OdString("Database"), db.get());
      run->properties()->putAt(OdString("DgnPath"),
                               OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
      run->properties()->putAt(OdString("BreakDimensionAssociation"),
                               OdRxVariant::createObject(OdVariant(breakThem)).get());
      ASSERT_EQ(run->import(), 0);
      const std::vector<OdDbDimAssocPtr> associations = associationsOf(db.get());
      if (breakThem)
      {
        EXPECT_TRUE(associations.empty());
        continue;
      }
      made += associations.size();
      for (const OdDbDimAssocPtr& a : associations)
        expectSound(a.get());
    }
  // The pointer is let go before the module is unloaded, so that it does not outlive the module it
  // points to.
  importModule.release();
  odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  // With no association made, expectSound never ran; the test then reports a skip instead of a
  // pass.
  if (made == 0)
    GTEST_SKIP() << "the dimension importers recorded no association in " << paths.size() << " drawings";
}
