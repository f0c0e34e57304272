// Filing an element as a child of an owner that keeps its children by id
// (a reference's level mask group, a reference override).
#pragma once

#include <functional>

class OdDgElement;

// Write check on the owner; the child joins the owner's database when it
// is in none (OdError: eNullObjectPointer for no child, eNotInDatabase for
// an owner outside a database, eWrongDatabase for a child of another one),
// is listed last among the owner's children and takes the owner as its own.
void odDgAddOwnedChild(OdDgElement& owner, OdDgElement* child);

// A fresh copy of such an owner starts without the source's child ids and,
// when the source is in a database, is filed there without an owner; false
// when the source is in none (the copy then stays alone, childless).
bool odDgFileOwnerCopy(const OdDgElement& source, OdDgElement& copy);

// Each live child the source keeps by id, in order, opened for read.
void odDgForEachOwnedChild(const OdDgElement& source, const std::function<void(const OdDgElement&)>& visit);
