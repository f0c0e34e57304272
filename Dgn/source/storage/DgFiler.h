// The filer every DGN record reads and writes its fields through: one fixed
// sequence of typed reads and writes serves byte streams, in-process copies
// and the 2D/3D conversion of records.
//
// Ids. An element id travels as 8 bytes that name its stub. The bytes are
// the element's handle, resolved through the filer's database on reading,
// never a raw pointer: a stream is data, and a pointer taken from data would
// let any byte sequence name any memory. An id that the database does not
// know (or a filer without a database) reads as the null id.
#pragma once

#include <atomic>
#include <vector>

#include "database/DgElementId.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdStreamBuf.h"
#include "OdString.h"

class OdDgDatabase;

// The controller of the file a database was read from, as filers see it:
// byte filers keep it for the records that read through them. It holds the
// queue of element stubs waiting to be restored: filled on the loading
// thread, then handed out one position at a time.
class OdDgFilerController : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgFilerController);

public:
  // Appends a stub; only on the loading thread, with no worker running.
  virtual void addStub(OdDgElementStub* stub) { m_queue.push_back(stub); }
  // The stub at position i; null past the end.
  virtual OdDgElementStub* stubAt(OdUInt32 i) const { return i < m_queue.size() ? m_queue[i] : nullptr; }
  // Empties the queue and starts handing out from position 0 again.
  virtual void clearStubs()
  {
    m_queue.clear();
    m_next.store(0);
  }
  // The stub at the next position, each position to exactly one caller;
  // null once the queue is used up. Safe on several threads at once while
  // nobody adds stubs.
  virtual OdDgElementStub* nextStub()
  {
    const OdUInt32 i = m_next.fetch_add(1);
    return i < m_queue.size() ? m_queue[i] : nullptr;
  }

protected:
  std::vector<OdDgElementStub*> m_queue;
  std::atomic<OdUInt32> m_next{0};
};

class OdDgFiler : public OdRxObject
{
  // A run-time class without pseudo-constructor, the parent of the clone
  // and translation filers' classes.
  RX_DECLARE_MEMBERS(OdDgFiler);

public:
  enum Kind
  {
    kFileFiler = 0,
    kCopyFiler = 1,
    kUndoFiler = 2,
    kUndoXlateFiler = 4,
    kDeepCloneFiler = 6,
    kWblockCloneFiler = 9,
    k2dTo3dFiler = 10,
    k3dTo2dFiler = 11
  };

  virtual int filerType() const = 0;
  virtual OdDgDatabase* database() const = 0;
  virtual void setController(OdDgFilerController* controller) = 0;
  virtual OdDgFilerController* controller() const = 0;

  virtual void seek(OdInt64 offset, int origin) = 0;   // 0 start, 1 current, 2 end
  virtual OdUInt64 tell() const = 0;
  virtual OdUInt64 length() const = 0;

  virtual void readBytes(void* buffer, OdUInt32 count) = 0;
  virtual bool readBool() = 0;
  virtual OdInt8 readInt8() = 0;
  virtual OdInt16 readInt16() = 0;
  virtual OdInt32 readInt32() = 0;
  virtual OdInt64 readInt64() = 0;
  // Zero, subnormal, infinite and not-a-number values read as 0.0, unless
  // the filer keeps doubles as stored (below).
  virtual double readDouble() = 0;
  virtual OdDgElementId readId() = 0;
  // References of a kind the clone filers tell apart; other filers refuse
  // them with OdError(eNotApplicable).
  virtual OdDgElementId readIdA() = 0;
  virtual OdDgElementId readIdB() = 0;
  virtual OdDgElementId readIdC() = 0;
  virtual OdDgElementId readIdD() = 0;
  virtual OdGePoint2d readPoint2d() = 0;
  virtual OdGePoint3d readPoint3d() = 0;
  virtual OdGeVector2d readVector2d() = 0;
  virtual OdGeVector3d readVector3d() = 0;
  // Four zero components read as the identity (1, 0, 0, 0).
  virtual OdGeQuaternion readQuaternion() = 0;
  // byteLength > 0: that many bytes, length / 2 units, ending at a zero unit;
  // 0: nothing; < 0: units up to a zero unit. A length beyond the rest of
  // the stream fails with OdError(eEndOfFile) before anything is read.
  virtual OdString readWideString(OdInt32 byteLength) = 0;
  virtual std::string readNarrowString(OdInt32 byteLength) = 0;

