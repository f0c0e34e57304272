// What the dimension style application (OdDgDimension::applyDimStyle,
// DgDimStyleApply.cpp) computes apart from the dimension.
#pragma once

#include "elements/DgUnitDefinition.h"

class OdDgDatabase;

// The factor that brings a dimension style's distances into the units of
// a dimension's model: `firstUorsToWorking` (one storage unit of the
// database's first model in its working units) times the model's master
// unit ratio over the first model's. A zero numerator or denominator, or
// a product that is not a finite positive number, gives 1 and a warning
// to `warnings` (when given): the style is then applied unscaled.
double odDgDimStyleUnitFactor(double firstUorsToWorking, const UnitDefinition& model,
                              const UnitDefinition& first, const OdDgDatabase* warnings);
