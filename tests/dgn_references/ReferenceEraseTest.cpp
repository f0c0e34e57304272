// What an attachment's erase takes along and its unerase brings back (its
// level table and what the host's views keep for it), and how an
// attachment set up by the layout helper highlights.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "OdError.h"
#include "OdGiPathNode.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "OdSelectionSet.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgSelectionSet.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceErase.h"
#include "references/DgReferenceRecord.h"
#include "tables/DgTables.h"

#include "ReferenceTestKit.h"
#include "../dgn_testkit/AttachPathProxy.h"

namespace
{
// Gives the tests the three ways in which an element of a view can name an attachment: by its
// element id (mask), by its handle (mask group) or by a path of handles (proxy). Each add method
// returns the id of the new element, not the element itself, so a test can still ask for its
// erased state once the attachment has gone and come back.
class ReferenceErase : public reftest::HostTest
{
protected:
  // Goes through the model's view group to the view at the index. A view group that does not open
  // fails the test here; a view that does not cast comes back null, so the callers assert on it.
  OdDgViewPtr viewOf(const OdDgModel& model, OdUInt16 index)
  {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(model.getViewGroup(true).openObject().get());
    EXPECT_FALSE(group.isNull());
    return OdDgView::cast(group->getAt(index).openObject().get());
  }
  // The attachment is added to the host model before it is returned, so it already has the id and
  // handle that its dependants are built from.
  OdDgElementPtr addAttachment()
  {
    OdDgElementPtr e = odDgNewReferenceAttachment(OdDgReferenceFields());
    host->addElement(e.get());
    return e;
  }
  OdDgElementId addMaskFor(OdDgView& view, const OdDgElementId& attachment)
  {
    OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
    mask->setReferenceAttachId(attachment);
    view.add(mask.get());
    return mask->elementId();
  }
  OdDgElementId addGroupFor(OdDgView& view, OdUInt64 handle)
  {
    // A group refers to its attachment by the bare handle, where a mask holds an element id; the
    // erase has to match both forms.
    OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
    view.add(group.get());
    group->setReferenceAttachHandle(handle);
    return group->elementId();
  }
  OdDgElementId addProxy(OdDgView& view, const std::vector<OdUInt64>& path)
  {
    OdDgElementPtr proxy = dgntest::newAttachPathProxy(path);
    view.add(proxy.get());
    return proxy->elementId();
  }
};

// Stands in for the display model and keeps what each highlight call was given. The three lists
// grow together, so entry i of each belongs to the same call.
class NoticeModel : public OdGsModel
{
public:
  std::vector<std::vector<const OdGiDrawable*>> highlighted;
  std::vector<std::vector<OdDbStub*>> ids;
  std::vector<bool> states;
  void onModified(OdGiDrawable*, OdGiDrawable*) override {}
  void highlight(const OdGiPathNode& path, bool on, OdIntPtr marker, const OdRxObject* view) override
  {
    // Both calls through an element and calls through its layout are expected without a marker and
    // without a view.
    EXPECT_EQ(0, marker);
    EXPECT_EQ(nullptr, view);
    std::vector<const OdGiDrawable*> chain;
    std::vector<OdDbStub*> idChain;
    // The path arrives leaf first and is walked towards its root, so each node goes in at the
    // front. A node for the attachment whose parent is the layout ends up as {layout, attachment}.
    for (const OdGiPathNode* n = &path; n; n = n->parentNode())
    {
      chain.insert(chain.begin(), n->transientDrawable());
      idChain.insert(idChain.begin(), n->persistentDrawableId());
    }
    highlighted.push_back(chain);
    ids.push_back(idChain);
    states.push_back(on);
  }
};

// The link from an element to its display model: highlighting finds the model through the node set
// on the element. The owner is a plain pointer, so the test has to hold the model for as long as
// the node is in use.
class NoticeNode : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};
} // namespace

TEST_F(ReferenceErase, ErasingTakesTheLevelTableAndWhatTheHostsViewsKeepForTheAttachment)
{
  OdDgElementPtr e = addAttachment();
  OdDgElementPtr other = addAttachment();
  const OdUInt64 handle = e->elementId().getHandle();
  // Two views of the host model and one of another model: the erase has to search all of the
  // host's views, but not those of other models.
  OdDgViewPtr view = viewOf(*host, 1);
  OdDgViewPtr second = viewOf(*host, 3);
  OdDgModelPtr plan = addModel("Plan");
  OdDgViewPtr elsewhere = viewOf(*plan, 1);
  ASSERT_FALSE(view.isNull());
  ASSERT_FALSE(second.isNull());
  ASSERT_FALSE(elsewhere.isNull());

  // One row for each dependant, with whether the attachment's erase takes it. For the proxies only
  // the last handle of the path counts: {0x5, handle} goes, {handle, 0x5} stays, because that one
  // stands for something deeper.
  struct Dependant
  {
    const char* name;
    OdDgElementId id;
    bool goes;
  } dependants[] = {
      {"a mask of a view of the host model", addMaskFor(*view, e->elementId()), true},
      {"a mask of another view of the host model", addMaskFor(*second, e->elementId()), true},
      {"a mask group", addGroupFor(*view, handle), true},
      {"a proxy whose path ends with the attachment", addProxy(*view, {0x5, handle}), true},
      {"a proxy naming the attachment before the end", addProxy(*view, {handle, 0x5}), false},
      {"a mask of another attachment", addMaskFor(*view, other->elementId()), false},
      {"a mask group of another attachment", addGroupFor(*view, other->elementId().getHandle()), false},
      {"a mask of a view of another model", addMaskFor(*elsewhere, e->elementId()), false},
  };
  OdDgElementPtr levels = static_cast<OdDgReferenceAttachmentHeader&>(*e).getLevelTable(kDgForWrite);
  ASSERT_FALSE(levels.isNull());
  // Only the id is kept and the pointer is let go, so the test does not hold the level table open
  // while the erase reaches for it.
  const OdDgElementId levelsId = levels->elementId();
  levels.release();

  ASSERT_EQ(eOk, e->erase(true));
  EXPECT_TRUE(e->elementId().isErased());
  EXPECT_TRUE(levelsId.isErased());
  for (const Dependant& d : dependants)
    EXPECT_EQ(d.goes, d.id.isErased()) << d.name;

  // Unerasing brings back the level table and exactly what the erase took.
  ASSERT_EQ(eOk, e->erase(false));
  EXPECT_FALSE(e->elementId().isErased());
  EXPECT_FALSE(levelsId.isErased());
  // All rows are expected unerased here: those that went are back, and those that stayed were not
  // touched.
  for (const Dependant& d : dependants)
    EXPECT_FALSE(d.id.isErased()) << d.name;
}

