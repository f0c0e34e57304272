// DGN cells into the drawing: a block per cell named after it, a block
// reference placed with the cell's rotation and uniform scale, members
// where they were, nested cells as nested blocks, clipped cells, the
// brackets a failing cell gives back, and cells nested past any sense.
#include "CellsFixtures.h"

#include <cmath>

#include "OdDbDictionary.h"
#include "OdDbSpatialFilter.h"
#include "OdRxObjectImpl.h"
#include "cells/DgnCellImport.h"
#include "importer/DgnImporter.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgValueLinkages.h"
#include "levels/DgLevelClasses.h"
#include "tables/DgTables.h"
#include "detailing/DgDetailingSymbol.h"
#include "module/DgElementKinds.h"

using namespace cellstest;
using namespace TD_DGN_IMPORT;

namespace
{
// Adds to the fixture a conversion that checks its own outcome: one cell in, one block reference
// out.
class Cells : public CellFixture
{
protected:
  // The cell converted; the one entity it added to the model space.
  OdDbBlockReferencePtr importOne(OdDgElement* element)
  {
    const std::size_t before = entitiesOf(space.get()).size();
    import(element);
    const std::vector<OdDbEntityPtr> after = entitiesOf(space.get());
    // Null stands for several outcomes: nothing was added, more than one entity was added, or,
    // through the cast below, the new entity is no block reference. Tests of skipped cells rely on
    // the first.
    if (after.size() != before + 1)
      return OdDbBlockReferencePtr();
    return OdDbBlockReference::cast(after.back().get());
  }
};

// The number in a block name rises by two from one cell to the next of the same base name. A free
// name is used plain first (Door, Door_2, Door_4); a name already taken starts at 1 (Window_1,
// Window_3, Window_5).
TEST_F(Cells, BlockNamesCountOnPerBaseName)
{
  struct Case
  {
    const wchar_t* existing;  // a block the drawing has before, or null
    const wchar_t* cellName;
    // One cell is converted per entry, in this order, and each result depends on the blocks made
    // before it.
    std::vector<const wchar_t*> expected;
  };
  // The cases share one drawing, so their base names must differ or they would shift each other's
  // numbers. Besides the counting they cover a blank name, outer spaces that are trimmed, and
  // characters replaced by underscores.
  const std::vector<Case> cases = {
      {nullptr, L"Door", {L"Door", L"Door_2", L"Door_4"}},
      {L"Window", L"Window", {L"Window_1", L"Window_3", L"Window_5"}},
      {nullptr, L"  \t ", {L"AnonymusCell", L"AnonymusCell_2"}},
      {nullptr, L"  Gate ", {L"Gate", L"Gate_2"}},
      {nullptr, L"a<b>c", {L"a_b_c", L"a_b_c_2"}},
  };
  for (const Case& c : cases)
  {
    // The existing block must be in the table before the first cell comes in, since that is what
    // pushes the first name to Window_1.
    if (c.existing)
    {
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(c.existing);
      OdSmartPtr<OdDbBlockTable> table =
          OdDbBlockTable::cast(drawing->getBlockTableId().openObject(OdDb::kForWrite).get());
      table->add(block.get());
    }
    for (const wchar_t* expected : c.expected)
    {
      OdSmartPtr<OdDgCellHeader2d> door = cell(c.cellName);
      door->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 0)).get());
      OdDbBlockReferencePtr reference = importOne(door.get());
      ASSERT_FALSE(reference.isNull()) << c.cellName;
      OdDbBlockTableRecordPtr block = blockOf(reference.get());
      ASSERT_FALSE(block.isNull());
      EXPECT_EQ(OdString(expected), block->getName()) << c.cellName;
      // The block holds just this cell's line, so a later cell of the same name has not been drawn
      // into an earlier block.
      EXPECT_EQ(1u, entitiesOf(block.get()).size()) << expected;
    }
  }
}

