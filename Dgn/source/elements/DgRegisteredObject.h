// A new object of a run-time class as it is registered now: what a module
// registered under the class may be a derived one.
#pragma once

#include "OdError.h"
#include "OdRxObject.h"

// OdError(eNotInitializedYet) when the class is not registered or makes
// something else.
template <class T> OdSmartPtr<T> odDgCreateRegistered()
{
  OdRxClass* cls = T::desc();
  OdSmartPtr<T> made = cls ? T::cast(cls->create().get()) : OdSmartPtr<T>();
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  return made;
}
