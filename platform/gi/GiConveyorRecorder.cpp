// Recording and replay of geometry streams. Each call becomes a record that
// owns copies of its arrays; the arrays a call refers to by count are copied
// only as far as the counts given, negative counts record nothing.
#include <array>
#include <cstring>
#include <memory>

#include "OdGeCurve2d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGiConveyorNodes.h"
#include "OdGiTextStyle.h"

struct OdGiGeometryRecorderTraits::Record
{
  virtual ~Record() = default;
  virtual void play(OdGiGeometryPlayerTraits& player) const = 0;
};

namespace
{
typedef OdGiGeometryRecorderTraits::Record Record;

template <class T> std::vector<T> copyOf(const T* p, OdInt64 n)
{
  return (p && n > 0) ? std::vector<T>(p, p + n) : std::vector<T>();
}

template <class T> const T* ptrOf(const std::vector<T>& v) { return v.empty() ? nullptr : v.data(); }

struct OptVec
{
  bool has = false;
  OdGeVector3d v;
  OptVec(const OdGeVector3d* p = nullptr)
  {
    if (p)
    {
      has = true;
      v = *p;
    }
  }
  const OdGeVector3d* get() const { return has ? &v : nullptr; }
};

// A call to replay: a closure over copied data.
template <class Fn> struct Call : Record
{
  Fn fn;
  explicit Call(Fn f) : fn(std::move(f)) {}
  void play(OdGiGeometryPlayerTraits& player) const override { fn(player); }
};

template <class Fn> std::unique_ptr<Record> call(Fn fn) { return std::unique_ptr<Record>(new Call<Fn>(std::move(fn))); }

// A lightweight polyline kept by value.
class SavedPolyline : public OdGiPolyline
{
public:
  explicit SavedPolyline(const OdGiPolyline& p)
    : m_closed(p.isClosed()), m_normal(p.normal()), m_elevation(p.elevation()), m_width(p.getConstantWidth()),
      m_hasWidth(p.hasWidth())
  {
    const unsigned n = p.numVerts();
    m_points.resize(n);
    m_bulges.resize(n);
    for (unsigned i = 0; i < n; ++i)
    {
      p.getPointAt(i, m_points[i]);
      m_bulges[i] = p.getBulgeAt(i);
    }
  }
  unsigned int numVerts() const override { return unsigned(m_points.size()); }
  bool isClosed() const override { return m_closed; }
  OdGeVector3d normal() const override { return m_normal; }
  double elevation() const override { return m_elevation; }
  void getPointAt(unsigned int i, OdGePoint2d& p) const override
  {
    p = i < m_points.size() ? m_points[i] : OdGePoint2d();
  }
  double getBulgeAt(unsigned int i) const override { return i < m_bulges.size() ? m_bulges[i] : 0.0; }
  double getConstantWidth() const override { return m_width; }
  bool hasWidth() const override { return m_hasWidth; }

private:
  std::vector<OdGePoint2d> m_points;
  std::vector<double> m_bulges;
  bool m_closed;
  OdGeVector3d m_normal;
  double m_elevation;
  double m_width;
  bool m_hasWidth;
};

// Per-edge, per-face and per-vertex arrays kept by value.
struct SavedEdgeData
{
  bool has = false;
  std::vector<OdUInt16> colors;
  std::vector<OdCmEntityColor> trueColors;
  std::vector<OdUInt8> visibility;
  void save(const OdGiEdgeData* d, OdInt64 n)
  {
    if (!d)
      return;
    has = true;
    colors = copyOf(d->colors(), n);
    trueColors = copyOf(d->trueColors(), n);
    visibility = copyOf(d->visibility(), n);
  }
  const OdGiEdgeData* get(OdGiEdgeData& d) const
  {
    if (!has)
      return nullptr;
    d.setColors(ptrOf(colors));
    d.setTrueColors(ptrOf(trueColors));
    d.setVisibility(ptrOf(visibility));
    return &d;
  }
};

struct SavedFaceData
{
  bool has = false;
  std::vector<OdUInt16> colors;
  std::vector<OdCmEntityColor> trueColors;
  std::vector<OdUInt8> visibility;
  std::vector<OdGeVector3d> normals;
  std::vector<OdGiSelectionMarker> markers;
  void save(const OdGiFaceData* d, OdInt64 n)
  {
    if (!d)
      return;
    has = true;
    colors = copyOf(d->colors(), n);
    trueColors = copyOf(d->trueColors(), n);
    visibility = copyOf(d->visibility(), n);
    normals = copyOf(d->normals(), n);
    markers = copyOf(d->selectionMarkers(), n);
  }
  const OdGiFaceData* get(OdGiFaceData& d) const
  {
    if (!has)
      return nullptr;
    d.setColors(ptrOf(colors));
    d.setTrueColors(ptrOf(trueColors));
    d.setVisibility(ptrOf(visibility));
    d.setNormals(ptrOf(normals));
    d.setSelectionMarkers(ptrOf(markers));
    return &d;
  }
};

struct SavedVertexData
{
  bool has = false;
  std::vector<OdGeVector3d> normals;
  std::vector<OdCmEntityColor> trueColors;
  void save(const OdGiVertexData* d, OdInt64 n)
  {
    if (!d)
      return;
    has = true;
    normals = copyOf(d->normals(), n);
    trueColors = copyOf(d->trueColors(), n);
  }
  const OdGiVertexData* get(OdGiVertexData& d) const
  {
    if (!has)
      return nullptr;
    d.setNormals(ptrOf(normals));
    d.setTrueColors(ptrOf(trueColors));
    return &d;
  }
};

// Edges and faces of a shell's face list, walked as the simplifier walks it:
// a loop's count (negative for a hole) and its vertex indices; a count that
// runs past the list ends it.
void countShell(OdInt32 size, const OdInt32* faces, OdInt64& numEdges, OdInt64& numFaces)
{
  numEdges = numFaces = 0;
  OdInt32 i = 0;
  while (faces && i < size)
  {
    const OdInt32 count = faces[i++];
    if (count == 0 || count == INT32_MIN)
      break;
    const OdInt32 n = count < 0 ? -count : count;
    if (n > size - i)
      break;
    if (count > 0)
      ++numFaces;
    numEdges += n;
    i += n;
  }
}

struct SavedStyle
{
  bool has = false;
  OdGiTextStyle style;
  explicit SavedStyle(const OdGiTextStyle* p)
  {
    if (p)
    {
      has = true;
      style = *p;
    }
  }
  const OdGiTextStyle* get() const { return has ? &style : nullptr; }
};
} // namespace

