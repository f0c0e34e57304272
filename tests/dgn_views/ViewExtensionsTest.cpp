// The abstract view and display-style extensions of DGN views, and zooming
// a view to its model's extents through them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "displaystyles/DgDisplayStyleRecord.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "geometry/DgColorTableElement.h"
#include "lights/DgImageBackground.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "models/DgViewExtensions.h"
#include "models/DgViewRecord.h"
#include "OdError.h"
#include "OdGiViewportTraits.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgViewClasses.h"
#include "geometry/DgLinearElements.h"

namespace
{
// Turns a thrown OdError into its code so that a test can compare it; eOk means that nothing was
// thrown. Exceptions of other types pass through and fail the test.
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

// Holds a started module, a database and its first model for one test. The members are destroyed
// in reverse order, so the module stops after the objects that were made under it.
struct Extended
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  // Null until newView has run, so a test has to make a view before it uses the extension.
  OdDgAbstractViewPEPtr pe;
  Extended()
  {
    db = services->createDatabase();
    db->initialize();
    model = OdDgModel::cast(db->getModelTable()->members().front().openObject().get());
  }
  // The view is added to the database first and then tied to the model through the model's entry
  // id. The extension is looked up on the view's class, not on the view, so calling this again
  // finds the same instance.
  OdDgViewPtr newView()
  {
    OdDgViewPtr view = OdDgView::createObject();
    db->addElement(view.get(), 0);
    view->setModelIndex(static_cast<OdInt32>(model->getEntryId()));
    pe = OdDgAbstractViewPE::cast(view->isA()->getX(OdAbstractViewPE::desc()).get());
    return view;
  }
};
} // namespace

// The module registers the view extensions when it starts.
TEST(ViewExtensions, RegisteringTwiceAndUnregisteringTwiceFail)
{
  OdDgModuleScope module;
  EXPECT_FALSE(OdDgView::desc()->getX(OdAbstractViewPE::desc()).isNull());
  // The module scope has registered the extensions already, so a second registration is refused
  // with an error and changes nothing that the next lines rely on.
  EXPECT_EQ(codeOf([] { odDgViewExtensionsInit(); }), eExtendedError);
  odDgViewExtensionsUninit();
  // The first removal succeeds; the second finds nothing registered and reports that.
  EXPECT_EQ(codeOf([] { odDgViewExtensionsUninit(); }), eNotInitializedYet);
  EXPECT_TRUE(OdDgView::desc()->getX(OdAbstractViewPE::desc()).isNull());
  // Registered again, so the module's stop finds what it started.
  odDgViewExtensionsInit();
  EXPECT_FALSE(OdDgView::desc()->getX(OdAbstractViewPE::desc()).isNull());
}

TEST(ViewExtensions, EveryViewAnswersTheSameInstances)
{
  Extended t;
  OdDgViewPtr a = t.newView();
  OdDgViewPtr b = t.newView();
  ASSERT_FALSE(t.pe.isNull());
  // The extension belongs to the class, so two views share one object. It can therefore hold no
  // state of a single view, which is why its methods take the view as an argument.
  EXPECT_EQ(OdAbstractViewPE::cast(a.get()).get(), OdAbstractViewPE::cast(b.get()).get());
  OdDgDisplayStyleViewPEPtr ds = OdDgDisplayStyleViewPE::cast(a.get());
  ASSERT_FALSE(ds.isNull());
  EXPECT_TRUE(ds->getDisplayStyleId(a.get()).isNull());
  // Neither class makes objects of its own.
  EXPECT_TRUE(OdDgDisplayStyleViewPE::desc()->constructor() == nullptr);
  EXPECT_TRUE(OdDgAbstractViewPE::desc()->constructor() == nullptr);
  EXPECT_TRUE(OdDgAbstractViewPE::desc()->isDerivedFrom(OdAbstractViewPE::desc()));
}

