// The undo filer: its byte encoding, record heads with back-links, the
// identity checks on ids read back, and the database's partial-undo filer
// and database-level replay.
#include <cstring>
#include <vector>

#include "storage/DgUndoFiler.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdMemoryStream.h"
#include "levels/DgLevelClasses.h"

using dbtest::codeOf;

namespace
{
class DgnUndoFiler : public dbtest::FreshDatabase
{
};

// The bytes of the filer's stream from the start to the position.
std::vector<OdUInt8> bytesSoFar(OdDgUndoFiler* f)
{
  const OdUInt64 end = f->tell();
  std::vector<OdUInt8> out(static_cast<size_t>(end));
  f->seek(0, 0);
  if (end)
    f->readBytes(out.data(), static_cast<OdUInt32>(end));
  return out;
}
} // namespace

TEST_F(DgnUndoFiler, NewWritingFilerStartsEmptyAtZeroWithAFourByteTrailer)
{
  OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
  EXPECT_EQ(f->filerType(), OdDgFiler::kUndoFiler);
  EXPECT_EQ(f->database(), db.get());
  EXPECT_EQ(f->tell(), 0u);
  EXPECT_EQ(f->trailerSize(), 4u);
  EXPECT_EQ(f->lastRecordStart(), -1);
  EXPECT_EQ(f->depth(), 0);
  EXPECT_FALSE(f->hasData());
  EXPECT_EQ(codeOf([&] { OdDgUndoFiler::createForReading(nullptr, db.get()); }), eNullObjectPointer);
}

