// The order in which a model's elements are drawn: by effective priority
// (element priority plus 1000 times its level's), texts after the other
// elements of their priority, references placed below or above the model's
// elements, rasters on their planes. A model keeps the array and rebuilds it
// only when its lists changed; when sorting changes nothing, it draws
// straight from its lists instead.
#pragma once

#include <map>
#include <vector>

#include "models/DgModelLists.h"

typedef std::vector<OdDgDisplayArrayItem> OdDgDisplayArray;
// Level entry id to level priority.
typedef std::map<OdUInt32, OdInt32> OdDgLevelPriorityMap;

// Every live level of the database with its priority; empty without one.
OdDgLevelPriorityMap odDgLevelPriorities(OdDgDatabase* db);

// The element's priority (0 outside -10,000,000..10,000,000) plus 1000
// times the priority of its level. For a plot's order (`plotStyle`), the
// priority override of the element's print style, when it has one, stands
// for the element's own priority. Sums beyond 32 bits stop at its limits.
OdInt32 odDgEffectivePriority(const OdDgElement& element, const OdDgLevelPriorityMap& levels,
                              bool plotStyle = false);

// Rebuilds `items` from the two lists when `dirty` is set, and clears it;
// `inFileOrder` tells whether sorting left the model's part of the array as
// the lists had it. Ids of the graphic list that do not open as graphic
// elements go to `unresolved`. Either iterator may be null.
void buildDisplayArray(OdDgDatabase* db, OdDgElementIterator* graphic, OdDgElementIterator* control,
                       OdDgDisplayArray& items, std::vector<OdDgElementId>& unresolved, bool& dirty,
                       bool& inFileOrder, bool plotStyle);

// Stable sort by display value, marked items after the unmarked ones of
// their value; `inOrder` tells whether nothing had to move (a value group
// that mixes marked and unmarked items counts as moved).
void sortDisplayArray(OdDgDisplayArray& items, bool& inOrder);

// The attachment handles of a reference order element (type 66, level
// field 33): an order word, a count and the handles after the element
// header. False (and `handles` untouched) for another element or a record
// too short for the handles it counts.
bool odDgReadReferenceOrder(const OdDgElement& element, std::vector<OdUInt64>& handles);

// The on-top mark of a text-like element; `flag` when the element does not
// decide.
bool getTextOnTopFlag(const OdDgElement& element, bool flag);

// Whether a cell's children take their own places in the display order
// (and are drawn one by one) instead of the cell as a whole.
bool odDgCellOrdersChildren(const OdDgElement& cell);
