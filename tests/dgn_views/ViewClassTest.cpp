// The public classes of views and view groups over their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "models/DgViewGroupRecord.h"
#include "models/DgViewRecord.h"
#include "OdError.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "record/DgRecordView.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTables.h"
#include "geometry/DgLinearElements.h"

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
// A new view group in `db` with `count` new views; view i is on when `on`
// says so.
std::vector<OdDgViewPtr> addGroupWithViews(OdDgDatabase* db, OdDgViewGroupPtr& group, int count,
                                           const std::function<bool(int)>& on)
{
  group = OdDgViewGroup::createObject();
  db->addElement(group.get(), 0);
  std::vector<OdDgViewPtr> views;
  for (int i = 0; i < count; ++i)
  {
    views.push_back(OdDgView::createObject());
    views.back()->setViewOn(on(i));
    group->add(views.back().get());
  }
  return views;
}
} // namespace

TEST(ViewClass, ANewViewTakesItsFieldsIntoItsRecord)
{
  OdDgModuleScope module;
  OdDgViewPtr view = OdDgView::createObject();
  ASSERT_FALSE(view.isNull());
  EXPECT_EQ(view->getElementType(), 98);
  EXPECT_EQ(view->setIndex(3), eOk);
  EXPECT_EQ(view->setIndex(8), eInvalidInput);
  view->setModelIndex(5);
  view->setViewOn(true);
  view->setName(OdString("Plan"));
  EXPECT_EQ(view->getIndex(), 3u);
  EXPECT_EQ(view->getModelIndex(), 5);
  EXPECT_TRUE(view->getViewOn());
  EXPECT_EQ(view->getName(), OdString("Plan"));
  // Component count, then the fields.
  EXPECT_EQ(odDgElementOwnData(*view).size(), 4 + CDGView::kFieldsSize);

  EXPECT_FALSE(view->isCameraOn());
  EXPECT_EQ(codeOf([&] { view->getCamera(); }), eNotApplicable);
  view->setCameraOn(true);
  EXPECT_TRUE(view->isCameraOn());
  EXPECT_EQ(codeOf([&] { view->getCamera(); }), eOk);
  view->setCameraOn(false);
  EXPECT_FALSE(view->isCameraOn());
}

// Code that only knows how a view looks reaches the view through the
// interface of that way of looking: the changes land in the view's record,
// and the interface of the other way refuses.
TEST(ViewClass, TheCameraAndOrthographyInterfacesReachTheViewItself)
{
  OdDgModuleScope module;
  OdDgViewPtr view = OdDgView::createObject();
  ASSERT_FALSE(view.isNull());
  OdDgViewAsPerspectiveCamera& camera = *view;
  OdDgViewAsOrthography& orthography = *view;

  const std::array<double, 3> eye{{4, 5, 6}};
  orthography.setOrthographyPosition(eye);
  EXPECT_EQ(view->getOrthographyPosition(), eye);
  orthography.setOrthographyFrontClippingDistance(2.5);
  EXPECT_DOUBLE_EQ(view->getOrthographyFrontClippingDistance(), 2.5);
  EXPECT_EQ(codeOf([&] { camera.getCameraPosition(); }), eNotApplicable);
  // The stored lens angle answers either way.
  camera.setCameraLensAngle(0.7);
  EXPECT_DOUBLE_EQ(view->getCameraLensAngle(), 0.7);

  view->setCameraOn(true);
  camera.setCameraFocalLength(12.0);
  EXPECT_DOUBLE_EQ(view->getCameraFocalLength(), 12.0);
  const std::array<double, 4> window{{-2, -1, 2, 1}};
  camera.setCameraVisibleRectangle(window);
  EXPECT_EQ(view->getCameraVisibleRectangle(), window);
  EXPECT_EQ(codeOf([&] { camera.setCameraVisibleRectangle({{2, -1, -2, 1}}); }), eInvalidInput);
  EXPECT_EQ(view->getCameraVisibleRectangle(), window);
  EXPECT_EQ(codeOf([&] { orthography.getOrthographyRotation(); }), eNotApplicable);

  // The record answers through the same interfaces.
  CDGView record;
  OdDgViewAsOrthography& recordView = record;
  recordView.setOrthographyBackClippingDistance(9.0);
  EXPECT_DOUBLE_EQ(record.getOrthographyBackClippingDistance(), 9.0);
  EXPECT_EQ(codeOf([&] { static_cast<OdDgViewAsPerspectiveCamera&>(record).getCameraRotation(); }), eNotApplicable);
}

