// The steps of a model's drawing around its elements: rasters by display
// plane, the sun, the sheet only for a model drawn for itself, attachments
// the layout set-up shows elsewhere, the display order of a pen table, and
// what a failure or a cancel does to the rest of the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgModelDrawFixture.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgHatchPatterns.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelSheet.h"
#include "module/DgModule.h"
#include "models/DgPenTable.h"
#include "references/DgReferenceRecord.h"
#include "registry/DgRegistryClasses.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgSunLight.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"

namespace
{
class PlotContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};

using StepDraw = dgntest::OrderDraw;

typedef std::vector<const OdGiDrawable*> Order;

using dgntest::loadRecord;

class ModelSteps : public dgntest::EmptyModelTest
{
protected:
  template <class T> OdSmartPtr<T> addGraphic(OdInt32 priority) { return add<T>(priority); }
  // A raster attachment on `plane` (0: no rendering component) with a
  // record of display priority `priority`.
  OdSmartPtr<OdDgRasterAttachmentHeader> addRaster(OdUInt32 plane, OdInt32 priority)
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> r = OdDgRasterAttachmentHeader::createObject();
    loadRecord(*r, 90, 0x1800, 0, {}, priority);
    db->addElement(r.get(), 0, model->elementId());
    model->controlElementIds().push_back(r->elementId());
    if (plane)
    {
      OdSmartPtr<OdDgRasterAttachmentComponentRender> render = OdDgRasterAttachmentComponentRender::createObject();
      db->addElement(render.get(), 0, r->elementId());
      r->appendChildId(render->elementId());
      render->setDisplayPlane(plane);
    }
    return r;
  }
  OdSmartPtr<OdDgRasterFrame> addFrame(OdDgRasterAttachmentHeader* raster, OdInt32 priority)
  {
    OdSmartPtr<OdDgRasterFrame> frame = addGraphic<OdDgRasterFrame>(priority);
    raster->setRasterFrameId(frame->elementId());
    // A linked frame carries its attachment's plane in its own display bits.
    frame->setFrameDisplayPlane(raster->getDisplayPlane());
    return frame;
  }
  // An attachment above the model's elements.
  OdDgElementPtr addReference(bool layoutSetup)
  {
    OdDgReferenceFields fields;
    fields.displayPriority = 100;
    OdDgElementPtr e = odDgNewReferenceAttachment(fields);
    model->addElement(e.get());
    odDgReferenceSetLayoutSetupFlag(*e, layoutSetup);
    return e;
  }
  Order draw(StepDraw& d) const
  {
    EXPECT_TRUE(model->worldDraw(&d));
    return d.order;
  }
};
} // namespace

TEST_F(ModelSteps, ARasterAttachmentKeepsItsPlaneInItsRenderingAndNamesItsFrame)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> bare = addRaster(0, 0);
  EXPECT_EQ(bare->getDisplayPlane(), 1u);
  // A record read without a rendering gets one from its own fields when
  // a setting is made.
  const std::size_t children = bare->childIds().size();
  bare->setDisplayPlane(3);
  EXPECT_EQ(bare->getDisplayPlane(), 3u);
  EXPECT_EQ(bare->childIds().size(), children + 1);
  OdSmartPtr<OdDgRasterAttachmentHeader> raster = addRaster(1, 7);
  raster->setDisplayPlane(3);
  EXPECT_EQ(raster->getDisplayPlane(), 3u);
  EXPECT_EQ(raster->getRasterPriority(), 7);
  EXPECT_EQ(addRaster(2, 20000000)->getRasterPriority(), 0);

  // Another element-id dependency stays when the frame changes.
  OdDgElementIdDependency other;
  other.appId = 10004;
  other.roots.push_back(0x7FFF);
  const OdDgLinkageBytes otherBytes = odDgMakeElementIdDependency(other);
  raster->addRawLinkage(0x56D0, otherBytes.data() + 4, otherBytes.size() - 4);
  EXPECT_TRUE(raster->getRasterFrameId().isNull());
  OdSmartPtr<OdDgLine2d> line = addGraphic<OdDgLine2d>(0);
  raster->setRasterFrameId(line->elementId());   // no frame: not found as one
  EXPECT_TRUE(raster->getRasterFrameId().isNull());
  OdSmartPtr<OdDgRasterFrame> first = addFrame(raster.get(), 0);
  OdSmartPtr<OdDgRasterFrame> second = addGraphic<OdDgRasterFrame>(0);
  EXPECT_EQ(raster->getRasterFrameId(), first->elementId());
  raster->setRasterFrameId(second->elementId());
  EXPECT_EQ(raster->getRasterFrameId(), second->elementId());
  raster->setRasterFrameId(OdDgElementId());
  EXPECT_TRUE(raster->getRasterFrameId().isNull());
  // What is left: the other linkage and the one naming the line.
  std::size_t others = 0;
  for (const OdDgLinkageBytes* b : raster->linkages().linkages(0x56D0))
  {
    OdDgElementIdDependency d;
    ASSERT_TRUE(odDgReadElementIdDependency(*b, d));
    others += d.appId == 10004;
  }
  EXPECT_EQ(others, 1u);

  // A frame finds its attachment by the attachment's linkage.
  OdSmartPtr<OdDgRasterAttachmentHeader> owner = addRaster(2, 0);
  OdSmartPtr<OdDgRasterFrame> framed = addFrame(owner.get(), 0);
  EXPECT_EQ(framed->getRasterReferenceId(), owner->elementId());
  EXPECT_TRUE(addGraphic<OdDgRasterFrame>(0)->getRasterReferenceId().isNull());
}

