// Shared cell references turned into ordinary cells (explode, 2D/3D
// conversion), their clone, annotation-scaled drawing, extents facing a
// view, and the B-rep rescale of cells copied into definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "../dgn_testkit/DgAnnotationDraw.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "extensions/DgExtensionClasses.h"
#include "elements/DgGraphicsElementPE.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "cells/DgSharedCellRecord.h"
#include "tables/DgTables.h"
#include "elements/DgUnitDefinition.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"

namespace
{
class SharedCellConvert : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->modelAt(0);
  }

  OdDgSharedCellDefinitionPtr definition(const OdString& name,
                                         const std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& lines = {})
  {
    OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*db, name);
    for (const auto& l : lines)
    {
      OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
      line->setStartPoint(l.first);
      line->setEndPoint(l.second);
      def->add(line.get());
    }
    return def;
  }

  OdDgSharedCellReferencePtr reference(const OdString& name, const OdGePoint3d& origin = OdGePoint3d(),
                                       OdDgSharedCellDefinition* owner = nullptr)
  {
    OdDgSharedCellReferencePtr ref = dgntest::addSharedCellReference(*db, *model, name, owner);
    ref->setOrigin(origin);
    return ref;
  }

  // The one cell an explode hands out.
  static OdDgCellHeaderElement* onlyCell(const OdDgObjectArray& pieces)
  {
    if (pieces.size() != 1)
      return nullptr;
    return dynamic_cast<OdDgCellHeaderElement*>(pieces[0].get());
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModel* model = nullptr;
};

bool near(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9) { return a.distanceTo(b) <= tol; }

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

double brepValue(const OdDgElement& e)
{
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : e.getLinkageObjects())
    if (const OdDgBrepLinkage* b = dynamic_cast<const OdDgBrepLinkage*>(l.get()))
      return b->getValue();
  return -1.0;
}
} // namespace

TEST_F(SharedCellConvert, ExplodeGivesOneCellWithTheReferenceSymbologyButTheDefaultLevel)
{
  definition("S", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("S", OdGePoint3d(2, 3, 0));
  ASSERT_EQ(ref->setColorIndex(5), eOk);
  ASSERT_EQ(ref->setLineWeight(3), eOk);
  ASSERT_EQ(ref->setLineStyleEntryId(2), eOk);
  ASSERT_EQ(ref->setElementClass(1), eOk);
  ASSERT_EQ(ref->setLevelEntryId(7), eOk);
  OdDgObjectArray pieces;
  ASSERT_EQ(ref->explode(pieces), eOk);
  OdDgCellHeaderElement* cell = onlyCell(pieces);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->getName(), OdString("S"));
  EXPECT_EQ(cell->getColorIndex(), 5u);
  EXPECT_EQ(cell->getLineWeight(), 3);
  EXPECT_EQ(cell->getLineStyleEntryId(), 2);
  EXPECT_EQ(cell->getElementClass(), 1u);
  EXPECT_NE(cell->getLevelEntryId(), 7u);
  EXPECT_TRUE(near(cell->getOrigin(), OdGePoint3d(2, 3, 0)));
}

