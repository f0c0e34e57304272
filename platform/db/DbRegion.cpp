// Regions of planar loops: made from curves, filed as modeller text data
// (the records of one planar face bounded by straight edges), and drawn,
// measured and moved from that data, which is also how regions read from
// files are drawn as far as their data is of that kind (straight and
// elliptic edges on planes).

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DbDrawKit.h"
#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdGeInterval.h"
#include "OdGeKnotVector.h"
#include "OdGeNurbCurve3d.h"
#include "OdRxClass.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
const char* const kModeler = "AcDbModelerGeometry";
// Bounds on what a region takes in and holds.
constexpr std::size_t kMaxCurves = 100000;
constexpr std::size_t kMaxLoopPoints = 1000000;
constexpr std::size_t kMaxRecords = 4000000;
constexpr int kCurveSegments = 64;

bool finitePoint(const OdGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) <= 1e100 &&
         std::fabs(p.y) <= 1e100 && std::fabs(p.z) <= 1e100;
}

// ---------------------------------------------------------------------------
// The text of the data in files: each character but the space becomes
// 159 minus its code, '@' and '_' trade places, others of the lower half
// are flipped in their low bits. An 'A' becomes '^', which files escape
// as "^ ": reading takes both forms.

std::string encodeLine(const std::string& line)
{
  std::string out;
  out.reserve(line.size() + 8);
  for (unsigned char c : line)
  {
    if (c == ' ')
      out += ' ';
    else if (c == '_')
      out += '@';
    else if (c == '@')
      out += '_';
    else if (c >= 0x41 && c <= 0x5E)
      out += char(159 - c);
    else
      out += char(c ^ 0x5F);
  }
  return out;
}

std::string decodeLine(std::string_view line)
{
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i)
  {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ' ')
      out += ' ';
    else if (c == '@')
      out += '_';
    else if (c == '_')
      out += '@';
    else if (c >= 0x41 && c <= 0x5E)
    {
      out += char(159 - c);
      if (c == 0x5E && i + 1 < line.size() && line[i + 1] == ' ')
        ++i;
    }
    else
      out += char(c ^ 0x5F);
  }
  return out;
}

std::string num(double v)
{
  if (v == 0.0)
    v = 0.0; // no negative zero
  return OdDbDxfGroups::formatDouble(v);
}

std::string vec(const OdGePoint3d& p) { return num(p.x) + " " + num(p.y) + " " + num(p.z); }
std::string vec(const OdGeVector3d& v) { return num(v.x) + " " + num(v.y) + " " + num(v.z); }

