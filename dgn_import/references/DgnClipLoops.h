// The outline of a viewport's clip entity as loops of points: the entity is
// drawn through a small vectorizer whose output only collects polylines.
#pragma once

#include <vector>

#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"

namespace TD_DGN_IMPORT
{
class OdClippingBoundaryCreate : public OdGiBaseVectorizer
{
public:
  // Collects the polylines of what is drawn: each continues the last loop
  // when it starts where that loop ends (and is not closed itself), else it
  // starts a loop. A mesh gives the loop of its first four vertices (the
  // outline of a two-by-two mesh), a shell one loop per face.
  class Loops : public OdGiGeometrySimplifier
  {
  public:
    void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
    void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                      const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
    void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                  const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                  const OdGiVertexData* pVertexData = nullptr) override;
    void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                   const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                   const OdGiVertexData* pVertexData = nullptr) override;

    OdUInt32 loopCount() const { return static_cast<OdUInt32>(m_counts.size()); }
    const std::vector<OdUInt32>& counts() const { return m_counts; }
    const std::vector<OdGePoint3d>& points() const { return m_points; }

  private:
    std::vector<OdUInt32> m_counts;
    std::vector<OdGePoint3d> m_points;
  };

  // Curves are stroked within `deviation`, whatever the kind asked.
  explicit OdClippingBoundaryCreate(double deviation);
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;
  const Loops& loops() const { return m_loops; }

private:
  Loops m_loops;
  double m_deviation;
};
} // namespace TD_DGN_IMPORT
