// The own fields of ellipse elements (element type 15): primary and
// secondary axis, the rotation (2D: an angle about Z; 3D: a quaternion w,
// x, y, z) and the origin; 40 bytes in 2D, 72 in 3D. An ellipse is always
// whole: no angles are stored.
#pragma once

#include <cstddef>
#include <vector>

#include "record/DgConicFields.h"
#include "record/DgRecordView.h"
#include "OdResult.h"

class OdDgEllipseFields
{
public:
  static constexpr std::size_t fieldSize(bool threeD) { return threeD ? 72 : 40; }

  explicit OdDgEllipseFields(bool threeD) : m_threeD(threeD) {}
  bool is3d() const { return m_threeD; }

  // False (nothing changed) for a record of another type or one too short
  // for the fields of its kind.
  bool read(const OdDgRecordView& record);
  // The fields at the reader's position; eEndOfFile (through the reader)
  // when fewer bytes remain.
  void readFields(OdByteReader& r);
  std::vector<OdUInt8> toBytes() const;

  void frame(OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z) const;
  // The full ellipse over 0 to 2 pi; the radii are not swapped when the
  // secondary axis is the larger, and a negative one runs along its turned
  // axis.
  OdGeEllipArc3d curve() const;

  void scaleBy(double factor);
  void transformBy(const OdGeMatrix3d& xform);

  double primary = 0.0;
  double secondary = 0.0;
  double angle = 0.0;
  OdGeQuaternion rotation;
  OdGePoint3d origin;

private:
  bool m_threeD;
};
