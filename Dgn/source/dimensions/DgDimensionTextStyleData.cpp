// The text style data linkage and text style records: a record built from
// the linkage's values, and the linkage filled from a style's effective
// values, whole (the plain form) or leaving out what a dimension keeps in
// its own fields (the dimension form).
//
// Value k of the linkage is the k-th value of a text style's data, in the
// order the data holds them.
#include "dimensions/DgDimensionStyleLinkages.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "text/DgTextStyle.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"


namespace
{
typedef OdDgDimensionTextStyleDataLinkageImpl TextData;

void valueToStyle(const TextData& from, int k, OdDgTextStyleData& d)
{
  const OdUInt64 i = TextData::isDouble(k) ? 0 : from.getInt(k);
  const double x = TextData::isDouble(k) ? from.getDouble(k, 0) : 0.0;
  const double y = TextData::isDouble(k) ? from.getDouble(k, 1) : 0.0;
  const OdUInt32 w = static_cast<OdUInt32>(i);
  const OdUInt16 h = static_cast<OdUInt16>(i);
  switch (k)
  {
  case 0: d.fontEntryId = w; break;
  case 1: d.bigFontEntryId = w; break;
  case 2: d.width = x; break;
  case 3: d.height = x; break;
  case 4: d.slant = x; break;
  case 5: d.lineSpacing = x; break;
  case 6: d.characterSpacing = x; break;
  case 7: d.underlineOffset = x; break;
  case 8: d.overlineOffset = x; break;
  case 9: d.unnamedDouble1 = x; break;
  case 10: d.textOffsetX = x; d.textOffsetY = y; break;
  case 11: d.justification = h; break;
  case 12: d.shortValue2 = h; break;
  case 13: d.shortValue3 = h; break;
  case 14: d.textDirection = h; break;
  case 15: d.backgroundLineStyle = w; break;
  case 16: d.backgroundWeight = w; break;
  case 17: d.backgroundColor = w; break;
  case 18: d.backgroundFillColor = w; break;
  case 19: d.backgroundBorderX = x; d.backgroundBorderY = y; break;
  case 20: d.underlineLineStyle = w; break;
  case 21: d.underlineWeight = w; break;
  case 22: d.underlineColor = w; break;
  case 23: d.overlineLineStyle = w; break;
  case 24: d.overlineWeight = w; break;
  case 25: d.overlineColor = w; break;
  case 26: d.parentEntryId = w; break;
  case 27: d.flags = w; break;
  case 28: d.overrideFlags = i; break;
  case 29: d.textColor = w; break;
  default: break;
  }
}

// The integer value k of a style's data (k not a double).
OdUInt64 styleInt(const OdDgTextStyleData& d, int k)
{
  switch (k)
  {
  case 0: return d.fontEntryId;
  case 1: return d.bigFontEntryId;
  case 11: return d.justification;
  case 12: return d.shortValue2;
  case 13: return d.shortValue3;
  case 14: return d.textDirection;
  case 15: return d.backgroundLineStyle;
  case 16: return d.backgroundWeight;
  case 17: return d.backgroundColor;
  case 18: return d.backgroundFillColor;
  case 20: return d.underlineLineStyle;
  case 21: return d.underlineWeight;
  case 22: return d.underlineColor;
  case 23: return d.overlineLineStyle;
  case 24: return d.overlineWeight;
  case 25: return d.overlineColor;
  case 26: return d.parentEntryId;
  case 27: return d.flags;
  case 28: return d.overrideFlags;
  case 29: return d.textColor;
  default: return 0;
  }
}

// The double value k (second of a pair with `which`).
double styleDouble(const OdDgTextStyleData& d, int k, int which)
{
  switch (k)
  {
  case 2: return d.width;
  case 3: return d.height;
  case 4: return d.slant;
  case 5: return d.lineSpacing;
  case 6: return d.characterSpacing;
  case 7: return d.underlineOffset;
  case 8: return d.overlineOffset;
  case 9: return d.unnamedDouble1;
  case 10: return which ? d.textOffsetY : d.textOffsetX;
  case 19: return which ? d.backgroundBorderY : d.backgroundBorderX;
  default: return 0.0;
  }
}

// A style's effective values: its own, and for a style with a parent the
// values it takes from its parents where it has them resolved. A parent
// that cannot be resolved leaves the style's own values.
OdDgTextStyleData effectiveValues(const OdDgTextStyleTableRecord& style)
{
  OdDgTextStyleData d = style.fields().data();
  if (d.parentEntryId == 0)
    return d;
  try
  {
    OdDgTextStyleData r = d;
    r.fontEntryId = style.getFontEntryId();
    r.bigFontEntryId = style.getBigFontEntryId();
    r.width = style.getWidth();
    r.height = style.getHeight();
    r.slant = style.getSlant();
    r.lineSpacing = style.getLineSpacing();
    r.characterSpacing = style.getInterCharSpacing();
    r.underlineOffset = style.getUnderlineOffset();
    r.overlineOffset = style.getOverlineOffset();
    const OdGePoint2d offset = style.getTextOffset();
    r.textOffsetX = offset.x;
    r.textOffsetY = offset.y;
    r.justification = style.getJustification();
    r.shortValue2 = style.getShortValue2();
    r.shortValue3 = style.getShortValue3();
    r.textDirection = style.getTextDirection();
    r.backgroundLineStyle = style.getBackgroundLineStyle();
    r.backgroundWeight = style.getBackgroundWeight();
    r.backgroundColor = style.getBackgroundColor();
    r.backgroundFillColor = style.getBackgroundFillColor();
    const OdGePoint2d border = style.getBackgroundBorder();
    r.backgroundBorderX = border.x;
    r.backgroundBorderY = border.y;
    r.underlineLineStyle = style.getUnderlineLineStyle();
    r.underlineWeight = style.getUnderlineWeight();
    r.underlineColor = style.getUnderlineColor();
    r.overlineLineStyle = style.getOverlineLineStyle();
    r.overlineWeight = style.getOverlineWeight();
    r.overlineColor = style.getOverlineColor();
    return r;
  }
  catch (const OdError&)
  {
    return d;
  }
}

bool beyondZero(double v)
{
  return std::fabs(v) > 1e-10;
}
} // namespace

