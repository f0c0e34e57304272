#include <gtest/gtest.h>

#include <set>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElementCopy.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "cells/DgAnnotationCells.h"
#include "cells/DgCellHeaderElements.h"
#include "levels/DgColorBookEntry.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"

using namespace dgel;

namespace
{
OdDgElementPtr loadRecord(OdRxClass* cls, const std::vector<OdUInt8>& r)
{
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class DgCopy : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DgCopy, CopyTakesRecordAndXAttributesAndKeepsTheTargetsIdentity)
{
  std::vector<OdUInt8> r = graphicRecord(3, 128, 108, 0x51);
  putU32(r, 56, 9);
  putU16(r, 108, 0x1003);
  putU16(r, 110, 0x56D4);
  putU16(r, 116, 0x1005);
  putU16(r, 118, 0x56D2);
  OdDgElementPtr source = loadRecord(OdDgLine2d::desc(), r);
  source->addXAttribute(0x56FF0000, 0, OdDgByteArray{7, 7});
  OdDgElementPtr target = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 108, 108, 0x77));
  target->addXAttribute(0x57180000, 0, OdDgByteArray{1});
  target->addXAttribute(0x57180000, 0, OdDgByteArray{2});

  odDgCopyElement(*target, source.get());
  EXPECT_EQ(target->getColorIndex(), 9u);
  EXPECT_EQ(target->linkages().size(), 2u);
  EXPECT_EQ(target->displayHeader().handle, 0x77u);
  // Added to: the target keeps its own X-attributes beside the source's.
  ASSERT_EQ(target->getXAttributes(0x57180000).size(), 2u);
  EXPECT_EQ(target->getXAttributes(0x57180000)[1].data, OdDgByteArray{2});
  ASSERT_EQ(target->getXAttributes(0x56FF0000).size(), 1u);
  EXPECT_EQ(target->getXAttributes(0x56FF0000)[0].data, (OdDgByteArray{7, 7}));
  OdDgRawXAttributeSet set;
  ASSERT_TRUE(set.parse(target->xAttributeSet().data(), target->xAttributeSet().size()));
  EXPECT_EQ(set.ownerHandle(), 0x77u);
  OdDgByteArray out;
  target->writeRecord(out);
  ASSERT_EQ(out.size(), r.size());
  EXPECT_EQ(getI64(out, 20), 0x77);
  EXPECT_TRUE(std::equal(out.begin() + 28, out.end(), r.begin() + 28));
  EXPECT_TRUE(target->isModified());
}

// A source entry whose id the target already gives the same handler comes
// in under the handler's next id; the target's entry stays as it was.
TEST_F(DgCopy, CopiedXAttributesNeverTakeTheIdOfOneTheTargetHolds)
{
  OdDgElementPtr source = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 108, 108, 0x51));
  const OdUInt32 sourceId = source->addXAttribute(0x56FF0000, 0, OdDgByteArray{7});
  OdDgElementPtr target = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 108, 108, 0x77));
  ASSERT_EQ(target->addXAttribute(0x56FF0000, 0, OdDgByteArray{1}), sourceId);

  odDgCopyElement(*target, source.get());
  const std::vector<OdDgXAttributeEntry> found = target->getXAttributes(0x56FF0000);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].xAttributeId, sourceId);
  EXPECT_EQ(found[0].data, OdDgByteArray{1});
  EXPECT_NE(found[1].xAttributeId, sourceId);
  EXPECT_EQ(found[1].data, OdDgByteArray{7});
  // The source is left as it was.
  ASSERT_EQ(source->getXAttributes(0x56FF0000).size(), 1u);
}

TEST_F(DgCopy, RefusedCopiesChangeNothing)
{
  OdDgElementPtr line = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 108, 108, 1));
  OdDgElementPtr line3 = loadRecord(OdDgLine3d::desc(), graphicRecord(3, 108, 108, 2));
  OdDgElementPtr cell = loadRecord(OdDgCellHeader2d::desc(), graphicRecord(2, 112, 112, 3));
  OdDgElementPtr anno = loadRecord(OdDgAnnotationCellHeader2d::desc(), graphicRecord(2, 112, 112, 4));
  const OdDgByteArray before = line->recordBytes();
  struct Case
  {
    const char* name;
    const OdRxObject* source;
    OdResult code;
  } cases[] = {
      {"no source", nullptr, eNullObjectPointer},
      {"another class", line3.get(), eWrongObjectType},
      {"a derived class", anno.get(), eWrongObjectType},
      {"not an element", OdDgLine2d::desc(), eNotThatKindOfClass},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codeOf([&] { odDgCopyElement(*line, c.source); }), c.code);
    EXPECT_EQ(line->recordBytes(), before);
  }
  EXPECT_EQ(codeOf([&] { odDgCopyElement(*cell, anno.get()); }), eWrongObjectType);
}

