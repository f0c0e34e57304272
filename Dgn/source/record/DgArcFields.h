// The own fields of arc elements (element type 16), as the record holds
// them: start angle, signed sweep angle, primary and secondary axis, the
// rotation (2D: an angle about Z; 3D: a quaternion w, x, y, z) and the
// origin. 2D records hold 56 bytes of fields, 3D records 88. Values are
// stored as given: no axis or angle is checked.
#pragma once

#include <cstddef>
#include <vector>

#include "record/DgConicFields.h"
#include "record/DgRecordView.h"
#include "OdResult.h"

class OdDgArcFields
{
public:
  static constexpr std::size_t fieldSize(bool threeD) { return threeD ? 88 : 56; }

  explicit OdDgArcFields(bool threeD) : m_threeD(threeD) {}
  bool is3d() const { return m_threeD; }

  // False (nothing changed) for a record of another type or one too short
  // for the fields of its kind.
  bool read(const OdDgRecordView& record);
  // The fields at the reader's position; eEndOfFile (through the reader)
  // when fewer bytes remain.
  void readFields(OdByteReader& r);
  std::vector<OdUInt8> toBytes() const;

  // The angle on the element as the parameter of its curve (and back):
  // pi - t for a negative sweep.
  double mapParameter(double t) const { return sweep < 0.0 ? OdPI - t : t; }
  // Local axes: 2D from the rotation angle, 3D the rows of the quaternion.
  void frame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z) const;
  // The curve of the record: centre the origin, the local axes, the stored
  // radii (a negative one as its magnitude along the turned axis), and a
  // negative sweep built the other way round so that the curve starts at
  // the element's start point.
  OdGeEllipArc3d curve() const;
  // 2D: +Z; 3D: row 2 of the quaternion, normalised, turned round for a
  // negative sweep.
  OdGeVector3d normal() const;

  void scaleBy(double factor);
  // The arc moved by the matrix (a 2D record by its XY part): afterwards the
  // fields describe the transformed arc.
  void transformBy(const OdGeMatrix3d& xform);

  double start = 0.0;
  double sweep = 0.0;
  double primary = 0.0;
  double secondary = 0.0;
  double angle = 0.0;          // 2D rotation
  OdGeQuaternion rotation;     // 3D rotation
  OdGePoint3d origin;          // z is 0 in 2D

private:
  bool m_threeD;
};
