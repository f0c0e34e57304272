// Filling a cell from a model: copies placed in the cell's coordinates,
// and a failed fill leaves everything as it was.
#include <cmath>
#include <cstring>

#include "cells/DgCellFill.h"
#include "terrain/DgTerrainElements.h"
#include "cells/DgCellKinds.h"
#include "cells/DgCellRecord.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgLinkageKinds.h"
#include "elements/DgOverrules.h"
#include "elements/DgUnitDefinition.h"
#include "OdRxObjectImpl.h"
#include "../dgn_testkit/SmartSolidsKit.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "groups/DgNamedGroup.h"
#include "storage/DgElementIterator.h"
#include "OdError.h"

namespace
{
using solidstest::codeOf;
using solidstest::FreshDb;

// The base fixture supplies the target side, `db` and `model`; otherDb() makes a source drawing in
// a database of its own. Tests that use both send each copy across a database border, while those
// that fill from `model` stay inside one database.
class DgCellFill : public FreshDb
{
protected:
  // The line joins the model first and gets its points afterwards, so the returned pointer is the
  // live source element. Tests can go on changing it, or read it after a fill to see that it kept
  // its values.
  OdSmartPtr<OdDgLine3d> addLine(OdDgModel* m, const OdGePoint3d& a, const OdGePoint3d& b)
  {
    OdSmartPtr<OdDgLine3d> l = addToModel<OdDgLine3d>(m);
    l->setStartPoint(a);
    l->setEndPoint(b);
    return l;
  }
  OdDgDatabasePtr otherDb()
  {
    // Callers take modelAt(0) from the result and use it without a null check, so the database has
    // to hold a model by the time it is returned.
    OdDgDatabasePtr other = services->createDatabase();
    other->initialize();
    return other;
  }
};
} // namespace

TEST_F(DgCellFill, CopiesArePlacedInTheCellsCoordinates)
{
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  // An origin off zero makes the order of the two placement steps visible; with (0, 0, 0) the move
  // would drop out and a wrong order would go unnoticed.
  m->setGlobalOrigin(OdGePoint3d(1, 1, 0));
  addLine(m, OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0));
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  const double factor = odDgCellFillUnitFactor(*cell, *m);
  EXPECT_TRUE(odDgAddModelContents(*cell, m, 1));
  std::vector<OdDgElementPtr> kids = children(*cell);
  ASSERT_EQ(kids.size(), 1u);
  OdSmartPtr<OdDgLine3d> copy = kids[0];
  // Moved by the negated global origin first, then scaled.
  const OdGeMatrix3d p = odDgCellFillPlacement(*cell, factor, OdGePoint3d(1, 1, 0));
  EXPECT_TRUE(copy->getStartPoint().isEqualTo(p * OdGePoint3d(1, 0, 0)));
  EXPECT_TRUE(copy->getEndPoint().isEqualTo(p * OdGePoint3d(2, 0, 0)));
  // Worked through: (2, 1, 0) less the global origin (1, 1, 0) is (1, 0, 0), and that times the
  // factor is the offset from the cell's origin. This checks the helper's own arithmetic, since
  // the two lines above only compare the fill with the helper.
  EXPECT_TRUE((p * OdGePoint3d(2, 1, 0)).isEqualTo(cell->getOrigin() + OdGeVector3d(factor, 0, 0)));
  EXPECT_EQ(copy->ownerId(), cell->elementId());
  // The source keeps its element.
  EXPECT_EQ(m->graphicElementIds().size(), 1u);
}