TEST_F(DgCopy, CloningAFileIntoASecondDatabaseMapsEveryElement)
{
  int files = 0;
  for (const char* name : {"/mspython/tags.dgn", "/mspython/problem_dims.dgn"})
  {
    const std::string path = v8Folder() + name;
    if (!fileExists(path))
      continue;
    ++files;
    SCOPED_TRACE(path);
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr src = services->createDatabase();
    src->readFile(OdString(path));
    OdDgDatabasePtr dst = services->createDatabase();
    OdDgCloneIdMap map(dst.get());
    std::vector<OdDgElementPtr> sources;
    src->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.get() && !dynamic_cast<OdDgModel*>(e.get()))
        sources.push_back(e);
    });
    for (const OdDgElementPtr& e : sources)
      odDgWblockClone(*e, map);
    // Cloning again through the same map makes nothing.
    EXPECT_TRUE(odDgWblockClone(*sources.front(), map).isNull());
    ASSERT_EQ(map.size(), sources.size());
    for (const OdDgElementPtr& e : sources)
    {
      const OdDgElementId cloneId = map.lookup(e->elementId());
      ASSERT_FALSE(cloneId.isNull()) << std::hex << e->elementId().getHandle();
      EXPECT_EQ(cloneId.database(), dst.get());
      EXPECT_EQ(cloneId.getHandle(), e->elementId().getHandle());
      OdDgElementPtr c = cloneId.openObject();
      ASSERT_TRUE(c.get());
      EXPECT_EQ(c->isA(), e->isA());
      EXPECT_EQ(c->linkages().size(), e->linkages().size());
      EXPECT_EQ(c->getAllXAttributes().size(), e->getAllXAttributes().size());
      EXPECT_EQ(c->displayHeader().handle, cloneId.getHandle());
      ASSERT_EQ(c->childIds().size(), e->childIds().size());
      for (std::size_t i = 0; i < c->childIds().size(); ++i)
      {
        EXPECT_EQ(c->childIds()[i], map.lookup(e->childIds()[i]));
        EXPECT_EQ(c->childIds()[i].database(), dst.get());
      }
      // Owners point into the destination or nowhere.
      EXPECT_TRUE(c->ownerId().isNull() || c->ownerId().database() == dst.get());
      EXPECT_EQ(c->ownerId(), map.lookup(e->ownerId()));
    }
  }
  if (!files)
    GTEST_SKIP() << "tags.dgn and problem_dims.dgn are absent";
}

