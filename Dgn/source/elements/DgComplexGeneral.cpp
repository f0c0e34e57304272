#include "elements/DgElement.h"

#include "database/DgDatabase.h"
#include "OdError.h"

void OdDgElement::addComplexComponent(OdDgElement* element)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  if (!keepsComponents() || element == this)
    throw OdError(eNotApplicable);
  if (!acceptsChildClass(element->isA()))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = elementId().database();
  if (!db)
    throw OdError(eNoDatabase);
  OdDgDatabase* other = element->elementId().database();
  if (other && other != db)
    throw OdError(eWrongDatabase);
  // A component of another owner stays that owner's: listed by two owners
  // it would be drawn, moved, written and erased twice.
  if (other && !element->ownerId().isNull() && element->ownerId() != elementId())
    throw OdError(eInvalidOwnerObject);
  assertWriteEnabled();
  if (other)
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
