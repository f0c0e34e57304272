/*
 * Turns the attributes of DGN texts into a multi-line text style and inline format codes. The
 * style lookup fills the TextFormatState with the values in force at the start; each fragment then
 * compares its text with that state, writes codes for the differences and moves the state on. The
 * same state therefore has to pass through the fragments in the order in which they are joined.
 * Heights, angles and factors are compared with a small tolerance.
 */
#include "text/DgnTextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "OdCmEntityColor.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdGiTextStyle.h"
#include "context/DgnImportContext.h"
#include "conversions/DgnCellTransforms.h"
#include "conversions/DgnTextConversions.h"
#include "database/DgDatabase.h"
#include "elements/DgTextRecord.h"
#include "importer/DgnImporter.h"
#include "registry/DgnCreatedObjects.h"
#include "support/DgnNumbers.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "textstyles/DgnTextStyles.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Differences up to this size write no code: a height of 2.50005 after 2.5 counts as unchanged.
const double kCodeTolerance = 1e-4;
const OdUInt32 kTrueTypeFont = 2;


// A NaN difference fails both comparisons and so counts as no difference.
bool differs(double d)
{
  return d > kCodeTolerance || d < -kCodeTolerance;
}

// The spacing factor a text's inline code carries: the value itself for a
// factor spacing, else the advance it adds relative to the text's length.
double trackingOf(double length, double value, bool factorKind)
{
  if (factorKind)
    return value;
  // Takes 0.7 of the width as the normal advance: a width of 10 has the base 7, so a spacing of
  // 1.4 gives 8.4 / 7 = 1.2. A zero width gives 1.0 instead of a division by zero.
  const double base = 0.7 * std::fabs(length);
  return isNearZero(base) ? 1.0 : (base + value) / base;
}

template <class E> OdDgDatabase* databaseOf(const E* e)
{
  return e ? e->database() : nullptr;
}

// The DGN text style an element names, else its table's default style.
OdDgTextStyleTableRecordPtr dgnTextStyleOf(OdDgDatabase* db, OdInt32 entryId)
{
  if (!db)
    return OdDgTextStyleTableRecordPtr();
  const OdDgTextStyleTablePtr table = db->getTextStyleTable();
  if (table.isNull())
    return OdDgTextStyleTableRecordPtr();
  // Zero and negative numbers go straight to the default style, and so does an entry that is not
  // found or does not open. An object of another class throws instead.
  if (entryId > 0)
  {
    const OdDgElementId id = table->getAtEntryId(OdUInt32(entryId));
    if (!id.isNull())
    {
      OdRxObjectPtr object = id.openObject();
      if (!object.isNull())
      {
        if (!object->isKindOf(OdDgTextStyleTableRecord::desc()))
          throw OdError(eNotThatKindOfClass);
        return OdDgTextStyleTableRecord::cast(object.get());
      }
    }
  }
  return table->getDefaultStyle();
}

