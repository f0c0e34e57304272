// Hatch setters (loops of edges and of boundary entities, pattern, origin,
// line families, gradients, transforms) and the multi-polygon.
//
// A hatch keeps its data as the groups of its file record, whose order
// readers depend on. A change therefore reads the whole record into
// HatchBody, changes that, and writes the record anew in the order files
// use; records never changed stay as they were read.

#include <cmath>

#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdRxClass.h"

namespace
{
// Turns one edit of a hatch or multi-polygon into a full rewrite of its record. Setters check
// their arguments first, then editBody reads a HatchBody, lets a lambda change it and writes it
// back; multi-polygon methods take the same steps by hand, with mpolygonBody as their reader. A
// lambda that throws does so before writeBody runs, so a refused edit leaves the record as it was.
// Transforms work on such a body too and write it back on success, while boundary entities are
// first turned into plane edges. Reactors on boundary objects are set after the record is written,
// because they depend on the associative flag it holds.
constexpr double kPi = 3.14159265358979323846;
const char* const kHatch = "AcDbHatch";
const char* const kMPolygon = "AcDbMPolygon";
// Bounds that keep a record, and everything that walks it, small.
constexpr std::size_t kMaxLoops = 100000;
// Bounds the edges of one loop, and also the vertices a multi-polygon loop may be given.
constexpr std::size_t kMaxEdges = 1000000;
// Both ways in obey this: setPatternLines throws above it, while patternLines() stops reading
// there. kMaxDashes works alike for the dashes of one line.
constexpr std::size_t kMaxFamilies = 4096;
constexpr std::size_t kMaxDashes = 1024;

// NaN and infinity fail isfinite. The limit of 1e100 leaves room for later products: its square,
// 1e200, still fits a double, whose largest value is about 1.8e308.
bool ok(double v) { return std::isfinite(v) && std::fabs(v) <= 1e100; }
bool ok(const OdGePoint2d& p) { return ok(p.x) && ok(p.y); }
bool ok(const OdGeVector2d& v) { return ok(v.x) && ok(v.y); }

// Everything writeBody puts in the section comes from here, so a group without a field is lost at
// the next edit. Angles mix units: angleDeg is in degrees, while gradAngle and the angles inside
// lines and loops are in radians.
struct HatchBody
{
  // Picks the section marker, and which groups are written and in what order.
  bool mpolygon = false;
  double elevation = 0.0;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  std::string name = "SOLID";
  // While set, writeBody leaves out angle, scale, double flag and lines. A body with angle 30 and
  // scale 2 written as solid therefore reads back with the defaults, 0 and 1.
  bool solid = true;
  bool associative = false;
  // -1 stands for an absent group; writeBody emits values from 0 up.
  OdInt64 fillColor = -1; // multi-polygons: 63, when present
  std::vector<OdDbHatch::Loop> loops;
  int style = 0;
  int patternType = OdDbHatch::kPreDefined;
  double angleDeg = 0.0;
  // For user-defined patterns this is the spacing between lines, not a factor.
  double scale = 1.0;
  bool isDouble = false;
  std::vector<OdDbHatch::PatternLine> lines;
  // Remembers that group 47 was there, so that a rewrite doesn't add it to a record that had none.
  bool hasPixel = false;
  double pixel = 0.0;
  std::vector<OdGePoint2d> seeds;
  OdGePoint2d offset; // multi-polygons: 11
  bool gradient = false;
  // Kept apart from gradient so that a switched-off gradient keeps its settings: the block is then
  // written with 450 at 0.
  bool hasGradientGroups = false;
  double gradAngle = 0.0;
  double gradShift = 0.0;
  bool oneColor = false;
  double tint = 0.0;
  std::vector<std::pair<double, OdCmEntityColor>> colors;
  std::string gradName;
};

// Reads what the record holds through the classes' own readers (loops,
// gradient colours, pattern lines) and the plain groups.
HatchBody readBody(const OdDbEntity* pEnt, const std::vector<OdDbHatch::Loop>& loops,
                   const std::vector<OdDbHatch::PatternLine>& lines,
                   const std::vector<std::pair<double, OdCmEntityColor>>& colors, bool mpolygon)
{
  // Values are copied out of the groups, so the body stays usable after writeBody replaces them.
  // Loops, lines and colours come in as arguments because a multi-polygon gets them through a
  // temporary hatch.
  const OdDbDxfGroups& g = pEnt->dxfGroups();
  const char* m = mpolygon ? kMPolygon : kHatch;
  HatchBody b;
  b.mpolygon = mpolygon;
  b.elevation = g.getPoint(10, OdGePoint3d(), m).z;
  b.normal = normalOf(g, m);
  b.name = std::string(g.getText(2, m));
  // The same code means different things in the two records: 71 is the solid flag of a
  // multi-polygon but the associative flag of a hatch, hence the test on the next line.
  b.solid = g.getInt(mpolygon ? 71 : 70, 0, m) == 1;
  b.associative = !mpolygon && g.getInt(71, 0, m) != 0;
  if (mpolygon && g.has(63, m))
    b.fillColor = g.getInt(63, 256, m);
  b.loops = loops;
  const OdDbDxfGroups::Section s = g.section(m);
  // Groups after the loop list: found from the style group on, so that
  // codes the loops reuse are not mistaken.
  std::size_t after = s.found() ? g.find(75, s.begin, s.end) : OdDbDxfGroups::npos;
  // Multi-polygon records are written without a style group, so for them the search starts at the
  // pattern type.
  if (after == OdDbDxfGroups::npos && s.found())
    after = g.find(76, s.begin, s.end);
  // Takes the first group of that code behind the loop list. The default is returned when there is
  // no starting point, no such group or no readable number. Searching from the section's start
  // would, for example, take a spline edge's flags or an arc's values for pattern data.
  auto num = [&](int code, double def) {
    if (after == OdDbDxfGroups::npos)
      return def;
    const std::size_t at = g.find(code, after, s.end);
    double v = def;
    if (at == OdDbDxfGroups::npos || !OdDbDxfGroups::parseDouble(g.at(at).value, v))
      return def;
    return v;
  };
  b.style = int(num(75, 0));
  b.patternType = int(num(76, OdDbHatch::kPreDefined));
  b.angleDeg = num(52, 0.0);
  b.scale = num(41, 1.0);
  b.isDouble = num(77, 0) != 0;
  b.lines = lines;
  // Looked up separately because num() can't tell a missing group from one that holds 0.
  if (after != OdDbDxfGroups::npos && g.find(47, after, s.end) != OdDbDxfGroups::npos)
  {
    b.hasPixel = true;
    b.pixel = num(47, 0.0);
  }
  if (after != OdDbDxfGroups::npos)
  {
    const std::size_t seeds = g.find(98, after, s.end);
    if (seeds != OdDbDxfGroups::npos)
    {
      // The count in group 98 isn't used: points are read as long as a 10 follows, so a wrong
      // count does no harm. An x with no y behind it gives y = 0.
      std::size_t at = g.next(seeds);
      while (at < s.end && g.codeAt(at) == 10)
      {
        double x = 0, y = 0;
        OdDbDxfGroups::parseDouble(g.at(at).value, x);
        at = g.next(at);
        if (at < s.end && g.codeAt(at) == 20)
        {
          OdDbDxfGroups::parseDouble(g.at(at).value, y);
          at = g.next(at);
        }
        b.seeds.emplace_back(x, y);
      }
    }
    if (mpolygon)
    {
      // Sought behind the loops as well, since line edges use 11 and 21 for their end points.
      b.offset.x = num(11, 0.0);
      b.offset.y = num(21, 0.0);
    }
  }
  b.hasGradientGroups = g.has(450, m);
  b.gradient = g.getInt(450, 0, m) != 0;
  b.gradAngle = g.getDouble(460, 0.0, m);
  b.gradShift = g.getDouble(461, 0.0, m);
  b.oneColor = g.getInt(452, 0, m) != 0;
  b.tint = g.getDouble(462, 0.0, m);
  b.colors = colors;
  b.gradName = std::string(g.getText(470, m));
  return b;
}

void writePoint2(OdDbDxfGroups& g, int code, const OdGePoint2d& p)
{
  // The y code is the x code plus 10: 10 goes with 20, and 11 with 21.
  g.append(code, p.x);
  g.append(code + 10, p.y);
}

void writeEdge(OdDbDxfGroups& g, const OdDbHatch::Edge& e)
{
  // The type comes first because it tells a reader which groups follow. Angles leave as degrees in
  // their stored form, which for a clockwise arc is the mirrored one.
  g.append(72, int(e.type));
  switch (e.type)
  {
  case OdDbHatch::kLine:
    writePoint2(g, 10, e.start);
    writePoint2(g, 11, e.end);
    break;
  case OdDbHatch::kCirArc:
    writePoint2(g, 10, e.center);
    g.append(40, e.radius);
    g.append(50, e.startAngle / kDegree);
    g.append(51, e.endAngle / kDegree);
    g.append(73, e.counterClockwise ? 1 : 0);
    break;
  case OdDbHatch::kEllArc:
    writePoint2(g, 10, e.center);
    // The major axis end is relative to the centre, not a point of the plane; edgesOf and mapLoops
    // keep it that way.
    writePoint2(g, 11, e.majorAxisEnd);
    g.append(40, e.minorRatio);
    g.append(50, e.startAngle / kDegree);
    g.append(51, e.endAngle / kDegree);
    g.append(73, e.counterClockwise ? 1 : 0);
    break;
  case OdDbHatch::kSpline:
  {
    // A weight list of the wrong length makes the spline non-rational. Flag 73 and the 42 groups
    // thus agree, and the loop below can't index past the weights.
    const bool rational = e.rational && e.weights.size() == e.controlPoints.size();
    g.append(94, e.degree);
    g.append(73, rational ? 1 : 0);
    g.append(74, e.periodic ? 1 : 0);
    // Both counts come ahead of the knots and points they announce.
    g.append(95, OdInt64(e.knots.size()));
    g.append(96, OdInt64(e.controlPoints.size()));
    for (double k : e.knots)
      g.append(40, k);
    for (std::size_t i = 0; i < e.controlPoints.size(); ++i)
    {
      writePoint2(g, 10, e.controlPoints[i]);
      if (rational)
        g.append(42, e.weights[i]);
    }
    g.append(97, OdInt64(e.fitPoints.size()));
    for (const OdGePoint2d& p : e.fitPoints)
      writePoint2(g, 11, p);
    break;
  }
  }
}

void writeLoop(OdDbDxfGroups& g, const OdDbHatch::Loop& l, bool mpolygon)
{
  g.append(92, l.type);
  if (l.type & OdDbHatch::kPolyline)
  {
    // Bulges are written for all vertices or for none. The list 0, 1, 0 sets the flag and gives
    // three 42 groups; 0, 0, 0 clears the flag and gives none.
    bool anyBulge = false;
    for (double bulge : l.bulges)
      anyBulge = anyBulge || bulge != 0.0;
    // Multi-polygons write the two flags the other way round.
    if (mpolygon)
    {
      g.append(73, l.closed ? 1 : 0);
      g.append(72, anyBulge ? 1 : 0);
    }
    else
    {
      g.append(72, anyBulge ? 1 : 0);
      g.append(73, l.closed ? 1 : 0);
    }
    g.append(93, OdInt64(l.vertices.size()));
    for (std::size_t i = 0; i < l.vertices.size(); ++i)
    {
      writePoint2(g, 10, l.vertices[i]);
      // The flag promises one bulge per vertex, so a short list is filled up with zeros.
      if (anyBulge)
        g.append(42, i < l.bulges.size() ? l.bulges[i] : 0.0);
    }
  }
  else
  {
    g.append(93, OdInt64(l.edges.size()));
    for (const OdDbHatch::Edge& e : l.edges)
      writeEdge(g, e);
  }
  // Multi-polygon loops carry no list of source objects, so any handles in the body are dropped
  // here.
  if (mpolygon)
    return;
  g.append(97, OdInt64(l.sourceHandles.size()));
  for (OdUInt64 h : l.sourceHandles)
    g.appendHandle(330, h);
}

OdInt64 rgbOf(const OdCmEntityColor& c)
{
  // Packs red, green and blue from the high byte down: 255, 128, 0 becomes 16711680 + 32768 + 0 =
  // 16744448. An indexed colour goes through the lookup table; other kinds give 0, which is why
  // setGradientColors refuses them.
  if (c.isByColor())
    return (OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue();
  if (c.isByACI())
    return OdInt64(OdCmEntityColor::lookUpRGB(OdUInt8(c.colorIndex())));
  return 0;
}

// Puts the record back in file order; groups before the section (the
// common ones the reader left) and extended data stay.
void writeBody(OdDbEntity* pEnt, const HatchBody& b)
{
  const char* m = b.mpolygon ? kMPolygon : kHatch;
  OdDbDxfGroups& body = pEnt->dxfGroupsForWrite();
  // These offsets belong to the old groups. The new record is built in a separate buffer so that
  // they stay valid until the last copy is done.
  const OdDbDxfGroups::Section s = body.section(m);
  OdDbDxfGroups out;
  // A record without the section gets it just ahead of its extended data.
  const std::size_t begin = s.found() ? s.begin : body.xdataOffset();
  for (std::size_t pos = 0; pos < begin; pos = body.next(pos))
  {
    // The marker of the section is written below.
    if (s.found() && body.next(pos) == s.begin && body.codeAt(pos) == 100)
      continue;
    out.appendCopy(body, pos);
  }
  out.append(100, std::string_view(m));
  // Has to be the first group after the marker: asHatch recognises the version by that position
  // and leaves it out.
  if (b.mpolygon)
    out.append(70, 1);
  // The elevation travels as the z of a point whose x and y are zero.
  out.appendPoint(10, OdGePoint3d(0, 0, b.elevation));
  out.appendPoint(210, OdGePoint3d(b.normal.x, b.normal.y, b.normal.z));
  out.append(2, std::string_view(b.name));
  if (b.mpolygon)
    out.append(71, b.solid ? 1 : 0);
  else
  {
    out.append(70, b.solid ? 1 : 0);
    out.append(71, b.associative ? 1 : 0);
  }
  out.append(91, OdInt64(b.loops.size()));
  for (const OdDbHatch::Loop& l : b.loops)
    writeLoop(out, l, b.mpolygon);
  // Left out for multi-polygons, which is what readBody's second search, for 76, relies on.
  if (!b.mpolygon)
    out.append(75, b.style);
  out.append(76, b.patternType);
  // A solid fill has no pattern groups, so a setter that wants its lines kept must also clear
  // solid, as setPatternLines does.
  if (!b.solid)
  {
    out.append(52, b.angleDeg);
    out.append(41, b.scale);
    out.append(77, b.isDouble ? 1 : 0);
    out.append(78, OdInt64(b.lines.size()));
    for (const OdDbHatch::PatternLine& l : b.lines)
    {
      out.append(53, l.angle / kDegree);
      out.append(43, l.basePoint.x);
      out.append(44, l.basePoint.y);
      out.append(45, l.offset.x);
      out.append(46, l.offset.y);
      out.append(79, OdInt64(l.dashes.size()));
      for (double d : l.dashes)
        out.append(49, d);
    }
  }
  if (b.hasPixel)
    out.append(47, b.pixel);
  if (b.mpolygon)
  {
    if (b.fillColor >= 0)
      out.append(63, b.fillColor);
    out.append(11, b.offset.x);
    out.append(21, b.offset.y);
    out.append(99, 0);
  }
  else
  {
    // Written even when there are no seeds, with a count of 0.
    out.append(98, OdInt64(b.seeds.size()));
    for (const OdGePoint2d& p : b.seeds)
      writePoint2(out, 10, p);
  }
  // Either flag is enough: gradient for an active one, hasGradientGroups for settings to be kept
  // while it is off.
  if (b.gradient || b.hasGradientGroups)
  {
    out.append(450, b.gradient ? 1 : 0);
    out.append(451, 0);
    out.append(460, b.gradAngle);
    out.append(461, b.gradShift);
    out.append(452, b.oneColor ? 1 : 0);
    out.append(462, b.tint);
    out.append(453, OdInt64(b.colors.size()));
    for (const auto& c : b.colors)
    {
      out.append(463, c.first);
      // An indexed colour keeps its index in 63 in addition to the RGB value written for all
      // colours.
      if (c.second.isByACI())
        out.append(63, OdInt64(c.second.colorIndex()));
      out.append(421, rgbOf(c.second));
    }
    out.append(470, std::string_view(b.gradName));
  }
  // Without a section this equals begin above, so extended data is copied once and nothing is
  // skipped.
  const std::size_t rest = s.found() ? s.end : body.xdataOffset();
  for (std::size_t pos = rest; pos < body.byteSize(); pos = body.next(pos))
    out.appendCopy(body, pos);
  // Must come last: it ends the validity of s and of the other offsets into the old groups.
  body = std::move(out);
}

void checkEdge(const OdDbHatch::Edge& e)
{
  // Throws for edges that writeEdge could write but that have no usable geometry. Accepted kinds
  // return from their case; an unknown type value drops out of the switch to the throw at the end.
  switch (e.type)
  {
  case OdDbHatch::kLine:
    if (!ok(e.start) || !ok(e.end))
      throw OdError(eInvalidInput);
    return;
  case OdDbHatch::kCirArc:
    if (!ok(e.center) || !ok(e.radius) || !(e.radius > 0) || !ok(e.startAngle) || !ok(e.endAngle))
      throw OdError(eInvalidInput);
    return;
  case OdDbHatch::kEllArc:
    // The ratio may exceed 1 by 1e-10, so a circle-like ellipse with a rounding error still
    // passes. A zero major axis would leave the ellipse without direction or size.
    if (!ok(e.center) || !ok(e.majorAxisEnd) || OdGeVector2d(e.majorAxisEnd.x, e.majorAxisEnd.y).isZeroLength() ||
        !ok(e.minorRatio) || !(e.minorRatio > 0) || e.minorRatio > 1.0 + 1e-10 || !ok(e.startAngle) ||
        !ok(e.endAngle))
      throw OdError(eInvalidInput);
    return;
  case OdDbHatch::kSpline:
  {
    const std::size_t n = e.controlPoints.size();
    // A spline needs more control points than its degree, and points + degree + 1 knots. A cubic
    // with 4 points needs 4 + 3 + 1 = 8 knots; with 3 points it is refused.
    if (e.degree < 1 || e.degree > 25 || n <= std::size_t(e.degree) || e.knots.size() != n + e.degree + 1 ||
        (e.rational && e.weights.size() != n))
      throw OdError(eInvalidInput);
    // Knots may repeat but not fall: 0 0 0 0 1 1 1 1 passes, 0 1 0.5 does not.
    for (std::size_t i = 0; i < e.knots.size(); ++i)
      if (!ok(e.knots[i]) || (i > 0 && e.knots[i] < e.knots[i - 1]))
        throw OdError(eInvalidInput);
    for (const OdGePoint2d& p : e.controlPoints)
      if (!ok(p))
        throw OdError(eInvalidInput);
    for (const OdGePoint2d& p : e.fitPoints)
      if (!ok(p))
        throw OdError(eInvalidInput);
    if (e.rational)
      for (double w : e.weights)
        if (!ok(w) || !(w > 0))
          throw OdError(eInvalidInput);
    return;
  }
  }
  throw OdError(eInvalidInput);
}

// The pattern of a user-defined hatch: lines at its angle, its spacing
// apart, crossed at right angles when double; laid from the origin.
std::vector<OdDbHatch::PatternLine> userLines(double angle, double space, bool isDouble, const OdGePoint2d& origin)
{
  // With angle 0 and spacing 3 the first family has offset (0, 3). When double, the second runs at
  // 90 degrees with offset (-3, 0). Dashes stay empty, which means continuous lines.
  std::vector<OdDbHatch::PatternLine> lines;
  for (int k = 0; k < (isDouble ? 2 : 1); ++k)
  {
    OdDbHatch::PatternLine l;
    l.angle = angle + k * kPi / 2;
    l.basePoint = origin;
    // Each line repeats across itself: the offset is the spacing along
    // the line's normal.
    l.offset = OdGeVector2d(-std::sin(l.angle) * space, std::cos(l.angle) * space);
    lines.push_back(l);
  }
  return lines;
}
} // namespace

// ---------------------------------------------------------------------------
// OdDbHatch

namespace
{
HatchBody bodyOf(const OdDbHatch* h) { return readBody(h, h->loops(), h->patternLines(), h->gradientColors(), false); }

// A setter's change to the hatch record: open for write, the record read,
// changed and written back.
template <class Edit> HatchBody editBody(OdDbHatch* h, Edit edit)
{
  // The edit may throw, since writeBody hasn't run by then. The body as written is returned for
  // callers that must act on it afterwards, such as setting reactors.
  h->assertWriteEnabled();
  HatchBody b = bodyOf(h);
  edit(b);
  writeBody(h, b);
  return b;
}
} // namespace

std::vector<OdDbHatch::PatternLine> OdDbHatch::patternLines() const
{
  // The style group may be missing, as in the temporary hatch asHatch makes for a multi-polygon;
  // the search then starts at the section's beginning.
  std::vector<PatternLine> lines;
  const OdDbDxfGroups::Section s = m_groups.section(kHatch);
  if (!s.found())
    return lines;
  // The list follows the loops: searched from the style group on.
  std::size_t from = m_groups.find(75, s.begin, s.end);
  if (from == OdDbDxfGroups::npos)
    from = s.begin;
  const std::size_t start = m_groups.find(78, from, s.end);
  if (start == OdDbDxfGroups::npos)
    return lines;
  OdInt64 count = 0;
  OdDbDxfGroups::parseInt(m_groups.at(start).value, count);
  if (count <= 0)
    return lines;
  // A 53 opens a new family and the groups behind it fill the last one opened. The first code
  // foreign to a family ends the list, for example 47 or 98.
  for (std::size_t pos = m_groups.next(start); pos < s.end; pos = m_groups.next(pos))
  {
    const OdDbDxfGroups::Group grp = m_groups.at(pos);
    double d = 0.0;
    const bool isNumber = OdDbDxfGroups::parseDouble(grp.value, d);
    // An unreadable number counts as 0 and doesn't end the list.
    if (!isNumber)
      d = 0.0;
    if (grp.code == 53)
    {
      // The declared count is an upper limit: with a count of 2, a third 53 ends the reading.
      if (OdInt64(lines.size()) >= count || lines.size() >= kMaxFamilies)
        break;
      lines.emplace_back();
      lines.back().angle = d * kDegree;
      continue;
    }
    if (lines.empty())
      break;
    PatternLine& l = lines.back();
    if (grp.code == 43)
      l.basePoint.x = d;
    else if (grp.code == 44)
      l.basePoint.y = d;
    else if (grp.code == 45)
      l.offset.x = d;
    else if (grp.code == 46)
      l.offset.y = d;
    else if (grp.code == 49)
    {
      // Dashes beyond the limit are dropped, but reading goes on so that later families are still
      // found.
      if (l.dashes.size() < kMaxDashes)
        l.dashes.push_back(d);
    }
    else if (grp.code != 79)
      break;
  }
  return lines;
}

void OdDbHatch::setPatternLines(const std::vector<PatternLine>& lines)
{
  if (lines.size() > kMaxFamilies)
    throw OdError(eInvalidInput);
  for (const PatternLine& l : lines)
  {
    if (!ok(l.angle) || !ok(l.basePoint) || !ok(l.offset) || l.dashes.size() > kMaxDashes)
      throw OdError(eInvalidInput);
    for (double d : l.dashes)
      if (!ok(d))
        throw OdError(eInvalidInput);
  }
  editBody(this, [&](HatchBody& b) {
    b.lines = lines;
    // Lines of a solid hatch wouldn't be written. An empty list leaves the solid flag as it is.
    if (!lines.empty())
      b.solid = false;
  });
}

void OdDbHatch::appendLoop(int loopType, const std::vector<Edge>& edges)
{
  // The polyline bit is refused because writeLoop would then write the vertices, which are empty
  // here, in place of the edges.
  if (edges.empty() || edges.size() > kMaxEdges || (loopType & kPolyline))
    throw OdError(eInvalidInput);
  for (const Edge& e : edges)
    checkEdge(e);
  editBody(this, [&](HatchBody& b) {
    // Checked inside the edit, as the number of loops is known after the record has been read.
    if (b.loops.size() >= kMaxLoops)
      throw OdError(eInvalidInput);
    Loop l;
    l.type = loopType;
    l.edges = edges;
    b.loops.push_back(std::move(l));
  });
}

void OdDbHatch::getAssocObjIdsAt(int loopIndex, OdDbObjectIdArray& ids) const
{
  // A bad index throws before ids is cleared, so the caller's array survives. Handles the database
  // doesn't know are skipped, so the result can be shorter than the loop's handle list.
  const std::vector<Loop> l = loops();
  if (loopIndex < 0 || loopIndex >= int(l.size()))
    throw OdError_InvalidIndex();
  ids.clear();
  OdDbDatabase* pDb = database();
  if (!pDb)
    return;
  for (OdUInt64 h : l[loopIndex].sourceHandles)
  {
    const OdDbObjectId id = pDb->getOdDbObjectId(OdDbHandle(h));
    if (!id.isNull())
      ids.append(id);
  }
}

void OdDbHatch::setAssocObjIdsAt(int loopIndex, const OdDbObjectIdArray& ids)
{
  // Replaces the loop's whole handle list. Every id is checked before the list is assigned, and
  // the body reaches the record after that, so one bad id leaves everything unchanged.
  const HatchBody b = editBody(this, [&](HatchBody& b) {
    if (loopIndex < 0 || loopIndex >= int(b.loops.size()))
      throw OdError_InvalidIndex();
    std::vector<OdUInt64> handles;
    for (unsigned i = 0; i < ids.length(); ++i)
    {
      if (ids[i].isNull())
        throw OdError(eNullObjectId);
      // A handle has meaning within its own database, and the record stores nothing else about the
      // object.
      if (database() && ids[i].database() != database())
        throw OdError(eWrongDatabase);
      handles.push_back(OdUInt64(ids[i].handle()));
    }
    b.loops[std::size_t(loopIndex)].sourceHandles = handles;
  });
  // Only an associative hatch listens to its boundary. The objects are opened for write because
  // adding a reactor changes them.
  if (b.associative && database())
    for (unsigned i = 0; i < ids.length(); ++i)
    {
      OdDbObjectPtr p = ids[i].openObject(OdDb::kForWrite);
      if (!p.isNull())
        p->addPersistentReactor(objectId());
    }
}

void OdDbHatch::setAssociative(bool associative)
{
  // The flag is written before the reactors change; the returned body supplies the handles, so the
  // record needn't be read again.
  const HatchBody b = editBody(this, [&](HatchBody& b) {
    b.associative = associative;
  });
  // An associative hatch hears of changes to its boundary: it is a reactor
  // of every object its loops name.
  OdDbDatabase* pDb = database();
  if (!pDb)
    return;
  for (const Loop& l : b.loops)
    for (OdUInt64 h : l.sourceHandles)
    {
      const OdDbObjectId id = pDb->getOdDbObjectId(OdDbHandle(h));
      OdDbObjectPtr p = id.openObject(OdDb::kForWrite);
      // Boundary objects that can't be opened are passed over, and the rest are still handled.
      if (p.isNull())
        continue;
      if (associative)
        p->addPersistentReactor(objectId());
      else
        p->removePersistentReactor(objectId());
    }
}

void OdDbHatch::setNormal(const OdGeVector3d& normal)
{
  if (!ok(normal.x) || !ok(normal.y) || !ok(normal.z) || normal.isZeroLength())
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    // Stored with unit length: (0, 0, 2) becomes (0, 0, 1). Loops and lines keep their plane
    // coordinates, so the hatch turns in space with its plane.
    b.normal = normal.normal();
  });
}

