// The layout helper of a DGN model on a graphics device: shared graphics
// models, database notifications, view links, the update of its views and
// the set-up of the views of a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../platform_gi/GiTestKit.h"
#include "database/DgDatabase.h"
#include "drawing/DgDatabasePE.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "drawing/DgGsLayoutHelper.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelMask.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "references/DgReferenceViews.h"
#include "tables/DgTables.h"
#include "models/DgViewRecord.h"
#include "extensions/DgXAttributesClip.h"
#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"
#include "detailing/DgDetailingSymbolSectionClip.h"
#include "levels/DgLevelClasses.h"
#include "lights/DgLightElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"

namespace
{
struct Note
{
  std::string what;
  const OdGiDrawable* drawable;
  const OdGiDrawable* parent;
};

class RecordingModel : public OdGsModel
{
public:
  std::vector<Note> notes;
  void onModified(OdGiDrawable* d, OdGiDrawable* p) override { notes.push_back({"modified", d, p}); }
  void onAdded(OdGiDrawable* d, OdGiDrawable* p) override { notes.push_back({"added", d, p}); }
  void onErased(OdGiDrawable* d, OdGiDrawable* p) override { notes.push_back({"erased", d, p}); }
  void onUnerased(OdGiDrawable* d, OdGiDrawable* p) override { notes.push_back({"unerased", d, p}); }
};

// A device whose updates are counted; with `makesModels` it gives its
// views a caching model.
class TestDevice : public OdGsBaseVectorizeDevice
{
public:
  bool makesModels = true;
  int modelsMade = 0;
  int updates = 0;
  int invalidations = 0;
  OdGsModelPtr createModel() override
  {
    if (!makesModels)
      return OdGsModelPtr();
    ++modelsMade;
    return OdGsModelPtr(new OdRxObjectImpl<RecordingModel>(), kOdRxAttach);
  }
  void update(OdGsDCRect*) override { ++updates; }
  void invalidate() override { ++invalidations; }
};

class TestContext : public OdGiContextForDgDatabase
{
};
class StyleContext : public OdGiContextForDgDatabaseToDisplayStyleSupport
{
};
class PlotContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};

template <class T> OdSmartPtr<T> make()
{
  return OdSmartPtr<T>(new OdRxObjectImpl<T>(), kOdRxAttach);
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

// A section clip element with its two clip data X-attributes: flags as the
// file keeps them (0x01 start, 0x02 end, 0x04 front, 0x08 back, 0x10 upper,
// 0x20 lower), the distances upper, lower, front, back, and a section line
// of `length` along X from `origin`.
OdDgElementPtr sectionClip(OdUInt32 flags, double upper, double lower, double front, double back,
                           const OdGePoint3d& origin, double length)
{
  OdDgElementPtr clip = OdDgElement::cast(OdDgSectionClip::desc()->create().get());
  OdDgSectionClipDataXAttributePtr data = OdDgSectionClipDataXAttribute::createObject();
  data->setFlagWord(flags);
  data->setClipDistance1(upper);
  data->setClipDistance2(lower);
  data->setClipDistance3(front);
  data->setClipDistance4(back);
  OdDgSectionClipDataExtXAttributePtr ext = OdDgSectionClipDataExtXAttribute::createObject();
  ext->setExtVector1(origin - OdGePoint3d::kOrigin);
  ext->setExtVector2(origin - OdGePoint3d::kOrigin + OdGeVector3d(length, 0, 0));
  // In place of the data a new clip stores of its own.
  clip->removeXAttributes(OdDgSectionClipDataXAttribute::kHandlerId);
  clip->removeXAttributes(OdDgSectionClipDataExtXAttribute::kHandlerId);
  clip->addXAttribute(OdDgSectionClipDataXAttribute::kHandlerId, 0,
                      OdDgByteArray(data->getData().begin(), data->getData().end()));
  clip->addXAttribute(OdDgSectionClipDataExtXAttribute::kHandlerId, 0,
                      OdDgByteArray(ext->getData().begin(), ext->getData().end()));
  return clip;
}

class GsLayoutHelperTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    modelId = db->getDefaultModelId();
    OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
    ASSERT_FALSE(model.isNull());
    const OdDgElementId groupId = model->getViewGroup(true);
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
    ASSERT_FALSE(group.isNull());
    ASSERT_FALSE(group->getViewIds().empty());
    viewId = group->getViewIds()[0];
    device = make<TestDevice>();
    device->onSize(OdGsDCRect(0, 400, 300, 0));
    context = make<TestContext>();
    // The fixture keeps the database alive for the context: the context
    // need not follow its life, and its reactors are the helper's alone.
    context->setDatabase(db.get(), false);
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgElementId modelId, viewId;
  OdSmartPtr<TestDevice> device;
  OdSmartPtr<TestContext> context;
};

