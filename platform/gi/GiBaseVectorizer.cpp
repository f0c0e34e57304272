// The base vectorizer: traits, transforms, clipping, line types and the
// nested drawing of drawables.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorNodes.h"
#include "OdGiDgLinetyper.h"
#include "OdGiTextStyle.h"

namespace
{
// Turns the primitives of drawables into geometry in output units for one destination. A primitive
// is taken through m_modelToDevice and then goes to m_pDest whole, to the DGN line-style node, or,
// while a clip, a perspective or a dash pattern is active, through the Stage, whose output comes
// back to emitPolyline and emitArea. Those apply dashes, perspective division and clipping, in
// that order. Traits are resolved lazily in effectiveTraits(), so code that writes m_traits must
// clear m_effectiveValid and set m_traitsChanged. OdGiExtCalc uses the same path to collect a
// bounding box.
constexpr double kPi = 3.14159265358979323846;

bool isFin(const OdGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool isFin(const OdGeVector3d& v)
{
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Gives v at unit length, or the fallback as it stands when v is not finite or has practically no
// length. The tolerance of 1e-300 matters: with the default one normalize() would leave a vector
// of length 1e-11 unchanged, and a strong down-scaling makes such short vectors from sound input.
OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  if (!isFin(v) || v.isZeroLength(OdGeTol(1e-300)))
    return fallback;
  OdGeVector3d u = v;
  return u.normalize(OdGeTol(1e-300));
}

void transformAll(const OdGeMatrix3d& m, std::vector<OdGePoint3d>& pts)
{
  for (auto& p : pts)
    p = m * p;
}

// A copy of the caller's points in device coordinates; theirs stay as given.
std::vector<OdGePoint3d> transformed(const OdGeMatrix3d& m, const OdGePoint3d* pts, size_t n)
{
  // Callers test n and pts first: a negative count cast to size_t would ask for an enormous
  // vector.
  std::vector<OdGePoint3d> out(pts, pts + n);
  transformAll(m, out);
  return out;
}
} // namespace

// Breaks primitives down for the vectorizer when clipping or dashing is
// needed; its output goes back to the vectorizer's emit functions.
class OdGiBaseVectorizer::Stage : public OdGiGeometrySimplifier
{
public:
  // The stage keeps a reference to the vectorizer and uses it as its draw context, so it must not
  // outlive it.
  explicit Stage(OdGiBaseVectorizer& owner) : m_owner(owner), m_depthDeviation(owner)
  {
    setDrawContext(&owner);
    setDeviation(&m_depthDeviation);
  }
  // The flag is read at the moment of output, so whoever calls the stage decides by setting
  // applyLinetype beforehand whether the resulting lines are dashed.
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { m_owner.emitPolyline(n, pts, applyLinetype); }
  // The normal is not handed on, so an area that came through the stage reaches the destination
  // without one.
  void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override
  {
    m_owner.emitArea({std::vector<OdGePoint3d>(pts, pts + n)});
  }
  // The contours lie one after another in pts: counts {4, 3} mean points 0 to 3 and then 4 to 6.
  // They go to emitArea in one call, since a hole sent on its own would be filled as an area.
  void polygonWithHolesOut(OdInt32 numContours, const OdInt32* counts, const OdGePoint3d* pts) override
  {
    std::vector<std::vector<OdGePoint3d>> contours;
    for (OdInt32 i = 0; i < numContours; ++i)
    {
      contours.emplace_back(pts, pts + counts[i]);
      pts += counts[i];
    }
    m_owner.emitArea(contours);
  }
  // Off by default. It is switched on just for line work such as circles and open arcs; glyphs and
  // faces go through the same stage and have to stay solid.
  bool applyLinetype = false;

private:
  // Curves are cut before the perspective division, which enlarges what
  // is near the eye by 1 / w: there the chords must keep to w times the
  // deviation (farther away, where w is above 1, to the deviation itself).
  class DepthDeviation : public OdGiDeviation
  {
  public:
    // Reads the owner's deviation and perspective at each request, so later changes of the view
    // count without telling this object.
    explicit DepthDeviation(const OdGiBaseVectorizer& owner) : m_owner(owner) {}
    double deviation(OdGiDeviationType, const OdGePoint3d& point) const override
    {
      if (!m_owner.m_perspective)
        return m_owner.m_deviation;
      const double w = m_owner.perspectiveW(point);
      // With a deviation of 0.5, w = 0.1 gives 0.05 and w = 4 stays at 0.5. The lower bound of
      // 1e-3 keeps the result above zero for points at or behind the eye, where chords would
      // otherwise have to be endlessly short; a w that is not finite leaves the deviation
      // unscaled.
      return m_owner.m_deviation * (std::isfinite(w) ? std::min(1.0, std::max(w, 1e-3)) : 1.0);
    }

  private:
    const OdGiBaseVectorizer& m_owner;
  };

  OdGiBaseVectorizer& m_owner;
  DepthDeviation m_depthDeviation;
};

// The destination pointer seen as a conveyor output.
class OdGiBaseVectorizer::Output : public OdGiConveyorOutput
{
public:
  explicit Output(OdGiBaseVectorizer& v) : m_v(v) {}
  // Nothing is stored here: m_pDest in the vectorizer is the one record of the destination, read
  // by the primitives and by LineStyleOutput too, so a new destination counts for all of them at
  // once.
  void setDestGeometry(OdGiConveyorGeometry& dest) override { m_v.m_pDest = &dest; }
  OdGiConveyorGeometry& destGeometry() const override
  {
    // A missing destination is replaced by the empty geometry, because the function returns a
    // reference and has no way to say null.
    return m_v.m_pDest ? *m_v.m_pDest : OdGiEmptyGeometry::instance();
  }

private:
  OdGiBaseVectorizer& m_v;
};

// What the DGN line-style node draws goes on as the vectorizer's own
// output would: straight to the destination while nothing is clipped and
// the view has no perspective, else through the clipping and division.
// Nothing here is dashed again.
class OdGiBaseVectorizer::LineStyleOutput : public OdGiConveyorGeometry
{
public:
  explicit LineStyleOutput(OdGiBaseVectorizer& v) : m_v(v) {}

  // Asked anew for each primitive, so a clip boundary pushed between two of them sends the second
  // another way.
  bool direct() const { return m_v.m_clip.isUnbounded() && !m_v.m_perspective; }
  OdGiConveyorGeometry& dest() const
  {
    return m_v.m_pDest ? *m_v.m_pDest : static_cast<OdGiConveyorGeometry&>(OdGiEmptyGeometry::instance());
  }
  // The stage breaks down what cannot go whole, without a line type.
  template <class F> void staged(F f)
  {
    // Puts the flag back when f throws as well; a flag left changed would alter the line type of
    // later primitives.
    struct Restore
    {
      bool& flag;
      bool saved;
      ~Restore() { flag = saved; }
    } restore{m_v.m_pStage->applyLinetype, m_v.m_pStage->applyLinetype};
    m_v.m_pStage->applyLinetype = false;
    f(static_cast<OdGiConveyorGeometry&>(*m_v.m_pStage));
  }
  // f makes one and the same call on whichever geometry it is given, which keeps the choice
  // between destination and stage in one place for the procs below.
  template <class F> void route(F f)
  {
    if (direct())
      f(dest());
    else
      staged(f);
  }

  void plineProc(const OdGiPolyline& p, const OdGeMatrix3d* x, OdUInt32 f, OdUInt32 n) override
  {
    route([&](OdGiConveyorGeometry& g) { g.plineProc(p, x, f, n); });
  }
  // Points need no breaking down, so the clipped case skips the stage. The line type must be off
  // there: with true, emitPolyline would send the dashes back into the node that has just made
  // them, without end. Normal, extrusion and marker do not survive this way.
  void polylineProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e,
                    OdGiSelectionMarker m) override
  {
    if (direct())
      dest().polylineProc(n, v, nr, e, m);
    else
      m_v.emitPolyline(n, v, false);
  }
  // The count and pointer are tested just where a vector is built from them; the direct call
  // passes them on as they came.
  void polygonProc(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* nr, const OdGeVector3d* e) override
  {
    if (direct())
      dest().polygonProc(n, v, nr, e);
    else if (n > 0 && v)
      m_v.emitArea({std::vector<OdGePoint3d>(v, v + n)});
  }
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override
  {
    route([&](OdGiConveyorGeometry& g) { g.xlineProc(a, b); });
  }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override
  {
    route([&](OdGiConveyorGeometry& g) { g.rayProc(a, b); });
  }
  void meshProc(OdInt32 r, OdInt32 c, const OdGePoint3d* v, const OdGiEdgeData* ed, const OdGiFaceData* fd,
                const OdGiVertexData* vd) override
  {
    route([&](OdGiConveyorGeometry& g) { g.meshProc(r, c, v, ed, fd, vd); });
  }
  void shellProc(OdInt32 nv, const OdGePoint3d* v, OdInt32 fs, const OdInt32* f, const OdGiEdgeData* ed,
                 const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    route([&](OdGiConveyorGeometry& g) { g.shellProc(nv, v, fs, f, ed, fd, vd); });
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d* e) override
  {
    route([&](OdGiConveyorGeometry& g) { g.circleProc(c, r, n, e); });
  }
  void circleProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, const OdGeVector3d* e) override
  {
    route([&](OdGiConveyorGeometry& g) { g.circleProc(a, b, c, e); });
  }
  void circularArcProc(const OdGePoint3d& c, double r, const OdGeVector3d& n, const OdGeVector3d& s, double sw,
                       OdGiArcType t, const OdGeVector3d* e) override
  {
    route([&](OdGiConveyorGeometry& g) { g.circularArcProc(c, r, n, s, sw, t, e); });
  }
  void circularArcProc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType t,
                       const OdGeVector3d* e) override
  {
    route([&](OdGiConveyorGeometry& g) { g.circularArcProc(a, b, c, t, e); });
  }
  void ellipArcProc(const OdGeEllipArc3d& a, const OdGePoint3d* o, OdGiArcType t, const OdGeVector3d* e) override
  {
    route([&](OdGiConveyorGeometry& g) { g.ellipArcProc(a, o, t, e); });
  }
  void nurbsProc(const OdGeNurbCurve3d& c) override
  {
    route([&](OdGiConveyorGeometry& g) { g.nurbsProc(c); });
  }
  void textProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* m, OdInt32 l,
                bool raw, const OdGiTextStyle* s, const OdGeVector3d* e) override
  {
    route([&](OdGiConveyorGeometry& g) { g.textProc(p, u, v, m, l, raw, s, e); });
  }
  void shapeProc(const OdGePoint3d& p, const OdGeVector3d& u, const OdGeVector3d& v, int n, const OdGiTextStyle* s,
                 const OdGeVector3d* e) override
  {
    route([&](OdGiConveyorGeometry& g) { g.shapeProc(p, u, v, n, s, e); });
  }
  void rasterImageProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const OdGiRasterImage* img,
                       const OdGePoint2d* b, OdUInt32 nb, bool t, double br, double co, double fa) override
  {
    route([&](OdGiConveyorGeometry& g) { g.rasterImageProc(o, u, v, img, b, nb, t, br, co, fa); });
  }
  void metafileProc(const OdGePoint3d& o, const OdGeVector3d& u, const OdGeVector3d& v, const void* mf, bool dc,
                    bool clip) override
  {
    route([&](OdGiConveyorGeometry& g) { g.metafileProc(o, u, v, mf, dc, clip); });
  }
  void polypointProc(OdInt32 n, const OdGePoint3d* v, const OdCmEntityColor* c, const OdGiTransparency* t,
                     const OdGeVector3d* nr, const OdGeVector3d* e, const OdGiSelectionMarker* m,
                     OdInt32 ps) override
  {
    route([&](OdGiConveyorGeometry& g) { g.polypointProc(n, v, c, t, nr, e, m, ps); });
  }
  void rowOfDotsProc(OdInt32 n, const OdGePoint3d& s, const OdGeVector3d& d) override
  {
    route([&](OdGiConveyorGeometry& g) { g.rowOfDotsProc(n, s, d); });
  }
  void edgeProc(const OdGiEdge2dArray& edges, const OdGeMatrix3d* x) override
  {
    route([&](OdGiConveyorGeometry& g) { g.edgeProc(edges, x); });
  }

