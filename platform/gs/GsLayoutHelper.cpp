// Views of a layout, and the abstract view interface of graphics-system
// views.
#include <algorithm>
#include <cmath>

#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// Fills a device with one view per shown viewport of a layout, and gives view objects a common
// camera interface with zooming. Setup creates the views, then placeModelViews lays those after
// the first over the paper view's picture of the sheet; onSize and update repeat that placement,
// since it depends on the device size and the paper camera. The camera half computes eye axes and
// zooms in OdAbstractViewPE from a few virtual getters, which GsViewAbstractViewPE answers from an
// OdGsView.
RX_DEFINE_BUILTIN_MEMBERS(OdAbstractViewPE, OdRxObject, nullptr)

OdGsLayoutHelperPtr OdGsLayoutHelper::setupActiveLayoutViews(OdGsDevice* pDevice, OdGiContext* pContext)
{
  // The context and the layout description must be one object; a null context fails the cast and
  // throws too.
  const auto* layout = dynamic_cast<const OdGsLayoutSource*>(pContext);
  if (!layout)
    throw OdError(eNotApplicable, OdString("the drawing context does not describe a layout"));
  return setupLayoutViews(pDevice, pContext, *layout);
}

OdGsLayoutHelperPtr OdGsLayoutHelper::setupLayoutViews(OdGsDevice* pDevice, OdGiContext* pContext,
                                                       const OdGsLayoutSource& layout)
{
  if (!pDevice)
    throw OdError(eNullPtr);
  OdSmartPtr<OdGsLayoutHelper> helper(new OdRxObjectImpl<OdGsLayoutHelper>(), kOdRxAttach);
  helper->m_device = pDevice;
  helper->m_isModel = layout.isModelLayout();
  // OdGsBaseVectorizeDevice keeps this as a raw pointer, so the context must outlive the device's
  // use of it.
  pDevice->setUserGiContext(pContext);
  pDevice->eraseAllViews();
  const OdUInt32 count = layout.numViewports();
  const OdUInt32 active = layout.activeViewportIndex();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    // With active index 2 of three viewports, a model layout makes a view for index 2 alone; a
    // paper layout whose viewport 1 is off makes views for 0 and 2.
    OdGsViewportInfo vp = layout.viewportAt(i);
    // A model layout shows one view; a paper layout its paper view and the
    // viewports that are on.
    if (helper->m_isModel && i != active)
      continue;
    if (!helper->m_isModel && i > 0 && !vp.isOn)
      continue;
    OdGsClientViewInfo info;
    info.viewportId = vp.viewportId;
    info.viewportObjectId = vp.viewportObjectId;
    OdGsViewPtr view = pDevice->createView(&info);
    if (!view)
      continue;
    // A zero direction would put the camera on its target, so the view looks down the Z axis
    // instead.
    OdGeVector3d dir = vp.direction.isZeroLength() ? OdGeVector3d::kZAxis : vp.direction;
    view->setView(vp.target + dir, vp.target, vp.upVector, vp.fieldWidth, vp.fieldHeight,
                  vp.perspective ? OdGsView::kPerspective : OdGsView::kParallel);
    for (const auto& d : vp.drawables)
      view->add(d.get(), nullptr);
    pDevice->addView(view.get());
    helper->m_layoutViews.push_back(view);
    // Pushed in step with m_layoutViews: skipped viewports enter neither list, so one index serves
    // both, though it may differ from the layout's own index.
    helper->m_viewports.push_back(vp);
    // The first view made stands in as active until the layout's active viewport is reached, and
    // stays so if that one is skipped.
    if (i == active || !helper->m_activeView)
      helper->m_activeView = view;
  }
  helper->placeModelViews();
  return helper;
}