TEST_F(GsLayoutHelperTest, HelperNeedsADgnContextAndKnowsItsModel)
{
  // A device drawing something other than a DGN database has no DGN helper.
  EXPECT_EQ(codeOf([&] { OdDgGsModelLayoutHelperImpl::create(device.get(), modelId); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { OdDgGsModelLayoutHelperImpl::create(nullptr, modelId); }), eNullPtr);

  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  ASSERT_FALSE(helper.isNull());
  EXPECT_TRUE(helper->isKindOf(OdGsDeviceForDgModel::desc()));
  EXPECT_EQ(helper->layoutId(), modelId);
  EXPECT_EQ(helper->underlyingDevice(), device.get());
  ASSERT_NE(helper->gsModel(), nullptr);
  EXPECT_TRUE(helper->activeView().isNull());
  std::vector<OdDgDatabaseReactor*> reactors;
  db->getReactors(reactors);
  EXPECT_EQ(reactors.size(), 1u);
  helper.release();
  // The last release takes the helper off the database and drops the
  // shared model with the database's graphics node.
  db->getReactors(reactors);
  EXPECT_TRUE(reactors.empty());
  EXPECT_EQ(db->gsNode(), nullptr);
}

TEST_F(GsLayoutHelperTest, GraphicsModelsAreSharedPerSwitchValue)
{
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr a = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  OdGsDeviceForDgModelPtr b = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  EXPECT_EQ(a->gsModel(), b->gsModel());
  EXPECT_EQ(device->modelsMade, 1);
  context->setCacheSwitch(7);
  OdGsDeviceForDgModelPtr c = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  EXPECT_NE(c->gsModel(), a->gsModel());
  EXPECT_EQ(device->modelsMade, 2);
  auto* cache = dynamic_cast<OdGsLayoutHelperIntCache*>(db->gsNode());
  ASSERT_NE(cache, nullptr);
  ASSERT_EQ(cache->entries.size(), 2u);
  EXPECT_EQ(cache->entries[0].useCount, 2);
  a.release();
  EXPECT_EQ(cache->entries[0].useCount, 1);
  b.release();
  c.release();
  EXPECT_EQ(db->gsNode(), nullptr);

  // A context that asks for no model gets none: changes redraw the device.
  context->setUseGsModel(false);
  OdGsDeviceForDgModelPtr d = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  EXPECT_EQ(d->gsModel(), nullptr);
  // The database itself tells: the add, then the close of the new element.
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  db->addElement(line.get(), 0, modelId);
  EXPECT_EQ(device->invalidations, 1);
  line->downgradeOpen();
  EXPECT_EQ(device->invalidations, 2);
}

TEST_F(GsLayoutHelperTest, DatabaseChangesReachTheGraphicsModelWithTheirParent)
{
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  auto* gsModel = dynamic_cast<RecordingModel*>(helper->gsModel());
  ASSERT_NE(gsModel, nullptr);
  OdDgElementPtr view = viewId.openObject();
  ASSERT_FALSE(view.isNull());
  OdDgElementPtr owner = view->ownerId().openObject();
  OdDgElementPtr model = modelId.openObject();
  // Nobody delivers by hand: the database tells as elements are added,
  // erased, brought back and closed after a change.
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  db->addElement(line.get(), 0, modelId);
  view->setOpenMode(kDgForWrite);
  ASSERT_EQ(view->erase(true), eOk);
  ASSERT_EQ(view->erase(false), eOk);
  view->downgradeOpen();
  // A second close without a change tells nothing more.
  view->downgradeOpen();
  struct Expected
  {
    const char* what;
    const OdDgElement* drawable;
    const OdDgElement* parent;
  } expected[] = {
    {"added", line.get(), model.get()},
    {"erased", view.get(), owner.get()},
    {"unerased", view.get(), owner.get()},
    {"modified", view.get(), owner.get()},
  };
  ASSERT_EQ(gsModel->notes.size(), 4u);
  for (const Expected& e : expected)
  {
    SCOPED_TRACE(e.what);
    const std::size_t i = static_cast<std::size_t>(&e - expected);
    EXPECT_EQ(gsModel->notes[i].what, e.what);
    EXPECT_EQ(gsModel->notes[i].drawable, e.drawable);
    EXPECT_EQ(gsModel->notes[i].parent, e.parent);
  }
  EXPECT_EQ(device->invalidations, 0);
}

TEST_F(GsLayoutHelperTest, DatabaseGoingAwayLeavesAWorkingDevice)
{
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  OdGsViewPtr view = device->createView();
  device->addView(view.get());
  OdDgElementPtr dgView = viewId.openObject();
  helper->addLinkReactor(dgView.get(), view.get());
  auto* impl = static_cast<OdDgGsModelLayoutHelperImpl*>(helper.get());
  EXPECT_EQ(impl->numLinkReactors(), 1u);
  dgView.release();
  db.release();
  // The links left their elements before those went.
  EXPECT_EQ(impl->numLinkReactors(), 0u);
  // The helper heard the goodbye: no database, no model, no device.
  EXPECT_EQ(helper->gsModel(), nullptr);
  EXPECT_TRUE(helper->layoutId().isNull());
  EXPECT_EQ(helper->underlyingDevice(), nullptr);
  helper.release();  // must not touch the database it no longer knows
}

TEST_F(GsLayoutHelperTest, ActiveViewIsChosenByViewAndByPoint)
{
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  OdGsViewPtr left = device->createView(), right = device->createView();
  left->setViewport(OdGePoint2d(0, 0), OdGePoint2d(0.5, 1));
  right->setViewport(OdGePoint2d(0.5, 0), OdGePoint2d(1, 1));
  device->addView(left.get());
  device->addView(right.get());
  EXPECT_EQ(helper->activeView().get(), left.get());
  helper->makeViewActive(right.get());
  EXPECT_EQ(helper->activeView().get(), right.get());
  OdGsViewPtr stranger = device->createView();
  EXPECT_EQ(codeOf([&] { helper->makeViewActive(stranger.get()); }), eInvalidInput);
  EXPECT_EQ(helper->activeView().get(), right.get());
  EXPECT_TRUE(helper->activateViewByPoint(OdGePoint2d(50, 100)));
  EXPECT_EQ(helper->activeView().get(), left.get());
  EXPECT_TRUE(helper->activateViewByPoint(OdGePoint2d(350, 100)));
  EXPECT_EQ(helper->activeView().get(), right.get());
  EXPECT_FALSE(helper->activateViewByPoint(OdGePoint2d(900, 100)));
  EXPECT_EQ(helper->activeView().get(), right.get());
}

TEST_F(GsLayoutHelperTest, LinkReactorsFollowTheViewElementAndLeaveWithTheHelper)
{
  EXPECT_EQ(codeOf([&] { OdDgGsLinkReactor::create(nullptr, viewId.openObject().get()); }), eInvalidInput);
  OdGsViewPtr view = device->createView();
  EXPECT_EQ(codeOf([&] { OdDgGsLinkReactor::create(view.get(), nullptr); }), eInvalidInput);

  device->setUserGiContext(context.get());
  context->setView(viewId);
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
  ASSERT_EQ(device->numViews(), 1);
  OdGsView* gsView = device->viewAt(0);
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  ASSERT_EQ(dgView->getReactors().size(), 1u);

  // A change of the DGN view reaches the graphics view, which keeps its
  // render mode.
  gsView->setMode(OdGsView::kFlatShaded);
  std::array<double, 3> lo{{0, 0, -10}}, hi{{200, 100, 10}};
  ASSERT_TRUE(dgView->fitToExtents(lo, hi));
  CDGView fields = dgView->fields();
  const OdDgViewParameters p = fields.getViewParameters();
  dgView->getReactors()[0]->modified(dgView.get());
  EXPECT_NEAR(gsView->target().x, p.target[0], 1e-9);
  EXPECT_NEAR(gsView->target().y, p.target[1], 1e-9);
  EXPECT_NEAR(gsView->fieldWidth(), p.fieldWidth, 1e-9);
  EXPECT_EQ(gsView->mode(), OdGsView::kFlatShaded);

  helper.release();
  EXPECT_TRUE(dgView->getReactors().empty());
}

TEST_F(GsLayoutHelperTest, UpdateCopiesTheActiveViewAndSetsScales)
{
  device->setUserGiContext(context.get());
  context->setScaleFactor(2.0);
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
  auto* first = dynamic_cast<OdGsBaseVectorizeView*>(device->viewAt(0));
  ASSERT_NE(first, nullptr);
  OdGsViewPtr second = device->createView();
  device->addView(second.get());
  second->setMode(OdGsView::kHiddenLine);
  second->setView(OdGePoint3d(5, 5, 9), OdGePoint3d(5, 5, 0), OdGeVector3d::kYAxis, 3, 3);
  // A clip left from earlier goes at the update.
  const int four = 4;
  const OdGePoint2d square[4] = {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)};
  first->setViewportClipRegion(1, &four, square);
  OdGiClipBoundary boundary;
  first->setViewport3dClipping(&boundary);

  helper->update();
  EXPECT_EQ(device->updates, 1);
  EXPECT_TRUE(second->target().isEqualTo(first->target()));
  EXPECT_TRUE(second->position().isEqualTo(first->position()));
  EXPECT_DOUBLE_EQ(second->fieldWidth(), first->fieldWidth());
  EXPECT_EQ(second->mode(), OdGsView::kHiddenLine);
  // Field width over the viewport's normalised width, times the context's
  // factor.
  EXPECT_DOUBLE_EQ(first->linetypeScaleMultiplier(), first->fieldWidth() * 2.0);
  EXPECT_DOUBLE_EQ(first->alternateLinetypeScaleMultiplier(), 1.0);
  std::vector<int> counts;
  std::vector<OdGePoint2d> points;
  first->viewportClipRegion(counts, points);
  EXPECT_TRUE(counts.empty());
  EXPECT_FALSE(first->viewport3dClipping(boundary));
}

