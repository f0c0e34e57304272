// The own fields of the elements that are a list of vertices (line strings,
// shapes, curves, conics, point strings) and of lines, as the record holds
// them, and the polyline geometry they share.
//
// Vertex list: a 32-bit count, a 32-bit word kept as it was, then the
// points (2D: x, y; 3D: x, y, z as doubles). Point strings follow them with
// one orientation per vertex (four doubles: the 2x2 rotation of a 2D
// vertex, the quaternion w, x, y, z of a 3D one). Whatever lies between
// the last field and the linkages is kept and written back.
#pragma once

#include <array>
#include <vector>

#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"

// A vertex is a break in the chain (the pen lifts) when a coordinate lies
// beyond 1e100; a coordinate that is not a number counts as one too, so
// that no geometry is computed from it.
inline bool odDgIsDisconnectCoordinate(double v) { return !(v <= 1e100 && v >= -1e100); }
inline bool odDgIsDisconnect(const OdGePoint3d& p, bool threeD)
{
  return odDgIsDisconnectCoordinate(p.x) || odDgIsDisconnectCoordinate(p.y) || (threeD && odDgIsDisconnectCoordinate(p.z));
}

class OdDgMultiVertexFields
{
public:
  // Vertices above this count are refused by the editing operations.
  static constexpr std::size_t kMaxVertices = 5456;
  // A stored count above this is not believed: the bytes decide.
  static constexpr OdUInt32 kImplausibleCount = 10000;

  OdDgMultiVertexFields(bool threeD, bool orientations) : m_threeD(threeD), m_orientations(orientations) {}

  // The bytes one vertex takes in the record: its point, then its
  // orientation where the kind has them.
  static std::size_t bytesPerVertex(bool threeD, bool orientations)
  {
    return (threeD ? 24 : 16) + (orientations ? 32 : 0);
  }

  // Reads the own fields of the record; false (and damaged) when the
  // record has none or its bytes cannot hold what the count promises.
  bool read(const OdDgRecordView& record);
  // Reads the fields from their bytes. No bytes (a new element, or one whose
  // record is its head alone) read as an empty list. False, nothing kept,
  // when the bytes cannot hold what the count promises.
  bool readFields(const OdByteReader& fields);
  std::vector<OdUInt8> toBytes() const;
  // Whether these bytes are the ones this copy was read from.
  bool isCurrent(const OdByteReader& fields) const;

  // A change of units lifts the pen only where x is a break: a vertex with
  // a break in y alone is scaled with the others.
  static void scaleVertexForUnits(OdGePoint3d& v, double factor)
  {
    if (odDgIsDisconnectCoordinate(v.x))
      return;
    v.x *= factor;
    v.y *= factor;
    v.z *= factor;
  }
  // The bytes a read, scaleVertexForUnits on every vertex and toBytes give,
  // made in one pass over the bytes without the list; false, `out`
  // untouched, for bytes only a read can judge (none, or a count it would
  // not take as stored).
  static bool unitScaledFields(const OdByteReader& fields, bool threeD, bool orientations, double factor,
                               std::vector<OdUInt8>& out);

  bool is3d() const { return m_threeD; }
  bool hasOrientations() const { return m_orientations; }
  OdUInt32 secondWord() const { return m_second; }

  std::vector<OdGePoint3d> vertices;
  // One per vertex for point strings, else empty.
  std::vector<std::array<double, 4>> orientations;
  // The last read found bytes that cannot hold what their count promises:
  // the element shows no vertices and refuses edits, so that nothing
  // overwrites what it could not read.
  bool damaged = false;

  // The same list in the other dimension: vertices gain z = 0 or lose
  // their z, breaks pass through, a 2D rotation becomes the quaternion of
  // the same turn about z and back.
  OdDgMultiVertexFields withDimension(bool threeD) const;

  // The default orientation: the identity rotation in either form.
  std::array<double, 4> identityOrientation() const
  {
    return m_threeD ? std::array<double, 4>{{1.0, 0.0, 0.0, 0.0}} : std::array<double, 4>{{1.0, 0.0, 0.0, 1.0}};
  }

  // The vertices without disconnects and without repeats of the vertex
  // kept before (default tolerance).
  std::vector<OdGePoint3d> cleanVertices() const;
  // The length walked from the first kept vertex to the vertex at `index`
  // (the total length at or past the end); OdError(eInvalidIndex) without
  // vertices.
  double lengthToVertex(std::size_t index) const;

private:
  bool m_threeD;
  bool m_orientations;
  OdUInt32 m_second = 0;
  std::vector<OdUInt8> m_tail;
  // What the bytes read were: their size and count. Their copy only for a
  // damaged read, whose values cannot say them; a good read is compared
  // with the values it gave (drawings hold many of these lists, and a copy
  // of each record's bytes was a good part of what a loaded drawing took).
  std::size_t m_sourceSize = 0;
  OdUInt32 m_sourceCount = 0;
  std::vector<OdUInt8> m_source;
  bool m_sourceIsNew = true;
};

// The two points of a line and whatever followed them.
class OdDgLineFields
{
public:
  explicit OdDgLineFields(bool threeD) : m_threeD(threeD) {}
  // No bytes (a new element) read as two points at the origin; false when
  // the bytes are too few for two points.
  bool readFields(const OdByteReader& fields);
  std::vector<OdUInt8> toBytes() const;

  OdGePoint3d start;
  OdGePoint3d end;

private:
  bool m_threeD;
  std::vector<OdUInt8> m_tail;
};

// Polyline geometry over clean vertices, parameterised by arc length.
namespace OdDgPolylineGeometry
{
double length(const std::vector<OdGePoint3d>& points);
// Wraps a parameter of a closed chain of length `total` into [0, total];
// parameters that are not finite stay as they are.
double wrapParam(double param, double total);
// False for no point or a single point; a parameter before the start or
// past the end extends the first or last segment.
bool pointAtParam(const std::vector<OdGePoint3d>& points, double param, OdGePoint3d& point);
// False (param 0) for a point on no segment.
bool paramAtPoint(const std::vector<OdGePoint3d>& points, const OdGePoint3d& point, double& param);
// The vector of the segment the parameter falls on; false below 2 points.
bool firstDeriv(const std::vector<OdGePoint3d>& points, double param, OdGeVector3d& deriv);
// The area enclosed by a closed planar chain (0 for fewer than 3 points).
double area(const std::vector<OdGePoint3d>& points);
} // namespace OdDgPolylineGeometry
