// The vectorizing device and view.
#include <algorithm>
#include <cmath>

#include "OdGsDevice.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// Keeps a device's list of views with their cameras, viewports and clip regions, and drives a
// redraw through them. Updating the device updates its views in list order; a view then takes over
// the device's drawing context, works out its transform and clip in loadViewport, and draws its
// drawables in the order they were added. Viewport corners are stored as fractions of the device's
// output rectangle and turned into device coordinates on demand, so a resized device needs no
// change to its views. Colours are resolved through a palette of 256 entries held by the device.
RX_DEFINE_BUILTIN_MEMBERS(OdGsModel, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGsCache, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGsView, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdGsDevice, OdRxObject, nullptr)

namespace
{
// Takes a packed 0xRRGGBB value: 0xFF8000 gives red 255, green 128 and blue 0. The casts drop
// whatever lies above the low byte.
ODCOLORREF fromRgb(OdUInt32 rgb)
{
  return ODRGB(OdUInt8(rgb >> 16), OdUInt8(rgb >> 8), OdUInt8(rgb));
}

// The two tables differ in entries 0 and 7 alone, where black and white trade places.
struct Palettes
{
  ODCOLORREF dark[256];
  ODCOLORREF light[256];
  Palettes()
  {
    for (int i = 0; i < 256; ++i)
      dark[i] = light[i] = fromRgb(OdCmEntityColor::lookUpRGB(OdUInt8(i)));
    dark[0] = ODRGB(0, 0, 0);
    dark[7] = ODRGB(255, 255, 255);
    light[0] = ODRGB(255, 255, 255);
    light[7] = ODRGB(0, 0, 0);
  }
};

const Palettes& palettes()
{
  // Built on the first call and kept until the program ends, so pointers handed out by the two
  // accessors below stay valid.
  static const Palettes p;
  return p;
}
} // namespace

const ODCOLORREF* odcmDarkPalette()
{
  return palettes().dark;
}

const ODCOLORREF* odcmLightPalette()
{
  return palettes().light;
}

void OdGsBaseVectorizer::beginViewVectorization() {}
void OdGsBaseVectorizer::endViewVectorization() {}
void OdGsBaseVectorizer::loadViewport() {}
void OdGsBaseVectorizer::ownerDrawDc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiDrawable*,
                                     bool, bool)
{
}

// View.
OdGsBaseVectorizeView::OdGsBaseVectorizeView() = default;
OdGsBaseVectorizeView::~OdGsBaseVectorizeView() = default;

// A null pViewInfo leaves the view's present settings alone, and a null device leaves its context
// and destination unset.
void OdGsBaseVectorizeView::init(OdGsBaseVectorizeDevice* pDevice, const OdGsClientViewInfo* pViewInfo, bool)
{
  m_pDevice = pDevice;
  if (pViewInfo)
    m_viewInfo = *pViewInfo;
  if (pDevice)
  {
    setDrawContext(pDevice->userGiContext());
    setDestGeometry(pDevice->destGeometry());
  }
  // A negative id becomes 0, since the cast to unsigned would turn -1 into 4294967295.
  setViewportId(OdUInt32(m_viewInfo.viewportId < 0 ? 0 : m_viewInfo.viewportId));
}

OdGsDevice* OdGsBaseVectorizeView::device() const
{
  return m_pDevice;
}

// The corners are fractions of the device's output rectangle, (0, 0) to (1, 1) for all of it;
// screenRect scales them.
void OdGsBaseVectorizeView::setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight)
{
  m_lowerLeft = lowerLeft;
  m_upperRight = upperRight;
}

void OdGsBaseVectorizeView::getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const
{
  lowerLeft = m_lowerLeft;
  upperRight = m_upperRight;
}

