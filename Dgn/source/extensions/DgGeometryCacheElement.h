// What the element base asks of the geometry cache X-attribute
// (elements/DgElementHooks.h): reading and writing an element's cache
// actions and building the cell they stand for.
#pragma once

// Fills those entries.
void odDgRegisterGeometryCacheElementHooks();
