// The DGN line-style node and its applier.
#include "linestyles/DgLinetyper.h"

#include <algorithm>
#include <cmath>

#include "database/DgElementId.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "linestyles/DgSymbolRecording.h"
#include "OdError.h"
#include "OdGiLinetype.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

namespace
{
// An absolute tolerance: scales of 1.0 and 1.00000000001 count as equal, so such a change does not
// make setDgLinetype prepare the style again.
constexpr double kTol = 1e-10;

bool differ(double a, double b) { return std::fabs(a - b) > kTol; }

// Restores an applier flag on every way out of a scope.
class ApplierFlagScope
{
public:
  // The present value is captured here, so the scope has to be created before the flag is changed.
  // Created afterwards, it would restore the changed value.
  ApplierFlagScope(OdGiDgLinetypeApplierImpl& applier, OdUInt16 flag)
    : m_applier(applier), m_flag(flag), m_was(applier.hasFlag(flag))
  {
  }
  ~ApplierFlagScope() { m_applier.setFlag(m_flag, m_was); }
  ApplierFlagScope(const ApplierFlagScope&) = delete;
  ApplierFlagScope& operator=(const ApplierFlagScope&) = delete;

private:
  OdGiDgLinetypeApplierImpl& m_applier;
  OdUInt16 m_flag;
  bool m_was;
};

// A lightweight polyline seen without widths: a line style's widths come
// from the style, never from the polyline.
class WidthlessPolyline : public OdGiPolyline
{
public:
  // Holds only a reference to the polyline, so the view must not outlive it. plineProc keeps the
  // view on its stack for a single call.
  explicit WidthlessPolyline(const OdGiPolyline& p) : m_p(p) {}
  unsigned int numVerts() const override { return m_p.numVerts(); }
  bool isClosed() const override { return m_p.isClosed(); }
  OdGeVector3d normal() const override { return m_p.normal(); }
  double elevation() const override { return m_p.elevation(); }
  void getPointAt(unsigned int index, OdGePoint2d& point) const override { m_p.getPointAt(index, point); }
  double getBulgeAt(unsigned int index) const override { return m_p.getBulgeAt(index); }
  double getConstantWidth() const override { return 0.0; }
  bool hasWidth() const override { return false; }

private:
  const OdGiPolyline& m_p;
};
} // namespace

// ---------------------------------------------------------------------------
// Modifier state and traits

bool OdGiDgLinetypeModifierState::anyGiven(const OdGiDgLinetypeModifiers& m)
{
  // Start and end widths do not count by themselves: without the width or true-width flag they are
  // ignored here, and a state decoded from them stays without modifiers.
  return m.getDashScaleFlag() || m.getGapScaleFlag() || m.getWidthFlag() || m.getTrueWidthFlag() ||
         m.getShiftMode() != OdGiDgLinetypeModifiers::kLsNoShift ||
         m.getCornersMode() != OdGiDgLinetypeModifiers::kLsCornersFromLS;
}

void OdGiDgLinetypeModifierState::decode(const OdGiDgLinetypeModifiers* given)
{
  if (given && anyGiven(*given))
  {
    // Both bits are set together. trueWidthScale is left alone in this branch, because the node
    // sets it from the model transform and not from the element.
    flags |= kHasModifiers | kModifiersApply;
    modifiers = *given;
    // Reset first, so that an element without the width flag, or with a width mode other than
    // constant and tapered, does not inherit the mode of the element before it.
    widthMode = 0;
    if (given->getWidthFlag())
    {
      if (given->getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthConstant)
        widthMode = 1;
      else if (given->getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthTapered)
        widthMode = 2;
    }
    const OdUInt32 shift = OdUInt32(given->getShiftMode());
    // Values outside the known range fall back to the neutral mode: a shift mode of 3 is kept,
    // while 4 becomes 0. The corners mode below does the same above 2.
    shiftMode = shift <= 3 ? shift : 0;
    const OdUInt32 corners = OdUInt32(given->getCornersMode());
    cornersMode = corners <= 2 ? corners : 0;
    return;
  }
  // A state that never had modifiers is already at its defaults, so the usual case of an
  // unmodified element costs only this test.
  if ((flags & kHasModifiers) == 0)
    return;
  // Assigning a default state would reset the scale to 1.0, so it is carried across the
  // assignment.
  const double keep = trueWidthScale;
  *this = OdGiDgLinetypeModifierState();
  trueWidthScale = keep;
}

double OdGiDgLinetypeModifierState::effectiveStartWidth() const
{
  // A start width of 2 with a true-width scale of 3 gives 6 when the true-width flag is set, and
  // stays 2 without it.
  return modifiers.getStartWidth() * (modifiers.getTrueWidthFlag() ? trueWidthScale : 1.0);
}