// The vertices of all contours lie one after another in a single array: counts 4 and 3 read seven
// points. Missing arrays or no contours clear the region.
void OdGsBaseVectorizeView::setViewportClipRegion(int numContours, const int* numVertices,
                                                  const OdGePoint2d* vertices)
{
  m_clipCounts.clear();
  m_clipPoints.clear();
  if (numContours <= 0 || !numVertices || !vertices)
    return;
  for (int i = 0; i < numContours; ++i)
  {
    // A negative count is stored as 0, which keeps the counts in step with the points;
    // loadViewport slices one by the other.
    const int n = std::max(0, numVertices[i]);
    m_clipCounts.push_back(n);
    m_clipPoints.insert(m_clipPoints.end(), vertices, vertices + n);
    vertices += n;
  }
}

void OdGsBaseVectorizeView::viewportClipRegion(std::vector<int>& counts, std::vector<OdGePoint2d>& vertices) const
{
  counts = m_clipCounts;
  vertices = m_clipPoints;
}

// The same layout as the viewport's region, but kept in world coordinates. Projection waits until
// loadViewport, so a later camera change still moves the window correctly.
void OdGsBaseVectorizeView::setWorldClipRegion(int numContours, const int* numVertices, const OdGePoint3d* vertices)
{
  m_worldClipCounts.clear();
  m_worldClipPoints.clear();
  if (numContours <= 0 || !numVertices || !vertices)
    return;
  for (int i = 0; i < numContours; ++i)
  {
    const int n = std::max(0, numVertices[i]);
    m_worldClipCounts.push_back(n);
    m_worldClipPoints.insert(m_worldClipPoints.end(), vertices, vertices + n);
    vertices += n;
  }
}

void OdGsBaseVectorizeView::worldClipRegion(std::vector<int>& counts, std::vector<OdGePoint3d>& vertices) const
{
  counts = m_worldClipCounts;
  vertices = m_worldClipPoints;
}

void OdGsBaseVectorizeView::setView(const OdGePoint3d& position, const OdGePoint3d& target,
                                    const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                                    Projection projection)
{
  m_position = position;
  m_target = target;
  m_up = upVector;
  // worldToDeviceMatrix divides by both field sizes, so zero, negative or non-finite values are
  // replaced by 1.
  m_fieldWidth = std::isfinite(fieldWidth) && fieldWidth > 0 ? fieldWidth : 1.0;
  m_fieldHeight = std::isfinite(fieldHeight) && fieldHeight > 0 ? fieldHeight : 1.0;
  m_perspective = projection == kPerspective;
  setCamera(position, target, upVector);
}

// World to eye space: the target goes to the origin and z points from the target to the camera. A
// camera at (0, 0, 10) looking at the origin with Y up gives the identity.
OdGeMatrix3d OdGsBaseVectorizeView::viewingMatrix() const
{
  OdGeVector3d z = m_position - m_target;
  // With the camera on its target there is no direction to take, so the view looks down the world
  // Z axis.
  if (z.isZeroLength())
    z = OdGeVector3d::kZAxis;
  z.normalize();
  // Takes the part along z out of the up vector to make y perpendicular to it. An up vector
  // parallel to z leaves nothing, and any perpendicular has to do.
  OdGeVector3d y = m_up - z * m_up.dotProduct(z);
  if (y.isZeroLength())
    y = z.perpVector();
  y.normalize();
  const OdGeVector3d x = y.crossProduct(z);
  OdGeMatrix3d m;
  const OdGeVector3d axes[3] = {x, y, z};
  for (int r = 0; r < 3; ++r)
  {
    m[r][0] = axes[r].x;
    m[r][1] = axes[r].y;
    m[r][2] = axes[r].z;
  }
  const OdGeVector3d t(m_target.x, m_target.y, m_target.z);
  // The axes are the rows of the rotation, so minus their dot products with the target bring the
  // target to zero.
  m[0][3] = -x.dotProduct(t);
  m[1][3] = -y.dotProduct(t);
  m[2][3] = -z.dotProduct(t);
  return m;
}

