// The own fields of a B-spline pole element (element type 21), read from
// and written into the element's record: the pole count, a 32-bit value
// kept after it, then the poles (2D: two doubles each; 3D: three). The
// count is bounded by the bytes that follow it.
#pragma once

#include <vector>

#include "DgElement.h"
#include "OdGePoint3d.h"
#include "OdResult.h"

class OdDgBSplinePolesRecord
{
public:
  explicit OdDgBSplinePolesRecord(bool threeD = false) : m_threeD(threeD) {}

  // False (and nothing changed) for another element type or a record whose
  // count promises more poles than its bytes hold.
  bool read(const OdDgElement& element);
  // Writes the fields into the element's record (open for write). A pole
  // count that changes the record's length is refused with eInvalidInput:
  // the record is rewritten in place only.
  OdResult write(OdDgElement& element) const;

  bool is3d() const { return m_threeD; }
  OdUInt32 getNumPoles() const { return static_cast<OdUInt32>(m_poles.size()); }
  // OdError(eInvalidIndex) at or past the count.
  OdGePoint3d getPole(OdUInt32 index) const;
  void setPoles(const std::vector<OdGePoint3d>& poles);
  OdUInt32 getValueAfterCount() const { return m_value; }
  void setValueAfterCount(OdUInt32 value) { m_value = value; }
  // Multiplies every coordinate of every pole.
  void applyUnitScale(double factor);

  std::vector<OdUInt8> toBytes() const;
  // Where the fields start in the element's record.
  static std::size_t fieldsAt(const OdDgElement& element);

private:
  bool m_threeD = false;
  OdUInt32 m_value = 0;
  std::vector<OdGePoint3d> m_poles;
};
