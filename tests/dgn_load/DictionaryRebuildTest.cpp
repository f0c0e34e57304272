#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../dgn_testkit/DgnV8TestFiles.h"

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgtest;

namespace
{
// Where the design file header keeps the root dictionary's handle.
constexpr std::size_t kDictionaryHandleAt = 36 + 0x2578;

// A dependency linkage (id 0x56D0) naming one element by handle, laid out
// as files hold the links of dictionary records.
void addElementLink(std::vector<OdUInt8>& r, OdUInt64 handle)
{
  const OdUInt32 fields = static_cast<OdUInt32>(r.size());
  std::vector<OdUInt8> l(24, 0);
  putU16(l, 0, 0x1000 | (24 / 2 - 1));
  putU16(l, 2, 0x56D0);
  putU16(l, 4, 0x270A);
  l[9] = 1;
  putU16(l, 10, 1);                                       // one handle follows
  putU64(l, 12, handle);
  r.insert(r.end(), l.begin(), l.end());
  putU32(r, 8, static_cast<OdUInt32>((r.size() - 4) / 2));
  putU32(r, 12, (fields - 4) / 2);
}

std::vector<OdUInt8> table(OdUInt64 handle, OdUInt32 entries, OdUInt16 first = 0, OdUInt16 second = 0)
{
  auto t = record(96, 0x2000, 52, handle, 9);
  putU32(t, 36, entries);
  putU16(t, 40, first);
  putU16(t, 42, second);
  return t;
}

std::vector<OdUInt8> entry(OdUInt64 handle, const char* name, OdUInt64 value, OdUInt64 linkTo = 0)
{
  auto r = record(95, 0, 44, handle, 9);
  putU64(r, 36, value);
  if (linkTo)
    addElementLink(r, linkTo);
  addStringLinkage(r, 1, name);
  return r;
}

std::string nameOf(const OdDgDatabase& db, const OdDgElementId& id)
{
  const OdDgDatabase::DictionaryInfo* info = db.getDictionaryInfo(id);
  return info ? str(info->name) : std::string("<none>");
}

class DictionaryRebuild : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  // Root 0x21 with entries A (0x22, whose table 0x24 holds C 0x25) and
  // B (0x23, a leaf); 0x26 a dictionary table nobody names.
  std::string writeTree(const std::string& name, OdUInt64 rootHandle, bool looping = false)
  {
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
    writeV8(path, {}, nullptr, nullptr, {{"$1", stream(chunkData(recs, static_cast<OdUInt32>(recs.size())), 16)}});
    return path;
  }
};
} // namespace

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
    EXPECT_EQ(e->ownerId(), db->getElementId(c.owner));
    EXPECT_EQ(nameOf(*db, id), c.name);
    const OdDgDatabase::DictionaryInfo* info = db->getDictionaryInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->value, c.value);
    EXPECT_EQ(info->childTable.getHandle(), c.childTable);
    // A dictionary keeps the record it was read from.
    EXPECT_EQ(e->getElementType(), 95);
    EXPECT_FALSE(e->isModified());
  }
  const OdDgDatabase::DictionaryInfo* a = db->getDictionaryInfo(db->getElementId(0x22));
  EXPECT_EQ(a->tableSettings[0], 3u);
  EXPECT_EQ(a->tableSettings[1], 4u);
  // The tables a record names stay tables with their entries.
  OdDgElementPtr child = db->getElementId(0x24).openObject();
  EXPECT_TRUE(child->isKindOf(OdDgDictionaryTable::desc()));
  EXPECT_EQ(child->childIds().size(), 1u);

  // The table outside the tree is a general non-model element now.
  const auto& dictionaries = db->collection(kDgDictionaries);
  const auto& general = db->collection(kDgOtherNonModelElements);
  const OdDgElementId orphan = db->getElementId(0x26);
  EXPECT_EQ(std::count(dictionaries.begin(), dictionaries.end(), orphan), 0);
  EXPECT_EQ(std::count(general.begin(), general.end(), orphan), 1);
  EXPECT_EQ(std::count(dictionaries.begin(), dictionaries.end(), db->getElementId(0x24)), 1);

  // What was read is written back as it was, and reads back into the tree.
  const std::string out = tempPath("dict_tree_back.dgn");
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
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
  std::remove(path.c_str());
  std::remove(out.c_str());
}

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

TEST_F(DictionaryRebuild, ALoopingTreeIsConvertedOnce)
{
  // C links back to the table that holds it.
  const std::string path = writeTree("dict_loop.dgn", 0x21, true);
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  const OdDgElementId c = db->getElementId(0x25);
  EXPECT_TRUE(c.openObject()->isKindOf(OdDgDictionary::desc()));
  EXPECT_EQ(c.openObject()->ownerId(), db->getElementId(0x22));
  EXPECT_TRUE(db->getDictionaryInfo(c)->childTable.isNull());
  std::remove(path.c_str());
}

TEST_F(DictionaryRebuild, ANewDictionaryTableBecomesTheRootWhenSaved)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  const OdDgElementId tableId = db->getDictionaryTable(kDgOpenForWrite)->elementId();
  const std::string out = tempPath("dict_new.dgn");
  db->writeFile(OdString(out));
  EXPECT_EQ(db->getRootDictionaryId(), tableId);
  EXPECT_FALSE(db->isUndoRecordingSuspended());
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  ASSERT_FALSE(back->getRootDictionary().isNull());
  EXPECT_EQ(back->getRootDictionaryId().getHandle(), tableId.getHandle());
  std::remove(out.c_str());
}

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
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data";
  EXPECT_GE(withDictionaries, 7);
}