// A block reference here carries a uniform scale, so whatever the cell's matrix has beyond that
// must not move the members. The test maps the block's line back through the reference and expects
// the original coordinates.
TEST_F(Cells, MembersStayWhereTheyWere)
{
  struct Case
  {
    const char* name;
    OdGeMatrix3d transformation;
    // Expected for both axes alike: the cell scaled 2 by 3 gives a reference of scale 2 in X and
    // in Y.
    double referenceScale;   // length of the reference's X and Y axes
    bool mirrored;           // the reference's Z axis turned over
  };
  OdGeMatrix3d collapsed;
  // A zero Y axis makes the matrix singular, so it has no inverse to bring the members into the
  // block with. The reference is expected to keep scale 1 and the line its place.
  collapsed(1, 1) = 0.0;
  // Axis lengths are positive even for a mirrored cell, so the mirroring is looked for in the
  // direction of the reference's Z axis.
  OdGeMatrix3d mirror = OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1));
  const std::vector<Case> cases = {
      {"identity", OdGeMatrix3d(), 1.0, false},
      {"turned", OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis), 1.0, false},
      {"scaled 2 by 3", OdGeMatrix3d::scaling(OdGeScale3d(2, 3, 1)), 2.0, false},
      {"collapsed axis", collapsed, 1.0, false},
      {"mirrored", mirror, 1.0, true},
  };
  const OdGePoint3d origin(5, 6, 0);
  // The first point lies on the cell's origin and so tests the placement alone. The second is (4,
  // 2) away and shows errors of turn and scale: in an unturned block of scale 2 it has to lie at
  // (2, 1), as 5 + 2 * 2 = 9 and 6 + 2 * 1 = 8.
  const OdGePoint2d a(5, 6), b(9, 8);
  for (const Case& c : cases)
  {
    OdSmartPtr<OdDgCellHeader2d> placed = cell(L"Placed", origin);
    placed->add(line(a, b).get());
    // The line is expected at a and b although the cell is given its matrix after the line was
    // added: the matrix describes the cell's frame and is not applied to the members once more.
    ASSERT_EQ(eOk, placed->setTransformation(c.transformation, false)) << c.name;
    OdDbBlockReferencePtr reference = importOne(placed.get());
    ASSERT_FALSE(reference.isNull()) << c.name;
    const OdGeMatrix3d t = reference->blockTransform();
    EXPECT_TRUE(t.getCsOrigin().isEqualTo(origin)) << c.name;
    EXPECT_NEAR(c.referenceScale, t.getCsXAxis().length(), 1e-9) << c.name;
    EXPECT_NEAR(c.referenceScale, t.getCsYAxis().length(), 1e-9) << c.name;
    EXPECT_EQ(c.mirrored, t.getCsZAxis().z < 0) << c.name;
    std::vector<OdDbEntityPtr> content = entitiesOf(blockOf(reference.get()).get());
    ASSERT_EQ(1u, content.size()) << c.name;
    OdDbLinePtr l = OdDbLine::cast(content[0].get());
    ASSERT_FALSE(l.isNull()) << c.name;
    // The block's own coordinates differ from case to case, so the comparison is made in model
    // space, after the reference's transformation.
    EXPECT_TRUE((t * l->startPoint()).isEqualTo(OdGePoint3d(a.x, a.y, 0), OdGeTol(1e-9))) << c.name;
    EXPECT_TRUE((t * l->endPoint()).isEqualTo(OdGePoint3d(b.x, b.y, 0), OdGeTol(1e-9))) << c.name;
  }
}

