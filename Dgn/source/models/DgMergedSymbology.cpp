/*
 * Rewrites the symbology of elements copied into a host database, so that what they took from the
 * attachment's palette and levels becomes values stored in the elements themselves.
 * odDgAdaptMergedElement opens one element and runs odDgAdaptMergedSymbology on it, which handles
 * what graphic elements share and reports the level entry it found. That entry, bundled with the
 * colour map in ValueRules, then steers one adapter chosen by the element's class. The class
 * adapters mostly read a value into a local, pass it to the colour, style or weight rule and write
 * it back if the rule changed it. Palette adjustment, line style scaling and level copying are
 * separate entry points. Nothing is remembered between calls, so a second run over the same
 * element would multiply its transparency and shift its priority again.
 */
#include "models/DgMergedSymbology.h"
#include "terrain/DgTerrainElements.h"

#include <algorithm>
#include <cmath>

#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgHatchPatternKinds.h"
#include "geometry/DgCurveElement.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgMultilineElements.h"
#include "references/DgReferenceRecord.h"
#include "cells/DgSharedCellElements.h"
#include "texttables/DgTableElementGrid.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "OdError.h"
#include "dimensions/DgDimTextAttributes.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "texttables/DgTableElement.h"
#include "text/DgTextExtendedProperties.h"
#include "text/DgTextStyleOverrideFlags.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// Marks both colours and weights as by level. Its bits are those of a signed -1, the form in which
// getLineWeight reports the same state.
constexpr OdUInt32 kByLevel = 0xFFFFFFFFu;
// Line styles have a marker of their own. It is positive as a signed number, so the casts between
// signed and unsigned styles keep its value.
constexpr OdInt32 kStyleByLevel = 0x7FFFFFFF;

bool differsFrom100(double percent)
{
  // A NaN percentage makes this comparison false, so it counts as 100 and leaves the palette value
  // alone.
  return std::fabs(percent - 100.0) > 1e-10;
}

// Hexcone model: hue in degrees, saturation and value from 0 to 1.
void toHsv(double r, double g, double b, double& h, double& s, double& v)
{
  const double mx = std::max(r, std::max(g, b));
  const double mn = std::min(r, std::min(g, b));
  v = mx;
  const double d = mx - mn;
  // Greys and black have no hue, and dividing by d or mx would fail for them. With 8-bit channels
  // the smallest real difference is 1/255, about 0.004, so the tolerance catches exact greys and
  // nothing else. The value v is already set at this point.
  if (d <= 1e-5 || mx <= 1e-10)
  {
    h = s = 0.0;
    return;
  }
  s = d / mx;
  // Comparing doubles with == is sound here because mx is a copy of one of the three. For (1, 0.5,
  // 0) d is 1 and h is 0.5, which becomes 30 degrees.
  if (r == mx)
    h = (g - b) / d;
  else if (g == mx)
    h = 2.0 + (b - r) / d;
  else
    h = 4.0 + (r - g) / d;
  h *= 60.0;
  // Reached from the red branch when blue exceeds green: (1, 0, 0.5) gives -0.5, then -30, and
  // ends as 330.
  if (h < 0.0)
    h += 360.0;
}

void fromHsv(double h, double s, double v, double& r, double& g, double& b)
{
  // Without saturation the three channels are equal, whatever the hue.
  if (s <= 0.0)
  {
    r = g = b = v;
    return;
  }
  // A hue that is no number (NaN, infinite) of a file's adjustment reads
  // as red, the start of the circle.
  double hh = std::isfinite(h) ? std::fmod(h, 360.0) : 0.0;
  // fmod keeps the sign of its first argument, so a hue of -30 is still -30 here and becomes 330.
  if (hh < 0.0)
    hh += 360.0;
  hh /= 60.0;
  // The sector of the circle, 0 to 5. The remainder matters when a tiny negative hue plus 360
  // rounds to exactly 360: hh is then 6, which has to read as sector 0.
  const int i = static_cast<int>(hh) % 6;
  const double f = hh - std::floor(hh);
  // p is the lowest channel, q falls and t rises across the sector. Hue 30 with s and v at 1 gives
  // sector 0, f = 0.5 and t = 0.5, hence (1, 0.5, 0), the colour traced in toHsv.
  const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
  switch (i)
  {
  case 0: r = v; g = t; b = p; break;
  case 1: r = q; g = v; b = p; break;
  case 2: r = p; g = v; b = t; break;
  case 3: r = p; g = q; b = v; break;
  case 4: r = t; g = p; b = v; break;
  default: r = v; g = p; b = q; break;
  }
}

