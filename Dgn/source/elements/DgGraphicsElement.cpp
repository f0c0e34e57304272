/*
 * Carries out the property operations that graphic elements have in common, from level, colour and
 * visibility to fill, material and the starting values a new element takes from a database. Most
 * setters change the element itself first and, when asked for children, hand the same change to
 * passOn, which walks the graphic descendants. Visibility, intersection and the properties hook go
 * to an overrule where one applies; the default operation of an overrule moves on to the next one
 * and ends in the element's sub method. What other kinds of element know, such as levels, curves
 * and line styles, is reached through the function table odDgElementHooks(), whose entries may be
 * unset and are tested before each call. Setters that write m_disp directly follow a successful
 * change with setModified and syncHeaderBytes.
 */
#include "elements/DgComplexTree.h"

#include <cmath>

#include "elements/DgDefaultsDatabase.h"
#include "elements/DgOverruleLookup.h"
#include "elements/DgElement.h"
#include "database/DgDatabase.h"
#include "elements/DgGradientFill.h"
#include "elements/DgGraphicsElementPE.h"
#include "database/DgHeaderSettings.h"
#include "elements/DgOverrules.h"
#include "OdError.h"
#include "elements/DgElementHooks.h"
#include "elements/DgOwnRecordElements.h"

namespace
{
// Tested in setSymbologyFrom: a source of this record type passes on its line style scale and
// modifiers even when the curve hook does not take it for a curve.
constexpr OdInt32 kSharedCellReferenceType = 35;
} // namespace

// Applies one change to the descendants and not to this element, whose own change the callers make
// themselves. The callback should change a single element: the walk already reaches the deeper
// levels, so a callback that passed the change on again would repeat it for everything further
// down.
void OdDgGraphicsElement::passOn(const std::function<void(OdDgGraphicsElement&)>& set)
{
  // A component that is no graphic element takes nothing, and neither does
  // anything below it.
  odDgVisitDescendantsWhile(*this, true, [&](OdDgElement& child) {
    OdDgGraphicsElement* g = dynamic_cast<OdDgGraphicsElement*>(&child);
    if (g)
      set(*g);
    return g != nullptr;
  });
}

// Without a display block the call does nothing. In a database an entry id other than 0 has to
// lead to a level, or the element stays as it was. Outside a database the id is stored unchecked
// and m_levelId becomes null.
void OdDgGraphicsElement::setLevelEntryId(OdUInt32 entryId, bool notify)
{
  // No element record of this library asks to be told of its level, so
  // `notify` has nobody to reach.
  (void)notify;
  assertWriteEnabled();
  if (!m_disp.hasDisplayBlock())
    return;
  OdDgElementId found;
  if (OdDgDatabase* db = database())
  {
    const OdDgElementHooks& hooks = odDgElementHooks();
    // Where this hook is unset, `found` stays null, so in a database every entry id but 0 is
    // turned away by the next test.
    if (hooks.levelAtEntryId)
      found = hooks.levelAtEntryId(db, entryId);
    // Entry id 0 is taken even where no level has it.
    if (entryId != 0 && found.isNull())
      return;
    // The hook runs before the two fields change, so it still meets the element on its old level.
    // The entry id it hands back is not used: the caller's own is stored below, whereas
    // setOwnLevelId stores the hook's.
    OdUInt32 movedTo = 0;
    if (hooks.moveLevelUsage)
      hooks.moveLevelUsage(*this, found, movedTo);
  }
  OdDgElement::setLevelEntryId(entryId);
  m_levelId = found;
}