// The style of a multi-line text from the element's own values; texts and
// text nodes carry the same ones.
template <class E>
OdDbObjectId mtextStyleFor(const E* e, OdDbDatabase* target, TextFormatState& state, bool create, double size)
{
  OdDgDatabase* dgnDb = databaseOf(e);
  if (!e || (!dgnDb && !target))
    return OdDbObjectId();
  const OdDgTextStyleTableRecordPtr dgnStyle = dgnTextStyleOf(dgnDb, e->getTextStyleEntryId());
  OdGiTextStyle gi;
  if (!dgnStyle.isNull())
    dgnStyle->getGiTextStyle(gi);

  const double h = std::fabs(e->getCharacterHeight());
  const double length = std::fabs(e->getCharacterWidth());
  // The width travels as a ratio to the height: 1.5 wide and 3 high gives 0.5. When either is zero
  // the factor stays 1.0, so the style gets neither a zero nor an infinite scale.
  double xs = 1.0;
  if (!isNearZero(h) && !isNearZero(length / h))
    xs = length / h;
  if (isNearZero(size))
    size = h;
  gi.setBackward(e->getBackwardsFlag());
  gi.setUpsideDown(e->getUpsideDownFlag());
  gi.setTextSize(size);
  gi.setXScale(xs);
  gi.setVertical(e->getVerticalFlag());

  const double slant = e->getSlantAngle();
  const bool bold = e->getBoldFlag();
  // A slant flag without an angle means an italic font; with an angle the font stays upright and
  // the angle does the slanting, so the two never add up.
  const bool italic = e->getSlantFlag() && isNearZero(slant);

  OdString fontName;
  const OdDgFontTableRecordPtr font = dgnDb ? OdDgFontTable::getFontOrDefault(dgnDb, e->getFontEntryId())
                                            : OdDgFontTableRecordPtr();
  if (!font.isNull())
  {
    fontName = font->getName();
    if (font->getType() == kTrueTypeFont)
      gi.setFont(fontName, bold, italic, 0, 0);
    else
    {
      // An SHX or resource font is found by its file: a typeface would
      // send the drawing to the system's fonts instead.
      gi.setFont(OdString(), false, false, 0, 0);
      gi.setFileName(fontName);
    }
  }
  // The angle needs the slant flag as well, and vertical text gets none in its style.
  gi.setObliquingAngle(e->getSlantFlag() && !isNearZero(slant) && !e->getVerticalFlag() ? slant : 0.0);
  loadDgnTextStyleFonts(gi, dgnDb, font.get());

  double spacing = 0.0;
  OdDgTextProperties::SpacingType kind = OdDgTextProperties::kSpacingNone;
  e->getCharacterSpacing(spacing, kind);
  // The values in force before the first fragment. Underline and overline start off whatever the
  // element says, so an underlined text still writes its code; the height is the one given to the
  // style, so a text of another height writes a relative one.
  state.underline = false;
  state.overline = false;
  state.bold = bold;
  state.italic = italic;
  state.widthFactor = xs;
  state.height = size;
  state.fontName = fontName;
  state.oblique = slant;
  state.tracking = trackingOf(length, spacing, false);

  if (target)
  {
    const OdDbTextStyleTablePtr table = OdDbTextStyleTable::cast(target->getTextStyleTableId().openObject().get());
    if (!table.isNull())
    {
      // The first match in table order wins, and it is returned even when `create` is false. Fonts
      // are compared by pointer, so both styles need theirs loaded before the test.
      for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
      {
        const OdDbTextStyleTableRecordPtr rec = OdDbTextStyleTableRecord::cast(it->getRecord().get());
        if (rec.isNull())
          continue;
        OdGiTextStyle other;
        giStyleFromRecord(rec.get(), other);
        loadRecordFonts(other, target);
        // Size, width and slant travel as inline codes: only the fonts and
        // the direction make a style of its own.
        if (other.getFont().get() == gi.getFont().get() && other.getBigFont().get() == gi.getBigFont().get() &&
            other.isVertical() == gi.isVertical() && other.isBackward() == gi.isBackward() &&
            other.isUpsideDown() == gi.isUpsideDown())
        {
          markResourceUsed(it->getRecordId());
          return it->getRecordId();
        }
      }
    }
  }
  return findOrCreateTextStyle(target, gi, create, false);
}

OdString numberCode(const wchar_t* code, double value, const wchar_t* tail)
{
  return OdString(code) + formatMTextNumber(value) + OdString(tail);
}
} // namespace

OdString formatMTextNumber(double value)
{
  // The largest double takes 309 digits before the point; with a sign, the point and six decimals
  // it still fits.
  char buf[512];
  std::snprintf(buf, sizeof(buf), "%f", value);
  std::string s(buf);
  // snprintf takes its decimal separator from the C locale, which may be a comma.
  std::replace(s.begin(), s.end(), ',', '.');
  return OdString(s.c_str());
}

OdDbObjectId getMTextStyleForText(const OdDgTextElement* text, OdDbDatabase* target, TextFormatState& state,
                                  bool create, double size)
{
  return mtextStyleFor(text, target, state, create, size);
}

