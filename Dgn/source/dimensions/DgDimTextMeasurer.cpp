/*
 * Measures a string by filling a temporary text record and passing it to the DGN text layout. One
 * of the three set-up methods has to run before measure; each first marks the measurer invalid,
 * and it becomes valid only when text tables are in hand. Measuring rewrites parts of the stored
 * style, so textStyle() reflects the latest call.
 */
#include "dimensions/DgDimTextMeasurer.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextLayout.h"
#include "text/DgTextTableClasses.h"
#include "OdGiDrawable.h"

OdDgDimTextMeasurer::OdDgDimTextMeasurer() = default;
OdDgDimTextMeasurer::~OdDgDimTextMeasurer() = default;

void OdDgDimTextMeasurer::setUp(const OdGiCommonDraw* drawContext, OdDgDatabase* database,
                                const OdDgTextStyleTableRecord* textStyle, OdUInt32 fontEntryId, double widthFactor)
{
  m_style = OdGiTextStyle();
  m_valid = false;
  m_context = nullptr;
  m_tables.reset();
  if (!database || !drawContext)
    return;
  // Kept as a bare pointer, so the measurer must not be used once the draw's context is gone.
  m_context = drawContext->context();

  // This smart pointer holds the default style open to the end of the method, because textStyle
  // may point into it when the bold and italic flags are read below.
  const OdDgTextStyleTableRecordPtr defaultStyle =
    textStyle ? OdDgTextStyleTableRecordPtr() : OdDgTextStyleTable::defaultStyleOf(database);
  if (!textStyle)
    textStyle = defaultStyle.get();
  if (textStyle)
    textStyle->getGiTextStyle(m_style);
  m_style.setTextSize(1.0);
  // The finite test catches infinity; NaN already fails the comparison with zero.
  m_style.setXScale(widthFactor > 0.0 && std::isfinite(widthFactor) ? widthFactor : 1.0);
  if (m_style.isVertical())
    m_style.setObliquingAngle(0.0);

  if (OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(database, fontEntryId))
  {
    const bool bold = textStyle && textStyle->getBoldFlag();
    const bool italic = textStyle && textStyle->getItalicFlag();
    if (font->getType() == 2)
      m_style.setFont(font->getName(), bold, italic, 0, 0);
    else
    {
      // Naming the font by file drops the style's big font; an SHX font
      // keeps it.
      const OdString bigFont = m_style.bigFontFileName();
      m_style.setFont(font->getName(), false, false, 0, 0);
      m_style.setFileName(font->getName());
      if (!bigFont.isEmpty() && font->getType() == 1)
        m_style.setBigFontFileName(bigFont);
    }
  }
  m_fontEntryId = fontEntryId;
  m_tables = odDgTextTablesOf(database);
  m_valid = m_tables != nullptr;
}

void OdDgDimTextMeasurer::setUpFromStyle(const OdGiCommonDraw* drawContext, OdDgDatabase* database,
                                         const OdGiTextStyle& style, OdUInt32 fontEntryId)
{
  // Copied before the checks, so textStyle() answers this style even when the measurer stays
  // invalid.
  m_style = style;
  m_valid = false;
  m_context = nullptr;
  m_tables.reset();
  if (!database || !drawContext)
    return;
  m_context = drawContext->context();
  m_fontEntryId = fontEntryId;
  m_tables = odDgTextTablesOf(database);
  m_valid = m_tables != nullptr;
}

void OdDgDimTextMeasurer::copyFrom(const OdGiCommonDraw* drawContext, const OdDgDimTextMeasurer& other)
{
  m_style = OdGiTextStyle();
  m_valid = false;
  m_context = nullptr;
  m_tables.reset();
  if (!drawContext)
    return;
  m_context = drawContext->context();
  m_style = other.m_style;
  m_tables = other.m_tables;
  m_fontEntryId = other.m_fontEntryId;
  // Validity follows the shared tables, so a copy of a measurer without tables is invalid too.
  m_valid = m_tables != nullptr;
}

bool OdDgDimTextMeasurer::measure(const OdString& string, bool underline, OdGeExtents3d& box, bool excludeEndPoint,
                                  double height, double obliquingAngle)
{
  if (!m_valid || !m_context)
    return false;
  m_style.setUnderlined(underline);
  m_style.setTextSize(height);
  m_style.setVertical(false);
  m_style.setBackward(false);
  m_style.setUpsideDown(false);
  if (std::fabs(obliquingAngle) > 1e-10)
    m_style.setObliquingAngle(obliquingAngle);

  OdDgTextRecord record;
  record.setFontEntryId(m_fontEntryId);
  record.setCharacterHeight(height);
  // Of the style, only the x scale enters the measurement: height 2.0 at scale 0.8 gives character
  // width 1.6.
  record.setCharacterWidth(height * m_style.xScale());
  if (record.setText(string) != eOk)
    return false;
  const OdDgTextMeasure m = measureText(record, m_tables->environment(m_context));
  if (!m.measured)
    return false;

  OdGeExtents3d measured;
  // The box starts at the text origin. With box width 4.8, height 2 and advance 5 it reaches x =
  // 5, or 4.8 when the end point is excluded.
  measured.addPoint(OdGePoint3d(0.0, 0.0, 0.0));
  measured.addPoint(OdGePoint3d(m.boxWidth, m.height, 0.0));
  if (!excludeEndPoint)
    measured.addPoint(OdGePoint3d(m.advance, 0.0, 0.0));
  if (!measured.isValidExtents())
    return false;
  box = measured;
  return true;
}