void OdDbHatch::setElevation(double elevation)
{
  if (!ok(elevation))
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    b.elevation = elevation;
  });
}

void OdDbHatch::setHatchStyle(HatchStyle style)
{
  if (style != kNormal && style != kOuter && style != kIgnore)
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    b.style = style;
  });
}

namespace
{
// A user-defined pattern follows its angle, spacing and double flag.
void relayUser(HatchBody& b, const OdGePoint2d& origin)
{
  // Does nothing for predefined and custom patterns, whose families can't be derived from these
  // values, nor for a solid fill, which has no lines.
  if (b.patternType == OdDbHatch::kUserDefined && !b.solid)
    b.lines = userLines(b.angleDeg * kDegree, b.scale, b.isDouble, origin);
}

// The first line's base point serves as the pattern's origin, (0, 0) without lines. It returns a
// copy, so the value survives relayUser replacing the lines it came from.
OdGePoint2d originOf(const HatchBody& b) { return b.lines.empty() ? OdGePoint2d() : b.lines.front().basePoint; }
} // namespace

void odDbLayUserPattern(OdDbHatch* pHatch)
{
  // Rebuilds user-defined lines from the angle, spacing and double flag now in the record, around
  // the origin they had. Other patterns are written back with the same lines.
  HatchBody b = bodyOf(pHatch);
  relayUser(b, originOf(b));
  writeBody(pHatch, b);
}

