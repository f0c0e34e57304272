// Element ids and their stubs. An id is a pointer to a stub that the
// database's handle tree owns; the stub holds the element, or while the
// element waits to be restored from its record, the element's resolver.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdDgDatabase;
class OdDgElement;
class OdDgElementId;
enum OdDgOpenMode : int;
typedef OdSmartPtr<OdDgElement> OdDgElementPtr;

namespace OdDgStubFlags
{
// Set by an erase, cleared by the unerase.
constexpr OdUInt32 kErased = 0x2;
constexpr OdUInt32 kRedirected = 0x100;
// The database keeps one reference to the element (multi-threaded access);
// 0x200 goes with it and is cleared with it.
constexpr OdUInt32 kHeldCompanion = 0x200;
constexpr OdUInt32 kHeld = 0x400;
// Optional values kept in the extension word, one bit per kind: the lowest
// kind's value comes first. The redirect target is the second kind.
constexpr OdUInt32 kFirstExtension = 0x10000;
constexpr OdUInt32 kRedirectTarget = 0x20000;
constexpr OdUInt32 kExtensionKinds = 0x7F0000;
// The one extension value present is the extension word itself.
constexpr OdUInt32 kInlineExtension = 0x800000;
// An object a read added for the database itself (a default element, the
// model table, a table made because the file had none, a record a table
// keeps resident): no file holds it, and the stub walk passes it over.
constexpr OdUInt32 kDatabaseOwn = 0x1000000;
// No usable element: its record failed, its object is no element, or the
// stub was invalidated. Counts as erased, and an unerase leaves it.
constexpr OdUInt32 kNoElement = 0x10000000;
constexpr OdUInt32 kRestorePending = 0x20000000;
constexpr OdUInt32 kLoaded = 0x40000000;
// The object is a stand-in that makes the element when asked, not the
// element itself.
constexpr OdUInt32 kPlaceholder = 0x80000000;
// What an id's erased test looks at, and what tells a stand-in object.
constexpr OdUInt32 kErasedMask = kErased | kNoElement;
constexpr OdUInt32 kPlaceholderMask = kPlaceholder | kRestorePending;
} // namespace OdDgStubFlags

struct OdDgElementStub
{
  OdDgElementStub() = default;
  // Detaches an element that outlives the stub (it must not keep an id
  // into freed memory) and frees the extension values.
  ~OdDgElementStub();
  OdDgElementStub(const OdDgElementStub&) = delete;
  OdDgElementStub& operator=(const OdDgElementStub&) = delete;

  // Flags are touched by restore workers while the loading thread reads
  // other stubs' flags: every change is one atomic operation.
  std::atomic<OdUInt32> flags{0};
  // With kInlineExtension the single extension value; otherwise the first
  // node of a chain of (value, next) nodes in increasing kind order.
  void* extension = nullptr;
  OdUInt64 handle = 0;
  OdRxObjectPtr object;
  OdDgElementStub* owner = nullptr;
  OdDgDatabase* database = nullptr;

  bool hasFlag(OdUInt32 f) const { return (flags.load() & f) != 0; }
  void setFlag(OdUInt32 f) { flags.fetch_or(f); }
  void clearFlag(OdUInt32 f) { flags.fetch_and(~f); }

  // The value of one extension kind (a single bit of kExtensionKinds), or
  // null when the stub has none.
  void* extensionValue(OdUInt32 kind) const;
  // Stores the value of a kind; null removes it.
  void setExtensionValue(OdUInt32 kind, void* value);
  // The stub a redirected stub stands for: null when there is none.
  OdDgElementStub* redirectTarget() const
  {
    return static_cast<OdDgElementStub*>(extensionValue(OdDgStubFlags::kRedirectTarget));
  }
  // A new element for the stub: the old object goes, the no-element and
  // erased marks are cleared, and the element takes the stub as its id.
  void setObject(OdDgElement* element);

private:
  void freeExtensions();
};

// Used when a stub is freed or invalidated while its element may live on:
// an element that somebody else still holds forgets this stub as its id,
// and the stub lets go of it.
void odDgDetachElementFromStub(OdDgElementStub* stub);
// Marks the stub as having no usable element and detaches it.
void odDgInvalidateStub(OdDgElementStub* stub);
// Lets go of a resident element that only its stub holds, with those of
// its components (in record order, depth first) that only their stubs
// hold: for a reader that has finished with elements of a database it
// keeps to itself, so that their memory serves what it builds from them.
// Nothing is written anywhere: a later open of a dropped element answers
// null. False, nothing dropped, for a null, redirected, stand-in, held or
// otherwise kept element.
bool odDgDropResidentElement(const OdDgElementId& id);
// Replaces a redirected id by the id it stands for (null when it has no
// target); any other id stays as it is.
void odDgResolveRedirectedId(OdDgElementId& id);

class OdDgElementId
{
public:
  OdDgElementId() = default;
  explicit OdDgElementId(OdDgElementStub* stub) : m_stub(stub) {}

