// What a view names beside its record: camera interface through the public
// class, its ACS and display style X-attributes, level masks, dependent
// clip elements, its model; and a view group's fitting, view-order linkage
// and clone references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "storage/DgIdMapping.h"
#include "levels/DgLevelRecord.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "models/DgViewGroupRecord.h"
#include "tables/DgTables.h"
#include "models/DgViewRecord.h"
#include "models/DgViewTables.h"
#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgViewClasses.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgElementCopy.h"
#include "linestyles/DgTableRecordClasses.h"
#include "geometry/DgLinearElements.h"

namespace
{
// Runs the call and hands back the code of the OdError it throws, or eOk when it returns normally.
// A result code that the call itself returns is dropped, so eOk here means only that nothing was
// thrown. Another kind of exception passes through and fails the test.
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

// A fresh database with its first model, built anew for each test so that no state carries over.
// The members are built in the order they stand in and destroyed in reverse, so the module scope
// opens before the services are created and closes after the database is released.
struct ViewDb
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  ViewDb()
  {
    db = services->createDatabase();
    db->initialize();
    model = OdDgModel::cast(db->getModelTable()->members().front().openObject().get());
  }
  // Gives a view that stands in the database without a view group and names the model through its
  // entry id. Tests that need a view in a group create one themselves and pass it to the group's
  // add.
  OdDgViewPtr newView()
  {
    OdDgViewPtr view = OdDgView::createObject();
    db->addElement(view.get(), 0);
    view->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
    return view;
  }
};
} // namespace

TEST(ViewInterfaces, CameraAndOrthographyReachTheRecordAndRefuseBadValues)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  // A new view has its camera off, so the camera interface answers eNotApplicable to a getter and
  // a setter alike, even though the rotation offered is a valid one.
  EXPECT_EQ(codeOf([&] { view->getCameraPosition(); }), eNotApplicable);
  EXPECT_EQ(codeOf([&] { view->setCameraRotation({{1, 0, 0, 0, 1, 0, 0, 0, 1}}); }), eNotApplicable);
  view->setOrthographyPosition({{1, 2, 3}});
  EXPECT_EQ(view->getOrthographyPosition(), (std::array<double, 3>{{1, 2, 3}}));
  const OdDgByteArray before = view->recordBytes();
  // The first two rows are both (1, 0, 0), so this is no rotation. The lens angle of zero is
  // refused for its value and not for the camera state, although the camera is still off. Neither
  // refusal may touch the record, hence the byte comparison.
  EXPECT_EQ(codeOf([&] { view->setOrthographyRotation({{1, 0, 0, 1, 0, 0, 0, 0, 1}}); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { view->setCameraLensAngle(0.0); }), eInvalidInput);
  EXPECT_EQ(view->recordBytes(), before);

  // Switch 22 is the camera switch itself: setting it by number turns the camera on, and from here
  // the orthography getters are the ones that refuse.
  view->setViewFlag22(true);
  EXPECT_TRUE(view->isCameraOn());
  view->setCameraPosition({{0, 0, 50}});
  view->setCameraFocalLength(40);
  view->setCameraVisibleRectangle({{-10, -5, 10, 5}});
  EXPECT_EQ(view->getCameraPosition(), (std::array<double, 3>{{0, 0, 50}}));
  EXPECT_EQ(view->getCameraFocalLength(), 40.0);
  EXPECT_EQ(view->getCameraVisibleRectangle(), (std::array<double, 4>{{-10, -5, 10, 5}}));
  EXPECT_EQ(codeOf([&] { view->getOrthographyRotation(); }), eNotApplicable);
  // The parameters are derived from the camera fields. The width is 10 - (-10) = 20 from the
  // visible rectangle, and the target lies one focal length below the eye, at z 50 - 40 = 10.
  const OdDgViewParameters p = view->getViewParameters();
  EXPECT_TRUE(p.perspective);
  EXPECT_NEAR(p.fieldWidth, 20.0, 1e-9);
  EXPECT_NEAR(p.target[2], 10.0, 1e-9);
}

TEST(ViewInterfaces, AReadOnlyViewRefusesEverySetter)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  // From here the view is open for reading only. The getters still work, which lets the last
  // setter below fetch its own parameters before it is refused.
  view->downgradeOpen();
  const OdDgByteArray before = view->recordBytes();
  // One setter for each way of storing: record fields, the ACS and display style X-attributes, a
  // dependent linkage, and the parameters as a whole. The last one commits what the view already
  // holds, so the refusal does not depend on there being a change.
  const std::vector<std::function<void()>> setters = {
    [&] { view->setOrthographyPosition({{1, 1, 1}}); },
    [&] { view->setAcsOrigin(OdGePoint3d(1, 2, 3)); },
    [&] { view->setDisplayStyleIndex(2); },
    [&] { view->setDependentElementAId(OdDgElementId()); },
    [&] { view->commitViewParameters(view->getViewParameters()); }};
  for (std::size_t i = 0; i < setters.size(); ++i)
    EXPECT_EQ(codeOf(setters[i]), eNotOpenForWrite) << i;
  // The refusal comes before any byte of the record is written.
  EXPECT_EQ(view->recordBytes(), before);
}