TEST(ViewClass, FittingChangesTheVolumeOnlyForAnUsableBox)
{
  OdDgModuleScope module;
  OdDgViewPtr view = OdDgView::createObject();
  view->setIndex(0);
  const OdDgByteArray before = view->recordBytes();
  EXPECT_FALSE(view->fitToExtents({{1, 1, 0}}, {{0, 0, 0}}));
  EXPECT_FALSE(view->fitToExtents({{0, 0, 0}}, {{NAN, 1, 0}}));
  EXPECT_EQ(view->recordBytes(), before);
  EXPECT_TRUE(view->fitToExtents({{0, 0, 0}}, {{100, 50, 0}}));
  const std::array<double, 3> delta = view->getDelta();
  EXPECT_GE(delta[0], 100.0);
  EXPECT_GE(delta[1], 50.0);
}

TEST(ViewClass, AViewOpenForReadRefusesChanges)
{
  OdDgModuleScope module;
  OdDgViewPtr view = OdDgView::createObject();
  view->setIndex(2);
  view->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { view->setIndex(4); }), eNotOpenForWrite);
  EXPECT_EQ(codeOf([&] { view->setViewOn(false); }), eNotOpenForWrite);
  EXPECT_EQ(view->getIndex(), 2u);
}

TEST(ViewClassFiles, ViewsAndGroupsAnswerTheirRecords)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int views = 0;
  int groups = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                    // files the loader refuses are its own tests' concern
    }
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      if (e->getElementType() == 98)
      {
        OdDgViewPtr view = OdDgView::cast(e.get());
        ASSERT_FALSE(view.isNull());
        CDGView stored;
        try
        {
          stored.readRecord(e->recordBytes());
        }
        catch (const OdError&)
        {
          return;                                  // a view too short for its fields is the reader's test
        }
        ++views;
        EXPECT_EQ(view->getIndex(), stored.getIndex());
        EXPECT_EQ(view->getModelIndex(), stored.getModelIndex());
        EXPECT_EQ(view->getViewOn(), stored.getViewOn());
        EXPECT_EQ(view->isCameraOn(), stored.isCameraOn());
        EXPECT_EQ(view->getFlags1(), stored.getFlags1());
        const OdDgByteArray before = view->recordBytes();
        view->setModelIndex(view->getModelIndex());
        view->setRenderMode(view->getRenderMode());
        EXPECT_EQ(view->recordBytes(), before);
      }
      else if (e->getElementType() == 97)
      {
        OdDgViewGroupPtr group = OdDgViewGroup::cast(e.get());
        ASSERT_FALSE(group.isNull());
        ++groups;
        CDGViewGroup stored;
        stored.readRecord(e->recordBytes());
        EXPECT_EQ(group->getLevelEntryId(), stored.getLevelEntryId());
        EXPECT_EQ(group->getColor(), stored.getColor());
        // Every live view of the group is found by its index.
        for (const OdDgElementId& id : group->getViewIds())
        {
          const OdUInt16 index = OdDgView::cast(id.openObject().get())->getIndex();
          if (index <= 7)
            EXPECT_FALSE(group->getViewAt(index).isNull());
        }
        const std::vector<OdUInt8> order = group->getViewOrder();
        EXPECT_EQ(order.size(), 8u);
        // The group shows the model of its first view.
        const std::vector<OdDgElementId> ids = group->getViewIds();
        if (!ids.empty())
          EXPECT_EQ(group->getModelIndex(), OdDgView::cast(ids.front().openObject().get())->getModelIndex());
      }
    });
  }
  EXPECT_GT(views, 0);
  EXPECT_GT(groups, 0);
}

