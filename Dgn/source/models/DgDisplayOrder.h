// The list and priority steps of a change of drawing order, shared by
// models (over their graphic list) and by shared cell definitions (over
// their child list). An order item stands for one element: its effective
// priority in displayValue, displayFlag set for the children of a cell
// (which are not in the list itself).
#pragma once

#include <vector>

#include "models/DgDisplayArray.h"

// The lowest and highest priority of a set of order items; both stay as
// set while nothing was added.
struct OdDgPriorityRange
{
  OdInt32 low = 0;
  OdInt32 high = 0;
  bool any = false;
  void add(OdInt32 value);
};

// Keeps the ids that are in the list, once each, in list order.
void orderIdsByList(const std::vector<OdDgElementId>& list, std::vector<OdDgElementId>& ids);

// Appends an item for every non-null id not among `excluded`; a cell gives
// the items of its children first, then its own. The range takes every
// item that is not a cell. A shared cell reference stands for the highest
// (`takeHighest`) or lowest priority of its definition's elements.
void collectOrderItems(const std::vector<OdDgElementId>& ids, std::vector<OdDgDisplayArrayItem>& items,
                       OdDgPriorityRange& range, const std::vector<OdDgDisplayArrayItem>& excluded,
                       const OdDgLevelPriorityMap& levels, bool takeHighest);

// The range of collectOrderItems over a whole list (erased ids passed
// over, as a walk of it does), and over an id array.
OdDgPriorityRange getPriorityRange(const std::vector<OdDgElementId>& list,
                                   const std::vector<OdDgDisplayArrayItem>& excluded,
                                   const OdDgLevelPriorityMap& levels, bool takeHighest);
OdDgPriorityRange getIdsPriorityRange(const std::vector<OdDgElementId>& ids,
                                      const std::vector<OdDgDisplayArrayItem>& excluded,
                                      const OdDgLevelPriorityMap& levels, bool takeHighest);

// When the element is a raster frame, its attachment goes to the design
// plane, the only one on which priorities order.
void moveRasterToDesignPlane(const OdDgElement& element);

// Raster frames on the back plane (unless `keepBack`) come to the design
// plane with the range's low priority, those on the front plane (unless
// `keepFront`) with its high one: over a whole list and over an id array.
void normalizeListRasterFrames(const std::vector<OdDgElementId>& list, const OdDgPriorityRange& range,
                               bool keepBack, bool keepFront);
void normalizeRasterFrames(const std::vector<OdDgElementId>& ids, const OdDgPriorityRange& range, bool keepBack,
                           bool keepFront);

// Before an order relative to other elements: when either id set holds a
// raster frame, the frames of both come to the design plane within the
// whole list's range.
void prepareRasterFramesForOrder(const std::vector<OdDgElementId>& ids,
                                 const std::vector<OdDgElementId>& referenceIds,
                                 const std::vector<OdDgElementId>& list, const OdDgLevelPriorityMap& levels);

// Every item's element priority shifted by `delta` (its effective priority
// plus delta, less its level's share, within the stored range); cell
// headers keep theirs, raster frames come to the design plane.
void shiftOrderItems(const std::vector<OdDgDisplayArrayItem>& items, OdInt64 delta,
                     const OdDgLevelPriorityMap& levels);

// Move the list's own items (not the children of cells) to the end, to the
// start (keeping their order), right after the last of `referenceIds` or
// right before the first of them; then shiftOrderItems.
void moveToEndAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                       OdInt64 delta, const OdDgLevelPriorityMap& levels);
void moveToStartAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                         OdInt64 delta, const OdDgLevelPriorityMap& levels);
void moveAfterAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                       const std::vector<OdDgElementId>& referenceIds, OdInt64 delta,
                       const OdDgLevelPriorityMap& levels);
void moveBeforeAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                        const std::vector<OdDgElementId>& referenceIds, OdInt64 delta,
                        const OdDgLevelPriorityMap& levels);