private:
  OdGiBaseVectorizer& m_v;
};

// The helpers are bound to this object's address, and two of them are later wired to the
// line-style node. A copy or move of the vectorizer would need helpers of its own.
OdGiBaseVectorizer::OdGiBaseVectorizer()
  : m_pStage(new Stage(*this)), m_pOutput(new Output(*this)), m_pLineStyleOutput(new LineStyleOutput(*this)),
    m_pLineStyleEntry(new OdGiConveyorEntryPoint)
{
}

OdGiBaseVectorizer::~OdGiBaseVectorizer()
{
  // The node keeps pointers at our entry point and output: it goes first.
  if (m_pDgLinetyper.get())
    m_pDgLinetyper->input().removeSourceNode(*m_pLineStyleEntry);
  m_pDgLinetyper = nullptr;
}

// Makes the node on first need. While no class description is registered nothing is recorded, so a
// later call looks again; once a creation has been tried, m_dgLinetyperTried prevents a second
// attempt and a second warning. Null tells callers to go on with plain line types.
OdGiDgLinetyper* OdGiBaseVectorizer::dgLinetyper() const
{
  if (m_pDgLinetyper.get() || m_dgLinetyperTried || !OdGiDgLinetyper::desc())
    return m_pDgLinetyper.get();
  m_dgLinetyperTried = true;
  OdGiDgLinetyperPtr node;
  try
  {
    node = odGiCreateConveyorNode<OdGiDgLinetyper>();
  }
  catch (const OdError& e)
  {
    // Lines are then drawn with the plain line types; said once.
    const_cast<OdGiBaseVectorizer*>(this)->warn(OdString(L"DGN line styles are drawn continuous: ") + e.description());
    return nullptr;
  }
  OdGiBaseVectorizer* self = const_cast<OdGiBaseVectorizer*>(this);
  node->setDrawContext(self);
  node->setDeviation(m_deviation);
  node->setTraitsContext(self);
  node->enableCaching();
  // A styled line enters at m_pLineStyleEntry, which dgLineStyleInput() hands out, runs through
  // the node and leaves through m_pLineStyleOutput for the destination or the clipping.
  node->input().addSourceNode(*m_pLineStyleEntry);
  node->output().setDestGeometry(*m_pLineStyleOutput);
  // Stored last, so that a step above that throws leaves the member null instead of holding a node
  // that is half wired.
  m_pDgLinetyper = node;
  return m_pDgLinetyper.get();
}

// The sign is dropped as well: -2 gives 2, while 0, NaN or a missing context gives 1. The result
// is thus positive and finite, and multiplying by it cannot wipe out a dash pattern.
double OdGiBaseVectorizer::commonLinetypeScale() const
{
  const double common = m_pContext ? m_pContext->commonLinetypeScale() : 1.0;
  // A context without a usable scale leaves line types as they are.
  return std::isfinite(common) && std::fabs(common) > 1e-10 ? std::fabs(common) : 1.0;
}

bool OdGiBaseVectorizer::isDgLineStyleActive() const
{
  if (!m_linetypesOn || !m_pContext)
    return false;
  // This has to run before m_penLinetypeOn is read, because resolving the traits is what sets that
  // flag. A line type from the plot style pen outranks the object's DGN style.
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  if (m_penLinetypeOn || !traits.lineType)
    return false;
  // Asked for last, so the node is not created until an object that has a line type is drawn with
  // line types on.
  OdGiDgLinetyper* node = dgLinetyper();
  return node && node->isDgLineStyle(traits.lineType);
}

// Returns the place to send line work to, or null when the caller has to draw it another way. The
// call also loads the current pattern and scale into the node, so it belongs directly before the
// drawing; a result kept over a change of traits would draw with the old pattern.
OdGiConveyorGeometry* OdGiBaseVectorizer::dgLineStyleInput()
{
  if (!m_pDest || !isDgLineStyleActive())
    return nullptr;
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  // Lines reach the node in output units: the pattern scales with the view.
  double scale = traits.lineTypeScale * commonLinetypeScale() * m_modelToDevice.scale();
  if (!std::isfinite(scale))
    scale = 1.0;
  // The node exists here: isDgLineStyleActive() has just obtained it and answered true.
  m_pDgLinetyper->setDgLinetype(traits.lineType, scale, 0.0, scale);
  return m_pLineStyleEntry.get();
}

OdGiConveyorOutput& OdGiBaseVectorizer::output() { return *m_pOutput; }

void OdGiBaseVectorizer::setWorldToDeviceTransform(const OdGeMatrix3d& x)
{
  m_worldToDevice = x;
  m_perspective = false;
  // The comparison is exact on purpose of the split: a bottom row of 0, 0, 0, 1 is a plain affine
  // matrix, and whatever differs from it is treated as a perspective.
  if (x[3][0] != 0.0 || x[3][1] != 0.0 || x[3][2] != 0.0 || x[3][3] != 1.0)
  {
    // x = P A with A the affine rows of x: a point's divisor is x's bottom
    // row applied to the point, that is q = row3 A^-1 applied to A's image.
    // A bottom row that cannot be used (not finite, or an affine part that
    // cannot be inverted) is dropped: the view is drawn without it.
    OdGeMatrix3d affine = x;
    affine[3][0] = affine[3][1] = affine[3][2] = 0.0;
    affine[3][3] = 1.0;
    m_worldToDevice = affine;
    OdGeMatrix3d inv;
    if (affine.inverse(inv, 1e-300))
    {
      // Take an affine part that scales by 2 and a bottom row (0, 0, -0.1, 1). The inverse scales
      // by 0.5, so the row becomes (0, 0, -0.05, 1). A world z of 4 has the divisor 1 - 0.4 = 0.6,
      // and its device z of 8 gives 1 - 0.4 = 0.6 as well.
      for (int c = 0; c < 4; ++c)
      {
        double q = 0.0;
        for (int k = 0; k < 4; ++k)
          q += x[3][k] * inv[k][c];
        m_perspectiveRow[c] = q;
      }
      bool finite = true;
      for (double q : m_perspectiveRow)
        finite = finite && std::isfinite(q);
      m_perspective = finite;
    }
  }
  // m_modelToDevice is a stored product and has to follow m_worldToDevice. Regions already on the
  // clip stack are in output coordinates and are not recomputed, so the view transform should be
  // set before boundaries are pushed.
  recompose();
}

// Joins the two stored halves again: an identity whose bottom row is the perspective row, times
// the affine part, gives back the matrix that was set, up to rounding.
OdGeMatrix3d OdGiBaseVectorizer::worldToDeviceTransform() const
{
  if (!m_perspective)
    return m_worldToDevice;
  OdGeMatrix3d p;
  for (int c = 0; c < 4; ++c)
    p[3][c] = m_perspectiveRow[c];
  return p * m_worldToDevice;
}

namespace
{
// Points nearer the eye's plane than this share of the target's distance
// are cut away: they would divide by (nearly) nothing.
constexpr double kNearW = 1e-3;
} // namespace

// Expects a point that has already been through the affine part, not a world point. A divisor of 1
// leaves the point where it is, a larger one draws it in towards the origin, and one below kNearW
// marks it for cutting.
double OdGiBaseVectorizer::perspectiveW(const OdGePoint3d& p) const
{
  const double* q = m_perspectiveRow;
  return q[0] * p.x + q[1] * p.y + q[2] * p.z + q[3];
}

// Splits a polyline at the near plane and divides what lies in front of it. A line that goes
// behind the eye and returns gives two runs, since joining them would draw a false line across the
// view.
void OdGiBaseVectorizer::projectRuns(OdInt32 n, const OdGePoint3d* pts,
                                     std::vector<std::vector<OdGePoint3d>>& runs) const
{
  runs.clear();
  std::vector<OdGePoint3d> run;
  auto divided = [](const OdGePoint3d& p, double w) { return OdGePoint3d(p.x / w, p.y / w, p.z / w); };
  auto flush = [&] {
    if (!run.empty())
      runs.push_back(std::move(run));
    // A vector that has been moved from is valid but its content is unspecified, so it is emptied
    // explicitly before the next run starts.
    run.clear();
  };
  for (OdInt32 i = 0; i < n; ++i)
  {
    const double w = perspectiveW(pts[i]);
    const bool in = w >= kNearW;
    if (i > 0)
    {
      const double w0 = perspectiveW(pts[i - 1]);
      const bool in0 = w0 >= kNearW;
      // One end lies in front of the near plane and the other does not, so w0 and w differ and the
      // division below is sound. With w0 = 1 and w = -1, t is 0.999 / 2 = 0.4995, just short of
      // the middle.
      if (in0 != in)
      {
        // Where the segment crosses the near plane.
        const double t = (w0 - kNearW) / (w0 - w);
        const OdGePoint3d c = pts[i - 1] + (pts[i] - pts[i - 1]) * t;
        // The divisor at the crossing is kNearW by construction, so it is used directly instead of
        // being computed again with rounding. When the line leaves, this point ends the run; when
        // it enters, it begins the next one.
        run.push_back(divided(c, kNearW));
        if (!in)
          flush();
      }
    }
    if (in)
      run.push_back(divided(pts[i], w));
  }
  flush();
  // A single point stays a dot only where the polyline was one.
  if (n > 1)
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const std::vector<OdGePoint3d>& r) { return r.size() < 2; }),
               runs.end());
}

void OdGiBaseVectorizer::projectArea(const std::vector<std::vector<OdGePoint3d>>& contours,
                                     std::vector<std::vector<OdGePoint3d>>& out) const
{
  out.clear();
  for (const auto& c : contours)
  {
    // The contour cut by the near plane (one plane of Sutherland and
    // Hodgman), then divided.
    std::vector<OdGePoint3d> cut;
    const size_t n = c.size();
    for (size_t i = 0; i < n; ++i)
    {
      const OdGePoint3d& a = c[i];
      // The index wraps, so the edge from the last point back to the first is cut as well and the
      // contour need not repeat its first point.
      const OdGePoint3d& b = c[(i + 1) % n];
      const double wa = perspectiveW(a), wb = perspectiveW(b);
      const bool ina = wa >= kNearW, inb = wb >= kNearW;
      // The point itself goes in before the crossing on the edge that follows it; the other order
      // would make the outline cross itself.
      if (ina)
        cut.push_back(OdGePoint3d(a.x / wa, a.y / wa, a.z / wa));
      if (ina != inb)
      {
        // The ends lie on different sides of the plane, so wa - wb is not zero.
        const OdGePoint3d x = a + (b - a) * ((wa - kNearW) / (wa - wb));
        cut.push_back(OdGePoint3d(x.x / kNearW, x.y / kNearW, x.z / kNearW));
      }
    }
    // A contour wholly behind the plane leaves nothing, and fewer than three points enclose no
    // area.
    if (cut.size() >= 3)
      out.push_back(std::move(cut));
  }
}

