// The strips of quadrilaterals between two successive tessellated profiles,
// one shell per smooth run: projections join corresponding points,
// revolutions turn every point of the first profile about the pair's axis.
#include <algorithm>
#include <cmath>

#include "OdGeEllipArc3d.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "solids/DgSolidTess.h"

namespace
{
constexpr double kZero = 1e-10;

// The largest axis scale of the mapper's transform.
double mapperScale(const OdGiMapper& mapper)
{
  const OdGeMatrix3d& t = mapper.transform();
  double s = 0.0;
  for (unsigned col = 0; col < 3; ++col)
    s = std::max(s, std::sqrt(t(0, col) * t(0, col) + t(1, col) * t(1, col) + t(2, col) * t(2, col)));
  return s;
}

// The automatic transform of a mapper that fits its texture to the body
// drawn. It is the mapper's kind value read here, as the cone and B-spline
// surface drawings read it: its projection (the mapping kind) is 50 or
// more wherever strips carry textures at all, so it is never 2 there.
constexpr OdInt32 kFitToBody = 2;

// The u and v divisors of a strip: the mapper's scale, or, for a mapper
// that fits the texture to the body (kFitToBody), the loop length and the
// running v value. A divisor of zero would give no coordinate at all: 1 is
// taken instead.
void divisors(OdGiWorldDraw* draw, const OdDgTessTextureList& texture, std::size_t loop, double& u, double& v)
{
  const OdGiMapper* m = draw->subEntityTraits().mapper();
  const double s = m ? mapperScale(*m) : 1.0;
  u = v = s;
  if (m && m->autoTransform() == kFitToBody)
  {
    u = loop < texture.loops.size() ? texture.loops[loop].divisor : s;
    v = texture.runningV;
  }
  if (std::fabs(u) <= kZero)
    u = 1.0;
  if (std::fabs(v) <= kZero)
    v = 1.0;
}

double loopParameter(const OdDgTessTextureList& texture, std::size_t loop, std::size_t index)
{
  if (loop >= texture.loops.size() || index >= texture.loops[loop].parameters.size())
    return 0.0;
  return texture.loops[loop].parameters[index];
}

void writeShell(OdGiWorldDraw* draw, const std::vector<OdGePoint3d>& vertices, const std::vector<OdInt32>& faces,
                const std::vector<OdGeVector3d>* normals, const std::vector<OdGePoint3d>* coords)
{
  if (vertices.empty() || faces.empty())
    return;
  OdGiVertexData vd;
  if (normals)
    vd.setNormals(normals->data());
  if (coords)
    vd.setMappingCoords(coords->data());
  draw->rawGeometry().shell(static_cast<OdInt32>(vertices.size()), vertices.data(), static_cast<OdInt32>(faces.size()),
                            faces.data(), nullptr, nullptr, (normals || coords) ? &vd : nullptr);
}

// Adds a face normal to its four vertices and, across a smooth seam, to
// the vertices it shares with the other end of the run.
void addFaceNormal(std::vector<OdGeVector3d>& normals, std::vector<bool>& has, const OdInt32 idx[4],
                   const OdGeVector3d& n)
{
  for (int k = 0; k < 4; ++k)
    odDgAddVertexNormal(normals, has, idx[k], n);
}
} // namespace