TEST_F(ModelSteps, RastersAreDrawnByPlaneAndPriorityAroundTheModelsElements)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> back = addRaster(1, 0);
  OdSmartPtr<OdDgRasterAttachmentHeader> backFirst = addRaster(1, -1);
  OdSmartPtr<OdDgRasterAttachmentHeader> design = addRaster(2, 0);
  OdSmartPtr<OdDgRasterAttachmentHeader> front = addRaster(3, 0);
  OdSmartPtr<OdDgLine2d> high = addGraphic<OdDgLine2d>(5);
  OdSmartPtr<OdDgLine2d> low = addGraphic<OdDgLine2d>(1);
  OdSmartPtr<OdDgRasterFrame> designFrame = addFrame(design.get(), 0);
  OdSmartPtr<OdDgRasterFrame> frontFrame = addFrame(front.get(), 0);

  // Straight from the lists (three dimensions): the design-plane raster
  // shows once, as its frame among the elements; the front one as its
  // frame after them.
  model->setFlagBit0(true);
  StepDraw direct;
  EXPECT_EQ(draw(direct), (Order{backFirst.get(), back.get(), high.get(), low.get(), designFrame.get(), frontFrame.get()}));

  // In display order (two dimensions): the design-plane raster sorts with
  // the elements and draws itself beside its frame; the front frame takes
  // its attachment's place.
  model->setFlagBit0(false);
  StepDraw ordered;
  EXPECT_EQ(draw(ordered),
            (Order{backFirst.get(), back.get(), design.get(), designFrame.get(), low.get(), high.get(), frontFrame.get()}));
}

TEST_F(ModelSteps, TheSunShinesOnlyAboveTheHorizonOnAModelDrawnForItself)
{
  model->setFlagBit0(true);
  OdSmartPtr<OdDgLine3d> line = addGraphic<OdDgLine3d>(0);
  OdDgHeaderSettings header = odDgLoadedHeaderSettings(db.get());
  const OdDgElementPtr sun = db->getDefaultLightId().openObject();
  ASSERT_FALSE(sun.isNull());
  struct Case
  {
    const char* label;
    bool on;
    double z;
    OdGiRegenType regen;
    bool nested;
    bool drawn;
  } cases[] = {
      {"above", true, 0.5, kOdGiStandardDisplay, false, true},
      {"on the horizon", true, -1e-10, kOdGiStandardDisplay, false, true},
      {"below", true, -2e-10, kOdGiStandardDisplay, false, false},
      {"switched off", false, 0.5, kOdGiStandardDisplay, false, false},
      {"measured", true, 0.5, kOdGiForExtents, false, false},
      {"through a reference", true, 0.5, kOdGiStandardDisplay, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    header.setSolarLightOn(c.on);
    header.setSolarDirection(OdGePoint3d(0, 0.3, c.z));
    db->updateSunLight(false);
    StepDraw d(c.regen);
    if (c.nested)
    {
      OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
      OdDgElementPtr reference = addReference(false);
      aux->pushReferenceAttachment(reference.get(), false);
      d.traits.data = aux;
    }
    const Order drawn = draw(d);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), sun.get()), c.drawn ? 1 : 0);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), line.get()), 1);
    if (c.drawn)
      EXPECT_EQ(drawn.front(), sun.get());
  }
}

