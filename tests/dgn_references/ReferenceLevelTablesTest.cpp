// The levels attachments show: the table an attachment reads its file's
// levels through (outside the host file unless it is to be changed), and
// for a nesting path in a view whether the innermost attachment shows, what
// governs it, and the level table made for exactly that path.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElementRedirection.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceLevelTables.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "tables/DgTables.h"

#include "ReferenceTestKit.h"

namespace fs = std::filesystem;

namespace
{
OdString str(const fs::path& p)
{
  return OdString(p.string().c_str());
}

// Base for the tests that need files on disk. Both pointers stay null until makeFiles has run, so
// a test calls it before touching host or attachment. Adding a level to the site file there means
// checking the entry ids 10, 11 and 12 that addMask and several tests repeat.
class ReferenceLevelTables : public reftest::FileTest
{
protected:
  ReferenceLevelTables() : FileTest("vt_reflevels_") {}
  OdDgDatabasePtr host;
  OdDgReferenceAttachmentHeaderPtr attachment;

  // The attachment is let go before the database it belongs to, and both before the base class
  // tears down, so that no pointer of the fixture still holds an element or a database at that
  // point.
  void TearDown() override
  {
    attachment.release();
    host.release();
    FileTest::TearDown();
  }

  // The record joins the database under the table's id first and is entered in the table second,
  // so the table is handed a record that already has an element id. The table must belong to db
  // and be open for writing.
  static void addLevel(OdDgDatabase* db, OdDgElement* table, const char* name, OdUInt32 entry)
  {
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name), entry);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table, level.get());
  }

  // site.dgn with levels A, B and C; host.dgn with one displayed
  // attachment of it (nest depth 1), read back.
  void makeFiles(bool withSite = true, const char* file = "site.dgn")
  {
    // With withSite false no site.dgn is written, so an attachment naming it has nothing to load.
    // An empty file name instead makes the attachment refer to the host itself; the two arguments
    // are independent.
    if (withSite)
    {
      OdDgDatabasePtr site = newDatabase();
      OdDgElementPtr table = site->getLevelTable(kDgOpenForWrite);
      addLevel(site.get(), table.get(), "A", 10);
      addLevel(site.get(), table.get(), "B", 11);
      addLevel(site.get(), table.get(), "C", 12);
      site->writeFile(str(dir / "site.dgn"));
    }
    OdDgDatabasePtr db = newDatabase();
    OdDgReferenceFields f;
    // Bit 1 of the second flag word is the display flag, so the word is 2 here. Without it the
    // attachment would not show and no level table would be built for its path.
    f.flags2 = 1u << 1;
    f.nestDepth = 1;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    a->setStringLinkageText(kDgRefFileName, OdString(file));
    db->models().front()->addElement(a.get());
    db->writeFile(str(dir / "host.dgn"));
    // The host is read back from disk into a database of its own, so the tests work on an
    // attachment as the reader delivers it and not on the element built above.
    host = services->createDatabase();
    host->readFile(str(dir / "host.dgn"));
    for (const OdDgElementId& id : host->models().front()->controlElementIds())
      if (OdDgReferenceAttachmentHeaderPtr found = OdDgReferenceAttachmentHeader::cast(id.openObject().get()))
        attachment = found;
    ASSERT_FALSE(attachment.isNull());
  }

  // Counts the level tables that are not erased among the host's non-model elements. The tests
  // take this number before a call and compare afterwards: equal means nothing joined the host,
  // one more means a single table did.
  std::size_t hostLevelTables() const
  {
    std::size_t n = 0;
    for (const OdDgElementId& id : host->nonModelElementIds())
      if (!id.isNull() && !id.isErased() && !OdDgLevelTable::cast(id.openObject().get()).isNull())
        ++n;
    return n;
  }

  // A name the table does not hold comes out as a null pointer, which is how the tests check that
  // a level is missing. Callers that use the result directly rely on the level being there.
  static OdDgLevelTableRecordPtr levelOf(const OdDgElementId& tableId, const char* name)
  {
    OdDgElementPtr table = tableId.openObject();
    const OdDgElementId id = odDgLevelTableGetAt(table.get(), OdString(name));
    return OdDgLevelTableRecord::cast(id.openObject().get());
  }

  // The list runs from the outermost attachment to the innermost, the order in which they are
  // pushed. An empty list gives data that knows the host but has no attachment stack.
  OdSmartPtr<OdGiAuxDataForDgDatabase> auxFor(std::initializer_list<const OdDgElement*> stack)
  {
    OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
    aux->setDatabase(host.get());
    for (const OdDgElement* e : stack)
      aux->pushReferenceAttachment(e, false);
    return aux;
  }

  // Makes a level mask for one view as a child of owner, which must already be in a database. The
  // mask names the three levels of site.dgn: with hiddenEntry 11, entries 10 and 12 are visible
  // and 11, level B, is hidden.
  OdDgElementPtr addMask(OdDgElement& owner, OdUInt16 view, OdUInt32 hiddenEntry)
  {
    OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
    EXPECT_EQ(eOk, mask->setViewIndex(view));
    for (OdUInt32 entry : {10u, 11u, 12u})
      mask->setLevelIsVisible(entry, entry != hiddenEntry);
    // Two links are made: the mask is given its owner's id on joining the database, and the owner
    // then lists the mask among its children.
    const OdDgElementId id = owner.database()->addElement(mask.get(), 0, owner.elementId());
    owner.appendChildId(id);
    return OdDgElementPtr(mask.get());
  }
};
} // namespace