OdUInt32 channel(double c)
{
  // Values outside 0..1 (a brightness above 100) are held at the ends.
  // The small allowance keeps a channel that went through the colour
  // model unchanged from losing one step to rounding error.
  const double x = std::min(1.0, std::max(0.0, c)) * 255.0;
  // Fractions are cut, not rounded: 0.5 gives 127.5 and so 127.
  return std::min<OdUInt32>(255u, static_cast<OdUInt32>(std::trunc(x + 1e-9)));
}
} // namespace

void odDgAdjustPalette(OdDgPalette& palette, double brightness, double saturation, int mode, bool hueOn, double hue)
{
  for (OdUInt32& entry : palette)
  {
    double h, s, v;
    toHsv((entry & 0xFF) / 255.0, ((entry >> 8) & 0xFF) / 255.0, ((entry >> 16) & 0xFF) / 255.0, h, s, v);
    // A fixed hue shows on greys only if they also gain saturation. Their s is 0, so scaling keeps
    // them grey, while mode 1 with a saturation of 40 tints them.
    if (hueOn)
      h = hue;
    if (mode == 1)
    {
      // Because 100 means no change, mode 1 keeps the entry's own saturation at 100 instead of
      // setting it to full; brightness behaves the same.
      if (differsFrom100(saturation))
        s = saturation / 100.0;
      if (differsFrom100(brightness))
        v = brightness / 100.0;
    }
    else
    {
      // With a fixed hue a saturation of 20 acts as 50, so s = 0.8 becomes 0.4; without one it
      // becomes 0.16.
      if (differsFrom100(saturation))
        s *= (hueOn && saturation < 50.0 ? 50.0 : saturation) / 100.0;
      if (differsFrom100(brightness))
        v *= brightness / 100.0;
    }
    // A saturation above 1 would make p negative in fromHsv. The value v needs no limit here
    // because channel holds the results: v = 1.5 with s = 0.5 gives a highest channel of 1.5, held
    // at 1, and a lowest of 0.75.
    s = std::min(1.0, std::max(0.0, s));
    double r, g, b;
    fromHsv(h, s, v, r, g, b);
    // The entry is rebuilt from three channels, so its bits 24 to 31 become 0.
    entry = channel(r) | (channel(g) << 8) | (channel(b) << 16);
  }
}

OdUInt32 odDgRemapMergedColor(OdUInt32 color, const OdDgMergeColorMap& colorMap, OdDgDatabase* destination)
{
  const auto it = colorMap.find(color);
  if (it == colorMap.end())
    return color;
  // The map stores red in bits 16-23, while the palette wants it lowest, so red and blue change
  // places below: 0x00FF8000 becomes 0x000080FF. A value with method byte 199, such as 0xC7000005,
  // is already an index and gives 5.
  const OdUInt32 v = it->second;
  if ((v >> 24) == 199)
    return v & 0xFFFFu;
  // Palette entries keep red lowest.
  const OdUInt32 rgb = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
  // The one path that uses the destination. It may extend that database's colour table, so
  // remapping is not a pure lookup.
  return OdDgColorTable::getColorIndexByRGB(destination, rgb);
}

// The factor is multiplied into the stored scale, so it must be applied once per element: two
// calls with 2 scale by 4.
void odDgScaleLineStyleScale(OdDgElement* element, double factor)
{
  if (!element)
    return;
  // Curves and multilines keep theirs in their line-style modification
  // linkage; shared cell references in the element's own scale.
  if (OdDgCurveElement2d* c = dynamic_cast<OdDgCurveElement2d*>(element))
    c->setLineStyleScale(c->getLineStyleScale() * factor);
  else if (OdDgCurveElement3d* c3 = dynamic_cast<OdDgCurveElement3d*>(element))
    c3->setLineStyleScale(c3->getLineStyleScale() * factor);
  else if (OdDgMultiline* m = dynamic_cast<OdDgMultiline*>(element))
    m->setLineStyleScale(m->getLineStyleScale() * factor);
  else if (OdDgSharedCellReference::cast(element).get())
    element->setLineStyleScale(element->getLineStyleScale() * factor);
}

