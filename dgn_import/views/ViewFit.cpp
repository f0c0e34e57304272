#include <algorithm>
#include <cmath>
#include <vector>

#include "DbGiContext.h"
#include "DbLayoutSource.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGsLayoutHelper.h"
#include "views/DgnViews.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The frame a perspective view shows at its target, as the drawing
// places it: a lens of a 36 x 24 mm frame at the camera's distance, the
// view's proportions kept.
void perspectiveField(double distance, double lens, double aspect, double& width, double& height)
{
  if (aspect >= 1.5)
  {
    width = 36.0 * distance / lens;
    height = width / aspect;
  }
  else
  {
    height = 24.0 * distance / lens;
    width = height * aspect;
  }
}

// The view's frame as the fit reads it: taken once, before the drawing
// that is checked against it entity by entity.
struct Frame
{
  double width = 0.0, height = 0.0;
  bool perspective = false;
  double distance = 0.0, lens = 0.0;
  Frame(const OdAbstractViewPE& pe, const OdRxObject* view)
      : width(pe.fieldWidth(view)), height(pe.fieldHeight(view)), perspective(pe.isPerspective(view))
  {
    if (perspective)
    {
      distance = pe.direction(view).length();
      lens = pe.lensLength(view);
    }
  }
};

// Whether any of the box (eye coordinates, relative to the target) falls
// within the view's frame.
bool showsAnyOf(const Frame& frame, const OdGeExtents3d& box)
{
  const double w = frame.width, h = frame.height;
  const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  double x0 = lo.x, y0 = lo.y, x1 = hi.x, y1 = hi.y, width = w, height = h;
  if (frame.perspective)
  {
    const double d = frame.distance;
    const double lens = frame.lens;
    if (!(d > 0.0) || !(lens > 0.0) || !(h > 0.0))
      return true;
    // What lies behind the camera is not seen; a box reaching past the
    // camera's plane may fill the frame.
    if (lo.z >= d)
      return false;
    if (hi.z >= d)
      return true;
    perspectiveField(d, lens, w / h, width, height);
    x0 = y0 = 1e300;
    x1 = y1 = -1e300;
    for (int i = 0; i < 8; ++i)
    {
      const OdGePoint3d c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
      const double s = d / (d - c.z);
      x0 = std::min(x0, c.x * s);
      x1 = std::max(x1, c.x * s);
      y0 = std::min(y0, c.y * s);
      y1 = std::max(y1, c.y * s);
    }
  }
  return x1 >= -width / 2 && x0 <= width / 2 && y1 >= -height / 2 && y0 <= height / 2;
}

// The eye box around a plain polyline of the model (straight segments, no
// width or thickness, in the world's XY plane), from its vertices alone:
// wide enough to hold every point its drawing puts out, rounding included.
// Line styles, and so the modifiers an entity's extended data gives them,
// take no part in extents, which are drawn without. Along the view's depth,
// where the view's axis is square to the plane, the drawn points all land
// on one exact value, and so does the box. False for anything else, which
// is drawn.
bool plainPolylineBox(const OdGiDrawable* drawable, const OdGeMatrix3d& worldToEye, OdGeExtents3d& box)
{
  const OdDbPolyline* pl = OdDbPolyline::cast(static_cast<const OdRxObject*>(drawable)).get();
  // A constant width counts as width.
  if (!pl || pl->hasWidth() || pl->hasBulges() || pl->thickness() != 0.0 || pl->elevation() != 0.0)
    return false;
  const OdGeVector3d n = pl->normal();
  if (n.x != 0.0 || n.y != 0.0 || n.z != 1.0)
    return false;
  const OdGeMatrix3d& m = worldToEye;
  if (m(2, 0) != 0.0 || m(2, 1) != 0.0)
    return false;
  const unsigned count = pl->numVerts();
  if (count == 0)
    return false;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, ax = 0.0, ay = 0.0;
  for (unsigned i = 0; i < count; ++i)
  {
    OdGePoint2d p;
    pl->getPointAt(i, p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
    const double ex = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 3), ey = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 3);
    x0 = std::min(x0, ex), x1 = std::max(x1, ex), y0 = std::min(y0, ey), y1 = std::max(y1, ey);
    ax = std::max(ax, std::fabs(p.x)), ay = std::max(ay, std::fabs(p.y));
  }
  // Far more than the few roundings between a vertex and its drawn point.
  const double tx = 1e-9 * (std::fabs(m(0, 0)) * ax + std::fabs(m(0, 1)) * ay + std::fabs(m(0, 3))) + 1e-300;
  const double ty = 1e-9 * (std::fabs(m(1, 0)) * ax + std::fabs(m(1, 1)) * ay + std::fabs(m(1, 3))) + 1e-300;
  const double z = m(2, 3);
  if (!std::isfinite(x0 - tx) || !std::isfinite(x1 + tx) || !std::isfinite(y0 - ty) || !std::isfinite(y1 + ty) ||
      !std::isfinite(z))
    return false;
  box = OdGeExtents3d(OdGePoint3d(x0 - tx, y0 - ty, z), OdGePoint3d(x1 + tx, y1 + ty, z));
  return true;
}

bool holds(const OdGeExtents3d& outer, const OdGeExtents3d& inner)
{
  const OdGePoint3d a = outer.minPoint(), b = outer.maxPoint(), c = inner.minPoint(), d = inner.maxPoint();
  return c.x >= a.x && c.y >= a.y && c.z >= a.z && d.x <= b.x && d.y <= b.y && d.z <= b.z;
}

