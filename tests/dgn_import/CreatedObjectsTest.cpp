// What the element importers register per DGN element, with the owner path
// of the enclosing cells; consumed elements; resources kept or erased.
#include <gtest/gtest.h>

#include "DgnImport.h"
#include "ImportTestKit.h"
#include "OdVariant.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Registers records under element ids in an import context and reads them back through the lookup
// functions. What was made for an element is kept by the importer, while the path of enclosing
// owners and the list of consumed elements belong to the current context. The tests therefore open
// a context scope before registering, except where they check what happens without one.
class CreatedObjects : public ::testing::Test
{
protected:
  // The context stack lies outside the fixture, so a context left open here would reach the next
  // test, and some tests begin by expecting none.
  void TearDown() override
  {
    while (importContextDepth() > 0)
      popImportContext();
  }
  // Only the id is filled in. wholeElement keeps its default of true, so findCreatedObject answers
  // this entity.
  OdDgnImportPathData recordOf(const OdDbObjectId& entity)
  {
    OdDgnImportPathData r;
    r.objectIds.push_back(entity);
    return r;
  }
  // dbId(n) gives an id whose handle is n, which is why some checks compare with OdDbHandle(n).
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
    // The scopes nest from the outside in, and the path keeps that order: ids 1 and 2 go in front
    // of entity 3.
    DgnOwnerPathScope a(outer);
    DgnOwnerPathScope b(inner);
    OdDgnImportPathData r = recordOf(entity);
    registerCreatedObjects(nested, r);
    ASSERT_EQ(r.objectIds.size(), 3u);  // the caller's record is changed too
  }
  OdDgnImportPathData r = recordOf(top);
  // Both path scopes have ended, so nothing is put in front and the record keeps its one id.
  registerCreatedObjects(alone, r);
  EXPECT_EQ(r.objectIds.size(), 1u);

  OdDgnImportPathData found;
  ASSERT_TRUE(findCreatedObjects(nested, found));
  ASSERT_EQ(found.objectIds.size(), 3u);
  EXPECT_EQ(found.objectIds[0], outer);
  EXPECT_EQ(found.objectIds[1], inner);
  EXPECT_EQ(found.objectIds[2], entity);
  // The lookup for a single object answers the last id of the record: of {1, 2, 3} it gives 3,
  // never an enclosing owner.
  EXPECT_EQ(findCreatedObject(nested), entity);
  EXPECT_EQ(findCreatedObject(alone), top);
  EXPECT_TRUE(currentImportContext()->ownerPath.empty());
}

TEST_F(CreatedObjects, ASecondRegistrationReplacesTheFirstAndRunsOfPolylinesAreNoObjects)
{
  DgnImportContextScope run(&importer, false);
  const OdDgElementId element = ids.dgId(7), merged = ids.dgId(8);
  OdDgnImportPathData first = recordOf(ids.dbId(1)), second = recordOf(ids.dbId(2));
  registerCreatedObjects(element, first);
  registerCreatedObjects(element, second);
  EXPECT_EQ(findCreatedObject(element).handle(), OdDbHandle(2));
  OdDgnImportPathData found;
  ASSERT_TRUE(findCreatedObjects(element, found));
  ASSERT_EQ(found.objectIds.size(), 1u);
  EXPECT_EQ(found.objectIds[0].handle(), OdDbHandle(2));

  // The record does hold an id, but it covers only vertices 4 to 9 of something merged.
  // findCreatedObject answers null for it, while findCreatedObjects still hands out the range.
  OdDgnImportPathData run3 = recordOf(ids.dbId(3));
  run3.wholeElement = false;
  run3.firstVertex = 4;
  run3.lastVertex = 9;
  registerCreatedObjects(merged, run3);
  EXPECT_TRUE(findCreatedObject(merged).isNull());
  ASSERT_TRUE(findCreatedObjects(merged, found));
  EXPECT_EQ(found.lastVertex, 9u);
}