namespace
{
// The three rules by which values the level decides (colour, line style,
// weight) follow the copied level: a by-level value takes the entry's, a
// palette colour goes through the map. True when the value changed.
bool applyColorRule(OdUInt32& color, const OdDgLevelOverride& entry, bool found, const OdDgMergeColorMap& colorMap,
                    bool mapColors, OdDgDatabase* db)
{
  // Colours above 255 other than the by-level marker stay as they are, even with mapColors. So
  // does a by-level colour for which no entry was found.
  OdUInt32 now = color;
  if (color == kByLevel)
  {
    // The entry's colour is taken as it stands and does not go through the map.
    if (found)
      now = entry.colour;
  }
  else if (color <= 255 && mapColors)
    now = odDgRemapMergedColor(color, colorMap, db);
  // Compares values instead of noting which branch ran: an entry that is itself by level, or a
  // colour mapped to itself, reports no change and spares the caller a write.
  const bool changed = now != color;
  color = now;
  return changed;
}

bool applyStyleRule(OdUInt32& style, const OdDgLevelOverride& entry, bool found)
{
  // The last test covers an entry whose own style is the by-level marker: copying it would report
  // a change where there is none.
  if (!found || style != static_cast<OdUInt32>(kStyleByLevel) || entry.lineStyle == style)
    return false;
  style = entry.lineStyle;
  return true;
}

bool applyWeightRule(OdUInt32& weight, const OdDgLevelOverride& entry, bool found)
{
  if (!found || weight != kByLevel || entry.weight == weight)
    return false;
  weight = entry.weight;
  return true;
}

// Linear, cross and symbol patterns that draw with their own by-level
// symbology take the entry's; the fill colour of a colour fill the same,
// or mapped.
bool adaptHatchAndFillSymbology(OdDgGraphicsElement& element, const OdDgMergeColorMap& colorMap,
                                const OdDgLevelOverride& entry, bool found, bool mapColors)
{
  if (!found && !mapColors)
    return false;
  bool changed = false;
  // Patterns take values from an entry only, so without one the loop is skipped and just the fill
  // below is handled.
  for (std::size_t i = 0; found && i < element.getHatchPatternCount(); ++i)
  {
    const OdDgHatchPatternEntry* pattern = element.getHatchPatternAt(i);
    if (!pattern || (pattern->type != OdDgHatchPatternEntry::kLinear && pattern->type != OdDgHatchPatternEntry::kCross &&
                     pattern->type != OdDgHatchPatternEntry::kSymbol))
      continue;
    const OdDgHatchPatternValues* values = odDgPatternValues(OdDgHatchPattern::cast(pattern->pattern.get()).get());
    if (!values)
      continue;
    // The entry may share its pattern object with the element's source:
    // the changes go to a copy.
    OdSmartPtr<OdDgHatchPattern> copy = values->clone();
    OdDgHatchPatternValues* edited = odDgPatternValues(copy.get());
    if (!edited)
      continue;
    bool patternChanged = false;
    if (edited->hasColor() && static_cast<OdUInt32>(edited->getColor()) == kByLevel)
    {
      edited->setColor(static_cast<OdInt32>(entry.colour));
      patternChanged = true;
    }
    if (edited->hasLineStyle() && edited->getLineStyle() == kStyleByLevel)
    {
      edited->setLineStyle(static_cast<OdInt32>(entry.lineStyle));
      patternChanged = true;
    }
    if (edited->hasLineWeight() && static_cast<OdUInt32>(edited->getLineWeight()) == kByLevel)
    {
      edited->setLineWeight(static_cast<OdInt32>(entry.weight));
      patternChanged = true;
    }
    if (!patternChanged)
      continue;
    // The other fields of the pattern entry are kept and only its pattern object is exchanged.
    // Storing it at the same index leaves the count and order as the loop expects.
    OdDgHatchPatternEntry stored = *pattern;
    stored.pattern = copy.get();
    element.setHatchPatternAt(i, stored);
    changed = true;
  }
  if (element.getFillType() == 1)
  {
    const OdUInt32 fill = element.getFillColor();
    OdUInt32 now = fill;
    // There is no limit of 255 as in applyColorRule: a higher fill colour is looked up too and
    // comes back unchanged when the map lacks it.
    if (fill == kByLevel && found)
      now = entry.colour;
    else if (fill != kByLevel && mapColors)
      now = odDgRemapMergedColor(fill, colorMap, element.database());
    if (now != fill)
    {
      element.setFillColor(now);
      changed = true;
    }
  }
  return changed;
}

// One line or cap of a multiline: a symbology that names a level of its
// own follows that level's entry where the host kept one.
bool adaptMultilineSymbology(OdDgMultilineSymbology& symbology, OdDgDatabase* db, const OdDgMergeColorMap& colorMap,
                             const OdDgLevelOverrideTable& overrides, OdDgLevelOverride entry, bool found,
                             bool mapColors)
{
  // A level entry id of 0 names no level. If the named level has no override, the multiline's own
  // entry stays in force. The entry parameter is a copy, so replacing it here does not affect the
  // next line or cap.
  if (symbology.levelEntryId != 0 && db)
    if (OdSmartPtr<OdDgLevelTable> levels = db->getLevelTable())
    {
      const auto own = overrides.find(levels->getAt(symbology.levelEntryId));
      if (own != overrides.end())
      {
        entry = own->second;
        found = true;
      }
    }
  // These flag bits tell which values the line or cap carries itself. A value whose bit is off is
  // left untouched.
  constexpr OdUInt32 kOwnStyle = 1u << 16, kOwnWeight = 1u << 17, kOwnColor = 1u << 18;
  bool changed = false;
  if (symbology.flags & kOwnColor)
    changed |= applyColorRule(symbology.colorIndex, entry, found, colorMap, mapColors, db);
  if (symbology.flags & kOwnStyle)
    changed |= applyStyleRule(symbology.lineStyle, entry, found);
  if (symbology.flags & kOwnWeight)
    changed |= applyWeightRule(symbology.weight, entry, found);
  return changed;
}

void adaptMergedMultiline(OdDgMultiline& multiline, const OdDgMergeColorMap& colorMap,
                          const OdDgLevelOverrideTable& overrides, bool mapColors, const OdDgLevelOverride& entry,
                          bool found)
{
  if (!mapColors && !found)
    return;
  OdDgDatabase* db = multiline.database();
  std::vector<OdDgMultilineProfile> profiles(multiline.getProfilesCount());
  bool profilesChanged = false;
  for (OdUInt32 i = 0; i < profiles.size(); ++i)
  {
    multiline.getProfile(i, profiles[i]);
    // The compound assignment on bool does not short-circuit, so the remaining profiles are still
    // adapted after the first change.
    profilesChanged |=
        adaptMultilineSymbology(profiles[i].symbology(), db, colorMap, overrides, entry, found, mapColors);
  }
  if (profilesChanged)
  {
    // The profiles are written back as a full set, in the order they were read, so each keeps its
    // index.
    multiline.removeAllProfiles();
    for (const OdDgMultilineProfile& profile : profiles)
      multiline.addProfile(profile);
  }
  OdDgMultilineSymbology cap = multiline.getOriginCapSymbology();
  if (adaptMultilineSymbology(cap, db, colorMap, overrides, entry, found, mapColors))
    multiline.setOriginCapSymbology(cap);
  cap = multiline.getMiddleCapSymbology();
  if (adaptMultilineSymbology(cap, db, colorMap, overrides, entry, found, mapColors))
    multiline.setMiddleCapSymbology(cap);
  cap = multiline.getEndCapSymbology();
  if (adaptMultilineSymbology(cap, db, colorMap, overrides, entry, found, mapColors))
    multiline.setEndCapSymbology(cap);
}
} // namespace

