// The typed view of a table or collection the database hands out; the
// getters of the kinds' tables use it beside the database's own.
#pragma once

#include "elements/DgElement.h"
#include "OdError.h"

// Null for null; OdError(eNotThatKindOfClass) naming both classes for an
// element of another class.
template <class T>
OdSmartPtr<T> odDgCastTable(const OdDgElementPtr& e)
{
  if (e.isNull())
    return OdSmartPtr<T>();
  OdSmartPtr<T> t = T::cast(e.get());
  if (t.isNull())
    throw OdError(eNotThatKindOfClass,
                  OdString("The table is of class ") + e->isA()->name() + OdString(", not ") + T::desc()->name());
  return t;
}
