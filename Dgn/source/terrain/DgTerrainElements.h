// Terrain models. The terrain element (type 106, subtype 2) places a
// triangulated surface and says through its display options what of it is
// drawn and how; the terrain control element (type 107, subtype 4) holds
// that surface: vertices, triangles, features, a transformation and the
// data derived from them. Both keep most of their data in X-attributes,
// turned into fields after a read and rebuilt before a write.
#pragma once

#include "elements/DgElement.h"
#include "terrain/DgTerrain.h"
#include "terrain/DgTerrainControlElement.h"
