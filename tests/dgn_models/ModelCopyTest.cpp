// Copying one model's content into another: copies join the destination,
// take its dimension and the placement, and scale their line styles by the
// ratio of the two drawing scales.
#include <gtest/gtest.h>

#include <functional>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgDependencyKinds.h"
#include "models/DgModelCopy.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "references/DgReferenceRecord.h"
#include "cells/DgCellHeaderElements.h"
#include "extensions/DgExtensionClasses.h"
#include <cmath>
#include "elements/DgUnitDefinition.h"

namespace
{
// Fixture that gives each test one database with two models: the database's first model as the
// destination and a three-dimensional one holding a single line as the source. Tests set flags,
// scales or units on the models, run the copy, then read the destination's two id lists and open
// what they name.
class ModelCopy : public ::testing::Test
{
protected:
  // Members are destroyed in reverse order of declaration, so the module scope has to stand first
  // to outlive the services, the database and the element pointers.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr target;
  OdDgModelPtr source;
  OdDgElementId line;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    target = db->models().front();
    // With both lists emptied, the sizes and front() that the tests read after a copy speak of
    // copies only.
    target->graphicElementIds().clear();
    target->controlElementIds().clear();
    source = OdDgModel::createObject();
    source->setEntryId(4);
    CDGModel record;
    record.setName(OdString("Source"));
    record.set3d(true);
    source->setHeaderData(record.toStreamAsIs());
    // The model table is handed the model's element id, so the model goes into the database before
    // it is entered there, and the line is added last.
    db->addElement(source.get(), 0);
    db->getModelTable()->add(source->elementId());
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(OdGePoint3d(1, 2, 3));
    l->setEndPoint(OdGePoint3d(4, 6, 3));
    line = source->addElement(l.get());
  }
};

TEST_F(ModelCopy, CopiesJoinTheModelAtTheirPlacement)
{
  // Bit 0 decides the dimension of the copies: set, the line arrives as an OdDgLine3d; cleared, as
  // in the next test, as an OdDgLine2d.
  target->setFlagBit0(true);
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0));
  ASSERT_TRUE(odDgModelCopyModelContent(*target, source.get(), shift));
  ASSERT_EQ(1u, target->graphicElementIds().size());
  const OdDgElementId copyId = target->graphicElementIds().front();
  EXPECT_NE(line, copyId);
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::cast(copyId.openObject().get());
  ASSERT_FALSE(copy.isNull());
  // The shift acts on the stored points: x goes from 1 to 1 + 10 = 11 and from 4 to 14, while y
  // and z stay.
  EXPECT_EQ(OdGePoint3d(11, 2, 3), copy->getStartPoint());
  EXPECT_EQ(OdGePoint3d(14, 6, 3), copy->getEndPoint());
  EXPECT_EQ(target->elementId(), copy->ownerId());
  // The source keeps its element as it was.
  EXPECT_EQ(OdGePoint3d(1, 2, 3), OdDgLine3d::cast(line.openObject().get())->getStartPoint());
  // The copy is listed in the destination alone; the source's list must not grow.
  EXPECT_EQ(1u, source->graphicElementIds().size());
}

TEST_F(ModelCopy, ThreeDimensionalContentBecomesTwoDimensionalInATwoDimensionalModel)
{
  target->setFlagBit0(false);
  ASSERT_TRUE(odDgModelCopyModelContent(*target, source.get(), OdGeMatrix3d::kIdentity));
  ASSERT_EQ(1u, target->graphicElementIds().size());
  OdDgElementPtr copy = target->graphicElementIds().front().openObject();
  OdSmartPtr<OdDgLine2d> flat = OdDgLine2d::cast(copy.get());
  ASSERT_FALSE(flat.isNull()) << copy->isA()->name();
  // The placement is the identity, so x and y come through unchanged and just the z of 3 is
  // dropped.
  EXPECT_EQ(OdGePoint2d(1, 2), flat->getStartPoint());
  EXPECT_EQ(OdGePoint2d(4, 6), flat->getEndPoint());
  EXPECT_EQ(target->elementId(), flat->ownerId());
}

