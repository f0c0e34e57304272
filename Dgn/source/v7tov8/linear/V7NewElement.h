// New V8 elements for the conversions, made through their run-time class
// as a database would make them, and what the conversions of one record
// into one element share: the record taken as its kind, the element's
// answers checked.
#pragma once

#include "OdError.h"
#include "OdResult.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "v7io/IsffRecord.h"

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

// The record's interface of kind I; OdError(eInvalidInput) for a null
// record or one of another kind.
template <class I> I& odDgV7RecordKind(I_dgRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  I* kind = dynamic_cast<I*>(record);
  if (!kind)
    throw OdError(eInvalidInput);
  return *kind;
}

// A value the element refuses (too many vertices, knots that do not fit)
// ends the conversion of the record with the element's answer.
inline void odDgV7Check(OdResult result)
{
  if (result != eOk)
    throw OdError(result);
}
