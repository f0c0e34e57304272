/*
 * Adds a text entity to a drawing for the view about to be drawn and lets it be erased again
 * afterwards. The converter's options are first copied into a settings struct, which then decides
 * whether the view gets the text, where it goes and in which colour. Text with paragraph breaks
 * becomes a multi-line entity placed here, while other text becomes a single-line entity that may
 * carry a marker for percent placement. The id of the new entity is handed back to the caller, and
 * removal works from such an id.
 */
#include "Watermark.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "DatabaseOperations.h"
#include "DrawingConverter.h"
#include "MessageLog.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeExtents3d.h"

// Prefix for a single-line text whose stored position holds percentages instead of drawing
// coordinates. It becomes part of the text string, so whatever reads the entity must recognise
// exactly these characters.
const char* const kWatermarkPercentMarker = "%% USE PERCENT %%";

namespace
{
// The leading decimal number of a text; 0 when it does not begin with one
// (and for texts that would read as infinite or not a number).
double leadingNumber(const std::string& text)
{
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t')
    ++begin;
  // strtod also accepts words such as "inf" and "nan", so a text must begin like a number before
  // it is parsed. Trailing characters are ignored: "50%" gives 50.
  if (!((*begin >= '0' && *begin <= '9') || *begin == '-' || *begin == '+' || *begin == '.'))
    return 0.0;
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  // Catches what passes the first-character test but is still not finite, such as "-inf" or
  // "1e999".
  return std::isfinite(value) ? value : 0.0;
}

// Leading decimal digits after optional blanks and a sign; anything else 0.
// Values far outside a colour's range stay outside it.
long leadingInteger(const std::string& text)
{
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t')
    ++p;
  bool negative = false;
  if (*p == '+' || *p == '-')
    negative = *p++ == '-';
  long value = 0;
  // Digits stop being added once the value reaches 100000, so it cannot overflow however long the
  // text is. "1234567" ends as 123456, still far above 255.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value < 100000)
      value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

bool isModelView(const OdString& viewName)
{
  return viewName.iCompare(OdString("ModelSpace")) == 0 || viewName.iCompare(OdString("Last Saved View")) == 0;
}

OdString formatNow(time_t now, const char* format)
{
  struct tm local;
  localtime_r(&now, &local);
  char buffer[80];
  // The result is the number of characters written, or 0 if they do not fit, so the string is
  // built from that length and not from a terminator.
  size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return OdString(std::string(buffer, n), CP_UTF_8);
}

// Where a percent-placed paragraph text goes: the drawing walk places only
// single-line texts by percent, so a multi-line one is placed here, against
// the extents of what the block holds.
bool percentPlace(OdDbBlockTableRecord* pBlock, double xPercent, double yPercent, OdGePoint3d& position)
{
  OdGeExtents3d sum;
  for (OdDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr pEntity = it->entity();
    OdGeExtents3d box;
    // Entities that report no usable extents are skipped, so they neither distort the box nor stop
    // the placement.
    if (!pEntity.isNull() && pEntity->getGeomExtents(box) == eOk && box.isValidExtents())
      sum.addExt(box);
  }
  if (!sum.isValidExtents())
    return false;
  // With x extents from 100 to 300, 25 percent gives 100 + 200 * 25 / 100 = 150. Only x and y are
  // changed, and on failure the position is left untouched.
  position.x = sum.minPoint().x + (sum.maxPoint().x - sum.minPoint().x) * xPercent / 100.0;
  position.y = sum.minPoint().y + (sum.maxPoint().y - sum.minPoint().y) * yPercent / 100.0;
  return true;
}
} // namespace

WatermarkSettings watermarkSettingsOf(const CDrawingConverter& converter)
{
  WatermarkSettings s;
  s.text = converter.GetWMContents();
  s.height = converter.GetWMHeight();
  s.x = converter.GetWMX();
  s.y = converter.GetWMY();
  s.angle = converter.GetWMAngle();
  s.styleName = converter.GetWMTextStyle();
  s.anchor = converter.GetWMAnchor();
  s.layout = converter.GetWMLayout();
  s.colorIndex = converter.GetWMColor();
  s.rgb = converter.GetWMRGB();
  s.defaultFont = converter.GetDefaultFont().c_str();
  return s;
}

bool watermarkApplies(const WatermarkSettings& settings, const OdString& viewName)
{
  if (settings.text.isEmpty())
    return false;
  // Without a layout name only the model views qualify; with one, the view name must match it,
  // ignoring case.
  if (settings.layout.empty())
    return isModelView(viewName);
  return viewName.iCompare(OdString(settings.layout, CP_UTF_8)) == 0;
}

// A non-empty rgb text takes precedence over the colour index, even when it is malformed: the
// result is then 7, not the configured index.
int watermarkColorIndex(const WatermarkSettings& settings, const ODCOLORREF* palette, int count)
{
  if (settings.rgb.empty())
    return settings.colorIndex >= 1 && settings.colorIndex <= 255 ? settings.colorIndex : 7;
  std::string text = settings.rgb;
  // Brackets become blanks, which the number parser skips, so "(255, 0, 0)" and "255,0,0" read
  // alike.
  for (char& c : text)
    if (c == '(' || c == ')')
      c = ' ';
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;)
  {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  // Empty pieces count as parts, so "1,2,3," has four and is refused.
  if (parts.size() != 3)
    return 7;
  long rgb[3];
  for (int i = 0; i < 3; ++i)
  {
    rgb[i] = leadingInteger(parts[i]);
    if (rgb[i] < 0 || rgb[i] > 255)
    {
      logMessageString("Error in wm_rgb", text);
      return 7;
    }
  }
  int best = -1;
  long bestDistance = 0;
  for (int i = 0; palette != nullptr && i < count; ++i)
  {
    long dr = long(ODGETRED(palette[i])) - rgb[0];
    long dg = long(ODGETGREEN(palette[i])) - rgb[1];
    long db = long(ODGETBLUE(palette[i])) - rgb[2];
    long distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index among equally near entries. For 255,0,0 an
    // entry of 250,0,0 has distance 25 and loses to an exact match at 0. A null or empty palette
    // leaves best at -1, which gives 7.
    if (best < 0 || distance < bestDistance)
    {
      best = i;
      bestDistance = distance;
    }
  }
  return best < 0 ? 7 : best;
}

OdString watermarkReplaceDates(const OdString& text, time_t now)
{
  static const struct
  {
    const char* token;
    const char* format;
  } kTokens[] = {
      {"%%%sysdate%%%", "%d-%b-%Y"},
      {"%%%systime%%%", "%d-%b-%Y  %H:%M:%S"},
      {"$$$sysdate$$$", "%d-%b-%Y"},
      {"$$$systime$$$", "%d-%b-%Y  %H:%M:%S"},
  };
  for (const auto& entry : kTokens)
  {
    OdString token(entry.token);
    if (text.find(token.c_str()) < 0)
      continue;
    OdString result = text;
    result.replace(token.c_str(), formatNow(now, entry.format).c_str());
    return result;
  }
  return text;
}

OdDbObjectId AddWatermark(const WatermarkSettings& settings, OdDbDatabase* pDb, const OdString& viewName,
                          const ODCOLORREF* palette, int count)
{
  if (pDb == nullptr || !watermarkApplies(settings, viewName))
    return OdDbObjectId();
  traceMessage("Processing Watermark");
  const double height = settings.height > 0.0 ? settings.height : 10.0;

  OdGePoint3d position;
  bool percent = false;
  double xValue = leadingNumber(settings.x), yValue = leadingNumber(settings.y);
  if (!settings.anchor.empty())
  {
    char* end = nullptr;
    unsigned long long handle = std::strtoull(settings.anchor.c_str(), &end, 16);
    // The anchor must be a hexadecimal handle from start to end: "2F" is 47, while "2F " is
    // refused. A bad, zero or unresolved handle means no watermark instead of a fallback position.
    if (end == settings.anchor.c_str() || *end != '\0' || handle == 0)
      return OdDbObjectId();
    OdDbObjectPtr pObject = pDb->getOdDbObjectId(OdDbHandle(OdUInt64(handle))).openObject();
    if (pObject.isNull())
      return OdDbObjectId();
    // The class is compared exactly, so only plain points and lines serve as anchors. The x and y
    // settings then act as offsets, and a percent sign in them has no effect.
    if (pObject->isA() == OdDbPoint::desc())
    {
      OdGePoint3d at = OdDbPoint::cast(pObject)->position();
      position.set(at.x + xValue, at.y + yValue, 0.0);
    }
    else if (pObject->isA() == OdDbLine::desc())
    {
      OdDbLinePtr pLine = OdDbLine::cast(pObject);
      // The minima are taken separately, giving the lower left corner of the line's box, which
      // need not be an endpoint. A line from (10,50) to (40,20) anchors at (10,20).
      position.set(std::min(pLine->startPoint().x, pLine->endPoint().x) + xValue,
                   std::min(pLine->startPoint().y, pLine->endPoint().y) + yValue, 0.0);
    }
    else
      return OdDbObjectId();
  }
  else
  {
    position.set(xValue, yValue, 0.0);
    // One percent sign in either setting makes both values percentages.
    percent = settings.x.find('%') != std::string::npos || settings.y.find('%') != std::string::npos;
  }

  OdString text = watermarkReplaceDates(settings.text, std::time(nullptr));
  // "/P" is accepted as another spelling of the multi-line paragraph code, so "A/PB" becomes
  // "A\PB" and takes the paragraph branch below.
  text.replace(L"/P", L"\\P");
  const bool paragraphs = text.find(L"\\P") > 0;

  const OdString styleName(settings.styleName.empty() ? settings.defaultFont : settings.styleName, CP_UTF_8);
  OdDbObjectId styleId;
  {
    OdDbTextStyleTablePtr pStyles = pDb->getTextStyleTableId().safeOpenObject();
    styleId = pStyles->getAt(styleName);
  }
  const OdDbObjectId layerId = GetLayerId(pDb, OdString("0"));
  const int colorIndex = watermarkColorIndex(settings, palette, count);
  // A named layout is not looked up here: the text goes into the block of the active layout, so
  // that layout has to be active before the call.
  const OdDbObjectId blockId = settings.layout.empty() && isModelView(viewName) ? pDb->getModelSpaceId()
                                                                                : pDb->getActiveLayoutBTRId();
  OdDbBlockTableRecordPtr pBlock = blockId.safeOpenObject(OdDb::kForWrite);

  if (!paragraphs)
  {
    OdDbTextPtr pText = OdDbText::createObject();
    // The position still holds the raw percentages here, and the marker tells the later placement
    // to interpret them.
    if (percent)
      text = OdString(kWatermarkPercentMarker) + text;
    OdDbObjectId id = pBlock->appendOdDbEntity(pText);
    pText->setPosition(position);
    pText->setAlignmentPoint(position);
    pText->setHeight(height);
    pText->setWidthFactor(1.0);
    pText->setTextString(text);
    pText->setHorizontalMode(OdDb::kTextLeft);
    pText->setVerticalMode(OdDb::kTextBottom);
    if (!styleId.isNull())
      pText->setTextStyle(styleId);
    pText->setLayer(layerId);
    pText->setRotation(settings.angle);
    pText->setOblique(0.0);
    pText->setColorIndex(OdInt16(colorIndex));
    return id;
  }

  // Must run before the new entity is appended, so that the extents cover only what the block
  // already held. A block without usable extents puts the text at the origin.
  if (percent && !percentPlace(pBlock, xValue, yValue, position))
    position.set(0.0, 0.0, 0.0);
  OdDbMTextPtr pMText = OdDbMText::createObject();
  OdDbObjectId id = pBlock->appendOdDbEntity(pMText);
  pMText->setLocation(position);
  pMText->setAttachment(OdDbMText::kBottomLeft);
  pMText->setTextHeight(height);
  pMText->setContents(text);
  // An unknown style name falls back to the drawing's current text style; the single-line branch
  // simply leaves the style unset.
  pMText->setTextStyle(styleId.isNull() ? pDb->getTEXTSTYLE() : styleId);
  pMText->setLayer(layerId);
  pMText->setRotation(settings.angle);
  pMText->setColorIndex(OdInt16(colorIndex));
  pMText->setLineSpacingFactor(0.8);
  return id;
}

// Passes the converter's settings on and stops drawing library errors from reaching the caller.
// The result is 0 in either case, so success shows only in pAdded, which receives a null id when
// nothing was added.
int wm_rgb(const CDrawingConverter& converter, OdDbDatabase* pDb, const OdString& viewName, const ODCOLORREF* palette,
           int count, OdDbObjectId* pAdded)
{
  OdDbObjectId id;
  try
  {
    id = AddWatermark(watermarkSettingsOf(converter), pDb, viewName, palette, count);
  }
  catch (const OdError& error)
  {
    // A drawing that refuses the text gets no watermark; the view is drawn.
    logMessageOdString("Error in wm_rgb", error.description());
  }
  if (pAdded != nullptr)
    *pAdded = id;
  return 0;
}

void WatermarkScope::remove()
{
  if (m_id.isNull())
    return;
  OdDbObjectId id = m_id;
  // Cleared before the erase is tried, so a second call does nothing, even after a failure.
  m_id.setNull();
  try
  {
    OdDbObjectPtr pObject = id.openObject(OdDb::kForWrite);
    if (!pObject.isNull())
      pObject->erase();
  }
  catch (...)
  {
    // A destructor must not throw; an entity that cannot be erased stays.
    logMessage("Watermark could not be removed");
  }
}