TEST_F(GsLayoutHelperTest, TheDgnViewsClipElementsClipEveryViewInWholePixels)
{
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
  OdGsViewPtr second = device->createView();
  device->addView(second.get());
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  auto square = [&](double x, double y, double size) {
    OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(x, y, 0), OdGePoint3d(x + size, y, 0), OdGePoint3d(x + size, y + size, 0),
                                 OdGePoint3d(x, y + size, 0), OdGePoint3d(x, y, 0)})
      s->addVertex(p);
    model->addElement(s.get());
    return s;
  };
  OdSmartPtr<OdDgShape3d> volume = square(0.3, 0.3, 7.1);
  OdSmartPtr<OdDgShape3d> mask = square(2.2, 2.2, 2.3);
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  dgView->setOpenMode(kDgForWrite);
  dgView->setViewFlagB(20, false);
  dgView->setDependentElementAId(volume->elementId());
  dgView->setDependentElementBId(mask->elementId());
  // Ten units across the device: the mask is tens of pixels wide.
  device->viewAt(0)->setView(OdGePoint3d(4, 4, 10), OdGePoint3d(4, 4, 0), OdGeVector3d::kYAxis, 10, 10);

  auto clipOf = [&](OdGsView* view, std::vector<int>& counts, std::vector<OdGePoint2d>& points) {
    counts.clear();
    points.clear();
    view->viewportClipRegion(counts, points);
  };
  auto deviceBox = [&](const OdDgShape3d& shape, OdGePoint2d& lo, OdGePoint2d& hi) {
    const OdGeMatrix3d w2d = device->viewAt(0)->worldToDeviceMatrix();
    lo = OdGePoint2d(1e300, 1e300);
    hi = OdGePoint2d(-1e300, -1e300);
    for (OdUInt32 i = 0; i < shape.getVerticesCount(); ++i)
    {
      const OdGePoint3d d = w2d * shape.getVertexAt(i);
      lo.x = std::min(lo.x, d.x);
      lo.y = std::min(lo.y, d.y);
      hi.x = std::max(hi.x, d.x);
      hi.y = std::max(hi.y, d.y);
    }
  };
  helper->update();
  OdGePoint2d vLo, vHi, mLo, mHi;
  deviceBox(*volume, vLo, vHi);
  deviceBox(*mask, mLo, mHi);
  for (int i = 0; i < device->numViews(); ++i)
  {
    SCOPED_TRACE(i);
    std::vector<int> counts;
    std::vector<OdGePoint2d> points;
    clipOf(device->viewAt(i), counts, points);
    ASSERT_EQ(counts, (std::vector<int>{5, 5}));
    ASSERT_EQ(points.size(), 10u);
    for (const OdGePoint2d& p : points)
    {
      EXPECT_EQ(p.x, std::floor(p.x));
      EXPECT_EQ(p.y, std::floor(p.y));
    }
    // The outline grows around the clip volume; the hole shrinks inside the
    // mask.
    for (int k = 0; k < 5; ++k)
    {
      const OdGePoint2d& v = points[static_cast<std::size_t>(k)];
      EXPECT_TRUE(v.x <= vLo.x || v.x >= vHi.x) << v.x;
      EXPECT_TRUE(v.y <= vLo.y || v.y >= vHi.y) << v.y;
      EXPECT_TRUE(v.x <= vLo.x + 1 || v.x >= vHi.x - 1);
      const OdGePoint2d& m = points[static_cast<std::size_t>(5 + k)];
      EXPECT_TRUE(m.x >= mLo.x && m.x <= mHi.x) << m.x;
      EXPECT_TRUE(m.y >= mLo.y && m.y <= mHi.y) << m.y;
    }
  }

  // Bit 20 of the second flags word switches the clip elements off.
  dgView->setViewFlagB(20, true);
  helper->update();
  std::vector<int> counts;
  std::vector<OdGePoint2d> points;
  clipOf(device->viewAt(0), counts, points);
  EXPECT_TRUE(counts.empty());
  dgView->setViewFlagB(20, false);

  // Erased clip elements count as none.
  db->eraseElement(volume->elementId(), true);
  db->eraseElement(mask->elementId(), true);
  helper->update();
  for (int i = 0; i < device->numViews(); ++i)
  {
    clipOf(device->viewAt(i), counts, points);
    EXPECT_TRUE(counts.empty()) << i;
  }
}

