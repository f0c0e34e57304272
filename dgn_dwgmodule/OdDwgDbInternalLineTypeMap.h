// Which linetype of a referenced drawing stands for which DGN line style.
// A drawing made from a DGN file carries the DGN line codes 1 to 7 as the
// linetypes "DGN1" to "DGN7"; drawn inside a DGN view they are drawn with
// the host's line styles 1 to 7 instead of their dash arrays.
#pragma once

#include <map>

#include "OdDbObjectId.h"
#include "database/DgElementId.h"

class OdDgDatabase;
class OdDbDatabase;

class OdDwgDbInternalLineTypeMap
{
public:
  OdDwgDbInternalLineTypeMap() = default;
  // Maps "DGN1" to "DGN7" of the drawing's linetype table to the entries 1
  // to 7 of the DGN line-style table; empty when either database is null
  // or lacks its table. OdError(eNotThatKindOfClass) when the drawing's
  // linetype table is of another class.
  OdDwgDbInternalLineTypeMap(OdDgDatabase* dgn, OdDbDatabase* drawing);
  virtual ~OdDwgDbInternalLineTypeMap();

  // The DGN line-style record id for the drawing linetype, null when none.
  OdDgElementId lookup(const OdDbObjectId& linetypeId) const;
  std::size_t size() const { return m_map.size(); }
  bool empty() const { return m_map.empty(); }
  void clear() { m_map.clear(); }
  // Replaces this map's entries by copies of the other's.
  void assign(const OdDwgDbInternalLineTypeMap& other) { m_map = other.m_map; }

private:
  std::map<OdDbObjectId, OdDgElementId> m_map;
};