TEST_F(ReferenceLevelTables, ATableForReadingNeverJoinsTheHostFile)
{
  makeFiles();
  // Taken before any table is asked for, since the checks below measure against the host as it was
  // loaded.
  const std::size_t before = hostLevelTables();
  OdDgLevelTablePtr read = attachment->getLevelTable(kDgForRead);
  ASSERT_FALSE(read.isNull());
  const OdUInt32 fileLevels = attachment->getReferencedDatabase()->getLevelTable()->getLevelCount();
  EXPECT_EQ(fileLevels, read->getLevelCount());
  EXPECT_EQ(before, hostLevelTables());
  // The host must keep no record of the reading table either. Otherwise a later look for the
  // attachment's own table would find one nobody had asked to change.
  EXPECT_TRUE(host->getReferenceLevelTable(attachment->elementId()).isNull());
  EXPECT_FALSE(levelOf(read->elementId(), "B").isNull());
  // Asked again, for reading or as it is: the same table.
  EXPECT_EQ(read.get(), attachment->getLevelTable(kDgForRead).get());
  EXPECT_EQ(read.get(), attachment->getLevelTable(kDgForNotify).get());
  // A save after looking holds no level table more than before.
  host->writeFile(str(dir / "saved.dgn"));
  OdDgDatabasePtr saved = services->createDatabase();
  saved->readFile(str(dir / "saved.dgn"));
  std::size_t savedTables = 0;
  for (const OdDgElementId& id : saved->nonModelElementIds())
    if (!id.isNull() && !OdDgLevelTable::cast(id.openObject().get()).isNull())
      ++savedTables;
  EXPECT_EQ(before, savedTables);

  // For writing, the table joins the host and is kept for the attachment;
  // later readers get that one, closed down to read.
  OdDgLevelTablePtr written = attachment->getLevelTable(kDgForWrite);
  ASSERT_FALSE(written.isNull());
  // The reading table is still held here, so its address cannot have been used again: unequal
  // pointers do mean two separate tables.
  EXPECT_NE(read.get(), written.get());
  EXPECT_EQ(before + 1, hostLevelTables());
  EXPECT_EQ(written.get(), host->getReferenceLevelTable(attachment->elementId()).get());
  EXPECT_EQ(fileLevels, written->getLevelCount());
  EXPECT_EQ(written.get(), attachment->getLevelTable(kDgForNotify).get());
  EXPECT_EQ(written.get(), attachment->getLevelTable(kDgForRead).get());
}

// The two reading modes are tried before writing, because the table made for writing is kept for
// the attachment and would then answer readers as well. With no file to copy from, that table
// starts with no levels.
TEST_F(ReferenceLevelTables, AFileThatCannotBeLoadedGivesATableOnlyForWriting)
{
  makeFiles(false);
  EXPECT_TRUE(attachment->getLevelTable(kDgForRead).isNull());
  EXPECT_TRUE(attachment->getLevelTable(kDgForNotify).isNull());
  OdDgLevelTablePtr made = attachment->getLevelTable(kDgForWrite);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(0u, made->getLevelCount());
}

TEST_F(ReferenceLevelTables, AnAttachmentOfItsOwnFileCopiesTheHostsLevels)
{
  makeFiles(false, "");
  {
    OdDgElementPtr own = host->getLevelTable(kDgOpenForWrite);
    // H exists in the host alone, so finding it in the attachment's table shows that the levels
    // were taken from the host. The block lets go of the table opened for writing before the
    // host's table is read again.
    addLevel(host.get(), own.get(), "H", 20);
  }
  // Confirms the premise of the test: an empty file name resolves to the host database object
  // itself, not to a second load of it.
  ASSERT_EQ(host.get(), attachment->getReferencedDatabase().get());
  OdDgLevelTablePtr hostLevels = host->getLevelTable();
  const OdUInt32 hostCount = hostLevels->getLevelCount();
  const std::size_t before = hostLevelTables();
  OdDgLevelTablePtr read = attachment->getLevelTable(kDgForRead);
  ASSERT_FALSE(read.isNull());
  // Equal counts alone would also fit the host's own table being handed out; the differing ids
  // rule that out.
  EXPECT_NE(hostLevels->elementId(), read->elementId());
  EXPECT_EQ(hostCount, read->getLevelCount());
  EXPECT_FALSE(levelOf(read->elementId(), "H").isNull());
  EXPECT_EQ(before, hostLevelTables());
  // For writing, a copy joins the host; changing it leaves the host's own
  // levels as they are.
  OdDgLevelTablePtr written = attachment->getLevelTable(kDgForWrite);
  ASSERT_FALSE(written.isNull());
  EXPECT_NE(hostLevels->elementId(), written->elementId());
  EXPECT_EQ(hostCount, written->getLevelCount());
  EXPECT_EQ(before + 1, hostLevelTables());
  // The level goes into the copy only. The host's table must then still have hostCount levels and
  // not know the name; if both attachments and host shared records lists, either check would fail.
  addLevel(host.get(), written.get(), "OnlyInTheCopy", 30);
  EXPECT_EQ(hostCount, host->getLevelTable()->getLevelCount());
  EXPECT_TRUE(levelOf(host->getLevelTable()->elementId(), "OnlyInTheCopy").isNull());
}

