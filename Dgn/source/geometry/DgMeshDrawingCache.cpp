// The face-loop drawing cache: the loops do not have the shape of a shell
// (a point may need several normals where faces meet at a sharp angle), so
// the shell's vertices, face list and normals are built once per change.
#include <cmath>
#include <cstdlib>

#include "linkages/DgGeometryUtils.h"
#include "geometry/DgMeshRecords.h"
#include "OdCmEntityColor.h"
#include "OdGiGeometry.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "OdError.h"

namespace
{
// The angle between two vectors, 0 to pi; zero vectors give 0.
double angleBetween(const OdGeVector3d& a, const OdGeVector3d& b)
{
  // The cross product's length and the dot product carry the same factor, so the vectors need not
  // be unit length: (1,0,0) and (0,2,0) give atan2(2, 0), a right angle. This also stays accurate
  // near 0 and pi, where an arc cosine does not.
  const double c = a.crossProduct(b).length();
  const double d = a.dotProduct(b);
  if (c == 0.0 && d == 0.0)
    return 0.0;
  return std::atan2(c, d);
}

// Turns a one-based loop entry into a zero-based index. The sign is dropped, as it marks edge
// visibility and not another point: 3 and -3 both give 2. Zero names nothing, and INT32_MIN has no
// positive counterpart for std::abs. Normal loops go through here too, with the number of normals
// as the count.
std::size_t pointOf(OdInt32 v, std::size_t count)
{
  if (v == 0 || v == INT32_MIN)
    throw OdError(eInvalidIndex);
  const std::size_t p = static_cast<std::size_t>(std::abs(v)) - 1;
  // A face may name a point that was deleted since: reported, never read.
  if (p >= count)
    throw OdError(eInvalidIndex);
  return p;
}
} // namespace

// Chooses the shell vertex for one face corner and appends exactly one index to the face list,
// which the count written by the caller relies on. The first corner at a point takes the point's
// own vertex; later ones join the first listed vertex whose normal is within the crease angle, or
// get a duplicate vertex. Vertices, normals and candidate lists grow together, so one index fits
// all three.
void EMeshHeader_FaceLoops::placeVertex(std::vector<std::vector<OdInt32>>& candidates, OdInt32 p,
                                        const OdGeVector3d& n, double creaseAngle)
{
  std::vector<OdInt32>& list = candidates[static_cast<std::size_t>(p)];
  if (list.empty())
  {
    m_cacheNormals[static_cast<std::size_t>(p)] = n;
    list.push_back(p);
    m_cacheFaces.push_back(p);
    return;
  }
  for (OdInt32 w : list)
  {
    OdGeVector3d& wn = m_cacheNormals[static_cast<std::size_t>(w)];
    // The comparison is strict: with a crease angle of 0 even identical normals stay apart.
    if (creaseAngle > angleBetween(n, wn))
    {
      // The shared normal becomes the normalised sum and later corners are compared with that
      // result, so the order of the faces affects the merging. Opposite normals add up to zero, in
      // which case the old one is kept.
      OdGeVector3d sum = wn + n;
      const double len = sum.length();
      if (len > 0.0)
        wn = sum / len;
      m_cacheFaces.push_back(w);
      return;
    }
  }
  // The duplicate goes behind the existing vertices: with 8 points, the first split corner gets
  // index 8 and point indices stay valid.
  const OdInt32 w = static_cast<OdInt32>(m_cacheVertices.size());
  m_cacheVertices.push_back(m_cacheVertices[static_cast<std::size_t>(p)]);
  m_cacheFaces.push_back(w);
  m_cacheNormals.push_back(n);
  candidates.push_back(std::vector<OdInt32>(1, w));
  // push_back may move the lists: reach the point's list afresh.
  candidates[static_cast<std::size_t>(p)].push_back(w);
}

