/*
 * Supplies services that are attached to element classes from outside: the stored range, the
 * display style, line style scale and modifiers, and conversion between 2D and 3D.
 * odDgRegisterGraphicsElementExtensions registers the classes and gives OdDgGraphicsElement three
 * default objects; odDgAttachLineStyleDataPE comes after it and puts one shared object on the host
 * classes it is given. Both push undo steps that are to run newest first, so that objects are
 * detached and freed before their classes go. In between stand the overrule routes for property
 * bit 7 and the properties hook, and the element copies on which the conversion rests.
 */
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgOverruleLookup.h"

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgEditorServices.h"
#include "elements/DgElementHooks.h"
#include "OdError.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"

// The NO_CONS form gives a class its descriptor without a pseudo-constructor, so instances are not
// made through the descriptor; the service objects below are made with `new`.
RX_NO_CONS_DEFINE_MEMBERS(OdDgGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDg2d3dConversionGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDisplayStyleGraphicsElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgLineStyleDataElementPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgPropertiesOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgVisibilityOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgElementIntersectionPE, OdRxObject)

OdResult OdDgGraphicsElementPE::getRange(const OdDgElement* element, OdGeExtents3d& range) const
{
  if (!element)
    return eInvalidExtents;
  const CDGDispHeader& disp = element->displayHeader();
  double r[6];
  // Up to here `range` is untouched. Past this point it is filled even when the answer is
  // eInvalidExtents, so a caller has to go by the result and not by the corners.
  if (!disp.hasDisplayBlock() || disp.getRange(r) != eOk)
    return eInvalidExtents;
  // The corners go out as stored, also when they are inverted: the caller
  // sees what the element holds and the answer says it is no range.
  range.set(OdGePoint3d(r[0], r[1], r[2]), OdGePoint3d(r[3], r[4], r[5]));
  // Only a maximum below its minimum counts as inverted: x from 5 to 3 fails, while x from 5 to 5
  // passes, so flat elements and single points have a range.
  if (!disp.hasDefinedRange() || r[3] < r[0] || r[4] < r[1] || r[5] < r[2])
    return eInvalidExtents;
  return eOk;
}

// Display styles are the display style kind's: the database hooks find a
// style by its index and tell a style's index.
OdDgElementPtr OdDgDisplayStyleGraphicsElementPE::getDisplayStyle(const OdDgElement* element, OdDgOpenMode mode) const
{
  if (!element || !element->database())
    return OdDgElementPtr();
  const OdInt32 number = element->getDisplayStyleIndex();
  const auto find = odDgDatabaseHooks().displayStyleOfIndex;
  // A negative index stands for no style; setDisplayStyle stores -1 to say so.
  if (number < 0 || !find)
    return OdDgElementPtr();
  const OdDgElementId id = find(*element->database(), number);
  OdDgElementPtr entry = id.isNull() ? OdDgElementPtr() : id.openObject();
  // Records are shared: only a caller that wants to change it opens it.
  if (entry.get() && mode == kDgForWrite)
    entry->setOpenMode(kDgForWrite);
  return entry;
}

// A null record takes the style away and needs no hook. An object the hook does not recognise
// gives eNotThatKindOfClass, and a style with a negative index eInvalidInput, since storing that
// index would read back as no style. The element is unchanged in both cases.
OdResult OdDgDisplayStyleGraphicsElementPE::setDisplayStyle(OdDgElement* element, const OdDgElement* record) const
{
  if (!element)
    return eNullObjectPointer;
  if (!record)
    return element->setDisplayStyleIndex(-1);
  const auto indexOf = odDgDatabaseHooks().displayStyleIndex;
  OdInt32 number = -1;
  if (!indexOf || !indexOf(*record, number))
    return eNotThatKindOfClass;
  // A negative index names no style.
  if (number < 0)
    return eInvalidInput;
  return element->setDisplayStyleIndex(number);
}

