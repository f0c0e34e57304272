// What a model covers: its extents and its sheet outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgRxEvent.h"
#include "storage/Dgn8FileController.h"
#include "extensions/DgExtendedGraphicsElement.h"
#include "symbology/DgDrawUtilities.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "models/DgViewClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "variables/DgVariablesList.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// A graphic element that draws the box its stored range gives (low corner
// and sizes): a line string from corner to corner.
OdSmartPtr<OdDgLineString3d> lineAcross(const OdInt64 range[6])
{
  OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::createObject();
  e->setRange(range, false);
  e->addVertex(OdGePoint3d(double(range[0]), double(range[1]), double(range[2])));
  e->addVertex(OdGePoint3d(double(range[0] + range[3]), double(range[1] + range[4]), double(range[2] + range[5])));
  return e;
}

class ModelExtents : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    model->graphicElementIds().clear();
    model->controlElementIds().clear();
  }

  // A graphic element (or, not `graphic`, a control element) of the model
  // that draws the box of its range (low corner and sizes).
  OdSmartPtr<OdDgLineString3d> addBox(bool graphic, OdInt64 x, OdInt64 y, OdInt64 w, OdInt64 h)
  {
    const OdInt64 range[6] = {x, y, 0, w, h, 0};
    OdSmartPtr<OdDgLineString3d> e = lineAcross(range);
    db->addElement(e.get(), 0, model->elementId());
    auto& list = graphic ? model->graphicElementIds() : model->controlElementIds();
    if (std::find(list.begin(), list.end(), e->elementId()) == list.end())
      list.push_back(e->elementId());
    return e;
  }
};
} // namespace

TEST_F(ModelExtents, EmptyModelGivesTheEmptyBoxAndOk)
{
  OdGeExtents3d box;
  ASSERT_EQ(eOk, model->getGeomExtents(box));
  EXPECT_FALSE(box.isValidExtents());
  EXPECT_EQ(1e20, box.minPoint().x);
  EXPECT_EQ(-1e20, box.maxPoint().z);
}

TEST_F(ModelExtents, GraphicElementsAndAttachmentsMakeTheBox)
{
  auto line = addBox(true, 0, 0, 10, 5);
  OdGeExtents3d lineBox;
  ASSERT_EQ(eOk, line->getGeomExtents(lineBox));
  OdGeExtents3d box;
  ASSERT_EQ(eOk, model->getGeomExtents(box));
  ASSERT_TRUE(box.isValidExtents());
  EXPECT_EQ(lineBox.minPoint(), box.minPoint());
  EXPECT_EQ(lineBox.maxPoint(), box.maxPoint());

  // A second line grows it; an erased one does not.
  auto far = addBox(true, -20, 3, 5, 40);
  auto gone = addBox(true, 1000, 1000, 5, 5);
  ASSERT_EQ(eOk, gone->erase(true));
  ASSERT_EQ(eOk, model->getGeomExtents(box));
  OdGeExtents3d farBox;
  far->getGeomExtents(farBox);
  EXPECT_EQ(farBox.minPoint().x, box.minPoint().x);
  EXPECT_EQ(farBox.maxPoint().y, box.maxPoint().y);
  EXPECT_EQ(lineBox.maxPoint().x, box.maxPoint().x);
  const OdGeExtents3d withLines = box;

  // A graphic element among the control elements counts; another
  // control element does not.
  addBox(false, 300, 0, 10, 10);
  ASSERT_EQ(eOk, model->getGeomExtents(box));
  EXPECT_LT(withLines.maxPoint().x, box.maxPoint().x);
  const OdGeExtents3d withControl = box;
  OdSmartPtr<OdDgVariablesList> variables = OdDgVariablesList::createObject();
  db->addElement(variables.get(), 0, model->elementId());
  model->controlElementIds().push_back(variables->elementId());
  ASSERT_EQ(eOk, model->getGeomExtents(box));
  EXPECT_EQ(withControl.maxPoint(), box.maxPoint());
  EXPECT_EQ(withControl.minPoint(), box.minPoint());
}