void odDgDrawProjectionStrip(OdGiWorldDraw* draw, const OdDgTessellatedProfile& a, const OdDgTessellatedProfile& b,
                             const OdDgTessTextureList& texture, bool textureSwitch, bool shadeSwitch, double)
{
  if (!draw)
    return;
  for (std::size_t d = 0; d < a.loops.size() && d < b.loops.size(); ++d)
  {
    const OdDgTessellatedLoop& la = a.loops[d];
    const OdDgTessellatedLoop& lb = b.loops[d];
    double uDiv = 1.0, vDiv = 1.0;
    if (textureSwitch)
      divisors(draw, texture, d, uDiv, vDiv);
    std::size_t parameterAt = 0;
    for (std::size_t j = 0; j < la.runs.size() && j < lb.runs.size(); ++j)
    {
      const OdDgTessellatedRun& ra = la.runs[j];
      const OdDgTessellatedRun& rb = odDgTessAt(lb.runs, j);
      const std::size_t m = ra.points.size();
      if (m < 2 || rb.points.size() != m)
      {
        parameterAt += m;
        continue;
      }
      const OdInt32 mi = static_cast<OdInt32>(m);
      std::vector<OdGePoint3d> vertices(ra.points);
      vertices.insert(vertices.end(), rb.points.begin(), rb.points.end());
      std::vector<OdInt32> faces;
      for (OdInt32 k = 0; k + 1 < mi; ++k)
        faces.insert(faces.end(), {4, k, k + 1, mi + k + 1, mi + k});
      std::vector<OdGePoint3d> coords;
      if (textureSwitch)
      {
        const double v0 = texture.vValues.size() > 0 ? texture.vValues[0] : 0.0;
        const double v1 = texture.vValues.size() > 1 ? texture.vValues[1] : v0;
        coords.resize(2 * m);
        for (std::size_t k = 0; k < m; ++k)
        {
          const double u = loopParameter(texture, d, parameterAt + k) / uDiv;
          coords[k].set(u, v1 / vDiv, 0.0);
          coords[m + k].set(u, v0 / vDiv, 0.0);
        }
      }
      parameterAt += m;
      std::vector<OdGeVector3d> normals;
      if (shadeSwitch)
      {
        normals.assign(2 * m, OdGeVector3d::kZAxis);
        std::vector<bool> has(2 * m, false);
        bool flipped = false;
        for (OdInt32 k = 0; k + 1 < mi; ++k)
        {
          const OdInt32 idx[4] = {k, k + 1, mi + k + 1, mi + k};
          const OdGeVector3d n = k == 0 ? odDgFirstFaceNormal(vertices, idx, la.oriented, a.normal, flipped)
                                        : odDgNextFaceNormal(vertices, idx, a.normal, flipped, false);
          addFaceNormal(normals, has, idx, n);
          if (ra.closedSmooth && k == 0)
          {
            odDgAddVertexNormal(normals, has, mi - 1, n);
            odDgAddVertexNormal(normals, has, 2 * mi - 1, n);
          }
          if (ra.closedSmooth && k + 2 == mi)
          {
            odDgAddVertexNormal(normals, has, 0, n);
            odDgAddVertexNormal(normals, has, mi, n);
          }
        }
      }
      writeShell(draw, vertices, faces, shadeSwitch ? &normals : nullptr, textureSwitch ? &coords : nullptr);
    }
  }
}

namespace
{
// The angles of the strip: the circle through the first loop's point
// farthest from the axis sampled from 0 to the sweep, or, when that gives
// fewer than two samples, the first point off the axis whose circle does.
std::vector<double> revolutionAngles(const OdDgTessellatedProfile& a, const OdGeLine3d& axis, double sweep,
                                     double tolerance, std::vector<OdGePoint3d>& samples)
{
  std::vector<double> angles;
  samples.clear();
  if (a.loops.empty())
    return angles;
  OdGeVector3d dir = axis.direction();
  if (dir.isZeroLength() || !std::isfinite(sweep) || !std::isfinite(tolerance) || !std::isfinite(dir.length()))
    return angles;
  dir.normalize();
  auto foot = [&](const OdGePoint3d& p) {
    return axis.pointOnLine() + dir * (p - axis.pointOnLine()).dotProduct(dir);
  };
  auto sampleAbout = [&](const OdGePoint3d& p) {
    angles.clear();
    samples.clear();
    const OdGePoint3d f = foot(p);
    const double r = f.distanceTo(p);
    const OdGeVector3d u = (p - f) / r;
    // A negative sweep runs the other way round: the minor axis turned.
    const double s = std::fabs(sweep);
    const OdGeVector3d v = sweep < 0.0 ? -dir.crossProduct(u) : dir.crossProduct(u);
    OdGeEllipArc3d circle(f, u, v, r, r, 0.0, Od2PI);
    OdGePoint3dArray pts;
    OdGeDoubleArray params;
    circle.getSamplePoints(0.0, s, std::max(tolerance, 0.0), pts, params);
    const std::size_t n = std::min<std::size_t>(pts.size(), kOdDgMaxSamplesPerCurve);
    for (std::size_t i = 0; i < n; ++i)
    {
      const std::size_t k = (n == pts.size() || i + 1 < n) ? (i * (pts.size() - 1)) / std::max<std::size_t>(n - 1, 1)
                                                           : pts.size() - 1;
      samples.push_back(pts[k]);
      angles.push_back(sweep < 0.0 ? -params[k] : params[k]);
    }
  };
  const std::vector<OdGePoint3d>& pts = a.loops[0].points;
  double best = -1.0;
  std::size_t farthest = 0;
  for (std::size_t i = 0; i < pts.size(); ++i)
  {
    const double r = foot(pts[i]).distanceTo(pts[i]);
    if (r > best)
    {
      best = r;
      farthest = i;
    }
  }
  if (best > kZero)
    sampleAbout(pts[farthest]);
  if (angles.size() < 2)
    for (const OdGePoint3d& p : pts)
    {
      if (foot(p).distanceTo(p) <= kZero)
        continue;
      sampleAbout(p);
      if (angles.size() >= 2)
        break;
    }
  return angles;
}
} // namespace