TEST_F(GsLayoutHelperTest, TheUpdateHandsTheViewsDisplayStyleToAStyleContext)
{
  auto styled = make<StyleContext>();
  styled->setDatabase(db.get());
  device->setUserGiContext(styled.get());
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), styled.get());
  // A style left from another view goes: the view's own (none here) comes.
  styled->displayStyleData().setLineWeight(9);
  styled->displayStyleData().setColor(3);
  helper->update();
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  EXPECT_TRUE(dgView->getDisplayStyleId().isNull());
  OdInt32 weight = 0;
  EXPECT_FALSE(styled->displayStyleData().getLineWeight(weight));
  OdCmEntityColor color;
  EXPECT_FALSE(styled->displayStyleData().resolveColor(db.get(), color));
}

TEST_F(GsLayoutHelperTest, SetupGivesOneViewWithTheDgnViewAndItsWeights)
{
  EXPECT_EQ(codeOf([&] { odDgSetupModelViews(viewId, viewId, device.get(), context.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { odDgSetupModelViews(modelId, modelId, device.get(), context.get()); }),
            eNotThatKindOfClass);
  device->eraseAllViews();

  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get(), false);
  EXPECT_EQ(device->userGiContext(), static_cast<OdGiContext*>(context.get()));
  ASSERT_EQ(device->numViews(), 1);  // no references: one view
  auto* view = dynamic_cast<OdGsBaseVectorizeView*>(device->viewAt(0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->numDrawables(), 1u);
  EXPECT_EQ(view->drawableAt(0), modelId.openObject().get());
  ASSERT_EQ(view->lineweightEnum().size(), 32u);
  EXPECT_EQ(view->lineweightEnum()[5], 5);
  EXPECT_DOUBLE_EQ(view->lineweightToDcScale(), 1.0);
  EXPECT_FALSE(context->getDrawReferences());
  EXPECT_DOUBLE_EQ(context->getCommonLineStyleScale(), 1.0);
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  CDGView fields = dgView->fields();
  const OdDgViewParameters p = fields.getViewParameters();
  EXPECT_NEAR(view->target().x, p.target[0], 1e-9);
  EXPECT_NEAR(view->fieldHeight(), p.fieldHeight, 1e-9);
  EXPECT_EQ(view->isPerspective(), p.perspective);
}

TEST_F(GsLayoutHelperTest, SetupFreezesTheLevelsTheViewsOwnMaskHides)
{
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  auto addLevel = [&](const char* name) {
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name), 0);
    return levels->add(OdDgLevelTableRecord::cast(level.get()).get());
  };
  const OdDgElementId hidden = addLevel("Hidden");
  const OdDgElementId shown = addLevel("Shown");
  ASSERT_FALSE(hidden.isNull());
  ASSERT_FALSE(shown.isNull());
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  dgView->setLevelVisible(OdDgLevelTableRecord::cast(hidden.openObject().get())->getEntryId(), false);
  dgView->setLevelVisible(OdDgLevelTableRecord::cast(shown.openObject().get())->getEntryId(), true);
  // What an earlier set-up hid does not stay hidden.
  odDgHiddenLevelListAdd(shown, true);

  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get(), false);
  auto* view = dynamic_cast<OdGsBaseVectorizeView*>(device->viewAt(0));
  ASSERT_NE(view, nullptr);
  const std::vector<OdDbStub*>& frozen = view->frozenLayers();
  EXPECT_EQ(std::count(frozen.begin(), frozen.end(), reinterpret_cast<OdDbStub*>(hidden.stub())), 1);
  EXPECT_EQ(std::count(frozen.begin(), frozen.end(), reinterpret_cast<OdDbStub*>(shown.stub())), 0);
  EXPECT_TRUE(odDgHiddenLevelListContains(hidden));
  EXPECT_FALSE(odDgHiddenLevelListContains(shown));
  // Hiding reads the mask only: the level's own switches stay.
  EXPECT_FALSE(OdDgLevelTableRecord::cast(hidden.openObject().get())->getFlagBit14());

  // A view without a mask of its own only empties the list.
  odDgHiddenLevelListAdd(shown, true);
  OdDgViewPtr bare = OdDgView::createObject();
  ASSERT_FALSE(bare.isNull());
  odDgPrepareViewDrawing(*bare, view);
  EXPECT_FALSE(odDgHiddenLevelListContains(shown));
  odDgPrepareViewDrawing(*dgView, nullptr);   // no graphics view: the list only
  EXPECT_TRUE(odDgHiddenLevelListContains(hidden));
  odDgHiddenLevelListClear();
}

TEST_F(GsLayoutHelperTest, TheViewsMaskHidesItsLevelsFromTheDrawing)
{
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  const struct
  {
    const char* name;
    bool visible;
    double length;
    OdUInt32 entry;
  } lines[] = {{"Walls", true, 3.0, 70}, {"Notes", false, 5.0, 71}, {"Doors", true, 7.0, 72}, {"Grid", false, 11.0, 73}};
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  for (const auto& l : lines)
  {
    OdDgElementPtr record = odDgCreateLevelRecord(OdString(l.name), l.entry);
    const OdDgElementId levelId = levels->add(OdDgLevelTableRecord::cast(record.get()).get());
    ASSERT_FALSE(levelId.isNull());
    const OdUInt32 entry = OdDgLevelTableRecord::cast(levelId.openObject().get())->getEntryId();
    ASSERT_EQ(entry, l.entry);
    dgView->setLevelVisible(entry, l.visible);
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(l.length, 0, 0));
    ASSERT_EQ(line->setLevelEntryId(entry), eOk);
    model->addElement(line.get());
    ASSERT_EQ(line->getLevelId(), levelId);
    // The range a saved element has: an element without one shows nothing.
    const OdInt64 range[6] = {0, 0, 0, static_cast<OdInt64>(l.length), 0, 0};
    ASSERT_EQ(line->setRange(range, true), eOk);
  }
  gitest::Recorder drawn;
  auto plain = make<OdGsBaseVectorizeDevice>();
  plain->setDestGeometry(&drawn);
  plain->onSize(OdGsDCRect(0, 100, 100, 0));
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, plain.get(), context.get(), false);
  ASSERT_EQ(plain->numViews(), 1);
  OdGsView* view = plain->viewAt(0);
  view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 100, 100);
  plain->update();
  // The lines of the levels the mask leaves visible, told by their
  // lengths (whatever the scale from the model to the device).
  std::vector<double> expected, lengths;
  for (const auto& l : lines)
    if (l.visible)
      expected.push_back(l.length);
  for (const auto& p : drawn.of("polyline"))
    lengths.push_back(p.points.front().distanceTo(p.points.back()));
  ASSERT_EQ(lengths.size(), expected.size());
  ASSERT_GT(lengths[0], 0.0);
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(lengths[i] / lengths[0], expected[i] / expected[0], 1e-9) << i;
  odDgHiddenLevelListClear();
}

