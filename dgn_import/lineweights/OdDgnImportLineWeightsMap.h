// The translation of DGN line weights (0 to 31, by level, by cell) into the
// drawing database's fixed line weights (hundredths of a millimetre, by
// layer, by block). The importer owns one table, its property
// "LineWeightsMap", which an application may change before a run.
#pragma once

#include "OdResult.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "database/DgElementId.h"

class OdDgGraphicsElement;

class OdDgnImportLineWeightsMap : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDgnImportLineWeightsMap)

public:
  // eInvalidIndex, nothing changed, for a weight above 31 or a line weight
  // the drawing database does not have.
  virtual OdResult setLineWeight(OdUInt32 dgnWeight, OdInt32 lineWeight) = 0;
  // Weights 0 to 31 through this map's setter; nothing for a null source.
  virtual void copyFrom(const OdDgnImportLineWeightsMap* source) = 0;
  // Weights 0 to 31, -1 (by level) and -2 (by cell); 0 for anything else.
  virtual OdInt32 getLineWeight(OdInt32 dgnWeight) const = 0;
  virtual void resetToDefaults() = 0;
};
typedef OdSmartPtr<OdDgnImportLineWeightsMap> OdDgnImportLineWeightsMapPtr;

class OdDgnImportLineWeightsMapImpl : public OdDgnImportLineWeightsMap
{
public:
  // 0 to 31, then by level, then by cell.
  static constexpr int kEntryCount = 34;

  static OdDgnImportLineWeightsMapPtr createObject();

  OdResult setLineWeight(OdUInt32 dgnWeight, OdInt32 lineWeight) override;
  void copyFrom(const OdDgnImportLineWeightsMap* source) override;
  OdInt32 getLineWeight(OdInt32 dgnWeight) const override;
  void resetToDefaults() override;

protected:
  OdDgnImportLineWeightsMapImpl();

private:
  OdInt32 m_weights[kEntryCount];
};

namespace TD_DGN_IMPORT
{
// The built-in table's answer, as OdDgnImportLineWeightsMap::getLineWeight.
OdInt32 getDefaultLineWeight(OdInt32 dgnWeight);
// The weight a DGN weight becomes: the context's weight override first, then
// the importer's table, or the built-in one with no importer.
OdInt32 convertLineWeight(OdInt32 dgnWeight);
// The material record an element refers to; null for kinds without
// materials.
OdDgElementId getElementMaterialId(const OdDgGraphicsElement* element);
} // namespace TD_DGN_IMPORT
