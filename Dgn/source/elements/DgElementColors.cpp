// Colours of graphic elements as red, green and blue. The element keeps a
// bare DGN colour index; what that index looks like is the business of the
// colour table of the element's database (its palette, or the database's
// extended colours for indexes from 256 on), so every conversion here needs
// a database.
#include "elements/DgElement.h"

#include "elements/DgCmColor.h"
#include "elements/DgElementHooks.h"
#include "database/DgDatabase.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kByCell = 0xFFFFFFFEu;

OdUInt32 packRgb(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
{
  return OdUInt32(red) | (OdUInt32(green) << 8) | (OdUInt32(blue) << 16);
}

// The colour table's entry for `rgb`, found or added.
OdUInt32 colorIndexOf(OdDgDatabase* db, OdUInt32 rgb)
{
  const auto find = odDgElementHooks().colorIndexOfRgb;
  if (!find)
    throw OdError(eNotApplicable);
  return find(db, rgb);
}
} // namespace

OdUInt32 OdDgGraphicsElement::getColor() const
{
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNotApplicable);
  OdUInt32 index = getColorIndex();
  if (index == kByLevel)
  {
    const OdDgElementId levelId = getLevelId();
    if (!levelId.isNull())
    {
      // An erased level is an error, not a colour.
      OdDgElementPtr level = levelId.safeOpenObject();
      const auto levelValues = odDgElementHooks().levelValues;
      OdDgLevelValues values;
      if (!levelValues || !levelValues(*level, values))
        throw OdError(eNotThatKindOfClass);
      index = values.elementColorIndex;
    }
  }
  const OdDgElementHooks& tables = odDgElementHooks();
  if (!tables.isColorIndexValid || !tables.colorIndexRgb || !tables.isColorIndexValid(db, index))
    throw OdError(eNotApplicable);
  return tables.colorIndexRgb(db, index);
}

OdResult OdDgGraphicsElement::setColor(OdUInt32 rgb, bool children)
{
  assertWriteEnabled();
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eOwnerNotSet);
  return setColorIndex(colorIndexOf(db, rgb & 0xFFFFFF), children);
}

OdResult OdDgGraphicsElement::setColor(const OdDgCmColor& color, bool children)
{
  assertWriteEnabled();
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eOwnerNotSet);
  // By level and by cell have no red, green and blue of their own: turning
  // them into the palette index of black would change what the element
  // draws, so they keep their reserved values.
  if (color.isByLevel())
    return setColorIndex(kByLevel, children);
  if (color.isByCell())
    return setColorIndex(kByCell, children);
  if (color.isByDgnIndex())
    return setColorIndex(color.colorIndex(), children);
  // True colours and colour-book colours are found or added by value.
  return setColorIndex(colorIndexOf(db, packRgb(color.red(), color.green(), color.blue())), children);
}