// Rebuilds m_clip from the view's region and the whole stack, because an intersection cannot be
// undone. That is why popClipBoundary() and the clean-up after a drawable call this with
// m_viewClip itself.
void OdGiBaseVectorizer::setViewClipRegion(const OdGiClipRegion& region)
{
  m_viewClip = region;
  m_clip = m_viewClip;
  for (const auto& c : m_clipStack)
    m_clip = m_clip.intersectWith(c);
}

// NaN, infinite, zero and negative values are ignored and the earlier deviation stays. The
// line-style node is told here if it exists already; one made later takes m_deviation when it is
// created.
void OdGiBaseVectorizer::setDeviation(double deviation)
{
  if (std::isfinite(deviation) && deviation > 0)
  {
    m_deviation = deviation;
    m_pStage->setDeviation(deviation);
    if (m_pDgLinetyper.get())
      m_pDgLinetyper->setDeviation(deviation);
  }
}

double OdGiBaseVectorizer::deviation(OdGiDeviationType, const OdGePoint3d&) const
{
  // Asked in model units: the output deviation over the model's scale.
  const double s = m_modelToDevice.scale();
  // An output deviation of 0.5 under a scale of 10 allows 0.05 in model units. A scale of zero or
  // one that is not finite cannot be divided by, so the output value is returned unchanged.
  return s > 0 && std::isfinite(s) ? m_deviation / s : m_deviation;
}

// To be called after a change of m_worldToDevice or m_modelToWorld. The top of the model stack is
// already the product of the entries below it, so one multiplication is enough.
void OdGiBaseVectorizer::recompose()
{
  m_modelToDevice = m_modelToWorld.empty() ? m_worldToDevice : m_worldToDevice * m_modelToWorld.back();
}

// The vectorizer is its own geometry, traits and viewport, and the casts let const accessors hand
// it out for writing. What a drawable sets through one of these interfaces is therefore in force
// for the others.
OdGiGeometry& OdGiBaseVectorizer::rawGeometry() const
{
  return const_cast<OdGiBaseVectorizer&>(*this);
}

OdGiSubEntityTraits& OdGiBaseVectorizer::subEntityTraits() const
{
  return const_cast<OdGiBaseVectorizer&>(*this);
}

OdGiViewportGeometry& OdGiBaseVectorizer::geometry() const
{
  return const_cast<OdGiBaseVectorizer&>(*this);
}

OdGiViewport& OdGiBaseVectorizer::viewport() const
{
  return const_cast<OdGiBaseVectorizer&>(*this);
}

// Uses the view's own region and not m_clip, so boundaries pushed by drawables do not change the
// answer. When the region is unbounded or empty the result is false and the two corners stay
// untouched.
bool OdGiBaseVectorizer::getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const
{
  if (m_viewClip.isUnbounded() || m_viewClip.isEmpty())
    return false;
  lowerLeft = m_viewClip.bounds().minPoint();
  upperRight = m_viewClip.bounds().maxPoint();
  return true;
}

bool OdGiBaseVectorizer::getViewFieldSize(double& width, double& height) const
{
  OdGePoint2d lowerLeft, upperRight;
  if (!getViewportDcCorners(lowerLeft, upperRight))
    return false;
  // The corners (10, 20) and (110, 70) give 100 by 50.
  width = std::fabs(upperRight.x - lowerLeft.x);
  height = std::fabs(upperRight.y - lowerLeft.y);
  return true;
}

// Uses the world-to-device scale alone, without the model transforms that dgLineStyleInput() and
// emitPolyline() include. A scale that is not finite or is practically zero counts as 1.
double OdGiBaseVectorizer::linetypeScaleMultiplier() const
{
  const double toDevice = m_worldToDevice.scale();
  return commonLinetypeScale() * (std::isfinite(toDevice) && toDevice > 1e-10 ? toDevice : 1.0);
}

// The point is not used: the answer is the length to which each world unit axis is taken by the
// affine part, so a uniform scale of 4 gives (4, 4).
void OdGiBaseVectorizer::getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& area) const
{
  area.set((m_worldToDevice * OdGeVector3d::kXAxis).length(), (m_worldToDevice * OdGeVector3d::kYAxis).length());
}

// The message is stored before onWarning() runs, so an override that looks at m_warnings finds it
// there already.
void OdGiBaseVectorizer::warn(const OdString& message)
{
  m_warnings.push_back(message);
  onWarning(message);
  if (m_pContext)
    m_pContext->reportWarning(message);
}

void OdGiBaseVectorizer::onWarning(const OdString&) {}

// updateTraits() calls this before a primitive is drawn, once for however many trait changes came
// before, so an override can take the final values from effectiveTraits().
void OdGiBaseVectorizer::onTraitsModified() {}

// Traits.
#define VT_SET_TRAIT(field, value)                                                                                     \
  do                                                                                                                   \
  {                                                                                                                    \
    m_traits.field = value;                                                                                            \
    m_traitsChanged = true;                                                                                            \
    m_effectiveValid = false;                                                                                          \
  } while (0)

void OdGiBaseVectorizer::setColor(OdUInt16 color)
{
  OdCmEntityColor c;
  // Numbers above 257 are not set as an index and leave the colour as its default constructor
  // makes it.
  if (color <= 257)
    c.setColorIndex(OdInt16(color));
  VT_SET_TRAIT(trueColor, c);
}
void OdGiBaseVectorizer::setTrueColor(const OdCmEntityColor& color) { VT_SET_TRAIT(trueColor, color); }
void OdGiBaseVectorizer::setLayer(OdDbStub* id) { VT_SET_TRAIT(layer, id); }
void OdGiBaseVectorizer::setLineType(OdDbStub* id) { VT_SET_TRAIT(lineType, id); }
// Set without the macro: a new marker neither discards the resolved traits nor causes an
// onTraitsModified().
void OdGiBaseVectorizer::setSelectionMarker(OdGiSelectionMarker m) { m_traits.marker = m; }
void OdGiBaseVectorizer::setFillType(OdGiFillType f) { VT_SET_TRAIT(fillType, f); }
void OdGiBaseVectorizer::setLineWeight(int w) { VT_SET_TRAIT(lineWeight, w); }
void OdGiBaseVectorizer::setLineTypeScale(double s) { VT_SET_TRAIT(lineTypeScale, s); }
void OdGiBaseVectorizer::setThickness(double t) { VT_SET_TRAIT(thickness, t); }
void OdGiBaseVectorizer::setSecondaryTrueColor(const OdCmEntityColor& c) { VT_SET_TRAIT(secondaryTrueColor, c); }
void OdGiBaseVectorizer::setLockFlags(OdUInt32 flags) { VT_SET_TRAIT(lockFlags, flags); }
// While a drawable is being drawn the modifiers are copied into a slot that belongs to its nesting
// level, so the caller's object may go away after the call. Outside a drawing there is no slot,
// the given pointer itself is stored, and its object has to live as long as the traits use it.
// Null is stored as null.
void OdGiBaseVectorizer::setLineStyleModifiers(const OdGiDgLinetypeModifiers* p)
{
  if (p && !m_drawnModifiers.empty())
  {
    // The slot holds a pointer, so the object it owns keeps its address when the stack of slots
    // grows, and the pointer in m_traits stays valid during nested drawing. Passing the kept
    // object back in must not copy it onto itself, hence the comparison below.
    std::unique_ptr<OdGiDgLinetypeModifiers>& kept = m_drawnModifiers.back();
    if (!kept)
      kept = std::make_unique<OdGiDgLinetypeModifiers>(*p);
    else if (kept.get() != p)
      *kept = *p;
    p = kept.get();
  }
  VT_SET_TRAIT(lineStyleModifiers, p);
}
void OdGiBaseVectorizer::setMapper(const OdGiMapper* p) { VT_SET_TRAIT(mapper, p); }
void OdGiBaseVectorizer::setPlotStyleName(OdDbStub* id) { VT_SET_TRAIT(plotStyleName, id); }
void OdGiBaseVectorizer::setTransparency(const OdGiTransparency& t) { VT_SET_TRAIT(transparency, t); }
void OdGiBaseVectorizer::setDrawFlags(OdUInt32 f) { VT_SET_TRAIT(drawFlags, f); }
void OdGiBaseVectorizer::setMaterial(OdDbStub* id) { VT_SET_TRAIT(material, id); }
void OdGiBaseVectorizer::setSelectionGeom(bool on) { VT_SET_TRAIT(selectionGeom, on); }
#undef VT_SET_TRAIT

// Finds the entry of the drawable or adds an empty one. The resolved traits are discarded in
// advance because the caller can write through the reference; a write made after the next
// primitive would not be noticed, so changes belong directly after the call.
OdGiDrawOverrides& OdGiBaseVectorizer::drawOverridesFor(const OdGiDrawable* pDrawable)
{
  m_effectiveValid = false;
  m_traitsChanged = true;
  for (auto& entry : m_overrides)
    if (entry.first == pDrawable)
      return entry.second;
  m_overrides.emplace_back(pDrawable, OdGiDrawOverrides());
  return m_overrides.back().second;
}

// A drawable without an entry leaves the cached traits alone, since nothing that they depend on
// has changed.
void OdGiBaseVectorizer::clearDrawOverrides(const OdGiDrawable* pDrawable)
{
  for (size_t i = 0; i < m_overrides.size(); ++i)
    if (m_overrides[i].first == pDrawable)
    {
      m_overrides.erase(m_overrides.begin() + std::ptrdiff_t(i));
      m_effectiveValid = false;
      m_traitsChanged = true;
      return;
    }
}

const OdGiDrawOverrides* OdGiBaseVectorizer::drawOverridesOf(const OdGiDrawable* pDrawable) const
{
  if (pDrawable == nullptr)
    return nullptr;
  for (const auto& entry : m_overrides)
    if (entry.first == pDrawable)
      return &entry.second;
  return nullptr;
}