OdDbObjectId getMTextStyleForTextNode(const OdDgTextNodeElement* node, OdDbDatabase* target,
                                      TextFormatState& state, bool create, double size)
{
  return mtextStyleFor(node, target, state, create, size);
}

OdString getTextFontName(const OdDgTextElement* text, bool& trueType)
{
  OdDgDatabase* db = databaseOf(text);
  if (!db)
    return OdString();
  const OdDgFontTableRecordPtr font = OdDgFontTable::getFontOrDefault(db, text->getFontEntryId());
  if (font.isNull())
    return OdString();
  trueType = font->getType() == kTrueTypeFont;
  return font->getName();
}

// Codes go out before the characters they apply to, and each one written is matched by an update
// of `state`, so the next fragment repeats nothing.
OdString formatTextFragment(const OdDgTextElement* text, TextFormatState& state)
{
  if (!text)
    return OdString();
  const double a = text->getSlantAngle();
  const double length = std::fabs(text->getCharacterWidth());
  const double h = std::fabs(text->getCharacterHeight());
  const double wf = isNearZero(h) ? 1.0 : length / h;
  double spacing = 0.0;
  OdDgTextProperties::SpacingType kind = OdDgTextProperties::kSpacingNone;
  text->getCharacterSpacing(spacing, kind);
  const double t = trackingOf(length, spacing, kind == OdDgTextProperties::kSpacingFactor);
  const bool underline = text->getUnderlineFlag();
  const bool overline = text->getOverlineFlag();
  const bool bold = text->getBoldFlag();
  const bool italic = text->getSlantFlag() && isNearZero(a);

  const OdCmColor colour = getElementColor(text);
  bool trueColour = false;
  OdInt32 index = 0, rgb = 0;
  if (colour.isByACI())
    index = colour.colorIndex();
  else if (colour.isByLayer())
    index = 256;
  else
  {
    trueColour = true;
    // Red sits in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023,
    // written as "\c33023;".
    rgb = OdInt32(colour.red()) | (OdInt32(colour.green()) << 8) | (OdInt32(colour.blue()) << 16);
  }

  // Has to start as false, because getTextFontName leaves the flag alone when it finds no font.
  bool trueType = false;
  OdString fontName = getTextFontName(text, trueType);
  // Without a font name the text stays in the font in force, and no font code is written for it.
  if (fontName.isEmpty())
    fontName = state.fontName;

  OdString out;
  // Bold, italic and character set are part of the font code itself: a bold, upright font with
  // character set 0 ends in "|b1|i0|c000|p0;".
  auto trueTypeCode = [&]() {
    char tail[64];
    std::snprintf(tail, sizeof(tail), "|b%d|i%d|c%03u|p0;", bold ? 1 : 0, italic ? 1 : 0,
                  unsigned(getCharsetForCodePage(text->getCodePage())));
    out += OdString(L"\\f") + fontName + OdString(tail);
  };
  if (fontName != state.fontName)
  {
    if (trueType)
      trueTypeCode();
    else if (DgnImporter* importer = currentImporter())
    {
      out += OdString(L"\\F") + fontName + OdString(L".shx;");
      importer->resolveShxFont(fontName);
    }
    state.fontName = fontName;
    state.bold = bold;
    state.italic = italic;
  }
  else if (trueType && (bold != state.bold || italic != state.italic))
  {
    trueTypeCode();
    state.bold = bold;
    state.italic = italic;
  }

  if (underline != state.underline)
  {
    out += underline ? L"\\L" : L"\\l";
    state.underline = underline;
  }
  if (overline != state.overline)
  {
    out += overline ? L"\\O" : L"\\o";
    state.overline = overline;
  }

  bool colourDiffers = trueColour != state.trueColour;
  // Only the low 24 bits count, since the caller may have seeded the state with a raw colour value
  // that has more bits set above them.
  if (!colourDiffers)
    colourDiffers = trueColour ? (rgb & 0xFFFFFF) != (state.rgb & 0xFFFFFF) : index != state.colourIndex;
  if (colourDiffers)
  {
    OdString code;
    if (trueColour)
      code.format(L"\\c%d;", int(rgb));
    else
      code.format(L"\\C%d;", int(index));
    out += code;
    state.trueColour = trueColour;
    // The field of the other colour kind is reset, so that no stale value stays behind.
    state.colourIndex = trueColour ? 0 : index;
    state.rgb = trueColour ? rgb : 0;
  }

  if (differs(state.height - h))
  {
    // Heights travel relative to the one in force, so that the entity's
    // own height keeps scaling the whole text.
    const double base = isNearZero(state.height) ? 1.0 : state.height;
    // Going from height 2 to 3 writes "\H1.500000x;", and going back to 2 writes "\H0.666667x;".
    // This works only because the state takes the new height right after.
    out += numberCode(L"\\H", h / base, L"x;");
    state.height = h;
  }
  if (differs(state.oblique - a))
  {
    // The slant is held in radians and the code takes degrees: 0.261799 is written as 15.
    out += numberCode(L"\\Q", a * 180.0 / M_PI, L";");
    state.oblique = a;
  }
  if (differs(state.widthFactor - wf))
  {
    out += numberCode(L"\\W", wf, L";");
    state.widthFactor = wf;
  }
  if (differs(state.tracking - t))
  {
    out += numberCode(L"\\T", t, L";");
    state.tracking = t;
  }

  OdString s = text->getText();
  if (!getConvertEmptyDataFieldsToSpaces())
  {
    const OdUInt32 fields = text->getEnterDataFieldCount();
    for (OdUInt32 i = 0; i < fields; ++i)
    {
      OdDgTextEditField field;
      if (text->getEnterDataField(i, &field) != eOk)
        continue;
      DgnDataField range;
      range.start = field.startPosition;
      range.length = field.length;
      s = markEmptyDataField(s, range);
    }
  }
  // A single backslash would start a format code. The doubling follows the data fields, because
  // their start positions count characters of the undoubled text.
  s.replace(L"\\", L"\\\\");
  out += s;
  const OdUInt32 feeds = text->getAttributeExtByte7();
  for (OdUInt32 i = 0; i < feeds; ++i)
    out += L"\\P";
  return out;
}

