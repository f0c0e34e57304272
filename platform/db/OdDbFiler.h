// Filers: what a class that keeps its data in fields of its own (rather than
// in its DXF body) files itself through, and the record form of such classes.
//
//   OdDbDwgFiler       typed reads and writes in DWG object form: bool,
//                      16- and 32-bit integers, doubles, texts, raw bytes,
//                      references; the database to resolve references in and,
//                      in a recovering read, the audit information
//   OdDbDwgBitFiler    an OdDbDwgFiler in memory: values coded as DWG object
//                      data (BS, BL, BD, TU: texts beyond 32764 UTF-16 units
//                      are cut), references in a handle stream of their
//                      own, read back from the start
//   OdDbDxfFiler       groups read from a body from a position on, or
//                      written into groups of its own
//   OdDbObjectImpl     the record of a class whose public object holds only
//                      its record; OdObjectWithImpl makes both in one
//                      allocation
//
// Reads past the end of what a filer holds throw OdError(eEndOfFile) and
// leave the position where it was.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "OdDbDxfGroups.h"
#include "OdDbObject.h"
#include "OdDbObjectId.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"
#include "OdString.h"

class OdDbAuditInfo;
class OdDbDatabase;

class OdDbDwgFiler
{
public:
  virtual ~OdDbDwgFiler();

  // The database whose handles the references name; may be null (then
  // every reference reads as the null id).
  virtual OdDbDatabase* database() const = 0;
  // The audit information of a recovering read; null outside a recover.
  virtual OdDbAuditInfo* auditInfo() const = 0;
  // How many bits of data remain to be read (what a count read from the
  // data is checked against before anything is allocated).
  virtual OdUInt64 bitsRemaining() const = 0;

  virtual bool rdBool() = 0;
  virtual OdInt16 rdInt16() = 0;
  virtual OdInt32 rdInt32() = 0;
  virtual double rdDouble() = 0;
  virtual OdString rdString() = 0;
  // Exactly `size` bytes into `pBytes`.
  virtual void rdBytes(void* pBytes, OdUInt32 size) = 0;
  virtual OdDbObjectId rdHardPointerId() = 0;
  virtual OdDbObjectId rdSoftPointerId() = 0;
  virtual OdDbObjectId rdHardOwnershipId() = 0;

  virtual void wrBool(bool value) = 0;
  virtual void wrInt16(OdInt16 value) = 0;
  virtual void wrInt32(OdInt32 value) = 0;
  virtual void wrDouble(double value) = 0;
  virtual void wrString(const OdString& value) = 0;
  virtual void wrBytes(const void* pBytes, OdUInt32 size) = 0;
  virtual void wrHardPointerId(const OdDbObjectId& id) = 0;
  virtual void wrSoftPointerId(const OdDbObjectId& id) = 0;
  virtual void wrHardOwnershipId(const OdDbObjectId& id) = 0;
};

class OdDbDwgBitFiler : public OdDbDwgFiler
{
public:
  // A filer that writes; pDb names the database of the references.
  explicit OdDbDwgBitFiler(OdDbDatabase* pDb = nullptr);
  ~OdDbDwgBitFiler() override;
  OdDbDwgBitFiler(const OdDbDwgBitFiler&) = delete;
  OdDbDwgBitFiler& operator=(const OdDbDwgBitFiler&) = delete;

  // Turns the filer to reading what was written, from the first value;
  // pAudit makes the read a recovering one. Writes are refused while
  // reading (OdError(eNotApplicable)).
  void startReading(OdDbAuditInfo* pAudit = nullptr);
  bool isReading() const;
  // Data bits written so far, or read so far while reading.
  OdUInt64 dataBitPosition() const;
  // References written so far, or read so far while reading.
  std::size_t referencePosition() const;

  OdDbDatabase* database() const override;
  OdDbAuditInfo* auditInfo() const override;
  OdUInt64 bitsRemaining() const override;

  bool rdBool() override;
  OdInt16 rdInt16() override;
  OdInt32 rdInt32() override;
  double rdDouble() override;
  OdString rdString() override;
  void rdBytes(void* pBytes, OdUInt32 size) override;
  OdDbObjectId rdHardPointerId() override;
  OdDbObjectId rdSoftPointerId() override;
  OdDbObjectId rdHardOwnershipId() override;

  void wrBool(bool value) override;
  void wrInt16(OdInt16 value) override;
  void wrInt32(OdInt32 value) override;
  void wrDouble(double value) override;
  void wrString(const OdString& value) override;
  void wrBytes(const void* pBytes, OdUInt32 size) override;
  void wrHardPointerId(const OdDbObjectId& id) override;
  void wrSoftPointerId(const OdDbObjectId& id) override;
  void wrHardOwnershipId(const OdDbObjectId& id) override;

private:
  struct Impl;
  std::unique_ptr<Impl> m_p;
};

class OdDbDxfFiler
{
public:
  // A filer that writes into groups of its own.
  OdDbDxfFiler();
  // A filer that reads `groups` (which must outlive it) from `offset` on.
  explicit OdDbDxfFiler(const OdDbDxfGroups& groups, std::size_t offset = 0);

  bool isReading() const { return m_pSource != nullptr; }
  // The byte offset of the next group to read.
  std::size_t position() const { return m_position; }
  bool atEOF() const;
  // The next group; false at the end (or for a writing filer).
  bool nextItem(int& code, std::string& value);
  // The groups from the position on, which the read then has consumed.
  OdDbDxfGroups rdRemaining();

  void wrGroup(int code, std::string_view value);
  void wrGroups(const OdDbDxfGroups& groups);
  const OdDbDxfGroups& written() const { return m_written; }

private:
  const OdDbDxfGroups* m_pSource = nullptr;
  std::size_t m_position = 0;
  OdDbDxfGroups m_written;
};

// The record of a class whose data lives apart from its public object. The
// public object hands its record to OdDbObjectImpl::bind once constructed.
class OdDbObjectImpl
{
public:
  OdDbObjectImpl() = default;
  virtual ~OdDbObjectImpl();
  OdDbObjectImpl(const OdDbObjectImpl&) = delete;
  OdDbObjectImpl& operator=(const OdDbObjectImpl&) = delete;

  // The public object of the record.
  OdDbObject* objectOf() const { return m_pObject; }
  void bind(OdDbObject* pObject) { m_pObject = pObject; }

  // Called after the object's fields could not be read. With eraseObject
  // the reader wants the object gone (a recovering read); the record may
  // erase it. The default leaves the object as it is.
  virtual void onReadFailure(bool eraseObject);

private:
  OdDbObject* m_pObject = nullptr;
};

// A public class and its record in one allocation: the record is constructed
// in place, then handed to the public class's constructor taking a record.
template <class TInterface, class TImpl>
class OdObjectWithImpl : public TInterface
{
public:
  OdObjectWithImpl() : TInterface(&m_Impl) { m_Impl.bind(this); }

  static OdSmartPtr<TInterface> createObject()
  {
    return OdSmartPtr<TInterface>(new OdObjectWithImpl, kOdRxAttach);
  }

  TImpl m_Impl;
};