bool odDgAdaptMergedSymbology(OdDgGraphicsElement& element, const OdDgMergeColorMap& colorMap,
                              const OdDgLevelOverrideTable& overrides, OdUInt32 transparency, bool mapColors,
                              OdDgLevelOverride& entry, bool& found)
{
  bool changed = false;
  // Reset first, because the caller may pass in a value from an earlier element. When no entry is
  // found, the caller's entry is left as it was and must not be read.
  found = false;
  const OdUInt32 givenAlpha = transparency & 0xFF;
  // The low byte counts as an alpha only when the high byte is 2. A given alpha of 255 would
  // multiply by 1, so the element is not touched.
  if ((transparency >> 24) == 2 && std::fabs(givenAlpha / 255.0 - 1.0) > 1e-10)
  {
    const OdUInt32 own = element.getTransparency();
    // An element without an alpha of its own counts as opaque. With 128 on both sides the product
    // is 255 * 0.502 * 0.502, about 64.25, stored as 64.
    const double ownAlpha = (own >> 24) == 2 ? (own & 0xFF) / 255.0 : 1.0;
    const OdUInt32 alpha = static_cast<OdUInt32>(std::trunc(255.0 * ownAlpha * (givenAlpha / 255.0)));
    element.setTransparency(0x02000000u | alpha, true);
    changed = true;
  }
  // Must come before the override step: a colour taken from the entry would otherwise be sent
  // through the map as well. By-level colours are held back for that step.
  if (mapColors && element.getColorIndex() != kByLevel)
  {
    element.setColorIndex(odDgRemapMergedColor(element.getColorIndex(), colorMap, element.database()), false);
    changed = true;
  }
  const auto it = overrides.find(element.getLevelId());
  if (it != overrides.end())
  {
    entry = it->second;
    found = true;
    // Equal flags mean a contradiction, since one says invisible and the other displayed. It works
    // in both directions: a level that is on also clears the element's invisible flag.
    if (element.getInvisibleFlag() == entry.displayed)
    {
      element.setInvisibleFlag(!entry.displayed, false);
      changed = true;
    }
    if (element.getColorIndex() == kByLevel)
    {
      element.setColorIndex(entry.colour, false);
      changed = true;
    }
    if (element.getLineStyleEntryId() == kStyleByLevel)
    {
      element.setLineStyleEntryId(static_cast<OdInt32>(entry.lineStyle), false);
      changed = true;
    }
    if (element.getLineWeight() == -1)
    {
      element.setLineWeight(static_cast<OdInt32>(entry.weight), false);
      changed = true;
    }
    // The shift is relative to the element's current value, so elements of one level keep their
    // order among themselves.
    if (entry.priorityDelta != 0)
    {
      element.setDisplayHeaderValue(element.getDisplayHeaderValue() + entry.priorityDelta);
      changed = true;
    }
  }
  // Patterns and fills are adapted whatever else changed: an element that
  // took its level's colour must not keep patterns and fills that still
  // follow a level of the host.
  const bool patterns = adaptHatchAndFillSymbology(element, colorMap, entry, found, mapColors);
  // The pattern call stands on its own line because inside this expression the short circuit would
  // skip it once changed is true.
  return changed || patterns;
}