OdString formatTextNodeTabStops(const OdDgTextNodeElement* node)
{
  if (!node)
    return OdString();
  std::vector<double> stops = node->getTabStops();
  if (stops.empty())
  {
    // Children that are not texts are passed over, and the search ends at the first text with tab
    // stops; stops of several texts are not merged.
    for (const OdDgElementPtr& child : node->getChildren())
    {
      const OdDgTextElement* text = OdDgText3d::cast(child.get()).get();
      if (!text)
        text = OdDgText2d::cast(child.get()).get();
      if (!text)
        continue;
      stops = text->getTabStops();
      if (!stops.empty())
        break;
    }
  }
  if (stops.empty())
    return OdString();
  std::sort(stops.begin(), stops.end());
  std::string list;
  for (double v : stops)
  {
    char buf[512];
    std::snprintf(buf, sizeof(buf), "%f", v);
    std::string s(buf);
    std::replace(s.begin(), s.end(), ',', '.');
    // Infinities and NaN have no decimal point and no place on a ruler.
    if (s.find('.') == std::string::npos)
      continue;
    // 12.500000 becomes 12.5 and 4.000000 becomes 4. The point, known to be present by now, stops
    // the loop, so the zeros of 100 survive.
    while (!s.empty() && s.back() == '0')
      s.pop_back();
    if (!s.empty() && s.back() == '.')
      s.pop_back();
    if (s.empty())
      s = "0";
    list += s + ",";
  }
  // Happens when none of the stops was a finite number; back() below needs at least one character.
  if (list.empty())
    return OdString();
  // The comma after the last stop turns into the end of the code: stops 12.5 and 4 give "\pt
  // 4,12.5;".
  list.back() = ';';
  return OdString(L"\\pt ") + OdString(list.c_str());
}
} // namespace TD_DGN_IMPORT
