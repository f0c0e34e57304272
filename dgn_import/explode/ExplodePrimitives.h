// The geometry the explode conversions share with the fill import: plane
// normals of point lists, the checks a mesh or shell must pass before any
// entity is made of it, the walk of a shell's face list, the split of a
// shell whose vertices face records cannot number, and the faces that a
// shell gives a polyface mesh. Everything here works on plain arrays, so
// that its limits hold whatever drawable hands the data over.
#pragma once

#include <functional>
#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiGeometry.h"
#include "OdPlatformTypes.h"

namespace TD_DGN_IMPORT
{
// Face records number vertices with signed 16-bit values from 1: a mesh or
// shell converted in one piece addresses at most this many vertices.
constexpr OdInt32 kMaxFaceRecordVertices = 32766;
// No mesh or shell beyond this many vertices (or face list entries) is
// converted at all: the work of a conversion stays bounded whatever a
// file claims.
constexpr OdInt64 kMaxConvertedVertices = OdInt64(1) << 21;
// Coordinates beyond this magnitude come only from damaged data; no entity
// is made of them.
constexpr double kMaxCoordinate = 1e100;

// Finite and within kMaxCoordinate on every axis.
bool isConvertiblePoint(const OdGePoint3d& point);
bool areConvertiblePoints(OdInt64 count, const OdGePoint3d* points);

// The unit normal of the plane the points span, oriented by their order
// (a counter-clockwise loop seen from above gives +Z). False when they
// span no plane (coincident or collinear) or a point lies off it by more
// than the tolerance (taken relative to the points' size where that is
// above 1).
bool planeNormalOf(OdInt64 count, const OdGePoint3d* points, OdGeVector3d& normal, double tolerance = 1e-10);

// arePointsCoplanar and faceListHasHoles: OdTGDrawObjectForExplode.h.

// The normal a planar entity gets (exactly +Z when it equals +Z within the
// default tolerance) and the matrix that takes world points into its plane
// (the arbitrary-axis rule; the identity for +Z).
void planeFrameOf(const OdGeVector3d& normal, OdGeVector3d& entityNormal, OdGeMatrix3d& worldToPlane);

// One edge of a shell, the same key for both directions: the smaller
// 0-based vertex index in the high 32 bits, the larger in the low.
inline OdUInt64 shellEdgeKey(OdUInt32 a, OdUInt32 b)
{
  return a < b ? (OdUInt64(a) << 32) | b : (OdUInt64(b) << 32) | a;
}

// One loop of a face list: its indices (pointing into the list) and
// whether it is a hole of the face before it.
struct ShellLoop
{
  OdInt32 start = 0;  // position of the first index in the face list
  OdInt32 count = 0;  // number of indices
  bool hole = false;
  OdInt32 face = -1;  // the face it belongs to (0-based)
  OdInt32 firstEdge = 0;  // the edge number of its first index
};

// Reads a face list into loops. False, with no loops, when the list is not
// one a conversion may trust: a zero count, a count running past the list,
// an index outside the vertices, a hole before any face.
bool readShellLoops(OdInt32 vertexCount, OdInt32 faceListSize, const OdInt32* faceList,
                    std::vector<ShellLoop>& loops);

// One piece of a split shell: its own vertices and face list and, for each
// of its faces, edges and vertices, the entry of the source shell it
// stands for (so that face, edge and vertex data can follow it).
struct ShellChunk
{
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faceList;
  std::vector<OdUInt32> sourceFaces;
  std::vector<OdUInt32> sourceEdges;
  std::vector<OdUInt32> sourceVertices;
};

// Splits the faces of a shell (holes not allowed: false) into chunks of at
// most kMaxFaceRecordVertices vertex references each, faces in order. A
// face that alone addresses more vertices than a chunk can number cannot
// be converted and is left out; so is nothing else.
bool splitShell(OdInt32 vertexCount, const OdGePoint3d* vertices, OdInt32 faceListSize, const OdInt32* faceList,
                std::vector<ShellChunk>& chunks);

// The faces a shell gives a polyface mesh. A face of at most `maxFaceSize`
// vertices that no hole follows comes out whole; every other face comes
// out as triangles (its holes bridged into its outline). Each face is given
// as its vertex count followed by its vertex indices, with one edge number
// per side (side i runs from vertex i to vertex i + 1): the number of the
// source edge it lies on, or -1 for an edge made inside the face. The
// callback also gets the 0-based face number, so that face data can be
// applied first. Faces that cannot be triangulated (degenerate outlines)
// give what ear clipping finds.
typedef std::function<void(OdInt32 face, const OdInt32* faceIndices, const OdInt32* edgeIndices)> ShellFaceSink;
void generateShellFaces(const OdGePoint3d* vertices, const OdInt32* faceList, const std::vector<ShellLoop>& loops,
                        OdInt32 maxFaceSize, const ShellFaceSink& sink);
// Sets a flag of the explode object for the time of one call and gives the
// value back afterwards, also when the call throws.
template <class T>
class ValueScope
{
public:
  ValueScope(T& slot, T value) : m_slot(slot), m_saved(slot) { m_slot = value; }
  ~ValueScope() { m_slot = m_saved; }
  ValueScope(const ValueScope&) = delete;
  ValueScope& operator=(const ValueScope&) = delete;

private:
  T& m_slot;
  T m_saved;
};

} // namespace TD_DGN_IMPORT