TEST_F(DgCopy, LinkagesOfNewElementsAndLinkagesAddedSinceReadingAreCopied)
{
  struct Case
  {
    const char* what;
    std::function<OdDgElementPtr()> make;
  };
  const std::vector<Case> cases = {
    {"new element", [] { return OdDgElement::cast(OdDgLine2d::desc()->create().get()); }},
    {"read element", [] { return loadRecord(OdDgLine2d::desc(), graphicRecord(3, 108, 108, 0x200)); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr source = c.make();
    const OdUInt8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(source->addRawLinkage(0x56D0, data, sizeof data), eOk);
    source->setStringLinkageText(4, OdString("text"));
    // Written and read back.
    OdDgByteArray record;
    source->writeRecord(record);
    OdDgElementPtr reread = loadRecord(OdDgLine2d::desc(), record);
    EXPECT_EQ(reread->linkages().size(), 2u);
    EXPECT_EQ(reread->getStringLinkageText(4), OdString("text"));
    // Copied into another element.
    OdDgElementPtr target = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    odDgCopyElement(*target, source.get());
    EXPECT_EQ(target->linkages().size(), 2u);
    EXPECT_EQ(target->getStringLinkageText(4), OdString("text"));
  }
}

TEST_F(DgCopy, ClonesCarryTheCloneMarkAndAMoveHandsTheElementItselfOver)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source = services->createDatabase();
  OdDgDatabasePtr target = services->createDatabase();
  OdDgElementPtr line = loadRecord(OdDgLine2d::desc(), graphicRecord(3, 108, 108, 0x600));
  const OdDgElementId lineId = source->addElement(line.get(), 0x600);

  OdDgCloneIdMap map(target.get());
  OdDgElementPtr clone = odDgWblockClone(*line, map);
  ASSERT_TRUE(clone.get());
  EXPECT_TRUE(clone->recordFlags() & OdDgRecordFlags::kCloneMark);
  EXPECT_FALSE(line->recordFlags() & OdDgRecordFlags::kCloneMark);
  EXPECT_EQ(clone->database(), target.get());
  // Cloned once per map.
  EXPECT_FALSE(odDgWblockClone(*line, map).get());

  const std::size_t before = target->getElementId(0x600).isNull() ? 0 : 1;
  OdDgCloneIdMap move(target.get(), OdDgCloneIdMap::kMove);
  line->setOpenMode(kDgForRead);
  OdDgElementPtr moved = odDgWblockClone(*line, move);
  EXPECT_EQ(moved.get(), line.get());
  EXPECT_EQ(moved->openMode(), kDgForWrite);
  EXPECT_EQ(move.size(), 0u);
  EXPECT_EQ(moved->elementId(), lineId);
  EXPECT_EQ(target->getElementId(0x600).isNull() ? 0u : 1u, before);
}

TEST_F(DgCopy, RasterFrameClonesKeepTheirAttachmentOnlyWhereItExists)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source = services->createDatabase();
  OdDgDatabasePtr target = services->createDatabase();
  OdDgElementPtr attachment = OdDgElement::cast(OdDgRasterAttachmentHeader::desc()->create().get());
  const OdDgElementId attachmentId = source->addElement(attachment.get(), 0x700);
  OdDgElementPtr frameElement = loadRecord(OdDgRasterFrame::desc(), graphicRecord(94, 108, 108, 0x701));
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::cast(frameElement.get());
  ASSERT_TRUE(frame.get());
  source->addElement(frame.get(), 0x701);
  EXPECT_FALSE(frame->isRasterReferenceFound());
  frame->setRasterReferenceId(attachmentId);
  EXPECT_TRUE(frame->isRasterReferenceFound());

  // Within its database the clone refers to the same attachment.
  OdDgCloneIdMap same(source.get());
  OdSmartPtr<OdDgRasterFrame> inPlace = OdDgRasterFrame::cast(odDgWblockClone(*frame, same).get());
  ASSERT_TRUE(inPlace.get());
  EXPECT_EQ(inPlace->getRasterReferenceId(), attachmentId);
  EXPECT_TRUE(inPlace->isRasterReferenceFound());

  // Into another database: nothing while the attachment is not there ...
  OdDgCloneIdMap first(target.get());
  OdSmartPtr<OdDgRasterFrame> early = OdDgRasterFrame::cast(odDgWblockClone(*frame, first).get());
  ASSERT_TRUE(early.get());
  EXPECT_TRUE(early->getRasterReferenceId().isNull());
  EXPECT_FALSE(early->isRasterReferenceFound());

  // ... and the attachment's clone once it was cloned first.
  OdDgDatabasePtr third = services->createDatabase();
  OdDgCloneIdMap second(third.get());
  OdDgElementPtr attachmentClone = odDgWblockClone(*attachment, second);
  ASSERT_TRUE(attachmentClone.get());
  // The attachment's linkage names the frame: its clone took the frame
  // along, and the frame is not cloned a second time.
  const OdDgElementId lateId = second.lookup(frame->elementId());
  ASSERT_FALSE(lateId.isNull());
  EXPECT_TRUE(odDgWblockClone(*frame, second).isNull());
  OdDgElementPtr lateElement = lateId.openObject();
  OdSmartPtr<OdDgRasterFrame> late = OdDgRasterFrame::cast(lateElement.get());
  ASSERT_TRUE(late.get());
  EXPECT_EQ(late->getRasterReferenceId(), attachmentClone->elementId());
  EXPECT_EQ(late->getRasterReferenceId().database(), third.get());
}

// Live data beside the stored X-attributes (a colour book's changed
// entries, a dimension's template) travels with copies and clones.
TEST_F(DgCopy, CopiesAndClonesCarryLiveDataWrittenBackFirst)
{
  OdDgColorBookEntry green;
  green.name = OdString("green");
  green.color = 0x00FF00;
  OdSmartPtr<OdDgColorBook> book = OdDgColorBook::createObject();
  book->addEntry(green);
  ASSERT_TRUE(book->getXAttributes(OdDgColorBook::kEntriesHandlerId).empty());

  OdSmartPtr<OdDgColorBook> copy = OdDgColorBook::createObject();
  odDgCopyElement(*copy, book.get());
  ASSERT_EQ(copy->getEntryCount(), 1u);
  EXPECT_EQ(copy->getEntry(0), green);

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source = services->createDatabase();
  OdDgDatabasePtr target = services->createDatabase();
  OdSmartPtr<OdDgColorBook> stored = OdDgColorBook::createObject();
  source->addElement(stored.get(), 0x700);
  stored->addEntry(green);
  OdDgCloneIdMap map(target.get());
  OdSmartPtr<OdDgColorBook> clone = OdDgColorBook::cast(odDgWblockClone(*stored, map).get());
  ASSERT_TRUE(clone.get());
  EXPECT_EQ(stored->getXAttributes(OdDgColorBook::kEntriesHandlerId).size(), 1u);
  EXPECT_EQ(clone->getXAttributes(OdDgColorBook::kEntriesHandlerId).size(), 1u);
  ASSERT_EQ(clone->getEntryCount(), 1u);
  EXPECT_EQ(clone->getEntry(0), green);
}