// Checks both the nesting of the blocks and the path recorded for each element, which runs from
// the outermost reference down to the element's own entity.
TEST_F(Cells, NestedCellsBecomeNestedBlocksWithTheirOwnerPath)
{
  OdSmartPtr<OdDgCellHeader2d> outer = cell(L"Outer");
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
  outer->add(inner.get());
  inner->setName(L"Inner");
  OdSmartPtr<OdDgLine2d> member = line(OdGePoint2d(1, 1), OdGePoint2d(2, 3));
  inner->add(member.get());
  OdDbBlockReferencePtr outerRef = importOne(outer.get());
  ASSERT_FALSE(outerRef.isNull());
  std::vector<OdDbEntityPtr> outerContent = entitiesOf(blockOf(outerRef.get()).get());
  ASSERT_EQ(1u, outerContent.size());
  OdDbBlockReferencePtr innerRef = OdDbBlockReference::cast(outerContent[0].get());
  ASSERT_FALSE(innerRef.isNull());
  EXPECT_EQ(OdString(L"Inner"), blockOf(innerRef.get())->getName());
  std::vector<OdDbEntityPtr> innerContent = entitiesOf(blockOf(innerRef.get()).get());
  ASSERT_EQ(1u, innerContent.size());

  // The inner cell's path is outer reference, inner reference. The line's path has the same two
  // ids and then the line in the inner block.
  OdDgnImportPathData record;
  ASSERT_TRUE(importer.getImportedPath(inner->elementId(), record));
  ASSERT_EQ(2u, record.objectIds.size());
  EXPECT_EQ(outerRef->objectId(), record.objectIds[0]);
  EXPECT_EQ(innerRef->objectId(), record.objectIds[1]);
  ASSERT_TRUE(importer.getImportedPath(member->elementId(), record));
  ASSERT_EQ(3u, record.objectIds.size());
  EXPECT_EQ(innerContent[0]->objectId(), record.objectIds[2]);
  // Each cell has to take its own entry off the owner path again; one left over would head the
  // paths of whatever is imported next.
  EXPECT_TRUE(currentImportContext()->ownerPath.isEmpty());

  // Wanted as content, the same cell makes no block: its members go
  // straight into the owner.
  OdSmartPtr<OdDgCellHeader2d> again = cell(L"Content");
  OdSmartPtr<OdDgCellHeader2d> nested = OdDgCellHeader2d::createObject();
  again->add(nested.get());
  nested->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  // The flag holds until it is set back, so it is cleared right after the import, before any check
  // could end the test.
  setImportingCellElements(true);
  const std::size_t before = entitiesOf(space.get()).size();
  import(again.get());
  setImportingCellElements(false);
  const std::vector<OdDbEntityPtr> after = entitiesOf(space.get());
  // Two nested cells with one line between them add one entity, so neither level has left a
  // reference behind.
  ASSERT_EQ(before + 1, after.size());
  EXPECT_TRUE(after.back()->isKindOf(OdDbLine::desc()));
  EXPECT_FALSE(hasBlock(L"Content"));
}

// A detailing symbol goes into its block as a whole and, its name being
// hidden from cell callers, its block takes the name of a nameless cell.
TEST_F(Cells, ADetailingSymbolMakesANamelessBlock)
{
  OdSmartPtr<OdDgSectionMarker2d> marker = OdDgSectionMarker2d::createObject();
  model->addElement(marker.get());
  // The qualified call goes straight to the base class's setName, so the marker is given a name,
  // and the checks below show that its block does not take it.
  marker->OdDgCellHeaderElement::setName(L"Marker");
  ASSERT_EQ(eOk, marker->setSizeFactor(2.0));
  // Makes sure there is something to draw before the import is judged.
  ASSERT_FALSE(marker->members().empty());
  OdDbBlockReferencePtr reference = importOne(marker.get());
  ASSERT_FALSE(reference.isNull());
  EXPECT_EQ(OdString(L"AnonymusCell"), blockOf(reference.get())->getName());
  EXPECT_FALSE(hasBlock(L"Marker"));
}

// The mark on a consumed element works once. The first import uses it up and converts nothing; the
// second finds no mark and makes the block as usual.
TEST_F(Cells, SkippedCellsAreSkippedOnce)
{
  OdSmartPtr<OdDgCellHeader2d> note = cell(L"Note");
  note->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  addConsumedElement(note->elementId());
  EXPECT_TRUE(importOne(note.get()).isNull());
  EXPECT_FALSE(isConsumedElement(note->elementId()));
  EXPECT_FALSE(hasBlock(L"Note"));
  EXPECT_FALSE(importOne(note.get()).isNull());
}