TEST_F(ModelSteps, ASheetDrawnThroughAReferenceGetsNoSheetOfItsOwn)
{
  model->setType(1);
  StepDraw nested;
  nested.dgn = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  OdDgElementPtr reference = addReference(false);
  aux->pushReferenceAttachment(reference.get(), true);
  nested.traits.data = aux;
  draw(nested);
  EXPECT_TRUE(model->getSheetDrawId().isNull());

  StepDraw own;
  own.dgn = nested.dgn;
  own.traits.data = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  const Order drawn = draw(own);
  ASSERT_FALSE(model->getSheetDrawId().isNull());
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), model->getSheetDrawId().openObject().get());
}

TEST_F(ModelSteps, AttachmentsTheLayoutSetUpShowsElsewhereAreLeftOutAsTheDrawingDataSays)
{
  model->setFlagBit0(true);
  OdDgElementPtr shown = addReference(false);
  OdDgElementPtr laidOut = addReference(true);
  struct Case
  {
    const char* label;
    bool withAux;
    bool auxExcludes;
    bool modelExcludes;
    bool withContext;
    bool layoutMode;
    bool drawn;
  } cases[] = {
      {"the model excludes, no context", false, false, true, false, false, false},
      {"the model keeps them", false, false, false, false, false, true},
      {"the data keeps them", true, false, true, false, false, true},
      {"the data excludes, no context", true, true, false, false, false, false},
      {"a context outside layout mode", true, true, false, true, false, true},
      {"a context in layout mode", true, true, false, true, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    model->setExcludeLayoutReferences(c.modelExcludes);
    StepDraw d;
    if (c.withAux)
    {
      OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
      aux->setExcludeLayoutReferences(c.auxExcludes);
      d.traits.data = aux;
    }
    if (c.withContext)
    {
      d.dgn = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
      d.dgn->setDeferReferences(c.layoutMode);
    }
    const Order drawn = draw(d);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), shown.get()), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), laidOut.get()), c.drawn ? 1 : 0);
  }
}

TEST_F(ModelSteps, AFailingElementIsLeftOutAndACancelEndsTheDrawing)
{
  OdSmartPtr<OdDgLine2d> a = addGraphic<OdDgLine2d>(0);
  OdSmartPtr<OdDgCellHeader2d> cell = addGraphic<OdDgCellHeader2d>(0);
  OdSmartPtr<OdDgLine2d> c = addGraphic<OdDgLine2d>(0);
  OdDgElementPtr reference = addReference(false);
  OdSmartPtr<OdDgRasterAttachmentHeader> front = addRaster(3, 0);
  for (bool threeD : {true, false})
  {
    SCOPED_TRACE(threeD ? "from the lists" : "in display order");
    model->setFlagBit0(threeD);
    if (!threeD)
      a->setDisplayHeaderValue(9);   // out of list order: the array is drawn
    model->setDisplayArrayDirty();
    StepDraw failing;
    failing.failOn = cell.get();
    const Order expected = threeD ? Order{a.get(), c.get(), reference.get(), front.get()}
                                  : Order{c.get(), a.get(), reference.get(), front.get()};
    EXPECT_EQ(draw(failing), expected);
    StepDraw cancelled;
    cancelled.cancelOn = c.get();
    EXPECT_EQ(draw(cancelled), threeD ? (Order{a.get(), cell.get()}) : (Order{cell.get()}));
  }
}

// A section that overrides the priority of the elements it matches puts
// them where that priority orders them, in the plot only.
TEST_F(ModelSteps, APenTableSectionReordersThePlotByItsPriority)
{
  model->setFlagBit0(false);
  OdSmartPtr<OdDgLine2d> a = addGraphic<OdDgLine2d>(1);
  OdSmartPtr<OdDgLine2d> b = addGraphic<OdDgLine2d>(2);
  OdDgPsPlotStyleImplPtr table = OdRxObjectImpl<OdDgPsPlotStyleImpl>::createObject();
  OdDgPsPlotStyleSection lastLine;
  lastLine.filter.clear();
  const OdUInt32 handle = static_cast<OdUInt32>(b->elementId().getHandle());
  lastLine.filter.idRanges = {{handle, handle}};
  lastLine.data.setPriority(-5);
  table->appendSection(lastLine);

  OdSmartPtr<OdGiContextForDgDatabaseToPlotStyleSupport> plot = OdRxObjectImpl<PlotContext>::createObject();
  plot->setPlotGeneration(true);
  plot->setPenTable(table.get());
  bool applied = false;
  StepDraw probe;
  probe.dgn = plot;
  model->applyPlotStyle(&probe, nullptr, applied);
  EXPECT_TRUE(applied);
  StepDraw plotted;
  plotted.dgn = plot;
  EXPECT_EQ(draw(plotted), (Order{b.get(), a.get()}));
  StepDraw screen;
  EXPECT_EQ(draw(screen), (Order{a.get(), b.get()}));
}

