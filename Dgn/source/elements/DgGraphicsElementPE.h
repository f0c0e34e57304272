// Protocol extensions that the library attaches to graphic elements at
// start, found through an element's class, and the two overrule families
// of graphic elements' visibility and properties.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgModuleOwnedObject.h"
#include "OdRxOverrule.h"

// The stored range of an element.
class OdDgGraphicsElementPE : public OdDgModuleOwnedObject
{
  RX_DECLARE_MEMBERS(OdDgGraphicsElementPE);

public:
  // eInvalidExtents without an element or for an inverted or unset range.
  virtual OdResult getRange(const OdDgElement* element, OdGeExtents3d& range) const;
};
typedef OdSmartPtr<OdDgGraphicsElementPE> OdDgGraphicsElementPEPtr;

// Conversion between the 2D and 3D forms of a graphic element.
class OdDg2d3dConversionGraphicsElementPE : public OdDgModuleOwnedObject
{
  RX_DECLARE_MEMBERS(OdDg2d3dConversionGraphicsElementPE);

public:
  // True for no element and for one that is not graphic.
  virtual bool is3d(const OdDgElement* element) const;
  // The 2D form of a 3D element made by its kind's own conversion (lines,
  // multi-vertex kinds, arcs, ellipses, B-spline curves, texts, chains,
  // meshes), or a copy of an element that is 2D already. The result is
  // always a new element outside any database; the source never changes.
  // Null for no element and for a kind without a 2D form; a record the
  // kind cannot read raises its OdError.
  virtual OdDgElementPtr convertTo2d(const OdDgElement* element) const;
  // The 3D form of a 2D element, or a copy of a 3D one; as convertTo2d.
  virtual OdDgElementPtr convertTo3d(const OdDgElement* element) const;
};
typedef OdSmartPtr<OdDg2d3dConversionGraphicsElementPE> OdDg2d3dConversionGraphicsElementPEPtr;

// The display style an element is drawn with: the entry number kept in
// its display style linkage, looked up in the database's display style
// table.
class OdDgDisplayStyleGraphicsElementPE : public OdDgModuleOwnedObject
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleGraphicsElementPE);

public:
  // Null for no element, an element outside a database, a negative number
  // or a number the table does not hold; OdError(eNotThatKindOfClass) when
  // the entry found is no display style record.
  virtual OdDgElementPtr getDisplayStyle(const OdDgElement* element, OdDgOpenMode mode) const;
  // Stores the record's entry number (the id of its display style
  // X-attribute, handler 0x58660000), or -1 (no display style) for no
  // record; eNullObjectPointer for no element, eNotThatKindOfClass for a
  // record of another class, eInvalidInput for a record without its style
  // X-attribute (nothing changes then). The element's write check is the
  // setter's.
  virtual OdResult setDisplayStyle(OdDgElement* element, const OdDgElement* record) const;
};

// Line-style overrides of an element as one record: a flag word (bit 0
// dash scale, 1 gap scale, 2 width, 3 tapered width, 4 shift distance, 5
// shift fraction, 6 centred shift, 7 true width, 8 break at corners, 9 run
// through corners) and five values.
struct OdDgLineStyleModifierValues
{
  enum Flags : OdUInt32
  {
    kDashScale = 0x1,
    kGapScale = 0x2,
    kWidth = 0x4,
    kTaperedWidth = 0x8,
    kShiftDistance = 0x10,
    kShiftFraction = 0x20,
    kShiftCentered = 0x40,
    kTrueWidth = 0x80,
    kBreakAtCorners = 0x100,
    kRunThroughCorners = 0x200
  };
  OdUInt32 flags = 0;
  double dashScale = 1.0;
  double gapScale = 1.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  double shift = 0.0;
};

// The modifiers as the drawing traits take them.
OdGiDgLinetypeModifiers odDgLinetypeModifiersOf(const OdDgLineStyleModifierValues& values);
// And back: the traits' modifiers as the element's flag word and values.
OdDgLineStyleModifierValues odDgLineStyleModifierValuesOf(const OdGiDgLinetypeModifiers& modifiers);

