// The map from (element type, column) to the run-time class that the loader
// creates for a record. Written while the DGN module starts and stops, only
// read in between (also by restore workers).
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdRxClass.h"
#include "OdSmartPtr.h"

class OdDgElement;
typedef std::vector<OdUInt8> OdDgByteArray;

// What a kind asks of the loader for its records beyond the class the table
// gives them, looked up by record type. The kinds register their hooks when
// the module starts; the loader calls whatever is there and names no kind.
struct OdDgKindHooks
{
  // After a record read from a file is in `element`: `size` bytes at
  // `record`, whose header gives `attributeOffset`.
  void (*recordRead)(OdDgElement& element, const OdUInt8* record, std::size_t size,
                     OdUInt64 attributeOffset) = nullptr;
  // The element moved into the more specific class that what it carries
  // names, or null when it keeps its class. `childCount` is the count its
  // record's key read.
  OdSmartPtr<OdDgElement> (*refine)(OdDgElement& element, OdUInt32 childCount) = nullptr;
  // Before `record`, just written for `element`, is stored in a file.
  void (*recordWritten)(const OdDgElement& element, OdDgByteArray& record) = nullptr;
  // False when the element's components are not records of the file (they
  // travel in the element's own record or X-attributes): the save leaves
  // them out. Without the hook they are written after it.
  bool (*componentsAreRecords)(const OdDgElement& element) = nullptr;
};

class OdDgElementTypeTable
{
public:
  OdDgElementTypeTable();
  // The overflow map's classes go first, then the rows' from the last.
  ~OdDgElementTypeTable();
  OdDgElementTypeTable(const OdDgElementTypeTable&) = delete;
  OdDgElementTypeTable& operator=(const OdDgElementTypeTable&) = delete;

  // The table of the running DGN module, or null while none runs.
  static OdDgElementTypeTable* getInstance();
  // The module makes a fresh table when it starts and lets it go when it
  // stops; nothing else does.
  static OdDgElementTypeTable* startInstance();
  static void stopInstance();

  // Empty rows of their sizes. OdError(eOutOfMemory) when they cannot be
  // made; the table then keeps what it had.
  void initialize();
  // A null class empties the entry. Type 0xFFFF (classes without a type of
  // their own) is ignored. OdError(eOutOfMemory) when the overflow map
  // cannot grow.
  void registerClass(OdUInt16 type, OdUInt8 subtype, OdRxClass* cls);
  void unregisterClass(OdUInt16 type, OdUInt8 subtype);
  // The class for a record's type and column, or null.
  OdRxClass* lookup(OdInt32 type, OdUInt32 column) const;

  // Sets the hooks of a record type that `hooks` gives (non-null); those it
  // leaves null stay as they were, so several kinds can share a type.
  void registerKindHooks(OdUInt16 type, const OdDgKindHooks& hooks);
  // The hooks of a record type, or null when no kind registered any.
  const OdDgKindHooks* kindHooks(OdInt32 type) const;

private:
  friend class OdDgModuleState;
  std::vector<std::vector<OdRxClassPtr>> m_rows;
  std::map<OdInt32, OdRxClassPtr> m_overflow;
  std::map<OdInt32, OdDgKindHooks> m_hooks;
};

// What an element class's registration does to the running module's table
// (nothing while no module runs, nor for type 0xFFFF): enter the class's
// descriptor, or take out the entry when it still names that descriptor
// (another class may have taken the pair meanwhile).
void odDgEnterElementClass(OdUInt16 type, OdUInt8 subtype, OdRxClass* cls);
void odDgLeaveElementClass(OdUInt16 type, OdUInt8 subtype, const OdRxClass* cls);