void OdDbHatch::setPatternAngle(double angle)
{
  if (!ok(angle))
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    // Taken before the lines change, because it is the centre they are turned about.
    const OdGePoint2d origin = originOf(b);
    // Predefined and custom patterns keep their families turned with the
    // angle, as they were laid out.
    const double turn = angle - b.angleDeg * kDegree;
    // The parameter is in radians. This comes after turn was computed from the old value: from 30
    // to 75 degrees the lines turn by 45, not by 75.
    b.angleDeg = angle / kDegree;
    if (b.patternType == kUserDefined)
      relayUser(b, origin);
    else
      for (PatternLine& l : b.lines)
      {
        l.angle += turn;
        const double c = std::cos(turn), s = std::sin(turn);
        // Base points turn about the origin, so the first line's stays put. The offset is a
        // direction and turns about nothing: at 90 degrees, (0, 3) becomes (-3, 0).
        const OdGeVector2d r = l.basePoint - origin;
        l.basePoint = origin + OdGeVector2d(c * r.x - s * r.y, s * r.x + c * r.y);
        l.offset = OdGeVector2d(c * l.offset.x - s * l.offset.y, s * l.offset.x + c * l.offset.y);
      }
  });
}

void OdDbHatch::setPatternScale(double scale)
{
  if (!ok(scale) || !(scale > 0))
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    const OdGePoint2d origin = originOf(b);
    // Lines are held at their present size, so they grow by the ratio of new to old: from 2 to 6
    // is a factor of 3. An old scale that can't be divided by gives 1, which leaves the lines as
    // they are.
    const double f = b.scale > 0 && std::isfinite(b.scale) ? scale / b.scale : 1.0;
    b.scale = scale;
    if (b.patternType == kUserDefined)
      relayUser(b, origin);
    else
      for (PatternLine& l : b.lines)
      {
        // Distances from the origin grow while the origin stays. Offsets and dashes, gaps
        // included, take the same factor, so the pattern keeps its proportions.
        l.basePoint = origin + (l.basePoint - origin) * f;
        l.offset *= f;
        for (double& d : l.dashes)
          d *= f;
      }
  });
}