TEST_F(ReferenceLevelTables, ATableKnownByTheFileAndModelNamesIsTakenErasedOrNot)
{
  // The attachment itself has the file name site.dgn and no model name. A row is taken when both
  // names equal these to the letter, so SITE.dgn fails on case alone and Other fails on the model
  // although the file matches.
  const struct
  {
    const char* file;
    const char* model;
    bool erased;
    bool taken;
  } cases[] = {
      {"site.dgn", "", false, true},
      {"site.dgn", "", true, true},        // erased tables count too
      {"site.dgn", "Other", false, false}, // the model name must match too
      {"SITE.dgn", "", false, false},      // both compared exactly
      {"other.dgn", "", true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.file) + "/" + c.model + (c.erased ? " erased" : ""));
    makeFiles();
    OdDgElementPtr named = odDgCreateTable(1);
    host->addElement(named.get(), 0);
    host->addNonModelElement(named->elementId());
    // An owner handle with all bits set stands for no single attachment. The table can then be
    // found by its file and model names, which are set next.
    odDgWriteLevelTableOwner(*named, ~0ull);
    OdDgLevelTable* levels = OdDgLevelTable::cast(named.get()).get();
    ASSERT_NE(nullptr, levels);
    levels->setReferenceFileName(OdString(c.file));
    levels->setReferenceModelName(OdString(c.model));
    // The named table holds this one level and no B, so its content differs from a table read out
    // of site.dgn.
    addLevel(host.get(), named.get(), "Named", 40);
    EXPECT_EQ(~0ull, odDgReadLevelTableFields(*named).getOwnerAttachmentHandle());
    if (c.erased)
      ASSERT_EQ(eOk, named->erase(true));
    // The id is kept because the pointer is dropped before the lookup. Comparing ids also works
    // for the erased row, where the table found is the erased one.
    const OdDgElementId namedId = named->elementId();
    named.release();
    OdDgLevelTablePtr read = attachment->getLevelTable(kDgForRead);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(c.taken, read->elementId() == namedId);
    // A table known by names is not kept for the attachment; one read
    // from the file otherwise holds the file's levels.
    EXPECT_TRUE(host->getReferenceLevelTable(attachment->elementId()).isNull());
    if (!c.taken)
      EXPECT_FALSE(levelOf(read->elementId(), "B").isNull());
    // The next round runs makeFiles again, which writes the same two file names and fills both
    // pointers anew, so the old host and its attachment are dropped first.
    attachment.release();
    host.release();
  }
}

TEST_F(ReferenceLevelTables, ACopyOutsideTheFileStandsInThePathByTheHandleItWasCopiedFrom)
{
  makeFiles();
  // A clone is not in the host file, so it cannot be traced by its own place there. It carries the
  // handle of the element it was cloned from, and that handle is what stands for it in a path.
  const OdUInt64 handle = attachment->elementId().getHandle();
  OdDgReferenceAttachmentHeaderPtr cloned = OdDgReferenceAttachmentHeader::cast(attachment->clone().get());
  ASSERT_FALSE(cloned.isNull());
  EXPECT_EQ(handle, cloned->getCloneSourceHandle());
  const struct
  {
    bool shown;           // the copy's display flag
    OdUInt64 source;      // the handle it was copied from
    std::vector<OdUInt64> path;
    bool displayed;
  } cases[] = {
      {false, 0x777, {0x777}, false}, // the copy governs itself: not shown
      {true, 0x777, {0x777}, true},
      {false, 0, {}, true},           // no source: no path, nothing governs
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.source);
    OdDgReferenceFields f;
    // The first and third rows both have the display flag off. With source 0x777 the path is
    // {0x777} and the copy's own flag hides it; with source 0 there is no path, the flag is not
    // consulted, and the result is shown.
    f.flags2 = c.shown ? 1u << 1 : 0;
    f.nestDepth = 1;
    OdDgReferenceAttachmentHeaderPtr copy = OdDgReferenceAttachmentHeader::cast(odDgNewReferenceAttachment(f).get());
    ASSERT_FALSE(copy.isNull());
    // The copy is never added to a database, so the source handle set here is what the path is
    // built from.
    copy->setCloneSourceHandle(c.source);
    OdSmartPtr<OdGiAuxDataForDgDatabase> aux = auxFor({copy.get()});
    aux->setTopAttachment(copy.get());
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    EXPECT_EQ(c.path, context.handlePath());
    EXPECT_EQ(c.displayed, context.isDisplayed());
  }
}