// A cell that depends on a note dimension is held back as long as that dimension has no object
// recorded in the drawing. The same cell is tried before and after such a record exists.
TEST_F(Cells, ANoteCellWaitsForItsNoteDimension)
{
  // A note with its leader's two points, as a drawing holds it.
  OdSmartPtr<OdDgDimNote> dimension(OdDgDimNote::desc()->create());
  ASSERT_FALSE(dimension.isNull());
  // The record is taken out, extended and set back as a whole, and the points count for the
  // dimension once setDimensionRecord has succeeded.
  EDimension record = dimension->dimensionRecord();
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0)})
  {
    CDGDimensionPoint point;
    point.setPoint(p);
    ASSERT_EQ(eOk, record.appendPoint(point));
  }
  ASSERT_EQ(eOk, dimension->setDimensionRecord(record));
  model->addElement(dimension.get());
  OdSmartPtr<OdDgCellHeader2d> note = cell(L"NoteCell");
  note->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  OdSmartPtr<OdDgDepLinkageElementIdImpl> dependency = OdDgDepLinkageElementIdImpl::createObject();
  // The link from cell to dimension is the dimension's handle, which is why the dimension joins
  // the model before its id is asked for.
  dependency->append(dimension->elementId().getHandle());
  OdDgLinkageBytes data;
  dependency->getData(data);
  ASSERT_EQ(eOk, note->addRawLinkage(0x56D0, data.data(), data.size()));

  EXPECT_TRUE(OdDgnCellHeaderImportPE<OdDgCellHeader2d>::isUnimportedNoteCell(note.get()));
  // The cell is refused without a trace: no reference in model space and, by the next check, no
  // block in the table.
  EXPECT_TRUE(importOne(note.get()).isNull());
  EXPECT_FALSE(hasBlock(L"NoteCell"));
  // Once the dimension is in the drawing, the cell is a cell like others.
  registerCreatedObjects(dimension->elementId(), space->objectId());
  // The id registered above is the model space's, not a dimension's. A record for the element is
  // enough here, whatever it points to.
  EXPECT_FALSE(OdDgnCellHeaderImportPE<OdDgCellHeader2d>::isUnimportedNoteCell(note.get()));
  EXPECT_FALSE(importOne(note.get()).isNull());
}

// A clip linkage on the cell has to come out as a spatial filter on its block reference, and a
// cell without one must stay without a filter.
TEST_F(Cells, ClippedCellCarriesASpatialFilter)
{
  OdSmartPtr<OdDgCellHeader2d> clipped = cell(L"Clipped", OdGePoint3d(10, 0, 0));
  clipped->add(line(OdGePoint2d(10, 0), OdGePoint2d(14, 4)).get());
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(2, 0), OdGePoint2d(2, 2), OdGePoint2d(0, 2)})
    clip->addPoint(p);
  OdDgLinkageBytes data;
  clip->getData(data);
  ASSERT_EQ(eOk, clipped->addRawLinkage(0x56DC, data.data(), data.size()));
  OdDbBlockReferencePtr reference = importOne(clipped.get());
  ASSERT_FALSE(reference.isNull());
  const OdDbObjectId filterId = OdDbSpatialFilter::filterOf(reference.get());
  ASSERT_FALSE(filterId.isNull());
  OdDbSpatialFilterPtr filter = OdDbSpatialFilter::cast(filterId.openObject().get());
  ASSERT_FALSE(filter.isNull());
  EXPECT_TRUE(filter->isEnabled());
  OdGiClipBoundary boundary;
  ASSERT_TRUE(filter->getDefinition(boundary));
  // The number of points is compared, not their coordinates.
  EXPECT_EQ(4u, boundary.m_Points.size());
  // The filter stores the inverse of the reference's transformation. The cell sits at (10, 0, 0),
  // so that inverse is a shift by -10 in X, and a filter made before the reference was placed
  // would fail here.
  EXPECT_TRUE(boundary.m_xInverseBlockRefXForm.isEqualTo(reference->blockTransform().inverse()));

  // An unclipped cell gets no filter.
  OdSmartPtr<OdDgCellHeader2d> plain = cell(L"Plain");
  plain->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  OdDbBlockReferencePtr plainRef = importOne(plain.get());
  ASSERT_FALSE(plainRef.isNull());
  EXPECT_TRUE(OdDbSpatialFilter::filterOf(plainRef.get()).isNull());
}

// A cell that fails halfway must take back the block and the reference and restore the owner path,
// the invisible-elements flag and the cell transformation. Otherwise the elements after it would
// be converted in its state.
TEST_F(Cells, FailingCellLeavesNothingAndGivesItsBracketsBack)
{
  // The reference's symbology asks for a line-code linetype the drawing
  // does not hold: the conversion fails after the members went into the
  // block.
  OdSmartPtr<OdDgCellHeader2d> broken = cell(L"Broken");
  broken->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  broken->setLineStyleEntryId(3);
  // Noted before the import, so the check compares with the state found and does not assume what
  // it is.
  OdGeMatrix3d transformBefore;
  getCellTransform(transformBefore);
  const std::size_t before = entitiesOf(space.get()).size();
  import(broken.get());
  EXPECT_EQ(before, entitiesOf(space.get()).size());
  EXPECT_FALSE(hasBlock(L"Broken"));
  EXPECT_TRUE(currentImportContext()->ownerPath.isEmpty());
  EXPECT_FALSE(getImportInvisibleElements());
  OdGeMatrix3d transformAfter;
  getCellTransform(transformAfter);
  EXPECT_EQ(transformBefore, transformAfter);
}

