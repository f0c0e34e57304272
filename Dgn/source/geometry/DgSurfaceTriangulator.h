// The refinement of a trimmed region's triangles along the surface grid:
// every incoming triangle (indices into the caller's (u, v) vertices) is cut
// first along the v lines, then the slices along the u lines, and the fragments
// are fanned into triangles. No output triangle crosses a grid line.
//
// Output vertices are (u, v, mark): mark -1 where the surface drawing must
// not evaluate the normal on the vertex itself (marked grid lines, the grid's
// border), else 0. Vertices on a marked line are repeated on its far side, so
// that the triangles on the two sides of a knot line share no vertex and can
// take different normals. The fix list repeats, of each fan, the first
// triangle when it touches a marked vertex and every later one whose newest
// vertex is marked: each marked vertex meets a triangle of the list, which
// is all the drawing needs (it takes such a vertex's normal a little inside
// the first listed triangle that meets it).
#pragma once

#include <cstddef>
#include <vector>

#include "OdArray.h"
#include "OdGePoint3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorGeometry.h"
#include "OdPlatformTypes.h"

namespace NURBSTools2
{
class Triangulator : public OdGiGeometrySimplifier
{
public:
  // uLines and vLines: sorted by magnitude, a negative entry a marked line.
  // The incoming triangles index `vertices`, which the caller also gives
  // as the vertex data and keeps alive while triangles come in.
  Triangulator(const OdArray<double>& uLines, const OdArray<double>& vLines, const OdArray<OdGePoint3d>* vertices);
  ~Triangulator() override;

  void triangleOut(const OdInt32* vertices, const OdGeVector3d* pNormal = nullptr) override;
  // One triangle of the input vertices; the normal is not used.
  void addTriangle(const OdInt32* vertices, const OdGeVector3d* pNormal);

  const OdArray<OdGePoint3d>& outVertices() const { return m_outVertices; }
  const OdArray<OdInt32>& outFaces() const { return m_outFaces; }
  const OdArray<OdInt32>& outFixes() const { return m_outFixes; }
  OdUInt32 triangleCount() const { return m_count; }
  // Whether output stopped at `maxTriangles` output triangles.
  bool capped() const { return m_capped; }
  void setMaxTriangles(std::size_t maxTriangles) { m_maxTriangles = maxTriangles; }

  static int nextIndex(int i, int n) { return i + 1 < n ? i + 1 : 0; }
  static int prevIndex(int i, int n) { return i - 1 >= 0 ? i - 1 : n - 1; }

private:
  OdInt32 addVertex(double u, double v, double mark);
  // The horizontal slices of one triangle, each as a count and that many
  // output vertex indices.
  void sliceByV(const OdGePoint3d& p0, const OdGePoint3d& p1, const OdGePoint3d& p2, std::vector<OdInt32>& polygons);
  // Cuts one slice along the u lines and fans the fragments into the outputs.
  void sliceByU(const std::vector<OdInt32>& polygon);
  void emitFan(const std::vector<OdInt32>& fragment, const std::vector<OdInt32>& flagged);

  OdArray<OdGePoint3d> m_outVertices;
  OdArray<OdInt32> m_outFaces;
  OdArray<OdInt32> m_outFixes;
  const OdArray<OdGePoint3d>* m_pInput = nullptr;
  OdArray<double> m_uLines;
  OdArray<double> m_vLines;
  OdUInt32 m_count = 0;
  OdGiBaseVectorizer m_vectorizer;
  std::size_t m_maxTriangles = static_cast<std::size_t>(-1);
  bool m_capped = false;
};
} // namespace NURBSTools2
