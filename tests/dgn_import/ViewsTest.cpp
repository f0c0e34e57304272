// DGN views in the drawing: the view of the model of model space that
// ImportViewIndex picks becomes the active viewport, camera and volume
// converted with their window, lens and clipping, the render mode and
// visual style of an imported display style; named views become drawing
// views; a saved view that would show nothing is fitted after the models.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "DbLayoutSource.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdDbVisualStyle.h"
#include "OdError.h"
#include "OdGiVisualStyle.h"
#include "OdGsLayoutHelper.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "module/OdDgnImport.h"
#include "importer/DgnImportSteps.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "models/DgViewClasses.h"
#include "models/DgViewRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "views/DgnViews.h"

using namespace TD_DGN_IMPORT;

namespace
{
typedef std::array<double, 9> Rotation;
const Rotation kTop{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
// World to view, row by row: the view looks along +Y of the world (a front
// view), its up the world Z.
const Rotation kFront{{1, 0, 0, 0, 0, 1, 0, -1, 0}};

// A drawing object that hands a visual style of one lighting model to
// traits that take one, as the drawing's visual styles do.
class HandsVisualStyle : public OdDbObject
{
public:
  static OdSmartPtr<HandsVisualStyle> create(OdGiFaceStyle::LightingModel model)
  {
    OdSmartPtr<HandsVisualStyle> p(new HandsVisualStyle, kOdRxAttach);
    p->m_model = model;
    return p;
  }
  OdUInt32 setAttributes(OdGiDrawableTraits* traits) const override
  {
    if (auto* vs = dynamic_cast<OdGiVisualStyleTraits*>(traits))
    {
      OdGiVisualStyle style;
      style.faceStyle().setLightingModel(m_model);
      vs->setVisualStyle(style);
    }
    return 0;
  }

private:
  OdGiFaceStyle::LightingModel m_model = OdGiFaceStyle::kPhong;
};

class Views : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgn = services->createDatabase();
    dgn->initialize();
    model = OdDgModel::cast(dgn->getDefaultModelId().openObject(kDgOpenForWrite).get());
    groupId = dgn->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
    dgn->setActiveViewGroupId(groupId);
    drawing = drawingServices.createDatabase();
    pushImportContext(&importer, false);
  }
  void TearDown() override
  {
    while (importContextDepth() > 0)
      popImportContext();
  }

  OdDgViewPtr view(int at)
  {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
    return OdDgView::cast(group->getViewIds().at(std::size_t(at)).openObject(kDgOpenForWrite).get());
  }
  // An orthographic top view whose eye height names it: the box from
  // (0, 0, -10) to (4, 2, 10), the eye at (7, 5, 20 + at). The eye comes
  // onto the line of sight through the box centre (2, 1, 0), and the
  // target lies one unit in front of it: (2, 1, 19 + at).
  void markView(int at, bool on)
  {
    OdDgViewPtr v = view(at);
    v->setViewOn(on);
    v->setOrthographyRotation(kTop);
    v->setOrthographyVisibleBox({{0, 0, -10}}, {{4, 2, 10}});
    v->setOrthographyPosition({{7, 5, 20.0 + at}});
  }
  static double markOf(const OdDbAbstractViewTableRecord* r) { return r->target().z - 19.0; }
  OdDbViewportTableRecordPtr active()
  {
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(drawing->getViewportTableId().openObject().get());
    return OdDbViewportTableRecord::cast(table->getAt(OdString(L"*Active")).openObject().get());
  }
  OdUInt8& viewIndex() { return importer.propertyRecord().importViewIndex; }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDbHostAppServices drawingServices;
  OdDgDatabasePtr dgn;
  OdDgModelPtr model;
  OdDgElementId groupId;
  OdDbDatabasePtr drawing;
  DgnImporter importer;
};

} // namespace

TEST(ViewOffsets, ClampingRaisesANegativeFirstAndLowersASecondAboveOne)
{
  struct Case
  {
    double first, second, firstAfter, secondAfter;
  } cases[] = {{-0.5, 1.0, 0.0, 1.0}, {0.25, 1.5, 0.25, 1.0}, {-2.0, 3.0, 0.0, 1.0}, {0.1, 0.9, 0.1, 0.9},
               {1.5, -1.0, 1.5, -1.0}};
  for (const Case& c : cases)
  {
    double a = c.first, b = c.second;
    clampViewOffsets(a, b);
    EXPECT_EQ(a, c.firstAfter);
    EXPECT_EQ(b, c.secondAfter);
  }
}