void OdDbHatch::setPatternDouble(bool isDouble)
{
  editBody(this, [&](HatchBody& b) {
    b.isDouble = isDouble;
    // For patterns that aren't user-defined the flag alone is stored.
    relayUser(b, originOf(b));
  });
}

// User-defined patterns keep their spacing where others keep the scale.
double OdDbHatch::patternSpace() const { return patternScale(); }

void OdDbHatch::setPatternSpace(double space)
{
  if (!ok(space) || !(space > 0))
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    // The spacing shares the scale's field, from which relayUser lays the lines.
    b.scale = space;
    relayUser(b, originOf(b));
  });
}

OdGePoint2d OdDbHatch::originPoint() const
{
  const std::vector<PatternLine> lines = patternLines();
  return lines.empty() ? OdGePoint2d() : lines.front().basePoint;
}

void OdDbHatch::setOriginPoint(const OdGePoint2d& origin)
{
  if (!ok(origin))
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    // One shift for all families keeps their places relative to each other. Without lines there is
    // nowhere to store an origin, and the pattern is unchanged.
    const OdGeVector2d shift = origin - originOf(b);
    for (PatternLine& l : b.lines)
      l.basePoint += shift;
  });
}

OdDbHatch::HatchObjectType OdDbHatch::hatchObjectType() const
{
  return isGradient() ? kGradientObject : kHatchObject;
}

