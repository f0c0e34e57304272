#include "elements/DgOwnedChild.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdError.h"

#include <vector>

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
  child->storeOwnerId(owner.elementId());
}

bool odDgFileOwnerCopy(const OdDgElement& source, OdDgElement& copy)
{
  while (!copy.childIds().empty())
    copy.removeChildId(copy.childIds().front());
  OdDgDatabase* db = source.database();
  if (!db)
    return false;
  db->addElement(&copy, 0);
  return true;
}

void odDgForEachOwnedChild(const OdDgElement& source, const std::function<void(const OdDgElement&)>& visit)
{
  // A copy of the list: filing copies may add to the source's database.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(source.childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (!child.isNull())
      visit(*child);
  }
}