namespace
{

// Gathers the modifiers into plain values plus a flag word that tells which of them count; a value
// whose flag is missing keeps the struct's default. A dash scale of 2 and nothing else gives
// kDashScale in the flags and 2 in dashScale. modifiersOf is the way back.
OdDgLineStyleModifierValues valuesOf(const OdGiDgLinetypeModifiers& m)
{
  using V = OdDgLineStyleModifierValues;
  V v;
  if (m.getDashScaleFlag())
  {
    v.flags |= V::kDashScale;
    v.dashScale = m.getDashScale();
  }
  if (m.getGapScaleFlag())
  {
    v.flags |= V::kGapScale;
    v.gapScale = m.getGapScale();
  }
  // kTaperedWidth is set only together with kWidth. Both end widths are copied for a constant
  // width too.
  if (m.getWidthFlag())
  {
    v.flags |= V::kWidth;
    if (m.getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthTapered)
      v.flags |= V::kTaperedWidth;
    v.startWidth = m.getStartWidth();
    v.endWidth = m.getEndWidth();
  }
  if (m.getTrueWidthFlag())
    v.flags |= V::kTrueWidth;
  // One field holds either the distance or the fraction, and only the flag tells which, so `shift`
  // must not be read without it. A centred shift carries no number.
  switch (m.getShiftMode())
  {
  case OdGiDgLinetypeModifiers::kLsShiftDistance:
    v.flags |= V::kShiftDistance;
    v.shift = m.getShiftDistance();
    break;
  case OdGiDgLinetypeModifiers::kLsShiftFraction:
    v.flags |= V::kShiftFraction;
    v.shift = m.getShiftFraction();
    break;
  case OdGiDgLinetypeModifiers::kLsShiftCentered:
    v.flags |= V::kShiftCentered;
    break;
  default:
    break;
  }
  // A corners mode that is neither of the two sets no flag, and modifiersOf then leaves the mode
  // as a new object has it.
  if (m.getCornersMode() == OdGiDgLinetypeModifiers::kLsBreakAtCorners)
    v.flags |= V::kBreakAtCorners;
  else if (m.getCornersMode() == OdGiDgLinetypeModifiers::kLsRunThroughCorners)
    v.flags |= V::kRunThroughCorners;
  return v;
}

OdGiDgLinetypeModifiers modifiersOf(const OdDgLineStyleModifierValues& v)
{
  using V = OdDgLineStyleModifierValues;
  OdGiDgLinetypeModifiers m;
  m.setDashScaleFlag((v.flags & V::kDashScale) != 0);
  m.setDashScale(v.dashScale);
  m.setGapScaleFlag((v.flags & V::kGapScale) != 0);
  m.setGapScale(v.gapScale);
  m.setWidthFlag((v.flags & V::kWidth) != 0);
  // The width flag rules: without it the mode is kLsNoWidth even if kTaperedWidth is set, and with
  // it the taper flag chooses between tapered and constant.
  m.setWidthMode(!(v.flags & V::kWidth) ? OdGiDgLinetypeModifiers::kLsNoWidth
                 : (v.flags & V::kTaperedWidth) ? OdGiDgLinetypeModifiers::kLsWidthTapered
                                                : OdGiDgLinetypeModifiers::kLsWidthConstant);
  m.setStartWidth(v.startWidth);
  m.setEndWidth(v.endWidth);
  m.setTrueWidthFlag((v.flags & V::kTrueWidth) != 0);
  // Only one shift can apply. If several flags are set, distance wins over fraction and fraction
  // over centred; valuesOf sets at most one of them.
  if (v.flags & V::kShiftDistance)
  {
    m.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftDistance);
    m.setShiftDistance(v.shift);
  }
  else if (v.flags & V::kShiftFraction)
  {
    m.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftFraction);
    m.setShiftFraction(v.shift);
  }
  else if (v.flags & V::kShiftCentered)
    m.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftCentered);
  if (v.flags & V::kBreakAtCorners)
    m.setCornersMode(OdGiDgLinetypeModifiers::kLsBreakAtCorners);
  else if (v.flags & V::kRunThroughCorners)
    m.setCornersMode(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  return m;
}
} // namespace

// Opens the conversion, which the unnamed namespace keeps local to this file, to other callers;
// the function after it does so for the opposite direction.
OdGiDgLinetypeModifiers odDgLinetypeModifiersOf(const OdDgLineStyleModifierValues& values)
{
  return modifiersOf(values);
}

OdDgLineStyleModifierValues odDgLineStyleModifierValuesOf(const OdGiDgLinetypeModifiers& modifiers)
{
  return valuesOf(modifiers);
}

// A null element answers 1.0, the factor that changes nothing. The element's own scale is read
// only when the curve hook is unset or declines the element.
double OdDgLineStyleDataElementPE::getLineStyleScale(const OdDgElement* element) const
{
  if (!element)
    return 1.0;
  // Curves keep their scale in their modification linkage.
  double scale = 1.0;
  if (const auto curveScale = odDgElementHooks().curveLineStyleScale)
    if (curveScale(*element, scale))
      return scale;
  return element->getLineStyleScale();
}

// Asks in the same order as the getter, so that a scale is written to the place it will be read
// from.
void OdDgLineStyleDataElementPE::setLineStyleScale(OdDgElement* element, double scale) const
{
  if (!element)
    return;
  if (const auto setCurveScale = odDgElementHooks().setCurveLineStyleScale)
    if (setCurveScale(*element, scale))
      return;
  element->setLineStyleScale(scale);
}

