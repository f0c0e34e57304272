// What the element base does when an element is exploded or transformed
// besides its own record. Explosion through drawing (an element whose class
// has no explosion of its own is drawn once into simple elements) is the
// kinds' work: geometry/DgExplodeThroughDrawing.h.
#pragma once

#include "elements/DgElement.h"

// What a transformation tells besides the element's own record: inside a
// transaction of the element's database, and when its host asks for it,
// each tag association reactor of the element (those attached when the
// call starts) hears the matrix, whatever the record answered. Other
// reactors hear nothing here.
void odDgNotifyTagsOfTransform(const OdDgElement& element, const OdGeMatrix3d& xform);