TEST(ViewInterfaces, FieldsChangedAtOnceAreStoredAsTheSettersStoreThemOneAfterTheOther)
{
  // Each step as a setter of the view and as the same edit of its fields.
  struct Step
  {
    // Both members must describe the same change, one through the public view and one on the bare
    // fields; the comparison below means nothing if they drift apart.
    std::function<void(OdDgView&)> set;
    std::function<void(CDGView&)> edit;
  };
  // A quarter turn about z, which is a valid rotation and differs from the identity, so a lost
  // step shows.
  const std::array<double, 9> turned = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
  const std::array<double, 3> low = {{-4, -3, -2}}, high = {{6, 7, 8}};
  // The masks for the two flag words. In the calls below the first argument picks the bits to
  // change and the second gives their values, so a bit that is only in the first is cleared.
  const OdUInt32 switches = 0x1F6F9u | (1u << 16), clips = (1u << 18) | (1u << 19) | (1u << 20);
  const Step rotation{[&](OdDgView& v) { v.setOrthographyRotation(turned); },
                      [&](CDGView& f) { f.setOrthographyRotation(turned); }};
  const Step box{[&](OdDgView& v) { v.setOrthographyVisibleBox(low, high); },
                 [&](CDGView& f) { f.setOrthographyVisibleBox(low, high); }};
  const Step flags{[&](OdDgView& v) { v.setViewFlags(switches, 0x0A491u); },
                   [&](CDGView& f) { f.setFlag1Bits(switches, 0x0A491u); }};
  // The view-on switch, the camera switch and the switches that mark the
  // parameters for derivation.
  const OdUInt32 special = (1u << 7) | (1u << 22) | (1u << 1);
  const Step camera{[&](OdDgView& v) { v.setViewFlags(special, special); },
                    [&](CDGView& f) { f.setFlag1Bits(special, special); }};
  // Switches 18 to 20 of the second word are set and switch 11 is cleared in the same call, since
  // 11 is in the mask but not in the values.
  const Step cleared{[&](OdDgView& v) { v.setViewFlagsB(clips | (1u << 11), clips); },
                     [&](CDGView& f) { f.setFlag2Bits(clips | (1u << 11), clips); }};
  const Step window{[&](OdDgView& v) { v.setWindowRectangle({{10, 20, 300, 400}}); },
                    [&](CDGView& f) { f.setDeviceRectangle({{10, 20, 300, 400}}); }};
  // The order within a case matters: rotation and box appear both ways round, and the camera comes
  // before and after other steps. No case has an orthography step after the camera step, because
  // the orthography interface refuses a view whose camera is on.
  const std::vector<std::vector<Step>> cases = {
    {rotation, box, flags, cleared, window}, {flags, camera, cleared}, {camera, window}, {box, rotation}, {window}};
  for (std::size_t i = 0; i < cases.size(); ++i)
  {
    ViewDb t;
    // Two views of the same database start out alike. One takes the steps through its setters, the
    // other takes them in a single changeFields call.
    OdDgViewPtr one = t.newView(), all = t.newView();
    for (const Step& step : cases[i])
      step.set(*one);
    // The edits run one after the other on the same fields object, so a later edit sees what the
    // earlier ones left, as a later setter does.
    all->changeFields([&](CDGView& f) {
      for (const Step& step : cases[i])
        step.edit(f);
    });
    // The written fields must be identical. The switches are then asked for through the view's own
    // getters too, so that a view whose answers disagree with its fields is found.
    EXPECT_EQ(all->fields().writeFields(), one->fields().writeFields()) << i;
    EXPECT_EQ(all->isCameraOn(), one->isCameraOn()) << i;
    for (int bit = 0; bit < 32; ++bit)
    {
      EXPECT_EQ(all->getViewFlag(bit), one->getViewFlag(bit)) << i << " bit " << bit;
      EXPECT_EQ(all->getViewFlagB(bit), one->getViewFlagB(bit)) << i << " bit " << bit;
    }
    // The steps did change the view.
    EXPECT_NE(all->fields().writeFields(), t.newView()->fields().writeFields()) << i;
  }

  // A refused edit leaves the view as it was, the edits before it too.
  ViewDb t;
  OdDgViewPtr view = t.newView();
  const OdDgByteArray before = view->recordBytes();
  // The rectangle is a valid edit and comes first, then the matrix with two equal rows throws. The
  // exception leaves changeFields with its code, and the rectangle must be gone as well, so the
  // edits count together or not at all.
  EXPECT_EQ(codeOf([&] {
              view->changeFields([&](CDGView& f) {
                f.setDeviceRectangle({{1, 2, 3, 4}});
                f.setOrthographyRotation({{1, 0, 0, 1, 0, 0, 0, 0, 1}});
              });
            }),
            eInvalidInput);
  EXPECT_EQ(view->recordBytes(), before);
}

TEST(ViewInterfaces, CommittingParametersMovesTheViewAndKeepsWhatDidNotChange)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  // Starting from the view's own parameters keeps the members that are not set here at valid
  // values.
  OdDgViewParameters p = view->getViewParameters();
  p.target = {{0, 0, 0}};
  // The direction runs from the target to the eye, so it has to agree with the position: (0, 0, 0)
  // + (0, 0, 10) = (0, 0, 10). The up vector is perpendicular to it.
  p.direction = {{0, 0, 10}};
  p.position = {{0, 0, 10}};
  p.upVector = {{0, 1, 0}};
  p.fieldWidth = 36;
  p.fieldHeight = 36;
  // Perspective is what turns the camera on at the commit; the view had it off.
  p.perspective = true;
  EXPECT_TRUE(view->commitViewParameters(p));
  EXPECT_TRUE(view->isCameraOn());
  // The stored focal length is 75 and not the 10 units between target and position, so the commit
  // derives it and does not take the length of the direction.
  EXPECT_NEAR(view->getCameraFocalLength(), 75.0, 1e-9);
  // A second commit of what the view now answers changes nothing.
  const OdDgByteArray after = view->recordBytes();
  // This guards the round trip: a rounding difference between reading and committing would make
  // the record creep each time the parameters are passed through.
  view->commitViewParameters(view->getViewParameters());
  EXPECT_EQ(view->recordBytes(), after);
}

TEST(ViewAcs, TheViewAnswersItsModelsAcsUntilItHasItsOwn)
{
  ViewDb t;
  // The origin is set before the view exists and differs from zero, so the view can only have it
  // from the model.
  t.model->setAcsOrigin(OdGePoint3d(5, 6, 7));
  OdDgViewPtr view = t.newView();
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(5, 6, 7)));
  EXPECT_EQ(view->getAcsType(), static_cast<OdInt32>(t.model->getAcsType()));
  // X-attribute 0x57170001 holds the view's own ACS. While it is absent the getters answer from
  // the model.
  EXPECT_FALSE(view->hasXAttribute(0x57170001));
  // The same matrix writes nothing; another one is the view's own.
  view->setAcsMatrix(OdGeMatrix3d::kIdentity);
  EXPECT_FALSE(view->hasXAttribute(0x57170001));
  // The matrix starts as the identity, and the four entries make it a quarter turn about z.
  OdGeMatrix3d turned;
  turned[0][0] = 0;
  turned[0][1] = -1;
  turned[1][0] = 1;
  turned[1][1] = 0;
  view->setAcsMatrix(turned);
  ASSERT_TRUE(view->hasXAttribute(0x57170001));
  EXPECT_TRUE(view->getAcsMatrix().isEqualTo(turned));
  // Only the matrix was set, yet the origin still reads (5, 6, 7): the first real change stores a
  // whole ACS, with the remaining values taken from the model at that moment.
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(5, 6, 7)));
  // The model's ACS no longer counts.
  t.model->setAcsOrigin(OdGePoint3d(9, 9, 9));
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(5, 6, 7)));
  view->setAcsFlag(3);
  // A flag given as 3 reads back as 1, so callers can't rely on getting back the number they
  // passed.
  EXPECT_EQ(view->getAcsFlag(), 1);
  view->setAcsType(2);
  EXPECT_EQ(view->getAcsType(), 2);
  // The matrix, flag and type all went into the same X-attribute; a setter that added its own
  // would leave several and make the answer depend on their order.
  EXPECT_EQ(view->getXAttributes(0x57170001).size(), 1u);
  EXPECT_TRUE(view->getAcsElementId().isNull());
}