double OdGiDgLinetypeModifierState::effectiveEndWidth() const
{
  return modifiers.getEndWidth() * (modifiers.getTrueWidthFlag() ? trueWidthScale : 1.0);
}

OdRxClass* OdGiDgLinetypeTraits::desc()
{
  // The description is made on the first call and kept, so comparing pointers is enough to
  // recognise the class in queryTraits.
  static OdRxClass* const s_pDesc =
    ::odrxBuiltinClass("OdGiDgLinetypeTraits", OdGiDrawableTraits::desc(), nullptr);
  return s_pDesc;
}

OdGiDgLinetypeTraits* OdGiDgLinetypeTraits::cast(OdGiSubEntityTraits* pTraits)
{
  // The static cast relies on queryTraits answering desc() with an object of this class. An
  // override that returned anything else for it would make this cast invalid.
  return pTraits ? static_cast<OdGiDgLinetypeTraits*>(pTraits->queryTraits(desc())) : nullptr;
}

OdGiSubEntityTraits* OdGiDgLinetypeTraits::queryTraits(const OdRxClass* pClass)
{
  // Only this class itself is answered here; requests for base classes go on to the dummy traits.
  if (pClass && pClass == desc())
    return this;
  return OdGiDummyTraitsOf<OdGiDrawableTraits>::queryTraits(pClass);
}

const std::vector<OdGiDgLinetypeComponent>& OdGiDgLinetypeTraits::components() const
{
  static const std::vector<OdGiDgLinetypeComponent> none;
  return m_components ? *m_components : none;
}

// ---------------------------------------------------------------------------
// The node's traits: what a line-style record fills while it is prepared.

class OdGiDgLinetyperImpl::Traits : public OdGiDgLinetypeTraits
{
public:
  explicit Traits(OdGiDgLinetyperImpl& node) : m_node(node) {}

  void setComponents(const std::vector<OdGiDgLinetypeComponent>& components) override
  {
    // The caller's vector is copied into a new shared buffer, so the caller may change or free its
    // own afterwards. setPatternList below hands over an existing buffer without copying.
    m_node.setComponents(std::make_shared<const std::vector<OdGiDgLinetypeComponent>>(components));
  }
  const std::vector<OdGiDgLinetypeComponent>& components() const override
  {
    // Reads whichever entry the node has current, so the node must point m_pCurrentEntry at the
    // entry being prepared before a record is given these traits.
    return m_node.currentEntry().componentList();
  }
  void setPatternList(const OdGiDgLinetypePatternList& list) override { m_node.setComponents(list); }
  OdGiDgLinetypePatternList patternList() const override { return m_node.getComponents(); }
  void setPatternLength(double length) override { m_node.setMaximumLength(length); }
  double patternLength() const override { return m_node.maximumLength(); }
  void setLinetypeScale(double scale) override { m_node.setLinetypeScale(scale); }
  double linetypeScale() const override { return m_node.linetypeScale(); }

private:
  OdGiDgLinetyperImpl& m_node;
};

// ---------------------------------------------------------------------------
// The node's input: what passes, what is stroked and with which flags.

class OdGiDgLinetyperImpl::Geometry : public OdGiConveyorGeometry
{
public:
  explicit Geometry(OdGiDgLinetyperImpl& node) : m_node(node) {}

  OdGiConveyorGeometry& dest() const { return m_node.destGeometry(); }
  // The base class is named explicitly because the node overrides inputGeometry() to return this
  // very object; an unqualified call would lead straight back here.
  OdGiConveyorGeometry& kit() const { return m_node.OdGiLinetyperImpl::inputGeometry(); }
  // When this is true the curve goes straight to the destination, without the kit or the applier,
  // and the normal, extrusion and applier flags are left as they were.
  bool passes() const { return (m_node.m_flags & kPassMask) != 0 || !m_node.isEnabled(); }
  OdGiDgLinetypeApplierImpl& applier() const { return *m_node.m_pDgApplier; }