TEST_F(DgCellFill, PlacementScalesAboutTheGlobalOriginAndUsesTheUnitRatio)
{
  OdSmartPtr<OdDgCellHeader2d> cell = addToModel<OdDgCellHeader2d>();
  // With factor 2 the point (2, 1, 0) moves to (1, 0, 0) and then scales to (2, 0, 0). Scaling
  // first would give (4, 2, 0) and then (3, 1, 0), which the next line would catch.
  const OdGeMatrix3d p = odDgCellFillPlacement(*cell, 2.0, OdGePoint3d(1, 1, 0));
  EXPECT_TRUE((p * OdGePoint3d(2, 1, 0)).isEqualTo(cell->getOrigin() + OdGeVector3d(2, 0, 0)));
  // A cell of a model with the same master units takes ratio 1; a loose
  // cell scales by the model's UORs per working unit.
  EXPECT_DOUBLE_EQ(odDgCellFillUnitFactor(*cell, *model), 1.0);
  OdSmartPtr<OdDgCellHeader3d> loose = OdDgCellHeader3d::createObject();
  EXPECT_DOUBLE_EQ(odDgCellFillUnitFactor(*loose, *model), model->convertWorkingUnitsToUORs(1.0));
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  UnitDefinition unit = m->getMasterUnit();
  // A numerator four times as large in the source alone turns the ratio between the two models
  // from 1 into 1/4. The test of copied solids further down relies on the same 0.25.
  unit.numerator *= 4.0;
  m->setMasterUnit(unit);
  EXPECT_DOUBLE_EQ(odDgCellFillUnitFactor(*cell, *m), 0.25);
}

TEST_F(DgCellFill, HiddenElementsAndEmptyModelsAddNothing)
{
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  // False also means that no element was copied, not only that the fill met an error.
  EXPECT_FALSE(odDgAddModelContents(*cell, m, 1));   // nothing to copy
  OdSmartPtr<OdDgLine3d> hidden = addLine(m, OdGePoint3d(), OdGePoint3d(1, 1, 1));
  // The line stays in the model's list, so this model is not empty; it is the invisible flag that
  // leaves nothing to copy.
  ASSERT_EQ(hidden->setInvisibleFlag(true, false), eOk);
  EXPECT_FALSE(odDgAddModelContents(*cell, m, 1));
  EXPECT_TRUE(children(*cell).empty());
}

TEST_F(DgCellFill, AFailedFillLeavesTheCellAsItWas)
{
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  addLine(m, OdGePoint3d(), OdGePoint3d(1, 0, 0));
  addLine(m, OdGePoint3d(), OdGePoint3d(0, 1, 0));
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  OdSmartPtr<OdDgLine3d> own = OdDgLine3d::createObject();
  // The cell starts with a child of its own, so a rollback that simply emptied the cell would show
  // up as a changed child list.
  cell->add(own.get());
  const std::vector<OdDgElementId> before = cell->childIds();
  const OdDgByteArray record = cell->recordBytes();
  // Each of these option values makes the fill return false. Both the child ids and the record
  // bytes are compared, because a fill could restore the list and still leave a changed record
  // behind.
  for (int option : {0, 6, -1})
  {
    SCOPED_TRACE(option);
    EXPECT_FALSE(odDgAddModelContents(*cell, m, option));
    EXPECT_EQ(cell->childIds(), before);
    EXPECT_EQ(cell->recordBytes(), record);
    EXPECT_EQ(m->graphicElementIds().size(), 2u);
  }
  // The same model in the cell's own database fails alike.
  addLine(model, OdGePoint3d(), OdGePoint3d(0, 0, 1));
  // Here source and target share a database, and the model also lists the cell being filled, so
  // undoing the copies must not touch elements that were there before.
  EXPECT_FALSE(odDgAddModelContents(*cell, model, 9));
  EXPECT_EQ(cell->childIds(), before);
  // And then a good fill works.
  EXPECT_TRUE(odDgAddModelContents(*cell, m, 1));
  // The cell's own line plus one copy of each of the two source lines; the refused fills before
  // left nothing that would raise the count.
  EXPECT_EQ(children(*cell).size(), 3u);
}

