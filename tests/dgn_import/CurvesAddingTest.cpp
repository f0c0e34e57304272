// How importers add their entities: the owner database's defaults, the
// owner's list, the record of the element; and the record of what one
// conversion added, which takes it all back unless the conversion keeps it.
#include "CurvesFixtures.h"

#include "curves/DgnImportedEntities.h"
#include "geometry/DgLinearElements.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
class AddingEntities : public ImportFixture
{
protected:
  OdDbLinePtr newLine(double x)
  {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(x, 0, 0));
    line->setEndPoint(OdGePoint3d(x, 1, 0));
    return line;
  }
};

TEST_F(AddingEntities, AnAddedEntityHasTheDefaultsItsPlaceInTheOwnerAndItsRecord)
{
  OdDbLayerTablePtr layers = drawing->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(OdString("Current"));
  const OdDbObjectId current = layers->add(layer);
  drawing->setCLAYER(current);
  OdSmartPtr<OdDgLine3d> element = add(OdDgLine3d::createObject());

  // Without an element there is no symbology to lay over the defaults.
  OdDbLinePtr plain = newLine(0);
  addImportedEntity(nullptr, plain, owner);
  EXPECT_EQ(plain->layerId(), current);

  OdDbLinePtr line = newLine(1);
  const OdDbObjectId id = addImportedEntity(element, line, owner);
  EXPECT_EQ(line->objectId(), id);
  EXPECT_EQ(line->ownerId(), owner->objectId());
  ASSERT_EQ(entities().size(), 2u);
  EXPECT_EQ(entities()[1]->objectId(), id);
  EXPECT_EQ(recordedFor(element), id);

  // Without the record the element stays unrecorded.
  OdSmartPtr<OdDgLine3d> other = add(OdDgLine3d::createObject());
  addImportedEntity(other, newLine(2), owner, false);
  EXPECT_EQ(entities().size(), 3u);
  EXPECT_TRUE(recordedFor(other).isNull());
}

TEST_F(AddingEntities, AnEntityThatCannotBeListedLeavesNothingBehind)
{
  OdDbLinePtr line = newLine(1);
  addImportedEntityToDatabase(line, owner);
  // Listed once; a second listing is refused, and the first stays.
  appendImportedEntity(line, owner);
  EXPECT_EQ(errorOf([&] { owner->appendAddedEntity(line); }), eAlreadyInDb);
  EXPECT_EQ(entities().size(), 1u);

  OdDbDatabasePtr elsewhere = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr foreign = elsewhere->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  OdDbLinePtr stray = newLine(2);
  addImportedEntityToDatabase(stray, owner);
  EXPECT_EQ(errorOf([&] { appendImportedEntity(stray, foreign); }), eWrongDatabase);
}

TEST_F(AddingEntities, AConversionsEntitiesGoUnlessItKeepsThem)
{
  struct Case
  {
    const char* name;
    bool keep;
    bool fail;
  } cases[] = {{"kept", true, false}, {"failed", false, true}, {"given up", false, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    OdDbLinePtr unlisted = newLine(5);
    try
    {
      ImportedEntities added;
      added.watch(owner);
      // One listed by another step, one added but not yet listed.
      owner->appendOdDbEntity(newLine(3));
      owner->appendOdDbEntity(newLine(4));
      added.add(addImportedEntityToDatabase(unlisted, owner));
      if (c.fail)
        throw OdError(eInvalidInput);
      if (c.keep)
        added.keep();
    }
    catch (const OdError&)
    {
    }
    EXPECT_EQ(entities().size(), c.keep ? 2u : 0u);
    EXPECT_EQ(unlisted->isErased(), !c.keep);
  }
}
} // namespace
