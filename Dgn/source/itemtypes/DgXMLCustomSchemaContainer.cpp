#include "itemtypes/DgXMLCustomSchemaContainer.h"

OdDgXMLCustomSchemaContainer::OdDgXMLCustomSchemaContainer()
  : OdDgSchemaBearing(*this, OdDgSchemaElementKind::kXMLCustomSchemaContainer)
{
  initNewRecord(39, 236, false);
  initSchemaRecord(kOdDgSchemaRecordWord2);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}