void odDgCopyLevelSymbology(OdDgLevelTableRecord& destination, const OdDgLevelTableRecord& source,
                            const OdDgMergeColorMap& colorMap, bool mapColors)
{
  destination.setElementLineWeight(source.getElementLineWeight());
  destination.setElementLineStyleEntryId(source.getElementLineStyleEntryId());
  destination.setOverrideLineWeight(source.getOverrideLineWeight());
  destination.setOverrideLineStyleEntryId(source.getOverrideLineStyleEntryId());
  destination.setUseOverrideColor(source.getUseOverrideColor());
  destination.setUseOverrideLineWeight(source.getUseOverrideLineWeight());
  destination.setUseOverrideLineStyle(source.getUseOverrideLineStyle());
  destination.setTransparency(source.getTransparency());
  destination.setPriority(source.getPriority());
  destination.setFlagBit14(source.getFlagBit14());
  destination.setIsDisplayed(source.getIsDisplayed());
  destination.setFlagBit11(source.getFlagBit11());
  // The destination's database, since a mapped true colour has to be an index into the host's
  // palette.
  OdDgDatabase* db = destination.database();
  const OdUInt32 element = source.getElementColorIndex();
  const OdUInt32 override = source.getOverrideColorIndex();
  destination.setElementColorIndex(mapColors ? odDgRemapMergedColor(element, colorMap, db) : element);
  // The override colour is mapped even when its switch is off, so the stored index belongs to the
  // host's palette if the switch is turned on later.
  destination.setOverrideColorIndex(mapColors ? odDgRemapMergedColor(override, colorMap, db) : override);
}

namespace
{
// The rules for a class's own values, with what they need at hand.
struct ValueRules
{
  // The map and the entry are held by reference and must outlive this object. The entry means
  // something only when found is true; the three rules check that before reading it.
  const OdDgMergeColorMap& colorMap;
  const OdDgLevelOverride& entry;
  bool found;
  bool mapColors;
  OdDgDatabase* db;

