#include "elements/DgElement.h"

#include "database/DgDatabase.h"
#include "OdError.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
constexpr int kMaxHeldNesting = 64;
} // namespace

void OdDgElement::addComplexComponent(OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  if (!keepsComponents() || element == this)
    throw OdError(eNotApplicable);
  if (!acceptsChildClass(element->isA()))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = elementId().database();
  OdDgDatabase* other = element->elementId().database();
  // A resident element listed by an owner outside any database would be
  // taken in by whichever database that owner joins, its own or not.
  if (!db && other)
    throw OdError(eNoDatabase);
  if (other && other != db)
    throw OdError(eWrongDatabase);
  // A component of another owner stays that owner's: listed by two owners
  // it would be drawn, moved, written and erased twice.
  if (other && !element->ownerId().isNull() && element->ownerId() != elementId())
    throw OdError(eInvalidOwnerObject);
  assertWriteEnabled();
  if (!db)
  {
    // Held elements keep each other alive and are taken in one below the
    // other: an element already holding this one, however deep, or a
    // nesting deeper than any file holds, would never end.
    std::vector<std::pair<const OdDgElement*, int>> below{{element, 0}};
    std::unordered_set<const OdDgElement*> seen;
    while (!below.empty())
    {
      const OdDgElement* e = below.back().first;
      const int depth = below.back().second;
      below.pop_back();
      if (e == this || depth > kMaxHeldNesting)
        throw OdError(eInvalidInput);
      if (!seen.insert(e).second)
        continue;
      for (const OdDgElementId& id : e->pendingChildren())
        if (const OdDgElement* held = e->heldPendingChild(id))
          below.emplace_back(held, depth + 1);
    }
    // Kept over a stub of ours until this element joins a database; listed
    // once.
    holdPendingChild(element);
  }
  else if (other)
  {
    // Already resident: it becomes one of ours, listed once.
    if (!hasChild(element->elementId()))
      appendChildId(element->elementId());
    element->storeOwnerId(elementId());
  }
  else
  {
    const OdDgElementId id = db->addElement(element, 0, elementId());
    if (id.isNull())
      throw OdError(eInvalidInput);
    appendChildId(id);
  }
  // The component belongs to its owner's model, and so do its own
  // components: a complex element brought in from elsewhere must not keep
  // naming the model it came from below its top.
  const OdDgElementId model = getRootModelId();
  if (!model.isNull())
    OdDgElement::setModelIdRecursive(element, model);
  setModified(true);
}