TEST(ViewExtensions, AParallelViewHasTheWholeWindowAndIgnoresCornersAndLens)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  ASSERT_FALSE(t.pe.isNull());
  EXPECT_EQ(t.pe->lowerLeftCorner(view.get()), OdGePoint2d(0, 0));
  EXPECT_EQ(t.pe->upperRightCorner(view.get()), OdGePoint2d(1, 1));
  // Comparing the whole record, and not single getters, shows that neither setter below writes
  // anything into a parallel view.
  const OdDgByteArray before = view->recordBytes();
  t.pe->setViewCorners(view.get(), OdGePoint2d(0.2, 0.2), OdGePoint2d(0.5, 0.5));
  t.pe->setLensLength(view.get(), 35);
  EXPECT_EQ(view->recordBytes(), before);
  // Still 50 after 35 was set: a parallel view reports a fixed lens length.
  EXPECT_EQ(t.pe->lensLength(view.get()), 50.0);
}

TEST(ViewExtensions, SettingAPerspectiveViewSwitchesTheCameraOn)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  // The target is the origin and the direction (0, 0, 10). Its length is not kept as the camera
  // distance: the eye ends up at z = 75, equal to the focal length, and the field width reads 54
  // although 36 was passed.
  t.pe->setView(view.get(), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 10), OdGeVector3d(0, 1, 0), 36, 36, true);
  EXPECT_TRUE(view->isCameraOn());
  EXPECT_NEAR(view->getCameraFocalLength(), 75.0, 1e-9);
  const std::array<double, 3> eye = view->getCameraPosition();
  EXPECT_NEAR(eye[2], 75.0, 1e-9);
  EXPECT_NEAR(t.pe->fieldWidth(view.get()), 54.0, 1e-9);
  EXPECT_NEAR(view->getCameraLensAngle(), 2 * std::atan(5.8 / 0.05), 1e-12);
  EXPECT_EQ(t.pe->lowerLeftCorner(view.get()), OdGePoint2d(0, 0));
  EXPECT_TRUE(t.pe->isPerspective(view.get()));
}

TEST(ViewExtensions, FrontClipRenderModeAndClippingSwitches)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  view->setOrthographyVisibleBox({{0, 0, -10}}, {{100, 50, 10}});
  view->setOrthographyPosition({{50, 25, 20}});
  // Kept for comparison, since moving the front clip must turn neither the view nor shift its
  // position.
  const std::array<double, 9> rotation = view->getRotation();
  t.pe->setFrontClipDistance(view.get(), -4.0);
  EXPECT_NEAR(t.pe->frontClipDistance(view.get()), -4.0, 1e-9);
  EXPECT_EQ(view->getRotation(), rotation);
  EXPECT_EQ(view->getOrthographyPosition(), (std::array<double, 3>{{50, 25, 20}}));
  // The render mode is written together with flag B13. The extension's number is not always the
  // stored one: 5 is stored as 5, but 2 is stored as 4, as the test of a view open for read shows.
  t.pe->setRenderMode(view.get(), 5);
  EXPECT_EQ(view->getRenderMode(), 5u);
  EXPECT_TRUE(view->getViewFlagB13());
  EXPECT_EQ(t.pe->renderMode(view.get()), 5u);
  // Clipping is off in a new view (bits 18 and 19 set).
  EXPECT_FALSE(t.pe->isFrontClipped(view.get()));
  t.pe->setFrontClipping(view.get(), true);
  EXPECT_TRUE(t.pe->isFrontClipped(view.get()));
  // The bit has the opposite sense of the switch: set means not clipped, so turning front clipping
  // on clears it.
  EXPECT_FALSE(view->getViewFlagB(18));
}

