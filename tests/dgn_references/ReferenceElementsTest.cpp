// The elements beside reference attachments: the order's handle list, the
// override's words and path, and the layout element that stands for an
// attachment.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "record/DgElementRecord.h"
#include "references/DgReferenceAttachment.h"
#include "storage/DgIdMapping.h"
#include "OdError.h"

namespace
{
using dbtest::codeOf;

std::vector<OdUInt64> handlesOf(const OdDgReferenceOrder& order)
{
  std::vector<OdUInt64> out;
  for (OdUInt32 i = 0; i < order.getCount(); ++i)
    out.push_back(order.getHandleAt(i));
  return out;
}

class ReferenceElements : public dbtest::FreshModel
{
};
} // namespace

TEST_F(ReferenceElements, TheOrderInsertsAppendsAndRemovesByIndex)
{
  OdDgReferenceOrderPtr order = OdDgReferenceOrder::createObject();
  EXPECT_EQ(order->getOrderWord(), 0u);
  struct Step
  {
    OdUInt64 handle;
    OdUInt32 index;
    std::vector<OdUInt64> after;
  } steps[] = {
      {0x10, 0, {0x10}},                        // into an empty list: appended
      {0x20, 1, {0x10, 0x20}},                  // at the count: appended
      {0x30, 0, {0x30, 0x10, 0x20}},            // at 0: prepended
      {0x40, 0xFFFFFFFFu, {0x30, 0x10, 0x20, 0x40}},
      {0x50, 2, {0x30, 0x10, 0x50, 0x20, 0x40}},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.handle);
    EXPECT_EQ(order->insertHandle(s.handle, s.index), eOk);
    EXPECT_EQ(handlesOf(*order), s.after);
  }
  EXPECT_EQ(order->getHandleAt(order->getCount()), 0u);
  EXPECT_EQ(order->getHandleAt(0xFFFFFFFFu), 0u);
  order->setHandleAt(1, 0x11);
  order->setHandleAt(5, 0x99);                  // past the end: nothing
  order->removeHandleAt(9);
  EXPECT_EQ(handlesOf(*order), (std::vector<OdUInt64>{0x30, 0x11, 0x50, 0x20, 0x40}));
  order->removeHandleAt(0);
  EXPECT_EQ(handlesOf(*order), (std::vector<OdUInt64>{0x11, 0x50, 0x20, 0x40}));
  order->setOrderWord(7);
  EXPECT_EQ(order->getOrderWord(), 7u);
  // The record holds the word, the count and the handles.
  OdDgByteArray r;
  order->writeRecord(r);
  OdByteReader in(r.data(), r.size());
  EXPECT_EQ(in.u32At(36), 7u);
  EXPECT_EQ(in.u32At(40), 4u);
  EXPECT_EQ(in.u64At(44), 0x11u);
  EXPECT_EQ(in.u64At(44 + 3 * 8), 0x40u);
  // Read again, the list is the same.
  OdDgReferenceOrderPtr again = OdDgReferenceOrder::createObject();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 33);
  again->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  EXPECT_EQ(handlesOf(*again), handlesOf(*order));
  EXPECT_EQ(again->getOrderWord(), 7u);
}

TEST_F(ReferenceElements, OrderChangesNeedWriteAccess)
{
  OdDgReferenceOrderPtr order = OdDgReferenceOrder::createObject();
  db->addElement(order.get(), 0, model->elementId());
  order->insertHandle(1, 0);
  order->setOpenMode(kDgForRead);
  for (const std::function<void()>& f : std::vector<std::function<void()>>{
           [&] { order->insertHandle(2, 0); }, [&] { order->setHandleAt(0, 3); }, [&] { order->removeHandleAt(0); },
           [&] { order->setOrderWord(1); }})
    EXPECT_EQ(codeOf(f), eNotOpenForWrite);
  EXPECT_EQ(handlesOf(*order), (std::vector<OdUInt64>{1}));
}

