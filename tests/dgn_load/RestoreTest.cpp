/*
 * Feeds hand-built record bytes to the loader and checks which element class, handle and warning
 * come out. Records go in by three routes: one at a time from a chunk, as a lone byte array
 * through createElementFromBytes(), or inside a whole file that a database reads. Further tests
 * cover the start and end of the module, the file search of the host services, and the way back
 * from elements to record bytes. Class descriptors exist only while the module runs, so a test
 * that needs them keeps it running for its whole length.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "database/DgDatabase.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "storage/Dgn8FileController.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgDictionary.h"
#include "../dgn_testkit/DefaultModelFixture.h"

using namespace dgtest;

namespace
{

// Holds a running module, host services and an empty database for each test. The declaration order
// matters: the services make the database, and destruction runs in reverse, so the module ends
// last.
class DgRestore : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // Restores every record of one chunk in order; the class names.
  std::vector<std::string> restore(const std::vector<std::vector<OdUInt8>>& records)
  {
    OdDgBaseChunkPtr c = OdDgBaseChunk::createFromBytes(
      OdString("$1"), stream(chunkData(records, static_cast<OdUInt32>(records.size())), 16), false);
    OdDgElementChunk* chunk = static_cast<OdDgElementChunk*>(c.get());
    std::vector<std::string> names;
    for (OdUInt32 i = 0; i < chunk->getRecordCount(); ++i)
    {
      const OdUInt32 off = chunk->getRecordOffset(i);
      OdDgElementPtr e = loadElementFromChunk(chunk, off, db.get(), nullptr, chunk->currentTableSubtype());
      OdDgElementHeader h;
      OdByteReader reader(chunk->data() + off, chunk->recordSizeAt(off));
      h.read(reader);
      // Set after the load, so it serves the records that follow: a table record (96) passes on
      // its subtype, an entry (95) leaves it standing, and another type resets it to 0.
      chunk->setCurrentTableSubtype(h.type == 96 ? h.levelOrSubtype : h.type == 95 ? chunk->currentTableSubtype() : 0);
      names.push_back(e.isNull() ? std::string("null") : str(e->isA()->name()));
    }
    return names;
  }
};
} // namespace

TEST_F(DgRestore, RecordsBecomeElementsOfTheirClassOrProxies)
{
  // A type 3 record is a 2D line unless bit 0x0800 is set in the word at byte 44, which makes it
  // 3D.
  auto line3d = record(3, 0x1000, 120, 1);
  putU16(line3d, 44, 0x0800);
  auto dim = record(33, 0x1000, 160, 2);
  // Byte 137 holds the dimension kind; 12 selects the diameter class.
  dim[137] = 12;
  auto raster = record(91, 0, 60, 3);
  putU16(raster, 36, 7);
  auto mesh = record(105, 0x1000, 140, 4);
  putU32(mesh, 112, 257);                           // wider than a byte: its low byte counts
  EXPECT_EQ(restore({record(3, 0x1000, 120, 10), line3d, dim, raster, mesh}),
            (std::vector<std::string>{"OdDgLine2d", "OdDgLine3d", "OdDgDimDiameter",
                                      "OdDgRasterAttachmentComponentGeo", "OdDgMeshFaceLoops"}));
  EXPECT_EQ(restore({record(39, 0, 60, 20, 28), record(39, 0, 60, 21, 235)}),
            (std::vector<std::string>{"OdDgDgnStoreHeader", "OdDgTagDefinitionSet"}));
  // Type 120 falls back to a proxy, and two flag bits choose which: 0x1000 stands for graphics and
  // 0x2000 for complex, so 0x3000 gives the complex graphics proxy and 0 the plain one.
  EXPECT_EQ(restore({record(120, 0x3000, 120, 30), record(120, 0x1000, 120, 31), record(120, 0x2000, 60, 32),
                     record(120, 0, 60, 33)}),
            (std::vector<std::string>{"OdDgComplexProxyGraphicsElement", "OdDgProxyGraphicsElement",
                                      "OdDgComplexProxyElement", "OdDgProxyElement"}));
}

TEST_F(DgRestore, TableEntriesTakeTheSubtypeOfTheirTable)
{
  // An entry's own nonzero word wins over the table's subtype. After a table of subtype 4, the
  // entry with 0 becomes a level filter record, while the one with 1 becomes a level record.
  EXPECT_EQ(restore({record(96, 0, 60, 40, 4), record(95, 0, 60, 41, 0), record(95, 0, 60, 42, 1)}),
            (std::vector<std::string>{"OdDgLevelFilterTable", "OdDgLevelFilterTableRecord", "OdDgLevelTableRecord"}));
  // Any other record in between ends the table's run.
  EXPECT_EQ(restore({record(96, 0, 60, 43, 4), record(3, 0x1000, 120, 44), record(95, 0, 60, 45, 0)}),
            (std::vector<std::string>{"OdDgLevelFilterTable", "OdDgLine2d", "OdDgProxyElement"}));
}

TEST_F(DgRestore, InvalidHeaderIsWarnedAndShortRecordsYieldNothing)
{
  auto noAttr = record(3, 0x1000, 120, 0x1A2B);
  // Clears the attribute offset at byte 12. The element is still made, and the warning names it by
  // class and hexadecimal handle.
  putU32(noAttr, 12, 0);
  restore({noAttr});
  ASSERT_FALSE(services->warnings().empty());
  EXPECT_EQ(str(services->warnings().back()), "Dgn element OdDgLine2d<1A2B> has invalid header data");
  // A dimension record too short to hold its kind byte: no element, a warning.
  EXPECT_EQ(restore({record(33, 0x1000, 100, 0x50)}), (std::vector<std::string>{"null"}));
  // Byte 137 lies beyond the 100 bytes, so loading fails, and the failure must not leave handle
  // 0x50 taken.
  EXPECT_TRUE(db->getElementId(0x50).isNull());
}

TEST_F(DgRestore, HandlesAreKeptOrReplacedByTheNextFreeOne)
{
  // The first record keeps 7. The second finds 7 taken and gets 8, and the record with handle 0
  // gets 9, so none of the three is lost.
  restore({record(3, 0x1000, 120, 7), record(3, 0x1000, 120, 7), record(3, 0x1000, 120, 0)});
  EXPECT_FALSE(db->getElementId(7).isNull());
  EXPECT_FALSE(db->getElementId(8).isNull());
  EXPECT_FALSE(db->getElementId(9).isNull());
  EXPECT_EQ(db->getStubCount(), 3u);
}

TEST_F(DgRestore, ElementFromBytesJoinsTheDatabaseUnderANewHandleUnlessNotResident)
{
  const auto line = record(3, 0x1000, 120, 0x77);
  for (bool notResident : {false, true})
  {
    SCOPED_TRACE(notResident ? "not resident" : "resident");
    OdDgElementPtr e;
    OdDgElementHeader header;
    createElementFromBytes(e, line, db.get(), header, notResident);
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(str(e->isA()->name()), "OdDgLine2d");
    EXPECT_EQ(header.type, 3);
    // The header handed back has its handle cleared, though the bytes hold 0x77.
    EXPECT_EQ(header.elementId, 0u);
    // The handle the bytes were stored under is not taken over.
    EXPECT_TRUE(db->getElementId(0x77).isNull());
    EXPECT_FALSE(e->isModified());
    EXPECT_FALSE(e->isNewElement());
    if (notResident)
    {
      // A non-resident element gets no id, so the checks on its stub below do not apply.
      EXPECT_TRUE(e->elementId().isNull());
      continue;
    }
    const OdDgElementId id = e->elementId();
    ASSERT_FALSE(id.isNull());
    EXPECT_NE(id.getHandle(), 0u);
    EXPECT_NE(id.getHandle(), 0x77u);
    EXPECT_EQ(db->getElementId(id.getHandle()).openObject().get(), e.get());
    EXPECT_TRUE(id.stub()->hasFlag(OdDgStubFlags::kLoaded));
  }
}

TEST_F(DgRestore, ElementFromBytesNeedsTheWholeRecord)
{
  auto truncated = record(3, 0x1000, 120, 5);
  truncated.resize(100);
  // Inputs that fail for different reasons: no bytes, 35 bytes where a header takes 36, a 120-byte
  // record cut to 100, and a whole record of 100 bytes that ends before kind byte 137.
  const struct
  {
    const char* what;
    std::vector<OdUInt8> bytes;
  } cases[] = {
    {"nothing", {}},
    {"less than a header", std::vector<OdUInt8>(35, 0)},
    {"fewer bytes than the record claims", truncated},
    {"a dimension too short for its kind byte", record(33, 0x1000, 100, 6)},
  };
  for (const auto& c : cases)
  {
    // Starts with a real element, so a null pointer afterwards shows that the call cleared it and
    // did not just leave it alone.
    OdDgElementPtr e = OdDgElement::cast(OdDgProxyElement::desc()->create().get());
    OdDgElementHeader header;
    createElementFromBytes(e, c.bytes, db.get(), header, false);
    EXPECT_TRUE(e.isNull()) << c.what;
  }
  EXPECT_EQ(db->getStubCount(), 0u);
}

TEST_F(DgRestore, ElementFromBytesWarnsOfAMissingAttributeOffsetOnlyWithADatabase)
{
  auto noAttr = record(3, 0x1000, 120, 0x1A2B);
  putU32(noAttr, 12, 0);
  OdDgElementPtr e;
  OdDgElementHeader header;
  const std::size_t before = services->warnings().size();
  // With a null database the element is still made, but the services hear nothing of the bad
  // offset.
  createElementFromBytes(e, noAttr, nullptr, header, true);
  ASSERT_FALSE(e.isNull());
  EXPECT_EQ(services->warnings().size(), before);
  createElementFromBytes(e, noAttr, db.get(), header, false);
  ASSERT_FALSE(e.isNull());
  ASSERT_EQ(services->warnings().size(), before + 1);
  // The element is named by the handle it got, not by the stored one.
  char hex[32];
  std::snprintf(hex, sizeof(hex), "%llX", static_cast<unsigned long long>(e->elementId().getHandle()));
  EXPECT_EQ(str(services->warnings().back()), std::string("Dgn element OdDgLine2d<") + hex + "> has invalid header data");
}

TEST_F(DgRestore, ElementFromBytesChoosesItsClassByTheRecordAlone)
{
  auto line3d = record(3, 0x1000, 120, 1);
  putU16(line3d, 44, 0x0800);
  auto filterEntry = record(95, 0, 60, 2, 4);
  const struct
  {
    std::vector<OdUInt8> bytes;
    const char* cls;
  } cases[] = {
    {line3d, "OdDgLine3d"},
    {record(3, 0x1000, 120, 1), "OdDgLine2d"},
    // No table record went before: the entry's own word is its subtype.
    {filterEntry, "OdDgLevelFilterTableRecord"},
    {record(120, 0x3000, 120, 3), "OdDgComplexProxyGraphicsElement"},
  };
  for (const auto& c : cases)
  {
    OdDgElementPtr e;
    OdDgElementHeader header;
    createElementFromBytes(e, c.bytes, nullptr, header, true);
    ASSERT_FALSE(e.isNull()) << c.cls;
    EXPECT_EQ(str(e->isA()->name()), c.cls);
  }
}

TEST(DgModule, StartsAreCountedAndAFailedStartLeavesNothing)
{
  EXPECT_FALSE(odDgIsInitialized());
  {
    OdDgModuleScope a;
    // The second scope only raises the count; the module ends when the last one goes.
    OdDgModuleScope b;
    EXPECT_NE(OdDgLine3d::desc(), nullptr);
    EXPECT_EQ(OdDgElementTypeTable::getInstance()->lookup(3, 1), OdDgLine3d::desc());
  }
  EXPECT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdDgLine3d::desc(), nullptr);
  // A class left registered by someone else makes the start fail half way:
  // everything the start did is taken back.
  OdRxClass* squatter = odrxCreateClass(OdString("OdDgText2d"), OdRxObject::desc(), nullptr, 0, 0, 0, OdString(),
                                        OdString(), nullptr, 0, nullptr, nullptr);
  // The start wants to register OdDgText2d itself and finds the name taken, so it throws.
  EXPECT_THROW(odDgInitialize(), OdError);
  EXPECT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdDgLine3d::desc(), nullptr);
  EXPECT_EQ(OdDgElement::desc(), nullptr);
  EXPECT_EQ(OdDgElementTypeTable::getInstance(), nullptr);
  // With the name free again the next start succeeds, which also shows that the failed one left no
  // count or class behind.
  odrxDeleteClass(squatter);
  OdDgModuleScope again;
  EXPECT_TRUE(odDgIsInitialized());
}

TEST(DgHostAppServices, FindFileStaysInsideItsFolders)
{
  const std::string root = tempPath("find");
  // mkdir makes one level at a time, so the empty name creates the root first and each parent
  // comes before its child. The result is ignored, which lets folders from an earlier run stand.
  for (const char* dir : {"", "/dgn", "/dgn/sub", "/fonts", "/env"})
    ::mkdir((root + dir).c_str(), 0755);
  // The file "plain" exists with and without an extension to show that the exact name is
  // preferred, and secret.txt lies in the root, outside the three searched folders, as the target
  // of the ".." cases.
  for (const char* file : {"/dgn/ref.dgn", "/dgn/plain", "/dgn/plain.dgn", "/dgn/sub/deep.dgn", "/dgn/img.png",
                           "/fonts/font.shx", "/fonts/arial.ttf", "/env/pal.tbl", "/secret.txt"})
    std::ofstream(root + file) << "x";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  services->setFontPaths({OdString(root + "/fonts")});
  ::setenv("ZIV_DG", (":" + root + "/env").c_str(), 1);   // the empty segment must not mean "/"
  // The read below throws but still gives the database its file name, and the cases rely on that
  // to search the dgn folder.
  OdDgDatabasePtr db = services->createDatabase();
  // The database's folder comes from its file name.
  EXPECT_THROW(db->readFile(OdString(root + "/dgn/missing.dgn")), OdError);
  typedef OdDgHostAppServices H;
  // An empty expected string means not found. A name may match with its path or by its last part
  // alone: C:\work\img.png is found as img.png, while C:\old\sub\deep.dgn fails because deep.dgn
  // is not directly in the dgn folder. Reference files and fonts may omit their extension, as in
  // sub\deep.
  struct Case
  {
    const char* name;
    H::FindFileHint hint;
    std::string expected;
  } cases[] = {
    {"ref.dgn", H::kReferenceFile, root + "/dgn/ref.dgn"},
    {"plain", H::kReferenceFile, root + "/dgn/plain"},
    {"C:\\old\\sub\\deep.dgn", H::kReferenceFile, ""},  // "old/sub/deep.dgn" is not inside the folder
    {"sub\\deep", H::kReferenceFile, root + "/dgn/sub/deep.dgn"},
    {"C:\\work\\img.png", H::kImageFile, root + "/dgn/img.png"},
    {"font", H::kSHXFont, root + "/fonts/font.shx"},
    {"font", H::kDefault, ""},                                 // fonts folders only for fonts
    {"C:\\fonts\\arial", H::kTrueTypeFont, root + "/fonts/arial.ttf"},
    {"pal.tbl", H::kDefault, root + "/env/pal.tbl"},
    {"ref.dgn", H::kDefault, root + "/dgn/ref.dgn"},
    {"../secret.txt", H::kReferenceFile, ""},
    {"../secret.txt", H::kDefault, ""},
    {"..", H::kDefault, ""},
    {"a//ref.dgn", H::kReferenceFile, root + "/dgn/ref.dgn"},   // only its bare name is inside
    {"/etc/passwd", H::kDefault, ""},
    {"sub", H::kDefault, ""},                                  // a folder is no file
    {"", H::kDefault, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(str(services->findFile(OdString(c.name), db.get(), c.hint)), c.expected) << c.name;
  // Without a database, files beside the process are not found.
  EXPECT_EQ(str(services->findFile(OdString("ref.dgn"), nullptr, H::kReferenceFile)), "");
  ::unsetenv("ZIV_DG");
}

TEST(DgFileHandles, HandleZeroAndTakenHandlesGetFreshOnesAboveTheFilesOwn)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  // Distinguishable records: a 2D line, or a 3D one.
  auto line = [](OdUInt64 handle, bool threeD) {
    auto r = record(3, 0x1000, 120, handle);
    if (threeD)
      putU16(r, 44, 0x0800);
    return r;
  };
  // The file's own handles have precedence over those given out. With records 5, 5 and 6, the
  // second 5 must not take 6, because the third record owns it; it gets a handle above the file's
  // instead.
  struct Case
  {
    const char* what;
    std::vector<std::vector<OdUInt8>> records;
    std::vector<std::pair<OdUInt64, std::string>> kept;   // handle, class
    std::vector<std::string> renumbered;                  // classes, in record order
  } cases[] = {
    {"handle 0 ahead of the handle the counter would give it",
     {line(0, false), line(1, true)}, {{1, "OdDgLine3d"}}, {"OdDgLine2d"}},
    {"a taken handle ahead of the next one",
     {line(5, true), line(5, false), line(6, true)}, {{5, "OdDgLine3d"}, {6, "OdDgLine3d"}}, {"OdDgLine2d"}},
    {"two records without a handle", {line(0, false), line(0, true)}, {}, {"OdDgLine2d", "OdDgLine3d"}},
  };
  const std::string path = tempPath("file_handles.dgn");
  for (const Case& c : cases)
    for (bool partial : {false, true})
    {
      SCOPED_TRACE(std::string(c.what) + (partial ? ", partial read" : ""));
      writeV8(path, {{"$1", stream(chunkData(c.records, static_cast<OdUInt32>(c.records.size())), 16)}});
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path), partial);
      EXPECT_TRUE(db->getElementId(0).isNull());
      for (const auto& k : c.kept)
      {
        OdDgElementPtr element = db->getElementId(k.first).openObject();
        ASSERT_TRUE(element.get()) << k.first;
        EXPECT_EQ(str(element->isA()->name()), k.second) << k.first;
      }
      // The others are found above the file's handle seed, in record order.
      const OdUInt64 seed = db->getHandleSeed();
      std::vector<std::string> above;
      db->forEachStub([&](OdDgElementStub& s) {
        EXPECT_NE(s.handle, 0u);
        if (s.handle <= seed)
          return;
        OdDgElementPtr e = OdDgElementId(&s).openObject();
        if (e.get() && e->isKindOf(OdDgGraphicsElement::desc()))
          above.push_back(str(e->isA()->name()));
      });
      EXPECT_EQ(above, c.renumbered);
      // Renumbered records count too: the case with 5, 5 and 6 must give three elements in the
      // model.
      EXPECT_EQ(db->models()[0]->graphicElementIds().size(), c.records.size());
    }
  std::remove(path.c_str());
}

TEST(DgRawRecord, ComplexChildCountSitsWhereTheRecordKindPutsIt)
{
  auto at = [](OdInt16 type, OdUInt16 flags, OdUInt32 size, std::size_t where, OdUInt32 count) {
    auto r = record(type, flags, size, 1);
    // Writes the count only where four bytes fit: 108 + 4 is 112, so a 110-byte record stays
    // without one.
    if (where + 4 <= r.size())
      putU32(r, where, count);
    return r;
  };
  // Flags alone do not fix the place. Types 2 and 100 both carry 0x3000, yet the count is at byte
  // 108 for the cell and at 36 for the attachment. Without 0x2000 the result is 0, even with a 3
  // stored at 108.
  const struct
  {
    const char* what;
    std::vector<OdUInt8> bytes;
    OdUInt32 expected;
  } cases[] = {
    {"graphic cell: after the display block", at(2, 0x3000, 120, 108, 3), 3},
    {"graphic, not complex", at(2, 0x1000, 120, 108, 3), 0},
    {"reference attachment: after the header", at(100, 0x3000, 120, 36, 4), 4},
    {"non-graphic tag set: after the header", at(39, 0x2000, 60, 36, 5), 5},
    {"too short for the count", at(2, 0x3000, 110, 108, 6), 0},
  };
  for (const auto& c : cases)
  {
    OdDgElementHeader h;
    OdByteReader reader(c.bytes.data(), c.bytes.size());
    h.read(reader);
    EXPECT_EQ(rawComplexChildCount(c.bytes.data(), c.bytes.size(), h), c.expected) << c.what;
  }
}

namespace
{
class DgElementBytes : public dgntest::DefaultModelFixture
{
protected:
  DgElementBytes() : DefaultModelFixture("vt_dgn_elementbytes") {}

  // Different x values give the lines different coordinates, so swapped children show up in the
  // byte comparison.
  static OdSmartPtr<OdDgLine2d> line(double x)
  {
    OdSmartPtr<OdDgLine2d> l = OdDgLine2d::createObject();
    l->setStartPoint(OdGePoint2d(x, 0));
    l->setEndPoint(OdGePoint2d(x + 1, 2));
    return l;
  }
};
} // namespace

TEST_F(DgElementBytes, TreeIsTheParentsRecordThenItsChildrensAndRevives)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::createObject();
  model->addElement(cell.get());
  cell->add(line(1).get());
  cell->add(line(5).get());
  ASSERT_EQ(cell->childIds().size(), 2u);

  OdDgByteArray bytes;
  serializeElementTree(cell.get(), bytes);
  // Each record as its element writes it, end to end, the parent first.
  OdDgByteArray expected;
  writeElementRecord(cell.get(), expected);
  for (const OdDgElementId& id : cell->childIds())
    writeElementRecord(id.openObject().get(), expected);
  EXPECT_EQ(bytes, expected);
  std::vector<OdInt16> types;
  // Steps from record to record by the size in each header and stops when fewer than 36 bytes, a
  // header's length, remain.
  for (std::size_t at = 0; at + 36 <= bytes.size();)
  {
    OdDgElementHeader h;
    OdByteReader reader(bytes.data() + at, bytes.size() - at);
    h.read(reader);
    types.push_back(h.type);
    at += static_cast<std::size_t>(h.recordSize());
  }
  EXPECT_EQ(types, (std::vector<OdInt16>{2, 3, 3}));

  // The first record revives as the cell it was.
  OdDgElementPtr revived;
  OdDgElementHeader header;
  // The array goes on past the first record, and the extra bytes must not disturb it. Being
  // non-resident, the revived cell does not join the database beside the original.
  createElementFromBytes(revived, bytes, db.get(), header, true);
  ASSERT_FALSE(revived.isNull());
  EXPECT_EQ(str(revived->isA()->name()), "OdDgCellHeader2d");

  // A dictionary is not written: the array keeps what it held.
  OdDgElementPtr dictionary = OdDgElement::cast(OdDgDictionary::desc()->create().get());
  ASSERT_FALSE(dictionary.isNull());
  // Filled beforehand, so that a call which cleared or extended the array would be noticed.
  OdDgByteArray kept = {1, 2, 3};
  serializeElementTree(dictionary.get(), kept);
  EXPECT_EQ(kept, (OdDgByteArray{1, 2, 3}));
}

TEST_F(DgElementBytes, ASavedRecordNoLongerCountsItsLinkagesAsAdded)
{
  OdSmartPtr<OdDgLine2d> l = line(3);
  model->addElement(l.get());
  const OdUInt8 data[] = {1, 0, 0, 0};
  ASSERT_EQ(l->addRawLinkage(0x1234, data, sizeof(data)), eOk);
  // The flag must be set before the save, or the check after it would prove nothing.
  ASSERT_NE(l->recordFlags() & OdDgRecordFlags::kLinkagesAdded, 0);
  OdDgDatabasePtr back = saveAndRead("linkages");
  EXPECT_EQ(l->recordFlags() & OdDgRecordFlags::kLinkagesAdded, 0);
  // The linkage itself went into the file.
  OdDgElementPtr read = firstElement(back.get());
  ASSERT_FALSE(read.isNull());
  EXPECT_TRUE(read->hasLinkage(0x1234));
}
