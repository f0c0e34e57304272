// The order a pairwise exchange sort gives, which decides how stored parts
// and vertices are read and written: for each position r from the first,
// every later position i whose entry must go before the one at r (as held
// at that moment) is swapped with r. Entries that neither goes before
// keep no stable order under it, so a plain sort gives it only where no
// two entries are alike; the callers take that shortcut where they can
// tell, and this loop otherwise.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Above this many entries the quadratic loop would take unbounded time on
// a hostile file; the callers then fall back to a stable sort.
constexpr std::size_t kDgTerrainExchangeOrderLimit = 20000;

// `goesBefore(a, b)`: the entry b must come before the entry a.
template <class T, class GoesBefore>
void odDgTerrainExchangeOrder(std::vector<T>& entries, GoesBefore goesBefore)
{
  const std::size_t n = entries.size();
  for (std::size_t r = 0; r + 1 < n; ++r)
    for (std::size_t i = r + 1; i < n; ++i)
      if (goesBefore(entries[r], entries[i]))
        std::swap(entries[r], entries[i]);
}
