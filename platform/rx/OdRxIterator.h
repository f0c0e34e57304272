// OdRxIterator: the platform's iterator interface over a sequence of objects.
// Callers test done() before each step; next() moves on (and answers whether
// there is still an object); object() gives the current one, null at the end.
#ifndef OD_RX_ITERATOR_H
#define OD_RX_ITERATOR_H

#include "OdRxObject.h"
#include "OdSmartPtr.h"

class OdRxIterator : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxIterator)

public:
  virtual bool done() const = 0;
  virtual bool next() = 0;
  virtual OdRxObjectPtr object() const = 0;
};

typedef OdSmartPtr<OdRxIterator> OdRxIteratorPtr;

#endif // OD_RX_ITERATOR_H