  bool color(OdUInt32& c) const { return applyColorRule(c, entry, found, colorMap, mapColors, db); }
  bool style(OdUInt32& s) const { return applyStyleRule(s, entry, found); }
  bool weight(OdUInt32& w) const { return applyWeightRule(w, entry, found); }
};

// The underline, overline and background of a text or text node. The
// background's border colour, fill colour and border style and weight
// each follow only where the text overrides them (override flags 23, 24
// and 21).
bool adaptTextGroups(OdDgTextExtendedProperties& text, const OdDgTextStyleOverrideFlags& overrides,
                     const ValueRules& rules)
{
  bool changed = false;
  // The setter takes colour, style and weight together, so values the rules leave alone are passed
  // back as read. The member pointer lets underline and overline share this code.
  const auto lineGroup = [&](bool present, OdUInt32 color, OdUInt32 style, OdUInt32 weight,
                             OdResult (OdDgTextExtendedProperties::*set)(OdUInt32, OdUInt32, OdUInt32)) {
    if (!present)
      return;
    bool replaced = rules.color(color);
    replaced |= rules.style(style);
    replaced |= rules.weight(weight);
    // With mapColors the group is written back even if nothing was replaced, but the result still
    // reports real changes only.
    if (replaced || rules.mapColors)
      (text.*set)(color, style, weight);
    changed |= replaced;
  };
  lineGroup(text.getUnderlineStyleFlag(), text.getUnderlineColor(), text.getUnderlineLineStyle(),
            text.getUnderlineWeight(), &OdDgTextExtendedProperties::setUnderlineStyle);
  lineGroup(text.getOverlineStyleFlag(), text.getOverlineColor(), text.getOverlineLineStyle(),
            text.getOverlineWeight(), &OdDgTextExtendedProperties::setOverlineStyle);
  if (text.getBackgroundFlag())
  {
    // setBackground also takes its values together, so those whose override flag is off go back
    // exactly as they were read.
    OdUInt32 border = text.getBackgroundBorderColor(), fill = text.getBackgroundFillColor();
    OdUInt32 style = text.getBackgroundBorderLineStyle(), weight = text.getBackgroundBorderWeight();
    bool replaced = false;
    if (overrides.getOverrideFlag(23))
      replaced |= rules.color(border);
    if (overrides.getOverrideFlag(24))
      replaced |= rules.color(fill);
    if (overrides.getOverrideFlag(21))
    {
      replaced |= rules.style(style);
      replaced |= rules.weight(weight);
    }
    if (replaced || rules.mapColors)
      text.setBackground(style, weight, border, fill, text.getBackgroundBorderPadding());
    changed |= replaced;
  }
  return changed;
}

bool adaptMergedText(OdDgGraphicsElement& element, const ValueRules& rules)
{
  if (!rules.mapColors && !rules.found)
    return false;
  // The element is passed twice because it is both the holder of the text properties and the
  // holder of the override flags.
  if (OdDgTextElement* text = dynamic_cast<OdDgTextElement*>(&element))
    return adaptTextGroups(*text, *text, rules);
  if (OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(&element))
    return adaptTextGroups(*node, *node, rules);
  return false;
}

void adaptMergedRasterFrame(OdDgRasterFrame& frame, const ValueRules& rules)
{
  if (!rules.mapColors && !rules.found)
    return;
  // The frame numbers its colours from 1.
  for (int number = 1; number <= 4; ++number)
  {
    OdUInt32 color = frame.getColorValue(number);
    // 0 is no colour of the palette here but an index still to be resolved.
    if (color != 0 && rules.color(color))
      frame.setColorValue(number, color);
  }
}

// Each shown display option of the terrain (kinds 1 to 14, one graphics
// settings X-attribute each) follows the rules with its own symbology.
void adaptMergedTerrain(OdDgGraphicsElement& terrain, const ValueRules& rules)
{
  if (!rules.mapColors && !rules.found)
    return;
  const OdUInt32 handler = OdDgTerrainGraphicsSettingsXAttribute::kHandlerId;
  for (const OdDgXAttributePtr& object : terrain.getXAttributeObjects(handler))
  {
    OdDgTerrainGraphicsSettingsXAttribute* option =
        dynamic_cast<OdDgTerrainGraphicsSettingsXAttribute*>(object.get());
    if (!option || option->getXAttributeId() < 1 || option->getXAttributeId() > 14)
      continue;
    OdDgTerrainGraphicsSettingsPtr settings = option->getSettings();
    if (!settings || !settings->getIsDisplayed())
      continue;
    OdUInt32 color = settings->getColorIndex(), weight = settings->getLineWeight();
    OdUInt32 style = static_cast<OdUInt32>(settings->getLineStyleEntryId());
    bool changed = rules.color(color);
    changed |= rules.style(style);
    changed |= rules.weight(weight);
    if (!changed)
      continue;
    settings->setColorIndex(color);
    settings->setLineStyleEntryId(static_cast<OdInt32>(style));
    settings->setLineWeight(weight);
    // The edited settings must be written into the attribute's data first, because getData
    // supplies what is then stored on the terrain.
    option->writeData();
    terrain.setXAttributeData(handler, option->getXAttributeId(), option->getData());
  }
}

void adaptMergedDimension(OdDgDimension& dimension, const ValueRules& rules)
{
  if (!rules.mapColors && !rules.found)
    return;
  OdDgDimTextAttributes text;
  dimension.getDimTextAttributes(text);
  bool colorMapped = false;
  if (text.getUseColor())
  {
    OdUInt32 color = text.getColor();
    colorMapped = rules.color(color);
    text.setColor(color);
  }
  // Without an entry the weight rule can change nothing, so the weight is skipped. The colour
  // above is still tried, as it may go through the map.
  if (text.getUseWeight() && rules.found)
  {
    OdUInt32 weight = text.getWeight();
    rules.weight(weight);
    text.setWeight(weight);
  }
  // With an entry the text attributes are written back in any case; with colour mapping alone,
  // only if the colour really changed.
  if ((rules.found || colorMapped) && dimension.holdsFixedPart())
  {
    try
    {
      // An error with another code leaves the function here, before the dimension's own colour,
      // weight and style are adapted.
      dimension.setDimTextAttributes(text);
    }
    catch (const OdError& e)
    {
      // The font check comes last: everything else is stored by then, and
      // the font is the one the dimension already had.
      if (e.code() != eInvalidInput)
        throw;
    }
  }
  OdUInt32 color = dimension.getDimensionColorIndex();
  if (rules.color(color))
    dimension.setDimensionColorIndex(color);
  OdUInt32 weight = dimension.getDimensionLineWeight();
  if (rules.weight(weight))
    dimension.setDimensionLineWeight(weight);
  OdUInt32 style = dimension.getDimensionLineStyleEntryId();
  if (rules.style(style))
    dimension.setDimensionLineStyleEntryId(style);

  OdSmartPtr<OdDgDimOption> option = dimension.getOption(OdDgDimOption::kTerminatorSymbology);
  if (option.isNull())
    return;
  // The option was asked for by its kind, so another class is an error and not a case to skip. The
  // changes made above are already in the dimension when this throws.
  OdDgDimOptionTerminatorSymbology* terminators = dynamic_cast<OdDgDimOptionTerminatorSymbology*>(option.get());
  if (!terminators)
    throw OdError(eNotThatKindOfClass);
  if (terminators->getUseColor())
  {
    OdUInt32 c = terminators->getColor();
    if (rules.color(c))
      terminators->setColor(c);
  }
  if (rules.found && terminators->getUseWeight())
  {
    OdUInt32 w = terminators->getWeight();
    if (rules.weight(w))
      terminators->setWeight(w);
  }
  if (rules.found && terminators->getUseStyle())
  {
    OdUInt32 s = terminators->getStyle();
    if (rules.style(s))
      terminators->setStyle(s);
  }
}

// A cell's text node, then each of its 3D texts; the node's own answer
// tells whether the cell takes the node back.
bool adaptMergedTextNodeCell(OdDgTextNode3d& node, const ValueRules& rules)
{
  const bool changed = adaptMergedText(node, rules);
  for (const OdDgElementPtr& child : node.getChildren())
    if (OdDgText3d* text = dynamic_cast<OdDgText3d*>(child.get()))
      adaptMergedText(*text, rules);
  return changed;
}

// The table's text colour and weight where the table overrides them (their
// by-default switch off), both row fill colours, then every cell's fill and
// text. A fill colour follows the rules whether its rows are filled now or
// not: the value is in the reference's palette either way, and rows filled
// later must show the colour they showed there.
void adaptMergedTable(OdDgTableElement& table, const ValueRules& rules)
{
  if (!rules.mapColors && !rules.found)
    return;
  if (!table.getTextColorByDefault())
  {
    OdUInt32 color = table.getTextColor();
    if (rules.color(color))
      table.setTextColor(color, false);
  }
  // Tables mark a by-level weight with a value one below kByLevel. The shared weight rule would
  // not recognise it, so its tests are repeated here with this marker.
  constexpr OdUInt32 kTableWeightByLevel = 0xFFFFFFFEu;
  if (!table.getTextWeightByDefault() && rules.found && table.getTextWeight() == kTableWeightByLevel &&
      rules.entry.weight != kTableWeightByLevel)
    table.setTextWeight(rules.entry.weight, false);
  OdUInt32 odd = table.getOddRowFillColor();
  if (rules.color(odd))
    table.setOddRowFillColor(odd);
  OdUInt32 even = table.getEvenRowFillColor();
  if (rules.color(even))
    table.setEvenRowFillColor(even);
  for (OdUInt32 r = 0; r < table.getRowCount(); ++r)
    for (OdUInt32 c = 0; c < table.getColumnCount(); ++c)
    {
      OdDgTableCellElementImplPtr cell = table.getCell(r, c);
      if (cell.isNull())
        continue;
      // Unlike the row colours, a cell's fill colour is looked at only when the cell has a fill.
      if (cell->hasFill())
      {
        OdUInt32 fill = cell->getFillColor();
        if (rules.color(fill))
          cell->setFillColor(fill);
      }
      if (!cell->hasText())
        continue;
      OdSmartPtr<OdDgTextNode3d> node = cell->getTextNode();
      if (!node.isNull() && adaptMergedTextNodeCell(*node, rules))
        cell->setTextNode(node);
    }
}

// An attachment on a level of its own shows as the host kept that level,
// unless it does not follow its level (flag bit 22).
void adaptMergedAttachment(OdDgElement& attachment, const OdDgLevelOverrideTable& overrides)
{
  // An entry id of 0 means that the attachment has no level to follow.
  const OdUInt32 level = attachment.getLevelEntryId();
  OdDgDatabase* db = attachment.database();
  if (level == 0 || !db || OdDgReferenceAttachment(attachment).getFlag2Bit(22))
    return;
  // The element core resolves levels for elements with a display block
  // only; an attachment's level is found by its entry id.
  OdSmartPtr<OdDgLevelTable> levels = db->getLevelTable();
  if (levels.isNull())
    return;
  const auto it = overrides.find(levels->getAt(level));
  if (it == overrides.end())
    return;
  attachment.assertWriteEnabled();
  odDgReferenceSetDisplayFlag(attachment, it->second.displayed);
}
} // namespace