  // Lightweight polylines: the context's marker switches copied to the
  // applier for the call, the polyline stroked without its widths.
  void plineProc(const OdGiPolyline& p, const OdGeMatrix3d* x, OdUInt32 f, OdUInt32 n) override
  {
    if (passes())
    {
      dest().plineProc(p, x, f, n);
      return;
    }
    // Saves the marker switch before it is overwritten below, so the applier gets its earlier
    // value back even if stroking throws.
    ApplierFlagScope markers(applier(), OdGiDgLinetypeApplierImpl::kVertexMarkers);
    struct ClearNotify
    {
      OdGiDgLinetypeApplierImpl& a;
      // Unlike the marker switch, this flag is not restored but cleared, so it is off after the
      // call whatever it was before.
      ~ClearNotify() { a.setFlag(OdGiDgLinetypeApplierImpl::kTraitsNotify, false); }
    } clearNotify{applier()};
    // Without a draw context both switches are off for this polyline.
    const OdUInt32 contextFlags = m_node.m_pDrawContext ? m_node.m_pDrawContext->conveyorDrawFlags() : 0;
    applier().setFlag(OdGiDgLinetypeApplierImpl::kVertexMarkers, (contextFlags & 0x40) != 0);
    applier().setFlag(OdGiDgLinetypeApplierImpl::kTraitsNotify, (contextFlags & 0x80) != 0);
    // The polyline's normal is in its own coordinates, so it is brought through the same matrix
    // that the kit receives with the polyline.
    OdGeVector3d normal = x ? (*x * p.normal()) : p.normal();
    m_node.setNormal(&normal);
    m_node.m_pExtrusion = nullptr;
    // The polylines of this kit answer no query past their widths, so the
    // vertex flag stays as it is.
    const WidthlessPolyline view(p);
    kit().plineProc(view, x, f, n);
  }

  // Polylines and polygons: a traits context asking for polygon fill strokes
  // them without vertices (polygons also without a traits context).
  void polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e,
                    OdGiSelectionMarker m) override
  {
    if (passes())
    {
      dest().polylineProc(n, v, nr, e, m);
      return;
    }
    m_node.setNormal(nr);
    // The pointer is stored, not the vector, so it refers to the caller's data and is meant for
    // the stroking done within this call.
    m_node.m_pExtrusion = e;
    const OdGiSubEntityTraits* traits = m_node.m_pTraitsContext;
    // Without a traits context a polyline keeps its vertices, whereas polygonProc takes the
    // opposite branch in that case; the two conditions are not interchangeable.
    if (!traits || (traits->drawFlags() & OdGiSubEntityTraits::kDrawPolygonFill) == 0)
    {
      kit().polylineProc(n, v, nr, e, m);
      return;
    }
    withoutVertices([&] { kit().polylineProc(n, v, nr, e, m); });
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e) override
  {
    if (passes())
    {
      dest().polygonProc(n, v, nr, e);
      return;
    }
    m_node.setNormal(nr);
    m_node.m_pExtrusion = e;
    const OdGiSubEntityTraits* traits = m_node.m_pTraitsContext;
    if (traits && (traits->drawFlags() & OdGiSubEntityTraits::kDrawPolygonFill) == 0)
    {
      kit().polygonProc(n, v, nr, e);
      return;
    }
    withoutVertices([&] { kit().polygonProc(n, v, nr, e); });
  }

  // Curves have no vertices: no corners, segments or vertex symbols.
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e) override
  {
    if (passes())
      return dest().circleProc(c, r, n, e);
    m_node.setNormal(&n);
    m_node.m_pExtrusion = e;
    withoutVertices([&] { kit().circleProc(c, r, n, e); });
  }
  void circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGeVector3d* e) override
  {
    if (passes())
      return dest().circleProc(a, b, c, e);
    // The normal follows from the three points. For (0,0,0), (1,0,0), (0,1,0) the cross product is
    // (0,0,1). Collinear points such as (0,0,0), (1,0,0), (2,0,0) give zero, which is passed on as
    // no normal.
    const OdGeVector3d n = (b - a).crossProduct(c - a);
    m_node.setNormal(n.isZeroLength() ? nullptr : &n);
    m_node.m_pExtrusion = e;
    withoutVertices([&] { kit().circleProc(a, b, c, e); });
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& s, double sw,
                       OdGiArcType t, const OdGeVector3d* e) override
  {
    if (passes())
      return dest().circularArcProc(c, r, n, s, sw, t, e);
    m_node.setNormal(&n);
    m_node.m_pExtrusion = e;
    withoutVertices([&] { kit().circularArcProc(c, r, n, s, sw, t, e); });
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                       const OdGeVector3d* e) override
  {
    if (passes())
      return dest().circularArcProc(a, b, c, t, e);
    // As for the three-point circle, collinear points define no plane, so null is passed and
    // setNormal falls back to the Z axis.
    const OdGeVector3d n = (b - a).crossProduct(c - a);
    m_node.setNormal(n.isZeroLength() ? nullptr : &n);
    m_node.m_pExtrusion = e;
    withoutVertices([&] { kit().circularArcProc(a, b, c, t, e); });
  }
  void ellipArcProc(const OdGeEllipArc3d& a, const OdGePoint3d* o, OdGiArcType t, const OdGeVector3d* e) override
  {
    if (passes())
      return dest().ellipArcProc(a, o, t, e);
    const OdGeVector3d n = a.normal();
    m_node.setNormal(&n);
    m_node.m_pExtrusion = e;
    withoutVertices([&] { kit().ellipArcProc(a, o, t, e); });
  }
  void nurbsProc(const OdGeNurbCurve3d& c) override
  {
    if (passes())
      return dest().nurbsProc(c);
    // No plane is worked out for a NURBS curve, which may not be planar; the node records that no
    // normal was given and uses the Z axis.
    m_node.setNormal(nullptr);
    m_node.m_pExtrusion = nullptr;
    withoutVertices([&] { kit().nurbsProc(c); });
  }

  // The rest is the kit line typer's (which passes it on).
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override { kit().xlineProc(a, b); }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override { kit().rayProc(a, b); }
  void meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* v, const OdGiEdgeData* ed, const OdGiFaceData* fd,
                const OdGiVertexData* vd) override
  {
    // These calls make no passes() test: they reach the kit whether or not the node is stroking,
    // and leave the stored normal and extrusion alone.
    kit().meshProc(r, c, v, ed, fd, vd);
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f, const OdGiEdgeData* ed,
                 const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    kit().shellProc(nv, v, fs, f, ed, fd, vd);
  }
  void textProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* m, OdInt32 l,
                bool raw, const OdGiTextStyle* s, const OdGeVector3d* e) override
  {
    kit().textProc(p, u, v, m, l, raw, s, e);
  }
  void shapeProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, int n, const OdGiTextStyle* s,
                 const OdGeVector3d* e) override
  {
    kit().shapeProc(p, u, v, n, s, e);
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                       const OdGePoint2d* b, OdUInt32 nb, bool t, double br, double co, double fa) override
  {
    kit().rasterImageProc(o, u, v, img, b, nb, t, br, co, fa);
  }
  void metafileProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const void* mf, bool dc,
                    bool clip) override
  {
    kit().metafileProc(o, u, v, mf, dc, clip);
  }
  void polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* c, const OdGiTransparency* t,
                     const OdGeVector3d* nr, const OdGeVector3d* e, const OdGiSelectionMarker* m,
                     OdInt32 ps) override
  {
    kit().polypointProc(n, v, c, t, nr, e, m, ps);
  }
  void rowOfDotsProc(OdInt32 n, const OdGePoint3d& s, const OdGeVector3d& d) override { kit().rowOfDotsProc(n, s, d); }
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* x) override { kit().edgeProc(edges, x); }

