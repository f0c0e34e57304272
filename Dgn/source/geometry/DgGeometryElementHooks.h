// What the element base asks of the geometry kinds (elements/DgElementHooks.h):
// explosion through drawing, the plane of a 3D element, the colour table.
#pragma once

// Fills the geometry kinds' entries.
void odDgRegisterGeometryElementHooks();
