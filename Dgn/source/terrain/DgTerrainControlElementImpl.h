// The in-memory terrain model of a terrain control element: what its
// X-attributes hold (vertices, triangles rebuilt from the half-edge
// topology, features, boundary ring, transformation, string, info values)
// and the data derived from it on demand (vertex normals, low and high
// points, source vertices, contours). The public class forwards to it; the
// terrain element and the drawing reach it through
// OdDgTerrainControlElement::terrainModel().
//
// Every lazy computation holds the model's recursive lock for its whole
// run; the cached getters copy their arrays under it too, so that two
// threads reading one element see one computation.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "terrain/DgTerrainTypes.h"
#include "database/DgElementId.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdString.h"

class OdDgElement;
class OdDgXAttribute;
struct OdDgTerrainEdgeRecord;
typedef OdSmartPtr<OdDgXAttribute> OdDgXAttributePtr;

class OdDgTerrainControlElementImpl
{
public:
  OdDgTerrainControlElementImpl() = default;
  // A copy of the model and its caches, taken under the source's lock; the
  // copy has a lock of its own and no terrain element yet.
  OdDgTerrainControlElementImpl(const OdDgTerrainControlElementImpl& other);
  OdDgTerrainControlElementImpl& operator=(const OdDgTerrainControlElementImpl&) = delete;

  // Plain fields.
  OdString getTerrainString() const { return m_terrainString; }
  void setTerrainString(const OdString& text);
  OdGeMatrix3d getTransformation() const { return m_transformation; }
  // Sets the matrix here only; the terrain element calls this one.
  void setTransformation(const OdGeMatrix3d& matrix);
  OdDgElementId terrainId() const { return m_terrainId; }
  void setTerrainId(const OdDgElementId& id) { m_terrainId = id; }
  OdInt32 getInfoInteger() const { return m_infoInteger; }
  void setInfoInteger(OdInt32 value);
  double getInfoReal() const { return m_infoReal; }
  void setInfoReal(double value);

  // Vertices and triangles.
  const OdGePoint3dArray& vertices() const { return m_vertices; }
  void setVertices(const OdGePoint3dArray& vertices);
  OdUInt32 getTriangleCount() const { return m_triangles.size(); }
  OdDgTerrainTriangle getTriangle(OdUInt32 index) const;
  void setTriangle(OdUInt32 index, const OdDgTerrainTriangle& triangle);
  void addTriangle(const OdDgTerrainTriangle& triangle);
  void deleteTriangle(OdUInt32 index);
  const OdDgTerrainTriangleArray& triangles() const { return m_triangles; }
  // For each vertex the triangles that use it, once per corner.
  const std::vector<std::vector<OdUInt32>>& vertexTriangles() const { return m_vertexTriangles; }

  // Features, built from the X-attributes of `owner` on first use.
  OdUInt32 getFeatureCount(const OdDgElement& owner);
  OdDgTerrainFeature getFeature(const OdDgElement& owner, OdUInt32 index);
  void setFeature(const OdDgElement& owner, OdUInt32 index, const OdDgTerrainFeature& feature);
  void addFeature(const OdDgElement& owner, const OdDgTerrainFeature& feature);
  void deleteFeature(const OdDgElement& owner, OdUInt32 index);
  bool featuresLoaded() const { return m_featuresLoaded; }
  // The features as they are, built or not (the saving and drawing read
  // them after buildFeatures).
  const OdDgTerrainFeatureArray& features() const { return m_features; }

  // Derived data, cached.
  OdDgTerrainIndexArray getBoundary();
  OdGeVector3dArray getVertexNormals();
  OdGePoint3dArray getHighPoints();
  OdGePoint3dArray getLowPoints(double depth);
  OdGePoint3dArray getSourceVertices(const OdDgElement& owner);