private:
  // The vertex flag cleared for the call and given back afterwards, also
  // when the call throws.
  template <class F> void withoutVertices(F f)
  {
    // The guard reads the flag before it is cleared on the next line. Swapping the two would leave
    // the vertices switched off for later polylines.
    ApplierFlagScope vertices(applier(), OdGiDgLinetypeApplierImpl::kVertices);
    applier().setFlag(OdGiDgLinetypeApplierImpl::kVertices, false);
    f();
  }

  OdGiDgLinetyperImpl& m_node;
};

// ---------------------------------------------------------------------------
// Node

OdRxObjectPtr OdGiDgLinetyperImpl::pseudoConstructor()
{
  return OdRxObjectImpl<OdGiDgLinetyperImpl, OdGiDgLinetyper>::createObject();
}

OdGiDgLinetyperImpl::OdGiDgLinetyperImpl() : m_pDgGeometry(new Geometry(*this)), m_pTraits(new Traits(*this))
{
  // The kit's applier makes way for the line-style applier.
  m_pDgApplier = OdRxObjectImpl<OdGiDgLinetypeApplierImpl, OdGiDgLinetypeApplierImpl>::createObject();
  // The applier receives addresses of the node's members instead of their values, so a later
  // change of traits context, modifiers or draw context reaches it without linking again. These
  // members must therefore live as long as the applier uses them.
  m_pDgApplier->setLinks(this, &m_pTraitsContext, &m_modifiers, &m_pDrawContext);
  m_pDgApplier->setComponents(m_pCurrentEntry, m_linetypeScale);
  setApplier(m_pDgApplier.get());
  m_pSymbolXform = odGiCreateConveyorNode<OdGiXform>();
  m_pSymbolClipper = odGiCreateConveyorNode<OdGiOrthoClipper>();
  // Replayed symbols go into the transform node, directly or cut on the
  // way by the clipper; the transform node draws where the node draws.
  m_pSymbolXform->input().addSourceNode(m_directSymbolEntry);
  // The transform node has two sources: the direct entry and the clipper's output. A replay picks
  // its path by the entry it is sent into, so no relinking is needed between clipped and unclipped
  // symbols.
  m_pSymbolXform->input().addSourceNode(m_pSymbolClipper->output());
  m_pSymbolClipper->input().addSourceNode(m_clippedSymbolEntry);
}

