// DGN line-style modifiers kept on a drawing entity as extended data of the
// application "ACAD_DGNLS", so that the drawing's DGN line-style support can
// draw the entity with the widths, scales and shifts the element had.
#include "symbology/DgnElementSymbology.h"

#include <cmath>
#include <vector>

#include "OdDbDatabase.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"

namespace TD_DGN_IMPORT
{
namespace
{
typedef OdDgLineStyleModifierValues Values;

enum XDataBits : OdUInt32
{
  kXScale = 0x1,
  kXDashScale = 0x2,
  kXGapScale = 0x4,
  kXStartWidth = 0x8,
  kXEndWidth = 0x10,
  kXShiftDistance = 0x20,
  kXShiftFraction = 0x40,
  kXShiftCentered = 0x80,
  kXTrueWidth = 0x2000,
  kXBreakAtCorners = 0x40000000,
  kXRunThroughCorners = 0x80000000
};

const char* const kApplication = "ACAD_DGNLS";

bool isValidFlags(OdUInt32 flags)
{
  if (flags == 0 || (flags & ~(0xFFu | kXTrueWidth | kXBreakAtCorners | kXRunThroughCorners)) != 0)
    return false;
  if ((flags & kXEndWidth) && !(flags & kXStartWidth))
    return false;
  const OdUInt32 shifts = flags & (kXShiftDistance | kXShiftFraction | kXShiftCentered);
  return (shifts & (shifts - 1)) == 0;
}

void registerApplication(OdDbDatabase* db)
{
  OdDbRegAppTablePtr table = OdDbRegAppTable::cast(db->getRegAppTableId().openObject().get());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  if (table->has(OdString(kApplication)))
    return;
  OdDbRegAppTableRecordPtr record = OdDbRegAppTableRecord::createObject();
  record->setName(OdString(kApplication));
  table->upgradeOpen();
  table->add(record.get());
}
} // namespace

void writeDgnLineStyleXData(OdDbEntity* entity, const OdDgLineStyleModifierValues& m, double scale)
{
  if (!entity)
    throw OdError(eNullPtr);
  // A scale that is no number would make every width and dash of the
  // entity meaningless; it is kept off the entity like a scale of 1.
  if (!std::isfinite(scale))
    scale = 1.0;
  OdUInt32 flags = 0;
  std::vector<double> values;
  const bool scaled = std::fabs(scale - 1.0) > 1e-10;
  if (scaled)
  {
    flags |= kXScale;
    values.push_back(scale);
  }
  if (m.flags & Values::kDashScale)
  {
    flags |= kXDashScale;
    values.push_back(m.dashScale);
  }
  if (m.flags & Values::kGapScale)
  {
    flags |= kXGapScale;
    values.push_back(m.gapScale);
  }
  const bool trueWidth = (m.flags & Values::kTrueWidth) != 0;
  const double widthScale = trueWidth ? 1.0 : scale;
  if (m.flags & Values::kWidth)
  {
    flags |= kXStartWidth;
    values.push_back(m.startWidth * widthScale);
  }
  if (m.flags & Values::kTaperedWidth)
  {
    flags |= kXEndWidth;
    values.push_back(m.endWidth * widthScale);
  }
  if (m.flags & (Values::kShiftDistance | Values::kShiftFraction | Values::kShiftCentered))
  {
    if (m.flags & Values::kShiftFraction)
    {
      flags |= kXShiftFraction;
      values.push_back(m.shift);
    }
    else if (m.flags & Values::kShiftCentered)
      flags |= kXShiftCentered;
    else
    {
      flags |= kXShiftDistance;
      values.push_back(m.shift);
    }
  }
  if (trueWidth)
    flags |= kXTrueWidth;
  if (m.flags & Values::kRunThroughCorners)
    flags |= kXRunThroughCorners;
  else if (m.flags & Values::kBreakAtCorners)
    flags |= kXBreakAtCorners;
  if (!isValidFlags(flags))
    return;
  if (OdDbDatabase* db = entity->database())
    registerApplication(db);
  OdDbDxfGroups groups;
  groups.append(1001, std::string_view(kApplication));
  groups.append(1071, OdInt64(static_cast<OdInt32>(flags)));
  for (double v : values)
    groups.append(1040, v);
  entity->setXData(groups);
}
} // namespace TD_DGN_IMPORT