  // Loading: the whole model from the element's X-attributes. Problems of
  // the stored data (a broken boundary chain, an index past its array) skip
  // the item concerned and are reported once per kind through `warn`.
  void load(const OdDgElement& owner, const std::function<void(const OdString&)>& warn);
  // Reports through the database of `owner`, naming the element.
  static std::function<void(const OdString&)> warnerFor(const OdDgElement& owner);

  // The computations, also run by the terrain element and the saving.
  void computeBoundary();
  // The loop around the others (a point of each other loop outside the
  // candidate's polygon makes that loop the candidate).
  std::size_t selectOuterBoundaryLoop(const std::vector<std::vector<OdUInt32>>& loops) const;
  void computeVertexNormals();
  void rebuildVertexTriangles();
  void computeLowPoints(double depth);
  void computeHighPoints();
  void computeSourceVertices();
  // Builds the features from the X-attributes once; with reclassify the
  // visibility of every triangle is decided again from them.
  void buildFeatures(const OdDgElement& owner, bool reclassify);

  // Orders X-attribute parts by their part index (the X-attribute id),
  // ascending, equal ones keeping their stored order. A null entry:
  // OdError(eNotThatKindOfClass).
  static void sortXAttributesByPartIndex(std::vector<OdDgXAttributePtr>& parts);

  // Contours of `vertices` (indexed like the record's vertices) at the
  // multiples of the interval, with one depression flag per polyline (a
  // closed contour around lower ground). The minor request leaves out the
  // levels that fall on multiples of the major interval. An interval that
  // is not above 1e-10 computes nothing and gives the previous results.
  OdDgTerrainPolylineArray getMajorContours(const OdGePoint3dArray& vertices, OdDgTerrainFlagArray& depressions,
                                            double interval);
  OdDgTerrainPolylineArray getMinorContours(const OdGePoint3dArray& vertices, OdDgTerrainFlagArray& depressions,
                                            double interval, double majorInterval);
  enum ContourKind
  {
    kMajorContours,
    kMinorContours
  };
  // More levels than this in one request (or a first level index beyond
  // 32 bits) compute no contours at all: such a terrain has no readable
  // contour drawing, and the work would grow without bound.
  static constexpr OdUInt32 kMaxContourLevels = 100000;
  // Nor more slices of triangles by levels than this: many triangles that
  // each span many levels would still be work (and working memory) beyond
  // any drawing.
  static constexpr std::size_t kMaxContourSlices = 20000000;
  enum ContourStatus
  {
    kContoursComputed,
    kContoursUnchanged,   // the interval was not usable: previous results kept
    kContoursTooMany      // the level cap was hit: the results are empty
  };
  ContourStatus computeContours(ContourKind kind, const OdGePoint3dArray& vertices, const OdGeExtents3d& extents,
                                double interval, double majorInterval);
  ContourStatus lastContourStatus(ContourKind kind) const { return m_contourStatus[kind]; }