  virtual void writeBytes(const void* buffer, OdUInt32 count) = 0;
  virtual void writeBool(bool value) = 0;
  virtual void writeInt8(OdInt8 value) = 0;
  virtual void writeInt16(OdInt16 value) = 0;
  virtual void writeInt32(OdInt32 value) = 0;
  virtual void writeInt64(OdInt64 value) = 0;
  virtual void writeDouble(double value) = 0;
  virtual void writeId(const OdDgElementId& id) = 0;
  virtual void writeIdA(const OdDgElementId& id) = 0;
  virtual void writeIdB(const OdDgElementId& id) = 0;
  virtual void writeIdC(const OdDgElementId& id) = 0;
  virtual void writeIdD(const OdDgElementId& id) = 0;
  virtual void writePoint2d(const OdGePoint2d& p) = 0;
  virtual void writePoint3d(const OdGePoint3d& p) = 0;
  virtual void writeVector2d(const OdGeVector2d& v) = 0;
  virtual void writeVector3d(const OdGeVector3d& v) = 0;
  virtual void writeQuaternion(const OdGeQuaternion& q) = 0;
  // 16-bit units (characters cut to 16 bits), no length, no terminator.
  virtual void writeWideString(const OdString& text) = 0;
  virtual void writeByteArray(const std::vector<OdUInt8>& bytes) = 0;
  virtual OdUInt64 readRaw64() = 0;
  virtual void writeRaw64(OdUInt64 value) = 0;
  virtual float readFloat() = 0;                       // as stored
  virtual void writeFloat(float value) = 0;

  // While set, a double (and every point, vector and rotation made of
  // doubles) reads bit for bit as stored: negative zero, subnormal and
  // non-finite values stay, and four zero rotation components stay zero.
  // A record that writes back what it read unchanged needs its bytes.
  void setDoublesAsStored(bool asStored) { m_doublesAsStored = asStored; }
  bool doublesAsStored() const { return m_doublesAsStored; }

private:
  bool m_doublesAsStored = false;
};
typedef OdSmartPtr<OdDgFiler> OdDgFilerPtr;

// Keeps the filer's doubles as stored for one read, then restores the
// filer's own choice.
class OdDgDoublesAsStored
{
public:
  explicit OdDgDoublesAsStored(OdDgFiler& filer) : m_filer(filer), m_was(filer.doublesAsStored())
  {
    filer.setDoublesAsStored(true);
  }
  ~OdDgDoublesAsStored() { m_filer.setDoublesAsStored(m_was); }
  OdDgDoublesAsStored(const OdDgDoublesAsStored&) = delete;
  OdDgDoublesAsStored& operator=(const OdDgDoublesAsStored&) = delete;

private:
  OdDgFiler& m_filer;
  bool m_was;
};

// The byte filer over a kit stream: little-endian integers, IEEE doubles.
// Reads past the end of the stream fail as the stream's reads do.
class OdDgFileFiler : public OdDgFiler
{
public:
  // Keeps the database and takes the controller of the file it was read
  // from (none for a null database or one not read from a file).
  static OdSmartPtr<OdDgFileFiler> createObject(OdStreamBuf* stream, OdDgDatabase* database);

  int filerType() const override { return kFileFiler; }
  OdDgDatabase* database() const override { return m_database; }
  void setController(OdDgFilerController* controller) override { m_controller = controller; }
  OdDgFilerController* controller() const override { return m_controller; }
  OdStreamBuf* stream() const { return m_stream.get(); }

  void seek(OdInt64 offset, int origin) override;
  OdUInt64 tell() const override;
  OdUInt64 length() const override;

  void readBytes(void* buffer, OdUInt32 count) override;
  bool readBool() override;
  OdInt8 readInt8() override;
  OdInt16 readInt16() override;
  OdInt32 readInt32() override;
  OdInt64 readInt64() override;
  double readDouble() override;
  OdDgElementId readId() override;
  OdDgElementId readIdA() override;
  OdDgElementId readIdB() override;
  OdDgElementId readIdC() override;
  OdDgElementId readIdD() override;
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeQuaternion readQuaternion() override;
  OdString readWideString(OdInt32 byteLength) override;
  std::string readNarrowString(OdInt32 byteLength) override;

