// Walking a model's element lists, and the small list operations model
// drawing, content copying and element adding share.
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <vector>

#include "elements/DgElement.h"
#include "storage/DgElementIterator.h"

// One entry of a model's display order.
class OdDgDisplayArrayItem
{
public:
  virtual ~OdDgDisplayArrayItem() = default;

  OdDgElementId elementId;
  // The smallest 32-bit value stands for no value.
  OdInt32 displayValue = std::numeric_limits<OdInt32>::min();
  bool displayFlag = false;

  // For the item of a cell: appends the item, or the items of the cell's
  // children when they may be ordered one by one, to `displayArray`
  // (models/DgDisplayArray.cpp). `levelPriorities` maps a level's entry id
  // to its priority; `plotStyle` orders the children for a plot.
  void expandCell(std::vector<OdDgDisplayArrayItem>& displayArray, std::vector<OdDgElementId>& unresolvedIds,
                  const std::map<OdUInt32, OdInt32>& levelPriorities, bool plotStyle) const;
};

// An iterator over one of the model's lists (graphic or control elements,
// view groups or named views) as it stands while it walks: ids added during a walk are reached, a list cut
// short ends it. The iterator holds the model, so that a walk outliving
// every other holder of the model never reads a list that is gone.
enum class OdDgModelList
{
  kGraphic,
  kControl,
  kViewGroups,
  kNamedViews
};
OdDgElementIteratorPtr odDgCreateModelIterator(const OdDgModel* model, OdDgModelList which, bool atBeginning,
                                               bool skipErased);
OdDgElementIteratorPtr odDgCreateModelIterator(const OdDgModel* model, bool graphic, bool atBeginning = true,
                                               bool skipErased = true);

// Whether an item of the array is for `id`.
bool displayArrayContains(const std::vector<OdDgDisplayArrayItem>& items, const OdDgElementId& id);

// The smallest and largest index in `list` (first match of each) of the
// ids of `ids` found there; both 0 and false when none is.
bool findIdRange(const std::vector<OdDgElementId>& list, const std::vector<OdDgElementId>& ids, std::size_t& first,
                 std::size_t& last);

// Whether an element of `ids` is a raster frame; null ids and ids that do
// not open are passed over.
bool containsRasterFrame(const std::vector<OdDgElementId>& ids);

// Rescales a line style definition (with the definitions it refers to) by
// `factor`; a null id or any other element is left alone.
void rescaleLineStyleDefinition(const OdDgElementId& id, double factor);

// Whether none of the model's live control elements is a reference or
// raster attachment or a terrain control element.
bool odDgModelHasNoAttachments(const OdDgModel& model);

// An empty order passes; else every entry i (from 0) must reach the
// entry count n with entry + i >= n, in unsigned 32-bit arithmetic.
bool isLevelOrderComplete(const std::vector<OdInt32>& levelOrder);
