// Measures the strings of dimension texts with the fonts of the drawing:
// a platform text style and the drawing's context, set up for one
// formatting step and dropped at its end. The glyph widths come from the
// DGN text measuring (text/DgTextLayout.h), so dimension texts measure as
// the drawing's own texts do.
#pragma once

#include <memory>

#include "OdGeExtents3d.h"
#include "OdGiTextStyle.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgDatabase;
class OdDgTextStyleTableRecord;
class OdGiCommonDraw;
class OdGiContext;
struct OdDgTextTables;

class OdDgDimTextMeasurer
{
public:
  OdDgDimTextMeasurer();
  ~OdDgDimTextMeasurer();
  OdDgDimTextMeasurer(const OdDgDimTextMeasurer&) = delete;
  OdDgDimTextMeasurer& operator=(const OdDgDimTextMeasurer&) = delete;

  // Takes the text style (null: the database's default style) and the font
  // of the entry id (a missing one: the default font) at a width factor
  // (not positive: 1). Without a draw or a database the measurer is invalid.
  void setUp(const OdGiCommonDraw* drawContext, OdDgDatabase* database, const OdDgTextStyleTableRecord* textStyle,
             OdUInt32 fontEntryId, double widthFactor);
  // A kit style as it stands (the string drawer's, already set up) with the
  // glyphs of the font entry id; invalid without a draw or a database.
  void setUpFromStyle(const OdGiCommonDraw* drawContext, OdDgDatabase* database, const OdGiTextStyle& style,
                      OdUInt32 fontEntryId);
  // The other measurer's style and fonts, measured in this draw's context.
  void copyFrom(const OdGiCommonDraw* drawContext, const OdDgDimTextMeasurer& other);

  // The box of the string at `height` (its end position too unless
  // `excludeEndPoint`) into `box`; false, `box` untouched, when the
  // measurer is invalid, has no context or nothing could be measured.
  bool measure(const OdString& string, bool underline, OdGeExtents3d& box, bool excludeEndPoint, double height,
               double obliquingAngle);

  bool isValid() const { return m_valid; }
  const OdGiTextStyle& textStyle() const { return m_style; }

private:
  OdGiTextStyle m_style;
  const OdGiContext* m_context = nullptr;
  std::shared_ptr<const OdDgTextTables> m_tables;
  OdUInt32 m_fontEntryId = 0;
  bool m_valid = false;
};
