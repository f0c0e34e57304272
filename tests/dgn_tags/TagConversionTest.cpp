// Tags in the other form, scaled for new units, given a font record, put
// back by undo, and cloned with their set, host and fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "elements/DgElementReactor.h"
#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelRecord.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "tags/DgTagElements.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"

namespace
{
using dbtest::codeOf;
constexpr double kPi = 3.14159265358979323846;

class TagConversion : public dbtest::FreshDatabase
{
protected:
  OdDgTagElementPtr tagOfForm(bool threeD)
  {
    OdDgTagElementPtr tag = OdDgTagElement::createObject();
    tag->set3dFlag(threeD);
    tag->setString(L"Carole");
    tag->setValueShown(true);
    tag->setWidth(2.0);
    tag->setHeight(3.0);
    tag->setOrigin(OdGePoint3d(10, 20, 30));
    tag->setOffset(OdGeVector3d(1, 2, 3));
    tag->setOffsetUsed(true);
    return tag;
  }
  OdDgModelPtr activeModel() { return db->getActiveModelId().safeOpenObject(kDgForWrite); }
  static std::size_t tagReactorsOn(const OdDgElementId& host)
  {
    std::size_t n = 0;
    OdDgElementPtr e = host.openObject();
    for (const OdDgElementReactorPtr& r : e->getReactors())
      n += dynamic_cast<OdDgTagAssociationReactor*>(r.get()) != nullptr;
    return n;
  }
  static OdGeQuaternion aboutX(double angle)
  {
    return OdGeQuaternion(std::cos(angle / 2), std::sin(angle / 2), 0, 0);
  }
  static OdGeQuaternion aboutZ(double angle)
  {
    return OdGeQuaternion(std::cos(angle / 2), 0, 0, std::sin(angle / 2));
  }
};

// 3D to 2D: the angle is the text's direction in the plane, in (0, 2π];
// the sizes take the length of the y direction in the plane.
TEST_F(TagConversion, A3dTagBecomes2dByItsDirectionInThePlane)
{
  struct Case
  {
    const char* what;
    OdGeQuaternion rotation;
    double angle;   // expected 2D angle
    double sizeBy;  // expected factor of both sizes
  };
  const double tilt = 0.6;
  const Case cases[] = {
      {"facing x", OdGeQuaternion(1, 0, 0, 0), 2 * kPi, 1.0},
      // The stored quaternion is the inverse turn: about z by -a faces a.
      {"turned by 0.5", aboutZ(-0.5), 0.5, 1.0},
      {"turned by 3", aboutZ(-3.0), 3.0, 1.0},
      {"turned by -1", aboutZ(1.0), 2 * kPi - 1.0, 1.0},
      // Its y direction along z: nothing of it lies in the plane.
      {"upright through x", aboutX(kPi / 2), 2 * kPi, 1.0},
      {"tilted about x", aboutX(tilt), 2 * kPi, std::cos(tilt)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgTagElementPtr tag = tagOfForm(true);
    tag->setRotation3d(c.rotation);
    const OdDgByteArray before = tag->recordBytes();
    OdDgElementPtr made = tag->convertTo2d();
    OdDgTagElementPtr flat = OdDgTagElement::cast(made.get());
    ASSERT_FALSE(flat.isNull());
    ASSERT_NE(flat.get(), tag.get());
    EXPECT_EQ(tag->recordBytes(), before);
    EXPECT_FALSE(flat->getPropertyBit11());
    EXPECT_FALSE(flat->is3d());
    EXPECT_NEAR(flat->getRotation2d(), c.angle, 1e-12);
    EXPECT_EQ(flat->getRotation3d().x, 0.0);
    EXPECT_EQ(flat->getOrigin(), OdGePoint3d(10, 20, 0));
    EXPECT_EQ(flat->getOffset(), OdGeVector3d(1, 2, 0));
    EXPECT_NEAR(flat->getWidth(), 2.0 * c.sizeBy, 1e-12);
    EXPECT_NEAR(flat->getHeight(), 3.0 * c.sizeBy, 1e-12);
    EXPECT_EQ(flat->getStringValue(), OdString(L"Carole"));
    // A 2D tag is its own 2D form.
    EXPECT_EQ(flat->convertTo2d().get(), flat.get());
  }
}

TEST_F(TagConversion, A2dTagBecomes3dFacingItsAngleAndBackAgain)
{
  for (double angle : {0.5, 2.0, 4.0})
  {
    SCOPED_TRACE(angle);
    OdDgTagElementPtr tag = tagOfForm(false);
    tag->setRotation2d(angle);
    OdDgTagElementPtr solid = OdDgTagElement::cast(tag->convertTo3d().get());
    ASSERT_FALSE(solid.isNull());
    ASSERT_NE(solid.get(), tag.get());
    EXPECT_TRUE(solid->getPropertyBit11());
    EXPECT_TRUE(solid->is3d());
    EXPECT_EQ(tag->convertTo3d().get() == tag.get(), false);
    EXPECT_EQ(solid->convertTo3d().get(), solid.get());
    // The first row of the orientation is the text's direction.
    const OdGeQuaternion q = solid->getRotation3d();
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    EXPECT_NEAR(w * w + x * x - y * y - z * z, std::cos(angle), 1e-12);
    EXPECT_NEAR(2 * (x * y - w * z), std::sin(angle), 1e-12);
    EXPECT_NEAR(2 * (w * y + x * z), 0.0, 1e-12);
    EXPECT_EQ(solid->getOrigin(), OdGePoint3d(10, 20, 30));
    OdDgTagElementPtr back = OdDgTagElement::cast(solid->convertTo2d().get());
    ASSERT_FALSE(back.isNull());
    EXPECT_NEAR(back->getRotation2d(), angle, 1e-12);
    EXPECT_NEAR(back->getWidth(), 2.0, 1e-12);
    EXPECT_NEAR(back->getHeight(), 3.0, 1e-12);
  }
}

// Cells, models and chains convert their members through the graphic
// element's conversion extension: tags reach their own conversion there,
// in a database too, and keep their set, value and linkages.
TEST_F(TagConversion, TheConversionExtensionConvertsTagsOfADatabase)
{
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  set->setName(L"title");
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
  set->addDefinition(kDgTagString, L"name");
  OdDgTagElementPtr tag = tagOfForm(true);
  tag->setRotation3d(aboutZ(-1.0));
  activeModel()->addElement(tag.get());
  tag->setTagDefinition(set->elementId(), 0);
  tag->setStringValue(L"Carole");
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(tag.get());
  ASSERT_FALSE(pe.isNull());
  OdDgTagElementPtr flat = OdDgTagElement::cast(pe->convertTo2d(tag.get()).get());
  ASSERT_FALSE(flat.isNull());
  EXPECT_TRUE(flat->elementId().isNull());
  EXPECT_EQ(flat->database(), db.get());
  EXPECT_NEAR(flat->getRotation2d(), 1.0, 1e-12);
  EXPECT_EQ(flat->getValueText(), OdString(L"Carole"));
  OdDgElementId setId;
  OdUInt16 definition = 99;
  flat->getTagDefinition(setId, definition);
  EXPECT_EQ(setId, set->elementId());
  EXPECT_EQ(definition, 0);
  // A tag of that form already: a copy, never the tag itself.
  OdDgElementPtr same = pe->convertTo3d(tag.get());
  ASSERT_FALSE(same.isNull());
  EXPECT_NE(same.get(), tag.get());
}

TEST_F(TagConversion, ScalingTakesThePlacementSizesAndSpacings)
{
  OdDgTagElementPtr tag = tagOfForm(false);
  tag->setRotation2d(0.7);
  tag->setCharacterSpacing(0.25);
  tag->setUnderlineSpacing(-0.5);
  ASSERT_EQ(tag->scaleBy(2.0), eOk);
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(20, 40, 60));
  EXPECT_EQ(tag->getOffset(), OdGeVector3d(2, 4, 6));
  EXPECT_DOUBLE_EQ(tag->getWidth(), 4.0);
  EXPECT_DOUBLE_EQ(tag->getHeight(), 6.0);
  EXPECT_DOUBLE_EQ(tag->getCharacterSpacing(), 0.5);
  EXPECT_DOUBLE_EQ(tag->getUnderlineSpacing(), -1.0);
  EXPECT_DOUBLE_EQ(tag->getRotation2d(), 0.7);
  // -1 mirrors both ways: the multipliers' signs turn.
  ASSERT_EQ(tag->scaleBy(-1.0), eOk);
  EXPECT_LT(tag->fields().lengthMultiplier, 0.0);
  EXPECT_LT(tag->fields().heightMultiplier, 0.0);
  const OdDgByteArray before = tag->recordBytes();
  for (double bad : {0.0, std::nan(""), HUGE_VAL})
    EXPECT_EQ(tag->scaleBy(bad), eInvalidInput);
  EXPECT_EQ(tag->recordBytes(), before);
}

TEST_F(TagConversion, MovedIntoAModelOfOtherUnitsTheTagScalesWithThem)
{
  OdDgModelPtr model = OdDgModel::createObject();
  model->setEntryId(7);
  CDGModel record;
  record.setName(OdString("Sheet"));
  record.set3d(true);
  model->setHeaderData(record.toStreamAsIs());
  db->addElement(model.get(), 0);
  db->getModelTable()->add(model->elementId());
  model->setMasterUnitCode(12);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  OdDgTagElementPtr tag = tagOfForm(false);
  tag->moveToModel(model->elementId());
  EXPECT_TRUE(tag->getOrigin().isEqualTo(OdGePoint3d(10 * f, 20 * f, 30 * f), OdGeTol(1e-9)));
  EXPECT_NEAR(tag->getHeight(), 3.0 * f, 1e-12);
  EXPECT_NEAR(tag->getWidth(), 2.0 * f, 1e-12);
}

TEST_F(TagConversion, TheFontComesFromAFontRecord)
{
  OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
  font->setName(OdString("TagFont"));
  font->setType(1);
  db->getFontTable(kDgOpenForWrite)->add(font.get());
  ASSERT_FALSE(font->elementId().isNull());
  OdDgTagElementPtr tag = tagOfForm(false);
  activeModel()->addElement(tag.get());
  tag->setFontFromRecord(font->elementId());
  EXPECT_EQ(tag->getFontEntryId(), font->getNumber());
  // A record of another kind changes nothing.
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
  tag->setFontEntryId(5);
  EXPECT_EQ(codeOf([&] { tag->setFontFromRecord(set->elementId()); }), eNotThatKindOfClass);
  EXPECT_EQ(tag->getFontEntryId(), 5u);
  EXPECT_NE(codeOf([&] { tag->setFontFromRecord(OdDgElementId()); }), eOk);
}

// An undo that puts back the tag's earlier host moves its reactor back to
// that host.
TEST_F(TagConversion, UndoPutsTheReactorBackOnTheHostItPutsBack)
{
  OdDgModelPtr model = activeModel();
  OdDgElementId hosts[2];
  for (OdDgElementId& host : hosts)
  {
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setEndPoint(OdGePoint2d(10, 0));
    model->addElement(line.get());
    host = line->elementId();
  }
  OdDgTagElementPtr tag = tagOfForm(false);
  model->addElement(tag.get());
  tag->setAssociation(hosts[0]);
  // The record is built again around its fields with the linkages it has.
  tag->setStringValue(L"T");
  const OdDgElementId tagId = tag->elementId();
  tag.release();
  ASSERT_EQ(tagReactorsOn(hosts[0]), 1u);
  db->startUndoRecord();
  {
    OdDgTagElementPtr t = tagId.safeOpenObject(kDgForWrite);
    t->setAssociation(hosts[1]);
  }
  ASSERT_EQ(tagReactorsOn(hosts[0]), 0u);
  ASSERT_EQ(tagReactorsOn(hosts[1]), 1u);
  db->undo();
  OdDgTagElementPtr back = tagId.safeOpenObject();
  EXPECT_EQ(back->getAssociatedElementId(), hosts[0]);
  EXPECT_EQ(tagReactorsOn(hosts[0]), 1u);
  EXPECT_EQ(tagReactorsOn(hosts[1]), 0u);
}

// Cloned into another database with its host and set, a tag names their
// clones, its host's clone carries its reactor, and its font names the
// destination's font of the same name.
TEST_F(TagConversion, AClonedTagNamesTheClonesOfItsSetHostAndFont)
{
  OdDgFontTableRecordPtr font = OdDgFontTableRecord::createObject();
  font->setName(OdString("TagFont"));
  font->setType(1);
  db->getFontTable(kDgOpenForWrite)->add(font.get());
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  set->setName(L"title");
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
  set->addDefinition(kDgTagString, L"name");
  OdDgModelPtr model = activeModel();
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setEndPoint(OdGePoint2d(10, 0));
  model->addElement(line.get());
  OdDgTagElementPtr tag = tagOfForm(false);
  model->addElement(tag.get());
  tag->setTagDefinition(set->elementId(), 0);
  tag->setStringValue(L"Carole");
  tag->setAssociation(line->elementId());
  tag->setFontEntryId(font->getNumber());

  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  for (const char* name : {"Filler", "TagFont"})
  {
    OdDgFontTableRecordPtr f = OdDgFontTableRecord::createObject();
    f->setName(OdString(name));
    f->setType(1);
    target->getFontTable(kDgOpenForWrite)->add(f.get());
  }
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  target->wblockCloneObjects(db.get(), {set->elementId(), line->elementId(), tag->elementId()},
                             target->getActiveModelId(), mapping.get());
  auto cloneOf = [&](const OdDgElementId& id) {
    OdDgIdPair pair(id);
    EXPECT_TRUE(mapping->lookup(pair));
    return pair.value;
  };
  OdDgTagElementPtr clone = OdDgTagElement::cast(cloneOf(tag->elementId()).openObject().get());
  ASSERT_FALSE(clone.isNull());
  ASSERT_EQ(clone->database(), target.get());
  EXPECT_EQ(clone->getAssociatedElementId(), cloneOf(line->elementId()));
  EXPECT_EQ(tagReactorsOn(cloneOf(line->elementId())), 1u);
  OdDgElementId setId;
  OdUInt16 definition = 99;
  clone->getTagDefinition(setId, definition);
  EXPECT_EQ(setId, cloneOf(set->elementId()));
  EXPECT_EQ(clone->getValueText(), OdString(L"Carole"));
  // The destination's "TagFont" has another number than the source's.
  OdUInt32 there = 0;
  OdDgElementPtr fonts = target->getFontTableId().openObject();
  for (const OdDgElementId& id : fonts->childIds())
    if (OdDgFontTableRecordPtr f = OdDgFontTableRecord::cast(id.openObject().get()))
      if (f->getName() == OdString("TagFont"))
        there = f->getNumber();
  ASSERT_NE(there, 0u);
  ASSERT_NE(there, font->getNumber());
  EXPECT_EQ(clone->getFontEntryId(), there);
  // The source keeps its own.
  EXPECT_EQ(tag->getFontEntryId(), font->getNumber());
  EXPECT_EQ(tagReactorsOn(line->elementId()), 1u);
}
} // namespace
