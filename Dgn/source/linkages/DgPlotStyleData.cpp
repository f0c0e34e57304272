/*
 * Holds the overrides of one plot style, merges those of one style over another, and resolves them
 * into colours, weights and line style entries. A switch per override tells whether its value
 * counts, and most resolve methods return false and leave their outputs alone when it is off. Line
 * styles are kept as text, either a name or an entry number, and m_lineStyleByEntry tells which
 * way the text is to be read.
 */
#include "elements/DgPlotStyleData.h"

#include <cmath>
#include <cstdlib>

#include "database/DgDatabase.h"
#include "elements/DgCmColor.h"
#include "geometry/DgColorTableElement.h"
#include "linestyles/DgTableRecordClasses.h"

// Accepts exactly one character from 0 to 7: "5" gives 5, while "8", "12" and an empty name return
// false and leave `number` untouched.
bool OdDgPlotStyleLineStyle::parseLineStyleNumber(const OdString& name, OdInt32& number)
{
  if (name.getLength() != 1)
    return false;
  const wchar_t c = name.c_str()[0];
  if (c == L'0')
  {
    number = 0;
    return true;
  }
  const OdInt32 value = (c >= L'0' && c <= L'9') ? static_cast<OdInt32>(c - L'0') : 0;
  if (value < 1 || value > 7)
    return false;
  number = value;
  return true;
}

bool odDgStandardLineStyleNumber(const OdDgPlotStyleLineStyle& value, OdInt32& number)
{
  return OdDgPlotStyleLineStyle::parseLineStyleNumber(value.name, number);
}

bool OdDgPlotStyleData::isEmpty() const
{
  // The loop stops before kNamePair, so a style that carries only a name pair still counts as
  // empty.
  for (int i = kNoPlot; i < kNamePair; ++i)
    if (m_switches[i])
      return false;
  return true;
}

// Lays the overrides of `source` over `target`; what the source does not override stays.
// `priorityChanged` is only ever raised, so the caller has to start it at false.
void OdDgPlotStyleData::merge(OdDgPlotStyleData& target, const OdDgPlotStyleData& source, bool& priorityChanged)
{
  // A source that is not to be printed ends the merge: its other overrides are not taken over, and
  // those of the target remain.
  if (source.isNoPlot())
  {
    target.setNoPlot(true);
    return;
  }
  if (source.hasPriorityOverride())
  {
    target.setPriority(source.getPriority());
    priorityChanged = true;
  }
  if (source.hasFillOverride())
    target.setFill(source.getFill());
  if (source.hasColorOverride())
    target.setColor(source.getColor());
  if (source.hasFillColorOverride())
    target.setFillColor(source.getFillColor());
  if (source.hasScreeningOverride())
    target.setScreening(source.getScreening());
  if (source.hasTransparencyOverride())
    target.setTransparency(source.getTransparency());
  // This has to come after the fill and fill colour steps, because it undoes what they may just
  // have set.
  if (source.hasFillStyleOverride())
  {
    target.setFillStyle(source.getFillStyle());
    // A fill style prints the area in its own way: no fill colour, no fill.
    target.setHasFillColorOverride(false);
    target.setFill(0);
  }
  if (source.hasOverride8())
    target.setOverride8Value(source.getOverride8Value());
  if (source.hasOverride9())
  {
    // Copied field by field so that the by-entry mark travels with its text; a number would
    // otherwise be read as a name.
    target.m_lineStyle = source.m_lineStyle;
    target.m_lineStyleByEntry = source.m_lineStyleByEntry;
    target.m_switches[kLineStyle] = 1;
  }
  if (source.hasEndStyleOverride())
    target.setEndStyle(source.getEndStyle());
  if (source.hasJoinStyleOverride())
    target.setJoinStyle(source.getJoinStyle());
  if (source.hasNamePairOverride())
    target.setNamePair(source.m_name1, source.m_name2);
  if (source.hasTextOverride())
    target.setTextOverride(source.getTextOverride());
}

// Goes by the kind of colour alone and does not look at the switch, so the caller checks
// hasColorOverride first.
bool OdDgPlotStyleData::resolveColor(const OdDgDatabase* database, OdCmEntityColor& out) const
{
  if (m_color.kind == kColorIndex)
  {
    out = OdDgColorTable::lookupTrueColor(database, static_cast<OdUInt32>(m_color.index));
    return true;
  }
  if (m_color.kind == kColorRgb)
  {
    out = OdCmEntityColor(OdUInt8(m_color.rgb & 0xFF), OdUInt8((m_color.rgb >> 8) & 0xFF),
                          OdUInt8((m_color.rgb >> 16) & 0xFF));
    return true;
  }
  return false;
}

// `notHandled` tells an override that exists but gives no colour here from no override at all. In
// the latter case it is not written, so the caller must set it beforehand.
bool OdDgPlotStyleData::resolveColor(OdCmEntityColor& color, bool& notHandled) const
{
  if (!hasColorOverride())
    return false;
  if (m_color.kind == kColorIndex)
  {
    // The index rule of element colours; an index it refuses is no colour
    // this override can give.
    OdCmEntityColor c;
    try
    {
      odDgEntityColorFromIndex(c, static_cast<OdInt16>(m_color.index));
    }
    catch (const OdError&)
    {
      notHandled = true;
      return false;
    }
    color = c;
    notHandled = false;
    return true;
  }
  if (m_color.kind == kColorRgb)
  {
    color = OdCmEntityColor(OdUInt8(m_color.rgb & 0xFF), OdUInt8((m_color.rgb >> 8) & 0xFF),
                            OdUInt8((m_color.rgb >> 16) & 0xFF));
    notHandled = false;
    return true;
  }
  notHandled = true;
  return false;
}

