// Item type libraries (element type 39, subtype 238) and XML schema
// containers (subtype 237, made through the interface only): an EC schema
// document of item types in the DGN XML container, stored as the EC schema
// element stores its own (ecschemas/DgSchemaStorage.h). The library keeps
// its name and version in X-attributes as well.
#pragma once

#include <functional>
#include <vector>

#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"

class OdDgItemTypeLibrary : public OdDgElement, public OdDgSchemaBearing
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgItemTypeLibrary);

public:
  OdDgItemTypeLibrary();

protected:
  OdDgItemTypeLibrary(OdUInt8 subtype, OdDgSchemaElementKind kind);
};
typedef OdSmartPtr<OdDgItemTypeLibrary> OdDgItemTypeLibraryPtr;

class OdDgXMLSchemaContainer : public OdDgItemTypeLibrary
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgXMLSchemaContainer);

public:
  OdDgXMLSchemaContainer();
};
typedef OdSmartPtr<OdDgXMLSchemaContainer> OdDgXMLSchemaContainerPtr;

class OdDgElementTypeTable;
// Tag set records (39) that are item type libraries or EC schemas become
// elements of those classes: an extended type X-attribute 0xEC340000 marks
// both, a library name starting "DgnCustomItemTypes_" the libraries; older
// schemas say so only in the XML text of their one definition.
void odDgRegisterTagSetRefinement(OdDgElementTypeTable& table);
// What the database and the module ask of the schema-bearing elements: their
// classes for the tag set table, the standard schema table (emptied at
// stop through `undo`).
void odDgRegisterSchemaElementHooks(std::vector<std::function<void()>>& undo);