TEST_F(GsLayoutHelperTest, SetupForPrintingAndDisplayStyleContexts)
{
  auto plot = make<PlotContext>();
  plot->setDatabase(db.get());
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), plot.get());
  auto* view = dynamic_cast<OdGsBaseVectorizeView*>(device->viewAt(0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->lineweightEnum().empty());
  EXPECT_DOUBLE_EQ(view->lineweightToDcScale(), 1.0 / 14.1);
  helper.release();

  auto styled = make<StyleContext>();
  styled->setDatabase(db.get());
  auto other = make<TestDevice>();
  styled->setLineWeightConfiguration(0, 0);
  styled->setLineWeightConfiguration(1, 2);
  styled->setLineWeightConfiguration(2, 1);
  EXPECT_DOUBLE_EQ(styled->getScaleValue(), 0.0);
  helper = odDgSetupModelViews(modelId, viewId, other.get(), styled.get());
  // Every styled drawing gets the scale, not only an export one.
  EXPECT_DOUBLE_EQ(styled->getScaleValue(), 19.68503937007874);
  EXPECT_EQ(styled->lineWeightConfiguration(0), 1u);
  EXPECT_EQ(styled->lineWeightConfiguration(1), 0u);
  EXPECT_EQ(styled->lineWeightConfiguration(2), 3u);
  helper.release();

  // The export context gets its scale; its weights come from plot styles.
  OdSmartPtr<OdGiContextForDgDatabaseToExport> exporting = OdGiContextForDgDatabaseToExport::createObject();
  exporting->setDatabase(db.get());
  EXPECT_DOUBLE_EQ(exporting->getExportScale(), 1.0);
  auto third = make<TestDevice>();
  helper = odDgSetupModelViews(modelId, viewId, third.get(), exporting.get());
  EXPECT_DOUBLE_EQ(exporting->getExportScale(), 19.68503937007874);
  auto* exportView = dynamic_cast<OdGsBaseVectorizeView*>(third->viewAt(0));
  ASSERT_NE(exportView, nullptr);
  EXPECT_DOUBLE_EQ(exportView->lineweightToDcScale(), 1.0 / 14.1);
  helper.release();

  // A host's display factor scales the weights relative to the default.
  auto scaled = make<PlotContext>();
  scaled->setDatabase(db.get());
  scaled->setLineWeightDisplayFactor(2.0 * kDefaultLineWeightDisplayFactor);
  auto fourth = make<TestDevice>();
  helper = odDgSetupModelViews(modelId, viewId, fourth.get(), scaled.get());
  auto* scaledView = dynamic_cast<OdGsBaseVectorizeView*>(fourth->viewAt(0));
  ASSERT_NE(scaledView, nullptr);
  EXPECT_DOUBLE_EQ(scaledView->lineweightToDcScale(), 2.0 / 14.1);
}

TEST_F(GsLayoutHelperTest, TheDatabaseExtensionSetsUpTheActiveModelThroughItsFirstOpenView)
{
  OdDgDatabasePE* pe = static_cast<OdDgDatabasePE*>(odDgDatabasePE());
  ASSERT_EQ(db->getActiveModelId(), modelId);
  OdGsDevicePtr made = pe->setUpActiveModelViews(device.get(), context.get());
  OdGsDeviceForDgModel* helper = dynamic_cast<OdGsDeviceForDgModel*>(made.get());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->layoutId(), modelId);
  EXPECT_EQ(helper->underlyingDevice(), device.get());
  EXPECT_EQ(device->numViews(), 1);
  // The view drawn is the first open one of the model's group.
  const OdDgElementId groupId = db->viewGroupOfModelInTable(modelId);
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
  ASSERT_FALSE(group.isNull());
  OdDgElementId firstOpen;
  for (const OdDgElementId& id : group->getViewIds())
    if (firstOpen.isNull() && OdDgView::cast(id.openObject().get())->getViewOn())
      firstOpen = id;
  ASSERT_FALSE(firstOpen.isNull());
  EXPECT_EQ(context->getView(), firstOpen);
  // References are not given views of their own on this road.
  EXPECT_FALSE(context->getDrawReferences());

  // The view's own model, or the active one for a view without a model.
  auto other = make<TestDevice>();
  other->onSize(OdGsDCRect(0, 400, 300, 0));
  OdGsDevicePtr byView = pe->setUpModelViewById(other.get(), context.get(), viewId);
  ASSERT_NE(dynamic_cast<OdGsDeviceForDgModel*>(byView.get()), nullptr);
  EXPECT_EQ(dynamic_cast<OdGsDeviceForDgModel*>(byView.get())->layoutId(), modelId);
  EXPECT_EQ(other->numViews(), 1);
  EXPECT_EQ(codeOf([&] { pe->setUpModelViewById(other.get(), context.get(), modelId); }), eNotThatKindOfClass);

  EXPECT_EQ(codeOf([&] { pe->setUpActiveModelViews(nullptr, context.get()); }), eNullPtr);
  EXPECT_EQ(codeOf([&] { pe->setUpActiveModelViews(device.get(), nullptr); }), eNullPtr);
  auto lost = make<TestContext>();
  EXPECT_EQ(codeOf([&] { pe->setUpActiveModelViews(device.get(), lost.get()); }), eNoDatabase);
}

TEST_F(GsLayoutHelperTest, AnActiveModelWithoutViewGroupGetsOneForItsLayoutDevice)
{
  OdDgDatabasePE* pe = static_cast<OdDgDatabasePE*>(odDgDatabasePE());
  OdDgViewGroupTablePtr table = db->getViewGroupTable();
  for (const OdDgElementId& id : std::vector<OdDgElementId>(table->members()))
    if (!id.isNull() && !id.isErased())
      db->eraseElement(id);
  ASSERT_TRUE(db->viewGroupOfModelInTable(modelId).isNull());
  OdGsDevicePtr made = pe->setUpActiveModelViews(device.get(), context.get());
  ASSERT_NE(made.get(), nullptr);
  const OdDgElementId group = db->viewGroupOfModelInTable(modelId);
  ASSERT_FALSE(group.isNull());
  // Its first open view is the one drawn.
  OdDgViewGroupPtr g = OdDgViewGroup::cast(group.openObject().get());
  ASSERT_FALSE(g->getViewIds().empty());
  EXPECT_EQ(context->getView(), g->getViewIds()[0]);
}