void OdGsLayoutHelper::placeModelViews()
{
  if (m_isModel || m_layoutViews.size() < 2)
    return;
  OdGsDCRect rect;
  m_device->getSize(rect);
  // Both sizes keep their sign. With m_min (0, 600) and m_max (800, 0), h is -600, and a device y
  // of 450 becomes (450 - 600) / -600 = 0.25 up from the bottom.
  const double w = double(rect.m_max.x - rect.m_min.x), h = double(rect.m_max.y - rect.m_min.y);
  // A device not yet sized has nothing to divide by; a later onSize or update places the views.
  if (w == 0.0 || h == 0.0)
    return;
  const OdGeMatrix3d paperToDevice = m_layoutViews[0]->worldToDeviceMatrix();
  for (size_t i = 1; i < m_layoutViews.size(); ++i)
  {
    const OdGsViewportInfo& vp = m_viewports[i];
    const OdGePoint2d c = vp.paperCenter;
    const OdGePoint3d a = paperToDevice * OdGePoint3d(c.x - vp.paperWidth / 2, c.y - vp.paperHeight / 2, 0);
    const OdGePoint3d b = paperToDevice * OdGePoint3d(c.x + vp.paperWidth / 2, c.y + vp.paperHeight / 2, 0);
    // Fractions of the device, lower-left and upper-right in the device's
    // own sense of up.
    m_layoutViews[i]->setViewport(OdGePoint2d((a.x - rect.m_min.x) / w, (a.y - rect.m_min.y) / h),
                                  OdGePoint2d((b.x - rect.m_min.x) / w, (b.y - rect.m_min.y) / h));
    std::vector<OdGePoint2d> clip;
    // The clip is in device pixels, unlike the fractions above. Fewer than three points enclose no
    // area, so the viewport's own rectangle is used.
    if (vp.paperClip.size() >= 3)
      for (const auto& p : vp.paperClip)
      {
        const OdGePoint3d d = paperToDevice * OdGePoint3d(p.x, p.y, 0);
        clip.emplace_back(d.x, d.y);
      }
    else
      clip = {OdGePoint2d(a.x, a.y), OdGePoint2d(b.x, a.y), OdGePoint2d(b.x, b.y), OdGePoint2d(a.x, b.y)};
    const int n = int(clip.size());
    m_layoutViews[i]->setViewportClipRegion(1, &n, clip.data());
  }
}

void OdGsLayoutHelper::onSize(const OdGsDCRect& outputRect)
{
  // The device takes the new size first, because placeModelViews reads it back through getSize.
  m_device->onSize(outputRect);
  placeModelViews();
}

void OdGsLayoutHelper::update(OdGsDCRect* pUpdatedRect)
{
  // Placed again before drawing, so that the viewports follow a paper camera changed since the
  // last call.
  placeModelViews();
  m_device->update(pUpdatedRect);
}

// Builds a right-handed frame with its origin at the target and z pointing from the target to the
// camera.
OdGeMatrix3d OdAbstractViewPE::eyeToWorld(const OdRxObject* pView) const
{
  OdGeVector3d z = direction(pView);
  if (z.isZeroLength())
    z = OdGeVector3d::kZAxis;
  z.normalize();
  OdGeVector3d y = upVector(pView);
  // Removes the part of the up vector that lies along z: with z (0, 0, 1), up (0, 1, 1) becomes
  // (0, 1, 0). Nothing is left when up is parallel to the view direction, hence the perpendicular
  // chosen below.
  y = y - z * y.dotProduct(z);
  if (y.isZeroLength())
    y = z.perpVector();
  y.normalize();
  OdGeMatrix3d m;
  m.setCoordSystem(target(pView), y.crossProduct(z), y, z);
  return m;
}

// Returns false and leaves the camera alone when the view has no extents.
bool OdAbstractViewPE::zoomExtents(OdRxObject* pView, double coef) const
{
  OdGeExtents3d eye;
  if (!viewExtents(pView, eye))
    return false;
  return zoomToEyeExtents(pView, eye, coef);
}

bool OdAbstractViewPE::zoomToEyeExtents(OdRxObject* pView, const OdGeExtents3d& eye, double coef) const
{
  if (!std::isfinite(coef) || coef <= 0)
    coef = 1.0;
  const OdGePoint3d centerEye = eye.center();
  // Zero eye depth slides the target only within the plane through the old target, square to the
  // view direction.
  const OdGePoint3d newTarget = eyeToWorld(pView) * OdGePoint3d(centerEye.x, centerEye.y, 0.0);
  // A coef of 1.02 turns a width of 10 into a field of 10.2. The floor keeps the field above zero
  // for flat extents, such as a single vertical line.
  const double w = std::max((eye.maxPoint().x - eye.minPoint().x) * coef, 1e-10);
  const double h = std::max((eye.maxPoint().y - eye.minPoint().y) * coef, 1e-10);
  setView(pView, newTarget, direction(pView), upVector(pView), w, h, isPerspective(pView));
  return true;
}

