// The reference attachment level-mask group as an element class: what a
// new group carries, the attachment handle between its attach path and its
// setter, and the extended type that marks it when saved.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "linkages/DgLinkageKinds.h"
#include "module/DgModule.h"
#include "record/DgXAttributes.h"
#include "registry/DgExtensionRegistries.h"
#include "linkages/DgValueLinkages.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "storage/DgElementIterator.h"

namespace
{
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

void addPath(OdDgElement& e, const std::vector<OdUInt64>& handles)
{
  OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> l = OdDgReferenceAttachPathLinkageImpl::createObject();
  for (OdUInt64 h : handles)
    l->addId(h);
  ASSERT_EQ(odDgAppendLinkage(e, *l), eOk);
}

std::vector<std::vector<OdUInt64>> paths(const OdDgElement& e)
{
  std::vector<std::vector<OdUInt64>> out;
  for (std::size_t n = 0; n < e.linkages().linkages(0x56F1).size(); ++n)
  {
    OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> l =
        OdDgReferenceAttachPathLinkageImpl::cast(odDgLinkageAt(e, 0x56F1, n).get());
    std::vector<OdUInt64> path;
    for (OdUInt32 i = 0; !l.isNull() && i < l->getCount(); ++i)
      path.push_back(l->getId(i));
    out.push_back(path);
  }
  return out;
}

class LevelMaskGroupClass : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(LevelMaskGroupClass, ANewGroupAndItsExtendedType)
{
  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  EXPECT_EQ(group->getElementType(), 107);
  EXPECT_EQ(group->header().levelOrSubtype, 0u);
  EXPECT_EQ(group->displayHeader().flags & 0x5400u, 0x4400u);
  EXPECT_EQ(group->getGroupValue(), 1u);
  EXPECT_EQ(group->getReferenceAttachHandle(), 0u);
  group->prepareForSave();
  // Handle 0 and no path: no path is written; the extended type marks it.
  EXPECT_TRUE(paths(*group).empty());
  OdUInt32 type = 0;
  ASSERT_TRUE(odDgExtendedElementType(group->xAttributeSet(), type));
  EXPECT_EQ(type, 0x006B0002u);
  // Only one, however often it is saved.
  group->prepareForSave();
  EXPECT_EQ(group->getXAttributes(0x56EC0000).size(), 1u);
  // The record reads back as the group.
  OdDgByteArray record;
  group->writeRecord(record);
  EXPECT_EQ(record.size(), 36u + 4u);
  EXPECT_EQ(record[36], 1);
}

TEST_F(LevelMaskGroupClass, TheHandleIsTheLastOfTheFirstPath)
{
  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  addPath(*group, {10, 20, 30});
  addPath(*group, {50});
  EXPECT_EQ(group->getReferenceAttachHandle(), 30u);

  // A new handle replaces every path by one of that handle alone; saving
  // again leaves it.
  group->setReferenceAttachHandle(40);
  EXPECT_EQ(group->getReferenceAttachHandle(), 40u);
  group->prepareForSave();
  EXPECT_EQ(paths(*group), (std::vector<std::vector<OdUInt64>>{{40}}));
  const OdDgByteArray before = group->recordBytes();
  group->prepareForSave();
  EXPECT_EQ(group->recordBytes(), before);

  // Handle 0 never removes a stored path.
  group->setReferenceAttachHandle(0);
  group->prepareForSave();
  EXPECT_EQ(paths(*group), (std::vector<std::vector<OdUInt64>>{{40}}));
  EXPECT_EQ(group->getReferenceAttachHandle(), 0u);

  OdDgReferenceAttachmentLevelMaskGroupPtr empty = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  addPath(*empty, {});
  EXPECT_EQ(empty->getReferenceAttachHandle(), 0u);
}

// The path is edited through the registered class itself, whichever
// object the factory made: the group reads whatever class it finds.
TEST_F(LevelMaskGroupClass, PathsEditedThroughTheRegisteredClassNameTheAttachment)
{
  OdDgReferenceAttachPathLinkagePtr path = OdDgReferenceAttachPathLinkage::createObject();
  ASSERT_FALSE(path.isNull());
  OdDgLinkageBytes data;
  path->getData(data);
  EXPECT_EQ(data, (OdDgLinkageBytes{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(path->toRawData().size(), 16u);

  for (OdUInt64 id : {7u, 8u, 9u})
    path->addId(id);
  path->removeId(1);
  path->removeId(2);
  path->setId(77, 2);
  ASSERT_EQ(path->getCount(), 2u);
  EXPECT_EQ(path->getId(0), 7u);
  EXPECT_EQ(path->getId(1), 9u);
  EXPECT_EQ(path->getId(2), 0u);

  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  ASSERT_EQ(odDgAppendLinkage(*group, *path), eOk);
  EXPECT_EQ(group->getReferenceAttachHandle(), 9u);

  // The stored linkage reads back as the registered class with its path.
  OdDgReferenceAttachPathLinkagePtr back =
      OdDgReferenceAttachPathLinkage::cast(odDgLinkageAt(*group, 0x56F1, 0).get());
  ASSERT_FALSE(back.isNull());
  ASSERT_EQ(back->getCount(), 2u);
  EXPECT_EQ(back->getId(1), 9u);
  // Reading the same bytes again keeps one path, not two.
  const OdDgLinkageBytes raw = back->toRawData();
  ASSERT_TRUE(back->readData(raw.data(), raw.size()));
  EXPECT_EQ(back->getCount(), 2u);

  // Count 2 with one id's bytes: refused with the path unchanged, and the
  // factory keeps such a linkage as a proxy with all its bytes.
  OdDgLinkageBytes bad = {0x00, 0x10, 0xF1, 0x56, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  bad[0] = static_cast<OdUInt8>(bad.size() / 2 - 1); // the header counts words past the first
  EXPECT_FALSE(back->readData(bad.data(), bad.size()));
  EXPECT_EQ(back->getCount(), 2u);
  OdDgAttributeLinkagePtr proxy = odDgCreateLinkage(bad.data(), bad.size());
  ASSERT_FALSE(proxy.isNull());
  EXPECT_TRUE(OdDgReferenceAttachPathLinkage::cast(proxy.get()).isNull());
  EXPECT_EQ(proxy->toRawData(), bad);
}

TEST_F(LevelMaskGroupClass, MasksJoinTheGroupWithWriteAccessOnly)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  db->addElement(group.get(), 0);
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  group->add(mask.get());
  ASSERT_EQ(group->childIds().size(), 1u);
  EXPECT_EQ(group->childIds()[0], mask->elementId());
  EXPECT_EQ(mask->ownerId(), group->elementId());
  // The group, not the mask, names the attachment.
  mask->setLevelTableHandle(77);
  EXPECT_TRUE(mask->getReferenceAttachId().isNull());
  EXPECT_EQ(codeOf([&] { group->add(nullptr); }), eNullObjectPointer);

  group->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { group->setReferenceAttachHandle(5); }), eNotOpenForWrite);
  OdDgLevelMaskPtr other = OdDgLevelMask::createObject();
  EXPECT_EQ(codeOf([&] { group->add(other.get()); }), eNotOpenForWrite);
  EXPECT_EQ(group->getReferenceAttachHandle(), 0u);
  EXPECT_EQ(group->childIds().size(), 1u);
}

TEST_F(LevelMaskGroupClass, TheIteratorWalksTheGroupsMasks)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  db->addElement(group.get(), 0);
  std::vector<OdDgElementId> masks;
  for (int i = 0; i < 3; ++i)
  {
    OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
    group->add(mask.get());
    masks.push_back(mask->elementId());
  }
  db->eraseElement(masks[2]);
  struct Case
  {
    const char* name;
    bool atBeginning, skipErased;
    std::vector<OdDgElementId> expected;
  } cases[] = {
      {"forward, live masks", true, true, {masks[0], masks[1]}},
      {"forward, erased too", true, false, {masks[0], masks[1], masks[2]}},
      {"backward, live masks", false, true, {masks[1], masks[0]}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<OdDgElementId> walked;
    for (auto it = group->createIterator(c.atBeginning, c.skipErased); !it->done(); it->step(c.atBeginning, c.skipErased))
      walked.push_back(it->item());
    EXPECT_EQ(c.expected, walked);
  }
}

// A clone is a second group of the same database with copies of the live
// masks and the attachment handle, and leaves the source as it was.
TEST_F(LevelMaskGroupClass, ACloneCopiesTheLiveMasks)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  db->addElement(group.get(), 0);
  group->setReferenceAttachHandle(40);
  std::vector<OdDgElementId> masks;
  for (OdUInt64 levels : {0x71u, 0x72u, 0x73u})
  {
    OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
    group->add(mask.get());
    mask->setLevelTableHandle(levels);
    mask->setLevelIsVisible(5, levels != 0x72u);
    masks.push_back(mask->elementId());
  }
  db->eraseElement(masks[2]);

  OdDgElementPtr copy = group->clone();
  OdDgReferenceAttachmentLevelMaskGroupPtr made = OdDgReferenceAttachmentLevelMaskGroup::cast(copy.get());
  ASSERT_FALSE(made.isNull());
  EXPECT_NE(made->elementId(), group->elementId());
  EXPECT_EQ(made->database(), db.get());
  EXPECT_TRUE(made->ownerId().isNull());
  EXPECT_EQ(40u, made->getReferenceAttachHandle());
  ASSERT_EQ(2u, made->childIds().size());
  for (std::size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    OdDgLevelMaskPtr source = OdDgLevelMask::cast(masks[i].openObject().get());
    OdDgLevelMaskPtr copied = OdDgLevelMask::cast(made->childIds()[i].openObject().get());
    ASSERT_FALSE(copied.isNull());
    EXPECT_NE(copied->elementId(), source->elementId());
    EXPECT_EQ(made->elementId(), copied->ownerId());
    EXPECT_EQ(source->getLevelTableHandle(), copied->getLevelTableHandle());
    EXPECT_EQ(source->getLevelIsVisibleByEntryId(5), copied->getLevelIsVisibleByEntryId(5));
  }
  EXPECT_EQ(3u, group->childIds().size());
  EXPECT_EQ(masks[0], group->childIds()[0]);

  // Outside a database the copy stays outside.
  OdDgReferenceAttachmentLevelMaskGroupPtr loose = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  loose->setReferenceAttachHandle(7);
  OdDgReferenceAttachmentLevelMaskGroupPtr looseCopy = OdDgReferenceAttachmentLevelMaskGroup::cast(loose->clone().get());
  ASSERT_FALSE(looseCopy.isNull());
  EXPECT_EQ(nullptr, looseCopy->database());
  EXPECT_EQ(7u, looseCopy->getReferenceAttachHandle());
  EXPECT_TRUE(looseCopy->childIds().empty());
}