TEST_F(ModelSteps, APenTableThatAsksForItsOwnOrderDrawsFromAnArrayOfItsOwn)
{
  model->setFlagBit0(false);
  OdSmartPtr<OdDgLine2d> first = addGraphic<OdDgLine2d>(2);
  OdSmartPtr<OdDgLine2d> second = addGraphic<OdDgLine2d>(1);
  StepDraw screen;
  EXPECT_EQ(draw(screen), (Order{second.get(), first.get()}));
  // A priority change the model is not told of: the kept order stays.
  first->setDisplayHeaderValue(0);

  OdSmartPtr<OdGiContextForDgDatabaseToPlotStyleSupport> plot = OdRxObjectImpl<PlotContext>::createObject();
  plot->setPlotGeneration(true);
  plot->setPenTable(OdDgPsPlotStyle::desc()->create().get());
  auto plotted = [&](OdGiRegenType regen) {
    StepDraw d(regen);
    d.dgn = plot;
    return draw(d);
  };
  // Without a reference attachment the pen table asks for nothing.
  EXPECT_EQ(plotted(kOdGiStandardDisplay), (Order{second.get(), first.get()}));
  OdDgElementPtr reference = addReference(false);
  // A list change makes both arrays stale; redo the kept one first.
  StepDraw again;
  draw(again);
  first->setDisplayHeaderValue(3);
  EXPECT_EQ(plotted(kOdGiForExtents), (Order{first.get(), second.get(), reference.get()}));
  // The pen table's array is built afresh, from the priorities of now; the
  // screen's is kept.
  EXPECT_EQ(plotted(kOdGiStandardDisplay), (Order{second.get(), first.get(), reference.get()}));
  StepDraw screenAgain;
  EXPECT_EQ(draw(screenAgain), (Order{first.get(), second.get(), reference.get()}));
  // Each pass replaces the result it left on the elements.
  EXPECT_EQ(first->symbologyCacheDepth(), 1u);
  EXPECT_EQ(reference->symbologyCacheDepth(), 1u);

  // Not a pen table: refused.
  plot->setPenTable(OdDgLine2d::createObject().get());
  bool applied = false;
  StepDraw d;
  d.dgn = plot;
  try
  {
    model->applyPlotStyle(&d, nullptr, applied);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}

TEST(DgAuxData, TheReferenceStackAndTheLayoutSwitch)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
  EXPECT_TRUE(aux->excludeLayoutReferences());
  aux->setExcludeLayoutReferences(false);
  EXPECT_EQ(aux->getExtraSwitches() & 0x4u, 0x4u);
  EXPECT_FALSE(aux->excludeLayoutReferences());

  aux->pushReferenceAttachment(nullptr, true);
  aux->pushReferenceAttachment(OdDgLine2d::createObject().get(), true);
  EXPECT_TRUE(aux->isElementStackEmpty());

  OdDgReferenceFields fields;
  fields.attachmentNumber = 12;
  OdDgElementPtr reference = odDgNewReferenceAttachment(fields);
  const OdDgElementId id = db->addElement(reference.get(), 0, db->models().front()->elementId());
  aux->pushReferenceAttachment(reference.get(), true);
  ASSERT_EQ(aux->getReferenceCount(), 1u);
  EXPECT_FALSE(aux->isElementStackEmpty());
  EXPECT_EQ(aux->getReferenceEntry(0).id, id);
  EXPECT_EQ(aux->getReferenceEntry(0).number, 12);
  EXPECT_EQ(aux->getReferenceEntry(0).flags, 1);
  EXPECT_TRUE(aux->getReferenceEntry(5).id.isNull());
  EXPECT_EQ(aux->getReferenceEntry(5).number, 0);
}

namespace
{
OdInt32 priorityOf(const OdDgElement* e)
{
  return e->displayHeader().getPriority();
}
} // namespace

