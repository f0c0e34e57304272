// What the attachment's record does with its fields: names and the index of
// attachments that show their own file, the colour settings' compare rule,
// units, transforms and copies, the line-style factor, the nested walk and
// extents in its database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "database/DgReferenceLinks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgDependencyKinds.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "storage/DgIdMapping.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiDrawable.h"

#include "ReferenceTestKit.h"

namespace
{
class AttachmentOperations : public dbtest::FreshModel
{
protected:
  // An attachment of another file in the model, with its fixed part.
  OdDgReferenceAttachmentHeaderPtr attach(const char* file = "other.dgn")
  {
    return reftest::attachFile(model, file);
  }
  OdDgModelPtr addModel(const char* name) { return reftest::addNamedModel(db.get(), name); }
};

std::vector<std::vector<double>> doubleArrays(const OdDgElement& e)
{
  std::vector<std::vector<double>> out;
  for (const OdDgLinkageBytes* b : e.linkages().linkages(0x56D5))
  {
    OdInt32 kind = 0;
    OdUInt32 n = 0;
    std::memcpy(&kind, b->data() + 4, 4);
    std::memcpy(&n, b->data() + 8, 4);
    std::vector<double> row{double(kind)};
    for (OdUInt32 i = 0; i < n && 12 + 8 * i + 8 <= b->size(); ++i)
    {
      double v = 0;
      std::memcpy(&v, b->data() + 12 + 8 * i, 8);
      row.push_back(v);
    }
    out.push_back(row);
  }
  return out;
}

void addDoubles(OdDgElement& e, OdInt32 kind, std::vector<double> values)
{
  std::vector<OdUInt8> data(8 + 8 * values.size() + 4, 0);  // the 32-bit end word
  std::memcpy(data.data(), &kind, 4);
  const OdUInt32 n = static_cast<OdUInt32>(values.size());
  std::memcpy(data.data() + 4, &n, 4);
  for (std::size_t i = 0; i < values.size(); ++i)
    std::memcpy(data.data() + 8 + 8 * i, &values[i], 8);
  ASSERT_EQ(eOk, e.addRawLinkage(0x56D5, data.data(), data.size()));
}

// A drawable of one segment (or of nothing).
class Segment : public OdGiDrawable
{
public:
  Segment(const OdGePoint3d& a, const OdGePoint3d& b, bool drawn = true) : m_points{a, b}, m_drawn(drawn) {}
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  bool worldDraw(OdGiWorldDraw* wd) const override
  {
    if (m_drawn)
      wd->geometry().polyline(2, m_points);
    return true;
  }
  void addRef() override {}
  void release() override {}

private:
  OdGePoint3d m_points[2];
  bool m_drawn;
};

bool nearPoint(const OdGePoint3d& a, const OdGePoint3d& b) { return a.distanceTo(b) <= 1e-9; }

// Where a clip point lies in the host: the clip frame (master origin, then
// the stored clip rotation or the transformation) applied to it.
OdGePoint3d clipPointInHost(const OdDgReferenceAttachmentHeader& a, const OdGeMatrix3d* storedRotation, double x,
                            double y, double z = 0.0)
{
  OdGeMatrix3d rotation = storedRotation ? *storedRotation : a.getTransformation();
  return OdGePoint3d(x, y, z).transformBy(OdGeMatrix3d::translation(a.getMasterOrigin().asVector()) * rotation);
}
} // namespace