  // One slice of one triangle at one level. A key is a vertex index (end
  // on a corner) or an edge key (end inside an edge).
  struct ContourSegment
  {
    OdGePoint3d start;
    OdUInt64 startKey = 0;
    bool startOnEdge = false;
    OdGePoint3d end;
    OdUInt64 endKey = 0;
    bool endOnEdge = false;
    bool free = true;
    OdInt32 triangle = 0;
  };
  // An end map: from a key to the segments with an end of that key, in
  // the order they were made. Keys are filed under their low word (the
  // vertex, or the edge's smaller vertex), so a lookup walks a list no
  // longer than that vertex's edges, and the rooms are reused level by
  // level.
  struct ContourEnds
  {
    struct Node
    {
      OdUInt64 key;
      OdUInt32 segment;
      OdInt32 next;
    };
    std::vector<OdInt32> head, tail;
    std::vector<Node> nodes;
    std::vector<OdUInt32> touched;
    void reset(std::size_t vertexCount)
    {
      head.assign(vertexCount, -1);
      tail.assign(vertexCount, -1);
      nodes.clear();
      touched.clear();
    }
    void clear()
    {
      for (OdUInt32 b : touched)
        head[b] = -1;
      touched.clear();
      nodes.clear();
    }
    OdInt32 first(OdUInt64 key) const
    {
      const OdUInt32 b = static_cast<OdUInt32>(key);
      return b < head.size() ? head[b] : -1;
    }
  };
  // The working data of one level.
  struct ContourLevel
  {
    std::vector<ContourSegment> segments;
    ContourEnds edgeEnds;
    ContourEnds vertexEnds;
    std::unordered_set<OdUInt64> horizontalEdges;
    void clear()
    {
      segments.clear();
      edgeEnds.clear();
      vertexEnds.clear();
      horizontalEdges.clear();
    }
  };
  // The larger index in the high word, so both triangles of an edge agree.
  static OdUInt64 makeEdgeKey(OdUInt32 a, OdUInt32 b)
  {
    return a > b ? (static_cast<OdUInt64>(a) << 32) | b : (static_cast<OdUInt64>(b) << 32) | a;
  }
  // Per level index the triangles whose elevation range reaches it, in
  // index order: triangle t reaches the levels low[t] to high[t] (none when
  // high is below low), and level k is reached start[k + 1] - start[k]
  // times. Nothing (`tooMany`) beyond kMaxContourSlices.
  struct ContourBuckets
  {
    std::vector<std::size_t> start;
    std::vector<OdInt32> low, high;
    bool tooMany = false;
    std::size_t levels() const { return start.empty() ? 0 : start.size() - 1; }
  };
  ContourBuckets bucketTrianglesByContourLevel(const OdGePoint3dArray& vertices, double firstLevel, double zmax,
                                               double interval) const;
  static void addTriangleContourSegment(ContourLevel& level, const OdGePoint3dArray& vertices,
                                        const OdDgTerrainTriangle& triangle, OdInt32 index, double z);
  // Files both ends of segment `index` of the level in its end maps.
  static void registerContourSegment(ContourLevel& level, OdUInt32 index);
  static void addSegmentEnd(ContourEnds& ends, OdUInt64 key, OdUInt32 segment);
  // Appends the polylines of the level and, per polyline, the lowest index
  // of the triangles its segments come from (-1 for none).
  static void chainContourSegments(ContourLevel& level, OdDgTerrainPolylineArray& polylines,
                                   std::vector<OdInt64>& lowestTriangles);
  // Both return whether the polyline closed.
  static bool extendContourAtEnd(ContourLevel& level, OdUInt32 from, OdGePoint3dArray& polyline, OdInt64& lowest);
  static bool extendContourAtStart(ContourLevel& level, OdUInt32 from, OdGePoint3dArray& polyline, OdInt64& lowest);
  // Closed contours start at their lowest-left point and run clockwise
  // seen from above; open ones towards larger x (or y). A normalised
  // polyline stays as it is.
  static void normalizeContourDirections(OdDgTerrainPolylineArray& polylines, std::size_t from = 0);
  void computeContourDepressions(const OdGePoint3dArray& vertices, const OdDgTerrainPolylineArray& polylines,
                                 const std::vector<OdInt64>& lowestTriangles, OdDgTerrainFlagArray& flags) const;

  // Saving: brings the X-attributes of `owner` up to date with the model
  // (those whose part changed, the info when the geometry or its values
  // changed) and adds the two marks every saved control element carries.
  // Everything is built first and replaces the stored X-attributes in one
  // step at the end, so a failure leaves the element and the modified
  // flags as they were. The control element's record writing calls it.
  void preWriteFields(OdDgElement& owner);
  // Whether a save would change anything.
  bool needsSave(const OdDgElement& owner) const;
  // The model as it stands, written into the X-attributes of `owner` for
  // an undo image: through a copy that keeps the order of the vertices and
  // of the feature vertices, so that undo reads back this very model
  // (unused vertices included), while the model itself and its modified
  // flags stay as they were and a later save still stores it in the
  // stored order.
  void writeUndoImage(OdDgElement& owner) const;
  // Every stored part to be written again: a model read back from an undo
  // image is stored in the stored order by the next save.
  void markAllModified()
  {
    m_terrainStringModified = m_transformationModified = m_featuresModified = m_verticesModified =
        m_trianglesModified = m_boundaryDirty = m_infoModified = true;
  }

