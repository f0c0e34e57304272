#pragma once
// The watermark: a text added to the drawing just before a layout or view is
// vectorized, so that every vector output draws it like any other text.
// WatermarkScope takes it out again when the view is done, so that one
// view's watermark never shows in the next view or in a saved copy.

#include <string>
#include <vector>

#include "OdDbDatabase.h"
#include "OdGsDevice.h"
#include "OdString.h"

class CDrawingConverter;

// Put in front of a text whose place is given in percent of the view's
// entity extents; the drawing walk takes it off again.
extern const char* const kWatermarkPercentMarker; // "%% USE PERCENT %%"

struct WatermarkSettings
{
  OdString text;            // empty: no watermark
  double height = 0.0;      // 0 or less: 10
  std::string x, y;         // position or offsets from the anchor; "%" makes both percentages
  double angle = 0.0;       // radians
  std::string styleName;    // empty: the default font's name
  std::string anchor;       // handle of a point or line, hexadecimal
  std::string layout;       // empty: model space and the last saved view
  int colorIndex = 0;       // 1..255, else 7
  std::string rgb;          // "r,g,b" or "(r,g,b)"; wins over the index
  std::string defaultFont;  // the converter's default font name
};
WatermarkSettings watermarkSettingsOf(const CDrawingConverter& converter);

// Whether the watermark belongs on the layout or view of that name.
bool watermarkApplies(const WatermarkSettings& settings, const OdString& viewName);

// The colour index for the settings: the palette entry nearest to the RGB
// text (lowest index on a tie), else the index setting. Logs "Error in
// wm_rgb" for a number outside 0..255. Palette entries are ODCOLORREF.
int watermarkColorIndex(const WatermarkSettings& settings, const ODCOLORREF* palette, int count);

// Replaces the date and time tokens (only the first kind of token that
// occurs) by the local date or time of `now`.
OdString watermarkReplaceDates(const OdString& text, time_t now);

// Adds the watermark for the view to the drawing; the id of the new text,
// or null when none applies.
OdDbObjectId AddWatermark(const WatermarkSettings& settings, OdDbDatabase* pDb, const OdString& viewName,
                          const ODCOLORREF* palette, int count);

// The converter's form: always 0.
int wm_rgb(const CDrawingConverter& converter, OdDbDatabase* pDb, const OdString& viewName,
           const ODCOLORREF* palette, int count, OdDbObjectId* pAdded = nullptr);

// Erases the entity when the scope ends, whichever way it ends.
class WatermarkScope
{
public:
  WatermarkScope() = default;
  explicit WatermarkScope(const OdDbObjectId& id) : m_id(id) {}
  WatermarkScope(const WatermarkScope&) = delete;
  WatermarkScope& operator=(const WatermarkScope&) = delete;
  ~WatermarkScope() { remove(); }
  void reset(const OdDbObjectId& id)
  {
    remove();
    m_id = id;
  }
  void remove();

private:
  OdDbObjectId m_id;
};