// Moves this element alone, so that setLevelId can use it for the element and for each member. The
// hook turns the level's id into the entry id to store; without the hook, or when it declines, the
// answer is false and neither the entry id nor m_levelId is written, which keeps the two in step.
bool OdDgGraphicsElement::setOwnLevelId(const OdDgElementId& id)
{
  assertWriteEnabled();
  // Level, reference and shared cell definition headers keep their level.
  const int type = getElementType();
  if (type == 5 || type == 95 || type == 96 || type == 97 || !m_disp.hasDisplayBlock())
    return false;
  const auto moveLevelUsage = odDgElementHooks().moveLevelUsage;
  OdUInt32 entryId = 0;
  if (!moveLevelUsage || !moveLevelUsage(*this, id, entryId))
    return false;
  OdDgElement::setLevelEntryId(entryId);
  m_levelId = id;
  return true;
}

// If the element itself refuses the level, no member is touched. Once the element has moved, a
// member that refuses, for instance one of type 5, keeps its level while the walk goes on to the
// others.
void OdDgGraphicsElement::setLevelId(const OdDgElementId& id, bool notify)
{
  (void)notify;
  if (!setOwnLevelId(id))
    return;
  // A cell or chain moved to a level is drawn on it whole: its members
  // that draw go with it, each walked once however the tree is built.
  if (!getChildIdArray().empty())
    passOn([&](OdDgGraphicsElement& g) { g.setOwnLevelId(id); });
}

// The result speaks for this element only. The descendants are tried even when it refused, and
// their results are dropped. The callback uses the overload without the children flag, so no
// second walk starts. Weight, style, class and group value below follow the same pattern.
OdResult OdDgGraphicsElement::setColorIndex(OdUInt32 color, bool children)
{
  const OdResult r = setColorIndex(color);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setColorIndex(color); });
  return r;
}

OdResult OdDgGraphicsElement::setLineWeight(OdInt32 weight, bool children)
{
  const OdResult r = setLineWeight(weight);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setLineWeight(weight); });
  return r;
}

OdResult OdDgGraphicsElement::setLineStyleEntryId(OdInt32 style, bool children)
{
  const OdResult r = setLineStyleEntryId(style);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setLineStyleEntryId(style); });
  return r;
}

OdResult OdDgGraphicsElement::setElementClass(OdUInt32 cls, bool children)
{
  const OdResult r = setElementClass(cls);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setElementClass(cls); });
  return r;
}

OdResult OdDgGraphicsElement::setGroupValue(OdUInt32 value, bool children)
{
  const OdResult r = setGroupValue(value);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setGroupValue(value); });
  return r;
}

// The qualified name calls the base class's code without virtual dispatch, here and for each
// descendant, so a kind's own override of the setter is not run.
void OdDgGraphicsElement::setThickness(double thickness, bool children)
{
  OdDgElement::setThickness(thickness);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.OdDgElement::setThickness(thickness); });
}

// Overrules end their chain in subGetInvisibleFlag and not in this method, which would look up the
// first overrule again and never finish. The same split into a public and a sub method serves the
// setter, the intersections and the properties hook.
bool OdDgGraphicsElement::getInvisibleFlag() const
{
  if (OdDgVisibilityOverrule* o = odDgOverruleFor<OdDgVisibilityOverrule>(this))
    return o->getInvisibleFlag(this);
  return subGetInvisibleFlag();
}

OdResult OdDgGraphicsElement::setInvisibleFlag(bool invisible, bool children)
{
  if (OdDgVisibilityOverrule* o = odDgOverruleFor<OdDgVisibilityOverrule>(this))
    return o->setInvisibleFlag(this, invisible, children);
  return subSetInvisibleFlag(invisible, children);
}

// Works on property bit 7 of the display header; counted from zero that is 1 << 7 = 128 = 0x80,
// the mask OdDgElement::isVisibleInView tests. The element is marked modified only when the header
// took the bit.
OdResult OdDgGraphicsElement::subSetInvisibleFlag(bool invisible, bool children)
{
  assertWriteEnabled(false, false);
  const OdResult r = m_disp.setPropertyBit(7, invisible);
  if (r == eOk)
  {
    setModified(true);
    syncHeaderBytes();
  }
  // The public setter is used so that each descendant's own overrule is asked, and the false keeps
  // it from starting a walk of its own. This step runs whatever the result for the element itself
  // was.
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.setInvisibleFlag(invisible, false); });
  return r;
}