TEST_F(ReferenceElements, TheOverridesSecondWordsPairValueAndMaskBits)
{
  OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
  for (int bit : {0, 1})
  {
    SCOPED_TRACE(bit);
    EXPECT_FALSE(o->getSecondValueBit(bit));
    EXPECT_FALSE(o->isSecondBitOverridden(bit));
    // Without the mark the value changes, the mask does not.
    o->setSecondValueBit(bit, true, false);
    EXPECT_TRUE(o->getSecondValueBit(bit));
    EXPECT_FALSE(o->isSecondBitOverridden(bit));
    o->setSecondValueBit(bit, false, true);
    EXPECT_FALSE(o->getSecondValueBit(bit));
    EXPECT_TRUE(o->isSecondBitOverridden(bit));
    o->setSecondBitOverridden(bit, false);
    EXPECT_FALSE(o->isSecondBitOverridden(bit));
  }
  o->setSecondValueBit(1, true, true);
  EXPECT_FALSE(o->getSecondValueBit(0));
  EXPECT_EQ(codeOf([&] { o->getSecondValueBit(2); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { o->setSecondBitOverridden(-1, true); }), eInvalidIndex);
  // Stored after the display words: the mask, then the values.
  OdDgByteArray r;
  o->writeRecord(r);
  OdByteReader in(r.data(), r.size());
  const std::size_t displayMask = 36 + 4 + 4 + 8 * 20;
  EXPECT_EQ(in.u32At(displayMask + 8), 2u);
  EXPECT_EQ(in.u32At(displayMask + 12), 2u);
  // The display value without its mark has no mark.
  o->setDisplay(false, false);
  EXPECT_FALSE(o->isDisplayOverridden());
  // Outside a database no level table is kept for it.
  EXPECT_TRUE(o->getLevelTable().isNull());
}

TEST_F(ReferenceElements, TheLayoutDrawsAndErasesTheElementItStandsFor)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(10, 0, 0));
  model->addElement(line.get());

  OdDgReferenceLayoutPtr layout = OdDgReferenceLayout::createObject();
  EXPECT_TRUE(layout->getReferencedId().isNull());
  EXPECT_FALSE(layout->isErased());
  {
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(layout->worldDraw(&draw));
    EXPECT_TRUE(draw.drawn().empty());
  }
  layout->setReferencedId(line->elementId());
  EXPECT_EQ(layout->setAttributes(static_cast<OdGiSubEntityTraits*>(nullptr)), 3u);
  {
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(layout->worldDraw(&draw));
    EXPECT_EQ(draw.count("polyline"), 1u);
  }
  // Erasing the layout erases the element; an erased one is not drawn.
  EXPECT_EQ(layout->eraseReferenced(true), eOk);
  EXPECT_TRUE(line->elementId().isErased());
  EXPECT_TRUE(layout->isErased());
  {
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(layout->worldDraw(&draw));
    EXPECT_TRUE(draw.drawn().empty());
  }
  EXPECT_EQ(layout->eraseReferenced(false), eOk);
  EXPECT_FALSE(line->elementId().isErased());
  EXPECT_FALSE(layout->isErased());
}

TEST_F(ReferenceElements, TheDatabasesLayoutOfAnAttachmentStandsForIt)
{
  OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(a.get());
  OdDgElementPtr layout = db->getReferenceLayout(a->elementId());
  OdDgReferenceLayout* l = dynamic_cast<OdDgReferenceLayout*>(layout.get());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getReferencedId(), a->elementId());
  EXPECT_EQ(l->storedOwnerId(), a->elementId());
}

TEST_F(ReferenceElements, CopiesMapTheHandlesOfTheirOwnFileOnly)
{
  // Two attachments of the source file and their copies in another.
  OdDgDatabasePtr into = services->createDatabase();
  into->initialize();
  OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::createObject();
  OdDgReferenceAttachmentHeaderPtr b = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(a.get());
  model->addElement(b.get());
  // Filler elements first, so that the copies' handles differ from the
  // sources'.
  for (int i = 0; i < 3; ++i)
    into->modelAt(0)->addElement(OdDgLine3d::createObject().get());
  OdDgReferenceAttachmentHeaderPtr a2 = OdDgReferenceAttachmentHeader::createObject();
  OdDgReferenceAttachmentHeaderPtr b2 = OdDgReferenceAttachmentHeader::createObject();
  into->modelAt(0)->addElement(a2.get());
  into->modelAt(0)->addElement(b2.get());
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->setOriginDatabase(db.get());
  mapping->setDestinationDatabase(into.get());
  mapping->assign(OdDgIdPair(a->elementId(), a2->elementId(), true));
  mapping->assign(OdDgIdPair(b->elementId(), b2->elementId(), true));
  const OdUInt64 ha = a->elementId().getHandle(), hb = b->elementId().getHandle();
  const OdUInt64 ha2 = a2->elementId().getHandle(), hb2 = b2->elementId().getHandle();
  ASSERT_NE(ha2, ha);
  ASSERT_NE(hb2, hb);

  // The order maps every handle; an unmapped one stays.
  OdDgReferenceOrderPtr order = OdDgReferenceOrder::createObject();
  for (OdUInt64 h : {ha, hb, OdUInt64(0x7777)})
    order->insertHandle(h, order->getCount());
  order->translateReferences(*mapping);
  EXPECT_EQ(handlesOf(*order), (std::vector<OdUInt64>{ha2, hb2, 0x7777}));

  // The override maps only the first handle of its path: the deeper ones
  // belong to other files.
  OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
  ASSERT_EQ(o->setPath({ha, hb}), eOk);
  o->translateReferences(*mapping);
  std::vector<OdUInt64> path;
  o->getPath(path);
  EXPECT_EQ(path, (std::vector<OdUInt64>{ha2, hb}));
}
