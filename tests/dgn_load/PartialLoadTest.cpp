/*
 * Builds small DGN files from hand-made byte records and checks that a partial read postpones what
 * may wait, and that a waiting element can still be looked up, asked for its range and opened. The
 * tests of names and deferral work on raw bytes alone; the others write a temporary V8 file, read
 * it with the partial flag set and inspect the ids. While an element waits, its stub holds a
 * resolver that leads to the record's chunk and offset, and opening the id puts the loaded element
 * in its place. The threaded tests collect totals in atomics and compare them after joining.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

#include "database/DgDatabase.h"
#include "record/DgXAttributes.h"
#include "storage/DgDeferredLoading.h"
#include "storage/DgElementIterator.h"
#include "module/DgModule.h"
#include "storage/Dgn8FileController.h"
#include "text/DgTextTableClasses.h"
#include "DgnFixtures.h"
#include "OdError.h"

using namespace dgtest;

namespace
{
// Parses the key at the start of the raw record, so a test hands the functions the same pair of
// key and bytes for a record that no file holds.
OdDgRecordKey keyOf(const std::vector<OdUInt8>& r)
{
  OdDgRecordKey k;
  k.read(r.data(), r.size(), 0);
  return k;
}

// Passes null for the X-attributes, so the answer rests on the key and the record bytes alone.
bool mayDefer(const std::vector<OdUInt8>& r)
{
  return mayDeferLoading(keyOf(r), r.data(), r.size(), nullptr);
}

// The signature follows the optional blocks that the flags announce: 72 bytes for 0x1000, then 4
// each for 0x2000 and 0x4000. Without flags it sits at 36; with 0x7000 at 36 + 72 + 4 + 4 = 116,
// still inside the 160 bytes.
std::vector<OdUInt8> appData(OdUInt16 signature, OdUInt16 flags = 0)
{
  // The handle comes from the signature, and tests that look the element up repeat the formula:
  // 0x571A gives 0x303 and 0x1234 gives 0x305. Two signatures with the same remainder by 7 would
  // collide in one file.
  auto r = record(66, flags, 160, 0x300 + signature % 7, 20);
  const std::size_t at = 36 + ((flags & 0x1000) ? 72 : 0) + ((flags & 0x2000) ? 4 : 0) + ((flags & 0x4000) ? 4 : 0);
  putU16(r, at, signature);
  return r;
}
} // namespace

// Type alone does not settle the answer: type 95 goes either way by its subtype, the last argument
// of record, and type 66 by its signature. The flagged application cases fail if the signature is
// looked for at a fixed offset, because the optional blocks push it back.
TEST(DgDeferredLoading, WhichRecordsMayWait)
{
  // The kinds give their record types what a partial read asks of them.
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> r;
    bool defer;
  } cases[] = {
    {"colour table", record(5, 0, 60, 1, 1), false},
    {"design file header", record(9, 0, 60, 2, 0), false},
    {"table", record(96, 0x2000, 60, 3, 5), false},
    {"view group", record(97, 0x2000, 60, 4, 0), false},
    {"level entry", record(95, 0, 60, 5, 1), false},
    {"dictionary entry", record(95, 0, 60, 6, 9), false},
    {"dimension style entry", record(95, 0, 60, 7, 5), true},
    {"print style record", appData(0x571A), false},
    {"other application", appData(0x1234), true},
    {"application after its display block", appData(0x571A, 0x1000), false},
    {"application with four extra bytes", appData(0x5842, 0x4000), false},
    {"complex application after its child count", appData(0x56E6, 0x2000), false},
    {"complex application with all three before it", appData(0x583B, 0x7000), false},
    {"other complex application", appData(0x583C, 0x7000), true},
    {"line", record(3, 0x1000, 120, 8), true},
    {"type 107 without X-attributes", record(107, 0, 60, 9), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mayDefer(c.r), c.defer) << c.what;
}

// Reads entry numbers and names straight from record bytes, with no element created. One set of
// output variables serves the successive calls, so a check after a call concerns the latest record
// only.
TEST(DgDeferredLoading, EntryNumbersAndNames)
{
  OdDgModuleScope module;
  // A line style entry: number at record offset 96, a 128-character name at 100.
  auto ls = record(95, 0, 400, 0x10, 7);
  // The record's 400 bytes leave room for the whole name field, which ends at 100 + 2 * 128 = 356.
  putU32(ls, 96, 42);
  const char* name = "DASHED";
  for (int i = 0; name[i]; ++i)
    putU16(ls, 100 + 2 * i, static_cast<OdUInt16>(name[i]));
  OdString text;
  OdUInt32 number = 0;
  bool defer = true;
  readUnloadedEntryName(keyOf(ls), ls.data(), ls.size(), nullptr, text, number, defer);
  EXPECT_EQ(number, 42u);
  EXPECT_EQ(str(text), "DASHED");
  // A name in the second linkage, after one of another id.
  auto cell = record(34, 0, 60, 0x11);
  // Linkages are appended, so this one begins at 60, the old end of the record, and its id lies
  // two bytes further on, at 62. The walk has to step over it by its length to reach "Door".
  addStringLinkage(cell, 7, "not this");
  putU16(cell, 62, 0x1234);                           // the first linkage gets another id
  addStringLinkage(cell, 1, "Door");
  EXPECT_EQ(str(readNameFromStringLinkage(keyOf(cell).header, cell.data(), cell.size())), "Door");
  readUnloadedEntryName(keyOf(cell), cell.data(), cell.size(), nullptr, text, number, defer);
  EXPECT_EQ(str(text), "Door");
  EXPECT_TRUE(defer);
  // A tag set without a name must be loaded at once.
  auto tags = record(39, 0, 60, 0x12, 0);
  readUnloadedEntryName(keyOf(tags), tags.data(), tags.size(), nullptr, text, number, defer);
  EXPECT_FALSE(defer);
  // A linkage claiming more than the record: the walk ends there.
  auto broken = record(34, 0, 60, 0x13);
  addStringLinkage(broken, 1, "x");
  // Overwrites the first word of the linkage at 60, which carries its length. The expected name is
  // still "x": the text that does lie within the record is read even though the claimed length
  // runs past the end.
  putU16(broken, 60, 0x10FF);
  EXPECT_EQ(str(readNameFromStringLinkage(keyOf(broken).header, broken.data(), broken.size())), "x");
  // Records too short for where their names sit give an empty name.
  auto shortView = record(98, 0x2000, 60, 0x14);
  // The tag set call above left this false, so it is set back before the variable is used again.
  defer = true;
  readUnloadedEntryName(keyOf(shortView), shortView.data(), shortView.size(), nullptr, text, number, defer);
  EXPECT_TRUE(text.isEmpty());
}

// The name taken from the raw bytes and the name of the loaded element must agree for each way of
// storing it. If they differed, an entry indexed while waiting would no longer be found under that
// name after loading.
TEST(DgDeferredLoading, ATextStyleIsIndexedUnderTheNameItHasOnceLoaded)
{
  OdDgModuleScope module;
  // The stored forms differ in marker and ending: one-byte characters closed by a zero, two-byte
  // characters after FF FE, and one-byte characters after FF FE 01 00. The last two have no
  // closing zero, so only the stored length ends them.
  const struct
  {
    const char* what;
    std::vector<OdUInt8> stored;
    const char* name;
  } cases[] = {
    {"narrow", {'S', 't', 'd', 0}, "Std"},
    {"wide", {0xFF, 0xFE, 'W', 0, 'i', 0, 'd', 0, 'e', 0}, "Wide"},
    {"marked narrow", {0xFF, 0xFE, 1, 0, 'N', 'a', 'r'}, "Nar"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto style = record(95, 0, 300, 0x16, 3);
    putU32(style, 36, 12);
    // The length counts bytes, not characters, and includes the marker and any closing zero: 4, 10
    // and 7 for the three cases.
    putU16(style, 236, static_cast<OdUInt16>(c.stored.size()));
    std::copy(c.stored.begin(), c.stored.end(), style.begin() + 238);
    OdString text;
    OdUInt32 number = 0;
    bool defer = true;
    readUnloadedEntryName(keyOf(style), style.data(), style.size(), nullptr, text, number, defer);
    EXPECT_EQ(number, 12u);
    EXPECT_EQ(str(text), c.name);
    // The same record loaded: the same name.
    OdDgElementPtr e;
    OdDgElementHeader header;
    createElementFromBytes(e, style, nullptr, header, true);
    OdDgTextStyleTableRecordPtr loaded = OdDgTextStyleTableRecord::cast(e.get());
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(str(loaded->getName()), c.name);
  }
}

// Follows one file through a partial read: what is loaded straight away, what the resolver of a
// waiting view already knows, and how opening an id, or a child id taken from its table, loads the
// element.
TEST(DgPartialLoad, RecordsThatMayWaitStayUnloadedUntilOpened)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  auto view = record(98, 0x2000, 320, 0x40);
  // Offset 272: the 36-byte start, the 4-byte child count that flag 0x2000 adds, then 232 bytes
  // into the view's own data. The resolver is later expected to report this 3 as its entry number.
  putU32(view, 36 + 4 + 232, 3);
  addStringLinkage(view, 1, "Front");
  auto table = record(96, 0x2000, 64, 0x20, 1);
  // The count makes the next two records children of the table. They are then reached through its
  // child ids and are not listed among the non-model elements.
  putU32(table, 36, 2);                                   // its two entries follow
  const std::string path = tempPath("partial.dgn");
  // The first list of streams holds the model's elements and the last one the non-model elements.
  // The number given to chunkData is the count of records in the chunk, children included, here 6.
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x50)}, 1), 16)}}, nullptr, nullptr,
          {{"$1", stream(chunkData({table, record(95, 0, 60, 0x21, 1),
                                    record(95, 0, 60, 0x22, 5), appData(0x571A), appData(0x1234), view},
                                   6),
                         16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  EXPECT_TRUE(db->getElementId(0x20).isLoaded());        // table
  EXPECT_TRUE(db->getElementId(0x21).isLoaded());        // level entry
  EXPECT_FALSE(db->getElementId(0x22).isLoaded());       // dimension style entry
  // The database's default elements are there without loading anything.
  EXPECT_FALSE(db->getDefaultLightId().isNull());
  EXPECT_FALSE(db->getDefaultWhiteMaterialId().isNull());
  // Handles 0x303 and 0x305 by the formula in appData. Both are type 66 records, and only the one
  // whose signature forbids waiting has been loaded.
  EXPECT_TRUE(db->getElementId(0x300 + 0x571A % 7).isLoaded());
  EXPECT_FALSE(db->getElementId(0x300 + 0x1234 % 7).isLoaded());
  OdDgElementId viewId = db->getElementId(0x40);
  ASSERT_FALSE(viewId.isLoaded());
  // Until the element is loaded, the object slot of its stub holds the resolver. This raw pointer
  // is used only before the view is opened below, since opening replaces what the slot holds.
  auto* resolver = dynamic_cast<OdDgElementResolver*>(viewId.stub()->object.get());
  ASSERT_NE(resolver, nullptr);
  EXPECT_EQ(resolver->entryNumber, 3u);
  EXPECT_EQ(str(resolver->entryName), "Front");
  EXPECT_FALSE(db->getElementId(0x50).isLoaded());       // a model's line
  OdDgElementPtr v = viewId.openObject();
  ASSERT_TRUE(v.get());
  EXPECT_STREQ(str(v->isA()->name()).c_str(), "OdDgView");
  EXPECT_TRUE(viewId.isLoaded());
  // The table, two applications and the view, behind the design file
  // header the read made for a file without one.
  EXPECT_EQ(db->nonModelElementIds().size(), 5u);
  EXPECT_EQ(db->nonModelElementIds().front(), db->getDesignFileHeaderId());
  OdDgElementPtr levels = db->getElementId(0x20).openObject();
  ASSERT_EQ(levels->childIds().size(), 2u);
  // Opening through the table's child id loads the entry behind handle 0x22, which the next check
  // sees through the database.
  EXPECT_EQ(levels->childIds()[1].openObject()->getElementSubType(), 5);
  EXPECT_TRUE(db->getElementId(0x22).isLoaded());
  std::remove(path.c_str());
}

// Checks the way from a waiting id to its bytes: the resolver gives a chunk number and an offset,
// the kept file turns the number into a chunk, and the chunk knows the record's size. It is tried
// for a non-model view and for a line in a model.
TEST(DgPartialLoad, UnloadedElementsFindTheirChunkThroughTheKeptFile)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  auto view = record(98, 0x2000, 320, 0x40);
  putU32(view, 36 + 4 + 232, 3);
  auto line = record(3, 0x1000, 120, 0x50);
  // The range is six 64-bit values from offset 60: the low corner, then the size along each axis.
  // Low 10, 20, 30 with size 5 gives the high corner 15, 25, 35 expected below.
  for (int i = 0; i < 3; ++i)
    putU64(line, 60 + 8 * i, static_cast<OdUInt64>(10 * (i + 1)));
  for (int i = 3; i < 6; ++i)
    putU64(line, 60 + 8 * i, 5);
  const std::string path = tempPath("partial_kept.dgn");
  writeV8(path, {{"$1", stream(chunkData({line}, 1), 16)}}, nullptr, nullptr,
          {{"$1", stream(chunkData({view}, 1), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  const OdDgn8FileController* controller = db->fileController();
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(controller->keptFile(), nullptr);
  for (OdUInt64 handle : {OdUInt64(0x40), OdUInt64(0x50)})
  {
    SCOPED_TRACE(handle);
    const OdDgElementId id = db->getElementId(handle);
    ASSERT_FALSE(id.isLoaded());
    auto* resolver = dynamic_cast<OdDgElementResolver*>(id.stub()->object.get());
    ASSERT_NE(resolver, nullptr);
    // The record is named by its chunk's number in the file's chunk table,
    // not by a chunk of its own.
    EXPECT_EQ(resolver->chunk(), nullptr);
    // Zero does not count as a chunk number here, so it must be ruled out before the lookup by
    // index.
    ASSERT_NE(resolver->chunkIndex, 0u);
    OdDgBaseChunk* chunk = controller->keptFile()->chunkByIndex(resolver->chunkIndex);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->kind(), OdDgBaseChunk::kElement);
    EXPECT_EQ(odDgResolverChunk(*resolver, db.get()), chunk);
    // The size read at the offset tells the two records apart, 320 bytes for the view and 120 for
    // the line, which shows that the offset points at the right record and not merely into the
    // right chunk.
    EXPECT_EQ(static_cast<OdDgElementChunk*>(chunk)->recordSizeAt(resolver->recordOffset()), handle == 0x40 ? 320u : 120u);
  }
  // Found that way, the line answers its range without loading and loads
  // when opened; so does the view.
  OdGeExtents3d ext;
  ASSERT_EQ(odDgGetUnloadedElementExtents(db->getElementId(0x50), ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(10, 20, 30));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(15, 25, 35));
  OdDgElementPtr v = db->getElementId(0x40).openObject();
  ASSERT_TRUE(v.get());
  EXPECT_STREQ(str(v->isA()->name()).c_str(), "OdDgView");
  OdDgElementPtr l = db->getElementId(0x50).openObject();
  ASSERT_TRUE(l.get());
  EXPECT_TRUE(db->getElementId(0x50).isLoaded());
  // Loaded as stored: neither new nor changed.
  for (const OdDgElementPtr& e : {v, l})
  {
    EXPECT_FALSE(e->isNewElement());
    EXPECT_FALSE(e->isModified());
  }
  std::remove(path.c_str());
}

// A range is given only for a waiting element whose record has a usable one. Four records cover
// the outcomes: a good range, an inverted one, a type that is refused, and a record without the
// 0x1000 flag.
TEST(DgPartialLoad, ExtentsOfUnloadedElementsComeFromTheirRecords)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // The array holds the low corner and then the sizes, so {-10, 20, 0, 30, 5, 0} spans x from -10
  // to 20 and y from 20 to 25. In 0x71 the x size of -1 puts the high side below the low one.
  auto ranged = [](OdUInt64 id, OdInt16 type, OdUInt16 flags, std::array<OdInt64, 6> v) {
    auto r = record(type, flags, 120, id);
    // The cast to unsigned keeps the bit pattern, so negative coordinates and sizes reach the
    // record unchanged.
    for (int i = 0; i < 6; ++i)
      putU64(r, 60 + 8 * i, static_cast<OdUInt64>(v[i]));
    return r;
  };
  const std::string path = tempPath("extents.dgn");
  writeV8(path, {{"$1", stream(chunkData({ranged(0x70, 3, 0x1000, {-10, 20, 0, 30, 5, 0}),
                                          ranged(0x71, 3, 0x1000, {0, 0, 0, -1, 5, 0}),
                                          ranged(0x72, 90, 0x1000, {0, 0, 0, 1, 1, 1}),
                                          ranged(0x73, 3, 0, {0, 0, 0, 1, 1, 1})},
                                         4),
                               16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  OdGeExtents3d ext;
  ASSERT_EQ(odDgGetUnloadedElementExtents(db->getElementId(0x70), ext), eOk);
  EXPECT_EQ(ext.minPoint(), OdGePoint3d(-10, 20, 0));
  EXPECT_EQ(ext.maxPoint(), OdGePoint3d(20, 25, 0));
  EXPECT_FALSE(db->getElementId(0x70).isLoaded());       // asking did not load it
  EXPECT_EQ(odDgGetUnloadedElementExtents(db->getElementId(0x71), ext), eInvalidExtents);   // inverted
  EXPECT_EQ(odDgGetUnloadedElementExtents(db->getElementId(0x72), ext), eInvalidExtents);   // type 90
  EXPECT_EQ(odDgGetUnloadedElementExtents(db->getElementId(0x73), ext), eInvalidExtents);   // not graphic
  EXPECT_EQ(odDgGetUnloadedElementExtents(OdDgElementId(), ext), eInvalidExtents);
  // Asked through the file's controller: the same box, and for what gives
  // none the empty box and false.
  const struct
  {
    OdUInt64 handle;
    bool computed;
  } throughController[] = {{0x70, true}, {0x71, false}, {0x72, false}, {0x73, false}, {0, false}};
  for (const auto& c : throughController)
  {
    SCOPED_TRACE(c.handle);
    // The empty box has its minimum at 1e20 and its maximum at -1e20, so minimum above maximum
    // marks it as holding nothing.
    OdGeExtents3d box;
    ASSERT_EQ(odDgResolveElementByController(c.handle ? db->getElementId(c.handle) : OdDgElementId(), box), c.computed);
    EXPECT_EQ(box.minPoint(), c.computed ? OdGePoint3d(-10, 20, 0) : OdGePoint3d(1e20, 1e20, 1e20));
    EXPECT_EQ(box.maxPoint(), c.computed ? OdGePoint3d(20, 25, 0) : OdGePoint3d(-1e20, -1e20, -1e20));
  }
  // The type can be asked for even where the range is refused, as it is for type 90.
  EXPECT_EQ(odDgWaitingRecordType(db->getElementId(0x72)), 90);
  EXPECT_FALSE(db->getElementId(0x70).isLoaded());
  // The returned pointer is dropped at once, yet the element stays loaded. From then on the record
  // no longer answers: the range is refused and the waiting type is -1.
  db->getElementId(0x70).openObject();
  EXPECT_EQ(odDgGetUnloadedElementExtents(db->getElementId(0x70), ext), eInvalidExtents);   // loaded now
  EXPECT_EQ(odDgWaitingRecordType(db->getElementId(0x70)), -1);
  std::remove(path.c_str());
}

// In mode 2 an opening that loads an element marks its stub as held and adds it to the database's
// count; in mode 0 nothing is held. Going back to mode 0 empties the count and clears the flag.
TEST(DgPartialLoad, MultiThreadedAccessKeepsWhatAReadOpenLoaded)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("partial_held.dgn");
  writeV8(path, {{"$1", stream(chunkData({record(3, 0x1000, 120, 0x50), record(3, 0x1000, 120, 0x51)}, 2), 16)}});
  for (int mode : {0, 2})
  {
    SCOPED_TRACE(mode);
    // A new database for each mode, because the first opening must be the one that loads the
    // element.
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path), true);
    db->setMultithreadingMode(mode);
    const OdDgElementId first = db->getElementId(0x50);
    ASSERT_FALSE(first.isLoaded());
    ASSERT_TRUE(first.openObject().get());
    // A second opening of a loaded element holds nothing more.
    ASSERT_TRUE(first.openObject().get());
    EXPECT_EQ(first.stub()->hasFlag(OdDgStubFlags::kHeld), mode == 2);
    EXPECT_EQ(db->numHeldStubs(), mode == 2 ? 1u : 0u);
    // The neighbouring line was never opened, so it must not be held merely for sharing the chunk.
    EXPECT_FALSE(db->getElementId(0x51).stub()->hasFlag(OdDgStubFlags::kHeld));
    db->setMultithreadingMode(0);
    EXPECT_EQ(db->numHeldStubs(), 0u);
    EXPECT_FALSE(first.stub()->hasFlag(OdDgStubFlags::kHeld));
  }
  std::remove(path.c_str());
}

// Four threads open the same 40 lines, 160 openings in total, but the count of held stubs must end
// at 40. Two threads racing to load one element must not both enter it.
TEST(DgPartialLoad, ThreadsOpeningTheSameElementsHoldEachOnce)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::string path = tempPath("partial_held_threads.dgn");
  std::vector<std::vector<OdUInt8>> lines;
  for (OdUInt64 h = 0x50; h < 0x50 + 40; ++h)
    lines.push_back(record(3, 0x1000, 120, h));
  writeV8(path, {{"$1", stream(chunkData(lines, static_cast<OdUInt32>(lines.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  db->setMultithreadingMode(2);
  // The ids are collected before the threads start, so the threads share a vector that no longer
  // changes.
  std::vector<OdDgElementId> ids;
  for (OdUInt64 h = 0x50; h < 0x50 + 40; ++h)
    ids.push_back(db->getElementId(h));
  std::vector<std::thread> threads;
  std::atomic<int> opened{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&ids, &opened, t] {
      // Each thread starts elsewhere, so that the threads meet on elements.
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[(i + 10 * t) % ids.size()].openObject().get())
          ++opened;
    });
  for (std::thread& th : threads)
    th.join();
  EXPECT_EQ(opened.load(), 4 * 40);
  EXPECT_EQ(db->numHeldStubs(), 40u);
  for (const OdDgElementId& id : ids)
    EXPECT_TRUE(id.stub()->hasFlag(OdDgStubFlags::kHeld));
  db->setMultithreadingMode(0);
  EXPECT_EQ(db->numHeldStubs(), 0u);
  std::remove(path.c_str());
}

// Several threads walk a model while some of its records cannot be restored. A failed element must
// open as null for each of them, must not break the iteration or the owner of its neighbours, and
// must be dropped from the lists and reported once.
TEST(DgPartialLoad, ThreadsOpeningElementsWhoseRecordsFailLeaveTheListsWhole)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Lines and complex chains of three lines; every fourth top-level record
  // and the middle component of each chain will not read.
  std::vector<std::vector<OdUInt8>> records;
  std::vector<OdUInt64> failing;
  std::size_t goodTop = 0, goodChildren = 0;
  OdUInt64 h = 0x100;
  // Of 120 top-level records 12 are chains, at i = 5, 15 and so on. The chain test comes first, so
  // i = 15 is a chain and not a failing line. That leaves 24 failing lines, goodTop = 96 and
  // goodChildren = 24.
  for (int i = 0; i < 120; ++i, ++h)
  {
    if (i % 10 == 5)
    {
      // Flags 0x3000 announce the 72-byte display block and the child count, so the count lies at
      // 36 + 72 = 108.
      auto chain = record(12, 0x3000, 120, h);
      putU32(chain, 108, 3);
      records.push_back(chain);
      for (int c = 0; c < 3; ++c)
        records.push_back(record(3, 0x1000, 120, ++h));
      // After the loop h is the last component, so h - 1 is the middle one. For the chain 0x105
      // the components are 0x106 to 0x108 and 0x107 fails. The outer loop's own step then moves on
      // to an unused handle.
      failing.push_back(h - 1);
      goodChildren += 2;
      ++goodTop;
      continue;
    }
    records.push_back(record(3, 0x1000, 120, h));
    if (i % 4 == 3)
      failing.push_back(h);
    else
      ++goodTop;
  }
  const std::string path = tempPath("partial_failing_threads.dgn");
  writeV8(path, {{"$1", stream(chunkData(records, static_cast<OdUInt32>(records.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  // Damaged after the partial read passed them: the records now claim to
  // run past their chunk, so restoring them fails.
  for (OdUInt64 bad : failing)
  {
    const OdDgElementId id = db->getElementId(bad);
    ASSERT_FALSE(id.isLoaded());
    auto* resolver = dynamic_cast<OdDgElementMTResolver*>(id.stub()->object.get());
    ASSERT_NE(resolver, nullptr);
    const OdUInt32 words = 0x7FFFFFFF;
    // The chunk found through the resolver is the one a later restore reads, so writing to it
    // damages the record without touching the file. This has to happen while the element still
    // waits.
    OdDgElementChunk* chunk = odDgResolverChunk(*resolver, db.get());
    ASSERT_NE(chunk, nullptr);
    ASSERT_EQ(chunk->write(resolver->recordOffset() + 8, &words, 4), eOk);
  }
  db->setMultithreadingMode(2);
  ASSERT_EQ(db->models().size(), 1u);
  const OdDgModel* model = db->models()[0].get();
  // The failing lines are still listed at this point because nobody has tried to open them. Chain
  // components are not counted here; they belong to their chain.
  ASSERT_EQ(model->graphicElementIds().size(), 120u);
  const int kThreads = 4;
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  std::atomic<std::size_t> tops{0}, children{0}, wrongOwner{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      // Threads wait here until all four have started, so that their walks overlap and do not run
      // one after another.
      while (ready.load() < kThreads)
        std::this_thread::yield();
      // Half the threads walk backwards, so that they meet on elements.
      const bool forward = t % 2 == 0;
      for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(forward); !it->done(); it->step(forward))
      {
        OdDgElementPtr e = it->item().openObject();
        // A record that could not be restored gives null, and the walk must carry on to the next
        // item.
        if (e.isNull())
          continue;
        ++tops;
        // Checked on each opening, also when another thread did the loading: an element must not
        // be handed out before its owner is set.
        if (e->ownerId() != model->elementId())
          ++wrongOwner;
        for (const OdDgElementId& child : e->childIds())
          if (OdDgElementPtr c = child.openObject())
          {
            ++children;
            if (c->ownerId() != e->elementId())
              ++wrongOwner;
          }
      }
    });
  for (std::thread& th : threads)
    th.join();
  // Each thread must see each readable element: 4 * 96 = 384 top-level ones and 4 * 24 = 96
  // components.
  EXPECT_EQ(tops.load(), kThreads * goodTop);
  EXPECT_EQ(children.load(), kThreads * goodChildren);
  EXPECT_EQ(wrongOwner.load(), 0u);
  // Once the threads are done, the lists hold only what could be read, and
  // each unreadable record was told of once.
  db->setMultithreadingMode(0);
  EXPECT_EQ(model->graphicElementIds().size(), goodTop);
  for (const OdDgElementId& id : model->graphicElementIds())
  {
    ASSERT_FALSE(id.isErased());
    OdDgElementPtr e = id.openObject();
    ASSERT_TRUE(e.get());
    for (const OdDgElementId& child : e->childIds())
      EXPECT_FALSE(child.isErased());
  }
  const std::vector<OdString> warnings = services->warnings();
  // All four threads run into the same bad records, yet each may add only one warning. The handle
  // is printed in upper-case hexadecimal without a prefix, so 0x103 appears as <103>.
  for (OdUInt64 bad : failing)
  {
    char text[64];
    std::snprintf(text, sizeof text, "Dgn element <%llX> could not be read", static_cast<unsigned long long>(bad));
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(), [&](const OdString& w) { return str(w) == text; }), 1)
      << text;
    EXPECT_TRUE(db->getElementId(bad).isErased());
  }
  std::remove(path.c_str());
}

// Two threads open elements while two others ask for ranges, over the same 60 ids from different
// starting points. A range query may find an element waiting or loaded, but nothing in between.
TEST(DgPartialLoad, AskingForTheRangeOfElementsOthersAreOpeningIsSafe)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::vector<std::vector<OdUInt8>> lines;
  for (OdUInt64 h = 0x50; h < 0x50 + 60; ++h)
  {
    auto r = record(3, 0x1000, 120, h);
    // Using the handle as the low x makes each range unique, so an answer taken from another
    // element's record would show.
    putU64(r, 60, h);                                       // low x
    putU64(r, 84, 10);                                      // width
    lines.push_back(r);
  }
  const std::string path = tempPath("partial_extents_threads.dgn");
  writeV8(path, {{"$1", stream(chunkData(lines, static_cast<OdUInt32>(lines.size())), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path), true);
  db->setMultithreadingMode(2);
  std::vector<OdDgElementId> ids;
  for (OdUInt64 h = 0x50; h < 0x50 + 60; ++h)
    ids.push_back(db->getElementId(h));
  std::atomic<int> ready{0}, opened{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < 4)
        std::this_thread::yield();
      for (std::size_t i = 0; i < ids.size(); ++i)
      {
        const OdDgElementId& id = ids[(i + 15 * t) % ids.size()];
        if (t % 2 == 0)
        {
          if (id.openObject().get())
            ++opened;
          continue;
        }
        // Asked while another thread may be restoring the element: the
        // record's range while it waits, nothing once it is loaded.
        OdGeExtents3d ext;
        const OdResult r = odDgGetUnloadedElementExtents(id, ext);
        // A successful answer must carry this element's own box, for handle 0x50 x from 80 to 90.
        // A refusal is accepted only with eInvalidExtents and only if the element is loaded by
        // then; a refusal for one still waiting counts as wrong.
        if (r == eOk ? ext.minPoint().x != static_cast<double>(id.getHandle()) || ext.maxPoint().x != ext.minPoint().x + 10
                     : r != eInvalidExtents || !id.isLoaded())
          ++wrong;
      }
    });
  for (std::thread& th : threads)
    th.join();
  // Only the two even-numbered threads open elements, and each of them must succeed for all 60.
  EXPECT_EQ(opened.load(), 2 * 60);
  EXPECT_EQ(wrong.load(), 0);
  std::remove(path.c_str());
}

namespace
{
// A library name X-attribute (0x56D2003D): format 1, the byte count of the
// text, then the text in UTF-16 with its terminating zero.
OdDgXAttributeEntry libraryName(OdUInt32 id, const std::string& name)
{
  OdDgXAttributeEntry e;
  e.handlerId = 0x56D2003D;
  e.xAttributeId = id;
  e.data.assign(8, 0);
  putU32(e.data, 0, 1);
  // The count includes the terminating zero: "First" gives 2 * (5 + 1) = 12 bytes, after 8 bytes
  // of format and count.
  putU32(e.data, 4, static_cast<OdUInt32>(2 * (name.size() + 1)));
  for (char c : name)
    e.data.insert(e.data.end(), {static_cast<OdUInt8>(c), 0});
  e.data.insert(e.data.end(), {0, 0});
  return e;
}

// Takes the record by value, so the linkage is added to a copy and the call can stand inside a
// table of cases.
std::vector<OdUInt8> named(std::vector<OdUInt8> r, const char* name)
{
  addStringLinkage(r, 1, name);
  return r;
}

// With no entries this still yields a set that has an owner, which differs from having no set at
// all.
OdDgByteArray xattrSet(OdUInt64 owner, const std::vector<OdDgXAttributeEntry>& entries)
{
  OdDgRawXAttributeSet set;
  set.setOwnerHandle(owner);
  for (const OdDgXAttributeEntry& e : entries)
    set.append(e);
  return set.toBytes();
}
} // namespace

// A tag set is found, while unloaded, by the name its item library name
// X-attributes give (the last of them, without the custom item type
// prefix), else by its string linkage; with neither it is read at once.
TEST(DgDeferredLoading, TagSetNamesComeFromTheLibraryNameXAttributes)
{
  OdDgModuleScope module;
  // The calls below get a plain pointer to the chunk, so this smart pointer has to outlive the
  // loop.
  OdSmartPtr<OdDgXAttributeChunk> chunk = OdDgXAttributeChunk::create(OdString("$1"));
  chunk->addSet(xattrSet(0x81, {libraryName(1, "DgnCustomItemTypes_Doors")}));
  chunk->addSet(xattrSet(0x82, {libraryName(1, "First"), libraryName(2, "Second")}));
  chunk->addSet(xattrSet(0x83, {libraryName(1, "DgnCustomItemTypes_")}));
  chunk->addSet(xattrSet(0x84, {}));
  chunk->addSet(xattrSet(0x85, {libraryName(1, "Hidden")}));
  // An empty name does not by itself force loading: subtype 0x41 has none and may wait, while the
  // nameless subtype 0 may not. The prefix is taken off only when something follows it, so the
  // bare prefix stays as the name.
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> r;
    const char* name;
    bool defer;
  } cases[] = {
    {"custom item types", named(record(39, 0, 60, 0x81, 0), "Linkage"), "Doors", true},
    {"the last of several", record(39, 0, 60, 0x82, 0), "Second", true},
    {"the prefix alone is a name", record(39, 0, 60, 0x83, 0), "DgnCustomItemTypes_", true},
    {"an empty set leaves the linkage", named(record(39, 0, 60, 0x84, 0), "Linkage"), "Linkage", true},
    {"subtype 0x40 reads it too", record(39, 0, 60, 0x85, 0x40), "Hidden", true},
    {"other subtypes have no name", record(39, 0, 60, 0x85, 0x41), "", true},
    {"nameless", record(39, 0, 60, 0x86, 0), "", false},
  };
  for (Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdString name;
    OdUInt32 number = 0;
    // Starts as true for each case, so a false afterwards is the function's own answer.
    bool defer = true;
    readUnloadedEntryName(keyOf(c.r), c.r.data(), c.r.size(), chunk.get(), name, number, defer);
    EXPECT_EQ(str(name), c.name);
    EXPECT_EQ(defer, c.defer);
  }
}

// The unloaded reference attachments of a partial read are keyed by their
// own handles and the overrides they hold by the path of handles they store;
// the keys serve the load only and are gone once the non-model elements are in.
TEST(DgPartialLoad, UnloadedReferencesAreKeyedByTheirPathsDuringTheLoadOnly)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // The attachment claims the two records right after it. The fourth record falls outside that
  // count and therefore has no parent.
  auto attachment = record(100, 0x2000, 120, 0x20);
  putU32(attachment, 36, 2);                              // its two overrides follow
  auto over = record(108, 0, 120, 0x30);
  // Stored handles start at offset 44, eight bytes each. The key joins the parent's handle and
  // these in decimal: 0x20, 0x31 and 0x42 give 32_49_66, and the unused space behind them adds
  // nothing.
  putU64(over, 44, 0x31);
  putU64(over, 52, 0x42);
  auto full = record(108, 0, 44 + 8 * 22, 0x33);
  for (int i = 0; i < 22; ++i)                            // only 20 handles are read
    putU64(full, 44 + 8 * i, 0x100 + i);
  auto loose = record(108, 0, 120, 0x34);                 // no parent: its own handle
  putU64(loose, 44, 0x77);
  const std::string path = tempPath("partial_reference_keys.dgn");
  writeV8(path, {{"$1", stream(chunkData({attachment, over, full, loose}, 4), 16)}});
  OdDgDatabasePtr db = services->createDatabase();
  EXPECT_FALSE(db->hasHandlePaths());
  // The expected key is the parent's 32 followed by 256 to 275; the last two stored handles, 276
  // and 277, must be missing.
  std::string twenty = "32";
  for (int i = 0; i < 20; ++i)
    twenty += "_" + std::to_string(0x100 + i);
  EXPECT_EQ(str(odDgReferencePathKey(false, attachment.data(), attachment.size(), 0, 0x20)), "32");
  EXPECT_EQ(str(odDgReferencePathKey(true, over.data(), over.size(), 0x20, 0x30)), "32_49_66");
  EXPECT_EQ(str(odDgReferencePathKey(true, full.data(), full.size(), 0x20, 0x33)), twenty);
  EXPECT_EQ(str(odDgReferencePathKey(true, loose.data(), loose.size(), 0, 0x34)), "52");
  db->readFile(OdString(path), true);
  EXPECT_FALSE(db->hasHandlePaths());
  // The attachment itself is still waiting, as the next check shows, so its key is gone because
  // the load has ended and not because the element was loaded.
  EXPECT_TRUE(db->findHandlePathElement(OdString("32")).isNull());
  EXPECT_FALSE(db->getElementId(0x20).isLoaded());
  EXPECT_FALSE(db->getElementId(0x30).isLoaded());
  // A full read leaves them loaded and enters nothing.
  OdDgDatabasePtr whole = services->createDatabase();
  whole->readFile(OdString(path), false);
  EXPECT_FALSE(whole->hasHandlePaths());
  std::remove(path.c_str());
}
