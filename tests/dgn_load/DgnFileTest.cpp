/*
 * Loads DGN files into databases and checks the result against something independent: Python
 * scripts run through a pipe, a second load in another mode, or a saved and reloaded copy.
 * libraryCount and snapshot turn a database into plain maps, so that two databases, or a database
 * and a script's output, can be compared with ==. Tests on DgnFiles walk the test data folders and
 * are skipped when these are empty; tests on DgnFixtureFiles write small files of their own into
 * temporary paths and remove them. Several tests take their "before" values ahead of a save or a
 * first open, because those calls are what they check, so the order of statements matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "database/DgDatabase.h"
#include "tables/DgTables.h"
#include "record/DgXAttributes.h"
#include "text/DgTextTableClasses.h"
#include "database/DgMaterialAssignments.h"
#include "module/DgModule.h"
#include "storage/DgDatabaseHeaderData.h"
#include "storage/Dgn8FileController.h"
#include "DgnFixtures.h"
#include "../dgn_testkit/UnsavedTables.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdPropertySet.h"
#include "lights/DgImageBackground.h"
#include "lights/DgLightElements.h"
#include "elements/DgRecordOnlyElements.h"

using namespace dgtest;

namespace
{
// A header stream with its last save time cleared: a save writes the time
// it ran at, so only the other fields can be compared with what was read.
OdDgByteArray withoutSaveTime(OdDgByteArray header)
{
  // A header too short to hold the eight time bytes comes back as it is; without the check the
  // fill would write past its end. The parameter is a copy, so the caller's header keeps its time.
  if (header.size() >= kDgHeaderLastSaveTimeAt + 8)
    std::fill(header.begin() + kDgHeaderLastSaveTimeAt, header.begin() + kDgHeaderLastSaveTimeAt + 8, OdUInt8(0));
  return header;
}

// The key is the record type with the header's level-or-subtype word, or with 0 for the types that
// libraryCount does not split by it. Type -1 is no record type: it counts the elements that carry
// X-attributes. A type 96 element whose word is 9 counts under {96, 9}, a type 17 element under
// {17, 0}.
typedef std::map<std::pair<int, OdUInt32>, int> Counts;

std::string v8Folder()
{
  return std::string(VT_TESTDATA) + "/dgn/v8";
}

// Takes the names in two fixed subfolders. The sort is needed because readdir promises no order,
// and the save test compares a list of file names gathered in this order.
std::vector<std::string> v8Files()
{
  std::vector<std::string> files;
  for (const char* sub : {"/mspython", "/tika"})
  {
    const std::string dir = v8Folder() + sub;
    // A folder that cannot be opened adds nothing, so missing test data ends as an empty list, on
    // which the fixture skips its tests.
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
          files.push_back(dir + "/" + e->d_name);
      closedir(d);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool isProtectedName(const std::string& path)
{
  // The length test comes first so that size() - 6 cannot wrap below zero. It also asks for at
  // least one character before the ending: "x.i.dgn" has 7 characters and is compared from index
  // 1.
  return path.size() > 6 && path.compare(path.size() - 6, 6, ".i.dgn") == 0;
}

// The independent count of tests/dgn_load/count_records.py; status 2 marks
// a protected file.
int pythonCount(const std::string& path, Counts& counts)
{
  // The quotes keep a path with spaces, such as the complex element sample, one argument for the
  // shell.
  const std::string cmd = "/usr/bin/python3 '" + std::string(VT_SOURCE_DIR) + "/tests/dgn_load/count_records.py' '" +
                          path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  // -1 stands for a pipe that did not open and, further down, for a script that did not exit
  // normally. Neither equals 0 or 2, so the caller's assertion on the status stops the test.
  if (!p)
    return -1;
  int type = 0, n = 0;
  unsigned key = 0;
  // The loop ends at the end of the output or at the first line that is not three numbers. A count
  // is assigned, not added, so the script has to print a key once with its full count.
  while (std::fscanf(p, "%d %u %d", &type, &key, &n) == 3)
    counts[{type, key}] = n;
  // The exit status exists only once pclose has waited for the script, so it is taken after the
  // output has been read to its end.
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the database makes for itself after a read and no file holds: its
// default light, image background and white material, and its model table.
bool madeByDatabase(OdDgDatabase* db, const OdDgElementId& id)
{
  // These are told by their ids, not by type: a file may hold lights, materials or tables of its
  // own, and those must still be counted.
  return id == db->getDefaultLightId() || id == db->getDefaultImageBackgroundId() ||
         id == db->getDefaultWhiteMaterialId() || id == db->getModelTable()->elementId();
}

// Counts what the database holds in the same keys as the script prints, so that the two maps can
// be compared whole. It opens the elements to read their headers, which also loads those still
// pending in a partly loaded database.
Counts libraryCount(OdDgDatabase* db)
{
  Counts counts;
  db->forEachStub([&](OdDgElementStub& stub) {
    if (stub.hasFlag(OdDgStubFlags::kErased) || madeByDatabase(db, OdDgElementId(&stub)))
      return;
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    // Models are stubs in the database too, but the record count leaves them out, so they are
    // passed over here together with stubs that open to nothing.
    if (e.isNull() || dynamic_cast<OdDgModel*>(e.get()))
      return;
    const int type = e->recordType();
    // For these four types the word from the header is part of the key; for the others it is
    // replaced by 0, which puts elements of one type into one bucket. The script has to split the
    // same types, or equal contents would compare as different.
    const bool keyed = type == 5 || type == 66 || type == 95 || type == 96;
    ++counts[{type, keyed ? e->header().levelOrSubtype : 0u}];
    // This comes on top of the count by type, so an element with X-attributes adds to two buckets.
    // A total over the whole map has to leave type -1 out.
    if (!e->xAttributeSet().empty())
      ++counts[{-1, 0u}];
  });
  return counts;
}

// Every element's class name, record bytes and X-attribute set by handle.
struct Snap
{
  std::string cls;
  OdDgByteArray record, xattr;
  // Comparing two maps of Snap with == rests on this operator. All three parts must match: equal
  // bytes restored as another class still count as a difference.
  bool operator==(const Snap& o) const { return cls == o.cls && record == o.record && xattr == o.xattr; }
};
// Opens the elements it visits, so on a partly loaded database it brings in what was pending.
// Checks on what is still unloaded have to come before it. The map is ordered by handle and
// therefore says nothing about the order of elements in their model.
std::map<OdUInt64, Snap> snapshot(OdDgDatabase* db)
{
  std::map<OdUInt64, Snap> s;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    // Models take handles above the file's handle seed when they are loaded, so their stubs do not
    // stand for records with a handle in the file, and they are left out.
    if (e.isNull() || dynamic_cast<OdDgModel*>(e.get()))
      return;
    s[stub.handle] = Snap{std::string(OdAnsiString(e->isA()->name()).c_str()), e->recordBytes(), e->xAttributeSet()};
  });
  return s;
}

using dgntest::unsavedTables;

// Works on its own copy of the snapshot. Erasing a handle that is not there does nothing.
std::map<OdUInt64, Snap> without(std::map<OdUInt64, Snap> snap, const std::set<OdUInt64>& gone)
{
  for (OdUInt64 h : gone)
    snap.erase(h);
  return snap;
}

// Takes the given elements out of a count made by libraryCount. The database must still hold them,
// since each is opened to learn which bucket it was counted in.
Counts without(OdDgDatabase* db, Counts counts, const std::set<OdUInt64>& gone)
{
  for (OdUInt64 h : gone)
  {
    OdDgElementPtr e = db->getElementId(h).openObject();
    // The elements to take out are tables, which are counted as type 96 split by the header word,
    // so the key is built in the same way as in libraryCount.
    const std::pair<int, unsigned> key{96, e->header().levelOrSubtype};
    // A bucket that falls to zero is removed, because map equality treats {key, 0} and a missing
    // key as different, and a count made after a reload has no entry for a kind that is gone.
    if (--counts[key] == 0)
      counts.erase(key);
    if (!e->xAttributeSet().empty())
      --counts[{-1, 0u}];
  }
  return counts;
}

bool pythonReady()
{
  // Importing the module in a child process tests the interpreter and olefile at once: the exit
  // status is 0 only if both are there.
  return std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0;
}

class DgnFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (v8Files().empty())
      GTEST_SKIP() << "no DGN V8 test data in " << v8Folder();
  }
  // Members are built in this order and destroyed in reverse, so the module scope is there before
  // the services are made and outlasts them. The databases are locals of the test bodies and go
  // before both.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(DgnFiles, EveryReadableFileMatchesAnIndependentCount)
{
  ASSERT_TRUE(pythonReady()) << "python3-olefile is needed (scripts/setup.sh installs it)";
  int loaded = 0, refused = 0;
  OdUInt64 records = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    Counts expected;
    // The script runs first, since its status decides what is expected of the library: 2 means
    // that the read must be refused, 0 that it must succeed with these counts.
    const int status = pythonCount(path, expected);
    OdDgDatabasePtr db = services->createDatabase();
    if (status == 2)
    {
      // The script judges by the contents and this by the file name; both have to agree, as the
      // other tests choose the files to skip by name alone.
      EXPECT_TRUE(isProtectedName(path));
      try
      {
        db->readFile(OdString(path));
        ADD_FAILURE() << "a protected file loaded";
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), eSecErrorEncryptingData);
        EXPECT_NE(std::string(OdAnsiString(e.description()).c_str()).find("protected"), std::string::npos);
      }
      ++refused;
      continue;
    }
    ASSERT_EQ(status, 0);
    services->clearWarnings();
    db->readFile(OdString(path));
    Counts got = libraryCount(db.get());
    // libraryCount makes the -1 bucket on its first hit, so a file without X-attributes lacks it.
    // emplace adds the zero in that case and leaves an existing count untouched.
    got.emplace(std::make_pair(-1, 0u), 0);          // the count line is there for every file
    EXPECT_EQ(got, expected);
    for (const auto& kv : got)
      if (kv.first.first >= 0)
        records += kv.second;
    EXPECT_GT(db->numModels() + db->nonModelElementIds().size(), 0u);
    ++loaded;
  }
  // The fixed totals notice files that went missing from the folders, which the loop by itself
  // would pass over without a failure.
  EXPECT_EQ(refused, 4);
  EXPECT_EQ(loaded, 65);
  // The whole corpus, including the chunks that follow a chunk whose
  // header flag bit 0 is set.
  EXPECT_EQ(records, 63247u);
}

// Loads each file twice, on one thread and with the pool, and expects the same contents. The
// snapshots compare records by handle; the loops after them compare what a snapshot cannot show,
// the order of the graphic elements and the number of children.
TEST_F(DgnFiles, ThreadPoolLoadEqualsSerialLoad)
{
  for (const std::string& path : v8Files())
  {
    if (isProtectedName(path))
      continue;
    SCOPED_TRACE(path);
    OdDgDatabasePtr serial = services->createDatabase();
    serial->readFile(OdString(path));
    OdDgDatabasePtr pooled = services->createDatabase();
    pooled->setMultithreadingMode(1);
    pooled->readFile(OdString(path));
    EXPECT_EQ(snapshot(serial.get()), snapshot(pooled.get()));
    // The counts are asserted, not just expected, because the loops index both databases with the
    // numbers of the serial one.
    ASSERT_EQ(serial->numModels(), pooled->numModels());
    for (OdUInt32 m = 0; m < serial->numModels(); ++m)
    {
      ASSERT_EQ(serial->modelAt(m)->graphicElementIds().size(), pooled->modelAt(m)->graphicElementIds().size());
      for (std::size_t i = 0; i < serial->modelAt(m)->graphicElementIds().size(); ++i)
      {
        OdDgElementPtr a = serial->modelAt(m)->graphicElementIds()[i].openObject();
        OdDgElementPtr b = pooled->modelAt(m)->graphicElementIds()[i].openObject();
        ASSERT_TRUE(a.get() && b.get());
        EXPECT_EQ(a->elementId().getHandle(), b->elementId().getHandle());
        EXPECT_EQ(a->childIds().size(), b->childIds().size());
      }
    }
  }
}

TEST_F(DgnFiles, SaveAndReloadKeepsCountsAndRecordBytes)
{
  // A file whose active model has no view group is saved with one made for
  // it (a group, its eight views and their level masks), made active in
  // the file; every other record keeps its bytes, and the database that
  // was saved is left as it was.
  int n = 0;
  std::vector<std::string> grouped;
  for (const std::string& path : v8Files())
  {
    if (isProtectedName(path))
      continue;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    // True when there is an active model but no view group for it. It is asked before the save and
    // decides which of two outcomes is checked: a file equal to the original, or one with 17 more
    // records.
    const bool needsGroup = !db->getActiveModelId().isNull() && db->findActiveModelViewGroupId().isNull();
    const auto before = snapshot(db.get());
    const Counts counts = libraryCount(db.get());
    const OdDgByteArray header = db->headerData();
    const OdUInt64 stubs = db->getStubCount(), activeGroup = db->getActiveViewGroupHandle();
    // Read before the save and again after it: the handles of a view group made for the file must
    // not be taken from the database that is saved.
    const OdUInt64 next = db->getNextHandle();
    const std::vector<OdDgElementId> nonModel = db->nonModelElementIds();
    // Empty tables are not written; everything else comes back.
    const std::set<OdUInt64> unsaved = unsavedTables(db.get());
    const Counts savedCounts = without(db.get(), counts, unsaved);
    const std::string out = tempPath("roundtrip.dgn");
    db->writeFile(OdString(out));
    EXPECT_EQ(snapshot(db.get()), before);
    EXPECT_EQ(libraryCount(db.get()), counts);
    // The header keeps every field but the last save time, which is the
    // save's own.
    EXPECT_EQ(withoutSaveTime(db->headerData()), withoutSaveTime(header));
    EXPECT_EQ(db->getStubCount(), stubs);
    EXPECT_EQ(db->getActiveViewGroupHandle(), activeGroup);
    EXPECT_EQ(db->nonModelElementIds(), nonModel);
    EXPECT_EQ(db->getNextHandle(), next);

    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out));
    const auto after = snapshot(back.get());
    const OdUInt64 headerHandle = db->getDesignFileHeaderId().getHandle();
    for (const auto& kv : before)
    {
      const auto it = after.find(kv.first);
      if (unsaved.count(kv.first))
      {
        // A table left out of the file must be absent after the reload; finding it would also
        // upset the counts, from which it was subtracted.
        EXPECT_EQ(it, after.end()) << std::hex << kv.first;
        continue;
      }
      // Asserted because the iterator is read right after it.
      ASSERT_NE(it, after.end()) << std::hex << kv.first;
      if (needsGroup && kv.first == headerHandle)
        EXPECT_EQ(it->second.cls, kv.second.cls);     // names the new active group
      else
        EXPECT_EQ(it->second, kv.second) << std::hex << kv.first << " " << kv.second.cls << " record " 
                                         << (it->second.record == kv.second.record) << " xattr "
                                         << (it->second.xattr == kv.second.xattr);
    }
    std::map<std::string, int> added;
    OdUInt64 lastAdded = 0;
    // What the reloaded database has beyond the first is gathered by class, along with the highest
    // new handle, which the handle seed has to equal when a view group was made.
    for (const auto& kv : after)
      if (!before.count(kv.first))
      {
        ++added[kv.second.cls];
        lastAdded = std::max(lastAdded, kv.first);
      }
    EXPECT_EQ(db->numModels(), back->numModels());
    EXPECT_EQ(db->settingsBlock1(), back->settingsBlock1());
    EXPECT_EQ(db->settingsBlock2(), back->settingsBlock2());
    if (!needsGroup)
    {
      EXPECT_TRUE(added.empty());
      EXPECT_EQ(libraryCount(back.get()), savedCounts);
      EXPECT_EQ(withoutSaveTime(back->headerData()), withoutSaveTime(header));
      EXPECT_EQ(back->getHeaderTimeStamp(), db->getHeaderTimeStamp());
      EXPECT_EQ(back->getActiveViewGroupHandle(), activeGroup);
    }
    else
    {
      grouped.push_back(path.substr(path.rfind('/') + 1));
      const std::map<std::string, int> expected{{"OdDgViewGroup", 1}, {"OdDgView", 8}, {"OdDgLevelMask", 8}};
      EXPECT_EQ(added, expected);
      // The expected counts are those of the original without its empty tables, plus one group,
      // eight views and eight level masks: 1 + 8 + 8 = 17 records.
      Counts grown = savedCounts;
      grown[{97, 0u}] += 1;
      grown[{98, 0u}] += 8;
      grown[{99, 0u}] += 8;
      EXPECT_EQ(libraryCount(back.get()), grown);
      // The new group is the active one and shows the active model.
      const OdDgElementId group = back->getActiveViewGroupId();
      ASSERT_FALSE(group.isNull());
      EXPECT_FALSE(before.count(group.getHandle()));
      EXPECT_EQ(back->getViewGroupModelId(group), back->getActiveModelId());
      EXPECT_EQ(back->getActiveModelEntryId(), db->getActiveModelEntryId());
      // Beside the save time, the header stream differs in the handle seed
      // alone, which counts the added records.
      EXPECT_EQ(back->getHandleSeed(), lastAdded);
      const OdDgByteArray grownHeader = withoutSaveTime(back->headerData());
      const OdDgByteArray readHeader = withoutSaveTime(header);
      ASSERT_EQ(grownHeader.size(), readHeader.size());
      std::vector<std::size_t> changed;
      for (std::size_t i = 0; i < readHeader.size(); ++i)
        if (grownHeader[i] != readHeader[i])
          changed.push_back(i);
      // Keeps front() and back() below from being asked of an empty vector, and shows that the
      // seed in the header did change.
      ASSERT_FALSE(changed.empty());
      // The changed bytes must fit into one 8-byte field. Changes at offsets 40 to 47 give a
      // difference of 7 and pass; a further one at 48 would give 8 and fail.
      EXPECT_LT(changed.back() - changed.front(), 8u);
    }
    std::remove(out.c_str());
    ++n;
  }
  EXPECT_EQ(n, 65);
  EXPECT_EQ(grouped, (std::vector<std::string>{"Barrier.cel", "CellFromLibrary.cel"}));
}

TEST_F(DgnFiles, PartialLoadRestoresGraphicElementsOnFirstOpen)
{
  const std::string path = v8Folder() + "/mspython/REFERENCE.dgn";
  OdDgDatabasePtr full = services->createDatabase();
  full->readFile(OdString(path));
  OdDgDatabasePtr partial = services->createDatabase();
  partial->readFile(OdString(path), true);
  // After a partial load the database keeps its file controller, while after a full load it has
  // none.
  ASSERT_NE(partial->fileController(), nullptr);
  EXPECT_EQ(full->fileController(), nullptr);
  const auto& ids = partial->modelAt(0)->graphicElementIds();
  ASSERT_FALSE(ids.empty());
  // This has to be asked before any call that opens the element: openObject loads it, as the next
  // lines show, and the snapshot at the end opens the rest.
  EXPECT_FALSE(ids.front().isLoaded());
  OdDgElementPtr e = ids.front().openObject();
  ASSERT_TRUE(e.get());
  EXPECT_TRUE(ids.front().isLoaded());
  EXPECT_EQ(snapshot(full.get()), snapshot(partial.get()));
}

// ---------------------------------------------------------------------------

class DgnFixtureFiles : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

TEST_F(DgnFixtureFiles, ZipBombAndOverlongRecordAreReportedOthersLoad)
{
  // $1 inflates to 70 MB of zeros; $2 holds one good record and one that
  // claims more bytes than its chunk; $3 is fine.
  std::vector<OdUInt8> bomb(16, 0);
  putU32(bomb, 0, 1);
  std::vector<OdUInt8> zeros(70u << 20, 0);
  auto packed = zlibPack(zeros);
  bomb.insert(bomb.end(), packed.begin(), packed.end());
  // The record is built well formed with a size of 200, and the word at offset 8 is then
  // overwritten with 5000. Its neighbour 0x20, which precedes it in the same chunk, must still
  // load.
  auto bad = record(4, 0x1000, 200, 0x21);
  putU32(bad, 8, 5000);
  const std::string path = tempPath("malformed.dgn");
  writeV8(path, {{"$1", bomb},
                 {"$2", stream(chunkData({record(3, 0x1000, 120, 0x20), bad}, 2), 16)},
                 {"$3", stream(chunkData({record(17, 0x1000, 150, 0x30)}, 1), 16)}});
  for (bool pool : {false, true})
  {
    // The services are shared by both passes, so without this the second pass could find the
    // warnings of the first and succeed without giving any.
    services->clearWarnings();
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(pool ? 1 : 0);
    db->readFile(OdString(path));
    ASSERT_EQ(db->numModels(), 1u);
    // The two are 0x20 from the chunk with the bad record and 0x30 from the chunk after it: damage
    // in one place must not stop what comes later.
    EXPECT_EQ(db->modelAt(0)->graphicElementIds().size(), 2u);
    EXPECT_FALSE(db->getElementId(0x20).isNull());
    EXPECT_FALSE(db->getElementId(0x30).isNull());
    EXPECT_TRUE(db->getElementId(0x21).isNull());
    // The warnings are joined into one text so that the search does not depend on which of them
    // came first.
    std::string all;
    for (const OdString& w : services->warnings())
      all += std::string(OdAnsiString(w).c_str()) + "\n";
    EXPECT_NE(all.find("$1 inflates beyond the size limit"), std::string::npos) << all;
    EXPECT_NE(all.find("$2: 1 element records run past the chunk"), std::string::npos) << all;
  }
  std::remove(path.c_str());
}

TEST_F(DgnFixtureFiles, ChunksLoadInNameOrderWhateverTheirHeaders)
{
  auto chunk = [](OdUInt64 id) {
    auto d = chunkData({record(3, 0x1000, 120, id)}, 1, 1);   // flag bit 0 on every chunk
    putU32(d, 8, 0xDEADBEEF);                                  // junk chunk number
    return stream(d, 16);
  };
  const std::string path = tempPath("order.dgn");
  // Written in the order 10, 9, 2. Sorting the names as text would put $10 first, so the expected
  // order 0x20, 0x90, 0x100 comes out only if the number in the name is compared as a number.
  writeV8(path, {{"$10", chunk(0x100)}, {"$9", chunk(0x90)}, {"$2", chunk(0x20)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  const auto& ids = db->modelAt(0)->graphicElementIds();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0].getHandle(), 0x20u);
  EXPECT_EQ(ids[1].getHandle(), 0x90u);
  EXPECT_EQ(ids[2].getHandle(), 0x100u);
  std::remove(path.c_str());
}

TEST_F(DgnFixtureFiles, ProtectedFilesAreRefusedAsStorageOrStream)
{
  const std::string path = tempPath("protected.dgn");
  for (int asStream = 0; asStream < 2; ++asStream)
  {
    // One pass puts the marking name in as a storage, the other as a stream; nullptr leaves the
    // other kind out.
    writeV8(path, {}, asStream ? nullptr : "Dgn~ULC", asStream ? "Dgn~ULC" : nullptr);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
      ADD_FAILURE() << "loaded";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eSecErrorEncryptingData);
    }
    // A refused read must leave the database empty, with neither a controller nor a model.
    EXPECT_EQ(db->fileController(), nullptr);
    EXPECT_EQ(db->numModels(), 0u);
  }
  std::remove(path.c_str());
}

namespace
{
// A V7 design: a design file header followed by zero words.
std::vector<OdUInt8> minimalV7()
{
  std::vector<OdUInt8> v7(2048, 0);
  // The last two bytes are the little-endian length 0x02FE, that is 766 words after the first four
  // bytes. The header thus takes 4 + 2 * 766 = 1536 bytes, and the remaining 512 of the 2048 are
  // the zero words after it.
  v7[0] = 0x08; v7[1] = 0x09; v7[2] = 0xFE; v7[3] = 0x02;
  return v7;
}

OdSmartPtr<OdMemoryStream> streamOf(const std::vector<OdUInt8>& bytes)
{
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  stream->putBytes(bytes.data(), bytes.size());
  // Writing leaves the position at the end, so the stream is set back for the reader to start at
  // its first byte.
  stream->rewind();
  return stream;
}
} // namespace

TEST_F(DgnFixtureFiles, AV7FileTakesItsMaterialFileBesideIt)
{
  const std::string dgn = tempPath("v7mat.dgn"), mat = tempPath("v7mat.mat"), pal = tempPath("v7woods.pal");
  const std::vector<OdUInt8> v7 = minimalV7();
  // Each of these streams is a temporary that closes at the end of its statement, so the three
  // files are complete on disk before readFile looks for them.
  std::ofstream(dgn, std::ios::binary).write(reinterpret_cast<const char*>(v7.data()), v7.size());
  // The palette is named without its folder, so the read has to look for it beside the design. The
  // material file shares the base name of the design and is not named in the call at all.
  std::ofstream(mat, std::ios::binary) << "MV_AS--0\r\npalette " << pal.substr(pal.rfind('/') + 1) << "\r\n";
  std::ofstream(pal, std::ios::binary) << "material Oak\r\n";
  OdDgDatabasePtr db = services->createDatabase();
  ASSERT_NO_THROW(db->readFile(OdString(dgn)));
  EXPECT_EQ(db->getFileVersion(), 7u);
  const OdDgMaterialAssignments& m = db->materialAssignments();
  ASSERT_EQ(m.paletteMaterials.size(), 1u);
  EXPECT_EQ(m.paletteMaterials[0].first, OdString("Oak"));
  for (const std::string& f : {dgn, mat, pal})
    std::remove(f.c_str());
}

TEST_F(DgnFixtureFiles, AStreamReadTakesTheHostLoadOptionAndEndsSingleThreaded)
{
  const std::string path = tempPath("mtstream.dgn");
  writeV8(path, {});
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration. The bytes are held in memory, so the file can go before the streams are read.
  const std::vector<OdUInt8> v8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  for (const auto& bytes : {v8, minimalV7()})
    for (bool threaded : {true, false})
    {
      SCOPED_TRACE(std::string(bytes.size() == 2048 ? "V7" : "V8") + (threaded ? " threaded" : ""));
      // The host option and the mode of the database are set to opposite values, and the mode must
      // be 0 after the read in both cases.
      services->setOption(OdDgHostAppServices::kMtLoading, threaded);
      OdDgDatabasePtr db = services->createDatabase();
      // A mode set on the database is not what decides a stream read.
      db->setMultithreadingMode(threaded ? 0 : 1);
      ASSERT_NO_THROW(db->readFile(streamOf(bytes).get()));
      EXPECT_EQ(db->getMultithreadingMode(), 0);
      EXPECT_FALSE(db->multiThreadedLoad());
      EXPECT_FALSE(db->isLoading());
    }
  services->setOption(OdDgHostAppServices::kMtLoading, false);
}

TEST_F(DgnFixtureFiles, AFileWithoutNonModelStorageLoadsWithAWarning)
{
  const std::string path = tempPath("nonm.dgn");
  // With an empty list writeV8 puts in no graphic chunks, yet the file still yields its one model.
  // What is tested is that the lack of non-model storage warns and does not throw.
  writeV8(path, {});
  services->clearWarnings();
  OdDgDatabasePtr db = services->createDatabase();
  ASSERT_NO_THROW(db->readFile(OdString(path)));
  std::remove(path.c_str());
  bool warned = false;
  for (const OdString& w : services->warnings())
    warned = warned || str(w).find("no non-model storage") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_EQ(db->numModels(), 1u);
}

TEST_F(DgnFixtureFiles, OfTwoTablesOfOneKindTheLaterOneIsTheTable)
{
  const std::string path = tempPath("twotables.dgn");
  OdDgDatabasePtr db = services->createDatabase();
  // Each table carries an X-attribute, so that the save writes both.
  OdDgRawXAttributeSet set;
  set.add(odDgExtendedTypeXAttribute(1));
  OdDgElementPtr firstTable = db->getFontTable(kDgOpenForWrite);
  firstTable->setXAttributeSet(set.toBytes());
  const OdDgElementId first = firstTable->elementId();
  OdDgElementPtr second = odDgCreateTable(2);
  second->setXAttributeSet(set.toBytes());
  db->addElement(second.get(), 0);
  // Filed after the first font table, so it comes later in the order of the save. The reload must
  // then take this one as the font table.
  db->addNonModelElement(second->elementId());
  // Read after addElement, when the table has its place and handle in the database.
  const OdUInt64 secondHandle = second->elementId().getHandle();
  ASSERT_NE(first.getHandle(), secondHandle);
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  ASSERT_NO_THROW(back->readFile(OdString(path)));
  std::remove(path.c_str());
  EXPECT_EQ(back->getFontTableId().getHandle(), secondHandle);
  EXPECT_EQ(back->getFontTable()->elementId().getHandle(), secondHandle);
}

TEST_F(DgnFixtureFiles, NonCompoundFilesTakeTheV7Road)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> bytes;
    OdResult code;       // eOk: the file loads as a V7 file
    const char* text;
  };
  // A design file header followed by zero words: elements of type 0, read
  // as raw records, up to the end.
  std::vector<OdUInt8> v7(2048, 0);
  v7[0] = 0x08; v7[1] = 0x09; v7[2] = 0xFE; v7[3] = 0x02;
  // The V7 reader passes a deleted first element over and looks at a type-9
  // first element on any level: the router lets those files through too.
  std::vector<OdUInt8> deletedFirst = {0x08, 0x83, 0x01, 0x00, 0x00, 0x00};
  // The deleted element announces one word, so it takes 4 + 2 = 6 bytes and the complete V7 design
  // follows at offset 6.
  deletedFirst.insert(deletedFirst.end(), v7.begin(), v7.end());
  std::vector<OdUInt8> otherLevel = v7;
  otherLevel[0] = 0x01;
  std::vector<OdUInt8> deletedThenLine = {0x08, 0x83, 0x01, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x00};
  std::vector<Case> cases = {
    {"V7 header", v7, eOk, ""},
    {"deleted first element", deletedFirst, eOk, ""},
    // A header off level 8 passes the reader's first look; the reader then
    // refuses it with its own cause.
    {"header on level 1", otherLevel, eInvalidInput, "design file header"},
    {"deleted element, then a line", deletedThenLine, eUnknownFileType, "not a DGN file"},
    {"only deleted elements", {0x08, 0x83, 0x00, 0x00, 0x08, 0x83, 0xFF, 0x7F}, eUnknownFileType, "not a DGN file"},
    // The header announces 766 words and holds none: the file has no
    // design file header, which a V7 read refuses with its cause.
    {"V7 header cut short", {0x08, 0x09, 0xFE, 0x02}, eInvalidInput, "design file header"},
    {"empty file", {}, eUnknownFileType, "not a DGN file"},
    {"ten bytes", std::vector<OdUInt8>(10, 0xD0), eUnknownFileType, "not a DGN file"},
    {"text", std::vector<OdUInt8>(600, 'a'), eUnknownFileType, "not a DGN file"},
  };
  const std::string path = tempPath("notv8.dgn");
  for (const Case& c : cases)
  {
    // Opening for output empties the file first, so a short case holds nothing of the longer one
    // before it; the temporary closes before the read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    for (bool asStream : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (asStream ? " (stream)" : " (path)"));
      OdDgDatabasePtr db = services->createDatabase();
      try
      {
        if (asStream)
        {
          OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
          // The "empty file" case has no bytes, and data() of an empty vector may be null, so
          // nothing is put and the stream keeps length 0.
          if (!c.bytes.empty())
            stream->putBytes(c.bytes.data(), c.bytes.size());
          stream->rewind();
          db->readFile(stream.get());
        }
        else
          db->readFile(OdString(path));
        // Reached when the read returned without throwing, which is right for the eOk cases alone.
        // An eOk case that throws fails in the handler, where the error's code is compared with
        // eOk.
        EXPECT_EQ(c.code, eOk) << "loaded";
        EXPECT_EQ(db->getFileVersion(), 7u);
      }
      catch (const OdError& e)
      {
        EXPECT_EQ(e.code(), c.code);
        const std::string text = std::string(OdAnsiString(e.description()).c_str());
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
      }
      // Checked after both outcomes: a read that throws must also leave the loading state.
      EXPECT_FALSE(db->isLoading());
    }
  }
  std::remove(path.c_str());
  OdDgDatabasePtr db = services->createDatabase();
  // A path that does not exist has its own exception type and is not reported as an unknown file
  // type.
  EXPECT_THROW(db->readFile(OdString(tempPath("does-not-exist.dgn"))), OdError_FileNotFound);
  // The real V7 files of the test data (2D and 3D) are read, by path and
  // as streams, into V7 databases.
  std::vector<std::string> v7paths;
  const std::string v7root = std::string(VT_TESTDATA) + "/dgn/v7";
  // The files lie one folder deeper, so each entry is opened as a folder in turn; an entry that is
  // no folder fails to open and is passed over.
  if (DIR* top = opendir(v7root.c_str()))
  {
    while (dirent* sub = readdir(top))
      if (sub->d_name[0] != '.')
        if (DIR* d = opendir((v7root + "/" + sub->d_name).c_str()))
        {
          while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
              v7paths.push_back(v7root + "/" + sub->d_name + "/" + e->d_name);
          closedir(d);
        }
    closedir(top);
  }
  const int v7files = static_cast<int>(v7paths.size());
  for (const std::string& p : v7paths)
  {
    SCOPED_TRACE(p);
    OdDgDatabasePtr fromPath = services->createDatabase();
    ASSERT_NO_THROW(fromPath->readFile(OdString(p)));
    EXPECT_EQ(fromPath->getFileVersion(), 7u);
    EXPECT_EQ(std::string(OdAnsiString(fromPath->getFilename()).c_str()), p);
    EXPECT_GE(fromPath->numModels(), 1u);
    EXPECT_FALSE(fromPath->isLoading());
    std::ifstream in(p, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    stream->putBytes(bytes.data(), bytes.size());
    stream->rewind();
    OdDgDatabasePtr fromStream = services->createDatabase();
    ASSERT_NO_THROW(fromStream->readFile(stream.get()));
    EXPECT_EQ(fromStream->getFileVersion(), 7u);
    EXPECT_EQ(fromStream->numModels(), fromPath->numModels());
  }
  // Either the V7 data is absent, which is accepted, or it must be complete with 19 files; a
  // partial set fails.
  EXPECT_TRUE(v7files == 0 || v7files == 19) << v7files;
}

TEST_F(DgnFiles, ModelsAreNamedAndNumberedFromTheirStorage)
{
  struct Case
  {
    const char* file;
    std::vector<std::pair<OdUInt32, std::string>> models;
  } cases[] = {
    {"/mspython/Barrier.cel", {{0, "Default"}, {1, "Barrier01"}, {2, "Barrier"}}},
    {"/tika/testDGN8.dgn", {{0, "Default Sheet"}}},
  };
  for (const Case& c : cases)
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(v8Folder() + c.file));
    std::vector<std::pair<OdUInt32, std::string>> got;
    // Walks the models by index, so the comparison covers their order too, together with the entry
    // number and the name.
    for (OdUInt32 i = 0; i < db->numModels(); ++i)
      got.emplace_back(db->modelAt(i)->getEntryId(), str(db->modelAt(i)->getName()));
    EXPECT_EQ(got, c.models) << c.file;
  }
}

TEST_F(DgnFiles, TablesAreReachedWithTheirEntries)
{
  for (bool pool : {false, true})
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(pool ? 1 : 0);
    db->readFile(OdString(v8Folder() + "/tika/testDGN8.dgn"));
    ASSERT_FALSE(db->getDesignFileHeaderId().isNull());
    EXPECT_EQ(db->getDesignFileHeaderId().getHandle(), 0x71u);
    OdDgElementPtr levels = db->getLevelTableId().openObject();
    ASSERT_TRUE(levels.get());
    EXPECT_STREQ(str(levels->isA()->name()).c_str(), "OdDgLevelTable");
    ASSERT_EQ(levels->childIds().size(), 1u);
    OdDgElementPtr level = levels->childIds()[0].openObject();
    EXPECT_STREQ(str(level->isA()->name()).c_str(), "OdDgLevelTableRecord");
    EXPECT_EQ(level->ownerId(), levels->elementId());
    OdDgElementPtr filters = db->getLevelFilterTableId().openObject();
    ASSERT_TRUE(filters.get());
    // Entries of a table are restored as entries of that table.
    EXPECT_STREQ(str(filters->childIds()[0].openObject()->isA()->name()).c_str(), "OdDgLevelFilterTableRecord");
    EXPECT_TRUE(db->getColorTableId().isNull());
  }
}

namespace
{
// Returns what the script prints as name=value lines. If the pipe does not open the map is empty,
// which the caller asserts against.
std::map<std::string, std::string> pythonSummary(const std::string& path)
{
  std::map<std::string, std::string> out;
  const std::string cmd = "/usr/bin/python3 '" + std::string(VT_SOURCE_DIR) + "/tests/dgn_load/summary_info.py' '" +
                          path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p)
    return out;
  char line[4096];
  while (std::fgets(line, sizeof(line), p))
  {
    std::string l(line);
    if (!l.empty() && l.back() == '\n')
      l.pop_back();
    // Splits at the first equals sign, so a value may hold more of them: "title=a=b" gives the
    // value "a=b". A line without the sign is dropped.
    const std::size_t eq = l.find('=');
    if (eq != std::string::npos)
      out[l.substr(0, eq)] = l.substr(eq + 1);
  }
  pclose(p);
  return out;
}
} // namespace

TEST_F(DgnFiles, SummaryInformationMatchesAnIndependentReading)
{
  ASSERT_TRUE(pythonReady());
  int withThumbnail = 0;
  for (const std::string& path : v8Files())
  {
    if (isProtectedName(path))
      continue;
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    auto expected = pythonSummary(path);
    ASSERT_FALSE(expected.empty());
    // What the file does not hold keeps the value of a new database.
    const OdDgSummaryInformation defaults;
    // emplace adds a default where the script reported nothing and leaves a reported value as it
    // is.
    expected.emplace("application", str(defaults.getApplicationName()));
    expected.emplace("revision", str(defaults.getRevisionNumber()));
    expected.emplace("company", str(OdDgDocumentSummaryInformation().getCompany()));
    const OdDgSummaryInformation& si = db->summaryInfo();
    // The times are compared in whole seconds: a file time counts units of 100 ns, and 10,000,000
    // of them make one second.
    std::map<std::string, std::string> got = {
      {"title", str(si.getTitle())},
      {"author", str(si.getAuthor())},
      {"lastSavedBy", str(si.getLastSavedBy())},
      {"revision", str(si.getRevisionNumber())},
      {"application", str(si.getApplicationName())},
      {"created", std::to_string(si.getCreatedTime().fileTime() / 10000000u)},
      {"thumbnail", std::to_string(si.getThumbnailBitmap().size())},
      {"company", str(db->documentSummaryInfo().getCompany())},
    };
    if (!expected.count("created"))
      got.erase("created");                            // the moment the database was made
    EXPECT_EQ(got, expected);
    withThumbnail += !si.getThumbnailBitmap().empty();
  }
  // Sizes of 0 on both sides would also compare equal, so at least one file must have a thumbnail
  // for that comparison to mean anything.
  EXPECT_GT(withThumbnail, 0);
}

TEST(DgPropertySet, DamagedStreamsAreRefusedWithoutReadingPastThem)
{
  // A minimal set: one section with a code page and a title.
  std::vector<OdUInt8> s(48, 0);
  putU16(s, 0, 0xFFFE);
  putU32(s, 24, 1);                                  // one section
  const OdUInt8 summaryId[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  std::copy(summaryId, summaryId + 16, s.begin() + 28);   // the summary section's identifier
  putU32(s, 44, 48);                                 // at 48
  // Eight bytes of size and count, then two entries of eight bytes each, make 24, so the first
  // property starts at 24. It takes 8 bytes, and the second starts at 32. Offsets count from the
  // start of the section.
  std::vector<OdUInt8> section(8 + 16, 0);
  putU32(section, 4, 2);
  putU32(section, 8, 1);
  putU32(section, 12, 24);
  putU32(section, 16, 2);
  putU32(section, 20, 32);
  section.insert(section.end(), {2, 0, 0, 0, 0xB0, 0x04, 0, 0});        // code page 1200
  // A wide string of 3 units including its terminator: 4 bytes of type, 4 of length, 6 of text and
  // 2 of padding, 16 in all. The section is thus 24 + 8 + 16 = 48 bytes.
  section.insert(section.end(), {31, 0, 0, 0, 3, 0, 0, 0, 'H', 0, 'i', 0, 0, 0, 0, 0});
  // The size is filled in last, when the properties have been appended.
  putU32(section, 0, static_cast<OdUInt32>(section.size()));
  s.insert(s.end(), section.begin(), section.end());
  OdDgSummaryInformation si;
  ASSERT_TRUE(si.readStream(s));
  EXPECT_EQ(str(si.getTitle()), "Hi");
  // Each cut of the stream, and a string length far past its end, is refused.
  for (std::size_t cut = 0; cut < s.size(); cut += 7)
    EXPECT_FALSE(si.readStream(OdDgByteArray(s.begin(), s.begin() + cut))) << cut;
  auto longer = s;
  // The section starts at 48, the title at 32 within it, and its length follows the 4-byte type:
  // 48 + 32 + 4 = 84.
  putU32(longer, 48 + 32 + 4, 0x7FFFFFFF);
  EXPECT_FALSE(si.readStream(longer));
  EXPECT_EQ(str(si.getTitle()), "Hi");                // a refused stream changes nothing
}

// Texts in each section's code page: type-30 strings of a code page 1200
// section are 16-bit units (read whole, not cut at their first zero byte),
// of a 1252 section Windows-1252 bytes; user-defined properties by name.
TEST(DgPropertySet, TextsFollowTheirSectionsCodePage)
{
  auto int16 = [](OdInt64 v) {
    OdPropertyValue p;
    p.kind = OdPropertyValue::kInt16;
    p.type = 2;
    p.integer = v;
    return p;
  };
  auto narrow = [](const std::string& bytes) {
    OdPropertyValue p;
    p.kind = OdPropertyValue::kNarrowString;
    p.type = 30;
    p.narrow = bytes;
    return p;
  };
  // The text in code page 1200 is built with an explicit length of 9, since a constructor without
  // it would stop at the zero after the A. The bytes are four 16-bit units and one odd byte, which
  // must not add a character to "Auth".
  const struct
  {
    OdInt64 codePage;
    std::string stored;
    std::wstring expected;
  } cases[] = {
    {1200, std::string("A\0u\0t\0h\0\0", 9), L"Auth"},
    {1252, std::string("Caf\xE9"), L"Caf\u00E9"},
    {65001, std::string("Caf\xC3\xA9"), L"Caf\u00E9"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.codePage);
    std::vector<OdUInt8> bytes;
    odWriteSummaryInformation({{1, int16(c.codePage)}, {4, narrow(c.stored)}}, {}, bytes);
    OdDgSummaryInformation si;
    ASSERT_TRUE(si.readStream(bytes));
    EXPECT_EQ(OdString(c.expected), si.getAuthor());

    OdDocumentSummary doc;
    // The same stored bytes go in as the company of the first section and as a named property of
    // the second. Both sections carry a code page, as each text is read by that of its own
    // section.
    doc.first = {{1, int16(c.codePage)}, {15, narrow(c.stored)}};
    doc.second = {{1, int16(c.codePage)}};
    doc.named = {{L"Sheet", 7, narrow(c.stored)}};
    std::vector<OdUInt8> docBytes;
    odWriteDocumentSummaryInformation(doc, docBytes);
    OdDgDocumentSummaryInformation dsi;
    ASSERT_TRUE(dsi.readStream(docBytes));
    EXPECT_EQ(OdString(c.expected), dsi.getCompany());
    EXPECT_EQ(OdString(c.expected), dsi.userDefinedText(OdString(L"Sheet")));
    ASSERT_EQ(1u, dsi.userDefinedProperties().size());
    // The identifier 7 given when writing must come back, not a number assigned by position.
    EXPECT_EQ(7u, dsi.userDefinedProperties()[0].id);
  }
}

TEST_F(DgnFixtureFiles, DeeplyNestedElementsLoadAndSaveWithoutRecursion)
{
  // Each record is a complex element owning all the records after it.
  const OdUInt32 depth = 100000;
  std::vector<std::vector<OdUInt8>> records;
  records.reserve(depth);
  for (OdUInt32 i = 0; i < depth; ++i)
  {
    auto r = record(12, 0x2000, 40, 0x1000 + i);
    // The word at offset 36 tells how many records follow as components. The first record gets
    // 99,999 and the last gets 0, so each one reaches to the end of the chunk.
    putU32(r, 36, depth - 1 - i);
    records.push_back(r);
  }
  const std::string path = tempPath("deep.dgn");
  writeV8(path, {{"$1", stream(chunkData(records, depth), 16)}});
  for (int mode : {0, 1})
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(mode);
    db->readFile(OdString(path));
    ASSERT_EQ(db->modelAt(0)->graphicElementIds().size(), 1u);
    // The last record but one owns just the last, so it has exactly one child. This checks the
    // innermost end of the chain, whereas the line before checks its top.
    EXPECT_EQ(db->getElementId(0x1000 + depth - 2).openObject()->childIds().size(), 1u);
    const std::string out = tempPath("deep-saved.dgn");
    db->writeFile(OdString(out));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out));
    // The file had no design file header: the read made one, and the save
    // wrote it with the view group it made for the active model (the
    // group, its views and their level masks).
    OdUInt64 madeBySave = 0;
    // Walks the view groups and their descendants with a list of its own in place of recursion.
    std::vector<OdDgElementId> pending = back->collection(kDgViewGroups);
    while (!pending.empty())
    {
      const OdDgElementId id = pending.back();
      pending.pop_back();
      // Adds 1 for an element whose handle the saved database does not know, which is what the
      // save made for the file. This needs db to be still alive beside the reloaded copy.
      madeBySave += db->getElementId(id.getHandle()).isNull();
      OdDgElementPtr e = id.openObject();
      if (e.get())
        pending.insert(pending.end(), e->childIds().begin(), e->childIds().end());
    }
    EXPECT_EQ(madeBySave, 17u);
    EXPECT_EQ(back->getStubCount(), db->getStubCount() + madeBySave);
    std::remove(out.c_str());
  }
  std::remove(path.c_str());
}

TEST_F(DgnFiles, DefaultAndActiveModelsAndHandleSeed)
{
  struct Case
  {
    const char* file;
    OdUInt32 defaultModel;
  } cases[] = {{"/mspython/ExchangeDataBetweenExcelAndItemType.dgn", 0x12}, {"/mspython/Barrier.cel", 0},
               {"/tika/testDGN8.dgn", 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(v8Folder() + c.file));
    OdDgElementPtr def = db->getDefaultModelId().openObject();
    ASSERT_TRUE(def.get());
    EXPECT_EQ(static_cast<OdDgModel*>(def.get())->getEntryId(), c.defaultModel);
    // The active model is one of the file's models, and the handle seed
    // lies at or above every handle the file holds.
    EXPECT_FALSE(db->getActiveModelId().isNull());
    // Models and the elements that the database makes for itself lie above the seed by design, so
    // they are left out of the highest handle that the seed has to cover.
    OdUInt64 highest = 0;
    db->forEachStub([&](OdDgElementStub& s) {
      if (!dynamic_cast<OdDgModel*>(s.object.get()) && !madeByDatabase(db.get(), OdDgElementId(&s)))
        highest = std::max(highest, s.handle);
    });
    EXPECT_GE(db->getHandleSeed(), highest);
    // Models got handles above the seed: no element handle can collide.
    for (const OdDgModelPtr& m : db->models())
      EXPECT_GT(m->elementId().getHandle(), db->getHandleSeed());
    // The default elements are there after the read, each on a handle no
    // record of the file has, and stay out of what is saved.
    for (const OdDgElementId& id :
         {db->getDefaultLightId(), db->getDefaultImageBackgroundId(), db->getDefaultWhiteMaterialId()})
    {
      ASSERT_FALSE(id.isNull());
      EXPECT_GT(id.getHandle(), db->getHandleSeed());
      // The id must also be found through its handle: these elements are registered in the
      // database although the list of non-model elements does not name them.
      EXPECT_EQ(db->getElementId(id.getHandle()), id);
      const auto& nonModel = db->nonModelElementIds();
      EXPECT_EQ(std::find(nonModel.begin(), nonModel.end(), id), nonModel.end());
    }
    EXPECT_TRUE(db->getDefaultLightId().openObject()->isKindOf(OdDgLightDistant::desc()));
    EXPECT_TRUE(db->getDefaultImageBackgroundId().openObject()->isKindOf(OdDgImageBackground::desc()));
    EXPECT_TRUE(db->getDefaultWhiteMaterialId().openObject()->isKindOf(OdDgWhiteMaterial::desc()));
    // A new element comes after all of them.
    OdUInt64 top = 0;
    db->forEachStub([&](OdDgElementStub& s) { top = std::max(top, s.handle); });
    EXPECT_GT(db->getNextHandle(), top);
    // Reading again into the same database gives one set of them again.
    const OdUInt64 before = db->getStubCount();
    db->readFile(OdString(v8Folder() + c.file));
    EXPECT_EQ(db->getStubCount(), before);
    EXPECT_FALSE(db->getDefaultLightId().isNull());
  }
}

TEST_F(DgnFiles, HeaderSettingsAreReadChangedAndSaved)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(v8Folder() + "/tika/testDGN8.dgn"));
  OdDgHeaderSettings settings = db->headerSettings();
  ASSERT_TRUE(settings.isValid());
  // The active level is one of the file's level entries.
  OdDgElementPtr levels = db->getLevelTableId().openObject();
  ASSERT_TRUE(levels.get());
  EXPECT_GT(settings.getActiveLevelEntryId(), 0);
  EXPECT_EQ(settings.getActiveViewGroupHandle(), db->getActiveViewGroupHandle());
  EXPECT_FALSE(db->getElementId(settings.getActiveViewGroupHandle()).isNull());   // a view group of the file
  // The settings object works on the header element of the database, so the changes need no step
  // of their own before the save writes them.
  ASSERT_TRUE(settings.setActiveColor(5));
  ASSERT_TRUE(settings.setLineStyleScale(2.5));
  const std::string out = tempPath("settings.dgn");
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  EXPECT_EQ(back->getActiveColor(), 5u);
  EXPECT_EQ(back->getLineStyleScale(), 2.5);
  EXPECT_EQ(back->headerSettings().getActiveLevelEntryId(), settings.getActiveLevelEntryId());
  std::remove(out.c_str());
  // Without a header element nothing is read or set.
  OdDgHeaderSettings none(nullptr);
  EXPECT_FALSE(none.isValid());
  EXPECT_EQ(none.getActiveColor(), 0);
  EXPECT_FALSE(none.setActiveColor(1));
}

TEST_F(DgnFiles, NonModelElementsAreFiledIntoTheirCollections)
{
  ASSERT_TRUE(pythonReady());
  for (const std::string& path : v8Files())
  {
    if (isProtectedName(path))
      continue;
    SCOPED_TRACE(path);
    std::map<std::pair<int, unsigned>, int> top;
    const std::string cmd = "/usr/bin/python3 '" + std::string(VT_SOURCE_DIR) +
                            "/tests/dgn_load/nonmodel_top_level.py' '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int type = 0, n = 0;
    unsigned word = 0;
    // Lines with the same type and word are added up here, unlike in pythonCount, so the script
    // may print a key more than once.
    while (std::fscanf(p, "%d %u %d", &type, &word, &n) == 3)
      top[{type, word}] += n;
    pclose(p);
    int viewGroups = 0, views = 0, cells = 0, tagSets = 0, dictionaries = 0;
    for (const auto& kv : top)
    {
      const int t = kv.first.first;
      const unsigned w = kv.first.second;
      viewGroups += t == 97 ? kv.second : 0;
      views += t == 98 ? kv.second : 0;
      cells += t == 34 ? kv.second : 0;
      // A tag set is a type 39 record whose word is 0 or from 235 to 238: 236 counts, 234 does
      // not.
      tagSets += (t == 39 && (w == 0 || (w >= 235 && w <= 238))) ? kv.second : 0;
      dictionaries += (t == 96 && w == 9) ? kv.second : 0;
    }
    // The collections have to be filled by a partial load as well, with the same sizes as after a
    // full one.
    for (bool partial : {false, true})
    {
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path), partial);
      EXPECT_EQ(static_cast<int>(db->collection(kDgViewGroups).size()), viewGroups);
      EXPECT_EQ(static_cast<int>(db->collection(kDgNamedViews).size()), views);
      EXPECT_EQ(static_cast<int>(db->collection(kDgSharedCellDefinitions).size()), cells);
      EXPECT_EQ(static_cast<int>(db->collection(kDgTagDefinitionSets).size()), tagSets);
      EXPECT_EQ(static_cast<int>(db->collection(kDgDictionaries).size()), dictionaries);
    }
  }
}

TEST_F(DgnFiles, LargeFilesUseThePool)
{
  const std::string path = v8Folder() + "/mspython/GlassColor.dgn";
  OdDgDatabasePtr db = services->createDatabase();
  db->setMultithreadingMode(1);
  // The file is opened and loaded through the controller directly, because the test asks the
  // controller itself about the pool and about damaged chunks. The mode is set on the database
  // before that, since the load is what uses it.
  OdDgFilePtr file = OdDgFile::open(OdString(path), false, true, false);
  ASSERT_FALSE(file.isNull());
  OdDgn8FileControllerPtr controller = OdDgn8FileController::create(db.get());
  controller->loadFile(file.get(), false);
  EXPECT_TRUE(controller->usedThreadPool());
  EXPECT_EQ(controller->damagedChunks(), 0u);
  EXPECT_GT(db->getStubCount(), 14000u);
}

TEST_F(DgnFiles, PartiallyLoadedDatabasesSaveUnloadedElementsFromTheirRecords)
{
  for (const char* f : {"/mspython/REFERENCE.dgn", "/mspython/Complex Element Sample dataset.dgn",
                        "/mspython/exampleCells.cel"})
  {
    SCOPED_TRACE(f);
    OdDgDatabasePtr full = services->createDatabase();
    full->readFile(OdString(v8Folder() + f));
    OdDgDatabasePtr partial = services->createDatabase();
    partial->readFile(OdString(v8Folder() + f), true);
    OdUInt64 unloadedBefore = 0;
    // Reads the flag on the stub and does not open the element, so counting leaves the pending
    // elements as they are.
    partial->forEachStub([&](OdDgElementStub& s) { unloadedBefore += s.hasFlag(OdDgStubFlags::kRestorePending); });
    ASSERT_GT(unloadedBefore, 0u);
    const std::string out = tempPath("partial-saved.dgn");
    partial->writeFile(OdString(out));
    OdUInt64 unloadedAfter = 0;
    partial->forEachStub([&](OdDgElementStub& s) { unloadedAfter += s.hasFlag(OdDgStubFlags::kRestorePending); });
    EXPECT_EQ(unloadedAfter, unloadedBefore);          // saving loaded nothing
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out));
    // Compared with a full load of the same file, not with the partial database: a snapshot of
    // that one would open its elements and no longer show what the save did with pending ones.
    EXPECT_EQ(snapshot(back.get()), without(snapshot(full.get()), unsavedTables(full.get())));
    std::remove(out.c_str());
  }
}

namespace
{
// A memory stream whose writes fail, as a full disk's do.
class RefusingStream : public OdStreamBuf
{
public:
  // Reading, seeking and length are passed on to this stream, so the object behaves as a usable
  // empty stream until something is written to it.
  OdSmartPtr<OdMemoryStream> inner = OdMemoryStream::create();
  bool isEof() override { return inner->isEof(); }
  OdUInt64 tell() override { return inner->tell(); }
  OdUInt64 length() override { return inner->length(); }
  OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override { return inner->seek(offset, from); }
  OdUInt8 getByte() override { return inner->getByte(); }
  void getBytes(void* buffer, OdUInt64 n) override { inner->getBytes(buffer, n); }
  // Both ways of writing throw, so the save meets the error whichever it uses first.
  void putByte(OdUInt8) override { throw OdError(eFileAccessErr); }
  void putBytes(const void*, OdUInt64) override { throw OdError(eFileAccessErr); }
};
} // namespace

// A database written into a stream reads back from it as from a file; a
// stream that refuses the write makes the save fail.
TEST_F(DgnFiles, SaveIntoAStreamAndReadBack)
{
  const std::string path = v8Folder() + "/tika/testDGN8.dgn";
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path));
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  // The header of a compound file alone is 512 bytes, so a greater length means that contents were
  // written too.
  ASSERT_GT(stream->length(), 512u);
  OdDgDatabasePtr back = services->createDatabase();
  // The stream is handed over just as the save left it, without a rewind in between.
  back->readFile(stream.get());
  const std::set<OdUInt64> unsaved = unsavedTables(db.get());
  EXPECT_EQ(without(db.get(), libraryCount(db.get()), unsaved), libraryCount(back.get()));
  EXPECT_EQ(without(snapshot(db.get()), unsaved), snapshot(back.get()));
  EXPECT_EQ(withoutSaveTime(db->headerData()), withoutSaveTime(back->headerData()));
  // The save writes its own time, so the copy's time stamp may be later than that of the database
  // but not earlier.
  EXPECT_GE(back->getHeaderTimeStamp(), db->getHeaderTimeStamp());

  OdSmartPtr<RefusingStream> refusing(new OdRxObjectImpl<RefusingStream>(), kOdRxAttach);
  EXPECT_THROW(db->writeFile(refusing.get()), OdError);
  // The cast picks the overload that takes a stream. A null stream must be refused with an error,
  // as a failing one is.
  EXPECT_THROW(db->writeFile(static_cast<OdStreamBuf*>(nullptr)), OdError);
}
