// The data a model's table entry carries after its texts: only the model
// table stores it (the model header has no room for it), and nothing here
// interprets it.
#pragma once

#include <cstddef>
#include <vector>

#include "OdPlatformTypes.h"

struct ModelTableExtraData
{
  OdUInt32 firstValue = 0;
  OdUInt32 secondValue = 0;
  std::vector<OdUInt16> words;
  // Bytes in the entry: 8 and the words with a first value, 8 with only a
  // second value, none without either.
  std::size_t storedSize() const
  {
    if (firstValue != 0)
      return 8 + 2 * words.size();
    return secondValue != 0 ? 8 : 0;
  }
  bool operator==(const ModelTableExtraData& o) const
  {
    return firstValue == o.firstValue && secondValue == o.secondValue && words == o.words;
  }
};