void odDgDrawRevolutionStrip(OdGiWorldDraw* draw, const OdDgTessellatedProfile& a, OdDgTessellatedProfile& b,
                             const OdDgTessellatedPairRecord& record, const OdDgTessTextureList& texture,
                             bool textureSwitch, double sweep, double tolerance, bool shadeSwitch)
{
  if (!draw)
    return;
  const OdGeLine3d& axis = record.axis;
  std::vector<OdGePoint3d> samples;
  std::vector<double> angles = revolutionAngles(a, axis, sweep, tolerance, samples);
  // Every profile point gets a ring of one vertex per angle: a fine
  // tolerance over a long profile would make rings of millions of
  // vertices. The angles are thinned evenly, both ends kept, so that the
  // whole strip stays within kOdDgMaxRevolutionVertices.
  std::size_t profilePoints = 0;
  for (const OdDgTessellatedLoop& loop : a.loops)
    for (const OdDgTessellatedRun& run : loop.runs)
      profilePoints += run.points.size();
  const std::size_t most = std::max<std::size_t>(5, kOdDgMaxRevolutionVertices / std::max<std::size_t>(profilePoints, 1));
  if (angles.size() > most)
  {
    std::vector<double> keptAngles;
    std::vector<OdGePoint3d> keptSamples;
    for (std::size_t i = 0; i < most; ++i)
    {
      const std::size_t k = (i * (angles.size() - 1)) / (most - 1);
      keptAngles.push_back(angles[k]);
      keptSamples.push_back(samples[k]);
    }
    angles.swap(keptAngles);
    samples.swap(keptSamples);
  }
  const bool fullTurn = std::fabs(std::fabs(sweep) - Od2PI) <= 1e-6 && angles.size() >= 2;
  if (fullTurn && !samples.back().isEqualTo(samples.front(), OdGeTol(tolerance, tolerance)))
    angles.push_back(sweep < 0.0 ? -Od2PI : Od2PI);
  if (angles.size() < 2)
    return;
  // Two samples are the sweep's two ends and nothing between: a strip
  // straight across, a full turn as much as any other (the angle a full
  // turn appends above is no sample). The circle sampler keeps a sample
  // per quarter turn, so a full turn always comes with five or more.
  if (samples.size() == 2)
  {
    odDgDrawProjectionStrip(draw, a, b, texture, textureSwitch, shadeSwitch, tolerance);
    return;
  }
  const OdInt32 n = static_cast<OdInt32>(angles.size());
  std::vector<double> vValues;
  const bool textured = textureSwitch && texture.vValues.size() == 2;
  if (textured)
    for (OdInt32 i = 0; i < n; ++i)
      vValues.push_back(texture.vValues[0] + (texture.vValues[1] - texture.vValues[0]) * i / (n - 1));
  for (std::size_t d = 0; d < a.loops.size() && d < b.loops.size(); ++d)
  {
    const OdDgTessellatedLoop& la = a.loops[d];
    OdDgTessellatedLoop& lb = b.loops[d];
    double uDiv = 1.0, vDiv = 1.0;
    if (textured)
    {
      // The v divisor follows the mapper's scale, or the running v for a
      // mapper fitted to the body; the u divisor the loop length then.
      divisors(draw, texture, d, uDiv, vDiv);
    }
    std::size_t parameterAt = 0;
    for (std::size_t j = 0; j < la.runs.size() && j < lb.runs.size(); ++j)
    {
      const OdDgTessellatedRun& ra = la.runs[j];
      OdDgTessellatedRun& rb = lb.runs[j];
      const std::size_t m = ra.points.size();
      rb.points.clear();
      std::vector<OdGePoint3d> vertices;
      std::vector<bool> onAxis(m, false);
      for (std::size_t k = 0; k < m; ++k)
      {
        bool on = false;
        std::vector<OdGePoint3d> ring = odDgRevolvePoint(ra.points[k], axis, angles, on, tolerance);
        onAxis[k] = on;
        rb.points.push_back(ring.back());
        vertices.insert(vertices.end(), ring.begin(), ring.end());
      }
      std::vector<OdInt32> faces;
      std::vector<std::vector<OdInt32>> quads;
      for (std::size_t k = 0; k + 1 < m && n > 1; ++k)
      {
        if (ra.points[k].distanceTo(ra.points[k + 1]) <= kZero || (onAxis[k] && onAxis[k + 1]))
          continue;
        const OdInt32 rk = static_cast<OdInt32>(k) * n, rk1 = static_cast<OdInt32>(k + 1) * n;
        for (OdInt32 i = 0; i + 1 < n; ++i)
        {
          faces.insert(faces.end(), {4, rk + i, rk + i + 1, rk1 + i + 1, rk1 + i});
          quads.push_back({rk + i, rk + i + 1, rk1 + i + 1, rk1 + i});
        }
      }
      std::vector<OdGeVector3d> normals;
      if (shadeSwitch)
      {
        normals.assign(vertices.size(), OdGeVector3d::kZAxis);
        std::vector<bool> has(vertices.size(), false);
        bool flipped = false;
        bool first = true;
        // Where a ring closes on itself (a full turn) its last vertex is its
        // first, and where the run closes (a closed smooth run) its last ring
        // is its first: normals gather on the first copy of each such vertex
        // and are handed to the others after, so the seams are smooth.
        const OdInt32 mi = static_cast<OdInt32>(m);
        auto canonical = [&](OdInt32 v) {
          OdInt32 k = v / n, i = v % n;
          if (fullTurn && i == n - 1)
            i = 0;
          if (ra.closedSmooth && mi > 2 && k == mi - 1)
            k = 0;
          return k * n + i;
        };
        for (std::size_t q = 0; q < quads.size(); ++q)
        {
          const OdInt32 idx[4] = {quads[q][0], quads[q][1], quads[q][2], quads[q][3]};
          // The normal is taken over the quad walked along the profile first
          // (point k to point k + 1 at one angle), as a projection's faces
          // are: the side the profile's edge turns to decides outward there
          // too. Its rings then turn every later face alike.
          const OdInt32 along[4] = {idx[0], idx[3], idx[2], idx[1]};
          const OdGeVector3d nrm = first ? odDgFirstFaceNormal(vertices, along, la.oriented, a.normal, flipped)
                                         : odDgNextFaceNormal(vertices, along, a.normal, flipped, true);
          first = false;
          for (OdInt32 v : idx)
            odDgAddVertexNormal(normals, has, canonical(v), nrm);
        }
        for (OdInt32 v = 0; v < static_cast<OdInt32>(vertices.size()); ++v)
        {
          const OdInt32 c = canonical(v);
          if (c != v && has[static_cast<std::size_t>(c)])
          {
            normals[static_cast<std::size_t>(v)] = normals[static_cast<std::size_t>(c)];
            has[static_cast<std::size_t>(v)] = true;
          }
        }
        std::vector<std::vector<OdInt32>> axisLists;
        for (std::size_t k = 0; k < m; ++k)
          if (onAxis[k])
          {
            std::vector<OdInt32> list;
            for (OdInt32 i = 0; i < n; ++i)
              list.push_back(static_cast<OdInt32>(k) * n + i);
            axisLists.push_back(list);
          }
        odDgSetAxisVertexNormals(normals, has, axisLists, axis);
      }
      std::vector<OdGePoint3d> coords;
      if (textured)
      {
        coords.resize(vertices.size());
        for (std::size_t k = 0; k < m; ++k)
        {
          const double u = loopParameter(texture, d, parameterAt + k) / uDiv;
          for (OdInt32 i = 0; i < n; ++i)
            coords[k * n + i].set(u, (texture.runningV - vValues[i]) / vDiv, 0.0);
        }
      }
      parameterAt += m;
      writeShell(draw, vertices, faces, shadeSwitch ? &normals : nullptr, textured ? &coords : nullptr);
    }
  }
}
