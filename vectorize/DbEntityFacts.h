#pragma once
// Entity facts of drawing-database objects. The database floor knows nothing
// of the view walk, so its entities do not offer EntityFacts themselves: the
// walk asks here for an adapter that reads them from the database object.

#include <functional>
#include <memory>

#include "EntityFacts.h"
#include "OdGeExtents3d.h"

class OdDbDatabase;
class OdDbEntity;
class OdGiBaseVectorizer;
class OdGiDrawable;

// The facts of a database object drawn by the walk (entities, block
// definitions, layouts); null for drawables that are no database object.
// The drawing switches (widths, line type, line weight, shown text) are
// kept by the view as overrides of that drawable; without a view they do
// nothing.
std::unique_ptr<EntityFacts> dbEntityFacts(const OdGiDrawable* pDrawable, OdGiBaseVectorizer* pView = nullptr);

// The sum of the boxes the view's extents test (GetEntityExtents, with
// force as given) takes for the entities of model space; erased entities
// and entities that cannot be measured are passed over. `measured`, when
// given, may pass over an entity before it is measured and `taken` over a
// box it gave. Empty when nothing was taken.
OdGeExtents3d modelSpaceExtents(OdDbDatabase* pDb, bool force,
                                const std::function<bool(const OdDbEntity&)>& measured = nullptr,
                                const std::function<bool(const OdGeExtents3d&)>& taken = nullptr);
