/*
 * Parses and writes the fields of vertex-list and line elements, and measures polylines given as
 * plain points. A vertex list is a count, a kept word, the points, optional orientations and a
 * tail that is written back untouched. Reading also notes the size and count of its source, which
 * isCurrent later uses to tell whether given bytes still match the values held. The polyline
 * functions share one parameter, the length walked from the first point.
 */
#include "record/DgMultiVertexFields.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

using namespace OdDgRecordFields;

namespace
{
// Points within the default tolerance, scaled for large coordinates so that
// file units of millions still compare as the geometry intends.
double pointTolerance(const OdGePoint3d& a, const OdGePoint3d& b)
{
  // Coordinates up to 1 give 1e-10; a largest coordinate of 5,000,000 gives 5e-4.
  const double m = std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x), std::fabs(b.y),
                             std::fabs(b.z)});
  return 1e-10 * m;
}
} // namespace

bool OdDgMultiVertexFields::read(const OdDgRecordView& record)
{
  OdByteReader fields;
  if (!record.ownFields(fields))
  {
    *this = OdDgMultiVertexFields(m_threeD, m_orientations);
    // Set after the assignment above, which would overwrite it.
    damaged = true;
    return false;
  }
  return readFields(fields);
}

// Clears the old state first, then parses into locals and swaps them in, so a refused read leaves
// no vertices, only the damaged flag and the raw bytes. Those bytes let isCurrent recognise the
// same damaged record again.
bool OdDgMultiVertexFields::readFields(const OdByteReader& fields)
{
  const OdUInt8* data = fields.data();
  const std::size_t size = fields.size();
  damaged = false;
  vertices.clear();
  orientations.clear();
  m_second = 0;
  m_tail.clear();
  m_source.clear();
  m_sourceIsNew = true;
  m_sourceSize = 0;
  m_sourceCount = 0;
  if (size == 0)
    return true; // a new element: no vertices yet
  m_sourceIsNew = false;
  m_sourceSize = size;
  auto refuse = [&]() {
    damaged = true;
    m_source.assign(data, data + size);
    return false;
  };
  OdByteReader r(data, size);
  if (!r.canRead(8))
    return refuse();
  OdUInt32 count = r.readU32();
  // Kept as stored, before an implausible count is replaced below, because isCurrent compares it
  // with the raw word.
  m_sourceCount = count;
  const OdUInt32 second = r.readU32();
  const std::size_t perVertex = bytesPerVertex(m_threeD, m_orientations);
  // If a vertex takes 16 bytes, 100 remaining bytes fit 6: a count of 7 is refused, while one
  // above kImplausibleCount becomes 6 and the last 4 bytes go to the tail.
  const std::size_t fits = r.remaining() / perVertex;
  // A count no file holds is replaced by what the bytes hold (all of it:
  // the bytes already bound the work and memory); a smaller count that the
  // bytes cannot hold is a damaged record, refused before anything is
  // allocated.
  if (count > kImplausibleCount)
    count = static_cast<OdUInt32>(std::min<std::size_t>(fits, 0xFFFFFFFFu));
  else if (count > fits)
    return refuse();
  std::vector<OdGePoint3d> points(count);
  for (OdGePoint3d& p : points)
    p = readPoint(r, m_threeD);
  std::vector<std::array<double, 4>> orient;
  if (m_orientations)
  {
    orient.resize(count);
    for (std::array<double, 4>& o : orient)
      for (double& v : o)
        v = r.readDouble();
  }
  vertices.swap(points);
  orientations.swap(orient);
  m_second = second;
  m_tail.assign(r.current(), data + size);
  return true;
}