TEST(ViewExtensions, AViewOpenForReadIsChangedAndGivenBack)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  view->downgradeOpen();
  ASSERT_EQ(view->openMode(), kDgForRead);
  // The extension gets write access for the change itself and leaves the view open for read, as it
  // was. Calling the view's own setter in that state fails with eNotOpenForWrite.
  t.pe->setRenderMode(view.get(), 2);
  EXPECT_EQ(view->openMode(), kDgForRead);
  EXPECT_EQ(view->getRenderMode(), 4u);
  // Not a view at all.
  OdDgModelPtr model = t.model;
  // The extension takes any object, so a wrong one is found at run time, through the error code.
  EXPECT_EQ(codeOf([&] { t.pe->setRenderMode(model.get(), 1); }), eNotThatKindOfClass);
  EXPECT_TRUE(t.pe->compatibleObject(view.get(), OdDgElementId()).isNull());
  // A null id comes back null and a real one comes back as it is; here the view's own id stands
  // for any element id.
  EXPECT_EQ(t.pe->compatibleObject(view.get(), view->elementId()), view->elementId());
}

TEST(ViewExtensions, AChangeGivesTheViewBackInTheOpenStateItHad)
{
  // A view nobody opened must stay free to change after one: left opened
  // for read, the model's next unit change of its views was refused.
  const OdDgOpenMode states[] = {kDgNotOpen, kDgForRead, kDgForWrite};
  for (OdDgOpenMode state : states)
  {
    SCOPED_TRACE(static_cast<int>(state));
    // A new fixture for each state, so that the open mode left by one round cannot carry over into
    // the next.
    Extended t;
    OdDgViewPtr view = t.newView();
    view->setOpenMode(state);
    ASSERT_EQ(view->openMode(), state);
    // setView changes several values of the view, so it covers the way through opening, writing
    // and giving back. The field width read afterwards proves that the change was really made.
    t.pe->setView(view.get(), OdGePoint3d(10, 20, 0), OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 40.0, 30.0, false);
    EXPECT_EQ(view->openMode(), state);
    EXPECT_NEAR(t.pe->fieldWidth(view.get()), 40.0, 1e-9);
    // The reported mode alone could mislead, so the view's own setter is tried too: it must be
    // refused when the view was open for read and work in the other two states.
    if (state == kDgForRead)
      EXPECT_EQ(codeOf([&] { view->setRenderMode(2); }), eNotOpenForWrite);
    else
    {
      EXPECT_NO_THROW(view->setRenderMode(2));
      EXPECT_EQ(view->getRenderMode(), 2u);
    }
  }
}

TEST(ViewExtensions, ZoomingAPlanViewCentresTheModel)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  // An empty model: nothing happens.
  const OdDgByteArray before = view->recordBytes();
  odDgViewZoomExtents(view.get(), 1.0);
  EXPECT_EQ(view->recordBytes(), before);
  // A line string across its range draws the range's box.
  OdSmartPtr<OdDgLineString3d> shape = OdDgLineString3d::createObject();
  // The lowest corner comes first and then the highest, matching the two vertices added below.
  const OdInt64 range[6] = {0, 0, 0, 1000, 500, 0};
  ASSERT_EQ(shape->setRange(range, false), eOk);
  ASSERT_EQ(shape->addVertex(OdGePoint3d(0, 0, 0)), eOk);
  ASSERT_EQ(shape->addVertex(OdGePoint3d(1000, 500, 0)), eOk);
  t.db->addElement(shape.get(), 0, t.model->elementId());
  // The shape's owner is named when it is added, and its id is put into the model's list of
  // graphics here as a separate step.
  t.model->graphicElementIds().push_back(shape->elementId());
  OdGeExtents3d e;
  // The expected values come from the extents the model reports, not from 1000 and 500, so the
  // checks do not depend on how stored coordinates are scaled to the model's units.
  ASSERT_EQ(t.model->getGeomExtentsForView(view->elementId(), e), eOk);
  ASSERT_TRUE(e.isValidExtents());
  // The factor widens the field around an unchanged centre: extents of 1000 by 500 would give a
  // field of 2000 by 1000 with the target at (500, 250).
  view->zoomExtents(2.0);
  const OdDgViewParameters p = view->getViewParameters();
  EXPECT_NEAR(p.fieldWidth, (e.maxPoint().x - e.minPoint().x) * 2.0, 1e-6);
  EXPECT_NEAR(p.fieldHeight, (e.maxPoint().y - e.minPoint().y) * 2.0, 1e-6);
  EXPECT_NEAR(p.target[0], (e.minPoint().x + e.maxPoint().x) / 2, 1e-6);
  EXPECT_NEAR(p.target[1], (e.minPoint().y + e.maxPoint().y) / 2, 1e-6);
}

