// The base of the extension objects the module makes at start and frees at
// stop. The references taken to one while it is attached are counted in a
// plain member, but never free it: only the module's stop does, after the
// object is detached from every class.
#pragma once

#include "OdRxObject.h"

class OdDgModuleOwnedObject : public OdRxObject
{
public:
  void addRef() override { ++m_refs; }
  // One release too many leaves the count at 0.
  void release() override
  {
    if (m_refs > 0)
      --m_refs;
  }
  long numRefs() const override { return static_cast<long>(m_refs); }

private:
  OdUInt64 m_refs = 0;
};