// The chain is eight cells longer than the limit allows. The outer cells still have to arrive, and
// the excess costs one warning, not an endless descent.
TEST_F(Cells, DeepNestingStopsWithAWarning)
{
  OdSmartPtr<OdDgCellHeader2d> top = cell(L"Deep");
  OdDgCellHeader2d* current = top.get();
  // Holds a counted reference to every nested cell, so the raw pointer current stays valid while
  // the chain grows.
  std::vector<OdSmartPtr<OdDgCellHeader2d>> chain;
  for (unsigned i = 0; i < kMaxCellNesting + 8; ++i)
  {
    OdSmartPtr<OdDgCellHeader2d> next = OdDgCellHeader2d::createObject();
    current->add(next.get());
    next->setName(L"Deep");
    chain.push_back(next);
    current = next.get();
  }
  current->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
  ASSERT_FALSE(importOne(top.get()).isNull());
  // Every level entered must have been left again, the one that was refused included.
  EXPECT_EQ(0u, cellNestingDepth());
  const auto& errors = importer.elementErrors();
  // One element with one error: the descent ends at the first cell past the limit, so the cells
  // below it report nothing.
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ(1u, errors.begin()->second);
  // Blocks down to the limit, none deeper.
  EXPECT_TRUE(hasBlock(OdString().format(L"Deep_%d", int(2 * kMaxCellNesting))));
  // After the first block, Deep, the n-th further one is Deep_2n. The name checked above therefore
  // means the top cell and kMaxCellNesting nested ones, and this name would be one level more.
  EXPECT_FALSE(hasBlock(OdString().format(L"Deep_%d", int(2 * (kMaxCellNesting + 1)))));
}

