#include "OdShxShapeReader.h"

#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGeCircArc2d.h"
#include "OdGeExtents2d.h"
#include "OdShxFont.h"

namespace
{
const double kTol = 1e-10;
// Angle between the points of an elliptical arc: 64 to the whole ellipse.
const double kEllipseStep = OdPI / 32.0;

// Direction factors of a vector byte's low nibble: the 16 directions of the
// SHX compass, 22.5 degrees apart but stretched to the unit square.
const double kDirX[16] = {1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5, 0, 0.5, 1, 1};
const double kDirY[16] = {0, 0.5, 1, 1, 1, 1, 1, 0.5, 0, -0.5, -1, -1, -1, -1, -1, -0.5};

// Thrown when a character has read its whole byte budget; the outermost
// shape turns it into a failed character.
struct BudgetExhausted
{
};
} // namespace

OdShxShapeReader::OdShxShapeReader(const OdUInt8* data, std::size_t size, bool boxIncludesPenUp_)
  : boxIncludesPenUp(boxIncludesPenUp_), m_in(data, size)
{
  params.trackingFactor = 0.0;
  params.flags = 0;
  params.quality = 50;
  params.reserved = 0;
  positionStack = &m_ownStack;
  m_run.reserve(10);
}

void OdShxShapeReader::setBoxEmpty()
{
  boxMin.set(1e50, 1e50);
  boxMax.set(-1e50, -1e50);
}

OdUInt8 OdShxShapeReader::readByte()
{
  // Shape data ends where a definition must not: reading on is a damaged
  // font, reported as an index error like any other bad offset.
  if (m_in.atEnd())
    throw OdError_InvalidIndex();
  if (--*m_budget < 0)
    throw BudgetExhausted();
  return m_in.readU8();
}

void OdShxShapeReader::addToBox(const OdGePoint2d& p)
{
  if (p.x < boxMin.x) boxMin.x = p.x;
  if (p.y < boxMin.y) boxMin.y = p.y;
  if (p.x > boxMax.x) boxMax.x = p.x;
  if (p.y > boxMax.y) boxMax.y = p.y;
}

void OdShxShapeReader::moveTo(const OdGePoint2d& p)
{
  if (boxOn && penCounts())
    addToBox(p);
  if (collect)
  {
    flush();
    m_run.push_back(OdGePoint3d(p.x, p.y, 0.0));
  }
  current = p;
}

void OdShxShapeReader::lineTo(const OdGePoint2d& p)
{
  if (boxOn && penCounts())
    addToBox(p);
  if (collect && penCounts())
    m_run.push_back(OdGePoint3d(p.x, p.y, 0.0));
}

void OdShxShapeReader::flush()
{
  if (m_run.size() >= 2)
  {
    drawn = true;
    if (outputOn && output)
    {
      OdPolyPolygon3d& o = output->outline;
      // A run that starts where the last contour ended continues it: strokes
      // drawn one vector at a time become one polyline.
      if (!o.vertices.empty() && !o.counts.empty() && o.vertices.back().isEqualTo(m_run.front()))
      {
        o.vertices.insert(o.vertices.end(), m_run.begin() + 1, m_run.end());
        o.counts.back() += OdInt32(m_run.size() - 1);
      }
      else
      {
        o.vertices.insert(o.vertices.end(), m_run.begin(), m_run.end());
        o.counts.push_back(OdInt32(m_run.size()));
      }
    }
  }
  m_run.clear();
}

void OdShxShapeReader::arc(const OdGePoint2d& center, double a, double b, double radius)
{
  if (boxOn)
  {
    if (!penCounts())
      return;
    try
    {
      // A negative radius (a mirrored scale) draws the points opposite the
      // angles: the same arc turned half a circle about its centre.
      const double turn = radius < 0.0 ? OdPI : 0.0;
      const OdGeExtents2d box = OdGeCircArc2d(center, std::fabs(radius), a + turn, b + turn).getGeomExtents();
      addToBox(box.minPoint());
      addToBox(box.maxPoint());
    }
    catch (const OdError&)
    {
      addToBox(center);   // an arc the geometry library refuses has no extent to speak of
    }
    drawn = true;
  }
  if (collect && penCounts())
  {
    flush();
    if (outputOn && output)
    {
      if (std::fabs(b - a - 2.0 * OdPI) <= kTol)
      {
        OdShxCircle c;
        c.center = center;
        c.radius = std::fabs(radius);   // a mirrored (negative) scale still draws a circle
        output->circles.push_back(c);
      }
      else
      {
        OdShxArc s;
        s.start.set(center.x + radius * std::cos(a), center.y + radius * std::sin(a));
        s.end.set(center.x + radius * std::cos(b), center.y + radius * std::sin(b));
        s.middle = s.start;
        s.middle.rotateBy((b - a) / 2.0, center);
        output->arcs.push_back(s);
      }
    }
    drawn = true;
  }
}