TEST_F(DgCellFill, CellsOrModelsOutsideADatabaseAreRefused)
{
  OdSmartPtr<OdDgCellHeader3d> loose = OdDgCellHeader3d::createObject();
  // A missing database is reported by an exception, unlike a refused option, which only returns
  // false. Each check breaks one precondition alone: first a loose cell with a good model, then a
  // resident cell with a null model.
  EXPECT_EQ(codeOf([&] { odDgAddModelContents(*loose, model, 1); }), eNotInDatabase);
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  EXPECT_EQ(codeOf([&] { odDgAddModelContents(*cell, nullptr, 1); }), eNotInDatabase);
}

TEST_F(DgCellFill, LineStyleScalesAreScaledDownTheTree)
{
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  cell->add(line.get());
  cell->setLineStyleScale(2.0);
  line->setLineStyleScale(3.0);
  ASSERT_EQ(cell->childIds().size(), 1u);
  EXPECT_EQ(cell->childIds()[0].openObject().get(), line.get());
  // Each element's own scale is multiplied once: 2.0 * 0.5 = 1.0 for the cell and 3.0 * 0.5 = 1.5
  // for the line. The cell's scale is not worked into the member's.
  odDgScaleLineStyleScales(*cell, 0.5);
  EXPECT_DOUBLE_EQ(cell->getLineStyleScale(), 1.0);
  EXPECT_DOUBLE_EQ(line->getLineStyleScale(), 1.5);
}

TEST_F(DgCellFill, CopiesTakeTheCellsDimension)
{
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  OdSmartPtr<OdDgLine2d> flat = addToModel<OdDgLine2d>(m);
  flat->setStartPoint(OdGePoint2d(1, 2));
  flat->setEndPoint(OdGePoint2d(3, 4));
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  ASSERT_TRUE(odDgAddModelContents(*cell, m, 1));
  std::vector<OdDgElementPtr> kids = children(*cell);
  ASSERT_EQ(kids.size(), 1u);
  // The class of the receiving cell decides the class of the copy: a 2D line comes out as a 3D
  // line with z = 0, so its end (3, 4) becomes (3, 4, 0).
  ASSERT_TRUE(kids[0]->isKindOf(OdDgLine3d::desc()));
  OdSmartPtr<OdDgLine3d> line = kids[0];
  EXPECT_TRUE(line->getEndPoint().isEqualTo(OdGePoint3d(3, 4, 0)));
  EXPECT_EQ(line->ownerId(), cell->elementId());
  // Only the converted element stays a child; the 2D clone is gone.
  std::size_t erased = 0;
  // The child list may still name erased elements, so the count of live children is the size less
  // the erased entries.
  for (const OdDgElementId& id : cell->childIds())
    erased += id.isErased();
  EXPECT_EQ(cell->childIds().size() - erased, 1u);
  // The converted element took over the clone's identity: no erased clone
  // stays behind in the cell's database under an id of its own.
  const OdUInt64 last = line->elementId().getHandle() + 16;
  for (OdUInt64 h = 1; h <= last; ++h)
  {
    const OdDgElementId id = db->getElementId(h);
    if (id.isNull() || id == line->elementId())
      continue;
    // The second argument asks for erased elements as well. Without it an erased clone would not
    // open, and the loop would pass over the thing it looks for.
    OdDgElementPtr e = id.openObject(kDgForRead, true);
    if (!e.isNull())
      EXPECT_FALSE(e->ownerId() == cell->elementId() && id.isErased()) << h;
  }
}

TEST_F(DgCellFill, ACellFilledFromItsOwnModelTakesNoCopyOfItself)
{
  // The cell enters the model before the line, so it stands in the list that is being copied into
  // it. Taking it along would make the cell its own content.
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  addLine(model, OdGePoint3d(), OdGePoint3d(1, 2, 3));
  ASSERT_TRUE(odDgAddModelContents(*cell, model, 1));
  std::vector<OdDgElementPtr> kids = children(*cell);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_TRUE(kids[0]->isKindOf(OdDgLine3d::desc()));
  // The copy is a new element of the same database; the model keeps both.
  EXPECT_EQ(kids[0]->database(), db.get());
  // The two entries are the cell and the source line. The copy belongs to the cell and is not
  // listed by the model.
  EXPECT_EQ(model->graphicElementIds().size(), 2u);
}