void OdGsBaseVectorizeView::screenRect(OdGePoint2d& ll, OdGePoint2d& ur) const
{
  OdGsDCRect rect;
  if (m_pDevice)
    m_pDevice->getSize(rect);
  // The sizes keep their sign. A rectangle from (0, 600) to (800, 0) has h = -600, and a viewport
  // of (0, 0) to (0.5, 1) then gives the corners (0, 600) and (400, 0).
  const double w = double(rect.m_max.x - rect.m_min.x), h = double(rect.m_max.y - rect.m_min.y);
  ll.set(rect.m_min.x + m_lowerLeft.x * w, rect.m_min.y + m_lowerLeft.y * h);
  ur.set(rect.m_min.x + m_upperRight.x * w, rect.m_min.y + m_upperRight.y * h);
}

bool OdGsBaseVectorizeView::pointInView(const OdGePoint2d& p) const
{
  OdGePoint2d ll, ur;
  screenRect(ll, ur);
  // Devices whose rows run downwards give the corners with y swapped.
  return p.x >= std::min(ll.x, ur.x) && p.x <= std::max(ll.x, ur.x) && p.y >= std::min(ll.y, ur.y) &&
         p.y <= std::max(ll.y, ur.y);
}

// Chains eye space, the optional perspective and the scale to the viewport. An 800 by 600 viewport
// with a field of 100 by 50 gets the scale min(8, 12) = 8, and so shows 75 units of height.
OdGeMatrix3d OdGsBaseVectorizeView::worldToDeviceMatrix() const
{
  OdGePoint2d ll, ur;
  screenRect(ll, ur);
  const double w = ur.x - ll.x, h = ur.y - ll.y;
  // One scale for both axes: the field grows along the axis with room to
  // spare, as a view keeps its drawing undistorted.
  double s = std::min(std::fabs(w) / m_fieldWidth, std::fabs(h) / m_fieldHeight);
  // An empty viewport would give scale 0 and flatten the drawing to a point.
  if (!std::isfinite(s) || s <= 0)
    s = 1.0;
  OdGeMatrix3d screen;
  // A negative extent flips its axis, which turns the view's y upwards into rows running
  // downwards.
  screen[0][0] = w < 0 ? -s : s;
  screen[1][1] = h < 0 ? -s : s;
  screen[2][2] = s;
  // The target is the origin of eye space, so this puts it in the middle of the viewport.
  screen[0][3] = (ll.x + ur.x) / 2.0;
  screen[1][3] = (ll.y + ur.y) / 2.0;
  if (!m_perspective)
    return screen * viewingMatrix();
  // In perspective the camera sits at the position, its distance d from
  // the target: the field is what shows at the target's depth, nearer
  // things grow by d / (d - z), farther ones shrink.
  const double d = m_position.distanceTo(m_target);
  OdGeMatrix3d project;
  // Makes the homogeneous divisor 1 - z / d. With d = 10, a point at z = 5 is divided by 0.5 and
  // doubles in size; one at z = -10 is divided by 2. A camera on its target falls back to
  // parallel.
  if (std::isfinite(d) && d > 1e-12)
    project[3][2] = -1.0 / d;
  return screen * project * viewingMatrix();
}

// Cancels the camera part of the full matrix, leaving eye space to device with any perspective
// still in it.
OdGeMatrix3d OdGsBaseVectorizeView::screenMatrix() const
{
  return worldToDeviceMatrix() * viewingMatrix().inverse();
}

// Fits the field to the box as seen from the current direction, measured over its eight corners in
// eye space. The bits of i choose the corner: 5 takes the maximum x and z and the minimum y.
void OdGsBaseVectorizeView::zoomExtents(const OdGePoint3d& minPt, const OdGePoint3d& maxPt)
{
  const OdGeMatrix3d v = viewingMatrix();
  OdGeExtents3d eye;
  for (int i = 0; i < 8; ++i)
    eye.addPoint(v * OdGePoint3d(i & 1 ? maxPt.x : minPt.x, i & 2 ? maxPt.y : minPt.y, i & 4 ? maxPt.z : minPt.z));
  if (!eye.isValidExtents())
    return;
  const OdGePoint3d centerEye = eye.center();
  // Depth 0 keeps the new target in the plane of the old one, and adding dir to it keeps the
  // camera's direction and distance.
  const OdGePoint3d centerWorld = v.inverse() * OdGePoint3d(centerEye.x, centerEye.y, 0.0);
  const OdGeVector3d dir = m_position - m_target;
  // A box seen edge-on has no width. The tiny floor lets the other axis decide the scale, where
  // setView would turn a zero into 1.
  const double w = std::max(eye.maxPoint().x - eye.minPoint().x, 1e-10);
  const double h = std::max(eye.maxPoint().y - eye.minPoint().y, 1e-10);
  setView(centerWorld + dir, centerWorld, m_up, w, h, m_perspective ? kPerspective : kParallel);
}

