// The DGN filers: typed values through a byte stream, sanitised doubles,
// strings by byte length, ids by handle, and the 2D/3D conversion filers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "database/DgDatabase.h"
#include "storage/DgFiler.h"
#include "storage/DgUndoFiler.h"
#include "storage/Dgn8FileController.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
// An empty stream for one test to write to and read from again.
OdSmartPtr<OdMemoryStream> memory()
{
  return OdMemoryStream::create();
}

// A filer with no database, enough for plain values. It is handed a raw stream pointer, so the
// tests keep their own smart pointer to the stream while the filer is in use.
OdDgFileFilerPtr over(OdStreamBuf* stream)
{
  return OdDgFileFiler::createObject(stream, nullptr);
}
} // namespace

TEST(DgFiler, ValuesComeBackAsWrittenLittleEndian)
{
  auto stream = memory();
  OdDgFileFilerPtr f = over(stream.get());
  EXPECT_EQ(0, f->filerType());
  f->writeBool(true);
  f->writeInt8(-5);
  f->writeInt16(-2);
  f->writeInt32(0x12345678);
  f->writeInt64(-3);
  f->writeDouble(2.5);
  f->writeFloat(1.25f);
  f->writeRaw64(0x0102030405060708ull);
  f->writePoint3d(OdGePoint3d(1, 2, 3));
  f->writeVector2d(OdGeVector2d(4, 5));
  f->writeQuaternion(OdGeQuaternion(0.5, 0.5, 0.5, 0.5));
  f->writeByteArray({9, 8});
  f->writeByteArray({});
  // The sum is 110 bytes: values lie back to back with no type tags or padding. The byte arrays
  // account for the last 2, as neither a count nor the empty array adds anything, so a reader has
  // to know the size.
  EXPECT_EQ(1u + 1 + 2 + 4 + 8 + 8 + 4 + 8 + 24 + 16 + 32 + 2, f->length());

  // The int32 as stored: little-endian.
  f->seek(4, 0);
  OdUInt8 b[4];
  // Offset 4 is where the int32 starts, after the bool, the int8 and the int16 (1 + 1 + 2 bytes).
  f->readBytes(b, 4);
  EXPECT_EQ(0x78, b[0]);
  EXPECT_EQ(0x12, b[3]);

  // With no tags in the stream, the reads must repeat the types and the order of the writes; one
  // read of the wrong width would shift those after it.
  f->seek(0, 0);
  EXPECT_TRUE(f->readBool());
  EXPECT_EQ(-5, f->readInt8());
  EXPECT_EQ(-2, f->readInt16());
  EXPECT_EQ(0x12345678, f->readInt32());
  EXPECT_EQ(-3, f->readInt64());
  EXPECT_EQ(2.5, f->readDouble());
  EXPECT_EQ(1.25f, f->readFloat());
  EXPECT_EQ(0x0102030405060708ull, f->readRaw64());
  EXPECT_EQ(OdGePoint3d(1, 2, 3), f->readPoint3d());
  EXPECT_EQ(OdGeVector2d(4, 5), f->readVector2d());
  const OdGeQuaternion q = f->readQuaternion();
  EXPECT_EQ(0.5, q.w);
  EXPECT_EQ(0.5, q.z);
  f->readBytes(b, 2);
  EXPECT_EQ(9, b[0]);
  EXPECT_THROW(f->readInt8(), OdError);                 // past the end
}

// Kept as stored, a double reads bit for bit, and four zero rotation
// components stay zero; the scope gives the filer back its own choice.
TEST(DgFiler, DoublesKeptAsStoredReadBitForBit)
{
  // Seven times the smallest subnormal is still subnormal and has the bit pattern 7, so a lost or
  // changed bit is visible.
  const double subnormal = std::numeric_limits<double>::denorm_min() * 7;
  const double cases[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), subnormal, -0.0};
  for (double v : cases)
  {
    auto stream = memory();
    OdDgFileFilerPtr f = over(stream.get());
    // The same value is written at the start and at the end: the first copy is read while doubles
    // are kept as stored, the last one after that has ended.
    f->writeDouble(v);
    f->writePoint3d(OdGePoint3d(v, 1.0, v));
    f->writeQuaternion(OdGeQuaternion(v, 0.0, 0.0, 0.0));
    f->writeDouble(v);
    f->rewind();
    {
      // The inner block sets how long this object lives. Its destructor gives the filer its former
      // setting back before the checks below the block run.
      OdDgDoublesAsStored asStored(*f);
      EXPECT_TRUE(f->doublesAsStored());
      const double read = f->readDouble();
      // Compared as bytes, because NaN is not equal to itself and -0.0 equals 0.0; `EXPECT_EQ`
      // would fail on the one and miss a lost sign on the other.
      EXPECT_EQ(0, std::memcmp(&read, &v, 8)) << v;
      const OdGePoint3d p = f->readPoint3d();
      EXPECT_EQ(0, std::memcmp(&p.x, &v, 8)) << v;
      EXPECT_EQ(0, std::memcmp(&p.z, &v, 8)) << v;
      const OdGeQuaternion q = f->readQuaternion();
      EXPECT_EQ(0, std::memcmp(&q.w, &v, 8)) << v;
    }
    EXPECT_FALSE(f->doublesAsStored());
    const double sanitised = f->readDouble();
    EXPECT_EQ(0.0, sanitised) << v;
    // Needed beside the comparison above, which -0.0 would pass as well.
    EXPECT_FALSE(std::signbit(sanitised)) << v;
  }
  auto stream = memory();
  OdDgFileFilerPtr f = over(stream.get());
  f->writeQuaternion(OdGeQuaternion(0, 0, 0, 0));
  f->rewind();
  // Declared after the filer and so destroyed before it, while the filer it restores still exists.
  OdDgDoublesAsStored asStored(*f);
  const OdGeQuaternion zero = f->readQuaternion();
  EXPECT_EQ(0.0, zero.w);
  EXPECT_EQ(0.0, zero.z);
}

