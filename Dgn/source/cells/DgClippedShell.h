// Planar loops turned into one filled shell through the clip stage of the
// vectorizer: the loops are pushed as one complex clip boundary, a
// rectangle over them is drawn and the shell the clip stage cuts it to is
// what is kept: a vertex list and a face list in the shell form (a count,
// then that many vertex indices; a negative count marks a hole of the face
// before it). Loops inside loops are holes, loops inside holes islands:
// the even-odd rule of a complex boundary.
#pragma once

#include <vector>

#include "OdArray.h"
#include "OdGeVector3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGePoint3d.h"
#include "OdGiGeometry.h"
#include "OdPlatformTypes.h"
#include "OdRxObjectImpl.h"
#include "elements/DgSelfSinkVectorizer.h"

// A vectorizer that draws nowhere: it is its own drawing context and ends
// its conveyor in its own simplifier, which keeps the last shell it is
// handed. Users hold it on their stack as
// OdStaticRxObject<OdGiCreateClippedShellContours>, so that what draws
// through it may take and give back references to it freely.
class OdGiCreateClippedShellContours : public OdDgSelfSinkVectorizer
{
public:
  OdGiCreateClippedShellContours();
  ~OdGiCreateClippedShellContours() override;

  // What every deviation question is answered while it draws.
  double m_deviation = 0.0;
  // The last shell received; each shell replaces the one before.
  OdArray<OdGePoint3d> m_points;
  OdArray<OdInt32> m_faceList;

  // The same lists as plain vectors.
  std::vector<OdGePoint3d> vertices() const { return std::vector<OdGePoint3d>(m_points.begin(), m_points.end()); }
  std::vector<OdInt32> faces() const { return std::vector<OdInt32>(m_faceList.begin(), m_faceList.end()); }

  // What is drawn through it is drawn for shading.
  OdGiRegenType regenType() const override { return kOdGiHideOrShadeCommand; }
  OdGiRegenType conveyorRegenType() const override { return kOdGiHideOrShadeCommand; }
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;

  // The simplifier's shell input goes to shellOut with what the shell
  // carries beside its lists.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;
  // Keeps the shell's vertex and face lists in place of the last ones;
  // edge, face and vertex data are not kept.
  virtual void shellOut(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                        const OdInt32* faceList);
};

// The loops as one complex boundary on the collector, a rectangle over
// them drawn through it: the shell is what survives, mapped back from the
// loops' plane. The loops' plane is the given normal's; without one (null
// or of no length) the normal of the first loop of more than three points,
// else the Z axis. Empty loops are passed over and a last point that
// repeats the first is dropped. points and faceList are cleared first.
// False with no faces, points then holding the loops' points as gathered,
// when the loops span no more than a hundredth of the tolerance across
// their plane in either direction, or (unless skipPlanarityCheck) stand
// further than the tolerance out of one plane; false with both lists empty
// when no area remains, and also when a coordinate is not finite. The
// collector's last shell is dropped first, so an earlier run's shell is
// never the answer. The tolerance is also the collector's deviation.
bool odDgDrawWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                     const std::vector<std::vector<OdGePoint3d>>& loops, const OdGeVector3d* normal,
                                     bool skipPlanarityCheck, std::vector<OdGePoint3d>& points,
                                     std::vector<OdInt32>& faceList, double tolerance);

// Loops of a known plane taken as flat, at the drawing's deviation.
inline bool odDgDrawWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                            const std::vector<std::vector<OdGePoint3d>>& loops,
                                            const OdGeVector3d& normal, double deviation,
                                            std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces)
{
  return odDgDrawWithComplexClipBoundary(collector, loops, &normal, true, vertices, faces, deviation);
}