// First checks the ratio alone for each setting of the two bits, then runs a real copy to see that
// the ratio reaches the element.
TEST_F(ModelCopy, LineStyleScalesFollowTheRatioOfTheDrawingScales)
{
  target->setFlagBit0(true);
  // The drawing scale of the destination is the model scale factor: its
  // line style scale, the annotation scale with bit 5, their product with
  // bit 13.
  struct Case
  {
    const char* what;
    bool bit5, bit13;
    double expected;
  };
  target->setLineStyleScale(3.0);
  target->setAnnotationScale(4.0);
  // With a line style scale of 3 and an annotation scale of 4, the factors are 3, 4 and 3 * 4 =
  // 12.
  for (const Case& c : {Case{"neither", false, false, 3.0}, Case{"bit 5", true, false, 4.0},
                        Case{"bit 13", false, true, 12.0}})
  {
    SCOPED_TRACE(c.what);
    target->setLineStyleScaleIsAnnotationScale(c.bit5);
    target->setLineStyleScaleTimesAnnotationScale(c.bit13);
    // The source's scale is passed as 1.0, so the ratio is the reciprocal of the destination's
    // factor, for example 1/12 with bit 13.
    EXPECT_DOUBLE_EQ(1.0 / c.expected, odDgModelCopyRatios(*target, *source, 1.0).scaleRatio);
  }
  // The destination draws line styles at 4, the source at 1: copies take
  // a quarter of their scale.
  target->setLineStyleScaleTimesAnnotationScale(false);
  // The last case left bit 5 off and bit 13 on, so both are set anew; the factor is then the
  // annotation scale, 4.0.
  target->setLineStyleScaleIsAnnotationScale(true);
  EXPECT_EQ(4.0, getModelScaleFactor(target.get()));
  OdDgElementPtr original = line.openObject();
  ASSERT_EQ(1.0, original->getLineStyleScale());
  const OdDgModelCopyRatios r = odDgModelCopyRatios(*target, *source, getModelScaleFactor(source.get()));
  // Source scale over destination scale: 1 / 4. The unit ratio stays 1 and no dimension is lost,
  // because the models agree in both.
  EXPECT_EQ(0.25, r.scaleRatio);
  EXPECT_EQ(1.0, r.unitRatio);
  EXPECT_FALSE(r.threeToTwo);
  ASSERT_TRUE(odDgModelCopyModelContent(*target, source.get(), OdGeMatrix3d::kIdentity));
  ASSERT_EQ(1u, target->graphicElementIds().size());
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::cast(target->graphicElementIds().front().openObject().get());
  ASSERT_FALSE(copy.isNull());
  // A curve keeps the scale in its line-style linkage.
  EXPECT_DOUBLE_EQ(0.25, static_cast<OdDgCurveElement3d*>(copy.get())->getLineStyleScale());
  // Read again through the pointer opened before the copy: the quarter goes to the copy, never to
  // the source's line.
  EXPECT_EQ(1.0, original->getLineStyleScale());
}

TEST_F(ModelCopy, NothingToCopyFromAModelOutsideADatabase)
{
  // This model is created but not added to a database, which the copy answers with false, as it
  // does a null source.
  OdDgModelPtr loose = OdDgModel::createObject();
  EXPECT_FALSE(odDgModelCopyModelContent(*target, loose.get(), OdGeMatrix3d::kIdentity));
  EXPECT_FALSE(odDgModelCopyModelContent(*target, nullptr, OdGeMatrix3d::kIdentity));
  EXPECT_TRUE(target->graphicElementIds().empty());
  // A destination open for reading raises an error instead of returning false. It is switched
  // last, so the two false results above come from the sources alone.
  target->setOpenMode(kDgForRead);
  EXPECT_THROW(odDgModelCopyModelContent(*target, source.get(), OdGeMatrix3d::kIdentity), OdError);
  EXPECT_TRUE(target->graphicElementIds().empty());
}
} // namespace