TEST_F(Views, AutomaticModeTakesTheFirstViewThatIsOnAndNamesIt)
{
  markView(0, false);
  markView(1, false);
  markView(2, true);
  markView(3, true);
  viewIndex() = 255;
  importActiveView(importer, dgn.get(), drawing.get(), model.get());
  EXPECT_EQ(viewIndex(), 2);
  EXPECT_EQ(importer.propertyRecord().getInteger("ImportViewIndex"), 2);
  OdDbViewportTableRecordPtr vp = active();
  ASSERT_FALSE(vp.isNull());
  EXPECT_NEAR(markOf(vp.get()), 2.0, 1e-9);
  EXPECT_TRUE(vp->target().isEqualTo(OdGePoint3d(2, 1, 21)));
  EXPECT_TRUE(vp->viewDirection().isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_NEAR(vp->height(), 2.0, 1e-12);
  EXPECT_NEAR(vp->width(), 4.0, 1e-12);
  EXPECT_FALSE(vp->perspectiveEnabled());
}

TEST_F(Views, AViewNumberThatNoViewHasTakesTheFirstViewAndKeepsTheNumber)
{
  for (int i = 0; i < 8; ++i)
    markView(i, i != 0);
  // No view keeps the number 5.
  ASSERT_EQ(view(5)->setIndex(0xFFFF), eOk);
  viewIndex() = 5;
  importActiveView(importer, dgn.get(), drawing.get(), model.get());
  EXPECT_EQ(viewIndex(), 5);
  ASSERT_FALSE(active().isNull());
  EXPECT_NEAR(markOf(active().get()), 0.0, 1e-9);
  // A number that a view has picks that view, on or not.
  markView(6, false);
  viewIndex() = 6;
  importActiveView(importer, dgn.get(), drawing.get(), model.get());
  EXPECT_NEAR(markOf(active().get()), 6.0, 1e-9);
  EXPECT_EQ(viewIndex(), 6);
}

TEST_F(Views, NoViewGroupOfTheModelOrNoModelChangesNothing)
{
  markView(0, true);
  importActiveView(importer, dgn.get(), drawing.get(), nullptr);
  EXPECT_TRUE(active().isNull());
  // The active group shows another model: the table holds no other group.
  OdDgModelPtr other = OdDgModel::createObject();
  dgn->getModelTable(kDgOpenForWrite)->add(other.get());
  viewIndex() = 255;
  importActiveView(importer, dgn.get(), drawing.get(), other.get());
  EXPECT_TRUE(active().isNull());
  EXPECT_EQ(viewIndex(), 255);
}

// A camera: its eye stays where it is, the target one focal length ahead;
// lens and window come from the visible rectangle.
TEST_F(Views, ACameraKeepsItsEyeAndTakesLensAndWindowFromItsRectangle)
{
  // The window fractions: with |right| above |left|, b = 1 and a = 1 - 2
  // right / width; else a = 0 and b = -2 left / width; each pair then
  // clamped to the unit range.
  struct Case
  {
    std::array<double, 4> rect;  // left, bottom, right, top
    double focal;
    double ll[2], ur[2];
  } cases[] = {
    // x: b = 1, a = 1 - 12 / 8 raised to 0; y: a = 0, b = 6 / 6.
    {{{-2, -3, 6, 3}}, 10.0, {0.0, 0.0}, {1.0, 1.0}},
    // x: a = 0, b = 12 / 8 lowered to 1; y: b = 1, a = 1 - 6 / 4 raised to 0.
    {{{-6, -1, 2, 3}}, 4.0, {0.0, 0.0}, {1.0, 1.0}},
    // Off to the right only: a = 1 - 6 / 2 raised to 0.
    {{{1, -1, 3, 1}}, 2.0, {0.0, 0.0}, {1.0, 1.0}},
  };
  for (const Case& c : cases)
  {
    OdDgViewPtr v = view(0);
    v->setViewOn(true);
    v->setCameraOn(true);
    OdDgViewCamera camera = v->getCamera();
    camera.position = {{10, 20, 30}};
    camera.rotation = kFront;
    camera.focalLength = c.focal;
    camera.rectangle = c.rect;
    camera.frontClip = 1.0;
    camera.backClip = 50.0;
    v->setCamera(camera);
    importActiveView(importer, dgn.get(), drawing.get(), model.get());
    OdDbViewportTableRecordPtr vp = active();
    ASSERT_FALSE(vp.isNull());
    EXPECT_TRUE(vp->perspectiveEnabled());
    // The front view looks along +Y: the direction reaches back to the eye.
    EXPECT_TRUE(vp->viewDirection().isEqualTo(OdGeVector3d(0, -c.focal, 0)));
    EXPECT_TRUE((vp->target() + vp->viewDirection()).isEqualTo(OdGePoint3d(10, 20, 30)));
    const double mx = std::max(std::fabs(c.rect[0]), std::fabs(c.rect[2]));
    const double my = std::max(std::fabs(c.rect[1]), std::fabs(c.rect[3]));
    EXPECT_NEAR(vp->lensLength(), 1000.0 * std::min(0.018 * c.focal / mx, 0.012 * c.focal / my), 1e-9);
    EXPECT_NEAR(vp->lowerLeftCorner().x, c.ll[0], 1e-12);
    EXPECT_NEAR(vp->lowerLeftCorner().y, c.ll[1], 1e-12);
    EXPECT_NEAR(vp->upperRightCorner().x, c.ur[0], 1e-12);
    EXPECT_NEAR(vp->upperRightCorner().y, c.ur[1], 1e-12);
    EXPECT_NEAR(vp->width() / vp->height(), (c.rect[2] - c.rect[0]) / (c.rect[3] - c.rect[1]), 1e-12);
  }
}

TEST_F(Views, ACameraRectangleWithoutSizeCountsItsDivisorsAsOne)
{
  OdDgViewPtr v = view(0);
  v->setCameraOn(true);
  OdDgViewCamera camera = v->getCamera();
  camera.position = {{0, 0, 5}};
  camera.rotation = kTop;
  camera.focalLength = 2.0;
  camera.rectangle = {{0, 0, 0, 0}};
  v->setCamera(camera);
  importActiveView(importer, dgn.get(), drawing.get(), model.get());
  OdDbViewportTableRecordPtr vp = active();
  ASSERT_FALSE(vp.isNull());
  EXPECT_NEAR(vp->lensLength(), 1000.0 * std::min(0.018 * 2.0, 0.012 * 2.0), 1e-9);
  EXPECT_NEAR(vp->width(), 1.0, 1e-12);
  EXPECT_NEAR(vp->height(), 1.0, 1e-12);
  EXPECT_TRUE(std::isfinite(vp->lowerLeftCorner().x) && std::isfinite(vp->upperRightCorner().y));
}

// Front and back clipping follow the view's two switches; a switch that is
// off leaves the drawing view's clipping as it was.
TEST_F(Views, ClippingFollowsTheSwitchesThatAreOn)
{
  struct Case
  {
    bool front, back;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases)
  {
    drawing = drawingServices.createDatabase();
    markView(0, true);
    OdDgViewPtr v = view(0);
    v->setViewFlagB18Clear(c.front);
    v->setViewFlagB19Clear(c.back);
    const double front = v->getOrthographyFrontClippingDistance(), back = v->getOrthographyBackClippingDistance();
    importActiveView(importer, dgn.get(), drawing.get(), model.get());
    OdDbViewportTableRecordPtr vp = active();
    ASSERT_FALSE(vp.isNull());
    EXPECT_EQ(vp->frontClipEnabled(), c.front);
    EXPECT_EQ(vp->backClipEnabled(), c.back);
    if (c.front)
    {
      EXPECT_NEAR(vp->frontClipDistance(), 1.0 - front, 1e-12);
      EXPECT_FALSE(vp->frontClipAtEye());
    }
    else
      EXPECT_FALSE(vp->dxfGroups().has(43));
    if (c.back)
      EXPECT_NEAR(vp->backClipDistance(), 1.0 - back, 1e-12);
    else
      EXPECT_FALSE(vp->dxfGroups().has(44));
  }
}

// An imported display style gives the view its visual style, and the render
// mode by the lighting of the style's faces.
TEST_F(Views, AnImportedDisplayStyleGivesRenderModeAndVisualStyle)
{
  OdDgDisplayStyleTableRecordPtr style =
      OdDgDisplayStyleTableRecord::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
  style->setName(OdString(L"Shaded"));
  style->setIndex(1);
  dgn->getDisplayStyleTable(kDgOpenForWrite)->add(style.get(), true);
  struct Case
  {
    OdGiFaceStyle::LightingModel model;
    int mode;
  } cases[] = {{OdGiFaceStyle::kConstant, 2}, {OdGiFaceStyle::kPhong, 4}, {OdGiFaceStyle::kGooch, 1},
               {OdGiFaceStyle::kInvisible, 1}};
  for (const Case& c : cases)
  {
    drawing = drawingServices.createDatabase();
    OdSmartPtr<HandsVisualStyle> vs = HandsVisualStyle::create(c.model);
    const OdDbObjectId vsId = drawing->addOdDbObject(vs.get());
    OdDgnImportPathData record;
    record.objectIds.push_back(vsId);
    importer.setImportedPath(style->elementId(), record);
    markView(0, true);
    view(0)->setDisplayStyleId(style->elementId());
    importActiveView(importer, dgn.get(), drawing.get(), model.get());
    ASSERT_FALSE(active().isNull());
    EXPECT_EQ(active()->renderMode(), c.mode);
    EXPECT_EQ(active()->visualStyle(), vsId);
  }
  // A style the display-style step did not carry over (its record names no
  // object) leaves both alone.
  drawing = drawingServices.createDatabase();
  OdDgnImportPathData notCarried;
  notCarried.wholeElement = false;
  importer.setImportedPath(style->elementId(), notCarried);
  importActiveView(importer, dgn.get(), drawing.get(), model.get());
  EXPECT_FALSE(active()->dxfGroups().has(281));
  EXPECT_TRUE(active()->visualStyle().isNull());
}

// Named views: one per name, the drawing's own names kept, a sheet's view
// in paper space with the layout of the sheet's name when there is one.
TEST_F(Views, NamedViewsBecomeDrawingViewsOncePerName)
{
  OdDgModelPtr sheet = OdDgModel::createObject();
  dgn->getModelTable(kDgOpenForWrite)->add(sheet.get());
  sheet->setEntryId(model->getEntryId() + 1);
  sheet->setName(OdString(L"Plan 1"));
  sheet->setType(1);
  auto named = [&](const wchar_t* name, const OdDgModel* shown, OdUInt64 handle) {
    OdDgViewPtr v = OdDgView::createObject();
    dgn->addElement(v.get(), handle);
    v->setName(OdString(name));
    v->setModelIndex(shown->getEntryId());
    v->setOrthographyRotation(kTop);
    v->setOrthographyVisibleBox({{0, 0, -1}}, {{8, 4, 1}});
    dgn->getNamedViewTable(kDgOpenForWrite)->add(v.get());
    return v;
  };
  named(L"North", model.get(), 0x7A00);
  named(L"Taken", model.get(), 0x7A01);
  named(L"Sheet view", sheet.get(), 0x7A02);
  OdDbSymbolTablePtr views = OdDbSymbolTable::cast(drawing->getViewTableId().openObject(OdDb::kForWrite).get());
  OdDbViewTableRecordPtr taken = OdDbViewTableRecord::createObject();
  taken->setName(OdString(L"Taken"));
  taken->setHeight(123.0);
  views->add(taken.get());
  views.release();

  importNamedViews(importer, dgn.get(), drawing.get());
  views = OdDbSymbolTable::cast(drawing->getViewTableId().openObject().get());
  EXPECT_EQ(views->recordIds().size(), 3u);
  OdDbViewTableRecordPtr north = OdDbViewTableRecord::cast(views->getAt(OdString(L"North")).openObject().get());
  ASSERT_FALSE(north.isNull());
  EXPECT_EQ(OdUInt64(north->objectId().handle()), 0x7A00u);
  EXPECT_FALSE(north->isPaperspaceView());
  EXPECT_NEAR(north->width(), 8.0, 1e-12);
  EXPECT_NEAR(north->height(), 4.0, 1e-12);
  EXPECT_NEAR(OdDbViewTableRecord::cast(views->getAt(OdString(L"Taken")).openObject().get())->height(), 123.0, 0);
  OdDbViewTableRecordPtr paper = OdDbViewTableRecord::cast(views->getAt(OdString(L"Sheet view")).openObject().get());
  ASSERT_FALSE(paper.isNull());
  EXPECT_TRUE(paper->isPaperspaceView());
  EXPECT_TRUE(paper->getLayout().isNull());

  // Once a layout of the sheet's name is there, the view names it.
  OdDbViewTableRecordPtr again = OdDbViewTableRecord::cast(paper->objectId().openObject(OdDb::kForWrite).get());
  again->erase();
  const OdDbObjectId layout = drawing->createLayout(OdString(L"Plan 1"));
  importNamedViews(importer, dgn.get(), drawing.get());
  paper = OdDbViewTableRecord::cast(views->getAt(OdString(L"Sheet view")).openObject().get());
  ASSERT_FALSE(paper.isNull());
  EXPECT_EQ(paper->getLayout(), layout);
}

// The record setters keep what they set in the groups a DXF copy carries:
// written out and read back, the values are there again.
TEST_F(Views, ViewRecordValuesGoThroughADxfCopy)
{
  odDbRegisterViewportAbstractView();
  const OdDbObjectId id = OdDbViewportTableRecord::findOrCreateActive(drawing.get());
  EXPECT_EQ(OdDbViewportTableRecord::findOrCreateActive(drawing.get()), id);
  OdDbViewportTableRecordPtr vp = OdDbViewportTableRecord::cast(id.openObject(OdDb::kForWrite).get());
  OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
  ASSERT_FALSE(pe.isNull());
  pe->setView(vp.get(), OdGePoint3d(1, 2, 3), OdGeVector3d(0, -5, 0), OdGeVector3d(0, 0, 1), 8.0, 2.0, true);
  pe->setLensLength(vp.get(), 35.0);
  pe->setViewport(vp.get(), OdGePoint2d(0.25, 0.0), OdGePoint2d(1.0, 0.5));
  pe->setFrontClipOn(vp.get(), true);
  pe->setFrontClipDistance(vp.get(), 0.5);
  pe->setFrontClipAtEye(vp.get(), false);
  pe->setBackClipOn(vp.get(), true);
  pe->setBackClipDistance(vp.get(), -7.0);
  pe->setRenderMode(vp.get(), 4);
  EXPECT_THROW(pe->setRenderMode(vp.get(), 7), OdError);
  vp.release();

  const std::string path = ::testing::TempDir() + "views_copy_" + std::to_string(::getpid()) + ".dxf";
  drawing->writeFile(OdString(path.c_str()), OdDb::kDxf, OdDb::kDHL_CURRENT);
  OdDbDatabasePtr back = drawingServices.readFile(OdString(path.c_str()));
  std::remove(path.c_str());
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(back->getViewportTableId().openObject().get());
  OdDbViewportTableRecordPtr r =
      OdDbViewportTableRecord::cast(table->getAt(OdString(L"*Active")).openObject().get());
  ASSERT_FALSE(r.isNull());
  OdAbstractViewPEPtr rpe = OdAbstractViewPE::cast(r.get());
  ASSERT_FALSE(rpe.isNull());
  EXPECT_TRUE(rpe->target(r.get()).isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(rpe->direction(r.get()).isEqualTo(OdGeVector3d(0, -5, 0)));
  EXPECT_TRUE(rpe->upVector(r.get()).isEqualTo(OdGeVector3d(0, 0, 1), OdGeTol(1e-9)));
  EXPECT_NEAR(rpe->fieldWidth(r.get()), 8.0, 1e-9);
  EXPECT_NEAR(rpe->fieldHeight(r.get()), 2.0, 1e-12);
  EXPECT_TRUE(rpe->isPerspective(r.get()));
  EXPECT_NEAR(rpe->lensLength(r.get()), 35.0, 0);
  OdGePoint2d ll, ur;
  rpe->viewport(r.get(), ll, ur);
  EXPECT_EQ(ll, OdGePoint2d(0.25, 0.0));
  EXPECT_EQ(ur, OdGePoint2d(1.0, 0.5));
  EXPECT_TRUE(rpe->isFrontClipped(r.get()));
  EXPECT_FALSE(rpe->isFrontClipAtEye(r.get()));
  EXPECT_NEAR(rpe->frontClipDistance(r.get()), 0.5, 0);
  EXPECT_TRUE(rpe->isBackClipped(r.get()));
  EXPECT_NEAR(rpe->backClipDistance(r.get()), -7.0, 0);
  EXPECT_EQ(rpe->renderMode(r.get()), 4u);
}

// A DWG copy keeps the view mode of the active viewport: the switch of UCS
// following the view (8) is stored apart from back clipping (4), and each
// comes back as it was.
TEST_F(Views, ADwgCopyKeepsBackClippingApartFromUcsFollow)
{
  for (OdInt64 mode : {OdInt64(4), OdInt64(8), OdInt64(12), OdInt64(1 | 2)})
  {
    SCOPED_TRACE(mode);
    drawing = drawingServices.createDatabase();
    const OdDbObjectId id = OdDbViewportTableRecord::findOrCreateActive(drawing.get());
    OdDbViewportTableRecordPtr vp = OdDbViewportTableRecord::cast(id.openObject(OdDb::kForWrite).get());
    vp->setHeight(10.0);
    vp->dxfGroupsForWrite().setInt(71, mode);
    vp.release();
    const std::string path = ::testing::TempDir() + "views_copy_" + std::to_string(::getpid()) + ".dwg";
    drawing->writeFile(OdString(path.c_str()), OdDb::kDwg, OdDb::vAC18);
    OdDbDatabasePtr back = drawingServices.readFile(OdString(path.c_str()));
    std::remove(path.c_str());
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(back->getViewportTableId().openObject().get());
    OdDbViewportTableRecordPtr r =
        OdDbViewportTableRecord::cast(table->getAt(OdString(L"*Active")).openObject().get());
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->dxfGroups().getInt(71, -1), mode);
    EXPECT_EQ(r->backClipEnabled(), (mode & 4) != 0);
    EXPECT_NEAR(r->height(), 10.0, 0);
  }
}

// DWG stores "front clip at the eye" where the view mode keeps front
// clipping away from the eye (16): both records keep it through a copy,
// apart from UCS following the view (8), and a named view keeps its visual
// style.
TEST_F(Views, ADwgCopyKeepsFrontClipAwayFromTheEyeAndTheVisualStyleOfAView)
{
  for (OdDb::DwgVersion version : {OdDb::vAC18, OdDb::vAC24})
    for (OdInt64 mode : {OdInt64(0), OdInt64(16), OdInt64(2 | 16), OdInt64(8 | 16), OdInt64(1 | 2 | 4)})
    {
      SCOPED_TRACE(std::to_string(int(version)) + " mode " + std::to_string(mode));
      drawing = drawingServices.createDatabase();
      const OdDbObjectId id = OdDbViewportTableRecord::findOrCreateActive(drawing.get());
      OdDbViewportTableRecordPtr vp = OdDbViewportTableRecord::cast(id.openObject(OdDb::kForWrite).get());
      vp->setHeight(10.0);
      vp->dxfGroupsForWrite().setInt(71, mode);
      vp.release();
      OdDbVisualStylePtr style = OdDbVisualStyle::createObject();
      OdDbDictionaryPtr styles =
          OdDbDictionary::cast(drawing->getVisualStyleDictionaryId(true).openObject(OdDb::kForWrite).get());
      ASSERT_FALSE(styles.isNull());
      const OdDbObjectId styleId = styles->setAt(OdString(L"Shown"), style.get());
      OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
      view->setName(OdString(L"Kept"));
      view->setHeight(3.0);
      view->dxfGroupsForWrite().setInt(71, mode);
      view->setVisualStyle(styleId);
      OdDbSymbolTablePtr views = OdDbSymbolTable::cast(drawing->getViewTableId().openObject(OdDb::kForWrite).get());
      views->add(view.get());
      view.release();
      const OdUInt64 styleHandle = OdUInt64(styleId.handle());

      const std::string path = ::testing::TempDir() + "views_copy_" + std::to_string(::getpid()) + ".dwg";
      drawing->writeFile(OdString(path.c_str()), OdDb::kDwg, version);
      OdDbDatabasePtr back = drawingServices.readFile(OdString(path.c_str()));
      std::remove(path.c_str());
      ASSERT_FALSE(back.isNull());
      OdDbSymbolTablePtr table = OdDbSymbolTable::cast(back->getViewportTableId().openObject().get());
      OdDbViewportTableRecordPtr r =
          OdDbViewportTableRecord::cast(table->getAt(OdString(L"*Active")).openObject().get());
      ASSERT_FALSE(r.isNull());
      EXPECT_EQ(r->dxfGroups().getInt(71, -1), mode);
      EXPECT_EQ(r->frontClipAtEye(), (mode & 16) == 0);
      OdDbSymbolTablePtr backViews = OdDbSymbolTable::cast(back->getViewTableId().openObject().get());
      OdDbViewTableRecordPtr v = OdDbViewTableRecord::cast(backViews->getAt(OdString(L"Kept")).openObject().get());
      ASSERT_FALSE(v.isNull());
      // A named view stores no UCS following.
      EXPECT_EQ(v->dxfGroups().getInt(71, -1), mode & ~OdInt64(8));
      EXPECT_NEAR(v->height(), 3.0, 0);
      // Visual styles are stored with views from 2007 on.
      if (version >= OdDb::vAC21)
      {
        ASSERT_FALSE(v->visualStyle().isNull());
        EXPECT_EQ(OdUInt64(v->visualStyle().handle()), styleHandle);
        EXPECT_FALSE(OdDbVisualStyle::cast(v->visualStyle().openObject().get()).isNull());
      }
    }
}

namespace
{
OdRxObjectPtr boxed(const OdVariant& v) { return OdRxObjectPtr(OdRxVariant::createObject(v)); }

// Whole runs of the import module on a DGN database made here: one line
// from (1000, 1000) to (1010, 1005), its model's group with a top view
// looking at the box (x0, y0) to (x0 + 4, y0 + 2).
class ViewRuns : public ::testing::Test
{
protected:
  void SetUp() override
  {
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    module = TD_DGN_IMPORT::OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    ASSERT_FALSE(module.isNull());
    services = OdDbHostAppServicesObject::create(&dbServices);
  }
  void TearDown() override
  {
    module.release();
    odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  }

  // The run's drawing; ImportViewIndex after the run in `viewIndex`.
  OdDbDatabasePtr run(double x0, double y0, int importViewIndex, int& viewIndex)
  {
    OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
    dgnDb->initialize();
    OdDgModelPtr model = OdDgModel::cast(dgnDb->getDefaultModelId().openObject(kDgOpenForWrite).get());
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setStartPoint(OdGePoint2d(1000, 1000));
    line->setEndPoint(OdGePoint2d(1010, 1005));
    model->addElement(line.get());
    const OdDgElementId groupId = dgnDb->getViewGroupTable(kDgOpenForWrite)->createModelViewGroup(model.get());
    dgnDb->setActiveViewGroupId(groupId);
    OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
    for (const OdDgElementId& id : group->getViewIds())
    {
      OdDgViewPtr v = OdDgView::cast(id.openObject(kDgOpenForWrite).get());
      v->setViewOn(v->getIndex() == 1);
      v->setOrthographyRotation(kTop);
      v->setOrthographyVisibleBox({{x0, y0, -10}}, {{x0 + 4, y0 + 2, 10}});
      v->setOrthographyPosition({{x0 + 2, y0 + 1, 20}});
    }
    OdDgnImportPtr importer = module->create();
    OdRxDictionaryPtr props = importer->properties();
    props->putAt(OdString("Services"), services.get());
    props->putAt(OdString("DgnDatabase"), dgnDb.get());
    props->putAt(OdString("DgnServices"), dgnServices.get());
    props->putAt(OdString("ImportViewIndex"), boxed(OdVariant(OdInt8(importViewIndex))).get());
    EXPECT_EQ(importer->import(), 0);
    viewIndex = int(OdUInt8(OdRxVariant::cast(props->getAt(OdString("ImportViewIndex")))->getInt8()));
    return OdDbDatabase::cast(props->getAt(OdString("Database")).get());
  }
  static OdDbViewportTableRecordPtr active(OdDbDatabase* db)
  {
    OdDbSymbolTablePtr table = OdDbSymbolTable::cast(db->getViewportTableId().openObject().get());
    return OdDbViewportTableRecord::cast(table->getAt(OdString(L"*Active")).openObject().get());
  }

  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  TD_DGN_IMPORT::OdDgnImportModulePtr module;
};
} // namespace

// The run makes the chosen view the drawing's active viewport, and in
// automatic mode says which view it took.
TEST_F(ViewRuns, TheRunOpensTheDrawingOnTheViewItChose)
{
  int index = -1;
  OdDbDatabasePtr db = run(1001, 1001, 255, index);
  ASSERT_FALSE(db.isNull());
  EXPECT_EQ(index, 1);
  OdDbViewportTableRecordPtr vp = active(db.get());
  ASSERT_FALSE(vp.isNull());
  EXPECT_TRUE(vp->target().isEqualTo(OdGePoint3d(1003, 1002, 19)));
  EXPECT_NEAR(vp->width(), 4.0, 1e-9);
  EXPECT_NEAR(vp->height(), 2.0, 1e-9);
  db = run(1001, 1001, 3, index);
  EXPECT_EQ(index, 3);
}

// A saved view that looks past everything the model holds is fitted to it
// after the models, along its own direction.
TEST_F(ViewRuns, AViewShowingNothingOfTheModelIsFittedToIt)
{
  int index = -1;
  OdDbDatabasePtr db = run(-500, -500, 0, index);
  ASSERT_FALSE(db.isNull());
  OdDbViewportTableRecordPtr vp = active(db.get());
  ASSERT_FALSE(vp.isNull());
  EXPECT_TRUE(vp->viewDirection().isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_NEAR(vp->target().x, 1005.0, 1e-6);
  EXPECT_NEAR(vp->target().y, 1002.5, 1e-6);
  EXPECT_NEAR(vp->width(), 10.0 * 1.02, 1e-6);
  EXPECT_GE(vp->height(), 5.0);
  EXPECT_FALSE(vp->frontClipEnabled());
  EXPECT_FALSE(vp->backClipEnabled());
  // Fitted once, it shows the model and stays.
  EXPECT_FALSE(fitActiveViewToModelSpace(db.get()));
}

// A camera that has the model behind it is fitted too, and stays a camera
// far enough back to take the model in.
TEST(ViewFit, ACameraLookingAwayIsMovedToTakeTheModelIn)
{
  OdDbHostAppServices dbServices;
  OdDbDatabasePtr db = dbServices.createDatabase();
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(100, 50, 0));
  OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  space->appendOdDbEntity(line.get());
  space.release();
  odDbRegisterViewportAbstractView();
  const OdDbObjectId id = OdDbViewportTableRecord::findOrCreateActive(db.get());
  {
    OdDbObjectPtr vp = id.openObject(OdDb::kForWrite);
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
    // At (50, 25, 500), looking up, away from the drawing.
    pe->setView(vp.get(), OdGePoint3d(50, 25, 600), OdGeVector3d(0, 0, -100), OdGeVector3d::kYAxis, 2, 1, true);
    pe->setLensLength(vp.get(), 50.0);
  }
  ASSERT_TRUE(fitActiveViewToModelSpace(db.get()));
  OdDbObjectPtr vp = id.openObject();
  OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
  EXPECT_TRUE(pe->isPerspective(vp.get()));
  const OdGePoint3d eye = pe->target(vp.get()) + pe->direction(vp.get());
  // The camera looks the other way now: down at the line from above.
  EXPECT_TRUE(pe->direction(vp.get()).normal().isEqualTo(OdGeVector3d(0, 0, -1)));
  EXPECT_LT(eye.z, 0.0);
  EXPECT_GE(pe->direction(vp.get()).length(), 50.0 * std::max(pe->fieldWidth(vp.get()) / 36, pe->fieldHeight(vp.get()) / 24) - 1e-9);
  EXPECT_FALSE(fitActiveViewToModelSpace(db.get()));
}

// A parallel view is kept when any of the model meets its frame, wherever
// in the model space that part lies (the extents stop being drawn once it
// is found), and when the model's box meets it though no line does; a view
// that meets nothing is fitted to every line, those drawn last too.
TEST(ViewFit, AParallelViewIsKeptWhenTheModelBoxMeetsItsFrameAndFittedToAllOtherwise)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<OdGePoint3d, OdGePoint3d>> lines;
    bool fitted;
    OdGePoint3d centre;
    double width;
  } cases[] = {
      {"first line inside", {{{0, 0, 0}, {1, 1, 0}}, {{1000, 1000, 0}, {1001, 1001, 0}}}, false, {}, 0},
      {"last line inside", {{{1000, 1000, 0}, {1001, 1001, 0}}, {{-500, 300, 0}, {-499, 301, 0}}, {{0, 0, 0}, {1, 1, 0}}},
       false, {}, 0},
      {"lines on both sides", {{{-100, -1, 0}, {-99, 1, 0}}, {{99, -1, 0}, {101, 1, 0}}}, false, {}, 0},
      {"all lines away", {{{100, 100, 0}, {101, 101, 0}}, {{200, 200, 0}, {201, 201, 0}}}, true, {150.5, 150.5, 0}, 101},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbHostAppServices dbServices;
    OdDbDatabasePtr db = dbServices.createDatabase();
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    for (const auto& ends : c.lines)
    {
      OdDbLinePtr line = OdDbLine::createObject();
      line->setStartPoint(ends.first);
      line->setEndPoint(ends.second);
      space->appendOdDbEntity(line.get());
    }
    space.release();
    odDbRegisterViewportAbstractView();
    const OdDbObjectId id = OdDbViewportTableRecord::findOrCreateActive(db.get());
    {
      OdDbObjectPtr vp = id.openObject(OdDb::kForWrite);
      OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
      pe->setView(vp.get(), OdGePoint3d(0.5, 0.5, 0), OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 2, 2, false);
    }
    EXPECT_EQ(fitActiveViewToModelSpace(db.get()), c.fitted);
    OdDbObjectPtr vp = id.openObject();
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
    const OdGePoint3d target = pe->target(vp.get());
    if (c.fitted)
    {
      EXPECT_NEAR(target.x, c.centre.x, 1e-6);
      EXPECT_NEAR(target.y, c.centre.y, 1e-6);
      EXPECT_NEAR(pe->fieldWidth(vp.get()), c.width * 1.02, 1e-6);
    }
    else
    {
      EXPECT_TRUE(target.isEqualTo(OdGePoint3d(0.5, 0.5, 0)));
      EXPECT_NEAR(pe->fieldWidth(vp.get()), 2.0, 1e-9);
    }
  }
}