TEST_F(DgnUndoFiler, ValuesAreTheirLittleEndianBytesWithoutTags)
{
  OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
  f->writeInt16(0x0102);
  f->writeInt32(-2);
  f->writeWideString(OdString());                // nothing at all
  f->writeWideString(OdString("Ab"));
  f->writeByteArray({});
  f->writeQuaternion(OdGeQuaternion(0, 0, 0, 0));
  const std::vector<OdUInt8> bytes = bytesSoFar(f.get());
  ASSERT_EQ(bytes.size(), 2u + 4u + 4u + 32u);
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ((std::vector<OdUInt8>(bytes.begin() + 2, bytes.begin() + 6)), (std::vector<OdUInt8>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ((std::vector<OdUInt8>(bytes.begin() + 6, bytes.begin() + 10)), (std::vector<OdUInt8>{'A', 0, 'b', 0}));
  f->seek(10, 0);
  const OdGeQuaternion q = f->readQuaternion();   // all zero reads as identity
  EXPECT_EQ(q.w, 1.0);
  EXPECT_EQ(q.x, 0.0);
}

TEST_F(DgnUndoFiler, IdsAndClassesComeBackOnlyWhenThisFilerWroteThem)
{
  OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
  const OdDgElementId table = db->getLevelTable()->elementId();
  f->writeId(table);
  f->writeId(OdDgElementId());
  f->writeClass(OdDgElement::desc());
  // Eight bytes nobody wrote as an identity: a stray pointer, not to follow.
  f->writeRaw64(0x0000123456789ab0ull);
  f->writeRaw64(0x0000123456789ab0ull);
  f->rewind();
  EXPECT_EQ(f->readId(), table);
  EXPECT_TRUE(f->readId().isNull());
  EXPECT_EQ(f->readClass(), OdDgElement::desc());
  EXPECT_TRUE(f->readId().isNull());
  EXPECT_EQ(f->readClass(), nullptr);

  // A reader over the same bytes trusts nothing until told of the writer.
  OdSmartPtr<OdMemoryStream> copy = OdMemoryStream::create();
  f->rewind();
  std::vector<OdUInt8> bytes(8);
  f->readBytes(bytes.data(), 8);
  copy->putBytes(bytes.data(), 8);
  OdDgUndoFilerPtr r = OdDgUndoFiler::createForReading(copy.get(), db.get());
  EXPECT_TRUE(r->readId().isNull());
  r->trustIdentitiesOf(*f);
  r->rewind();
  EXPECT_EQ(r->readId(), table);
}

TEST_F(DgnUndoFiler, RecordHeadsLinkBackAndFullRecordsCarryTheElementBytes)
{
  OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
  OdDgElementPtr table = db->getLevelTable();
  f->writeDatabaseRecord(false);                 // at 0
  EXPECT_EQ(f->lastRecordStart(), 0);
  f->writeClass(nullptr);
  f->writeInt16(0);
  f->writeInt32(1);
  const OdUInt64 second = f->tell();
  f->writeObjectRecord(table.get(), true);
  EXPECT_EQ(f->lastRecordStart(), static_cast<OdInt32>(second));
  // The whole state follows: the record bytes, a flags byte, the
  // X-attribute set, the components and the owner.
  EXPECT_EQ(f->tell(), second + 13 + 4 + table->recordBytes().size() + 1 + 4 + table->xAttributeSet().size() + 4 +
                           8 * table->childIds().size() + 8);

  f->rewind();
  OdDgUndoFiler::RecordHead h = f->readRecordHead();
  EXPECT_EQ(h.backLink, -1);
  EXPECT_TRUE(h.database);
  EXPECT_FALSE(h.full);
  f->seek(static_cast<OdInt64>(second), 0);
  h = f->readRecordHead();
  EXPECT_EQ(h.backLink, 0);
  EXPECT_FALSE(h.database);
  EXPECT_EQ(h.object, table->elementId());
  EXPECT_TRUE(h.full);
  const OdInt32 size = f->readInt32();
  ASSERT_EQ(size, static_cast<OdInt32>(table->recordBytes().size()));
  std::vector<OdUInt8> record(static_cast<size_t>(size));
  if (size)
    f->readBytes(record.data(), static_cast<OdUInt32>(size));
  EXPECT_EQ(record, table->recordBytes());
  // A head cut short is an end-of-file error, not a made-up record.
  f->seek(-5, 2);
  EXPECT_EQ(codeOf([&] { f->readRecordHead(); }), eEndOfFile);
  EXPECT_EQ(codeOf([&] { f->writeObjectRecord(nullptr, true); }), eNullObjectPointer);
}

TEST_F(DgnUndoFiler, DatabaseHandsOutItsFilersOnlyWhileRecordingIsOn)
{
  EXPECT_EQ(db->undoFiler(false), nullptr);
  EXPECT_EQ(db->partialUndoFiler(), nullptr);
  OdDgUndoFiler* u = db->undoFiler(true);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(db->undoFiler(true), u);             // made once
  EXPECT_TRUE(db->undoFlags() & OdDgDatabase::kUndoPartialAllowed);
  EXPECT_EQ(db->partialUndoFiler(), u);
  db->disableUndoRecording(true);
  EXPECT_EQ(db->undoFiler(true), nullptr);
  EXPECT_EQ(db->partialUndoFiler(), nullptr);
  db->disableUndoRecording(false);
  EXPECT_EQ(db->undoFiler(false), u);
  db->setUndoFlags(db->undoFlags() & ~OdUInt32(OdDgDatabase::kUndoPartialAllowed));
  EXPECT_EQ(db->partialUndoFiler(), nullptr);
}

TEST_F(DgnUndoFiler, DatabaseReplayOfMarksGroupsAndDepths)
{
  OdDgUndoFiler* redo = db->undoFiler(true);
  ASSERT_NE(redo, nullptr);
  OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
  // Records to replay: each an opcode and its data after the class.
  struct Step
  {
    OdInt16 opcode;
    bool hasData;
    OdInt32 data;
  } steps[] = {{0, true, 3}, {-3, false, 0}, {-1, true, 0}, {0, true, 7}, {-2, true, 1}, {0, true, 0}};
  for (const Step& s : steps)
  {
    f->writeInt16(s.opcode);
    if (s.hasData)
      f->writeInt32(s.data);
  }
  f->setMarkCount(1);
  f->setHasRecords(true);
  f->rewind();

  db->applyPartialUndo(f.get(), nullptr);        // depth 3
  EXPECT_EQ(f->depth(), 3);
  db->applyPartialUndo(f.get(), nullptr);        // a mark
  EXPECT_EQ(f->markCount(), 0u);
  db->applyPartialUndo(f.get(), nullptr);        // a group's end
  EXPECT_EQ(f->markType(), static_cast<OdUInt32>(OdDgUndoFiler::kGroupBegin));
  EXPECT_EQ(db->undoFlags() & 0xA8u, 0xA8u);
  db->applyPartialUndo(f.get(), nullptr);        // inside an undone group depths do not count
  EXPECT_EQ(f->depth(), 3);
  db->applyPartialUndo(f.get(), nullptr);        // the group's begin
  EXPECT_EQ(db->undoFlags() & 0xA8u, 0u);
  EXPECT_EQ(f->markType(), static_cast<OdUInt32>(OdDgUndoFiler::kGroupEnd));
  db->applyPartialUndo(f.get(), nullptr);        // depth 0 forgets the records
  EXPECT_EQ(f->depth(), 0);
  EXPECT_FALSE(f->hasRecords());

  // The redo records went into the database's filer: -4, -6, -5.
  const OdUInt64 written = redo->tell();
  redo->rewind();
  std::vector<OdInt16> opcodes;
  while (redo->tell() < written)
  {
    const OdDgUndoFiler::RecordHead h = redo->readRecordHead();
    EXPECT_TRUE(h.database);
    EXPECT_EQ(redo->readClass(), nullptr);
    opcodes.push_back(redo->readInt16());
  }
  EXPECT_EQ(opcodes, (std::vector<OdInt16>{-4, -6, -5}));

  // Another class's record is left alone; an unknown opcode is refused.
  OdDgUndoFilerPtr g = OdDgUndoFiler::createForWriting(db.get());
  g->writeInt16(0);
  g->writeInt32(9);
  g->writeInt16(42);
  g->rewind();
  db->applyPartialUndo(g.get(), OdDgElement::desc());
  EXPECT_EQ(g->tell(), 0u);
  db->applyPartialUndo(g.get(), nullptr);
  EXPECT_EQ(g->depth(), 9);
  EXPECT_EQ(codeOf([&] { db->applyPartialUndo(g.get(), nullptr); }), eInvalidInput);
}

TEST_F(DgnUndoFiler, ReplayedMarkIsWrittenAgainAndCountedOnlyUnderARedoTransaction)
{
  OdDgUndoFiler* u = db->undoFiler(true);
  ASSERT_NE(u, nullptr);
  // The -3 records of the database written into `u` since `from`; the
  // depths of the depth records among them go to `depths`.
  std::vector<OdInt32> depths;
  auto marksSince = [&](OdUInt64 from) {
    const OdUInt64 end = u->tell();
    u->seek(from, 0);
    int marks = 0;
    while (u->tell() < end)
    {
      const OdDgUndoFiler::RecordHead h = u->readRecordHead();
      EXPECT_TRUE(h.database);
      EXPECT_EQ(u->readClass(), nullptr);
      const OdInt16 opcode = u->readInt16();
      if (opcode == 0)
        depths.push_back(u->readInt32());        // a record's start and its depth
      else if (opcode == -3)
        ++marks;
      else
        ADD_FAILURE() << "opcode " << opcode;
    }
    return marks;
  };
  auto replayMark = [&] {
    OdDgUndoFilerPtr f = OdDgUndoFiler::createForWriting(db.get());
    f->writeInt16(-4);
    f->rewind();
    db->applyPartialUndo(f.get(), nullptr);
  };

  // Outside a transaction: the mark again, a record of its own, not counted.
  OdUInt64 from = u->tell();
  replayMark();
  EXPECT_EQ(marksSince(from), 1);
  EXPECT_TRUE(db->hasUndoData());
  EXPECT_EQ(db->undoMarkCount(), 0u);

  // Under the one transaction a redo runs in: written, then counted as a
  // mark of the history outside it.
  db->startTransaction();
  from = u->tell();
  replayMark();
  EXPECT_EQ(marksSince(from), 2);
  EXPECT_EQ(db->undoMarkCount(), 1u);
  EXPECT_EQ(u->markType(), static_cast<OdUInt32>(OdDgUndoFiler::kMark));

  // Deeper inside: only the byte record, no count.
  db->startTransaction();
  from = u->tell();
  replayMark();
  EXPECT_EQ(marksSince(from), 1);
  EXPECT_EQ(db->undoMarkCount(), 1u);
  db->endTransaction();
  db->endTransaction();

  // writeUndoMark inside a transaction starts no top-level record: the
  // mark follows the transaction's depth record, and no depth-0 record is
  // written.
  db->clearUndoHistory();
  db->startTransaction();
  db->writeUndoMark();
  db->endTransaction();
  depths.clear();
  EXPECT_EQ(marksSince(0), 1);
  EXPECT_EQ(depths, std::vector<OdInt32>{1});
  db->writeUndoMark();
  EXPECT_TRUE(db->hasUndoData());
  EXPECT_EQ(db->undoMarkCount(), 0u);
}