TEST(ReferenceLevelTablePaths, KeysOverridesAndOwnerChains)
{
  // A key is the view index followed by the handles in lowercase hex without padding, joined by
  // underscores. View 3 with 0x1A2 and 0x3F gives 3_1a2_3f, and no handles leaves just the index.
  // Only the low 32 bits of a handle are written: 0x12345678AB becomes 345678ab.
  const struct
  {
    OdUInt32 view;
    std::vector<OdUInt64> handles;
    const char* key;
  } keys[] = {{3, {0x1A2, 0x3F}, "3_1a2_3f"}, {0, {0x1A2}, "0_1a2"}, {7, {}, "7"}, {1, {0x12345678ABull}, "1_345678ab"}};
  for (const auto& k : keys)
    EXPECT_EQ(OdString(k.key), odDgNestedReferencePathKey(k.view, k.handles));

  // Declared first, so C++ destroys it last, after the services, the database and the elements
  // that were made while it was in force.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  OdDgElementPtr a = odDgNewReferenceAttachment(f);
  db->models().front()->addElement(a.get());
  // Hangs one override for the given path under the attachment and returns its id. The cast is
  // needed because the attachment is held as a plain element, while add belongs to the attachment
  // header type.
  auto addOverride = [&](const std::vector<OdUInt64>& path) {
    OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
    static_cast<OdDgReferenceAttachmentHeader&>(*a).add(o.get());
    EXPECT_EQ(eOk, o->setPath(path));
    return o->elementId();
  };
  const OdDgElementId five = addOverride({5, 6});
  const OdDgElementId seven = addOverride({7});
  // A path has to match as a whole: {5} is only the beginning of {5, 6} and finds nothing, nor
  // does an empty path. The search covers the element passed in and not what lies deeper, so
  // asking the model above the attachment finds nothing.
  EXPECT_EQ(seven, odDgFindReferenceOverride({7}, *a));
  EXPECT_EQ(five, odDgFindReferenceOverride({5, 6}, *a));
  EXPECT_TRUE(odDgFindReferenceOverride({5}, *a).isNull());
  EXPECT_TRUE(odDgFindReferenceOverride({}, *a).isNull());
  EXPECT_TRUE(odDgFindReferenceOverride({7}, *db->models().front()).isNull());

  // The chain begins with the starting element and climbs through its owners. True means it ran to
  // the top without meeting the stop id; false means it met it, and the stop id itself is left
  // out. Starting at the stop id therefore gives false and an empty chain.
  std::vector<OdDgElementId> chain;
  EXPECT_TRUE(odDgCollectOwnerChain(seven, OdDgElementId(), chain));
  // Just the first two links are fixed here, the override and then its attachment; what stands
  // above the attachment is left open.
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(seven, chain[0]);
  EXPECT_EQ(a->elementId(), chain[1]);
  // Cleared before each further call, so that the comparison after it sees the ids of that call
  // alone.
  chain.clear();
  EXPECT_FALSE(odDgCollectOwnerChain(seven, a->elementId(), chain));
  EXPECT_EQ(std::vector<OdDgElementId>{seven}, chain);
  chain.clear();
  EXPECT_FALSE(odDgCollectOwnerChain(seven, seven, chain));
  EXPECT_TRUE(chain.empty());
}

// A level table whose attach path runs through an attachment into the file
// it references belongs to the override that attachment keeps for the rest
// of the path; without such an override it belongs to nothing here.
TEST(ReferenceLevelTablePaths, ANestedPathTableBelongsToTheOverrideForTheRestOfThePath)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  OdDgElementPtr a = odDgNewReferenceAttachment(f);
  db->models().front()->addElement(a.get());
  // Zero means "no owner" in the cases below, so both handles must be nonzero for an expected
  // owner to be told apart from none.
  const OdUInt64 ah = a->elementId().getHandle();
  ASSERT_NE(0u, ah);
  OdDgReferenceOverridePtr o = OdDgReferenceOverride::createObject();
  static_cast<OdDgReferenceAttachmentHeader&>(*a).add(o.get());
  // The path is relative to the attachment that holds the override and leaves out that
  // attachment's own handle. Seen from the host, it is {ah, 0x55, 0x66}.
  ASSERT_EQ(eOk, o->setPath({0x55, 0x66}));
  const OdUInt64 oh = o->elementId().getHandle();
  ASSERT_NE(0u, oh);

  // The first handle picks the attachment and the rest is looked up among its overrides. {ah,
  // 0x55, 0x66} leaves {0x55, 0x66} and finds the override, while {ah, 0x55} and {ah, 0x66, 0x55}
  // leave paths that none has. With nothing left after ah, the attachment itself is the owner.
  const struct
  {
    const char* what;
    std::vector<OdUInt64> path;
    OdUInt64 owner;
  } cases[] = {
    {"the attachment itself", {ah}, ah},
    {"the override's path", {ah, 0x55, 0x66}, oh},
    {"a shorter path", {ah, 0x55}, 0},
    {"another order", {ah, 0x66, 0x55}, 0},
    {"an unknown first handle", {0x7FFFFFF0u, 0x55, 0x66}, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgLevelTablePtr table = OdDgLevelTable::createObject();
    db->addElement(table.get(), 0);
    OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> path = OdDgReferenceAttachPathLinkageImpl::createObject();
    for (OdUInt64 h : c.path)
      path->addId(h);
    ASSERT_EQ(eOk, odDgAppendLinkage(*table, *path));
    EXPECT_EQ(c.owner, odDgLevelTableOwnerFromPath(*table));
    // Carrying a path is not enough to count as a reference level table; the path must also lead
    // to an owner.
    EXPECT_EQ(c.owner != 0, odDgIsReferenceLevelTable(*table));
  }
}