// Builds the shell in one of three ways: parameters without normals give one smoothed vertex per
// point, stored normals are placed corner by corner, and otherwise each face's plane normal is
// used. The invalid flag is cleared at the end, so a build that throws is started over by the next
// call. While the flag is clear the call returns at once, even for a different crease angle.
void EMeshHeader_FaceLoops::buildDrawingCache(double creaseAngle)
{
  if (!m_cacheInvalid)
    return;
  m_cacheFaces.clear();
  m_cacheFaceSource.clear();
  const std::size_t count = m_points.size();
  if (m_useParameters && !m_useNormals)
  {
    m_cacheVertices = m_points;
    for (const OdDgMeshLoop& face : m_pointLoops)
    {
      if (face.empty())
        continue;
      // The address difference is the face's index in m_pointLoops, needed because skipped loops
      // make shell faces and loops number differently.
      m_cacheFaceSource.push_back(&face - m_pointLoops.data());
      // A face is stored as its corner count followed by zero-based indices: the loop 1, -2, 3
      // becomes 3, 0, 1, 2.
      m_cacheFaces.push_back(static_cast<OdInt32>(face.size()));
      for (OdInt32 v : face)
        m_cacheFaces.push_back(static_cast<OdInt32>(pointOf(v, count)));
    }
    m_cacheNormals = computeShellVertexNormals(m_cacheVertices, m_cacheFaces);
    m_cacheInvalid = false;
    return;
  }
  m_cacheVertices = m_points;
  // Points that no face uses keep this default normal, so there is still one normal per vertex.
  m_cacheNormals.assign(count, OdGeVector3d(0, 0, 1));
  std::vector<std::vector<OdInt32>> candidates(count);
  for (std::size_t f = 0; f < m_pointLoops.size(); ++f)
  {
    const OdDgMeshLoop& face = m_pointLoops[f];
    if (face.empty())
      continue;
    if (m_useNormals)
    {
      // A face without a normal loop gets an empty one, which the size check then refuses; surplus
      // entries in a longer loop are ignored.
      const OdDgMeshLoop& normalLoop = m_normalLoops.size() > f ? m_normalLoops[f] : OdDgMeshLoop();
      if (normalLoop.size() < face.size())
        throw OdError(eInvalidIndex);
      m_cacheFaceSource.push_back(f);
      m_cacheFaces.push_back(static_cast<OdInt32>(face.size()));
      for (std::size_t j = 0; j < face.size(); ++j)
      {
        const std::size_t p = pointOf(face[j], count);
        const OdGeVector3d& n = m_normals.at(pointOf(normalLoop[j], m_normals.size()));
        placeVertex(candidates, static_cast<OdInt32>(p), n, creaseAngle);
      }
      continue;
    }
    std::vector<OdGePoint3d> pts;
    std::vector<OdInt32> idx;
    for (OdInt32 v : face)
    {
      idx.push_back(static_cast<OdInt32>(pointOf(v, count)));
      pts.push_back(m_points[static_cast<std::size_t>(idx.back())]);
    }
    OdGeVector3d n(0, 0, 1);
    // A face without a plane (collinear points) has no normal to shade
    // with and is left out of the shell.
    if (!tryComputePointListNormal(pts, true, n, 1e-8, 1e-4))
      continue;
    // Source and count are written after the plane test, so a face that is left out leaves no
    // trace in either list.
    m_cacheFaceSource.push_back(f);
    m_cacheFaces.push_back(static_cast<OdInt32>(face.size()));
    for (OdInt32 p : idx)
      placeVertex(candidates, p, n, creaseAngle);
  }
  m_cacheInvalid = false;
}

