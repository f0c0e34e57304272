// The importers of DGN complex strings and complex shapes: the chain
// becomes one lightweight polyline (a complex shape in region mode a
// region), its fills hatches; a chain that gives no polyline goes to the
// generic conversion, after what the importer made is taken back.
#pragma once

#include "OdDbEntity.h"
#include "protocol/OdDgnImportPE.h"

class OdDgGraphicsElement;

namespace TD_DGN_IMPORT
{
class OdDgComplexStringImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgComplexShapeImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// A region over the closed boundary loops of the element (a complex shape,
// a shape, an ellipse, or a cell whose members bound areas; loops inside
// others are holes), appended to the owner with the database's defaults
// and the element's symbology. Null when the element bounds no planar
// area; never throws.
OdDbEntityPtr createRegionFromElement(const OdDgGraphicsElement* element, OdDbBlockTableRecord* owner);

OdDgnImportPE* complexStringImporter();
OdDgnImportPE* complexShapeImporter();
} // namespace TD_DGN_IMPORT
