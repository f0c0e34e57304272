// What the reactors that let an element follow its associated elements
// share: which elements an association names, finding the follower's
// reactor on one of them, and when a change of one asks for a recompute.
#pragma once
#include <algorithm>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "linkages/DgAssociations.h"
#include "OdError.h"

// Only an element with a handle in a database can name or carry reactors.
inline bool isDatabaseResident(const OdDgElement& e)
{
  return e.database() && e.elementId().getHandle() != 0;
}

// The elements an association names, none when it holds the handle of
// something that is no element, which carries no reactor.
inline std::vector<OdDgElementPtr> associatedElementsOrNone(const OdDgAssocPointRoot& a, OdDgDatabase* db)
{
  try
  {
    return collectAssociatedElements(a, db);
  }
  catch (const OdError&)
  {
    return std::vector<OdDgElementPtr>();
  }
}

// Takes out of `elements` those that `others` names too: an element another
// point still follows keeps its reactor.
inline void keepOnlyUnfollowed(std::vector<OdDgElementPtr>& elements, const std::vector<OdDgElementPtr>& others)
{
  for (const OdDgElementPtr& other : others)
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [&](const OdDgElementPtr& e) { return e->elementId() == other->elementId(); }),
                   elements.end());
}

// The reactor of kind `Reactor` on `element` whose follower `followerOf`
// gives as `follower`.
template <class Reactor, class FollowerOf>
Reactor* findFollowerReactor(const OdDgElement& element, const OdDgElementId& follower, FollowerOf followerOf)
{
  for (const OdDgElementReactorPtr& r : element.getReactors())
    if (Reactor* found = dynamic_cast<Reactor*>(r.get()))
      if (followerOf(*found) == follower)
        return found;
  return nullptr;
}

// Whether a change of `element` asks `follower` to recompute: a resident
// element whose graphics changed, a host that lets associated elements
// move, and a follower that is still there.
inline bool changeMovesFollower(const OdDgElement* element, const OdDgElementId& follower)
{
  if (!element || !isDatabaseResident(*element) || element->isErased())
    return false;
  // The host may keep associated elements where they are.
  const OdDgDatabase* own = element->elementId().database();
  if (own && own->appServices() && !own->appServices()->getRecomputeAssociations())
    return false;
  if (!(element->recordFlags() & OdDgRecordFlags::kGraphicsChanged))
    return false;
  return !follower.isNull() && !follower.isErased();
}