OdGiDgLinetyperImpl::~OdGiDgLinetyperImpl()
{
  // The symbol nodes first (the clipper, then the transform node), then the
  // prepared styles, then the default entry; the kit's own state last.
  m_pSymbolClipper->input().removeSourceNode(m_clippedSymbolEntry);
  // Links are taken apart while both nodes still exist, since the clipper's output is needed to
  // remove it as a source of the transform node.
  m_pSymbolXform->input().removeSourceNode(m_pSymbolClipper->output());
  m_pSymbolXform->input().removeSourceNode(m_directSymbolEntry);
  m_pSymbolClipper = nullptr;
  m_pSymbolXform = nullptr;
  // The current entry may lie inside the cache, so the pointer is moved to the default entry
  // before the cached ones are destroyed.
  m_pCurrentEntry = &m_defaultEntry;
  OdGiDgLinetypeCache::destroyCache(m_cache);
  OdGiDgLinetypeCache::destroyEntry(m_defaultEntry);
}

OdGiConveyorGeometry& OdGiDgLinetyperImpl::inputGeometry() { return *m_pDgGeometry; }

OdGiDgLinetypeTraits& OdGiDgLinetyperImpl::dgTraits() { return *m_pTraits; }

OdGiDrawableTraits& OdGiDgLinetyperImpl::drawableTraits() { return *m_pTraits; }

void OdGiDgLinetyperImpl::setDrawContext(OdGiConveyorContext* pContext)
{
  OdGiLinetyperImpl::setDrawContext(pContext);
  // A copy of the pointer is kept here because the applier was linked to this member's address,
  // and the node's own scale and drawable lookups read it too.
  m_pDrawContext = pContext;
  m_pSymbolClipper->setDrawContext(pContext);
}

void OdGiDgLinetyperImpl::setDeviation(double deviation)
{
  OdGiLinetyperImpl::setDeviation(deviation);
  m_pSymbolClipper->setDeviation(deviation);
}

OdGiConveyorGeometry* OdGiDgLinetyperImpl::simplifier()
{
  // Answers only while curves are really stroked; a disabled or passing node has null here. The
  // base geometry is returned, which bypasses the handling in this node's own Geometry.
  return isEnabledState() && (m_flags & kPassMask) == 0 ? &OdGiLinetyperImpl::inputGeometry() : nullptr;
}

void OdGiDgLinetyperImpl::enableCaching()
{
  // Repeating the call is harmless: the prepared styles are dropped only when the mode changes.
  // disableCaching works in the same way.
  if ((m_flags & kCaching) == 0)
  {
    m_flags |= kCaching;
    reset();
  }
}

void OdGiDgLinetyperImpl::disableCaching()
{
  if ((m_flags & kCaching) != 0)
  {
    m_flags &= ~OdUInt32(kCaching);
    reset();
  }
}

void OdGiDgLinetyperImpl::reset()
{
  // Must precede destroyCache, since the current entry may be one of the cached entries about to
  // be freed.
  m_pCurrentEntry = &m_defaultEntry;
  OdGiDgLinetypeCache::destroyCache(m_cache);
  OdGiDgLinetypeCacheEntry fresh;
  OdGiDgLinetypeCache::moveAssignEntry(m_defaultEntry, fresh);
  // Forgetting the last id forces the next setDgLinetype to prepare or look up its style, even
  // when it asks for the same id and scale as before.
  m_hasLast = false;
  m_lastId = nullptr;
  m_databaseLineStyles.clear();
  // The applier still has the address of the former entry, so it is given the emptied default
  // entry at once.
  m_pDgApplier->setComponents(m_pCurrentEntry, m_linetypeScale);
}

OdGiDrawablePtr OdGiDgLinetyperImpl::openDrawable(OdDbStub* id) const
{
  OdGiContext* giContext = m_pDrawContext ? m_pDrawContext->giContext() : nullptr;
  // Without a context or an id the result is null, which prepareEntry turns into a continuous
  // style and prepareSymbols into an empty slot.
  if (!giContext || !id)
    return OdGiDrawablePtr();
  OdGiContextForDgDatabase* context = OdGiContextForDgDatabase::fromContext(giContext);
  try
  {
    // A drawing database's linetypes and symbol blocks open through its
    // own context.
    if (!context)
      return giContext->drawableOf(id);
    return context->openDrawable(OdDgElementId(reinterpret_cast<OdDgElementStub*>(id)));
  }
  catch (const OdError&)
  {
    // What cannot be opened as a drawable draws nothing of its own here.
    return OdGiDrawablePtr();
  }
}

