/*
 * Turns a 256-value palette into colour number entries kept in the current import context, and
 * answers lookups from them. Saved maps form a stack in that same context, so without a context
 * every function but colorMapEntryFor does nothing. The palette must be loaded before the
 * background is set, since loading rewrites entry 255.
 */
#include "colors/DgnColorIndexMap.h"

#include <vector>

#include "OdCmEntityColor.h"
#include "geometry/DgColorTableElement.h"

namespace TD_DGN_IMPORT
{
DgnColorMapEntry colorMapEntryFor(OdUInt32 rgb)
{
  const OdUInt8 r = OdUInt8(rgb & 0xFF), g = OdUInt8((rgb >> 8) & 0xFF), b = OdUInt8((rgb >> 16) & 0xFF);
  DgnColorMapEntry entry;
  entry.aci = OdCmEntityColor::lookUpACI(r, g, b);
  entry.rgb = rgb;
  // The colour number palette keeps red in the high byte.
  const OdUInt32 standard = OdCmEntityColor::lookUpRGB(entry.aci);
  // Compared by channel because the byte orders differ: pure red is 0x0000FF in rgb but 0xFF0000
  // in standard.
  entry.inexact = ((standard >> 16) & 0xFF) != r || ((standard >> 8) & 0xFF) != g || (standard & 0xFF) != b;
  return entry;
}

void saveColorIndexMap()
{
  if (DgnImportContext* c = currentImportContext())
    c->savedColorMaps.push_back(c->colorIndexMap);
}

void restoreColorIndexMap()
{
  DgnImportContext* c = currentImportContext();
  if (!c || c->savedColorMaps.empty())
    return;
  c->colorIndexMap = c->savedColorMaps.last();
  c->savedColorMaps.removeLast();
}

void setColorIndexMapFromPalette(const OdUInt32* palette)
{
  DgnImportContext* c = currentImportContext();
  if (!c || !palette)
    return;
  for (OdUInt32 i = 0; i < 256; ++i)
  {
    // The mask drops the high byte for the test only, so 0xFF000000 counts as black while the
    // entry keeps the full value.
    const OdUInt32 v = palette[i] & 0xFFFFFF;
    // Index 0 is the foreground: white or black become the colour number
    // that follows the background, not the nearest fixed colour.
    if (i == 0 && (v == 0xFFFFFF || v == 0))
      c->colorIndexMap[i] = DgnColorMapEntry{7, palette[i], false};
    else
      c->colorIndexMap[i] = colorMapEntryFor(palette[i]);
  }
}

void setColorIndexMapFromDatabase(const OdDgDatabase* database)
{
  if (!currentImportContext())
    return;
  const std::vector<OdUInt32> palette = OdDgColorTable::currentPalette(database);
  // The loader reads 256 values unchecked; a shorter palette leaves the map as it was.
  if (palette.size() >= 256)
    setColorIndexMapFromPalette(palette.data());
}

void setBackgroundColor(OdUInt32 rgb)
{
  DgnImportContext* c = currentImportContext();
  if (!c)
    return;
  // find, unlike operator[], adds no entry to an unfilled map.
  auto it = c->colorIndexMap.find(255);
  if (it != c->colorIndexMap.end())
    it->second = colorMapEntryFor(rgb);
}

bool lookupColorIndex(OdUInt32 index, DgnColorMapEntry& entry)
{
  const DgnImportContext* c = currentImportContext();
  if (!c)
    return false;
  auto it = c->colorIndexMap.find(index);
  // On a miss the caller's entry stays untouched.
  if (it == c->colorIndexMap.end())
    return false;
  entry = it->second;
  return true;
}
} // namespace TD_DGN_IMPORT
