// A unit of length as DGN models and sheets keep it.
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"

// One unit: numerator / denominator of them make a metre.
struct UnitDefinition
{
  OdUInt32 base = 1;    // 1 based on the metre, 0 none
  OdUInt32 system = 2;  // 1 English, 2 metric, 0 none
  double numerator = 1.0;
  double denominator = 1.0;
  OdString label;

  UnitDefinition() = default;
  // The five values as given, unchecked.
  UnitDefinition(OdUInt32 unitBase, OdUInt32 unitSystem, double unitNumerator, double unitDenominator,
                     const OdString& unitLabel)
      : base(unitBase), system(unitSystem), numerator(unitNumerator), denominator(unitDenominator),
        label(unitLabel)
  {
  }

  bool operator==(const UnitDefinition& o) const
  {
    return base == o.base && system == o.system && numerator == o.numerator && denominator == o.denominator &&
           label == o.label;
  }
  // The standard code (1 to 16) of the unit, 0 for none: base, system,
  // numerator and denominator decide (within 1e-10), the label does not.
  int getStandardUnitCode() const;
};

// The storage unit of a model with its design resolution units per unit.
struct OdDgStorageUnitDefinition
{
  OdUInt32 base = 1;
  OdUInt32 system = 2;
  double numerator = 1.0;
  double denominator = 1.0;
  double uorPerStorage = 10000.0;
};

// Fills `def` with the standard unit of `code` (1 to 16); any other code
// leaves it untouched and answers false.
bool odDgGetStandardUnitDefinition(int code, UnitDefinition& def);