// Extents have no drawing to take level overrides: while they are measured
// the referenced file's level ids open the levels made for the path, and
// restoring gives back what each id opened before, an earlier stand-in
// included.
TEST_F(ReferenceLevelTables, ExtentsOpenTheReferencedLevelsAsThePathLevelsUntilRestored)
{
  makeFiles();
  OdDgLevelTablePtr hostSide = attachment->getLevelTable(kDgForWrite);
  // The colour is put on the host's copy of B, not on the file's B. Seeing colour 5 through the
  // file's id later therefore proves that the id opens another record.
  OdDgLevelTableRecordPtr b = OdDgLevelTableRecord::cast(host->openForWrite(odDgLevelTableGetAt(hostSide.get(), OdString("B"))).get());
  ASSERT_FALSE(b.isNull());
  b->setOverrideColorIndex(5);
  b->setUseOverrideColor(true);
  // An earlier stand-in for A, of the same name.
  const OdDgElementId earlier = odDgLevelTableGetAt(hostSide.get(), OdString("A"));
  ASSERT_FALSE(earlier.isNull());

  OdDgDatabasePtr site = attachment->getReferencedDatabase();
  ASSERT_FALSE(site.isNull());
  OdDgLevelTablePtr siteLevels = site->getLevelTable();
  const OdDgElementId siteA = odDgLevelTableGetAt(siteLevels.get(), OdString("A"));
  const OdDgElementId siteB = odDgLevelTableGetAt(siteLevels.get(), OdString("B"));
  ASSERT_FALSE(siteA.isNull());
  ASSERT_FALSE(siteB.isNull());
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = auxFor({attachment.get()});
  {
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    ASSERT_FALSE(context.pathLevelTableId().isNull());
    ASSERT_FALSE(levelOf(context.pathLevelTableId(), "A").isNull());
    ASSERT_FALSE(levelOf(context.pathLevelTableId(), "B").isNull());
    // The path table has records of its own for A and B. These ids are what the file's ids should
    // open while the overrides are in force.
    const OdDgElementId pathA = levelOf(context.pathLevelTableId(), "A")->elementId();
    const OdDgElementId pathB = levelOf(context.pathLevelTableId(), "B")->elementId();
    // A stand-in set before these extents, to come back after them.
    odDgRedirectElementId(siteA, earlier);
    ASSERT_EQ(earlier, siteA.openObject()->elementId());
    // Null stands for the missing drawing. No layer overrides are set up on the drawing data; the
    // file's level ids are redirected instead, and that holds until restoreLevelOverrides is
    // called.
    context.applyLevelOverrides(nullptr);
    EXPECT_EQ(nullptr, aux->layerOverrides());
    EXPECT_EQ(pathB, siteB.openObject()->elementId());
    EXPECT_EQ(5u, OdDgLevelTableRecord::cast(siteB.openObject().get())->getOverrideColorIndex());
    EXPECT_EQ(pathA, siteA.openObject()->elementId());
    context.restoreLevelOverrides(nullptr);
    EXPECT_EQ(siteB, siteB.openObject()->elementId());
    EXPECT_FALSE(OdDgLevelTableRecord::cast(siteB.openObject().get())->getUseOverrideColor());
    EXPECT_EQ(earlier, siteA.openObject()->elementId());
  }
  // A null target removes the redirection. Restoring left this one in place because it was set
  // outside the context, so the test takes it away itself.
  odDgRedirectElementId(siteA, OdDgElementId());
  EXPECT_EQ(siteA, siteA.openObject()->elementId());
}

