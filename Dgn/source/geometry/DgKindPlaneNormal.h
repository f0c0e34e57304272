// The plane a 3D element of the simple kinds (line strings, shapes, arcs,
// ellipses, cones, texts, text nodes, cells, chains) lies in, for
// OdDgElement::getTransformPlaneNormal.
#pragma once

// Lets the element base ask for it (elements/DgElementHooks.h).
void odDgRegisterKindPlaneNormal();