TEST_F(ModelSteps, OrderChangesBringRasterFramesToTheDesignPlane)
{
  OdSmartPtr<OdDgLine2d> a = addGraphic<OdDgLine2d>(10);
  OdSmartPtr<OdDgLine2d> b = addGraphic<OdDgLine2d>(50);
  OdSmartPtr<OdDgLine2d> c = addGraphic<OdDgLine2d>(0);
  OdSmartPtr<OdDgRasterAttachmentHeader> front = addRaster(3, 0);
  OdSmartPtr<OdDgRasterFrame> frontFrame = addFrame(front.get(), 20);
  OdSmartPtr<OdDgRasterAttachmentHeader> back = addRaster(1, 0);
  OdSmartPtr<OdDgRasterFrame> backFrame = addFrame(back.get(), 30);
  EXPECT_EQ(frontFrame->getDisplayPlane(), 3u);

  // To the front: the front-plane frame joins the design plane on top of
  // the others; the back-plane one stays.
  EXPECT_TRUE(model->changeDisplayOrder({c->elementId()}, {}, 3));
  EXPECT_EQ(priorityOf(c.get()), 50);
  EXPECT_EQ(front->getDisplayPlane(), 2u);
  EXPECT_EQ(frontFrame->getDisplayPlane(), 2u);
  EXPECT_EQ(priorityOf(frontFrame.get()), 50);
  EXPECT_EQ(back->getDisplayPlane(), 1u);
  EXPECT_EQ(priorityOf(backFrame.get()), 30);

  // To the back: the back-plane frame comes beneath the others.
  EXPECT_TRUE(model->changeDisplayOrder({b->elementId()}, {}, 0));
  EXPECT_EQ(priorityOf(b.get()), 10);
  EXPECT_EQ(back->getDisplayPlane(), 2u);
  EXPECT_EQ(priorityOf(backFrame.get()), 10);
}

TEST_F(ModelSteps, OrderingAgainstAFrameOrAReferenceUsesTheirPriorities)
{
  OdSmartPtr<OdDgLine2d> a = addGraphic<OdDgLine2d>(5);
  OdSmartPtr<OdDgLine2d> b = addGraphic<OdDgLine2d>(-4);
  OdSmartPtr<OdDgRasterAttachmentHeader> back = addRaster(1, 0);
  OdSmartPtr<OdDgRasterFrame> backFrame = addFrame(back.get(), 40);
  // In front of a back-plane frame: the frame first comes to the design
  // plane at the bottom of the whole list (-4), then a goes just above.
  EXPECT_TRUE(model->changeDisplayOrder({a->elementId()}, {backFrame->elementId()}, 1));
  EXPECT_EQ(back->getDisplayPlane(), 2u);
  EXPECT_EQ(priorityOf(backFrame.get()), -4);
  EXPECT_EQ(priorityOf(a.get()), -4);
  const std::vector<OdDgElementId>& list = model->graphicElementIds();
  EXPECT_EQ(list.back(), a->elementId());

  // A reference attachment compares by the priority of its record (100).
  OdDgElementPtr reference = addReference(false);
  EXPECT_TRUE(model->changeDisplayOrder({b->elementId()}, {reference->elementId()}, 1));
  EXPECT_EQ(priorityOf(b.get()), 100);
}

TEST_F(ModelSteps, ASharedCellComparesByTheHighestOrLowestOfItsDefinition)
{
  OdDgSharedCellDefinitionPtr definition = OdDgSharedCellDefinition::createObject();
  db->addElement(definition.get(), 0);
  definition->setName(OdString("pair"));
  db->getSharedCellDefinitionTable()->add(definition.get());
  for (OdInt32 priority : {3, 8})
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setDisplayHeaderValue(priority);
    definition->add(line.get());
  }
  OdSmartPtr<OdDgLine2d> moved = addGraphic<OdDgLine2d>(0);
  OdDgSharedCellReferencePtr shared = OdDgSharedCellReference::createObject();
  db->addElement(shared.get(), 0, model->elementId());
  model->graphicElementIds().push_back(shared->elementId());
  shared->setDefinitionName(OdString("pair"));
  ASSERT_FALSE(shared->findDefinition().isNull());

  EXPECT_TRUE(model->changeDisplayOrder({moved->elementId()}, {shared->elementId()}, 1));
  EXPECT_EQ(priorityOf(moved.get()), 8);
  EXPECT_TRUE(model->changeDisplayOrder({moved->elementId()}, {shared->elementId()}, 2));
  EXPECT_EQ(priorityOf(moved.get()), 3);
}