// The model's extents in the view's eye coordinates, drawn as the view's
// own extents are, that stop as soon as what is drawn so far meets the
// frame of a parallel view: the view is kept then, whatever the rest adds
// (the box only grows, and a bigger box still meets the frame). A view
// that shows the drawing, the common case, costs a few entities instead of
// a drawing of everything.
//
// A view that shows none of it takes the extents of all: the model's plain
// polylines, most of a large drawing, wait until the rest is drawn, and
// then go outermost first, each drawn only where its vertex box is not
// already inside what is drawn (it cannot grow the extents then). The box
// does not depend on the order its parts come in.
class FitExtents : public OdGiExtCalc
{
public:
  FitExtents(const Frame& frame, const OdGeMatrix3d& worldToEye) : m_frame(frame), m_worldToEye(worldToEye) {}
  bool regenAbort() const override
  {
    if (!m_shown && !m_frame.perspective)
    {
      OdGeExtents3d box;
      m_shown = getExtents(box) && box.isValidExtents() && showsAnyOf(m_frame, box);
    }
    return m_shown;
  }
  bool shown() const { return m_shown; }

  void draw(const OdGiDrawable* drawable) override
  {
    OdGeExtents3d box;
    if (m_depth == 1 && m_deferring && plainPolylineBox(drawable, m_worldToEye, box))
    {
      const OdDbObjectId id = static_cast<const OdDbObject*>(drawable)->objectId();
      if (!id.isNull())
      {
        m_waiting.push_back({id, box});
        return;
      }
    }
    ++m_depth;
    struct Leave
    {
      int& depth;
      ~Leave() { --depth; }
    } leave{m_depth};
    OdGiExtCalc::draw(drawable);
  }

  // The model, then the polylines that waited.
  void drawModel(const OdDbObject* block)
  {
    draw(block);
    m_deferring = false;
    if (m_waiting.empty() || regenAbort())
      return;
    OdGeExtents3d all;
    for (const Waiting& w : m_waiting)
      all.addExt(w.box);
    const OdGePoint3d c = all.center();
    const double hx = std::max(all.maxPoint().x - c.x, 1e-300), hy = std::max(all.maxPoint().y - c.y, 1e-300);
    auto outward = [&](const OdGeExtents3d& b) {
      return std::max(std::max((b.maxPoint().x - c.x) / hx, (c.x - b.minPoint().x) / hx),
                      std::max((b.maxPoint().y - c.y) / hy, (c.y - b.minPoint().y) / hy));
    };
    for (Waiting& w : m_waiting)
      w.key = outward(w.box);
    std::stable_sort(m_waiting.begin(), m_waiting.end(),
                     [](const Waiting& a, const Waiting& b) { return a.key > b.key; });
    OdGeExtents3d drawn;
    bool any = getExtents(drawn);
    for (const Waiting& w : m_waiting)
    {
      if (any && holds(drawn, w.box))
        continue;
      OdDbObjectPtr entity = w.id.openObject();
      if (entity.isNull())
        continue;
      draw(entity.get());
      if (regenAbort())
        return;
      any = getExtents(drawn);
    }
  }

private:
  struct Waiting
  {
    OdDbObjectId id;
    OdGeExtents3d box;
    double key = 0.0;
  };
  const Frame& m_frame;
  const OdGeMatrix3d m_worldToEye;
  mutable bool m_shown = false;
  int m_depth = 0;
  bool m_deferring = true;
  std::vector<Waiting> m_waiting;
};
} // namespace

bool fitActiveViewToModelSpace(OdDbDatabase* database)
{
  if (!database)
    return false;
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(database->getViewportTableId().openObject().get());
  if (table.isNull())
    return false;
  const OdDbObjectId activeId = table->getAt(OdString(L"*Active"));
  if (activeId.isNull())
    return false;
  odDbRegisterViewportAbstractView();
  OdDbObjectPtr active = activeId.openObject(OdDb::kForWrite);
  OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(active.get());
  if (pe.isNull())
    return false;
  // The record's view shows the model space: its extents are drawn as the
  // record's own would be, with the early stop.
  OdDbObjectPtr block = database->getModelSpaceId().openObject();
  if (block.isNull())
    return false;
  const Frame frame(*pe, active.get());
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(database);
  const OdGeMatrix3d worldToEye = pe->eyeToWorld(active.get()).inverse();
  FitExtents calc(frame, worldToEye);
  calc.setDrawContext(ctx.get());
  calc.setRegenType(kOdGiForExtents);
  calc.setWorldToDeviceTransform(worldToEye);
  calc.drawModel(block.get());
  OdGeExtents3d eye;
  if (calc.shown() || !calc.getExtents(eye) || !eye.isValidExtents() || showsAnyOf(frame, eye))
    return false;
  if (!pe->zoomToEyeExtents(active.get(), eye, 1.02))
    return false;
  if (pe->isPerspective(active.get()))
  {
    // Far enough back that the frame at the target takes the extents in,
    // and past their near side.
    const double w = pe->fieldWidth(active.get()), h = pe->fieldHeight(active.get());
    const double lens = pe->lensLength(active.get());
    OdGeVector3d direction = pe->direction(active.get());
    if (lens > 0.0 && !direction.isZeroLength())
    {
      const double distance = lens * std::max(w / 36.0, h / 24.0) + std::max(0.0, eye.maxPoint().z);
      direction.normalize();
      pe->setView(active.get(), pe->target(active.get()), direction * distance, pe->upVector(active.get()), w, h,
                  true);
    }
  }
  // Planes placed for the saved view mean nothing for the fitted one.
  pe->setFrontClipOn(active.get(), false);
  pe->setBackClipOn(active.get(), false);
  return true;
}
} // namespace TD_DGN_IMPORT