TEST_F(AttachmentOperations, NamesReadBackAndTheModelNamesMoveTheAttachmentInTheIndexOfItsOwnFile)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  a->setModelName(OdString("Default"));
  a->setNamedGroupName(OdString("Group"));
  a->setAuxText2(OdString("two"));
  a->setAuxText48(OdString("forty-eight"));
  EXPECT_EQ(OdString("Default"), a->getModelName());
  EXPECT_EQ(OdString("Group"), a->getNamedGroupName());
  EXPECT_EQ(OdString("two"), a->getAuxText2());
  EXPECT_EQ(OdString("two"), a->getDescription());
  EXPECT_EQ(OdString("forty-eight"), a->getAuxText48());
  EXPECT_EQ(OdString("forty-eight"), a->getStringLinkageText(kDgRefAuxText48));

  // Another file: not in the index.
  EXPECT_TRUE(a->getSelfReferencedModel().isNull());
  EXPECT_FALSE(a->isSelfReference());
  const OdDgElementId own = model->elementId();
  EXPECT_EQ(0u, db->referenceLinks().linksOf(own).count(a->elementId()));

  // A host model of its own file by name: in the index under that model,
  // and a circular attachment since that model holds it.
  a->setHostModelName(model->getName());
  EXPECT_EQ(model->getName(), a->getHostModelName());
  EXPECT_EQ(own, a->getSelfReferencedModel());
  EXPECT_TRUE(a->isSelfReference());
  EXPECT_EQ(1u, db->referenceLinks().linksOf(own).count(a->elementId()));

  // Another model of the host: the index follows the name.
  OdDgModelPtr plan = addModel("Plan");
  a->setHostModelName(OdString("Plan"));
  EXPECT_EQ(plan->elementId(), a->getSelfReferencedModel());
  EXPECT_FALSE(a->isSelfReference());
  EXPECT_EQ(0u, db->referenceLinks().linksOf(own).count(a->elementId()));
  EXPECT_EQ(1u, db->referenceLinks().linksOf(plan->elementId()).count(a->elementId()));

  // A host model name the host does not have leaves the other file.
  a->setHostModelName(OdString("Nowhere"));
  EXPECT_TRUE(a->getSelfReferencedModel().isNull());
  EXPECT_FALSE(db->referenceLinks().hasReferenceLinks());
}

TEST_F(AttachmentOperations, ColourSettersChangeTheLinkagesOnlyWhenTheValueDiffers)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  addDoubles(*a, 4, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  const std::vector<std::vector<double>> start = doubleArrays(*a);

  // The defaults again: nothing changes.
  EXPECT_FALSE(a->setValueAdjustment(100.0));
  EXPECT_FALSE(a->setSaturationAdjustment(100.0 + 1e-12));
  EXPECT_FALSE(a->setTransparency(0x020000FF));
  EXPECT_FALSE(a->setAbsoluteColorAdjustment(0));
  EXPECT_FALSE(a->setHueReplacement(false));
  EXPECT_FALSE(a->setColorAdjustmentFlag3(false));
  EXPECT_EQ(start, doubleArrays(*a));

  // A value: array 9 after the kept array 4; the same value again is no
  // change.
  EXPECT_TRUE(a->setValueAdjustment(80.0));
  EXPECT_EQ(80.0, a->getValueAdjustment());
  EXPECT_EQ((std::vector<std::vector<double>>{start[0], {9, 20, 0}}), doubleArrays(*a));
  EXPECT_FALSE(a->setValueAdjustment(80.0));

  // Transparency by alpha 127: array 14 with 1 - 127/255.
  EXPECT_TRUE(a->setTransparency(0x0200007F));
  EXPECT_EQ(0x0200007Fu, a->getTransparency());

  // The hue: the first setting always counts and switches replacement on;
  // then array 11 replaces array 9.
  EXPECT_TRUE(a->setHue(0.0));
  EXPECT_TRUE(a->getHueReplacement());
  EXPECT_FALSE(a->setHue(0.0));
  EXPECT_TRUE(a->setHue(240.0));
  EXPECT_EQ(240.0, a->getHue());
  const std::vector<std::vector<double>> withHue = doubleArrays(*a);
  ASSERT_EQ(3u, withHue.size());
  EXPECT_EQ(start[0], withHue[0]);
  EXPECT_EQ(14.0, withHue[1][0]);
  EXPECT_NEAR(1.0 - 127.0 / 255.0, withHue[1][1], 1e-12);
  EXPECT_EQ((std::vector<double>{11, 20, 0, 240, 2}), withHue[2]);

  // The third switch is written as bit 2 but no reading sets it.
  EXPECT_TRUE(a->setHueReplacement(false));
  EXPECT_TRUE(a->setColorAdjustmentFlag3(true));
  EXPECT_TRUE(a->getColorAdjustmentFlag3());
  EXPECT_EQ(4.0, doubleArrays(*a).back().back());
  EXPECT_TRUE(a->setAbsoluteColorAdjustment(7));
  EXPECT_TRUE(a->getAbsoluteColorAdjustment());
  EXPECT_EQ(5.0, doubleArrays(*a).back().back());
  OdDgReferenceAttachment::ColorAdjustment read = OdDgReferenceAttachment(*a).getColorAdjustment();
  EXPECT_FALSE(read.flag3);
  EXPECT_TRUE(read.absolute);
  EXPECT_FALSE(read.hueOn);

  // Every setter needs write access.
  a->setOpenMode(kDgForRead);
  EXPECT_NE(eOk, dbtest::codeOf([&] { a->setValueAdjustment(50.0); }));
  EXPECT_NE(eOk, dbtest::codeOf([&] { a->setHue(10.0); }));
}