bool OdGiDgLinetyperImpl::isDgLineStyle(OdDbStub* lineTypeId)
{
  if (!lineTypeId || !m_pDrawContext)
    return false;
  // Every line type of a DGN drawing is a line-style record.
  OdGiContext* giContext = m_pDrawContext->giContext();
  if (OdGiContextForDgDatabase::fromContext(giContext))
    return true;
  if (!giContext)
    return false;
  // Another drawing's linetype is one when its record says so; asked
  // without traits, which builds nothing.
  auto found = m_databaseLineStyles.find(lineTypeId);
  // The answer is remembered per id, negative ones included, so a linetype is opened for this
  // question once until reset() clears the map.
  if (found != m_databaseLineStyles.end())
    return found->second;
  OdGiDrawablePtr drawable = openDrawable(lineTypeId);
  const bool dgn = !drawable.isNull() && (drawable->setAttributes(nullptr) & kDatabaseLineStyle) != 0;
  m_databaseLineStyles.emplace(lineTypeId, dgn);
  return dgn;
}

double OdGiDgLinetyperImpl::modelTransformScale() const
{
  if (!m_pDrawContext)
    return 1.0;
  // The transform is measured along X alone, so a matrix that scales X by 3 and Y by 5 gives 3. A
  // zero or non-finite length gives 1.0, which keeps later products usable.
  const double length = (m_pDrawContext->conveyorModelToWorld() * OdGeVector3d::kXAxis).length();
  return std::isfinite(length) && length > kTol ? length : 1.0;
}

void OdGiDgLinetyperImpl::handToApplier()
{
  // A style that passes is not stroked, so the applier keeps its former components in that case.
  if ((m_flags & kPassMask) == 0)
    m_pDgApplier->setComponents(m_pCurrentEntry, m_linetypeScale);
}

void OdGiDgLinetyperImpl::prepareEntry(OdDbStub* id, double alternativeScale, bool followsModel)
{
  OdGiDrawablePtr drawable = openDrawable(id);
  if (drawable.get())
  {
    // The record fills the current entry through the traits during this call, and its result
    // replaces all of m_flags. Bits that must outlast a style change are put back by
    // setDgLinetype.
    m_flags = drawable->setAttributes(m_pTraits.get());
    if (followsModel && (m_flags & kScaleFollowsModel) == 0)
      m_linetypeScale = m_requestedScale = alternativeScale;
    // Runs after the record has delivered its components, and before the test below, which reads
    // the kNoComponents bit that it sets.
    prepareSymbols();
    if ((m_flags & (kByCell | kByLevel | kContinuous)) == 0 &&
        (m_pCurrentEntry->flags & OdGiDgLinetypeCacheEntry::kNoComponents) != 0)
      m_flags |= kContinuous;
    // The ratio keeps a scale changed by the record itself, so a cached style can apply it to
    // other requests. Requested 2 and changed to 3 gives 1.5; a later request for 4 then draws at
    // 6. A requested scale of zero is kept out of the division.
    m_pCurrentEntry->scaleRatio = !differ(m_linetypeScale, m_requestedScale) || m_requestedScale == 0.0
                                    ? 1.0
                                    : m_linetypeScale / m_requestedScale;
  }
  else
    m_flags = kContinuous;
  // A cache hit does not open the record again, so the flags have to be stored with the entry.
  m_pCurrentEntry->savedFlags = m_flags;
}

void OdGiDgLinetyperImpl::prepareSymbols()
{
  OdGiDgLinetypeCacheEntry& entry = *m_pCurrentEntry;
  const std::vector<OdGiDgLinetypeComponent>& components = entry.componentList();
  if (components.empty())
    entry.flags |= OdGiDgLinetypeCacheEntry::kNoComponents;
  else
    entry.flags &= ~OdUInt16(OdGiDgLinetypeCacheEntry::kNoComponents);
  // The kNoComponents bit has been brought up to date by now, but the other bits and the symbol
  // slots are left alone for a style that draws no strokes.
  if ((m_flags & kContinuous) != 0 || components.empty())
    return;
  if (components.size() > 1)
    entry.flags |= OdGiDgLinetypeCacheEntry::kManyComponents;
  else
    entry.flags &= ~OdUInt16(OdGiDgLinetypeCacheEntry::kManyComponents);
  // Slots are collected before anything is recorded. Three strokes with the same symbol id share
  // one slot, so that symbol is recorded once.
  for (const OdGiDgLinetypeComponent& c : components)
    for (const OdGiDgLinetypeStroke& s : c.strokes)
      if (s.hasSymbol())
        OdGiDgLinetypeCache::symbolSlot(entry.symbols, entry.symbols.end(),
                                        reinterpret_cast<OdDbStub*>(s.symbol.stub())) = nullptr;
  // The bit says that recording was attempted, not that it succeeded: a symbol that cannot be
  // opened or recorded leaves its slot null.
  entry.flags |= OdGiDgLinetypeCacheEntry::kSymbolsRecorded;
  OdGiContext* context = m_pDrawContext ? m_pDrawContext->giContext() : nullptr;
  for (auto& slot : entry.symbols)
  {
    OdGiDrawablePtr source = openDrawable(slot.first);
    if (source.isNull())
      continue;
    OdGiDgSymDrawablePtr symbol = OdGiDgSymDrawable::createObject();
    bool recorded = false;
    try
    {
      recorded = OdGiDgSymRecorder::recordSymbol(*symbol, *source, context);
    }
    catch (const OdError&)
    {
      // Without its nodes a symbol cannot be recorded; the strokes still are.
      recorded = false;
    }
    if (recorded)
      slot.second = OdGiDrawablePtr(symbol.get());
  }
}