// A factor of 2 halves the field and so doubles what is shown. Zero, negative and non-finite
// factors change nothing.
void OdGsBaseVectorizeView::zoom(double factor)
{
  if (std::isfinite(factor) && factor > 0)
    setView(m_position, m_target, m_up, m_fieldWidth / factor, m_fieldHeight / factor,
            m_perspective ? kPerspective : kParallel);
}

bool OdGsBaseVectorizeView::add(OdGiDrawable* pSceneGraph, OdGsModel*)
{
  if (!pSceneGraph)
    return false;
  // There is no check for duplicates: a drawable added twice is drawn twice, and erase takes out
  // its first entry.
  m_drawables.push_back(OdGiDrawablePtr(pSceneGraph));
  return true;
}

bool OdGsBaseVectorizeView::erase(OdGiDrawable* pSceneGraph)
{
  auto it = std::find_if(m_drawables.begin(), m_drawables.end(),
                         [&](const OdGiDrawablePtr& d) { return d.get() == pSceneGraph; });
  if (it == m_drawables.end())
    return false;
  m_drawables.erase(it);
  return true;
}

void OdGsBaseVectorizeView::eraseAll()
{
  m_drawables.clear();
}

OdGiDrawable* OdGsBaseVectorizeView::drawableAt(OdUInt32 index) const
{
  return index < m_drawables.size() ? m_drawables[index].get() : nullptr;
}

// Needs the camera, viewport and clip regions to be set already. The viewport's contours are used
// as they stand, the world ones are projected, and the view is clipped to what both allow.
void OdGsBaseVectorizeView::loadViewport()
{
  setWorldToDeviceTransform(worldToDeviceMatrix());
  OdGiClipRegion region;
  if (!m_clipCounts.empty())
  {
    std::vector<OdGiClipRegion::Contour> contours;
    size_t at = 0;
    for (int n : m_clipCounts)
    {
      contours.emplace_back(m_clipPoints.begin() + long(at), m_clipPoints.begin() + long(at + size_t(n)));
      at += size_t(n);
    }
    region = OdGiClipRegion::polygons(contours);
  }
  if (!m_worldClipCounts.empty())
  {
    // To the device with the camera, divided in perspective; a corner
    // behind the eye leaves no usable window, and nothing is shown.
    const OdGeMatrix3d m = worldToDeviceMatrix();
    std::vector<OdGiClipRegion::Contour> contours;
    size_t at = 0;
    bool usable = true;
    for (int n : m_worldClipCounts)
    {
      OdGiClipRegion::Contour c;
      for (int i = 0; i < n; ++i)
      {
        const OdGePoint3d& p = m_worldClipPoints[at + size_t(i)];
        double q[4];
        for (int r = 0; r < 4; ++r)
          q[r] = m[r][0] * p.x + m[r][1] * p.y + m[r][2] * p.z + m[r][3];
        // Written as a negation so that a NaN divisor also counts as unusable.
        if (!(q[3] > 0.0))
          usable = false;
        else
          c.emplace_back(q[0] / q[3], q[1] / q[3]);
      }
      at += size_t(n);
      contours.push_back(c);
    }
    region = region.intersectWith(usable ? OdGiClipRegion::polygons(contours) : OdGiClipRegion::polygons({}));
  }
  setViewClipRegion(region);
}