TEST(ViewExtensions, ZoomingNeedsWriteAccessAndAModel)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  view->downgradeOpen();
  // Unlike the extension's setters, zoomExtents does not get write access for itself; the caller
  // must have opened the view for write.
  EXPECT_EQ(codeOf([&] { view->zoomExtents(1.0); }), eNotOpenForWrite);
  OdDgViewPtr loose = OdDgView::createObject();
  const OdDgByteArray before = loose->recordBytes();
  // A view outside a database has no model to measure, so the call returns quietly and leaves the
  // record as it was.
  loose->zoomExtents(1.0);
  EXPECT_EQ(loose->recordBytes(), before);
}

namespace
{
// Viewport traits that keep what a view hands them; the sub-entity values
// go to a plain traits object.
class ViewportTraits : public OdGiViewportTraits
{
public:
  // Both ids start as null. A test that must tell "set to null" from "not touched" puts another
  // value in first.
  OdDbStub* style = nullptr;
  OdDbStub* picture = nullptr;
  void setVisualStyle(OdDbStub* id) override { style = id; }
  OdDbStub* visualStyle() const override { return style; }
  void setBackground(OdDbStub* id) override { picture = id; }
  OdDbStub* background() const override { return picture; }
  // Starts as no colour, so a test can see whether the view handed one over at all.
  OdCmEntityColor colour{OdCmEntityColor::kNone};
  void setBackgroundColor(const OdCmEntityColor& c) override { colour = c; }
  OdCmEntityColor backgroundColor() const override { return colour; }

  void setColor(OdUInt16 c) override { plain.setColor(c); }
  void setTrueColor(const OdCmEntityColor& c) override { plain.setTrueColor(c); }
  void setLayer(OdDbStub* id) override { plain.setLayer(id); }
  void setLineType(OdDbStub* id) override { plain.setLineType(id); }
  void setSelectionMarker(OdGiSelectionMarker m) override { plain.setSelectionMarker(m); }
  void setFillType(OdGiFillType f) override { plain.setFillType(f); }
  void setLineWeight(int w) override { plain.setLineWeight(w); }
  void setLineTypeScale(double s) override { plain.setLineTypeScale(s); }
  void setThickness(double t) override { plain.setThickness(t); }
  void setPlotStyleName(OdDbStub* id) override { plain.setPlotStyleName(id); }
  void setTransparency(const OdGiTransparency& t) override { plain.setTransparency(t); }
  void setDrawFlags(OdUInt32 f) override { plain.setDrawFlags(f); }
  void setMaterial(OdDbStub* id) override { plain.setMaterial(id); }
  OdUInt16 color() const override { return plain.color(); }
  OdCmEntityColor trueColor() const override { return plain.trueColor(); }
  OdDbStub* layer() const override { return plain.layer(); }
  OdDbStub* lineType() const override { return plain.lineType(); }
  OdGiFillType fillType() const override { return plain.fillType(); }
  int lineWeight() const override { return plain.lineWeight(); }
  double lineTypeScale() const override { return plain.lineTypeScale(); }
  double thickness() const override { return plain.thickness(); }
  OdDbStub* plotStyleName() const override { return plain.plotStyleName(); }
  OdGiTransparency transparency() const override { return plain.transparency(); }
  OdUInt32 drawFlags() const override { return plain.drawFlags(); }
  OdDbStub* material() const override { return plain.material(); }

private:
  OdGiDummySubEntityTraits plain;
};

// Gives an element id the pointer type that the traits use. The result is good for comparing
// addresses and is not to be dereferenced as an OdDbStub.
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}
} // namespace

