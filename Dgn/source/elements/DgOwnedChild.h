// Filing an element as a child of an owner that keeps its children by id
// (a reference's level mask group, a reference override).
#pragma once

class OdDgElement;

// Write check on the owner; the child joins the owner's database when it
// is in none (OdError: eNullObjectPointer for no child, eNotInDatabase for
// an owner outside a database, eWrongDatabase for a child of another one),
// is listed last among the owner's children and takes the owner as its own.
void odDgAddOwnedChild(OdDgElement& owner, OdDgElement* child);