OdGiGeometryRecorderTraits::OdGiGeometryRecorderTraits() = default;
OdGiGeometryRecorderTraits::~OdGiGeometryRecorderTraits() = default;

void OdGiGeometryRecorderTraits::clear()
{
  m_records.clear();
  m_bytes = 0;
  m_truncated = false;
}

bool OdGiGeometryRecorderTraits::isEmpty() const { return m_records.empty(); }
size_t OdGiGeometryRecorderTraits::numRecords() const { return m_records.size(); }

bool OdGiGeometryRecorderTraits::admit(size_t bytes)
{
  bytes += 64;  // the record itself
  if (m_truncated || bytes > kMaxRecordedBytes - m_bytes)
  {
    m_truncated = true;
    return false;
  }
  m_bytes += bytes;
  return true;
}

void OdGiGeometryRecorderTraits::add(std::unique_ptr<Record> record) { m_records.push_back(std::move(record)); }

// Traits.
void OdGiGeometryRecorderTraits::setColor(OdUInt16 color)
{
  if (admit(0))
    add(call([color](OdGiGeometryPlayerTraits& p) {
      if (p.traitsTarget())
        p.traitsTarget()->setColor(color);
    }));
}
void OdGiGeometryRecorderTraits::setTrueColor(const OdCmEntityColor& color)
{
  if (admit(0))
    add(call([color](OdGiGeometryPlayerTraits& p) {
      if (p.traitsTarget())
        p.traitsTarget()->setTrueColor(color);
    }));
}
void OdGiGeometryRecorderTraits::setFillType(OdGiFillType fillType)
{
  if (admit(0))
    add(call([fillType](OdGiGeometryPlayerTraits& p) {
      if (p.traitsTarget())
        p.traitsTarget()->setFillType(fillType);
    }));
}
void OdGiGeometryRecorderTraits::setLineWeight(int lineWeight)
{
  if (admit(0))
    add(call([lineWeight](OdGiGeometryPlayerTraits& p) {
      if (p.traitsTarget())
        p.traitsTarget()->setLineWeight(lineWeight);
    }));
}
void OdGiGeometryRecorderTraits::setDrawFlags(OdUInt32 drawFlags)
{
  if (admit(0))
    add(call([drawFlags](OdGiGeometryPlayerTraits& p) {
      if (p.traitsTarget())
        p.traitsTarget()->setDrawFlags(drawFlags);
    }));
}
void OdGiGeometryRecorderTraits::setSecondaryTrueColor(const OdCmEntityColor& color)
{
  if (admit(0))
    add(call([color](OdGiGeometryPlayerTraits& p) {
      if (p.traitsTarget())
        p.traitsTarget()->setSecondaryTrueColor(color);
    }));
}
void OdGiGeometryRecorderTraits::setSelectionGeom(bool selectionGeom)
{
  if (admit(0))
    add(call([selectionGeom](OdGiGeometryPlayerTraits& p) { p.setSelectionGeom(selectionGeom); }));
}
void OdGiGeometryRecorderTraits::recordTraitsModified()
{
  if (admit(0))
    add(call([](OdGiGeometryPlayerTraits& p) { p.onTraitsModified(); }));
}

