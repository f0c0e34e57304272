// Standard units of length and a checked view over a unit definition, as
// dimension unit options read and change it.
#pragma once

#include "elements/DgUnitDefinition.h"
#include "OdResult.h"

// Fills `unit` with the standard unit of `code`: 10 km, 30 cm, 40 mm,
// 50 um, 110 mi, 120 yd, 130 ft, 140 in, 150 mil, 160 micro-inch; any other
// code the metre. Base 1; system 2 (metric) up to 100, 1 (English) above,
// the metre always 2.
void initStandardUnitDefinition(UnitDefinition& unit, OdUInt32 code);

// A view over a unit definition its owner keeps alive. Setters check their
// value and leave the record as it was when they refuse it; a view without
// a record answers zeros and refuses every setter.
class CDGMeasureUnit
{
public:
  explicit CDGMeasureUnit(UnitDefinition* unit = nullptr) : m_unit(unit) {}
  virtual ~CDGMeasureUnit() = default;

  virtual OdUInt32 getBase() const { return m_unit ? m_unit->base : 0; }
  // 0, 1 or 2.
  virtual OdResult setBase(OdUInt32 base);
  virtual OdUInt32 getSystem() const { return m_unit ? m_unit->system : 0; }
  // 0, 1 or 2.
  virtual OdResult setSystem(OdUInt32 system);
  virtual double getNumerator() const { return m_unit ? m_unit->numerator : 0.0; }
  // Greater than 0 and within 1e-8 of a whole number.
  virtual OdResult setNumerator(double v);
  virtual double getDenominator() const { return m_unit ? m_unit->denominator : 0.0; }
  virtual OdResult setDenominator(double v);
  virtual OdResult getLabel(OdString& label) const;
  virtual OdResult setLabel(const OdString& label);
  // 10, 20, 30, 40, 50 and every multiple of 10 from 100 to 160.
  virtual OdResult setStandardUnit(OdUInt32 code);

private:
  UnitDefinition* m_unit;
};
