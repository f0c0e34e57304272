// Telling the graphics system that an element changed without its record
// changing (a region recalculated, a shared cell definition's child moved):
// the graphics model that holds the element's node regenerates it.
#pragma once

class OdDgElement;

// When the element has a graphics node in a graphics model, that model
// hears the element was modified, with the element's top owner (the
// nearest owner with a node of its own, none for a model's element) as its
// parent. Nothing for an element without a node or a node without model.
void odDgTellGsModelModified(OdDgElement* element);
