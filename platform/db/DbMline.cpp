// Multilines: their vertices and the layout of the style's lines at each
// vertex, kept in the file's groups.

#include <cmath>
#include <vector>

#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbMlineStyle.h"

namespace
{
const char* const kSection = "AcDbMline";

// Flags (group 71).
enum : OdInt64
{
  kHasVertices = 1,
  kClosed = 2,
  kNoStartCaps = 4,
  kNoEndCaps = 8
};

// Files hold a vertex as its point (11), the direction of the segment that
// starts there (12), the miter (13), then per line of the style its
// parameters (74 count, 41 values) and its fill's (75 count, 42 values).
struct Vertex
{
  OdGePoint3d point;
  OdGeVector3d direction;
  OdGeVector3d miter;
  std::vector<OdMLSegment> lines;
};

struct MlineData
{
  OdDbDxfGroups head;   // style name and pointer, kept as they are
  double scale = 1.0;
  OdInt64 justification = OdDbMline::kZero;
  OdInt64 flags = 0;
  OdInt64 styleLines = 0;
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  std::vector<Vertex> vertices;
  OdDbDxfGroups others;
};

double parseDouble(std::string_view v)
{
  double d = 0;
  OdDbDxfGroups::parseDouble(v, d);
  return d;
}

OdInt64 parseInt(std::string_view v)
{
  OdInt64 i = 0;
  OdDbDxfGroups::parseInt(v, i);
  return i;
}

// Counts from the file are bounded by what the section holds: a count
// larger than the groups left is cut to them.
MlineData readMline(const OdDbDxfGroups& g)
{
  MlineData d;
  const OdDbDxfGroups::Section s = g.section(kSection);
  if (!s.found())
    return d;
  std::vector<OdDbDxfGroups::Group> groups;
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group grp = g.at(pos);
    pos += OdDbDxfGroups::kHeader + grp.value.size();
    groups.push_back(grp);
  }
  OdGePoint3d normal(0, 0, 1);
  std::size_t i = 0;
  auto coord = [&](int code, double& target) {
    if (i < groups.size() && groups[i].code == code)
      target = parseDouble(groups[i++].value);
  };
  while (i < groups.size())
  {
    const OdDbDxfGroups::Group grp = groups[i];
    if (grp.code == 11)
    {
      Vertex v;
      ++i;
      v.point.x = parseDouble(grp.value);
      coord(21, v.point.y);
      coord(31, v.point.z);
      for (int code : {12, 13})
      {
        OdGeVector3d& target = code == 12 ? v.direction : v.miter;
        if (i < groups.size() && groups[i].code == code)
        {
          target.x = parseDouble(groups[i++].value);
          coord(code + 10, target.y);
          coord(code + 20, target.z);
        }
      }
      while (i < groups.size() && groups[i].code == 74)
      {
        OdMLSegment line;
        OdInt64 n = parseInt(groups[i++].value);
        for (; n > 0 && i < groups.size() && groups[i].code == 41; --n)
          line.m_SegParams.append(parseDouble(groups[i++].value));
        if (i < groups.size() && groups[i].code == 75)
        {
          OdInt64 m = parseInt(groups[i++].value);
          for (; m > 0 && i < groups.size() && groups[i].code == 42; --m)
            line.m_AreaFillParams.append(parseDouble(groups[i++].value));
        }
        v.lines.push_back(line);
      }
      d.vertices.push_back(std::move(v));
      continue;
    }
    ++i;
    switch (grp.code)
    {
    case 2:
    case 340:
      d.head.append(grp.code, grp.value);
      break;
    case 40:
      d.scale = parseDouble(grp.value);
      break;
    case 70:
      d.justification = parseInt(grp.value);
      break;
    case 71:
      d.flags = parseInt(grp.value);
      break;
    case 73:
      d.styleLines = parseInt(grp.value);
      break;
    case 72:   // the vertex count: the vertices themselves tell
    case 10:   // the start point: the first vertex's
    case 20:
    case 30:
      break;
    case 210:
      normal.x = parseDouble(grp.value);
      break;
    case 220:
      normal.y = parseDouble(grp.value);
      break;
    case 230:
      normal.z = parseDouble(grp.value);
      break;
    default:
      d.others.append(grp.code, grp.value);
      break;
    }
  }
  d.normal = OdGeVector3d(normal.x, normal.y, normal.z);
  if (d.normal.isZeroLength())
    d.normal = OdGeVector3d::kZAxis;
  else
    d.normal.normalize();
  return d;
}

