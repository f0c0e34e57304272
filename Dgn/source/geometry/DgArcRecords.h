// An arc's fields (OdDgArcFields) as its element holds them.
#pragma once

#include "geometry/DgArcGeometry.h"
#include "record/DgArcFields.h"

class EArc : public OdDgArcFields
{
public:
  explicit EArc(bool threeD) : OdDgArcFields(threeD) {}

  using OdDgArcFields::read;
  // False (nothing changed) for another element type or a record too short
  // for the fields.
  bool read(const OdDgElement& element);
  // In place; eInvalidInput for a record without room for the fields.
  OdResult write(OdDgElement& element) const;
};

class EArc2D : public EArc
{
public:
  EArc2D() : EArc(false) {}
};

class EArc3D : public EArc
{
public:
  EArc3D() : EArc(true) {}
};