OdUInt32 OdGiDgLinetyperImpl::setDgLinetype(OdDbStub* lineTypeId, double scale, double minPatternLength,
                                            double alternativeScale)
{
  const bool followsModel = m_pDrawContext && m_pDrawContext->linetypeScaleFollowsModel();
  if ((m_flags & kScaleFollowsModel) != 0)
  {
    const double factor = modelTransformScale();
    if (followsModel)
      scale *= factor;
    m_modifiers.trueWidthScale = factor;
  }
  else if (followsModel)
    scale = alternativeScale;
  // Preparing a style, or taking one from the cache, overwrites m_flags as a whole. These bits are
  // set aside here and merged back at the end.
  const OdUInt32 kept = m_flags & kKeptMask;

  if ((m_flags & kCaching) != 0)
  {
    // With the same id and scale as last time the current entry and flags still hold, and neither
    // the cache nor the record is consulted.
    if (!m_hasLast || lineTypeId != m_lastId || differ(scale, m_requestedScale))
    {
      m_linetypeScale = m_requestedScale = scale;
      auto found = m_cache.find(lineTypeId);
      if (found != m_cache.end())
      {
        OdGiDgLinetypeCacheEntry& entry = found->second;
        m_flags = entry.savedFlags;
        if (followsModel && (m_flags & kScaleFollowsModel) == 0)
          m_linetypeScale = alternativeScale;
        // The stored ratio repeats the change the record made to its scale when it was prepared,
        // because its setAttributes is not called on this path.
        if (differ(entry.scaleRatio, 1.0))
          m_linetypeScale *= entry.scaleRatio;
        m_pCurrentEntry = &entry;
        handToApplier();
      }
      else
      {
        OdGiDgLinetypeCacheEntry fresh;
        // The style is built in a local entry and joins the cache only when complete, so a failed
        // preparation leaves no half-filled entry there.
        m_pCurrentEntry = &fresh;
        try
        {
          prepareEntry(lineTypeId, alternativeScale, followsModel);
        }
        catch (...)
        {
          // The local entry is destroyed as the exception leaves, so the current pointer must not
          // stay on it.
          m_pCurrentEntry = &m_defaultEntry;
          throw;
        }
        // The local entry gives its symbols to the cache, and the current pointer moves to the
        // cached node. That node keeps its address while other styles are added.
        m_pCurrentEntry = OdGiDgLinetypeCache::insertEntry(m_cache, lineTypeId, fresh).first;
        handToApplier();
      }
      m_lastId = lineTypeId;
      m_hasLast = true;
    }
  }
  else
  {
    if (!m_hasLast || lineTypeId != m_lastId || differ(scale, m_requestedScale))
    {
      m_linetypeScale = m_requestedScale = scale;
      m_pCurrentEntry = &m_defaultEntry;
      OdGiDgLinetypeCacheEntry fresh;
      // Without a cache the default entry is reused for each style, so what the previous one left
      // in it, symbols included, is released first.
      OdGiDgLinetypeCache::moveAssignEntry(m_defaultEntry, fresh);
      prepareEntry(lineTypeId, alternativeScale, followsModel);
      m_lastId = lineTypeId;
      m_hasLast = true;
    }
    // Unlike the caching path, this hands the entry over on every call, even when the style has
    // not changed.
    handToApplier();
  }

  // Too short to stroke: a pattern no longer than nothing, or shorter than
  // asked. Plain dash lists keep their dashes however short.
  bool dashList = false;
  // One dash-list component is enough to exempt the whole style from the minimum length.
  for (const OdGiDgLinetypeComponent& c : m_pCurrentEntry->componentList())
    dashList = dashList || (c.flags & OdGiDgLinetypeComponent::kDashList) != 0;
  const double maxLength = m_pCurrentEntry->maximumLength;
  bool tooShort;
  // For a dash list, or a maximum length of about zero, minPatternLength is not consulted and only
  // a continuous style gets the bit.
  if (std::fabs(maxLength) <= kTol || dashList)
    tooShort = (m_flags & kContinuous) != 0;
  else
    tooShort = (m_flags & kContinuous) != 0 || minPatternLength > maxLength * m_linetypeScale;
  m_flags = tooShort ? (m_flags | kTooShort) : (m_flags & ~OdUInt32(kTooShort));

  m_flags = (m_flags & ~OdUInt32(kKeptMask)) | kept;
  // The caller gets the style's flags without the kept bits, which stay in m_flags.
  return m_flags & ~OdUInt32(kKeptMask);
}

