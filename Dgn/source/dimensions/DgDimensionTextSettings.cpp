// The settings of a dimension's info linkage that its texts read: the
// keep-denominator switches of word A and the two tolerance accuracies.
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"

namespace
{
// Word A of the info linkage (value 5) keeps one switch per kind of number.
constexpr int kWordA = 5;
enum : int
{
  kKeepValue = 9,
  kKeepAltFormat = 10,
  kKeepTolerance = 11,
  kKeepSecondary = 12,
  kKeepSecondaryAltFormat = 13,
  kKeepSecondaryTolerance = 14,
};

// The 16-bit value `which` (0 primary, 1 secondary) as an accuracy code.
bool accuracyOf(const EDimension& record, int which, OdUInt32& code)
{
  OdInt32 v = 0;
  if (!record.getInfoShort(which, v))
    return false;
  code = static_cast<OdUInt16>(v);
  return true;
}
} // namespace

bool OdDgDimension::getKeepFractionDenominator() const { return dimensionRecord().getInfoFlag(kWordA, kKeepValue); }

bool OdDgDimension::getAltKeepFractionDenominator() const
{
  return dimensionRecord().getInfoFlag(kWordA, kKeepAltFormat);
}

bool OdDgDimension::getToleranceKeepFractionDenominator() const
{
  return dimensionRecord().getInfoFlag(kWordA, kKeepTolerance);
}

bool OdDgDimension::getSecondaryKeepFractionDenominator() const
{
  return dimensionRecord().getInfoFlag(kWordA, kKeepSecondary);
}

bool OdDgDimension::getSecondaryAltKeepFractionDenominator() const
{
  return dimensionRecord().getInfoFlag(kWordA, kKeepSecondaryAltFormat);
}

bool OdDgDimension::getSecondaryToleranceKeepFractionDenominator() const
{
  return dimensionRecord().getInfoFlag(kWordA, kKeepSecondaryTolerance);
}

bool OdDgDimension::getToleranceAccuracy(OdUInt32& code) const { return accuracyOf(dimensionRecord(), 0, code); }

bool OdDgDimension::getSecondaryToleranceAccuracy(OdUInt32& code) const
{
  return accuracyOf(dimensionRecord(), 1, code);
}