  bool isNull() const { return m_stub == nullptr; }
  bool isValid() const { return m_stub != nullptr; }
  // The handle of the element the id stands for: a redirected id answers
  // its target's (one step), and the null id, or a redirect without target,
  // the shared zero.
  const OdUInt64& getHandle() const
  {
    const OdDgElementStub* s = standsFor();
    return s ? s->handle : zeroHandle();
  }
  // The database of the element the id stands for, as getHandle.
  OdDgDatabase* database() const
  {
    const OdDgElementStub* s = standsFor();
    return s ? s->database : nullptr;
  }
  // The database that made the stub, redirected or not.
  OdDgDatabase* originalDatabase() const { return m_stub ? m_stub->database : nullptr; }
  // The null id counts as erased: nothing opens from it.
  bool isErased() const { return !m_stub || m_stub->hasFlag(OdDgStubFlags::kErasedMask); }
  // Whether the element is in memory (not behind a resolver).
  bool isLoaded() const { return m_stub && !m_stub->hasFlag(OdDgStubFlags::kRestorePending); }
  OdDgElementStub* stub() const { return m_stub; }

  // The element opened for read, restored from its record first when it
  // is still unloaded; null for a null or erased id, or when the open hook
  // refuses. Elements here stay in memory and are never closed, so the
  // open keeps the record in the mode it was in (see openForCaller).
  OdDgElementPtr openObject() const;
  // As openObject, but with `openErased` an erased element opens too (the
  // notices its reactors hear go to erased listeners as well).
  OdDgElementPtr openObject(bool openErased) const;
  // The open for callers that never close what they open: the open in
  // `mode` on every step (redirects, the erased test, the open hook or its
  // overrule, the stub's lock, hold and restore), except that the record
  // is left closed when it was closed (a closed record is one nobody holds
  // in a mode, and any change may enter it) and no mode is lowered, since
  // no close would ever give a mode set here back. `previousMode`, when
  // given, receives the record's mode from before.
  OdDgElementPtr openForCaller(OdDgOpenMode mode, bool openErased = false,
                               OdDgOpenMode* previousMode = nullptr) const;
  // Opens the element in `mode`: its record is put in that mode through the
  // element's open hook (or an overrule of it). `previousMode`, when given,
  // receives the record's mode from before (kDgNotOpen for a closed one).
  // Null when nothing opens, also when the hook refuses.
  OdDgElementPtr openObject(OdDgOpenMode mode, bool openErased = false, OdDgOpenMode* previousMode = nullptr) const;
  // As openObject, but never null: OdError(eNullObjectId) for the null id;
  // when nothing opens, OdError(ePermanentlyErased) if erased elements were
  // asked for too, else OdError(eWasErased).
  OdDgElementPtr safeOpenObject(bool openErased = false) const;
  OdDgElementPtr safeOpenObject(OdDgOpenMode mode, bool openErased = false) const;

  // Ids of different databases compare as the ids they are redirected to
  // (a reference into an attached file and the host's stand-in for it);
  // ids of one database by stub. The orderings are by stub address: for an
  // order that is the same on every run, key by OdDgElementIdHandleLess.
  bool operator==(const OdDgElementId& o) const { return compareKey(o) == o.compareKey(*this); }
  bool operator!=(const OdDgElementId& o) const { return !(*this == o); }
  bool operator<(const OdDgElementId& o) const { return compareKey(o) < o.compareKey(*this); }
  bool operator>(const OdDgElementId& o) const { return o < *this; }
  bool operator<=(const OdDgElementId& o) const { return !(o < *this); }
  bool operator>=(const OdDgElementId& o) const { return !(*this < o); }

private:
  OdDgElementPtr open(OdDgOpenMode mode, bool openErased, OdDgOpenMode* previousMode, bool lasting) const;
  // The stub a redirected id stands for (one step), else the id's own.
  const OdDgElementStub* standsFor() const
  {
    if (!m_stub || !m_stub->hasFlag(OdDgStubFlags::kRedirected))
      return m_stub;
    return m_stub->redirectTarget();
  }
  static const OdUInt64& zeroHandle()
  {
    static const OdUInt64 zero = 0;
    return zero;
  }
  // The address this id compares by against `o`.
  std::uintptr_t compareKey(const OdDgElementId& o) const
  {
    const OdDgElementStub* s = m_stub;
    if (s && o.m_stub && s->database != o.m_stub->database && s->hasFlag(OdDgStubFlags::kRedirected))
      s = s->redirectTarget();
    return reinterpret_cast<std::uintptr_t>(s);
  }

  OdDgElementStub* m_stub = nullptr;
};

// The order of ids that does not depend on where stubs happen to be
// allocated within a database: by handle, ids without handle by stub;
// databases by address. Containers whose walk decides an output's
// order key by it.
struct OdDgElementIdHandleLess
{
  bool operator()(const OdDgElementId& a, const OdDgElementId& b) const;
};
template <class T>
using OdDgElementIdMap = std::map<OdDgElementId, T, OdDgElementIdHandleLess>;
using OdDgElementIdSet = std::set<OdDgElementId, OdDgElementIdHandleLess>;
