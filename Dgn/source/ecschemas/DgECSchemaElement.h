// The EC schema element (element type 39, subtype 235): one EC schema of
// the design file, stored as an EC XML document in the DGN XML container
// (DgSchemaStorage.h). Its record and chunks stay as read until a new
// document is set; the model the document describes is read by the EC
// schema reader through the document reader hook.
#pragma once

#include <vector>

#include "ec/DgECReferences.h"
#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"

class OdDgECSchema : public OdDgElement, public OdDgSchemaBearing
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgECSchema);

public:
  OdDgECSchema();
};
typedef OdSmartPtr<OdDgECSchema> OdDgECSchemaPtr;

// The schemas every database knows without a schema element. Filled at
// module start (emptied first), emptied at stop; read without locks in
// between.
void odDgRegisterStandardECSchemas();
void odDgUnregisterStandardECSchemas();
const std::vector<OdDgECSchemaReference>& odDgStandardECSchemas();
// The standard schema of that (encoded) name, exact, or null.
const OdDgECSchemaReference* odDgFindStandardECSchema(const OdString& name);