  // The X-attributes a save builds before they replace the stored ones
  // (DgTerrainSaveStage.h).
  struct SaveStage;
  void writeTerrainStringXAttribute(SaveStage& stage);
  void writeTransformationXAttribute(SaveStage& stage);
  void writeVertexXAttributes(SaveStage& stage);
  void renumberVertices();
  void writeFeatureXAttributes(SaveStage& stage);
  void orientClosedFeatures();
  void writeInfoXAttribute(SaveStage& stage);

  // The half-edge topology of the triangles (edges and per-vertex data).
  struct GroupedTriangle
  {
    OdUInt32 s, p, q;
    bool visible;
  };
  struct LinkRecord
  {
    OdUInt32 a, b;
    bool reversed;
  };
  static std::vector<std::vector<GroupedTriangle>> groupTrianglesBySmallestVertex(
      const OdDgTerrainTriangleArray& triangles, OdUInt32 n);
  static std::vector<OdUInt32> orderVertexNeighbours(const std::vector<LinkRecord>& linkRecords);
  static std::vector<std::vector<OdUInt32>> orderAllVertexNeighbours(
      const std::vector<std::vector<LinkRecord>>& linkRecords);
  static void appendChainOrVertex(OdUInt32 vertex, std::vector<std::vector<OdUInt32>>& chains,
                                  std::vector<OdUInt32>& ring);
  void writeEdgeTopology(SaveStage& stage);
  static void writeEdgeXAttributes(SaveStage& stage, const std::vector<OdDgTerrainEdgeRecord>& entries);
  static void writeVertexTopologyXAttributes(SaveStage& stage, const std::vector<OdInt32>& firstHalfEdges,
                                             const OdDgTerrainIndexArray& boundary);

  std::recursive_mutex& mutex() const { return m_mutex; }

  // Switches a feature between its forms (vertex indexes or own points),
  // the way the model's loader and saving do.
  static void setFeatureCorrupted(OdDgTerrainFeature& feature, bool corrupted, const OdGePoint3dArray& vertices)
  {
    feature.setCorrupted(corrupted, vertices);
  }

  // A region the triangle visibility is decided by: a hole, void or island
  // feature, or (feature -1) a triangular boundary ring.
  struct RegionPolygon
  {
    OdInt32 feature = -1;
    OdDgTerrainIndexArray vertices;
    bool island = false;
  };
  std::vector<RegionPolygon> collectRegionPolygons() const;
  void reclassifyTriangles(const std::vector<RegionPolygon>& polygons);
  // The steps of `load`, in its order: the vertices of every part in part
  // order; the first stored terrain string; the first stored
  // transformation; the boundary ring from the vertex topology's hull
  // links, started at the info's first boundary vertex (else the first
  // vertex on the hull), with the info values; the features when a hole,
  // void or island asks for them before the triangles.
  void loadVertices(const OdDgElement& owner);
  void loadTerrainString(const OdDgElement& owner);
  void loadTransformation(const OdDgElement& owner);
  void loadBoundaryAndInfo(const OdDgElement& owner);
  void buildFeaturesIfRegions(const OdDgElement& owner);
  // The triangles from the stored half-edge topology of `owner`.
  void loadTriangles(const OdDgElement& owner);
  // The end vertices of the half-edges reached from `first` by their next
  // links. A half-edge already claimed by a ring ends the walk, so rings
  // that cycle stop and no half-edge is walked twice.
  static std::vector<OdUInt32> collectNeighbourRing(OdInt32 first, const std::vector<OdInt32>& ends,
                                                    const std::vector<OdInt32>& links, std::vector<bool>& claimed,
                                                    bool& cycled);
  // The triangles of neighbour rings (ring v lists the vertices next to
  // vertex v in turn), classified by the polygons.
  void buildTrianglesFromRings(const std::vector<std::vector<OdUInt32>>& rings,
                               const std::vector<RegionPolygon>& polygons);