// Resolves m_traits in layers: first the values taken from layer, block and defaults, then the
// plot style pen, last the overrides of the drawable, each step able to replace what the one
// before decided. The result is kept until m_effectiveValid is cleared. Although const, the call
// also fills the m_pen fields, so code that reads one of those has to call this first.
const OdGiSubEntityTraitsData& OdGiBaseVectorizer::effectiveTraits() const
{
  if (m_effectiveValid)
    return m_effective;
  OdGiSubEntityTraitsData e = m_traits;
  // The traits that drawDrawable() stored for the enclosing level, already resolved. Outside a
  // drawing there are none, and by-block values fall back to the foreground colour and the default
  // weight.
  const OdGiSubEntityTraitsData* block = m_blockTraits.empty() ? nullptr : &m_blockTraits.back();
  const OdGiLayerTraits layer = m_pContext ? m_pContext->layerTraits(e.layer) : OdGiLayerTraits();
  if (e.trueColor.isByLayer())
    e.trueColor = layer.color;
  else if (e.trueColor.isByBlock())
    e.trueColor = block ? block->trueColor : OdCmEntityColor(OdCmEntityColor::kForeground);
  if (e.secondaryTrueColor.isByLayer())
    e.secondaryTrueColor = layer.color;
  else if (e.secondaryTrueColor.isByBlock())
    e.secondaryTrueColor = block ? block->trueColor : OdCmEntityColor(OdCmEntityColor::kForeground);
  if (e.lineType == nullptr)
    e.lineType = layer.lineType;
  if (e.lineWeight == kOdGiLnWtByLayer)
    e.lineWeight = layer.lineWeight;
  else if (e.lineWeight == kOdGiLnWtByBlock)
    e.lineWeight = block ? block->lineWeight : kOdGiLnWtByLwDefault;
  // Tested after the layer and block step and not together with it, since the layer's own weight
  // may be the default code: by layer, then default, then the number from the context.
  if (e.lineWeight == kOdGiLnWtByLwDefault)
    e.lineWeight = m_pContext ? m_pContext->defaultLineWeight() : 25;
  // Whatever negative code is left by now has no width to offer and becomes 0.
  if (e.lineWeight < 0)
    e.lineWeight = 0;
  if (e.transparency.method() == OdGiTransparency::kByLayer)
    e.transparency = layer.transparency;
  else if (e.transparency.method() == OdGiTransparency::kByBlock)
    e.transparency = block ? block->transparency : OdGiTransparency();
  if (e.plotStyleName == nullptr)
    e.plotStyleName = layer.plotStyleName;
  // Nested drawables resolve their by-block values against this copy. If they took the values
  // after the pen, the pen would be applied twice, once to the parent and again to the child.
  m_effectiveUnpenned = e;
  // Reset before the pen is looked up, so an object without a pen does not inherit the styles of
  // the one drawn before it.
  m_penLinetypeOn = false;
  m_penFillStyle = OdGiPlotStylePen::kUseObjectFillStyle;
  m_penEndStyle = OdGiPlotStylePen::kUseObjectEndStyle;
  m_penJoinStyle = OdGiPlotStylePen::kUseObjectJoinStyle;
  OdGiPlotStylePen pen;
  if (m_pContext && m_pContext->hasPlotStyleTable() && m_pContext->plotStylePen(e, pen))
  {
    m_penFillStyle = pen.fillStyle;
    m_penEndStyle = pen.endStyle;
    m_penJoinStyle = pen.joinStyle;
    e.trueColor = odgiPlotStyleColor(pen, e.trueColor);
    // Millimetres become hundredths: 0.35 gives 35. The cap at 100 mm limits the result to 10000,
    // which keeps the conversion to int in range. A negative width from the pen leaves the
    // object's own weight in place.
    if (pen.lineWeightMm >= 0.0 && std::isfinite(pen.lineWeightMm))
      e.lineWeight = int(std::lround(std::min(pen.lineWeightMm, 100.0) * 100.0));
    // Three cases: 0 removes the line type, the use-object value keeps the one resolved above, and
    // another number is turned into a dash pattern in m_penLinetype. If that number yields no
    // pattern, the flag stays off and the object's line type is used.
    if (pen.lineType == 0)
      e.lineType = nullptr;
    else if (pen.lineType != OdGiPlotStylePen::kUseObjectLinetype)
    {
      m_penLinetypeOn = odgiPlotStyleLinetype(pen.lineType, pen.linePatternSize, m_penLinetype);
      m_penLinetype.scaleToFit = pen.adaptiveLinetype;
    }
  }
  // Looks at the innermost drawable alone, so overrides given for a parent do not reach what is
  // drawn inside it.
  if (const OdGiDrawOverrides* ov = m_drawables.empty() ? nullptr : drawOverridesOf(m_drawables.back()))
  {
    if (ov->continuous)
    {
      e.lineType = nullptr;
      // The pen may have switched on a pattern of its own; clearing the id alone would still leave
      // the line dashed.
      m_penLinetypeOn = false;
    }
    if (ov->defaultLineWeight)
      e.lineWeight = m_pContext ? m_pContext->defaultLineWeight() : 25;
  }
  m_effective = e;
  m_effectiveValid = true;
  return m_effective;
}

int OdGiBaseVectorizer::penFillStyle() const
{
  // Called for its side effect: when the cache is out of date this sets the pen field that is
  // returned. The two functions below depend on it in the same way.
  effectiveTraits();
  return m_penFillStyle;
}

int OdGiBaseVectorizer::penEndStyle() const
{
  effectiveTraits();
  return m_penEndStyle;
}

int OdGiBaseVectorizer::penJoinStyle() const
{
  effectiveTraits();
  return m_penJoinStyle;
}

void OdGiBaseVectorizer::updateTraits()
{
  if (m_traitsChanged)
  {
    // Cleared before the hook runs, so a trait that the hook itself sets counts as a new change
    // and is not lost.
    m_traitsChanged = false;
    m_effectiveValid = false;
    onTraitsModified();
  }
}

// Gives the dash pattern that emitPolyline() has to apply, or null for a solid line. The pen's
// pattern comes first, then the object's own. The result may point at m_penLinetype, which the
// next resolving of traits rewrites, so it is for use at once and not for keeping.
const OdGiLinetype* OdGiBaseVectorizer::activeLinetype() const
{
  if (!m_linetypesOn || !m_pContext)
    return nullptr;
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  if (m_penLinetypeOn)
    return &m_penLinetype;
  // DGN line styles are the node's, never a plain dash list.
  if (isDgLineStyleActive())
    return nullptr;
  const OdGiLinetype* lt = m_pContext->lineType(traits.lineType);
  return lt && !lt->isContinuous() ? lt : nullptr;
}

// Says whether a primitive has to be broken down. A DGN style does not count, because
// activeLinetype() is null for it; primitives that can carry one therefore ask dgLineStyleInput()
// before they ask this.
bool OdGiBaseVectorizer::simplifying() const
{
  return m_perspective || !m_clip.isUnbounded() || activeLinetype() != nullptr;
}

// Without a context there are no layers to consult, and everything counts as drawn.
bool OdGiBaseVectorizer::isLayerDrawn(OdDbStub* layerId) const
{
  if (!m_pContext)
    return true;
  const OdGiLayerTraits traits = m_pContext->layerTraits(layerId);
  return !traits.isOff && !traits.isFrozen;
}

bool OdGiBaseVectorizer::isDrawableVisible(OdUInt32 attributeFlags) const
{
  if (attributeFlags & OdGiDrawable::kDrawableIsInvisible)
    return false;
  return isLayerDrawn(m_traits.layer);
}

// Looks at the attribute flag alone. The layer is tested for each primitive instead, since a
// drawable may change its layer while it draws.
bool OdGiBaseVectorizer::needDraw(OdUInt32 attributeFlags) const
{
  return (attributeFlags & OdGiDrawable::kDrawableIsInvisible) == 0;
}

// Whether primitives of the current traits are drawn at all.
#define VT_BEGIN_PRIMITIVE()                                                                                           \
  do                                                                                                                   \
  {                                                                                                                    \
    if (!m_pDest)                                                                                                      \
      return;                                                                                                          \
    updateTraits();                                                                                                    \
    if (!isLayerDrawn(m_traits.layer))                                                                                 \
      return;                                                                                                          \
  } while (0)

// Takes points in output units before the perspective division. Dashes are laid out first, then
// each is projected, then clipped; laying them out after the division would make them equally long
// near the eye and far away.
void OdGiBaseVectorizer::emitPolyline(OdInt32 n, const OdGePoint3d* pts, bool applyLinetype)
{
  // One point that is not finite drops the whole polyline, because neither dash lengths nor clip
  // crossings can be computed from it.
  if (n <= 0 || !odgiAllFinite(pts, n))
    return;
  auto clipped = [this](OdInt32 count, const OdGePoint3d* p) {
    if (m_clip.isUnbounded())
    {
      m_pDest->polylineProc(count, p);
      return;
    }
    std::vector<OdGiClipRegion::Piece> pieces;
    m_clip.clipPolyline(p, count, pieces);
    for (const auto& piece : pieces)
      m_pDest->polylineProc(OdInt32(piece.size()), piece.data());
  };
  auto send = [this, &clipped](OdInt32 count, const OdGePoint3d* p) {
    if (!m_perspective)
    {
      clipped(count, p);
      return;
    }
    // One polyline can come out as several, each of which is clipped by itself. Coordinates can
    // still overflow in the division, which is why they are tested again here.
    std::vector<std::vector<OdGePoint3d>> runs;
    projectRuns(count, p, runs);
    for (const auto& r : runs)
      if (odgiAllFinite(r.data(), OdInt32(r.size())))
        clipped(OdInt32(r.size()), r.data());
  };
  if (applyLinetype)
    if (OdGiConveyorGeometry* styled = dgLineStyleInput())
    {
      // The node makes the dashes and returns them through LineStyleOutput, which clips and
      // projects them with the line type off; sending them on from here as well would draw the
      // line twice.
      styled->polylineProc(n, pts);
      return;
    }
  const OdGiLinetype* lt = applyLinetype ? activeLinetype() : nullptr;
  if (!lt)
  {
    send(n, pts);
    return;
  }
  const double scale = effectiveTraits().lineTypeScale * commonLinetypeScale() * m_modelToDevice.scale();
  // Each dash comes back through send as a short polyline of its own. The second callback receives
  // the pattern elements that carry a shape or a text, with their position, the direction of the
  // line there and the scale.
  OdGiDashStroker::apply(*lt, scale, n, pts, send,
                       [this](const OdGiLinetypeDash& dash, const OdGePoint3d& pos, const OdGeVector3d& dir, double k) {
                         // Shapes and texts of complex line types: placed on
                         // the line, turned with it, sized by the dash.
                         const double angle = dash.rotationAbsolute ? dash.shapeRotation
                                                                    : std::atan2(dir.y, dir.x) + dash.shapeRotation;
                         double a = angle;
                         // On a line running to the left the angle is 180 degrees and its cosine
                         // -1, so the text is turned by another half turn and reads from left to
                         // right. A vertical line is left as it is.
                         if (dash.kind == OdGiLinetypeDash::kText && dash.uprightText && std::cos(angle) < 0)
                           a += kPi;
                         const OdGeVector3d x(std::cos(a), std::sin(a), 0), y(-std::sin(a), std::cos(a), 0);
                         const double h = dash.shapeScale * k;
                         // The offset is measured along the turned axes, so an upright text that
                         // was flipped also takes its offset to the other side.
                         const OdGePoint3d at =
                           pos + x * (dash.shapeOffset.x * k) + y * (dash.shapeOffset.y * k);
                         const bool saved = m_pStage->applyLinetype;
                         // Essential: glyph strokes drawn with the line type on would be dashed
                         // with this same pattern, which would place the glyph again, without end.
                         // The old value is kept because the stage may be in the middle of drawing
                         // a curve with it on.
                         m_pStage->applyLinetype = false;
                         if (dash.kind == OdGiLinetypeDash::kText)
                           m_pStage->textProc(at, x * h, y * h, dash.text.c_str(), dash.text.getLength(), true,
                                              &dash.style);
                         else
                           m_pStage->shapeProc(at, x * h, y * h, dash.shapeNumber, &dash.style);
                         m_pStage->applyLinetype = saved;
                       });
}

