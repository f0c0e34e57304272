#pragma once
// DGN level names in layer lists: after a DGN import the levels are layers
// whose names end in "Level <n>" (or "_Level <n>"), and level 0 in "0". A
// list that names levels is rewritten to name those layers.

#include "OdDbDatabase.h"
#include "OdString.h"

// Rewrites the ";"-separated list in place: each item is replaced by every
// layer in use whose name ends with its level pattern (items matching no
// layer drop out). 0 for an empty list (nothing done), else 1.
int MapLevelNames(OdDbDatabase* pDb, OdString& layerList);
