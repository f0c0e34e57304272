// What the element importers register per DGN element, with the owner path
// of the enclosing cells; consumed elements; resources kept or erased.
#include <gtest/gtest.h>

#include "DgnImport.h"
#include "ImportTestKit.h"
#include "OdVariant.h"

using namespace TD_DGN_IMPORT;

namespace
{
class CreatedObjects : public ::testing::Test
{
protected:
  void TearDown() override
  {
    while (importContextDepth() > 0)
      popImportContext();
  }
  DgnElementImportRecord recordOf(const OdDbObjectId& entity)
  {
    DgnElementImportRecord r;
    r.objectIds.push_back(entity);
    return r;
  }
  importtest::IdKit ids;
  DgnImporter importer;
};
} // namespace

TEST_F(CreatedObjects, TheOwnerPathGoesInFrontOfTheRecordedEntity)
{
  DgnImportContextScope run(&importer, false);
  const OdDbObjectId outer = ids.dbId(1), inner = ids.dbId(2), entity = ids.dbId(3), top = ids.dbId(4);
  const OdDgElementId nested = ids.dgId(100), alone = ids.dgId(101);
  {
    DgnOwnerPathScope a(outer);
    DgnOwnerPathScope b(inner);
    DgnElementImportRecord r = recordOf(entity);
    setPathForElement(nested, r);
    ASSERT_EQ(r.objectIds.size(), 3u);  // the caller's record is changed too
  }
  DgnElementImportRecord r = recordOf(top);
  setPathForElement(alone, r);
  EXPECT_EQ(r.objectIds.size(), 1u);

  DgnElementImportRecord found;
  ASSERT_TRUE(getPathForElement(nested, found));
  ASSERT_EQ(found.objectIds.size(), 3u);
  EXPECT_EQ(found.objectIds[0], outer);
  EXPECT_EQ(found.objectIds[1], inner);
  EXPECT_EQ(found.objectIds[2], entity);
  EXPECT_EQ(getObjectIdForElement(nested), entity);
  EXPECT_EQ(getObjectIdForElement(alone), top);
  EXPECT_TRUE(currentImportContext()->ownerPath.empty());
}

TEST_F(CreatedObjects, ASecondRegistrationReplacesTheFirstAndRunsOfPolylinesAreNoObjects)
{
  DgnImportContextScope run(&importer, false);
  const OdDgElementId element = ids.dgId(7), merged = ids.dgId(8);
  DgnElementImportRecord first = recordOf(ids.dbId(1)), second = recordOf(ids.dbId(2));
  setPathForElement(element, first);
  setPathForElement(element, second);
  EXPECT_EQ(getObjectIdForElement(element).handle(), OdDbHandle(2));
  DgnElementImportRecord found;
  ASSERT_TRUE(getPathForElement(element, found));
  ASSERT_EQ(found.objectIds.size(), 1u);
  EXPECT_EQ(found.objectIds[0].handle(), OdDbHandle(2));

  DgnElementImportRecord run3 = recordOf(ids.dbId(3));
  run3.wholeElement = false;
  run3.firstVertex = 4;
  run3.lastVertex = 9;
  setPathForElement(merged, run3);
  EXPECT_TRUE(getObjectIdForElement(merged).isNull());
  ASSERT_TRUE(getPathForElement(merged, found));
  EXPECT_EQ(found.lastVertex, 9u);
}

TEST_F(CreatedObjects, NothingIsRegisteredWithoutAnElementAContextOrAnImporter)
{
  const OdDgElementId element = ids.dgId(5), zero = ids.dgId(0);
  DgnElementImportRecord r = recordOf(ids.dbId(1));
  setPathForElement(element, r);  // no context
  EXPECT_TRUE(getObjectIdForElement(element).isNull());
  {
    DgnImportContextScope noImporter(nullptr, false);
    setPathForElement(element, r);
    DgnElementImportRecord found;
    EXPECT_FALSE(getPathForElement(element, found));
  }
  DgnImportContextScope run(&importer, false);
  setPathForElement(OdDgElementId(), r);
  setPathForElement(zero, r);
  DgnElementImportRecord found;
  EXPECT_FALSE(getPathForElement(element, found));
  EXPECT_FALSE(getPathForElement(zero, found));
}

TEST_F(CreatedObjects, RecordsOutliveANestedContext)
{
  DgnImportContextScope run(&importer, false);
  const OdDgElementId element = ids.dgId(11);
  {
    DgnImportContextScope nested(&importer, true);
    DgnElementImportRecord r = recordOf(ids.dbId(30));
    setPathForElement(element, r);
  }
  EXPECT_EQ(getObjectIdForElement(element).handle(), OdDbHandle(30));
}

TEST_F(CreatedObjects, EachConsumedEntrySkipsOneImport)
{
  const OdDgElementId a = ids.dgId(1), b = ids.dgId(2);
  addToSkipList(a);  // no context: nothing
  EXPECT_FALSE(isInSkipList(a));
  DgnImportContextScope run(&importer, false);
  addToSkipList(a);
  addToSkipList(b);
  addToSkipList(a);
  int skipped = 0;
  while (isInSkipList(a))
  {
    removeFromSkipList(a);
    ++skipped;
  }
  EXPECT_EQ(skipped, 2);
  EXPECT_TRUE(isInSkipList(b));
  removeFromSkipList(a);  // absent: nothing
  ASSERT_EQ(currentImportContext()->consumedElements.size(), 1u);
  EXPECT_EQ(currentImportContext()->consumedElements[0], b);
}

TEST_F(CreatedObjects, ResourcesAreTrackedOnlyWhenUnusedOnesAreErased)
{
  const OdDbObjectId style = ids.dbId(1), layer = ids.dbId(2), stranger = ids.dbId(3);
  DgnImportContextScope run(&importer, false);
  addImportedResource(style);
  EXPECT_TRUE(importer.unusedResources().empty());  // the property is off

  importer.properties()->putAt(OdString("EraseUnusedResources"), OdRxVariant::createObject(OdVariant(true)).get());
  addImportedResource(style);
  addImportedResource(layer);
  addImportedResource(OdDbObjectId());
  markResourceUsed(stranger);  // never registered: ignored
  EXPECT_EQ(importer.unusedResources().size(), 2u);
  // Finding a created object marks it used.
  DgnElementImportRecord r;
  r.objectIds.push_back(layer);
  const OdDgElementId level = ids.dgId(40);
  setPathForElement(level, r);
  EXPECT_EQ(getObjectIdForElement(level), layer);
  markResourceUsed(style);
  addImportedResource(style);  // entered already: stays used
  EXPECT_TRUE(importer.unusedResources().empty());
}