// Recovers the loop index of each shell face from an existing face list by repeating the build's
// skipping rules and walking the counts. For loops of 3, 0 and 4 corners the position goes 0, 4, 9
// and the sources are 0 and 2. Any change to which faces the build skips must be made here as
// well.
bool EMeshHeader_FaceLoops::restoreCacheFaceSource()
{
  m_cacheFaceSource.clear();
  const bool fromPlanes = !m_useNormals && !m_useParameters;
  std::size_t at = 0;
  try
  {
    for (std::size_t f = 0; f < m_pointLoops.size(); ++f)
    {
      const OdDgMeshLoop& face = m_pointLoops[f];
      if (face.empty())
        continue;
      if (fromPlanes)
      {
        // The build leaves out a face without a plane.
        std::vector<OdGePoint3d> pts;
        for (OdInt32 v : face)
          pts.push_back(m_points[pointOf(v, m_points.size())]);
        OdGeVector3d n(0, 0, 1);
        // The tolerances must equal those of the build; otherwise a nearly collinear face could be
        // skipped in one place and kept in the other.
        if (!tryComputePointListNormal(pts, true, n, 1e-8, 1e-4))
          continue;
      }
      if (at >= m_cacheFaces.size() || m_cacheFaces[at] != static_cast<OdInt32>(face.size()))
        return false;
      m_cacheFaceSource.push_back(f);
      at += face.size() + 1;
    }
  }
  catch (const OdError&)
  {
    // A loop naming an invalid point makes pointOf() throw; here that means the list cannot be
    // matched, and the caller gets false instead of the exception.
    m_cacheFaceSource.clear();
    return false;
  }
  // Entries left over mean the face list holds more than the loops account for.
  if (at != m_cacheFaces.size())
  {
    m_cacheFaceSource.clear();
    return false;
  }
  return true;
}

void EMeshHeader_FaceLoops::getEdgeAndFaceData(OdGiEdgeData& edges, OdGiFaceData& faces,
                                               std::vector<OdUInt8>& visibility,
                                               std::vector<OdCmEntityColor>& faceColors, const OdGiCommonDraw* draw,
                                               const OdDgLevelTableRecord* level, const OdDgElement* element) const
{
  visibility.clear();
  faceColors.clear();
  const std::vector<std::size_t>& drawn = m_cacheFaceSource;
  // One entry per corner of the drawn faces, in shell order; loops left out of the shell must not
  // contribute. The loop 1, -2, 3 gives 1, 0, 1.
  for (std::size_t f : drawn)
    for (OdInt32 v : m_pointLoops[f])
      visibility.push_back(v < 1 ? 0 : 1);
  edges.setVisibility(visibility.empty() ? nullptr : visibility.data());

  const OdGiContext* context = draw ? draw->context() : nullptr;
  OdCmEntityColor printed;
  // A print style that colours the element colours the whole mesh.
  if (element && OdGiContextForDgDatabaseToPlotStyleSupport::cachedPlotStyleColor(*element, context, printed))
    return;

  // Counts all loops, not just the drawn ones, because the colour loops are indexed by the
  // original face number.
  const std::size_t faceCount = m_pointLoops.size();
  const OdGiContextForDgDatabase* dgn =
      dynamic_cast<const OdGiContextForDgDatabase*>(context);
  // The tables decide, not the use flags: a feature switched off whose
  // loops still match the faces colours them.
  if (!m_colorTable.empty() && m_colorLoops.size() == faceCount && dgn)
  {
    // draw is not null here: dgn is non-null only when a context was obtained from draw.
    const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&draw->subEntityTraits());
    OdDgDatabase* database = element ? element->database() : nullptr;
    for (std::size_t f : drawn)
    {
      const OdDgMeshLoop& loop = m_colorLoops[f];
      // The face takes the colour of its first corner. Entries are one-based: 3 selects index 2,
      // while an empty loop, a zero, a negative or a too large entry falls back to index 0. The
      // 64-bit type keeps the subtraction from overflowing.
      const OdInt64 k = loop.empty() ? 0 : static_cast<OdInt64>(loop[0]) - 1;
      const OdInt32 entry = k >= 0 && k < static_cast<OdInt64>(m_colorTable.size())
                                ? m_colorTable[static_cast<std::size_t>(k)]
                                : m_colorTable[0];
      OdCmEntityColor color(OdCmEntityColor::kByColor);
      color.setColor(OdUInt32(OdCmEntityColor::kByColor) << 24);
      dgn->resolveColor(static_cast<OdUInt32>(entry), color, level, aux.get(), true, database);
      faceColors.push_back(color);
    }
  }
  else if (!m_doubleColors.empty() && m_doubleColorLoops.size() == faceCount)
  {
    for (std::size_t f : drawn)
    {
      const OdDgMeshLoop& loop = m_doubleColorLoops[f];
      const OdInt64 k = loop.empty() ? 0 : static_cast<OdInt64>(loop[0]) - 1;
      const OdDgMeshRgb& c = k >= 0 && k < static_cast<OdInt64>(m_doubleColors.size())
                                 ? m_doubleColors[static_cast<std::size_t>(k)]
                                 : m_doubleColors[0];
      // The low 8 bits of the scaled value, truncated toward zero; values
      // no integer holds (NaN, huge) count as 0.
      auto byte = [](double v) -> OdUInt8 {
        const double s = v * 255.0;
        // Written as a negated comparison so that NaN, for which comparisons are false, takes this
        // branch too. For ordinary values 0.5 gives 127 and 1.0 gives 255, while 1.1 gives 280,
        // whose low byte is 24.
        if (!(std::fabs(s) < 2147483647.0))
          return 0;
        return static_cast<OdUInt8>(static_cast<OdInt32>(s) & 0xFF);
      };
      faceColors.push_back(OdCmEntityColor(byte(c[0]), byte(c[1]), byte(c[2])));
    }
  }
  else
    return;
  faces.setTrueColors(faceColors.empty() ? nullptr : faceColors.data());
}