TEST(ViewGroupClass, ViewsJoinNumberedAndShowTheGroupsModel)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  db->addElement(group.get(), 0);
  for (int i = 0; i < 3; ++i)
  {
    OdDgViewPtr view = OdDgView::createObject();
    view->setViewOn(i != 1);
    group->add(view.get());
  }
  const std::vector<OdDgElementId> views = group->getViewIds();
  ASSERT_EQ(views.size(), 3u);
  // The first view keeps index 0; the others take the next free ones.
  for (OdUInt16 i = 0; i < 3; ++i)
    EXPECT_EQ(group->getViewAt(i), views[i]);
  EXPECT_TRUE(group->getViewAt(3).isNull());

  OdDgModelTablePtr models = db->getModelTable();
  ASSERT_FALSE(models->members().empty());
  const OdDgElementId modelId = models->members().front();
  group->setModel(modelId);
  EXPECT_EQ(group->getModelId(), modelId);
  EXPECT_FALSE(group->hasViewsOfSeveralModels());
  OdDgView::cast(views[2].openObject().get())->setModelIndex(99);
  EXPECT_TRUE(group->hasViewsOfSeveralModels());
  EXPECT_THROW(group->setModel(OdDgElementId()), OdError);
  EXPECT_THROW(group->setModel(views[0]), OdError);

  // A group without a numbered view cannot show a model: refused, and its
  // unnumbered views keep what they showed.
  OdDgViewGroupPtr empty = OdDgViewGroup::createObject();
  db->addElement(empty.get(), 0);
  EXPECT_EQ(codeOf([&] { empty->setModel(modelId); }), eInvalidInput);
  OdDgViewPtr loose = OdDgView::createObject();
  empty->add(loose.get());
  ASSERT_EQ(loose->setIndex(0xFFFF), eOk);
  loose->setModelIndex(42);
  EXPECT_EQ(codeOf([&] { empty->setModel(modelId); }), eInvalidInput);
  EXPECT_EQ(loose->getModelIndex(), 42);
}

// The header values of a new group and of a view that became a component
// holder are those of the groups and views the drawing programs write, and
// a save keeps them.
TEST(ViewGroupClass, NewGroupsAndViewsCarryTheHeaderValuesOfStoredOnes)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getModelTable()->members().front().openObject().get());
  const OdDgElementId id = db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(id.openObject().get());
  ASSERT_FALSE(group.isNull());
  struct Expected
  {
    const OdDgElement* element;
    OdUInt16 flags;
  };
  std::vector<Expected> cases{{group.get(), 0x2C40}};
  std::vector<OdDgElementPtr> views;
  for (const OdDgElementId& v : group->getViewIds())
    views.push_back(v.openObject());
  ASSERT_EQ(views.size(), 8u);
  for (const OdDgElementPtr& v : views)
    cases.push_back({v.get(), 0x6C40});
  for (const Expected& c : cases)
  {
    const OdDgByteArray& r = c.element->recordBytes();
    ASSERT_GE(r.size(), OdDgRecord::kHeaderSize);
    const OdDgRecordView record(r.data(), r.size());
    EXPECT_EQ(record.flags(), c.flags) << c.element->getElementType();
    EXPECT_EQ(record.levelOrSubtype(), 1u) << c.element->getElementType();
  }
  // A loose view keeps the same bits without the complex one until it
  // gets a component.
  OdDgViewPtr loose = OdDgView::createObject();
  db->addElement(loose.get(), 0);
  loose->setViewOn(true);
  ASSERT_GE(loose->recordBytes().size(), OdDgRecord::kHeaderSize);
  const OdDgRecordView looseRecord(loose->recordBytes().data(), loose->recordBytes().size());
  EXPECT_EQ(looseRecord.flags(), 0x4C40);
  EXPECT_EQ(looseRecord.levelOrSubtype(), 1u);
  EXPECT_TRUE(loose->getViewOn());

  const std::string out = "/tmp/vt_dgn_viewheader_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
  std::remove(out.c_str());
  const OdDgElementId reread = back->getViewGroupTable()->getAt(group->getName());
  OdDgViewGroupPtr again = OdDgViewGroup::cast(reread.openObject().get());
  ASSERT_FALSE(again.isNull());
  const OdDgRecordView groupRecord(again->recordBytes().data(), again->recordBytes().size());
  EXPECT_EQ(groupRecord.flags(), 0x2C40);
  EXPECT_EQ(groupRecord.levelOrSubtype(), 1u);
  ASSERT_EQ(again->getViewIds().size(), 8u);
  OdDgElementPtr view = again->getViewIds().front().openObject();
  const OdDgRecordView viewRecord(view->recordBytes().data(), view->recordBytes().size());
  EXPECT_EQ(viewRecord.flags(), 0x6C40);
  EXPECT_EQ(viewRecord.levelOrSubtype(), 1u);
  EXPECT_EQ(again->getModelId(), back->getModelTable()->members().front());
}