TEST(DgFiler, NonFiniteAndSubnormalDoublesReadAsZero)
{
  const double subnormal = std::numeric_limits<double>::denorm_min() * 7;
  const double cases[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), subnormal, -0.0};
  for (double v : cases)
  {
    auto stream = memory();
    OdDgFileFilerPtr f = over(stream.get());
    f->writeDouble(v);                                   // written unchanged
    f->writePoint2d(OdGePoint2d(v, 1.0));
    f->writeFloat(std::numeric_limits<float>::infinity());
    f->rewind();
    // Here the filer keeps its default setting, under which the reading side replaces these values
    // by positive zero.
    const double read = f->readDouble();
    EXPECT_EQ(0.0, read) << v;
    EXPECT_FALSE(std::signbit(read)) << v;
    // Each coordinate is treated by itself: x becomes 0 while the ordinary 1.0 beside it stays.
    EXPECT_EQ(OdGePoint2d(0.0, 1.0), f->readPoint2d()) << v;
    EXPECT_TRUE(std::isinf(f->readFloat()));             // floats are not sanitised
    f->rewind();
    OdUInt8 raw[8];
    // Raw bytes bypass the sanitising. They still match `v`, which shows that the value was
    // changed on reading and not on writing.
    f->readBytes(raw, 8);
    EXPECT_EQ(0, std::memcmp(raw, &v, 8));
  }
  // Four zero components are the identity; any other quaternion stays.
  auto stream = memory();
  OdDgFileFilerPtr f = over(stream.get());
  f->writeQuaternion(OdGeQuaternion(0, 0, 0, 0));
  // 1e-300 is tiny but still a normal double, above about 2.2e-308, so it is not turned into zero
  // and the quaternion does not count as four zeros.
  f->writeQuaternion(OdGeQuaternion(0, 0, 0, 1e-300));
  f->rewind();
  const OdGeQuaternion identity = f->readQuaternion();
  EXPECT_EQ(1.0, identity.w);
  EXPECT_EQ(0.0, identity.x);
  const OdGeQuaternion kept = f->readQuaternion();
  EXPECT_EQ(0.0, kept.w);
  EXPECT_EQ(1e-300, kept.z);
}

