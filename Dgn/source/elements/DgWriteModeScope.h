// Opens an element for write for a scope's length, then puts back the mode
// it was in, also when a change in between throws.
#pragma once

#include "elements/DgElement.h"

class OdDgWriteModeScope
{
public:
  explicit OdDgWriteModeScope(OdDgElement& element) : m_element(element), m_mode(element.openMode())
  {
    element.setOpenMode(kDgForWrite);
  }
  ~OdDgWriteModeScope() { m_element.setOpenMode(m_mode); }
  OdDgWriteModeScope(const OdDgWriteModeScope&) = delete;
  OdDgWriteModeScope& operator=(const OdDgWriteModeScope&) = delete;

private:
  OdDgElement& m_element;
  OdDgOpenMode m_mode;
};
