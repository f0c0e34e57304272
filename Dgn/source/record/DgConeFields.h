// The own fields of cone elements (element type 23, 3D only): the cone
// flags (bits 0-2 the cone type, bit 15 set for a cone without end caps),
// three further words kept as read, the rotation quaternion (row 2 of its
// matrix is the axis of the end circles' planes), then centre and radius of
// each end circle: 104 bytes.
#pragma once

#include <cstddef>
#include <vector>

#include "record/DgConicFields.h"
#include "record/DgRecordView.h"
#include "OdResult.h"

class OdDgConeFields
{
public:
  static constexpr std::size_t kFieldSize = 104;
  static constexpr OdUInt16 kNotCapped = 0x8000;

  OdDgConeFields() : rotation(-1.0, 0.0, 0.0, 0.0) {}

  // False (nothing changed) for a record of another type or one too short
  // for the fields of its kind.
  bool read(const OdDgRecordView& record);
  // The fields at the reader's position; eEndOfFile (through the reader)
  // when fewer bytes remain.
  void readFields(OdByteReader& r);
  std::vector<OdUInt8> toBytes() const;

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
