// The own fields of cone elements (element type 23, 3D only): the cone
// flags (bits 0-2 the cone type, bit 15 set for a cone without end caps),
// three further words kept as read, the rotation quaternion (row 2 of its
// matrix is the axis of the end circles' planes), then centre and radius of
// each end circle: 104 bytes.
#pragma once

#include "DgArcGeometry.h"

class ECone
{
public:
  static constexpr std::size_t kFieldSize = 104;
  static constexpr OdUInt16 kNotCapped = 0x8000;

  ECone() : rotation(-1.0, 0.0, 0.0, 0.0) {}

  bool read(const OdDgElement& element);
  OdDgByteArray toBytes() const;
  OdResult write(OdDgElement& element) const;

  bool isSolid() const { return (flags & kNotCapped) == 0; }
  void setSolid(bool solid) { flags = static_cast<OdUInt16>(solid ? (flags & ~kNotCapped) : (flags | kNotCapped)); }
  OdUInt16 getConeType() const { return flags & 7u; }
  void setConeType(unsigned type) { flags = static_cast<OdUInt16>((flags & ~7u) | (type & 7u)); }

  // Local axes: the rows of the quaternion's matrix.
  void axes(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z) const;
  // The drawing frame: A the unit axis (world Z when the rotation gives
  // none), B its arbitrary perpendicular, C = A x B.
  void drawFrame(OdGeVector3d& a, OdGeVector3d& b, OdGeVector3d& c) const;

  void scaleBy(double factor);
  void transformBy(const OdGeMatrix3d& xform);

  OdUInt16 flags = 0;
  OdUInt16 words[3] = {0, 0, 0};
  OdGeQuaternion rotation;
  OdGePoint3d center1;
  double radius1 = 0.0;
  OdGePoint3d center2;
  double radius2 = 0.0;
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
