// Opening one element id as another: the attachment extents show the levels
// of a referenced file through the levels made for one nesting path, and
// elements that name a level by id must then open the stand-in.
#pragma once

#include "database/DgElementId.h"

// From now on, opening `id` yields the element of `target` (one step: the
// target's own redirection is not followed). A null target ends the
// redirection.
void odDgRedirectElementId(const OdDgElementId& id, const OdDgElementId& target);
// The id that opening `id` yields instead, or the null id when there is none.
OdDgElementId odDgElementIdRedirection(const OdDgElementId& id);
// Whether two ids name the same element: the same stub, or, when the ids
// belong to different databases, the same stub once each is taken to the
// id it is redirected to (a reference into an attached file and the host's
// stand-in for it). Ids of one database compare by stub only.
bool odDgIsSameElementId(const OdDgElementId& a, const OdDgElementId& b);