namespace
{
// Being noreturn, it lets the defaults below that have a result type do without a return
// statement.
[[noreturn]] void notKept() { throw OdError(eNotApplicable); }
} // namespace

// From here on, the defaults throw eNotApplicable for settings an implementation does not keep;
// one that does keep a setting overrides its getter and setter.
double OdAbstractViewPE::lensLength(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setLensLength(OdRxObject*, double) const { notKept(); }
void OdAbstractViewPE::viewport(const OdRxObject*, OdGePoint2d&, OdGePoint2d&) const { notKept(); }
void OdAbstractViewPE::setViewport(OdRxObject*, const OdGePoint2d&, const OdGePoint2d&) const { notKept(); }
bool OdAbstractViewPE::isFrontClipped(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setFrontClipOn(OdRxObject*, bool) const { notKept(); }
double OdAbstractViewPE::frontClipDistance(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setFrontClipDistance(OdRxObject*, double) const { notKept(); }
bool OdAbstractViewPE::isFrontClipAtEye(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setFrontClipAtEye(OdRxObject*, bool) const { notKept(); }
bool OdAbstractViewPE::isBackClipped(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setBackClipOn(OdRxObject*, bool) const { notKept(); }
double OdAbstractViewPE::backClipDistance(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setBackClipDistance(OdRxObject*, double) const { notKept(); }
OdUInt32 OdAbstractViewPE::renderMode(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setRenderMode(OdRxObject*, OdUInt32) const { notKept(); }
OdDbStub* OdAbstractViewPE::visualStyleId(const OdRxObject*) const { notKept(); }
void OdAbstractViewPE::setVisualStyleId(OdRxObject*, OdDbStub*) const { notKept(); }

namespace
{
class GsViewAbstractViewPE : public OdAbstractViewPE
{
  // Gives null for anything but an OdGsView, and the methods use the result directly, so callers
  // must pass a view, as odgsViewAbstractViewPE checks.
  static const OdGsView* view(const OdRxObject* p) { return dynamic_cast<const OdGsView*>(p); }

public:
  OdGePoint3d target(const OdRxObject* p) const override { return view(p)->target(); }
  // Not normalized: its length is the camera distance, which setView restores by adding the
  // direction to the target.
  OdGeVector3d direction(const OdRxObject* p) const override { return view(p)->position() - view(p)->target(); }
  OdGeVector3d upVector(const OdRxObject* p) const override { return view(p)->upVector(); }
  double fieldWidth(const OdRxObject* p) const override { return view(p)->fieldWidth(); }
  double fieldHeight(const OdRxObject* p) const override { return view(p)->fieldHeight(); }
  bool isPerspective(const OdRxObject* p) const override { return view(p)->isPerspective(); }
  void setView(OdRxObject* p, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& up,
               double w, double h, bool perspective) const override
  {
    auto* v = dynamic_cast<OdGsView*>(p);
    v->setView(target + direction, target, up, w, h, perspective ? OdGsView::kPerspective : OdGsView::kParallel);
  }
  bool viewExtents(const OdRxObject* p, OdGeExtents3d& eyeExtents) const override
  {
    const OdGsView* v = view(p);
    OdGiExtCalc calc;
    calc.setDrawContext(v->device() ? v->device()->userGiContext() : nullptr);
    // Eye coordinates relative to the target.
    calc.setWorldToDeviceTransform(eyeToWorld(p).inverse());
    for (OdUInt32 i = 0; i < v->numDrawables(); ++i)
      calc.draw(v->drawableAt(i));
    return calc.getExtents(eyeExtents);
  }
};
} // namespace

// The one stateless instance serves every view and is not the caller's to delete; null means the
// object is not an OdGsView.
OdAbstractViewPE* odgsViewAbstractViewPE(const OdRxObject* pView)
{
  static OdStaticRxObject<GsViewAbstractViewPE> pe;
  return dynamic_cast<const OdGsView*>(pView) ? &pe : nullptr;
}
