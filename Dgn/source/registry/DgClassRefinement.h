// Classes the type table cannot tell apart: after a record is read, what it
// carries (X-attributes, linkages, application signature) may name a more
// specific class. Each kind registers its refinement as a hook of its record
// type; these are what the refinements share and how they are asked.
#pragma once

#include <vector>

#include "OdError.h"
#include "OdPlatformTypes.h"
#include "OdSmartPtr.h"

class OdDgElement;
class OdDgElementTypeTable;
class OdDgXAttribute;
class OdRxClass;

// The element in its refined class, or null when it keeps its class.
// Throws eNotInitializedYet when the refined class is not registered and
// OdError_NotThatKindOfClass for an X-attribute of a class its handler
// does not name. `childCount` is the count the record's key read (tag
// sets are checked against it); without it the record is asked.
// Dispatches through the refinements the type table holds for the
// element's type.
OdSmartPtr<OdDgElement> odDgRefineElement(OdDgElement* element, OdUInt32 childCount);
OdSmartPtr<OdDgElement> odDgRefineElement(OdDgElement* element);

// A new element of `cls` holding the record of `from`. eNotInitializedYet
// for a null class (its kind is not registered), eNotThatKindOfClass for a
// class that makes no element.
OdSmartPtr<OdDgElement> convertElementClass(OdRxClass* cls, OdDgElement* from);

// The X-attributes of a handler as objects, each of `cls` or a class
// derived from it: another class there is a damaged registry, not a damaged
// file (OdError_NotThatKindOfClass). A template, so that it compiles where
// the caller knows the element and X-attribute classes: the refinement
// interface names no extension kind.
template <class Element, class XAttribute = OdDgXAttribute>
std::vector<OdSmartPtr<XAttribute>> odDgXAttributesOfClass(const Element& element, OdUInt32 handler, OdRxClass* cls)
{
  std::vector<OdSmartPtr<XAttribute>> out = element.getXAttributeObjects(handler);
  for (const OdSmartPtr<XAttribute>& x : out)
    if (x.isNull() || !x->isKindOf(cls))
      throw OdError_NotThatKindOfClass(x.isNull() ? nullptr : x->isA(), cls);
  return out;
}

// Whether `handlers` (the handler ids of a stored set, odDgXAttributeHandlers)
// holds `handler`.
bool odDgHandlersHold(const std::vector<OdUInt32>& handlers, OdUInt32 handler);

// Sets the refinement hook of record type `type`.
void odDgRegisterRefinement(OdDgElementTypeTable& table, OdUInt16 type,
                            OdSmartPtr<OdDgElement> (*refine)(OdDgElement& element, OdUInt32 childCount));
