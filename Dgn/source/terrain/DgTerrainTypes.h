// The values a terrain model is made of and handed out as: triangles over
// the vertex array, and features (break lines, holes, islands, voids,
// source contours, loose spots) that list the vertices they run through.
#pragma once

#include "OdArray.h"
#include "OdGePoint3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3dArray.h"
#include "OdPlatformTypes.h"

typedef OdArray<OdUInt32, OdArrayBytewiseAllocator<OdUInt32>> OdDgTerrainIndexArray;
typedef OdArray<OdGePoint3dArray> OdDgTerrainPolylineArray;
typedef OdArray<bool, OdArrayBytewiseAllocator<bool>> OdDgTerrainFlagArray;

// One triangle: three indexes into the vertex array and whether it belongs
// to the visible surface (holes and voids hide theirs; only visible
// triangles make up the boundary).
struct OdDgTerrainTriangle
{
  OdUInt32 vertex0 = 0;
  OdUInt32 vertex1 = 0;
  OdUInt32 vertex2 = 0;
  bool visible = true;
};
typedef OdArray<OdDgTerrainTriangle, OdArrayBytewiseAllocator<OdDgTerrainTriangle>> OdDgTerrainTriangleArray;

// Feature kinds. Kind 7 is carried by the stored form as code 23: it is
// kept through reading and writing, and nothing draws it.
namespace OdDgTerrainFeatureType
{
enum Type
{
  kNone = 0,
  kSpots = 1,       // loose points; their vertices stay source vertices
  kIsland = 2,      // inside a hole or void, its triangles stay visible
  kHole = 3,        // its triangles are not visible
  kVoid = 4,        // its triangles are not visible
  kContour = 5,     // a source contour line
  kBreakLine = 6,
  kStoredCode23 = 7
};
} // namespace OdDgTerrainFeatureType

// A feature is a value: changing one handed out by the control element
// changes nothing there until it is passed back. A corrupted feature is not
// tied to the triangulation and keeps its own coordinates in its points.
class OdDgTerrainFeature
{
public:
  OdDgTerrainFeature() = default;
  OdDgTerrainFeature(const OdDgTerrainFeature&) = default;
  OdDgTerrainFeature& operator=(const OdDgTerrainFeature&) = default;
  virtual ~OdDgTerrainFeature() = default;

  bool isCorrupted() const { return m_corrupted; }
  OdInt32 getId() const { return m_id; }
  void setId(OdInt32 id) { m_id = id; }
  OdInt32 getType() const { return m_type; }
  void setType(OdInt32 type) { m_type = type; }
  OdDgTerrainIndexArray getVertexIndices() const { return m_vertexIndices; }
  void setVertexIndices(const OdDgTerrainIndexArray& indices) { m_vertexIndices = indices; }
  OdGePoint3dArray getPoints() const { return m_points; }
  void setPoints(const OdGePoint3dArray& points) { m_points = points; }

private:
  // The control element's model switches a feature between its two
  // forms: towards corrupted the vertex indexes become their vertices'
  // points, back the points become the indexes of the first vertex within
  // 1e-10 of each. An index past the vertices or a point matching none
  // stops the switch, the feature staying in its old form (what was added
  // to the new one so far kept).
  friend class OdDgTerrainControlElementImpl;
  void setCorrupted(bool corrupted, const OdGePoint3dArray& vertices);

  bool m_corrupted = false;
  OdInt32 m_id = 0;
  OdInt32 m_type = 0;
  OdDgTerrainIndexArray m_vertexIndices;
  OdGePoint3dArray m_points;
};
typedef OdArray<OdDgTerrainFeature> OdDgTerrainFeatureArray;