// Outlines of a sheet: the paper around the printable area, scaled by the
// annotation scale and turned about the origin.
TEST(ModelSheetOutlines, BoundaryAndPrintArea)
{
  struct Case
  {
    double rotation, scale;
    OdGePoint3d boundary[4], print[4];
  };
  const double pi = 4.0 * std::atan(1.0);
  const Case cases[] = {
    {0.0, 1.0,
     {{8, 17, 0}, {8 + 1 + 100 + 2, 17, 0}, {111, 17 + 3 + 50 + 4, 0}, {8, 74, 0}},
     {{10, 20, 0}, {110, 20, 0}, {110, 70, 0}, {10, 70, 0}}},
    {0.0, 2.0,
     {{6, 14, 0}, {6 + 2 + 200 + 4, 14, 0}, {212, 14 + 6 + 100 + 8, 0}, {6, 128, 0}},
     {{10, 20, 0}, {210, 20, 0}, {210, 120, 0}, {10, 120, 0}}},
    // A quarter turn: x along y, y along -x.
    {pi / 2, 1.0,
     {{13, 18, 0}, {13, 18 + 103, 0}, {13 - 57, 121, 0}, {-44, 18, 0}},
     {{10, 20, 0}, {10, 120, 0}, {-40, 120, 0}, {-40, 20, 0}}},
  };
  for (const Case& c : cases)
  {
    CDGModel m;
    SheetDefinition& d = m.sheetDefinition();
    d.setOrigin(10, 20);
    d.setRotation(c.rotation);
    d.setWidth(100);
    d.setHeight(50);
    d.setLeftMargin(2);
    d.setRightMargin(1);
    d.setBottomMargin(3);
    d.setTopMargin(4);
    d.setAnnotationScale(c.scale);
    std::vector<OdGePoint3d> boundary, print;
    m.computeSheetBoundary(boundary);
    m.computePrintArea(print);
    ASSERT_EQ(4u, boundary.size());
    ASSERT_EQ(4u, print.size());
    for (int i = 0; i < 4; ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_NEAR(c.boundary[i].x, boundary[i].x, 1e-9);
      EXPECT_NEAR(c.boundary[i].y, boundary[i].y, 1e-9);
      EXPECT_NEAR(c.print[i].x, print[i].x, 1e-9);
      EXPECT_NEAR(c.print[i].y, print[i].y, 1e-9);
    }
    EXPECT_EQ(10.0, d.getOriginX());  // the definition is left as it was
    EXPECT_EQ(100.0, d.getWidth());
  }
  // The print area shows only with a margin.
  CDGModel m;
  m.sheetDefinition().setShowPrintArea(true);
  EXPECT_FALSE(m.isPrintAreaShown());
  m.sheetDefinition().setTopMargin(0.5);
  EXPECT_TRUE(m.isPrintAreaShown());
}

TEST_F(ModelExtents, AViewClippedToAVolumeSeesTheVolumesBox)
{
  auto content = addBox(true, 0, 0, 10, 10);
  OdGeExtents3d contentBox;
  ASSERT_EQ(eOk, content->getGeomExtents(contentBox));
  // The clip element lies outside the model.
  const OdInt64 range[6] = {2, 3, -4, 5, 6, 7};
  auto clip = lineAcross(range);
  db->addElement(clip.get(), 0);
  OdGeExtents3d clipBox;
  ASSERT_EQ(eOk, clip->getGeomExtents(clipBox));
  ASSERT_TRUE(clipBox.isValidExtents());
  ASSERT_NE(clipBox.maxPoint(), contentBox.maxPoint());

  OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  ASSERT_FALSE(group.isNull());
  OdDgViewPtr view = OdDgView::cast(group->getAt(0).openObject().get());
  ASSERT_FALSE(view.isNull());
  OdGeExtents3d box;
  // Without a clip element the view sees the elements.
  ASSERT_EQ(eOk, model->getGeomExtentsForView(view->elementId(), box));
  EXPECT_EQ(contentBox.maxPoint(), box.maxPoint());

  view->setDependentElementAId(clip->elementId());
  ASSERT_TRUE(view->getViewFlagB20Clear());
  ASSERT_EQ(eOk, model->getGeomExtentsForView(view->elementId(), box));
  EXPECT_EQ(clipBox.minPoint(), box.minPoint());
  EXPECT_EQ(clipBox.maxPoint(), box.maxPoint());

  // With the clip volume switched off the elements count again.
  view->setViewFlagB20Clear(false);
  ASSERT_EQ(eOk, model->getGeomExtentsForView(view->elementId(), box));
  EXPECT_EQ(contentBox.maxPoint(), box.maxPoint());

  // An empty model seen through the volume still has its box.
  view->setViewFlagB20Clear(true);
  model->graphicElementIds().clear();
  ASSERT_EQ(eOk, model->getGeomExtentsForView(view->elementId(), box));
  EXPECT_EQ(clipBox.maxPoint(), box.maxPoint());
  // No view at all: the model's own (empty) box.
  ASSERT_EQ(eOk, model->getGeomExtentsForView(OdDgElementId(), box));
  EXPECT_FALSE(box.isValidExtents());
}

