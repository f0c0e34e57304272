// Symbology of pattern lines and symbols: the resolution of DGN colour, line
// style and weight values through level and colour table records (which the
// drawing context reaches by the symbology hooks), and the print-style
// overrides that take their place while an element is printed.
#include "symbology/DgElementPatternDraw.h"
#include "symbology/DgSymbology.h"

#include "elements/DgElementHooks.h"
#include "symbology/DgContextResolution.h"
#include "symbology/DgLineStyleScaleReactors.h"

#include "geometry/DgColorTableElement.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
// By-level and by-cell are reserved values rather than real settings: the top two unsigned values
// for colours, the top two positive integers for line styles, and -1 and -2 for weights. They must
// be resolved or refused before a value is used as an index, entry id or weight.
constexpr OdUInt32 kColorByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;
constexpr OdInt32 kStyleByLevel = 0x7FFFFFFF;
constexpr OdInt32 kStyleByCell = 0x7FFFFFFE;
constexpr OdInt32 kWeightByLevel = -1;
constexpr OdInt32 kWeightByCell = -2;

// Gives null both for a null level and for an element that is not a level table record, so callers
// test only the result.
const OdDgLevelTableRecord* levelRecord(const OdDgElement* level)
{
  return dynamic_cast<const OdDgLevelTableRecord*>(level);
}

// The print-style entry in force for a drawing through `context`.
const OdDgPlotStyleData* activeEntry(const OdGiContextForDgDatabase* context)
{
  // The cast also accepts a null context, so a null result covers three cases: no context, a
  // context without print-style support, and no active entry. Conversely, a non-null entry proves
  // that the context is non-null, which the callers rely on.
  const OdGiContextForDgDatabaseToPlotStyleSupport* plot =
      dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(context);
  return plot ? plot->activePlotStyleData() : nullptr;
}

// The ordinary resolutions, also used when the drawing has no DGN context.
bool plainColor(OdUInt32 color, OdCmEntityColor& out, const OdDgElement* level, bool parentCell,
                const OdDgDatabase* database)
{
  // A by-level colour is followed one step only. With level index 3, 0xFFFFFFFF becomes 3 and is
  // looked up in the colour table; a level that itself says by-level or by-cell yields false and
  // leaves `out` untouched.
  if (color == kColorByLevel)
  {
    const OdDgLevelTableRecord* l = levelRecord(level);
    if (!l)
      return false;
    color = l->getElementColorIndex();
    if (color == kColorByLevel || color == kColorByCell)
      return false;
  }
  else if (color == kColorByCell)
  {
    // By-cell has no index to look up, so it is passed on as a by-block colour, and only when the
    // caller says there is a parent cell to supply it.
    if (!parentCell)
      return false;
    out = OdCmEntityColor(OdCmEntityColor::kByBlock);
    return true;
  }
  out = OdDgColorTable::lookupTrueColor(database, color);
  return true;
}

// A by-level value replaced by the level record's (when the switch lets
// it); false when there is none to take.
template <class Get>
bool takeLevelValue(OdInt32& value, OdInt32 byLevel, const OdDgElement* level, bool levelSwitch, Get get)
{
  // A value that is not by-level passes through unchanged and counts as success, with or without a
  // level. The level's value is handed over unchecked, so callers must still test it: weight -1 on
  // a level with weight 5 becomes 5, but a level holding -2 gives -2.
  if (value != byLevel)
    return true;
  const OdDgLevelTableRecord* l = levelRecord(level);
  if (!levelSwitch || !l)
    return false;
  value = static_cast<OdInt32>(get(*l));
  return true;
}

bool plainLineStyle(OdInt32 style, OdInt32& entryId, const OdDgElement* level, bool levelSwitch)
{
  // The level is applied before the by-cell test, so a by-cell style that came from the level
  // record is refused as well. `entryId` is written only on success.
  if (!takeLevelValue(style, kStyleByLevel, level, levelSwitch,
                      [](const OdDgLevelTableRecord& l) { return l.getElementLineStyleEntryId(); }) ||
      style == kStyleByCell)
    return false;
  entryId = style;
  return true;
}

bool plainLineWeight(OdInt32 weight, OdInt32& out, const OdDgElement* level, bool levelSwitch)
{
  // Accepts 0 to 31 after the level step. A level that holds by-level (-1) again is caught by the
  // negative test, so no second lookup takes place.
  if (!takeLevelValue(weight, kWeightByLevel, level, levelSwitch,
                      [](const OdDgLevelTableRecord& l) { return l.getElementLineWeight(); }) ||
      weight == kWeightByCell || weight < 0 || weight > 31)
    return false;
  out = weight;
  return true;
}
} // namespace

bool OdGiContextForDgDatabaseToPlotStyleSupport::cachedPlotStyleColor(const OdDgElement& element,
                                                                      const OdGiContext* context,
                                                                      OdCmEntityColor& out)
{
  if (!element.isSymbologyCacheInvalid() ||
      !dynamic_cast<const OdGiContextForDgDatabaseToPlotStyleSupport*>(context))
    return false;
  const OdDgSymbologyCacheEntry* entry = element.getSymbologyCache();
  return entry && entry->plotStyle.hasColorOverride() && entry->plotStyle.resolveColor(element.database(), out);
}

