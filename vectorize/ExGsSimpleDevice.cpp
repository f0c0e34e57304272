#include "ExGsSimpleDevice.h"

#include <cmath>
#include <cstdio>

#include "BlockAttributeList.h"
#include "DriverState.h"
#include "OdRxObjectImpl.h"
#include "TRANS_BASE2.h"
#include "TempDrawables.h"
#include "ViewDrawState.h"

namespace
{
ViewDrawState& state()
{
  return viewDrawState();
}
} // namespace

// Device.

ExGsSimpleDevice::ExGsSimpleDevice()
{
  const bool light = currentOutputDevice != nullptr && !currentOutputDevice->IsDarkBackground() &&
                     currentOutputDevice->GetBackgroundColor() == 0;
  setLogicalPalette(light ? odcmLightPalette() : odcmDarkPalette(), 256);
  onSize(OdGsDCRect(0, 100, 0, 100));
}

ExGsSimpleDevice::~ExGsSimpleDevice()
{
  // The dump object goes first, then the sink that points to it.
  m_dumper = OdGiDumperImplPtr();
  m_destGeometry = OdGiConveyorGeometryDumperPtr();
}

OdGsDevicePtr ExGsSimpleDevice::createDevice(int deviceType)
{
  OdSmartPtr<ExGsSimpleDevice> device(new OdRxObjectImpl<ExGsSimpleDevice>(), kOdRxAttach);
  device->m_deviceType = deviceType;
  device->m_dumper = OdGiDumperImpl::createObject();
  device->m_destGeometry = OdGiConveyorGeometryDumper::create(device->m_dumper.get());
  device->setDestGeometry(device->m_destGeometry.get());
  if (currentOutputDevice != nullptr)
  {
    int count = 0;
    const ODCOLORREF* palette = device->getLogicalPalette(count);
    for (int i = 0; i < 256 && i < count; ++i)
      currentOutputDevice->SetColorTableEntry(i, ODGETRED(palette[i]), ODGETGREEN(palette[i]),
                                              ODGETBLUE(palette[i]));
  }
  ViewDrawState& s = state();
  s.resetForDevice();
  s.probeExtents = OdGeExtents3d();
  // Attribute values belong to the output they were collected for.
  blockAttributeList.Clear();
  return OdGsDevicePtr(device.get());
}

void ExGsSimpleDevice::update(OdGsDCRect* pUpdatedRect)
{
  OdGsBaseVectorizeDevice::update(pUpdatedRect);
}

OdGsViewPtr ExGsSimpleDevice::createView(const OdGsClientViewInfo* pViewInfo, bool enable)
{
  OdSmartPtr<ExSimpleView> view(new OdRxObjectImpl<ExSimpleView>(), kOdRxAttach);
  view->init(this, pViewInfo, enable);
  view->setDestGeometry(m_destGeometry.get());
  view->groupBlocks = currentOutputDevice != nullptr && currentOutputDevice->GetGroupBlocks();
  ViewDrawState& s = state();
  s.lastViewportId = -1;
  s.viewportExtentsList.clear();
  s.fillOn = false;
  s.roomLabelText = OdString();
  s.drawingText = false;
  s.drawingTable = false;
  currentViewPointer() = view.get();
  return OdGsViewPtr(view.get());
}

void ExGsSimpleDevice::setupSimplifier(const OdGiDeviation* pDeviation)
{
  if (m_destGeometry.get())
    m_destGeometry->setDeviation(pDeviation);
}

void ExGsSimpleDevice::setTrueColor(unsigned rgb)
{
  ViewDrawState& s = state();
  if (rgb == s.lastTrueColor && s.lastWasTrueColor && !s.colorForced)
    return;
  s.lastWasTrueColor = true;
  s.colorForced = false;
  s.lastTrueColor = rgb;
  if (currentOutputDevice == nullptr)
    return;
  const int index = currentOutputDevice->SetRGBColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
  if (index >= 0)
    currentOutputDevice->SetColor(index);
}

void ExGsSimpleDevice::setColorIndex(OdUInt16 index)
{
  ViewDrawState& s = state();
  if (s.noColorChange)
    return;
  if (int(index) != s.lastColorIndex || s.lastWasTrueColor || s.colorForced)
  {
    s.lastWasTrueColor = false;
    s.colorForced = false;
    s.lastColorIndex = index;
    if (currentOutputDevice != nullptr)
      currentOutputDevice->SetColor(index);
  }
}

void ExGsSimpleDevice::setFillMode(int fillType)
{
  ViewDrawState& s = state();
  if (s.hatchPending)
    s.fillOn = true;
  else if (s.fillOffOnce)
  {
    s.fillOn = false;
    s.fillOffOnce = false;
  }
  else
    s.fillOn = fillType == kOdGiFillAlways;
}

void ExGsSimpleDevice::projectExtents(const OdGeExtents3d& box)
{
  state().probeExtents = OdGeExtents3d();
  if (ExSimpleView* view = currentViewPointer())
    view->drawExtentsProbe(box);
}

bool ExGsSimpleDevice::getProjectedExtents(OdGeExtents3d& out) const
{
  const OdGeExtents3d& e = state().probeExtents;
  // A box without area (a single line, one point) cannot be fitted into a
  // page: the caller would divide by its zero side.
  if (!e.isValidExtents())
    return false;
  const double w = e.maxPoint().x - e.minPoint().x, h = e.maxPoint().y - e.minPoint().y;
  if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
    return false;
  out = e;
  return true;
}