void OdGiDgLinetyperImpl::setNormal(const OdGeVector3d* pNormal)
{
  if (pNormal && !pNormal->isZeroLength())
  {
    m_normal = *pNormal;
    m_noNormal = false;
  }
  else
  {
    // A missing or zero normal still leaves a usable direction, and m_noNormal records that it is
    // a substitute.
    m_normal = OdGeVector3d::kZAxis;
    m_noNormal = true;
  }
}

bool OdGiDgLinetyperImpl::normalQuery(OdGeVector3d& normal) const
{
  // The result is true when no normal was given, not when one was found; `normal` is filled in
  // both cases.
  normal = m_normal;
  return m_noNormal;
}

void OdGiDgLinetyperImpl::fixNormal()
{
  if (m_noNormal)
    m_normal = OdGeVector3d::kZAxis;
  else if (m_normal.z < -kTol)
    m_normal = -m_normal;
}

double OdGiDgLinetyperImpl::simpleComponentScale(bool fit, const std::vector<OdGiDgLinetypeComponent>& components,
                                                 double defaultScale)
{
  (void)components;
  (void)defaultScale;
  double scale = m_linetypeScale;
  // This product is what remains when there is no view, or when the view yields no finite value;
  // otherwise the view's own value replaces it below.
  if (m_pDrawContext && m_pDrawContext->linetypeScaleFollowsModel())
    scale *= modelTransformScale();
  // Plain dash lists are lengths in the view: where there is a view, it
  // decides. A fitted list takes one unit per device unit across the larger
  // side of what the view shows; a view without bounds or width cannot fit
  // and leaves the scale as it is.
  if (const OdGiViewport* pView = m_pDrawContext ? m_pDrawContext->conveyorViewport() : nullptr)
  {
    if (!fit)
    {
      const double own = pView->linetypeScaleMultiplier();
      if (std::isfinite(own))
        scale = own;
    }
    else
    {
      OdGePoint2d lowerLeft, upperRight;
      double width = 0.0, height = 0.0;
      if (pView->getViewportDcCorners(lowerLeft, upperRight) && pView->getViewFieldSize(width, height))
      {
        const double across = upperRight.x - lowerLeft.x;
        // A view field of 400 by 300 shown across 800 device units gives 400 / 800 = 0.5. The
        // division comes before the width test, but its result is used only if the width is above
        // the tolerance and the quotient finite.
        const double fitted = std::max(width, height) / across;
        if (std::fabs(across) > kTol && std::isfinite(fitted))
          scale = fitted;
      }
    }
  }
  // A negative scale, from the style or the view, is used by its size alone, so dash lengths do
  // not change sign.
  return std::fabs(scale);
}

bool OdGiDgLinetyperImpl::abortPoll() { return m_pDrawContext && m_pDrawContext->conveyorAbort(); }

void OdGiDgLinetyperImpl::addSegment(OdInt32 numPoints, const OdGePoint3d* points)
{
  OdGiLinetyperImpl::addSegment(numPoints, points);
}

void OdGiDgLinetyperImpl::addShape(const OdGiLinetypeDash& dash, const OdGePoint3d& position,
                                   const OdGeVector3d& direction, double scale)
{
  OdGiLinetyperImpl::addShape(dash, position, direction, scale);
}

// ---------------------------------------------------------------------------

void odDgRegisterLineStyleRenderer(std::vector<std::function<void()>>& undo)
{
  OdGiDgLinetyper::rxInit(&OdGiDgLinetyperImpl::pseudoConstructor);
  // The undo step is added after the class is registered, so a registration that throws leaves no
  // matching removal in the list.
  undo.push_back([] { OdGiDgLinetyper::rxUninit(); });
}
