// The boundary clip a shared cell reference hands out, for whoever asks any
// clipped cell-like element for its clip (the cell family's boundary clip
// extension, the import of references as block references).
#pragma once

class OdDgElement;
struct OdGiClipBoundary;

// Fills `boundary` with the clip of a shared cell reference: its points in
// world XY, all loops one after another. False (boundary untouched) for
// null, another kind of element or a reference without a boundary clip.
bool odDgSharedCellReferenceClipBoundary(const OdDgElement* element, OdGiClipBoundary& boundary);