  void writeBytes(const void* buffer, OdUInt32 count) override;
  void writeBool(bool value) override;
  void writeInt8(OdInt8 value) override;
  void writeInt16(OdInt16 value) override;
  void writeInt32(OdInt32 value) override;
  void writeInt64(OdInt64 value) override;
  void writeDouble(double value) override;
  void writeId(const OdDgElementId& id) override;
  void writeIdA(const OdDgElementId& id) override;
  void writeIdB(const OdDgElementId& id) override;
  void writeIdC(const OdDgElementId& id) override;
  void writeIdD(const OdDgElementId& id) override;
  void writePoint2d(const OdGePoint2d& p) override;
  void writePoint3d(const OdGePoint3d& p) override;
  void writeVector2d(const OdGeVector2d& v) override;
  void writeVector3d(const OdGeVector3d& v) override;
  void writeQuaternion(const OdGeQuaternion& q) override;
  void writeWideString(const OdString& text) override;
  void writeByteArray(const std::vector<OdUInt8>& bytes) override;
  OdUInt64 readRaw64() override;
  void writeRaw64(OdUInt64 value) override;
  float readFloat() override;
  void writeFloat(float value) override;

  // Back to the start of the stream (for the copy and conversion filers).
  void rewind() { seek(0, 0); }

protected:
  OdDgFileFiler() = default;
  void init(OdStreamBuf* stream, OdDgDatabase* database);
  // OdError(eEndOfFile) unless count bytes remain after the position.
  void requireRemaining(OdUInt64 count) const;

private:
  template <class F>
  friend OdSmartPtr<F> odDgCreateFiler(OdStreamBuf* stream, OdDgDatabase* database);

  OdSmartPtr<OdStreamBuf> m_stream;
  std::vector<OdUInt8> m_scratch;      // reused by the string reads
  OdDgDatabase* m_database = nullptr;
  OdDgFilerController* m_controller = nullptr;
};
typedef OdSmartPtr<OdDgFileFiler> OdDgFileFilerPtr;

// An in-process copy of a record's state.
class OdDgCopyFiler : public OdDgFileFiler
{
public:
  static OdSmartPtr<OdDgCopyFiler> createObject(OdStreamBuf* stream, OdDgDatabase* database);
  int filerType() const override { return kCopyFiler; }
};

// The state an undo image keeps of a record beside its bytes: the classes
// that hold content outside their bytes write it for the undo filer.
class OdDgUndoStateFiler : public OdDgFileFiler
{
public:
  static OdSmartPtr<OdDgUndoStateFiler> createObject(OdStreamBuf* stream, OdDgDatabase* database);
  int filerType() const override { return kUndoFiler; }
  // What an undo image keeps stays in memory: no file controller
  // (eNotApplicable).
  void setController(OdDgFilerController* controller) override;
  OdDgFilerController* controller() const override { return nullptr; }
};

// A 2D record written, a 3D record read: 2D points and vectors travel as
// 24 bytes with a zero third value.
class OdDg2dTo3dFiler : public OdDgFileFiler
{
public:
  static OdSmartPtr<OdDg2dTo3dFiler> createObject(OdStreamBuf* stream, OdDgDatabase* database);
  int filerType() const override { return k2dTo3dFiler; }
  OdGePoint2d readPoint2d() override;
  OdGeVector2d readVector2d() override;
  void writePoint2d(const OdGePoint2d& p) override;
  void writeVector2d(const OdGeVector2d& v) override;
};

// A 3D record written, a 2D record read: 3D points and vectors travel as
// 16 bytes (x and y); they read back with z = 0.
class OdDg3dTo2dFiler : public OdDgFileFiler
{
public:
  static OdSmartPtr<OdDg3dTo2dFiler> createObject(OdStreamBuf* stream, OdDgDatabase* database);
  int filerType() const override { return k3dTo2dFiler; }
  OdGePoint3d readPoint3d() override;
  OdGeVector3d readVector3d() override;
  void writePoint3d(const OdGePoint3d& p) override;
  void writeVector3d(const OdGeVector3d& v) override;
};