// Projects and then clips contours in output coordinates. One outline leaves as a polygon, several
// as one shell, since an outline and its holes have to stay together.
void OdGiBaseVectorizer::emitArea(const std::vector<std::vector<OdGePoint3d>>& given, const OdGeVector3d* pNormal)
{
  std::vector<std::vector<OdGePoint3d>> clipped, projected;
  if (m_perspective)
    projectArea(given, projected);
  const std::vector<std::vector<OdGePoint3d>>& contours = m_perspective ? projected : given;
  if (contours.empty())
    return;
  // Tested after the projection. A single bad contour drops the whole area, because without one of
  // its holes the area would be filled wrongly.
  for (const auto& c : contours)
    if (!odgiAllFinite(c.data(), OdInt32(c.size())))
      return;
  // What loops cut an area to is in general several outlines with holes,
  // and it comes out as a shell of those faces even when one outline is
  // left; other clips leave one outline a polygon with its normal.
  bool whole = m_clip.isUnbounded();
  if (whole)
    clipped = contours;
  else
  {
    OdGeExtents2d box;
    for (const auto& c : contours)
      for (const auto& p : c)
        box.addPoint(OdGePoint2d(p.x, p.y));
    // An area that lies entirely inside the region has not been cut, so a single outline stays a
    // polygon even when one of the boundaries came from loops.
    whole = m_clip.containsBox(box);
    m_clip.clipArea(contours, clipped);
  }
  if (clipped.empty())
    return;
  if (clipped.size() == 1 &&
      (whole || std::find(m_clipFromLoops.begin(), m_clipFromLoops.end(), true) == m_clipFromLoops.end()))
  {
    // Clipping keeps the area in its plane; a perspective projection does
    // not, so the normal of the unprojected plane would mislead.
    m_pDest->polygonProc(OdInt32(clipped[0].size()), clipped[0].data(), m_perspective ? nullptr : pNormal);
    return;
  }
  std::vector<OdGePoint3d> vertices;
  std::vector<OdInt32> faces;
  OdGiClipRegion::shellOfArea(clipped, vertices, faces);
  if (!faces.empty())
    m_pDest->shellProc(OdInt32(vertices.size()), vertices.data(), OdInt32(faces.size()), faces.data());
}

// Drawing.
void OdGiBaseVectorizer::draw(const OdGiDrawable* pDrawable)
{
  drawDrawable(pDrawable, true);
}

void OdGiBaseVectorizer::drawWorldOnly(const OdGiDrawable* pDrawable)
{
  drawDrawable(pDrawable, false);
}

// Opens a nesting level, lets the drawable set its traits and then draw. viewportDraw() runs just
// when worldDraw() returns false and the caller wants it. Both guards below come before the first
// push, so a refused drawable leaves the stacks as they were.
void OdGiBaseVectorizer::drawDrawable(const OdGiDrawable* pDrawable, bool viewportToo)
{
  if (!pDrawable)
    return;
  // A drawable met again further in contains itself, unless it is drawn
  // under other auxiliary data: a drawing that hands its content fresh
  // data for each level (a model shown inside itself through a reference)
  // stops its own chain, and the nesting limit below bounds the rest.
  bool again = false;
  for (size_t i = 0; i < m_drawables.size() && !again; ++i)
    again = m_drawables[i] == pDrawable && m_drawnAux[i] == m_auxData.get();
  if (again)
  {
    warn(OdString("a drawable contains itself; the inner reference is not drawn"));
    return;
  }
  if (int(m_drawables.size()) >= kMaxNesting)
  {
    warn(OdString("drawables nested too deeply; the innermost are not drawn"));
    return;
  }
  // Everything a drawable changes is given back when it ends, also when it
  // forgets to pop what it pushed or throws.
  struct Restore
  {
    OdGiBaseVectorizer& v;
    OdGiSubEntityTraitsData traits;
    size_t xforms, clips;
    // Undoes the pushes made below, then cuts the transform and clip stacks back to their sizes at
    // entry. The traits are marked as changed because those of the outer level differ from what
    // was last announced to the drawer.
    ~Restore()
    {
      v.m_drawables.pop_back();
      v.m_drawnAux.pop_back();
      v.m_drawnModifiers.pop_back();
      v.m_blockTraits.pop_back();
      v.m_traits = traits;
      v.m_traitsChanged = true;
      v.m_effectiveValid = false;
      if (v.m_modelToWorld.size() > xforms)
      {
        v.m_modelToWorld.resize(xforms);
        v.recompose();
      }
      if (v.m_clipStack.size() > clips)
      {
        v.m_clipStack.resize(clips);
        v.m_clipFromLoops.resize(clips);
        // The stacks have just been shortened, so the combined region is built again from what is
        // left.
        v.setViewClipRegion(v.m_viewClip);
      }
    }
  };
  // The comma expression runs effectiveTraits() first so that m_effectiveUnpenned is up to date.
  // This must come before the pushes: resolving looks at the tops of m_blockTraits and
  // m_drawables, which still belong to the parent here.
  const OdGiSubEntityTraitsData parent =
    m_drawables.empty() ? OdGiSubEntityTraitsData() : (effectiveTraits(), m_effectiveUnpenned);
  m_blockTraits.push_back(parent);
  m_drawables.push_back(pDrawable);
  m_drawnAux.push_back(m_auxData.get());
  // An empty slot for this level, which setLineStyleModifiers() fills when it is needed.
  m_drawnModifiers.emplace_back();
  // Made after the pushes it undoes and before the traits are reset, so that it saves the parent's
  // traits.
  Restore restore{*this, m_traits, m_modelToWorld.size(), m_clipStack.size()};
  // A drawable starts from default traits and not from its parent's; what it takes from the parent
  // comes through by-block values alone.
  m_traits = OdGiSubEntityTraitsData();
  m_traitsChanged = true;
  m_effectiveValid = false;
  const OdUInt32 flags = pDrawable->setAttributes(this);
  // Also on this early return the destructor of restore closes the level.
  if (!needDraw(flags))
    return;
  if (!pDrawable->worldDraw(this) && viewportToo)
    pDrawable->viewportDraw(this);
}

// Transforms and clip boundaries.
void OdGiBaseVectorizer::pushModelTransform(const OdGeMatrix3d& x)
{
  // Each entry is the product of the ones below it and the new matrix, so the innermost transform
  // acts first. With an outer move by 10 and an inner scaling by 2, x = 3 becomes 2 * 3 + 10 = 16.
  m_modelToWorld.push_back(m_modelToWorld.empty() ? x : m_modelToWorld.back() * x);
  recompose();
}

void OdGiBaseVectorizer::pushModelTransform(const OdGeVector3d& normal)
{
  pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
}

// A pop on an empty stack does nothing, so an unmatched call cannot fail.
void OdGiBaseVectorizer::popModelTransform()
{
  if (!m_modelToWorld.empty())
  {
    m_modelToWorld.pop_back();
    recompose();
  }
}

OdGeMatrix3d OdGiBaseVectorizer::getModelToWorldTransform() const
{
  return m_modelToWorld.empty() ? OdGeMatrix3d() : m_modelToWorld.back();
}

OdGeMatrix3d OdGiBaseVectorizer::getWorldToModelTransform() const
{
  return getModelToWorldTransform().inverse();
}

// Builds the region in output coordinates with the transform of this moment; model transforms
// pushed later do not move it. Each way through adds one entry to m_clipStack and one to
// m_clipFromLoops, also for a null or too short boundary, so the caller's matching pop removes the
// right one.
void OdGiBaseVectorizer::pushClipBoundary(OdGiClipBoundary* pBoundary)
{
  OdGiClipRegion region;
  if (pBoundary && pBoundary->m_Points.size() >= 2)
  {
    // Clip space to output: the boundary's points lie in the clip plane. A
    // clip space that cannot be inverted leaves nothing visible.
    OdGeMatrix3d fromClip;
    if (!pBoundary->m_xToClipSpace.inverse(fromClip, 1e-12))
    {
      m_clipFromLoops.push_back(false);
      m_clipStack.push_back(OdGiClipRegion::polygons({}));
      m_clip = m_clip.intersectWith(m_clipStack.back());
      return;
    }
    const OdGeMatrix3d toDevice = m_modelToDevice * fromClip;
    std::vector<OdGePoint2d> contour;
    const auto& pts = pBoundary->m_Points;
    std::vector<OdGePoint2d> src;
    if (pts.size() == 2)
    {
      // Two points are opposite corners: (0, 0) and (4, 3) give (0, 0), (4, 0), (4, 3), (0, 3).
      // All four corners are needed because the transform may turn the rectangle.
      src = {pts[0], OdGePoint2d(pts[1].x, pts[0].y), pts[1], OdGePoint2d(pts[0].x, pts[1].y)};
    }
    else
      for (unsigned i = 0; i < pts.size(); ++i)
        src.push_back(pts[i]);
    for (const auto& p : src)
    {
      const OdGePoint3d d = toDevice * OdGePoint3d(p.x, p.y, 0.0);
      contour.emplace_back(d.x, d.y);
    }
    region = OdGiClipRegion::polygons({contour});
  }
  // The two stacks run in parallel, entry by entry; emitArea() searches the flags to choose
  // between a polygon and a shell.
  m_clipFromLoops.push_back(false);
  m_clipStack.push_back(region);
  m_clip = m_clip.intersectWith(region);
}

// Clips by several loops when the extra information carries them, and otherwise falls back to the
// plain boundary. The cast gives null for a null pointer as well as for another class, so one test
// covers both.
void OdGiBaseVectorizer::pushClipBoundary(OdGiClipBoundary* pBoundary, OdGiAbstractClipBoundary* pClipInfo)
{
  const auto* pLoops = dynamic_cast<const OdGiExtendedClipBoundary*>(pClipInfo);
  if (pBoundary == nullptr || pLoops == nullptr || pLoops->m_loopCounts.isEmpty())
  {
    pushClipBoundary(pBoundary);
    return;
  }
  // The counts come from stored data: they must add up to the points there
  // are, else the loops are not trusted and the plain boundary clips.
  const auto& counts = pLoops->m_loopCounts;
  const auto& pts = pLoops->m_loopPoints;
  OdUInt64 total = 0;
  // Counts can be negative, and their size is what matters: {4, -3} needs seven points. Widening
  // to 64 bits before taking the absolute value keeps the smallest 32-bit number valid and the sum
  // from overflowing.
  for (unsigned i = 0; i < counts.size(); ++i)
    total += OdUInt64(std::llabs(OdInt64(counts[i])));
  if (total != pts.size())
  {
    pushClipBoundary(pBoundary);
    return;
  }
  OdGeMatrix3d fromClip;
  if (!pBoundary->m_xToClipSpace.inverse(fromClip, 1e-12))
  {
    // Marked as coming from loops although nothing is visible, so that the flag entry matches the
    // kind of boundary that was pushed.
    m_clipFromLoops.push_back(true);
    m_clipStack.push_back(OdGiClipRegion::polygons({}));
    m_clip = m_clip.intersectWith(m_clipStack.back());
    return;
  }
  const OdGeMatrix3d toDevice = m_modelToDevice * fromClip;
  std::vector<OdGiClipRegion::Contour> contours;
  unsigned at = 0;
  for (unsigned i = 0; i < counts.size(); ++i)
  {
    const unsigned n = unsigned(std::llabs(OdInt64(counts[i])));
    OdGiClipRegion::Contour contour;
    for (unsigned k = 0; k < n; ++k, ++at)
    {
      const OdGePoint3d d = toDevice * OdGePoint3d(pts[at].x, pts[at].y, 0.0);
      // A point that is not finite is left out of its loop, but the position in pts moves on all
      // the same, so the loops after it still begin at their own points.
      if (std::isfinite(d.x) && std::isfinite(d.y))
        contour.emplace_back(d.x, d.y);
    }
    contours.push_back(std::move(contour));
  }
  // Loops too short to hold an area are dropped; none left clips all away.
  m_clipFromLoops.push_back(true);
  m_clipStack.push_back(OdGiClipRegion::polygons(contours));
  m_clip = m_clip.intersectWith(m_clipStack.back());
}

