// The map from (element type, column) to the run-time class that the loader
// creates for a record. Written while the DGN module starts and stops, only
// read in between (also by restore workers).
#pragma once

#include <map>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdRxClass.h"

class OdDgElementTypeTable
{
public:
  OdDgElementTypeTable();

  // The table of the running DGN module, or null while none runs.
  static OdDgElementTypeTable* getInstance();

  void initialize();
  // A null class empties the entry. Type 0xFFFF (classes without a type of
  // their own) is ignored.
  void registerClass(OdUInt16 type, OdUInt8 subtype, OdRxClass* cls);
  void unregisterClass(OdUInt16 type, OdUInt8 subtype);
  // The class for a record's type and column, or null.
  OdRxClass* lookup(OdInt32 type, OdUInt32 column) const;

private:
  friend class OdDgModuleState;
  std::vector<std::vector<OdRxClassPtr>> m_rows;
  std::map<OdInt32, OdRxClassPtr> m_overflow;
};