void OdDbHatch::setHatchObjectType(HatchObjectType type)
{
  if (type != kHatchObject && type != kGradientObject)
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    // Going back to a plain hatch clears just this flag: the fill stays solid, and a record that
    // had gradient groups keeps them with 450 at 0.
    b.gradient = type == kGradientObject;
    if (b.gradient)
    {
      // A gradient fills solid.
      b.solid = true;
      b.name = "SOLID";
      b.lines.clear();
      // An active gradient needs a kind; one set earlier is kept.
      if (b.gradName.empty())
        b.gradName = "LINEAR";
    }
  });
}

bool OdDbHatch::gradientOneColorMode() const { return m_groups.getInt(452, 0, kHatch) != 0; }
double OdDbHatch::shadeTintValue() const { return m_groups.getDouble(462, 0.0, kHatch); }

void OdDbHatch::setGradient(GradientPatternType type, const OdString& name)
{
  static const char* const kKinds[] = {"LINEAR",        "CYLINDER",          "INVCYLINDER",
                                       "SPHERICAL",     "INVSPHERICAL",      "HEMISPHERICAL",
                                       "INVHEMISPHERICAL", "CURVED",         "INVCURVED"};
  // Names are matched and stored in upper case, so "linear" is accepted and written as LINEAR.
  OdString upper = name;
  upper.makeUpper();
  const std::string n = odDbDxfUtf8(upper);
  bool known = false;
  for (const char* k : kKinds)
    known = known || n == k;
  if ((type != kPreDefinedGradient && type != kUserDefinedGradient) || !known)
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    b.gradient = true;
    b.solid = true;
    b.name = "SOLID";
    b.lines.clear();
    b.gradName = n;
  });
}

void OdDbHatch::setGradientAngle(double angle)
{
  if (!ok(angle))
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    b.gradAngle = angle;
    // Makes writeBody emit the gradient block even while no gradient is active; without it the new
    // value would be lost. The other gradient setters need it for the same reason.
    b.hasGradientGroups = true;
  });
}

void OdDbHatch::setGradientShift(double shift)
{
  if (!ok(shift) || shift < 0 || shift > 1)
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    b.gradShift = shift;
    b.hasGradientGroups = true;
  });
}

void OdDbHatch::setGradientOneColorMode(bool oneColor)
{
  editBody(this, [&](HatchBody& b) {
    b.oneColor = oneColor;
    b.hasGradientGroups = true;
  });
}

void OdDbHatch::setShadeTintValue(double value)
{
  if (!ok(value) || value < 0 || value > 1)
    throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    b.tint = value;
    b.hasGradientGroups = true;
  });
}

void OdDbHatch::setGradientColors(const std::vector<std::pair<double, OdCmEntityColor>>& colors)
{
  // One or two stops, each at a position from 0 to 1. Only indexed and RGB colours are taken, the
  // two kinds rgbOf can convert.
  if (colors.empty() || colors.size() > 2)
    throw OdError(eInvalidInput);
  for (const auto& c : colors)
    if (!ok(c.first) || c.first < 0 || c.first > 1 || !(c.second.isByACI() || c.second.isByColor()))
      throw OdError(eInvalidInput);
  editBody(this, [&](HatchBody& b) {
    b.colors = colors;
    b.hasGradientGroups = true;
  });
}

// ---------------------------------------------------------------------------
// Transforms

namespace
{
// What a transform does to the hatch's plane: the new normal, elevation and
// the 2D map of plane coordinates.
struct PlaneMap
{
  // Unit normal of the plane after the transform; elevation is measured along it.
  OdGeVector3d normal;
  double elevation = 0.0;
  OdGeMatrix3d toNew; // old plane coordinates (x, y, elevation) to new ones
  // Length the old x axis gets, which is the factor for the whole plane when similar is set.
  double scale = 1.0; // of a similarity
  // True when lengths in the plane all change by one factor and right angles stay right. Circular
  // and elliptical arcs and bulges can be moved only then.
  bool similar = false;
  bool mirrored = false;
  double turn = 0.0; // rotation of the x axis
  // The z to pass is the old elevation: with a tilting transform it influences where the point
  // lands.
  OdGePoint2d map(const OdGePoint2d& p, double z) const
  {
    const OdGePoint3d q = toNew * OdGePoint3d(p.x, p.y, z);
    return OdGePoint2d(q.x, q.y);
  }
  // For directions and distances: a translation has no effect on them.
  OdGeVector2d mapVector(const OdGeVector2d& v) const
  {
    const OdGeVector3d q = toNew * OdGeVector3d(v.x, v.y, 0);
    return OdGeVector2d(q.x, q.y);
  }
};

bool planeMap(const OdGeVector3d& normal, double elevation, const OdGeMatrix3d& xform, PlaneMap& m)
{
  // The new normal is built from the transformed axes instead of transforming the old normal.
  // Mirroring x takes the axes to (-1, 0, 0) and (0, 1, 0), whose cross product is (0, 0, -1).
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  const OdGeVector3d ex = xform * (toWorld * OdGeVector3d::kXAxis);
  const OdGeVector3d ey = xform * (toWorld * OdGeVector3d::kYAxis);
  OdGeVector3d n = ex.crossProduct(ey);
  // Fails for a transform that flattens the plane to a line or point. Written with a negation so
  // that NaN fails too.
  if (!(n.length() > 1e-200) || !std::isfinite(n.length()))
    return false;
  n.normalize();
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(n);
  m.normal = n;
  // Read from right to left: old plane to world, the transform, world to new plane.
  m.toNew = toPlane * xform * toWorld;
  // The hatch's plane maps to one parallel to the new axes, so a single point gives the elevation
  // for all: 2 under a uniform scale of 3 becomes 6.
  m.elevation = (m.toNew * OdGePoint3d(0, 0, elevation)).z;
  const OdGeVector2d x2 = m.mapVector(OdGeVector2d(1, 0)), y2 = m.mapVector(OdGeVector2d(0, 1));
  const double lx = x2.length(), ly = y2.length();
  // Compares the two axes' lengths and the angle between them, relative to their size. Scaling an
  // XY hatch by (2, 2, 5) still counts as similar with factor 2; (2, 1, 1) does not.
  m.similar = std::fabs(lx - ly) <= 1e-9 * std::max(lx, ly) && std::fabs(x2.dotProduct(y2)) <= 1e-9 * lx * ly;
  m.scale = lx;
  // The new plane is oriented by the transformed axes: a mirror shows as a
  // normal turned against the transformed one.
  m.mirrored = (x2.x * y2.y - x2.y * y2.x) < 0;
  // Measured against the new plane's own x axis, so it also covers the difference between the two
  // planes' axes.
  m.turn = std::atan2(x2.y, x2.x);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m.toNew(r, c)))
        return false;
  return true;
}

// Angles of a clockwise arc are kept mirrored.
double actualAngle(double stored, bool ccw) { return ccw ? stored : -stored; }