TEST(ViewGroupClass, SymbologyAndViewOrderAreStored)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewGroupPtr group;
  addGroupWithViews(db.get(), group, 8, [](int i) { return i < 4; });
  group->setLevelEntryId(7);
  group->setColor(3);
  group->setLineStyle(2);
  group->setLineWeight(5);
  group->setViewGroupValue(11);
  group->setDescription(OdString("plans"));
  EXPECT_EQ(group->getLevelEntryId(), 7u);
  EXPECT_EQ(group->getColor(), 3u);
  EXPECT_EQ(group->getLineStyle(), 2u);
  EXPECT_EQ(group->getLineWeight(), 5u);
  EXPECT_EQ(group->getViewGroupValue(), 11u);
  EXPECT_EQ(group->getDescription(), OdString("plans"));
  EXPECT_EQ(odDgElementOwnData(*group).size(), 4 + CDGViewGroup::kFieldsSize);

  EXPECT_EQ(group->setViewOrder({0, 1, 2}), eInvalidInput);
  EXPECT_EQ(group->setViewOrder({0, 1, 2, 3, 4, 5, 6, 6}), eInvalidInput);
  // The linkage lists the views that are on (0 to 3) in the new order; the
  // others come first when it is read back.
  ASSERT_EQ(group->setViewOrder({3, 2, 1, 0, 7, 6, 5, 4}), eOk);
  EXPECT_EQ(group->getViewOrder(), (std::vector<OdUInt8>{4, 5, 6, 7, 3, 2, 1, 0}));
  EXPECT_TRUE(group->hasLinkage(CDGViewGroup::kViewOrderLinkageId));
}

// A group read from a file may hold view-order linkages of other arrays
// before its own; the group walks its live children, and its views show
// one model as long as their model ids agree.
TEST(ViewGroupClass, OrderFromItsOwnArrayIteratorAndModelsByModelId)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewGroupPtr group;
  std::vector<OdDgViewPtr> views = addGroupWithViews(db.get(), group, 8, [](int i) { return i < 4; });
  CDGViewGroup order;
  ASSERT_EQ(0, order.setViewOrder({7, 6, 5, 4, 3, 2, 1, 0}));
  std::vector<std::pair<OdUInt16, bool>> on;
  for (OdUInt16 i = 0; i < 8; ++i)
    on.emplace_back(i, i < 4);
  const OdDgLinkageBytes own = order.makeViewOrderLinkage(on);
  OdDgLinkageBytes foreign = own;
  foreign[4] = 0x07;  // another array id
  foreign[12] = 1;
  group->removeLinkages(CDGViewGroup::kViewOrderLinkageId);
  ASSERT_EQ(eOk, group->addRawLinkage(CDGViewGroup::kViewOrderLinkageId, foreign.data() + 4, foreign.size() - 4));
  ASSERT_EQ(eOk, group->addRawLinkage(CDGViewGroup::kViewOrderLinkageId, own.data() + 4, own.size() - 4));
  EXPECT_EQ(group->getViewOrder(), (std::vector<OdUInt8>{4, 5, 6, 7, 3, 2, 1, 0}));

  // The iterator passes over an erased view unless asked not to.
  const OdDgElementId gone = views[5]->elementId();
  ASSERT_EQ(eOk, views[5]->erase(true));
  std::vector<OdDgElementId> live, all;
  for (OdDgElementIteratorPtr it = group->createIterator(); !it->done(); it->step())
    live.push_back(it->item());
  for (OdDgElementIteratorPtr it = group->createIterator(true, false); !it->done(); it->step(true, false))
    all.push_back(it->item());
  EXPECT_EQ(live.size(), 7u);
  EXPECT_EQ(all.size(), 8u);
  EXPECT_EQ(std::count(live.begin(), live.end(), gone), 0);
  EXPECT_EQ(live, group->getViewIds());

  // Two model indexes that no model has name the same (null) model; one
  // that names a model differs from them.
  views[0]->setModelIndex(98);
  for (std::size_t i = 1; i < views.size(); ++i)
    if (i != 5)
      views[i]->setModelIndex(99);
  EXPECT_FALSE(group->hasViewsOfSeveralModels());
  const OdDgElementId modelId = db->getModelTable()->members().front();
  views[3]->setModelIndex(static_cast<OdInt32>(OdDgModel::cast(modelId.openObject().get())->getEntryId()));
  EXPECT_TRUE(group->hasViewsOfSeveralModels());
}