TEST(ViewAcs, AnAcsElementGivesTheViewItsOriginRotationAndType)
{
  ViewDb t;
  // The model gets an origin other than the element's, so the checks below can tell which of the
  // two answered.
  t.model->setAcsOrigin(OdGePoint3d(1, 1, 1));
  OdSmartPtr<OdDgACS> system = OdDgACS::createObject();
  OdGeMatrix3d turned;
  turned[0][0] = 0;
  turned[0][1] = -1;
  turned[1][0] = 1;
  turned[1][1] = 0;
  system->setOrigin(OdGePoint3d(2, 3, 4));
  system->setRotation(turned);
  system->setType(2);
  // The system has to be in the database before its id is used, since the view refers to it by
  // element id.
  t.db->addElement(system.get(), 0);
  OdDgViewPtr view = t.newView();
  view->setAcsElementId(system->elementId());
  EXPECT_EQ(view->getAcsElementId(), system->elementId());
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(2, 3, 4)));
  EXPECT_TRUE(view->getAcsMatrix().isEqualTo(turned));
  EXPECT_EQ(view->getAcsType(), 2);
  // Back to the model's ACS with the null id.
  view->setAcsElementId(OdDgElementId());
  // The null id removes the view's reference and leaves no copy of the element's values behind:
  // the origin goes from (2, 3, 4) back to the model's (1, 1, 1).
  EXPECT_TRUE(view->getAcsElementId().isNull());
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(1, 1, 1)));
}

TEST(ViewAcs, AnElementOfAnotherClassGoesBackToTheModelsAcs)
{
  ViewDb t;
  t.model->setAcsOrigin(OdGePoint3d(1, 1, 1));
  OdDgViewPtr view = t.newView();
  // The view first gets an ACS of its own, so the next call is seen to discard it. A wrong id is
  // not ignored here, unlike the wrong id passed to setDisplayStyleId.
  view->setAcsOrigin(OdGePoint3d(4, 4, 4));
  view->setAcsElementId(view->elementId());  // a view is no ACS element
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(1, 1, 1)));
  EXPECT_TRUE(view->getAcsElementId().isNull());
}

TEST(ViewDisplayStyle, TheFirstNumberCountsAndANegativeIndexRemovesIt)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  // An index of -1 stands for no display style, and the id is null to match.
  EXPECT_EQ(view->getDisplayStyleIndex(), -1);
  EXPECT_TRUE(view->getDisplayStyleId().isNull());
  view->setDisplayStyleIndex(4);
  EXPECT_EQ(view->getDisplayStyleIndex(), 4);
  // A second X-attribute of the handler does not win over the first.
  OdDgByteArray other(4, 0);
  other[0] = 9;
  // The attribute is added under the same handler next to the one setDisplayStyleIndex wrote, so
  // the handler now has two, with 4 in the first and 9 in the second.
  view->addXAttribute(0x586A0000, 0, other);
  EXPECT_EQ(view->getDisplayStyleIndex(), 4);
  view->setDisplayStyleIndex(-1);
  // Removal must take both attributes. If only the first went, the second would move up and the
  // view would suddenly answer 9.
  EXPECT_FALSE(view->hasXAttribute(0x586A0000));
  EXPECT_EQ(view->getDisplayStyleIndex(), -1);
  // An id of something that is no display style changes nothing.
  view->setDisplayStyleIndex(2);
  view->setDisplayStyleId(view->elementId());
  EXPECT_EQ(view->getDisplayStyleIndex(), 2);
  view->setDisplayStyleId(OdDgElementId());
  EXPECT_EQ(view->getDisplayStyleIndex(), -1);
}

TEST(ViewLevels, MaskChildrenAndTheIdStackDecide)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  // Without a mask child the two questions differ: a level asked for by number is not visible,
  // while the id question answers yes, even for the null id.
  EXPECT_FALSE(view->isLevelVisible(64));
  EXPECT_TRUE(view->isLevelIdVisible(OdDgElementId()));
  // The first call creates the level mask as a child of the view. The call with false further down
  // reuses that child and clears the level in it, so the count stays at one.
  view->setLevelVisible(64, true);
  ASSERT_EQ(view->childIds().size(), 1u);
  EXPECT_TRUE(view->isLevelVisible(64));
  view->setLevelVisible(64, false);
  EXPECT_EQ(view->childIds().size(), 1u);
  EXPECT_FALSE(view->isLevelVisible(64));
  // By level id: the default level through the first child.
  OdDgLevelTablePtr levels = t.db->getLevelTable();
  ASSERT_FALSE(levels.isNull());
  // The table may hold no record for level 64, in which case the id is null and the check is left
  // out.
  const OdDgElementId level = levels->getAt(64u, false);
  if (!level.isNull())
    EXPECT_FALSE(view->isLevelIdVisible(level));
  // With a mask to decide, the id must be that of a level, and a view's id throws.
  EXPECT_EQ(codeOf([&] { view->isLevelIdVisible(view->elementId()); }), eNotThatKindOfClass);
  // A stack entry that is no mask makes every level visible.
  view->pushIdStack(view->elementId());
  // The same id that threw above is now answered with true, so the stack entry is looked at before
  // the class of the id.
  EXPECT_TRUE(view->isLevelIdVisible(view->elementId()));
  view->popIdStack();
  // One push is followed by two pops; popping more often than was pushed has to leave an empty
  // stack and not fail.
  view->popIdStack();
  EXPECT_TRUE(view->idStack().empty());
}

