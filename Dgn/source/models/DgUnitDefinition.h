// A unit of length as DGN models and sheets keep it.
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"

// One unit: numerator / denominator of them make a metre.
struct OdDgUnitDefinition
{
  OdUInt32 base = 1;    // 1 based on the metre, 0 none
  OdUInt32 system = 2;  // 1 English, 2 metric, 0 none
  double numerator = 1.0;
  double denominator = 1.0;
  OdString label;

  bool operator==(const OdDgUnitDefinition& o) const
  {
    return base == o.base && system == o.system && numerator == o.numerator && denominator == o.denominator &&
           label == o.label;
  }
};