TEST(GsClipContour, OutlinesGrowAndMasksShrinkToWholePixels)
{
  // Around a centre at (20, 20): the clip volume point goes to the far
  // corner of its pixel, the mask point to the near one.
  std::vector<OdGePoint2d> volume = {OdGePoint2d(10.2, 3.7), OdGePoint2d(29.8, 36.3)};
  std::vector<OdGePoint2d> mask = volume;
  odDgSnapClipContour(volume, true);
  odDgSnapClipContour(mask, false);
  EXPECT_TRUE(volume[0].isEqualTo(OdGePoint2d(10, 3)));
  EXPECT_TRUE(mask[0].isEqualTo(OdGePoint2d(11, 4)));
  EXPECT_TRUE(volume[1].isEqualTo(OdGePoint2d(30, 37)));
  EXPECT_TRUE(mask[1].isEqualTo(OdGePoint2d(29, 36)));
  // Whole values and values past 2^52 stay; an empty contour is left.
  std::vector<OdGePoint2d> big = {OdGePoint2d(9007199254740993.0, 1), OdGePoint2d(-5, -1)};
  const OdGePoint2d before = big[0];
  odDgSnapClipContour(big, true);
  EXPECT_EQ(big[0].x, before.x);
  std::vector<OdGePoint2d> none;
  odDgSnapClipContour(none, true);
  EXPECT_TRUE(none.empty());
}

TEST(GsLayoutHelperClass, RegisteredOnceWithTheModule)
{
  {
    OdDgModuleScope module;
    ASSERT_NE(OdGsDeviceForDgModel::desc(), nullptr);
    EXPECT_EQ(OdGsDeviceForDgModel::desc()->name(), OdString("OdGsDeviceForDgModel"));
    EXPECT_EQ(codeOf([] { OdGsDeviceForDgModel::rxInit(); }), eExtendedError);
  }
  EXPECT_EQ(OdGsDeviceForDgModel::desc(), nullptr);
  EXPECT_EQ(codeOf([] { OdGsDeviceForDgModel::rxUninit(); }), eNotInitializedYet);
}

TEST(GsLayoutHelperCorpus, EveryReadableFileSetsUpItsActiveView)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int set = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;  // protected and unreadable files are the loader's tests
    }
    const OdDgElementId modelId = db->getActiveModelId();
    OdDgModelPtr model = OdDgModel::cast(modelId.isNull() ? nullptr : modelId.openObject().get());
    if (model.isNull())
      continue;
    const OdDgElementId groupId = model->getViewGroup(false);
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.isNull() ? nullptr : groupId.openObject().get());
    if (group.isNull() || group->getViewIds().empty())
      continue;
    auto device = make<TestDevice>();
    auto context = make<TestContext>();
    context->setDatabase(db.get());
    const OdDgElementId viewId = group->getViewIds()[0];
    OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
    // Attachments of a sheet or a 2D model get views of their own; those
    // ordered before the model come before its view.
    int references = 0, before = 0;
    if (model->getType() == 1 || !model->getFlagBit0())
      for (const OdDgReferenceViewEntry& entry : odDgOrderedReferenceViews(*model))
      {
        ++references;
        before += entry.order < 0 ? 1 : 0;
      }
    ASSERT_EQ(device->numViews(), 1 + references);
    OdGsView* view = device->viewAt(before);
    EXPECT_GT(view->fieldWidth(), 0.0);
    EXPECT_GT(view->fieldHeight(), 0.0);
    EXPECT_FALSE(view->position().isEqualTo(view->target()));
    helper->update();
    EXPECT_EQ(device->updates, 1);
    ++set;
  }
  EXPECT_GT(set, 0);
}
} // namespace

TEST_F(GsLayoutHelperTest, ASectionClipGivesItsBoxInTheClipsFrame)
{
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  // Something 20 by 40 by 40 in the model, the clip's own drawing inside it:
  // open planes reach twice its diagonal.
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(-5, -10, -10));
  line->setEndPoint(OdGePoint3d(15, 30, 30));
  model->addElement(line.get());
  const double reach = 120.0;
  const struct
  {
    OdUInt32 flags;
    double front, back;
    bool clips, frontOn, backOn;
    double xmin, xmax, ymin, ymax;
  } cases[] = {
    {0x00, 1, 4, false, false, false, 0, 0, 0, 0},                        // no switch: no clip
    {0x33, 1, 4, true, false, false, 0, 5, -2, 3},                        // four crops: the clip's own box
    {0x01, 1, 4, true, false, false, 0, reach, -reach, reach},            // only the start plane
    {0x0C, 1, 4, true, true, true, -reach, reach, -reach, reach},         // depth only
    {0x0C, 2, 2 + 1e-11, true, false, false, -reach, reach, -reach, reach}, // equal depths: off
    {0x22, 1, 4, true, false, false, -reach, 5, -2, reach},               // end and lower
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.flags);
    OdDgElementPtr clip = sectionClip(c.flags, 3, -2, c.front, c.back, OdGePoint3d(7, 8, 9), 5);
    model->addElement(clip.get());
    OdGiClipBoundary b;
    ASSERT_EQ(odDgSectionClipBoundary(*clip, model.get(), b), c.clips);
    db->eraseElement(clip->elementId(), true);
    if (!c.clips)
      continue;
    ASSERT_EQ(b.m_Points.size(), 4u);
    EXPECT_EQ(b.m_Points[0], OdGePoint2d(c.xmin, c.ymax));
    EXPECT_EQ(b.m_Points[1], OdGePoint2d(c.xmin, c.ymin));
    EXPECT_EQ(b.m_Points[2], OdGePoint2d(c.xmax, c.ymin));
    EXPECT_EQ(b.m_Points[3], OdGePoint2d(c.xmax, c.ymax));
    EXPECT_EQ(b.m_bClippingFront, c.frontOn);
    EXPECT_EQ(b.m_bClippingBack, c.backOn);
    EXPECT_FALSE(b.m_bDrawBoundary);
    EXPECT_DOUBLE_EQ(b.m_dFrontClipZ, -c.front);
    EXPECT_DOUBLE_EQ(b.m_dBackClipZ, -c.back);
    EXPECT_EQ(b.m_ptPoint, OdGePoint3d(7, 8, 9));
    EXPECT_EQ(b.m_vNormal, OdGeVector3d::kZAxis);
    // Into clip space: the origin goes to the frame's origin.
    EXPECT_EQ(b.m_xToClipSpace * OdGePoint3d(7, 8, 9), OdGePoint3d::kOrigin);
  }
  // A section line drawn against the X axis runs a negative length.
  OdDgElementPtr back = sectionClip(0x02, 0, 0, 0, 0, OdGePoint3d(1, 0, 0), -4);
  EXPECT_DOUBLE_EQ(odDgSectionClipValues(*back).length, -4.0);
  // A clip of nothing is in UORs: its values come in working units.
  OdGiClipBoundary b;
  ASSERT_TRUE(odDgSectionClipBoundary(*sectionClip(0x33, 3, -2, 0, 0, OdGePoint3d(), 5), model.get(), b));
  const double k = model->convertUORsToWorkingUnits(1.0);
  EXPECT_DOUBLE_EQ(b.m_Points[2].x, 5 * k);
  EXPECT_DOUBLE_EQ(b.m_Points[2].y, -2 * k);
}