TEST(ViewDependents, SetAndFindTheClipElementsByApplicationValue)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  // Plain views serve as clip elements, since these setters and getters don't ask for a particular
  // class.
  OdDgViewPtr boundary = t.newView();
  OdDgViewPtr mask = t.newView();
  EXPECT_TRUE(view->getDependentElementAId().isNull());
  view->setDependentElementAId(boundary->elementId());
  view->setDependentElementBId(mask->elementId());
  // Both references are stored as linkages with the same id, 0x56D0, and are told apart by their
  // application value. Code that looks them up by linkage id alone would mix up A and B.
  EXPECT_EQ(view->linkages().linkages(0x56D0).size(), 2u);
  // The setters may have left their answers in the caches. Clearing them makes the getters read
  // the linkages.
  view->clearDependentCaches();
  EXPECT_EQ(view->getDependentElementAId(), boundary->elementId());
  EXPECT_EQ(view->getDependentElementBId(), mask->elementId());
  // The null id removes B's linkage only.
  view->setDependentElementBId(OdDgElementId());
  EXPECT_EQ(view->linkages().linkages(0x56D0).size(), 1u);
  view->clearDependentCaches();
  EXPECT_EQ(view->getDependentElementAId(), boundary->elementId());
  EXPECT_TRUE(view->getDependentElementBId().isNull());
  // A deleted element is a miss, and the miss is kept until the cache goes.
  boundary->erase();
  view->clearDependentCaches();
  EXPECT_TRUE(view->getDependentElementAId().isNull());
  // This takes the erasure back, but the getter goes on answering null from the cached miss until
  // clearDependentCaches is called.
  boundary->erase(false);
  EXPECT_TRUE(view->getDependentElementAId().isNull());
  view->clearDependentCaches();
  EXPECT_EQ(view->getDependentElementAId(), boundary->elementId());
  // Outside a database there is none.
  OdDgViewPtr loose = OdDgView::createObject();
  EXPECT_TRUE(loose->getDependentElementAId().isNull());
}

TEST(ViewModel, AViewOfAGroupFollowsItsGroup)
{
  ViewDb t;
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  OdDgViewPtr member = OdDgView::createObject();
  group->add(member.get());
  // The model of a view in a group belongs to the group, so setting it on the member is refused
  // even with a valid model id.
  EXPECT_EQ(codeOf([&] { member->setModelId(t.model->elementId()); }), eNotApplicable);
  OdDgViewPtr named = t.newView();
  // No model has index 77, so the final getModelId can only succeed through the setModelId call
  // that goes through.
  named->setModelIndex(77);
  EXPECT_EQ(codeOf([&] { named->setModelId(OdDgElementId()); }), eNullObjectId);
  EXPECT_EQ(codeOf([&] { named->setModelId(group->elementId()); }), eNotThatKindOfClass);
  named->setModelId(t.model->elementId());
  EXPECT_EQ(named->getModelId(), t.model->elementId());
}