TEST_F(SharedCellConvert, ANestedReferenceTakesTheOuterOverrides)
{
  OdDgSharedCellDefinitionPtr inner = definition("IN", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellDefinitionPtr outer = definition("OUT");
  OdDgSharedCellReferencePtr nested = reference("IN", OdGePoint3d(), outer.get());
  ASSERT_FALSE(nested->getOverrideBit2());
  OdDgSharedCellReferencePtr ref = reference("OUT", OdGePoint3d(10, 0, 0));
  ASSERT_EQ(ref->setOverrideBit2(true), eOk);
  ASSERT_EQ(ref->setOverrideBit3(true), eOk);
  OdDgObjectArray pieces;
  ASSERT_EQ(ref->explode(pieces), eOk);
  OdDgCellHeaderElement* cell = onlyCell(pieces);
  ASSERT_NE(cell, nullptr);
  const std::vector<OdDgElementPtr> members = cell->members(true);
  ASSERT_EQ(members.size(), 1u);
  const OdDgSharedCellReference* copy = dynamic_cast<const OdDgSharedCellReference*>(members[0].get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->getOverrideBit2());
  EXPECT_TRUE(copy->getOverrideBit3());
  EXPECT_FALSE(copy->getOverrideBit0());
  EXPECT_TRUE(near(copy->getOrigin(), OdGePoint3d(10, 0, 0)));
  // The definition's own nested reference stayed as it was.
  EXPECT_FALSE(nested->getOverrideBit2());
}

// The copy of a nested reference an explode hands out lies in no database,
// where it cannot look its definition up: it draws the definition its source
// draws, in the place the reference drew it. Once in another drawing it looks
// its definition up there.
TEST_F(SharedCellConvert, AnExplodedNestedReferenceDrawsItsDefinitionOutsideTheDatabase)
{
  definition("IN", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellDefinitionPtr outer = definition("OUT");
  OdDgSharedCellReferencePtr nested = reference("IN", OdGePoint3d(2, 0, 0), outer.get());
  OdDgSharedCellReferencePtr ref = reference("OUT", OdGePoint3d(10, 0, 0));
  auto lines = [](const dgntest::RecordingDraw& d) {
    std::vector<std::vector<OdGePoint3d>> got;
    for (const dgntest::DrawnPrimitive& p : d.drawn())
      if (p.kind == "polyline")
        got.push_back(p.points);
    return got;
  };
  dgntest::RecordingDraw byRef;
  ref->worldDraw(&byRef);
  const std::vector<std::vector<OdGePoint3d>> drawn = lines(byRef);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_EQ(drawn[0].size(), 2u);
  EXPECT_TRUE(near(drawn[0][0], OdGePoint3d(12, 0, 0)));
  EXPECT_TRUE(near(drawn[0][1], OdGePoint3d(13, 0, 0)));

  OdDgObjectArray pieces;
  ASSERT_EQ(ref->explode(pieces), eOk);
  OdDgCellHeaderElement* cell = onlyCell(pieces);
  ASSERT_NE(cell, nullptr);
  const std::vector<OdDgElementPtr> members = cell->members(true);
  ASSERT_EQ(members.size(), 1u);
  OdDgSharedCellReference* copy = dynamic_cast<OdDgSharedCellReference*>(members[0].get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->database(), nullptr);
  dgntest::RecordingDraw byCopy;
  copy->worldDraw(&byCopy);
  const std::vector<std::vector<OdGePoint3d>> copied = lines(byCopy);
  ASSERT_EQ(copied.size(), 1u);
  ASSERT_EQ(copied[0].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_TRUE(near(copied[0][i], drawn[0][i]));

  // In another drawing, whose "IN" holds another line, the copy answers that
  // drawing's definition, not the one it was handed.
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  OdDgSharedCellDefinitionPtr otherIn = dgntest::addSharedCellDefinition(*other, "IN");
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(0, 5, 0));
  otherIn->add(line.get());
  other->addElement(copy, 0, other->modelAt(0)->elementId());
  other->modelAt(0)->graphicElementIds().push_back(copy->elementId());
  ASSERT_EQ(copy->database(), other.get());
  OdDgSharedCellDefinitionPtr found = copy->findDefinition();
  ASSERT_FALSE(found.isNull());
  EXPECT_EQ(found->elementId(), otherIn->elementId());
}

TEST_F(SharedCellConvert, ConvertingMakesACellCentredOnTheExtentsThatHoldsOneConvertedCell)
{
  definition("C", {{OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 6)}});
  OdDgSharedCellReferencePtr ref = reference("C", OdGePoint3d(10, 20, 0));
  ASSERT_TRUE(ref->setPropertyBit11(1));
  ASSERT_TRUE(ref->getPropertyBit11());

  // 3D to 3D answers the reference itself; 3D to 2D a new 2D cell.
  EXPECT_EQ(ref->convertTo3d().get(), ref.get());
  OdDgElementPtr flat = ref->convertTo2d();
  OdDgCellHeader2d* cell = dynamic_cast<OdDgCellHeader2d*>(flat.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->elementId().isNull());
  EXPECT_TRUE(near(cell->getOrigin(), OdGePoint3d(12, 21, 0)));
  const std::vector<OdDgElementPtr> members = cell->members(true);
  ASSERT_EQ(members.size(), 1u);
  const OdDgCellHeader2d* inner = dynamic_cast<const OdDgCellHeader2d*>(members[0].get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getName(), OdString("C"));
  const std::vector<OdDgElementPtr> lines = inner->members(true);
  ASSERT_EQ(lines.size(), 1u);
  const OdDgLine2d* line = dynamic_cast<const OdDgLine2d*>(lines[0].get());
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->getEndPoint().x, 14.0, 1e-9);
  EXPECT_NEAR(line->getEndPoint().y, 22.0, 1e-9);

  // A 2D reference: to 2D answers itself, to 3D a 3D cell holding a 3D cell.
  ASSERT_TRUE(ref->setPropertyBit11(0));
  ASSERT_FALSE(ref->getPropertyBit11());
  EXPECT_EQ(ref->convertTo2d().get(), ref.get());
  OdDgElementPtr solid = ref->convertTo3d();
  OdDgCellHeader3d* cell3 = dynamic_cast<OdDgCellHeader3d*>(solid.get());
  ASSERT_NE(cell3, nullptr);
  EXPECT_TRUE(near(cell3->getOrigin(), OdGePoint3d(12, 21, 3)));
  ASSERT_EQ(cell3->members(true).size(), 1u);
  EXPECT_NE(dynamic_cast<const OdDgCellHeader3d*>(cell3->members(true)[0].get()), nullptr);

  // The conversion entry of graphic elements reaches the same conversion
  // (a new reference of a 2D record is 2D to it too).
  OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(ref.get());
  ASSERT_FALSE(pe.isNull());
  ASSERT_FALSE(pe->is3d(ref.get()));
  OdDgElementPtr viaEntry = pe->convertTo3d(ref.get());
  OdDgCellHeader3d* entryCell = dynamic_cast<OdDgCellHeader3d*>(viaEntry.get());
  ASSERT_NE(entryCell, nullptr);
  EXPECT_EQ(entryCell->members(true).size(), 1u);
}

