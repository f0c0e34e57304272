#include "elements/DgElement.h"

#include <cmath>

#include "extensions/DgXAttributesClip.h"
#include "OdError.h"
#include "cells/DgDetailingSymbolSectionClip.h"

namespace
{
constexpr OdUInt32 kDataHandler = OdDgSectionClipDataXAttribute::kHandlerId;
constexpr OdUInt32 kExtHandler = OdDgSectionClipDataExtXAttribute::kHandlerId;
constexpr OdUInt32 kTypeHandler = 0x56EC0000;
constexpr OdUInt32 kNameKey = 50;
// The bits of the seven flags, in the order Values keeps them.
constexpr int kFlagBits[7] = {6, 0, 1, 2, 3, 4, 5};
enum Flag
{
  kAux,
  kStart,
  kEnd,
  kFront,
  kBack,
  kUpper,
  kLower
};

template <class T>
OdSmartPtr<T> firstOf(const OdDgElement& e, OdUInt32 handler)
{
  std::vector<OdDgXAttributePtr> found = e.getXAttributeObjects(handler);
  if (found.empty())
    return OdSmartPtr<T>();
  T* x = dynamic_cast<T*>(found.front().get());
  if (!x)
    throw OdError(eNotThatKindOfClass);
  return OdSmartPtr<T>(x);
}

OdDgByteArray bytesOf(const OdDgXAttribute& x) { return OdDgByteArray(x.getData().begin(), x.getData().end()); }
} // namespace

OdDgSectionClip::OdDgSectionClip() { initNewRecord(106, 1, true); }

OdDgSectionClip::Values OdDgSectionClip::values() const
{
  Values v;
  if (OdDgSectionClipDataXAttributePtr data = firstOf<OdDgSectionClipDataXAttribute>(*this, kDataHandler))
  {
    const OdUInt32 word = data->getFlagWord();
    for (int i = 0; i < 7; ++i)
      v.flags[i] = ((word >> kFlagBits[i]) & 1u) != 0;
    v.upper = data->getClipDistance1();
    v.lower = data->getClipDistance2();
    v.front = data->getClipDistance3();
    v.back = data->getClipDistance4();
    v.rotation = data->getClipRotation();
  }
  if (OdDgSectionClipDataExtXAttributePtr ext = firstOf<OdDgSectionClipDataExtXAttribute>(*this, kExtHandler))
  {
    v.origin = OdGePoint3d::kOrigin + ext->getExtVector1();
    OdGeVector3d along = ext->getExtVector2() - ext->getExtVector1();
    v.length = along.length();
    // The line runs against the clip's X axis when it leaves it by more
    // than a tenth of a radian.
    if (v.length > 1e-10)
    {
      along /= v.length;
      const OdGeVector3d x = v.rotation * OdGeVector3d::kXAxis;
      if (along.angleTo(x) > 0.1)
        v.length = -v.length;
    }
  }
  return v;
}

void OdDgSectionClip::store(const Values& v)
{
  OdDgSectionClipDataXAttributePtr data = OdDgSectionClipDataXAttribute::createObject();
  OdUInt32 word = 0;
  for (int i = 0; i < 7; ++i)
    if (v.flags[i])
      word |= 1u << kFlagBits[i];
  data->setFlagWord(word);
  data->setClipDistance1(v.upper);
  data->setClipDistance2(v.lower);
  data->setClipDistance3(v.front);
  data->setClipDistance4(v.back);
  data->setClipRotation(v.rotation);
  OdDgSectionClipDataExtXAttributePtr ext = OdDgSectionClipDataExtXAttribute::createObject();
  ext->setExtVector1(v.origin.asVector());
  ext->setExtVector2((v.origin + (v.rotation * OdGeVector3d::kXAxis) * v.length).asVector());
  // Built aside: a set that refuses the additions keeps what it had.
  const OdDgByteArray before = xAttributeSet();
  try
  {
    removeXAttributes(kDataHandler);
    removeXAttributes(kExtHandler);
    addXAttribute(kDataHandler, 0, bytesOf(*data));
    addXAttribute(kExtHandler, 0, bytesOf(*ext));
    if (!hasXAttribute(kTypeHandler))
      addXAttribute(kTypeHandler, 1, OdDgByteArray{0x00, 0x00, 0x6D, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
  }
  catch (const OdError&)
  {
    setXAttributeSet(before);
    throw;
  }
}

OdResult OdDgSectionClip::change(const std::function<void(Values&)>& edit)
{
  assertWriteEnabled();
  Values v = values();
  edit(v);
  store(v);
  setModified(true);
  return eOk;
}

#define DG_CLIP_BOOL(Get, Set, Index)                                                                                  \
  bool OdDgSectionClip::Get() const { return values().flags[Index]; }                                                  \
  OdResult OdDgSectionClip::Set(bool on)                                                                               \
  {                                                                                                                    \
    return change([&](Values& v) { v.flags[Index] = on; });                                                           \
  }
DG_CLIP_BOOL(getAuxiliaryFlag, setAuxiliaryFlag, kAux)
DG_CLIP_BOOL(getClipStart, setClipStart, kStart)
DG_CLIP_BOOL(getClipEnd, setClipEnd, kEnd)
DG_CLIP_BOOL(getClipUpper, setClipUpper, kUpper)
DG_CLIP_BOOL(getClipLower, setClipLower, kLower)
DG_CLIP_BOOL(getClipFront, setClipFront, kFront)
DG_CLIP_BOOL(getClipBack, setClipBack, kBack)
#undef DG_CLIP_BOOL

#define DG_CLIP_DOUBLE(Get, Set, Member)                                                                               \
  double OdDgSectionClip::Get() const { return values().Member; }                                                      \
  OdResult OdDgSectionClip::Set(double d)                                                                              \
  {                                                                                                                    \
    assertWriteEnabled();                                                                                              \
    if (!std::isfinite(d))                                                                                             \
      return eInvalidInput;                                                                                            \
    return change([&](Values& v) { v.Member = d; });                                                                  \
  }
DG_CLIP_DOUBLE(getFrontDepth, setFrontDepth, front)
DG_CLIP_DOUBLE(getBackDepth, setBackDepth, back)
DG_CLIP_DOUBLE(getUpperOffset, setUpperOffset, upper)
DG_CLIP_DOUBLE(getLowerOffset, setLowerOffset, lower)
DG_CLIP_DOUBLE(getLength, setLength, length)
#undef DG_CLIP_DOUBLE

OdGeMatrix3d OdDgSectionClip::getRotation() const { return values().rotation; }

OdResult OdDgSectionClip::setRotation(const OdGeMatrix3d& rotation)
{
  assertWriteEnabled();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::isfinite(rotation(r, c)))
        return eInvalidInput;
  OdGeMatrix3d m = rotation;
  for (int r = 0; r < 3; ++r)
    m(r, 3) = 0.0;
  // The section line keeps its signed length along the new X axis.
  return change([&](Values& v) { v.rotation = m; });
}

OdGePoint3d OdDgSectionClip::getOrigin() const { return values().origin; }

OdResult OdDgSectionClip::setOrigin(const OdGePoint3d& origin)
{
  assertWriteEnabled();
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
    return eInvalidInput;
  return change([&](Values& v) { v.origin = origin; });
}

OdString OdDgSectionClip::getName() const { return getStringLinkageText(kNameKey); }

OdResult OdDgSectionClip::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(kNameKey, name);
  setModified(true);
  return eOk;
}
