// A graphic element's symbology handed to the drawing traits: what the
// element base gives, with what its level, its view and the database's
// tables make of it resolved by the kinds that keep them
// (levels/DgElementDrawSymbology.h).
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "OdGsDevice.h"

OdUInt32 OdDgGraphicsElement::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  // Result flag of an entity.
  constexpr OdUInt32 kIsEntity = 0x01;
  const OdUInt32 base = OdDgElement::subSetAttributes(traits);
  if (auto resolve = odDgElementHooks().graphicsDrawAttributes)
    return resolve(*this, traits, base, m_traitsModifiers);
  return base | kIsEntity;
}

OdResult OdDgGraphicsElement::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  if (!isVisibleInView(view))
    return eInvalidExtents;
  OdGeExtents3d kept;
  const OdGsCache* node = gsNode();
  if (!node || !node->extents(kept))
    return subGetGeomExtents(extents);
  extents = kept;
  const OdGePoint3d lo = kept.minPoint(), hi = kept.maxPoint();
  return hi.x < lo.x || hi.y < lo.y || hi.z < lo.z ? eInvalidExtents : eOk;
}

bool OdDgElement::isVisibleInView(const OdDgElementId& viewId) const
{
  // Invisible elements show nowhere; the level and the view decide for the
  // others.
  constexpr OdUInt16 kInvisibleBit = 0x0080;
  if (m_disp.hasDisplayBlock() && (m_disp.getProperties() & kInvisibleBit))
    return false;
  const auto levelAndViewShow = odDgElementHooks().levelAndViewShow;
  return !levelAndViewShow || levelAndViewShow(*this, viewId);
}
