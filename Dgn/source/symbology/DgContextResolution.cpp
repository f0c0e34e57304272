// The drawing context's resolution of an element's colour, weight and line
// style: the level's override symbology while the level symbology switch is
// on, the line-weight switch, the custom line-style switch, and the
// database's colour table. The switches are read by the one rule of the
// drawing data (the data, else the context's view, else the default).
#include "symbology/DgContextResolution.h"

#include "database/DgDatabase.h"
#include "elements/DgCmColor.h"
#include "elements/DgElementHooks.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

namespace
{
// Colour indices arrive unsigned, so these markers match only after the cast to OdInt32:
// 0xFFFFFFFF becomes -1 and 0xFFFFFFFE becomes -2.
constexpr OdInt32 kColorByLevel = -1;
constexpr OdInt32 kColorByCell = -2;
constexpr OdInt32 kStyleByLevel = 0x7FFFFFFF;
constexpr OdInt32 kStyleByCell = 0x7FFFFFFE;
// Styles 0 to 7 stay visible while custom line styles are off. The test compares as unsigned, so a
// negative entry id counts as beyond 7.
constexpr OdUInt32 kLastStandardStyle = 7;

const OdDgLevelTableRecord* levelRecord(const OdDgElement* level)
{
  return dynamic_cast<const OdDgLevelTableRecord*>(level);
}

// The context's view, opened once per resolution and only when a switch
// needs it (drawing data answers without one).
class ViewOnce
{
public:
  ViewOnce(const OdGiContextForDgDatabase& context, const OdGiAuxDataForDgDatabase* auxData)
    : m_context(context), m_auxData(auxData)
  {
  }
  const OdDgView* get()
  {
    // m_opened is kept apart from m_view so that a context without a view, which gives null, is
    // asked only once. If openView throws, the flag stays false and the next call tries again.
    if (!m_auxData && !m_opened)
    {
      m_view = m_context.openView();
      m_opened = true;
    }
    return m_view.get();
  }

private:
  const OdGiContextForDgDatabase& m_context;
  const OdGiAuxDataForDgDatabase* m_auxData;
  OdDgViewPtr m_view;
  bool m_opened = false;
};
} // namespace

bool odDgContextResolveColor(const OdGiContextForDgDatabase& context, OdUInt32 colorIndex, OdCmEntityColor& out,
                             const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData, bool levelSymbology,
                             const OdDgDatabase* database)
{
  // A database passed by the caller wins over the context's own. With neither, the result is false
  // and `out` is untouched.
  const OdDgDatabase* db = database ? database : context.getDatabase();
  if (!db)
    return false;
  if (levelSymbology)
  {
    ViewOnce view(context, auxData);
    const OdDgLevelTableRecord* l = levelRecord(level);
    // The switch is read before the level is looked at. An override index replaces the element's
    // and then runs through the same rules below, so an override of -1 still comes out as
    // by-layer.
    if (OdGiAuxDataForDgDatabase::getDisplayFlag10(auxData, view.get()) && l && l->getUseOverrideColor())
    {
      if (l->getOverrideColorIsTrueColor())
      {
        // A true colour override ends the resolution here, because it has no index to look up.
        out.setColor(l->getOverrideTrueColor().color());
        return true;
      }
      colorIndex = l->getOverrideColorIndex();
    }
  }
  const OdInt32 value = static_cast<OdInt32>(colorIndex);
  if (value == kColorByCell)
  {
    out = OdCmEntityColor(OdCmEntityColor::kByBlock);
    return true;
  }
  if (value == kColorByLevel)
  {
    out = OdCmEntityColor(OdCmEntityColor::kByLayer);
    return true;
  }
  // Both markers must be handled before this test, since as unsigned values they are also above
  // 255.
  if (colorIndex > 255)
  {
    // Index 259 (0x103) takes its true colour from the table if the table has it, and is otherwise
    // drawn as index 3.
    if (OdDgColorTable::isCorrectIndex(db, colorIndex))
      out = OdDgColorTable::lookupTrueColor(db, colorIndex);
    else
      // An extended colour the table lacks draws as its low byte.
      odDgEntityColorFromIndex(out, static_cast<OdInt32>(colorIndex & 0xFF));
    return true;
  }
  odDgEntityColorFromIndex(out, value);
  return true;
}

bool odDgContextResolveLineWeight(const OdGiContextForDgDatabase& context, OdInt32 weight, OdInt32& out,
                                  const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
                                  bool weightDisplay, bool levelSymbology)
{
  ViewOnce view(context, auxData);
  // This comes before the database check, so hidden weights resolve to 0 even in a context that
  // has no database.
  if (weightDisplay && !OdGiAuxDataForDgDatabase::getDisplayFlag3(auxData, view.get()))
  {
    out = 0;
    return true;
  }
  if (!context.getDatabase())
    return false;
  const OdDgLevelTableRecord* l = levelRecord(level);
  // The override replaces the weight outright. A missing level record just keeps the element's own
  // weight.
  if (levelSymbology && l && OdGiAuxDataForDgDatabase::getDisplayFlag10(auxData, view.get()) &&
      l->getUseOverrideLineWeight())
    weight = static_cast<OdInt32>(l->getOverrideLineWeight());
  out = weight;
  return true;
}

bool odDgContextResolveLineStyle(const OdGiContextForDgDatabase& context, OdInt32 style, OdInt32& out,
                                 const OdDgElement* level, const OdGiAuxDataForDgDatabase* auxData,
                                 bool levelSymbology)
{
  if (!context.getDatabase())
    return false;
  ViewOnce view(context, auxData);
  if (levelSymbology && OdGiAuxDataForDgDatabase::getDisplayFlag10(auxData, view.get()))
  {
    const OdDgLevelTableRecord* l = levelRecord(level);
    // Colour and weight carry on without a level record; a line style fails here while the switch
    // is on, and `out` keeps its old value.
    if (!l)
      return false;
    if (l->getUseOverrideLineStyle())
      style = static_cast<OdInt32>(l->getOverrideLineStyleEntryId());
  }
  // The markers leave before the custom style test. As numbers far above 7 they would otherwise
  // turn into style 0 when custom styles are off.
  if (style == kStyleByLevel || style == kStyleByCell)
  {
    out = style;
    return true;
  }
  const bool customOff = OdGiAuxDataForDgDatabase::getDisplayFlagB8(auxData, view.get());
  // With custom styles off, style 12 becomes 0 and style 5 stays 5; with them on, both pass
  // unchanged.
  out = customOff && static_cast<OdUInt32>(style) > kLastStandardStyle ? 0 : style;
  return true;
}

void odDgRegisterContextResolution()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.contextResolveColor = &odDgContextResolveColor;
  hooks.contextResolveLineWeight = &odDgContextResolveLineWeight;
  hooks.contextResolveLineStyle = &odDgContextResolveLineStyle;
  hooks.masterAuxiliaryData = [](OdDgDatabase* database) {
    return OdRxObjectPtr(OdGiAuxDataForDgDatabase::fromMasterDatabase(database).get());
  };
}