void writeMline(OdDbDxfGroups& groups, const MlineData& d)
{
  OdDbDxfGroups body;
  body.appendAll(d.head);
  body.append(40, d.scale);
  body.append(70, d.justification);
  OdInt64 flags = d.flags & ~kHasVertices;
  if (!d.vertices.empty())
    flags |= kHasVertices;
  body.append(71, flags);
  body.append(72, OdInt64(d.vertices.size()));
  body.append(73, d.styleLines);
  body.appendPoint(10, d.vertices.empty() ? OdGePoint3d() : d.vertices.front().point);
  body.appendPoint(210, OdGePoint3d(d.normal.x, d.normal.y, d.normal.z));
  for (const Vertex& v : d.vertices)
  {
    body.appendPoint(11, v.point);
    body.appendPoint(12, OdGePoint3d(v.direction.x, v.direction.y, v.direction.z));
    body.appendPoint(13, OdGePoint3d(v.miter.x, v.miter.y, v.miter.z));
    for (const OdMLSegment& line : v.lines)
    {
      body.append(74, OdInt64(line.m_SegParams.length()));
      for (double p : line.m_SegParams)
        body.append(41, p);
      body.append(75, OdInt64(line.m_AreaFillParams.length()));
      for (double p : line.m_AreaFillParams)
        body.append(42, p);
    }
  }
  body.appendAll(d.others);
  // The section is replaced whole, its marker kept.
  OdDbDxfGroups::Section s = groups.findSection(kSection);
  if (!s.found())
  {
    groups.set(40, std::string_view("1"), kSection);
    s = groups.findSection(kSection);
  }
  groups.eraseRange(s.begin, s.end);
  std::size_t at = s.begin;
  for (const OdDbDxfGroups::Group grp : body)
  {
    groups.insert(at, grp.code, grp.value);
    at += OdDbDxfGroups::kHeader + grp.value.size();
  }
}

OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  const double len = v.length();
  return len > 1e-12 && std::isfinite(len) ? v / len : fallback;
}

// Lays out directions, miters and each line's start on the miter; the
// rest of every line's parameters (its breaks) stays.
void layOut(MlineData& d, const std::vector<double>& offsets)
{
  const std::size_t n = d.vertices.size();
  if (n == 0)
    return;
  const bool closed = (d.flags & kClosed) != 0;
  const OdGeVector3d side = d.normal.perpVector();
  std::vector<OdGeVector3d> dirs(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    const bool last = i + 1 == n;
    if (last && !closed)
      dirs[i] = n > 1 ? dirs[i - 1] : side;
    else
      dirs[i] = unitOr(d.vertices[last ? 0 : i + 1].point - d.vertices[i].point, i > 0 ? dirs[i - 1] : side);
  }
  double reference = 0;
  if (!offsets.empty())
  {
    double top = offsets.front(), bottom = offsets.front();
    for (double o : offsets)
    {
      top = std::max(top, o);
      bottom = std::min(bottom, o);
    }
    reference = d.justification == OdDbMline::kTop ? top : (d.justification == OdDbMline::kBottom ? bottom : 0.0);
  }
  for (std::size_t i = 0; i < n; ++i)
  {
    Vertex& v = d.vertices[i];
    const OdGeVector3d leftOut = d.normal.crossProduct(dirs[i]);
    OdGeVector3d miter = leftOut;
    const bool hasPrevious = i > 0 || closed;
    if (hasPrevious && !(i + 1 == n && !closed))
    {
      const OdGeVector3d leftIn = d.normal.crossProduct(dirs[i > 0 ? i - 1 : n - 1]);
      miter = unitOr(leftIn + leftOut, leftOut);
    }
    else if (i + 1 == n && !closed && n > 1)
      miter = d.normal.crossProduct(dirs[i - 1]);
    v.direction = dirs[i];
    v.miter = miter;
    // Along the miter, a line at offset o lies (o - reference) * scale
    // from the vertex, measured square to the segment.
    const double square = miter.dotProduct(leftOut);
    v.lines.resize(offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k)
    {
      const double start = std::fabs(square) > 1e-12 ? (offsets[k] - reference) * d.scale / square : 0.0;
      OdGeDoubleArray& params = v.lines[k].m_SegParams;
      if (params.isEmpty())
      {
        params.append(start);
        params.append(0.0);
      }
      else
        params[0] = start;
    }
  }
}