// View.

ExSimpleView::ExSimpleView() = default;

ExSimpleView::~ExSimpleView()
{
  if (currentViewPointer() == this)
    currentViewPointer() = nullptr;
}

ExGsSimpleDevice* ExSimpleView::simpleDevice() const
{
  return dynamic_cast<ExGsSimpleDevice*>(baseDevice());
}

void ExSimpleView::beginViewVectorization()
{
  blockTransform = OdGeMatrix3d();
  // Nothing one view left behind reaches the next: a view whose drawing
  // ended early leaves open block stacks and widths.
  blockNameStack.clear();
  blockLayerStack.clear();
  blockHandleStack.clear();
  blockTransformStack.clear();
  linkUrl = OdString();
  linkDescription = OdString();
  state().resetForView();
  OdGsBaseVectorizeViewDef::beginViewVectorization();
  if (ExGsSimpleDevice* device = simpleDevice())
  {
    device->setupSimplifier(this);
    setDestGeometry(device->destGeometry());
  }
  drawContextFlags() = 0;
}

void ExSimpleView::endViewVectorization()
{
  OdGsBaseVectorizeViewDef::endViewVectorization();
  // A hyperlink or group of the last drawable stays with it.
  if (currentOutputDevice != nullptr)
    currentOutputDevice->ClearHyperlink();
}

double ExSimpleView::deviation(OdGiDeviationType, const OdGePoint3d&) const
{
  // Chords are cut in device units: the layout gives the device ten units
  // an output unit (a pixel of the SVG page), and the output writes
  // hundredths of its unit. Chords within half such a step of the curve
  // print as the curve does; finer ones only made thousands of points a
  // curve that the point reduction then dropped again.
  return kCurveDeviation;
}

void ExSimpleView::loadViewport()
{
  try
  {
    if (ExGsSimpleDevice* device = simpleDevice())
      if (device->destGeometry())
        device->destGeometry()->setDrawContext(this);
    OdGsBaseVectorizeViewDef::loadViewport();
    viewportRecord.target = target();
    viewportRecord.camera = position();
    viewportRecord.perspective = isPerspective();
    viewportRecord.eyeToWorld = viewingMatrix().inverse();
    viewportRecord.clip.clear();
    std::vector<int> counts;
    std::vector<OdGePoint2d> points;
    viewportClipRegion(counts, points);
    if (!counts.empty() && counts[0] > 0 && size_t(counts[0]) <= points.size())
      viewportRecord.clip.assign(points.begin(), points.begin() + counts[0]);
    else
    {
      const OdGeMatrix3d toDevice = worldToDeviceMatrix();
      OdGePoint3d a = target() + OdGeVector3d(-fieldWidth() / 2, -fieldHeight() / 2, 0);
      OdGePoint3d b = target() + OdGeVector3d(fieldWidth() / 2, fieldHeight() / 2, 0);
      a.transformBy(toDevice);
      b.transformBy(toDevice);
      viewportRecord.clip = {OdGePoint2d(a.x, a.y), OdGePoint2d(b.x, b.y)};
    }
  }
  catch (...)
  {
  }
}

void ExSimpleView::onTraitsModified()
{
  OdGsBaseVectorizeViewDef::onTraitsModified();
  ExGsSimpleDevice* device = simpleDevice();
  if (device == nullptr)
    return;
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  if (!state().noColorChange)
  {
    // The device takes red in the low byte; the colour value keeps it in
    // the third.
    const OdCmEntityColor& c = traits.trueColor;
    if (c.isByColor())
      device->setTrueColor(unsigned(c.red()) | unsigned(c.green()) << 8 | unsigned(c.blue()) << 16);
    else
      device->setColorIndex(OdUInt16(traits.trueColor.colorIndex()));
  }
  device->setFillMode(traits.fillType);
}

void ExSimpleView::drawExtentsProbe(const OdGeExtents3d& box)
{
  ViewDrawState& s = state();
  s.probeArmed = true;
  s.hatchPending = false;
  auto probe = makeTemp<TempPolyline>();
  probe->points = {OdGePoint3d(box.minPoint().x, box.minPoint().y, 0), OdGePoint3d(box.maxPoint().x, box.maxPoint().y, 0)};
  if (ExGsSimpleDevice* device = simpleDevice())
    setDestGeometry(device->destGeometry());
  setWorldToDeviceTransform(worldToDeviceMatrix());
  // Should anything of the probe reach the device, it lands on the layer
  // that is never written; the layer of the drawing comes back after it.
  TRANS_BASE2* out = currentOutputDevice;
  const OdString layerBefore = out ? out->GetLayerName() : OdString();
  if (out)
    out->SetLayerName(OdString(kProbeLayerName));
  drawBase(probe.get());
  if (out)
    out->SetLayerName(layerBefore);
  // A probe the sink never saw (clipped away) must not swallow the next line.
  s.probeArmed = false;
}

OdString traceText(const OdGePoint3d& p)
{
  auto clean = [](double c) { return (c >= -0.051 && c <= 0.051) ? 0.0 : c; };
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "[%.1f %.1f %.1f]", clean(p.x), clean(p.y), clean(p.z));
  return OdString(std::wstring(buffer, buffer + std::char_traits<char>::length(buffer)));
}
