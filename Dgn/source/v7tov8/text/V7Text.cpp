#include "v7tov8/text/V7Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "elements/DgWriteModeScope.h"
#include "text/DgTextProperties.h"
#include "text/DgTextTransform.h"
#include "v7tov8/cells/V7Geometry.h"

namespace
{
const double kPi = std::acos(-1.0);
const double kZero = 1e-10;
// The count is one byte of the text's attributes.
const double kMaxLineFeeds = 255.0;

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

// The node's up direction in the plane of its lines.
OdGeVector3d upOf(const OdDgTextNodeElement& node)
{
  if (const OdDgTextNode3d* n = OdDgTextNode3d::cast(&node).get())
    return odDgRotateByQuaternion(n->getOrientation(), OdGeVector3d::kYAxis);
  const OdDgTextNode2d* n = OdDgTextNode2d::cast(&node).get();
  const double angle = n ? n->getRotation() : 0.0;
  return OdGeVector3d(-std::sin(angle), std::cos(angle), 0.0);
}

// The line feeds after a text whose next text's origin lies `drop` below
// its own, where the line after it would stand `pitch` lower (the next
// text's height plus the node's line spacing).
OdUInt8 lineFeedsBefore(double drop, double pitch)
{
  // Without measures to go by, the text is still a line of its own.
  if (!std::isfinite(drop) || !std::isfinite(pitch))
    return 1;
  if (pitch <= kZero)
    return std::fabs(drop) <= kZero ? 0 : 1;
  const double lines = drop / pitch;
  if (std::fabs(lines) < 0.5)
    return 0;
  // A text placed above the one before starts a new line, but leaves no
  // empty lines behind.
  if (lines < 0.0)
    return 1;
  return static_cast<OdUInt8>(std::min(kMaxLineFeeds, std::floor(lines + 0.5)));
}
} // namespace

OdDgElementPtr odDgV7ConvertText2d(I_dgRecHeader* record)
{
  I_dgText* t = textOf(record);
  if (!t)
    return OdDgElementPtr();
  OdSmartPtr<OdDgText2d> text = newText<OdDgText2d>();
  // The placement joins the properties' single write of the record.
  text->beginFieldChanges();
  const OdGePoint3d o = t->getOrigin();
  text->setOrigin(OdGePoint3d(o.x, o.y, 0.0));
  text->setRotation(odDgV7RotationAngle2d(t->getRotation()));
  odDgV7CopyTextProperties(t, text.get());
  return text;
}

OdDgElementPtr odDgV7ConvertText3d(I_dgRecHeader* record)
{
  I_dgText* t = textOf(record);
  if (!t)
    return OdDgElementPtr();
  OdSmartPtr<OdDgText3d> text = newText<OdDgText3d>();
  // The placement joins the properties' single write of the record.
  text->beginFieldChanges();
  text->setOrigin(t->getOrigin());
  text->setOrientation(odDgV7RotationQuaternion(t->getRotation()));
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

OdResult odDgV7SetTextNodeLineFeeds(OdDgTextNodeElement* node)
{
  if (!node)
    return eInvalidInput;
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = node->getTexts();
  if (texts.empty())
    return eOk;
  OdGeVector3d up = upOf(*node);
  if (up.length() <= kZero)
    up = OdGeVector3d::kYAxis;
  up.normalize();
  const double spacing = std::fabs(node->getLineSpacing());
  OdResult refused = eOk;
  for (std::size_t i = 0; i < texts.size(); ++i)
  {
    OdDgTextElement& text = *texts[i];
    OdUInt8 feeds = 0;
    if (i + 1 < texts.size())
    {
      const OdDgTextElement& next = *texts[i + 1];
      feeds = lineFeedsBefore((text.getOrigin() - next.getOrigin()).dotProduct(up),
                              spacing + std::fabs(next.getCharacterHeight()));
    }
    if (feeds == text.getAttributeExtByte7())
      continue;
    // Back to the mode the text was in, also when the change throws.
    OdDgWriteModeScope writing(text);
    const OdResult res = text.setAttributeExtByte7(feeds);
    if (res != eOk && refused == eOk)
      refused = res;
  }
  return refused;
}