void OdShxShapeReader::octantArc(int s0, int e0, int radius, OdInt8 octant)
{
  const OdUInt8 c = OdUInt8(octant);
  const bool ccw = (c & 0x80) == 0;
  const int o = (c >> 4) & 7;
  int n = c & 15;
  if (n == 0)
    n = 8;
  if (e0 != 0)
    n -= 1;
  double a, b;
  if (ccw)
  {
    a = (o + s0 / 256.0) * OdQuarterPI;
    int k = o + n;
    if (k > 7)
      k -= 8;
    b = (k + e0 / 256.0) * OdQuarterPI;
  }
  else
  {
    a = (o - s0 / 256.0) * OdQuarterPI;
    int k = o - n;
    if (k < 0)
      k += 8;
    b = (k - e0 / 256.0) * OdQuarterPI;
  }
  const double rx = radius * xScale, ry = radius * yScale;
  const OdGePoint2d center(current.x - rx * std::cos(a), current.y - ry * std::sin(a));
  const bool pen = penDown;
  penDown = true;
  if (ccw)
  {
    if (b <= a)
      b += 2.0 * OdPI;
  }
  else if (b >= a)
    a += 2.0 * OdPI;
  // The pen runs from angle a to angle b on the curve centre + (rx cos t,
  // ry sin t). Only equal radii make it a circle; equal radii of opposite
  // sign (one axis mirrored) make it the circle run the other way round.
  const double lo = std::min(a, b), hi = std::max(a, b);
  if (rx == ry)
    arc(center, lo, hi, rx);
  else if (rx == -ry)
    arc(center, -hi, -lo, rx);
  else
    ellipseArc(center, rx, ry, a, b);
  penDown = pen;
  moveTo(OdGePoint2d(center.x + rx * std::cos(b), center.y + ry * std::sin(b)));
}

void OdShxShapeReader::ellipseArc(const OdGePoint2d& center, double rx, double ry, double from, double to)
{
  // Unequal x and y scales stretch the arc into an elliptical one. A glyph
  // holds circular arcs only, and a circular arc of either radius would end
  // where the pen does not, so the arc is drawn as a run of points that
  // starts at the pen and ends where the pen goes next.
  const auto at = [&](double t) { return OdGePoint2d(center.x + rx * std::cos(t), center.y + ry * std::sin(t)); };
  const OdGePoint2d end = at(to);
  if (boxOn)
  {
    if (!penCounts())
      return;
    addToBox(current);
    addToBox(end);
    // The ellipse's extremes lie at the quarter angles the sweep passes.
    const double lo = std::min(from, to), hi = std::max(from, to);
    for (double k = std::ceil(lo / OdHalfPI); k * OdHalfPI <= hi; k += 1.0)
      addToBox(at(k * OdHalfPI));
    drawn = true;
  }
  if (collect && penCounts())
  {
    flush();
    const double sweep = to - from;
    const int steps = std::max(2, int(std::ceil(std::fabs(sweep) / kEllipseStep)));
    m_run.push_back(OdGePoint3d(current.x, current.y, 0.0));
    for (int i = 1; i < steps; ++i)
    {
      const OdGePoint2d p = at(from + sweep * i / steps);
      m_run.push_back(OdGePoint3d(p.x, p.y, 0.0));
    }
    m_run.push_back(OdGePoint3d(end.x, end.y, 0.0));
    flush();
    drawn = true;
  }
}