TEST_F(AttachmentOperations, UnitsScaleTheLengthsOfTheRecordButNotItsScaleOrReferenceOrigin)
{
  OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
  OdDgReferenceFields f;
  f.masterOrigin = OdGePoint3d(10, 20, 30);
  f.referenceOrigin = OdGePoint3d(1, 2, 3);
  f.scale = 4.0;
  f.frontClipDepth = 5.0;
  f.backClipDepth = -6.0;
  f.clipPoints = {OdGePoint2d(1, 2), OdGePoint2d(1e201, 0), OdGePoint2d(-3, 4)};
  OdDgElementPtr made = odDgNewReferenceAttachment(f);
  a->copyRecordFrom(*made);
  ASSERT_EQ(eOk, model->setWorkingUnitKind(3));
  a->moveToModel(model->elementId());
  const double k = model->convertUORsToWorkingUnits(1.0);
  ASSERT_NE(1.0, k);
  EXPECT_TRUE(nearPoint(OdGePoint3d(10 * k, 20 * k, 30 * k), a->getMasterOrigin()));
  EXPECT_TRUE(nearPoint(OdGePoint3d(1, 2, 3), a->getReferenceOrigin()));
  EXPECT_EQ(4.0, a->getScale());
  const OdDgReferenceAttachment ref(*a);
  EXPECT_NEAR(5.0 * k, ref.getFrontClipDepth(), 1e-12);
  EXPECT_NEAR(-6.0 * k, ref.getBackClipDepth(), 1e-12);
  EXPECT_NEAR(1.0 * k, ref.getClipPoint(0).x, 1e-12);
  EXPECT_NEAR(2.0 * k, ref.getClipPoint(0).y, 1e-12);
  EXPECT_EQ(1e201, ref.getClipPoint(1).x);  // the separator stays
  EXPECT_NEAR(-3.0 * k, ref.getClipPoint(2).x, 1e-12);
}

