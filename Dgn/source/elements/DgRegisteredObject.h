#pragma once

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

// A new object of the class through its run-time class, as it is
// registered now (a module may register a derived one under it): OdError
// (eNotInitializedYet) while the class is not registered or makes nothing,
// OdError (eNotThatKindOfClass) when what it makes is of another class.
template <class T> OdSmartPtr<T> odDgCreateRegistered()
{
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr made = cls->create();
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<T> p = T::cast(made.get());
  if (p.isNull())
    throw OdError(eNotThatKindOfClass);
  return p;
}