// One face on the plane through origin with the normal, bounded by the
// loops (the first the outer one, counter-clockwise about the normal; holes
// clockwise), every edge straight.
std::vector<std::string> faceRecords(const OdGeVector3d& normal, const std::vector<OdGePoint3dArray>& loops)
{
  std::vector<std::string> r;
  auto ptr = [](std::size_t i) { return "$" + std::to_string(i); };
  const std::string none = "$-1";
  // Fixed part: body 0, lump 1, shell 2, face 3, surface 4; then per loop
  // its record and per edge a coedge, an edge, a vertex, a curve and a
  // point (five each), laid out in that order.
  std::size_t loopStart = 5;
  std::vector<std::size_t> loopAt;
  for (const OdGePoint3dArray& l : loops)
  {
    loopAt.push_back(loopStart);
    loopStart += 1 + 5 * l.length();
  }
  r.push_back("body $-1 -1 $-1 $1 $-1 $-1 #");
  r.push_back("lump $-1 -1 $-1 $-1 $2 $0 #");
  r.push_back("shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #");
  r.push_back("face $-1 -1 $-1 $-1 " + ptr(loopAt.empty() ? 0 : loopAt[0]) + " $2 $-1 $4 forward single out #");
  const OdGePoint3d origin = loops.empty() ? OdGePoint3d() : loops[0][0];
  const OdGeVector3d u = OdGeMatrix3d::planeToWorld(normal) * OdGeVector3d::kXAxis;
  r.push_back("plane-surface $-1 -1 $-1 " + vec(origin) + " " + vec(normal) + " " + vec(u) + " forward_v I I I I #");
  for (std::size_t li = 0; li < loops.size(); ++li)
  {
    const OdGePoint3dArray& l = loops[li];
    const std::size_t n = l.length();
    const std::size_t base = loopAt[li];
    auto coedge = [&](std::size_t k) { return base + 1 + 5 * (k % n); };
    const std::size_t next = li + 1 < loops.size() ? loopAt[li + 1] : 0;
    r.push_back("loop $-1 -1 $-1 " + (li + 1 < loops.size() ? ptr(next) : none) + " " + ptr(coedge(0)) + " $3 #");
    for (std::size_t k = 0; k < n; ++k)
    {
      const std::size_t c = coedge(k);
      const OdGePoint3d a = l[unsigned(k)], b = l[unsigned((k + 1) % n)];
      const OdGeVector3d d = b - a;
      const double len = d.length();
      const OdGeVector3d dir = len > 0 ? d / len : OdGeVector3d::kXAxis;
      // Edge k runs from vertex k to vertex k + 1 (the vertex records of
      // the edges that start there).
      r.push_back("coedge $-1 -1 $-1 " + ptr(coedge(k + 1)) + " " + ptr(coedge(k + n - 1)) + " $-1 " + ptr(c + 1) +
                  " forward " + ptr(base) + " $-1 #");
      r.push_back("edge $-1 -1 $-1 " + ptr(c + 2) + " 0 " + ptr(coedge(k + 1) + 2) + " " + num(len) + " " + ptr(c) +
                  " " + ptr(c + 3) + " forward @7 unknown #");
      r.push_back("vertex $-1 -1 $-1 " + ptr(c + 1) + " " + ptr(c + 4) + " #");
      r.push_back("straight-curve $-1 -1 $-1 " + vec(a) + " " + vec(dir) + " I I #");
      r.push_back("point $-1 -1 $-1 " + vec(a) + " #");
    }
  }
  return r;
}

// The groups of a region: the version, then the data's lines (group 1,
// continued in group 3 past 255 characters).
void writeData(OdDbEntity* pRegion, const std::vector<std::string>& records)
{
  std::vector<std::string> lines;
  lines.push_back("700 0 1 0 ");
  lines.push_back("@6 vt2020 @3 7.0 @24 Thu Jan 01 00:00:00 1970 ");
  lines.push_back("1 9.9999999999999995e-07 1e-10 ");
  for (const std::string& rec : records)
    lines.push_back(rec);
  lines.push_back("End-of-ACIS-data ");
  odDbWriteModelerText(pRegion, lines);
}
} // namespace

void odDbWriteModelerText(OdDbEntity* pRegion, const std::vector<std::string>& lines)
{
  OdDbDxfGroups& g = pRegion->dxfGroupsForWrite();
  OdDbDxfGroups out;
  const OdDbDxfGroups::Section s = g.section(kModeler);
  const std::size_t begin = s.found() ? s.begin : g.xdataOffset();
  for (std::size_t pos = 0; pos < begin; pos = g.next(pos))
    if (!(s.found() && g.next(pos) == s.begin && g.codeAt(pos) == 100))
      out.appendCopy(g, pos);
  out.append(100, std::string_view(kModeler));
  out.append(70, 1);
  for (const std::string& line : lines)
  {
    const std::string enc = encodeLine(line);
    for (std::size_t at = 0; at < enc.size() || at == 0; at += 255)
      out.append(at == 0 ? 1 : 3, std::string_view(enc).substr(at, 255));
  }
  for (std::size_t pos = s.found() ? s.end : g.xdataOffset(); pos < g.byteSize(); pos = g.next(pos))
    out.appendCopy(g, pos);
  g = std::move(out);
}

bool odDbHasModelerText(const OdDbEntity* entity)
{
  return entity && entity->dxfGroups().section(kModeler).found();
}