// Geometry.
void OdGiGeometryRecorderTraits::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* pXform,
                                           OdUInt32 fromIndex, OdUInt32 numSegs)
{
  if (!admit(size_t(polyline.numVerts()) * 24))
    return;
  auto saved = std::make_shared<SavedPolyline>(polyline);
  const bool hasX = pXform != nullptr;
  const OdGeMatrix3d x = hasX ? *pXform : OdGeMatrix3d();
  add(call([saved, hasX, x, fromIndex, numSegs](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().plineProc(*saved, hasX ? &x : nullptr, fromIndex, numSegs);
  }));
}

void OdGiGeometryRecorderTraits::polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* pNormal,
                                              const OdGeVector3d* pExtrusion, OdGiSelectionMarker marker)
{
  if (n < 0 || !admit(size_t(n) * sizeof(OdGePoint3d)))
    return;
  auto pts = copyOf(v, n);
  const OptVec nr(pNormal), ex(pExtrusion);
  add(call([pts, nr, ex, marker](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().polylineProc(OdInt32(pts.size()), ptrOf(pts), nr.get(), ex.get(), marker);
  }));
}

void OdGiGeometryRecorderTraits::polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* pNormal,
                                             const OdGeVector3d* pExtrusion)
{
  if (n < 0 || !admit(size_t(n) * sizeof(OdGePoint3d)))
    return;
  auto pts = copyOf(v, n);
  const OptVec nr(pNormal), ex(pExtrusion);
  add(call([pts, nr, ex](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().polygonProc(OdInt32(pts.size()), ptrOf(pts), nr.get(), ex.get());
  }));
}

void OdGiGeometryRecorderTraits::xlineProc(const OdGePoint3d& a, const OdGePoint3d& b)
{
  if (admit(0))
    add(call([a, b](OdGiGeometryPlayerTraits& p) { p.destGeometry().xlineProc(a, b); }));
}

void OdGiGeometryRecorderTraits::rayProc(const OdGePoint3d& a, const OdGePoint3d& b)
{
  if (admit(0))
    add(call([a, b](OdGiGeometryPlayerTraits& p) { p.destGeometry().rayProc(a, b); }));
}

void OdGiGeometryRecorderTraits::meshProc(OdInt32 rows, OdInt32 cols, const OdGePoint3d* v, const OdGiEdgeData* ed,
                                          const OdGiFaceData* fd, const OdGiVertexData* vd)
{
  if (rows <= 0 || cols <= 0 || !v)
    return;
  const OdInt64 nv = OdInt64(rows) * cols;
  if (nv > OdInt64(INT32_MAX) || !admit(size_t(nv) * 80))
    return;
  auto pts = copyOf(v, nv);
  auto e = std::make_shared<SavedEdgeData>();
  auto f = std::make_shared<SavedFaceData>();
  auto vx = std::make_shared<SavedVertexData>();
  e->save(ed, OdInt64(rows) * (cols - 1) + OdInt64(rows - 1) * cols);
  f->save(fd, OdInt64(rows - 1) * (cols - 1));
  vx->save(vd, nv);
  add(call([rows, cols, pts, e, f, vx](OdGiGeometryPlayerTraits& p) {
    OdGiEdgeData de;
    OdGiFaceData df;
    OdGiVertexData dv;
    p.destGeometry().meshProc(rows, cols, pts.data(), e->get(de), f->get(df), vx->get(dv));
  }));
}