void OdGiBaseVectorizer::popClipBoundary()
{
  // Popping an empty stack is allowed and changes nothing.
  if (m_clipStack.empty())
    return;
  m_clipStack.pop_back();
  m_clipFromLoops.pop_back();
  setViewClipRegion(m_viewClip);
}

void OdGiBaseVectorizer::setExtents(const OdGePoint3d*) {}

// Primitives.
void OdGiBaseVectorizer::polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal,
                                  const OdGeVector3d* pExtrusion, OdGiSelectionMarker marker)
{
  VT_BEGIN_PRIMITIVE();
  if (n <= 0 || !pts)
    return;
  const std::vector<OdGePoint3d> out = transformed(m_modelToDevice, pts, size_t(n));
  // Asked before simplifying(), which does not know about DGN styles. With a style the points go
  // to the node whole, and clipping follows on its output.
  OdGiConveyorGeometry* styled = dgLineStyleInput();
  if (styled || !simplifying())
  {
    if (odgiAllFinite(out.data(), n))
    {
      OdGeVector3d normal;
      if (pNormal)
        normal = unitOr(m_modelToDevice * *pNormal, OdGeVector3d::kZAxis);
      (styled ? *styled : *m_pDest).polylineProc(n, out.data(), pNormal ? &normal : nullptr, pExtrusion, marker);
    }
    return;
  }
  // On this way just the points go on; normal, extrusion and marker belong to the whole primitive
  // and not to its dashes or clipped pieces.
  emitPolyline(n, out.data(), true);
}

void OdGiBaseVectorizer::polygon(OdInt32 n, const OdGePoint3d* pts)
{
  // Qualified: a drawer that overrides the form with the normal and hands
  // back to this one must not come round again.
  OdGiBaseVectorizer::polygon(n, pts, nullptr);
}

void OdGiBaseVectorizer::polygon(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal)
{
  if (n > 2 && pts && (m_traits.drawFlags & kDrawContourFill) != 0 && m_traits.fillType == kOdGiFillAlways &&
      !m_traits.secondaryTrueColor.isNone())
  {
    // The area in the secondary colour, then its outline in the colour:
    // the traits are the caller's again afterwards.
    const OdGiSubEntityTraitsData saved = m_traits;
    m_traits.trueColor = saved.secondaryTrueColor;
    // The flag must be gone before the call below, which would otherwise enter this same branch
    // again without end.
    m_traits.drawFlags &= ~OdUInt32(kDrawContourFill);
    m_traitsChanged = true;
    m_effectiveValid = false;
    polygon(n, pts, pNormal);
    m_traits = saved;
    m_traits.fillType = kOdGiFillNever;
    m_traitsChanged = true;
    m_effectiveValid = false;
    std::vector<OdGePoint3d> outline(pts, pts + n);
    // polyline() does not close itself, so the first point is repeated: three corners give four
    // points.
    outline.push_back(pts[0]);
    polyline(OdInt32(outline.size()), outline.data());
    m_traits = saved;
    m_traitsChanged = true;
    m_effectiveValid = false;
    return;
  }
  VT_BEGIN_PRIMITIVE();
  if (n <= 0 || !pts)
    return;
  const std::vector<OdGePoint3d> out = transformed(m_modelToDevice, pts, size_t(n));
  if (!odgiAllFinite(out.data(), n))
    return;
  // A normal of no length or direction says nothing: the area goes on
  // without one rather than with a made-up one.
  OdGeVector3d normal;
  const OdGeVector3d* pDeviceNormal = nullptr;
  if (pNormal && isFin(*pNormal))
  {
    normal = m_modelToDevice * *pNormal;
    // Tested again after the transform, because a matrix that flattens space can turn a sound
    // normal into one without length.
    if (isFin(normal) && !normal.isZeroLength(OdGeTol(1e-300)))
    {
      normal.normalize(OdGeTol(1e-300));
      pDeviceNormal = &normal;
    }
  }
  // simplifying() is not asked here: a line type has no effect on a filled area, so it alone is no
  // reason to break a polygon down.
  if (m_clip.isUnbounded() && !m_perspective)
    m_pDest->polygonProc(n, out.data(), pDeviceNormal);
  else
    emitArea({out}, pDeviceNormal);
}

void OdGiBaseVectorizer::polylineDc(OdUInt32 n, const OdGePoint3d* pts)
{
  // The points are already in output coordinates, so no model transform is applied; layer
  // visibility and traits count as for other primitives. The line is drawn without a line type.
  VT_BEGIN_PRIMITIVE();
  if (n > 0 && pts)
    emitPolyline(OdInt32(n), pts, false);
}

void OdGiBaseVectorizer::polygonDc(OdUInt32 n, const OdGePoint3d* pts)
{
  VT_BEGIN_PRIMITIVE();
  if (n > 0 && pts)
    emitArea({std::vector<OdGePoint3d>(pts, pts + n)});
}

void OdGiBaseVectorizer::circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                const OdGeVector3d* pExtrusion)
{
  VT_BEGIN_PRIMITIVE();
  if (!isFin(center) || !std::isfinite(radius) || !isFin(normal))
    return;
  const OdGeVector3d n = unitOr(normal, OdGeVector3d::kZAxis);
  // A circle stays a circle under rotation, translation, mirroring and uniform scaling. Under
  // another matrix it becomes an ellipse and takes the way through ellipArc() at the end.
  if (m_modelToDevice.isUniScaledOrtho())
  {
    const OdGePoint3d c = m_modelToDevice * center;
    // A radius of -2 under a scale of 3 gives 6; the sign has no meaning here.
    const double r = std::fabs(radius) * m_modelToDevice.scale();
    const OdGeVector3d dn = unitOr(m_modelToDevice * n, OdGeVector3d::kZAxis);
    if (OdGiConveyorGeometry* styled = dgLineStyleInput())
      styled->circleProc(c, r, dn, pExtrusion);
    else if (!simplifying())
      m_pDest->circleProc(c, r, dn, pExtrusion);
    else
    {
      // The stage breaks the circle into chords, and with the flag on these come back to
      // emitPolyline() as one line, so the dashes run on over the chord ends.
      m_pStage->applyLinetype = true;
      m_pStage->circleProc(c, r, dn);
      m_pStage->applyLinetype = false;
    }
    return;
  }
  // x and n cross x are two perpendicular unit vectors in the circle's plane, so equal radii and a
  // full turn describe the same circle as an elliptical arc.
  const OdGeVector3d x = n.perpVector().normalize();
  ellipArc(OdGeEllipArc3d(center, x, n.crossProduct(x), std::fabs(radius), std::fabs(radius), 0.0, 2 * kPi));
}

void OdGiBaseVectorizer::circle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
{
  OdGiGeometry::circle(a, b, c);
}

void OdGiBaseVectorizer::circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c,
                                     OdGiArcType arcType, const OdGeVector3d* pExtrusion)
{
  VT_BEGIN_PRIMITIVE();
  if (!isFin(a) || !isFin(b) || !isFin(c))
    return;
  // Three points stay three points under any affine transform; the arc
  // through them is the image of the original only for similarities.
  if (m_modelToDevice.isUniScaledOrtho())
  {
    const OdGePoint3d da = m_modelToDevice * a, db = m_modelToDevice * b, dc = m_modelToDevice * c;
    // Just the open arc is line work that takes a line type; sectors and chords are areas and are
    // sent on without one.
    OdGiConveyorGeometry* styled = arcType == kOdGiArcSimple ? dgLineStyleInput() : nullptr;
    if (styled)
      styled->circularArcProc(da, db, dc, arcType, pExtrusion);
    else if (!simplifying())
      m_pDest->circularArcProc(da, db, dc, arcType, pExtrusion);
    else
    {
      m_pStage->applyLinetype = arcType == kOdGiArcSimple;
      m_pStage->circularArcProc(da, db, dc, arcType);
      m_pStage->applyLinetype = false;
    }
    return;
  }
  // Otherwise tessellate in model space and transform the points.
  struct Collect : OdGiGeometrySimplifier
  {
    std::vector<OdGePoint3d> pts;
    bool closed = false;
    // The last output replaces what was collected before; an arc gives a single polyline or, for
    // the closed types, a single polygon.
    void polylineOut(OdInt32 n, const OdGePoint3d* p) override { pts.assign(p, p + n); }
    void polygonOut(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*) override
    {
      pts.assign(p, p + n);
      closed = true;
    }
  } collect;
  // The tessellation runs in model space, so it needs the deviation in model units; the output
  // deviation would give chords too coarse under a large scale.
  collect.setDeviation(deviation(kOdGiMaxDevForCurve, a));
  collect.circularArcProc(a, b, c, arcType);
  transformAll(m_modelToDevice, collect.pts);
  if (collect.closed)
    emitArea({collect.pts});
  else
    emitPolyline(OdInt32(collect.pts.size()), collect.pts.data(), true);
}

void OdGiBaseVectorizer::circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                     const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType)
{
  VT_BEGIN_PRIMITIVE();
  if (!isFin(center) || !std::isfinite(radius) || !isFin(normal) || !isFin(startVector) || !std::isfinite(sweepAngle))
    return;
  // The sweep and the start vector are passed on with their plane, which describes the image
  // correctly just for transforms that keep angles. Otherwise the base class breaks the arc down.
  if (m_modelToDevice.isUniScaledOrtho())
  {
    const OdGePoint3d c = m_modelToDevice * center;
    const double r = std::fabs(radius) * m_modelToDevice.scale();
    OdGeVector3d dn = unitOr(m_modelToDevice * normal, OdGeVector3d::kZAxis);
    const OdGeVector3d ds = m_modelToDevice * startVector;
    OdGiConveyorGeometry* styled = arcType == kOdGiArcSimple ? dgLineStyleInput() : nullptr;
    if (styled)
      styled->circularArcProc(c, r, dn, ds, sweepAngle, arcType);
    else if (!simplifying())
      m_pDest->circularArcProc(c, r, dn, ds, sweepAngle, arcType);
    else
    {
      m_pStage->applyLinetype = arcType == kOdGiArcSimple;
      m_pStage->circularArcProc(c, r, dn, ds, sweepAngle, arcType);
      m_pStage->applyLinetype = false;
    }
    return;
  }
  OdGiGeometry::circularArc(center, radius, normal, startVector, sweepAngle, arcType);
}

void OdGiBaseVectorizer::pline(const OdGiPolyline& pl, OdUInt32 fromIndex, OdUInt32 numSegs)
{
  VT_BEGIN_PRIMITIVE();
  if (OdGiConveyorGeometry* styled = dgLineStyleInput())
  {
    // The polyline is passed on with the matrix beside it, so the receiver applies the transform,
    // unlike in polyline(), which hands over points that are already in output units.
    styled->plineProc(pl, &m_modelToDevice, fromIndex, numSegs);
    return;
  }
  if (!simplifying())
  {
    m_pDest->plineProc(pl, &m_modelToDevice, fromIndex, numSegs);
    return;
  }
  m_pStage->applyLinetype = true;
  m_pStage->plineProc(pl, &m_modelToDevice, fromIndex, numSegs);
  m_pStage->applyLinetype = false;
}