TEST(ViewClass, FittingToTheModelTakesItsDisplayedElements)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getModelTable()->members().front().openObject().get());
  ASSERT_FALSE(model.isNull());
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
  // An empty model changes nothing.
  const OdDgByteArray before = view->recordBytes();
  EXPECT_FALSE(view->fitToModel());
  EXPECT_EQ(view->recordBytes(), before);

  // A line string across its range draws the range's box.
  OdSmartPtr<OdDgLineString3d> line = OdDgLineString3d::createObject();
  const OdInt64 range[6] = {0, 0, 0, 1000, 500, 0};
  ASSERT_EQ(line->setRange(range, false), eOk);
  ASSERT_EQ(line->addVertex(OdGePoint3d(0, 0, 0)), eOk);
  ASSERT_EQ(line->addVertex(OdGePoint3d(1000, 500, 0)), eOk);
  db->addElement(line.get(), 0, model->elementId());
  model->graphicElementIds().push_back(line->elementId());
  OdGeExtents3d lineExtents;
  ASSERT_EQ(line->getGeomExtents(lineExtents), eOk);
  ASSERT_TRUE(view->fitToModel());
  const std::array<double, 3> delta = view->getDelta();
  EXPECT_GE(delta[0], lineExtents.maxPoint().x - lineExtents.minPoint().x);
  EXPECT_GE(delta[1], lineExtents.maxPoint().y - lineExtents.minPoint().y);
  // A view outside a database whose model index names no model is not fitted.
  OdDgViewPtr loose = OdDgView::createObject();
  loose->setModelIndex(12345);
  EXPECT_FALSE(loose->fitToModel());
}

TEST(ViewClass, SwitchesSetAtOnceStoreWhatTheyStoreOneByOne)
{
  // Two views of one database: one given its switches bit by bit, the
  // other the same bits of both words at once (the view-on and camera
  // switches and the render mode's bits among them): the same words, the
  // same view-on and camera state, the render mode untouched.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const struct
  {
    OdUInt32 mask1, values1, mask2, values2;
  } cases[] = {{0x00007EF9u, 0x00001289u, 0x001C0000u, 0x001C0000u},
               {0xFFFFFFFFu, 0x00400080u, 0x0u, 0x0u},
               {0x1F800000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x0F0F0F0Fu},
               {0x0u, 0xFFFFFFFFu, 0x00000100u, 0x00000100u}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mask1);
    OdDgViewPtr oneByOne = OdDgView::createObject(), atOnce = OdDgView::createObject();
    for (const OdDgViewPtr& v : {oneByOne, atOnce})
      db->addElement(v.get(), 0);
    for (int bit = 0; bit < 32; ++bit)
    {
      if (c.mask1 & (1u << bit))
        oneByOne->setViewFlag(bit, (c.values1 & (1u << bit)) != 0);
      if (c.mask2 & (1u << bit))
        oneByOne->setViewFlagB(bit, (c.values2 & (1u << bit)) != 0);
    }
    atOnce->setViewFlags(c.mask1, c.values1);
    atOnce->setViewFlagsB(c.mask2, c.values2);
    EXPECT_EQ(atOnce->getFlags1(), oneByOne->getFlags1());
    EXPECT_EQ(atOnce->getFlags2(), oneByOne->getFlags2());
    EXPECT_EQ(atOnce->getViewOn(), oneByOne->getViewOn());
    EXPECT_EQ(atOnce->isCameraOn(), oneByOne->isCameraOn());
    EXPECT_EQ(atOnce->getRenderMode(), OdDgView::createObject()->getRenderMode());
  }
  // A view open for reading refuses them all.
  OdDgViewPtr readOnly = OdDgView::createObject();
  db->addElement(readOnly.get(), 0);
  readOnly->setOpenMode(kDgForRead);
  EXPECT_THROW(readOnly->setViewFlags(1, 1), OdError);
  EXPECT_THROW(readOnly->setViewFlagsB(1, 1), OdError);
}