namespace
{
// Angle of p about c in the range the bulge rule compares: right of the
// centre (pi/2, 5pi/2) shifted by 2pi, left of it by pi, straight above or
// below fixed at 5pi/2 and 3pi/2.
double bulgeAngle(const OdGePoint2d& p, const OdGePoint2d& c)
{
  const double dx = p.x - c.x, dy = p.y - c.y;
  if (std::fabs(dx) > kTol)
    return std::atan(dy / dx) + (dx > 0 ? 2.0 * OdPI : OdPI);
  return c.y > p.y ? 1.5 * OdPI : 2.5 * OdPI;
}

// The perpendicular bisector of ab as a point and a slope, or vertical.
struct Bisector
{
  bool vertical;
  double x0, y0, slope;
};

Bisector bisectorOf(const OdGePoint2d& a, const OdGePoint2d& b)
{
  Bisector r;
  r.x0 = (a.x + b.x) / 2.0;
  r.y0 = (a.y + b.y) / 2.0;
  const double dy = b.y - a.y;
  r.vertical = std::fabs(dy) < 1e-13;
  r.slope = r.vertical ? 0.0 : -(b.x - a.x) / dy;
  return r;
}

bool intersect(const Bisector& p, const Bisector& q, OdGePoint2d& out)
{
  if (p.vertical && q.vertical)
    return false;
  if (p.vertical)
  {
    out.set(p.x0, q.y0 + q.slope * (p.x0 - q.x0));
    return true;
  }
  if (q.vertical)
  {
    out.set(q.x0, p.y0 + p.slope * (q.x0 - p.x0));
    return true;
  }
  const double ds = p.slope - q.slope;
  if (std::fabs(ds) < 1e-300)
    return false;
  const double x = (q.y0 - p.y0 + p.slope * p.x0 - q.slope * q.x0) / ds;
  out.set(x, p.y0 + p.slope * (x - p.x0));
  return true;
}
} // namespace

void OdShxShapeReader::bulgeArc(double dx, double dy, OdInt8 bulge)
{
  if (bulge == 0)
  {
    moveTo(current);
    current += OdGeVector2d(dx, dy);
    lineTo(current);
    return;
  }
  const OdGePoint2d p0 = current;
  const OdGePoint2d p1(p0.x + dx, p0.y + dy);
  const double chord = std::sqrt(dx * dx + dy * dy);
  const double h = bulge / 254.0 * chord;
  double r;
  if (p0.x == p1.x)
    r = p1.y > p0.y ? OdHalfPI : -OdHalfPI;
  else
    r = std::atan(dy / dx) + (p0.x > p1.x ? OdPI : 0.0);
  const OdGePoint2d m((p0.x + p1.x) / 2.0 + h * std::cos(r - OdHalfPI), (p0.y + p1.y) / 2.0 + h * std::sin(r - OdHalfPI));
  OdGePoint2d c;
  if (intersect(bisectorOf(p0, p1), bisectorOf(p1, m), c))
  {
    double a = bulgeAngle(p0, c), b = bulgeAngle(p1, c);
    if (bulge < 0)
      std::swap(a, b);
    if (a > b)
      b += 2.0 * OdPI;
    const bool pen = penDown;
    penDown = true;
    arc(c, a, b, p0.distanceTo(c));
    penDown = pen;
  }
  moveTo(p1);
}

void OdShxShapeReader::pop(std::size_t lastStackSize)
{
  std::vector<OdGePoint2d>& stack = *positionStack;
  if (stack.empty())
    return;
  const OdGePoint2d top = stack.back();
  if (stack.size() == lastStackSize)
    current = top;
  else
    // An entry from an earlier character holds the way back to where that
    // character pushed it, seen from the start of this one.
    current = current.isEqualTo(OdGePoint2d::kOrigin) ? OdGePoint2d(-top.x, -top.y) : top;
  stack.pop_back();
}

int OdShxShapeReader::drawShape(const OdShxFont& font, OdUInt16 code, OdGePoint2d& endPoint, bool skipVertical)
{
  if (depth != 0)
    return runShape(font, code, endPoint, skipVertical);
  try
  {
    return runShape(font, code, endPoint, skipVertical);
  }
  catch (const BudgetExhausted&)
  {
    m_run.clear();
    depth = 0;
    endPoint = current;
    return kShxShapeFailed;
  }
}

