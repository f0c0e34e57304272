// The XML custom schema container (element type 39, subtype 236), made
// through the interface only: a custom EC schema document in the DGN XML
// container, stored as the EC schema element stores its own
// (ecschemas/DgSchemaStorage.h).
#pragma once

#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"

class OdDgXMLCustomSchemaContainer : public OdDgElement, public OdDgSchemaBearing
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgXMLCustomSchemaContainer);

public:
  OdDgXMLCustomSchemaContainer();
};
typedef OdSmartPtr<OdDgXMLCustomSchemaContainer> OdDgXMLCustomSchemaContainerPtr;
