// How an associative dimension follows the elements its points are
// associated with: a reactor on each such element, holding only the
// dimension's id, and the host's recompute of the points.
#pragma once

#include "database/DgElementId.h"
#include "elements/DgElementReactor.h"

class OdDgDimension;

class OdDgDimAssocReactor : public OdDgElementReactor
{
public:
  static OdSmartPtr<OdDgDimAssocReactor> createObject(const OdDgElementId& dimension);
  virtual OdDgElementId getDimensionId() const { return m_dimension; }
  // Acts only for an element in a database, not erased, whose graphics
  // changed while the host wants associations recomputed, and a dimension
  // that is there and not erased: the dimension is then opened for write
  // and recomputed from its associations. A dimension already being
  // recomputed on this thread (dimensions associated with each other) is
  // left alone, so that their reactors do not call each other without end.
  void modified(const OdDgElement* element) override;

private:
  OdDgElementId m_dimension;
};

// One reactor per dimension and element: a second attach keeps one.
void attachAssocReactor(const OdDgElementId& dimension, OdDgElement& element);
// Removes that dimension's reactor from the element; nothing without one.
void detachAssocReactor(const OdDgElementId& dimension, OdDgElement& element);