int OdShxShapeReader::runShape(const OdShxFont& font, OdUInt16 code, OdGePoint2d& endPoint, bool skipVertical)
{
  const OdShxIndexEntry* entry = font.findEntry(code);
  if (!entry)
    return kShxShapeFailed;
  if (depth > kMaxDepth)
    return kShxShapeFailed;
  ++depth;
  penDown = true;
  if (entry->offset > m_in.size())
    throw OdError_InvalidIndex();
  m_in.seek(entry->offset);
  while (readByte() != 0)
  {
  }

  std::size_t lastStackSize = 0;
  int penDownAge = 0;
  int result = 0;
  for (;;)
  {
    const OdUInt8 cmd = readByte();
    if (cmd == 0)
      break;
    switch (cmd)
    {
    case 1:
      penDown = true;
      penDownAge = 2;
      break;
    case 2:
      penDown = false;
      if (penDownAge == 1 && boxOn)
      {
        addToBox(current);
        drawn = true;
      }
      break;
    case 3:
    {
      const OdUInt8 n = readByte();
      // A divisor of 0 would turn every later coordinate into infinity.
      if (n != 0)
      {
        xScale /= n;
        yScale /= n;
      }
      break;
    }
    case 4:
    {
      const OdUInt8 n = readByte();
      if (std::fabs(xScale) * n < 1e9 && std::fabs(yScale) * n < 1e9)
      {
        xScale *= n;
        yScale *= n;
      }
      break;
    }
    case 5:
      usedStack = true;
      if (positionStack->size() < kMaxStack)
      {
        positionStack->push_back(current);
        lastStackSize = positionStack->size();
      }
      break;
    case 6:
      usedStack = true;
      if (!positionStack->empty())
      {
        pop(lastStackSize);
        lastStackSize = positionStack->size();
      }
      break;
    case 7:
      result = subshape(font);
      break;
    case 8:
    {
      const double dx = readSigned(), dy = readSigned();
      moveTo(current);
      current += OdGeVector2d(dx * xScale, dy * yScale);
      lineTo(current);
      break;
    }
    case 9:
    {
      moveTo(current);
      for (;;)
      {
        const OdInt8 dx = readSigned(), dy = readSigned();
        if (dx == 0 && dy == 0)
          break;
        current += OdGeVector2d(dx * xScale, dy * yScale);
        lineTo(current);
      }
      break;
    }
    case 10:
    {
      const int radius = readByte();
      const OdInt8 octant = readSigned();
      octantArc(0, 0, radius, octant);
      break;
    }
    case 11:
    {
      const int s0 = readByte(), e0 = readByte();
      const int hi = readByte(), lo = readByte();
      const OdInt8 octant = readSigned();
      octantArc(s0, e0, hi * 256 + lo, octant);
      break;
    }
    case 12:
    {
      const OdInt8 dx = readSigned(), dy = readSigned();
      const OdInt8 bulge = readSigned();
      // A displacement that scales to nothing draws nothing.
      if (dx * xScale != 0.0 || dy * yScale != 0.0)
        bulgeArc(dx * xScale, dy * yScale, bulge);
      break;
    }
    case 13:
      // The list ends at a zero pair of bytes; testing the scaled values
      // instead would end it early under a zero scale and read the rest of
      // the list as commands. A pair that only scales to zero keeps its
      // bulge byte and, as in code 12, draws nothing.
      for (;;)
      {
        const OdInt8 dx = readSigned(), dy = readSigned();
        if (dx == 0 && dy == 0)
          break;
        const OdInt8 bulge = readSigned();
        if (dx * xScale != 0.0 || dy * yScale != 0.0)
          bulgeArc(dx * xScale, dy * yScale, bulge);
      }
      break;
    case 14:
      if (!(params.flags & OdShxTextParams::kVertical) || skipVertical)
        skipCommand();
      break;
    default:
    {
      const int len = cmd >> 4, dir = cmd & 15;
      moveTo(current);
      current += OdGeVector2d(len * xScale * kDirX[dir], len * yScale * kDirY[dir]);
      lineTo(current);
      break;
    }
    }
    --penDownAge;
    if (result != 0)
      break;
  }

  endPoint = current;
  flush();
  --depth;
  return result;
}

