/*
 * Defines the shared name strings and maps a light's cell name to its kind number. The strings are
 * objects built at run time, so initialisers of static objects in other source files cannot count
 * on them being ready. odDgLightKindOfName compares against the first five.
 */
#include "registry/DgModuleNames.h"

// Built from wide literals when the static objects are built, in this order.
namespace OdDgNames
{
const OdString kDistantLight(L"DISTLT");
const OdString kPointLight(L"PNTLT");
const OdString kSpotLight(L"SPOTLT");
const OdString kAreaLight(L"AREALT");
const OdString kSkyLight(L"SKYLT");
// Two entries because the spellings differ in case, which an exact comparison tells apart.
const OdString kAssocRegionUpper(L"ASSOCIATIVE REGION");
const OdString kAssocRegionName(L"Associative Region");
const OdString kTableData(L"TableData");
const OdString kCellData(L"CellData");
const OdString kMergeData(L"MergeData");
const OdString kFill(L"Fill");
const OdString kSymbology(L"Symbology");
const OdString kEdgeRun(L"EdgeRun");
const OdString kRowData(L"RowData");
const OdString kColumnData(L"ColumnData");
const OdString kTextSnippetClass(L"dgnTextSnippetStoredClass");
const OdString kPcmCell(L"PCMCell");
const OdString kPcmCellDef(L"PCMCellDef");
const OdString kSmartSurface(L"Smart Surface");
const OdString kSmartSurfaceShort(L"SMSURF");
const OdString kSmartSolid(L"Smart Solid");
const OdString kSmartSolidShort(L"SMSLD");
const OdString kFeatureSolid(L"Feature Solid");
const OdString kTextTableSchema(L"TextTableElementPrivateSchema");
const OdString kTextSnippetSchema(L"dgnTextSnippetStoredSchema");
const OdString kPcmSchema(L"PCMPersistence");
const OdString kComponentSchema(L"DgnComponentSchema");
const OdString kParameterValuesContainer(L"DgnParameterValuesContainer");
const OdString kItemTypeSchemaPrefix(L"DgnCustomItemTypes_");
// These four have the same text as kDesignHeaderStream, kModelFlagsStream, kModelHeaderStream and
// kModelIndexStream below, so a change to one must be made to its partner too.
const OdString kChunkHeader(L"Dgn~H");
const OdString kChunkModelFlags(L"Dgn~Mf");
const OdString kChunkModelHeader(L"Dgn~Mh");
const OdString kChunkModelIndex(L"Dgn~Mix");
const OdString kNonModelStorage(L"Dgn^Nm");
// An X-attribute storage is named like its element storage with an A added, as in Dgn^Nm and
// Dgn^NmA.
const OdString kNonModelXAttrStorage(L"Dgn^NmA");
const OdString kGraphicStorage(L"Dgn^G");
const OdString kGraphicXAttrStorage(L"Dgn^GA");
const OdString kControlStorage(L"Dgn^C");
const OdString kControlXAttrStorage(L"Dgn^CA");
const OdString kModelHeaderStream(L"Dgn~Mh");
const OdString kModelIndexStorage(L"Dgn^Ix");
const OdString kModelIndexStream(L"Dgn~Mix");
const OdString kModelsStorage(L"Dgn-Md");
const OdString kDesignHeaderStream(L"Dgn~H");
const OdString kSettingsStream(L"Dgn~S");
const OdString kModelFlagsStream(L"Dgn~Mf");
const OdString kSecondHeaderStream(L"Ziv~SH");
const OdString kRightsStream(L"Dgn~ULC");
} // namespace OdDgNames

int odDgLightKindOfName(const OdString& cellName)
{
  // The position decides the answer: SPOTLT sits at index 2 and gives 3, so reordering changes the
  // kind numbers. The loop's bound of 5 must follow the length of this array.
  const OdString* const kinds[] = {&OdDgNames::kDistantLight, &OdDgNames::kPointLight, &OdDgNames::kSpotLight,
                                   &OdDgNames::kAreaLight, &OdDgNames::kSkyLight};
  for (int i = 0; i < 5; ++i)
    if (cellName == *kinds[i])
      return i + 1;
  return 0;
}
