// Shared helpers of the line-style object tests: the classes registered for
// the whole program, a filer that keeps every value with its kind (so that
// tests can read the layout back and change one value), and host services
// that keep their warnings.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OdDbCore.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbFiler.h"
#include "OdError.h"

namespace dgnls
{
// Supplies the line-style tests with class registration, a recording filer and small helpers for
// errors, warnings and component ids. An object writes its fields into RecordingFiler, which
// appends each value with its kind; after rewind the same list serves the reads in the order of
// writing. A read must ask for the kind that was written, so a layout that differs between writing
// and reading shows up as an error.
class RegisteredClasses : public ::testing::Environment
{
public:
  void SetUp() override { odDbLSRegisterClasses(); }
  void TearDown() override { odDbLSUnregisterClasses(); }
};

// Turns a thrown OdError into its code, and gives eOk when nothing is thrown. Exceptions of other
// types pass through.
inline OdResult errorOf(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Kinds: b bool, s 16-bit, l 32-bit, d double, t text, x bytes, H hard
// pointer, S soft pointer, O hard owner.
struct FiledValue
{
  // Tells which one of the members below holds the value; the others keep their defaults.
  char kind = 0;
  OdInt64 integer = 0;
  double real = 0.0;
  OdString text;
  std::string bytes;
  OdDbObjectId id;
};

class RecordingFiler : public OdDbDwgFiler
{
public:
  explicit RecordingFiler(OdDbDatabase* pDb = nullptr) : m_pDb(pDb) {}

  std::vector<FiledValue> values;
  std::size_t position = 0;
  OdDbAuditInfo* audit = nullptr;

  std::string kinds() const
  {
    std::string k;
    for (const FiledValue& v : values)
      k += v.kind;
    return k;
  }
  // Goes back to the first value and also replaces the audit info, so a call without an argument
  // clears an earlier one.
  void rewind(OdDbAuditInfo* pAudit = nullptr)
  {
    position = 0;
    audit = pAudit;
  }

  OdDbDatabase* database() const override { return m_pDb; }
  OdDbAuditInfo* auditInfo() const override { return audit; }
  // Counts a flat 64 bits for each value not yet read: three values left give 192, and none left
  // gives 0.
  OdUInt64 bitsRemaining() const override { return OdUInt64(values.size() - position) * 64; }

  bool rdBool() override { return take('b').integer != 0; }
  OdInt16 rdInt16() override { return OdInt16(take('s').integer); }
  OdInt32 rdInt32() override { return OdInt32(take('l').integer); }
  double rdDouble() override { return take('d').real; }
  OdString rdString() override { return take('t').text; }
  void rdBytes(void* pBytes, OdUInt32 size) override
  {
    const FiledValue& v = take('x');
    if (v.bytes.size() != size)
      throw OdError(eDwgObjectImproperlyRead);
    std::copy(v.bytes.begin(), v.bytes.end(), static_cast<char*>(pBytes));
  }
  OdDbObjectId rdHardPointerId() override { return take('H').id; }
  OdDbObjectId rdSoftPointerId() override { return take('S').id; }
  OdDbObjectId rdHardOwnershipId() override { return take('O').id; }

  void wrBool(bool value) override { put('b').integer = value ? 1 : 0; }
  void wrInt16(OdInt16 value) override { put('s').integer = value; }
  void wrInt32(OdInt32 value) override { put('l').integer = value; }
  void wrDouble(double value) override { put('d').real = value; }
  void wrString(const OdString& value) override { put('t').text = value; }
  void wrBytes(const void* pBytes, OdUInt32 size) override
  {
    put('x').bytes.assign(static_cast<const char*>(pBytes), size);
  }
  void wrHardPointerId(const OdDbObjectId& id) override { put('H').id = id; }
  void wrSoftPointerId(const OdDbObjectId& id) override { put('S').id = id; }
  void wrHardOwnershipId(const OdDbObjectId& id) override { put('O').id = id; }

private:
  // Both checks come before the step forward, so a failed read leaves position on the value that
  // did not fit.
  const FiledValue& take(char kind)
  {
    if (position >= values.size())
      throw OdError(eEndOfFile);
    if (values[position].kind != kind)
      throw OdError(eDwgObjectImproperlyRead);
    return values[position++];
  }
  // The reference is good only until the next put, which may move the vector's storage; the
  // callers fill it at once.
  FiledValue& put(char kind)
  {
    values.emplace_back();
    values.back().kind = kind;
    return values.back();
  }

  OdDbDatabase* m_pDb;
};

class WarningServices : public OdDbHostAppServices
{
public:
  std::vector<OdString> warnings;
  void warning(const OdString& message) override { warnings.push_back(message); }
};

inline std::vector<OdUInt8> idOf(const OdDbLSObject* pObj)
{
  const OdUInt8* p = pObj->componentId();
  return std::vector<OdUInt8>(p, p + 16);
}

inline void setIdBytes(OdDbLSObject* pObj, OdUInt8 first)
{
  pObj->assertWriteEnabled();
  OdUInt8* p = pObj->componentId();
  // Bytes step by 7 and wrap at 256: from 10 they run 10, 17, 24 up to 115, while from 200 the
  // ninth is 0.
  for (int i = 0; i < 16; ++i)
    p[i] = OdUInt8(first + i * 7);
}
} // namespace dgnls
