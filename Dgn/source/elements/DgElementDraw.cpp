// What an element hands to drawing from its own record: its symbology as
// drawing traits. Values by level and by cell stay by-layer and by-block
// values, so that the drawing takes them from the level and the enclosing
// cell; the level itself is the drawing context's to resolve.
#include "elements/DgElement.h"

#include "database/DgDatabase.h"
#include "storage/DgDeferredLoading.h"
#include "elements/DgElementHooks.h"

#include "OdCmEntityColor.h"
#include "OdGiDrawable.h"

namespace
{
constexpr OdUInt32 kColorByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;
constexpr OdUInt16 kInvisible = 0x0080;
} // namespace

OdDgElementId OdDgElement::getLevelId() const
{
  if (!m_levelId.isNull() && !m_levelId.isErased())
    return m_levelId;
  OdDgDatabase* db = database();
  if (!db || !m_disp.hasDisplayBlock())
    return m_levelId;
  const OdUInt32 entry = m_disp.levelEntryId;
  if (const OdDgDatabase::LoadLevelLookup* lookup = db->loadLevelLookup())
  {
    const auto it = lookup->byEntry.find(entry);
    if (it != lookup->byEntry.end() && (lookup->missesAreFinal || !it->second.isErased()))
    {
      m_levelId = it->second;
      return m_levelId;
    }
    if (lookup->missesAreFinal)
      return m_levelId;
  }
  odDgForEachLevelRecord(db->getLevelTableId(), [&](const OdDgElementId& id, OdUInt32 number) {
    if (number != entry)
      return true;
    m_levelId = id;
    return false;
  });
  return m_levelId;
}

void odDgForEachLevelRecord(const OdDgElementId& tableId,
                            const std::function<bool(const OdDgElementId&, OdUInt32)>& visit)
{
  OdDgElementPtr table = tableId.openObject();
  if (table.isNull())
    return;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr record = id.openObject();
    if (record.isNull())
      continue;
    const OdDgByteArray& bytes = record->recordBytes();
    if (!visit(id, rawTableEntryNumber(record->header(), bytes.data(), bytes.size())))
      return;
  }
}

namespace
{
// A line style of the table whose lengths are in units of type 1 (Part of
// the line style's own options): such styles keep their widths in model
// units, so they follow the element when it is scaled.
bool styleUsesUnitsType1(OdDgDatabase* db, const OdDgElementId& id, OdUInt32 entryId)
{
  if (id.isNull())
    return false;
  OdDgElementPtr record = id.openObject();
  const auto recordValues = odDgElementHooks().lineStyleRecordValues;
  OdUInt32 styleEntry = 0;
  OdUInt32 unitsType = 0;
  if (record.isNull() || !recordValues || !recordValues(*record, styleEntry, unitsType))
    return false;
  // The table answers its "Solid" record for a number it does not know.
  return db && styleEntry == entryId && unitsType == 1;
}
} // namespace

bool OdDgElement::lineStyleUsesUnitsType1() const
{
  OdDgDatabase* db = database();
  if (!db || !m_disp.hasDisplayBlock())
    return false;
  const OdUInt32 entry = static_cast<OdUInt32>(m_disp.getLineStyle());
  const auto lookUp = [db](OdUInt32 style) -> OdDgElementId {
    const auto lineStyleIdOf = odDgElementHooks().lineStyleIdOf;
    return lineStyleIdOf ? lineStyleIdOf(db, style, true) : OdDgElementId();
  };
  if (entry > 7 && entry != 0x7FFFFFFEu && entry != 0x7FFFFFFFu)
    return styleUsesUnitsType1(db, lookUp(entry), entry);
  if (entry != 0x7FFFFFFFu)
    return false;
  OdDgElementPtr level = getLevelId().openObject();
  const auto levelValues = odDgElementHooks().levelValues;
  OdDgLevelValues values;
  if (level.isNull() || !levelValues || !levelValues(*level, values))
    return false;
  const OdUInt32 byLevel = values.elementLineStyleEntryId;
  return byLevel > 7 && styleUsesUnitsType1(db, lookUp(byLevel), byLevel);
}

OdDgElementPtr odDgLevelForDraw(const OdDgElement& element)
{
  OdDgElementPtr level = element.getLevelId().openObject();
  const auto levelValues = odDgElementHooks().levelValues;
  OdDgLevelValues values;
  if (level.isNull() || !levelValues || !levelValues(*level, values))
    return OdDgElementPtr();
  return level;
}

bool odDgIsElementDisplayed(const OdDgElement& element)
{
  const CDGDispHeader& disp = element.displayHeader();
  if (!disp.hasDisplayBlock())
    return true;
  // A range never computed (or a value at the 64-bit extremes) has nothing to
  // show, nor has a 3D one turned inside out; a 2D element's x or y size
  // below zero is still drawn, as files hold such elements.
  const IntRange& range = *disp.rangeData();
  if (!disp.isRangeComputed() || (disp.is3d() ? !range.isDefined(true) : range.hasNoValueMarker(false)))
    return false;
  if (disp.getProperties() & kInvisible)
    return false;
  // Construction and dimension classes are the view's to show.
  const OdUInt32 cls = disp.getElementClass();
  return cls != 5 && cls != 6;
}

OdUInt32 OdDgElement::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdUInt32 result = 0x01;
  if (!odDgIsElementDisplayed(*this))
    result |= 0x10;
  if (!traits)
    return result;

  const OdUInt32 color = m_disp.getColor();
  if (color == kColorByLevel)
    traits->setTrueColor(OdCmEntityColor(OdCmEntityColor::kByLayer));
  else if (color == kColorByCell)
    traits->setTrueColor(OdCmEntityColor(OdCmEntityColor::kByBlock));
  else if (color <= 255)
  {
    OdCmEntityColor c(OdCmEntityColor::kByDgnIndex);
    c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | color);
    traits->setTrueColor(c);
  }
  // Colour-book entries (above 255) need the database's colour table: the
  // traits keep what they had.

  const OdInt32 weight = m_disp.getLineWeight();
  if (weight >= -2 && weight <= 31)
    traits->setLineWeight(weight);          // -1 by level, -2 by cell as the kit counts them

  // Transparency by alpha; other methods draw opaque.
  const OdUInt32 transparency = getTransparency();
  traits->setTransparency(OdGiTransparency::alpha((transparency >> 24) == 2 ? OdUInt8(transparency & 0xFF) : 0xFF));
  traits->setLineTypeScale(m_lineStyleScale);
  traits->setThickness(m_thickness);
  return result;
}

bool OdDgElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  // The default draw of graphic elements ends with their hatch patterns.
  if (const auto drawPatterns = odDgElementHooks().drawElementPatterns)
    drawPatterns(*this, wd);
  return true;
}