// Compares the bytes with the values held now, so an edited vertex also makes the answer false.
// Empty fields match only the state of a new element.
bool OdDgMultiVertexFields::isCurrent(const OdByteReader& fields) const
{
  const std::size_t size = fields.size();
  if (size == 0)
    return m_sourceIsNew;
  if (m_sourceIsNew || size != m_sourceSize)
    return false;
  // The sizes were found equal above, so the comparison stays within the bytes that refuse kept.
  if (damaged)
    return std::memcmp(fields.data(), m_source.data(), size) == 0;
  // Read again, the same bytes give the same values bit for bit; every byte
  // is either one of them or of the tail. Asked on every vertex read, so on
  // a little-endian machine (the bytes' own order) the values are compared
  // as they lie.
  OdByteReader r(fields.data(), size);
  if (r.readU32() != m_sourceCount || r.readU32() != m_second)
    return false;
  static const bool littleEndian = [] {
    const OdUInt16 one = 1;
    OdUInt8 first;
    std::memcpy(&first, &one, 1);
    return first == 1;
  }();
  static_assert(sizeof(OdGePoint3d) == 3 * sizeof(double), "a point is its three values");
  const std::size_t perPoint = (m_threeD ? 3 : 2) * sizeof(double);
  if (littleEndian && r.canRead(vertices.size() * perPoint))
  {
    const OdUInt8* p = r.current();
    for (const OdGePoint3d& v : vertices)
    {
      // In 2D only x and y are compared. Comparing bits lets a not-a-number match itself and keeps
      // 0.0 apart from -0.0.
      if (std::memcmp(p, &v.x, perPoint) != 0)
        return false;
      p += perPoint;
    }
    r.skip(vertices.size() * perPoint);
  }
  else
  {
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    for (const OdGePoint3d& v : vertices)
    {
      const OdGePoint3d p = readPoint(r, m_threeD);
      if (!same(p.x, v.x) || !same(p.y, v.y) || (m_threeD && !same(p.z, v.z)))
        return false;
    }
  }
  for (const std::array<double, 4>& o : orientations)
    for (double v : o)
    {
      const double stored = r.readDouble();
      if (std::memcmp(&stored, &v, sizeof(double)) != 0)
        return false;
    }
  return r.remaining() == m_tail.size() &&
         (m_tail.empty() || std::memcmp(r.current(), m_tail.data(), m_tail.size()) == 0);
}

// Stricter than readFields: an implausible count is refused here, not replaced. The result is
// built aside, so false leaves `out` as it was.
bool OdDgMultiVertexFields::unitScaledFields(const OdByteReader& fields, bool threeD, bool orientations,
                                             double factor, std::vector<OdUInt8>& out)
{
  OdByteReader r(fields.data(), fields.size());
  if (!r.canRead(8))
    return false;
  const OdUInt32 count = r.readU32();
  r.readU32();
  const std::size_t perVertex = bytesPerVertex(threeD, orientations);
  if (count > kImplausibleCount || count > r.remaining() / perVertex)
    return false;
  // Only the points change: the count, the kept word, the orientations and
  // the tail are written back as read, so they stay as they lie. The count
  // was checked against the bytes, so every point lies within.
  std::vector<OdUInt8> scaled;
  scaled.reserve(fields.size());
  scaled.insert(scaled.end(), fields.data(), fields.data() + 8);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    OdGePoint3d v = readPoint(r, threeD);
    scaleVertexForUnits(v, factor);
    putPoint(scaled, v, threeD);
  }
  scaled.insert(scaled.end(), r.current(), fields.data() + fields.size());
  out.swap(scaled);
  return true;
}

// The count follows the vertices held now. Bytes kept from a refused read are not part of the
// output.
std::vector<OdUInt8> OdDgMultiVertexFields::toBytes() const
{
  std::vector<OdUInt8> out;
  const std::size_t perVertex = bytesPerVertex(m_threeD, m_orientations);
  out.reserve(8 + vertices.size() * perVertex + m_tail.size());
  putU32(out, static_cast<OdUInt32>(vertices.size()));
  putU32(out, m_second);
  for (const OdGePoint3d& p : vertices)
    putPoint(out, p, m_threeD);
  if (m_orientations)
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
      // With 3 vertices and 1 orientation, the last two get the identity; orientations beyond the
      // vertices are not written.
      const std::array<double, 4> o = i < orientations.size() ? orientations[i] : identityOrientation();
      for (double v : o)
        putDouble(out, v);
    }
  out.insert(out.end(), m_tail.begin(), m_tail.end());
  return out;
}