class OdDgLineStyleDataElementPE : public OdDgModuleOwnedObject
{
  RX_DECLARE_MEMBERS(OdDgLineStyleDataElementPE);

public:
  // 1.0 without an element.
  virtual double getLineStyleScale(const OdDgElement* element) const;
  // Stored (and the line-style data marked changed) only beyond 1e-10 of
  // the present scale; nothing for no element.
  virtual void setLineStyleScale(OdDgElement* element, double scale) const;
  // The fresh record, filled by curve elements from their modification
  // linkage.
  virtual OdDgLineStyleModifierValues getLineStyleModifiers(const OdDgElement* element) const;
  // Curve elements store them; others keep no modifiers and only mark the
  // line-style data changed.
  virtual void setLineStyleModifiers(OdDgElement* element, const OdDgLineStyleModifierValues& values) const;
};

// The properties hooks of graphic elements (empty in the element). The
// default operations pass the call to the next applicable overrule of the
// family and, behind the last, to the element's own sub-operation.
class OdDgPropertiesOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgPropertiesOverrule);

public:
  virtual void propertiesHook(OdDgGraphicsElement* element);
  virtual void propertiesOverruleHook(OdDgGraphicsElement* element);
};

// Bit 0x0080 of the properties word, the invisible flag, under both of its
// names. The bit-7 setter is additive like the highlight: the element's own
// setter runs after an applicable overrule's; the invisible-flag pair
// chains to the element's own operations.
class OdDgVisibilityOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgVisibilityOverrule);

public:
  virtual bool getPropertyBit7(const OdDgGraphicsElement* element);
  virtual OdResult setPropertyBit7(OdDgGraphicsElement* element, bool on, bool children);
  virtual bool getInvisibleFlag(const OdDgGraphicsElement* element);
  virtual OdResult setInvisibleFlag(OdDgGraphicsElement* element, bool invisible, bool children);
};

// Intersections of an element class with other elements; no class has one
// until an application attaches it.
class OdDgElementIntersectionPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgElementIntersectionPE);

public:
  virtual OdResult intersectWith(const OdDgGraphicsElement* element, const OdDgElement* other, OdDgIntersect kind,
                                 OdGePoint3dArray& points, OdGiSelectionMarker thisMarker,
                                 OdGiSelectionMarker otherMarker) const = 0;
  virtual OdResult intersectWith(const OdDgGraphicsElement* element, const OdDgElement* other, OdDgIntersect kind,
                                 const OdGePlane& projection, OdGePoint3dArray& points,
                                 OdGiSelectionMarker thisMarker, OdGiSelectionMarker otherMarker) const = 0;
};
typedef OdSmartPtr<OdDgElementIntersectionPE> OdDgElementIntersectionPEPtr;

// A copy of the element (same class, same record) outside any database. A
// complex element's copy lists the element's component ids, for a caller
// or a kind that copies the components itself.
OdDgElementPtr odDgCopyOfElement(const OdDgElement& element);
// The same copy, which for a complex element holds copies of its live
// components instead (OdDgElement::holdCopiesOfChildrenOf): moving or
// changing it never reaches the element's own.
OdDgElementPtr odDgFreeCopyOfElement(const OdDgElement& element);

// Registers the classes above and attaches one default object of each
// extension but the line-style data to the graphic element class (the
// annotative extension is the cells': odDgAttachAnnotativeObjectPE); `undo`
// receives the steps that take it all back, newest last.
void odDgRegisterGraphicsElementExtensions(std::vector<std::function<void()>>& undo);
// Attaches the line-style data extension to the kinds that keep line-style
// data (curves, multilines, shared cell references); the others answer
// from the element itself. Detached at stop.
void odDgAttachLineStyleDataPE(const std::vector<OdRxClass*>& hosts, std::vector<std::function<void()>>& undo);