  // Set on the copy that writes an undo image: no renumbering of the
  // vertices and no turning of holes and voids.
  bool m_keepOrder = false;
  // Modified flags: which stored parts saving must rewrite.
  bool m_terrainStringModified = true;
  bool m_transformationModified = true;
  bool m_featuresModified = true;
  bool m_verticesModified = true;
  bool m_trianglesModified = true;
  bool m_boundaryDirty = true;
  bool m_infoModified = true;
  // Cache flags.
  bool m_lowPointsDirty = true;
  bool m_highPointsDirty = true;
  bool m_sourceVerticesDirty = true;
  bool m_normalsDirty = true;
  bool m_featuresLoaded = true;
  bool m_lowPointsComputed = true;
  bool m_highPointsComputed = true;
  bool m_sourceVerticesComputed = true;
  bool m_normalsComputed = true;

  // The contour caches, filled by the contour requests.
  OdDgTerrainPolylineArray m_minorContours;
  OdDgTerrainPolylineArray m_majorContours;
  OdDgTerrainFlagArray m_minorContourDepressions;
  OdDgTerrainFlagArray m_majorContourDepressions;
  OdGeExtents3d m_minorContourExtents;
  OdGeExtents3d m_majorContourExtents;
  double m_majorContourInterval = 0.0;
  double m_minorContourInterval = 0.0;
  ContourStatus m_contourStatus[2] = {kContoursUnchanged, kContoursUnchanged};

  // The kinds of damaged stored data, each reported once per load.
  enum Problem
  {
    kBrokenBoundary,
    kCyclingRing,
    kRingIndex,
    kTriangleCorner,
    kRegionIndex,
    kOutlineFeature,
    kUnreadable,
    kProblemCount
  };
  void report(Problem problem, const OdString& message);

private:
  void ensureFeatures(const OdDgElement& owner);
  // What the triangle classification looks up: which vertices lie on
  // which polygons.
  struct RegionLookup;
  // Whether the triangle is covered, and by which feature (-1: the
  // boundary or none).
  bool classifyTriangle(const OdDgTerrainTriangle& t, const std::vector<RegionPolygon>& polygons,
                        const RegionLookup& lookup, OdInt32& feature);
  bool isTriangleCentroidInside(const OdDgTerrainTriangle& t, const OdDgTerrainIndexArray& polygon,
                                bool& valid) const;
  void rebuildRegionOutlines(const std::map<OdInt32, std::vector<OdUInt32>>& covered);
  void checkTriangleCorners(const OdDgTerrainTriangle& t) const;
  void triangleEdited();

  OdGePoint3dArray m_vertices;
  OdGePoint3dArray m_lowPoints;
  OdGePoint3dArray m_highPoints;
  OdGePoint3dArray m_sourceVertices;
  double m_lowPointDepth = 0.0;
  OdGeVector3dArray m_vertexNormals;
  std::vector<std::vector<OdUInt32>> m_vertexTriangles;
  OdDgTerrainFeatureArray m_features;
  OdString m_terrainString;
  OdGeMatrix3d m_transformation;
  OdDgElementId m_terrainId;
  OdDgTerrainIndexArray m_boundary;
  OdDgTerrainTriangleArray m_triangles;
  OdInt32 m_infoInteger = 1;
  double m_infoReal = 100.0;
  mutable std::recursive_mutex m_mutex;
  // Set while loading or building from file data, so that each kind of
  // problem is reported once.
  std::function<void(const OdString&)> m_warn;
  bool m_warned[kProblemCount] = {};
};