bool OdDgPlotStyleData::resolveFillColor(OdCmEntityColor& color, const OdDgDatabase* database) const
{
  if (!hasFillColorOverride())
    return false;
  if (m_fillColor.kind == kColorIndex)
  {
    // The fill's callers hand the colour straight to the traits, past the
    // context's colour resolution: the index is given as its colour.
    color = OdDgColorTable::lookupTrueColor(database, static_cast<OdUInt32>(m_fillColor.index));
    return true;
  }
  if (m_fillColor.kind == kColorRgb)
  {
    color = OdCmEntityColor(OdUInt8(m_fillColor.rgb & 0xFF), OdUInt8((m_fillColor.rgb >> 8) & 0xFF),
                            OdUInt8((m_fillColor.rgb >> 16) & 0xFF));
    return true;
  }
  if (m_fillColor.kind != kFillGray)
    return false;
  // For grey, `color` is input as well: the caller's current colour is turned into its grey. An
  // indexed colour is first looked up in the table, and one of another kind returns false
  // unchanged.
  OdCmEntityColor rgb;
  if (color.isByColor())
    rgb = color;
  else if (color.isByDgnIndex() || color.isByACI())
    rgb = OdDgColorTable::lookupTrueColor(database, color.color() & 0xFFFFu);
  else
    return false;
  if (!rgb.isByColor())
    return false;
  // The weights add up to 100, so the level stays within 0 to 255. Red 200, green 100, blue 50
  // give (6000 + 5900 + 550) / 100 = 124.
  const OdUInt32 level = (30u * rgb.red() + 59u * rgb.green() + 11u * rgb.blue()) / 100u;
  const OdUInt8 g = static_cast<OdUInt8>(level > 255u ? 255u : level);
  color = OdCmEntityColor(g, g, g);
  return true;
}

void OdDgPlotStyleData::setTransparencyOverride(double percent)
{
  // Written as a negated test so that a value that is no number also ends up as 0. The rest is
  // rounded to whole percent: 33.6 gives 34 and 150 gives 100.
  if (!(percent > 0.0))
    percent = 0.0;
  else if (percent > 100.0)
    percent = 100.0;
  setTransparency(static_cast<OdUInt8>(std::lround(percent)));
}

bool OdDgPlotStyleData::resolveTransparency(double& percent) const
{
  if (hasTransparencyOverride())
    percent = m_transparency;
  return hasTransparencyOverride();
}

// For a width only `isWidth` is raised and `weight` keeps the caller's value. `isWidth` is never
// lowered, so it has to start as false.
bool OdDgPlotStyleData::resolveWeight(OdInt32& weight, bool& isWidth) const
{
  if (hasOverride8())
  {
    if (m_weight.kind == 0)
      weight = m_weight.weight;
    else
      isWidth = true;
  }
  return hasOverride8();
}

// Stores the number as decimal text, 12 as "12", and marks it so that resolveLineStyle reads it
// back as a number instead of searching for a style of that name.
void OdDgPlotStyleData::setOverride9(OdInt32 entryId)
{
  OdDgPlotStyleLineStyle style;
  style.name.format(L"%d", entryId);
  setOverride9Value(style);
  m_lineStyleByEntry = true;
}

bool OdDgPlotStyleData::resolveLineStyle(OdInt32& entryId, double& scale, OdDgDatabase* database) const
{
  if (!hasOverride9() || m_lineStyle.name.isEmpty() || !database)
    return false;
  OdSmartPtr<OdDgLineStyleTable> table = database->getLineStyleTable();
  if (table.isNull())
    return false;
  OdInt32 number = 0;
  // A single digit from 0 to 7 names a standard style, which is drawn unscaled; the stored scale
  // is ignored.
  if (OdDgPlotStyleLineStyle::parseLineStyleNumber(m_lineStyle.name, number))
  {
    entryId = number;
    scale = 1.0;
    return true;
  }
  OdDgLineStyleTableRecordPtr record;
  const OdDgElementId id = table->getAt(m_lineStyle.name);
  if (!id.isNull())
  {
    OdRxObjectPtr object = id.openObject();
    record = OdDgLineStyleTableRecord::cast(object.get());
    if (record.isNull() && !object.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  // The resource styles are tried only when the table has no record under the name.
  if (record.isNull())
    record = table->getRscLineStyle(m_lineStyle.name);
  if (record.isNull())
    return false;
  entryId = static_cast<OdInt32>(record->getEntryId());
  scale = m_lineStyle.scale;
  return true;
}

bool OdDgPlotStyleData::resolveLineStyle(OdDgDatabase* database, OdInt32& entryId) const
{
  if (!hasOverride9())
    return false;
  if (!m_lineStyleByEntry)
  {
    double scale = 1.0;
    return resolveLineStyle(entryId, scale, database);
  }
  const OdInt32 wanted = static_cast<OdInt32>(std::wcstol(m_lineStyle.name.c_str(), nullptr, 10));
  if (wanted < 0)
    return false;
  // Standard styles need no table, so they resolve even without a database; higher numbers need
  // both.
  if (wanted <= 7)
  {
    entryId = wanted;
    return true;
  }
  if (!database)
    return false;
  OdSmartPtr<OdDgLineStyleTable> table = database->getLineStyleTable();
  if (table.isNull())
    return false;
  // The table answers an unknown number with the solid style; only a
  // record of that very number counts.
  const OdDgElementId id = table->getAt(static_cast<OdUInt32>(wanted));
  OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::cast(id.isNull() ? nullptr : id.openObject().get());
  if (record.isNull() || record->getEntryId() != static_cast<OdUInt32>(wanted))
    return false;
  entryId = wanted;
  return true;
}