namespace
{
// An attachment that covers a known box, as one showing a model would.
class MeasuredAttachment : public OdDgReferenceAttachmentHeader
{
public:
  OdGeExtents3d box{OdGePoint3d(500, 500, 0), OdGePoint3d(600, 700, 0)};
  OdResult subGetGeomExtents(OdGeExtents3d& extents) const override
  {
    extents = box;
    return eOk;
  }
};
} // namespace

// An attachment that the layout set-up gave a view of its own is measured
// there, as it is drawn there, while the model leaves such attachments out.
TEST_F(ModelExtents, AnAttachmentInALayoutViewOfItsOwnIsLeftOutWhileTheModelExcludesThem)
{
  addBox(true, 0, 0, 10, 5);
  OdSmartPtr<MeasuredAttachment> attachment(new OdRxObjectImpl<MeasuredAttachment>(), kOdRxAttach);
  model->addElement(attachment.get());
  ASSERT_EQ(model->controlElementIds().size(), 1u);
  // The drawing data of the file, when it has some, decides instead of the
  // model: bit 2 of its extra switches takes the attachments back.
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux(new OdRxObjectImpl<OdGiAuxDataForDgDatabase>(), kOdRxAttach);
  const struct
  {
    bool flagged, exclude;
    int auxFlags;   // -1: no drawing data
    bool covered;
  } cases[] = {{false, true, -1, true}, {true, true, -1, false}, {true, false, -1, true}, {false, false, -1, true},
               {true, true, 0x4, true},  {true, false, 0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.flagged << c.exclude << c.auxFlags);
    odDgReferenceSetLayoutSetupFlag(*attachment, c.flagged);
    model->setExcludeLayoutReferences(c.exclude);
    aux->setExtraSwitches(c.auxFlags < 0 ? 0 : static_cast<OdUInt8>(c.auxFlags));
    db->setAuxData(c.auxFlags < 0 ? nullptr : aux.get());
    OdGeExtents3d box;
    ASSERT_EQ(eOk, model->getGeomExtents(box));
    ASSERT_TRUE(box.isValidExtents());
    EXPECT_EQ(box.maxPoint().y >= 700, c.covered);
    EXPECT_LT(box.minPoint().x, 1.0);
  }
}

namespace
{
// Measures every model of a database while its read is being completed:
// how many elements that waited in the file before were loaded by it.
struct MeasureOnLoad : public OdDgRxEventReactor
{
  std::size_t waitingMeasured = 0, loadedByMeasuring = 0;
  void loadCompleted(OdDgDatabase* db) override
  {
    if (!db->isLoading())
      return;
    for (const OdDgModelPtr& model : db->models())
    {
      std::vector<OdDgElementId> waiting;
      for (const OdDgElementId& id : model->graphicElementIds())
      {
        OdGeExtents3d box;
        if (!id.isNull() && !id.isLoaded() && odDgWaitingRecordType(id) != 94 &&
            odDgResolveElementByController(id, box))
          waiting.push_back(id);
      }
      OdGeExtents3d extents;
      model->getGeomExtents(extents);
      waitingMeasured += waiting.size();
      for (const OdDgElementId& id : waiting)
        loadedByMeasuring += id.isLoaded();
    }
  }
};
} // namespace

