/*
 * Works out the outlines by which a boundary element and a mask element clip a view of a model,
 * and keeps the last result in the model's display cache. getViewClipBoundaries compares ids and
 * deviation with that cache; on a miss it draws the elements into a LoopCollector, takes the first
 * loop of each, hangs link reactors on them and stores the points. A reactor's modified call leads
 * to forgetViewClipElements, which nulls the cached ids so that the next request computes afresh.
 * A global mutex guards the cache pointer and the cache's own mutex guards its clip fields; where
 * both are held, the global one is taken first.
 */
#include "models/DgViewClipCache.h"

#include <cmath>

#include "models/DgModelCaches.h"
#include "OdError.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGiGeometry.h"
#include "OdRxObjectImpl.h"
#include "detailing/DgDetailingSymbolSectionClip.h"
#include "storage/DgReactorSite.h"

namespace
{
constexpr double kMaskReach = 1e6;
// 72 steps of 5 degrees; a closed loop gets 73 points because the first is repeated at the end.
constexpr int kCircleSteps = 72;

// A world draw that keeps the closed loops of what it is given.
class LoopCollector : public OdGiWorldDraw, public OdGiWorldGeometry
{
public:
  explicit LoopCollector(double deviation) : m_deviation(deviation) {}
  std::vector<std::vector<OdGePoint3d>> loops;

  // The collector is both the draw object and the geometry it hands out, so whatever an element
  // draws lands in this object's loops. The getter is const by its interface, hence the cast.
  OdGiWorldGeometry& geometry() const override { return const_cast<LoopCollector&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<LoopCollector&>(*this); }
  // Wireframe: elements give their outlines, not their areas.
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return m_deviation; }

  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    // Four points are the least for a closed outline: three corners and the first one again. An
    // open polyline, or one that only goes out and back (A, B, A), gives no loop.
    if (n >= 4 && v[0].isEqualTo(v[n - 1]))
      add(v, n);
  }
  void polygon(OdInt32 n, const OdGePoint3d* v) override
  {
    if (n < 3)
      return;
    // Polygons may come without the closing point. A triangle of 3 points is stored as 4, so that
    // it ends like a closed polyline; a polygon that already repeats its first point is left as it
    // is.
    std::vector<OdGePoint3d> loop(v, v + n);
    if (!loop.front().isEqualTo(loop.back()))
      loop.push_back(loop.front());
    add(loop.data(), static_cast<OdInt32>(loop.size()));
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*) override
  {
    // The negated test also turns away a radius that is not a number.
    if (!(radius > 0.0) || normal.isZeroLength())
      return;
    // x and y span the circle's plane and both have the length of the radius: crossing the unit
    // normal with x keeps x's length. Where the loop starts on the circle is up to perpVector.
    OdGeVector3d x = normal.perpVector().normal() * radius;
    OdGeVector3d y = normal.normal().crossProduct(x);
    std::vector<OdGePoint3d> loop;
    for (int i = 0; i <= kCircleSteps; ++i)
    {
      // The modulo sends step 72 back to angle 0, so the last point equals the first exactly and
      // not just within the rounding of the sine.
      const double a = 2.0 * M_PI * (i % kCircleSteps) / kCircleSteps;
      loop.push_back(center + x * std::cos(a) + y * std::sin(a));
    }
    add(loop.data(), static_cast<OdInt32>(loop.size()));
  }
  void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d*, OdGiArcType) override
  {
    if (!arc.isClosed())
      return;
    std::vector<OdGePoint3d> loop;
    // Steps run from the arc's start angle in its own parameter: step 36 is half way through the
    // sweep, and step 72 wraps to step 0 to close the loop.
    for (int i = 0; i <= kCircleSteps; ++i)
      loop.push_back(arc.evalPoint(arc.startAng() + (arc.endAng() - arc.startAng()) * (i % kCircleSteps) / kCircleSteps));
    add(loop.data(), static_cast<OdInt32>(loop.size()));
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void nurbs(const OdGeNurbCurve3d&) override {}
  // A filled element draws its area: each outer face is a loop, holes
  // (negative counts) are passed over. Indices outside the vertices end
  // the walk.
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize, const OdInt32* faces, const OdGiEdgeData*,
             const OdGiFaceData*, const OdGiVertexData*) override
  {
    // The list holds a count and then that many indices. For {4, 0, 1, 2, 3, -3, 4, 5, 6} the walk
    // takes face 0-1-2-3 as a loop, then reads -3 and steps over the three indices of the hole.
    for (OdInt32 i = 0; i < faceListSize;)
    {
      const OdInt32 count = faces[i++];
      const OdInt32 size = count < 0 ? -count : count;
      // A face that claims more indices than are left ends the walk; loops of the faces before it
      // are kept.
      if (size > faceListSize - i)
        return;
      std::vector<OdGePoint3d> loop;
      for (OdInt32 k = 0; k < size; ++k)
      {
        const OdInt32 index = faces[i + k];
        if (index < 0 || index >= n)
          return;
        loop.push_back(v[index]);
      }
      i += size;
      if (count >= 3)
        polygon(static_cast<OdInt32>(loop.size()), loop.data());
    }
  }
  void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
            const OdGiVertexData*) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle*) override
  {
  }
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  void pushModelTransform(const OdGeMatrix3d& m) override { m_transforms.push_back(m); }
  void popModelTransform() override
  {
    if (!m_transforms.empty())
      m_transforms.pop_back();
  }
  OdGeMatrix3d getModelToWorldTransform() const override
  {
    // Transforms multiply from the outermost inwards: after pushing A and then B the result is A *
    // B, so a point goes through B first. With nothing pushed it is the identity.
    OdGeMatrix3d m;
    for (const OdGeMatrix3d& t : m_transforms)
      m = m * t;
    return m;
  }
  void draw(const OdGiDrawable* drawable) override
  {
    // Nested drawables (cells' parts) add their loops too; a nesting deeper
    // than any file holds is cut off rather than followed for ever.
    if (drawable && m_depth < 64)
    {
      ++m_depth;
      // The nested drawable draws into this same collector, so its loops follow in drawing order
      // and pass through the transforms pushed so far.
      drawable->worldDraw(this);
      --m_depth;
    }
  }