// Changes the loops in place and may stop halfway, so after false the caller must throw the list
// away.
bool mapLoops(std::vector<OdDbHatch::Loop>& loops, double z, const PlaneMap& m)
{
  for (OdDbHatch::Loop& l : loops)
  {
    for (OdGePoint2d& p : l.vertices)
      p = m.map(p, z);
    for (double& b : l.bulges)
    {
      // A bulge is an arc, which a non-uniform scale would turn into part of an ellipse. Zero
      // bulges are straight and pass. Uniform scaling leaves the values alone, as a bulge is a
      // ratio.
      if (b != 0.0 && !m.similar)
        return false;
      if (m.mirrored)
        b = -b;
    }
    for (OdDbHatch::Edge& e : l.edges)
    {
      switch (e.type)
      {
      case OdDbHatch::kLine:
        e.start = m.map(e.start, z);
        e.end = m.map(e.end, z);
        break;
      case OdDbHatch::kCirArc:
      {
        if (!m.similar)
          return false;
        // Centre and both end points are mapped and the angles read back from them, so no case is
        // needed for how the plane's axes moved.
        const double a = actualAngle(e.startAngle, e.counterClockwise);
        const double b = actualAngle(e.endAngle, e.counterClockwise);
        const OdGePoint2d c = m.map(e.center, z);
        const OdGePoint2d pa = m.map(e.center + OdGeVector2d(std::cos(a), std::sin(a)) * e.radius, z);
        const OdGePoint2d pb = m.map(e.center + OdGeVector2d(std::cos(b), std::sin(b)) * e.radius, z);
        const bool ccw = e.counterClockwise != m.mirrored;
        // atan2 gives the same angle for both ends of a full circle, which would leave an empty
        // arc; the step below restores the full turn.
        double na = std::atan2(pa.y - c.y, pa.x - c.x), nb = std::atan2(pb.y - c.y, pb.x - c.x);
        // A full circle stays full.
        if (std::fabs(b - a) >= 2 * kPi - 1e-12)
          nb = na + (b > a ? 2 * kPi : -2 * kPi) * (m.mirrored ? -1 : 1);
        e.center = c;
        e.radius *= m.scale;
        e.counterClockwise = ccw;
        e.startAngle = ccw ? na : -na;
        e.endAngle = ccw ? nb : -nb;
        break;
      }
      case OdDbHatch::kEllArc:
      {
        if (!m.similar)
          return false;
        const OdGePoint2d c = m.map(e.center, z);
        const OdGeVector2d major = m.mapVector(OdGeVector2d(e.majorAxisEnd.x, e.majorAxisEnd.y));
        e.center = c;
        // Start and end are measured from the major axis, which turns with the ellipse, so without
        // a mirror they stay. The ratio of the axes survives uniform scaling too.
        e.majorAxisEnd = OdGePoint2d(major.x, major.y);
        if (m.mirrored)
        {
          // The minor axis turns the other way: parameters run backwards.
          const double a = -actualAngle(e.startAngle, e.counterClockwise);
          const double b = -actualAngle(e.endAngle, e.counterClockwise);
          e.counterClockwise = !e.counterClockwise;
          e.startAngle = e.counterClockwise ? a : -a;
          e.endAngle = e.counterClockwise ? b : -b;
        }
        break;
      }
      case OdDbHatch::kSpline:
        // Mapping the points is enough, since knots and weights don't change under such a
        // transform. That is also why splines, like lines, accept a non-uniform scale.
        for (OdGePoint2d& p : e.controlPoints)
          p = m.map(p, z);
        for (OdGePoint2d& p : e.fitPoints)
          p = m.map(p, z);
        break;
      }
    }
  }
  return true;
}

void mapPattern(HatchBody& b, const PlaneMap& m, double z)
{
  for (OdDbHatch::PatternLine& l : b.lines)
  {
    // The line's direction is mapped as a unit vector, so its new length is the stretch along this
    // line. If x alone doubles, dashes of horizontal lines double and those of vertical lines
    // stay.
    const OdGeVector2d dir = m.mapVector(OdGeVector2d(std::cos(l.angle), std::sin(l.angle)));
    const double f = dir.length();
    l.basePoint = m.map(l.basePoint, z);
    l.offset = m.mapVector(l.offset);
    l.angle = std::atan2(dir.y, dir.x);
    for (double& d : l.dashes)
      d *= f;
  }
  for (OdGePoint2d& p : b.seeds)
    p = m.map(p, z);
  // One number must stand for the whole pattern, so it takes the stretch of the x axis, while the
  // lines above carry their exact new geometry.
  b.scale *= m.scale;
  // Without a mirror the turn is added: 30 degrees turned by 90 gives 120. The sum isn't brought
  // back into a range.
  b.angleDeg = (m.mirrored ? m.turn - b.angleDeg * kDegree : b.angleDeg * kDegree + m.turn) / kDegree;
  b.gradAngle = m.mirrored ? m.turn - b.gradAngle : b.gradAngle + m.turn;
}

// A hatch body moved by a transform that keeps its plane a plane; a
// non-uniform scale would bend its arcs into curves it cannot hold.
OdResult transformBody(HatchBody& b, const OdGeMatrix3d& xform)
{
  PlaneMap m;
  if (!planeMap(b.normal, b.elevation, xform, m))
    return eInvalidInput;
  // Loops and pattern lie at the old elevation, so it is needed until both are mapped; the body
  // gets the new plane last. Loops go first because they may refuse the transform. The body may
  // then be partly changed and must not be written.
  const double z = b.elevation;
  if (!mapLoops(b.loops, z, m))
    return eCannotScaleNonUniformly;
  mapPattern(b, m, z);
  b.normal = m.normal;
  b.elevation = m.elevation;
  return eOk;
}
} // namespace

OdResult OdDbHatch::transformBy(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  HatchBody b = bodyOf(this);
  // Works on a copy of the record's data, which is dropped unless the result is eOk.
  const OdResult r = transformBody(b, xform);
  if (r == eOk)
    writeBody(this, b);
  return r;
}

// ---------------------------------------------------------------------------
// Loops from boundary entities

