// A cone's fields (OdDgConeFields) as its element holds them, and what
// drawing and conversion of cones share.
#pragma once

#include "geometry/DgArcGeometry.h"
#include "record/DgConeFields.h"

class ECone : public OdDgConeFields
{
public:
  using OdDgConeFields::read;
  // False (nothing changed) for another element type or a record too short
  // for the fields.
  bool read(const OdDgElement& element);
  // In place; eInvalidInput for another element type or a record without
  // room for the fields.
  OdResult write(OdDgElement& element) const;
};

// Segments of a full circle of radius `r` drawn within deviation `dev`:
// ceil(pi / acos(1 - dev / r)) + 1, else 40 for extents and explode, 4 for
// a coarse deviation and 40 for none; never more than a fixed cap, however
// small the deviation is against the radius.
unsigned odDgConeSegments(double r, double dev, int regenType, bool fortyForExtents);

// A cone has no 2D form: its 2D conversion is a 2D cell in the cone's
// symbology, centred in x and y on the cone's extents, holding the 2D forms
// of its end circles and of two opposite rule lines (what explode gives,
// less pieces 3 and 5). A cell holds children only in a database, so the
// cell of a database-resident cone is added to the cone's database under
// the cone's owner; a cone outside any database gives OdError(eNoDatabase).
// OdError(eNullObjectPointer) for no element, OdError(eWrongObjectType) for
// another kind; the cone itself never changes.
OdDgElementPtr odDgConvertConeTo2d(const OdDgElement* cone);
