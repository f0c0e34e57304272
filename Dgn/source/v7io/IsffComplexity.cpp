#include "v7io/IsffComplexity.h"

#include "OdError.h"
#include "OdRxClass.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgComplexElements.h"
#include "references/DgRasterHeaderElements.h"
#include "text/DgTextElements.h"

RX_NO_CONS_DEFINE_MEMBERS(Complexity_extension, OdRxObject)

namespace
{
// The owner as the class its tag is attached to; a tag reached through an
// owner of another class is a caller's error.
template <class T>
T& ownerAs(OdDgElement* owner)
{
  T* typed = dynamic_cast<T*>(owner);
  if (!typed)
    throw OdError_NotThatKindOfClass(owner ? owner->isA() : nullptr, T::desc());
  return *typed;
}

OdDgElement* childOf(const OdDgElementPtr& child)
{
  if (child.isNull())
    throw OdError(eNullObjectPointer);
  return child.get();
}

// Every component of a chain passes here: its class answers, without a
// search of the C++ type tree.
OdDgGraphicsElement* graphicChildOf(const OdDgElementPtr& child)
{
  OdDgElement* element = childOf(child);
  if (!element->isKindOf(OdDgGraphicsElement::desc()))
    throw OdError_NotThatKindOfClass(child->isA(), OdDgGraphicsElement::desc());
  return static_cast<OdDgGraphicsElement*>(element);
}
} // namespace

void Complexity_solid::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgSolid>(owner).appendChild(childOf(child));
}

void Complexity_surface::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgSurface>(owner).appendChild(childOf(child));
}

void Complexity_model::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgModel>(owner).addElement(childOf(child));
}

// A cell's components go to its child list itself: a kind that hides its
// children from callers (a detailing symbol) is still read whole.
void Complexity_cell2d::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgCellHeader2d>(owner).appendMember(childOf(child));
}

void Complexity_cell3d::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgCellHeader3d>(owner).appendMember(childOf(child));
}

void Complexity_complexShape::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgComplexShape>(owner).add(graphicChildOf(child));
}

void Complexity_complexString::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgComplexString>(owner).add(graphicChildOf(child));
}

void Complexity_textNode2d::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgTextNode2d>(owner).add(childOf(child));
}

void Complexity_textNode3d::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgTextNode3d>(owner).add(childOf(child));
}

void Complexity_sharedCellDefinition::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgSharedCellDefinition>(owner).add(childOf(child));
}

void Complexity_rasterHeader2d::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgRasterHeader2d>(owner).add(childOf(child));
}

void Complexity_rasterHeader3d::addComponent(OdDgElement* owner, const OdDgElementPtr& child) const
{
  ownerAs<OdDgRasterHeader3d>(owner).add(childOf(child));
}

const Complexity_extension* odIsffComplexityOf(const OdDgElement* owner)
{
  if (!owner || !Complexity_extension::desc())
    return nullptr;
  // The tags live in the module and count no references; the pointer
  // stays valid while the module is loaded.
  // Asked twice for every element read: the class of what is found
  // answers, without a search of the C++ type tree.
  const OdRxObjectPtr found(owner->queryX(Complexity_extension::desc()), kOdRxAttach);
  if (found.isNull() || !found->isKindOf(Complexity_extension::desc()))
    return nullptr;
  return static_cast<const Complexity_extension*>(found.get());
}
