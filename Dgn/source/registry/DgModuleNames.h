// Names that several parts of the DGN library compare with or write into DGN
// data: cell names of lights, smart solids and associative regions, the
// private schemas and classes of text tables and parametric cells, the
// item-type schema prefix, and the stream and storage names of the V8
// container. They exist from program start to program exit.
#pragma once

#include "OdString.h"

namespace OdDgNames
{
extern const OdString kDistantLight;              // "DISTLT"
extern const OdString kPointLight;                // "PNTLT"
extern const OdString kSpotLight;                 // "SPOTLT"
extern const OdString kAreaLight;                 // "AREALT"
extern const OdString kSkyLight;                  // "SKYLT"
extern const OdString kAssocRegionUpper;          // "ASSOCIATIVE REGION"
extern const OdString kAssocRegionName;           // "Associative Region"
extern const OdString kTableData;                 // "TableData"
extern const OdString kCellData;                  // "CellData"
extern const OdString kMergeData;                 // "MergeData"
extern const OdString kFill;                      // "Fill"
extern const OdString kSymbology;                 // "Symbology"
extern const OdString kEdgeRun;                   // "EdgeRun"
extern const OdString kRowData;                   // "RowData"
extern const OdString kColumnData;                // "ColumnData"
extern const OdString kTextSnippetClass;          // "dgnTextSnippetStoredClass"
extern const OdString kPcmCell;                   // "PCMCell"
extern const OdString kPcmCellDef;                // "PCMCellDef"
extern const OdString kSmartSurface;              // "Smart Surface"
extern const OdString kSmartSurfaceShort;         // "SMSURF"
extern const OdString kSmartSolid;                // "Smart Solid"
extern const OdString kSmartSolidShort;           // "SMSLD"
extern const OdString kFeatureSolid;              // "Feature Solid"
extern const OdString kTextTableSchema;           // "TextTableElementPrivateSchema"
extern const OdString kTextSnippetSchema;         // "dgnTextSnippetStoredSchema"
extern const OdString kPcmSchema;                 // "PCMPersistence"
extern const OdString kComponentSchema;           // "DgnComponentSchema"
extern const OdString kParameterValuesContainer;  // "DgnParameterValuesContainer"
extern const OdString kItemTypeSchemaPrefix;      // "DgnCustomItemTypes_"
// Streams the chunk factory knows.
extern const OdString kChunkHeader;               // "Dgn~H"
extern const OdString kChunkModelFlags;           // "Dgn~Mf"
extern const OdString kChunkModelHeader;          // "Dgn~Mh"
extern const OdString kChunkModelIndex;           // "Dgn~Mix"
// Storages of element blocks.
extern const OdString kNonModelStorage;           // "Dgn^Nm"
extern const OdString kNonModelXAttrStorage;      // "Dgn^NmA"
extern const OdString kGraphicStorage;            // "Dgn^G"
extern const OdString kGraphicXAttrStorage;       // "Dgn^GA"
extern const OdString kControlStorage;            // "Dgn^C"
extern const OdString kControlXAttrStorage;       // "Dgn^CA"
extern const OdString kModelHeaderStream;         // "Dgn~Mh"
extern const OdString kModelIndexStorage;         // "Dgn^Ix"
extern const OdString kModelIndexStream;          // "Dgn~Mix"
extern const OdString kModelsStorage;             // "Dgn-Md"
extern const OdString kDesignHeaderStream;        // "Dgn~H"
extern const OdString kSettingsStream;            // "Dgn~S"
extern const OdString kModelFlagsStream;          // "Dgn~Mf"
extern const OdString kSecondHeaderStream;        // "Ziv~SH"
extern const OdString kRightsStream;              // "Dgn~ULC"
} // namespace OdDgNames

// The light kind of a cell name: 1 distant, 2 point, 3 spot, 4 area, 5 open
// sky, 0 for any other name. The names compare exactly (case counts).
int odDgLightKindOfName(const OdString& cellName);
