// The loops of a viewport's clip entity.
#include "references/DgnClipLoops.h"

#include <cstdlib>

#include "OdGeTol.h"

namespace TD_DGN_IMPORT
{
namespace
{
// A face list can claim any count; the loops never hold more points than
// the list could name.
constexpr OdInt32 kMaxLoopPoints = 1 << 20;
} // namespace

void OdClippingBoundaryCreate::Loops::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList)
{
  if (numPoints < 2 || !vertexList || numPoints > kMaxLoopPoints)
    return;
  const OdGeTol& tol = OdGeGlobals::tolerance;
  const OdGePoint3d& first = vertexList[0];
  const OdGePoint3d& last = vertexList[numPoints - 1];
  if (!m_counts.empty() && first.isEqualTo(m_points.back(), tol) && !first.isEqualTo(last, tol))
  {
    // The stroke goes on where the last one stopped: one loop, its shared
    // point once.
    m_counts.back() += static_cast<OdUInt32>(numPoints - 1);
    m_points.insert(m_points.end(), vertexList + 1, vertexList + numPoints);
    return;
  }
  m_counts.push_back(static_cast<OdUInt32>(numPoints));
  m_points.insert(m_points.end(), vertexList, vertexList + numPoints);
}

void OdClippingBoundaryCreate::Loops::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                  const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker)
{
  polylineOut(numPoints, vertexList);
}

void OdClippingBoundaryCreate::Loops::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                                              const OdGiEdgeData*, const OdGiFaceData*, const OdGiVertexData*)
{
  // Whatever its size, a mesh stands for the outline of its first cell:
  // first, second, fourth, third vertex and back.
  if (!vertexList || numRows < 1 || numColumns < 1 || OdInt64(numRows) * numColumns < 4)
    return;
  const OdGePoint3d loop[5] = {vertexList[0], vertexList[1], vertexList[3], vertexList[2], vertexList[0]};
  polylineOut(5, loop);
}

void OdClippingBoundaryCreate::Loops::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                               OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData*,
                                               const OdGiFaceData*, const OdGiVertexData*)
{
  if (!vertexList || !faceList || numVertices <= 0)
    return;
  std::vector<OdGePoint3d> loop;
  for (OdInt32 at = 0; at < faceListSize;)
  {
    const OdInt32 n = std::abs(faceList[at]);
    ++at;
    if (n == 0 || n > faceListSize - at)
      return;
    loop.clear();
    bool valid = true;
    for (OdInt32 k = 0; k < n; ++k)
    {
      const OdInt32 index = faceList[at + k];
      if (index < 0 || index >= numVertices)
      {
        valid = false;
        break;
      }
      loop.push_back(vertexList[index]);
    }
    at += n;
    if (!valid)
      continue;
    loop.push_back(loop.front());
    polylineOut(static_cast<OdInt32>(loop.size()), loop.data());
  }
}

OdClippingBoundaryCreate::OdClippingBoundaryCreate(double deviation) : m_deviation(deviation)
{
  setDestGeometry(&m_loops);
  m_loops.setDeviation(deviation);
}

double OdClippingBoundaryCreate::deviation(OdGiDeviationType, const OdGePoint3d&) const
{
  return m_deviation;
}
} // namespace TD_DGN_IMPORT
