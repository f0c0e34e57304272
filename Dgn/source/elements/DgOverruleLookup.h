// Finding the overrule that gets the first say in an element operation, and
// the one behind it, for the element side and the overrules' defaults.
#pragma once

#include "elements/DgElement.h"
#include "OdRxOverrule.h"

// The first applicable overrule of the family for the element's class, or
// null: overruling off, the family not registered, or none applies.
template <class Family>
Family* odDgOverruleFor(const OdDgElement* element)
{
  if (!OdRxOverrule::isOverruling() || !Family::desc())
    return nullptr;
  return static_cast<Family*>(OdRxOverrule::findApplicable(element->isA()->overrules(Family::desc()), element));
}

// The next applicable overrule behind `self`, or null.
template <class Family>
Family* odDgOverruleAfter(const Family* self, const OdDgElement* element)
{
  return static_cast<Family*>(OdRxOverrule::findApplicable(self->successor(), element));
}
