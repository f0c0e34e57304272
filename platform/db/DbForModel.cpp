#include "OdDbSymbolTableRecord.h"

OdDbObjectId OdDbLayerTableRecord::materialId() const { return m_materialId; }

void OdDbLayerTableRecord::setMaterialId(const OdDbObjectId& id)
{
  assertWriteEnabled();
  m_materialId = id;
}