// A whole-element record that names no object is an inconsistency of the
// importer's map: the lookup says so instead of answering "nothing made".
TEST_F(CreatedObjects, AWholeElementRecordWithoutObjectsIsAnError)
{
  DgnImportContextScope run(&importer, false);
  const OdDgElementId element = ids.dgId(9);
  OdDgnImportPathData empty;
  ASSERT_TRUE(empty.wholeElement);
  // Stored straight in the importer, so the lookup meets a whole-element record with an empty id
  // list.
  importer.setImportedPath(element, empty);
  try
  {
    findCreatedObject(element);
    ADD_FAILURE() << "a record without objects was taken for no record";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  // With the flag off the same empty list is no error: the answer is null before the last id is
  // asked for.
  empty.wholeElement = false;
  importer.setImportedPath(element, empty);
  EXPECT_TRUE(findCreatedObject(element).isNull());
}

TEST_F(CreatedObjects, NothingIsRegisteredWithoutAnElementAContextOrAnImporter)
{
  const OdDgElementId element = ids.dgId(5), zero = ids.dgId(0);
  OdDgnImportPathData r = recordOf(ids.dbId(1));
  registerCreatedObjects(element, r);  // no context
  EXPECT_TRUE(findCreatedObject(element).isNull());
  {
    // This context has no importer to keep a record, so registering must do nothing and the lookup
    // must answer false.
    DgnImportContextScope noImporter(nullptr, false);
    registerCreatedObjects(element, r);
    OdDgnImportPathData found;
    EXPECT_FALSE(findCreatedObjects(element, found));
  }
  DgnImportContextScope run(&importer, false);
  registerCreatedObjects(OdDgElementId(), r);
  registerCreatedObjects(zero, r);
  OdDgnImportPathData found;
  // The importer is there now, so this also shows that neither earlier attempt was held back and
  // stored later.
  EXPECT_FALSE(findCreatedObjects(element, found));
  EXPECT_FALSE(findCreatedObjects(zero, found));
}

TEST_F(CreatedObjects, RecordsOutliveANestedContext)
{
  DgnImportContextScope run(&importer, false);
  const OdDgElementId element = ids.dgId(11);
  {
    // Both contexts share one importer, and the record lives there, so it survives the end of the
    // nested context.
    DgnImportContextScope nested(&importer, true);
    OdDgnImportPathData r = recordOf(ids.dbId(30));
    registerCreatedObjects(element, r);
  }
  EXPECT_EQ(findCreatedObject(element).handle(), OdDbHandle(30));
}

TEST_F(CreatedObjects, EachConsumedEntrySkipsOneImport)
{
  const OdDgElementId a = ids.dgId(1), b = ids.dgId(2);
  addConsumedElement(a);  // no context: nothing
  EXPECT_FALSE(isConsumedElement(a));
  DgnImportContextScope run(&importer, false);
  addConsumedElement(a);
  addConsumedElement(b);
  addConsumedElement(a);
  int skipped = 0;
  // Element a was entered twice and each removal takes out one entry, hence two passes. Removing
  // all equal entries at once would give 1.
  while (isConsumedElement(a))
  {
    removeConsumedElement(a);
    ++skipped;
  }
  EXPECT_EQ(skipped, 2);
  EXPECT_TRUE(isConsumedElement(b));
  removeConsumedElement(a);  // absent: nothing
  ASSERT_EQ(currentImportContext()->consumedElements.size(), 1u);
  EXPECT_EQ(currentImportContext()->consumedElements[0], b);
}

TEST_F(CreatedObjects, ResourcesAreTrackedOnlyWhenUnusedOnesAreErased)
{
  const OdDbObjectId style = ids.dbId(1), layer = ids.dbId(2), stranger = ids.dbId(3);
  DgnImportContextScope run(&importer, false);
  registerResource(style);
  EXPECT_TRUE(importer.unusedResources().empty());  // the property is off

  // The property is set while the context is already open, and the next registration must see it.
  importer.properties()->putAt(OdString("EraseUnusedResources"), OdRxVariant::createObject(OdVariant(true)).get());
  registerResource(style);
  registerResource(layer);
  registerResource(OdDbObjectId());
  markResourceUsed(stranger);  // never registered: ignored
  // Style and layer count; the null id and the stranger do not.
  EXPECT_EQ(importer.unusedResources().size(), 2u);
  // Finding a created object marks it used.
  OdDgnImportPathData r;
  r.objectIds.push_back(layer);
  const OdDgElementId level = ids.dgId(40);
  registerCreatedObjects(level, r);
  EXPECT_EQ(findCreatedObject(level), layer);
  markResourceUsed(style);
  registerResource(style);  // entered already: stays used
  EXPECT_TRUE(importer.unusedResources().empty());
}