OdResult OdDgGraphicsElement::intersectWith(const OdDgElement* other, OdDgIntersect kind, OdGePoint3dArray& points,
                                            OdGiSelectionMarker thisMarker, OdGiSelectionMarker otherMarker) const
{
  if (OdDgGeometryOverrule* o = odDgOverruleFor<OdDgGeometryOverrule>(this))
    return o->intersectWith(this, other, kind, points, thisMarker, otherMarker);
  return subIntersectWith(other, kind, points, thisMarker, otherMarker);
}

OdResult OdDgGraphicsElement::intersectWith(const OdDgElement* other, OdDgIntersect kind, const OdGePlane& projection,
                                            OdGePoint3dArray& points, OdGiSelectionMarker thisMarker,
                                            OdGiSelectionMarker otherMarker) const
{
  if (OdDgGeometryOverrule* o = odDgOverruleFor<OdDgGeometryOverrule>(this))
    return o->intersectWith(this, other, kind, projection, points, thisMarker, otherMarker);
  return subIntersectWith(other, kind, projection, points, thisMarker, otherMarker);
}

// Holds no intersection arithmetic: the work is left to a protocol extension found for this
// element. With none attached the answer is eNotImplementedYet and `points` stays as the caller
// gave it.
OdResult OdDgGraphicsElement::subIntersectWith(const OdDgElement* other, OdDgIntersect kind,
                                               OdGePoint3dArray& points, OdGiSelectionMarker thisMarker,
                                               OdGiSelectionMarker otherMarker) const
{
  // The class descriptor is null while the extension class is not registered, so it is tested
  // before the cast; the null pointer then leads to the same answer as an extension nobody
  // attached.
  OdDgElementIntersectionPEPtr pe =
      OdDgElementIntersectionPE::desc() ? OdDgElementIntersectionPE::cast(this) : OdDgElementIntersectionPEPtr();
  if (pe.isNull())
    return eNotImplementedYet;
  return pe->intersectWith(this, other, kind, points, thisMarker, otherMarker);
}

OdResult OdDgGraphicsElement::subIntersectWith(const OdDgElement* other, OdDgIntersect kind,
                                               const OdGePlane& projection, OdGePoint3dArray& points,
                                               OdGiSelectionMarker thisMarker, OdGiSelectionMarker otherMarker) const
{
  OdDgElementIntersectionPEPtr pe =
      OdDgElementIntersectionPE::desc() ? OdDgElementIntersectionPE::cast(this) : OdDgElementIntersectionPEPtr();
  if (pe.isNull())
    return eNotImplementedYet;
  return pe->intersectWith(this, other, kind, projection, points, thisMarker, otherMarker);
}

void OdDgGraphicsElement::propertiesOverruleHook()
{
  if (OdDgPropertiesOverrule* o = odDgOverruleFor<OdDgPropertiesOverrule>(this))
  {
    o->propertiesOverruleHook(this);
    return;
  }
  subPropertiesOverruleHook();
}

// Default operations of the families: the next overrule, else the
// element's own code.
void OdDgPropertiesOverrule::propertiesOverruleHook(OdDgGraphicsElement* element)
{
  // The search goes on from this overrule. With two overrules on an element, the default operation
  // of the first calls the second, and that of the second reaches the element's sub method. The
  // defaults below work alike.
  if (OdDgPropertiesOverrule* next = odDgOverruleAfter(this, element))
    next->propertiesOverruleHook(element);
  else
    element->subPropertiesOverruleHook();
}

bool OdDgVisibilityOverrule::getInvisibleFlag(const OdDgGraphicsElement* element)
{
  if (OdDgVisibilityOverrule* next = odDgOverruleAfter(this, element))
    return next->getInvisibleFlag(element);
  return element->subGetInvisibleFlag();
}