// A view gives the viewport that shows it its display style and, when it
// shows the background image, the database's image background.
TEST(ViewExtensions, AViewHandsItsStyleAndBackgroundToItsViewport)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  // Opened for write because the new style is also entered in the table's list of children, a step
  // apart from adding it to the database.
  OdSmartPtr<OdDgDisplayStyleTable> table = t.db->getDisplayStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  OdDgElementPtr style = OdDgElement::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
  const OdDgElementId styleId = t.db->addElementAsElement(style.get(), 0, table->elementId());
  table->appendChildId(styleId);
  const OdDgElementId picture = t.db->getDefaultImageBackgroundId();
  ASSERT_FALSE(picture.isNull());

  struct Case
  {
    const char* name;
    bool withStyle;
    bool showPicture;
  };
  const Case cases[] = {
    {"plain", false, false},
    {"styled", true, false},
    {"with its picture", false, true},
    {"styled with its picture", true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    view->setDisplayStyleId(c.withStyle ? styleId : OdDgElementId());
    ASSERT_EQ(c.withStyle, view->getDisplayStyleId() == styleId);
    view->setViewFlag29(c.showPicture);
    ViewportTraits traits;
    // The address of the traits object serves as a mark that is neither null nor a real id. A view
    // without a style must overwrite it with null, while a background that is not handed over must
    // leave it standing.
    traits.style = traits.picture = reinterpret_cast<OdDbStub*>(&traits);
    // Masked, so the test asks for this one bit and accepts whatever other bits the view reports.
    EXPECT_EQ(0x02u, view->setAttributes(&traits) & 0x02u);
    EXPECT_EQ(c.withStyle ? stubOf(styleId) : nullptr, traits.style);
    EXPECT_EQ(c.showPicture ? stubOf(picture) : reinterpret_cast<OdDbStub*>(&traits), traits.picture)
        << "the background is left alone unless the view shows its picture";
  }
  // Traits of a sub-entity take no viewport values; a view outside a
  // database hands over its style only.
  OdGiDummySubEntityTraits plain;
  // A plain traits object is no viewport traits, so the view has to find that out and skip the
  // viewport values instead of casting blindly.
  EXPECT_EQ(0x02u, view->setAttributes(&plain) & 0x02u);
  OdDgViewPtr loose = OdDgView::createObject();
  // The flag asks for the picture, but without a database there is no image background to hand
  // over, so the id stays null.
  loose->setViewFlag29(true);
  ViewportTraits traits;
  EXPECT_EQ(0x02u, loose->setAttributes(&traits) & 0x02u);
  EXPECT_EQ(nullptr, traits.style);
  EXPECT_EQ(nullptr, traits.picture);
}


