// A new annotation scale makes what a graphics system keeps of the model's
// drawn reference attachments stale: an attachment shown in a view of its
// own by the layout set-up has that view drawn afresh, any other drawn
// attachment has its node invalidated.
#include <gtest/gtest.h>

#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelReactor.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"

namespace
{
class NoteModel : public OdGsModel
{
public:
  std::vector<OdGsCache*> invalidated;
  std::vector<const OdGiDrawable*> refreshed;
  int modified = 0;
  void onModified(OdGiDrawable*, OdGiDrawable*) override { ++modified; }
  void invalidate(OdGsCache* node) override { invalidated.push_back(node); }
  void refreshView(OdGiDrawable* view) override { refreshed.push_back(view); }
};

class Node : public OdGsCache
{
public:
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};

class ModelScaleRefresh : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  OdSmartPtr<NoteModel> gs = OdRxObjectImpl<NoteModel>::createObject();
  std::vector<OdDgElementPtr> attachments;
  std::vector<OdSmartPtr<Node>> nodes;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
  }
  void TearDown() override
  {
    for (const OdDgElementPtr& a : attachments)
      a->setGsNode(nullptr);
  }
  // An attachment of the model, drawn (with a node of `owner`) or not.
  OdDgElementPtr attach(bool drawn, OdGsModel* owner, bool layoutSetup)
  {
    OdDgElementPtr e = odDgNewReferenceAttachment(OdDgReferenceFields());
    model->addElement(e.get());
    odDgReferenceSetLayoutSetupFlag(*e, layoutSetup);
    if (drawn)
    {
      OdSmartPtr<Node> node = OdRxObjectImpl<Node>::createObject();
      node->owner = owner;
      e->setGsNode(node.get());
      nodes.push_back(node);
    }
    attachments.push_back(e);
    return e;
  }
};
} // namespace

TEST_F(ModelScaleRefresh, DrawnAttachmentsAreRefreshedOrInvalidatedAsTheyAreShown)
{
  OdDgElementPtr plain = attach(true, gs.get(), false);
  OdDgElementPtr laidOut = attach(true, gs.get(), true);
  attach(false, gs.get(), false);               // never drawn
  attach(true, nullptr, false);                 // a node of no graphics model
  OdDgElementPtr erased = attach(true, gs.get(), false);
  ASSERT_EQ(eOk, erased->erase(true));

  model->setAnnotationScale(model->getAnnotationScale() * 2.0);
  ASSERT_EQ(gs->invalidated.size(), 1u);
  EXPECT_EQ(gs->invalidated[0], plain->gsNode());
  ASSERT_EQ(gs->refreshed.size(), 1u);
  // The view of the laid-out attachment is the one its layout stands for.
  EXPECT_EQ(gs->refreshed[0], db->getReferenceLayout(laidOut->elementId()).get());
  EXPECT_NE(gs->refreshed[0], laidOut.get());
  EXPECT_EQ(gs->modified, 0);

  // The same scale again makes nothing stale.
  model->setAnnotationScale(model->getAnnotationScale());
  EXPECT_EQ(gs->invalidated.size(), 1u);
  EXPECT_EQ(gs->refreshed.size(), 1u);

  // Called directly, every drawn attachment is told again.
  odDgRefreshDrawnAttachments(*model);
  EXPECT_EQ(gs->invalidated.size(), 2u);
  EXPECT_EQ(gs->refreshed.size(), 2u);
}
