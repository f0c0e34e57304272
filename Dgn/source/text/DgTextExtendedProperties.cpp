/*
 * Reads and changes single text properties through the two virtual functions a holder supplies. A
 * getter takes the block from getTextProperties; a setter passes changeTextProperties a lambda
 * that edits the block and returns that call's result. Some lambdas capture by reference, so a
 * holder must run the change before it returns and not keep it for later.
 */
#include "text/DgTextExtendedProperties.h"

using namespace OdDgTextProperties;

OdGeVector2d OdDgTextExtendedProperties::getBackgroundBorderPadding() const
{
  const CDGTextParams b = getTextProperties();
  return OdGeVector2d(b.backgroundBorderPaddingX, b.backgroundBorderPaddingY);
}

OdGeVector2d OdDgTextExtendedProperties::getTextOffset() const
{
  const CDGTextParams b = getTextProperties();
  return OdGeVector2d(b.textOffsetX, b.textOffsetY);
}

void OdDgTextExtendedProperties::getCharacterSpacing(double& value, SpacingType& type) const
{
  // One copy serves both results, so value and type describe the same state of the block.
  const CDGTextParams b = getTextProperties();
  value = b.characterSpacing;
  type = getCharacterSpacingType(b);
}

OdResult OdDgTextExtendedProperties::setCharacterSpacing(SpacingType type, double value)
{
  return changeTextProperties([&](CDGTextParams& b) {
    // Outside this range the type flags stay as they were, beside the new value.
    if (type < kSpacingNone || type > kSpacingFactor)
    {
      b.characterSpacing = value; // an unknown type keeps only the value
      return;
    }
    // The qualification is needed: inside the class the plain name finds the member, not the
    // namespace's function.
    OdDgTextProperties::setCharacterSpacing(b, type, value);
  });
}

OdResult OdDgTextExtendedProperties::setSlantAngle(double angle)
{
  return changeTextProperties([angle](CDGTextParams& b) { OdDgTextProperties::setSlantAngle(b, angle); });
}

OdResult OdDgTextExtendedProperties::setUnderlineOffset(double offset)
{
  return changeTextProperties([offset](CDGTextParams& b) { OdDgTextProperties::setUnderlineOffset(b, offset); });
}

OdResult OdDgTextExtendedProperties::setOverlineOffset(double offset)
{
  return changeTextProperties([offset](CDGTextParams& b) { OdDgTextProperties::setOverlineOffset(b, offset); });
}

OdResult OdDgTextExtendedProperties::setTextOffset(const OdGeVector2d& offset)
{
  return changeTextProperties(
      [&offset](CDGTextParams& b) { OdDgTextProperties::setTextOffset(b, offset.x, offset.y); });
}

OdResult OdDgTextExtendedProperties::setCodePage(OdUInt32 codePage)
{
  return changeTextProperties([codePage](CDGTextParams& b) {
    // A page of 0 raises the flag too; setCodePageFlag(false) lowers it and leaves the number
    // stored.
    b.codePage = codePage;
    b.codePageFlag = 1;
  });
}

OdResult OdDgTextExtendedProperties::setAuxiliaryLength(double length)
{
  return changeTextProperties([length](CDGTextParams& b) {
    b.auxiliaryLength = length;
    b.auxiliaryLengthFlag = 1;
  });
}

OdResult OdDgTextExtendedProperties::setLineSpacingType(OdUInt8 type)
{
  return changeTextProperties([type](CDGTextParams& b) { OdDgTextProperties::setLineSpacingType(b, type); });
}

OdResult OdDgTextExtendedProperties::setAttributeExtByte7(OdUInt8 value)
{
  // The whole byte is kept. After storing 5, getAttributeExtByte7Flag answers true, but
  // setAttributeExtByte7Flag(true) replaces the 5 with 1.
  return changeTextProperties([value](CDGTextParams& b) { b.attributeExtByte7 = value; });
}

OdResult OdDgTextExtendedProperties::setBackground(OdUInt32 lineStyle, OdUInt32 weight, OdUInt32 color,
                                                   OdUInt32 fillColor, const OdGeVector2d& padding)
{
  return changeTextProperties([&](CDGTextParams& b) {
    // Line style and weight come before color here, while the underline and overline setters take
    // color first. All are OdUInt32, so a swapped order still compiles.
    OdDgTextProperties::setBackground(b, lineStyle, weight, color, fillColor, padding.x, padding.y);
  });
}

OdResult OdDgTextExtendedProperties::setUnderlineStyle(OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  return changeTextProperties(
      [&](CDGTextParams& b) { OdDgTextProperties::setUnderlineStyle(b, color, lineStyle, weight); });
}

OdResult OdDgTextExtendedProperties::setOverlineStyle(OdUInt32 color, OdUInt32 lineStyle, OdUInt32 weight)
{
  return changeTextProperties(
      [&](CDGTextParams& b) { OdDgTextProperties::setOverlineStyle(b, color, lineStyle, weight); });
}
