/*
 * Builds small V8 files by hand, reads them into a database and checks that the stored dictionary
 * tables (type 96) and their records (type 95) turn into a tree of OdDgDictionary elements below
 * the root named in the file header. The tests then save and read back, comparing by handle, since
 * element ids belong to one database. They also check the database in memory after a save, because
 * writing has to express the tree as tables and records again without disturbing the live objects.
 * The last tests but one run over real design files when the test data is present.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "../dgn_testkit/DgnV8TestFiles.h"

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "extensions/DgNamedControls.h"

using namespace dgtest;

namespace
{
// Where the design file header keeps the root dictionary's handle.
constexpr std::size_t kDictionaryHandleAt = 36 + 0x2578;

// A dependency linkage (id 0x56D0) naming one element by handle, laid out
// as files hold the links of dictionary records.
void addElementLink(std::vector<OdUInt8>& r, OdUInt64 handle)
{
  // The old size is where the new linkage starts, so it is taken before anything is appended. This
  // must be the first linkage of the record: the attribute offset is overwritten unconditionally
  // below, and a linkage added earlier would fall outside the linkage area.
  const OdUInt32 fields = static_cast<OdUInt32>(r.size());
  std::vector<OdUInt8> l(24, 0);
  // The low bits hold the linkage length in 16-bit words, not counting this first one: 24 / 2 - 1
  // = 11, giving 0x100B.
  putU16(l, 0, 0x1000 | (24 / 2 - 1));
  putU16(l, 2, 0x56D0);
  putU16(l, 4, 0x270A);
  l[9] = 1;
  putU16(l, 10, 1);                                       // one handle follows
  putU64(l, 12, handle);
  r.insert(r.end(), l.begin(), l.end());
  // Both offsets count 16-bit words after the first four bytes. For the 44-byte record of entry()
  // the size becomes (68 - 4) / 2 = 32 and the attribute offset (44 - 4) / 2 = 20, so the linkages
  // begin at byte 44.
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
  putU32(r, 12, (fields - 4) / 2);
}

// A dictionary table record of type 96: the number of entries is at byte 36, and two 16-bit
// settings follow at 40 and 42. After reading, the settings turn up as tableSettings[0] and [1] of
// the dictionary that links to this table.
std::vector<OdUInt8> table(OdUInt64 handle, OdUInt32 entries, OdUInt16 first = 0, OdUInt16 second = 0)
{
  auto t = record(96, 0x2000, 52, handle, 9);
  putU32(t, 36, entries);
  putU16(t, 40, first);
  putU16(t, 42, second);
  return t;
}

// A dictionary table record of type 95 with its 64-bit value in bytes 36 to 43. A nonzero linkTo
// names the table that holds the entries below this one; zero leaves the dependency linkage out
// altogether, which makes a leaf.
std::vector<OdUInt8> entry(OdUInt64 handle, const char* name, OdUInt64 value, OdUInt64 linkTo = 0)
{
  auto r = record(95, 0, 44, handle, 9);
  putU64(r, 36, value);
  if (linkTo)
    addElementLink(r, linkTo);
  // The name goes last. With a link present the record is already 68 bytes long and its attribute
  // offset of 20 points at byte 44, which is below 68, so addStringLinkage keeps the offset and
  // both linkages stay in reach.
  addStringLinkage(r, 1, name);
  return r;
}

// Gives a marker text instead of dereferencing null when the element has no dictionary info, so a
// failed conversion shows up as a name mismatch.
std::string nameOf(const OdDgDatabase& db, const OdDgElementId& id)
{
  const OdDgDatabase::DictionaryInfo* info = db.getDictionaryInfo(id);
  return info ? str(info->name) : std::string("<none>");
}

// Shared setup for the tests. The module scope is declared before the services, so it is
// constructed first and destroyed last, and outlives them.
class DictionaryRebuild : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // Root 0x21 with entries A (0x22, whose table 0x24 holds C 0x25) and
  // B (0x23, a leaf); 0x26 a dictionary table nobody names.
  std::string writeTree(const std::string& name, OdUInt64 rootHandle, bool looping = false)
  {
    // The header record is 10348 bytes long so that the root handle fits: it is written at 36 +
    // 0x2578 = 9628 and ends at 9636.
    auto header = record(9, 0, 10348, 0x10);
    putU64(header, kDictionaryHandleAt, rootHandle);
    std::vector<std::vector<OdUInt8>> recs = {
      header,
      table(0x21, 2),
      entry(0x22, "A", 0x1122334455667788ull, 0x24),
      entry(0x23, "B", 7),
      table(0x24, 1, 3, 4),
      entry(0x25, "C", 9, looping ? 0x24 : 0),
      table(0x26, 0),
    };
    const std::string path = tempPath(name);
    // The non-model chunk is laid down with its 16-byte chunk header plain and the records
    // deflated behind it. The count in that header is taken from the list, seven here, so records
    // can be added to the tree without touching it.
    writeV8(path, {}, nullptr, nullptr, {{"$1", stream(chunkData(recs, static_cast<OdUInt32>(recs.size())), 16)}});
    return path;
  }
};
} // namespace

// Follows the hand-built tree through reading, saving and reading again. The root and the records
// become dictionaries, ownership skips the tables in between, and the original record bytes have
// to survive.
TEST_F(DictionaryRebuild, StoredTablesBecomeATreeOfDictionaries)
{
  const std::string path = writeTree("dict_tree.dgn", 0x21);
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  const OdDgElementId root = db->getElementId(0x21);
  ASSERT_EQ(db->getRootDictionaryId(), root);
  OdDgElementPtr rootDict = db->getRootDictionary();
  ASSERT_TRUE(rootDict.get());
  EXPECT_TRUE(rootDict->isKindOf(OdDgDictionary::desc()));
  // The root element is now a dictionary and no longer a dictionary table, so asking for the table
  // gives null even when opening for write.
  EXPECT_TRUE(db->getDictionaryTable(kDgOpenForWrite).isNull());

  struct Case
  {
    OdUInt64 handle;
    const char* name;
    OdUInt64 owner;
    OdUInt64 value;
    OdUInt64 childTable;
  } cases[] = {
    {0x22, "A", 0x21, 0x1122334455667788ull, 0x24},
    {0x23, "B", 0x21, 7, 0},
    {0x25, "C", 0x22, 9, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdDgElementId id = db->getElementId(c.handle);
    OdDgElementPtr e = id.openObject();
    ASSERT_TRUE(e.get());
    EXPECT_TRUE(e->isKindOf(OdDgDictionary::desc()));
    // C is stored in table 0x24, but its owner is A (0x22), the dictionary whose record links to
    // that table.
    EXPECT_EQ(e->ownerId(), db->getElementId(c.owner));
    EXPECT_EQ(nameOf(*db, id), c.name);
    const OdDgDatabase::DictionaryInfo* info = db->getDictionaryInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->value, c.value);
    // A leaf has a null childTable id, whose handle reads as 0; that is what the zeros in the last
    // column stand for.
    EXPECT_EQ(info->childTable.getHandle(), c.childTable);
    // A dictionary keeps the record it was read from.
    EXPECT_EQ(e->getElementType(), 95);
    // Conversion on load must not count as an edit.
    EXPECT_FALSE(e->isModified());
  }
  const OdDgDatabase::DictionaryInfo* a = db->getDictionaryInfo(db->getElementId(0x22));
  // The 3 and 4 were stored in table 0x24, not in the record of A; the info of A carries them once
  // the two are joined.
  EXPECT_EQ(a->tableSettings[0], 3u);
  EXPECT_EQ(a->tableSettings[1], 4u);
  // The tables a record names stay tables, but their entries are the
  // dictionaries' now, and the link to the table is gone from the record.
  OdDgElementPtr child = db->getElementId(0x24).openObject();
  EXPECT_TRUE(child->isKindOf(OdDgDictionaryTable::desc()));
  EXPECT_TRUE(child->childIds().empty());
  OdDgElementPtr dictA = db->getElementId(0x22).openObject();
  EXPECT_EQ(dictA->childIds(), std::vector<OdDgElementId>{db->getElementId(0x25)});
  EXPECT_FALSE(dictA->hasLinkage(0x56D0));
  EXPECT_EQ(odDgDictionaryGetAt(*dictA, OdString("C")), db->getElementId(0x25));
  EXPECT_EQ(rootDict->childIds(), (std::vector<OdDgElementId>{db->getElementId(0x22), db->getElementId(0x23)}));

  // The table outside the tree is a general non-model element now.
  const auto& dictionaries = db->collection(kDgDictionaries);
  const auto& general = db->collection(kDgOtherNonModelElements);
  const OdDgElementId orphan = db->getElementId(0x26);
  EXPECT_EQ(std::count(dictionaries.begin(), dictionaries.end(), orphan), 0);
  EXPECT_EQ(std::count(general.begin(), general.end(), orphan), 1);
  // Table 0x24 is reached through A, so it stays in the dictionary collection although its entries
  // have moved to A.
  EXPECT_EQ(std::count(dictionaries.begin(), dictionaries.end(), db->getElementId(0x24)), 1);

  // What was read is written back as it was, and reads back into the tree.
  const std::string out = tempPath("dict_tree_back.dgn");
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  // Elements of both databases are compared in their converted form. For A this says nothing about
  // the table link, which is absent from the record on either side; the childTable check further
  // down shows that the link did reach the file.
  for (OdUInt64 h : {0x21, 0x22, 0x23, 0x24, 0x25, 0x26})
  {
    SCOPED_TRACE(h);
    OdDgElementPtr before = db->getElementId(h).openObject();
    OdDgElementPtr after = back->getElementId(h).openObject();
    ASSERT_TRUE(after.get());
    EXPECT_EQ(before->recordBytes(), after->recordBytes());
    EXPECT_EQ(before->isA(), after->isA());
  }
  EXPECT_EQ(nameOf(*back, back->getElementId(0x25)), "C");
  EXPECT_EQ(back->getElementId(0x25).openObject()->ownerId(), back->getElementId(0x22));
  EXPECT_EQ(back->getDictionaryInfo(back->getElementId(0x22))->childTable.getHandle(), 0x24u);
  // The save left the tree in memory as it was.
  EXPECT_EQ(db->getElementId(0x22).openObject().get(), dictA.get());
  EXPECT_TRUE(dictA->isKindOf(OdDgDictionary::desc()));
  EXPECT_EQ(dictA->ownerId(), root);
  EXPECT_EQ(dictA->childIds(), std::vector<OdDgElementId>{db->getElementId(0x25)});
  EXPECT_FALSE(dictA->hasLinkage(0x56D0));
  EXPECT_TRUE(child->childIds().empty());
  EXPECT_EQ(db->getRootDictionary().get(), rootDict.get());
  std::remove(path.c_str());
  std::remove(out.c_str());
}

// Covers dictionaries that never had stored tables. The tree is the root with Outer and Leaf, and
// Inner below Outer, so the save has to supply a table for the entries of Outer.
TEST_F(DictionaryRebuild, DictionariesMadeInMemoryAreSavedAsTableRecords)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgElementPtr root = db->getRootDictionary(kDgOpenForWrite);
  ASSERT_TRUE(root.get());
  // Adds the element to the database, names it through string linkage 1, the same id entry() uses,
  // and then enters it in the parent, where odDgDictionaryGetAt can later find it by that name.
  auto make = [&](OdDgElement& parent, const char* name) {
    OdDgElementPtr d = OdDgElement::cast(OdDgDictionary::desc()->create().get());
    db->addElement(d.get(), 0);
    d->setStringLinkageText(1, OdString(name));
    odDgDictionaryAdd(parent, *d);
    return d;
  };
  OdDgElementPtr outer = make(*root, "Outer");
  OdDgElementPtr inner = make(*outer, "Inner");
  OdDgElementPtr leaf = make(*root, "Leaf");
  // The collection size and the handle seed are noted just before the save. They must be the same
  // afterwards, so tables needed for writing may leave neither elements nor used-up handles behind
  // in the live database.
  const std::size_t dictionaryTables = db->collection(kDgDictionaries).size();
  const OdUInt64 seed = db->getHandleSeed();

  const std::string out = tempPath("dict_made_tree.dgn");
  db->writeFile(OdString(out));
  // In memory nothing changed.
  for (const OdDgElementPtr& d : {root, outer, inner, leaf})
  {
    EXPECT_EQ(d->elementId().openObject().get(), d.get());
    EXPECT_TRUE(d->isKindOf(OdDgDictionary::desc()));
  }
  EXPECT_EQ(inner->ownerId(), outer->elementId());
  EXPECT_EQ(outer->ownerId(), root->elementId());
  EXPECT_FALSE(outer->hasLinkage(0x56D0));
  EXPECT_EQ(db->collection(kDgDictionaries).size(), dictionaryTables);
  EXPECT_EQ(db->getHandleSeed(), seed);

  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  OdDgElementPtr backRoot = back->getRootDictionary();
  ASSERT_TRUE(backRoot.get());
  EXPECT_EQ(backRoot->elementId().getHandle(), root->elementId().getHandle());
  ASSERT_EQ(backRoot->childIds().size(), 2u);
  // The cases point at the local smart pointers, which outlive the loop, so the handles given out
  // in the first database can be looked up in the second.
  struct Case
  {
    const OdDgElementPtr* made;
    const char* name;
    const OdDgElementPtr* parent;
  } cases[] = {{&outer, "Outer", &root}, {&inner, "Inner", &outer}, {&leaf, "Leaf", &root}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdDgElementId id = back->getElementId((*c.made)->elementId().getHandle());
    OdDgElementPtr e = id.openObject();
    ASSERT_TRUE(e.get());
    EXPECT_TRUE(e->isKindOf(OdDgDictionary::desc()));
    EXPECT_EQ(nameOf(*back, id), c.name);
    // Owners are compared by handle because the two ids come from different databases.
    EXPECT_EQ(e->ownerId().getHandle(), (*c.parent)->elementId().getHandle());
    OdDgElementPtr parent = e->ownerId().openObject();
    ASSERT_TRUE(parent.get());
    EXPECT_EQ(odDgDictionaryGetAt(*parent, OdString(c.name)), id);
  }
  // The entries of Outer came through a table of their own.
  const OdDgDatabase::DictionaryInfo* info = back->getDictionaryInfo(back->getElementId(outer->elementId().getHandle()));
  ASSERT_NE(info, nullptr);
  // Outer holds Inner, so its entries need a stored table, and the info read back must name it.
  EXPECT_FALSE(info->childTable.isNull());
  std::remove(out.c_str());
}

// Guards against a first save that leaves traces in the database: extra tables, lost links or
// moved entries would make the second file differ from what is still in memory.
TEST_F(DictionaryRebuild, SavingTwiceWritesTheSameTree)
{
  const std::string path = writeTree("dict_twice.dgn", 0x21);
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  const std::string first = tempPath("dict_twice_1.dgn");
  const std::string second = tempPath("dict_twice_2.dgn");
  db->writeFile(OdString(first));
  db->writeFile(OdString(second));
  for (const std::string& out : {first, second})
  {
    SCOPED_TRACE(out);
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out));
    // The tables count here as well, so one added to or dropped from the dictionary collection by
    // a save would change the size.
    EXPECT_EQ(back->collection(kDgDictionaries).size(), db->collection(kDgDictionaries).size());
    for (OdUInt64 h : {0x21, 0x22, 0x23, 0x24, 0x25, 0x26})
    {
      SCOPED_TRACE(h);
      OdDgElementPtr before = db->getElementId(h).openObject();
      OdDgElementPtr after = back->getElementId(h).openObject();
      ASSERT_TRUE(after.get());
      EXPECT_EQ(before->recordBytes(), after->recordBytes());
      EXPECT_EQ(before->childIds().size(), after->childIds().size());
    }
    std::remove(out.c_str());
  }
  std::remove(path.c_str());
}

// Conversion starts from the handle in the file header and needs a dictionary table there. With no
// handle, a record or an unknown element, the root stays null and the elements keep their table
// and record classes.
TEST_F(DictionaryRebuild, NoRootOrAWrongRootConvertsNothing)
{
  // 0x23 is a record, not a table; 0x99 names nothing.
  for (OdUInt64 rootHandle : {0x0ull, 0x23ull, 0x99ull})
  {
    SCOPED_TRACE(rootHandle);
    const std::string path = writeTree("dict_noroot.dgn", rootHandle);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    EXPECT_TRUE(db->getRootDictionaryId().isNull());
    EXPECT_TRUE(db->getRootDictionary().isNull());
    for (OdUInt64 h : {0x21, 0x24, 0x26})
      EXPECT_TRUE(db->getElementId(h).openObject()->isKindOf(OdDgDictionaryTable::desc()));
    EXPECT_TRUE(db->getElementId(0x22).openObject()->isKindOf(OdDgDictionaryTableRecord::desc()));
    // Unreached, every dictionary table goes to the general collection.
    EXPECT_TRUE(db->collection(kDgDictionaries).empty());
    std::remove(path.c_str());
  }
}

// The walk goes from the root 0x21 to A, into table 0x24, to C and from there to 0x24 again. It
// must end there, with C still a dictionary owned by A.
TEST_F(DictionaryRebuild, ALoopingTreeIsConvertedOnce)
{
  // C links back to the table that holds it.
  const std::string path = writeTree("dict_loop.dgn", 0x21, true);
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  const OdDgElementId c = db->getElementId(0x25);
  EXPECT_TRUE(c.openObject()->isKindOf(OdDgDictionary::desc()));
  EXPECT_EQ(c.openObject()->ownerId(), db->getElementId(0x22));
  // The link back is not taken up as a child table, so C ends as a leaf and nobody following
  // childTable can run in a circle.
  EXPECT_TRUE(db->getDictionaryInfo(c)->childTable.isNull());
  std::remove(path.c_str());
}

// Starts from a plain dictionary table instead of a root dictionary: opened for write in a new
// database, the table is created, and the save makes it the root.
TEST_F(DictionaryRebuild, ANewDictionaryTableBecomesTheRootWhenSaved)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const OdDgElementId tableId = db->getDictionaryTable(kDgOpenForWrite)->elementId();
  const std::string out = tempPath("dict_new.dgn");
  db->writeFile(OdString(out));
  // The root is set in the database that was saved too, not just in the file.
  EXPECT_EQ(db->getRootDictionaryId(), tableId);
  // Undo recording must be running again once the save is over.
  EXPECT_FALSE(db->isUndoRecordingSuspended());
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  ASSERT_FALSE(back->getRootDictionary().isNull());
  EXPECT_EQ(back->getRootDictionaryId().getHandle(), tableId.getHandle());
  std::remove(out.c_str());
}

// Opening for read leaves a missing root missing; opening for write creates it and enters its
// handle in the header settings at once, before any save.
TEST_F(DictionaryRebuild, OpeningTheRootForWriteMakesItWhenMissing)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  EXPECT_TRUE(db->getRootDictionary().isNull());
  OdDgElementPtr root = db->getRootDictionary(kDgOpenForWrite);
  ASSERT_TRUE(root.get());
  EXPECT_TRUE(root->isKindOf(OdDgDictionary::desc()));
  EXPECT_EQ(db->headerSettings().getDictionaryTableHandle(), root->elementId().getHandle());
  // Asked again, it is the same one.
  EXPECT_EQ(db->getRootDictionary(kDgOpenForWrite).get(), root.get());
  EXPECT_EQ(db->getRootDictionary().get(), root.get());
  const std::string out = tempPath("dict_made.dgn");
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  EXPECT_EQ(back->getRootDictionaryId().getHandle(), root->elementId().getHandle());
  std::remove(out.c_str());
}

// Runs the conversion on real files and looks at the root and its direct entries. Files that are
// absent or that raise OdError while being read are passed over.
TEST_F(DictionaryRebuild, RealFilesGetTheirRootDictionary)
{
  int withDictionaries = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    std::ifstream probe(path);
    if (!probe)
      continue;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                           // protected files
    }
    const OdUInt64 rootHandle = db->headerSettings().getDictionaryTableHandle();
    // A header may hold no handle, or one that names no element; such files have no root to check
    // and are not counted.
    if (!rootHandle || db->getElementId(rootHandle).isNull())
      continue;
    ++withDictionaries;
    ASSERT_EQ(db->getRootDictionaryId().getHandle(), rootHandle);
    OdDgElementPtr root = db->getRootDictionary();
    ASSERT_TRUE(root.get());
    EXPECT_TRUE(root->isKindOf(OdDgDictionary::desc()));
    for (const OdDgElementId& id : root->childIds())
    {
      OdDgElementPtr e = id.openObject();
      ASSERT_TRUE(e.get());
      EXPECT_TRUE(e->isKindOf(OdDgDictionary::desc()));
      EXPECT_EQ(e->ownerId(), db->getRootDictionaryId());
      EXPECT_NE(db->getDictionaryInfo(id), nullptr);
    }
  }
  // With an empty file list the loop above has done nothing, so the test is skipped here before
  // the minimum count can fail it.
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data";
  // The minimum keeps the test from passing when most files were passed over in the loop.
  EXPECT_GE(withDictionaries, 7);
}

// Takes a snapshot of the dictionary tree before the save, then compares it with the tree in
// memory after the save and with the tree read back from the new file.
TEST_F(DictionaryRebuild, RealFilesKeepTheirDictionaryTreeThroughASave)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data";
  // Every dictionary by handle: its name, its owner's handle, its entries.
  struct Node
  {
    std::string name;
    OdUInt64 owner = 0;
    std::vector<OdUInt64> entries;
    // Needed for comparing whole maps of nodes. The entries are compared in order, so a reordering
    // counts as a difference.
    bool operator==(const Node& o) const { return name == o.name && owner == o.owner && entries == o.entries; }
  };
  // Walks the tree from the root with a stack of pending ids and records a node per handle.
  // Handles are used because the snapshots of two databases must be comparable.
  auto treeOf = [](OdDgDatabase& db) {
    std::map<OdUInt64, Node> nodes;
    std::vector<OdDgElementId> pending{db.getRootDictionaryId()};
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      OdDgElementPtr e = id.openObject();
      // The check against nodes already recorded ends the walk even if a dictionary is reached
      // twice. Ids that do not open or are not dictionaries get no node, but they still appear in
      // the entries of their parent.
      if (e.isNull() || !e->isKindOf(OdDgDictionary::desc()) || nodes.count(id.getHandle()))
        continue;
      Node& n = nodes[id.getHandle()];
      n.name = str(odDgDictionaryName(*e));
      n.owner = e->ownerId().getHandle();
      for (const OdDgElementId& child : e->childIds())
      {
        if (child.isErased())
          continue;
        n.entries.push_back(child.getHandle());
        pending.push_back(child);
      }
    }
    return nodes;
  };
  int compared = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    std::ifstream probe(path);
    if (!probe)
      continue;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      continue;                                           // protected files
    }
    if (db->getRootDictionaryId().isNull())
      continue;
    const auto before = treeOf(*db);
    const std::string out = tempPath("dict_real_back.dgn");
    db->writeFile(OdString(out));
    // The live tree is checked first, so damage done by writing can be told apart from an error in
    // the file.
    EXPECT_TRUE(treeOf(*db) == before);
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out));
    std::remove(out.c_str());
    const auto after = treeOf(*back);
    // Equal sizes together with finding each old handle below mean that both trees hold the same
    // set of dictionaries. The fields are then compared one by one, so a failure names the handle
    // and the field.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& entry : before)
    {
      SCOPED_TRACE(entry.first);
      auto it = after.find(entry.first);
      ASSERT_NE(it, after.end());
      EXPECT_EQ(it->second.name, entry.second.name);
      EXPECT_EQ(it->second.owner, entry.second.owner);
      EXPECT_EQ(it->second.entries, entry.second.entries);
    }
    ++compared;
  }
  EXPECT_GE(compared, 7);
}

// The dictionary has a table with no entries but with settings of its own, 1 and 2. If the save
// decided by the children alone, the link to 0x24 and with it the settings would be gone after
// reading back.
TEST_F(DictionaryRebuild, ADictionaryWithAnEmptyEntryTableKeepsItsLinkWhenSaved)
{
  auto header = record(9, 0, 10348, 0x10);
  putU64(header, kDictionaryHandleAt, 0x21);
  std::vector<std::vector<OdUInt8>> recs = {header, table(0x21, 1), entry(0x22, "Empty", 5, 0x24), table(0x24, 0, 1, 2)};
  const std::string path = tempPath("dict_empty_table.dgn");
  writeV8(path, {}, nullptr, nullptr, {{"$1", stream(chunkData(recs, static_cast<OdUInt32>(recs.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  const OdDgDatabase::DictionaryInfo* info = db->getDictionaryInfo(db->getElementId(0x22));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->childTable.getHandle(), 0x24u);
  // No children in memory, so the link can be known only from childTable in the info.
  EXPECT_TRUE(db->getElementId(0x22).openObject()->childIds().empty());
  const std::string out = tempPath("dict_empty_table_back.dgn");
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  const OdDgDatabase::DictionaryInfo* backInfo = back->getDictionaryInfo(back->getElementId(0x22));
  ASSERT_NE(backInfo, nullptr);
  EXPECT_EQ(backInfo->childTable.getHandle(), 0x24u);
  EXPECT_EQ(backInfo->tableSettings[0], 1u);
  EXPECT_EQ(backInfo->tableSettings[1], 2u);
  EXPECT_EQ(backInfo->value, 5u);
  std::remove(path.c_str());
  std::remove(out.c_str());
}
