// The working state of one DGN import, and the process-wide stack of such
// states. The import run pushes a context when it starts and pops it at its
// end; the import of a reference attachment pushes a nested one that starts
// as a partial copy of the enclosing state. Every service reaches the state
// only through the functions below, which act on the top context and answer
// a neutral value (or do nothing) when no import runs.
//
// One import runs per process at a time: the first push takes a process-wide
// lock that the last pop gives back, so an import on a second thread waits
// for the first to end, and while it waits (or with no import at all) that
// thread sees no context.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "OdArray.h"
#include "OdDbObjectId.h"
#include "OdGeMatrix3d.h"
#include "OdGiHatchPattern.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "linkages/DgAssociations.h"
#include "models/DgViewClasses.h"
#include "viewflags/OdDgnImportViewFlags.h"

// One line family of a hatch pattern, as the drawing database's hatches
// take them.
typedef OdGiHatchPatternLine OdHatchPatternLine;

namespace TD_DGN_IMPORT
{
class DgnImporter;

// The drawing colour of a DGN colour index: the nearest colour number, the
// exact colour (red in the low byte, then green, then blue) and whether
// the number's own colour differs from it.
struct DgnColorMapEntry
{
  OdUInt8 aci = 7;
  OdUInt32 rgb = 0;
  bool inexact = false;
};
typedef std::map<OdUInt32, DgnColorMapEntry> DgnColorIndexMap;
// Level entry id -> visible.
typedef std::map<OdUInt32, bool> DgnLevelVisibilityMap;
typedef OdDgElementIdMap<OdDgElementId> DgnLevelIdMap;

// The definition a drawing multiline style was built from. isEqualTo is
// the test by which a multiline reuses a style (its tolerances and its
// offset modes, see mlinestyles/OdDgnImportMlineStyle.h); == compares
// every field and serves the table step, which keeps one style per record.
struct MultilineStyleSignature
{
  bool showJoints = false;
  bool startLineCap = false;
  bool startInnerArcs = false;
  bool startOuterArcs = false;
  bool endLineCap = false;
  bool endInnerArcs = false;
  bool endOuterArcs = false;
  bool filled = false;
  bool isTableStyle = false;
  // The midpoint of the smallest and largest offset lies on the work line.
  bool centred = false;
  double startAngle = 0.0;
  double endAngle = 0.0;
  OdUInt32 fillColorIndex = 0;
  // 1: lines re-centred on the work line; 2, 3: only the spacing between
  // neighbouring lines counts; other values: the offsets count as they are.
  OdUInt32 offsetMode = 0;
  OdUInt64 dgnStyleKey = 0;
  // One entry per line in each array.
  OdArray<double> offsets;
  OdArray<OdUInt32> lineColorIndexes;
  OdArray<OdUInt32> lineStyleIds;
  OdString name;
  bool isEqualTo(const MultilineStyleSignature& searched) const;
  bool operator==(const MultilineStyleSignature& o) const;
  bool operator!=(const MultilineStyleSignature& o) const { return !(*this == o); }
};

// The associations of one imported drawing dimension, kept until every
// element they point at has been imported.
struct PendingDimAssociation
{
  std::array<OdDgAssocPointRootPtr, 4> slots;
  bool diameter = false;
};

// A hatch pattern built from a symbol cell, with the two scales it was
// built for.
struct SymbolHatchCacheEntry
{
  OdArray<OdHatchPatternLine> pattern;
  double value = 0.0;
  OdUInt32 word = 0;
  double scale1 = 1.0;
  double scale2 = 1.0;
};

// Positions in DgnImportContext::importModes.
enum DgnImportModeSlot
{
  k3dEllipseImportMode,
  k2dEllipseImportMode,
  k3dShapeImportMode,
  k3dObjectImportMode,
  k2dShapeImportMode,
  k3dClosedBSplineCurveImportMode,
  k2dClosedBSplineCurveImportMode,
  kImportModeCount
};

struct DgnImportContext
{
  OdArray<DgnColorIndexMap> savedColorMaps;
  DgnColorIndexMap colorIndexMap;
  std::map<OdString, OdDbObjectId> xrefBlocks;
  OdArray<double> lineStyleScales;
  DgnImporter* importer = nullptr;
  bool nestedDrawingImport = false;
  bool importingCellElements = false;
  bool explodingCell = false;
  bool importInvisibleElements = false;
  bool importDgTextsAsDbMTexts = false;
  bool convertColorIndicesToTrueColors = false;
  bool convertEmptyDataFieldsToSpaces = true;
  OdArray<DgnLevelVisibilityMap> levelMasks;
  OdDgViewPtr currentView;
  bool importModesRead = false;
  std::array<OdUInt8, kImportModeCount> importModes{{0, 0, 1, 0, 0, 1, 0}};
  OdArray<OdString> fontNames;
  std::map<OdDbObjectId, MultilineStyleSignature> multilineStyles;
  std::map<OdUInt64, OdDbObjectId> multilineStylesByDgnStyle;
  std::map<OdDbObjectId, PendingDimAssociation> pendingDimAssociations;
  OdDgElementIdMap<SymbolHatchCacheEntry> symbolHatchCache;
  std::map<OdString, OdUInt32> nameCounters;
  OdArray<OdDbObjectId> ownerPath;
  OdArray<OdDgElementId> consumedElements;
  bool noSheetModelsImported = false;
  bool overrideLevel = false;
  bool overrideColor = false;
  bool overrideLineStyle = false;
  bool overrideWeight = false;
  OdUInt32 overrideColorValue = 0;
  OdUInt32 overrideWeightValue = 0;
  OdUInt32 overrideLineStyleValue = 0;
  std::map<OdString, OdDbObjectId> sharedCellBlocks;
  OdDgElementId currentXRefAttachment;
  OdGeMatrix3d cellTransform;
  OdArray<DgnLevelIdMap> levelIdMaps;
  bool levelIdMapActive = false;
  bool cropXRefExtraClipByExtents = true;
  bool showNewXRefLevels = false;
  OdDgElementId xrefLevelTable;
  OdArray<OdDgnImportViewFlags> viewFlagsStack;
  std::map<OdDbObjectId, double> blockScales;
};

// The top context, or null with no import (or while this thread waits for
// another thread's import). Valid until that context is popped.
DgnImportContext* currentImportContext();
// A new context on top. With an enclosing context it inherits the colour
// map, multiline styles, current view, view switches, level-id maps and the
// reference members; `nested` (a reference imported into a block) also
// copies the level masks and the sheet-model answer. The importer is not
// owned; an enclosing importer's linetype id is handed to it.
void pushImportContext(DgnImporter* importer, bool nested);
// Removes the top context; nothing with no import.
void popImportContext();
// How many contexts this thread has pushed.
unsigned importContextDepth();

DgnImporter* currentImporter();
OdDbObjectId getImporterLinetypeId();

#define DG_IMPORT_VALUE(type, member, getter, setter, neutral)                 \
  type getter();                                                                \
  void setter(type value);
#include "context/DgnImportContextValues.def"
#undef DG_IMPORT_VALUE
// The view whose display settings govern the model being imported.
OdDgViewPtr getCurrentView();
void setCurrentView(OdDgView* view);

// Marks the modes read with six of them 0 (the 3D object mode keeps its
// value); invalidateImportModes makes the next reader ask the importer.
void resetImportModes();
void invalidateImportModes();

// The line-style scale in force: false (scale untouched) when none.
bool getLineStyleScale(double& scale);
void pushLineStyleScale(double scale);
void popLineStyleScale();

OdUInt32 getFontNameCount();
// Empty past the count.
OdString getFontName(OdUInt32 index);
void clearFontNames();

void setSharedCellBlock(const OdString& name, const OdDbObjectId& block);
OdDbObjectId findSharedCellBlock(const OdString& name);
void clearSharedCellBlocks();

// The next free number of each generated name's base, per import context;
// false (number untouched) when the base has none yet.
void setNameCounter(const OdString& baseName, OdUInt32 number);
bool getNameCounter(const OdString& baseName, OdUInt32& number);

void setBlockScale(const OdDbObjectId& block, double scale);
// 1.0 when the block was not normalised.
double getBlockScale(const OdDbObjectId& block);

void addPendingDimAssociation(const OdDbObjectId& dimension, const PendingDimAssociation& record);
OdUInt32 getPendingDimAssociationCount();
// The entry at that position in key order; nothing written past the count.
void getPendingDimAssociation(OdUInt32 index, OdDbObjectId& dimension, PendingDimAssociation& record);
void clearPendingDimAssociations();

void setSymbolHatch(const OdDgElementId& cell, const SymbolHatchCacheEntry& entry);
// Fills `entry` whenever the cell is cached; true only when the cached scales
// are within 1e-6 of the ones asked for.
bool findSymbolHatch(const OdDgElementId& cell, SymbolHatchCacheEntry& entry, double scale1, double scale2);
void clearSymbolHatches();

void pushLevelIdMap(const DgnLevelIdMap& map);
void popLevelIdMap();
// The level of the level table in force for a level of a referenced file;
// the id itself while no substitution is active or it has no entry.
OdDgElementId mapLevelId(const OdDgElementId& level);

// The transform of the cell being imported; the identity with no import.
void getCellTransform(OdGeMatrix3d& transform);
void setCellTransform(const OdGeMatrix3d& transform);
} // namespace TD_DGN_IMPORT