// Follows the group name through copyContentFrom: a group that is found limits the copy to its
// members, while an unknown or empty name copies everything the source lists.
TEST_F(ModelCopy, ANamedGroupOfTheSourceSelectsWhatIsCopied)
{
  target->setFlagBit0(true);
  OdSmartPtr<OdDgLine3d> other = OdDgLine3d::createObject();
  other->setStartPoint(OdGePoint3d(0, 9, 0));
  other->setEndPoint(OdGePoint3d(1, 9, 0));
  source->addElement(other.get());
  // A named group "Doors" holding only the second line: a type 110 header
  // named under string key 43 with a component of one-handle members.
  OdDgElementPtr group = OdDgElement::cast(OdDgNamedGroupHeader::desc()->create().get());
  group->setStringLinkageText(43, OdString("Doors"));
  const OdDgElementId groupId = db->addElement(group.get(), 0, source->elementId());
  // The id is listed by hand, which makes the group one of the source's own elements and adds it
  // to the count of a full copy.
  source->controlElementIds().push_back(groupId);
  OdDgElementPtr component = OdDgElement::cast(OdDgNamedGroupComponent::desc()->create().get());
  OdSmartPtr<OdDgDepLinkageElementIdVImpl> members = OdDgDepLinkageElementIdVImpl::createObject();
  OdDgDepElementIdV entry;
  // Members are named by handle, so the line must already have been added to the source.
  entry.elementHandle = other->elementId().getHandle();
  members->append(entry);
  const OdDgLinkageBytes whole = odDgLinkageStoredForm(*members);
  // The primary id is a separate argument, so the first four bytes of the stored form are left out
  // of the data.
  ASSERT_EQ(eOk, component->addRawLinkage(0x56D0, whole.data() + 4, whole.size() - 4));
  // The component takes the group's id as its owner, so the group is added first and then given
  // its child.
  group->appendChildId(db->addElement(component.get(), 0, groupId));

  struct Case
  {
    const char* group;
    std::size_t copies;
  };
  for (const Case& c : {Case{"Doors", 1}, Case{"Windows", 3}, Case{"", 3}})
  {
    SCOPED_TRACE(c.group);
    // Copies are appended to these lists; without clearing them, the third case would count 1 + 3
    // + 3 = 7.
    target->graphicElementIds().clear();
    target->controlElementIds().clear();
    // A new mapping and a new copies record each time, so that no case starts with entries of the
    // one before.
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(8);
    mapping->setOriginDatabase(db.get());
    OdDgModelContentCopies copies;
    ASSERT_TRUE(target->copyContentFrom(target.get(), source.get(), OdString(c.group), OdGeMatrix3d::kIdentity, 1,
                                        1.0, true, true, *mapping, copies));
    // Every element the source lists: two lines and the group with its
    // component (the group a control element).
    const std::size_t made = target->graphicElementIds().size() + target->controlElementIds().size();
    EXPECT_EQ(c.copies, made);
    // The count alone could be met by the wrong line; the start point (0, 9, 0) tells the member
    // from the fixture's line at (1, 2, 3).
    if (c.copies == 1)
    {
      OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::cast(target->graphicElementIds().front().openObject().get());
      ASSERT_FALSE(copy.isNull());
      EXPECT_EQ(OdGePoint3d(0, 9, 0), copy->getStartPoint());
    }
  }

  // A group of that name without members selects nothing.
  OdDgElementPtr empty = OdDgElement::cast(OdDgNamedGroupHeader::desc()->create().get());
  // This group gets no component. Its name is found, so the result is no copies at all, unlike
  // "Windows", whose missing group gives a full copy.
  empty->setStringLinkageText(43, OdString("Empty"));
  source->controlElementIds().push_back(db->addElement(empty.get(), 0, source->elementId()));
  target->graphicElementIds().clear();
  target->controlElementIds().clear();
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(8);
  mapping->setOriginDatabase(db.get());
  OdDgModelContentCopies copies;
  // Selecting nothing still counts as success: the call returns true with both lists and the
  // record of copies empty.
  ASSERT_TRUE(target->copyContentFrom(target.get(), source.get(), OdString("Empty"), OdGeMatrix3d::kIdentity, 1,
                                      1.0, true, true, *mapping, copies));
  EXPECT_TRUE(target->graphicElementIds().empty());
  EXPECT_TRUE(target->controlElementIds().empty());
  EXPECT_TRUE(copies.modelCopies.empty());
}

