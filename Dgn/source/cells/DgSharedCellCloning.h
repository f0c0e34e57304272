// Shared cell references copied into another database: a reference names
// its definition by name (or by a link) in its own database, so the
// definition goes along with it, and the copied reference names the
// definition's copy, which may have come in under another name.
#pragma once

#include <functional>

#include "elements/DgElement.h"

class OdDgIdMapping;
class OdDgDatabase;

// Reports, for the element and every component below it, the definition
// each shared cell reference among them uses (in the element's database).
void odDgCollectSharedCellDefinitions(const OdDgElement& element,
                                      const std::function<void(const OdDgElementId&)>& report);

// After a copy into another database: a copied reference whose source
// definition has a copy in `mapping` takes that copy's name and finds it
// by id from then on; the copy lists the reference. True when the
// reference changed.
bool odDgTranslateSharedCellReference(OdDgElement& clone, const OdDgIdMapping& mapping);

// After a definition was copied from `source`'s database into `target`:
// the members' line style scales follow the change of working units from
// the source database's model to the target's (the default model, else the
// active one, else the first). Nothing for an element that is no shared
// cell definition, or without a model on either side.
void odDgAdaptSharedCellDefinition(OdDgElement* element, OdDgDatabase* target, const OdDgElement* source);