// A null element, an unset hook and an element the hook declines all give default values.
OdDgLineStyleModifierValues OdDgLineStyleDataElementPE::getLineStyleModifiers(const OdDgElement* element) const
{
  OdGiDgLinetypeModifiers modifiers;
  if (const auto curveModifiers = odDgElementHooks().curveLineStyleModifiers)
    if (element && curveModifiers(*element, modifiers))
      return valuesOf(modifiers);
  return OdDgLineStyleModifierValues();
}

void OdDgLineStyleDataElementPE::setLineStyleModifiers(OdDgElement* element,
                                                       const OdDgLineStyleModifierValues& values) const
{
  // Modifiers are kept through the curve hook alone; unlike the scale, they have no field of the
  // element to fall back on.
  if (!element)
    return;
  if (const auto setCurveModifiers = odDgElementHooks().setCurveLineStyleModifiers)
    setCurveModifiers(*element, modifiersOf(values));
}

void OdDgPropertiesOverrule::propertiesHook(OdDgGraphicsElement* element)
{
  if (auto* next = odDgOverruleAfter(this, element))
    return next->propertiesHook(element);
  element->subPropertiesHook();
}

bool OdDgVisibilityOverrule::getPropertyBit7(const OdDgGraphicsElement* element)
{
  if (auto* next = odDgOverruleAfter(this, element))
    return next->getPropertyBit7(element);
  return element->subGetPropertyBit7();
}

OdResult OdDgVisibilityOverrule::setPropertyBit7(OdDgGraphicsElement* element, bool on, bool children)
{
  if (auto* next = odDgOverruleAfter(this, element))
    next->setPropertyBit7(element, on, children);
  return element->subSetPropertyBit7(on, children);
}

bool OdDgGraphicsElement::getPropertyBit7() const
{
  if (OdDgVisibilityOverrule* o = odDgOverruleFor<OdDgVisibilityOverrule>(this))
    return o->getPropertyBit7(this);
  return subGetPropertyBit7();
}

OdResult OdDgGraphicsElement::setPropertyBit7(bool on, bool children)
{
  if (OdDgVisibilityOverrule* o = odDgOverruleFor<OdDgVisibilityOverrule>(this))
    return o->setPropertyBit7(this, on, children);
  return subSetPropertyBit7(on, children);
}

void OdDgGraphicsElement::propertiesHook()
{
  if (OdDgPropertiesOverrule* o = odDgOverruleFor<OdDgPropertiesOverrule>(this))
    return o->propertiesHook(this);
  subPropertiesHook();
}

bool OdDgGraphicsElement::subGetPropertyBit7() const
{
  // The block is tested first, so an element without one answers false and its header is not asked
  // for the bit.
  return displayHeader().hasDisplayBlock() && displayHeader().getPropertyBit(7);
}

OdResult OdDgGraphicsElement::subSetPropertyBit7(bool on, bool children)
{
  // Both names stand for the same stored bit. Going through the public setter lets an overrule of
  // the invisible flag take part, and that setter also sees to the children.
  return setInvisibleFlag(on, children);
}

bool OdDg2d3dConversionGraphicsElementPE::is3d(const OdDgElement* element) const
{
  // The cast gives null for a null element too, so that answers as 3D like a non-graphic one.
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(element);
  // The element's own 3D flag decides; one without a display block reads
  // as 3D, as a non-graphic element does.
  return !graphic || graphic->get3dFlag();
}

namespace
{
// A copy of an element that already has the asked dimension. A mesh's
// points may live in tables the plain record copy would share with the
// source, so the mesh makes its own detached copy.
OdDgElementPtr sameDimensionCopy(const OdDgElement& e)
{
  const auto ownCopy = odDgElementHooks().copiesByTransform;
  if (ownCopy && ownCopy(e))
  {
    OdDgElementPtr copy;
    // The identity moves nothing; it serves to make the kind build the copy with its own code. A
    // result that is the source itself is not accepted, since a change to the "copy" would then
    // change the source. Null is returned in that case, because the plain copy below would share
    // the tables.
    if (e.getTransformedCopy(OdGeMatrix3d::kIdentity, copy) == eOk && copy.get() && copy.get() != &e)
      return copy;
    return OdDgElementPtr();
  }
  return odDgCopyOfElement(e);
}

OdDgElementPtr convertElement(const OdDg2d3dConversionGraphicsElementPE& pe, const OdDgElement* element, bool toThreeD)
{
  if (!element)
    return OdDgElementPtr();
  // Nothing to convert: a 2D element asked for 2D has is3d false and toThreeD false, and is only
  // copied.
  if (pe.is3d(element) == toThreeD)
    return sameDimensionCopy(*element);
  const auto kindConversion = odDgElementHooks().convertDimension;
  // Null means that the kind offers no conversion or that the hook is unset. It is passed on to
  // the caller, who has to test for it.
  OdDgElementPtr made = kindConversion ? kindConversion(*element, toThreeD) : OdDgElementPtr();
  // A kind that judges its dimension by another flag than the header's
  // hands back itself; the caller still gets a copy, never the source.
  if (made.get() == element)
    return sameDimensionCopy(*element);
  return made;
}
} // namespace