// The context is read from the device again at every update, while a destination already set is
// kept; a device may therefore set its own before calling this.
void OdGsBaseVectorizeView::update()
{
  if (m_pDevice)
  {
    setDrawContext(m_pDevice->userGiContext());
    if (!destGeometry())
      setDestGeometry(m_pDevice->destGeometry());
  }
  beginViewVectorization();
  loadViewport();
  // A copy: a drawable may add to or erase from the view while drawn.
  const std::vector<OdGiDrawablePtr> drawables = m_drawables;
  for (const auto& d : drawables)
  {
    // Asked between drawables, so one already started is finished. Leaving the loop still reaches
    // endViewVectorization, which keeps the begin and end calls paired.
    if (regenAbort())
      break;
    draw(d.get());
  }
  endViewVectorization();
}

// Device.
OdGsBaseVectorizeDevice::OdGsBaseVectorizeDevice() : m_properties(odrxCreateRxDictionary())
{
  // Filled to 256 entries from the start, because colorOf indexes it without checking its size.
  m_palette.assign(odcmDarkPalette(), odcmDarkPalette() + 256);
}

OdGsBaseVectorizeDevice::~OdGsBaseVectorizeDevice() = default;

// The new view is not in the device's list yet; the caller passes it to addView for that.
OdGsViewPtr OdGsBaseVectorizeDevice::createView(const OdGsClientViewInfo* pViewInfo, bool enable)
{
  OdSmartPtr<OdGsBaseVectorizeViewDef> view(new OdRxObjectImpl<OdGsBaseVectorizeViewDef>(), kOdRxAttach);
  view->init(this, pViewInfo, enable);
  return OdGsViewPtr(view.get());
}

void OdGsBaseVectorizeDevice::addView(OdGsView* pView)
{
  if (pView)
    m_views.push_back(OdGsViewPtr(pView));
}

bool OdGsBaseVectorizeDevice::eraseView(OdGsView* pView)
{
  auto it = std::find_if(m_views.begin(), m_views.end(), [&](const OdGsViewPtr& v) { return v.get() == pView; });
  if (it == m_views.end())
    return false;
  m_views.erase(it);
  return true;
}

OdGsView* OdGsBaseVectorizeDevice::viewAt(int index)
{
  return index >= 0 && size_t(index) < m_views.size() ? m_views[size_t(index)].get() : nullptr;
}

void OdGsBaseVectorizeDevice::update(OdGsDCRect*)
{
  // Works on a copy of the list, so views may be added or erased while others are drawn.
  const std::vector<OdGsViewPtr> views = m_views;
  for (const auto& v : views)
    v->update();
}

bool OdGsBaseVectorizeDevice::setBackgroundColor(ODCOLORREF color)
{
  m_background = color;
  return true;
}

// Sixteen colours replace entries 0 to 15 and the dark palette supplies 16 to 255. Colours past
// the 256th are dropped, and an empty palette changes nothing.
void OdGsBaseVectorizeDevice::setLogicalPalette(const ODCOLORREF* palette, int numColors)
{
  if (!palette || numColors <= 0)
    return;
  m_palette.assign(palette, palette + std::min(numColors, 256));
  if (m_palette.size() < 256)
  {
    const ODCOLORREF* dark = odcmDarkPalette();
    m_palette.insert(m_palette.end(), dark + m_palette.size(), dark + 256);
  }
}

// The pointer leads into the device's own storage, so read it again after setLogicalPalette.
const ODCOLORREF* OdGsBaseVectorizeDevice::getLogicalPalette(int& numColors) const
{
  numColors = int(m_palette.size());
  return m_palette.data();
}

// True colours bypass the palette. The foreground colour and indices outside 0 to 255 use entry 7,
// which is white in the dark palette and black in the light one.
ODCOLORREF OdGsBaseVectorizeDevice::colorOf(const OdCmEntityColor& color) const
{
  if (color.isByColor())
    return ODRGB(color.red(), color.green(), color.blue());
  if (color.isForeground())
    return m_palette[7];
  int index = color.colorIndex();
  if (index < 0 || index > 255)
    index = 7;
  return m_palette[size_t(index)];
}