TEST(DgFiler, StringsByByteLength)
{
  auto stream = memory();
  OdDgFileFilerPtr f = over(stream.get());
  // The strings below lie at these offsets: "abc" at 0, the units x, 0, y at 6, the cut-down
  // character at 12, a lone zero unit at 14, the nine narrow bytes at 16 and "zz" with its
  // terminator at 25, for 28 bytes in all. Wide strings are written without a terminator or a
  // length.
  f->writeWideString(OdString(L"abc"));
  for (OdInt16 unit : {OdInt16('x'), OdInt16(0), OdInt16('y')})   // a zero unit inside
    f->writeInt16(unit);
  // 0x1F600 is stored as the single unit 0xF600, not as a surrogate pair, so it takes 2 bytes and
  // comes back as a different character.
  f->writeWideString(OdString(L"\U0001F600"));           // above 0xFFFF: its low 16 bits
  f->writeWideString(OdString());                        // nothing
  f->writeInt16(0);
  const char narrow[] = "hi\0there";
  f->writeBytes(narrow, 9);
  f->writeBytes("zz", 3);
  EXPECT_EQ(6u + 6 + 2 + 2 + 9 + 3, f->length());

  f->rewind();
  EXPECT_EQ(OdString(L"ab"), f->readWideString(5));      // 5 bytes read, 2 units
  EXPECT_EQ(5u, f->tell());
  // The odd length left the position in the middle of a unit, so the test moves to the next string
  // itself.
  f->seek(6, 0);
  // Length 0 means no bytes at all and must not be confused with -1, which searches for a
  // terminator.
  EXPECT_EQ(OdString(), f->readWideString(0));
  EXPECT_EQ(6u, f->tell());
  // The string stops at the zero unit, but the full 6 bytes are consumed. The position is then 12,
  // where the next read finds the 0xF600 unit.
  EXPECT_EQ(OdString(L"x"), f->readWideString(6));       // ends at the zero unit
  EXPECT_EQ(OdString(std::wstring(1, wchar_t(0xF600))), f->readWideString(2));
  // The terminator is consumed along with the empty string, otherwise the narrow read that follows
  // would start at 14 instead of 16.
  EXPECT_EQ(OdString(), f->readWideString(-1));          // up to the zero unit
  // As with wide strings, a given length decides how far the position moves: 9 bytes are passed
  // although the text ends after "hi".
  EXPECT_EQ("hi", f->readNarrowString(9));
  EXPECT_EQ("zz", f->readNarrowString(-1));
  EXPECT_EQ(f->length(), f->tell());

  // A length beyond the stream fails before anything is allocated or read.
  f->rewind();
  EXPECT_THROW(f->readWideString(0x7FFFFFFF), OdError);
  EXPECT_THROW(f->readNarrowString(0x7FFFFFFF), OdError);
  // Neither refused read moved the position, so the stream can still be read from the same place.
  EXPECT_EQ(0u, f->tell());
}

TEST(DgFiler, IdsTravelAsHandlesAndReferenceIdsAreRefused)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // Makes the handle 0x42 known to the database; `readId` can turn a stored handle into an id only
  // if the database has it.
  OdDgElementStub* stub = db->createStub(0x42, nullptr);
  const OdDgElementId id(stub);
  auto stream = memory();
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(stream.get(), db.get());
  EXPECT_EQ(db.get(), f->database());
  f->writeId(id);
  f->writeId(OdDgElementId());
  // An id is stored as a 64-bit handle, so a plain int64 stands in the stream just as an id would.
  f->writeInt64(0x7777);                                 // a handle the database does not know
  f->rewind();
  EXPECT_EQ(id, f->readId());
  EXPECT_TRUE(f->readId().isNull());
  // The second null has another cause than the first: here a handle was stored, but it resolves to
  // nothing. An unknown handle gives a null id and no exception.
  EXPECT_TRUE(f->readId().isNull());
  f->rewind();
  EXPECT_TRUE(over(stream.get())->readId().isNull());    // no database: nothing to resolve

  // Pointers to members let one loop put the four reference id readers through the same check.
  for (auto read : {&OdDgFiler::readIdA, &OdDgFiler::readIdB, &OdDgFiler::readIdC, &OdDgFiler::readIdD})
  {
    // Caught by hand because the error code matters too; `EXPECT_THROW` would check just the type.
    try
    {
      (f.get()->*read)();
      ADD_FAILURE() << "a reference id was read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eNotApplicable, e.code());
    }
  }
  EXPECT_THROW(f->writeIdB(id), OdError);
  EXPECT_THROW(OdDgFileFiler::createObject(nullptr, db.get()), OdError);
}

TEST(DgFiler, DimensionConversionFilers)
{
  auto stream = memory();
  OdSmartPtr<OdDg2dTo3dFiler> up = OdDg2dTo3dFiler::createObject(stream.get(), nullptr);
  EXPECT_EQ(10, up->filerType());
  up->writePoint2d(OdGePoint2d(1, 2));
  up->writeVector2d(OdGeVector2d(3, 4));
  // Each 2D value is widened to three doubles as it is written, so two of them take 2 x 24 bytes.
  EXPECT_EQ(48u, up->length());
  up->rewind();
  EXPECT_EQ(OdGePoint3d(1, 2, 0), up->readPoint3d());    // a 3D record reads it
  up->rewind();
  EXPECT_EQ(OdGePoint2d(1, 2), up->readPoint2d());       // the third value is skipped
  // This reads correctly only because the 2D point read before it moved on by 24 bytes; had it
  // moved by 16, the vector would begin with the point's padding zero.
  EXPECT_EQ(OdGeVector2d(3, 4), up->readVector2d());

  auto flat = memory();
  OdSmartPtr<OdDg3dTo2dFiler> down = OdDg3dTo2dFiler::createObject(flat.get(), nullptr);
  EXPECT_EQ(11, down->filerType());
  down->writePoint3d(OdGePoint3d(1, 2, 3));
  down->writeVector3d(OdGeVector3d(4, 5, 6));
  // The opposite case: z is dropped on writing, which leaves 2 x 16 bytes.
  EXPECT_EQ(32u, down->length());
  down->rewind();
  EXPECT_EQ(OdGePoint2d(1, 2), down->readPoint2d());
  down->rewind();
  // A 3D read takes just the two stored doubles and supplies z as 0. The z of 3 written above is
  // gone for good, and the vector after it still starts at the right place, offset 16.
  EXPECT_EQ(OdGePoint3d(1, 2, 0), down->readPoint3d());
  EXPECT_EQ(OdGeVector3d(4, 5, 0), down->readVector3d());

  auto copy = memory();
  EXPECT_EQ(1, OdDgCopyFiler::createObject(copy.get(), nullptr)->filerType());
}