TEST_F(AttachmentOperations, ATransformMovesThePlacementAndTheClipCoversWhatItCovered)
{
  const OdGeMatrix3d xform = OdGeMatrix3d::translation(OdGeVector3d(5, 5, 1)) *
                             OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0);
  const std::vector<OdGePoint2d> square = {OdGePoint2d(0, 0), OdGePoint2d(2, 0), OdGePoint2d(2, 2),
                                           OdGePoint2d(1e201, 0), OdGePoint2d(1, 1)};
  for (bool storedRotation : {false, true})
  {
    SCOPED_TRACE(storedRotation ? "stored clip rotation" : "clip frame of the transformation");
    OdDgReferenceAttachmentHeaderPtr a = attach();
    a->setMasterOrigin(OdGePoint3d(10, 0, 0));
    ASSERT_EQ(eOk, a->setClipPointsCount(static_cast<OdUInt32>(square.size())));
    for (OdUInt32 i = 0; i < square.size(); ++i)
      a->setClipPoint(i, square[i]);
    OdDgReferenceFields f = OdDgReferenceAttachment(*a).fields();
    f.frontClipDepth = 3.0;
    f.backClipDepth = -1.0;
    ASSERT_EQ(eOk, odDgReferenceSetFields(*a, f));
    const OdGeMatrix3d identity;
    if (storedRotation)
      addDoubles(*a, 4, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const OdGeMatrix3d* rotation = storedRotation ? &identity : nullptr;
    std::vector<OdGePoint3d> before;
    for (const OdGePoint2d& p : square)
      before.push_back(clipPointInHost(*a, rotation, p.x, p.y).transformBy(xform));
    const OdGePoint3d front = clipPointInHost(*a, rotation, 0, 0, 3.0).transformBy(xform);

    ASSERT_EQ(eOk, a->transformBy(xform));
    EXPECT_TRUE(nearPoint(OdGePoint3d(5, 25, 1), a->getMasterOrigin()));
    OdGeMatrix3d linear = xform;
    linear.setTranslation(OdGeVector3d::kIdentity);
    EXPECT_TRUE(a->getTransformation().isEqualTo(linear));
    EXPECT_EQ(0.0, a->getScale());
    EXPECT_TRUE(a->isGraphicsChanged());
    const OdDgReferenceAttachment ref(*a);
    for (std::size_t i = 0; i < square.size(); ++i)
    {
      const OdGePoint2d p = ref.getClipPoint(i);
      if (square[i].x > 1e200)
        EXPECT_EQ(square[i].x, p.x);
      else
        EXPECT_TRUE(nearPoint(before[i], clipPointInHost(*a, rotation, p.x, p.y))) << i;
    }
    // The front depth lands at the same host height above the clip plane.
    EXPECT_NEAR(front.z, clipPointInHost(*a, rotation, 0, 0, ref.getFrontClipDepth()).z, 1e-9);
    EXPECT_NEAR(storedRotation ? 6.0 : 3.0, ref.getFrontClipDepth(), 1e-9);
    EXPECT_NEAR(storedRotation ? -2.0 : -1.0, ref.getBackClipDepth(), 1e-9);
  }
}

TEST_F(AttachmentOperations, ACopyMapsTheLinkedElementsHandleAndKeepsAnUnmappedOne)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  model->addElement(line.get());
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::createObject();
  model->addElement(copy.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(db.get());
  mapping->assign(OdDgIdPair(line->elementId(), copy->elementId(), true));

  for (OdUInt64 linked : {line->elementId().getHandle(), OdUInt64(0x7777), OdUInt64(0)})
  {
    OdDgReferenceFields f = OdDgReferenceAttachment(*a).fields();
    f.linkedElementHandle = linked;
    ASSERT_EQ(eOk, odDgReferenceSetFields(*a, f));
    a->translateReferences(*mapping);
    const OdUInt64 expected = linked == line->elementId().getHandle() ? copy->elementId().getHandle() : linked;
    EXPECT_EQ(expected, OdDgReferenceAttachment(*a).fields().linkedElementHandle) << linked;
  }
}