TEST(ViewClass, SwitchesWindowAndOrthographyReachTheRecord)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setIndex(0);
  // Defaults of a new view: line weights shown, texts not hidden.
  EXPECT_TRUE(view->getViewFlag(3));
  EXPECT_FALSE(view->getViewFlag(1));
  view->setViewFlag(1, true);
  view->setViewFlagB(8, true);
  EXPECT_TRUE(view->getViewFlag(1));
  EXPECT_TRUE(view->getViewFlagB(8));
  EXPECT_EQ(view->fields().getFlags1() & 0x2u, 0x2u);
  // Bit 7 is the view-on switch, bit 22 the camera; the render-mode bits
  // are not switches.
  view->setViewFlag(7, true);
  EXPECT_TRUE(view->getViewOn());
  const OdUInt32 mode = view->getRenderMode();
  view->setViewFlag(24, !view->getViewFlag(24));
  EXPECT_EQ(view->getRenderMode(), mode);

  view->setWindowRectangle({{10, 20, 300, 400}});
  EXPECT_EQ(view->getWindowRectangle(), (std::array<OdInt64, 4>{{10, 20, 300, 400}}));

  std::array<double, 3> lo{{-5, -5, -5}};
  std::array<double, 3> hi{{5, 10, 5}};
  view->setOrthographyVisibleBox(lo, hi);
  std::array<double, 3> lo2, hi2;
  view->getOrthographyVisibleBox(lo2, hi2);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(lo2[i], lo[i], 1e-9);
    EXPECT_NEAR(hi2[i], hi[i], 1e-9);
  }
  view->setCameraOn(true);
  EXPECT_THROW(view->getOrthographyVisibleBox(lo2, hi2), OdError);

  // Level masks join the view; the view shows the model of its index.
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  view->add(mask.get());
  EXPECT_EQ(mask->ownerId(), view->elementId());
  ASSERT_EQ(view->childIds().size(), 1u);
  const OdDgElementId modelId = db->getModelTable()->members().front();
  view->setModelIndex(static_cast<OdInt32>(OdDgModel::cast(modelId.openObject().get())->getEntryId()));
  EXPECT_EQ(view->getModelId(), modelId);
  view->setModelIndex(4711);
  EXPECT_TRUE(view->getModelId().isNull());
}

