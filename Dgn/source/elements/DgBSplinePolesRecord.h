// The own fields of a B-spline pole element (element type 21), read from
// and written into the element's record: the pole count, a 32-bit value
// kept after it, then the poles (2D: two doubles each; 3D: three). The
// count is bounded by the bytes that follow it. Coordinates beyond 1e100
// (left by damaged or foreign writers) read as 0 so that no later sum
// overflows.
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
  void setPole(OdUInt32 index, const OdGePoint3d& pole);
  void setPoles(const std::vector<OdGePoint3d>& poles);
  const std::vector<OdGePoint3d>& poles() const { return m_poles; }
  // New poles are zero; surplus ones go. OdError(eInvalidInput), nothing
  // changed, for more poles than any record holds.
  void setNumPoles(OdUInt32 count);
  // The most poles the fields of a record can hold.
  static OdUInt32 maxPoles(bool threeD);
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

// Rebuilds a record whose own fields change length: the head as it stands
// (written from `disp` when the record is still empty), the new fields from
// `at`, then the linkage area (from the store when the linkages changed or
// the record had none). The word counts of `disp` and `header` follow.
// False (nothing changed) when the result would exceed what a record can
// hold or `at` lies outside the head and fields.
bool odDgRebuildOwnFields(OdDgByteArray& record, CDGDispHeader& disp, OdDgElementHeader& header,
                          const OdDgLinkageMultimap& linkages, bool linkagesChanged, std::size_t at,
                          const std::vector<OdUInt8>& fields);