void OdGiBaseVectorizer::ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                                  OdGiArcType arcType)
{
  VT_BEGIN_PRIMITIVE();
  // An arc under an uneven scaling, or one that is clipped without a style, is tessellated below;
  // a DGN style still reaches it there, because emitPolyline() asks for the node itself.
  OdGiConveyorGeometry* styled =
    arcType == kOdGiArcSimple && m_modelToDevice.isUniScaledOrtho() ? dgLineStyleInput() : nullptr;
  if (styled || (m_modelToDevice.isUniScaledOrtho() && !simplifying()))
  {
    OdGeEllipArc3d d(arc);
    d.transformBy(m_modelToDevice);
    OdGePoint3d ends[2];
    if (endPointOverrides)
    {
      // The given end points go through the same matrix as the arc, so that they still meet the
      // neighbouring geometry in output units.
      ends[0] = m_modelToDevice * endPointOverrides[0];
      ends[1] = m_modelToDevice * endPointOverrides[1];
    }
    (styled ? *styled : *m_pDest).ellipArcProc(d, endPointOverrides ? ends : nullptr, arcType);
    return;
  }
  std::vector<OdGePoint3d> pts;
  OdGiGeometrySimplifier::tessellateEllipArc(arc, deviation(kOdGiMaxDevForCurve, arc.center()), pts);
  if (pts.size() < 2)
    return;
  transformAll(m_modelToDevice, pts);
  if (arcType == kOdGiArcSimple)
    emitPolyline(OdInt32(pts.size()), pts.data(), true);
  else
  {
    // A sector needs the centre as a further corner. A chord needs nothing added, since the
    // polygon closes straight from the last point to the first.
    if (arcType == kOdGiArcSector)
      pts.push_back(m_modelToDevice * arc.center());
    emitArea({pts});
  }
}

void OdGiBaseVectorizer::nurbs(const OdGeNurbCurve3d& curve)
{
  VT_BEGIN_PRIMITIVE();
  OdGiConveyorGeometry* styled = dgLineStyleInput();
  if (styled || !simplifying())
  {
    // Affine maps act on the control points exactly.
    OdGeNurbCurve3d d(curve);
    // The weights and knots stay as they are; moving the control points is enough, so the curve
    // goes on whole instead of as chords.
    for (int i = 0; i < d.numControlPoints(); ++i)
      d.setControlPointAt(i, m_modelToDevice * d.controlPointAt(i));
    (styled ? *styled : *m_pDest).nurbsProc(d);
    return;
  }
  std::vector<OdGePoint3d> pts;
  // A curve without control points has no place to ask the deviation for, so the origin stands in.
  const OdGePoint3d ref = curve.numControlPoints() > 0 ? curve.controlPointAt(0) : OdGePoint3d();
  OdGiGeometrySimplifier::tessellateNurbs(curve, deviation(kOdGiMaxDevForCurve, ref), pts);
  transformAll(m_modelToDevice, pts);
  emitPolyline(OdInt32(pts.size()), pts.data(), true);
}

void OdGiBaseVectorizer::text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                              double height, double width, double oblique, const OdString& msg)
{
  // Builds a temporary style from the loose parameters and hands over to the form below, so both
  // follow the same rules for size, direction and clipping.
  OdGiTextStyle style;
  style.setTextSize(height);
  style.setXScale(width);
  style.setObliquingAngle(oblique);
  style.setFileName(odgiFallbackFont());
  text(position, normal, direction, msg.c_str(), msg.getLength(), false, &style);
}

void OdGiBaseVectorizer::text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                              const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pStyle)
{
  VT_BEGIN_PRIMITIVE();
  if (!msg || !pStyle || !isFin(position))
    return;
  // A negative size turns the glyphs half round about the position: both
  // axes of the character box point the other way. A width factor that is
  // not positive stands for the plain width.
  const double h = pStyle->textSize();
  const double xs = pStyle->xScale() > 0.0 ? pStyle->xScale() : 1.0;
  if (!std::isfinite(h) || h == 0.0 || !std::isfinite(xs) || !std::isfinite(pStyle->obliquingAngle()))
    return;
  pStyle->loadStyleRec(m_pContext);
  const OdGeVector3d n = unitOr(normal, OdGeVector3d::kZAxis);
  OdGeVector3d dir = unitOr(direction, OdGeVector3d::kXAxis);
  // Takes the part along the normal out of the direction: for n = (0, 0, 1) and (0.6, 0, 0.8)
  // there remains (0.6, 0, 0), which becomes (1, 0, 0). A direction along the normal leaves
  // nothing, and an axis in the plane replaces it.
  dir = unitOr(dir - n * dir.dotProduct(n), n.perpVector());
  const OdGeVector3d up = n.crossProduct(dir);
  // The length of u carries the width: height 2.5 with a factor of 0.8 gives 2.
  const OdGeVector3d u = dir * (h * xs);
  // The up vector keeps the text size as its length and leans by the
  // obliquing angle; the simplifier shears glyphs to that lean.
  const double ob = pStyle->obliquingAngle();
  // Height 2 with an angle of 30 degrees gives about 1.73 upwards and 1 along the line, again a
  // vector of length 2.
  const OdGeVector3d v = up * (h * std::cos(ob)) + dir * (h * std::sin(ob));
  const OdGePoint3d p = m_modelToDevice * position;
  const OdGeVector3d du = m_modelToDevice * u, dv = m_modelToDevice * v;
  // The question is put just when simplification is active, since answering it strokes the whole
  // text once. Without it the text goes to the destination as text.
  switch (simplifying() ? textClipFate(p, du, dv, msg, length, raw, pStyle, -1) : ClipFate::kWhole)
  {
  case ClipFate::kWhole: m_pDest->textProc(p, du, dv, msg, length, raw, pStyle); break;
  case ClipFate::kOutlines: m_pStage->textProc(p, du, dv, msg, length, raw, pStyle); break;
  case ClipFate::kHidden: break;
  }
}

// Only a clip region decides; perspective and line types keep texts as
// outlines. The glyphs' box comes from stroking them without output, which
// costs less than cutting every outline to the region.
OdGiBaseVectorizer::ClipFate OdGiBaseVectorizer::textClipFate(const OdGePoint3d& p, const OdGeVector3d& u,
                                                              const OdGeVector3d& v, const OdChar* msg,
                                                              OdInt32 length, bool raw, const OdGiTextStyle* pStyle,
                                                              int shapeNumber) const
{
  // These cases need the outlines whatever the region says, so the cost of stroking for the box is
  // not spent.
  if (m_perspective || m_clip.isUnbounded() || activeLinetype() != nullptr)
    return ClipFate::kOutlines;
  if (m_clip.isEmpty())
    return ClipFate::kHidden;
  struct BoxSink : OdGiGeometrySimplifier
  {
    OdGeExtents2d box;
    void add(OdInt32 n, const OdGePoint3d* pts)
    {
      // Just x and y are collected, since the clip region lies in the output plane.
      for (OdInt32 i = 0; i < n; ++i)
        box.addPoint(OdGePoint2d(pts[i].x, pts[i].y));
    }
    void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { add(n, pts); }
    void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override { add(n, pts); }
    void polygonWithHolesOut(OdInt32 numContours, const OdInt32* counts, const OdGePoint3d* pts) override
    {
      for (OdInt32 i = 0; i < numContours; ++i)
      {
        add(counts[i], pts);
        pts += counts[i];
      }
    }
  } sink;
  sink.setDrawContext(const_cast<OdGiBaseVectorizer*>(this));
  sink.setDeviation(m_deviation);
  // A number of 0 or more asks for a shape; text() passes -1 to say that the message counts.
  if (shapeNumber >= 0)
    sink.shapeProc(p, u, v, shapeNumber, pStyle);
  else
    sink.textProc(p, u, v, msg, length, raw, pStyle);
  // A box that received no point means nothing would be drawn, as for blank text, and is treated
  // like a text outside the region.
  if (!sink.box.isValidExtents() || m_clip.missesBox(sink.box))
    return ClipFate::kHidden;
  return m_clip.containsBox(sink.box) ? ClipFate::kWhole : ClipFate::kOutlines;
}

void OdGiBaseVectorizer::shape(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                               int shapeNumber, const OdGiTextStyle* pStyle)
{
  VT_BEGIN_PRIMITIVE();
  if (!pStyle || !isFin(position))
    return;
  // A size that is not positive counts as 1 here, whereas text() draws nothing for zero and turns
  // the glyphs round for a negative size.
  const double h = pStyle->textSize() > 0 ? pStyle->textSize() : 1.0;
  const OdGeVector3d n = unitOr(normal, OdGeVector3d::kZAxis);
  const OdGeVector3d dir = unitOr(direction, OdGeVector3d::kXAxis);
  const OdGeVector3d up = n.crossProduct(dir);
  const OdGePoint3d p = m_modelToDevice * position;
  const OdGeVector3d du = m_modelToDevice * (dir * (h * pStyle->xScale())), dv = m_modelToDevice * (up * h);
  switch (simplifying() ? textClipFate(p, du, dv, nullptr, 0, true, pStyle, shapeNumber) : ClipFate::kWhole)
  {
  case ClipFate::kWhole: m_pDest->shapeProc(p, du, dv, shapeNumber, pStyle); break;
  case ClipFate::kOutlines: m_pStage->shapeProc(p, du, dv, shapeNumber, pStyle); break;
  case ClipFate::kHidden: break;
  }
}

// Cuts an infinite line or ray to a stretch long enough for the view and draws it as a polyline,
// or passes it on uncut when there is neither clip nor perspective. Two points that coincide give
// no direction, and under a clip nothing is drawn. The return value is true on each path and the
// callers do not use it.
bool OdGiBaseVectorizer::lineThrough(const OdGePoint3d& a, const OdGePoint3d& b, bool infiniteBack)
{
  // Infinite lines are cut to the clip region's box (with a margin), which
  // bounds the output; without a region the device gets them as they are.
  if (m_perspective)
  {
    // Seen in perspective an infinite line ends at its vanishing point: a
    // long stretch of it, cut at the eye's plane, shows as much.
    const OdGePoint3d da = m_modelToDevice * a, db = m_modelToDevice * b;
    const OdGeVector3d unit = unitOr(db - da, OdGeVector3d::kXAxis);
    if (!isFin(da))
      return true;
    const double reach = 1e9;
    const OdGePoint3d pts[2] = {infiniteBack ? da - unit * reach : da, da + unit * reach};
    emitPolyline(2, pts, true);
    return true;
  }
  if (m_clip.isUnbounded() || m_clip.isEmpty())
  {
    // The outer test also lets an empty region in, where nothing can be visible, so just the
    // unbounded case draws.
    if (m_clip.isUnbounded())
    {
      const OdGePoint3d da = m_modelToDevice * a, db = m_modelToDevice * b;
      if (infiniteBack)
        m_pDest->xlineProc(da, db);
      else
        m_pDest->rayProc(da, db);
    }
    return true;
  }
  const OdGeExtents2d& box = m_clip.bounds();
  const OdGePoint3d da = m_modelToDevice * a, db = m_modelToDevice * b;
  const OdGeVector3d d = db - da;
  if (!isFin(da) || !isFin(d) || d.isZeroLength(OdGeTol(1e-300)))
    return true;
  // A box of 6 by 8 has the diagonal 10; from a base point 100 away from its centre the reach is
  // 20 + 100 = 120, while the farthest corner lies at most 105 away. For a line in the output
  // plane the stretch thus ends outside the box.
  const double reach = box.diagonal().length() * 2.0 + OdGeVector3d(da.x - box.center().x, da.y - box.center().y, 0).length();
  const OdGeVector3d unit = unitOr(d, OdGeVector3d::kXAxis);
  // A ray starts at its base point; a line goes back by the same reach.
  const OdGePoint3d pts[2] = {infiniteBack ? da - unit * reach : da, da + unit * reach};
  emitPolyline(2, pts, true);
  return true;
}

