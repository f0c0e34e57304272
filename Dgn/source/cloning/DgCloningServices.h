// The cloning service's share of the module's start-up, and the passes it
// puts behind the clone entry points of the database and the element
// (the clone entries of database/DgDatabaseHooks.h and elements/DgElementHooks.h).
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"

class OdDgCloneIdMap;
class OdDgDatabase;
class OdDgDeepCloneFiler;
class OdDgIdMapping;

// Fills the clone entries; the module empties both tables at its stop.
void odDgRegisterCloning();

// A wblock clone whose arguments the entry point has checked
// (OdDgDatabase::wblockCloneObjects).
void odDgCloneObjectsIntoDatabase(OdDgDatabase& destination, OdDgDatabase* source,
                                  const std::vector<OdDgElementId>& ids, OdDgElement* owner, bool ownerIsNonModel,
                                  OdDgIdMapping* mapping, int duplicateRecordMode, bool deferTranslation);
// What a text table names for a copy into another database (its private
// schema prototype, made in its database when missing, its text styles, its
// edge line style and its cells' references), as a clone filer collects
// them, appended to `out`; nothing for any other element. Both clone
// passes take the table's references from here.
void odDgCollectTableCloneReferences(OdDgElement& element, std::vector<OdDgElementId>& out);
// One element, its components and what they name, cloned through `map`
// (odDgWblockClone). A text table copied into another database takes its
// data held in memory and its private schema prototype along (the
// destination's prototype of that name, else the copy placed at a free
// index); its schema instances then name the destination's index.
OdDgElementPtr odDgCloneElementWithReferences(const OdDgElement& source, OdDgCloneIdMap& map);
// One element cloned through an id mapping by the destination's clone of a
// single element (OdDgDatabase::cloneForMapping), answered open for read;
// null when the mapping holds its clone already, the element itself under
// clone context 6 (odDgCloneThroughMapping). Into another database the
// clone then clones what the element names through a wblock clone filer's
// queue (odDgQueueCloneReferences, cloneQueuedElements).
OdDgElementPtr odDgCloneElementThroughMapping(const OdDgElement& source, OdDgIdMapping& mapping);
// Queues on `filer` (through its queue-only reference write) what a clone
// of `element` into the mapping's destination carries along beside its
// components: the prototypes and library its text tables and variables
// lists (its own and its components') are laid out by, the schemas a
// schema or custom schema container refers to, and the shared cell
// definitions its references name. A library the destination holds by name
// is mapped to it instead. Only ids of the mapping's origin are queued.
void odDgQueueCloneReferences(const OdDgElement& element, OdDgDeepCloneFiler& filer);
// What a variables list names for a copy into another database: the
// prototype elements its stored form is laid out by, as its reference
// collection reports them to a clone filer (appended to `prototypes`),
// and the item type library it is bound to (into `library`, when it
// opens). Nothing for any other element.
void odDgCollectVariablesListCloneReferences(const OdDgElement& element, std::vector<OdDgElementId>& prototypes,
                                             OdDgElementId& library);
// A cloned variables list takes the content its source holds in memory
// (OdDgVariablesList::takeClonedContent), bound to the library `mapped`
// gives for the source's library when the clone is in another database.
// Nothing unless both are lists.
void odDgFillClonedVariablesList(OdDgElement& clone, const OdDgElement& source,
                                 const std::function<OdDgElementId(const OdDgElementId&)>& mapped);
// Every variables list the mapping cloned into `destination` fills so.
void odDgFillClonedVariablesLists(OdDgDatabase& destination, OdDgIdMapping& mapping);
