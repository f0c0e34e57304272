#include "DgElement.h"

#include <algorithm>

#include "DgViewGroupRecord.h"
#include "DgViewRecord.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kNameKey = 1;
// View groups and views are complex records: a 32-bit component count
// comes first in their own data.
constexpr std::size_t kComponentCountSize = 4;

// The fields of a view, or the defaults for a new view without any.
CDGView readView(const OdDgElement& e, bool strict)
{
  CDGView v;
  const OdDgByteArray& r = e.recordBytes();
  if (r.empty() && !strict)
    return v;
  v.readRecord(r);
  return v;
}

// The own data with new fields in place: the component count stays, bytes
// behind the fields stay.
OdDgByteArray withFields(const OdDgByteArray& old, const OdDgByteArray& fields)
{
  OdDgByteArray out(kComponentCountSize, 0);
  std::copy_n(old.begin(), std::min(old.size(), kComponentCountSize), out.begin());
  out.insert(out.end(), fields.begin(), fields.end());
  const std::size_t behind = kComponentCountSize + fields.size();
  if (old.size() > behind)
    out.insert(out.end(), old.begin() + static_cast<std::ptrdiff_t>(behind), old.end());
  return out;
}
} // namespace

// ---------------------------------------------------------------------------
// Views

OdDgView::OdDgView()
{
  initNewRecord(98, 0, false);
}

CDGView OdDgView::fields() const
{
  return readView(*this, false);
}

template <class F> bool OdDgView::change(F f)
{
  assertWriteEnabled();
  CDGView v = readView(*this, false);
  if (!f(v))
    return false;
  const OdDgByteArray record = odDgRecordWithOwnData(*this, withFields(odDgElementOwnData(*this), v.writeFields()));
  const OdUInt16 flags = m_recordFlags;
  OdDgRecordKey key;
  key.read(record.data(), record.size(), getElementSubType());
  readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  m_recordFlags = flags;
  return true;
}

OdString OdDgView::getName() const
{
  return getStringLinkageText(kNameKey);
}

void OdDgView::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
}

OdUInt16 OdDgView::getIndex() const
{
  return fields().getIndex();
}

OdResult OdDgView::setIndex(OdUInt16 index)
{
  if (index != 0xFFFF && index > 7)
    return eInvalidInput;
  change([&](CDGView& v) { return v.setIndex(index) == 0; });
  return eOk;
}

OdInt32 OdDgView::getModelIndex() const
{
  return fields().getModelIndex();
}

void OdDgView::setModelIndex(OdInt32 entryId)
{
  change([&](CDGView& v) {
    v.setModelIndex(entryId);
    return true;
  });
}

bool OdDgView::getViewOn() const
{
  return fields().getViewOn();
}

void OdDgView::setViewOn(bool on)
{
  change([&](CDGView& v) {
    v.setViewOn(on);
    return true;
  });
}

bool OdDgView::isNamedView() const
{
  return fields().isNamedView();
}

bool OdDgView::isCameraOn() const
{
  return fields().isCameraOn();
}

void OdDgView::setCameraOn(bool on)
{
  change([&](CDGView& v) {
    v.setCameraOn(on);
    return true;
  });
}

OdDgViewCamera OdDgView::getCamera() const
{
  CDGView v = fields();
  if (v.isCameraOn())
    v.deriveCameraData();
  return v.getCamera();
}

void OdDgView::setCamera(const OdDgViewCamera& camera)
{
  change([&](CDGView& v) {
    if (v.isCameraOn())
      v.deriveCameraData();
    v.setCamera(camera);
    return true;
  });
}

OdUInt32 OdDgView::getFlags1() const
{
  return fields().getFlags1();
}

OdUInt32 OdDgView::getFlags2() const
{
  return fields().getFlags2();
}

OdUInt32 OdDgView::getRenderMode() const
{
  return fields().getRenderMode();
}

void OdDgView::setRenderMode(OdUInt32 mode)
{
  change([&](CDGView& v) {
    v.setRenderMode(mode);
    return true;
  });
}

std::array<double, 9> OdDgView::getRotation() const
{
  return fields().getRotation();
}

std::array<double, 3> OdDgView::getOrigin() const
{
  return fields().getOrigin();
}

std::array<double, 3> OdDgView::getDelta() const
{
  return fields().getDelta();
}

bool OdDgView::fitToExtents(const std::array<double, 3>& minimum, const std::array<double, 3>& maximum)
{
  return change([&](CDGView& v) { return v.fitToExtents(minimum, maximum); });
}

// ---------------------------------------------------------------------------
// View groups

OdDgViewGroup::OdDgViewGroup()
{
  initNewRecord(97, 0, false);
}

CDGViewGroup OdDgViewGroup::fields() const
{
  CDGViewGroup g;
  if (!recordBytes().empty())
    g.readRecord(recordBytes());
  const std::vector<const OdDgLinkageBytes*> order = linkages().linkages(CDGViewGroup::kViewOrderLinkageId);
  if (!order.empty() && order.front())
    g.applyViewOrderLinkage(*order.front());
  return g;
}

OdString OdDgViewGroup::getName() const
{
  return getStringLinkageText(kNameKey);
}

void OdDgViewGroup::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
}

std::vector<OdDgElementId> OdDgViewGroup::getViewIds() const
{
  std::vector<OdDgElementId> out;
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && e->isKindOf(OdDgView::desc()))
      out.push_back(id);
  }
  return out;
}

OdDgElementId OdDgViewGroup::getViewAt(OdUInt16 index) const
{
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    try
    {
      if (!view.isNull() && view->getIndex() == index)
        return id;
    }
    catch (const OdError&)
    {
      // A view record too short for its fields has no index.
    }
  }
  return OdDgElementId();
}

OdInt32 OdDgViewGroup::getModelIndex() const
{
  std::vector<std::pair<OdUInt16, OdInt32>> views;
  for (const OdDgElementId& id : getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject().get());
    if (view.isNull())
      continue;
    try
    {
      const CDGView v = view->fields();
      views.emplace_back(v.getIndex(), v.getModelIndex());
    }
    catch (const OdError&)
    {
    }
  }
  return CDGViewGroup::modelIndexOf(views);
}

OdUInt32 OdDgViewGroup::getLevelEntryId() const
{
  return fields().getLevelEntryId();
}

OdUInt32 OdDgViewGroup::getLineStyle() const
{
  return fields().getLineStyle();
}

OdUInt32 OdDgViewGroup::getLineWeight() const
{
  return fields().getLineWeight();
}

OdUInt32 OdDgViewGroup::getColor() const
{
  return fields().getColor();
}

std::vector<OdUInt8> OdDgViewGroup::getViewOrder() const
{
  return fields().getViewOrder();
}