namespace
{

// ---------------------------------------------------------------------------
// Reading the data back

struct Records
{
  std::vector<std::vector<std::string>> recs;
  int version = 0;
};

bool readData(const OdDbDxfGroups& g, Records& out)
{
  const OdDbDxfGroups::Section s = g.section(kModeler);
  if (!s.found())
    return false;
  std::vector<std::string> lines;
  for (std::size_t pos = s.begin; pos < s.end; pos = g.next(pos))
  {
    const int code = g.codeAt(pos);
    if (code == 1)
      lines.push_back(decodeLine(g.at(pos).value));
    else if (code == 3 && !lines.empty())
      lines.back() += decodeLine(g.at(pos).value);
  }
  if (lines.size() < 4)
    return false;
  std::istringstream head(lines[0]);
  if (!(head >> out.version))
    return false;
  std::string text;
  for (std::size_t i = 3; i < lines.size(); ++i)
  {
    text += lines[i];
    text += ' ';
  }
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size())
  {
    while (i < text.size() && text[i] == ' ')
      ++i;
    if (i >= text.size())
      break;
    // Strings (@n text) are skipped as one token.
    if (text[i] == '@')
    {
      std::size_t j = i + 1, len = 0;
      // The length, read without overflow (a longer one only runs to the
      // end of the text).
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
      {
        len = std::min<std::size_t>(text.size(), len * 10 + std::size_t(text[j] - '0'));
        ++j;
      }
      tokens.push_back("@");
      i = std::min(text.size(), j + 1 + len);
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ')
      ++j;
    std::string t = text.substr(i, j - i);
    i = j;
    if (t == "End-of-ACIS-data")
      break;
    if (t == "#")
    {
      out.recs.push_back(std::move(tokens));
      tokens.clear();
      if (out.recs.size() > kMaxRecords)
        return false;
      continue;
    }
    tokens.push_back(std::move(t));
  }
  return !out.recs.empty();
}

struct Walker
{
  const Records& r;
  std::size_t prefix; // fields before a record's own: attribute, and from 7.0 history and one more
  // Set once an edge followed a curve.
  mutable bool curved = false;

  explicit Walker(const Records& rec) : r(rec), prefix(rec.version >= 700 ? 3 : 1) {}

  const std::vector<std::string>* rec(long i) const
  {
    return i >= 0 && std::size_t(i) < r.recs.size() ? &r.recs[std::size_t(i)] : nullptr;
  }
  // Field k of the record's own (after its name and prefix).
  const std::string* field(const std::vector<std::string>& rec, std::size_t k) const
  {
    const std::size_t at = 1 + prefix + k;
    return at < rec.size() ? &rec[at] : nullptr;
  }
  long ptr(const std::vector<std::string>& rec, std::size_t k) const
  {
    const std::string* f = field(rec, k);
    if (!f || f->empty() || (*f)[0] != '$')
      return -1;
    OdInt64 v = -1;
    if (!OdDbDxfGroups::parseInt(std::string_view(*f).substr(1), v) || v < -1 || v > OdInt64(kMaxRecords))
      return -1;
    return long(v);
  }
  bool number(const std::vector<std::string>& rec, std::size_t k, double& v) const
  {
    const std::string* f = field(rec, k);
    return f && OdDbDxfGroups::parseDouble(*f, v) && std::isfinite(v);
  }
  bool point(const std::vector<std::string>& rec, std::size_t k, OdGePoint3d& p) const
  {
    return number(rec, k, p.x) && number(rec, k + 1, p.y) && number(rec, k + 2, p.z);
  }
  bool is(const std::vector<std::string>* rec, const char* name) const { return rec && !rec->empty() && (*rec)[0] == name; }

  bool vertexPoint(long vertex, OdGePoint3d& p) const
  {
    const auto* v = rec(vertex);
    if (!is(v, "vertex"))
      return false;
    const auto* pt = rec(ptr(*v, 1));
    return is(pt, "point") && point(*pt, 0, p);
  }