// A view joining a model takes the model's working units and, for a model
// that moves its content against its origin in master units, that move.
TEST(ViewModel, AViewJoiningAModelTakesItsWorkingUnitsAndOriginMove)
{
  // The first members set up the model and the view, and scaled and shifted give the expected
  // outcome. With namesTheModel false the view gets model index 77, and with resident false it is
  // never added to the database.
  struct Case
  {
    const char* name;
    int unitKind;
    bool moveWithOrigin;
    OdGePoint3d origin;
    bool namesTheModel;
    bool resident;
    bool scaled;
    bool shifted;
  };
  // The origin is subtracted in one row only: master units (kind 3), the move switched on and an
  // origin other than zero. Sub units (kind 4) are scaled but not shifted, and a view that has no
  // model or no database stays as it is.
  const Case cases[] = {
    {"in UORs", 0, true, OdGePoint3d(100, 200, 0), true, true, false, false},
    {"master units", 3, false, OdGePoint3d(100, 200, 0), true, true, true, false},
    {"master units moved", 3, true, OdGePoint3d(100, 200, 0), true, true, true, true},
    {"moved against a zero origin", 3, true, OdGePoint3d(0, 0, 0), true, true, true, false},
    {"sub units moved", 4, true, OdGePoint3d(100, 200, 0), true, true, true, false},
    {"a model index no model has", 3, true, OdGePoint3d(100, 200, 0), false, true, false, false},
    {"outside the database", 3, true, OdGePoint3d(100, 200, 0), true, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ViewDb t;
    t.model->setGlobalOrigin(c.origin);
    ASSERT_EQ(eOk, t.model->setWorkingUnitKind(c.unitKind));
    t.model->setMoveContentWithOrigin(c.moveWithOrigin);
    const double factor = t.model->convertUORsToWorkingUnits(1.0);
    // A factor of 1 would make a missing scale invisible. In UORs no scaling is expected, so that
    // row compares against 2.0 and passes.
    ASSERT_NE(1.0, c.unitKind == 0 ? 2.0 : factor) << "the model's units must scale";

    OdDgViewPtr view = OdDgView::createObject();
    if (c.resident)
      t.db->addElement(view.get(), 0);
    view->setModelIndex(c.namesTheModel ? static_cast<OdInt32>(t.model->getEntryId()) : 77);
    // The box is 2000 by 4000 across and centred on (2000, 4000, 0), away from zero, so that both
    // a scale and a move change the target.
    view->setOrthographyVisibleBox({{1000, 2000, -50}}, {{3000, 6000, 50}});
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(view.get());
    ASSERT_FALSE(pe.isNull());
    // Target and size are read before the move, because moveToModel changes the view in place and
    // the expected values are worked out from the old ones.
    const OdGePoint3d target = pe->target(view.get());
    const std::array<double, 3> delta = view->getDelta();

    view->moveToModel(t.model->elementId());
    const double k = c.scaled ? factor : 1.0;
    EXPECT_NEAR(delta[0] * k, view->getDelta()[0], 1e-9 * delta[0]);
    EXPECT_NEAR(delta[1] * k, view->getDelta()[1], 1e-9 * delta[1]);
    // Scaling is about zero, so the target is multiplied by the factor as well. The origin is
    // taken off afterwards, since it is already in working units and must not be scaled again.
    OdGePoint3d expected(target.x * k, target.y * k, target.z * k);
    // The origin as the model gives it, in its working units.
    if (c.shifted)
      expected -= t.model->getGlobalOrigin().asVector();
    // The depth of the target is the view's own affair; across the view it
    // follows the units and the move.
    EXPECT_NEAR(expected.x, pe->target(view.get()).x, 1e-9);
    EXPECT_NEAR(expected.y, pe->target(view.get()).y, 1e-9);
    EXPECT_FALSE(t.db->isUndoRecordingSuspended()) << "undo recording is given back";
  }
}

TEST(ViewGroupOps, OnlyViewsAreAcceptedAsChildren)
{
  // The class descriptions need the module but no database. The null description at the end is
  // refused and not followed.
  OdDgModuleScope module;
  EXPECT_TRUE(OdDgViewGroup::acceptsChild(OdDgView::desc()));
  EXPECT_FALSE(OdDgViewGroup::acceptsChild(OdDgViewGroup::desc()));
  EXPECT_FALSE(OdDgViewGroup::acceptsChild(OdDgLevelMask::desc()));
  EXPECT_FALSE(OdDgViewGroup::acceptsChild(nullptr));
}

TEST(ViewGroupOps, TheViewOrderLinkageListsTheViewsThatAreOnNow)
{
  ViewDb t;
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  // The views are kept open here so that they can be switched on later in the order in which the
  // group numbered them.
  std::vector<OdDgViewPtr> views;
  for (int i = 0; i < 8; ++i)
  {
    views.push_back(OdDgView::createObject());
    group->add(views.back().get());
  }
  group->rebuildViewOrderLinkage();
  // No view on: eight zeros, read back as 0 to 7.
  EXPECT_EQ(group->getViewOrder(), (std::vector<OdUInt8>{0, 1, 2, 3, 4, 5, 6, 7}));
  for (int i = 0; i < 4; ++i)
    views[static_cast<std::size_t>(i)]->setViewOn(true);
  // The order runs from view 7 to view 0, but only views 0 to 3 are on. The linkage leaves out 7
  // to 4 and numbers the rest from 1, so 3, 2, 1, 0 is stored as 4, 3, 2, 1 and filled up with
  // zeros.
  ASSERT_EQ(group->setViewOrder({7, 6, 5, 4, 3, 2, 1, 0}), eOk);
  group->rebuildViewOrderLinkage();
  const std::vector<const OdDgLinkageBytes*> l = group->linkages().linkages(CDGViewGroup::kViewOrderLinkageId);
  ASSERT_EQ(l.size(), 1u);
  // The eight entries lie in bytes 12 to 19, so the length is asserted before they are read.
  ASSERT_GE(l[0]->size(), 20u);
  EXPECT_EQ(std::vector<OdUInt8>(l[0]->begin() + 12, l[0]->begin() + 20), (std::vector<OdUInt8>{4, 3, 2, 1, 0, 0, 0, 0}));
  // Reading puts the views that are not listed first, in rising order, and then the listed ones as
  // stored: 4, 5, 6, 7 and then 3, 2, 1, 0. The order set for views that are off is therefore
  // lost.
  EXPECT_EQ(group->getViewOrder(), (std::vector<OdUInt8>{4, 5, 6, 7, 3, 2, 1, 0}));
}

// A save lists in a group's view-order linkage the views that are on then:
// a new group gets the linkage, and a view switched on after the order was
// set is listed in the file.
TEST(ViewGroupOps, ASaveListsTheViewsThatAreOnThen)
{
  ViewDb t;
  const OdDgElementId id = t.db->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(t.model.get());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(id.openObject().get());
  ASSERT_FALSE(group.isNull());
  // The order covers the eight views, although which of them are on is decided only below. The
  // save has to work out the linkage again from both.
  ASSERT_EQ(group->setViewOrder({7, 6, 5, 4, 3, 2, 1, 0}), eOk);
  const std::vector<OdDgElementId> views = group->getViewIds();
  ASSERT_EQ(views.size(), 8u);
  // Views 0 and 5 on, switched after the order was set.
  for (std::size_t i = 0; i < views.size(); ++i)
    OdDgView::cast(views[i].openObject().get())->setViewOn(i == 0 || i == 5);
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's file.
  const std::string out = "/tmp/vt_dgn_vieworder_" + std::to_string(::getpid()) + ".dgn";
  t.db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = t.services->createDatabase();
  back->readFile(OdString(out.c_str()));
  // The file goes before the first assertion, so a failing check leaves nothing behind.
  std::remove(out.c_str());
  // By handle: the model's own group, made with it, has the same name.
  OdDgViewGroupPtr again = OdDgViewGroup::cast(back->getElementId(id.getHandle()).openObject().get());
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->getName(), group->getName());
  const std::vector<const OdDgLinkageBytes*> l = again->linkages().linkages(CDGViewGroup::kViewOrderLinkageId);
  ASSERT_EQ(l.size(), 1u);
  ASSERT_GE(l[0]->size(), 20u);
  // Of the order 7 to 0 only 5 and 0 are on, stored from 1 as 6 and 1. Read back, the six others
  // come first in rising order, followed by 5 and 0.
  EXPECT_EQ(std::vector<OdUInt8>(l[0]->begin() + 12, l[0]->begin() + 20), (std::vector<OdUInt8>{6, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(again->getViewOrder(), (std::vector<OdUInt8>{1, 2, 3, 4, 6, 7, 5, 0}));
}

TEST(ViewGroupOps, FittingAllViewsFitsEachToItsModel)
{
  ViewDb t;
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  for (int i = 0; i < 2; ++i)
  {
    OdDgViewPtr view = OdDgView::createObject();
    group->add(view.get());
  }
  group->setModel(t.model->elementId());
  // A line string across its range draws the range's box.
  OdSmartPtr<OdDgLineString3d> shape = OdDgLineString3d::createObject();
  // The lower corner comes first and the upper corner after it: 1000 wide, 500 high and flat.
  const OdInt64 range[6] = {0, 0, 0, 1000, 500, 0};
  ASSERT_EQ(shape->setRange(range, false), eOk);
  ASSERT_EQ(shape->addVertex(OdGePoint3d(0, 0, 0)), eOk);
  ASSERT_EQ(shape->addVertex(OdGePoint3d(1000, 500, 0)), eOk);
  t.db->addElement(shape.get(), 0, t.model->elementId());
  // The shape is owned by the model and also entered in its list of graphic elements here.
  t.model->graphicElementIds().push_back(shape->elementId());
  group->fitAllViews();
  for (const OdDgElementId& id : group->getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    // The width must take in the whole shape, at least 1000; a margin or the window's proportion
    // may make it larger.
    EXPECT_GE(view->getDelta()[0], 1000.0);
    EXPECT_EQ(view->fields().getViewDistanceValue(), 0.0);
  }
}

TEST(ViewGroupOps, CloneReferencesLeaveOutTheBuiltInStyles)
{
  ViewDb t;
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  OdDgViewPtr view = OdDgView::createObject();
  group->add(view.get());
  std::vector<OdDgElementId> reported;
  const auto report = [&](const OdDgElementId& id) { reported.push_back(id); };
  // Defaults: level 64, style by level.
  group->collectReferences(report);
  OdDgLevelTablePtr levels = t.db->getLevelTable();
  const OdDgElementId level = levels.isNull() ? OdDgElementId() : levels->getAt(64u, false);
  // The order counts: the group reports its views first, then its level. The level is expected
  // only when the table has a record for 64, as otherwise there is nothing to report.
  std::vector<OdDgElementId> expected{view->elementId()};
  if (!level.isNull())
    expected.push_back(level);
  EXPECT_EQ(reported, expected);
  // Built-in style numbers from both ends of the range. They have no element to clone, so the
  // report must stay the same as with the default.
  for (OdUInt32 style : {0u, 7u, 0x7FFFFFFEu, 0x7FFFFFFFu})
  {
    group->setLineStyle(style);
    reported.clear();
    group->collectReferences(report);
    EXPECT_EQ(reported, expected) << style;
  }
}

// The public view and its record are both reached through the camera and
// the orthography interfaces; what is set there is what the view holds,
// and each interface refuses the other camera state.
TEST(ViewInterfaces, APublicViewAndItsRecordAnswerBothInterfaces)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  CDGView record;
  // Both objects are driven through the same two interface pointers. Switching the camera is not
  // done through them, so each holder brings its own call for it. The pointers are borrowed from
  // the view and the record above, which outlive the list.
  struct Holder
  {
    const char* name;
    OdDgViewAsPerspectiveCamera* camera;
    OdDgViewAsOrthography* ortho;
    std::function<void(bool)> cameraOn;
  };
  const std::vector<Holder> holders = {
    {"public view", view.get(), view.get(), [&](bool on) { view->setCameraOn(on); }},
    {"record", &record, &record, [&](bool on) { record.setCameraOn(on); }},
  };
  for (const Holder& h : holders)
  {
    SCOPED_TRACE(h.name);
    // With the camera off the box is 40 by 30. Its size is compared and not its corners, with a
    // tolerance because the answer may be computed.
    h.ortho->setOrthographyVisibleBox({{0, 0, -5}}, {{40, 30, 5}});
    std::array<double, 3> lo{}, hi{};
    h.ortho->getOrthographyVisibleBox(lo, hi);
    EXPECT_NEAR(hi[0] - lo[0], 40.0, 1e-9);
    EXPECT_NEAR(hi[1] - lo[1], 30.0, 1e-9);
    EXPECT_EQ(codeOf([&] { h.camera->getCameraPosition(); }), eNotApplicable);
    h.cameraOn(true);
    EXPECT_EQ(codeOf([&] { h.ortho->getOrthographyPosition(); }), eNotApplicable);
    h.camera->setCameraPosition({{1, 2, 100}});
    h.camera->setCameraFocalLength(60.0);
    h.camera->setCameraVisibleRectangle({{-20, -15, 20, 15}});
    EXPECT_EQ(h.camera->getCameraPosition(), (std::array<double, 3>{{1, 2, 100}}));
    EXPECT_EQ(h.camera->getCameraFocalLength(), 60.0);
    EXPECT_EQ(h.camera->getCameraVisibleRectangle(), (std::array<double, 4>{{-20, -15, 20, 15}}));
    EXPECT_EQ(codeOf([&] { h.camera->setCameraLensAngle(0.0); }), eInvalidInput);
  }
  // Through the interface the public view's record changed, as its own
  // getters and a fresh read of its fields tell.
  EXPECT_EQ(view->getCameraPosition(), (std::array<double, 3>{{1, 2, 100}}));
  EXPECT_EQ(view->fields().getCameraFocalLength(), 60.0);
}

TEST(ViewScale, AUnitScaleMovesTheViewsOwnAcsButNotTheLensAngle)
{
  ViewDb t;
  OdDgViewPtr view = t.newView();
  view->setAcsOrigin(OdGePoint3d(1, 2, 3));
  view->setCameraLensAngle(0.8);
  // The origin is kept beforehand, since the scale is applied in place and the check is that it
  // doubles.
  const std::array<double, 3> origin = view->getOrigin();
  ASSERT_EQ(view->applyUnitScale(2.0), eOk);
  // The view's own ACS origin is a length and doubles from (1, 2, 3) to (2, 4, 6). The lens angle
  // is no length and has to stay 0.8.
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(2, 4, 6)));
  EXPECT_EQ(view->getOrigin()[0], origin[0] * 2);
  EXPECT_EQ(view->getCameraLensAngle(), 0.8);
  // A factor of zero is reported by the returned code and not by an exception, and the values keep
  // the result of the first scale.
  EXPECT_EQ(view->applyUnitScale(0.0), eInvalidInput);
  EXPECT_TRUE(view->getAcsOrigin().isEqualTo(OdGePoint3d(2, 4, 6)));
  // What the element base scales follows as well.
  const double units = view->getUnitsFactor();
  ASSERT_EQ(view->applyUnitScale(2.0), eOk);
  EXPECT_DOUBLE_EQ(units * 2.0, view->getUnitsFactor());
}