OdResult OdDgVisibilityOverrule::setInvisibleFlag(OdDgGraphicsElement* element, bool invisible, bool children)
{
  if (OdDgVisibilityOverrule* next = odDgOverruleAfter(this, element))
    return next->setInvisibleFlag(element, invisible, children);
  return element->subSetInvisibleFlag(invisible, children);
}

OdResult OdDgGeometryOverrule::intersectWith(const OdDgGraphicsElement* element, const OdDgElement* other,
                                             OdDgIntersect kind, OdGePoint3dArray& points,
                                             OdGiSelectionMarker thisMarker, OdGiSelectionMarker otherMarker)
{
  if (OdDgGeometryOverrule* next = odDgOverruleAfter(this, element))
    return next->intersectWith(element, other, kind, points, thisMarker, otherMarker);
  return element->subIntersectWith(other, kind, points, thisMarker, otherMarker);
}

OdResult OdDgGeometryOverrule::intersectWith(const OdDgGraphicsElement* element, const OdDgElement* other,
                                             OdDgIntersect kind, const OdGePlane& projection,
                                             OdGePoint3dArray& points, OdGiSelectionMarker thisMarker,
                                             OdGiSelectionMarker otherMarker)
{
  if (OdDgGeometryOverrule* next = odDgOverruleAfter(this, element))
    return next->intersectWith(element, other, kind, projection, points, thisMarker, otherMarker);
  return element->subIntersectWith(other, kind, projection, points, thisMarker, otherMarker);
}

// The write gate comes before the display block test, so an element not open for writing is
// refused even where the answer would be eNotApplicable. The record bytes are brought up to date
// only after the header accepted the bit.
OdResult OdDgGraphicsElement::setStoredPropertyBit(int bit, bool on)
{
  assertWriteEnabled(false, false);
  if (!m_disp.hasDisplayBlock())
    return eNotApplicable;
  const OdResult r = m_disp.setPropertyBit(bit, on);
  if (r == eOk)
  {
    setModified(true);
    syncHeaderBytes();
  }
  return r;
}

// The entry id is kept signed but looked up unsigned: -1 goes to the hook as 4294967295.
// setLineStyleId casts the other way, so the same 32 bits make the round trip.
OdDgElementId OdDgGraphicsElement::getLineStyleId() const
{
  OdDgDatabase* db = database();
  const auto lineStyleIdOf = odDgElementHooks().lineStyleIdOf;
  if (!db || !lineStyleIdOf)
    return OdDgElementId();
  return lineStyleIdOf(db, static_cast<OdUInt32>(getLineStyleEntryId()), false);
}

// A null id stores code 0. Any other id must open as a record whose entry id the hook can read;
// otherwise eNotThatKindOfClass is thrown, not returned, and the element has not been changed yet.
// The units type is filled in by the hook and not used here.
OdResult OdDgGraphicsElement::setLineStyleId(const OdDgElementId& id, bool children)
{
  if (id.isNull())
    return setLineStyleEntryId(0, children);
  OdDgElementPtr e = id.safeOpenObject();
  const auto recordValues = odDgElementHooks().lineStyleRecordValues;
  OdUInt32 entryId = 0;
  OdUInt32 unitsType = 0;
  if (!recordValues || !recordValues(*e, entryId, unitsType))
    throw OdError(eNotThatKindOfClass);
  return setLineStyleEntryId(static_cast<OdInt32>(entryId), children);
}

// The general answer is that there is no planar face, and the argument is left untouched.
bool OdDgGraphicsElement::buildPlanarFaceData(OdDgPlanarFaceData&) const
{
  return false;
}

