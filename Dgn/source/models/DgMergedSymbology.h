// How content copied out of a reference attachment keeps the look it had
// through the attachment: its colours (after the attachment's colour
// adjustment) mapped onto the host palette, by-level symbology resolved
// with the override the host kept for the level, priorities shifted by the
// level priority difference, and the attachment's transparency folded in.
#pragma once

#include <map>

#include "tables/DgColorTable.h"
#include "elements/DgElement.h"

// What the host file kept for one level of an attachment.
struct OdDgLevelOverride
{
  OdInt32 priorityDelta = 0;
  bool displayed = true;
  OdUInt32 lineStyle = 0;
  OdUInt32 colour = 0;
  OdUInt32 weight = 0;
};
typedef OdDgElementIdMap<OdDgLevelOverride> OdDgLevelOverrideTable;
// Referenced colour to entity colour value: method byte 199 with a palette
// index in the low 16 bits, any other method with red, green and blue in
// bits 16-23, 8-15 and 0-7.
typedef std::map<OdUInt32, OdUInt32> OdDgMergeColorMap;

// The attachment's colour adjustment applied to every entry of `palette`
// (red in bits 0-7, green 8-15, blue 16-23): a fixed hue when `hueOn`;
// mode 1 sets saturation and brightness to the percentages, other modes
// scale them (saturation at least 50 with a fixed hue). A percentage within
// 1e-10 of 100 leaves its value alone.
void odDgAdjustPalette(OdDgPalette& palette, double brightness, double saturation, int mode, bool hueOn, double hue);

// The host colour of a referenced colour: through the map when it has the
// colour, else the colour itself. A true colour becomes the host palette's
// index of it (or a new extended colour).
OdUInt32 odDgRemapMergedColor(OdUInt32 color, const OdDgMergeColorMap& colorMap, OdDgDatabase* destination);

// Curves, shared cell references and multilines keep a line style scale of
// their own: it is multiplied by `factor`. Other elements stay as they are
// (a curve's scale is the one of its line-style modification linkage).
void odDgScaleLineStyleScale(OdDgElement* element, double factor);

// The adapter every merged graphic element goes through: transparency
// (a given alpha below 255 multiplies the element's), the colour mapped
// with `mapColors`, then the level's override entry (visibility, by-level
// colour, style and weight, priority shift). `entry` and `found` tell the
// caller which entry applied. Hatch patterns (linear, cross, symbol) that
// draw with a by-level colour, style or weight of their own take the
// entry's; a colour fill by level takes the entry's colour, another is
// mapped with `mapColors`. True when something changed.
bool odDgAdaptMergedSymbology(OdDgGraphicsElement& element, const OdDgMergeColorMap& colorMap,
                              const OdDgLevelOverrideTable& overrides, OdUInt32 transparency, bool mapColors,
                              OdDgLevelOverride& entry, bool& found);

class OdDgLevelTableRecord;
// The symbology of a referenced level copied onto the host's level of the
// same content: weights, styles, the override switches, transparency,
// priority, the frozen and displayed flags and flag bit 11; the element and
// override colours through the colour map when `mapColors`.
void odDgCopyLevelSymbology(OdDgLevelTableRecord& destination, const OdDgLevelTableRecord& source,
                            const OdDgMergeColorMap& colorMap, bool mapColors);

// One merged element: a graphic element goes through the base adapter
// (odDgAdaptMergedSymbology), then, where an entry was found or colours are
// mapped, its class's own symbology follows the same rules (a by-level
// value takes the entry's, a palette colour is mapped): a multiline's lines
// and caps (by the entry of the level a line names where the host kept
// one), the underline, overline and background of texts and text nodes,
// the four colours of a raster frame (0 stays), each shown display option
// of a terrain, a dimension's text, own and terminator symbology, a
// table's overridden text colour and weight (a weight of 0xFFFFFFFE takes
// the entry's), its row fill colours and its cells' fills and texts. An
// attachment on a level the host kept takes that level's display.
// Ids that do not open are left alone. A dimension whose terminator
// option is of another class throws OdError(eNotThatKindOfClass).
void odDgAdaptMergedElement(const OdDgElementId& id, const OdDgMergeColorMap& colorMap,
                            const OdDgLevelOverrideTable& overrides, OdUInt32 transparency, bool mapColors);