TEST(DgFiler, ByteFilersTakeTheControllerOfTheFileTheDatabaseWasReadFrom)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  auto stream = memory();
  // A database not read from a file, and no database: no controller.
  EXPECT_EQ(nullptr, OdDgFileFiler::createObject(stream.get(), db.get())->controller());
  EXPECT_EQ(nullptr, OdDgFileFiler::createObject(stream.get(), nullptr)->controller());

  OdSmartPtr<OdDgn8FileController> controller = OdDgn8FileController::create(db.get());
  // Set before the filers below are created, since these are expected to have the database's
  // controller without a call to `setController`.
  db->setFileController(controller.get());
  struct Case
  {
    const char* name;
    OdDgFilerPtr filer;
  } cases[] = {
    {"file", OdDgFileFiler::createObject(stream.get(), db.get())},
    {"copy", OdDgCopyFiler::createObject(stream.get(), db.get())},
    {"2d to 3d", OdDg2dTo3dFiler::createObject(stream.get(), db.get())},
    {"3d to 2d", OdDg3dTo2dFiler::createObject(stream.get(), db.get())},
  };
  // The cast to the base type gives both sides of the comparison the same pointer type.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<OdDgFilerController*>(controller.get()), c.filer->controller()) << c.name;
  // Undo filers keep none, and refuse one.
  const Case undo[] = {
    {"undo", OdDgFilerPtr(OdDgUndoFiler::createForWriting(db.get()).get())},
    {"undo reading", OdDgFilerPtr(OdDgUndoFiler::createForReading(stream.get(), db.get()).get())},
    {"undo state", OdDgFilerPtr(OdDgUndoStateFiler::createObject(stream.get(), db.get()).get())},
  };
  for (const Case& c : undo)
  {
    // Checked first because the lines below call through the pointer; a null filer ends the test
    // here.
    ASSERT_FALSE(c.filer.isNull()) << c.name;
    EXPECT_EQ(nullptr, c.filer->controller()) << c.name;
    try
    {
      c.filer->setController(controller.get());
      ADD_FAILURE() << c.name << ": a controller was taken";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotApplicable) << c.name;
    }
    // Asked again after the refusal: the failed call must not have left the controller behind.
    EXPECT_EQ(nullptr, c.filer->controller()) << c.name;
  }
  // `controller` is declared after `db` and is therefore released first. Clearing it here detaches
  // the database before that happens.
  db->setFileController(nullptr);
}

TEST(DgFiler, UndoFilersRefuseAControllerEvenInADatabaseReadFromAFile)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgn8FileController> controller = OdDgn8FileController::create(db.get());
  db->setFileController(controller.get());
  auto stream = memory();
  struct Case
  {
    const char* name;
    OdDgFilerPtr filer;
  } cases[] = {
    {"undo, writing", OdDgUndoFiler::createForWriting(db.get())},
    {"undo, reading", OdDgUndoFiler::createForReading(stream.get(), db.get())},
    {"undo state", OdDgUndoStateFiler::createObject(stream.get(), db.get())},
  };
  for (const Case& c : cases)
  {
    // The two directions of the undo filer and the undo state filer share one type number, so the
    // type alone does not tell them apart.
    EXPECT_EQ(2, c.filer->filerType()) << c.name;
    EXPECT_EQ(nullptr, c.filer->controller()) << c.name;
    // Starts as `eOk`, so a call that does not throw fails the comparison below just as a wrong
    // error code does.
    OdResult code = eOk;
    try
    {
      c.filer->setController(controller.get());
    }
    catch (const OdError& e)
    {
      code = e.code();
    }
    EXPECT_EQ(eNotApplicable, code) << c.name;
    EXPECT_EQ(nullptr, c.filer->controller()) << c.name;
  }
  // Detaches the database from the controller before the local smart pointers go, as in the test
  // above.
  db->setFileController(nullptr);
}