TEST_F(ReferenceLevelTables, ThePathTableCopiesTheFileAndTakesTheHostsSettingsAndTheMask)
{
  makeFiles();
  // The host's settings: B coloured, Z a level the file lacks.
  OdDgLevelTablePtr hostSide = attachment->getLevelTable(kDgForWrite);
  OdDgLevelTableRecordPtr b = OdDgLevelTableRecord::cast(host->openForWrite(odDgLevelTableGetAt(hostSide.get(), OdString("B"))).get());
  ASSERT_FALSE(b.isNull());
  b->setOverrideColorIndex(5);
  b->setUseOverrideColor(true);
  addLevel(host.get(), hostSide.get(), "Z", 40);

  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = auxFor({attachment.get()});
  {
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    EXPECT_TRUE(context.isDisplayed());
    EXPECT_EQ(attachment->elementId(), context.overrideId());
    EXPECT_TRUE(context.levelMaskId().isNull());
    OdDgDatabasePtr site = attachment->getReferencedDatabase();
    EXPECT_EQ(site->getLevelTable()->elementId(), context.referencedLevelTableId());
    const OdString key = odDgNestedReferencePathKey(0, {attachment->elementId().getHandle()});
    EXPECT_EQ(key, context.pathKey());
    ASSERT_FALSE(context.pathLevelTableId().isNull());
    // The path table is stored in the host under its key, which is how a later context for the
    // same view and path can find it.
    EXPECT_EQ(context.pathLevelTableId(), host->findNamedLevelTable(key)->elementId());
    EXPECT_EQ(5u, levelOf(context.pathLevelTableId(), "B")->getOverrideColorIndex());
    // The entry id still comes from the file, 11 for B, while the colour comes from the host's
    // settings.
    EXPECT_EQ(11u, levelOf(context.pathLevelTableId(), "B")->getEntryId());
    EXPECT_FALSE(levelOf(context.pathLevelTableId(), "A")->getUseOverrideColor());
    // The file decides which levels exist. The host's table supplies settings for levels they have
    // in common and adds none of its own, so Z is dropped.
    EXPECT_TRUE(levelOf(context.pathLevelTableId(), "Z").isNull());
    // Bit 14 is the mark a level gets in the path table when the mask hides it. With no mask it
    // stays clear.
    EXPECT_FALSE(levelOf(context.pathLevelTableId(), "B")->getFlagBit14());
  }

  // A mask of the attachment for view 2 hides B there; view 0 is not
  // touched by it.
  OdDgElementPtr mask = addMask(*attachment, 2, 11);
  const struct
  {
    OdUInt32 view;
    bool bHidden;
  } views[] = {{2, true}, {0, false}};
  for (const auto& v : views)
  {
    // The view index is part of the key, so views 2 and 0 have separate path tables, and hiding B
    // in one cannot show up in the other.
    OdDgNestedReferenceContext context(aux.get(), v.view, nullptr);
    EXPECT_EQ(v.bHidden, !context.levelMaskId().isNull());
    EXPECT_EQ(v.bHidden, levelOf(context.pathLevelTableId(), "B")->getFlagBit14());
    EXPECT_FALSE(levelOf(context.pathLevelTableId(), "A")->getFlagBit14());
  }
  // Drawn again, the path takes the table stored before, refreshed: the
  // mask gone, B shows again.
  OdDgElementId first;
  {
    OdDgNestedReferenceContext context(aux.get(), 2, nullptr);
    first = context.pathLevelTableId();
  }
  mask->erase(true);
  // Repeated so that refreshing is shown to be stable: the id stays the same, the hidden mark left
  // by the mask is cleared, and the host's colour on B survives each pass.
  for (int i = 0; i < 3; ++i)
  {
    OdDgNestedReferenceContext context(aux.get(), 2, nullptr);
    EXPECT_EQ(first, context.pathLevelTableId());
    EXPECT_FALSE(levelOf(context.pathLevelTableId(), "B")->getFlagBit14());
    EXPECT_EQ(5u, levelOf(context.pathLevelTableId(), "B")->getOverrideColorIndex());
  }
  // A level more in the file: a new table for the path.
  OdDgDatabasePtr site = attachment->getReferencedDatabase();
  OdDgElementPtr siteLevels = site->getLevelTable(kDgOpenForWrite);
  addLevel(site.get(), siteLevels.get(), "D", 13);
  {
    OdDgNestedReferenceContext context(aux.get(), 2, nullptr);
    // The stored table no longer fits the file's levels, so it is replaced and not extended. The
    // old id then opens nothing, which means an id of a path table must not be kept across such a
    // change.
    EXPECT_NE(first, context.pathLevelTableId());
    EXPECT_FALSE(levelOf(context.pathLevelTableId(), "D").isNull());
    EXPECT_TRUE(first.openObject().isNull());
  }
  // The file's own level tables stay as they were.
  EXPECT_FALSE(levelOf(attachment->getReferencedDatabase()->getLevelTable()->elementId(), "B")->getFlagBit14());
}

