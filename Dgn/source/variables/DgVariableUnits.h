// Units of parametric variable values. Distances, angles and areas are
// held in the internal units of the model that owns the variables list;
// values that come from or go to item type properties and the stored
// parameters carry a units code (DgVariableUnits.def; 0 is no units and no
// conversion), converted here against the list's copy of the model's
// master unit (numerator over denominator: internal units per metre).
#pragma once

#include "ec/DgItemTypeValues.h"
#include "elements/DgUnitDefinition.h"
#include "variables/DgTypedVariableValue.h"

#include "OdString.h"

namespace OdDgVariableUnits
{
enum Kind
{
  kNoKind = 0,
  kArea,
  kAngle,
  kLength
};

struct Unit
{
  OdInt32 code;
  const char* name;
  Kind kind;
  double factor; // square metres, radians or metres per unit
};

// The unit of a code; null for 0 and for a code the table does not hold.
const Unit* byCode(OdInt32 code);
// The code of a unit name, exactly as the table writes it; 0 for none.
OdInt32 codeOfName(const OdString& name);

// A value given in the unit of `code` in internal units, and back. Only
// distances, angles and areas change, and only their real; the type stays.
// A distance takes a length code, an angle an angle code and an area an
// area code; any other code leaves the value as it is (unscaled, without
// the master unit's scale). An angle ignores the master unit.
OdDgVariableValueVariant toInternal(const OdDgVariableValueVariant& value, OdInt32 code,
                                    const UnitDefinition& units);
OdDgVariableValueVariant fromInternal(const OdDgVariableValueVariant& value, OdInt32 code,
                                      const UnitDefinition& units);

// The type of a stored type name (DgVariableTypeNames.def); kNone for any
// other text, a lower-case "distance" too.
OdInt32 variableTypeFromName(const OdString& name);
// The stored name of a type; empty for none and for codes without a name.
OdString variableTypeName(OdInt32 type);
// The code of a unit name among the units of one variable type: lengths
// for a distance, angles for an angle, areas for an area. 0 for an empty
// name, for any other type and for a name of another kind: a length name
// is no area unit.
OdInt32 unitCodeFromName(const OdString& name, OdInt32 type);
// The variable type a unit name implies: area, angle or distance for a
// name of that kind, a scalar for an empty or unknown name.
OdInt32 variableTypeFromUnitName(const OdString& name);
// The variable type of an item type property by its unit definition, and
// in `unitCode` the code its values are converted by. Working units give
// no code: their values are already in the model's units.
OdInt32 variableTypeFromPropertyUnits(const OdDgItemTypePropertyUnits& units, OdInt32& unitCode);
// A stored value in the list's units: stored distances are in metres and
// areas in square metres; every other value is taken as it is.
OdDgVariableValueVariant convertStoredValueToModelUnits(const OdDgVariableValueVariant& value,
                                                        const UnitDefinition& units);
// The way back: a value of the list's units as it is stored, distances
// in metres and areas in square metres.
OdDgVariableValueVariant convertValueToStoredUnits(const OdDgVariableValueVariant& value,
                                                   const UnitDefinition& units);
} // namespace OdDgVariableUnits
