// Colours of a database beyond its palette: each true colour gets an index
// by which elements and levels name it.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "OdPlatformTypes.h"

class OdDgTrueColors
{
public:
  // The index of a colour value (red, green and blue in the low three
  // bytes, the colour method above them). With rgbOnly the first colour of
  // the same red, green and blue in value order answers. A colour not there
  // gives 0 unless `add` is set; then it is appended and its new index
  // answers. Note that 0 is also the index of the first colour.
  OdUInt32 getTrueColorIndex(OdUInt32 color, bool rgbOnly, bool add);
  // The colour at an index; false (output untouched) past the end.
  bool getTrueColorValue(OdUInt32 index, OdUInt32& color) const;
  OdUInt32 count() const;
  // Puts `color` at an existing index; false (nothing changed) past the end
  // or when another index holds that value already.
  bool replaceAt(OdUInt32 index, OdUInt32 color);
  void clear();

private:
  mutable std::mutex m_mutex;
  std::vector<OdUInt32> m_colors;
  std::map<OdUInt32, OdUInt32> m_index;
};
