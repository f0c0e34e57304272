#include "lineweights/OdDgnImportLineWeightsMap.h"

#include <algorithm>

#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "context/DgnImportContext.h"
#include "elements/DgElement.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"

RX_DEFINE_BUILTIN_MEMBERS(OdDgnImportLineWeightsMap, OdRxObject, nullptr)

namespace
{
const OdInt32 kDefaultWeights[OdDgnImportLineWeightsMapImpl::kEntryCount] = {
  0,   13,  30,  40,  53,  70,  80,  100, 106, 120, 140, 158, 158, 158, 200, 211, 211,
  211, 211, 211, 211, 211, 211, 211, 211, 211, 211, 211, 211, 211, 211, 211, -1,  -2};

// The drawing database's line weights.
const OdInt32 kDrawingWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                   53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Entries 32 and 33 hold by level (-1) and by cell (-2); -1 for a weight
// the table has no entry for.
int entryOf(OdInt32 dgnWeight)
{
  if (dgnWeight >= 0 && dgnWeight <= 31)
    return dgnWeight;
  if (dgnWeight == -1)
    return 32;
  if (dgnWeight == -2)
    return 33;
  return -1;
}

OdInt32 lookUp(const OdInt32* table, OdInt32 dgnWeight)
{
  const int entry = entryOf(dgnWeight);
  return entry < 0 ? 0 : table[entry];
}
} // namespace

OdDgnImportLineWeightsMapImpl::OdDgnImportLineWeightsMapImpl()
{
  resetToDefaults();
}

OdDgnImportLineWeightsMapPtr OdDgnImportLineWeightsMapImpl::createObject()
{
  return OdRxObjectImpl<OdDgnImportLineWeightsMapImpl, OdDgnImportLineWeightsMap>::createObject();
}

OdResult OdDgnImportLineWeightsMapImpl::setLineWeight(OdUInt32 dgnWeight, OdInt32 lineWeight)
{
  if (dgnWeight > 31 || std::find(std::begin(kDrawingWeights), std::end(kDrawingWeights), lineWeight) ==
                          std::end(kDrawingWeights))
    return eInvalidIndex;
  m_weights[dgnWeight] = lineWeight;
  return eOk;
}

void OdDgnImportLineWeightsMapImpl::copyFrom(const OdDgnImportLineWeightsMap* source)
{
  if (!source)
    return;
  // A value this map refuses keeps the entry it had.
  for (OdUInt32 w = 0; w <= 31; ++w)
    setLineWeight(w, source->getLineWeight(static_cast<OdInt32>(w)));
}

OdInt32 OdDgnImportLineWeightsMapImpl::getLineWeight(OdInt32 dgnWeight) const
{
  return lookUp(m_weights, dgnWeight);
}

void OdDgnImportLineWeightsMapImpl::resetToDefaults()
{
  std::copy(std::begin(kDefaultWeights), std::end(kDefaultWeights), m_weights);
}

namespace TD_DGN_IMPORT
{
OdInt32 getDefaultLineWeight(OdInt32 dgnWeight)
{
  return lookUp(kDefaultWeights, dgnWeight);
}

OdInt32 convertLineWeight(OdInt32 dgnWeight)
{
  if (getOverrideWeight())
    dgnWeight = static_cast<OdInt32>(getOverrideWeightValue());
  if (const DgnImporter* importer = currentImporter())
    return importer->getLineWeight(dgnWeight);
  return getDefaultLineWeight(dgnWeight);
}

OdInt32 DgnImporter::getLineWeight(OdInt32 dgnWeight) const
{
  // The property holds its table for the importer's whole life and cannot
  // be replaced: read from the record, not looked up by name for every
  // element. The built-in table answers only should a record lack it.
  OdDgnImportLineWeightsMapPtr map = OdDgnImportLineWeightsMap::cast(propertyRecord().lineWeightsMap);
  return map.isNull() ? getDefaultLineWeight(dgnWeight) : map->getLineWeight(dgnWeight);
}

OdDgElementId getElementMaterialId(const OdDgGraphicsElement* element)
{
  return element ? element->getMaterial() : OdDgElementId();
}
} // namespace TD_DGN_IMPORT
