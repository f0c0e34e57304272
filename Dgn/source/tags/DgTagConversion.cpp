// Tags in the other form, scaled for new units, and the records they name
// by number (fonts and text style), which a clone into another database
// carries over.
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgModelMove.h"
#include "tags/DgTagElements.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"

OdGeMatrix3d odDgTagRotationRows(const double q[4]);

namespace
{
constexpr double kZero = 1e-10;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The counterclockwise direction of `x` in (0, 2π]: the x axis itself is
// a full turn, as the stored 2D angle of a text facing along x is.
double fullTurnAngle(const OdGeVector3d& x)
{
  double back = -std::atan2(x.y, x.x);   // from x back to the x axis
  if (back < 0)
    back += kTwoPi;
  if (back >= kTwoPi)
    back -= kTwoPi;
  return kTwoPi - back;
}
} // namespace

OdDgElementPtr OdDgTagElement::copyInForm(bool threeD, const Fields& fields) const
{
  OdDgElementPtr made = odDgCopyOfElement(*this);
  OdDgTagElement* tag = dynamic_cast<OdDgTagElement*>(made.get());
  if (!tag)
    throw OdError(eNotInitializedYet);
  if (database())
    tag->setDatabase(database());
  tag->m_threeD = threeD;
  tag->m_disp.setPropertyBit(11, threeD);
  tag->syncHeaderBytes();
  tag->change([&fields](Fields& to) { to = fields; });
  return made;
}

OdDgElementPtr OdDgTagElement::convertTo2d() const
{
  const bool threeD = is3d() || getPropertyBit11();
  if (!threeD)
    return OdDgElementPtr(const_cast<OdDgTagElement*>(this));
  Fields f;
  if (!readFields(f))
    throw OdError(eInvalidInput);
  f.origin.z = 0;
  f.offset.z = 0;
  const OdGeMatrix3d r = odDgTagRotationRows(f.rotation);
  OdGeVector3d x(r.entry[0][0], r.entry[0][1], 0);
  const OdGeVector3d y(r.entry[1][0], r.entry[1][1], 0);
  x = x.length() > kZero ? x / x.length() : OdGeVector3d::kXAxis;
  if (y.length() > kZero)
  {
    f.heightMultiplier *= y.length();
    f.lengthMultiplier *= y.length();
  }
  f.rotation[0] = fullTurnAngle(x);
  f.rotation[1] = f.rotation[2] = f.rotation[3] = 0;
  return copyInForm(false, f);
}

OdDgElementPtr OdDgTagElement::convertTo3d() const
{
  const bool threeD = is3d() || getPropertyBit11();
  if (threeD)
    return OdDgElementPtr(const_cast<OdDgTagElement*>(this));
  Fields f;
  if (!readFields(f))
    throw OdError(eInvalidInput);
  // The turn about z by minus the angle, whose matrix's first row is the
  // text's x direction (cos a, sin a, 0): the stored quaternion describes
  // the inverse rotation.
  const double a = f.rotation[0];
  f.rotation[0] = std::cos(-a / 2);
  f.rotation[1] = 0;
  f.rotation[2] = 0;
  f.rotation[3] = std::sin(-a / 2);
  return copyInForm(true, f);
}

OdResult OdDgTagElement::scaleBy(double factor)
{
  if (factor == 0.0 || !std::isfinite(factor))
    return eInvalidInput;
  change([factor](Fields& f) {
    f.origin = OdGePoint3d(f.origin.x * factor, f.origin.y * factor, f.origin.z * factor);
    f.offset *= factor;
    f.lengthMultiplier *= factor;
    f.heightMultiplier *= factor;
    f.underlineSpacing *= factor;
    f.characterSpacing *= factor;
  });
  return OdDgGraphicsElement::applyUnitScale(factor);
}

void OdDgTagElement::moveToModel(const OdDgElementId& modelId)
{
  odDgMoveToModelAdapting(*this, modelId, [this](double factor) { return scaleBy(factor); });
}

void OdDgTagElement::setFontFromRecord(const OdDgElementId& fontId)
{
  OdDgElementPtr record = fontId.safeOpenObject();
  const OdDgFontTableRecord* font = dynamic_cast<const OdDgFontTableRecord*>(record.get());
  if (!font)
    throw OdError(eNotThatKindOfClass);
  const OdUInt32 number = font->getNumber();
  change([number](Fields& f) { f.fontEntryId = number; });
}

void OdDgTagElement::collectReferences(OdDgFiler* filer) const
{
  OdDgGraphicsElement::collectReferences(filer);
  OdDgDatabase* db = database();
  Fields f;
  if (!db || !filer || !readFields(f))
    return;
  if (static_cast<OdInt32>(f.textStyleEntryId) > 0)
    OdDgDatabase::collectTextStyleForClone(f.textStyleEntryId, db, filer);
  OdDgDatabase::collectFontForClone(f.bigFontEntryId, db, filer);
  OdDgDatabase::collectFontForClone(f.fontEntryId, db, filer);
}

bool OdDgTagElement::translateTextReferences(
  const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  Fields f;
  if (!readFields(f))
    return false;
  Fields mapped = f;
  mapped.fontEntryId = map(OdDgTextReferenceKind::kFont, f.fontEntryId);
  if (f.bigFontEntryId != 0)
    mapped.bigFontEntryId = map(OdDgTextReferenceKind::kFont, f.bigFontEntryId);
  if (static_cast<OdInt32>(f.textStyleEntryId) > 0)
    mapped.textStyleEntryId = map(OdDgTextReferenceKind::kTextStyle, f.textStyleEntryId);
  if (mapped.fontEntryId == f.fontEntryId && mapped.bigFontEntryId == f.bigFontEntryId &&
      mapped.textStyleEntryId == f.textStyleEntryId)
    return false;
  change([&mapped](Fields& to) {
    to.fontEntryId = mapped.fontEntryId;
    to.bigFontEntryId = mapped.bigFontEntryId;
    to.textStyleEntryId = mapped.textStyleEntryId;
  });
  return true;
}
