#include "elements/DgOwnedChild.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdError.h"

void odDgAddOwnedChild(OdDgElement& owner, OdDgElement* child)
{
  if (!child)
    throw OdError(eNullObjectPointer);
  owner.assertWriteEnabled();
  OdDgDatabase* db = owner.database();
  if (!db)
    throw OdError(eNotInDatabase);
  if (child->elementId().isNull())
    db->addElement(child, 0, owner.elementId());
  else if (child->database() != db)
    throw OdError(eWrongDatabase);
  db->recordChange(owner.elementId());
  owner.appendChildId(child->elementId());
  child->setOwnerId(owner.elementId());
}
