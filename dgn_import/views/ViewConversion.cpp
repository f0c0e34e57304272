#include <algorithm>
#include <array>
#include <cmath>

#include "OdDbObject.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGiDrawable.h"
#include "OdGiVisualStyle.h"
#include "OdGsLayoutHelper.h"
#include "elements/DgElement.h"
#include "models/DgViewClasses.h"
#include "registry/DgnCreatedObjects.h"
#include "views/DgnViews.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Divisors of the camera's rectangle that come within this of 0 count as
// 1: a degenerate rectangle gives a finite lens and window, not a view of
// infinities.
constexpr double kDivisorTolerance = 1e-10;

double divisor(double value) { return std::fabs(value) <= kDivisorTolerance ? 1.0 : value; }

// The view-to-world rotation of a stored world-to-view rotation (row by
// row). One that cannot be inverted leaves the view looking from the top.
OdGeMatrix3d viewToWorld(const std::array<double, 9>& rows)
{
  OdGeMatrix3d m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[i][j] = rows[i * 3 + j];
  OdGeMatrix3d inverse;
  if (!m.inverse(inverse, 1e-12))
    return OdGeMatrix3d();
  return inverse;
}

OdGePoint3d point(const std::array<double, 3>& p) { return OdGePoint3d(p[0], p[1], p[2]); }

// The window fractions of one axis of the camera's rectangle [lo, hi]: the
// part of the frame the rectangle takes when the frame is centred on the
// line of sight.
void windowFractions(double lo, double hi, double& first, double& second)
{
  const double span = divisor(hi - lo);
  if (!(std::fabs(hi) > std::fabs(lo)))
  {
    first = 0.0;
    second = -2.0 * lo / span;
  }
  else
  {
    second = 1.0;
    first = 1.0 - 2.0 * hi / span;
  }
  clampViewOffsets(first, second);
}

// Listens only for the visual style a drawable hands over.
class VisualStyleListener : public OdGiDummyTraitsOf<OdGiVisualStyleTraits>
{
public:
  void setVisualStyle(const OdGiVisualStyle& style) override
  {
    m_style = style;
    m_given = true;
  }
  const OdGiVisualStyle& visualStyle() const override { return m_style; }
  bool given() const { return m_given; }

private:
  OdGiVisualStyle m_style;
  bool m_given = false;
};
} // namespace

void clampViewOffsets(double& first, double& second)
{
  if (first < 0.0)
    first = 0.0;
  if (second > 1.0)
    second = 1.0;
}

bool renderModeOfVisualStyle(const OdDbObjectId& visualStyleId, int& renderMode)
{
  if (visualStyleId.isNull())
    return false;
  OdDbObjectPtr object = visualStyleId.openObject();
  if (object.isNull())
    return false;
  VisualStyleListener listener;
  object->setAttributes(&listener);
  if (!listener.given())
    return false;
  switch (listener.visualStyle().faceStyle().lightingModel())
  {
  case OdGiFaceStyle::kConstant: renderMode = OdGsView::kHiddenLine; break;
  case OdGiFaceStyle::kPhong: renderMode = OdGsView::kGouraudShaded; break;
  default: renderMode = OdGsView::kWireframe; break;
  }
  return true;
}