namespace
{
// Drops the height above the plane, so boundary entities are projected along the hatch's normal:
// for an XY hatch, (4, 5, 9) becomes (4, 5).
struct PlaneOf
{
  OdGeMatrix3d toPlane;
  OdGePoint2d at(const OdGePoint3d& p) const
  {
    const OdGePoint3d q = toPlane * p;
    return OdGePoint2d(q.x, q.y);
  }
};

OdDbHatch::Edge lineEdge(const OdGePoint2d& a, const OdGePoint2d& b)
{
  OdDbHatch::Edge e;
  e.type = OdDbHatch::kLine;
  e.start = a;
  e.end = b;
  return e;
}

// A circular arc of the plane from its centre, radius and the actual
// angles it runs between, counter-clockwise or not.
OdDbHatch::Edge arcEdge(const OdGePoint2d& c, double r, double a, double b, bool ccw)
{
  // Takes actual angles and stores the form readers expect: clockwise from 90 to 0 is kept as -90
  // to 0. actualAngle undoes this.
  OdDbHatch::Edge e;
  e.type = OdDbHatch::kCirArc;
  e.center = c;
  e.radius = r;
  e.counterClockwise = ccw;
  e.startAngle = ccw ? a : -a;
  e.endAngle = ccw ? b : -b;
  return e;
}

// The edges one boundary entity gives in the plane.
void edgesOf(const OdDbEntity* pEnt, const PlaneOf& plane, const OdGeVector3d& normal, int depth,
             std::vector<OdDbHatch::Edge>& out)
{
  // Appends to out and doesn't clear it, so the entities of one loop follow each other in the
  // order given.
  if (const OdDbLine* p = OdDbLine::cast(pEnt).get())
  {
    out.push_back(lineEdge(plane.at(p->startPoint()), plane.at(p->endPoint())));
    return;
  }
  // The angles are in the entity's own plane, whose x axis can differ from the hatch's. Points on
  // the arc are therefore projected and their angles measured anew.
  auto circular = [&](const OdGePoint3d& center, const OdGeVector3d& n, double r, double a0, double a1) {
    // The arc's own x axis, seen in the hatch's plane.
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(n);
    const OdGePoint2d c = plane.at(center);
    const OdGePoint2d ps = plane.at(center + toWorld * OdGeVector3d(std::cos(a0), std::sin(a0), 0) * r);
    const OdGePoint2d pe = plane.at(center + toWorld * OdGeVector3d(std::cos(a1), std::sin(a1), 0) * r);
    // An entity whose normal points away from the hatch's is seen from behind, where its
    // counter-clockwise arc runs clockwise.
    const bool ccw = n.dotProduct(normal) >= 0;
    double s = std::atan2(ps.y - c.y, ps.x - c.x), e = std::atan2(pe.y - c.y, pe.x - c.x);
    double sweep = a1 - a0;
    // Both ends of a full circle fall on one point and give equal angles, so the end is put a
    // whole turn away in the arc's direction.
    if (std::fabs(sweep) >= 2 * kPi - 1e-12)
      e = s + 2 * kPi * (ccw ? 1 : -1);
    out.push_back(arcEdge(c, std::fabs(r), s, e, ccw));
  };
  if (const OdDbCircle* p = OdDbCircle::cast(pEnt).get())
  {
    circular(p->center(), p->normal(), p->radius(), 0.0, 2 * kPi);
    return;
  }
  if (const OdDbArc* p = OdDbArc::cast(pEnt).get())
  {
    double a1 = p->endAngle();
    // Makes the arc run forward: from 270 to 90 degrees becomes 270 to 450. Equal angles become a
    // full turn.
    while (a1 <= p->startAngle())
      a1 += 2 * kPi;
    circular(p->center(), p->normal(), p->radius(), p->startAngle(), a1);
    return;
  }
  if (const OdDbEllipse* p = OdDbEllipse::cast(pEnt).get())
  {
    OdDbHatch::Edge e;
    e.type = OdDbHatch::kEllArc;
    const OdGePoint2d c = plane.at(p->center());
    const OdGePoint2d m = plane.at(p->center() + p->majorAxis());
    e.center = c;
    // Made relative to the centre, the form writeEdge and checkEdge work with.
    e.majorAxisEnd = OdGePoint2d(m.x - c.x, m.y - c.y);
    e.minorRatio = p->radiusRatio();
    e.counterClockwise = p->normal().dotProduct(normal) >= 0;
    double a = p->startAngle(), b = p->endAngle();
    if (!e.counterClockwise)
    {
      // Seen from the other side the parameters run backwards.
      a = -a;
      b = -b;
    }
    // For a clockwise ellipse this is the second negation, so the entity's own parameters are
    // stored either way and just the direction flag differs.
    e.startAngle = e.counterClockwise ? a : -a;
    e.endAngle = e.counterClockwise ? b : -b;
    out.push_back(e);
    return;
  }
  if (const OdDbPolyline* p = OdDbPolyline::cast(pEnt).get())
  {
    const unsigned n = p->numVerts();
    // A closed polyline has a segment from the last vertex to the first. The test for 0 keeps the
    // unsigned n - 1 from wrapping round.
    const unsigned segs = p->isClosed() ? n : (n > 0 ? n - 1 : 0);
    const bool flipped = p->normal().dotProduct(normal) < 0;
    for (unsigned i = 0; i < segs; ++i)
    {
      OdGePoint3d a3, b3;
      p->getPointAt(i, a3);
      p->getPointAt((i + 1) % n, b3);
      const OdGePoint2d a = plane.at(a3), b = plane.at(b3);
      // Seen from behind, an arc that bulged to the right of its segment bulges to the left, so
      // the sign changes.
      const double bulge = p->getBulgeAt(i) * (flipped ? -1 : 1);
      // Segments of no length are dropped, bulged ones too: the arc formulas divide by the chord's
      // length.
      if (bulge == 0.0 || a.isEqualTo(b))
      {
        if (!a.isEqualTo(b))
          out.push_back(lineEdge(a, b));
        continue;
      }
      // The arc of the bulge: its sweep is four times the bulge's angle.
      const double sweep = 4 * std::atan(bulge);
      const OdGeVector2d chord = b - a;
      const double d = chord.length();
      // From (0, 0) to (2, 0) with bulge 0.4142 the sweep is 90 degrees, r is 1.414 and h is 1, so
      // the centre is (1, 1) and the arc runs from -135 to -45 degrees. With bulge 1, a half
      // circle, r is 1 and the centre is the chord's middle.
      const double r = d / (2 * std::sin(std::fabs(sweep) / 2));
      const OdGeVector2d mid = chord / 2;
      const OdGeVector2d perp = OdGeVector2d(-chord.y, chord.x) / d;
      // Distance of the centre from the chord, positive to its left. Beyond half a turn the cosine
      // is negative and puts the centre on the other side.
      const double h = r * std::cos(std::fabs(sweep) / 2) * (sweep > 0 ? 1 : -1);
      const OdGePoint2d c = a + mid + perp * h;
      const double s = std::atan2(a.y - c.y, a.x - c.x);
      out.push_back(arcEdge(c, r, s, s + sweep, sweep > 0));
    }
    return;
  }
  if (const OdDbSpline* p = OdDbSpline::cast(pEnt).get())
  {
    int degree = 0;
    bool rational = false, closed = false, periodic = false;
    OdGePoint3dArray cps;
    OdGeDoubleArray knots, weights;
    double ct = 0, kt = 0;
    // The data is copied without checks here; appendLoop runs checkEdge on it, which also compares
    // the counts.
    p->getNurbsData(degree, rational, closed, periodic, cps, knots, weights, ct, kt);
    OdDbHatch::Edge e;
    e.type = OdDbHatch::kSpline;
    e.degree = degree;
    e.rational = rational;
    e.periodic = periodic;
    for (unsigned i = 0; i < knots.length(); ++i)
      e.knots.push_back(knots[i]);
    for (unsigned i = 0; i < cps.length(); ++i)
      e.controlPoints.push_back(plane.at(cps[i]));
    if (rational)
      for (unsigned i = 0; i < weights.length(); ++i)
        e.weights.push_back(weights[i]);
    out.push_back(e);
    return;
  }
  // Anything else that breaks into such curves (old-style polylines).
  OdRxObjectPtrArray parts;
  // The entity and its parts may be exploded, but not the parts of parts, which bounds the
  // recursion. Parts that aren't entities are skipped.
  if (depth < 2 && pEnt->explode(parts) == eOk)
  {
    for (unsigned i = 0; i < parts.length(); ++i)
      if (const OdDbEntity* part = OdDbEntity::cast(parts[i].get()).get())
        edgesOf(part, plane, normal, depth + 1, out);
    return;
  }
  // Reached by entities that can't be broken down into supported curves; it ends the whole
  // appendLoop call.
  throw OdError(eInvalidInput);
}
} // namespace

void OdDbHatch::appendLoop(int loopType, const OdDbObjectIdArray& boundaryIds)
{
  if (boundaryIds.isEmpty())
    throw OdError(eInvalidInput);
  const HatchBody b = editBody(this, [&](HatchBody& b) {
    if (b.loops.size() >= kMaxLoops)
      throw OdError(eInvalidInput);
    PlaneOf plane;
    plane.toPlane = OdGeMatrix3d::worldToPlane(b.normal);
    Loop loop;
    // writeLoop picks vertices or edges by this bit, so it stays off unless the polyline branch
    // below fills the vertices.
    loop.type = loopType & ~kPolyline;
    // A loop of one lightweight polyline keeps its vertices and bulges.
    bool single = boundaryIds.length() == 1;
    for (unsigned i = 0; i < boundaryIds.length(); ++i)
    {
      const OdDbObjectId& id = boundaryIds[i];
      if (database() && id.database() != database())
        throw OdError(eWrongDatabase);
      OdDbObjectPtr pObj = id.openObject();
      const OdDbEntity* pEnt = OdDbEntity::cast(pObj.get()).get();
      if (!pEnt)
        throw OdError(eInvalidInput);
      const OdDbPolyline* pl = OdDbPolyline::cast(pEnt).get();
      // The bulges are copied unchanged, which is right when both normals face the same side.
      // Other polylines go through edgesOf, which turns the signs.
      if (single && pl && pl->numVerts() >= 2 && pl->normal().dotProduct(b.normal) > 0)
      {
        loop.type = loopType | kPolyline;
        for (unsigned k = 0; k < pl->numVerts(); ++k)
        {
          OdGePoint3d p;
          pl->getPointAt(k, p);
          loop.vertices.push_back(plane.at(p));
          loop.bulges.push_back(pl->getBulgeAt(k));
        }
      }
      else
        edgesOf(pEnt, plane, b.normal, 0, loop.edges);
      // Tested after each entity, so a long id list stops early.
      if (loop.edges.size() > kMaxEdges)
        throw OdError(eInvalidInput);
      loop.sourceHandles.push_back(OdUInt64(id.handle()));
    }
    // Possible when, for example, all of a polyline's points coincide and its segments were
    // dropped.
    if (loop.vertices.empty() && loop.edges.empty())
      throw OdError(eInvalidInput);
    // Geometry taken from entities must pass the same checks as edges given by a caller, before
    // the loop enters the body.
    for (const Edge& e : loop.edges)
      checkEdge(e);
    for (const OdGePoint2d& p : loop.vertices)
      if (!ok(p))
        throw OdError(eInvalidInput);
    b.loops.push_back(loop);
  });
  // Comes after the write, so a refused loop leaves no reactors behind.
  if (b.associative && database())
    for (unsigned i = 0; i < boundaryIds.length(); ++i)
    {
      OdDbObjectPtr p = boundaryIds[i].openObject(OdDb::kForWrite);
      if (!p.isNull())
        p->addPersistentReactor(objectId());
    }
}

// ---------------------------------------------------------------------------
// OdDbMPolygon: a hatch record of its own kind

