#pragma once
// Entity facts of drawing-database objects. The database floor knows nothing
// of the view walk, so its entities do not offer EntityFacts themselves: the
// walk asks here for an adapter that reads them from the database object.

#include <memory>

#include "EntityFacts.h"

class OdGiBaseVectorizer;
class OdGiDrawable;

// The facts of a database object drawn by the walk (entities, block
// definitions, layouts); null for drawables that are no database object.
// The drawing switches (widths, line type, line weight, shown text) are
// kept by the view as overrides of that drawable; without a view they do
// nothing.
std::unique_ptr<EntityFacts> dbEntityFacts(const OdGiDrawable* pDrawable, OdGiBaseVectorizer* pView = nullptr);