TEST_F(GsLayoutHelperTest, ASectionClippedViewClipsInThreeDimensionsAndKeepsItsReferences)
{
  device->setUserGiContext(context.get());
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  OdDgElementPtr clip = sectionClip(0x33, 3, -2, 0, 0, OdGePoint3d(), 5);
  model->addElement(clip.get());
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  dgView->setViewFlagB(20, false);
  dgView->setDependentElementAId(clip->elementId());
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
  OdGsViewPtr second = device->createView();
  device->addView(second.get());
  helper->update();
  for (int i = 0; i < device->numViews(); ++i)
  {
    auto* view = dynamic_cast<OdGsBaseVectorizeView*>(device->viewAt(i));
    ASSERT_NE(view, nullptr);
    OdGiClipBoundary b;
    ASSERT_TRUE(view->viewport3dClipping(b)) << i;
    ASSERT_EQ(b.m_Points.size(), 4u);
    EXPECT_EQ(b.m_Points[2], OdGePoint2d(5, -2));
    std::vector<int> counts;
    std::vector<OdGePoint2d> points;
    view->viewportClipRegion(counts, points);
    EXPECT_TRUE(counts.empty());
  }
  // Switched off, the clip goes from every view at the next update.
  dgView->setViewFlagB(20, true);
  helper->update();
  for (int i = 0; i < device->numViews(); ++i)
  {
    OdGiClipBoundary b;
    EXPECT_FALSE(dynamic_cast<OdGsBaseVectorizeView*>(device->viewAt(i))->viewport3dClipping(b)) << i;
  }
}

TEST_F(GsLayoutHelperTest, TheDefaultLightFollowsTheHeaderAndShinesTheWayTheViewLooks)
{
  OdDgHeaderColor color;
  color.red = 0.5;
  color.green = 0.25;
  color.blue = 1.0;
  color.intensity = 1.0;
  db->setViewLightColor(color);
  db->setViewLightOn(true);
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  OdDgLightDistant* light = dgView->getOrCreateDistantLight(false);
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->getOnFlag());
  EXPECT_EQ(light->getRed(), 0.5);
  EXPECT_EQ(light->getGreen(), 0.25);
  EXPECT_EQ(light->getBlue(), 1.0);
  EXPECT_DOUBLE_EQ(light->getIntensity(), 0.8);
  CDGView fields = dgView->fields();
  const OdDgViewParameters& p = fields.getViewParameters();
  const OdGeVector3d looking(-p.direction[0], -p.direction[1], -p.direction[2]);
  EXPECT_TRUE((light->getTransformation() * OdGeVector3d::kXAxis).isEqualTo(looking.normal()));

  // The update turns the light to look where the active view looks.
  const struct
  {
    OdGePoint3d position, target;
    OdGeVector3d up, shines;
  } cases[] = {{OdGePoint3d(0, 0, 10), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, -OdGeVector3d::kZAxis},
               {OdGePoint3d(5, 0, 0), OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, -OdGeVector3d::kXAxis},
               {OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2), OdGeVector3d::kZAxis, OdGeVector3d(1, 1, 1).normal()}};
  for (const auto& c : cases)
  {
    device->viewAt(0)->setView(c.position, c.target, c.up, 10, 10);
    helper->update();
    const OdGeVector3d shines = light->getTransformation() * OdGeVector3d::kXAxis;
    EXPECT_TRUE(shines.isEqualTo(c.shines)) << shines.x << " " << shines.y << " " << shines.z;
  }
  // A light that is off is left where it points.
  db->setViewLightOn(false);
  EXPECT_FALSE(light->getOnFlag());
  const OdGeMatrix3d before = light->getTransformation();
  device->viewAt(0)->setView(OdGePoint3d(0, 9, 0), OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 10, 10);
  helper->update();
  EXPECT_EQ(light->getTransformation(), before);
}

namespace
{
class ModelNode : public OdGsCache
{
public:
  OdGsModel* gsModel = nullptr;
  OdGsModel* model() const override { return gsModel; }
};
// An attachment that a graphics system keeps a node for.
class DrawnAttachment : public OdDgReferenceAttachmentHeader
{
public:
  OdGsCache* node = nullptr;
  OdGsCache* gsNode() const override { return node; }
};
} // namespace