// Precedence is the print-style colour, then the context's own resolution, then the plain lookup
// through level and colour table when there is no context. By-cell is allowed in the plain lookup,
// which gets true for its parent cell argument.
bool resolvePatternColor(const OdDgElement& element, const OdGiContextForDgDatabase* context,
                         const OdGiAuxDataForDgDatabase* auxData, OdUInt32 color, OdCmEntityColor& out,
                         const OdDgElementPtr& level)
{
  const OdDgPlotStyleData* entry = activeEntry(context);
  if (entry && entry->hasColorOverride())
  {
    // `context` needs no null test here, because `entry` was obtained from it.
    if (!entry->resolveColor(element.database(), out))
      context->resolveColor(color, out, level.get(), auxData, true, element.database());
    return true;
  }
  if (!context)
    return plainColor(color, out, level.get(), true, element.database());
  return context->resolveColor(color, out, level.get(), auxData, true, element.database());
}

bool resolvePatternLineStyle(const OdDgElement& element, const OdGiContextForDgDatabase* context,
                             const OdGiAuxDataForDgDatabase* auxData, OdInt32 style, OdInt32& out,
                             const OdDgElementPtr& level)
{
  const OdDgPlotStyleData* entry = activeEntry(context);
  // A print-style line style that cannot be resolved does not end the search: the element's
  // ordinary style is resolved next, as if there were no override.
  if (entry && entry->hasOverride9() && entry->resolveLineStyle(element.database(), out))
    return true;
  if (!context)
    return plainLineStyle(style, out, level.get(), true);
  return context->resolveLineStyle(style, out, level.get(), auxData, true);
}

bool resolvePatternLineWeight(const OdDgElement& element, const OdGiContextForDgDatabase* context,
                              const OdGiAuxDataForDgDatabase* auxData, OdInt32 weight, OdInt32& out,
                              const OdDgElementPtr& level)
{
  (void)element;
  const OdDgPlotStyleData* entry = activeEntry(context);
  if (entry && entry->hasOverride8())
  {
    OdUInt32 kind = 0;
    OdInt32 w = 0;
    entry->getOverride8Value(kind, w);
    // Only kind 0 carries a weight that can be used directly. With any other kind, `w` is ignored
    // and the ordinary resolution below decides.
    if (kind == 0)
    {
      out = w;
      return true;
    }
  }
  if (!context)
    return plainLineWeight(weight, out, level.get(), true);
  return context->resolveLineWeight(weight, out, level.get(), auxData, true, true);
}

// Returns true exactly when a colour was pushed on the context, so the caller can tell whether
// this call changed its state. A colour already pushed stays in force and is not pushed a second
// time.
bool pushPlotStyleColor(const OdDgElement& element, OdGiContextForDgDatabase* context)
{
  OdGiContextForDgDatabaseToPlotStyleSupport* plot = dynamic_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(context);
  const OdDgPlotStyleData* entry = plot ? plot->activePlotStyleData() : nullptr;
  // `plot` may be null, but then `entry` is null too; testing `entry` first keeps the later uses
  // of `plot` valid.
  if (!entry || plot->isColorPushed() || !entry->hasColorOverride())
    return false;
  OdCmEntityColor c;
  // The resolved colour `c` itself is discarded. The call only tests whether the entry's colour
  // can be resolved, and what is pushed is the entry's kind and value.
  if (entry->resolveColor(element.database(), c))
    plot->pushColor(entry->getColorKind(), entry->getColorValue());
  else
    // Kind 2: a colour that is neither an index nor RGB; its value part
    // says nothing.
    plot->pushColor(OdDgPlotStyleData::kColorOther, 0);
  return true;
}

// Nothing is pushed for line styles, so the result is constantly false; a print style's line style
// takes effect in `resolvePatternLineStyle` instead.
bool pushPlotStyleLineStyle(const OdDgElement&, OdGiContextForDgDatabase*)
{
  return false;
}

// Pushes the kind together with the weight, whatever the kind is, whereas
// `resolvePatternLineWeight` takes a value for kind 0 only. True means that a weight was pushed by
// this call.
bool pushPlotStyleLineWeight(const OdDgElement&, OdGiContextForDgDatabase* context)
{
  OdGiContextForDgDatabaseToPlotStyleSupport* plot = dynamic_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(context);
  const OdDgPlotStyleData* entry = plot ? plot->activePlotStyleData() : nullptr;
  if (!entry || plot->isWeightPushed() || !entry->hasOverride8())
    return false;
  OdUInt32 kind = 0;
  OdInt32 weight = 0;
  entry->getOverride8Value(kind, weight);
  plot->pushWeight(kind, weight);
  return true;
}

void odDgRegisterSymbology()
{
  odDgRegisterContextResolution();
  odDgRegisterLineStyleScaleReactors();
}
