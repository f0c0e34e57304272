#include "OdDwgDbInternalLineTypeMap.h"

#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "linestyles/DgTableRecordClasses.h"

OdDwgDbInternalLineTypeMap::OdDwgDbInternalLineTypeMap(OdDgDatabase* dgn, OdDbDatabase* drawing)
{
  if (!dgn || !drawing)
    return;
  OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable(kDgOpenForRead);
  const OdDbObjectId tableId = drawing->getLinetypeTableId();
  if (tableId.isNull() || styles.isNull())
    return;
  OdDbObjectPtr object = tableId.openObject();
  OdDbLinetypeTable* linetypes = dynamic_cast<OdDbLinetypeTable*>(object.get());
  if (!linetypes)
    throw OdError(eNotThatKindOfClass);
  // Only the seven line codes have standard styles of these numbers.
  for (OdUInt32 n = 1; n <= 7; ++n)
  {
    OdString name;
    name.format(L"DGN%u", n);
    const OdDbObjectId linetype = linetypes->getAt(name);
    if (!linetype.isNull())
      m_map[linetype] = styles->getAt(n);
  }
}

OdDwgDbInternalLineTypeMap::~OdDwgDbInternalLineTypeMap()
{
  m_map.clear();
}

OdDgElementId OdDwgDbInternalLineTypeMap::lookup(const OdDbObjectId& linetypeId) const
{
  const auto it = m_map.find(linetypeId);
  return it == m_map.end() ? OdDgElementId() : it->second;
}