OdDgMultiVertexFields OdDgMultiVertexFields::withDimension(bool threeD) const
{
  OdDgMultiVertexFields to(threeD, m_orientations);
  to.vertices = vertices;
  if (!threeD)
    for (OdGePoint3d& v : to.vertices)
      v.z = 0.0;
  to.m_second = m_second;
  to.m_tail = m_tail;
  for (const std::array<double, 4>& o : orientations)
  {
    if (threeD == m_threeD)
      to.orientations.push_back(o);
    else if (threeD)
    {
      // A 2D orientation is the matrix (cos, -sin, sin, cos), a 3D one a quaternion with w first.
      // A quarter turn (0, -1, 1, 0) gives the angle pi/2 and so (0.707, 0, 0, 0.707).
      const double a = std::atan2(o[2], o[0]);
      to.orientations.push_back({{std::cos(a / 2), 0.0, 0.0, std::sin(a / 2)}});
    }
    else
    {
      // Uses only w and z of the quaternion, so just the turn about the z axis carries over; the
      // doubling undoes the half angle.
      const double a = 2.0 * std::atan2(o[3], o[0]);
      to.orientations.push_back({{std::cos(a), -std::sin(a), std::sin(a), std::cos(a)}});
    }
  }
  return to;
}

// Repeats are judged against the last kept point, even across a disconnect: A, disconnect, A gives
// a single A.
std::vector<OdGePoint3d> OdDgMultiVertexFields::cleanVertices() const
{
  std::vector<OdGePoint3d> out;
  out.reserve(vertices.size());
  for (const OdGePoint3d& v : vertices)
  {
    if (odDgIsDisconnect(v, m_threeD))
      continue;
    // A repeat is a point equal to the last kept one within the geometry
    // kit's global point tolerance.
    if (!out.empty() && out.back().isEqualTo(v, OdGeGlobals::tolerance))
      continue;
    out.push_back(v);
  }
  return out;
}

// A break adds no vertex, but the gap it marks is counted: (0,0), (3,4), break, (3,10) gives 5 at
// index 2 and 11 at index 3. An index past the end means the last vertex.
double OdDgMultiVertexFields::lengthToVertex(std::size_t index) const
{
  if (vertices.empty())
    throw OdError(eInvalidIndex);
  double total = 0.0;
  const OdGePoint3d* last = nullptr;
  const std::size_t stop = std::min(index, vertices.size() - 1);
  for (std::size_t i = 0; i <= stop; ++i)
  {
    const OdGePoint3d& v = vertices[i];
    // Only x and y decide a break here, in both dimensions.
    if (odDgIsDisconnectCoordinate(v.x) || odDgIsDisconnectCoordinate(v.y))
      continue;
    if (last)
      total += last->distanceTo(v);
    last = &v;
  }
  return total;
}

// ---------------------------------------------------------------------------

bool OdDgLineFields::readFields(const OdByteReader& fields)
{
  if (fields.size() == 0)
  {
    start = end = OdGePoint3d();
    m_tail.clear();
    return true;
  }
  OdByteReader r = fields;
  // The caller's reader may stand anywhere; the copy starts from the first byte.
  r.rewind();
  if (!r.canRead(m_threeD ? 48 : 32))
    return false;
  start = readPoint(r, m_threeD);
  end = readPoint(r, m_threeD);
  m_tail.assign(r.current(), r.data() + r.size());
  return true;
}

std::vector<OdUInt8> OdDgLineFields::toBytes() const
{
  std::vector<OdUInt8> out;
  putPoint(out, start, m_threeD);
  putPoint(out, end, m_threeD);
  out.insert(out.end(), m_tail.begin(), m_tail.end());
  return out;
}

// ---------------------------------------------------------------------------

namespace OdDgPolylineGeometry
{
double length(const std::vector<OdGePoint3d>& points)
{
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i)
    total += points[i - 1].distanceTo(points[i]);
  return total;
}