// A positive, finite deviation already in `data` is kept. Otherwise one is derived from the
// diagonal of the extents and stored there, so that later calls with the same data agree: a
// diagonal of 100 gives 100 / 500 = 0.2. Without valid extents, or with a diagonal of zero, it is
// 1e-6.
double OdDgGraphicsElement::planarFaceDeviation(OdDgPlanarFaceData& data) const
{
  if (data.deviation > 0.0 && std::isfinite(data.deviation))
    return data.deviation;
  double d = 1e-6;
  OdGeExtents3d extents;
  // A kind that would be drawn for its extents answers its stored range here, so asking for a
  // deviation starts no drawing. The result code is not needed, because the extents themselves are
  // tested next.
  getExtentsWithoutDrawing(extents);
  if (extents.isValidExtents())
  {
    const double fromExtents = (extents.maxPoint() - extents.minPoint()).length() / 500.0;
    // A zero diagonal, as a single point has, or one that overflowed must not replace the
    // fallback: the test at the top of this method would reject such a value on the next call.
    if (fromExtents > 0.0 && std::isfinite(fromExtents))
      d = fromExtents;
  }
  data.deviation = d;
  return d;
}

// Loops are stored open. Four points whose last equals the first become three and are accepted;
// three such points become two and are refused, with `data` unchanged. The array is taken by
// value, so dropping the closing point does not alter the caller's.
bool OdDgGraphicsElement::addPlanarFaceLoop(OdDgPlanarFaceData& data, OdGePoint3dArray points)
{
  if (points.size() > 1 && points.first().isEqualTo(points.last()))
    points.removeLast();
  if (points.size() < 3)
    return false;
  data.loops.push_back(points);
  return true;
}

// A stored value outside the range reads as 0 and is not clamped to the limit: 10000000 comes back
// as it is, 10000001 as 0. The header keeps what it holds.
OdInt32 OdDgGraphicsElement::getDisplayHeaderValue() const
{
  const OdInt32 v = m_disp.getPriority();
  return v < -10000000 || v > 10000000 ? 0 : v;
}

OdResult OdDgGraphicsElement::setDisplayHeaderValue(OdInt32 value)
{
  assertWriteEnabled(false, false);
  const OdResult r = m_disp.setPriority(value);
  if (r == eOk)
  {
    setModified(true);
    syncHeaderBytes();
  }
  return r;
}

// Gate of getMaterial and both setMaterial methods. It goes by the type number alone, so a kind
// that is to carry a material has to be listed here.
bool OdDgGraphicsElement::isMaterialSupported() const
{
  switch (getElementType())
  {
  case -1: case 0: case 2: case 6: case 13: case 14: case 15: case 17: case 18: case 19: case 23: case 24: case 27:
  case 105: case 106:
    return true;
  default:
    return false;
  }
}

bool OdDgGraphicsElement::isClosedElement() const
{
  switch (getElementType())
  {
  case 2: case 6: case 14: case 15:
    return true;
  case 27:
    // A B-spline curve encloses an area only while it is closed.
    if (const auto closedCurve = odDgElementHooks().isClosedCurve)
      return closedCurve(*this);
    // Without the hook a curve counts as open, and so takes neither a fill nor a closed element
    // linkage.
    return false;
  default:
    return false;
  }
}

// Types 36 and 106 can be filled without counting as closed, so getClosedElementLinkage still
// answers null for them.
bool OdDgGraphicsElement::isFillSupported() const
{
  const int type = getElementType();
  return type == 36 || type == 106 || isClosedElement();
}

const OdDgHatchPatternEntry* OdDgGraphicsElement::getClosedElementLinkage() const
{
  return isClosedElement() ? getHatchPatternAt(0) : nullptr;
}

// The linkage given becomes the element's only hatch pattern; null leaves it with none. The answer
// is false only for an element that is not closed, and nothing has been touched then.
bool OdDgGraphicsElement::setClosedElementLinkage(const OdDgHatchPatternEntry* linkage)
{
  if (!isClosedElement())
    return false;
  caches();
  getHatchPatternCount();
  assertWriteEnabled(false, false);
  std::vector<OdDgHatchPatternEntry>& list = caches().patterns;
  list.clear();
  if (linkage)
    list.push_back(*linkage);
  writeHatchPatterns();
  return true;
}