private:
  void add(const OdGePoint3d* v, OdInt32 n)
  {
    // The transform is applied at the moment of drawing, as the stack will have changed by the
    // time the loops are read.
    const OdGeMatrix3d m = getModelToWorldTransform();
    std::vector<OdGePoint3d> loop;
    loop.reserve(static_cast<std::size_t>(n));
    for (OdInt32 i = 0; i < n; ++i)
      loop.push_back(OdGePoint3d(v[i]).transformBy(m));
    loops.push_back(std::move(loop));
  }
  double m_deviation;
  int m_depth = 0;
  std::vector<OdGeMatrix3d> m_transforms;
};

bool isSectionClip(const OdDgElementPtr& e)
{
  return !OdDgSectionClip::cast(e.get()).isNull();
}

// A square 2,000,000 units wide in the clip plane around the mask's first
// point, for a mask without a boundary.
void squareAround(const OdGePoint3d& first, const OdGeMatrix3d& transform, std::vector<OdGePoint3d>& out)
{
  // The corners are laid out in the clip plane at z 0 and brought back by the inverse. A centre at
  // (5, 5) gives corners from (-999995, -999995) to (1000005, 1000005), with the first repeated as
  // fifth point.
  const OdGePoint3d c = OdGePoint3d(first).transformBy(transform);
  const OdGeMatrix3d back = transform.inverse();
  const double dx[5] = {-kMaskReach, -kMaskReach, kMaskReach, kMaskReach, -kMaskReach};
  const double dy[5] = {-kMaskReach, kMaskReach, kMaskReach, -kMaskReach, -kMaskReach};
  for (int i = 0; i < 5; ++i)
    out.push_back(OdGePoint3d(c.x + dx[i], c.y + dy[i], 0.0).transformBy(back));
}

OdDgElementPtr openLive(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return OdDgElementPtr();
  return id.openObject();
}
} // namespace

std::vector<std::vector<OdGePoint3d>> odDgCollectElementLoops(const OdDgElement& element, double deviation)
{
  LoopCollector collector(deviation);
  try
  {
    collector.draw(&element);
  }
  catch (const OdError&)
  {
    // An element that cannot draw gives no outline.
  }
  // Loops drawn before an element failed are still returned.
  return collector.loops;
}

void OdDgModelLinkReactor::modified(const OdDgElement*)
{
  // The model is opened by id at each call, so a reactor that outlives its model finds nothing and
  // does nothing.
  OdDgModelPtr model = OdDgModel::cast(openLive(modelId).get());
  if (!model.isNull())
    model->forgetViewClipElements();
}

OdDgModelLinkReactorPtr attachModelLinkReactor(const OdDgElementId& elementId, const OdDgElementId& modelId)
{
  if (elementId.isNull())
    return OdDgModelLinkReactorPtr();
  // An element still waiting for a restore worker keeps its reactors on
  // the record's list: attaching must not load it. An erased element is
  // linked too: when it comes back, its change must reach the model.
  OdDgReactorSite site(elementId, true);
  if (!site.isValid())
    return OdDgModelLinkReactorPtr();
  // The copy holds the reactor while the list lets it go.
  for (const OdDgElementReactorPtr& r : site.reactors())
    if (dynamic_cast<OdDgModelLinkReactor*>(r.get()))
    {
      // One link reactor is taken out before one is added, so repeated requests do not pile them
      // up. The loop must end here, as the list has just changed.
      site.remove(r.get());
      break;
    }
  OdDgModelLinkReactorPtr reactor = OdRxObjectImpl<OdDgModelLinkReactor>::createObject();
  reactor->modelId = modelId;
  reactor->elementId = elementId;
  if (!site.add(reactor.get()))
    return OdDgModelLinkReactorPtr();
  return reactor;
}

