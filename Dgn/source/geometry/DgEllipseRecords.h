// An ellipse's fields (OdDgEllipseFields) as its element holds them.
#pragma once

#include "geometry/DgArcGeometry.h"
#include "record/DgEllipseFields.h"

class EEllipse : public OdDgEllipseFields
{
public:
  explicit EEllipse(bool threeD) : OdDgEllipseFields(threeD) {}

  using OdDgEllipseFields::read;
  // False (nothing changed) for another element type or a record too short
  // for the fields.
  bool read(const OdDgElement& element);
  // In place; eInvalidInput for a record without room for the fields.
  OdResult write(OdDgElement& element) const;
};

class EEllipse2D : public EEllipse
{
public:
  EEllipse2D() : EEllipse(false) {}
};

class EEllipse3D : public EEllipse
{
public:
  EEllipse3D() : EEllipse(true) {}
};