// While the database's background colour switch is on, a view hands its
// viewport that colour, each part scaled by the factor and held to a byte;
// with the switch off, or outside a database, it hands none.
TEST(ViewExtensions, TheDatabasesBackgroundColourReachesTheViewportWhileItsSwitchIsOn)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  // A new database starts with the switch off.
  EXPECT_FALSE(t.db->isBackgroundColorOn());
  struct Case
  {
    const char* name;
    bool on;
    OdDgHeaderColor color;
    OdUInt32 expected;  // the viewport's raw colour; 0 for none handed
  };
  // The colour method sits in the top byte above red, green and blue. An expected black would thus
  // still not be 0, which leaves 0 free to mean that no colour is handed over.
  const OdUInt32 byColor = OdUInt32(OdCmEntityColor::kByColor) << 24;
  // Each part is multiplied by the fourth number and by 255, then cut, not rounded. With factor 2,
  // 0.5 gives 255 and 1.0 gives 510, held at 255; with factor 1, 0.5 gives 127.5 and so 0x7F, and
  // 0.2 gives 51, which is 0x33.
  const Case cases[] = {
    {"off", false, {1.0, 0.5, 0.0, 2.0}, 0},
    {"bright factor saturates", true, {1.0, 0.5, 0.0, 2.0}, byColor | 0xFFFF00u},
    {"factor one, parts cut", true, {0.5, 0.25, 1.0, 1.0}, byColor | 0x7F3FFFu},
    {"negative and not a number give 0", true, {-1.0, std::nan(""), 0.2, 1.0}, byColor | 0x000033u},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    t.db->setBackgroundColorOn(c.on);
    t.db->setBackgroundColor(c.color);
    ViewportTraits traits;
    EXPECT_EQ(0x02u, view->setAttributes(&traits) & 0x02u);
    if (!c.expected)
      EXPECT_TRUE(traits.colour.isNone());
    else
    {
      EXPECT_EQ(traits.colour.colorMethod(), OdCmEntityColor::kByColor);
      // Puts the three parts together again as 0xRRGGBB; the method was compared on the line
      // before, so the top byte is masked off.
      EXPECT_EQ(OdUInt32(traits.colour.red()) << 16 | OdUInt32(traits.colour.green()) << 8 | traits.colour.blue(),
                c.expected & 0xFFFFFFu);
    }
  }
  // A view outside a database hands no colour.
  OdDgViewPtr loose = OdDgView::createObject();
  ViewportTraits traits;
  loose->setAttributes(&traits);
  EXPECT_TRUE(traits.colour.isNone());
  // The switch and colour are the session's: a read starts them anew.
  const std::string path = std::string(::testing::TempDir()) + "background_colour.dgn";
  // Switched on before writing, so finding it off after reading shows that the file does not carry
  // it.
  t.db->setBackgroundColorOn(true);
  t.db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = t.services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  EXPECT_FALSE(back->isBackgroundColorOn());
  EXPECT_EQ(back->getBackgroundColor().intensity, 1.0);
}

namespace
{
// A display style of the fixture's database that overrides the background
// colour.
OdDgDisplayStyleTableRecordPtr addBackgroundStyle(Extended& t, OdDgElementId& id)
{
  OdSmartPtr<OdDgDisplayStyleTable> table = t.db->getDisplayStyleTable(kDgOpenForWrite);
  OdDgDisplayStyleTableRecordPtr style =
      OdDgDisplayStyleTableRecord::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
  id = t.db->addElementAsElement(style.get(), 0, table->elementId());
  table->appendChildId(id);
  style->setBackgroundColor(3);
  return style;
}
} // namespace