OdResult OdDgGraphicsElement::setFillType(OdUInt32 type)
{
  // The gate comes first even when the type is the present one: a read-only
  // element refuses every fill change alike.
  assertWriteEnabled();
  return OdDgElement::setFillType(type);
}

// The answer tells whether this kind of element can be filled; the results of the setters called
// inside are not part of it. With `enable` false the fill type goes to 0 and the colour is
// ignored.
bool OdDgGraphicsElement::setFillColor(OdUInt32 color, bool enable)
{
  if (!isFillSupported())
    return false;
  if (enable)
  {
    // The type first, so that the colour replaces the colour linkage.
    setFillType(1);
    setFillColor(color);
  }
  else
    setFillType(0);
  return true;
}

bool OdDgGraphicsElement::setGradientFill(const OdDgGradientFill& gradient)
{
  if (!isFillSupported())
    return false;
  setGradient(gradient);
  return true;
}

OdResult OdDgGraphicsElement::setTransparency(OdUInt32 value, bool children)
{
  OdDgElement::setTransparency(value);
  if (children)
    passOn([&](OdDgGraphicsElement& g) { g.OdDgElement::setTransparency(value); });
  return eOk;
}

// Copies colour, style, weight and level. Scale and modifiers follow only for a style outside 0 to
// 7, and only from a source that the curve hook accepts or that is of the shared cell reference
// type.
void OdDgGraphicsElement::setSymbologyFrom(const OdDgGraphicsElement& other)
{
  setColorIndex(other.getColorIndex());
  const OdInt32 style = other.getLineStyleEntryId();
  setLineStyleEntryId(style);
  setLineWeight(other.getLineWeight());
  // The entry id is copied and not the level's object id, so an element in another database looks
  // the number up in its own levels. If it finds none for an id other than 0, it keeps the level
  // it had.
  setLevelEntryId(other.getLevelEntryId());
  // The standard codes have no scale or modifiers to carry.
  if (style >= 0 && style <= 7)
    return;
  const OdDgElementHooks& hooks = odDgElementHooks();
  double scale = 1.0;
  const bool fromCurve = hooks.curveLineStyleScale && hooks.curveLineStyleScale(other, scale);
  if (!fromCurve && other.recordType() != kSharedCellReferenceType)
    return;
  // Overwrites what the curve hook put into `scale`: that call served to tell whether the source
  // is a curve, and both kinds of source are then read in the same way.
  scale = other.getLineStyleScale();
  const OdGiDgLinetypeModifiers modifiers = other.getLineStyleModifiers();
  // A curve keeps both in its modification linkage; other kinds keep the
  // scale only.
  if (!hooks.setCurveLineStyleScale || !hooks.setCurveLineStyleScale(*this, scale))
    OdDgElement::setLineStyleScale(scale);
  if (hooks.setCurveLineStyleModifiers)
    hooks.setCurveLineStyleModifiers(*this, modifiers);
}

// Looks first by handle, then by name. A null id comes back when the kind takes no material, there
// is no database or table, the name is empty, or no record bears it.
OdDgElementId OdDgGraphicsElement::getMaterial() const
{
  OdDgDatabase* db = database();
  if (!isMaterialSupported() || !db)
    return OdDgElementId();
  // A material kept by handle counts when it leads to a material record;
  // otherwise (no handle, or one a damaged or pruned file left pointing
  // elsewhere) the name the element keeps finds the record of that name in
  // the material table.
  if (const OdUInt64 handle = getInternalMaterial(2))
  {
    const OdDgElementId id = db->getElementId(handle);
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && dynamic_cast<OdDgMaterialTableRecord*>(e.get()))
      return id;
  }
  const OdString name = getMaterialName();
  if (name.isEmpty())
    return OdDgElementId();
  OdDgElementPtr table = db->getMaterialTableId().openObject();
  if (table.isNull())
    return OdDgElementId();
  // Records are opened one after another until the first match, so the cost grows with the table.
  // Erased ids are passed over before they are opened.
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgMaterialTableRecord* m = e.isNull() ? nullptr : dynamic_cast<OdDgMaterialTableRecord*>(e.get());
    if (m && m->getName() == name)
      return id;
  }
  return OdDgElementId();
}