TEST_F(ReferenceErase, UnerasingLeavesErasedWhatWasErasedBeforeTheAttachment)
{
  OdDgElementPtr e = addAttachment();
  OdDgViewPtr view = viewOf(*host, 1);
  ASSERT_FALSE(view.isNull());
  // The mask is erased on its own first and the group is left for the attachment's erase, so the
  // unerase has to tell the two apart although both name the same attachment.
  const OdDgElementId before = addMaskFor(*view, e->elementId());
  const OdDgElementId with = addGroupFor(*view, e->elementId().getHandle());
  ASSERT_EQ(eOk, before.openObject()->erase(true));
  ASSERT_EQ(eOk, e->erase(true));
  EXPECT_TRUE(with.isErased());
  ASSERT_EQ(eOk, e->erase(false));
  EXPECT_TRUE(before.isErased());
  EXPECT_FALSE(with.isErased());
  // A second round takes and brings back the same again.
  ASSERT_EQ(eOk, e->erase(true));
  ASSERT_EQ(eOk, e->erase(false));
  EXPECT_TRUE(before.isErased());
  EXPECT_FALSE(with.isErased());
}

TEST_F(ReferenceErase, AnAttachmentOfNoDatabaseErasesNothing)
{
  // This attachment is never added to a model, so there are no views or level table to look for,
  // and the erase answers with an error code.
  OdDgElementPtr e = odDgNewReferenceAttachment(OdDgReferenceFields());
  EXPECT_EQ(eNoDatabase, e->erase(true));
}

TEST_F(ReferenceErase, AnAttachmentSetUpByTheLayoutHelperHighlightsThroughItsLayout)
{
  OdDgElementPtr e = addAttachment();
  OdDgReferenceAttachmentHeader& a = static_cast<OdDgReferenceAttachmentHeader&>(*e);
  OdSmartPtr<NoticeModel> model = OdRxObjectImpl<NoticeModel>::createObject();
  OdSmartPtr<NoticeNode> node = OdRxObjectImpl<NoticeNode>::createObject();
  node->owner = model.get();

  // Not set up: highlighted as every element is, by ids from its owner
  // down to it.
  e->setGsNode(node.get());
  e->highlight(true);
  ASSERT_EQ(1u, model->ids.size());
  // The path of ids runs from the owner to the element, and its nodes carry no transient
  // drawables, which is why the chain of drawables is two nulls.
  EXPECT_EQ((std::vector<OdDbStub*>{odDgGenericId(e->ownerId()), odDgGenericId(e->elementId())}), model->ids[0]);
  EXPECT_EQ((std::vector<const OdGiDrawable*>{nullptr, nullptr}), model->highlighted[0]);
  model->highlighted.clear();
  model->ids.clear();
  model->states.clear();

  odDgReferenceSetLayoutSetupFlag(*e, true);
  ASSERT_TRUE(odDgReferenceGetLayoutSetupFlag(*e));
  // The comparison below is by pointer, so the highlight has to use the very layout object held
  // here and not a second one made for the same attachment.
  OdDgElementPtr layout = db->getReferenceLayout(e->elementId());
  ASSERT_FALSE(layout.isNull());
  e->highlight(true);
  e->highlight(false);
  ASSERT_EQ(2u, model->highlighted.size());
  const std::vector<const OdGiDrawable*> path = {layout.get(), e.get()};
  EXPECT_EQ(path, model->highlighted[0]);
  EXPECT_EQ(path, model->highlighted[1]);
  EXPECT_EQ((std::vector<bool>{true, false}), model->states);

  // A sub-entity path asks nothing.
  OdDbBaseFullSubentPath sub;
  // The function is called directly because this highlight takes a sub-entity path as well; the
  // count stays at the two calls made above.
  odDgHighlightReferenceAttachment(a, true, &sub, false);
  EXPECT_EQ(2u, model->highlighted.size());

  // Without a node nothing is highlighted and the open state stays.
  e->setGsNode(nullptr);
  OdDgElementPtr open = e->elementId().openObject();
  // The object is opened for write beforehand, to show that a highlight that finds no node does
  // not lower the open state on its way out.
  ASSERT_EQ(eOk, open->subOpen(kDgForWrite));
  ASSERT_TRUE(open->isWriteEnabled());
  open->highlight(true);
  EXPECT_TRUE(open->isWriteEnabled());
  EXPECT_EQ(2u, model->highlighted.size());
  open->downgradeOpen();
}