void OdGiBaseVectorizer::xline(const OdGePoint3d& a, const OdGePoint3d& b)
{
  VT_BEGIN_PRIMITIVE();
  lineThrough(a, b, true);
}

void OdGiBaseVectorizer::ray(const OdGePoint3d& a, const OdGePoint3d& b)
{
  VT_BEGIN_PRIMITIVE();
  lineThrough(a, b, false);
}

void OdGiBaseVectorizer::mesh(OdInt32 rows, OdInt32 cols, const OdGePoint3d* pts, const OdGiEdgeData* pEdgeData,
                              const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData)
{
  VT_BEGIN_PRIMITIVE();
  // The product is formed in 64 bits, since two large 32-bit counts would overflow. The upper
  // limit also bounds the memory that the copy below takes.
  if (rows <= 0 || cols <= 0 || !pts || OdInt64(rows) * cols > OdInt64(OdGiGeometrySimplifier::kMaxMeshLines) * 4)
    return;
  const std::vector<OdGePoint3d> out = transformed(m_modelToDevice, pts, size_t(rows) * size_t(cols));
  if (!simplifying())
    m_pDest->meshProc(rows, cols, out.data(), pEdgeData, pFaceData, pVertexData);
  else
    m_pStage->meshProc(rows, cols, out.data(), pEdgeData, pFaceData, pVertexData);
}

void OdGiBaseVectorizer::shell(OdInt32 nv, const OdGePoint3d* pts, OdInt32 fls, const OdInt32* faces,
                               const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                               const OdGiVertexData* pVertexData)
{
  VT_BEGIN_PRIMITIVE();
  if (nv <= 0 || !pts || fls <= 0 || !faces)
    return;
  // Vertices are changed in place and keep their order, so the indices in the face list stay valid
  // and are passed on as given.
  const std::vector<OdGePoint3d> out = transformed(m_modelToDevice, pts, size_t(nv));
  // As with polygons, a line type alone does not break a shell down; just clipping or a
  // perspective does.
  if (m_clip.isUnbounded() && !m_perspective)
    m_pDest->shellProc(nv, out.data(), fls, faces, pEdgeData, pFaceData, pVertexData);
  else
    m_pStage->shellProc(nv, out.data(), fls, faces, pEdgeData, pFaceData, pVertexData);
}

void OdGiBaseVectorizer::edge(const OdGiEdge2dArray& edges)
{
  VT_BEGIN_PRIMITIVE();
  if (edges.isEmpty())
    return;
  if (!simplifying())
    m_pDest->edgeProc(edges, &m_modelToDevice);
  else
    m_pStage->edgeProc(edges, &m_modelToDevice);
}

void OdGiBaseVectorizer::image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                               const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts)
{
  VT_BEGIN_PRIMITIVE();
  if (!pImage || !isFin(origin) || !isFin(u) || !isFin(v))
    return;
  OdGePoint3d o = m_modelToDevice * origin;
  OdGeVector3d du = m_modelToDevice * u, dv = m_modelToDevice * v;
  if (m_perspective)
  {
    // Images stay flat: placed by where their corner and edges fall; an
    // image reaching behind the eye is left out.
    const double w = pImage->pixelWidth(), h = pImage->pixelHeight();
    // u and v are the steps of one pixel, so multiplying by the pixel counts gives the two edges
    // that start at the origin corner.
    const OdGePoint3d c[3] = {o, o + du * w, o + dv * h};
    double ws[3];
    for (int i = 0; i < 3; ++i)
    {
      ws[i] = perspectiveW(c[i]);
      // Written as a negated comparison so that a NaN divisor leaves the image out as well.
      if (!(ws[i] >= kNearW))
        return;
    }
    o = OdGePoint3d(c[0].x / ws[0], c[0].y / ws[0], c[0].z / ws[0]);
    // The projected edge is divided by the pixel count to get the step of one pixel again: 200
    // pixels over a distance of 50 give 0.25. An image without width is divided by 1 instead of 0.
    du = (OdGePoint3d(c[1].x / ws[1], c[1].y / ws[1], c[1].z / ws[1]) - o) / (w > 0 ? w : 1.0);
    dv = (OdGePoint3d(c[2].x / ws[2], c[2].y / ws[2], c[2].z / ws[2]) - o) / (h > 0 ? h : 1.0);
    if (!isFin(o) || !isFin(du) || !isFin(dv))
      return;
  }
  // Fewer than three points bound no area, so the image is shown whole rather than not at all.
  if (uvBoundary && numBoundPts < 3)
    uvBoundary = nullptr, numBoundPts = 0;
  if (m_clip.isUnbounded())
  {
    m_pDest->rasterImageProc(o, du, dv, pImage, uvBoundary, numBoundPts);
    return;
  }
  // Clipped by the view: the image's outline (its boundary, else its
  // rectangle) is cut to the clip region in output coordinates and taken
  // back into pixel units, so that every device sees one boundary that
  // says what to show. Pixel (x, y) counts from the top-left corner.
  const double w = pImage->pixelWidth(), h = pImage->pixelHeight();
  // The signed area of one pixel in output units. It is the determinant of the map from pixels to
  // output, by which the way back below divides.
  const double det = du.x * dv.y - du.y * dv.x;
  std::vector<OdGePoint2d> outline;
  if (uvBoundary)
    outline.assign(uvBoundary, uvBoundary + numBoundPts);
  else
    outline = {OdGePoint2d(0, 0), OdGePoint2d(w, 0), OdGePoint2d(w, h), OdGePoint2d(0, h)};
  OdGiClipRegion::Piece device;
  OdGeExtents2d box;
  for (const auto& b : outline)
  {
    // Pixel rows count downwards while dv points from the origin towards the first row, hence h -
    // b.y: with h = 100, row 0 lies at o + dv * 100 and row 100 at o + dv * 0.
    device.push_back(o + du * b.x + dv * (h - b.y));
    box.addPoint(OdGePoint2d(device.back().x, device.back().y));
  }
  if (m_clip.isEmpty() || m_clip.missesBox(box))
    return;
  // Nothing needs cutting when the box is inside. An image seen edge-on has no usable determinant
  // and cannot be taken back to pixels, so it goes on uncut; the negated test catches NaN too.
  if (m_clip.containsBox(box) || !(std::fabs(det) > 1e-300) || !std::isfinite(det))
  {
    m_pDest->rasterImageProc(o, du, dv, pImage, uvBoundary, numBoundPts);
    return;
  }
  std::vector<OdGiClipRegion::Piece> pieces;
  m_clip.clipArea({device}, pieces);
  for (const auto& piece : pieces)
  {
    // A piece with fewer than three points would be dropped as a boundary further on, and the
    // whole image would show.
    if (piece.size() < 3)
      continue;
    std::vector<OdGePoint2d> uv;
    uv.reserve(piece.size());
    for (const auto& q : piece)
    {
      const double dx = q.x - o.x, dy = q.y - o.y;
      // Solves the offset from o for the steps along du and dv by Cramer's rule and turns the row
      // count round again. With du = (2, 0), dv = (0, 2), h = 100 and an offset of (20, 60), det
      // is 4 and the pixel is (40 / 4, 100 - 120 / 4) = (10, 70).
      uv.emplace_back((dx * dv.y - dy * dv.x) / det, h - (du.x * dy - du.y * dx) / det);
    }
    // A concave outline can be cut into several pieces; each goes out as the same image with a
    // boundary of its own.
    m_pDest->rasterImageProc(o, du, dv, pImage, uv.data(), OdUInt32(uv.size()));
  }
}

#undef VT_BEGIN_PRIMITIVE

// Extents.
class OdGiExtCalc::Accumulator : public OdGiGeometrySimplifier
{
public:
  OdGeExtents3d box;
  void add(const OdGePoint3d* pts, OdInt32 n)
  {
    for (OdInt32 i = 0; i < n; ++i)
      if (isFin(pts[i]))
        box.addPoint(pts[i]);
  }
  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override { add(pts, n); }
  void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override { add(pts, n); }
  void nurbsProc(const OdGeNurbCurve3d& curve) override
  {
    // A curve (positive weights) lies in the hull of its control points:
    // when the box already holds them all, its fine chords cannot grow the
    // box, and cutting them (thousands of points a curve) is skipped.
    if (box.isValidExtents() && curve.numControlPoints() > 0)
    {
      bool inside = true;
      for (int i = 0; inside && i < curve.numControlPoints(); ++i)
      {
        // Strictly: a tolerance would let the curve pass the box unseen.
        const OdGePoint3d p = curve.controlPointAt(i), mn = box.minPoint(), mx = box.maxPoint();
        // A NaN coordinate fails the test and leads to the full tessellation.
        inside = isFin(p) && p.x >= mn.x && p.y >= mn.y && p.z >= mn.z && p.x <= mx.x && p.y <= mx.y && p.z <= mx.z;
      }
      // With a weight of zero or less the curve may leave the hull of its control points, so the
      // shortcut is not taken.
      for (int i = 0; inside && curve.isRational() && i < curve.numWeights(); ++i)
        inside = curve.weightAt(i) > 0;
      if (inside)
        return;
    }
    OdGiGeometrySimplifier::nurbsProc(curve);
  }
  void circleProc(const OdGePoint3d& c, double r, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    // Exact: along axis i a circle reaches r * sqrt(1 - n_i^2).
    const OdGeVector3d n = unitOr(normal, OdGeVector3d::kZAxis);
    if (!isFin(c) || !std::isfinite(r))
      return;
    // With r = 5 and a normal along z the half sizes are (5, 5, 0); with the normal (0.6, 0, 0.8)
    // the one along x is 5 * 0.8 = 4. Rounding can bring 1 - n.x * n.x just below zero, where the
    // root would be NaN, hence the lower limit.
    const OdGeVector3d half(r * std::sqrt(std::max(0.0, 1 - n.x * n.x)), r * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                            r * std::sqrt(std::max(0.0, 1 - n.z * n.z)));
    box.addPoint(c - half);
    box.addPoint(c + half);
  }
  // An infinite line has no extents and adds nothing; a ray adds its starting point.
  void xlineProc(const OdGePoint3d&, const OdGePoint3d&) override {}
  void rayProc(const OdGePoint3d& a, const OdGePoint3d&) override { add(&a, 1); }
};

OdGiExtCalc::OdGiExtCalc() : m_pAccum(new Accumulator)
{
  setDestGeometry(m_pAccum.get());
  m_pAccum->setDrawContext(this);
  m_pAccum->setDeviation(1e-6);
  setRegenType(kOdGiForExtents);
  // With line types off, simplifying() depends on clip and perspective alone, so circles and NURBS
  // curves normally reach the accumulator whole, where the exact circle box and the hull shortcut
  // apply. Dashes would also leave gaps where the curve reaches farthest.
  setLinetypesEnabled(false);
}

OdGiExtCalc::~OdGiExtCalc() = default;

// The box grows over successive drawings until this is called, so extents of a single drawable
// need a reset before it is drawn.
void OdGiExtCalc::resetExtents()
{
  m_pAccum->box = OdGeExtents3d();
}

bool OdGiExtCalc::getExtents(OdGeExtents3d& extents) const
{
  // Nothing drawn gives false and leaves the caller's extents untouched.
  if (!m_pAccum->box.isValidExtents())
    return false;
  extents = m_pAccum->box;
  return true;
}
