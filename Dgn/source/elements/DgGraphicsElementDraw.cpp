// A graphic element's symbology handed to the drawing traits: what the
// element base gives, with what its level, its view and the database's
// tables make of it resolved by the kinds that keep them
// (levels/DgElementDrawSymbology.h).
#include "elements/DgElement.h"

#include <algorithm>
#include <vector>

#include "elements/DgElementHooks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"

namespace
{
// The elements this thread is drawing for their own extents: a drawing
// that asks one of them for its extents again is answered with the stored
// range instead of another drawing.
thread_local std::vector<const OdDgElement*> t_measured;

// Above zero while this thread measures elements without drawing them
// (OdDgElement::getExtentsWithoutDrawing).
thread_local int t_withoutDrawing = 0;

struct MeasuredScope
{
  explicit MeasuredScope(const OdDgElement* e) { t_measured.push_back(e); }
  ~MeasuredScope() { t_measured.pop_back(); }
  MeasuredScope(const MeasuredScope&) = delete;
  MeasuredScope& operator=(const MeasuredScope&) = delete;
};

bool isMeasured(const OdDgElement* e)
{
  return std::find(t_measured.begin(), t_measured.end(), e) != t_measured.end();
}

OdResult extentsResult(const OdGeExtents3d& extents)
{
  const OdGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
  return hi.x < lo.x || hi.y < lo.y || hi.z < lo.z ? eInvalidExtents : eOk;
}
} // namespace

OdResult OdDgGraphicsElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  if (t_withoutDrawing > 0)
    return OdDgElement::subGetGeomExtents(extents);
  return drawnExtents(false, OdDgElementId(), extents);
}

OdResult OdDgElement::getExtentsWithoutDrawing(OdGeExtents3d& extents) const
{
  // Kinds that measure their own record still do (and ask their members
  // the same way); the depth makes every kind that would be drawn for its
  // extents answer its stored range instead, down to the last member.
  ++t_withoutDrawing;
  struct Leave
  {
    ~Leave() { --t_withoutDrawing; }
  } leave;
  return getGeomExtents(extents);
}

OdResult OdDgGraphicsElement::drawnExtents(bool inView, const OdDgElementId& view, OdGeExtents3d& extents) const
{
  assertReadEnabled();
  if (isMeasured(this))
    return OdDgElement::subGetGeomExtents(extents);
  OdSmartPtr<OdGiContextForDgDatabase> context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
  context->setDatabase(database(), false);
  if (inView && !view.isNull())
  {
    OdDgElementPtr opened = view.openObject();
    const auto isView = odDgElementHooks().isView;
    if (opened.isNull() || (isView && !isView(*opened)))
      throw OdError(eNotThatKindOfClass);
    context->setView(view);
  }
  OdGiExtCalc calc;
  calc.setDrawContext(context.get());
  calc.setRegenType(kOdGiForExtents);
  if (const auto masterAux = odDgElementHooks().masterAuxiliaryData)
  {
    const OdRxObjectPtr aux = masterAux(database());
    if (!aux.isNull())
    {
      OdGiAuxiliaryData* data = dynamic_cast<OdGiAuxiliaryData*>(aux.get());
      if (!data)
        throw OdError(eNotThatKindOfClass);
      calc.setAuxData(data);
    }
  }
  // Drawn for one view the extents take neither of the two extents-only
  // modes of the calculator.
  if (inView)
    calc.drawContextFlags() &= ~OdUInt32(0x02 | 0x04);
  // A block made in code and never measured hides its element from views;
  // measured for its extents the element is drawn under a placeholder range,
  // its head put back as it was however the drawing ends.
  struct KeepHead
  {
    CDGDispHeader& disp;
    const CDGDispHeader saved;
    ~KeepHead() { disp = saved; }
  } keep{const_cast<CDGDispHeader&>(m_disp), m_disp};
  if (m_disp.hasDisplayBlock() && !m_disp.isRangeComputed())
  {
    const OdInt64 placeholder[6] = {0, 0, 0, 0, 0, 0};
    keep.disp.setRange(placeholder, false);
  }
  OdGeExtents3d drawn;
  {
    MeasuredScope scope(this);
    calc.draw(this);
  }
  calc.getExtents(drawn);
  extents = drawn;
  return extentsResult(drawn);
}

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
    return drawnExtents(true, view, extents);
  extents = kept;
  return extentsResult(kept);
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