std::vector<double> styleOffsets(const OdDbMline* pMline)
{
  std::vector<double> offsets;
  OdDbMlineStylePtr pStyle = OdDbMlineStyle::cast(pMline->style().openObject().get());
  if (pStyle.isNull())
    return offsets;
  for (int i = 0; i < pStyle->numElements(); ++i)
  {
    double offset;
    OdCmEntityColor color;
    OdDbObjectId linetype;
    pStyle->getElementAt(i, offset, color, linetype);
    offsets.push_back(offset);
  }
  return offsets;
}

// Reads, changes, lays out again and writes back.
template <class Fn> void change(OdDbMline* pMline, Fn fn)
{
  MlineData d = readMline(pMline->dxfGroups());
  fn(d);
  const std::vector<double> offsets = styleOffsets(pMline);
  d.styleLines = OdInt64(offsets.size());
  layOut(d, offsets);
  writeMline(pMline->dxfGroupsForWrite(), d);
}
} // namespace

OdDbObjectId OdDbMline::style() const
{
  OdDbDatabase* pDb = database();
  const OdUInt64 h = m_groups.getHandle(340, kSection);
  const OdDbObjectId id = pDb && h ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
  if (!OdDbMlineStyle::cast(id.openObject().get()).isNull())
    return id;
  // Files without the pointer (R13 and some writers) name the style.
  if (!pDb)
    return OdDbObjectId();
  OdDbDictionaryPtr pStyles = OdDbDictionary::cast(pDb->getMLStyleDictionaryId(false).openObject().get());
  const std::string_view name = m_groups.getText(2, kSection);
  return pStyles.isNull() || name.empty() ? OdDbObjectId() : pStyles->getAt(odDbDxfDecodeText(name));
}

void OdDbMline::setStyle(const OdDbObjectId& styleId)
{
  OdDbMlineStylePtr pStyle = OdDbMlineStyle::cast(styleId.openObject().get());
  if (!styleId.isNull() && pStyle.isNull())
    throw OdError(eWrongObjectType);
  assertWriteEnabled();
  // The lines at each vertex follow the new style's.
  change(this, [&](MlineData& d) {
    d.head.clear();
    if (styleId.isNull())
      return;
    d.head.append(2, std::string_view(odDbDxfUtf8(pStyle->name())));
    d.head.appendHandle(340, OdUInt64(styleId.handle()));
  });
}

int OdDbMline::numVertices() const { return int(readMline(m_groups).vertices.size()); }

OdGePoint3d OdDbMline::vertexAt(int index) const
{
  const MlineData d = readMline(m_groups);
  if (index < 0 || std::size_t(index) >= d.vertices.size())
    throw OdError(eInvalidIndex);
  return d.vertices[std::size_t(index)].point;
}

void OdDbMline::appendSeg(const OdGePoint3d& point)
{
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  change(this, [&](MlineData& d) {
    Vertex v;
    v.point = point;
    d.vertices.push_back(v);
  });
}

void OdDbMline::getParametersAt(int index, OdMLSegmentArray& params) const
{
  const MlineData d = readMline(m_groups);
  if (index < 0 || std::size_t(index) >= d.vertices.size())
    throw OdError(eInvalidIndex);
  params.clear();
  for (const OdMLSegment& line : d.vertices[std::size_t(index)].lines)
    params.append(line);
}