TEST_F(ReferenceLevelTables, TheDisplayOfTheInnermostAttachmentFollowsWhatGovernsIt)
{
  makeFiles();
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = auxFor({attachment.get()});
  // With the governing element switched off, the context builds no path table at all, so callers
  // must expect a null table id for a hidden attachment.
  odDgReferenceSetDisplayFlag(*attachment, false);
  {
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    EXPECT_FALSE(context.isDisplayed());
    EXPECT_TRUE(context.pathLevelTableId().isNull());
  }
  odDgReferenceSetDisplayFlag(*attachment, true);

  // A nested attachment (one of the site file) below the host's: an
  // override under the outer attachment for its path decides.
  OdDgDatabasePtr site = attachment->getReferencedDatabase();
  OdDgReferenceFields f;
  f.flags2 = 1u << 1;
  OdDgElementPtr inner = odDgNewReferenceAttachment(f);
  inner->setStringLinkageText(kDgRefFileName, OdString("site.dgn"));
  site->models().front()->addElement(inner.get());
  // The outer attachment comes first, giving a path of two handles. The override below hangs under
  // the outer one and so holds just the inner handle.
  OdSmartPtr<OdGiAuxDataForDgDatabase> nested = auxFor({attachment.get(), inner.get()});
  OdDgReferenceOverridePtr over = OdDgReferenceOverride::createObject();
  attachment->add(over.get());
  ASSERT_EQ(eOk, over->setPath({inner->elementId().getHandle()}));
  // When the override overrides the display, its value counts and the inner flag does not: {true,
  // true, false} shows. When it does not, the inner attachment's flag counts and the override's
  // value does not: {false, true, false} stays hidden.
  const struct
  {
    bool overridden, overrideValue, innerFlag, shown;
  } cases[] = {{true, false, true, false}, {true, true, false, true}, {false, true, false, false}, {false, false, true, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.overridden << c.overrideValue << c.innerFlag);
    over->setDisplayOverridden(c.overridden);
    over->setDisplay(c.overrideValue, false);
    // Set once more after setDisplay, so that the row's value stands whatever setDisplay does to
    // it.
    over->setDisplayOverridden(c.overridden);
    odDgReferenceSetDisplayFlag(*inner, c.innerFlag);
    OdDgNestedReferenceContext context(nested.get(), 0, nullptr);
    // The override remains the governing element in all four rows, even where it leaves the
    // display to the inner attachment.
    EXPECT_EQ(over->elementId(), context.overrideId());
    EXPECT_EQ(c.shown, context.isDisplayed());
  }
  // Without an override for the path the inner attachment, reached with
  // its own handle alone, governs itself.
  over->erase(true);
  odDgReferenceSetDisplayFlag(*inner, false);
  OdDgNestedReferenceContext context(nested.get(), 0, nullptr);
  EXPECT_EQ(inner->elementId(), context.overrideId());
  EXPECT_FALSE(context.isDisplayed());
  // What governs has changed, but the path has not: it still names both attachments.
  EXPECT_EQ(2u, context.handlePath().size());
}

TEST_F(ReferenceLevelTables, AViewMaskForThePathComesBeforeTheGoverningElementsMask)
{
  makeFiles();
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = auxFor({attachment.get()});
  // This mask hides B and the view's mask below hides C, so the hidden marks at the end tell which
  // of the two was used.
  addMask(*attachment, 1, 11);
  OdDgViewPtr view = OdDgView::createObject();
  host->addElement(view.get(), 0);
  OdSmartPtr<OdDgLevelMask> own = OdDgLevelMask::createObject();
  // The mask is a child of the view and not of the attachment, so it names the attachment it is
  // meant for by handle.
  own->setLevelTableHandle(attachment->elementId().getHandle());
  for (OdUInt32 entry : {10u, 11u, 12u})
    own->setLevelIsVisible(entry, entry != 12);
  view->add(own.get());
  OdDgNestedReferenceContext context(aux.get(), 1, view.get());
  EXPECT_EQ(view->getIndex(), context.viewIndex());
  EXPECT_EQ(own->elementId(), context.levelMaskId());
  // Only the view's mask is applied. The two are not merged, or B would be hidden along with C.
  EXPECT_TRUE(levelOf(context.pathLevelTableId(), "C")->getFlagBit14());
  EXPECT_FALSE(levelOf(context.pathLevelTableId(), "B")->getFlagBit14());
}

TEST_F(ReferenceLevelTables, AStackWithoutAHandlePathHasNoGoverningElement)
{
  makeFiles();
  // A copy outside the database that names no element it came from, first
  // or below the host's attachment.
  OdDgElementPtr loose = odDgNewReferenceAttachment(OdDgReferenceFields());
  loose->setStringLinkageText(kDgRefFileName, OdString("site.dgn"));
  for (auto stack : {std::vector<const OdDgElement*>{loose.get()},
                     std::vector<const OdDgElement*>{attachment.get(), loose.get()}})
  {
    // The stack is filled by hand because auxFor takes an initializer list, which a vector cannot
    // be turned into.
    OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdRxObjectImpl<OdGiAuxDataForDgDatabase>::createObject();
    aux->setDatabase(host.get());
    for (const OdDgElement* e : stack)
      aux->pushReferenceAttachment(e, false);
    std::unique_ptr<OdDgNestedReferenceContext> context;
    // Held through a pointer so that construction can sit inside the no-throw check and the
    // context still be used after it.
    EXPECT_NO_THROW(context.reset(new OdDgNestedReferenceContext(aux.get(), 0, nullptr)));
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->isDisplayed());
    EXPECT_TRUE(context->overrideId().isNull());
    // One attachment without a handle empties the whole path. In the second stack the host's
    // attachment has a handle, yet the path is not cut down to it, since that would let the outer
    // attachment govern the inner one.
    EXPECT_TRUE(context->handlePath().empty());
    EXPECT_TRUE(context->pathLevelTableId().isNull());
  }
  // No stack at all: nothing governs, nothing is built.
  OdSmartPtr<OdGiAuxDataForDgDatabase> empty = auxFor({});
  OdDgNestedReferenceContext context(empty.get(), 0, nullptr);
  EXPECT_TRUE(context.isDisplayed());
  EXPECT_TRUE(context.pathLevelTableId().isNull());
  EXPECT_TRUE(context.referencedLevelTableId().isNull());
}

