/*
 * Reads and writes the record's fields in one fixed order, changes the table of doubles in place,
 * and works out joint directions and offset points for multilines. writeSection has to mirror
 * readFields field by field. The multiline functions touch no record: the first returns a
 * direction already stretched for the miter, so the second can multiply it by plain offsets.
 */
#include "elements/DgMatrixDoubleData.h"

#include <cmath>

#include "storage/DgFiler.h"
#include "OdError.h"

void EMatrixDoubleData::readFields(OdDgFiler& filer)
{
  m_firstWord = filer.readInt16();
  // These words are not interpreted, only kept so that writeSection can put them back unchanged.
  for (OdUInt16& w : m_reserved)
    w = static_cast<OdUInt16>(filer.readInt16());
  const OdUInt32 count = static_cast<OdUInt32>(filer.readInt32());
  m_intValue = static_cast<OdUInt32>(filer.readInt32());
  m_flags = static_cast<OdUInt32>(filer.readInt32());
  m_third = static_cast<OdUInt32>(filer.readInt32());
  // The count comes from the file: it may only claim the bytes that are
  // there, or a damaged record would ask for gigabytes.
  const OdUInt64 left = filer.length() > filer.tell() ? filer.length() - filer.tell() : 0;
  // With 20 bytes left, 20 / 8 gives 2, so a count of 3 throws. By then the fields above are
  // already replaced, while m_values still has its old contents.
  if (static_cast<OdUInt64>(count) > left / 8)
    throw OdError(eEndOfFile);
  m_values.resize(count);
  for (double& v : m_values)
    v = filer.readDouble();
}

void EMatrixDoubleData::writeFields(OdDgFiler& filer) const
{
  if (m_values.size() > kMaxValues)
    throw OdError(eInvalidInput);
  writeSection(filer);
}

void EMatrixDoubleData::writeSection(OdDgFiler& filer) const
{
  filer.writeInt16(m_firstWord);
  for (OdUInt16 w : m_reserved)
    filer.writeInt16(static_cast<OdInt16>(w));
  // The count comes from the table itself; there is no separate member to keep in step.
  filer.writeInt32(static_cast<OdInt32>(m_values.size()));
  filer.writeInt32(static_cast<OdInt32>(m_intValue));
  filer.writeInt32(static_cast<OdInt32>(m_flags));
  filer.writeInt32(static_cast<OdInt32>(m_third));
  for (double v : m_values)
    filer.writeDouble(v);
}

void EMatrixDoubleData::scale(double factor)
{
  for (double& v : m_values)
    v *= factor;
}

void EMatrixDoubleData::transformBy(const OdGeMatrix3d& xform)
{
  const std::size_t n = m_values.size();
  // Writing k + 2 < n avoids the unsigned wrap of n - 2 on a short table. With 7 values, k takes 0
  // and 3, and value 6 stays.
  for (std::size_t k = 0; k + 2 < n; k += 3)
  {
    OdGePoint3d p(m_values[k], m_values[k + 1], m_values[k + 2]);
    p.transformBy(xform);
    m_values[k] = p.x;
    m_values[k + 1] = p.y;
    m_values[k + 2] = p.z;
  }
}

void computeMlineJointDirection(const OdGePoint3d& previous, const OdGePoint3d& current, const OdGePoint3d& next,
                                const OdGeVector3d& normal, OdGeVector3d& direction, double& factor,
                                double& inverse)
{
  OdGeVector3d d1 = current - previous;
  OdGeVector3d d2 = next - current;
  // A repeated vertex has no direction of its own: it takes its neighbour's.
  if (std::fabs(d1.length()) <= 1e-10)
    d1 = d2;
  else if (std::fabs(d2.length()) <= 1e-10)
    d2 = d1;
  d1.normalize();
  d2.normalize();
  OdGeVector3d bisector = (d1 + d2) / 2.0;
  // A hairpin turn cancels the bisector; the joint is then square to the
  // incoming segment.
  if (bisector.length() < 0.001)
    bisector = d1.crossProduct(normal);
  bisector.normalize();
  direction = normal.crossProduct(bisector);
  direction.normalize();
  // For a unit normal, r is the cosine of half the turn. A right-angle turn from +x to +y about +z
  // gives r = 0.707, and the direction becomes (-1, 1, 0), one unit from both segments. The floor
  // of 0.01 limits its length to 100.
  double r = normal.crossProduct(d1).dotProduct(direction);
  if (r < 0.01)
    r = 0.01;
  direction = direction / r;
  factor = r;
  inverse = 1.0 / r;
}

double computeMlineOffsetPoints(const std::vector<double>& offsets, std::vector<OdGePoint3d>& points,
                                const OdGePoint3d& vertex, const OdGeVector3d& direction, double defaultZ)
{
  points.resize(offsets.size());
  double z = defaultZ;
  for (std::size_t i = 0; i < offsets.size(); ++i)
  {
    points[i] = vertex + direction * offsets[i];
    z = points[i].z;
  }
  return z;
}
