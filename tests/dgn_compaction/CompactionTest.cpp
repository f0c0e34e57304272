/*
 * Exercises the compaction of a drawing: finding elements that nothing uses, reporting them with
 * their reasons, and erasing them. A call to compressDatabase with a result object only fills that
 * object, and the caller may thin it out before eraseElements acts on it; without a result object
 * the call erases at once. The small cases build records by hand in a fresh database, so that each
 * step has both something to find and something it must leave. The file cases compact stored
 * drawings, and one of them saves the outcome and compares it record by record. Two cases use
 * cells nested 100000 deep to show that walking, cloning, undoing and joining a model need no call
 * per level.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/UnsavedTables.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "references/DgReferencedFiles.h"
#include "elements/DgComplexTree.h"
#include "compaction/DgCompaction.h"
#include "record/DgElementRecord.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "levels/DgElementTemplateElement.h"
#include "levels/DgLevelClasses.h"

using namespace dgtest;

namespace
{
class DgnCompaction : public dbtest::FreshDatabase
{
protected:
  // The base set-up has to run first, because the model is taken from the database it prepares.
  void SetUp() override
  {
    FreshDatabase::SetUp();
    model = db->modelAt(0);
  }
  OdDgModel* model = nullptr;

  // A graphic element of the default model; complex ones announce
  // `components` records after them.
  OdDgElementId addGraphic(OdInt16 type, bool complex, OdUInt32 components = 0, OdDgElement* owner = nullptr)
  {
    // A complex element gets flags 0x1000 | 0x2000 = 0x3000, a simple one 0x1000. The record is
    // 120 bytes long, so the count written at offset 108 fills bytes 108 to 111 and fits.
    auto r = record(type, static_cast<OdUInt16>(0x1000 | (complex ? 0x2000 : 0)), 120, 0);
    if (complex)
      putU32(r, 108, components);
    OdDgElementPtr e = odDgCreateElementFromRecord(r);
    // Adding comes before linking, since the lists below store the element's id. Passing the
    // owner's id does not replace the link in the other direction: the element must also enter
    // either the owner's child list or the model's graphic list, or a walk from the model would
    // not reach it.
    db->addElement(e.get(), 0, owner ? owner->elementId() : model->elementId());
    if (owner)
      owner->appendChildId(e->elementId());
    else
      model->graphicElementIds().push_back(e->elementId());
    return e->elementId();
  }
};

// Snapshot of the first model, keyed by handle, so that two databases can be compared whatever the
// order of their elements. It goes one level below the listed graphics, which is as deep as the
// cells compared with it here. Erased graphics are left out together with their components.
std::map<OdUInt64, OdDgByteArray> graphicRecords(OdDgDatabase* db)
{
  std::map<OdUInt64, OdDgByteArray> out;
  for (const OdDgElementId& id : db->modelAt(0)->graphicElementIds())
    if (!id.isErased())
    {
      OdDgElementPtr e = id.openObject();
      out[id.getHandle()] = e->recordBytes();
      for (const OdDgElementId& c : e->childIds())
        out[c.getHandle()] = c.openObject()->recordBytes();
    }
  return out;
}
// A complex record stores how many records follow as its descendants; the
// count written is the count of what is written, so erasing a member changes
// its owners' counts and nothing else. Returns the stored count, or -1.
long long descendantCountOf(OdDgByteArray& record, bool clear)
{
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  if (!key.header.isComplex())
    return -1;
  // The count follows the header directly, or follows the display block where the record has one,
  // so its offset has to be worked out for each record.
  const std::size_t at = key.header.hasDisplayBlock() ? OdDgRecord::kHeaderSize + OdDgRecord::kDisplayBlockSize
                                                      : OdDgRecord::kHeaderSize;
  // A record that ends before the four bytes of the count is treated like one without a count, and
  // its bytes stay untouched.
  if (at + 4 > record.size())
    return -1;
  // Zeroing the field lets two records that differ only in their count compare equal. The value
  // returned below was read into the key beforehand, so clearing does not affect it.
  if (clear)
    std::memset(record.data() + at, 0, 4);
  return key.childCount;
}

} // namespace

TEST(DgnCompressResult, KeepsReasonsInIdOrderAndFiltersByFlags)
{
  // Declared before the services and the database, and therefore destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgCompressDatabaseResult r;
  // The element added first has the higher handle, so that order of insertion and order of ids
  // differ.
  const OdDgElementId a = db->getElementId(3), b = db->getElementId(1);
  r.addElement(a, 0x1);
  // Adding an id again merges the reasons instead of making a second entry: 0x10002 is cut to
  // 0x0002, and 0x1 | 0x2 gives 0x3.
  r.addElement(a, 0x10002);                     // only the low 16 bits count
  r.addElement(b, 0x40);
  EXPECT_EQ(r.numElements(), 2u);
  EXPECT_EQ(r.getElementFlags(a), 0x3);
  EXPECT_EQ(r.getElementFlags(db->getElementId(2)), 0);
  OdDgElementId id;
  OdUInt16 reasons = 0;
  ASSERT_TRUE(r.getElementAt(0, id, reasons));
  EXPECT_EQ(id, b);                              // id order
  // Two entries make 0 and 1 the valid indexes. A call with 2 or -1 returns false and leaves the
  // output id as it was, which the check for b below confirms.
  EXPECT_FALSE(r.getElementAt(2, id, reasons));
  EXPECT_FALSE(r.getElementAt(-1, id, reasons));
  EXPECT_EQ(id, b);
  // Takes reason 0x1 off a, so 0x3 becomes 0x2. The entry stays because a reason is left, and the
  // call returns false although the flags changed.
  EXPECT_FALSE(r.removeElementsByFlags(0x1, true));
  EXPECT_EQ(r.getElementFlags(a), 0x2);
  // This takes the last reason of a, so the entry itself goes and the call returns true. The entry
  // for b, with reason 0x40, is not touched.
  EXPECT_TRUE(r.removeElementsByFlags(0x2, false));
  EXPECT_FALSE(r.hasElement(a));
  EXPECT_TRUE(r.removeElement(b));
  EXPECT_FALSE(r.removeElement(b));

  // A derived record may refuse ids.
  struct Picky : OdDgCompressDatabaseResult
  {
    // Decides by reason alone: an id offered with exactly 0x8 is turned away and does not enter
    // the count, so of the two additions below just b is kept.
    bool acceptElement(const OdDgElementId&, OdUInt32 reasons) override { return reasons != 0x8; }
  } picky;
  picky.addElement(a, 0x8);
  picky.addElement(b, 0x1);
  EXPECT_EQ(picky.numElements(), 1u);
}

TEST_F(DgnCompaction, EmptyCellsAndTextNodesAreReportedErasedSavedAndUndone)
{
  // Two cells that differ in having a component, a text node without any, and a plain line. The
  // first cell and the text node are the ones to be found.
  const OdDgElementId empty = addGraphic(2, true);
  const OdDgElementId full = addGraphic(2, true, 1);
  addGraphic(3, false, 0, full.openObject().get());
  const OdDgElementId node = addGraphic(7, true);
  const OdDgElementId line = addGraphic(3, false);

  // The level table step runs as well and must add nothing, since the database holds no level
  // table besides its own. Otherwise the count of 2 would be exceeded.
  OdUInt32 flags = kRemoveEmptyCells | kRemoveEmptyTexts | kRemoveReferenceLevelTables;
  OdDgCompressDatabaseResult result;
  db->compressDatabase(flags, &result);
  EXPECT_EQ(result.numElements(), 2u);
  EXPECT_EQ(result.getElementFlags(empty), kRemoveEmptyCells);
  EXPECT_EQ(result.getElementFlags(node), kRemoveEmptyTexts);
  EXPECT_FALSE(result.hasElement(full));
  EXPECT_FALSE(result.hasElement(line));
  EXPECT_FALSE(empty.isErased());                // reporting erases nothing

  // The caller keeps the text node and erases the rest.
  result.removeElementsByFlags(kRemoveEmptyTexts, false);
  // Taken after the report and before the erasing, so it serves twice: less the empty cell it is
  // what the saved file must hold, and as a whole it is what undo must bring back.
  const auto before = graphicRecords(db.get());
  result.eraseElements();
  // Erasing uses up the result: its entries are gone afterwards, so a caller that still needs the
  // ids has to copy them first.
  EXPECT_EQ(result.numElements(), 0u);
  EXPECT_TRUE(empty.isErased());
  EXPECT_FALSE(node.isErased());

  // The process id in the name keeps test processes running at the same time from writing to the
  // same file.
  const std::string path = "/tmp/vt_dgn_compact_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  auto expected = before;
  expected.erase(empty.getHandle());
  EXPECT_EQ(graphicRecords(back.get()), expected);
  std::remove(path.c_str());

  // The erasure was one transaction.
  db->undo();
  // The id held since the beginning refers to the same element again after the undo, so ids need
  // not be fetched anew.
  EXPECT_FALSE(empty.isErased());
  EXPECT_EQ(graphicRecords(db.get()), before);

  // Without a record the steps erase at once.
  OdUInt32 cells = kRemoveEmptyCells;
  // The undo above brought the empty cell back, so this call has something to erase. The full cell
  // shows that the direct way applies the same test for emptiness as the report.
  db->compressDatabase(cells);
  EXPECT_TRUE(empty.isErased());
  EXPECT_FALSE(full.isErased());
}

TEST_F(DgnCompaction, ReferenceLevelTablesGoButTheDatabasesOwnStays)
{
  OdDgDatabasePtr source = services->createDatabase();
  source->initialize();
  // A second level table among the non-model elements, as files keep for
  // their reference attachments: cloned in from another database.
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  // The clone is owned by the collection of non-model elements and not entered as the database's
  // level table. That place is what separates it from the table that must stay.
  OdDgElementPtr owner = db->getNonModelElementCollection();
  db->wblockCloneObjects(source.get(), std::vector<OdDgElementId>(1, source->getLevelTable()->elementId()),
                         owner.get(), mapping.get());
  // The pair is looked up by the source id, and a successful lookup fills in the id of the clone.
  // The assertion matters because pair.value is used afterwards.
  OdDgIdPair pair(source->getLevelTable()->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  OdUInt32 flags = kRemoveReferenceLevelTables;
  OdDgCompressDatabaseResult result;
  db->compressDatabase(flags, &result);
  EXPECT_EQ(result.numElements(), 1u);
  EXPECT_TRUE(result.hasElement(pair.value));
  EXPECT_FALSE(result.hasElement(db->getLevelTable()->elementId()));
}

TEST_F(DgnCompaction, UnusedLevelsGoButTheDefaultLevelStays)
{
  OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
  std::vector<OdDgElementId> levels;
  // Each level is named after its number, for example "65" for entry 65. It is added with the
  // table as owner and then appended to the table's records.
  for (OdUInt32 entry : {65u, 66u, 67u})
  {
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(std::to_string(entry).c_str()), entry);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
    levels.push_back(level->elementId());
  }
  // A line on level 65, and a cell on level 66 whose component is on 67.
  auto graphic = [&](OdInt16 type, bool complex, OdUInt32 level, OdUInt32 components) {
    // Unlike the fixture's addGraphic, this sets the level and leaves the linking to the caller,
    // because a component belongs in its cell's child list and not in the model's graphic list.
    auto r = record(type, static_cast<OdUInt16>(0x1000 | (complex ? 0x2000 : 0)), 120, 0, level);
    if (complex)
      putU32(r, 108, components);
    OdDgElementPtr e = odDgCreateElementFromRecord(r);
    db->addElement(e.get(), 0, model->elementId());
    return e;
  };
  OdDgElementPtr line = graphic(3, false, 65, 0);
  model->graphicElementIds().push_back(line->elementId());
  OdUInt32 flags = kRemoveUnusedLevels;
  OdDgCompressDatabaseResult result;
  db->compressDatabase(flags, &result);
  // The line uses level 65, which leaves 66 and 67 of the three new levels. The default level has
  // no user here either, yet it is not reported.
  EXPECT_EQ(result.numElements(), 2u);
  EXPECT_TRUE(result.hasElement(levels[1]));
  EXPECT_TRUE(result.hasElement(levels[2]));
  EXPECT_FALSE(result.hasElement(odDgTableGetAt(table.get(), OdString("Default"))));

  OdDgElementPtr cell = graphic(2, true, 66, 1);
  OdDgElementPtr inner = graphic(3, false, 67, 0);
  // Level 67 is used by the component alone, so the count of 0 below holds only if the search for
  // used levels goes into the cell's children.
  cell->appendChildId(inner->elementId());
  model->graphicElementIds().push_back(cell->elementId());
  // Cleared so that the two levels reported before cannot be counted as findings of the next call.
  result.clear();
  db->compressDatabase(flags, &result);
  EXPECT_EQ(result.numElements(), 0u);

  // A multiline is marked by the levels its lines and caps name: one
  // whose fields name none of the table's keeps none of them.
  db->eraseElement(line->elementId());
  // With the line erased, level 65 has no user left, while the cell still keeps 66 and 67. The
  // multiline must not change that, so exactly one level is reported.
  OdDgElementPtr multiline = graphic(36, false, 1, 0);
  model->graphicElementIds().push_back(multiline->elementId());
  result.clear();
  db->compressDatabase(flags, &result);
  EXPECT_EQ(result.numElements(), 1u);
  EXPECT_TRUE(result.hasElement(levels[0]));
  // With the multiline gone too, the cell is the last of these users. The direct call therefore
  // erases level 65 and leaves 66.
  db->eraseElement(multiline->elementId());
  db->compressDatabase(flags);                    // erases at once
  EXPECT_TRUE(levels[0].isErased());
  EXPECT_FALSE(levels[1].isErased());
}

TEST(DgnCompactionFiles, ReportingErasesNothingAndErasingKeepsEveryOtherRecord)
{
  const std::vector<std::string> files = dbtest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int compacted = 0, erasedFiles = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    // A file that cannot be read is passed over without failing the test. The check on the number
    // of compacted files at the end catches the case where none could be read.
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      continue;
    }
    // Erased stubs are counted before and after, so the check also holds for a file that has some
    // right after loading.
    OdUInt64 erasedBefore = 0;
    db->forEachStub([&](OdDgElementStub& s) { erasedBefore += s.hasFlag(OdDgStubFlags::kErased) ? 1 : 0; });
    // Sets the thirteen lowest bits, so that the steps run together on each file. Each reported
    // element must then carry at least one of the thirteen reasons named below.
    OdUInt32 flags = 0x1FFF;
    OdDgCompressDatabaseResult result;
    db->compressDatabase(flags, &result);
    OdUInt64 erasedAfter = 0;
    db->forEachStub([&](OdDgElementStub& s) { erasedAfter += s.hasFlag(OdDgStubFlags::kErased) ? 1 : 0; });
    EXPECT_EQ(erasedAfter, erasedBefore);
    for (OdUInt32 i = 0; i < result.numElements(); ++i)
    {
      OdDgElementId id;
      OdUInt16 reasons = 0;
      ASSERT_TRUE(result.getElementAt(static_cast<int>(i), id, reasons));
      EXPECT_EQ(id.database(), db.get());
      EXPECT_NE(reasons & (kRemoveEmptyCells | kRemoveEmptyTexts | kRemoveSpaceOnlyTexts |
                           kRemoveUnusedSharedCellDefinitions | kRemoveUnusedLineStyles |
                           kRemoveUnusedTextStyles | kRemoveUnusedLevels | kRemoveUnusedDimensionStyles |
                           kRemoveReferenceLevelTables | kRemoveUnusedMultilineStyles |
                           kRemoveUnusedElementTemplates | kRemoveUnusedItemTypeLibraries |
                           kRemoveUnresolvedReferences),
                0);
      // An attachment reported as unresolved finds no file indeed.
      OdDgElementPtr reported = id.openObject();
      // The reason can also stand on elements of other types, so the type is tested before the
      // element is treated as an attachment.
      if ((reasons & kRemoveUnresolvedReferences) && reported->getElementType() == 100)
        EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*reported).isNull());
    }
    // Erasing what was found and saving keeps every other record's bytes.
    if (result.numElements() != 0)
    {
      // The components of what goes, go with it.
      std::set<OdUInt64> gone;
      // This list has to be built before eraseElements, which empties the result. It works as a
      // stack in place of recursion, so deep nesting costs memory on the heap and not call frames.
      std::vector<OdDgElementId> pending;
      for (OdUInt32 i = 0; i < result.numElements(); ++i)
      {
        OdDgElementId id;
        OdUInt16 reasons = 0;
        result.getElementAt(static_cast<int>(i), id, reasons);
        pending.push_back(id);
      }
      while (!pending.empty())
      {
        const OdDgElementId id = pending.back();
        pending.pop_back();
        // A component may be reported itself and also be reached through its owner. The failed
        // insert stops the second visit, so its children are not added twice.
        if (!gone.insert(id.getHandle()).second)
          continue;
        if (OdDgElementPtr e = id.openObject())
          pending.insert(pending.end(), e->childIds().begin(), e->childIds().end());
      }
      result.eraseElements();
      std::map<OdUInt64, OdDgByteArray> kept;
      db->forEachStub([&](OdDgElementStub& s) {
        OdDgElementPtr e = OdDgElementId(&s).openObject();
        // Stubs that open to nothing, and elements whose bytes are shorter than a record header,
        // have no record to compare and are left out. The same test is applied to the database
        // read back.
        if (e.get() && e->recordBytes().size() >= OdDgRecord::kHeaderSize && !gone.count(s.handle))
          kept[s.handle] = e->recordBytes();
      });
      // An active model without a view group is saved with one made for
      // it, which the header then names.
      const bool groupMade = !db->getActiveModelId().isNull() && db->findActiveModelViewGroupId().isNull();
      // Fetched before saving, for use in the comparison: the header's bytes change when a view
      // group is made for the active model.
      const OdUInt64 headerHandle = db->getDesignFileHeaderId().getHandle();
      // Tables the erasing left without records (and without linkages or
      // X-attributes) are not saved.
      for (OdUInt64 handle : dgntest::unsavedTables(db.get()))
        kept.erase(handle);
      OdMemoryStreamPtr stream = OdMemoryStream::create();
      db->writeFile(stream.get());
      OdDgDatabasePtr back = services->createDatabase();
      back->readFile(stream.get());
      std::map<OdUInt64, OdDgByteArray> reread;
      back->forEachStub([&](OdDgElementStub& s) {
        OdDgElementPtr e = OdDgElementId(&s).openObject();
        if (e.get() && e->recordBytes().size() >= OdDgRecord::kHeaderSize)
        {
          reread[s.handle] = e->recordBytes();
          // Reads the stored count and zeroes it in the copy kept for comparison. The count is
          // first checked against the descendants really present, so it is still verified although
          // the byte comparison ignores it.
          const long long stored = descendantCountOf(reread[s.handle], true);
          if (stored >= 0)
          {
            EXPECT_EQ(stored, static_cast<long long>(e->countDescendants(false))) << std::hex << s.handle;
          }
        }
      });
      // Erasing a member lowers the counts of its owners, so the old counts may rightly differ
      // from the saved ones. Clearing them on this side too leaves the other bytes to be compared.
      for (auto& k : kept)
        descendantCountOf(k.second, true);
      if (groupMade)
      {
        // Records found only in the saved file are grouped by their byte at offset 4 and taken
        // out. One record with 97 and eight each with 98 and 99 are expected, 17 in all; anything
        // else among the additions fails the check.
        std::map<int, int> added;
        // The loop header has no increment because erase already returns the next position.
        // Advancing again would skip a record.
        for (auto it = reread.begin(); it != reread.end();)
          if (!kept.count(it->first))
          {
            ++added[it->second[4]];
            it = reread.erase(it);
          }
          else
            ++it;
        EXPECT_EQ(added, (std::map<int, int>{{97, 1}, {98, 8}, {99, 8}}));
        // The header now names the new group, so its bytes differ from the earlier ones. It is
        // removed from both sides, and the result of 1 proves that it was present in each.
        EXPECT_EQ(reread.erase(headerHandle), 1u);
        EXPECT_EQ(kept.erase(headerHandle), 1u);
      }
      // The sizes are compared separately because the check of the whole maps tells only that they
      // differ, without showing a number.
      EXPECT_EQ(reread.size(), kept.size());
      EXPECT_TRUE(reread == kept);
      ++erasedFiles;
    }
    ++compacted;
  }
  // Fails when test files were listed but none could be read; without it such a run would pass
  // without having checked anything.
  EXPECT_GT(compacted, 0);
  std::printf("compacted %d files, %d with something to erase\n", compacted, erasedFiles);
}

TEST_F(DgnCompaction, DeeplyNestedCellsAreWalkedClonedAndUndoneWithoutRecursion)
{
  // Deeper than any call stack would take one frame per level.
  const int depth = 100000;
  // One record buffer serves for the whole chain. It announces one component until the last round
  // of the loop, i = 99999, sets the count to 0.
  auto r = record(2, 0x3000, 120, 0);
  putU32(r, 108, 1);
  OdDgElementPtr top = odDgCreateElementFromRecord(r);
  db->addElement(top.get(), 0, model->elementId());
  model->graphicElementIds().push_back(top->elementId());
  // Moves down with each round, so after the loop it holds the innermost cell, the one the report
  // and the clone are checked by.
  OdDgElementPtr parent = top;
  for (int i = 1; i < depth; ++i)
  {
    if (i == depth - 1)
      putU32(r, 108, 0);                         // the innermost cell is empty
    OdDgElementPtr cell = odDgCreateElementFromRecord(r);
    db->addElement(cell.get(), 0, parent->elementId());
    parent->appendChildId(cell->elementId());
    parent = cell;
  }
  OdUInt32 flags = kRemoveEmptyCells | kRemoveEmptyTexts | kRemoveUnusedLevels;
  OdDgCompressDatabaseResult result;
  db->compressDatabase(flags, &result);
  // The other 99999 cells each hold a cell, so they are not empty even though no graphics lie
  // anywhere inside them. Only the innermost is reported.
  EXPECT_EQ(result.numElements(), 1u);
  EXPECT_TRUE(result.hasElement(parent->elementId()));

  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  db->deepCloneObjects(std::vector<OdDgElementId>(1, top->elementId()), model->elementId(), mapping.get());
  // Looking up the innermost cell shows that the clone reached the bottom of the chain. The
  // translated owner shows that the copy hangs below a copied cell and not below the original.
  OdDgIdPair pair(parent->elementId());
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_TRUE(pair.ownerTranslated);
  EXPECT_EQ(model->graphicElementIds().size(), 2u);
  // Takes back the cloning alone: the copy at the bottom is erased, and the model lists its one
  // original cell again.
  db->undo();
  EXPECT_TRUE(pair.value.isErased());
  EXPECT_EQ(model->graphicElementIds().size(), 1u);
}

TEST_F(DgnCompaction, ADeeplyNestedCellJoinsAModelWithoutRecursion)
{
  // Joining a model looks every component's level up again; one call per
  // level of nesting would overflow the stack long before this depth.
  const int depth = 100000;
  auto r = record(2, 0x3000, 120, 0);
  putU32(r, 108, 1);
  OdDgElementPtr top = odDgCreateElementFromRecord(r);
  // Added with a null owner, so the whole chain is built outside the model and joins it in a
  // single step below.
  db->addElement(top.get(), 0, OdDgElementId());
  OdDgElementPtr parent = top;
  for (int i = 1; i < depth; ++i)
  {
    OdDgElementPtr cell = odDgCreateElementFromRecord(r);
    db->addElement(cell.get(), 0, parent->elementId());
    parent->appendChildId(cell->elementId());
    parent = cell;
  }
  const std::size_t before = model->graphicElementIds().size();
  // The cell is already in the database, so joining keeps its id. The model's list grows by one,
  // since the components stay listed under their cells, and the model becomes the owner.
  const OdDgElementId id = model->addElement(top.get());
  EXPECT_EQ(id, top->elementId());
  EXPECT_EQ(model->graphicElementIds().size(), before + 1);
  EXPECT_EQ(top->ownerId(), model->elementId());
}

namespace
{
// The template id X-attribute as files store it.
OdDgByteArray templateIdData(OdUInt64 handle)
{
  // Five fixed bytes are followed by the low 32 bits of the handle, lowest byte first: handle
  // 0x1234 ends the data with 34 12 00 00.
  return {0x00, 0x00, 0x01, 0x01, 0x15, static_cast<OdUInt8>(handle), static_cast<OdUInt8>(handle >> 8),
          static_cast<OdUInt8>(handle >> 16), static_cast<OdUInt8>(handle >> 24)};
}
} // namespace

TEST_F(DgnCompaction, UnusedElementTemplatesGoWithTheirMembers)
{
  // Groups A (holding A1, which holds A2) and B (holding B1); C alone.
  auto newTemplate = [&](OdDgElement* parent) {
    OdDgElementPtr t = OdDgElement::cast(OdDgElementTemplate::desc()->create().get());
    db->addElement(t.get(), 0, parent ? parent->elementId() : OdDgElementId());
    // A nested template is linked through its parent's child list, while one without a parent goes
    // into the template table. This is what makes A, B and C the top entries.
    if (parent)
      parent->appendChildId(t->elementId());
    else
      db->getElementTemplateTable()->add(t->elementId());
    return t;
  };
  // The declarators are initialised from left to right, so each parent exists before the template
  // that is placed in it.
  OdDgElementPtr a = newTemplate(nullptr), a1 = newTemplate(a.get()), a2 = newTemplate(a1.get());
  OdDgElementPtr b = newTemplate(nullptr), b1 = newTemplate(b.get());
  OdDgElementPtr c = newTemplate(nullptr);
  // A line made from A1, and one inside a cell made from C.
  const OdDgElementId line = addGraphic(3, false);
  line.openObject()->addXAttribute(0x583B0004, 1, templateIdData(a1->elementId().getHandle()));
  OdDgElementPtr cell = addGraphic(2, true, 1).openObject();
  const OdDgElementId component = addGraphic(3, false, 0, cell.get());
  component.openObject()->addXAttribute(0x583B0004, 1, templateIdData(c->elementId().getHandle()));

  OdUInt32 flags = kRemoveUnusedElementTemplates;
  OdDgCompressDatabaseResult result;
  db->compressDatabase(flags, &result);
  // Just B and B1 are unused. The line's use of A1 keeps the group A above it and the member A2
  // below it, and C is kept by a component inside a cell, so the search for users has to go into
  // cells.
  EXPECT_EQ(result.numElements(), 2u);
  EXPECT_EQ(result.getElementFlags(b->elementId()), kRemoveUnusedElementTemplates);
  EXPECT_EQ(result.getElementFlags(b1->elementId()), kRemoveUnusedElementTemplates);
  EXPECT_FALSE(result.hasElement(a->elementId()));
  EXPECT_FALSE(result.hasElement(a2->elementId()));
  EXPECT_FALSE(result.hasElement(c->elementId()));
  // Asked again, nothing new.
  db->compressDatabase(flags, &result);
  // The second call finds the same two templates, and the repeated ids merge with the entries
  // already there.
  EXPECT_EQ(result.numElements(), 2u);

  // Without a result record they are erased at once.
  db->compressDatabase(flags);
  EXPECT_TRUE(b->elementId().isErased());
  EXPECT_TRUE(b1->elementId().isErased());
  EXPECT_FALSE(a->elementId().isErased());

  // A template id in a form not known here: nothing is taken out.
  OdDgElementPtr d = newTemplate(nullptr);
  // The template d created above has no user and would normally be reported. Data of three bytes
  // cannot be read as a template id, so it might name any template, and the step then reports none
  // at all.
  line.openObject()->addXAttribute(0x583B0004, 2, OdDgByteArray{1, 2, 3});
  OdDgCompressDatabaseResult unsure;
  db->compressDatabase(flags, &unsure);
  EXPECT_EQ(unsure.numElements(), 0u);
}

TEST(DgnCompactionFiles, TemplatesNamedByElementsOfAFileStay)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string file = std::string(VT_TESTDATA) + "/dgn/v8/mspython/AddURLLink_Test.dgn";
  // The test data may be absent, in which case the test is skipped and not failed.
  if (access(file.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no test file " << file;
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(file.c_str()));
  // Its two templates: elements were made from the second one only.
  const std::vector<OdDgElementId> templates = db->getElementTemplateTable()->members();
  // An assertion that stops the test, because the checks below index both entries.
  ASSERT_EQ(templates.size(), 2u);
  OdUInt32 flags = kRemoveUnusedElementTemplates;
  OdDgCompressDatabaseResult result;
  db->compressDatabase(flags, &result);
  ASSERT_EQ(result.numElements(), 1u);
  EXPECT_TRUE(result.hasElement(templates[0]));
  EXPECT_FALSE(result.hasElement(templates[1]));
}