void OdDgModel::forgetViewClipElements() const
{
  std::lock_guard<std::mutex> lock(g_odDgModelCacheMutex);
  if (!m_display)
    return;
  std::lock_guard<std::mutex> inner(m_display->mutex);
  // Clearing the ids is enough: a pair of null ids never counts as a hit, so the points left
  // behind are not handed out.
  m_display->clipBoundaryId = OdDgElementId();
  m_display->clipMaskId = OdDgElementId();
}

bool OdDgModel::getViewClipBoundaries(const OdGeMatrix3d& transform, const OdDgElementId& boundaryId,
                                      const OdDgElementId& maskId, std::vector<OdGePoint3d>& boundaryPoints,
                                      std::vector<OdGePoint3d>& maskPoints, double deviation, int& clipKind) const
{
  // Ends as 0 when neither id gives a usable element, 1 for outlines and 2 for a section clip.
  // Failure is reported by an exception, not by the return value.
  clipKind = 0;
  // The shared pointer keeps the cache alive after the global lock is released.
  std::shared_ptr<DisplayCache> cache;
  {
    std::lock_guard<std::mutex> lock(g_odDgModelCacheMutex);
    if (!m_display)
      m_display = std::make_shared<DisplayCache>();
    cache = m_display;
  }
  bool cached;
  OdDgElementId cachedBoundary;
  // The points are copied under the lock and used outside it. Elements are opened and drawn
  // without the lock, so a reactor that calls forgetViewClipElements meanwhile does not wait on
  // this thread.
  std::vector<OdGePoint3d> cachedBoundaryPoints, cachedMaskPoints;
  {
    std::lock_guard<std::mutex> lock(cache->mutex);
    // Null ids never count as computed: a model that has not computed
    // anything (or forgot) computes afresh.
    cached = std::fabs(deviation - cache->clipDeviation) <= 1e-10 && boundaryId == cache->clipBoundaryId &&
             maskId == cache->clipMaskId && !(boundaryId.isNull() && maskId.isNull());
    cachedBoundary = cache->clipBoundaryId;
    cachedBoundaryPoints = cache->clipBoundaryPoints;
    cachedMaskPoints = cache->clipMaskPoints;
  }
  if (cached)
  {
    if (!cachedBoundary.isNull())
    {
      if (isSectionClip(openLive(cachedBoundary)))
      {
        clipKind = 2;
        return true;
      }
      boundaryPoints = cachedBoundaryPoints;
      maskPoints = cachedMaskPoints;
      clipKind = 1;
      return true;
    }
    if (cachedMaskPoints.empty())
      throw OdError(eInvalidIndex);
    // The square depends on the transform, which is not part of the cache test, so it is built
    // anew from the mask's first point.
    squareAround(cachedMaskPoints.front(), transform, boundaryPoints);
    maskPoints = cachedMaskPoints;
    clipKind = 1;
    return true;
  }

  std::vector<std::vector<OdGePoint3d>> boundaryLoops, maskLoops;
  if (OdDgElementPtr boundary = openLive(boundaryId))
  {
    if (isSectionClip(boundary))
      clipKind = 2;
    else if (OdDgGraphicsElement::cast(boundary.get()).get())
    {
      boundaryLoops = odDgCollectElementLoops(*boundary, deviation);
      clipKind = 1;
    }
  }
  if (OdDgElementPtr mask = openLive(maskId))
  {
    // A section clip in either place decides the kind; when the boundary is one, the mask is not
    // drawn at all.
    if (isSectionClip(mask))
      clipKind = 2;
    else if (clipKind != 2 && OdDgGraphicsElement::cast(mask.get()).get())
    {
      maskLoops = odDgCollectElementLoops(*mask, deviation);
      clipKind = 1;
    }
  }
  // Only the first loop in drawing order is used. A boundary that gives none falls back to the
  // wide square around the mask.
  if (!boundaryId.isNull() && !boundaryLoops.empty())
    boundaryPoints = boundaryLoops.front();
  else if (!maskLoops.empty() && !maskLoops.front().empty())
    squareAround(maskLoops.front().front(), transform, boundaryPoints);
  if (!maskId.isNull() && !maskLoops.empty())
    maskPoints = maskLoops.front();

  // The links are hung before the ids are stored, so that a result that counts as cached can
  // already be forgotten. If both ids name one element, the second link replaces the first.
  const OdDgElementId self = elementId();
  if (!boundaryId.isNull())
    attachModelLinkReactor(boundaryId, self);
  if (!maskId.isNull())
    attachModelLinkReactor(maskId, self);
  // Points, ids and deviation change under one lock, so another thread cannot match new ids with
  // old points.
  std::lock_guard<std::mutex> lock(cache->mutex);
  cache->clipBoundaryPoints = boundaryPoints;
  cache->clipMaskPoints = maskPoints;
  cache->clipBoundaryId = boundaryId;
  cache->clipMaskId = maskId;
  cache->clipDeviation = deviation;
  return true;
}