TEST_F(SharedCellConvert, ConvertingNothingOrAnotherKindRaises)
{
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  EXPECT_EQ(codeOf([] { odDgConvertSharedCellReference(nullptr, false); }), eNullObjectPointer);
  EXPECT_EQ(codeOf([&] { odDgConvertSharedCellReference(line.get(), true); }), eWrongObjectType);
  // A reference without a definition converts to an empty cell.
  OdDgSharedCellReferencePtr lost = reference("nowhere");
  ASSERT_TRUE(lost->setPropertyBit11(1));
  OdDgElementPtr flat = lost->convertTo2d();
  OdDgCellHeader2d* cell = dynamic_cast<OdDgCellHeader2d*>(flat.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->members(true).empty());
}

TEST_F(SharedCellConvert, CloneIsANewReferenceWithTheSameFields)
{
  definition("K", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("K", OdGePoint3d(1, 2, 3));
  ASSERT_EQ(ref->setOverrideBit4(true), eOk);
  OdDgElementPtr copy = ref->clone();
  OdDgSharedCellReference* c = dynamic_cast<OdDgSharedCellReference*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, ref.get());
  EXPECT_TRUE(c->elementId().isNull());
  EXPECT_TRUE(near(c->getOrigin(), OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(c->getOverrideBit4());
  EXPECT_EQ(c->getDefinitionName(), OdString("K"));
  // The clone is its own: changing it leaves the source alone.
  ASSERT_EQ(c->setOrigin(OdGePoint3d(9, 9, 9)), eOk);
  EXPECT_TRUE(near(ref->getOrigin(), OdGePoint3d(1, 2, 3)));
}

TEST_F(SharedCellConvert, AnnotativeReferencesDrawAtTheDrawingsAnnotationScale)
{
  OdDgSharedCellDefinitionPtr def = definition("A", {{OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)}});
  ASSERT_EQ(def->setAnnotative(true), eOk);
  OdDgSharedCellReferencePtr ref = reference("A", OdGePoint3d(5, 0, 0));
  ASSERT_EQ(ref->setAnnotationScale(2.0), eOk);
  // setAnnotationScale scaled the reference by 2 about its origin.
  ASSERT_TRUE(ref->isAnnotative());
  // The model's own annotation switch and scale are not what the drawing
  // goes by.
  model->setFlagBit6(true);
  model->setAnnotationScale(8.0);
  ASSERT_EQ(ref->setAnnotationScale(2.0), eOk);

  struct Case
  {
    const char* what;
    bool withData;
    double drawScale;
    OdUInt8 extra;   // bit 3: annotation scaling off
    double endX;     // where (1, 0, 0) of the definition is drawn
  };
  const Case cases[] = {
      {"no drawing data", false, 0.0, 0, 7.0},       // the reference's own placement
      {"same scale", true, 2.0, 0, 7.0},             // nothing more
      {"scale 8", true, 8.0, 0, 13.0},               // 8 / 2 = 4 times about the origin
      {"scaling switched off", true, 8.0, 0x8, 7.0}, // the drawing asks for none
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdGiAuxiliaryDataPtr data = c.withData ? dgntest::annotationDrawingData(c.drawScale, c.extra) : OdGiAuxiliaryDataPtr();
    dgntest::AnnotationDraw draw(data.get());
    ref->worldDraw(&draw);
    ASSERT_EQ(draw.count("polyline"), 1u);
    EXPECT_TRUE(near(draw.drawn()[0].points[1], OdGePoint3d(c.endX, 0, 0)));
    // Measured without a drawing, the database's drawing data counts.
    db->setAuxData(data.get());
    OdGeExtents3d ext;
    ASSERT_EQ(ref->getGeomExtents(ext), eOk);
    EXPECT_NEAR(ext.maxPoint().x, c.endX, 1e-9);
    db->setAuxData(nullptr);
  }
}

TEST_F(SharedCellConvert, AReferenceTheViewDoesNotShowLeavesTheExtentsAsTheyWere)
{
  definition("H", {{OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("H", OdGePoint3d(1, 1, 0));
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  const OdGeExtents3d before(OdGePoint3d(-5, -5, -5), OdGePoint3d(-4, -4, -4));
  OdGeExtents3d shown = before;
  ASSERT_EQ(ref->getGeomExtentsForView(view->elementId(), shown), eOk);
  EXPECT_TRUE(near(shown.maxPoint(), OdGePoint3d(3, 1, 0)));

  ASSERT_EQ(ref->setInvisibleFlag(true, false), eOk);
  for (bool facing : {false, true})
  {
    SCOPED_TRACE(facing ? "view-independent" : "plain");
    ASSERT_EQ(ref->setPropertyBit12(facing), eOk);
    for (const OdDgElementId& v : {view->elementId(), OdDgElementId()})
    {
      OdGeExtents3d hidden = before;
      EXPECT_EQ(ref->getGeomExtentsForView(v, hidden), eOk);
      EXPECT_TRUE(near(hidden.minPoint(), before.minPoint()));
      EXPECT_TRUE(near(hidden.maxPoint(), before.maxPoint()));
    }
  }
}

TEST_F(SharedCellConvert, AViewIndependentReferenceMeasuresFacingTheView)
{
  definition("V", {{OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)}});
  OdDgSharedCellReferencePtr ref = reference("V", OdGePoint3d(1, 1, 0));
  ASSERT_EQ(ref->setPropertyBit12(true), eOk);
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  // A view turned by 90 degrees about Z (rows of the rotation).
  view->setRotation({0, 1, 0, -1, 0, 0, 0, 0, 1});

  OdGeExtents3d plain;
  ASSERT_EQ(ref->getGeomExtentsForView(OdDgElementId(), plain), eOk);
  EXPECT_TRUE(near(plain.maxPoint(), OdGePoint3d(3, 1, 0)));
  OdGeExtents3d facing;
  ASSERT_EQ(ref->getGeomExtentsForView(view->elementId(), facing), eOk);
  EXPECT_NEAR(facing.maxPoint().x - facing.minPoint().x, 0.0, 1e-9);
  EXPECT_NEAR(facing.maxPoint().y - facing.minPoint().y, 2.0, 1e-9);
  // The stored transformation did not change.
  EXPECT_NEAR(ref->getTransformation()(0, 0), 1.0, 1e-12);
  // An id of another kind raises.
  const OdDgElementId lineId = ref->findDefinition()->childIds()[0];
  OdGeExtents3d any;
  EXPECT_EQ(codeOf([&] { ref->getGeomExtentsForView(lineId, any); }), eNotThatKindOfClass);

  // With the camera on, the camera's rotation is the one faced.
  view->setRotation({1, 0, 0, 0, 1, 0, 0, 0, 1});
  view->setCameraOn(true);
  view->setCameraRotation({0, 1, 0, -1, 0, 0, 0, 0, 1});
  ASSERT_TRUE(view->isCameraOn());
  OdGeExtents3d camera;
  ASSERT_EQ(ref->getGeomExtentsForView(view->elementId(), camera), eOk);
  EXPECT_NEAR(camera.maxPoint().x - camera.minPoint().x, 0.0, 1e-9);
  EXPECT_NEAR(camera.maxPoint().y - camera.minPoint().y, 2.0, 1e-9);
  // Off again, the stored rotation (identity) stands.
  view->setCameraOn(false);
  view->setRotation({1, 0, 0, 0, 1, 0, 0, 0, 1});
  OdGeExtents3d flat;
  ASSERT_EQ(ref->getGeomExtentsForView(view->elementId(), flat), eOk);
  EXPECT_NEAR(flat.maxPoint().x - flat.minPoint().x, 2.0, 1e-9);
}

TEST_F(SharedCellConvert, BRepCellsInADefinitionTakeTheFactorIntoTheirFirstBRepLinkage)
{
  OdDgSharedCellDefinitionPtr def = definition("B");
  // A smart solid with a stored B-rep scale of 2, one with a stored 0, and
  // a plain 3D cell holding another smart solid.
  auto solid = [&](double stored, OdDgCellHeaderElement* into) {
    OdSmartPtr<OdDgCellHeader3d> c = OdDgCellHeader3d::createObject();
    if (into)
      into->add(c.get());
    else
      def->add(c.get());
    OdDgBrepLinkagePtr link = OdDgBrepLinkage::createObject(4, 2, stored);
    OdDgLinkageBytes data;
    link->getData(data);
    EXPECT_EQ(c->addRawLinkage(OdDgBrepLinkage::kPrimaryId, data.data(), data.size()), eOk);
    return c;
  };
  OdSmartPtr<OdDgCellHeader3d> two = solid(2.0, nullptr);
  OdSmartPtr<OdDgCellHeader3d> zero = solid(0.0, nullptr);
  OdSmartPtr<OdDgCellHeader3d> holder = OdDgCellHeader3d::createObject();
  def->add(holder.get());
  OdSmartPtr<OdDgCellHeader3d> nestedSolid = solid(5.0, holder.get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  def->add(line.get());

  // A factor within 1e-10 of 1 changes nothing.
  OdDgElementIteratorPtr it = def->createIterator();
  OdDgSharedCellDefinition::rescaleBRepCells(it.get(), 1.0 + 1e-12);
  EXPECT_DOUBLE_EQ(brepValue(*two), 2.0);

  it = def->createIterator();
  OdDgSharedCellDefinition::rescaleBRepCells(it.get(), 3.0);
  EXPECT_DOUBLE_EQ(brepValue(*two), 6.0);
  EXPECT_DOUBLE_EQ(brepValue(*zero), 3.0);
  EXPECT_DOUBLE_EQ(brepValue(*nestedSolid), 15.0);
  EXPECT_EQ(brepValue(*holder), -1.0);
  EXPECT_EQ(brepValue(*line), -1.0);
  EXPECT_EQ(two->linkages().linkages(OdDgBrepLinkage::kPrimaryId).size(), 1u);

  // The record walk: the cell and its children, the model forgotten.
  odDgRescaleBRepData(holder.get(), 0.5);
  EXPECT_DOUBLE_EQ(brepValue(*nestedSolid), 7.5);
  EXPECT_TRUE(nestedSolid->getRootModelId().isNull() || nestedSolid->getUnitsFactor() == 1.0);
  // No element: nothing happens.
  odDgRescaleBRepData(nullptr, 2.0);
  OdDgSharedCellDefinition::rescaleBRepCells(nullptr, 2.0);
}

TEST_F(SharedCellConvert, ChangingTheDisplayOrderShiftsTheListedChildrensPriorities)
{
  // Lines ending at x = 1, 2, 3, 4, all of priority 0: drawn in list order.
  OdDgSharedCellDefinitionPtr def = definition("O", {{OdGePoint3d(), OdGePoint3d(1, 0, 0)},
                                                     {OdGePoint3d(), OdGePoint3d(2, 0, 0)},
                                                     {OdGePoint3d(), OdGePoint3d(3, 0, 0)},
                                                     {OdGePoint3d(), OdGePoint3d(4, 0, 0)}});
  const std::vector<OdDgElementId> kids = def->childIds();
  auto order = [&]() {
    std::vector<double> ends;
    dgntest::RecordingDraw draw;
    EXPECT_TRUE(def->worldDraw(&draw));
    for (const dgntest::DrawnPrimitive& p : draw.drawn())
      ends.push_back(p.points.back().x);
    return ends;
  };
  ASSERT_EQ(order(), (std::vector<double>{1, 2, 3, 4}));

  struct Case
  {
    std::vector<OdDgElementId> ids;
    OdDgElementId child;
    OdUInt32 mode;
    bool answer;
    std::vector<double> drawn;
  };
  const Case cases[] = {
      // Priorities 0, 0, 0, 0 become 1, 0, 0, 0: the first to the top.
      {{kids[0]}, OdDgElementId(), 3, true, {2, 3, 4, 1}},
      // 1, 0, 0, -1: the last to the bottom.
      {{kids[3]}, OdDgElementId(), 0, true, {4, 2, 3, 1}},
      // -1, 0, 0, -1: the first below the third (level with the last,
      // which the list order puts after it).
      {{kids[0]}, kids[2], 2, true, {1, 4, 2, 3}},
      // -1, 0, 0, 1: the last above the second.
      {{kids[3]}, kids[1], 1, true, {1, 2, 3, 4}},
      // Already above everything: nothing moves.
      {{kids[3]}, OdDgElementId(), 3, true, {1, 2, 3, 4}},
      {{kids[0]}, OdDgElementId(), 4, false, {1, 2, 3, 4}},              // no such mode
      {{model->elementId()}, OdDgElementId(), 3, false, {1, 2, 3, 4}},   // not a child
      {{kids[0]}, model->elementId(), 1, false, {1, 2, 3, 4}},          // the given one is not a child
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(def->changeDisplayOrder(c.ids, c.child, c.mode), c.answer);
    EXPECT_EQ(order(), c.drawn);
  }
  // The child list itself keeps its order.
  EXPECT_EQ(def->childIds(), kids);

  // An empty list answers false without the write check.
  def->setOpenMode(kDgForRead);
  OdDgSharedCellDefinition* ro = def.get();
  EXPECT_FALSE(ro->changeDisplayOrder({}, OdDgElementId(), 3));
  EXPECT_EQ(codeOf([&] { ro->changeDisplayOrder({kids[0]}, OdDgElementId(), 3); }), eNotOpenForWrite);
}

TEST_F(SharedCellConvert, FillingADefinitionCopiesTheModelScaledToItsUnits)
{
  OdDgSharedCellDefinitionPtr def = definition("F");
  OdDgDatabasePtr src = services->createDatabase();
  src->initialize();
  OdDgModel* m = src->modelAt(0);
  m->setGlobalOrigin(OdGePoint3d(1, 1, 0));
  // The source's master unit is four times the target's.
  UnitDefinition unit = m->getMasterUnit();
  unit.numerator *= 0.25;
  m->setMasterUnit(unit);
  auto addLine = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    src->addElement(l.get(), 0, m->elementId());
    m->graphicElementIds().push_back(l->elementId());
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  };
  addLine(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 1, 0));
  OdSmartPtr<OdDgLine3d> hidden = addLine(OdGePoint3d(), OdGePoint3d(5, 5, 5));
  ASSERT_EQ(hidden->setInvisibleFlag(true, false), eOk);

  // Bad cloning options fail and leave everything as it was.
  const OdDgByteArray record = def->recordBytes();
  for (int option : {0, 6})
  {
    SCOPED_TRACE(option);
    EXPECT_FALSE(def->addModelContents(m, option));
    EXPECT_TRUE(def->childIds().empty());
    EXPECT_EQ(def->recordBytes(), record);
    EXPECT_EQ(m->graphicElementIds().size(), 2u);
  }

  EXPECT_TRUE(def->addModelContents(m, 1));
  ASSERT_EQ(def->childIds().size(), 1u);
  OdDgElementPtr child = def->childIds()[0].openObject();
  const OdDgLine3d* copy = dynamic_cast<const OdDgLine3d*>(child.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ownerId(), def->elementId());
  // The global origin went to (0, 0, 0), then everything grew 4 times.
  EXPECT_TRUE(near(copy->getStartPoint(), OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(near(copy->getEndPoint(), OdGePoint3d(4, 0, 0)));
  EXPECT_TRUE(near(def->getRangeHigh(), OdGePoint3d(4, 0, 0)));
  // The source kept its elements.
  EXPECT_EQ(m->graphicElementIds().size(), 2u);

  // A reference to the definition draws the copies.
  OdDgSharedCellReferencePtr ref = reference("F", OdGePoint3d(10, 0, 0));
  dgntest::RecordingDraw draw;
  ref->worldDraw(&draw);
  ASSERT_EQ(draw.count("polyline"), 1u);
  EXPECT_TRUE(near(draw.drawn()[0].points[1], OdGePoint3d(14, 0, 0)));

  // Nothing to fill from, or nowhere to fill into.
  EXPECT_FALSE(def->addModelContents(nullptr, 1));
  OdDgSharedCellDefinitionPtr loose = OdDgSharedCellDefinition::createObject();
  EXPECT_EQ(codeOf([&] { loose->addModelContents(m, 1); }), eNotInDatabase);
}

TEST_F(SharedCellConvert, FilledBodiesTakeTheRatioOfTheModelsSolidSizes)
{
  struct Case
  {
    double sourceSize;
    double targetSize;
    double scale;   // the copied body's B-rep scale, stored 2
  };
  const Case cases[] = {
      {0.0, 0.0, 2.0},                              // both the default size
      {2000.0, 1000.0, 4.0},                        // the source measures bodies twice as large
      {1000.0, 0.0, 2.0 * 1000.0 / 4294967295.0},   // 0 stands for the default size
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(n);
    OdDgSharedCellDefinitionPtr def = definition(OdString("S") + OdString(std::to_string(n++).c_str()));
    OdDgDatabasePtr src = services->createDatabase();
    src->initialize();
    OdSmartPtr<OdDgModel> m = src->getDefaultModelId().openObject(kDgForWrite);
    ASSERT_FALSE(m.isNull());
    m->setSolidSize(c.sourceSize);
    OdSmartPtr<OdDgModel> target = db->getDefaultModelId().openObject(kDgForWrite);
    ASSERT_FALSE(target.isNull());
    target->setSolidSize(c.targetSize);

    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    src->addElement(cell.get(), 0, m->elementId());
    m->graphicElementIds().push_back(cell->elementId());
    OdDgLinkageBytes data;
    OdDgBrepLinkage::createObject(4, 2, 2.0)->getData(data);
    ASSERT_EQ(cell->addRawLinkage(OdDgBrepLinkage::kPrimaryId, data.data(), data.size()), eOk);

    ASSERT_TRUE(def->addModelContents(m.get(), 1));
    ASSERT_EQ(def->childIds().size(), 1u);
    OdDgElementPtr copy = def->childIds()[0].openObject();
    ASSERT_FALSE(copy.isNull());
    EXPECT_NEAR(brepValue(*copy), c.scale, 1e-12 * c.scale);
    // The source keeps its own body scale.
    EXPECT_DOUBLE_EQ(brepValue(*cell), 2.0);
  }
}

TEST_F(SharedCellConvert, BodiesFilledIntoACellTakeTheRatioOfTheDefaultModelsSolidSizes)
{
  struct Case
  {
    double sourceSize;
    double targetSize;
    double scale;   // the copied body's B-rep scale, stored 2
  };
  const Case cases[] = {
      {0.0, 0.0, 2.0},
      {2000.0, 1000.0, 4.0},
      {1000.0, 0.0, 2.0 * 1000.0 / 4294967295.0},
  };
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(n++);
    OdDgDatabasePtr src = services->createDatabase();
    src->initialize();
    OdSmartPtr<OdDgModel> m = src->getDefaultModelId().openObject(kDgForWrite);
    ASSERT_FALSE(m.isNull());
    m->setSolidSize(c.sourceSize);
    OdSmartPtr<OdDgModel> target = db->getDefaultModelId().openObject(kDgForWrite);
    ASSERT_FALSE(target.isNull());
    target->setSolidSize(c.targetSize);

    OdSmartPtr<OdDgCellHeader3d> body = OdDgCellHeader3d::createObject();
    src->addElement(body.get(), 0, m->elementId());
    m->graphicElementIds().push_back(body->elementId());
    OdDgLinkageBytes data;
    OdDgBrepLinkage::createObject(4, 2, 2.0)->getData(data);
    ASSERT_EQ(body->addRawLinkage(OdDgBrepLinkage::kPrimaryId, data.data(), data.size()), eOk);

    OdSmartPtr<OdDgCellHeader3d> holder = OdDgCellHeader3d::createObject();
    db->addElement(holder.get(), 0, target->elementId());
    target->graphicElementIds().push_back(holder->elementId());
    ASSERT_TRUE(holder->addModelContents(m.get(), 1));
    ASSERT_EQ(holder->childIds().size(), 1u);
    OdDgElementPtr copy = holder->childIds()[0].openObject();
    ASSERT_FALSE(copy.isNull());
    EXPECT_NEAR(brepValue(*copy), c.scale, 1e-12 * c.scale);
    EXPECT_DOUBLE_EQ(brepValue(*body), 2.0);
  }
}

TEST_F(SharedCellConvert, ADefinitionClonedInByACellFillRescalesItsBodiesByTheSolidSizes)
{
  OdDgDatabasePtr src = services->createDatabase();
  src->initialize();
  OdSmartPtr<OdDgModel> m = src->getDefaultModelId().openObject(kDgForWrite);
  ASSERT_FALSE(m.isNull());
  m->setSolidSize(2000.0);
  OdSmartPtr<OdDgModel> target = db->getDefaultModelId().openObject(kDgForWrite);
  ASSERT_FALSE(target.isNull());
  target->setSolidSize(1000.0);
  // The source model places one reference to a definition that holds a
  // solid of body scale 2.
  OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*src, OdString("BODY"));
  OdSmartPtr<OdDgCellHeader3d> body = OdDgCellHeader3d::createObject();
  OdDgLinkageBytes data;
  OdDgBrepLinkage::createObject(4, 2, 2.0)->getData(data);
  ASSERT_EQ(body->addRawLinkage(OdDgBrepLinkage::kPrimaryId, data.data(), data.size()), eOk);
  def->add(body.get());
  dgntest::addSharedCellReference(*src, *m, OdString("BODY"));

  OdSmartPtr<OdDgCellHeader3d> holder = OdDgCellHeader3d::createObject();
  db->addElement(holder.get(), 0, target->elementId());
  target->graphicElementIds().push_back(holder->elementId());
  ASSERT_TRUE(holder->addModelContents(m.get(), 1));
  // The definition came along; its solid takes the ratio of the solid
  // sizes (2000 / 1000) as the fill's own copies do.
  OdDgSharedCellDefinitionPtr copied;
  for (OdDgElementIteratorPtr it = db->getSharedCellDefinitionTable()->createIterator(); !it->done(); it->step())
  {
    OdDgSharedCellDefinitionPtr d = OdDgSharedCellDefinition::cast(it->item().openObject().get());
    if (!d.isNull() && d->getName() == OdString("BODY"))
      copied = d;
  }
  ASSERT_FALSE(copied.isNull());
  ASSERT_EQ(copied->childIds().size(), 1u);
  OdDgElementPtr solid = copied->childIds()[0].openObject();
  ASSERT_FALSE(solid.isNull());
  EXPECT_NEAR(brepValue(*solid), 4.0, 1e-12);
  EXPECT_DOUBLE_EQ(brepValue(*body), 2.0);
}

TEST_F(SharedCellConvert, ConvertingAReferenceToADefinitionThatHoldsItselfEnds)
{
  OdDgSharedCellDefinitionPtr def = definition("SELF", {{OdGePoint3d(), OdGePoint3d(1, 0, 0)}});
  reference("SELF", OdGePoint3d(), def.get());
  OdDgSharedCellReferencePtr ref = reference("SELF", OdGePoint3d(5, 0, 0));
  ASSERT_TRUE(ref->setPropertyBit11(1));
  OdDgElementPtr flat = ref->convertTo2d();
  OdDgCellHeader2d* cell = dynamic_cast<OdDgCellHeader2d*>(flat.get());
  ASSERT_NE(cell, nullptr);
  // One exploded cell holding the line and the nested reference's form.
  ASSERT_EQ(cell->members(true).size(), 1u);
  const OdDgCellHeaderElement* inner = dynamic_cast<const OdDgCellHeaderElement*>(cell->members(true)[0].get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->members(true).size(), 2u);
  OdDgObjectArray pieces;
  EXPECT_EQ(ref->explode(pieces), eOk);

  // The nested reference is refused as drawing refuses it: converted, its
  // form holds nothing, instead of the definition exploded again level
  // after level until the nesting limit ends the whole conversion.
  for (const bool threeD : {false, true})
  {
    ASSERT_TRUE(ref->setPropertyBit11(threeD ? 0 : 1));
    services->clearWarnings();
    OdDgElementPtr made = threeD ? ref->convertTo3d() : ref->convertTo2d();
    const OdDgCellHeaderElement* top = dynamic_cast<const OdDgCellHeaderElement*>(made.get());
    ASSERT_NE(top, nullptr) << threeD;
    std::function<int(const OdDgCellHeaderElement&)> depth = [&](const OdDgCellHeaderElement& c) {
      int deepest = 0;
      for (const OdDgElementPtr& m : c.members(true))
        if (const OdDgCellHeaderElement* in = dynamic_cast<const OdDgCellHeaderElement*>(m.get()))
          deepest = std::max(deepest, depth(*in));
      return deepest + 1;
    };
    // To 3D the nested reference (2D in the exploded copy) becomes an empty
    // cell; to 2D it stays the reference it is.
    EXPECT_EQ(depth(*top), threeD ? 3 : 2) << threeD;
    std::size_t refusals = 0;
    for (const OdString& w : services->warnings())
      refusals += w.toUtf8().find("contains itself") != std::string::npos;
    EXPECT_GE(refusals, 1u) << threeD;
  }
}

TEST_F(SharedCellConvert, TheColourOverrideReachesTheMembersOfComplexChildren)
{
  OdDgSharedCellDefinitionPtr def = definition("CC");
  OdSmartPtr<OdDgComplexString> chain = OdDgComplexString::createObject();
  def->add(chain.get());
  OdSmartPtr<OdDgLine3d> member = OdDgLine3d::createObject();
  member->setEndPoint(OdGePoint3d(0, 3, 0));
  chain->add(member.get());
  ASSERT_EQ(member->setColorIndex(2), eOk);
  OdDgSharedCellReferencePtr ref = reference("CC", OdGePoint3d(1, 0, 0));
  ASSERT_EQ(ref->setColorIndex(6), eOk);
  ASSERT_EQ(ref->setOverrideBit3(true), eOk);
  OdDgObjectArray pieces;
  ASSERT_EQ(ref->explode(pieces), eOk);
  OdDgCellHeaderElement* cell = onlyCell(pieces);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->members(true).size(), 1u);
  const OdDgComplexString* copy = dynamic_cast<const OdDgComplexString*>(cell->members(true)[0].get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getColorIndex(), 6u);
  const std::vector<OdDgElementPtr> members = copy->getMembers();
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]->getColorIndex(), 6u);
  EXPECT_TRUE(near(static_cast<const OdDgLine3d*>(members[0].get())->getEndPoint(), OdGePoint3d(1, 3, 0)));
  // The definition's own member kept its colour and place.
  EXPECT_EQ(member->getColorIndex(), 2u);
  EXPECT_TRUE(near(member->getEndPoint(), OdGePoint3d(0, 3, 0)));
}
