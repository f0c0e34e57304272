// The value of a parametric variable: a type code and three separate value
// fields, of which the type selects one. The other two keep whatever they
// held and are reported as they are, so a value retyped and retyped back
// finds its old content again.
#pragma once

#include "OdPlatformTypes.h"

namespace OdDgVariableType
{
enum Type
{
  kNone = 0,
  kDistance = 1,
  kAngle = 2,
  kScalar = 3,
  kInteger = 4,
  kBoolean = 5,
  kArea = 6
};
} // namespace OdDgVariableType

class OdDgTypedVariableValue
{
public:
  OdDgTypedVariableValue() = default;
  // A real of a type that holds no real (none, integer, boolean) is taken as
  // a scalar; any other code, known or not, is kept.
  OdDgTypedVariableValue(OdInt32 type, double value);
  explicit OdDgTypedVariableValue(OdInt32 value);
  explicit OdDgTypedVariableValue(bool value);

  OdInt32 getType() const { return m_type; }
  double getRealValue() const { return m_realValue; }
  OdInt32 getIntegerValue() const { return m_integerValue; }
  bool getBooleanValue() const { return m_booleanValue != 0; }

  // Ignored for a type that holds no real; otherwise type and real change
  // and the integer and boolean stay.
  void setRealValue(OdInt32 type, double value);
  void setIntegerValue(OdInt32 value);
  void setBooleanValue(bool value);
  // Only the type goes; the fields stay for a later retyping.
  void resetType() { m_type = OdDgVariableType::kNone; }

  static bool holdsNoReal(OdInt32 type)
  {
    return type == OdDgVariableType::kNone || type == OdDgVariableType::kInteger ||
           type == OdDgVariableType::kBoolean;
  }

private:
  OdInt32 m_type = OdDgVariableType::kNone;
  double m_realValue = 0.0;
  OdInt32 m_integerValue = 0;
  OdUInt8 m_booleanValue = 0;
};

// The name the variables and their values maps use for the same record.
typedef OdDgTypedVariableValue OdDgVariableValueVariant;
