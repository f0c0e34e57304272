#include <algorithm>
#include <cmath>

#include "DbGiContext.h"
#include "DbLayoutSource.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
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

// The model's extents in the view's eye coordinates, drawn as the view's
// own extents are, that stop as soon as what is drawn so far meets the
// frame of a parallel view: the view is kept then, whatever the rest adds
// (the box only grows, and a bigger box still meets the frame). A view
// that shows the drawing, the common case, costs a few entities instead of
// a drawing of everything.
class FitExtents : public OdGiExtCalc
{
public:
  explicit FitExtents(const Frame& frame) : m_frame(frame) {}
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

private:
  const Frame& m_frame;
  mutable bool m_shown = false;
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
  FitExtents calc(frame);
  calc.setDrawContext(ctx.get());
  calc.setRegenType(kOdGiForExtents);
  calc.setWorldToDeviceTransform(pe->eyeToWorld(active.get()).inverse());
  calc.draw(block.get());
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