// Of these combinations one is refused: a 3D area cell that is invisible while invisible elements
// are not being imported. Changing any one of the four conditions lets the cell through.
TEST_F(Cells, OnlyWholeImported3dCellsAreFiltered)
{
  struct Case
  {
    const char* name;
    bool threeD;
    bool areaCell;
    bool invisible;
    bool importInvisible;
    // The expected answer of canImportElement. The test asks the filter alone and converts
    // nothing.
    bool expected;
  };
  const std::vector<Case> cases = {
      {"2D invisible", false, false, true, false, true},
      {"2D area cell invisible", false, true, true, false, true},
      {"3D plain invisible", true, false, true, false, true},
      {"3D area cell visible", true, true, false, false, true},
      {"3D area cell invisible", true, true, true, false, false},
      {"3D area cell invisible, invisible imported", true, true, true, true, true},
  };
  for (const Case& c : cases)
  {
    // Held by the common base class, so the 2D and 3D cases share the steps below.
    OdSmartPtr<OdDgCellHeaderElement> e;
    if (c.threeD)
      e = OdDgCellHeader3d::createObject();
    else
      e = OdDgCellHeader2d::createObject();
    model->addElement(e.get());
    if (c.areaCell)
    {
      if (c.threeD)
      {
        OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
        // The last point repeats the first, which closes the outline so that the cell can count as
        // an area cell.
        for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0), OdGePoint3d(0, 0, 0)})
          s->addVertex(p);
        e->add(s.get());
      }
      else
        e->add(shape({{0, 0}, {4, 0}, {4, 3}, {0, 0}}).get());
    }
    else
      e->add(line(OdGePoint2d(0, 0), OdGePoint2d(1, 1)).get());
    e->setInvisibleFlag(c.invisible, false);
    setImportInvisibleElements(c.importInvisible);
    OdRxObjectPtr protocol(e->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    EXPECT_EQ(c.expected, static_cast<OdDgnImportPE*>(protocol.get())->canImportElement(e.get())) << c.name;
    // The setting outlives the case, so it is put back before the next one and before the test
    // ends.
    setImportInvisibleElements(false);
  }
}
// For a closed 3D area cell the filter asks about the first member's level: whether it is
// displayed, its bit 14 and any level mask. Importing invisible elements overrides the hidden
// level in the last case.
TEST_F(Cells, AWholeImported3dCellTakesTheLevelOfItsFirstMember)
{
  // The cell sits on a displayed level; its first member's level decides.
  OdDgLevelTablePtr table = dgn->getLevelTable(kDgOpenForWrite);
  auto addLevel = [&](const char* name) {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    // Returns the record opened through the id that add gave, so the changes made to it later
    // reach the level in the table.
    return OdDgLevelTableRecord::cast(table->add(level.get()).openObject().get());
  };
  OdDgLevelTableRecordPtr cellLevel = addLevel("CellLevel");
  struct Case
  {
    const char* name;
    bool displayed;
    bool bit14;
    // Three states in one number: -1 pushes no mask, 0 masks the member's level off, 1 lists it as
    // visible.
    int mask;  // -1: no level mask; else the mask's value for the member's level
    bool cellLevelMasked;  // the mask hides the cell's own level
    bool importInvisible;
    bool expected;
  };
  // The fifth case tells the two levels apart: the mask hides the cell's own level and shows the
  // member's, and the cell is still accepted.
  const std::vector<Case> cases = {
      {"displayed", true, false, -1, false, false, true},
      {"not displayed", false, false, -1, false, false, false},
      {"bit 14", true, true, -1, false, false, false},
      {"masked off", true, false, 0, false, false, false},
      {"masked on, cell level off", true, false, 1, true, false, true},
      {"not displayed, invisible imported", false, false, -1, false, true, true},
  };
  for (const Case& c : cases)
  {
    // The case name doubles as the level name, so every case works on a fresh level and no flags
    // carry over.
    OdDgLevelTableRecordPtr memberLevel = addLevel(c.name);
    memberLevel->setIsDisplayed(c.displayed);
    memberLevel->setFlagBit14(c.bit14);
    OdSmartPtr<OdDgCellHeader3d> area = OdDgCellHeader3d::createObject();
    model->addElement(area.get());
    ASSERT_EQ(eOk, area->setLevelEntryId(cellLevel->getEntryId())) << c.name;
    OdSmartPtr<OdDgShape3d> s = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0), OdGePoint3d(0, 0, 0)})
      s->addVertex(p);
    area->add(s.get());
    ASSERT_EQ(eOk, s->setLevelEntryId(memberLevel->getEntryId())) << c.name;
    // The rule about the first member concerns area cells, so the case would prove nothing if the
    // cell did not count as one.
    ASSERT_TRUE(isClosedAreaCell(area.get())) << c.name;
    if (c.mask >= 0)
    {
      // The mask maps a level's entry id to its visibility. For mask 0 the member's level is
      // entered as false, for mask 1 as true.
      DgnLevelVisibilityMap mask{{memberLevel->getEntryId(), c.mask == 1}};
      if (c.cellLevelMasked)
        mask[cellLevel->getEntryId()] = false;
      currentImportContext()->levelMasks.push_back(mask);
    }
    setImportInvisibleElements(c.importInvisible);
    OdRxObjectPtr protocol(area->queryX(OdDgnImportPE::desc()), kOdRxAttach);
    EXPECT_EQ(c.expected, static_cast<OdDgnImportPE*>(protocol.get())->canImportElement(area.get())) << c.name;
    setImportInvisibleElements(false);
    // The masks belong to the context, which all cases share; one left behind would also apply to
    // the next case.
    currentImportContext()->levelMasks.clear();
  }
}