void OdDbMline::setParametersAt(int index, const OdMLSegmentArray& params)
{
  MlineData d = readMline(m_groups);
  if (index < 0 || std::size_t(index) >= d.vertices.size())
    throw OdError(eInvalidIndex);
  Vertex& v = d.vertices[std::size_t(index)];
  if (params.length() != v.lines.size())
    throw OdError(eInvalidInput);
  for (const OdMLSegment& line : params)
  {
    if (line.m_SegParams.isEmpty())
      throw OdError(eInvalidInput);
    for (double p : line.m_SegParams)
      if (!std::isfinite(p))
        throw OdError(eInvalidInput);
    for (double p : line.m_AreaFillParams)
      if (!std::isfinite(p))
        throw OdError(eInvalidInput);
  }
  v.lines.assign(params.begin(), params.end());
  writeMline(dxfGroupsForWrite(), d);
}

OdDbMline::MlineJustification OdDbMline::justification() const
{
  const OdInt64 j = readMline(m_groups).justification;
  return MlineJustification(j >= kTop && j <= kBottom ? j : OdInt64(kZero));
}

void OdDbMline::setJustification(MlineJustification justification)
{
  if (int(justification) < kTop || int(justification) > kBottom)
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  change(this, [&](MlineData& d) { d.justification = justification; });
}

double OdDbMline::scale() const { return readMline(m_groups).scale; }

void OdDbMline::setScale(double scale)
{
  if (!std::isfinite(scale))
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  change(this, [&](MlineData& d) { d.scale = scale; });
}

OdGeVector3d OdDbMline::normal() const { return readMline(m_groups).normal; }

void OdDbMline::setNormal(const OdGeVector3d& normal)
{
  if (normal.isZeroLength() || !std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  change(this, [&](MlineData& d) { d.normal = unitOr(normal, OdGeVector3d::kZAxis); });
}

OdResult OdDbMline::transformBy(const OdGeMatrix3d& xform)
{
  if (!xform.isUniScaledOrtho())
    return eCannotScaleNonUniformly;
  const double s = xform.scale();
  if (!std::isfinite(s) || s <= 0.0)
    return eCannotScaleNonUniformly;
  assertWriteEnabled();
  change(this, [&](MlineData& d) {
    OdGeVector3d n = d.normal;
    n.transformBy(xform);
    // The lines lie to the left of the path about the normal: a mirror
    // keeps them on their side only with the normal turned round.
    if (xform.det() < 0.0)
      n = -n;
    d.normal = unitOr(n, OdGeVector3d::kZAxis);
    d.scale *= s;
    for (Vertex& v : d.vertices)
    {
      v.point.transformBy(xform);
      // The first value, the start on the miter, is laid out again from
      // the new scale; the rest are distances along the line.
      for (OdMLSegment& line : v.lines)
      {
        for (unsigned i = 1; i < line.m_SegParams.size(); ++i)
          line.m_SegParams[i] *= s;
        for (unsigned i = 0; i < line.m_AreaFillParams.size(); ++i)
          line.m_AreaFillParams[i] *= s;
      }
    }
  });
  return eOk;
}

#define MLINE_FLAG(Getter, Setter, Bit)                                                                \
  bool OdDbMline::Getter() const { return (readMline(m_groups).flags & (Bit)) != 0; }                 \
  void OdDbMline::Setter(bool on)                                                                      \
  {                                                                                                    \
    assertWriteEnabled();                                                                              \
    change(this, [&](MlineData& d) { d.flags = on ? (d.flags | (Bit)) : (d.flags & ~OdInt64(Bit)); }); \
  }
MLINE_FLAG(closedMline, setClosedMline, kClosed)
MLINE_FLAG(supressStartCaps, setSupressStartCaps, kNoStartCaps)
MLINE_FLAG(supressEndCaps, setSupressEndCaps, kNoEndCaps)
#undef MLINE_FLAG
