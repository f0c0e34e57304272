// The module's operations by topic, behind OdDwgDbModule: the referenced
// drawing (DwgDbReferencedDrawing.cpp), its layers and the host's levels
// (DwgDbLayersLevels.cpp) and its drawing into a DGN view (DbDevice.cpp).
#pragma once

#include "OdDbDatabase.h"
#include "OdGeExtents3d.h"
#include "OdString.h"

class OdDbHostAppServices;
class OdDgDatabase;
class OdDgLevelTable;
class OdGiCommonDraw;

// The DGN database's drawing-side host services, null without them.
OdDbHostAppServices* odDwgDbDrawingServices(OdDgDatabase* dgn);
OdDbDatabasePtr odDwgDbLoadDrawing(OdDgDatabase* dgn, const OdString& path, int shareMode, bool multiThreaded);
// Metres per unit of INSUNITS 1 to 24; 1 for any other value.
double odDwgDbInsunitsToMeters(int insunits);
double odDwgDbDrawingUnitsFactor(OdDgDatabase* dgn, OdDbDatabase* drawing);
void odDwgDbExtendByDrawingExtents(OdDbDatabase* drawing, OdGeExtents3d& extents);

// Drawing line weight (hundredths of a millimetre) of a DGN weight number.
int odDwgDbLineWeightOfDgnWeight(OdInt32 weight);
// DGN weight number of a drawing line weight.
OdUInt32 odDwgDbDgnWeightOfLineWeight(int lineWeight);
void odDwgDbImportLayersAsLevels(OdDbDatabase* drawing, OdDgLevelTable* levels);
void odDwgDbApplyLevelsToLayers(OdDbDatabase* drawing, OdDgLevelTable* levels);

bool odDwgDbDrawDrawing(OdDgDatabase* dgn, OdRxObject* drawing, const OdString& layoutName, bool lineWeightDisplay,
                        OdGiCommonDraw* target);