namespace
{
// Explodes every element it is asked about into two lines, so that a
// terrain model has pieces to give.
class TwoLineExplode : public OdDgTransformOverrule
{
public:
  // Registration under the terrain class already limits which elements reach this overrule, so no
  // further test is made here.
  bool isApplicable(const OdRxObject*) const override { return true; }
  // The pieces are new lines outside any database, one at x = 1 and one at x = 2, added behind
  // whatever the array already holds.
  OdResult explode(const OdDgElement*, OdDgObjectArray& pieces) override
  {
    for (double x : {1.0, 2.0})
    {
      OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
      l->setStartPoint(OdGePoint3d(x, 0, 0));
      l->setEndPoint(OdGePoint3d(x, 1, 0));
      pieces.push_back(OdRxObjectPtr(l.get()));
    }
    return eOk;
  }
};
} // namespace

TEST_F(DgCellFill, ATerrainModelIsCopiedAsItsPiecesAndTheSourceGetsThemTakenBack)
{
  ASSERT_NE(OdDgTerrain::desc(), nullptr);
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  OdDgElementPtr terrain = OdDgElement::cast(OdDgTerrain::desc()->create().get());
  const OdDgElementId terrainId = src->addElement(terrain.get(), 0, m->elementId());
  m->graphicElementIds().push_back(terrainId);
  const std::vector<OdDgElementId> listBefore = m->graphicElementIds();

  // Without pieces the terrain adds nothing, and is not copied itself.
  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  // Run before the overrule is installed, this shows that a terrain which yields no pieces counts
  // as nothing to copy, just like an empty model.
  EXPECT_FALSE(odDgAddModelContents(*cell, m, 1));
  EXPECT_TRUE(children(*cell).empty());

  auto explode = OdRxObjectImpl<TwoLineExplode>::createObject();
  OdRxOverrule::addOverrule(OdDgTerrain::desc(), explode.get());
  OdRxOverrule::setIsOverruling(true);
  const bool filled = odDgAddModelContents(*cell, m, 1);
  // Overruling is a switch for the whole process. It goes off, and the overrule is removed, before
  // the first check that could end the test, so that later tests do not explode terrains this way.
  OdRxOverrule::setIsOverruling(false);
  OdRxOverrule::removeOverrule(OdDgTerrain::desc(), explode.get());
  EXPECT_TRUE(filled);
  std::vector<OdDgElementPtr> kids = children(*cell);
  ASSERT_EQ(kids.size(), 2u);
  for (const OdDgElementPtr& k : kids)
    EXPECT_TRUE(k->isKindOf(OdDgLine3d::desc()));
  // The pieces went into the source model only for the copy.
  EXPECT_EQ(m->graphicElementIds(), listBefore);
  EXPECT_FALSE(terrainId.isErased());
}

namespace
{
void addBRepLinkage(OdDgElement& e, double scale)
{
  // The twelve bytes are a 16-bit kind, a 16-bit mode and the scale as a double from byte 4. The
  // linkage's own header is not part of them.
  OdDgLinkageBytes d(12, 0);
  d[0] = 4;                                     // kind 4, mode 0
  std::memcpy(d.data() + 4, &scale, 8);
  ASSERT_EQ(e.addRawLinkage(0x522E, d.data(), d.size()), eOk);
}

double brepScale(const OdDgCellHeaderElement& cell)
{
  OdDgCellEmbeddedBRep b;
  // The scales used in these tests are zero or more, so -1.0 can only mean that the cell has no
  // readable body.
  return cell.getEmbeddedBRep(b) ? b.scale : -1.0;
}
} // namespace