void setViewFromDgnView(const OdDgView* view, const OdAbstractViewPE* pe, OdRxObject* object)
{
  if (!view || !pe || !object)
    throw OdError(eNullPtr);
  OdGeVector3d shift;
  if (OdDgModelPtr model = OdDgModel::cast(view->getModelId().openObject().get()))
    shift = model->getGlobalOrigin() - OdGePoint3d::kOrigin;

  double frontDistance = 0.0, backDistance = 0.0;
  if (view->getViewFlag22())
  {
    const OdGeMatrix3d r = viewToWorld(view->getCameraRotation());
    const OdGeVector3d towardEye = (r * OdGeVector3d::kZAxis).normal();
    const OdGeVector3d up = r * OdGeVector3d::kYAxis;
    const std::array<double, 4> rect = view->getCameraVisibleRectangle();
    const double x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    double focal = view->getCameraFocalLength();
    if (!(std::fabs(focal) > kDivisorTolerance) || !std::isfinite(focal))
      focal = 1.0;
    focal = std::fabs(focal);
    // The camera stays where it is: the target is the point it looks at,
    // one focal length ahead, and the direction reaches back to the eye,
    // its length the camera's distance. The clipping distances, measured
    // from the eye forward in the DGN file, are taken from the target back.
    const OdGePoint3d eye = point(view->getCameraPosition()) - shift;
    const OdGeVector3d direction = towardEye * focal;
    const double width = std::fabs(divisor(x1 - x0)), height = std::fabs(divisor(y1 - y0));
    pe->setView(object, eye - direction, direction, up, width, height, true);
    const double lens = 1000.0 * std::min(0.018 * focal / divisor(std::max(std::fabs(x0), std::fabs(x1))),
                                          0.012 * focal / divisor(std::max(std::fabs(y0), std::fabs(y1))));
    double a, b, c, d;
    windowFractions(x0, x1, a, b);
    windowFractions(y0, y1, c, d);
    pe->setLensLength(object, std::fabs(lens));
    try
    {
      pe->setViewport(object, OdGePoint2d(a, c), OdGePoint2d(b, d));
    }
    catch (const OdError& error)
    {
      // A drawing view has no place on the screen to keep.
      if (error.code() != eNotApplicable)
        throw;
    }
    frontDistance = focal - view->getCameraFrontClippingDistance();
    backDistance = focal - view->getCameraBackClippingDistance();
  }
  else
  {
    const OdGeMatrix3d r = viewToWorld(view->getOrthographyRotation());
    const OdGeVector3d zAxis = r * OdGeVector3d::kZAxis;
    const OdGeVector3d yAxis = r * OdGeVector3d::kYAxis;
    std::array<double, 3> lo, hi;
    view->getOrthographyVisibleBox(lo, hi);
    const OdGePoint3d centre =
        r * OdGePoint3d((lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5);
    const double width = std::fabs(hi[0] - lo[0]), height = std::fabs(hi[1] - lo[1]);
    // The eye point comes onto the line of sight through the centre.
    const OdGePoint3d position = point(view->getOrthographyPosition());
    const OdGeVector3d normal = zAxis.isZeroLength() ? OdGeVector3d::kZAxis : zAxis.normal();
    const OdGePoint3d projection = position - normal * (position - centre).dotProduct(normal);
    double distance = (position - projection).length();
    OdGeVector3d offset;
    if (distance > 1e-10)
      offset = (position - projection).normal();
    else
    {
      distance = 1.0;
      offset = zAxis;
    }
    const OdGePoint3d target = centre + offset * distance - shift - zAxis;
    pe->setView(object, target, zAxis, yAxis, width > 0.0 ? width : 1.0, height > 0.0 ? height : 1.0, false);
    frontDistance = 1.0 - view->getOrthographyFrontClippingDistance();
    backDistance = 1.0 - view->getOrthographyBackClippingDistance();
  }

  if (view->getViewFlagB18Clear())
  {
    pe->setFrontClipOn(object, true);
    pe->setFrontClipDistance(object, frontDistance);
    pe->setFrontClipAtEye(object, false);
  }
  if (view->getViewFlagB19Clear())
  {
    pe->setBackClipOn(object, true);
    pe->setBackClipDistance(object, backDistance);
  }

  const OdDgElementId styleId = view->getDisplayStyleId();
  if (!styleId.isNull())
  {
    const OdDbObjectId visualStyle = findCreatedObject(styleId);
    int mode = OdGsView::kWireframe;
    if (renderModeOfVisualStyle(visualStyle, mode))
    {
      pe->setRenderMode(object, OdUInt32(mode));
      pe->setVisualStyleId(object, visualStyle.stub());
    }
  }
}
} // namespace TD_DGN_IMPORT