TEST_F(AttachmentOperations, LineStyleFactorFollowsTheModeAndAScaleOfZeroCountsAsOne)
{
  // An attachment of the host's own model, so that its model is found.
  OdDgReferenceAttachmentHeaderPtr a = attach("");
  model->setLineStyleScale(2.0);
  OdSmartPtr<OdGiContextForDgDatabase> context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  context->setDatabase(db.get(), false);
  context->setCommonLineStyleScale(4.0);
  struct Case
  {
    OdUInt32 mode;
    bool byScale;
    double scale;
    double factor;
    bool applied;
  };
  const Case cases[] = {
      {0, false, 0.0, 1.0, false}, {1, false, 0.0, 0.25, true}, {2, false, 0.0, 2.0, false},
      {3, false, 0.0, 0.5, true},  {2, true, 4.0, 0.5, false},  {3, true, 0.5, 1.0, true},
      // Divided by a scale of 0: as by 1, never infinite.
      {2, true, 0.0, 2.0, false},
  };
  for (const Case& c : cases)
  {
    OdDgReferenceFields f = OdDgReferenceAttachment(*a).fields();
    f.flags2 = (c.mode << 30) | (c.byScale ? 8u : 0u) | 2u;
    f.scale = c.scale;
    ASSERT_EQ(eOk, odDgReferenceSetFields(*a, f));
    bool applied = !c.applied;
    EXPECT_DOUBLE_EQ(c.factor, a->getLineStyleScale(context.get(), applied)) << c.mode << " " << c.scale;
    EXPECT_EQ(c.applied, applied) << c.mode;
  }
  bool applied = true;
  EXPECT_EQ(1.0, a->getLineStyleScale(nullptr, applied));
  EXPECT_FALSE(applied);

  // Without a referenced model: 1, divided by the scale with bit 3.
  OdDgReferenceAttachmentHeaderPtr absent = attach("absent.dgn");
  OdDgReferenceFields f = OdDgReferenceAttachment(*absent).fields();
  f.flags2 = (2u << 30) | 8u;
  f.scale = 4.0;
  ASSERT_EQ(eOk, odDgReferenceSetFields(*absent, f));
  EXPECT_EQ(0.25, absent->getLineStyleScale(context.get(), applied));
  f.scale = 0.0;
  ASSERT_EQ(eOk, odDgReferenceSetFields(*absent, f));
  EXPECT_EQ(1.0, absent->getLineStyleScale(context.get(), applied));
}

TEST_F(AttachmentOperations, TheNestedLookupAnswersTheShownModelOfADisplayedAttachmentThatIsNoCycle)
{
  OdDgModelPtr plan = addModel("Plan");
  OdDgReferenceAttachmentHeaderPtr a = attach();
  a->setHostModelName(OdString("Plan"));
  OdDgReferenceFields f = OdDgReferenceAttachment(*a).fields();
  f.nestDepth = 3;
  ASSERT_EQ(eOk, odDgReferenceSetFields(*a, f));
  // Not displayed: nothing.
  EXPECT_TRUE(a->findNestedReferencedModel().isNull());
  a->setAttachmentFlagB(true);
  EXPECT_EQ(plan->elementId(), a->findNestedReferencedModel());

  // Plan shows the model that holds the first attachment: the walk comes
  // back to the first attachment's step, a loop, and nothing is shown
  // through it.
  OdDgReferenceAttachmentHeaderPtr back = OdDgReferenceAttachmentHeader::createObject();
  back->setFileName(OdString("other.dgn"));
  back->setHostModelName(model->getName());
  back->setAttachmentFlagB(true);
  plan->addElement(back.get());
  EXPECT_TRUE(a->findNestedReferencedModel().isNull());
  // Not displayed, the way back is not followed, and the lookup succeeds.
  back->setAttachmentFlagB(false);
  EXPECT_EQ(plan->elementId(), a->findNestedReferencedModel());
  back->setAttachmentFlagB(true);

  // A circular attachment, or one of a file that is not there: nothing.
  a->setHostModelName(model->getName());
  EXPECT_TRUE(a->isSelfReference());
  EXPECT_TRUE(a->findNestedReferencedModel().isNull());
  a->setHostModelName(OdString());
  EXPECT_TRUE(a->findNestedReferencedModel().isNull());
}

