/*
 * Each constructor and setter here writes the type code together with the one field that code
 * selects.
 */
#include "variables/DgTypedVariableValue.h"

OdDgTypedVariableValue::OdDgTypedVariableValue(OdInt32 type, double value)
  : m_type(holdsNoReal(type) ? OdInt32(OdDgVariableType::kScalar) : type), m_realValue(value)
{
}

OdDgTypedVariableValue::OdDgTypedVariableValue(OdInt32 value) : m_type(OdDgVariableType::kInteger), m_integerValue(value)
{
}

OdDgTypedVariableValue::OdDgTypedVariableValue(bool value)
  : m_type(OdDgVariableType::kBoolean), m_booleanValue(value ? 1 : 0)
{
}

void OdDgTypedVariableValue::setRealValue(OdInt32 type, double value)
{
  // Returning before both assignments keeps the old type and real: kInteger with 2.5 changes
  // nothing here, while the constructor makes a scalar 2.5 of it.
  if (holdsNoReal(type))
    return;
  m_type = type;
  m_realValue = value;
}

void OdDgTypedVariableValue::setIntegerValue(OdInt32 value)
{
  m_type = OdDgVariableType::kInteger;
  m_integerValue = value;
}

void OdDgTypedVariableValue::setBooleanValue(bool value)
{
  m_type = OdDgVariableType::kBoolean;
  m_booleanValue = value ? 1 : 0;
}
