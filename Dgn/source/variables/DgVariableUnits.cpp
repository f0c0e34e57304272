/*
 * Scales variable values between a named unit and a model's internal units, and maps type and unit
 * names to codes and back. Two constant tables, expanded from the .def files, are searched
 * linearly, and the first matching row wins. Both directions of conversion get their scale from
 * one function, so they cannot disagree about a unit. The stored-value functions at the end are
 * these same conversions with the unit fixed to metres or square metres. No state changes between
 * calls: the caller passes the master unit each time.
 */
#include "variables/DgVariableUnits.h"

namespace OdDgVariableUnits
{
namespace
{
// The kind column is pasted after a k, so a row must spell it as the enum does without that
// letter, such as Area for kArea.
const Unit kUnits[] = {
#define DG_VARIABLE_UNIT(Code, Name, Kind, Factor) {Code, Name, k##Kind, Factor},
#include "variables/DgVariableUnits.def"
#undef DG_VARIABLE_UNIT
};

// How much one unit of `code` is in internal units, for a value of `type`;
// 1 where the code does not fit the type.
double factorOf(OdInt32 type, OdInt32 code, const UnitDefinition& units)
{
  const Unit* unit = byCode(code);
  const double s1 = units.numerator, s2 = units.denominator;
  switch (type)
  {
  case OdDgVariableType::kDistance:
    // In this order, so that a metre is exactly s1 / s2.
    return unit && unit->kind == kLength ? (s1 * unit->factor) / s2 : 1.0;
  case OdDgVariableType::kAngle:
    return unit && unit->kind == kAngle ? unit->factor : 1.0;
  case OdDgVariableType::kArea:
    // The master scale enters squared: with 1000 internal units per metre, an area of 2 in a unit
    // of factor 1 becomes 2000000.
    return unit && unit->kind == kArea ? (s1 * s1) / (s2 * s2) * unit->factor : 1.0;
  default:
    return 1.0;
  }
}

// Must list the same types as factorOf and kindOfType; a type missing here passes through unscaled
// whatever its code.
bool converts(OdInt32 type)
{
  return type == OdDgVariableType::kDistance || type == OdDgVariableType::kAngle ||
         type == OdDgVariableType::kArea;
}
} // namespace

const Unit* byCode(OdInt32 code)
{
  for (const Unit& u : kUnits)
    if (u.code == code)
      return &u;
  return nullptr;
}

OdInt32 codeOfName(const OdString& name)
{
  for (const Unit& u : kUnits)
    if (name == OdString(u.name))
      return u.code;
  return 0;
}

OdDgVariableValueVariant toInternal(const OdDgVariableValueVariant& value, OdInt32 code,
                                    const UnitDefinition& units)
{
  OdDgVariableValueVariant out = value;
  if (code == 0 || !converts(value.getType()))
    return out;
  out.setRealValue(value.getType(), factorOf(value.getType(), code, units) * value.getRealValue());
  return out;
}

OdDgVariableValueVariant fromInternal(const OdDgVariableValueVariant& value, OdInt32 code,
                                      const UnitDefinition& units)
{
  OdDgVariableValueVariant out = value;
  if (code == 0 || !converts(value.getType()))
    return out;
  // The factor is what one unit comes to inside, as the way in finds it.
  const double factor = toInternal(OdDgVariableValueVariant(value.getType(), 1.0), code, units).getRealValue();
  // Multiplying by a rounded reciprocal means a value taken in and back out may differ in its last
  // bits. A code of the wrong kind gives factor 1 and leaves the number as it was.
  out.setRealValue(value.getType(), value.getRealValue() * (1.0 / factor));
  return out;
}
namespace
{
struct TypeName
{
  OdInt32 type;
  const char* name;
};

// Read in both directions: if two rows shared a type, both names would be understood but only the
// earlier one written.
const TypeName kTypeNames[] = {
#define DG_VARIABLE_TYPE_NAME(Type, Name) {OdDgVariableType::Type, Name},
#include "variables/DgVariableTypeNames.def"
#undef DG_VARIABLE_TYPE_NAME
};

Kind kindOfType(OdInt32 type)
{
  switch (type)
  {
  case OdDgVariableType::kDistance:
    return kLength;
  case OdDgVariableType::kAngle:
    return kAngle;
  case OdDgVariableType::kArea:
    return kArea;
  default:
    return kNoKind;
  }
}
} // namespace

OdInt32 variableTypeFromName(const OdString& name)
{
  for (const TypeName& t : kTypeNames)
    if (name == OdString(t.name))
      return t.type;
  return OdDgVariableType::kNone;
}

OdString variableTypeName(OdInt32 type)
{
  for (const TypeName& t : kTypeNames)
    if (t.type == type)
      return OdString(t.name);
  return OdString();
}

OdInt32 unitCodeFromName(const OdString& name, OdInt32 type)
{
  const Kind kind = kindOfType(type);
  if (name.isEmpty() || kind == kNoKind)
    return 0;
  // The kind is compared as well as the name, so a name used by two kinds still finds the right
  // row, which codeOfName cannot promise.
  for (const Unit& u : kUnits)
    if (u.kind == kind && name == OdString(u.name))
      return u.code;
  return 0;
}

OdInt32 variableTypeFromUnitName(const OdString& name)
{
  // Areas first, then angles, then lengths, as the names are tried.
  static const OdInt32 kTypes[] = {OdDgVariableType::kArea, OdDgVariableType::kAngle, OdDgVariableType::kDistance};
  if (!name.isEmpty())
    for (OdInt32 type : kTypes)
      if (unitCodeFromName(name, type) != 0)
        return type;
  return OdDgVariableType::kScalar;
}

OdInt32 variableTypeFromPropertyUnits(const OdDgItemTypePropertyUnits& units, OdInt32& unitCode)
{
  // Cleared first because only custom units set it; the working-unit cases leave 0, which
  // toInternal and fromInternal take as no conversion.
  unitCode = 0;
  switch (units.getUnitsType())
  {
  case OdDgItemTypePropertyUnits::kCustom:
  {
    const OdString name = units.getUnitsName();
    const OdInt32 type = variableTypeFromUnitName(name);
    // An unknown name has made the type a scalar, which has no unit kind, so the code stays 0.
    unitCode = unitCodeFromName(name, type);
    return type;
  }
  case OdDgItemTypePropertyUnits::kWorkingUnits:
    return OdDgVariableType::kDistance;
  case OdDgItemTypePropertyUnits::kSquareWorkingUnits:
    return OdDgVariableType::kArea;
  case OdDgItemTypePropertyUnits::kAngularWorkingUnits:
    return OdDgVariableType::kAngle;
  default:
    return OdDgVariableType::kScalar;
  }
}

OdDgVariableValueVariant convertStoredValueToModelUnits(const OdDgVariableValueVariant& value,
                                                        const UnitDefinition& units)
{
  switch (value.getType())
  {
  case OdDgVariableType::kDistance:
    // With a master unit of 1000 over 1, a stored 2.5 becomes 2500.
    return toInternal(value, codeOfName(OdString("METRE")), units);
  case OdDgVariableType::kArea:
    return toInternal(value, codeOfName(OdString("METRE_SQUARED")), units);
  default:
    return value;
  }
}

OdDgVariableValueVariant convertValueToStoredUnits(const OdDgVariableValueVariant& value,
                                                   const UnitDefinition& units)
{
  switch (value.getType())
  {
  case OdDgVariableType::kDistance:
    return fromInternal(value, codeOfName(OdString("METRE")), units);
  case OdDgVariableType::kArea:
    return fromInternal(value, codeOfName(OdString("METRE_SQUARED")), units);
  default:
    return value;
  }
}
} // namespace OdDgVariableUnits
