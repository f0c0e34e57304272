// What a cell does around its members beyond placing them: the grouped-hole
// reactors its members carry, the region reactor it arms, the database
// defaults it hands on, the undo record of a reordering and the shared
// intake of members held before the cell joined a database.
#include <gtest/gtest.h>

#include <functional>

#include "elements/DgElement.h"
#include "cells/DgAssocRegionElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgPendingMembers.h"
#include "storage/DgUndoFiler.h"
#include "OdError.h"
#include "geometry/DgCurveElement.h"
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

class DgCellHooks : public ::testing::Test
{
protected:
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
  }
  template <class Cell>
  OdSmartPtr<Cell> newCell(bool resident = true)
  {
    OdSmartPtr<Cell> c = Cell::createObject();
    if (resident)
      db->addElement(c.get(), 0);
    return c;
  }
  static OdSmartPtr<OdDgShape2d> square(double x, double y, double size)
  {
    OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(x, y), OdGePoint2d(x + size, y), OdGePoint2d(x + size, y + size),
                                 OdGePoint2d(x, y + size), OdGePoint2d(x, y)})
      s->addVertex(p);
    return s;
  }
  // A member that is a hole of its grouped-hole cell (its own bit 15).
  static OdSmartPtr<OdDgShape2d> hole(OdSmartPtr<OdDgShape2d> s)
  {
    s->setHoleFlag(true);
    return s;
  }
  static OdSmartPtr<OdDgLine2d> line(double x)
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(OdGePoint2d(x, 0));
    l->setEndPoint(OdGePoint2d(x, 1));
    return l;
  }
  // How many grouped-hole reactors of `cell` the element carries.
  static int holeReactorsOf(const OdDgElementId& element, const OdDgElementId& cell)
  {
    OdDgElementPtr e = element.openObject();
    int n = 0;
    for (const OdDgElementReactorPtr& r : e->getReactors())
      if (const OdDgGroupedHoleItemReactor* h = dynamic_cast<const OdDgGroupedHoleItemReactor*>(r.get()))
        n += h->getCellId() == cell ? 1 : 0;
    return n;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};
} // namespace

TEST_F(DgCellHooks, MembersOfAResidentGroupedHoleCellCarryItsReactorOnce)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  ASSERT_TRUE(cell->getPropertyBit15());        // a new cell has the hole bit
  cell->add(square(0, 0, 10).get());
  cell->add(hole(square(2, 2, 2)).get());
  ASSERT_TRUE(cell->isGroupedHole());
  const std::vector<OdDgElementId> kids = cell->childIds();
  ASSERT_EQ(kids.size(), 2u);
  for (const OdDgElementId& k : kids)
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 1);

  // Setting the bit again attaches nothing twice; clearing it ends the
  // grouped hole but never takes a reactor away; setting it again adds
  // none twice.
  ASSERT_EQ(cell->setPropertyBit15(true), eOk);
  for (const OdDgElementId& k : kids)
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 1);
  ASSERT_EQ(cell->setPropertyBit15(false), eOk);
  EXPECT_FALSE(cell->isGroupedHole());
  for (const OdDgElementId& k : kids)
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 1);
  ASSERT_EQ(cell->setPropertyBit15(true), eOk);
  EXPECT_TRUE(cell->isGroupedHole());
  for (const OdDgElementId& k : kids)
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 1);

  // An open member ends the grouped hole: the next setting of the bit takes
  // the reactors away from every member.
  OdSmartPtr<OdDgLineString2d> open = OdDgLineString2d::createObject();
  open->addVertex(OdGePoint2d(0, 0));
  open->addVertex(OdGePoint2d(1, 1));
  cell->add(open.get());
  ASSERT_FALSE(cell->isGroupedHole());
  EXPECT_EQ(holeReactorsOf(open->elementId(), cell->elementId()), 0);
  ASSERT_EQ(cell->setPropertyBit15(true), eOk);
  for (const OdDgElementId& k : cell->childIds())
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 0);

  // A cell outside a database books no reactors, and a cell opened for
  // read refuses the bit.
  OdSmartPtr<OdDgCellHeader2d> loose = newCell<OdDgCellHeader2d>(false);
  OdSmartPtr<OdDgShape2d> s = square(0, 0, 1);
  loose->add(s.get());
  loose->add(hole(square(0.25, 0.25, 0.5)).get());
  EXPECT_TRUE(loose->isGroupedHole());
  EXPECT_EQ(loose->setPropertyBit15(true), eOk);
  EXPECT_TRUE(s->getReactors().empty());
  cell->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { cell->setPropertyBit15(true); }), eNotOpenForWrite);
}

