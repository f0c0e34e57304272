#include "v7tov8/text/V7Text.h"

#include <cmath>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "text/DgTextProperties.h"
#include "v7tov8/cells/V7Geometry.h"

namespace
{
const double kPi = std::acos(-1.0);

template <class Text> OdSmartPtr<Text> newText()
{
  OdRxClass* cls = Text::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<Text> text = Text::cast(cls->create().get());
  if (text.isNull())
    throw OdError(eNotThatKindOfClass);
  return text;
}

I_dgText* textOf(I_dgRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  return odIsffInterface<I_dgText>(record);
}
} // namespace

OdDgElementPtr odDgV7ConvertText2d(I_dgRecHeader* record)
{
  I_dgText* t = textOf(record);
  if (!t)
    return OdDgElementPtr();
  OdSmartPtr<OdDgText2d> text = newText<OdDgText2d>();
  const OdGePoint3d o = t->getOrigin();
  text->setOrigin(OdGePoint3d(o.x, o.y, 0.0));
  text->setRotationAngle(odDgV7RotationAngle2d(t->getRotation()));
  odDgV7CopyTextProperties(t, text.get());
  return text;
}

OdDgElementPtr odDgV7ConvertText3d(I_dgRecHeader* record)
{
  I_dgText* t = textOf(record);
  if (!t)
    return OdDgElementPtr();
  OdSmartPtr<OdDgText3d> text = newText<OdDgText3d>();
  text->setOrigin(t->getOrigin());
  text->setRotation(odDgV7RotationQuaternion(t->getRotation()));
  odDgV7CopyTextProperties(t, text.get());
  return text;
}

void odDgV7CopyTextProperties(const I_dgText* record, OdDgTextElement* text)
{
  if (!record || !text)
    throw OdError(eInvalidInput);
  // The record is written once, after the last property; also when a
  // setter throws.
  struct Gathered
  {
    OdDgTextElement* text;
    ~Gathered() { text->endFieldChanges(); }
  } gathered{text};
  text->beginFieldChanges();
  // The three bytes of a V7 field are its first character, its length and
  // its justification, as a V8 field keeps them.
  for (int i = 0; i < record->getNumEnterDataFields(); ++i)
  {
    IsffEnterDataField f;
    if (record->getEnterDataField(i, f))
      text->addEnterDataField(f.bytes[0], f.bytes[1], f.bytes[2]);
  }
  // The font before the string: the stored form of the string follows it.
  text->setFontEntryId(record->getFont());
  text->setText(record->getText());
  // The V7 multipliers are those of V8: the sizes are 0.006 times them.
  text->setHeight(record->getHeightMultiplier() * 0.006);
  text->setHeightMultiplier(record->getHeightMultiplier());
  text->setLengthMultiplier(record->getLengthMultiplier());
  text->setJustification(record->getJustification());
  text->setTextPropertyByte(1);

  // Setting the underline spacing switches the underline on; the V7 flag
  // decides afterwards.
  const DG_TEXT_OPTIONS o = record->getTextOptions();
  text->setSlantAngle(o.angle * kPi / 180.0);
  text->setUnderlineOffset(o.distance3);
  text->setUnderlineFlag((o.flags & CTextAttrib::kThirdDistance) != 0);
  text->setVerticalFlag((o.flags & CTextAttrib::kNoThirdDistance) != 0);
  if (o.flags & CTextAttrib::kDistance)
  {
    if (o.flags & CTextAttrib::kSecondDistance)
      text->setCharacterSpacing(OdDgTextProperties::kSpacingFixedWidth, o.distance2);
    else
      text->setCharacterSpacing(OdDgTextProperties::kSpacingAbsolute, o.distance1);
  }
}
