// The fields of a stored dimension that its symbology and text settings
// live in: the fixed part opens with the style handle, then the symbology
// triple at byte 36 and the text settings from byte 48.
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "dimensions/DgDimTextAttributes.h"
#include "dimensions/DgDimension.h"

namespace
{
constexpr std::size_t kLineStyleAt = 36;
constexpr std::size_t kLineWeightAt = 40;
constexpr std::size_t kColorAt = 44;
constexpr std::size_t kTextWidthAt = 48;
constexpr std::size_t kTextHeightAt = 56;
constexpr std::size_t kTextFontAt = 64;
constexpr std::size_t kTextColorAt = 68;
constexpr std::size_t kTextWeightAt = 72;
constexpr std::size_t kTextFlagsAt = 76;
constexpr OdUInt32 kTextColorGiven = 1u;
constexpr OdUInt32 kTextWeightGiven = 2u;
} // namespace

bool OdDgDimension::holdsFixedPart() const
{
  constexpr std::size_t kFixedPartSize = 200;
  return fixedFieldOffset(kFixedPartSize) <= OdDgRecordFields::fieldsEnd(*this);
}

OdUInt32 OdDgDimension::fixedU32(std::size_t at) const
{
  OdUInt32 value = 0;
  OdDgRecordFields::readU32(*this, fixedFieldOffset(at), value);
  return value;
}

OdResult OdDgDimension::setFixedU32(std::size_t at, OdUInt32 value)
{
  assertWriteEnabled();
  if (!OdDgRecordFields::patchU32(*this, fixedFieldOffset(at), value))
    return eInvalidInput;
  recordChanged();
  return eOk;
}

OdUInt32 OdDgDimension::getDimensionLineStyleEntryId() const { return fixedU32(kLineStyleAt); }
OdResult OdDgDimension::setDimensionLineStyleEntryId(OdUInt32 style) { return setFixedU32(kLineStyleAt, style); }
OdUInt32 OdDgDimension::getDimensionLineWeight() const { return fixedU32(kLineWeightAt); }
OdResult OdDgDimension::setDimensionLineWeight(OdUInt32 weight) { return setFixedU32(kLineWeightAt, weight); }
OdUInt32 OdDgDimension::getDimensionColorIndex() const { return fixedU32(kColorAt); }
OdResult OdDgDimension::setDimensionColorIndex(OdUInt32 color) { return setFixedU32(kColorAt, color); }

void OdDgDimension::getDimTextAttributes(OdDgDimTextAttributes& attributes) const
{
  double width = 0.0, height = 0.0;
  OdDgRecordFields::readDouble(*this, fixedFieldOffset(kTextWidthAt), width);
  OdDgRecordFields::readDouble(*this, fixedFieldOffset(kTextHeightAt), height);
  const OdUInt32 flags = fixedU32(kTextFlagsAt);
  attributes.setWidth(width);
  attributes.setHeight(height);
  attributes.setFontEntryId(fixedU32(kTextFontAt));
  attributes.setColor((flags & kTextColorGiven) ? fixedU32(kTextColorAt) : getColorIndex());
  attributes.setWeight((flags & kTextWeightGiven) ? fixedU32(kTextWeightAt)
                                                  : static_cast<OdUInt32>(getLineWeight()));
  attributes.setFlags(static_cast<OdUInt16>(flags));
}

void OdDgDimension::setDimTextAttributes(const OdDgDimTextAttributes& attributes)
{
  assertWriteEnabled();
  // A new dimension's record gets its fixed part from the change below, as
  // with every other setter. The font is checked before anything is stored, so that a refused value
  // leaves the dimension as it was.
  const OdUInt32 font = attributes.getFontEntryId();
  if (OdDgDatabase* db = database())
    if (font != 0)
    {
      OdSmartPtr<OdDgFontTable> fonts = db->getFontTable();
      if (fonts.isNull() || fonts->getFont(font).isNull())
        throw OdError(eInvalidInput);
    }
  changeRecord([&](EDimension& r) {
    r.setTextWidth(attributes.getWidth());
    r.setTextHeight(attributes.getHeight());
    r.fixedPartForChange().textFlags = attributes.getFlags();
    // Colour and weight only where the value says they are given; a weight
    // the record refuses keeps the stored one.
    if (attributes.getUseColor())
      r.setTextColor(attributes.getColor());
    if (attributes.getUseWeight())
      r.setTextWeight(attributes.getWeight());
    r.setTextFontEntryId(font);
  });
}