TEST_F(DgCellHooks, ReachedThroughTheGraphicElementTheHoleBitStillBooksReactors)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(square(0, 0, 10).get());
  cell->add(hole(square(1, 1, 1)).get());
  for (const OdDgElementId& k : cell->childIds())
    ASSERT_EQ(holeReactorsOf(k, cell->elementId()), 1);
  // An open member: the cell is no grouped hole any more, and the bit set
  // through the graphic element's interface takes the reactors away.
  OdSmartPtr<OdDgLineString2d> open = OdDgLineString2d::createObject();
  open->addVertex(OdGePoint2d(0, 0));
  open->addVertex(OdGePoint2d(1, 1));
  cell->add(open.get());
  OdDgGraphicsElement* g = cell.get();
  ASSERT_EQ(g->setPropertyBit15(true), eOk);
  for (const OdDgElementId& k : cell->childIds())
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 0);
  EXPECT_TRUE(cell->getPropertyBit15());
}

TEST_F(DgCellHooks, AGraphicsChangeArmsTheFirstRegionReactorOfTheCell)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  OdSmartPtr<OdDgAssocRegionItemReactor> first = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
  OdSmartPtr<OdDgAssocRegionItemReactor> second = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
  cell->addReactor(first.get());
  cell->addReactor(second.get());
  cell->setGraphicsChangedFlag(false);
  EXPECT_TRUE(first->isBoundaryChanged());
  EXPECT_FALSE(second->isBoundaryChanged());
  EXPECT_EQ(cell->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
  // Adding a member goes through it.
  first->setArmed(false);
  cell->add(line(0).get());
  EXPECT_TRUE(first->isBoundaryChanged());
  EXPECT_NE(cell->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
}

// Through the element base, as the notice at every close calls it, the
// cell's flag setter arms its region too and sets the element's own flag;
// the record's change mark stays for the edits.
TEST_F(DgCellHooks, TheCloseNoticeArmsTheCellsRegionThroughTheElementBase)
{
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  OdSmartPtr<OdDgAssocRegionItemReactor> first = OdRxObjectImpl<OdDgAssocRegionItemReactor>::createObject();
  cell->addReactor(first.get());
  cell->setRecordFlags(OdDgRecordFlags::kGraphicsChanged, false);
  OdDgElement& base = *cell;
  base.setGraphicsChangedFlag(false);
  EXPECT_TRUE(first->isBoundaryChanged());
  EXPECT_FALSE(base.getGraphicsChangedFlag());
  first->setArmed(false);
  base.notifyOnClose();
  EXPECT_TRUE(first->isBoundaryChanged());
  EXPECT_TRUE(base.getGraphicsChangedFlag());
  EXPECT_EQ(cell->recordFlags() & OdDgRecordFlags::kGraphicsChanged, 0);
}

TEST_F(DgCellHooks, DatabaseDefaultsReachTheMembersOfALooseCellButNotItsHeader)
{
  db->setActiveColor(3);
  OdSmartPtr<OdDgCellHeader2d> loose = newCell<OdDgCellHeader2d>(false);
  ASSERT_EQ(loose->setColorIndex(7), eOk);
  OdSmartPtr<OdDgLine2d> a = line(0), b = line(1);
  ASSERT_EQ(a->setColorIndex(5), eOk);
  ASSERT_EQ(b->setColorIndex(6), eOk);
  loose->add(a.get());
  loose->add(b.get());

  OdDgGraphicsElement* g = loose.get();
  g->setDatabaseDefaults(db.get(), false);
  EXPECT_EQ(a->getColorIndex(), 5u);           // without children nothing is handed on
  g->setDatabaseDefaults(db.get(), true);
  EXPECT_EQ(loose->getColorIndex(), 7u);       // the header keeps its own
  EXPECT_EQ(a->getColorIndex(), 3u);
  EXPECT_EQ(b->getColorIndex(), 3u);

  // A resident cell takes no defaults and hands none on: they were a new
  // cell's, and its members took theirs on the way in.
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  OdSmartPtr<OdDgLine2d> c = line(2);
  ASSERT_EQ(c->setColorIndex(9), eOk);
  cell->add(c.get());
  EXPECT_EQ(codeOf([&] { cell->setDatabaseDefaults(db.get(), true); }), eAlreadyInDb);
  EXPECT_EQ(codeOf([&] { cell->setDatabaseDefaults(nullptr, false); }), eAlreadyInDb);
  EXPECT_EQ(c->getColorIndex(), 9u);

  OdSmartPtr<OdDgCellHeader2d> none = newCell<OdDgCellHeader2d>(false);
  EXPECT_EQ(codeOf([&] { none->setDatabaseDefaults(nullptr, true); }), eNoDatabase);
  OdDgDatabasePtr other = services->createDatabase();
  EXPECT_EQ(codeOf([&] { cell->setDatabaseDefaults(other.get(), true); }), eWrongDatabase);
}

TEST_F(DgCellHooks, UndoingAReorderingPutsTheOldChildOrderBack)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  for (int i = 0; i < 4; ++i)
    cell->add(line(i).get());
  const std::vector<OdDgElementId> before = cell->childIds();
  db->startTransaction();
  std::vector<OdDgElementId> ids = {before[3]};
  ASSERT_TRUE(cell->reorderChildren(ids, {}, 0));
  db->endTransaction();
  ASSERT_NE(cell->childIds(), before);
  db->undo();
  EXPECT_EQ(cell->childIds(), before);
}