OdDgElementPtr OdDg2d3dConversionGraphicsElementPE::convertTo2d(const OdDgElement* element) const
{
  return convertElement(*this, element, false);
}

OdDgElementPtr OdDg2d3dConversionGraphicsElementPE::convertTo3d(const OdDgElement* element) const
{
  return convertElement(*this, element, true);
}

// Makes an object of the same run-time class and gives it the source's record. The result is null
// when the class creates no element.
OdDgElementPtr odDgCopyOfElement(const OdDgElement& element)
{
  OdDgElementPtr made = OdDgElement::cast(element.isA()->create().get());
  if (!made.get())
    return made;
  made->copyRecordFrom(element);
  // Without an id and an owner the copy cannot pass for the source or for a member of its owner.
  // It is left open for writing, so the caller can change it straight away.
  made->setElementId(OdDgElementId());
  made->storeOwnerId(OdDgElementId());
  made->setOpenMode(kDgForWrite);
  return made;
}

// Goes one step further than odDgCopyOfElement and has the new element hold copies of the source's
// children as well. A null copy is returned as it is.
OdDgElementPtr odDgFreeCopyOfElement(const OdDgElement& element)
{
  OdDgElementPtr made = odDgCopyOfElement(element);
  if (made.get())
    made->holdCopiesOfChildrenOf(element);
  return made;
}

namespace
{
// The undo step is pushed directly after the class is registered. Whatever is pushed later and
// relies on the class is therefore undone before the class goes.
template <class T>
void registerClass(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}

template <class T>
void registerWithDefault(std::vector<std::function<void()>>& undo)
{
  registerClass<T>(undo);
  // The default object lives from start to stop whatever references are
  // taken to it: detached and freed at stop, before its class goes, never
  // by an exit handler.
  T* object = new T();
  // OdDgGraphicsElement has to be registered by now, because its descriptor is used without a
  // test. At stop it may already be gone, so the undo step tests it and frees the object either
  // way.
  OdDgGraphicsElement::desc()->addX(T::desc(), object);
  undo.push_back([object] {
    if (OdDgGraphicsElement::desc())
      OdDgGraphicsElement::desc()->delX(T::desc());
    delete object;
  });
}
} // namespace

// Does nothing until OdDgLineStyleDataElementPE is registered, so
// odDgRegisterGraphicsElementExtensions has to run first.
void odDgAttachLineStyleDataPE(const std::vector<OdRxClass*>& hosts, std::vector<std::function<void()>>& undo)
{
  if (!OdDgLineStyleDataElementPE::desc())
    return;
  // One object for every host, alive from start to stop (as the defaults).
  // The steps run newest first: it is freed after every host let it go.
  OdDgLineStyleDataElementPE* object = new OdDgLineStyleDataElementPE();
  // Pushed before the hosts' steps on purpose. With two hosts the list reads free, detach first,
  // detach second; run from the end, the object is freed once both have let go of it.
  undo.push_back([object] { delete object; });
  for (OdRxClass* host : hosts)
  {
    if (!host)
      continue;
    host->addX(OdDgLineStyleDataElementPE::desc(), object);
    undo.push_back([host] {
      if (OdDgLineStyleDataElementPE::desc())
        host->delX(OdDgLineStyleDataElementPE::desc());
    });
  }
}

// Three services get a default object on every graphic element. The line style service is only
// registered, since odDgAttachLineStyleDataPE chooses its hosts. The intersection extension gets
// no object here either, so until one is attached subIntersectWith answers eNotImplementedYet.
void odDgRegisterGraphicsElementExtensions(std::vector<std::function<void()>>& undo)
{
  registerWithDefault<OdDgGraphicsElementPE>(undo);
  registerWithDefault<OdDg2d3dConversionGraphicsElementPE>(undo);
  registerWithDefault<OdDgDisplayStyleGraphicsElementPE>(undo);
  registerClass<OdDgLineStyleDataElementPE>(undo);
  registerClass<OdDgPropertiesOverrule>(undo);
  registerClass<OdDgVisibilityOverrule>(undo);
  registerClass<OdDgElementIntersectionPE>(undo);
  odDgRegisterElementCoreServices(undo);
}
