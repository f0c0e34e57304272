// The own fields of a B-spline pole element (element type 21), as the
// record holds them: the pole count, a 32-bit value
// kept after it, then the poles (2D: two doubles each; 3D: three). The
// count is bounded by the bytes that follow it. Every pole read is cleaned
// up by clampCoordinate (record/DgCoordinateClamp.h).
#pragma once

#include <cstddef>
#include <vector>

#include "record/DgRecordView.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"

class OdDgBSplinePolesFields
{
public:
  explicit OdDgBSplinePolesFields(bool threeD = false) : m_threeD(threeD) {}

  // False (and nothing changed) for a record of another type or one whose
  // count promises more poles than its bytes hold. The record's 3D
  // property says whether poles have a z.
  bool read(const OdDgRecordView& record);
  // The fields at the reader's position, to its end; false (and nothing
  // changed) when the count promises more poles than the bytes hold.
  bool readFields(OdByteReader& r, bool threeD);

  bool is3d() const { return m_threeD; }
  OdUInt32 getNumPoles() const { return static_cast<OdUInt32>(m_poles.size()); }
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint3d getPole(OdUInt32 index) const;
  void setPole(OdUInt32 index, const OdGePoint3d& pole);
  void setPoles(const std::vector<OdGePoint3d>& poles);
  const std::vector<OdGePoint3d>& poles() const { return m_poles; }
  // New poles are zero; surplus ones go. OdError(eInvalidInput), nothing
  // changed, for more poles than any record holds.
  void setPoleCount(OdUInt32 count);
  // The most poles the fields of a record can hold.
  static OdUInt32 maxPoles(bool threeD);
  OdUInt32 getValueAfterCount() const { return m_value; }
  void setValueAfterCount(OdUInt32 value) { m_value = value; }
  // Multiplies every coordinate of every pole.
  void applyUnitScale(double factor);

  std::vector<OdUInt8> toBytes() const;

private:
  bool m_threeD = false;
  OdUInt32 m_value = 0;
  std::vector<OdGePoint3d> m_poles;
};