void OdGiGeometryRecorderTraits::shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* faces,
                                           const OdGiEdgeData* ed, const OdGiFaceData* fd, const OdGiVertexData* vd)
{
  if (nv < 0 || fs < 0 || !admit((size_t(nv) + size_t(fs)) * 80))
    return;
  OdInt64 numEdges = 0, numFaces = 0;
  countShell(fs, faces, numEdges, numFaces);
  auto pts = copyOf(v, nv);
  auto fl = copyOf(faces, fs);
  auto e = std::make_shared<SavedEdgeData>();
  auto f = std::make_shared<SavedFaceData>();
  auto vx = std::make_shared<SavedVertexData>();
  e->save(ed, numEdges);
  f->save(fd, numFaces);
  vx->save(vd, nv);
  add(call([pts, fl, e, f, vx](OdGiGeometryPlayerTraits& p) {
    OdGiEdgeData de;
    OdGiFaceData df;
    OdGiVertexData dv;
    p.destGeometry().shellProc(OdInt32(pts.size()), ptrOf(pts), OdInt32(fl.size()), ptrOf(fl), e->get(de),
                               f->get(df), vx->get(dv));
  }));
}

void OdGiGeometryRecorderTraits::circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n,
                                            const OdGeVector3d* pExtrusion)
{
  const OptVec ex(pExtrusion);
  if (admit(0))
    add(call([c, r, n, ex](OdGiGeometryPlayerTraits& p) { p.destGeometry().circleProc(c, r, n, ex.get()); }));
}

void OdGiGeometryRecorderTraits::circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                            const OdGeVector3d* pExtrusion)
{
  const OptVec ex(pExtrusion);
  if (admit(0))
    add(call([a, b, c, ex](OdGiGeometryPlayerTraits& p) { p.destGeometry().circleProc(a, b, c, ex.get()); }));
}

void OdGiGeometryRecorderTraits::circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n,
                                                 const OdGeVector3d& s, double sweep, OdGiArcType t,
                                                 const OdGeVector3d* pExtrusion)
{
  const OptVec ex(pExtrusion);
  if (admit(0))
    add(call([c, r, n, s, sweep, t, ex](OdGiGeometryPlayerTraits& p) {
      p.destGeometry().circularArcProc(c, r, n, s, sweep, t, ex.get());
    }));
}

void OdGiGeometryRecorderTraits::circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                                 OdGiArcType t, const OdGeVector3d* pExtrusion)
{
  const OptVec ex(pExtrusion);
  if (admit(0))
    add(call([a, b, c, t, ex](OdGiGeometryPlayerTraits& p) {
      p.destGeometry().circularArcProc(a, b, c, t, ex.get());
    }));
}

void OdGiGeometryRecorderTraits::ellipArcProc(const OdGeEllipArc3d& arc, const OdGePoint3d* ends, OdGiArcType t,
                                              const OdGeVector3d* pExtrusion)
{
  if (!admit(sizeof(OdGeEllipArc3d)))
    return;
  const OptVec ex(pExtrusion);
  auto saved = std::make_shared<OdGeEllipArc3d>(arc);
  const bool hasEnds = ends != nullptr;
  std::array<OdGePoint3d, 2> e{};
  if (hasEnds)
    e = {ends[0], ends[1]};
  add(call([saved, hasEnds, e, t, ex](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().ellipArcProc(*saved, hasEnds ? e.data() : nullptr, t, ex.get());
  }));
}

void OdGiGeometryRecorderTraits::nurbsProc(const OdGeNurbCurve3d& curve)
{
  if (!admit(size_t(curve.numControlPoints()) * 48 + size_t(curve.numKnots()) * 8))
    return;
  auto saved = std::make_shared<OdGeNurbCurve3d>(curve);
  add(call([saved](OdGiGeometryPlayerTraits& p) { p.destGeometry().nurbsProc(*saved); }));
}

void OdGiGeometryRecorderTraits::textProc(const OdGePoint3d& pos, const OdGeVector3d& u, const OdGeVector3d& v,
                                          const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pStyle,
                                          const OdGeVector3d* pExtrusion)
{
  // The text is kept as a string: a length of -1 runs to its end.
  size_t n = 0;
  if (msg)
  {
    if (length < 0)
      while (msg[n])
        ++n;
    else
      n = size_t(length);
  }
  if (!admit(n * sizeof(OdChar) + sizeof(OdGiTextStyle)))
    return;
  auto text = std::make_shared<std::vector<OdChar>>(msg ? msg : nullptr, msg ? msg + n : nullptr);
  text->push_back(0);
  auto style = std::make_shared<SavedStyle>(pStyle);
  const OptVec ex(pExtrusion);
  add(call([pos, u, v, text, raw, style, ex](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().textProc(pos, u, v, text->data(), OdInt32(text->size() - 1), raw, style->get(), ex.get());
  }));
}