namespace
{
// The loops, pattern lines and colours through a hatch of the same groups
// under the hatch's marker.
OdDbHatchPtr asHatch(const OdDbMPolygon* p)
{
  // A temporary object that lets OdDbHatch's readers parse a multi-polygon's loops, lines and
  // colours. It isn't added to a database here.
  OdDbHatchPtr h = OdDbHatch::createObject();
  const OdDbDxfGroups& g = p->dxfGroups();
  const OdDbDxfGroups::Section s = g.section(kMPolygon);
  OdDbDxfGroups& out = h->dxfGroupsForWrite();
  out.append(100, std::string_view(kHatch));
  // A polygon without its section gives a hatch with just the marker, and so no loops and no
  // lines.
  if (!s.found())
    return h;
  for (std::size_t pos = s.begin; pos < s.end; pos = g.next(pos))
  {
    const int code = g.codeAt(pos);
    // The version (70) goes; the solid flag (71) is the hatch's 70.
    if (code == 70 && pos == s.begin)
      continue;
    if (code == 71)
    {
      out.append(70, g.at(pos).value);
      continue;
    }
    out.appendCopy(g, pos);
    // A polyline loop's closed and bulge flags come the other way round.
    OdInt64 type = 0;
    // Edge loops lack the polyline bit, so their own 72 and 73 groups are copied in place.
    if (code == 92 && OdDbDxfGroups::parseInt(g.at(pos).value, type) && (type & OdDbHatch::kPolyline))
    {
      const std::size_t a = g.next(pos);
      const std::size_t b = a < s.end ? g.next(a) : s.end;
      // Swaps when the flags really stand as 73 then 72; a loop already in hatch order is left
      // alone.
      if (b < s.end && g.codeAt(a) == 73 && g.codeAt(b) == 72)
      {
        out.appendCopy(g, b);
        out.appendCopy(g, a);
        // Moves past both flags, which would otherwise be copied a second time.
        pos = b;
      }
    }
  }
  return h;
}

HatchBody mpolygonBody(const OdDbMPolygon* p)
{
  // The lists are read through the hatch, but the plain values still come from the polygon's own
  // groups, where codes such as 70 and 71 differ.
  const OdDbHatchPtr h = asHatch(p);
  // Polyline loops read the same whichever order their two flags take.
  return readBody(p, h->loops(), h->patternLines(), h->gradientColors(), true);
}
} // namespace

// This and most getters here parse the whole record on each call, so a loop over indices should
// fetch the count once.
int OdDbMPolygon::numMPolygonLoops() const { return int(mpolygonBody(this).loops.size()); }

void OdDbMPolygon::getMPolygonLoopAt(int index, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const
{
  const HatchBody b = mpolygonBody(this);
  // Throws before the caller's arrays are cleared. A loop made of edges gives two empty arrays.
  if (index < 0 || index >= int(b.loops.size()))
    throw OdError_InvalidIndex();
  vertices.clear();
  bulges.clear();
  for (const OdGePoint2d& p : b.loops[index].vertices)
    vertices.append(p);
  for (double v : b.loops[index].bulges)
    bulges.append(v);
}

OdResult OdDbMPolygon::appendMPolygonLoop(const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges)
{
  // Bad input is reported by a return value here, where the setters throw. Bulges may be left out
  // altogether, but a partial list is refused.
  if (vertices.length() < 3 || vertices.length() > kMaxEdges ||
      (bulges.length() != 0 && bulges.length() != vertices.length()))
    return eInvalidInput;
  for (unsigned i = 0; i < vertices.length(); ++i)
    if (!ok(vertices[i]) || (bulges.length() && !ok(bulges[i])))
      return eInvalidInput;
  assertWriteEnabled();
  HatchBody b = mpolygonBody(this);
  if (b.loops.size() >= kMaxLoops)
    return eInvalidInput;
  OdDbHatch::Loop l;
  // The first loop is marked as the outer boundary; later ones get the default type.
  l.type = OdDbHatch::kPolyline | (b.loops.empty() ? OdDbHatch::kExternal : OdDbHatch::kDefault);
  for (unsigned i = 0; i < vertices.length(); ++i)
  {
    l.vertices.push_back(vertices[i]);
    // Missing bulges become zeros, so both lists have equal length.
    l.bulges.push_back(bulges.length() ? bulges[i] : 0.0);
  }
  b.loops.push_back(l);
  writeBody(this, b);
  return eOk;
}

OdGeVector3d OdDbMPolygon::normal() const { return normalOf(m_groups, kMPolygon); }

void OdDbMPolygon::setNormal(const OdGeVector3d& normal)
{
  if (!ok(normal.x) || !ok(normal.y) || !ok(normal.z) || normal.isZeroLength())
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  HatchBody b = mpolygonBody(this);
  b.normal = normal.normal();
  writeBody(this, b);
}

double OdDbMPolygon::elevation() const { return m_groups.getPoint(10, OdGePoint3d(), kMPolygon).z; }

void OdDbMPolygon::setElevation(double elevation)
{
  if (!ok(elevation))
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  HatchBody b = mpolygonBody(this);
  b.elevation = elevation;
  writeBody(this, b);
}

OdString OdDbMPolygon::patternName() const { return odDbDxfDecodeText(m_groups.getText(2, kMPolygon)); }

OdDbHatch::HatchPatternType OdDbMPolygon::patternType() const
{
  // Goes through the body because the type has to be looked for behind the loops.
  return OdDbHatch::HatchPatternType(mpolygonBody(this).patternType);
}

void OdDbMPolygon::setPattern(OdDbHatch::HatchPatternType type, const OdString& name)
{
  if (type != OdDbHatch::kUserDefined && type != OdDbHatch::kPreDefined && type != OdDbHatch::kCustomDefined)
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  HatchBody b = mpolygonBody(this);
  // The upper-case copy serves the comparison alone: "Solid" gives a solid fill and is stored as
  // it was typed.
  OdString upper = name;
  upper.makeUpper();
  b.name = odDbDxfUtf8(name);
  b.solid = upper == L"SOLID";
  b.patternType = type;
  // A solid fill drops its lines. User-defined lines are laid from (0, 0), not from the earlier
  // lines' origin.
  if (b.solid)
    b.lines.clear();
  else if (type == OdDbHatch::kUserDefined)
    b.lines = userLines(b.angleDeg * kDegree, b.scale, b.isDouble, OdGePoint2d());
  writeBody(this, b);
}

bool OdDbMPolygon::isSolidFill() const { return m_groups.getInt(71, 0, kMPolygon) == 1; }
double OdDbMPolygon::patternAngle() const { return mpolygonBody(this).angleDeg * kDegree; }

void OdDbMPolygon::setPatternAngle(double angle)
{
  if (!ok(angle))
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  HatchBody b = mpolygonBody(this);
  b.angleDeg = angle / kDegree;
  // The origin is read from the old lines before relayUser replaces them, so a user-defined
  // pattern turns in place.
  relayUser(b, originOf(b));
  writeBody(this, b);
}

double OdDbMPolygon::patternScale() const { return mpolygonBody(this).scale; }

void OdDbMPolygon::setPatternScale(double scale)
{
  if (!ok(scale) || !(scale > 0))
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  HatchBody b = mpolygonBody(this);
  b.scale = scale;
  relayUser(b, originOf(b));
  writeBody(this, b);
}

OdDbHatchPtr OdDbMPolygon::hatch() const
{
  // Written as a hatch record from the polygon's body, so that the hatch's
  // own readers (and drawing) see the same loops and pattern.
  HatchBody b = mpolygonBody(this);
  // Makes writeBody use the hatch's marker and groups, with the style and the loops' source lists
  // a multi-polygon lacks.
  b.mpolygon = false;
  OdDbHatchPtr h = OdDbHatch::createObject();
  writeBody(h.get(), b);
  // The result is a separate object: later changes to it don't reach the polygon, nor the other
  // way round.
  h->setPropertiesFrom(this);
  return h;
}

OdResult OdDbMPolygon::getGeomExtents(OdGeExtents3d& extents) const { return hatch()->getGeomExtents(extents); }

OdResult OdDbMPolygon::transformBy(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  HatchBody b = mpolygonBody(this);
  // As for a hatch, a refused transform leaves the record untouched, because the changed body is a
  // copy.
  const OdResult r = transformBody(b, xform);
  if (r == eOk)
    writeBody(this, b);
  return r;
}