// A style that overrides the background sets up the database's image
// background: its environment when the style shows one, else its colour;
// without such a style the image background is switched off.
TEST(ViewExtensions, AStyleThatOverridesTheBackgroundSetsUpTheImageBackground)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  OdDgElementId styleId;
  OdDgDisplayStyleTableRecordPtr style = addBackgroundStyle(t, styleId);
  ASSERT_TRUE(style->isBackgroundColorOverridden());
  view->setDisplayStyleId(styleId);
  const OdDgElementId pictureId = t.db->getDefaultImageBackgroundId();
  // The test keeps the database's own image background open. Setting a view's attributes changes
  // that shared object, so the outcome is read here and not just from the traits.
  OdSmartPtr<OdDgImageBackground> picture = OdDgImageBackground::cast(pictureId.openObject().get());
  ASSERT_FALSE(picture.isNull());
  // The style holds a colour index, but the image background holds the colour itself, so the index
  // is looked up in the database's colour table.
  const OdUInt32 colour3 = OdDgColorTable::lookupRGB(t.db.get(), 3);
  ASSERT_NE(colour3, OdDgColorTable::lookupRGB(t.db.get(), 4)) << "the colour must tell the index";

  ViewportTraits traits;
  view->setAttributes(&traits);
  EXPECT_TRUE(picture->getUseEnvironmentFlag());
  EXPECT_EQ(colour3, picture->getSolidColor());
  EXPECT_EQ(0u, picture->getGroundColor());
  // The picture is handed over because of the style; this test has not set view flag 29 up to
  // here.
  EXPECT_EQ(stubOf(pictureId), traits.picture);

  // An environment shown by the style wins over its colour.
  style->setEnvironmentTypeDisplayed(2);
  style->setEnvironmentName(OdString("sky"));
  style->setGroundPlaneColor(0.5, 0.25, 1.0);
  style->setDisplayGroundPlaneFlag(true);
  ViewportTraits withEnvironment;
  view->setAttributes(&withEnvironment);
  EXPECT_TRUE(picture->getUseEnvironmentFlag());
  EXPECT_EQ(OdString("sky"), picture->getEnvironmentName());
  // Red is in the lowest byte here: 0.5 gives 0x7F, 0.25 gives 0x3F in the middle and 1.0 gives
  // 0xFF at the top, the parts being cut and not rounded. The viewport's background colour has red
  // on top instead.
  EXPECT_EQ(0xFF3F7Fu, picture->getGroundColor());
  EXPECT_TRUE(picture->getGroundPlaneFlag());
  EXPECT_EQ(0u, picture->getSolidColor()) << "switching off first forgets the colour";
  EXPECT_EQ(stubOf(pictureId), withEnvironment.picture);

  // Without a style: off, and forgotten; the picture only for a view that
  // shows it.
  view->setDisplayStyleId(OdDgElementId());
  view->setViewFlag29(false);
  ViewportTraits plain;
  // Drawing an unstyled view resets the shared image background, so what an earlier styled view
  // set up does not last. The order in which views set their attributes therefore matters.
  view->setAttributes(&plain);
  EXPECT_FALSE(picture->getUseEnvironmentFlag());
  EXPECT_TRUE(picture->getEnvironmentName().isEmpty());
  EXPECT_EQ(0u, picture->getGroundColor());
  EXPECT_FALSE(picture->getGroundPlaneFlag());
  // The traits began with a null picture and nothing was handed over, so it is still null.
  EXPECT_EQ(nullptr, plain.picture);
}

// A named picture with its own switch on stays off for a styled view that
// does not show pictures, and is switched on for one that does.
TEST(ViewExtensions, ANamedPictureStaysOffForAViewThatDoesNotShowIt)
{
  Extended t;
  OdDgViewPtr view = t.newView();
  OdDgElementId styleId;
  addBackgroundStyle(t, styleId);
  view->setDisplayStyleId(styleId);
  // The name is set on the database and read back from the image background, which shows that both
  // refer to the same picture.
  t.db->setImageBackgroundName(OdString("sky.jpg"));
  const OdDgElementId pictureId = t.db->getDefaultImageBackgroundId();
  OdSmartPtr<OdDgImageBackground> picture = OdDgImageBackground::cast(pictureId.openObject().get());
  ASSERT_EQ(OdString("sky.jpg"), picture->getImageFileName());

  struct Case
  {
    const char* name;
    // The picture's own switch, set below through setExtraFlag.
    bool secondSwitch;
    bool showPicture;
    bool enabled;
  };
  // The style is held back in one combination: the picture's own switch is on and the view shows
  // no pictures. Without that switch the view's flag is not needed.
  const Case cases[] = {
    {"own switch, view without pictures", true, false, false},
    {"own switch, view with pictures", true, true, true},
    {"no own switch", false, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    picture->setExtraFlag(c.secondSwitch);
    // Preset to the opposite of the expected value, so that a call which left the flag alone would
    // fail in each case.
    picture->setUseEnvironmentFlag(!c.enabled);
    view->setViewFlag29(c.showPicture);
    ViewportTraits traits;
    view->setAttributes(&traits);
    EXPECT_EQ(c.enabled, picture->getUseEnvironmentFlag());
    // Switched on, it carries the style's colour 3; switched off, the colour is cleared to 0.
    EXPECT_EQ(c.enabled ? OdDgColorTable::lookupRGB(t.db.get(), 3) : 0u, picture->getSolidColor());
    EXPECT_EQ(stubOf(pictureId), traits.picture) << "a styled view always hands the image background on";
    // The file name outlasts switching off, unlike the environment name, which is emptied.
    EXPECT_EQ(OdString("sky.jpg"), picture->getImageFileName());
  }
}

