// Protocol extensions that the library attaches to graphic elements at
// start, found through an element's class, and the two overrule families
// of graphic elements' visibility and properties.
#pragma once

#include <functional>
#include <vector>

#include "DgElement.h"
#include "OdRxOverrule.h"

// The stored range of an element.
class OdDgGraphicsElementPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgGraphicsElementPE);

public:
  // eInvalidExtents without an element or for an inverted or unset range.
  virtual OdResult getRange(const OdDgElement* element, OdGeExtents3d& range) const;
};
typedef OdSmartPtr<OdDgGraphicsElementPE> OdDgGraphicsElementPEPtr;

// Conversion between the 2D and 3D forms of a graphic element.
class OdDg2d3dConversionGraphicsElementPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDg2d3dConversionGraphicsElementPE);

public:
  // True for no element and for one that is not graphic.
  virtual bool is3d(const OdDgElement* element) const;
  // The 2D form of a 3D element made by its kind's own conversion (lines,
  // multi-vertex kinds, arcs, ellipses, B-spline curves, chains, meshes),
  // or a copy of an element that is 2D already. The result is always a new
  // element outside any database; the source never changes. Null for no
  // element and for a kind without a 2D form; a record the kind cannot
  // read raises its OdError.
  virtual OdDgElementPtr convertTo2d(const OdDgElement* element) const;
  // The 3D form of a 2D element, or a copy of a 3D one; as convertTo2d.
  virtual OdDgElementPtr convertTo3d(const OdDgElement* element) const;
};
typedef OdSmartPtr<OdDg2d3dConversionGraphicsElementPE> OdDg2d3dConversionGraphicsElementPEPtr;

// Extensions whose operations come with the drawing and annotation code;
// registered and attached now so that callers find them by class.
class OdDgDisplayStyleGraphicsElementPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleGraphicsElementPE);
};
class OdDgLineStyleDataElementPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgLineStyleDataElementPE);
};
class OdDgAnnotativeObjectPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgAnnotativeObjectPE);
};

// The default operations pass the call to the next applicable overrule of
// the family and, behind the last, to the element's own sub-operation.
class OdDgPropertiesOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgPropertiesOverrule);

public:
  virtual void propertiesOverruleHook(OdDgGraphicsElement* element);
};

class OdDgVisibilityOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgVisibilityOverrule);

public:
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

// A copy of the element (same class, same record) outside any database.
OdDgElementPtr odDgCopyOfElement(const OdDgElement& element);

// Registers the classes above and attaches one default object of each
// extension to the graphic element class; `undo` receives the steps that
// take it all back, newest last.
void odDgRegisterGraphicsElementExtensions(std::vector<std::function<void()>>& undo);
