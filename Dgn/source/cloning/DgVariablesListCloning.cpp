// A variables list through the clone passes: what it names for a copy into
// another database, and the content a cloned list takes from its source.
#include "cloning/DgCloningServices.h"

#include "cloning/DgCloneFilers.h"
#include "database/DgDatabase.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTables.h"
#include "variables/DgVariablesList.h"
#include "OdError.h"

void odDgCollectVariablesListCloneReferences(const OdDgElement& element, std::vector<OdDgElementId>& prototypes,
                                             OdDgElementId& library)
{
  const OdDgVariablesList* list = dynamic_cast<const OdDgVariablesList*>(&element);
  if (!list)
    return;
  OdDgIdMappingPtr reported = OdDgIdMapping::createObject(11);
  OdDgWblockCloneFilerPtr filer = OdDgWblockCloneFilerImpl::createObject(reported.get());
  list->collectReferences(filer.get());
  prototypes.insert(prototypes.end(), filer->queue().begin(), filer->queue().end());
  // Its stored form names the library only through the name of the
  // library's prototype element: without a library of that name the
  // destination would read the list unbound.
  const OdDgElementId bound = list->getItemTypeLibraryId();
  const OdDgElementPtr e = bound.isNull() || bound.isErased() ? OdDgElementPtr() : bound.openObject();
  if (dynamic_cast<const OdDgItemTypeLibrary*>(e.get()))
    library = bound;
}

void odDgFillClonedVariablesList(OdDgElement& clone, const OdDgElement& source,
                                 const std::function<OdDgElementId(const OdDgElementId&)>& mapped)
{
  OdDgVariablesList* copy = dynamic_cast<OdDgVariablesList*>(&clone);
  const OdDgVariablesList* from = dynamic_cast<const OdDgVariablesList*>(&source);
  if (!copy || !from || copy == from)
    return;
  const OdDgElementId library = from->getItemTypeLibraryId();
  // Within one database the clone shares its source's library.
  const OdDgElementId there = library.isNull() || library.database() == clone.database() ? library : mapped(library);
  copy->takeClonedContent(*from, there);
}

void odDgFillClonedVariablesLists(OdDgDatabase& destination, OdDgIdMapping& mapping)
{
  const auto mapped = [&mapping](const OdDgElementId& id) {
    OdDgIdPair pair(id);
    return mapping.lookup(pair) && !pair.value.isErased() ? pair.value : OdDgElementId();
  };
  // The lists first: filling one adds no pair, but may add prototype
  // elements to the destination.
  std::vector<OdDgIdPair> lists;
  for (OdDgIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    OdDgIdPair pair;
    it->getPair(pair);
    if (!pair.cloned || pair.value.isNull() || pair.value.isErased() || pair.value.database() != &destination)
      continue;
    const OdDgElementPtr clone = pair.value.openObject();
    if (dynamic_cast<OdDgVariablesList*>(clone.get()))
      lists.push_back(pair);
  }
  for (const OdDgIdPair& pair : lists)
  {
    const OdDgElementPtr clone = pair.value.openObject();
    const OdDgElementPtr source = pair.key.openObject();
    if (!clone.isNull() && !source.isNull())
      odDgFillClonedVariablesList(*clone, *source, mapped);
  }
}