TEST(ViewCopies, AViewCopiedIntoAnotherFileTakesItsDisplayStyleAlong)
{
  ViewDb t;
  OdDgDatabasePtr target = t.services->createDatabase();
  target->initialize();
  OdDgDisplayStyleTablePtr styles = t.db->getDisplayStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(styles.isNull());
  OdDgDisplayStyleTableRecordPtr style =
      OdDgDisplayStyleTableRecord::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
  style->setName(OdString("Shaded"));
  style->setIndex(3);
  styles->add(style.get(), true);
  OdDgViewPtr view = t.newView();
  view->setDisplayStyleIndex(3);
  // The view stores only the number 3; the id is found by looking for the style with that index in
  // the view's database.
  ASSERT_EQ(style->elementId(), view->getDisplayStyleId());

  OdDgCloneIdMap map(target.get());
  OdDgViewPtr copy = OdDgView::cast(odDgWblockClone(*view, map).get());
  ASSERT_FALSE(copy.isNull());
  const OdDgElementId styleCopy = map.lookup(style->elementId());
  ASSERT_FALSE(styleCopy.isNull());
  // The copy's number has to lead to the cloned style in the target. The number itself may change
  // on the way, so it is only required not to be -1.
  EXPECT_EQ(styleCopy, copy->getDisplayStyleId());
  EXPECT_GE(copy->getDisplayStyleIndex(), 0);
}