TEST_F(DgCellFill, RescalingReachesTheBodiesOfSolidsAndOnlyThem)
{
  struct Case
  {
    double stored, factor, expected;
  } cases[] = {{2.0, 3.0, 6.0}, {0.0, 3.0, 3.0}, {2.0, 1.0 + 1e-12, 2.0}};
  // 2.0 * 3.0 gives 6.0; a stored 0.0 counts as unset and takes the factor itself, 3.0; a factor
  // within 1e-12 of 1 is treated as 1, so that case keeps exactly 2.0.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.factor);
    OdSmartPtr<OdDgCellHeader3d> solid = addToModel<OdDgCellHeader3d>();
    addBRepLinkage(*solid, c.stored);
    odDgRescaleBRepCell(solid.get(), c.factor);
    EXPECT_DOUBLE_EQ(brepScale(*solid), c.expected);
  }
  // A plain 3D cell passes the factor to a solid inside it.
  OdSmartPtr<OdDgCellHeader3d> outer = addToModel<OdDgCellHeader3d>();
  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  outer->add(inner.get());
  addBRepLinkage(*inner, 2.0);
  // The factor passes through the plain cell and lands on the body inside: 2.0 * 0.5 = 1.0. The
  // outer cell must not gain a linkage on the way, as that would turn it into a solid.
  odDgRescaleBRepCell(outer.get(), 0.5);
  EXPECT_DOUBLE_EQ(brepScale(*inner), 1.0);
  EXPECT_FALSE(outer->hasLinkage(0x522E));
  // 2D cells and other elements are left alone.
  OdSmartPtr<OdDgCellHeader2d> flat = addToModel<OdDgCellHeader2d>();
  odDgRescaleBRepCell(flat.get(), 4.0);
  EXPECT_FALSE(flat->hasLinkage(0x522E));
  OdSmartPtr<OdDgLine3d> line = addLine(model, OdGePoint3d(), OdGePoint3d(1, 0, 0));
  odDgRescaleBRepCell(line.get(), 4.0);
  EXPECT_FALSE(line->hasLinkage(0x522E));
  odDgRescaleBRepCell(nullptr, 4.0);
}

TEST_F(DgCellFill, CopiedSolidsCarryTheInverseUnitFactorInTheirBody)
{
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  UnitDefinition unit = m->getMasterUnit();
  unit.numerator *= 4.0;
  m->setMasterUnit(unit);
  // The solid as a file gives it: name and B-rep linkage in its record.
  OdSmartPtr<OdDgCellHeader3d> proto = OdDgCellHeader3d::createObject();
  ASSERT_EQ(proto->setName(OdString("Smart Solid")), eOk);
  addBRepLinkage(*proto, 2.0);
  OdDgByteArray record;
  // Writing the proto out and reading the bytes into a fresh cell gives the solid its name and
  // linkage by way of a record. The key is read from the same bytes first, since readRecord needs
  // it.
  proto->writeRecord(record);
  OdSmartPtr<OdDgCellHeader3d> solid = OdDgCellHeader3d::createObject();
  OdDgRecordKey key;
  key.read(record.data(), record.size(), proto->recordSubType());
  solid->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  m->graphicElementIds().push_back(src->addElement(solid.get(), 0, m->elementId()));
  ASSERT_DOUBLE_EQ(brepScale(*solid), 2.0);
  OdSmartPtr<OdDgLine3d> wire = OdDgLine3d::createObject();
  wire->setEndPoint(OdGePoint3d(1, 0, 0));
  solid->add(wire.get());

  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  const double factor = odDgCellFillUnitFactor(*cell, *m);
  ASSERT_DOUBLE_EQ(factor, 0.25);
  ASSERT_TRUE(odDgAddModelContents(*cell, m, 1));
  std::vector<OdDgElementPtr> kids = children(*cell);
  ASSERT_EQ(kids.size(), 1u);
  const OdDgCellHeaderElement* copy = dynamic_cast<const OdDgCellHeaderElement*>(kids[0].get());
  ASSERT_NE(copy, nullptr);
  // The geometry shrinks by 0.25, so the body's scale is divided by it: 2.0 / 0.25 = 8.0.
  EXPECT_DOUBLE_EQ(brepScale(*copy), 8.0);
  EXPECT_DOUBLE_EQ(brepScale(*solid), 2.0);    // the source keeps its own
}