TEST_F(AttachmentOperations, ExtentsOfADrawableInTheAttachmentsDatabase)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  const Segment segment(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 6, 3));
  OdGeExtents3d box;
  ASSERT_EQ(eOk, a->computeExtents(&segment, OdDgElementId(), box));
  EXPECT_TRUE(nearPoint(OdGePoint3d(1, 2, 3), box.minPoint()));
  EXPECT_TRUE(nearPoint(OdGePoint3d(4, 6, 3), box.maxPoint()));
  // A view id that names no view; a drawable that draws nothing.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  model->addElement(line.get());
  EXPECT_EQ(eNotThatKindOfClass, a->computeExtents(&segment, line->elementId(), box));
  const Segment nothing(OdGePoint3d(), OdGePoint3d(), false);
  EXPECT_EQ(eInvalidExtents, a->computeExtents(&nothing, OdDgElementId(), box));
  EXPECT_EQ(eNullObjectPointer, a->computeExtents(nullptr, OdDgElementId(), box));
  OdDgReferenceAttachmentHeaderPtr loose = OdDgReferenceAttachmentHeader::createObject();
  EXPECT_EQ(eNoDatabase, loose->computeExtents(&segment, OdDgElementId(), box));
}

TEST_F(AttachmentOperations, NamesAndClipPointsTakeOnlyTheBytesTheRecordHolds)
{
  // A file name whose byte count claims far more than the linkage holds:
  // the text is what is there.
  OdDgReferenceAttachmentHeaderPtr a = attach("");
  a->removeLinkages(0x56D2);
  std::vector<OdUInt8> data(8 + 6, 0);
  const OdUInt32 key = kDgRefFileName, claimed = 0x7FFFFFFF;
  std::memcpy(data.data(), &key, 4);
  std::memcpy(data.data() + 4, &claimed, 4);
  std::memcpy(data.data() + 8, "ab.dgn", 6);
  ASSERT_EQ(eOk, a->addRawLinkage(0x56D2, data.data(), data.size()));
  EXPECT_EQ(OdString("ab.dgn"), a->getFileName());

  // A clip count past the record's end: the fixed part is refused whole,
  // and the attachment answers the defaults of a new one.
  OdDgReferenceFields f;
  f.clipPoints = {OdGePoint2d(1, 1), OdGePoint2d(2, 2)};
  OdDgElementPtr made = odDgNewReferenceAttachment(f);
  std::vector<OdUInt8> record(made->recordBytes().begin(), made->recordBytes().end());
  const std::size_t countAt = OdDgReferenceFields::kFieldsAt + OdDgReferenceFields::kFixedSize - 2;
  for (OdUInt16 count : {OdUInt16(3), OdUInt16(0xFFFF)})
  {
    std::vector<OdUInt8> cut = record;
    std::memcpy(cut.data() + countAt, &count, 2);
    OdDgElementPtr e = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
    OdDgRecordKey k;
    k.read(cut.data(), cut.size(), 0);
    e->readRecord(k, cut.data(), static_cast<OdUInt32>(cut.size()));
    const OdDgReferenceAttachment ref(*e);
    EXPECT_FALSE(ref.isValid()) << count;
    EXPECT_EQ(0u, ref.getClipPointCount()) << count;
    EXPECT_EQ(0u, OdDgReferenceAttachmentHeaderPtr(OdDgReferenceAttachmentHeader::cast(e.get()))->getClipPointsCount());
  }
}