// While a partial read is completed, a model measures the elements still
// waiting in the file from their stored ranges and leaves them waiting;
// once the read is over, measuring opens them, and the box is the one of
// the same drawing read partly without being measured during the read.
TEST(ModelExtentsFiles, WaitingElementsAreMeasuredFromTheFileOnlyWhileTheReadLasts)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdSmartPtr<MeasureOnLoad> watcher(new OdRxObjectImpl<MeasureOnLoad>(), kOdRxAttach);
  std::size_t waitingAfterRead = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr measured = services->createDatabase();
    OdDgDatabasePtr plain = services->createDatabase();
    try
    {
      plain->readFile(OdString(path.c_str()), true);
      odDgRxEvent()->addReactor(watcher.get());
      measured->readFile(OdString(path.c_str()), true);
      odDgRxEvent()->removeReactor(watcher.get());
    }
    catch (const OdError&)
    {
      odDgRxEvent()->removeReactor(watcher.get());
      continue;  // the reader's own tests judge refused drawings
    }
    ASSERT_EQ(measured->models().size(), plain->models().size());
    for (std::size_t m = 0; m < measured->models().size(); ++m)
    {
      const OdDgModelPtr& model = measured->models()[m];
      for (const OdDgElementId& id : model->graphicElementIds())
        waitingAfterRead += !id.isNull() && !id.isLoaded();
      OdGeExtents3d a, b;
      const OdResult found = model->getGeomExtents(a);
      ASSERT_EQ(found, plain->models()[m]->getGeomExtents(b));
      // A sheet that shows nothing has no extents; every other model eOk.
      const bool emptySheet = model->isKindOf(OdDgSheetModel::desc()) && !a.isValidExtents();
      ASSERT_EQ(found, emptySheet ? eInvalidExtents : eOk);
      ASSERT_EQ(a.isValidExtents(), b.isValidExtents());
      if (a.isValidExtents())
      {
        EXPECT_EQ(a.minPoint(), b.minPoint());
        EXPECT_EQ(a.maxPoint(), b.maxPoint());
      }
    }
  }
  if (dgntest::v8TestFiles().empty())
    return;
  EXPECT_GT(watcher->waitingMeasured, 0u);
  EXPECT_EQ(watcher->loadedByMeasuring, 0u);
  EXPECT_GT(waitingAfterRead, 0u);
}

// The measuring answers only through a file's controller: an element of a
// new database, or none, gives no box and leaves the box empty.
TEST_F(ModelExtents, AnElementOfNoFileGivesNoBoxFromTheFile)
{
  auto line = addBox(true, 0, 0, 10, 10);
  for (const OdDgElementId& id : {line->elementId(), OdDgElementId()})
  {
    OdGeExtents3d box;
    box.set(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
    EXPECT_FALSE(odDgResolveElementByController(id, box));
    EXPECT_EQ(box.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
    EXPECT_EQ(box.maxPoint(), OdGePoint3d(-1e20, -1e20, -1e20));
  }
}

// A sheet model measures as a model, but a box that is no box is refused:
// the paper of an empty sheet is no extents.
TEST_F(ModelExtents, ASheetModelWithoutContentHasNoExtents)
{
  OdDgSheetModelPtr sheet = OdDgSheetModel::createObject();
  odDgModelTableAdd(db.get(), sheet.get(), true);
  sheet->graphicElementIds().clear();
  sheet->controlElementIds().clear();
  OdGeExtents3d box;
  EXPECT_EQ(eInvalidExtents, sheet->getGeomExtents(box));
  EXPECT_FALSE(box.isValidExtents());
  EXPECT_EQ(eInvalidExtents, sheet->getGeomExtentsForView(OdDgElementId(), box));

  // An empty sheet seen through a clip volume has the volume's box.
  const OdInt64 clipRange[6] = {0, 0, 0, 5, 5, 5};
  auto clip = lineAcross(clipRange);
  db->addElement(clip.get(), 0);
  OdGeExtents3d clipBox;
  ASSERT_EQ(eOk, clip->getGeomExtents(clipBox));
  OdDgViewGroupPtr group = OdDgViewGroup::cast(sheet->getViewGroup(true).openObject().get());
  ASSERT_FALSE(group.isNull());
  OdDgViewPtr view = OdDgView::cast(group->getAt(0).openObject().get());
  ASSERT_FALSE(view.isNull());
  view->setDependentElementAId(clip->elementId());
  view->setViewFlagB20Clear(true);
  ASSERT_EQ(eOk, sheet->getGeomExtentsForView(view->elementId(), box));
  EXPECT_EQ(clipBox.maxPoint(), box.maxPoint());

  model = sheet;
  auto line = addBox(true, 0, 0, 10, 5);
  OdGeExtents3d lineBox;
  ASSERT_EQ(eOk, line->getGeomExtents(lineBox));
  ASSERT_EQ(eOk, sheet->getGeomExtents(box));
  EXPECT_EQ(lineBox.minPoint(), box.minPoint());
  EXPECT_EQ(lineBox.maxPoint(), box.maxPoint());
}