TEST_F(DgCellHooks, AReorderingWritesTheOldChildListIntoTheUndoFiler)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  for (int i = 0; i < 3; ++i)
    cell->add(line(i).get());
  const std::vector<OdDgElementId> before = cell->childIds();
  OdDgUndoFiler* undo = db->undoFiler(true);
  ASSERT_NE(undo, nullptr);
  undo->setHasRecords(true);
  std::vector<OdDgElementId> ids = {before[2]};
  ASSERT_TRUE(cell->reorderChildren(ids, {}, 0));
  const std::vector<OdDgElementId> after = cell->childIds();
  ASSERT_NE(after, before);

  // The newest record is the partial one: the cell, its class, the opcode,
  // the count and the ids as they stood.
  undo->seek(undo->lastRecordStart(), 0);
  const OdDgUndoFiler::RecordHead head = undo->readRecordHead();
  EXPECT_EQ(head.object, cell->elementId());
  EXPECT_FALSE(head.full);
  EXPECT_EQ(undo->readClass(), cell->isA());
  const OdInt16 opcode = undo->readInt16();
  ASSERT_EQ(opcode, OdDgCellHeaderElement::kUndoChildList);
  ASSERT_EQ(cell->applyPartialUndo(undo, opcode), eOk);
  EXPECT_EQ(cell->childIds(), before);

  // A reordering that changes nothing writes no list.
  const OdInt32 last = undo->lastRecordStart();
  std::vector<OdDgElementId> same = {before[0]};
  ASSERT_TRUE(cell->reorderChildren(same, {}, 0));
  EXPECT_EQ(undo->lastRecordStart(), last);
}

TEST_F(DgCellHooks, ADamagedChildListRecordChangesNothing)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(line(0).get());
  cell->add(line(1).get());
  const std::vector<OdDgElementId> before = cell->childIds();
  for (OdInt32 count : {-1, 2, 0x7FFFFFFF})
  {
    SCOPED_TRACE(count);
    OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
    f->writeInt32(count);
    f->writeInt64(0);                           // room for one id only
    f->seek(0, 0);
    EXPECT_EQ(cell->applyPartialUndo(f.get(), OdDgCellHeaderElement::kUndoChildList), eInvalidInput);
    EXPECT_EQ(cell->childIds(), before);
  }
  // An id this filer never wrote is no child of ours: the record is refused.
  OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
  f->writeInt32(2);
  f->writeId(before[1]);
  f->writeInt64(0x1234);
  f->seek(0, 0);
  EXPECT_EQ(cell->applyPartialUndo(f.get(), OdDgCellHeaderElement::kUndoChildList), eInvalidInput);
  EXPECT_EQ(cell->childIds(), before);
  // Opcodes of other records go to the element core.
  OdDgUndoFilerPtr g = OdDgUndoFiler::createForWriting(db.get());
  EXPECT_EQ(cell->applyPartialUndo(g.get(), 77), eInvalidInput);
  EXPECT_EQ(cell->childIds(), before);
}