TEST_F(AttachmentOperations, ACopyIntoAnotherFileLinksTheCopyOfItsLinkedElement)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  model->addElement(line.get());
  OdDgReferenceFields f = OdDgReferenceAttachment(*a).fields();
  f.linkedElementHandle = line->elementId().getHandle();
  ASSERT_EQ(eOk, odDgReferenceSetFields(*a, f));
  // What a copy takes along: the linked element (no level table is kept
  // for this attachment yet).
  std::vector<OdDgElementId> along;
  a->collectReferences([&](const OdDgElementId& id) { along.push_back(id); });
  EXPECT_EQ(std::vector<OdDgElementId>{line->elementId()}, along);
  // Filler first, so that the copies' handles differ from the sources'.
  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  for (int i = 0; i < 5; ++i)
    into->modelAt(0)->addElement(OdDgLine3d::createObject().get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  into->wblockCloneObjects(db.get(), {a->elementId(), line->elementId()}, into->modelAt(0)->elementId(),
                           mapping.get());
  OdDgIdPair attachmentPair(a->elementId()), linePair(line->elementId());
  ASSERT_TRUE(mapping->lookup(attachmentPair));
  ASSERT_TRUE(mapping->lookup(linePair));
  ASSERT_NE(line->elementId().getHandle(), linePair.value.getHandle());
  OdDgElementPtr copy = attachmentPair.value.openObject();
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(linePair.value.getHandle(), OdDgReferenceAttachment(*copy).fields().linkedElementHandle);
  // The source keeps its own link.
  EXPECT_EQ(line->elementId().getHandle(), OdDgReferenceAttachment(*a).fields().linkedElementHandle);
}

TEST_F(AttachmentOperations, ACircularAttachmentShowsTheModelThatHoldsIt)
{
  OdDgModelPtr plan = addModel("Plan");
  const OdString own = model->getName();
  struct Case
  {
    const char* file;
    const char* full;
    const char* modelName;
    const char* hostModel;
    bool circular;
  };
  const std::string self = db->getFilename().toUtf8();
  const Case cases[] = {
      {"", "", "", "", true},                      // the default model is the one that holds it
      {"", "", "Plan", "", false},                 // another model of the file
      {"", "", nullptr, "", true},                 // its own model by name
      {"", "", "", "Plan", false},                 // a host model by key 36 wins
      {"other.dgn", "", "", nullptr, true},        // key 36 names the holder
      {"other.dgn", "", nullptr, "Nowhere", false},  // no such host model: another file
      {"other.dgn", "", "", "", false},
      {"D:\\elsewhere\\other.dgn", "", "", "", false},
  };
  for (const Case& c : cases)
  {
    OdDgReferenceAttachmentHeaderPtr a = attach(c.file);
    a->setFullFileName(OdString(c.full));
    a->setModelName(c.modelName ? OdString(c.modelName) : own);
    a->setHostModelName(c.hostModel ? OdString(c.hostModel) : own);
    EXPECT_EQ(c.circular, a->isSelfReference())
        << c.file << " model " << (c.modelName ? c.modelName : "(own)") << " host " << (c.hostModel ? c.hostModel : "(own)");
    EXPECT_EQ(c.circular, odDgReferenceIsCircular(*a));
  }
  // Outside a database, or of no model: never.
  OdDgReferenceAttachmentHeaderPtr loose = OdDgReferenceAttachmentHeader::createObject();
  EXPECT_FALSE(loose->isSelfReference());
}

TEST_F(AttachmentOperations, TheClipElementIsTheFirstHandleOfTheFirstElementDependency)
{
  OdDgReferenceAttachmentHeaderPtr a = attach();
  EXPECT_EQ(0u, a->getClipElementHandle());
  EXPECT_FALSE(a->hasClipElement());
  EXPECT_TRUE(a->isIndependentAfterLoad());
  for (const std::vector<OdUInt64>& handles : {std::vector<OdUInt64>{0x51, 0x52}, std::vector<OdUInt64>{0x60}})
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
    for (OdUInt64 h : handles)
      dependency->append(h);
    OdDgLinkageBytes data;
    dependency->getData(data);
    ASSERT_EQ(eOk, a->addRawLinkage(0x56D0, data.data(), data.size()));
  }
  // The second linkage is never looked at.
  EXPECT_EQ(0x51u, a->getClipElementHandle());
  EXPECT_TRUE(a->hasClipElement());
  EXPECT_FALSE(a->isIndependentAfterLoad());
}
