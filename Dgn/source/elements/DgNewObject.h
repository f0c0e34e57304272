// A new object of a class the module registered, typed as the caller asks.
#pragma once

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

// Throws OdError(eNotInitializedYet) while the class is not registered, and
// the class error when its creator makes an object of another kind.
template <class T> OdSmartPtr<T> odDgNewObject()
{
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  T* typed = dynamic_cast<T*>(made.get());
  if (!typed)
    throw OdError_NotThatKindOfClass(made.get() ? made->isA() : nullptr, cls);
  return OdSmartPtr<T>(typed);
}