TEST_F(DgCellHooks, PendingMembersJoinTheDatabaseOnceAndInOrder)
{
  OdSmartPtr<OdDgCellHeader2d> owner = newCell<OdDgCellHeader2d>(false);
  OdSmartPtr<OdDgLine2d> loose = line(0);
  OdSmartPtr<OdDgLine2d> resident = line(1);
  db->addElement(resident.get(), 0);
  std::vector<OdDgElementPtr> pending = {OdDgElementPtr(loose.get()), OdDgElementPtr(resident.get()),
                                         OdDgElementPtr(resident.get())};
  int told = 0;
  auto count = [&told](OdDgElement&) { ++told; };
  // Without a database nothing moves.
  EXPECT_EQ(odDgAdoptPendingMembers(*owner, pending, count), 0u);
  EXPECT_EQ(pending.size(), 3u);

  db->addElement(owner.get(), 0);
  EXPECT_EQ(odDgAdoptPendingMembers(*owner, pending, count), 3u);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(told, 3);
  ASSERT_EQ(owner->childIds().size(), 2u);     // the resident one is listed once
  EXPECT_EQ(owner->childIds()[0], loose->elementId());
  EXPECT_EQ(owner->childIds()[1], resident->elementId());
  EXPECT_EQ(loose->ownerId(), owner->elementId());
  EXPECT_EQ(resident->ownerId(), owner->elementId());
  EXPECT_EQ(loose->database(), db.get());
}

TEST_F(DgCellHooks, LoadingAndANewModelGiveTheMembersOfAGroupedHoleTheirReactorBack)
{
  OdSmartPtr<OdDgCellHeader2d> cell = newCell<OdDgCellHeader2d>();
  cell->add(square(0, 0, 10).get());
  cell->add(hole(square(2, 2, 2)).get());
  ASSERT_TRUE(cell->isGroupedHole());
  // As a loaded cell's members stand: without reactors.
  auto strip = [&] {
    for (const OdDgElementId& k : cell->childIds())
    {
      OdDgElementPtr e = k.openObject();
      for (const OdDgElementReactorPtr& r : std::vector<OdDgElementReactorPtr>(e->getReactors()))
        e->removeReactor(r.get());
      ASSERT_EQ(holeReactorsOf(k, cell->elementId()), 0);
    }
  };
  strip();
  cell->afterLoad();
  for (const OdDgElementId& k : cell->childIds())
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 1);
  cell->afterLoad();                              // never twice
  for (const OdDgElementId& k : cell->childIds())
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 1);

  strip();
  cell->setLevelFromModel(true, false, nullptr);  // the first pass attaches nothing
  for (const OdDgElementId& k : cell->childIds())
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 0);
  cell->setLevelFromModel(false, false, nullptr);
  for (const OdDgElementId& k : cell->childIds())
    EXPECT_EQ(holeReactorsOf(k, cell->elementId()), 1);

  // A cell that is no grouped hole attaches none.
  OdSmartPtr<OdDgCellHeader2d> plain = newCell<OdDgCellHeader2d>();
  plain->add(line(0).get());
  plain->afterLoad();
  EXPECT_EQ(holeReactorsOf(plain->childIds().front(), plain->elementId()), 0);
}

TEST_F(DgCellHooks, AClonedSolidKeepsItsPlacementUnderAUnitScale)
{
  // A 3D cell of a model in other units: the clone is the same placement,
  // not scaled once more by the units.
  OdSmartPtr<OdDgCellHeader3d> cell = newCell<OdDgCellHeader3d>();
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(1, 2, 3)), eOk);
  ASSERT_EQ(cell->setTransformation(OdGeMatrix3d::scaling(2.0)), eOk);
  OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
  l->setEndPoint(OdGePoint3d(4, 0, 0));
  cell->add(l.get());
  cell->setUnitsFactor(1000.0);
  OdDgElementPtr made = cell->clone();
  const OdDgCellHeader3d* copy = dynamic_cast<const OdDgCellHeader3d*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getOrigin(), cell->getOrigin());
  EXPECT_TRUE(copy->getTransformation().isEqualTo(cell->getTransformation()));
  EXPECT_DOUBLE_EQ(copy->getUnitsFactor(), 1000.0);
  const std::vector<OdDgElementPtr> members = copy->members(true);
  ASSERT_EQ(members.size(), 1u);
  const OdDgLine3d* line = dynamic_cast<const OdDgLine3d*>(members[0].get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->getEndPoint(), l->getEndPoint());
}
