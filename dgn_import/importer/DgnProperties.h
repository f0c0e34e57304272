// The importer's properties: a dictionary of named, typed values. Their
// kinds are those of their defaults; "LineWeightsMap" is the importer's own
// weight table, which cannot be replaced (eNotImplementedYet) but is
// changed through its own operations.
#pragma once

#include "OdImportProperties.h"
#include "OdSmartPtr.h"

namespace TD_DGN_IMPORT
{
class DgnProperties : public OdImportProperties
{
public:
  static OdSmartPtr<DgnProperties> create();

  OdRxObjectPtr putAt(const OdString& key, OdRxObject* pObject, OdUInt32* pRetId = nullptr) override;
  OdRxObjectPtr putAt(OdUInt32 id, OdRxObject* pObject) override;

protected:
  DgnProperties();
};
typedef OdSmartPtr<DgnProperties> DgnPropertiesPtr;
} // namespace TD_DGN_IMPORT