void OdDgDimensionTextStyleDataLinkageImpl::resetValues()
{
  for (int k = 0; k < kValueCount; ++k)
  {
    m_int[k] = 0;
    m_double[k][0] = m_double[k][1] = 0.0;
  }
  m_double[9][0] = 1.0;
  m_mask = 0;
}

void OdDgDimensionTextStyleDataLinkageImpl::copyValuesFrom(const OdDgDimensionTextStyleDataLinkageImpl& other)
{
  for (int k = 0; k < kValueCount; ++k)
  {
    m_int[k] = other.m_int[k];
    m_double[k][0] = other.m_double[k][0];
    m_double[k][1] = other.m_double[k][1];
  }
  m_mask = other.m_mask;
}

OdSmartPtr<OdDgTextStyleTableRecord> OdDgDimensionTextStyleDataLinkageImpl::createTextStyle(
    OdDgDatabase* database) const
{
  if (!OdDgTextStyleTableRecord::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgTextStyleTableRecord> style = OdDgTextStyleTableRecord::createObject();
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  CDGTextStyle fields = style->fields();
  OdDgTextStyleData d = fields.data();
  for (int k = 0; k < kValueCount; ++k)
    valueToStyle(*this, k, d);
  // A width factor of 0 would make every character vanish.
  if (!beyondZero(d.unnamedDouble1))
    d.unnamedDouble1 = 1.0;
  d.parentEntryId = 0;
  fields.setData(d);
  style->setFields(fields);
  style->setEntryId(0);
  style->setName(OdString(L"DimensionTextStyle"));
  style->setRecordDatabase(database);
  return style;
}

void OdDgDimensionTextStyleDataLinkageImpl::setFromTextStyle(const OdDgTextStyleTableRecord* style,
                                                              bool dimensionForm)
{
  if (!style)
    return;
  resetValues();
  const OdDgTextStyleData d = effectiveValues(*style);
  const bool plain = !dimensionForm;
  for (int k = 0; k < kValueCount; ++k)
  {
    if (isDouble(k))
    {
      const double x = styleDouble(d, k, 0), y = styleDouble(d, k, 1);
      bool take = beyondZero(x) || beyondZero(y);
      // The sizes and the width factor of a dimension's text are its own;
      // the plain form carries the width factor whatever it is.
      if (k == 2 || k == 3)
        take = take && plain;
      else if (k == 9)
        take = plain;
      if (!take)
        continue;
      setDouble(k, x, 0);
      if (k == 10 || k == 19)
        setDouble(k, y, 1);
      continue;
    }
    OdUInt64 v = styleInt(d, k);
    if (dimensionForm)
    {
      // Font, parent, override flags and colour are the dimension's own,
      // and so are its underline and bit 10 flags.
      if (k == 0 || k == 26 || k == 28 || k == 29)
        continue;
      if (k == 27)
        v &= ~OdUInt64(0x401);
    }
    if (v != 0)
      setInt(k, v);
  }
}
