// What the four proxy classes answer beyond the element base: their kept
// bytes, and drawing, attributes, extents and cloning through the geometry
// cache their record may carry. A proxy knows nothing of its record's
// fields, so without a cache it has nothing to draw and no symbology of
// its own to hand to the traits: the cache's elements carry theirs.
#include "elements/DgElement.h"

#include <algorithm>

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "storage/DgElementIterator.h"
#include "storage/DgProxyElements.h"
#include "OdError.h"

namespace
{
// Result bits of setAttributes.
constexpr OdUInt32 kIsEntity = 0x01;
constexpr OdUInt32 kIsInvisible = 0x10;
// No record is longer than 16-bit words of an element block address, so
// no count beyond it is copied before the record is refused.
constexpr OdUInt32 kMaxOwnBytes = 0x1FFFE;
// Bit 7 of the display block's properties word.
constexpr OdUInt16 kInvisibleProperty = 0x0080;

OdBinaryData dataOf(const OdDgElement& e)
{
  const OdDgByteArray own = odDgProxyElementData(&e);
  OdBinaryData data;
  data.resize(static_cast<OdBinaryData::size_type>(own.size()));
  if (!own.empty())
    std::copy(own.begin(), own.end(), data.data());
  return data;
}

// The cache cell, built first when still pending; null without a cache.
OdDgElementPtr cacheCell(const OdDgElement& e)
{
  if (!e.hasGeometryCache())
    return OdDgElementPtr();
  OdDgElement* self = const_cast<OdDgElement*>(&e);
  self->buildGeometryCacheElements(self);
  return e.getGeometryCacheCell();
}

// Without a cache a proxy has nothing to draw, and that is done.
bool drawCache(const OdDgElement& e, OdGiWorldDraw* wd)
{
  if (!e.hasGeometryCache())
    return true;
  OdDgElement* self = const_cast<OdDgElement*>(&e);
  return self->drawGeometryCache(self, wd);
}

OdUInt32 attributes(const OdDgElement& e, OdGiSubEntityTraits* traits, bool complex)
{
  if (!e.hasGeometryCache())
    return 0;
  if (complex)
    return kIsEntity;
  // The cache's elements lie on the proxy's level: it is the layer they
  // are drawn on unless they name their own.
  if (traits && e.database())
  {
    const OdDgElementId level = e.getLevelId();
    if (!level.isNull())
      traits->setLayer(reinterpret_cast<OdDbStub*>(level.stub()));
  }
  const CDGDispHeader& disp = e.displayHeader();
  const bool invisible = disp.hasDisplayBlock() && (disp.getProperties() & kInvisibleProperty) != 0;
  return kIsEntity | (invisible ? kIsInvisible : 0);
}

// What the cache shows: the extents of its cell. The stored range is not
// asked: nothing here computed it, and the cache is what is drawn.
OdResult cacheExtents(const OdDgElement& e, OdGeExtents3d& extents)
{
  const OdDgElementPtr cell = cacheCell(e);
  if (cell.isNull())
    return eInvalidExtents;
  OdGeExtents3d found;
  if (cell->getGeomExtents(found) != eOk || !found.isValidExtents())
    return eInvalidExtents;
  extents = found;
  return eOk;
}

bool isDatabaseLoading(const OdDgElement& e)
{
  const OdDgDatabase* db = e.database();
  return db && db->isLoading();
}

OdDgElementPtr copyOf(const OdDgElement& e)
{
  OdRxClass* cls = e.isA();
  const OdRxObjectPtr made = cls ? cls->create() : OdRxObjectPtr();
  OdDgElementPtr copy = OdDgElement::cast(made.get());
  if (copy.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), OdDgElement::desc());
  copy->copyFrom(&e);
  return copy;
}
} // namespace

#define DG_DEFINE_PROXY_MEMBERS(Name, Complex)                                                     \
  OdBinaryData Name::getData() const { return dataOf(*this); }                                     \
  OdResult Name::setData(const OdUInt8* bytes, OdUInt32 count)                                     \
  {                                                                                                \
    if ((!bytes && count) || count > kMaxOwnBytes)                                                 \
      return eInvalidInput;                                                                        \
    assertWriteEnabled();                                                                          \
    return rebuildOwnFields(header().headSize(), std::vector<OdUInt8>(bytes, bytes + count));      \
  }                                                                                                \
  OdUInt32 Name::subSetAttributes(OdGiSubEntityTraits* traits) const                               \
  {                                                                                                \
    return attributes(*this, traits, Complex);                                                     \
  }                                                                                                \
  bool Name::subWorldDraw(OdGiWorldDraw* wd) const { return drawCache(*this, wd); }

DG_DEFINE_PROXY_MEMBERS(OdDgProxyElement, false)
DG_DEFINE_PROXY_MEMBERS(OdDgComplexProxyElement, true)
DG_DEFINE_PROXY_MEMBERS(OdDgProxyGraphicsElement, false)
DG_DEFINE_PROXY_MEMBERS(OdDgComplexProxyGraphicsElement, true)
#undef DG_DEFINE_PROXY_MEMBERS

OdDgElementPtr OdDgProxyElement::clone() const { return copyOf(*this); }
OdDgElementPtr OdDgComplexProxyElement::clone() const { return copyOf(*this); }
OdDgElementPtr OdDgComplexProxyGraphicsElement::clone() const { return copyOf(*this); }

OdDgElementPtr OdDgProxyGraphicsElement::clone() const
{
  OdDgElementPtr copy = copyOf(*this);
  // The clone draws a copy of this element's cell at once, rather than
  // build its own from the X-attributes it took over; the copy is its own,
  // so that changing one cell leaves the other as it was.
  const OdDgElementPtr cell = cacheCell(*this);
  const auto copyCell = odDgElementHooks().copyGeometryCacheCell;
  if (!cell.isNull() && copyCell)
    copy->setGeometryCacheCell(copyCell(*cell));
  return copy;
}

OdSmartPtr<OdDgElementIterator> OdDgComplexProxyElement::createIterator(bool atBeginning, bool skipErased) const
{
  return newChildIterator(atBeginning, skipErased);
}

OdSmartPtr<OdDgElementIterator> OdDgComplexProxyGraphicsElement::createIterator(bool atBeginning,
                                                                                bool skipErased) const
{
  return newChildIterator(atBeginning, skipErased);
}

OdResult OdDgProxyGraphicsElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  if (isDatabaseLoading(*this))
    return eInvalidExtents;
  return cacheExtents(*this, extents);
}

OdResult OdDgProxyGraphicsElement::subGetGeomExtentsForView(const OdDgElementId&, OdGeExtents3d& extents) const
{
  return subGetGeomExtents(extents);
}

OdResult OdDgComplexProxyGraphicsElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  return cacheExtents(*this, extents);
}

OdResult OdDgComplexProxyGraphicsElement::subGetGeomExtentsForView(const OdDgElementId&,
                                                                   OdGeExtents3d& extents) const
{
  return subGetGeomExtents(extents);
}
