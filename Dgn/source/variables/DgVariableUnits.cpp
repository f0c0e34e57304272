#include "variables/DgVariableUnits.h"

namespace OdDgVariableUnits
{
namespace
{
const Unit kUnits[] = {
#define DG_VARIABLE_UNIT(Code, Name, Kind, Factor) {Code, Name, k##Kind, Factor},
#include "variables/DgVariableUnits.def"
#undef DG_VARIABLE_UNIT
};

// How much one unit of `code` is in internal units, for a value of `type`;
// 1 where the code does not fit the type.
double factorOf(OdInt32 type, OdInt32 code, const OdDgUnitDefinition& units)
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
    return unit && unit->kind == kArea ? (s1 * s1) / (s2 * s2) * unit->factor : 1.0;
  default:
    return 1.0;
  }
}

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
                                    const OdDgUnitDefinition& units)
{
  OdDgVariableValueVariant out = value;
  if (code == 0 || !converts(value.getType()))
    return out;
  out.setRealValue(value.getType(), factorOf(value.getType(), code, units) * value.getRealValue());
  return out;
}

OdDgVariableValueVariant fromInternal(const OdDgVariableValueVariant& value, OdInt32 code,
                                      const OdDgUnitDefinition& units)
{
  OdDgVariableValueVariant out = value;
  if (code == 0 || !converts(value.getType()))
    return out;
  // The factor is what one unit comes to inside, as the way in finds it.
  const double factor = toInternal(OdDgVariableValueVariant(value.getType(), 1.0), code, units).getRealValue();
  out.setRealValue(value.getType(), value.getRealValue() * (1.0 / factor));
  return out;
}
} // namespace OdDgVariableUnits