int OdShxShapeReader::subshape(const OdShxFont& font)
{
  OdUInt16 number;
  bool skipVertical = true;
  bool restore = false;
  double savedX = 0, savedY = 0;
  OdGePoint2d savedPoint;
  if (fontKind & kShxBigFont)
  {
    const OdUInt8 b = readByte();
    if (b != 0)
    {
      number = b;
      skipVertical = false;
    }
    else
    {
      // Extended form: a two-byte code placed at an origin offset and scaled
      // to a width and height in units of the font's own character cell.
      number = OdUInt16(readByte() << 8);
      number = OdUInt16(number | readByte());
      savedX = xScale;
      savedY = yScale;
      savedPoint = current;
      restore = true;
      current.x += readSigned();
      current.y += readSigned();
      const OdInt8 w = readSigned(), h = readSigned();
      if (font.widthByte() != 0)
        xScale = double(w) / font.widthByte();
      if (font.heightByte() != 0)
        yScale = double(h) / font.heightByte();
    }
  }
  else if (fontKind & kShxUnifont)
  {
    number = OdUInt16(readByte() << 8);
    number = OdUInt16(number | readByte());
  }
  else
    number = readByte();

  const std::size_t returnPosition = m_in.position();
  OdGePoint2d end;
  int result = drawShape(font, number, end, skipVertical);
  if (result != 0 && (fontKind & kShxBigFont) && font.companionFont())
    result = companionSubshape(font, number);
  m_in.seek(returnPosition);
  if (restore)
  {
    xScale = savedX;
    yScale = savedY;
    current = savedPoint;
  }
  return result;
}

int OdShxShapeReader::companionSubshape(const OdShxFont& font, OdUInt16 number)
{
  const OdShxFont& companion = *font.companionFont();
  const OdBinaryData& data = companion.shapeData();
  OdShxShapeReader other(data.isEmpty() ? nullptr : data.getPtr(), data.size(), boxIncludesPenUp);
  other.positionStack = positionStack;
  other.output = output;
  other.collect = collect;
  other.outputOn = outputOn;
  other.params = params;
  other.fontKind = companion.getFlags();
  other.current = current;
  double above = font.getAbove(), otherAbove = companion.getAbove();
  if (std::fabs(above) <= kTol)
    above = 1.0;
  if (std::fabs(otherAbove) <= kTol)
    otherAbove = 1.0;
  const double ratio = above / otherAbove;
  other.xScale = xScale * ratio;
  other.yScale = yScale * ratio;
  // The companion continues this character: same nesting depth and the same
  // command budget, so that two fonts naming each other cannot loop.
  other.depth = depth;
  other.m_budget = m_budget;
  other.setBoxEmpty();
  flush();
  OdGePoint2d end;
  const int result = other.drawShape(companion, number, end, false);
  if (other.boxMin.x <= other.boxMax.x)
  {
    addToBox(other.boxMin);
    addToBox(other.boxMax);
  }
  drawn = other.drawn;
  usedStack = usedStack || other.usedStack;
  current = end;
  return result;
}

void OdShxShapeReader::skipCommand()
{
  // Iterative: a run of code 14 bytes skips the commands after it, however
  // long the run is.
  int pending = 1;
  while (pending-- > 0)
  {
    const OdUInt8 cmd = readByte();
    switch (cmd)
    {
    case 3:
    case 4:
      readByte();
      break;
    case 7:
      if (fontKind & kShxUnifont)
      {
        readByte();
        readByte();
      }
      else if ((fontKind & kShxBigFont) && readByte() == 0)
      {
        // The extended form: code (2), origin (2), width and height (2).
        for (int i = 0; i < 6; ++i)
          readByte();
      }
      else if (!(fontKind & kShxBigFont))
        readByte();
      break;
    case 8:
    case 10:
      readByte();
      readByte();
      break;
    case 9:
      for (;;)
      {
        const OdUInt8 dx = readByte(), dy = readByte();
        if (dx == 0 && dy == 0)
          break;
      }
      break;
    case 11:
      for (int i = 0; i < 5; ++i)
        readByte();
      break;
    case 12:
      readByte();
      readByte();
      readByte();
      break;
    case 13:
      for (;;)
      {
        const OdUInt8 dx = readByte(), dy = readByte();
        if (dx == 0 && dy == 0)
          break;
        readByte();
      }
      break;
    case 14:
      ++pending;
      break;
    default:
      break;
    }
  }
}
