/*
 * Fills a unit definition from a table of standard lengths, and changes one through setters that
 * test before they write. The fraction numerator / denominator says how many of the unit make one
 * metre. CDGMeasureUnit only points to the definition, so a change made through it is made in the
 * owner's record.
 */
#include "linkages/DgMeasureUnit.h"

#include <cmath>

#include "record/DgRecordNumbers.h"

namespace
{
struct Row
{
  OdUInt32 code;
  const wchar_t* label;
  double numerator;
  double denominator;
};

// Both parts are whole numbers, as the setters below demand: a mile is 10000 / 16093440, that is 1
// / 1609.344 of a mile to the metre.
const Row kRows[] = {
  {10, L"km", 1.0, 1000.0},          {30, L"cm", 100.0, 1.0},         {40, L"mm", 1000.0, 1.0},
  {50, L"um", 1000000.0, 1.0},       {110, L"mi", 10000.0, 16093440.0}, {120, L"yd", 10000.0, 9144.0},
  {130, L"'", 10000.0, 3048.0},      {140, L"\"", 10000.0, 254.0},    {150, L"mil", 10000000.0, 254.0},
  {160, L"ui", 10000000000.0, 254.0}};

bool nearWhole(double v)
{
  return isNearInteger(v, 1e-8);
}
} // namespace

void initStandardUnitDefinition(UnitDefinition& unit, OdUInt32 code)
{
  unit.base = 1;
  unit.system = code < 101 ? 2 : 1;
  for (const Row& r : kRows)
    if (r.code == code)
    {
      unit.numerator = r.numerator;
      unit.denominator = r.denominator;
      unit.label = OdString(r.label);
      return;
    }
  // Set again because a code above 100 without a row, such as 170, was given system 1 above.
  unit.system = 2;
  unit.numerator = 1.0;
  unit.denominator = 1.0;
  unit.label = OdString(L"m");
}

OdResult CDGMeasureUnit::setBase(OdUInt32 base)
{
  if (!m_unit || base > 2)
    return eInvalidInput;
  m_unit->base = base;
  return eOk;
}

OdResult CDGMeasureUnit::setSystem(OdUInt32 system)
{
  if (!m_unit || system > 2)
    return eInvalidInput;
  m_unit->system = system;
  return eOk;
}

OdResult CDGMeasureUnit::setNumerator(double v)
{
  // Written as !(v > 0.0) so that a NaN is refused too. An accepted value is stored as given, not
  // rounded.
  if (!m_unit || !(v > 0.0) || !nearWhole(v))
    return eInvalidInput;
  m_unit->numerator = v;
  return eOk;
}

OdResult CDGMeasureUnit::setDenominator(double v)
{
  if (!m_unit || !(v > 0.0) || !nearWhole(v))
    return eInvalidInput;
  m_unit->denominator = v;
  return eOk;
}

OdResult CDGMeasureUnit::getLabel(OdString& label) const
{
  if (!m_unit)
    return eInvalidInput;
  label = m_unit->label;
  return eOk;
}

OdResult CDGMeasureUnit::setLabel(const OdString& label)
{
  if (!m_unit)
    return eInvalidInput;
  m_unit->label = label;
  return eOk;
}

OdResult CDGMeasureUnit::setStandardUnit(OdUInt32 code)
{
  // 20 and 100 pass without a row in the table and give the metre. 60 or 170 must be stopped here,
  // since initStandardUnitDefinition would quietly make them the metre too.
  const bool accepted = (code >= 10 && code <= 50 && code % 10 == 0) || (code >= 100 && code <= 160 && code % 10 == 0);
  if (!m_unit || !accepted)
    return eInvalidInput;
  initStandardUnitDefinition(*m_unit, code);
  return eOk;
}