void OdGiGeometryRecorderTraits::shapeProc(const OdGePoint3d& pos, const OdGeVector3d& u, const OdGeVector3d& v,
                                           int shapeNumber, const OdGiTextStyle* pStyle,
                                           const OdGeVector3d* pExtrusion)
{
  if (!admit(sizeof(OdGiTextStyle)))
    return;
  auto style = std::make_shared<SavedStyle>(pStyle);
  const OptVec ex(pExtrusion);
  add(call([pos, u, v, shapeNumber, style, ex](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().shapeProc(pos, u, v, shapeNumber, style->get(), ex.get());
  }));
}

void OdGiGeometryRecorderTraits::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                                 const OdGeVector3d& v, const OdGiRasterImage* pImage,
                                                 const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                                                 bool transparency, double brightness, double contrast, double fade)
{
  if (!admit(size_t(numBoundPts) * sizeof(OdGePoint2d)))
    return;
  auto boundary = copyOf(uvBoundary, OdInt64(numBoundPts));
  add(call([=](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().rasterImageProc(origin, u, v, pImage, ptrOf(boundary), OdUInt32(boundary.size()),
                                     transparency, brightness, contrast, fade);
  }));
}

void OdGiGeometryRecorderTraits::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                              const OdGeVector3d& v, const void* pMetafile, bool dcAligned,
                                              bool allowClipping)
{
  if (admit(0))
    add(call([=](OdGiGeometryPlayerTraits& p) {
      p.destGeometry().metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping);
    }));
}

void OdGiGeometryRecorderTraits::polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* pColors,
                                               const OdGiTransparency* pTransparency, const OdGeVector3d* pNormals,
                                               const OdGeVector3d* pExtrusions,
                                               const OdGiSelectionMarker* pMarkers, OdInt32 pointSize)
{
  if (n < 0 || !admit(size_t(n) * 128))
    return;
  auto pts = copyOf(v, n);
  auto colors = copyOf(pColors, n);
  auto transp = copyOf(pTransparency, n);
  auto normals = copyOf(pNormals, n);
  auto extrusions = copyOf(pExtrusions, n);
  auto markers = copyOf(pMarkers, n);
  add(call([=](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().polypointProc(OdInt32(pts.size()), ptrOf(pts), ptrOf(colors), ptrOf(transp), ptrOf(normals),
                                   ptrOf(extrusions), ptrOf(markers), pointSize);
  }));
}

void OdGiGeometryRecorderTraits::rowOfDotsProc(OdInt32 n, const OdGePoint3d& start, const OdGeVector3d& step)
{
  if (admit(0))
    add(call([n, start, step](OdGiGeometryPlayerTraits& p) { p.destGeometry().rowOfDotsProc(n, start, step); }));
}

namespace
{
// Edges owned by the record (the caller's curves may go).
struct SavedEdges
{
  std::vector<std::unique_ptr<OdGeCurve2d>> owned;
  OdGiEdge2dArray edges;
};
} // namespace

void OdGiGeometryRecorderTraits::edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* pXform)
{
  if (!admit(size_t(edges.size()) * 256))
    return;
  auto saved = std::make_shared<SavedEdges>();
  for (OdUInt32 i = 0; i < edges.size(); ++i)
  {
    if (!edges[i])
      continue;
    saved->owned.emplace_back(edges[i]->copy());
    saved->edges.push_back(saved->owned.back().get());
  }
  const bool hasX = pXform != nullptr;
  const OdGeMatrix3d x = hasX ? *pXform : OdGeMatrix3d();
  add(call([saved, hasX, x](OdGiGeometryPlayerTraits& p) {
    p.destGeometry().edgeProc(saved->edges, hasX ? &x : nullptr);
  }));
}

// ---------------------------------------------------------------------------

OdGiGeometryPlayerTraits::OdGiGeometryPlayerTraits(const OdGiGeometryRecorderTraits& recording,
                                                   OdGiConveyorGeometry& destGeometry,
                                                   OdGiSubEntityTraits* pTraitsTarget,
                                                   OdGiConveyorContext* pContext)
  : m_pRecording(&recording), m_pDest(&destGeometry), m_pTraits(pTraitsTarget), m_pContext(pContext)
{
}

void OdGiGeometryPlayerTraits::play()
{
  for (const auto& r : m_pRecording->m_records)
    r->play(*this);
}
