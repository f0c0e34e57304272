// The field section of a matrix double-data record (element type 103): the
// table of doubles that matrix headers and mesh elements keep their values
// in, and the small geometric steps of multiline joints.
#pragma once

#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"

class OdDgFiler;

class EMatrixDoubleData
{
public:
  // A stored record holds its values in one element of at most 64 KB, so
  // larger tables cannot be written.
  static constexpr std::size_t kMaxValues = 16259;

  // The field section in its stored order. The value count is checked
  // against the bytes left before anything is allocated: OdError(eEndOfFile)
  // for a count the record cannot hold.
  void readFields(OdDgFiler& filer);
  // OdError(eInvalidInput), with nothing written, for more than kMaxValues.
  void writeFields(OdDgFiler& filer) const;
  // The same fields for any number of values: the section an element holds
  // in memory, which may be over the limit until it is written.
  void writeSection(OdDgFiler& filer) const;

  OdInt16 firstWord() const { return m_firstWord; }
  OdUInt32 getIntValue() const { return m_intValue; }
  void setIntValue(OdUInt32 value) { m_intValue = value; }
  OdUInt32 getTypeValue() const { return m_flags & 0xF; }
  void setTypeValue(OdUInt32 value) { m_flags = (m_flags & ~0xFu) | (value & 0xF); }
  OdUInt32 getSubTypeValue() const { return (m_flags >> 4) & 0xF; }
  void setSubTypeValue(OdUInt32 value) { m_flags = (m_flags & ~0xF0u) | ((value * 16) & 0xF0); }
  bool getFlag8() const { return (m_flags & 0x100) != 0; }
  void setFlag8(bool on) { m_flags = on ? (m_flags | 0x100) : (m_flags & ~0x100u); }
  OdUInt32 flagWord() const { return m_flags; }
  OdUInt32 thirdValue() const { return m_third; }

  const std::vector<double>& values() const { return m_values; }
  std::vector<double>& values() { return m_values; }

  void scale(double factor);
  // Every complete triple of values moves as a 3D point; values after the
  // last whole triple stay.
  void transformBy(const OdGeMatrix3d& xform);

private:
  OdInt16 m_firstWord = 0;
  OdUInt16 m_reserved[35] = {};
  OdUInt32 m_intValue = 0;
  // A new record is of subtype 1.
  OdUInt32 m_flags = 0x10;
  OdUInt32 m_third = 0;
  std::vector<double> m_values;
};

// The unit direction at a multiline vertex C between P and N, divided by
// the miter factor r, so that offsets along it keep their distance from
// both segments. `factor` receives r and `inverse` 1 / r; r is at least
// 0.01, so a hairpin joint stays finite.
void computeMlineJointDirection(const OdGePoint3d& previous, const OdGePoint3d& current, const OdGePoint3d& next,
                                const OdGeVector3d& normal, OdGeVector3d& direction, double& factor,
                                double& inverse);
// points[i] = vertex + offsets[i] * direction; the z of the last point, or
// `defaultZ` for no offsets.
double computeMlineOffsetPoints(const std::vector<double>& offsets, std::vector<OdGePoint3d>& points,
                                const OdGePoint3d& vertex, const OdGeVector3d& direction, double defaultZ);