// Adds each face's normal to its corners and normalises after every step, so later faces weigh
// more than in a plain average. The face list uses zero-based indices here, with the sign ignored:
// -2 means point 2, not point 1 as in pointOf().
std::vector<OdGeVector3d> computeShellVertexNormals(const std::vector<OdGePoint3d>& points,
                                                    const std::vector<OdInt32>& faceList)
{
  std::vector<OdGeVector3d> normals(points.size(), OdGeVector3d(0, 0, 0));
  std::size_t i = 0;
  while (i < faceList.size())
  {
    const OdInt32 c = faceList[i++];
    // The count must be non-negative and fit in what is left of the list, which keeps the reads
    // below within bounds.
    if (c < 0 || static_cast<std::size_t>(c) > faceList.size() - i)
      throw OdError(eInvalidIndex);
    std::vector<std::size_t> idx;
    std::vector<OdGePoint3d> pts;
    for (OdInt32 k = 0; k < c; ++k)
    {
      const OdInt32 v = faceList[i++];
      // INT32_MIN is mapped to an index just past the end, so the range check below refuses it.
      const std::size_t p = v == INT32_MIN ? points.size() : static_cast<std::size_t>(std::abs(v));
      if (p >= points.size())
        throw OdError(eInvalidIndex);
      idx.push_back(p);
      pts.push_back(points[p]);
    }
    // Faces with fewer than three corners have no plane and contribute the Z direction.
    OdGeVector3d n(0, 0, 1);
    if (c > 2)
      n = computePointListNormal(pts, true, 1e-5, 0.01);
    for (std::size_t p : idx)
    {
      OdGeVector3d& acc = normals[p];
      // A near-zero sum means no face has been added yet or the earlier ones cancelled out; the
      // new normal is then taken as it is.
      if (acc.length() > 1e-10)
      {
        OdGeVector3d sum = acc + n;
        const double len = sum.length();
        acc = len > 0.0 ? sum / len : sum;
      }
      else
        acc = n;
    }
  }
  // Points without a usable normal get the Z direction; the negated test catches NaN lengths as
  // well.
  for (OdGeVector3d& n : normals)
    if (!(n.length() > 1e-10))
      n = OdGeVector3d(0, 0, 1);
  return normals;
}
