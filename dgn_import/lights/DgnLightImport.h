// The importers of DGN lights. A DGN light is a 3D cell at the light's
// position, turned by the cell's frame, whose settings the DGN library reads
// from the cell's texts; each becomes one drawing light in the owner block.
// The symbol the cell draws is not imported, except the rectangle of an
// area light, which shows the light's shape and goes in before the light.
#pragma once

#include "protocol/OdDgnImportPE.h"

class OdDbLight;

namespace TD_DGN_IMPORT
{
class OdDgnPointLightImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgnDirectionLightImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgnSpotLightImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgnAreaLightImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The shadow map size a DGN shadow resolution gives: its low 16 bits when
// they are a power of two from 64 to 4096, else 256.
OdUInt16 lightShadowMapSize(OdUInt32 resolution);

OdDgnImportPE* pointLightImporter();
OdDgnImportPE* distantLightImporter();
OdDgnImportPE* spotLightImporter();
OdDgnImportPE* areaLightImporter();
} // namespace TD_DGN_IMPORT