  // The points along one edge from its start (its end left out), walked
  // the way the coedge runs.
  bool edgePoints(long edge, bool reversed, double deviation, std::vector<OdGePoint3d>& out) const
  {
    const auto* e = rec(edge);
    if (!is(e, "edge"))
      return false;
    OdGePoint3d a, b;
    if (!vertexPoint(ptr(*e, 0), a) || !vertexPoint(ptr(*e, 2), b))
      return false;
    double t0 = 0, t1 = 0;
    number(*e, 1, t0);
    number(*e, 3, t1);
    const std::string* sense = field(*e, 6);
    const bool edgeReversed = sense && *sense == "reversed";
    const auto* c = rec(ptr(*e, 5));
    std::vector<OdGePoint3d> pts;
    if (is(c, "ellipse-curve"))
    {
      OdGePoint3d center, np, mp;
      double ratio = 1;
      if (point(*c, 0, center) && point(*c, 3, np) && point(*c, 6, mp) && number(*c, 9, ratio))
      {
        const OdGeVector3d n = OdGeVector3d(np.x, np.y, np.z).normal();
        const OdGeVector3d major(mp.x, mp.y, mp.z);
        const OdGeVector3d minor = n.crossProduct(major) * ratio;
        if (!major.isZeroLength() && std::isfinite(t0) && std::isfinite(t1))
        {
          double sweep = t1 - t0;
          if (sweep <= 0)
            sweep += 2 * kPi;
          const double r = major.length();
          int steps = kCurveSegments;
          if (deviation > 0 && r > deviation)
            steps = std::min(1024, std::max(8, int(std::ceil(sweep / (2 * std::acos(1 - deviation / r))))));
          curved = true;
          for (int k = 0; k < steps; ++k)
          {
            const double t = t0 + sweep * k / steps;
            pts.push_back(center + major * std::cos(t) + minor * std::sin(t));
          }
        }
      }
    }
    if (pts.empty())
      pts.push_back(a);
    if (edgeReversed != reversed)
    {
      // Walked backwards: from the end to the start.
      std::vector<OdGePoint3d> back;
      back.push_back(b);
      for (std::size_t k = pts.size(); k-- > 1;)
        back.push_back(pts[k]);
      pts.swap(back);
    }
    out.insert(out.end(), pts.begin(), pts.end());
    return out.size() <= kMaxLoopPoints;
  }

