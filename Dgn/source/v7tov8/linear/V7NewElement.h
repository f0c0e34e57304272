// New V8 elements for the conversions, made through their run-time class
// as a database would make them.
#pragma once

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObject.h"

// OdError(eNotInitializedYet) while the class is not registered,
// OdError_NotThatKindOfClass when what it makes is not one.
template <class T> OdSmartPtr<T> odDgV7NewElement()
{
  OdRxClass* cls = T::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr made = cls->create();
  OdSmartPtr<T> element = T::cast(made.get());
  if (element.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), cls);
  return element;
}