TEST(ViewFit, AFittedCameraViewHoldsTheBoxBetweenItsPlanes)
{
  CDGView v;
  // The stored position is set while the camera is still off, when setCameraPosition would be
  // refused.
  v.setStoredCameraPosition({{50, 25, 1000}});
  v.setCameraOn(true);
  ASSERT_TRUE(v.fitToExtents({{0, 0, 0}}, {{100, 50, 10}}));
  const double front = v.getCameraFrontClippingDistance(), back = v.getCameraBackClippingDistance();
  // The eye at z 1000 looks down: the box lies between 990 and 1000 away.
  EXPECT_LE(front, 990.0);
  EXPECT_GE(back, 1000.0);
  EXPECT_LT(front, back);
}

TEST(ViewTables, EachTableTakesOnlyItsMemberClass)
{
  ViewDb t;
  EXPECT_TRUE(odDgViewGroupTableAllows(OdDgViewGroup::desc()));
  EXPECT_FALSE(odDgViewGroupTableAllows(OdDgView::desc()));
  EXPECT_TRUE(odDgNamedViewTableAllows(OdDgView::desc()));
  EXPECT_FALSE(odDgNamedViewTableAllows(OdDgViewGroup::desc()));
  EXPECT_FALSE(odDgNamedViewTableAllows(nullptr));
  // The same two objects are offered to the wrong table first. The view is then taken by the named
  // view table, so a refused add leaves it fit for another table.
  OdDgViewPtr view = OdDgView::createObject();
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  EXPECT_EQ(codeOf([&] { t.db->getViewGroupTable(kDgOpenForWrite)->add(view.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { t.db->getNamedViewTable(kDgOpenForWrite)->add(group.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { t.db->getNamedViewTable(kDgOpenForWrite)->add(view.get()); }), eOk);
  EXPECT_TRUE(t.db->getNamedViewTable()->has(view->elementId()));
}

TEST(ViewGroupOps, ACopiedGroupNamesTheDestinationsLevelAndKeepsItsWeight)
{
  ViewDb t;
  OdDgDatabasePtr target = t.services->createDatabase();
  target->initialize();
  // Adds a level and returns the record opened again through the id the table gave, so the tests
  // work with what the table holds.
  const auto levelIn = [](OdDgDatabase* db, const char* name, OdUInt32 entryId) {
    OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
    return OdDgLevelTableRecord::cast(table->add(level.get()).openObject().get());
  };
  OdDgLevelTableRecordPtr walls = levelIn(t.db.get(), "Walls", 300);
  // Same name, other number: if the group kept its 300 it would name no level or a wrong one in
  // the target.
  OdDgLevelTableRecordPtr there = levelIn(target.get(), "Walls", 500);
  ASSERT_FALSE(walls.isNull());
  ASSERT_FALSE(there.isNull());
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  group->setLevelEntryId(walls->getEntryId());
  group->setLineWeight(5);
  group->setColor(3);
  std::vector<OdDgElementId> reported;
  group->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  EXPECT_NE(std::find(reported.begin(), reported.end(), walls->elementId()), reported.end());

  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(t.db.get());
  mapping->setDestinationDatabase(target.get());
  // The mapping has no pair for the level, so it is found by name and 300 becomes 500. Weight and
  // palette colour are plain values and pass through.
  group->translateReferences(*mapping);
  EXPECT_EQ(group->getLevelEntryId(), there->getEntryId());
  EXPECT_EQ(group->getLineWeight(), 5u);
  EXPECT_EQ(group->getColor(), 3u);  // a palette colour stays
}

TEST(ViewCopies, AStyleThatWasNotCopiedAndALooseViewLoseTheirReferences)
{
  ViewDb t;
  OdDgDatabasePtr target = t.services->createDatabase();
  target->initialize();
  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(t.db.get());
  mapping->setDestinationDatabase(target.get());
  // A view standing in the destination without owner and not named.
  OdDgViewPtr copy = OdDgView::createObject();
  target->addElement(copy.get(), 0);
  copy->setModelIndex(42);
  copy->setDisplayStyleIndex(3);
  // The mapping knows nothing of style 3, so the reference can't be carried over. The X-attribute
  // is removed, because a number left in it could match an unrelated style of the destination.
  copy->translateXAttributeReferences(*mapping);
  EXPECT_EQ(copy->getDisplayStyleIndex(), -1);
  EXPECT_FALSE(copy->hasXAttribute(0x586A0000));
  // Index 42 belongs to the source's numbering. Without an owner or the named switch the view has
  // no model to follow, and the index becomes 0.
  copy->translateReferences(*mapping);
  EXPECT_EQ(copy->getModelIndex(), 0);
  // A named view files under the destination's active model.
  OdDgViewPtr named = OdDgView::createObject();
  target->addElement(named.get(), 0);
  // This switch marks the view as a named one, and it alone makes the outcome differ from that of
  // the loose view above.
  named->setViewFlagB15(true);
  named->setModelIndex(42);
  named->translateReferences(*mapping);
  OdDgModelPtr active = OdDgModel::cast(target->getActiveModelId().openObject().get());
  ASSERT_FALSE(active.isNull());
  EXPECT_EQ(named->getModelIndex(), static_cast<OdInt32>(active->getEntryId()));
}

TEST(ViewGroupOps, ViewsByIndexAndAChildThatIsNoView)
{
  ViewDb t;
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  std::vector<OdDgElementId> ids;
  for (int i = 0; i < 8; ++i)
  {
    OdDgViewPtr view = OdDgView::createObject();
    group->add(view.get());
    ids.push_back(view->elementId());
  }
  for (OdUInt16 i = 0; i < 8; ++i)
    EXPECT_EQ(group->getAt(i), ids[i]);
  // An index past the last view gives a null id as long as the children are all views.
  EXPECT_TRUE(group->getAt(8).isNull());
  // A ninth view numbered by the group is refused.
  OdDgViewPtr ninth = OdDgView::createObject();
  EXPECT_EQ(codeOf([&] { group->add(ninth.get()); }), eInvalidInput);
  EXPECT_EQ(group->getViewIds().size(), 8u);
  // A level mask among the children.
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
  // The mask goes in through appendChildId, past the class check that add makes, so the group now
  // has a child that is no view.
  t.db->addElement(mask.get(), 0, group->elementId());
  group->appendChildId(mask->elementId());
  // The walk stops at the first match, before the mask; a miss meets it.
  EXPECT_EQ(group->getAt(3), ids[3]);
  EXPECT_EQ(codeOf([&] { group->getAt(9); }), eNotThatKindOfClass);
  // For the same index getViewAt answers null where getAt throws, so the two can't be exchanged in
  // code that may meet foreign children.
  EXPECT_TRUE(group->getViewAt(9).isNull());
}

namespace
{
// Returns the record as opened through the table's id, or null if that id doesn't open as a level;
// the callers assert on it where they depend on it.
OdDgLevelTableRecordPtr addLevel(OdDgDatabase* db, const char* name, OdUInt32 entryId)
{
  OdDgLevelTablePtr table = db->getLevelTable(kDgOpenForWrite);
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), entryId).get());
  return OdDgLevelTableRecord::cast(table->add(level.get()).openObject().get());
}

// The style is put into the database first and then into the table. No entry id is set here, so
// the tests read it from the record returned and don't assume a number.
OdDgLineStyleTableRecordPtr addLineStyle(OdDgDatabase* db, const char* name)
{
  OdDgLineStyleTablePtr table = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
  style->setName(OdString(name));
  db->addElement(style.get(), 0);
  EXPECT_EQ(table->add(style.get()), eOk);
  return style;
}
} // namespace

// A level or line style that the clone operation has paired already (cloned
// or brought over under another name) is the one the copy names, before any
// record of the same name.
TEST(ViewGroupOps, ACopyNamesTheRecordsTheOperationPairedBeforeNamesakes)
{
  ViewDb t;
  OdDgDatabasePtr target = t.services->createDatabase();
  target->initialize();
  OdDgLevelTableRecordPtr walls = addLevel(t.db.get(), "Walls", 300);
  addLevel(target.get(), "Walls", 500);
  // The target has two candidates: the namesake with 500 and this one with 700, which only the
  // pairing below connects with the source level.
  OdDgLevelTableRecordPtr paired = addLevel(target.get(), "Walls copy", 700);
  OdDgLineStyleTableRecordPtr rail = addLineStyle(t.db.get(), "Rail");
  addLineStyle(target.get(), "Rail");
  OdDgLineStyleTableRecordPtr pairedStyle = addLineStyle(target.get(), "Rail copy");
  ASSERT_FALSE(walls.isNull());
  ASSERT_FALSE(paired.isNull());

  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  group->setLevelEntryId(walls->getEntryId());
  group->setLineStyle(rail->getEntryId());
  std::vector<OdDgElementId> reported;
  group->collectReferences([&](const OdDgElementId& id) { reported.push_back(id); });
  // A group without views reports its level and then its line style; this style is a table record
  // and so is reported, unlike the built-in ones.
  EXPECT_EQ(reported, (std::vector<OdDgElementId>{walls->elementId(), rail->elementId()}));

  OdSmartPtr<OdDgIdMapping> mapping = OdDgIdMapping::createObject(11);
  mapping->setOriginDatabase(t.db.get());
  mapping->setDestinationDatabase(target.get());
  // The pairs have to be in the mapping before translateReferences runs, which looks there first
  // and goes by name only without a pair. The level thus becomes 700 and not 500.
  mapping->assign(OdDgIdPair(walls->elementId(), paired->elementId(), true));
  mapping->assign(OdDgIdPair(rail->elementId(), pairedStyle->elementId(), true));
  group->translateReferences(*mapping);
  EXPECT_EQ(group->getLevelEntryId(), 700u);
  EXPECT_EQ(group->getLineStyle(), pairedStyle->getEntryId());
}

// A group copied whole into another database names the destination's
// level and line style of the same names; the records it names are not
// cloned as loose elements beside the destination's tables.
TEST(ViewGroupOps, AWblockClonedGroupNamesTheDestinationsNamesakes)
{
  ViewDb t;
  OdDgDatabasePtr target = t.services->createDatabase();
  target->initialize();
  OdDgLevelTableRecordPtr walls = addLevel(t.db.get(), "Walls", 300);
  OdDgLevelTableRecordPtr wallsThere = addLevel(target.get(), "Walls", 500);
  // A trap for a copy that keeps the number: 300 exists in the target but is another level, so the
  // result would look valid and be wrong.
  addLevel(target.get(), "Doors", 300);
  OdDgLineStyleTableRecordPtr rail = addLineStyle(t.db.get(), "Rail");
  // The extra style pushes Rail to another entry id than it has in the source. The assertion below
  // makes sure of that, since with equal numbers an untranslated style would pass.
  addLineStyle(target.get(), "Fence");
  OdDgLineStyleTableRecordPtr railThere = addLineStyle(target.get(), "Rail");
  ASSERT_NE(rail->getEntryId(), railThere->getEntryId());

  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  t.db->addElement(group.get(), 0);
  OdDgViewPtr view = OdDgView::createObject();
  group->add(view.get());
  group->setLevelEntryId(walls->getEntryId());
  group->setLineStyle(rail->getEntryId());

  OdDgCloneIdMap map(target.get());
  OdDgViewGroupPtr copy = OdDgViewGroup::cast(odDgWblockClone(*group, map).get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(copy->getLevelEntryId(), wallsThere->getEntryId());
  EXPECT_EQ(copy->getLineStyle(), railThere->getEntryId());
  // The map has no entry for the two records, so they were matched by name and not cloned, unlike
  // the display style of a copied view.
  EXPECT_TRUE(map.lookup(walls->elementId()).isNull());
  EXPECT_TRUE(map.lookup(rail->elementId()).isNull());
  // The translation works on the copy; the source group still names its own level.
  EXPECT_EQ(group->getLevelEntryId(), 300u);
}