TEST_F(DgCellFill, CopiedSolidsAreMeasuredInTheWorkingUnitsOfTheCellsModel)
{
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  OdSmartPtr<OdDgCellHeader3d> solid = OdDgCellHeader3d::createObject();
  m->graphicElementIds().push_back(src->addElement(solid.get(), 0, m->elementId()));
  addBRepLinkage(*solid, 2.0);
  // The source's body is measured in units of its own.
  const double own = model->convertUORsToWorkingUnits(1.0);
  // Four times the target's value, so that a copy which merely kept the source's units factor
  // would differ from the expected one.
  solid->setUnitsFactor(own * 4.0);

  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  ASSERT_TRUE(odDgAddModelContents(*cell, m, 1));
  std::vector<OdDgElementPtr> kids = children(*cell);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_DOUBLE_EQ(kids[0]->getUnitsFactor(), own);
  EXPECT_DOUBLE_EQ(solid->getUnitsFactor(), own * 4.0);
}

TEST_F(DgCellFill, RescalingGivesTheBodiesThePendingUnitScale)
{
  OdSmartPtr<OdDgCellHeader3d> outer = addToModel<OdDgCellHeader3d>();
  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  outer->add(inner.get());
  addBRepLinkage(*inner, 2.0);
  const double before = outer->getUnitsFactor();
  // A factor of 1.0 leaves the scale at 2.0, yet the units factor still reaches the body: the two
  // arguments act independently.
  odDgRescaleBRepCell(outer.get(), 1.0, 0.125);
  EXPECT_DOUBLE_EQ(inner->getUnitsFactor(), 0.125);
  EXPECT_DOUBLE_EQ(brepScale(*inner), 2.0);
  // The plain cell around it holds no body and keeps its own.
  EXPECT_DOUBLE_EQ(outer->getUnitsFactor(), before);
}

TEST_F(DgCellFill, RescalingAListReachesEachSolidInOrderAndRefusesWhatIsNoElement)
{
  OdSmartPtr<OdDgCellHeader3d> first = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*first, 2.0);
  OdSmartPtr<OdDgLine3d> line = addLine(model, OdGePoint3d(), OdGePoint3d(1, 0, 0));
  OdSmartPtr<OdDgCellHeader3d> second = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*second, 0.0);
  // The line stands between the solids to show that an element without a body is passed over and
  // does not end the walk.
  const std::vector<OdDgElementId> ids{first->elementId(), line->elementId(), second->elementId()};
  OdDgElementIteratorPtr it = odDgCreateElementIterator(&ids);
  odDgRescaleBRepCells(it.get(), 3.0, 0.25);
  EXPECT_DOUBLE_EQ(brepScale(*first), 6.0);
  EXPECT_DOUBLE_EQ(brepScale(*second), 3.0);
  EXPECT_DOUBLE_EQ(first->getUnitsFactor(), 0.25);
  EXPECT_DOUBLE_EQ(second->getUnitsFactor(), 0.25);
  EXPECT_FALSE(line->hasLinkage(0x522E));
  odDgRescaleBRepCells(nullptr, 3.0, 1.0);

  // An entry that opens as no element stops the walk there: nothing
  // after it is rescaled.
  const std::vector<OdDgElementId> broken{OdDgElementId(), first->elementId(), second->elementId()};
  OdDgElementIteratorPtr walk = odDgCreateElementIterator(&broken, true, false);
  bool refused = false;
  try
  {
    odDgRescaleBRepCells(walk.get(), 2.0, 1.0);
  }
  catch (const OdError_NotThatKindOfClass&)
  {
    refused = true;
  }
  EXPECT_TRUE(refused);
  // Had the walk gone on past the null id, the scales would be 12.0 and 6.0.
  EXPECT_DOUBLE_EQ(brepScale(*first), 6.0);
  EXPECT_DOUBLE_EQ(brepScale(*second), 3.0);
}

