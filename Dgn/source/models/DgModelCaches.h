// What a model derives and keeps: its display order and the outlines of
// the elements that clip its views. Made on first use and shared with the
// walks that use it, so that a walk outliving a change still reads what it
// started with.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "models/DgDisplayArray.h"
#include "OdGePoint3d.h"

struct OdDgModel::DisplayCache
{
  std::mutex mutex;
  OdDgDisplayArray items;
  bool dirty = true;
  bool inFileOrder = true;
  // The same while a pen table asks for its own display order.
  OdDgDisplayArray plotStyleItems;
  bool plotStyleDirty = true;
  bool plotStyleInFileOrder = true;
  // What the array was built from: the lists' sizes and a hash of their ids.
  std::size_t graphicSize = 0, controlSize = 0;
  std::uint64_t hash = 0;

  // The view clip outlines and what they were computed from; null ids
  // and no points until computed.
  double clipDeviation = 0.0;
  OdDgElementId clipBoundaryId;
  OdDgElementId clipMaskId;
  std::vector<OdGePoint3d> clipBoundaryPoints;
  std::vector<OdGePoint3d> clipMaskPoints;
};

// Guards the creation of a model's cache.
extern std::mutex g_odDgModelCacheMutex;