// The object copy of every element copies its stored content: through the
// kit's object interface it is the element's copy, with its refusals, and
// an element outside any database takes the source's database.
TEST_F(DgCopy, TheObjectCopyOfAnElementCopiesItsContent)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgModel> model = db->getDefaultModelId().openObject();
  ASSERT_TRUE(model.get());

  OdSmartPtr<OdDgLine3d> source = OdDgLine3d::createObject();
  source->setStartPoint(OdGePoint3d(1, 2, 3));
  source->setEndPoint(OdGePoint3d(4, 5, 6));
  source->setColorIndex(5, false);
  model->addElement(source.get());

  OdSmartPtr<OdDgLine3d> loose = OdDgLine3d::createObject();
  OdRxObject* asObject = loose.get();
  asObject->copyFrom(source.get());
  EXPECT_TRUE(loose->getStartPoint().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(loose->getEndPoint().isEqualTo(OdGePoint3d(4, 5, 6)));
  EXPECT_EQ(loose->getColorIndex(), 5u);
  EXPECT_TRUE(loose->elementId().isNull());
  EXPECT_EQ(loose->database(), db.get());

  // A resident target keeps its id and owner.
  OdSmartPtr<OdDgLine3d> resident = OdDgLine3d::createObject();
  model->addElement(resident.get());
  const OdDgElementId id = resident->elementId();
  const OdDgElementId owner = resident->ownerId();
  OdSmartPtr<OdDgLine3d> other = OdDgLine3d::createObject();
  other->setEndPoint(OdGePoint3d(7, 0, 0));
  resident->copyFrom(other.get());
  EXPECT_TRUE(resident->getEndPoint().isEqualTo(OdGePoint3d(7, 0, 0)));
  EXPECT_EQ(resident->elementId(), id);
  EXPECT_EQ(resident->ownerId(), owner);
  EXPECT_EQ(resident->getRootModelId(), model->elementId());

  OdDgDatabasePtr second = services->createDatabase();
  second->initialize();
  OdSmartPtr<OdDgModel> secondModel = second->getDefaultModelId().openObject();
  ASSERT_TRUE(secondModel.get());
  OdSmartPtr<OdDgLine3d> foreign = OdDgLine3d::createObject();
  secondModel->addElement(foreign.get());
  OdSmartPtr<OdDgLine2d> flat = OdDgLine2d::createObject();
  const OdGePoint3d end = resident->getEndPoint();
  struct Case
  {
    const char* name;
    const OdRxObject* source;
    OdResult code;
  } cases[] = {
      {"no source", nullptr, eNullObjectPointer},
      {"not an element", OdDgLine3d::desc(), eNotThatKindOfClass},
      {"another class", flat.get(), eWrongObjectType},
      {"another database", foreign.get(), eWrongDatabase},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codeOf([&] { resident->copyFrom(c.source); }), c.code);
    EXPECT_TRUE(resident->getEndPoint().isEqualTo(end));
  }
}

// The record a copy reads comes through the copy filer head and all: the
// head without the source's id (the copy is rehomed to its own), every
// other byte as the source wrote it.
TEST_F(DgCopy, TheCopiedRecordLeavesTheSourcesIdBehind)
{
  std::vector<OdUInt8> r = graphicRecord(3, 128, 108, 0x51);
  putU32(r, 56, 9);
  putU16(r, 108, 0x1003);
  putU16(r, 110, 0x56D4);
  OdDgElementPtr source = loadRecord(OdDgLine2d::desc(), r);
  ASSERT_EQ(source->displayHeader().handle, 0x51u);
  OdDgByteArray written;
  source->writeRecord(written);
  const OdDgByteArray copied = odDgCopyRecordBytes(*source, nullptr);
  ASSERT_EQ(copied.size(), written.size());
  EXPECT_EQ(getI64(copied, 20), 0);
  EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + 20, written.begin()));
  EXPECT_TRUE(std::equal(copied.begin() + 28, copied.end(), written.begin() + 28));
  // The source keeps its own.
  EXPECT_EQ(source->displayHeader().handle, 0x51u);
}
