// OdDbHandle: the 64-bit number that names an object inside one drawing
// database for as long as the drawing exists (it is stored in the file).
// 0 is the null handle; no object ever carries it.
#pragma once

#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDbHandle
{
public:
  OdDbHandle() = default;
  OdDbHandle(OdUInt64 value) : m_value(value) {}

  bool isNull() const { return m_value == 0; }
  operator OdUInt64() const { return m_value; }
  OdDbHandle& operator=(OdUInt64 value)
  {
    m_value = value;
    return *this;
  }
  OdDbHandle& operator++()
  {
    ++m_value;
    return *this;
  }

  // Upper-case hexadecimal without leading zeros ("1A"), the form drawing
  // files and messages use; "0" for the null handle.
  OdString ascii() const;

  // Handles compare through their number (the conversion above).

private:
  OdUInt64 m_value = 0;
};
