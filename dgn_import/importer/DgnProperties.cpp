#include "importer/DgnProperties.h"

#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"

namespace TD_DGN_IMPORT
{
namespace
{
const char* const kLineWeightsMap = "LineWeightsMap";

std::vector<OdImportPropertyDef> dgnPropertyTable()
{
  return {
    {"3dShapeImportMode", OdVariant(OdInt8(1))},
    {"2dShapeImportMode", OdVariant(OdInt8(0))},
    {"3dEllipseImportMode", OdVariant(OdInt8(0))},
    {"2dEllipseImportMode", OdVariant(OdInt8(0))},
    {"3dClosedBSplineCurveImportMode", OdVariant(OdInt8(1))},
    {"2dClosedBSplineCurveImportMode", OdVariant(OdInt8(0))},
    {"3dObjectImportMode", OdVariant(OdInt8(0))},
    // The object itself is replaced below: every dictionary has its own.
    {kLineWeightsMap, OdVariant(static_cast<const OdRxObject*>(nullptr))},
    {"shxFontsPath", OdVariant(OdString())},
    // 255 as a byte: above 7, so no view is chosen.
    {"ImportViewIndex", OdVariant(OdInt8(-1))},
    {"DontImportInvisibleElements", OdVariant(false)},
    {"EraseUnusedResources", OdVariant(false)},
    {"ConvertDgnColorIndicesToTrueColors", OdVariant(false)},
    {"ConvertEmptyDataFieldsToSpaces", OdVariant(true)},
    {"CropXRefExtraClipByExtents", OdVariant(true)},
    {"ShowNewXRefLevels", OdVariant(false)},
    {"ImportDgTextsAsDbMTexts", OdVariant(false)},
    {"ExplodeTextNodes", OdVariant(false)},
    {"RecomputeDimensionsAfterImport", OdVariant(false)},
    {"BreakDimensionAssociation", OdVariant(false)},
    {"ImportPaperSpaceModels", OdVariant(true)},
  };
}
} // namespace

DgnProperties::DgnProperties()
{
  std::vector<OdImportPropertyDef> table = dgnPropertyTable();
  OdDgnImportLineWeightsMapPtr weights = OdDgnImportLineWeightsMapImpl::createObject();
  for (OdImportPropertyDef& def : table)
    if (std::string(def.name) == kLineWeightsMap)
      def.defaultValue = OdVariant(static_cast<const OdRxObject*>(weights.get()));
  define(table);
}

OdSmartPtr<DgnProperties> DgnProperties::create()
{
  return OdRxObjectImpl<DgnProperties>::createObject();
}

// The weight table is read-only as a property: callers change the object
// the importer holds, so that every reader keeps seeing one table.
OdRxObjectPtr DgnProperties::putAt(const OdString& key, OdRxObject* pObject, OdUInt32* pRetId)
{
  if (key == OdString(kLineWeightsMap))
    throw OdError(eNotImplementedYet);
  return OdImportProperties::putAt(key, pObject, pRetId);
}

OdRxObjectPtr DgnProperties::putAt(OdUInt32 id, OdRxObject* pObject)
{
  if (keyAt(id) == OdString(kLineWeightsMap))
    throw OdError(eNotImplementedYet);
  return OdImportProperties::putAt(id, pObject);
}
} // namespace TD_DGN_IMPORT
