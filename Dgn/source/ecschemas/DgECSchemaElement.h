// The EC schema element (element type 39, subtype 235): one EC schema of
// the design file, stored as an EC XML document in the DGN XML container
// (DgSchemaStorage.h). Its record and chunks stay as read until a new
// document is set; the model the document describes is read by the EC
// schema reader through the document reader hook.
#pragma once

#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"

class OdDgECSchema : public OdDgElement, public OdDgSchemaBearing
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgECSchema);

public:
  OdDgECSchema();
};
typedef OdSmartPtr<OdDgECSchema> OdDgECSchemaPtr;

// The schemas every database knows without a schema element: name,
// version and namespace prefix. Filled at module start, emptied at stop;
// read without locks in between.
struct OdDgStandardECSchema
{
  OdString name;
  OdString version;
  OdString prefix;
};
void odDgRegisterStandardECSchemas();
void odDgUnregisterStandardECSchemas();
const std::vector<OdDgStandardECSchema>& odDgStandardECSchemas();
// The standard schema of that name (exact), or null.
const OdDgStandardECSchema* odDgFindStandardECSchema(const OdString& name);
