// One way in to the walk over what a container element holds, whatever
// its kind: the children of a complex element, the records of a table,
// the members of a collection.
#pragma once

#include "storage/DgElementIterator.h"

class OdDgElement;

// The container's own iterator, started as its createIterator starts it:
// the first container class in a fixed order that the element is (or
// derives from) decides. The definitions of shared cells, view groups and
// the model table walk from the first entry past erased ones whatever the
// flags say. Null for null and for an element of no container class (a
// line, say), and for a container with nothing to walk yet.
OdDgElementIteratorPtr odDgCreateElementIterator(const OdDgElement* element, bool atBeginning = true,
                                                 bool skipErased = true);