TEST_F(DgCellFill, ANamedGroupChoosesWhichElementsAreCopied)
{
  OdDgDatabasePtr src = otherDb();
  OdDgModel* m = src->modelAt(0);
  OdSmartPtr<OdDgLine3d> a = addLine(m, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  OdSmartPtr<OdDgLine3d> b = addLine(m, OdGePoint3d(0, 1, 0), OdGePoint3d(1, 1, 0));
  OdSmartPtr<OdDgLine3d> c = addLine(m, OdGePoint3d(0, 2, 0), OdGePoint3d(1, 2, 0));
  // A group "Doors" of c and a (in that order) plus a handle nothing has,
  // stored as a named group keeps it: a type 110 header with its name
  // under string key 43 and a component holding one-handle members.
  OdDgElementPtr group = OdDgElement::cast(OdDgNamedGroupHeader::desc()->create().get());
  group->setStringLinkageText(43, OdString("Doors"));
  const OdDgElementId groupId = src->addElement(group.get(), 0, m->elementId());
  m->controlElementIds().push_back(groupId);
  OdDgElementPtr component = OdDgElement::cast(OdDgNamedGroupComponent::desc()->create().get());
  OdSmartPtr<OdDgDepLinkageElementIdVImpl> members = OdDgDepLinkageElementIdVImpl::createObject();
  // Line b is left out of the group, and the middle handle belongs to no element. The fill has to
  // skip that handle and still copy the other two.
  for (OdUInt64 handle : {c->elementId().getHandle(), OdUInt64(0x7FFFFF), a->elementId().getHandle()})
  {
    OdDgDepElementIdV entry;
    entry.elementHandle = handle;
    members->append(entry);
  }
  const OdDgLinkageBytes whole = odDgLinkageStoredForm(*members);
  ASSERT_GT(whole.size(), 4u);
  // The stored form begins with a four-byte header that addRawLinkage does not take, hence the
  // offset. The size check above keeps the unsigned subtraction from wrapping.
  ASSERT_EQ(component->addRawLinkage(0x56D0, whole.data() + 4, whole.size() - 4), eOk);
  group->appendChildId(src->addElement(component.get(), 0, groupId));

  OdSmartPtr<OdDgCellHeader3d> cell = addToModel<OdDgCellHeader3d>();
  ASSERT_TRUE(odDgAddModelContents(*cell, m, 1, OdString("Doors")));
  std::vector<OdDgElementPtr> kids = children(*cell);
  ASSERT_EQ(kids.size(), 2u);
  std::vector<double> ys;
  for (const OdDgElementPtr& k : kids)
  {
    OdSmartPtr<OdDgLine3d> l = k;
    ASSERT_FALSE(l.isNull());
    ys.push_back(l->getStartPoint().y);
  }
  // In member order: c before a (the placement keeps y ordering).
  EXPECT_GT(ys[0], ys[1]);

  // A name no group has copies the whole model.
  OdSmartPtr<OdDgCellHeader3d> all = addToModel<OdDgCellHeader3d>();
  // Group names are matched with their case, so "doors" finds nothing and all three lines are
  // copied.
  ASSERT_TRUE(odDgAddModelContents(*all, m, 1, OdString("doors")));
  EXPECT_EQ(children(*all).size(), 3u);
}