TEST_F(GsLayoutHelperTest, AChangedElementReachesTheAttachmentsThatShowItsModel)
{
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  auto attachmentModel = make<RecordingModel>();
  auto node = make<ModelNode>();
  node->gsModel = attachmentModel.get();
  OdSmartPtr<DrawnAttachment> attachment(new OdRxObjectImpl<DrawnAttachment>(), kOdRxAttach);
  attachment->node = node.get();
  model->addElement(attachment.get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  model->addElement(line.get());
  auto* reactor = static_cast<OdDgGsModelLayoutHelperImpl*>(helper.get())->databaseReactor();
  // An attachment without names shows its own file's default model: it
  // was linked to it as it joined the model.
  EXPECT_EQ(1u, db->referenceLinks().linksOf(modelId).count(attachment->elementId()));
  db->referenceLinks().removeReferenceLink(modelId, attachment->elementId());
  // Without links the attachment hears nothing.
  reactor->elementModified(db.get(), line.get());
  EXPECT_TRUE(attachmentModel->notes.empty());
  db->referenceLinks().addReferenceLink(modelId, attachment->elementId());
  reactor->elementModified(db.get(), line.get());
  ASSERT_EQ(attachmentModel->notes.size(), 1u);
  EXPECT_EQ(attachmentModel->notes[0].what, "modified");
  EXPECT_EQ(attachmentModel->notes[0].drawable, attachment.get());
  EXPECT_EQ(attachmentModel->notes[0].parent, model.get());
}

// An attachment drawn in a view of its own is drawn through its reference
// layout object: its changes, its erase and the changes of the model it
// shows reach the graphics models under that object, not under its model.
TEST_F(GsLayoutHelperTest, AnAttachmentInAViewOfItsOwnIsReportedUnderItsReferenceLayout)
{
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = OdDgGsModelLayoutHelperImpl::create(device.get(), modelId);
  auto* gsModel = dynamic_cast<RecordingModel*>(helper->gsModel());
  ASSERT_NE(gsModel, nullptr);
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  auto attachmentModel = make<RecordingModel>();
  auto node = make<ModelNode>();
  node->gsModel = attachmentModel.get();
  OdSmartPtr<DrawnAttachment> attachment(new OdRxObjectImpl<DrawnAttachment>(), kOdRxAttach);
  attachment->node = node.get();
  model->addElement(attachment.get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  model->addElement(line.get());
  ASSERT_EQ(1u, db->referenceLinks().linksOf(modelId).count(attachment->elementId()));
  auto* reactor = static_cast<OdDgGsModelLayoutHelperImpl*>(helper.get())->databaseReactor();
  struct Case
  {
    bool ownView;
    bool layoutParent;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ownView ? "own view" : "drawn with its model");
    odDgReferenceSetLayoutSetupFlag(*attachment, c.ownView);
    gsModel->notes.clear();
    attachmentModel->notes.clear();
    const OdDgElement* expected =
        c.layoutParent ? db->getReferenceLayout(attachment->elementId()).get() : static_cast<OdDgElement*>(model.get());
    ASSERT_NE(expected, nullptr);
    reactor->elementModified(db.get(), attachment.get());
    reactor->elementErased(db.get(), attachment.get(), true);
    reactor->elementErased(db.get(), attachment.get(), false);
    ASSERT_EQ(gsModel->notes.size(), 3u);
    const char* what[] = {"modified", "erased", "unerased"};
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(gsModel->notes[i].what, what[i]);
      EXPECT_EQ(gsModel->notes[i].drawable, attachment.get());
      EXPECT_EQ(gsModel->notes[i].parent, expected);
    }
    // A change of the model the attachment shows (the attachment's own
    // change above was one too).
    attachmentModel->notes.clear();
    db->notifyReferenceLinks(modelId);
    ASSERT_EQ(attachmentModel->notes.size(), 1u);
    EXPECT_EQ(attachmentModel->notes[0].what, "modified");
    EXPECT_EQ(attachmentModel->notes[0].drawable, attachment.get());
    EXPECT_EQ(attachmentModel->notes[0].parent, expected);
  }
}

// A light the graphics system keeps is drawn anew when the update turns
// it, and only then.
TEST_F(GsLayoutHelperTest, TurningTheDefaultLightTellsTheGraphicsModelThatKeepsIt)
{
  db->setViewLightOn(true);
  device->setUserGiContext(context.get());
  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(modelId, viewId, device.get(), context.get());
  OdDgViewPtr dgView = OdDgView::cast(viewId.openObject().get());
  OdDgLightDistant* light = dgView->getOrCreateDistantLight(false);
  ASSERT_NE(light, nullptr);
  auto lightModel = make<RecordingModel>();
  auto node = make<ModelNode>();
  node->gsModel = lightModel.get();
  light->setGsNode(node.get());
  // Set up, the light shines the way the DGN view looks; the active view
  // now looks along X.
  device->viewAt(0)->setView(OdGePoint3d(5, 0, 0), OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 10, 10);
  helper->update();
  ASSERT_EQ(lightModel->notes.size(), 1u);
  EXPECT_EQ(lightModel->notes[0].what, "modified");
  EXPECT_EQ(lightModel->notes[0].drawable, light);
  // Already shining that way: nothing to draw anew.
  helper->update();
  EXPECT_EQ(lightModel->notes.size(), 1u);
  device->viewAt(0)->setView(OdGePoint3d(0, 5, 0), OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 10, 10);
  helper->update();
  EXPECT_EQ(lightModel->notes.size(), 2u);
  light->setGsNode(nullptr);
}

namespace
{
// A node that keeps extents for its model.
class ExtentsNode : public OdGsCache
{
public:
  OdGeExtents3d kept;
  OdGsModel* model() const override { return nullptr; }
  bool extents(OdGeExtents3d& out) const override
  {
    out = kept;
    return true;
  }
};
} // namespace

// Open planes of a section clip reach twice the diagonal of what the
// graphics system keeps of the model when it keeps valid extents, else of
// the model's own.
TEST_F(GsLayoutHelperTest, OpenSectionPlanesReachPastTheGraphicsNodesExtentsFirst)
{
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  // 20 by 40 by 40, the clip's own drawing inside it.
  line->setStartPoint(OdGePoint3d(-5, -10, -10));
  line->setEndPoint(OdGePoint3d(15, 30, 30));
  model->addElement(line.get());
  auto node = make<ExtentsNode>();
  const struct
  {
    bool withNode;
    OdGeExtents3d kept;
    double reach;
  } cases[] = {
    {false, OdGeExtents3d(), 120.0},
    {true, OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(6, 8, 0)), 20.0},
    {true, OdGeExtents3d(), 120.0},  // nothing valid kept: the model's own
  };
  for (const auto& c : cases)
  {
    node->kept = c.kept;
    model->setGsNode(c.withNode ? node.get() : nullptr);
    OdDgElementPtr clip = sectionClip(0x01, 3, -2, 1, 4, OdGePoint3d(7, 8, 9), 5);
    model->addElement(clip.get());
    OdGiClipBoundary b;
    ASSERT_TRUE(odDgSectionClipBoundary(*clip, model.get(), b));
    db->eraseElement(clip->elementId(), true);
    ASSERT_EQ(b.m_Points.size(), 4u);
    EXPECT_EQ(b.m_Points[0], OdGePoint2d(0, c.reach));
    EXPECT_EQ(b.m_Points[2], OdGePoint2d(c.reach, -c.reach));
  }
  model->setGsNode(nullptr);
}
