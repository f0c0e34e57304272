// Element ids and their stubs. An id is a pointer to a stub that the
// database's handle tree owns; the stub holds the element, or while the
// element waits to be restored from its record, the element's resolver.
#pragma once

#include <atomic>
#include <functional>

#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDgDatabase;
class OdDgElement;
typedef OdSmartPtr<OdDgElement> OdDgElementPtr;

namespace OdDgStubFlags
{
constexpr OdUInt32 kRedirected = 0x100;
// The database keeps one reference to the element (multi-threaded access);
// 0x200 goes with it and is cleared with it.
constexpr OdUInt32 kHeldCompanion = 0x200;
constexpr OdUInt32 kHeld = 0x400;
constexpr OdUInt32 kErased = 0x10000000;
constexpr OdUInt32 kRestorePending = 0x20000000;
constexpr OdUInt32 kLoaded = 0x40000000;
} // namespace OdDgStubFlags

struct OdDgElementStub
{
  // Flags are touched by restore workers while the loading thread reads
  // other stubs' flags: every change is one atomic operation.
  std::atomic<OdUInt32> flags{0};
  OdUInt64 handle = 0;
  OdRxObjectPtr object;
  OdDgElementStub* owner = nullptr;
  OdDgDatabase* database = nullptr;

  bool hasFlag(OdUInt32 f) const { return (flags.load() & f) != 0; }
  void setFlag(OdUInt32 f) { flags.fetch_or(f); }
  void clearFlag(OdUInt32 f) { flags.fetch_and(~f); }
};

class OdDgElementId
{
public:
  OdDgElementId() = default;
  explicit OdDgElementId(OdDgElementStub* stub) : m_stub(stub) {}

  bool isNull() const { return m_stub == nullptr; }
  bool isValid() const { return m_stub != nullptr; }
  OdUInt64 getHandle() const { return m_stub ? m_stub->handle : 0; }
  OdDgDatabase* database() const { return m_stub ? m_stub->database : nullptr; }
  // The database that made the stub. No stub here stands for another
  // database's, so it is the id's database.
  OdDgDatabase* originalDatabase() const { return m_stub ? m_stub->database : nullptr; }
  bool isErased() const { return m_stub && m_stub->hasFlag(OdDgStubFlags::kErased); }
  // Whether the element is in memory (not behind a resolver).
  bool isLoaded() const { return m_stub && !m_stub->hasFlag(OdDgStubFlags::kRestorePending); }
  OdDgElementStub* stub() const { return m_stub; }

  // The element, restored from its record first when it is still unloaded;
  // null for a null or erased id.
  OdDgElementPtr openObject() const;
  // As openObject, but with `openErased` an erased element opens too (the
  // notices its reactors hear go to erased listeners as well).
  OdDgElementPtr openObject(bool openErased) const;
  // As openObject, but never null: OdError(eNullObjectId) for the null id;
  // when nothing opens, OdError(ePermanentlyErased) if erased elements were
  // asked for too, else OdError(eWasErased).
  OdDgElementPtr safeOpenObject(bool openErased = false) const;

  bool operator==(const OdDgElementId& o) const { return m_stub == o.m_stub; }
  bool operator!=(const OdDgElementId& o) const { return m_stub != o.m_stub; }
  // Ordered by handle within a database, databases by address; ids
  // without handle by their stubs.
  bool operator<(const OdDgElementId& o) const;

private:
  OdDgElementStub* m_stub = nullptr;
};