// The place where a spatial filter is kept may already hold an object of another class. Clipping
// has to put a filter there instead of failing or leaving the old entry.
TEST_F(Cells, AClipReplacesASpatialEntryOfAnotherClass)
{
  OdSmartPtr<OdDgCellHeader2d> clipped = cell(L"Reclipped");
  OdSmartPtr<OdDgBoundaryClipLinkageImpl> clip = OdDgBoundaryClipLinkageImpl::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(3, 0), OdGePoint2d(3, 3)})
    clip->addPoint(p);
  OdDgLinkageBytes data;
  clip->getData(data);
  ASSERT_EQ(eOk, clipped->addRawLinkage(0x56DC, data.data(), data.size()));

  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  // The reference goes into the drawing first, since its extension dictionary is an object of that
  // drawing and is opened by id.
  space->appendOdDbEntity(reference.get());
  OdDbDictionaryPtr extension =
      OdDbDictionary::cast(reference->createExtensionDictionary().openObject(OdDb::kForWrite).get());
  ASSERT_FALSE(extension.isNull());
  OdDbDictionaryPtr filters = OdDbDictionary::createObject();
  extension->setAt(L"ACAD_FILTER", filters);
  // A plain dictionary under the filter's key plays the foreign entry. If it were left in place,
  // the cast to a filter below would give null.
  OdDbDictionaryPtr stranger = OdDbDictionary::createObject();
  filters->setAt(L"SPATIAL", stranger);

  ASSERT_TRUE(clipBlockReference(clipped.get(), reference.get()));
  // Read through the same filters dictionary as before, so this also shows that the entry was
  // exchanged inside it and not in a new one.
  OdDbSpatialFilterPtr filter = OdDbSpatialFilter::cast(filters->getAt(L"SPATIAL").openObject().get());
  ASSERT_FALSE(filter.isNull());
  EXPECT_TRUE(filter->isEnabled());
  OdGiClipBoundary boundary;
  ASSERT_TRUE(filter->getDefinition(boundary));
  // The three points of the clip added above, so the filter was filled from the linkage and is not
  // just an empty one.
  EXPECT_EQ(3u, boundary.m_Points.size());

  // Without a clip linkage nothing is clipped.
  OdSmartPtr<OdDgCellHeader2d> plain = cell(L"Unclipped");
  OdDbBlockReferencePtr other = OdDbBlockReference::createObject();
  space->appendOdDbEntity(other.get());
  // The result tells whether a clip was applied; false comes with an untouched reference.
  EXPECT_FALSE(clipBlockReference(plain.get(), other.get()));
  EXPECT_TRUE(OdDbSpatialFilter::filterOf(other.get()).isNull());
}
} // namespace

namespace
{
// Notes the import transformation in force when a member is converted.
class TransformRecorder : public OdDgnImportPE
{
public:
  // Stands in for the line importer. It adds nothing to the block and keeps the transformation of
  // the latest call, so the test has to check that there was just one.
  void convertElement(OdDgElement*, OdDbBlockTableRecord*) override
  {
    getCellTransform(seen);
    ++calls;
  }
  OdGeMatrix3d seen;
  int calls = 0;
};
} // namespace

// While a nested cell's members come in, the inner cell's block
// transformation stands on the left of the enclosing cell's: with a moved
// outer cell and a turned inner one the two orders differ.
TEST_F(Cells, ANestedCellsMembersSeeItsBlockTransformOnTheLeftOfTheEnclosingOne)
{
  OdSmartPtr<OdDgCellHeader2d> outer = cell(L"Outer", OdGePoint3d(10, 0, 0));
  OdSmartPtr<OdDgCellHeader2d> inner = OdDgCellHeader2d::createObject();
  outer->add(inner.get());
  inner->setName(L"Inner");
  // acos(-1) is pi, so this is a quarter turn about Z.
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(std::acos(-1.0) / 2, OdGeVector3d::kZAxis);
  ASSERT_EQ(eOk, inner->setTransformation(turn, false));
  inner->add(line(OdGePoint2d(1, 1), OdGePoint2d(2, 3)).get());

  // A static object is not deleted when its reference count drops, so the class may hold it as an
  // extension. It also lives on between runs of the test, hence the reset of calls.
  static OdStaticRxObject<TransformRecorder> recorder;
  recorder.calls = 0;
  // The smart pointer keeps the present line importer alive while the recorder takes its place.
  const OdRxObjectPtr registered = OdDgLine2d::desc()->getX(OdDgnImportPE::desc());
  OdDgLine2d::desc()->addX(OdDgnImportPE::desc(), &recorder);
  import(outer.get());
  // The extension sits on the class and not on one element, so it would catch the lines of later
  // tests too. It is put back before the first assertion that could end the test early.
  if (registered.isNull())
    OdDgLine2d::desc()->delX(OdDgnImportPE::desc());
  else
    OdDgLine2d::desc()->addX(OdDgnImportPE::desc(), registered.get());

  // Without this check a recorder that was never called would be judged by its initial matrix.
  ASSERT_EQ(recorder.calls, 1);
  const OdGeMatrix3d outerBlock = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0));
  // The origin shows the difference. With turn on the left it is first moved to (10, 0, 0) and
  // then turned to (0, 10, 0); in the other order the turn leaves it in place and it ends at (10,
  // 0, 0).
  EXPECT_TRUE(recorder.seen.isEqualTo(turn * outerBlock));
  EXPECT_FALSE(recorder.seen.isEqualTo(outerBlock * turn));
  // Restored once the cell is done.
  OdGeMatrix3d after;
  getCellTransform(after);
  EXPECT_TRUE(after.isEqualTo(OdGeMatrix3d::kIdentity));
}
