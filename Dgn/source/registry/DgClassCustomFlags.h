// Custom flags the vocabulary's classes are registered with. The
// drawable classes of the element registry carry 3 (an entity drawn with
// nesting), which the drawable base reports for each of their objects;
// the database's own elements (its tables and records, the collections,
// the control and data elements no model draws) carry none, except the
// models and the reference attachment header, which are drawn as nested
// entities too. A family whose classes differ (shared cell definitions,
// raster components) decides before falling back on this answer.
#pragma once

#include <cstddef>

namespace OdDgClassFlagsDetail
{
constexpr bool sameName(const char* a, const char* b)
{
  while (*a && *a == *b)
  {
    ++a;
    ++b;
  }
  return *a == *b;
}

// The database's own classes of the vocabulary, registered without flags.
constexpr const char* kDatabaseClasses[] = {
    "OdDgACS",
    "OdDgApplicationData",
    "OdDgColorBook",
    "OdDgColorBookTable",
    "OdDgColorTable",
    "OdDgDesignFileHeader",
    "OdDgDgnStoreComponent",
    "OdDgDgnStoreHeader",
    "OdDgDictionary",
    "OdDgDictionaryTable",
    "OdDgDictionaryTableRecord",
    "OdDgDimStyleTable",
    "OdDgDimStyleTableRecord",
    "OdDgDisplayStyleTable",
    "OdDgDisplayStyleTableRecord",
    "OdDgECSchema",
    "OdDgElementIdPath",
    "OdDgElementTemplate",
    "OdDgElementTemplateTable",
    "OdDgEnvironmentMapTable",
    "OdDgFontTable",
    "OdDgFontTableRecord",
    "OdDgImageBackground",
    "OdDgInternalPlotStyle",
    "OdDgItemTypeBasedVariable",
    "OdDgItemTypeLibrary",
    "OdDgLevelFilterTable",
    "OdDgLevelFilterTableRecord",
    "OdDgLevelMask",
    "OdDgLevelMaskIndexTable",
    "OdDgLevelMaskIndexTableRecord",
    "OdDgLevelTable",
    "OdDgLevelTableRecord",
    "OdDgLineStyleDefTable",
    "OdDgLineStyleDefTableRecord",
    "OdDgLineStyleTable",
    "OdDgLineStyleTableRecord",
    "OdDgLinkSet",
    "OdDgLinkSetTable",
    "OdDgMaterialTable",
    "OdDgMaterialTableRecord",
    "OdDgMatrixDoubleData",
    "OdDgMatrixHeader",
    "OdDgMatrixIntegerData",
    "OdDgModelSheetDraw",
    "OdDgModelTable",
    "OdDgMultilineStyleTable",
    "OdDgMultilineStyleTableRecord",
    "OdDgNamedGroupComponent",
    "OdDgNamedGroupHeader",
    "OdDgNamedViewTable",
    "OdDgNonModelElementCollection",
    "OdDgPrintStyleTable",
    "OdDgPrintStyleTableRecord",
    "OdDgPrototypeElement",
    "OdDgPrototypeElementTable",
    "OdDgReferenceAttachmentLevelMaskGroup",
    "OdDgReferenceLayout",
    "OdDgReferenceOrder",
    "OdDgReferenceOverride",
    "OdDgRegAppTable",
    "OdDgRegAppTableRecord",
    "OdDgSharedCellDefinitionTable",
    "OdDgTable",
    "OdDgTableRecord",
    "OdDgTagDefinitionSet",
    "OdDgTagDefinitionSetTable",
    "OdDgTextStyleTable",
    "OdDgTextStyleTableRecord",
    "OdDgTextStyleTableRecordEx",
    "OdDgVariable",
    "OdDgVariableValuesSet",
    "OdDgVariablesList",
    "OdDgView",
    "OdDgViewGroup",
    "OdDgViewGroupTable",
    "OdDgWhiteMaterial",
    "OdDgXMLCustomSchemaContainer",
    "OdDgXMLSchemaContainer",
};
} // namespace OdDgClassFlagsDetail

constexpr int odDgVocabularyCustomFlags(const char* className)
{
  for (const char* name : OdDgClassFlagsDetail::kDatabaseClasses)
    if (OdDgClassFlagsDetail::sameName(name, className))
      return 0;
  return 3;
}