double wrapParam(double p, double total)
{
  // Written as a negated comparison so that a not-a-number total is caught as well.
  if (!std::isfinite(p) || !(total > 0.0) || !std::isfinite(total))
    return p;
  // With a total of 10, -3 becomes 7 and 25 becomes 5. The total itself stays 10, the end of the
  // line, but 20 becomes 0.
  if (p < 0.0)
    p += (std::floor(std::fabs(p) / total) + 1.0) * total;
  if (p > total)
    p -= std::floor(p / total) * total;
  return p;
}

bool pointAtParam(const std::vector<OdGePoint3d>& pts, double p, OdGePoint3d& point)
{
  if (pts.size() < 2 || std::isnan(p))
    return false;
  // Before the start, the first segment is extended backwards; without a length it has no
  // direction to follow.
  if (p < 0.0)
  {
    const OdGeVector3d d = pts[1] - pts[0];
    const double len = d.length();
    if (!(len > 0.0))
      return false;
    point = pts[0] + d * (p / len);
    return true;
  }
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
  {
    const OdGeVector3d d = pts[i + 1] - pts[i];
    const double len = d.length();
    // The strict comparison passes over segments of no length, so the division is never by zero.
    // With segments of 5 and 6, p = 8 leaves 3 and lands halfway along the second.
    if (len > p)
    {
      point = pts[i] + d * (p / len);
      return true;
    }
    p -= len;
  }
  const OdGeVector3d d = pts[pts.size() - 1] - pts[pts.size() - 2];
  const double len = d.length();
  point = pts.back();
  // Here p is what remains past the end: 13 on segments of 5 and 6 runs 2 beyond the last point.
  if (len > 0.0 && p != 0.0)
    point += d * (p / len);
  return true;
}

// The first segment close enough wins, so a point where the line crosses itself gets the smaller
// parameter. Clamping t keeps the foot on the segment; a segment of no length is tested as its
// start point.
bool paramAtPoint(const std::vector<OdGePoint3d>& pts, const OdGePoint3d& q, double& param)
{
  double walked = 0.0;
  for (std::size_t i = 1; i < pts.size(); ++i)
  {
    const OdGePoint3d& a = pts[i - 1];
    const OdGePoint3d& b = pts[i];
    const OdGeVector3d d = b - a;
    const double len2 = d.lengthSqrd();
    double t = len2 > 0.0 ? (q - a).dotProduct(d) / len2 : 0.0;
    t = std::min(1.0, std::max(0.0, t));
    const OdGePoint3d foot = a + d * t;
    if (foot.distanceTo(q) <= pointTolerance(a, b))
    {
      param = walked + a.distanceTo(q);
      return true;
    }
    walked += std::sqrt(len2);
  }
  param = 0.0;
  return false;
}

// The result is the whole segment vector, not a unit one. At an inner vertex the following segment
// counts, and from the end onwards the last one does.
bool firstDeriv(const std::vector<OdGePoint3d>& pts, double p, OdGeVector3d& deriv)
{
  if (pts.size() < 2)
    return false;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
  {
    const OdGeVector3d d = pts[i + 1] - pts[i];
    const double len = d.length();
    if (len > p)
    {
      deriv = d;
      return true;
    }
    p -= len;
  }
  deriv = pts[pts.size() - 1] - pts[pts.size() - 2];
  return true;
}

double area(const std::vector<OdGePoint3d>& pts)
{
  if (pts.size() < 3)
    return 0.0;
  // Newell's sum about the first point: twice the vector area of the
  // closed polygon, whatever plane it lies in.
  OdGeVector3d n(0, 0, 0);
  const OdGePoint3d& o = pts[0];
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    n += (pts[i] - o).crossProduct(pts[i + 1] - o);
  // The length drops the sign, so the winding does not matter. A square of side 2 sums two cross
  // products of 4 to 8, giving 4; loops wound in opposite senses cancel.
  return 0.5 * n.length();
}
} // namespace OdDgPolylineGeometry