// The named switches reach the bits the stored flag words keep them in; the
// "Clear" switches speak of the cleared bit.
TEST(ViewClass, NamedSwitchesReachTheirBitsAndClearSwitchesAreInverted)
{
  OdDgModuleScope module;
  OdDgViewPtr view = OdDgView::createObject();
  // A new view: line weights, pattern and construction classes,
  // dimensions and fills shown; texts shown; view off; clipping planes on.
  EXPECT_TRUE(view->getViewFlag3());
  EXPECT_TRUE(view->getViewFlag4());
  EXPECT_TRUE(view->getViewFlag12());
  EXPECT_TRUE(view->getViewFlag13());
  EXPECT_TRUE(view->getViewFlag16());
  EXPECT_FALSE(view->getViewFlag1());
  EXPECT_FALSE(view->getViewFlag7());
  EXPECT_FALSE(view->getViewFlagB18Clear());
  EXPECT_FALSE(view->getViewFlagB19Clear());
  EXPECT_TRUE(view->getViewFlagB12Clear());
  EXPECT_EQ(view->isNamedView(), view->getViewFlagB15());

  struct Row
  {
    const char* name;
    bool second;
    int bit;
    bool inverted;
    std::function<void(bool)> set;
    std::function<bool()> get;
  };
  OdDgView* v = view.get();
  const Row rows[] = {
    {"1", false, 1, false, [v](bool on) { v->setViewFlag1(on); }, [v] { return v->getViewFlag1(); }},
    {"10", false, 10, false, [v](bool on) { v->setViewFlag10(on); }, [v] { return v->getViewFlag10(); }},
    {"29", false, 29, false, [v](bool on) { v->setViewFlag29(on); }, [v] { return v->getViewFlag29(); }},
    {"B6", true, 6, false, [v](bool on) { v->setViewFlagB6(on); }, [v] { return v->getViewFlagB6(); }},
    {"B15", true, 15, false, [v](bool on) { v->setViewFlagB15(on); }, [v] { return v->getViewFlagB15(); }},
    {"B12Clear", true, 12, true, [v](bool on) { v->setViewFlagB12Clear(on); }, [v] { return v->getViewFlagB12Clear(); }},
    {"B18Clear", true, 18, true, [v](bool on) { v->setViewFlagB18Clear(on); }, [v] { return v->getViewFlagB18Clear(); }},
    {"B20Clear", true, 20, true, [v](bool on) { v->setViewFlagB20Clear(on); }, [v] { return v->getViewFlagB20Clear(); }},
  };
  for (const Row& r : rows)
  {
    for (bool on : {true, false, true})
    {
      const OdUInt32 other = r.second ? view->getFlags1() : view->getFlags2();
      r.set(on);
      const OdUInt32 word = r.second ? view->getFlags2() : view->getFlags1();
      const bool stored = (word >> r.bit) & 1u;
      EXPECT_EQ(stored, r.inverted ? !on : on) << r.name;
      EXPECT_EQ(r.get(), on) << r.name;
      // The other word stays as it was.
      EXPECT_EQ(r.second ? view->getFlags1() : view->getFlags2(), other) << r.name;
    }
  }
  EXPECT_TRUE(view->isNamedView());
  view->setViewFlag22(true);
  EXPECT_TRUE(view->isCameraOn());
  view->setViewFlag7(true);
  EXPECT_TRUE(view->getViewOn());
}

// The view keeps the fields it read while its record stays the same; each
// road that changes the record (a setter, a copy of another view's record,
// a read of stored bytes) makes the getters answer the new record.
TEST(ViewClass, FieldsReadOnceFollowEveryChangeOfTheRecord)
{
  OdDgModuleScope module;
  OdDgViewPtr view = OdDgView::createObject();
  view->setModelIndex(2);
  view->setViewOn(false);
  EXPECT_EQ(view->getModelIndex(), 2);
  EXPECT_FALSE(view->getViewOn());
  view->setViewOn(true);
  EXPECT_TRUE(view->getViewOn());
  EXPECT_EQ(view->fieldsRead().getModelIndex(), 2);

  OdDgViewPtr other = OdDgView::createObject();
  other->setModelIndex(7);
  other->setIndex(4);
  view->copyRecordFrom(*other);
  EXPECT_EQ(view->getModelIndex(), 7);
  EXPECT_EQ(view->getIndex(), 4u);
  EXPECT_FALSE(view->getViewOn());

  other->setModelIndex(9);
  const OdDgByteArray stored = other->recordBytes();
  OdDgRecordKey key;
  key.read(stored.data(), stored.size(), other->recordSubType());
  view->readRecord(key, stored.data(), static_cast<OdUInt32>(stored.size()));
  EXPECT_EQ(view->getModelIndex(), 9);
  EXPECT_EQ(view->fields().getModelIndex(), 9);
}