TEST_F(ReferenceLevelTables, TheNewLevelSettingDecidesForLevelsTheMaskDoesNotCover)
{
  makeFiles();
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = auxFor({attachment.get()});
  // The mask knows A and B (both shown); E came later, with an entry id
  // past those the mask holds.
  OdDgDatabasePtr site = attachment->getReferencedDatabase();
  OdDgElementPtr siteLevels = site->getLevelTable(kDgOpenForWrite);
  addLevel(site.get(), siteLevels.get(), "E", 5000);
  OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
  ASSERT_EQ(eOk, mask->setViewIndex(0));
  mask->setLevelIsVisible(10, true);
  mask->setLevelIsVisible(11, true);
  attachment->add(mask.get());
  const struct
  {
    OdUInt32 mode;  // bits 25-26 of the second flag word
    bool eHidden;
  } cases[] = {{2, true}, {1, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    // The flags are read afresh and just bits 25 and 26 are replaced: 3u << 25 is 0x6000000, mode
    // 2 gives 0x4000000 and mode 1 gives 0x2000000. The display flag in bit 1 must survive, or no
    // path table would be built to look at.
    const OdUInt32 flags2 = OdDgReferenceAttachment(*attachment).fields().flags2;
    odDgReferenceSetFlags2(*attachment, (flags2 & ~(3u << 25)) | (c.mode << 25));
    OdDgNestedReferenceContext context(aux.get(), 0, nullptr);
    EXPECT_EQ(mask->elementId(), context.levelMaskId());
    // Mode 2 hides a level the mask does not cover and mode 1 shows it. A is covered by the mask
    // and stays visible in both.
    EXPECT_EQ(c.eHidden, levelOf(context.pathLevelTableId(), "E")->getFlagBit14());
    EXPECT_FALSE(levelOf(context.pathLevelTableId(), "A")->getFlagBit14());
  }
}

TEST_F(ReferenceLevelTables, AHostTableKnownByNamesServesEveryAttachmentOfThoseNames)
{
  makeFiles();
  OdDgLevelTablePtr own = attachment->getLevelTable(kDgForWrite);
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(attachment->elementId().getHandle(), odDgReadLevelTableFields(*own).getOwnerAttachmentHandle());
  // A second attachment in the same host with the same file name, so that a table found by names
  // could serve both.
  OdDgReferenceAttachmentHeaderPtr other = OdDgReferenceAttachmentHeader::createObject();
  other->setFileName(OdString("site.dgn"));
  host->models().front()->addElement(other.get());
  // A table made for one attachment is that attachment's alone.
  OdDgLevelTablePtr read = other->getLevelTable(kDgForRead);
  ASSERT_FALSE(read.isNull());
  EXPECT_NE(own->elementId(), read->elementId());

  // Known by its file and model names instead, it serves each attachment
  // whose names equal them exactly.
  const struct
  {
    const char* file;
    const char* model;
    bool matched;
  } cases[] = {{"site.dgn", "", true}, {"SITE.dgn", "", false}, {"site.dgn", "Other", false}, {"", "", false}};
  own = OdDgLevelTable::cast(own->elementId().openObject().get());
  ASSERT_FALSE(own.isNull());
  // Gives up the tie to the one attachment. From here the other attachment can find the table,
  // provided the names match.
  odDgWriteLevelTableOwner(*own, ~0ull);
  EXPECT_EQ(~0ull, odDgReadLevelTableFields(*own).getOwnerAttachmentHandle());
  // The same table is renamed in each round, and the first row matches. The later rows therefore
  // also show that an earlier match is not remembered: names are compared anew on each call. Two
  // empty names do not act as a wildcard.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.file << "|" << c.model);
    own->setReferenceFileName(OdString(c.file));
    own->setReferenceModelName(OdString(c.model));
    OdDgLevelTablePtr found = other->getLevelTable(kDgForRead);
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(c.matched, found->elementId() == own->elementId());
  }
  // The attachment it was made for keeps finding it.
  EXPECT_EQ(own->elementId(), attachment->getLevelTable(kDgForRead)->elementId());
}
