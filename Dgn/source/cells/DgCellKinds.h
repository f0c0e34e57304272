// Small tests that decide how cell code treats an element: terrain models
// (exploded first when a cell is filled from a model) and the light kind a
// cell stands for by its name.
#pragma once

#include "elements/DgElement.h"

// Whether the element is a terrain model (its class or one derived).
bool odDgIsTerrainElement(const OdDgElement* element);

// The light kind of a cell from its name (string linkage key 1): 1 distant
// ("DISTLT"), 2 point ("PNTLT"), 3 spot ("SPOTLT"), 4 area ("AREALT"), 5
// open sky ("SKYLT"); 0 for any other name, no name or no cell. Names
// compare exactly.
OdInt32 odDgLightCellKind(const OdDgElement* cell);

// Whether the cell names itself a smart solid or surface ("Smart Surface",
// "SMSURF", "Smart Solid", "SMSLD", "Feature Solid" in any case, or the
// short names padded with blanks) or carries a B-rep linkage (0x522E).
bool odDgIsBRepEntityRecord(const OdDgElement& element);

// Gives the element and every member below it the model (`storeModelId`).
// A 3D smart solid or surface among them whose units change by `factor`
// (beyond 1e-10 of 1) carries the factor in its B-rep linkage: its scale
// times the factor, or the factor for a scale of 0; a cell without one
// gets a linkage of kind 4, mode 0 and that scale.
void odDgSetModelIdAndBRepFactor(OdDgElement* element, const OdDgElementId& modelId, double factor);

// Rescales the bodies of smart solids by `factor`: a 3D cell with B-rep
// data carries the factor in its B-rep linkage as above (nothing changes
// within 1e-10 of 1), a 3D cell without recurses into its members, and
// anything else is left alone. Each cell with B-rep data also takes
// `pendingUnitScale` as its record's units factor: the working units per
// UOR its body is measured in from now on.
void odDgRescaleBRepCell(OdDgElement* element, double factor, double pendingUnitScale = 1.0);