void odDgAdaptMergedElement(const OdDgElementId& id, const OdDgMergeColorMap& colorMap,
                            const OdDgLevelOverrideTable& overrides, OdUInt32 transparency, bool mapColors)
{
  if (id.isNull() || id.isErased())
    return;
  OdDgElementPtr element = id.openObject(kDgForWrite);
  if (element.isNull())
    return;
  OdDgGraphicsElement* graphic = dynamic_cast<OdDgGraphicsElement*>(element.get());
  // Non-graphic elements end here: attachments take their level's display, others stay unchanged.
  if (!graphic)
  {
    if (element->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      adaptMergedAttachment(*element, overrides);
    return;
  }
  OdDgLevelOverride entry;
  bool found = false;
  // Has to run before the rules are built, because ValueRules copies found: built earlier, it
  // would carry false and ignore the entry.
  odDgAdaptMergedSymbology(*graphic, colorMap, overrides, transparency, mapColors, entry, found);
  const ValueRules rules{colorMap, entry, found, mapColors, graphic->database()};
  // One branch at most runs per element. The multiline adapter gets the whole override table
  // instead of the rules, because its lines may name levels other than the element's.
  if (dynamic_cast<OdDgTextElement*>(graphic) || dynamic_cast<OdDgTextNodeElement*>(graphic))
    adaptMergedText(*graphic, rules);
  else if (OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(graphic))
    adaptMergedRasterFrame(*frame, rules);
  else if (OdDgTableElement* table = dynamic_cast<OdDgTableElement*>(graphic))
    adaptMergedTable(*table, rules);
  else if (graphic->isKindOf(OdDgTerrain::desc()))
    adaptMergedTerrain(*graphic, rules);
  else if (OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(graphic))
    adaptMergedDimension(*dimension, rules);
  else if (OdDgMultiline* multiline = dynamic_cast<OdDgMultiline*>(graphic))
    adaptMergedMultiline(*multiline, colorMap, overrides, mapColors, entry, found);
}