// A view that meets none of a model of many polylines is fitted to all of
// them and to what lies beyond them, whatever order the entities come in:
// a wide polyline reaching past the others, an arc of a bulged one; and a
// view meeting one polyline in the middle of the grid is kept.
TEST(ViewFit, AViewAwayFromManyPolylinesIsFittedToEveryOneAndToWhatReachesPast)
{
  struct Case
  {
    const char* name;
    bool wide, bulged;
    OdGePoint3d viewAt;
    bool fitted;
    double x0, y0, x1, y1;
  } cases[] = {
      {"polylines only", false, false, {0.5, 0.5, 0}, true, 100, 100, 159, 159},
      {"a wide one past the top", true, false, {0.5, 0.5, 0}, true, 100, 100, 159, 161},
      {"a bulged one past the left", false, true, {0.5, 0.5, 0}, true, 85, 100, 159, 159},
      {"the view meets one in the middle", true, true, {130.5, 130.5, 0}, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbHostAppServices dbServices;
    OdDbDatabasePtr db = dbServices.createDatabase();
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    auto add = [&](std::vector<OdGePoint2d> points, double bulge, double width) {
      OdDbPolylinePtr pl = OdDbPolyline::createObject();
      for (unsigned i = 0; i < points.size(); ++i)
        pl->addVertexAt(i, points[i], i == 0 ? bulge : 0.0, width, width);
      space->appendOdDbEntity(pl.get());
    };
    // The entities that reach furthest come first, among the others and last.
    if (c.wide)
      add({{120, 159}, {130, 159}}, 0.0, 4.0);
    for (int j = 0; j < 30; ++j)
    {
      for (int i = 0; i < 30; ++i)
      {
        const double x = 100 + 2 * i, y = 100 + 2 * j;
        add({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}, 0.0, 0.0);
      }
      if (j == 15 && c.bulged)
        add({{90, 130}, {90, 120}}, 1.0, 0.0);
    }
    space.release();
    odDbRegisterViewportAbstractView();
    const OdDbObjectId id = OdDbViewportTableRecord::findOrCreateActive(db.get());
    {
      OdDbObjectPtr vp = id.openObject(OdDb::kForWrite);
      OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
      pe->setView(vp.get(), c.viewAt, OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 2, 2, false);
    }
    EXPECT_EQ(fitActiveViewToModelSpace(db.get()), c.fitted);
    OdDbObjectPtr vp = id.openObject();
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(vp.get());
    const OdGePoint3d target = pe->target(vp.get());
    if (!c.fitted)
    {
      EXPECT_EQ(target, c.viewAt);
      EXPECT_EQ(pe->fieldWidth(vp.get()), 2.0);
      continue;
    }
    // The arc's chords reach its leftmost point within the drawing's
    // deviation; the straight edges are exact.
    EXPECT_NEAR(target.x, (c.x0 + c.x1) / 2, 1e-5);
    EXPECT_NEAR(target.y, (c.y0 + c.y1) / 2, 1e-9);
    EXPECT_NEAR(pe->fieldWidth(vp.get()), (c.x1 - c.x0) * 1.02, 1e-5);
    EXPECT_NEAR(pe->fieldHeight(vp.get()), (c.y1 - c.y0) * 1.02, 1e-9);
  }
}
