// DGN line-style modifiers kept on a drawing entity as extended data of the
// application "ACAD_DGNLS", so that the drawing's DGN line-style support can
// draw the entity with the widths, scales and shifts the element had.
#include "symbology/DgnElementSymbology.h"

#include <cmath>

#include "OdDbDgnLSModifiers.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdGiDgLinetypeModifiers.h"

namespace TD_DGN_IMPORT
{
namespace
{
typedef OdDgLineStyleModifierValues Values;
typedef OdGiDgLinetypeModifiers Modifiers;

// The element's record as the drawing's modifiers. Where the element's
// flags say more than one thing, the fraction shift goes before the
// centred one and that before the distance, and running through corners
// before breaking at them.
Modifiers modifiersOf(const Values& m)
{
  Modifiers out;
  out.setDashScaleFlag((m.flags & Values::kDashScale) != 0);
  out.setDashScale(m.dashScale);
  out.setGapScaleFlag((m.flags & Values::kGapScale) != 0);
  out.setGapScale(m.gapScale);
  out.setWidthFlag((m.flags & Values::kWidth) != 0);
  out.setWidthMode((m.flags & Values::kTaperedWidth) ? Modifiers::kLsWidthTapered
                   : (m.flags & Values::kWidth)      ? Modifiers::kLsWidthConstant
                                                     : Modifiers::kLsNoWidth);
  out.setStartWidth(m.startWidth);
  out.setEndWidth(m.endWidth);
  out.setTrueWidthFlag((m.flags & Values::kTrueWidth) != 0);
  if (m.flags & Values::kShiftFraction)
  {
    out.setShiftMode(Modifiers::kLsShiftFraction);
    out.setShiftFraction(m.shift);
  }
  else if (m.flags & Values::kShiftCentered)
    out.setShiftMode(Modifiers::kLsShiftCentered);
  else if (m.flags & Values::kShiftDistance)
  {
    out.setShiftMode(Modifiers::kLsShiftDistance);
    out.setShiftDistance(m.shift);
  }
  if (m.flags & Values::kRunThroughCorners)
    out.setCornersMode(Modifiers::kLsRunThroughCorners);
  else if (m.flags & Values::kBreakAtCorners)
    out.setCornersMode(Modifiers::kLsBreakAtCorners);
  return out;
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
  // The drawing's modifier store writes the data; it refuses a record with
  // nothing to keep or with an end width but no width.
  OdDbDgnLSXData::instance().setModifiers(entity, modifiersOf(m), &scale);
}
} // namespace TD_DGN_IMPORT