TEST_F(ModelCopy, CopiedAttachmentsKeepTheirSizeAndTheirClipElement)
{
  // The source stores ten times fewer UORs per storage unit: an attachment
  // scaled in metres shows its model ten times larger there.
  OdDgStorageUnitDefinition storage = source->getStorageUnit();
  storage.uorPerStorage = target->getStorageUnit().uorPerStorage / 10.0;
  source->setStorageUnit(storage);
  // The storage ratio is 1/10, so a scale of 2 becomes 0.2, and a scale of 0 is taken as 1 and
  // becomes 0.1. Without either flag the design units apply, whose ratio is 1, and 2 stays 2.
  struct Case
  {
    const char* name;
    OdUInt32 flags2;
    double scale, expected;
  } cases[] = {
      {"scaled in metres", 1u << 13, 2.0, 0.2},
      {"no scale counts as one", 1u << 13, 0.0, 0.1},
      {"scaled in storage units", 1u << 23, 2.0, 0.2},
      {"scaled in design units, which both models share", 0, 2.0, 2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // This drops the attachment of the case before. The source's graphic list is left as it is,
    // because the line in it has to be copied along as the clip element.
    source->controlElementIds().clear();
    target->graphicElementIds().clear();
    target->controlElementIds().clear();
    OdDgReferenceFields f;
    f.flags2 = c.flags2;
    f.scale = c.scale;
    OdDgElementPtr attachment = odDgNewReferenceAttachment(f);
    source->addElement(attachment.get());
    // Its clip element, named by its first dependency linkage.
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
    dependency->append(line.getHandle());
    OdDgLinkageBytes data;
    dependency->getData(data);
    ASSERT_EQ(eOk, attachment->addRawLinkage(0x56D0, data.data(), data.size()));

    ASSERT_TRUE(odDgModelCopyModelContent(*target, source.get(), OdGeMatrix3d::kIdentity));
    OdDgElementPtr copy;
    OdDgElementId lineCopy;
    // Both lists are searched and the copies told apart by element type: 100 for the attachment, 3
    // for the line.
    for (const std::vector<OdDgElementId>* list : {&target->graphicElementIds(), &target->controlElementIds()})
      for (const OdDgElementId& id : *list)
      {
        OdDgElementPtr e = id.openObject();
        if (e->getElementType() == 100)
          copy = e;
        else if (e->getElementType() == 3)
          lineCopy = id;
      }
    ASSERT_FALSE(copy.isNull());
    ASSERT_FALSE(lineCopy.isNull());
    EXPECT_NEAR(c.expected, OdDgReferenceAttachment(*copy).getScale(), 1e-12);
    OdSmartPtr<OdDgDepLinkageElementIdImpl> named;
    // Stops at the first linkage with this id, since the first dependency is the one that names
    // the clip element.
    for (const auto& l : copy->getLinkageObjects())
      if (named.isNull() && l->getPrimaryId() == 0x56D0)
        named = OdDgDepLinkageElementIdImpl::cast(l.get());
    ASSERT_FALSE(named.isNull());
    ASSERT_EQ(1u, named->getCount());
    // The handle must be that of the copied line; keeping the old one would tie the copy to an
    // element of the source model.
    EXPECT_EQ(lineCopy.getHandle(), named->getItemAt(0));
    // The source keeps its own.
    EXPECT_NEAR(c.scale, OdDgReferenceAttachment(*attachment).getScale(), 1e-12);
  }
}

TEST_F(ModelCopy, ASolidCellTakesTheSizeRatioIntoItsBody)
{
  // Both models are three-dimensional, so the cell stays one. The source
  // works in master units: its unit is a fraction of the target's design
  // unit, and so is the size of what it holds.
  target->setFlagBit0(true);
  ASSERT_EQ(eOk, source->setWorkingUnitKind(3));
  const double ratio = source->convertUORsToWorkingUnits(1.0) / target->convertUORsToWorkingUnits(1.0);
  // Guards the test itself: at a ratio of 1, the check on the body would pass even if nothing were
  // scaled.
  ASSERT_GT(std::fabs(ratio - 1.0), 1e-6);
  OdSmartPtr<OdDgCellHeader3d> solid = OdDgCellHeader3d::cast(OdDgCellHeader3d::desc()->create().get());
  source->addElement(solid.get());
  // A B-rep linkage: kind 4, body mode 2 (a solid), its scale.
  std::vector<OdUInt8> body = {4, 0, 2, 0};
  const double scale = 3.0;
  const OdUInt8* p = reinterpret_cast<const OdUInt8*>(&scale);
  // The eight bytes of the double follow the four leading ones, giving a body of twelve bytes.
  body.insert(body.end(), p, p + 8);
  ASSERT_EQ(eOk, solid->addRawLinkage(OdDgBrepLinkage::kPrimaryId, body.data(), body.size()));

  ASSERT_TRUE(odDgModelCopyModelContent(*target, source.get(), OdGeMatrix3d::kIdentity));
  OdSmartPtr<OdDgCellHeader3d> copy;
  // The fixture's line is copied too; its cast gives null, so the loop goes on until it meets the
  // cell.
  for (const OdDgElementId& id : target->graphicElementIds())
    if (copy.isNull())
      copy = OdDgCellHeader3d::cast(id.openObject().get());
  ASSERT_FALSE(copy.isNull());
  // The pointer taken from this linkage below does not own it, so the smart pointer has to stay in
  // scope while the value is read.
  const OdDgAttributeLinkagePtr copied = odDgLinkageAt(*copy, OdDgBrepLinkage::kPrimaryId, 0);
  const OdDgBrepLinkage* b = dynamic_cast<const OdDgBrepLinkage*>(copied.get());
  ASSERT_NE(b, nullptr);
  // If the ratio were 0.001, say, the stored 3.0 would become 0.003 in the copy.
  EXPECT_NEAR(scale * ratio, b->getValue(), 1e-12);
  // It keeps the target's unit as its own from now on.
  EXPECT_NEAR(target->convertUORsToWorkingUnits(1.0), copy->getUnitsFactor(), 1e-12);
  // The source's body keeps its size.
  const OdDgAttributeLinkagePtr kept = odDgLinkageAt(*solid, OdDgBrepLinkage::kPrimaryId, 0);
  const OdDgBrepLinkage* mine = dynamic_cast<const OdDgBrepLinkage*>(kept.get());
  ASSERT_NE(mine, nullptr);
  // Compared without the wider tolerance used above, because this value must not have been
  // multiplied at all.
  EXPECT_DOUBLE_EQ(scale, mine->getValue());
}