  // Every loop of every face: the coedges in order, each edge's points.
  bool loops(double deviation, std::vector<OdGePoint3dArray>& out, OdGeVector3d* pNormal) const
  {
    std::size_t total = 0;
    // Every record is met a few times at most in well-formed data: a walk
    // past that budget is a cycle of bad pointers.
    std::size_t budget = 4 * r.recs.size() + 16;
    bool anyFace = false;
    for (std::size_t fi = 0; fi < r.recs.size(); ++fi)
    {
      const auto& f = r.recs[fi];
      if (f.empty() || f[0] != "face")
        continue;
      if (pNormal && !anyFace)
      {
        const auto* s = rec(ptr(f, 4));
        OdGePoint3d np;
        if (is(s, "plane-surface") && point(*s, 3, np))
        {
          OdGeVector3d n(np.x, np.y, np.z);
          const std::string* sense = field(f, 5);
          if (!n.isZeroLength())
            *pNormal = (sense && *sense == "reversed") ? -n.normal() : n.normal();
        }
      }
      anyFace = true;
      long loop = ptr(f, 1);
      for (std::size_t guard = 0; loop >= 0 && guard < r.recs.size(); ++guard)
      {
        if (budget-- == 0)
          return false;
        const auto* l = rec(loop);
        if (!is(l, "loop"))
          break;
        const long first = ptr(*l, 1);
        std::vector<OdGePoint3d> pts;
        long co = first;
        for (std::size_t g = 0; co >= 0 && g < r.recs.size(); ++g)
        {
          if (budget-- == 0)
            return false;
          const auto* c = rec(co);
          if (!is(c, "coedge"))
            return false;
          const std::string* sense = field(*c, 4);
          if (!edgePoints(ptr(*c, 3), sense && *sense == "reversed", deviation, pts))
            return false;
          co = ptr(*c, 0);
          if (co == first)
            break;
        }
        total += pts.size();
        if (total > kMaxLoopPoints)
          return false;
        if (pts.size() >= 2)
        {
          OdGePoint3dArray a;
          for (const OdGePoint3d& p : pts)
            a.append(p);
          out.push_back(a);
        }
        loop = ptr(*l, 0);
      }
    }
    return anyFace;
  }
};

// Newell's normal of a loop: its length is twice the loop's area.
OdGeVector3d areaNormal(const OdGePoint3dArray& pts)
{
  OdGeVector3d n;
  const unsigned m = pts.length();
  for (unsigned i = 0; i < m; ++i)
  {
    const OdGePoint3d& a = pts[i];
    const OdGePoint3d& b = pts[(i + 1) % m];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

// ---------------------------------------------------------------------------
// Curves into point runs

struct Run
{
  std::vector<OdGePoint3d> pts;
  bool closed = false;
};

int segmentsFor(double sweep, double radius, double size)
{
  // Chords within a ten-thousandth of the region's size.
  const double dev = std::max(size * 1e-4, 1e-12);
  if (!(radius > dev))
    return std::max(1, int(std::ceil(std::fabs(sweep) / (kPi / 2))));
  const double step = 2 * std::acos(std::max(-1.0, 1 - dev / radius));
  return std::min(1024, std::max(4, int(std::ceil(std::fabs(sweep) / step))));
}

bool runOf(const OdDbEntity* pEnt, double size, Run& run, int depth = 0);

// The runs of the pieces a curve breaks into, joined end to start into one.
bool joinParts(const OdRxObjectPtrArray& parts, double size, Run& run, int depth)
{
  for (unsigned i = 0; i < parts.length(); ++i)
  {
    Run part;
    const OdDbEntity* e = OdDbEntity::cast(parts[i].get()).get();
    if (!e || !runOf(e, size, part, depth + 1))
      return false;
    if (!run.pts.empty() && !part.pts.empty() && run.pts.back().isEqualTo(part.pts.front()))
      run.pts.pop_back();
    run.pts.insert(run.pts.end(), part.pts.begin(), part.pts.end());
  }
  return true;
}

bool runOf(const OdDbEntity* pEnt, double size, Run& run, int depth)
{
  auto circle = [&](const OdGePoint3d& c, const OdGeVector3d& n, double r, double a0, double a1) {
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(n);
    const int steps = segmentsFor(a1 - a0, r, size);
    for (int k = 0; k <= steps; ++k)
    {
      const double t = a0 + (a1 - a0) * k / steps;
      run.pts.push_back(c + toWorld * OdGeVector3d(std::cos(t), std::sin(t), 0) * r);
    }
  };
  if (const OdDbLine* p = OdDbLine::cast(pEnt).get())
  {
    run.pts = {p->startPoint(), p->endPoint()};
    return true;
  }
  if (const OdDbCircle* p = OdDbCircle::cast(pEnt).get())
  {
    circle(p->center(), p->normal(), std::fabs(p->radius()), 0, 2 * kPi);
    run.closed = true;
    return true;
  }
  if (const OdDbArc* p = OdDbArc::cast(pEnt).get())
  {
    double a1 = p->endAngle();
    while (a1 <= p->startAngle())
      a1 += 2 * kPi;
    circle(p->center(), p->normal(), std::fabs(p->radius()), p->startAngle(), a1);
    return true;
  }
  if (const OdDbEllipse* p = OdDbEllipse::cast(pEnt).get())
  {
    const OdGeVector3d major = p->majorAxis(), minor = p->minorAxis();
    double t0 = p->startAngle(), t1 = p->endAngle();
    while (t1 <= t0)
      t1 += 2 * kPi;
    const int steps = segmentsFor(t1 - t0, major.length(), size);
    for (int k = 0; k <= steps; ++k)
    {
      const double t = t0 + (t1 - t0) * k / steps;
      run.pts.push_back(p->center() + major * std::cos(t) + minor * std::sin(t));
    }
    run.closed = p->isClosed();
    return true;
  }
  if (const OdDbPolyline* p = OdDbPolyline::cast(pEnt).get())
  {
    // Through lines and arcs, so that bulges are followed.
    OdRxObjectPtrArray parts;
    if (p->explode(parts) != eOk)
      return false;
    if (!joinParts(parts, size, run, depth))
      return false;
    run.closed = p->isClosed();
    return !run.pts.empty();
  }
  if (const OdDbSpline* p = OdDbSpline::cast(pEnt).get())
  {
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    OdGePoint3dArray cps;
    OdGeDoubleArray knots, weights;
    double ct = 0, kt = 0;
    p->getNurbsData(degree, rational, closed, periodic, cps, knots, weights, ct, kt);
    if (degree < 1 || cps.length() <= unsigned(degree) || knots.length() != cps.length() + degree + 1)
      return false;
    OdGeKnotVector kv;
    kv.set(int(knots.length()), knots.asArrayPtr());
    OdGeNurbCurve3d curve = rational ? OdGeNurbCurve3d(degree, kv, cps, weights, false)
                                     : OdGeNurbCurve3d(degree, kv, cps, false);
    OdGeInterval iv;
    curve.getInterval(iv);
    const int steps = std::min(2048, std::max(16, int(cps.length()) * 8));
    for (int k = 0; k <= steps; ++k)
      run.pts.push_back(curve.evalPoint(iv.lowerBound() + (iv.upperBound() - iv.lowerBound()) * k / steps));
    run.closed = closed;
    return true;
  }
  // Old-style polylines and other curves that break into these.
  if (depth < 2 && pEnt->isKindOf(OdDbCurve::desc()))
  {
    OdRxObjectPtrArray parts;
    if (pEnt->explode(parts) != eOk || parts.isEmpty())
      return false;
    if (!joinParts(parts, size, run, depth))
      return false;
    const OdDbCurve* c = static_cast<const OdDbCurve*>(pEnt);
    run.closed = c->isClosed();
    return true;
  }
  return false;
}

// Cleans a loop: no repeated points, not closed by a repeat, at least three.
bool cleanLoop(const std::vector<OdGePoint3d>& in, double tol, OdGePoint3dArray& out)
{
  out.clear();
  for (const OdGePoint3d& p : in)
  {
    if (!finitePoint(p))
      return false;
    if (out.isEmpty() || out.last().distanceTo(p) > tol)
      out.append(p);
  }
  while (out.length() > 1 && out.first().distanceTo(out.last()) <= tol)
    out.removeLast();
  return out.length() >= 3;
}

bool insideLoop(const OdGePoint2d& p, const std::vector<OdGePoint2d>& poly)
{
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}
} // namespace

OdResult OdDbRegion::createFromCurves(const OdRxObjectPtrArray& curveSegments, OdRxObjectPtrArray& regions)
{
  if (curveSegments.isEmpty() || curveSegments.length() > kMaxCurves)
    return eInvalidInput;
  // The size of all the curves sets the joining tolerance and the chords.
  OdGeExtents3d box;
  for (unsigned i = 0; i < curveSegments.length(); ++i)
  {
    const OdDbEntity* e = OdDbEntity::cast(curveSegments[i].get()).get();
    if (!e || !e->isKindOf(OdDbCurve::desc()))
      return eNotApplicable;
    OdGeExtents3d b;
    if (e->getGeomExtents(b) == eOk && b.isValidExtents())
      box.addExt(b);
  }
  if (!box.isValidExtents())
    return eInvalidInput;
  const double size = (box.maxPoint() - box.minPoint()).length();
  if (!std::isfinite(size) || !(size > 0) || size > 1e100)
    return eInvalidInput;
  const double tol = std::max(1e-10, size * 1e-9);
  std::vector<Run> runs;
  std::size_t total = 0;
  for (unsigned i = 0; i < curveSegments.length(); ++i)
  {
    Run r;
    if (!runOf(OdDbEntity::cast(curveSegments[i].get()).get(), size, r))
      return eNotApplicable;
    total += r.pts.size();
    if (total > kMaxLoopPoints)
      return eInvalidInput;
    if (r.pts.size() >= 2 && r.pts.front().distanceTo(r.pts.back()) <= tol)
      r.closed = true;
    runs.push_back(std::move(r));
  }
  // Closed runs are loops; open ones are chained end to end.
  std::vector<std::vector<OdGePoint3d>> loops;
  std::vector<bool> used(runs.size(), false);
  for (std::size_t i = 0; i < runs.size(); ++i)
  {
    if (used[i])
      continue;
    used[i] = true;
    if (runs[i].closed)
    {
      loops.push_back(runs[i].pts);
      continue;
    }
    std::vector<OdGePoint3d> chain = runs[i].pts;
    bool grown = true;
    while (grown && chain.front().distanceTo(chain.back()) > tol)
    {
      grown = false;
      for (std::size_t k = 0; k < runs.size(); ++k)
      {
        if (used[k] || runs[k].closed || runs[k].pts.empty())
          continue;
        const std::vector<OdGePoint3d>& p = runs[k].pts;
        if (p.front().distanceTo(chain.back()) <= tol)
          chain.insert(chain.end(), p.begin() + 1, p.end());
        else if (p.back().distanceTo(chain.back()) <= tol)
          chain.insert(chain.end(), p.rbegin() + 1, p.rend());
        else
          continue;
        used[k] = true;
        grown = true;
        break;
      }
    }
    if (chain.front().distanceTo(chain.back()) <= tol)
      loops.push_back(std::move(chain));
  }
  // Planar loops with their planes.
  struct Planar
  {
    OdGePoint3dArray pts;
    OdGeVector3d normal;
    double area = 0;
  };
  std::vector<Planar> planar;
  for (const auto& l : loops)
  {
    Planar p;
    if (!cleanLoop(l, tol, p.pts))
      continue;
    const OdGeVector3d n = areaNormal(p.pts);
    const double twice = n.length();
    if (!(twice > tol * tol) || !std::isfinite(twice))
      continue;
    p.normal = n / twice;
    p.area = twice / 2;
    bool flat = true;
    for (unsigned k = 0; k < p.pts.length() && flat; ++k)
      flat = std::fabs((p.pts[k] - p.pts[0]).dotProduct(p.normal)) <= std::max(tol, size * 1e-7);
    if (flat)
      planar.push_back(std::move(p));
  }
  if (planar.empty())
    return eInvalidInput;
  // A loop inside another of the same plane is its hole; loops at an even
  // depth are regions of their own.
  std::sort(planar.begin(), planar.end(), [](const Planar& a, const Planar& b) { return a.area > b.area; });
  std::vector<int> parent(planar.size(), -1), depth(planar.size(), 0);
  for (std::size_t i = 0; i < planar.size(); ++i)
    for (std::size_t j = i; j-- > 0;)
    {
      const Planar& outer = planar[j];
      if (std::fabs(std::fabs(outer.normal.dotProduct(planar[i].normal)) - 1) > 1e-9 ||
          std::fabs((planar[i].pts[0] - outer.pts[0]).dotProduct(outer.normal)) > std::max(tol, size * 1e-7))
        continue;
      const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(outer.normal);
      std::vector<OdGePoint2d> poly;
      for (unsigned k = 0; k < outer.pts.length(); ++k)
      {
        const OdGePoint3d q = toPlane * outer.pts[k];
        poly.emplace_back(q.x, q.y);
      }
      const OdGePoint3d q = toPlane * planar[i].pts[0];
      if (insideLoop(OdGePoint2d(q.x, q.y), poly))
      {
        parent[i] = int(j);
        depth[i] = depth[j] + 1;
        break;
      }
    }
  for (std::size_t i = 0; i < planar.size(); ++i)
  {
    if (depth[i] % 2)
      continue;
    const OdGeVector3d n = planar[i].normal;
    std::vector<OdGePoint3dArray> faceLoops{planar[i].pts};
    for (std::size_t k = 0; k < planar.size(); ++k)
      if (parent[k] == int(i) && depth[k] % 2)
      {
        // Holes run the other way about the face's normal.
        OdGePoint3dArray hole = planar[k].pts;
        if (areaNormal(hole).dotProduct(n) > 0)
        {
          OdGePoint3dArray back;
          for (unsigned m = hole.length(); m-- > 0;)
            back.append(hole[m]);
          hole = back;
        }
        faceLoops.push_back(hole);
      }
    OdDbRegionPtr pRegion = OdDbRegion::createObject();
    writeData(pRegion.get(), faceRecords(n, faceLoops));
    pRegion->rememberPlainLoops(faceLoops);
    regions.append(OdRxObjectPtr(pRegion.get()));
  }
  return eOk;
}

void OdDbRegion::rememberPlainLoops(const std::vector<OdGePoint3dArray>& loops) const
{
  // What reading the data just written gives back, without the reading:
  // straight edges only, each loop's vertices as written (numbers round-trip
  // exactly, a negative zero reads as zero). Too many points for the reader
  // leave the reading to do.
  std::size_t total = 0;
  for (const OdGePoint3dArray& l : loops)
  {
    total += l.length();
    if (l.length() < 2)
      return;
  }
  if (total > kMaxLoopPoints)
    return;
  m_plainLoops = loops;
  for (OdGePoint3dArray& l : m_plainLoops)
    for (unsigned i = 0; i < l.length(); ++i)
      for (double* v : {&l[i].x, &l[i].y, &l[i].z})
        if (*v == 0.0)
          *v = 0.0;
  m_plainCurved = false;
  m_plainVersion = bodyVersion();
}

const std::vector<OdGePoint3dArray>& OdDbRegion::plainLoops(bool* curved) const
{
  if (m_plainVersion != bodyVersion())
  {
    m_plainLoops.clear();
    m_plainCurved = false;
    Records r;
    if (readData(m_groups, r))
    {
      Walker w(r);
      if (!w.loops(0.0, m_plainLoops, nullptr))
        m_plainLoops.clear();
      m_plainCurved = w.curved;
    }
    m_plainVersion = bodyVersion();
  }
  if (curved)
    *curved = m_plainCurved;
  return m_plainLoops;
}

std::vector<OdGePoint3dArray> OdDbRegion::loopPoints(double deviation) const
{
  bool curved = false;
  const std::vector<OdGePoint3dArray>& plain = plainLoops(&curved);
  if (deviation == 0.0 || !curved || plain.empty())
    return plain;
  std::vector<OdGePoint3dArray> out;
  Records r;
  if (!readData(m_groups, r))
    return out;
  Walker w(r);
  if (!w.loops(deviation, out, nullptr))
    out.clear();
  return out;
}

OdResult OdDbRegion::getNormal(OdGeVector3d& normal) const
{
  Records r;
  if (!readData(m_groups, r))
    return eInvalidInput;
  Walker w(r);
  std::vector<OdGePoint3dArray> loops;
  OdGeVector3d n;
  if (!w.loops(0.0, loops, &n) || n.isZeroLength())
    return eInvalidInput;
  normal = n;
  return eOk;
}

OdResult OdDbRegion::getArea(double& area) const
{
  OdGeVector3d n;
  if (getNormal(n) != eOk)
    return eInvalidInput;
  const std::vector<OdGePoint3dArray> loops = loopPoints(0.0);
  if (loops.empty())
    return eInvalidInput;
  // Holes run against the normal: their areas count negative.
  double twice = 0;
  for (const OdGePoint3dArray& l : loops)
    twice += areaNormal(l).dotProduct(n);
  area = std::fabs(twice) / 2;
  return eOk;
}

bool OdDbRegion::isNull() const { return plainLoops(nullptr).empty(); }

OdResult OdDbRegion::getGeomExtents(OdGeExtents3d& extents) const
{
  const std::vector<OdGePoint3dArray>& loops = plainLoops(nullptr);
  OdGeExtents3d e;
  for (const OdGePoint3dArray& l : loops)
    for (unsigned i = 0; i < l.length(); ++i)
      e.addPoint(l[i]);
  if (!e.isValidExtents())
    return eInvalidExtents;
  extents = e;
  return eOk;
}

OdResult OdDbRegion::transformBy(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  OdGeVector3d n;
  if (getNormal(n) != eOk)
    return eNotApplicable;
  // The loops move point by point (curved edges as their chords); the
  // outer one stays counter-clockwise about the moved normal.
  std::vector<OdGePoint3dArray> loops = loopPoints(0.0);
  if (loops.empty())
    return eNotApplicable;
  for (OdGePoint3dArray& l : loops)
    for (unsigned i = 0; i < l.length(); ++i)
    {
      l[i].transformBy(xform);
      if (!finitePoint(l[i]))
        return eInvalidInput;
    }
  OdGeVector3d moved = areaNormal(loops[0]);
  if (!(moved.length() > 0))
    return eInvalidInput;
  moved.normalize();
  writeData(this, faceRecords(moved, loops));
  rememberPlainLoops(loops);
  return eOk;
}

namespace dbdraw
{
std::vector<OdGePoint3dArray> odDbRegionDrawnLoops(const OdDbRegion& region,
                                                   const std::function<double(double size)>& deviationForSize)
{
  bool curved = false;
  const std::vector<OdGePoint3dArray>& plain = region.plainLoops(&curved);
  // A region without loops draws nothing at any deviation.
  if (plain.empty())
    return plain;
  // The size from the loops' own points, as getGeomExtents measures it.
  double size = 0.0;
  {
    OdGeExtents3d e;
    for (const OdGePoint3dArray& l : plain)
      for (unsigned i = 0; i < l.length(); ++i)
        e.addPoint(l[i]);
    if (e.isValidExtents())
      size = (e.maxPoint() - e.minPoint()).length();
  }
  const double deviation = deviationForSize(size);
  // Straight edges give the same points at any deviation.
  if (!curved)
    return plain;
  return region.loopPoints(deviation);
}
} // namespace dbdraw