bool OdDgGraphicsElement::setMaterial(const OdDgElementId& material)
{
  if (!isMaterialSupported())
    return false;
  assertWriteEnabled();
  OdDgElement::setMaterial(material);
  return true;
}

bool OdDgGraphicsElement::setMaterial(const OdString& name, bool flag)
{
  // The flag asks the material table to load a material it does not hold
  // yet; the tables here hold every material of the file, so a name that
  // none has stays unknown.
  (void)flag;
  if (!isMaterialSupported())
    return false;
  assertWriteEnabled();
  OdDgElementId found;
  if (OdDgDatabase* db = database())
  {
    OdDgElementPtr table = db->getMaterialTableId().openObject();
    if (!table.isNull())
      for (const OdDgElementId& id : table->childIds())
      {
        if (id.isErased())
          continue;
        OdDgElementPtr e = id.openObject();
        const OdDgMaterialTableRecord* m = e.isNull() ? nullptr : dynamic_cast<OdDgMaterialTableRecord*>(e.get());
        if (m && m->getName() == name)
        {
          found = id;
          break;
        }
      }
  }
  // `found` is still null when no record has the name or the element has no database, and it is
  // handed on all the same. True therefore means that the kind takes a material, not that the name
  // was found.
  OdDgElement::setMaterial(found);
  return true;
}

// A kind that cannot be filled answers with a default gradient, so the caller gets an object in
// either case.
OdDgGradientFill OdDgGraphicsElement::getGradientFill() const
{
  return isFillSupported() ? getGradient() : OdDgGradientFill();
}

bool OdDgGraphicsElement::setGradientFill(const OdDgGradientFill& gradient, bool enable)
{
  if (!isFillSupported())
    return false;
  // The gate stands before the choice, so switching a gradient on and switching it off are refused
  // alike on an element not open for writing.
  assertWriteEnabled();
  if (enable)
    setGradient(gradient);
  else
    setFillType(0);
  return true;
}

void OdDgGraphicsElement::setDatabaseDefaults(OdDgDatabase* given, bool children)
{
  assertWriteEnabled();
  OdDgDatabase* db = odDgDefaultsDatabase(*this, given);
  // The defaults are a new element's: one a database holds already took
  // them when it was new and keeps what it has since (OdError eAlreadyInDb
  // from setDatabase). One outside a database keeps it for its look-ups.
  setDatabase(db);
  // The level first: the element may not be in `db` yet, so the entry id
  // goes in as it stands and the level is looked up when it is used.
  // The four fields reach the record bytes in one header write.
  changeHeaderFields([&] {
    // The base class setters are named on purpose: this class's setLevelEntryId would look the
    // level up at once and call the level usage hook.
    OdDgElement::setLevelEntryId(db->getActiveLevelEntryId());
    OdDgElement::setColorIndex(db->getActiveColor());
    OdDgElement::setLineStyleEntryId(db->getActiveLineStyleEntryId());
    OdDgElement::setLineWeight(db->getActiveLineWeight());
  });
  // Descendants get the database already settled on, not the caller's argument. The false keeps
  // each of them from walking its own members, which this walk reaches anyway.
  if (children && !getChildIdArray().empty())
    passOn([&](OdDgGraphicsElement& g) { g.setDatabaseDefaults(db, false); });
  // Comes last, so that a kind's own defaults can build on the general ones or replace them, with
  // the members already set.
  setDatabaseDefaultsHook(db, children);
}
