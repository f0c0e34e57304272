// Colours of a database beyond its palette: each true colour gets an index
// by which elements and levels name it. A colour may carry the colour name
// and the book name it was picked under; the file keeps both.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "elements/DgCmColor.h"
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
  // As above for a colour with its names: a new colour keeps them.
  OdUInt32 findOrAdd(const OdDgCmColor& color);
  // The colour at an index; false (output untouched) past the end.
  bool getTrueColorValue(OdUInt32 index, OdUInt32& color) const;
  // The colour at an index with its names; false (output untouched) past
  // the end.
  bool getTrueColor(OdUInt32 index, OdDgCmColor& color) const;
  OdUInt32 count() const;
  // Puts `color` at an existing index; false (nothing changed) past the end
  // or when another index holds that value already. The names go with the
  // colour that was there.
  bool replaceAt(OdUInt32 index, OdUInt32 color);
  // The same with the colour's names.
  bool replaceAt(OdUInt32 index, const OdDgCmColor& color);
  void clear();

  // The list a file gave: replaces the colours, each value indexed by its
  // last position (a file may hold a colour twice), and counts as
  // unchanged.
  void assign(const std::vector<OdDgCmColor>& colors);
  // The colours with their names, in index order.
  std::vector<OdDgCmColor> colors() const;
  // Whether the colours changed since they were assigned (or since the
  // database was made): a save writes the list anew only then, and leaves
  // the file's own list as it was read otherwise.
  bool isChanged() const;

private:
  struct Names
  {
    OdString color;
    OdString book;
  };
  OdUInt32 appendLocked(OdUInt32 color, const Names& names);
  bool replaceLocked(OdUInt32 index, OdUInt32 value, const Names& names);

  mutable std::mutex m_mutex;
  std::vector<OdUInt32> m_colors;
  std::vector<Names> m_names;
  std::map<OdUInt32, OdUInt32> m_index;
  bool m_changed = false;
};
