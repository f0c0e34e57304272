/*
 * Converts a table cell's text between its stored item tree and paragraphs of styled runs, and
 * edits that tree directly. Reading descends from parseTextBlock to the runs with one working
 * style, which the levels change in turn and which is copied into each run; the block handed in is
 * consumed on the way. writeTextBlock goes the other way and writes a run either in full or as the
 * difference from the run before it. The upkeep functions bypass the runs and rebuild just the
 * elements whose format or ids change. Reading and writing share the property table and value
 * texts below.
 */
#include "texttables/DgTableCellContent.h"

#include <cstdlib>
#include <cwctype>
#include <string>

#include "database/DgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgTextRecord.h"
#include "texttables/DgTableElementGrid.h"
#include "OdError.h"

namespace
{
typedef OdDgTableCellContentTextStyleAndOverrides Style;

// One row per style property: the name it has in the document, and the kind that decides which
// storage holds it and how its text is read and written.
struct PropertyInfo
{
  const OdChar* name;
  Style::ValueKind kind;
};

// Indexed by the Property value, so the rows must stand in the order of that enumeration. A
// missing row would still compile and leave a null name at the end of the table.
const PropertyInfo kProperties[Style::kPropertyCount] = {
    {L"isVertical", Style::kBoolValue},
    {L"isBackwards", Style::kBoolValue},
    {L"isUpsideDown", Style::kBoolValue},
    {L"justification", Style::kJustificationValue},
    {L"lineSpacingType", Style::kLineSpacingValueKind},
    {L"lineSpacingValue", Style::kDoubleValue},
    {L"isFullJustification", Style::kBoolValue},
    {L"textHeight", Style::kDoubleValue},
    {L"widthFactor", Style::kDoubleValue},
    {L"characterSpacingType", Style::kCharacterSpacingValueKind},
    {L"characterSpacingValue", Style::kDoubleValue},
    {L"isSuperScript", Style::kBoolValue},
    {L"isSubScript", Style::kBoolValue},
    {L"hasColor", Style::kBoolValue},
    {L"color", Style::kIntegerValue},
    {L"font", Style::kIntegerValue},
    {L"bigFont", Style::kIntegerValue},
    {L"isItalic", Style::kBoolValue},
    {L"isBold", Style::kBoolValue},
    {L"customSlantAngle", Style::kDoubleValue},
    {L"isUnderlined", Style::kBoolValue},
    {L"underlineOffset", Style::kDoubleValue},
    {L"underlineColor", Style::kIntegerValue},
    {L"underlineLineStyle", Style::kIntegerValue},
    {L"underlineWeight", Style::kIntegerValue},
    {L"isOverlined", Style::kBoolValue},
    {L"overlineOffset", Style::kDoubleValue},
    {L"overlineColor", Style::kIntegerValue},
    {L"overlineLineStyle", Style::kIntegerValue},
    {L"overlineWeight", Style::kIntegerValue},
    {L"showBackground", Style::kBoolValue},
    {L"backgroundBorderColor", Style::kIntegerValue},
    {L"backgroundBorderWeight", Style::kIntegerValue},
    {L"backgroundBorderLineStyle", Style::kIntegerValue},
    {L"backgroundFillColor", Style::kIntegerValue},
    {L"backgroundBorderPadding", Style::kPairValue},
};

// The run properties in the order a run's overrides are written; readers
// of the document expect the fill colour before the border line style and
// weight.
const Style::Property kRunWriteOrder[] = {
    Style::kTextHeight,          Style::kWidthFactor,          Style::kCharacterSpacingType,
    Style::kCharacterSpacingValue, Style::kIsSuperScript,      Style::kIsSubScript,
    Style::kHasColor,            Style::kColor,                Style::kFont,
    Style::kBigFont,             Style::kIsItalic,             Style::kIsBold,
    Style::kCustomSlantAngle,    Style::kIsUnderlined,         Style::kUnderlineOffset,
    Style::kUnderlineColor,      Style::kUnderlineLineStyle,   Style::kUnderlineWeight,
    Style::kIsOverlined,         Style::kOverlineOffset,       Style::kOverlineColor,
    Style::kOverlineLineStyle,   Style::kOverlineWeight,       Style::kShowBackground,
    Style::kBackgroundBorderColor, Style::kBackgroundFillColor, Style::kBackgroundBorderLineStyle,
    Style::kBackgroundBorderWeight, Style::kBackgroundBorderPadding,
};

// Serves both directions. The codes have gaps, 2 being followed by 6, so the table is searched and
// not indexed.
const struct
{
  const OdChar* text;
  OdUInt32 code;
} kJustifications[] = {
    {L"left,top", 0},       {L"left,middle", 1},      {L"left,bottom", 2},     {L"center,top", 6},
    {L"center,middle", 7},  {L"center,bottom", 8},    {L"right,top", 12},      {L"right,middle", 13},
    {L"right,bottom", 14},  {L"left,baseline", 16},   {L"center,baseline", 20}, {L"right,baseline", 24},
};

bool isBlank(OdChar c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// Reads the leading decimal number of text[pos..]: optional sign, digits
// with an optional fraction, an optional exponent. No number (and no
// infinity, NaN or hexadecimal form) reads as 0. `pos` moves past what was
// read.
double leadingDouble(const OdString& text, int& pos)
{
  const int n = text.getLength();
  while (pos < n && isBlank(text[pos]))
    ++pos;
  std::string s;
  int i = pos;
  // Characters are gathered in s while i runs ahead; pos moves on only once a number has been
  // found.
  if (i < n && (text[i] == L'+' || text[i] == L'-'))
    s += static_cast<char>(text[i++]);
  int digits = 0;
  while (i < n && text[i] >= L'0' && text[i] <= L'9')
    s += static_cast<char>(text[i++]), ++digits;
  if (i < n && text[i] == L'.')
  {
    s += '.';
    ++i;
    while (i < n && text[i] >= L'0' && text[i] <= L'9')
      s += static_cast<char>(text[i++]), ++digits;
  }
  // A sign or a point alone is no number. pos then stays behind the skipped blanks, at the first
  // character that could not be read.
  if (digits == 0)
    return 0.0;
  // The exponent is gathered apart and joined only if it has digits. "2e5" reads as 200000, while
  // "2ex" reads as 2 and leaves pos at the "e".
  if (i < n && (text[i] == L'e' || text[i] == L'E'))
  {
    int j = i + 1;
    std::string e = "e";
    if (j < n && (text[j] == L'+' || text[j] == L'-'))
      e += static_cast<char>(text[j++]);
    int expDigits = 0;
    while (j < n && text[j] >= L'0' && text[j] <= L'9')
      e += static_cast<char>(text[j++]), ++expDigits;
    if (expDigits > 0)
    {
      s += e;
      i = j;
    }
  }
  pos = i;
  // Only C-locale digits and marks were gathered, so the conversion cannot
  // meet a locale's decimal separator other than '.'.
  const double v = std::strtod(s.c_str(), nullptr);
  return v;
}

// Works on its own copy, so names and values can be compared without regard to case while the
// stored text keeps its spelling.
OdString upper(OdString text)
{
  text.makeUpper();
  return text;
}

// Takes the first item named `name` out of `list`.
bool take(OdDgProcessedXmlItemList& list, const OdChar* name, OdDgProcessedXmlItem& item)
{
  if (!list.getItem(name, item))
    return false;
  // Removal is what lets the loop in readParagraphs move on to the next "Paragraph" and come to an
  // end.
  list.removeItem(name);
  return true;
}

// The default stands in for a missing item only; an item that is present but empty gives its empty
// text.
OdString takeText(OdDgProcessedXmlItemList& list, const OdChar* name, const OdChar* defaultText)
{
  OdDgProcessedXmlItem item;
  return take(list, name, item) ? item.getText() : OdString(defaultText);
}

OdString itemText(const OdDgProcessedXmlItemList& list, const OdChar* name, const OdChar* defaultText)
{
  OdDgProcessedXmlItem item;
  return list.getItem(name, item) ? item.getText() : OdString(defaultText);
}

// A plain item gives an empty list, so callers need no check of their own and simply find nothing
// in it. The list is returned by value: whoever changes it has to put it back, as rebuildAt does.
OdDgProcessedXmlItemList childrenOf(const OdDgProcessedXmlItem& item)
{
  return item.isComplex() ? item.getChildren() : OdDgProcessedXmlItemList();
}

// The list is taken by value, so naming it does not rename the caller's list. Without a list the
// result is an element with nothing but its name, such as "Tab".
OdDgProcessedXmlItem complexItem(const OdChar* name, OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList())
{
  list.setName(name);
  return OdDgProcessedXmlItem::constructComplex(list);
}

// The text goes in as the list's second text, the same place makeSetEntry puts a property's value
// and applySetEntry reads it from.
OdDgProcessedXmlItem textElement(const OdChar* name, const OdString& text)
{
  OdDgProcessedXmlItemList list;
  list.setName(name);
  list.setSecondText(text);
  return OdDgProcessedXmlItem::constructComplex(list);
}

void append(OdDgProcessedXmlItemList& list, const OdDgProcessedXmlItem& item) { list.insertAt(item, -1); }

// An absolute tolerance of 1e-10 in both directions. It decides whether an override is written
// again for the next run and whether a length counts as zero.
bool differs(double a, double b) { return a - b > 1e-10 || a - b < -1e-10; }
bool nonZero(double v) { return differs(v, 0.0); }

// The match is exact, including case and the missing blank after the comma. An unknown text gives
// 0, which is "left,top".
OdUInt32 readJustification(const OdString& text)
{
  for (const auto& j : kJustifications)
    if (text == j.text)
      return j.code;
  return 0;
}

// Case matters. A text other than the three named here, an empty one included, gives type 1.
OdUInt32 readLineSpacingType(const OdString& text)
{
  if (text == L"exact")
    return 0;
  if (text == L"exactfromlinetop")
    return 2;
  if (text == L"atleast")
    return 3;
  return 1;
}

// Case matters here too. Unknown text gives 0, which characterSpacingTypeToString writes as
// "absolute", just like 1.
OdUInt32 readCharacterSpacingType(const OdString& text)
{
  if (text == L"absolute")
    return 1;
  if (text == L"fixedwidth")
    return 2;
  if (text == L"factor")
    return 3;
  return 0;
}

// For "1.5, 2" the first number ends at the comma, the loop skips the comma and the blank, and the
// second number reads as 2. A single "3" gives 3 and 0.
OdGePoint2d readPair(const OdString& text)
{
  int pos = 0;
  OdGePoint2d p;
  p.x = leadingDouble(text, pos);
  while (pos < text.getLength() && (text[pos] == L',' || isBlank(text[pos])))
    ++pos;
  p.y = leadingDouble(text, pos);
  return p;
}

// Values are rounded to six decimals; the comma and blank between them are what readPair skips.
OdString pairText(const OdGePoint2d& p)
{
  OdString s;
  s.format(L"%0.6f, %0.6f", p.x, p.y);
  return s;
}

// The property's value as a plain item named after it, in its document text.
OdDgProcessedXmlItem propertyItem(const Style& style, Style::Property p)
{
  const OdChar* name = Style::propertyName(p);
  switch (Style::propertyKind(p))
  {
  case Style::kBoolValue:
    return OdDgProcessedXmlItem::constructTyped(name, style.getBool(p), L"true", L"false");
  case Style::kDoubleValue:
    return OdDgProcessedXmlItem::constructDouble(name, 6, style.getDouble(p));
  case Style::kIntegerValue:
    // The cast to a signed number is undone on reading: 4294967295 becomes -1, and
    // tableCellContentInteger turns "-1" back into 4294967295.
    return OdDgProcessedXmlItem::constructInt(name, static_cast<OdInt32>(style.getUInt(p)));
  case Style::kJustificationValue:
    return OdDgProcessedXmlItem::constructText(name, justificationToString(style.getUInt(p)));
  case Style::kLineSpacingValueKind:
    return OdDgProcessedXmlItem::constructText(name, lineSpacingTypeToString(style.getUInt(p)));
  case Style::kCharacterSpacingValueKind:
    return OdDgProcessedXmlItem::constructText(name, characterSpacingTypeToString(style.getUInt(p)));
  case Style::kPairValue:
    return OdDgProcessedXmlItem::constructText(name, pairText(style.getBackgroundBorderPadding()));
  }
  return OdDgProcessedXmlItem::constructNamed(name);
}

// Compares the values alone. Whether the property is overridden in either style is for the caller
// to check first.
bool sameValue(const Style& a, const Style& b, Style::Property p)
{
  switch (Style::propertyKind(p))
  {
  case Style::kBoolValue:
    return a.getBool(p) == b.getBool(p);
  case Style::kDoubleValue:
    return !differs(a.getDouble(p), b.getDouble(p));
  case Style::kPairValue:
    return a.getBackgroundBorderPadding().distanceTo(b.getBackgroundBorderPadding()) <= 1e-10;
  default:
    return a.getUInt(p) == b.getUInt(p);
  }
}

// Every character the wide-character classification counts as white
// space goes, not only the ASCII ones.
OdString trimmedRight(OdString text)
{
  text.trimRight();
  return text;
}
} // namespace

// ---------------------------------------------------------------------------
// Run content and style state.

bool OdDgTableCellContentRun::operator==(const OdDgTableCellContentRun& o) const
{
  // Fields that do not belong to the run's kind count as well, so two text runs differ if one
  // still carries a numerator from earlier use.
  return m_kind == o.m_kind && m_text == o.m_text && m_enterDataFieldText == o.m_enterDataFieldText &&
         m_enterDataFieldJustification == o.m_enterDataFieldJustification && m_numerator == o.m_numerator &&
         m_denominator == o.m_denominator && m_fractionType == o.m_fractionType &&
         m_fractionAlignment == o.m_fractionAlignment && m_field == o.m_field && m_fieldText == o.m_fieldText &&
         m_tabsAfter == o.m_tabsAfter && m_tabsBefore == o.m_tabsBefore;
}

OdDgTableCellContentTextStyleAndOverrides::OdDgTableCellContentTextStyleAndOverrides() { resetOverrides(); }

OdDgTableCellContentTextStyleAndOverrides::~OdDgTableCellContentTextStyleAndOverrides() = default;

// kPropertyCount, the answer of propertyOfName for an unknown name, gives an empty name here and
// does not reach past the table.
const OdChar* OdDgTableCellContentTextStyleAndOverrides::propertyName(Property p)
{
  return p < kPropertyCount ? kProperties[p].name : L"";
}

OdDgTableCellContentTextStyleAndOverrides::ValueKind OdDgTableCellContentTextStyleAndOverrides::propertyKind(Property p)
{
  return p < kPropertyCount ? kProperties[p].kind : kBoolValue;
}

// The comparison is exact, including case. kPropertyCount means that no property has this name,
// and callers have to test for it.
OdDgTableCellContentTextStyleAndOverrides::Property
OdDgTableCellContentTextStyleAndOverrides::propertyOfName(const OdString& name)
{
  for (int i = 0; i < kPropertyCount; ++i)
    if (name == kProperties[i].name)
      return static_cast<Property>(i);
  return kPropertyCount;
}

// The id is set after the reset because resetOverrides clears it as well. Choosing a style
// therefore drops every override made before, while the run content and the default colour stay.
void OdDgTableCellContentTextStyleAndOverrides::setTextStyle(OdUInt32 textStyleId)
{
  resetOverrides();
  m_textStyleId = textStyleId;
}

// Clears flags and values alike, and the style id with them. m_run and m_defaultColor are not
// touched, so parseTextBlock can set the default colour before the style is read.
void OdDgTableCellContentTextStyleAndOverrides::resetOverrides()
{
  m_textStyleId = 0;
  for (int i = 0; i < kPropertyCount; ++i)
  {
    m_overridden[i] = false;
    m_bools[i] = false;
    m_uints[i] = 0;
    m_doubles[i] = 0.0;
  }
  // Height and width factor start at 1 and not at 0, so a reader that ignores the override flags
  // does not meet text of no size.
  m_doubles[kTextHeight] = 1.0;
  m_doubles[kWidthFactor] = 1.0;
  m_padding = OdGePoint2d(0.0, 0.0);
}

// Changes the flag alone. The value stays stored and can still be read after an override is
// removed.
void OdDgTableCellContentTextStyleAndOverrides::setOverridden(Property p, bool on)
{
  if (p < kPropertyCount)
    m_overridden[p] = on;
}

// Returns the stored value whether or not the property is overridden; isOverridden tells whether
// it counts.
bool OdDgTableCellContentTextStyleAndOverrides::getBool(Property p) const { return p < kPropertyCount && m_bools[p]; }

OdUInt32 OdDgTableCellContentTextStyleAndOverrides::getUInt(Property p) const
{
  return p < kPropertyCount ? m_uints[p] : 0;
}

double OdDgTableCellContentTextStyleAndOverrides::getDouble(Property p) const
{
  return p < kPropertyCount ? m_doubles[p] : 0.0;
}

// Setting a value also marks it as overridden, even when the value is false. To undo an override,
// call setOverridden; setting the old value does not do it.
void OdDgTableCellContentTextStyleAndOverrides::setBool(Property p, bool value)
{
  if (p >= kPropertyCount)
    return;
  m_bools[p] = value;
  m_overridden[p] = true;
}

void OdDgTableCellContentTextStyleAndOverrides::setUInt(Property p, OdUInt32 value)
{
  if (p >= kPropertyCount)
    return;
  m_uints[p] = value;
  m_overridden[p] = true;
}

void OdDgTableCellContentTextStyleAndOverrides::setDouble(Property p, double value)
{
  if (p >= kPropertyCount)
    return;
  m_doubles[p] = value;
  m_overridden[p] = true;
}

// The pair lives in m_padding, outside the arrays indexed by property, but its override flag is in
// the common array.
void OdDgTableCellContentTextStyleAndOverrides::setBackgroundBorderPadding(const OdGePoint2d& padding)
{
  m_padding = padding;
  m_overridden[kBackgroundBorderPadding] = true;
}

// The value of a property counts only where both styles override it. Leftover values of removed
// overrides do not make two styles differ, but a flag set on one side does.
bool OdDgTableCellContentTextStyleAndOverrides::isEquivalentTo(const Style& other) const
{
  if (m_textStyleId != other.m_textStyleId || m_defaultColor != other.m_defaultColor || m_run != other.m_run)
    return false;
  for (int i = 0; i < kPropertyCount; ++i)
  {
    const Property p = static_cast<Property>(i);
    if (m_overridden[i] != other.m_overridden[i])
      return false;
    if (m_overridden[i] && !sameValue(*this, other, p))
      return false;
  }
  return true;
}

void OdDgTableCellContentTextIndentations::reset()
{
  m_firstLineIndent = 0.0;
  m_hangingIndent = 0.0;
  m_tabStops.clear();
}

// ---------------------------------------------------------------------------
// Enumeration and value texts.

OdString justificationToString(OdUInt32 code)
{
  // A code missing from the table gives "left,top", matching readJustification, which gives 0 for
  // a text it does not know.
  for (const auto& j : kJustifications)
    if (j.code == code)
      return j.text;
  return L"left,top";
}

// An unknown type gives an empty text here, whereas the justification and character spacing texts
// fall back to a default.
OdString lineSpacingTypeToString(OdUInt32 type)
{
  switch (type)
  {
  case 0:
  case 1:
    return L"exact";
  case 2:
    return L"exactfromlinetop";
  case 3:
    return L"atleast";
  default:
    return OdString();
  }
}

OdString characterSpacingTypeToString(OdUInt32 type)
{
  switch (type)
  {
  case 2:
    return L"fixedwidth";
  case 3:
    return L"factor";
  default:
    return L"absolute";
  }
}

OdString cellAlignmentToString(OdUInt32 alignment)
{
  // Three columns of three rows, so the index is 3 times the column plus the row: 5 = 3 * 1 + 2 is
  // "center,baseline". Each text also stands in kJustifications and can be read back as a code.
  static const OdChar* const kTexts[] = {L"left,top",   L"left,middle",   L"left,baseline",
                                         L"center,top", L"center,middle", L"center,baseline",
                                         L"right,top",  L"right,middle",  L"right,baseline"};
  return alignment < 9 ? OdString(kTexts[alignment]) : OdString();
}

// Only the start of the text counts: "12.5 x" gives 12.5, and a text without a leading number
// gives 0.
double tableCellContentDouble(const OdString& text)
{
  int pos = 0;
  return leadingDouble(text, pos);
}

// Reads a whole number up to the first other character: "3.7" gives 3, and a text without digits
// gives 0.
OdUInt32 tableCellContentInteger(const OdString& text)
{
  const int n = text.getLength();
  int i = 0;
  while (i < n && isBlank(text[i]))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == L'+' || text[i] == L'-'))
    negative = text[i++] == L'-';
  // Unsigned arithmetic wraps, which keeps exactly the low 32 bits however
  // long the number is.
  OdUInt32 v = 0;
  while (i < n && text[i] >= L'0' && text[i] <= L'9')
    v = v * 10u + static_cast<OdUInt32>(text[i++] - L'0');
  // Subtracting from 0u gives the two's complement pattern, so "-1" becomes 4294967295, the value
  // that was cast to a signed number when written.
  return negative ? 0u - v : v;
}

// "true" in any spelling of upper and lower case is true; anything else is false, "1" and an empty
// text included.
bool tableCellContentBool(const OdString& text) { return !text.isEmpty() && upper(text) == L"TRUE"; }

// ---------------------------------------------------------------------------
// Style deltas and run items.

void applyStyleDelta(Style& style, const OdDgProcessedXmlItemList& delta)
{
  // Entries take effect in document order, so the last "Set" of a property wins, and a
  // "RemoveOverride" after it clears the flag again. Entries with other names are passed over.
  for (unsigned i = 0; i < delta.size(); ++i)
  {
    const OdDgProcessedXmlItem& child = delta.at(i);
    const OdString name = upper(child.getName());
    if (name == L"SET")
      applySetEntry(style, childrenOf(child));
    else if (name == L"REMOVEOVERRIDE")
      applyRemoveOverrideEntry(style, childrenOf(child));
  }
}

// The value is the entry's second text, and the property's kind decides how it is read. A property
// name that is not in the table leaves the style unchanged.
void applySetEntry(Style& style, const OdDgProcessedXmlItemList& entry)
{
  const Style::Property p = Style::propertyOfName(itemText(entry, L"property", L""));
  if (p == Style::kPropertyCount)
    return;
  const OdString text = entry.getSecondText();
  switch (Style::propertyKind(p))
  {
  case Style::kBoolValue:
    style.setBool(p, tableCellContentBool(text));
    break;
  case Style::kDoubleValue:
    style.setDouble(p, tableCellContentDouble(text));
    break;
  case Style::kIntegerValue:
    style.setUInt(p, tableCellContentInteger(text));
    break;
  case Style::kJustificationValue:
    style.setUInt(p, readJustification(text));
    break;
  case Style::kLineSpacingValueKind:
    style.setUInt(p, readLineSpacingType(text));
    break;
  case Style::kCharacterSpacingValueKind:
    style.setUInt(p, readCharacterSpacingType(text));
    break;
  case Style::kPairValue:
    style.setBackgroundBorderPadding(readPair(text));
    break;
  }
}

// Clears the flag only; the value set earlier remains in the style. An unknown property is
// ignored.
void applyRemoveOverrideEntry(Style& style, const OdDgProcessedXmlItemList& entry)
{
  const Style::Property p = Style::propertyOfName(itemText(entry, L"property", L""));
  if (p != Style::kPropertyCount)
    style.setOverridden(p, false);
}

// Builds fresh content and replaces the old content as a whole, so nothing of the run before shows
// through. The overrides already in style stay and apply to this run.
void readTextRun(OdDgProcessedXmlItemList& children, Style& style, OdUInt32 tabsBefore)
{
  OdDgTableCellContentRun run;
  run.m_kind = OdDgTableCellContentRun::kRunText;
  run.m_text = takeText(children, L"Content", L"");
  run.m_tabsBefore = tabsBefore;
  style.setRunContent(run);
}

// field is the text of the "BeginField" that encloses the run; the run keeps it beside the
// displayed text so that writeRunContent can write the enclosing pair again.
void readFieldTextRun(OdDgProcessedXmlItemList& children, Style& style, const OdString& field,
                      OdUInt32 tabsBefore)
{
  OdDgTableCellContentRun run;
  run.m_kind = OdDgTableCellContentRun::kRunFieldText;
  run.m_fieldText = takeText(children, L"Content", L"");
  run.m_field = field;
  run.m_tabsBefore = tabsBefore;
  style.setRunContent(run);
}

void readEnterDataFieldRun(OdDgProcessedXmlItemList& children, Style& style, OdUInt32 tabsBefore)
{
  OdDgTableCellContentRun run;
  run.m_kind = OdDgTableCellContentRun::kRunEnterDataField;
  run.m_enterDataFieldText = takeText(children, L"Content", L"");
  const OdString justification = upper(takeText(children, L"justification", L""));
  // A missing or unknown justification counts as left, which is 0.
  run.m_enterDataFieldJustification = justification == L"RIGHT" ? 2 : justification == L"CENTER" ? 1 : 0;
  run.m_tabsBefore = tabsBefore;
  style.setRunContent(run);
}

void readStackedFractionRun(OdDgProcessedXmlItemList& children, Style& style, OdUInt32 tabsBefore)
{
  OdDgTableCellContentRun run;
  run.m_kind = OdDgTableCellContentRun::kRunStackedFraction;
  run.m_numerator = takeText(children, L"NumeratorContent", L"");
  run.m_denominator = takeText(children, L"DenominatorContent", L"");
  const OdString type = upper(takeText(children, L"fractionType", L""));
  // A missing type gives 1 and so does a missing alignment below. writeRunContent counts on this:
  // it writes these attributes only for 0 and 2.
  run.m_fractionType = type == L"NOBAR" ? 0 : type == L"DIAGONALBAR" ? 2 : 1;
  const OdString alignment = upper(takeText(children, L"fractionAlignment", L""));
  run.m_fractionAlignment = alignment == L"TOP" ? 0 : alignment == L"BOTTOM" ? 2 : 1;
  run.m_tabsBefore = tabsBefore;
  style.setRunContent(run);
}

// Turns a plain property item into a "Set" entry: the item's name becomes the "property" attribute
// and its text the entry's value. An item isBold with the text "true" becomes a "Set" with
// property "isBold" and second text "true".
OdDgProcessedXmlItem makeSetEntry(const OdDgProcessedXmlItem& property)
{
  OdDgProcessedXmlItemList entry;
  entry.setName(L"Set");
  append(entry, OdDgProcessedXmlItem::constructText(L"property", property.getName()));
  entry.setSecondText(property.getText());
  return OdDgProcessedXmlItem::constructComplex(entry);
}

// Only the name of the item is used, so an item without a value will do.
OdDgProcessedXmlItem makeRemoveOverrideEntry(const OdDgProcessedXmlItem& property)
{
  OdDgProcessedXmlItemList entry;
  entry.setName(L"RemoveOverride");
  append(entry, OdDgProcessedXmlItem::constructText(L"property", property.getName()));
  return OdDgProcessedXmlItem::constructComplex(entry);
}

// Writes the run so that it depends on nothing before it. On reading, "UseStyle" drops all
// overrides, so every run override has to follow it, not just those that changed.
void writeRunWithStyle(const Style& run, OdDgProcessedXmlItemList& runs)
{
  OdDgProcessedXmlItemList useStyle;
  append(useStyle, OdDgProcessedXmlItem::constructInt(L"id", static_cast<OdInt32>(run.getTextStyleId())));
  append(runs, complexItem(L"UseStyle", useStyle));

  OdDgProcessedXmlItemList delta;
  for (Style::Property p : kRunWriteOrder)
  {
    if (!run.isOverridden(p))
      continue;
    // A spacing value means nothing without its type, so the type goes
    // first even when only the value is overridden.
    if (p == Style::kCharacterSpacingValue && !run.isOverridden(Style::kCharacterSpacingType))
      append(delta, makeSetEntry(propertyItem(run, Style::kCharacterSpacingType)));
    append(delta, makeSetEntry(propertyItem(run, p)));
  }
  // An empty "StyleDelta" is left out; the run then uses its text style as it is.
  if (delta.size() > 0)
    append(runs, complexItem(L"StyleDelta", delta));
  writeRunContent(run, runs);
}

// Valid only when both runs have the same text style id, which is not checked here; writeTextBlock
// sees to it. From a bold run to an italic one this writes a "Set" of isItalic and then a
// "RemoveOverride" of isBold, in the order of kRunWriteOrder.
void writeRunDelta(const Style& previous, const Style& run, OdDgProcessedXmlItemList& runs)
{
  OdDgProcessedXmlItemList delta;
  for (Style::Property p : kRunWriteOrder)
  {
    if (run.isOverridden(p))
    {
      if (!previous.isOverridden(p) || !sameValue(previous, run, p))
        append(delta, makeSetEntry(propertyItem(run, p)));
    }
    else if (previous.isOverridden(p))
      append(delta, makeRemoveOverrideEntry(OdDgProcessedXmlItem::constructNamed(Style::propertyName(p))));
  }
  if (delta.size() > 0)
    append(runs, complexItem(L"StyleDelta", delta));
  writeRunContent(run, runs);
}

void writeRunContent(const Style& style, OdDgProcessedXmlItemList& runs)
{
  const OdDgTableCellContentRun& run = style.runContent();
  // Tabs are elements of their own beside the run. When read back, a tab that follows a run is
  // counted as that run's tab after, so a tab before the second run returns as a tab after the
  // first.
  for (OdUInt32 i = 0; i < run.m_tabsBefore; ++i)
    append(runs, complexItem(L"Tab"));
  switch (run.m_kind)
  {
  case OdDgTableCellContentRun::kRunText:
    // A text run without text leaves only its tabs, which is how the empty runs made for blank
    // paragraphs are written.
    if (!run.m_text.isEmpty())
    {
      OdDgProcessedXmlItemList r;
      append(r, textElement(L"Content", run.m_text));
      append(runs, complexItem(L"Run", r));
    }
    break;
  case OdDgTableCellContentRun::kRunEnterDataField:
  {
    static const OdChar* const kTexts[] = {L"left", L"center", L"right"};
    OdDgProcessedXmlItemList f;
    // The range check guards the index into kTexts. The "0" written for other values is read back
    // as left.
    append(f, OdDgProcessedXmlItem::constructText(
                  L"justification", run.m_enterDataFieldJustification < 3 ? kTexts[run.m_enterDataFieldJustification]
                                                                          : L"0"));
    append(f, textElement(L"Content", run.m_enterDataFieldText));
    append(runs, complexItem(L"EnterDataField", f));
    break;
  }
  case OdDgTableCellContentRun::kRunStackedFraction:
  {
    OdDgProcessedXmlItemList f;
    // Type 1 is left out because readStackedFractionRun assumes it when the attribute is missing;
    // the alignment below follows the same rule.
    if (run.m_fractionType == 0 || run.m_fractionType == 2)
      append(f, OdDgProcessedXmlItem::constructText(L"fractionType", run.m_fractionType == 0 ? L"nobar" : L"diagonalbar"));
    if (run.m_fractionAlignment == 0 || run.m_fractionAlignment == 2)
      append(f, OdDgProcessedXmlItem::constructText(L"fractionAlignment",
                                                    run.m_fractionAlignment == 0 ? L"top" : L"bottom"));
    append(f, textElement(L"NumeratorContent", run.m_numerator));
    append(f, textElement(L"DenominatorContent", run.m_denominator));
    append(runs, complexItem(L"StackedFraction", f));
    break;
  }
  case OdDgTableCellContentRun::kRunFieldText:
  {
    // "BeginField" and "EndField" have to be written as a pair: readParagraph throws on an
    // "EndField" without an open field.
    append(runs, textElement(L"BeginField", run.m_field));
    OdDgProcessedXmlItemList r;
    append(r, textElement(L"Content", run.m_fieldText));
    append(runs, complexItem(L"Run", r));
    append(runs, complexItem(L"EndField"));
    break;
  }
  default:
    break;
  }
  for (OdUInt32 i = 0; i < run.m_tabsAfter; ++i)
    append(runs, complexItem(L"Tab"));
}

// ---------------------------------------------------------------------------
// Upkeep of a stored document: the cell's format written into it and its
// database ids translated, each changed element rebuilt from its changed
// children and put back at its own position.

namespace
{
// The name has to match exactly, including case; -1 means there is no such element.
int indexOf(const OdDgProcessedXmlItemList& list, const OdChar* name)
{
  for (unsigned i = 0; i < list.size(); ++i)
    if (list.at(i).getName() == name)
      return static_cast<int>(i);
  return -1;
}

// Drops the first "Set" of exactly that property (other spellings of
// "Set" stay) and appends a fresh one with `value`.
void replaceSetEntry(OdDgProcessedXmlItemList& delta, const OdChar* property, const OdString& value)
{
  for (unsigned i = 0; i < delta.size(); ++i)
  {
    const OdDgProcessedXmlItem& child = delta.at(i);
    if (child.getName() == L"Set" && itemText(childrenOf(child), L"property", L"") == property)
    {
      // child refers into the list that has just been changed, so the loop must stop here.
      delta.removeAt(i);
      break;
    }
  }
  // The new entry goes to the end, where it wins over any other "Set" of the same property when
  // the delta is applied.
  append(delta, makeSetEntry(OdDgProcessedXmlItem::constructText(property, value)));
}

// The element at `index` rebuilt by `change` on a copy of its children.
template <class Change>
bool rebuildAt(OdDgProcessedXmlItemList& list, unsigned index, Change change)
{
  // The list itself changes only if change returns true; on false the edited copy is thrown away.
  OdDgProcessedXmlItemList children = childrenOf(list.at(index));
  if (!change(children))
    return false;
  // A complex item takes its name from its list, and change may have reset it, so the old name is
  // put back before the element is rebuilt.
  children.setName(list.at(index).getName());
  list.setAt(index, OdDgProcessedXmlItem::constructComplex(children));
  return true;
}

// A "UseStyle" whose "id" names a text style with a partner in the mapping
// takes the partner's id as its last item.
bool translateUseStyleId(OdDgProcessedXmlItemList& useStyle, const OdDgIdMapping& mapping)
{
  OdDgProcessedXmlItem id;
  if (!useStyle.getItem(L"id", id))
    return false;
  const OdUInt32 before = tableCellContentInteger(id.getText());
  const OdUInt32 after = OdDgDatabase::remapTextStyleEntryId(before, &mapping);
  // An unchanged id reports false, so the element stays as stored, with its items in their old
  // order.
  if (after == before)
    return false;
  useStyle.removeItem(L"id");
  append(useStyle, OdDgProcessedXmlItem::constructInt(L"id", static_cast<OdInt32>(after)));
  return true;
}

// The children of `list` that `walks` names, each walked on a copy of its
// children and replaced when that changed anything.
typedef bool (*Walk)(OdDgProcessedXmlItemList&, const OdDgIdMapping&);
// Pairs an element name with the function that translates its children. The tables of these pairs
// in the functions below describe which elements may hold ids at each level.
struct NamedWalk
{
  const OdChar* name;
  Walk walk;
};

template <std::size_t N>
bool translateChildren(OdDgProcessedXmlItemList& list, const OdDgIdMapping& mapping, const NamedWalk (&walks)[N])
{
  bool changed = false;
  for (unsigned i = 0; i < list.size(); ++i)
    for (const NamedWalk& w : walks)
      if (list.at(i).getName() == w.name)
      {
        // The |= evaluates its right side even when changed is already true. With a
        // short-circuiting || the children after the first change would not be translated.
        changed |= rebuildAt(list, i, [&](OdDgProcessedXmlItemList& c) { return w.walk(c, mapping); });
        break;
      }
  return changed;
}
} // namespace

// Brings a stored document in line with the cell's orientation and alignment. A block without a
// name is left alone. The document's isVertical is changed only if a "StyleDelta" is already
// there, while the paragraphs get one if they have none.
void odDgUpdateCellTextBlockFormat(OdDgProcessedXmlItemList& block, OdUInt32 orientation, OdUInt32 alignment,
                                   const OdDgTextNode3d* textNode)
{
  if (block.getName().isEmpty())
    return;
  const int delta = indexOf(block, L"StyleDelta");
  if (delta >= 0)
    rebuildAt(block, static_cast<unsigned>(delta), [&](OdDgProcessedXmlItemList& entries) {
      // Orientation 3 is the one that makes the text vertical; the others write "false", which
      // also replaces an earlier "true".
      replaceSetEntry(entries, L"isVertical", orientation == 3 ? L"true" : L"false");
      return true;
    });
  const int paragraphs = indexOf(block, L"Paragraphs");
  if (paragraphs < 0)
    return;
  // A bottom alignment without a node reads as the baseline, as the
  // alignment table says; a node's own justification wins.
  const OdString justification =
    textNode ? justificationToString(textNode->getJustification()) : cellAlignmentToString(alignment);
  rebuildAt(block, static_cast<unsigned>(paragraphs), [&](OdDgProcessedXmlItemList& children) {
    const int own = indexOf(children, L"StyleDelta");
    if (own >= 0)
      rebuildAt(children, static_cast<unsigned>(own), [&](OdDgProcessedXmlItemList& entries) {
        replaceSetEntry(entries, L"justification", justification);
        return true;
      });
    else
    {
      // Readers find it by name, so after the paragraphs is as good.
      OdDgProcessedXmlItemList entries;
      replaceSetEntry(entries, L"justification", justification);
      append(children, complexItem(L"StyleDelta", entries));
    }
    return true;
  });
}

// Handles a single "Set". For a property that holds no font or line style id, after stays equal to
// before and the entry is not touched.
bool translateSetEntryIds(OdDgProcessedXmlItemList& entry, const OdDgIdMapping& mapping)
{
  const OdString property = itemText(entry, L"property", L"");
  const OdUInt32 before = tableCellContentInteger(entry.getSecondText());
  OdUInt32 after = before;
  if (property == L"font" || property == L"bigFont")
    after = OdDgDatabase::remapFontEntryId(before, &mapping);
  else if (property == L"underlineLineStyle" || property == L"overlineLineStyle" ||
           property == L"backgroundBorderLineStyle")
    after = OdDgDatabase::remapLineStyleEntryId(before, &mapping);
  if (after == before)
    return false;
  // property was copied out above, so it survives the reset. The entry is then built from nothing,
  // with the name attribute and the new id as its only contents.
  entry.reset();
  entry.setName(L"Set");
  append(entry, OdDgProcessedXmlItem::constructText(L"property", property));
  OdString text;
  entry.setSecondText(text.format(L"%d", static_cast<OdInt32>(after)));
  return true;
}

bool translateStyleDeltaIds(OdDgProcessedXmlItemList& delta, const OdDgIdMapping& mapping)
{
  bool changed = false;
  for (unsigned i = 0; i < delta.size(); ++i)
    if (upper(delta.at(i).getName()) == L"SET")
    {
      // Works on a copy and stores it only if an id changed, so deltas without ids stay as they
      // were read.
      OdDgProcessedXmlItemList entry = childrenOf(delta.at(i));
      if (translateSetEntryIds(entry, mapping))
      {
        // Named as the rebuilt entry: "Set" whatever the spelling was.
        delta.setAt(i, OdDgProcessedXmlItem::constructComplex(entry));
        changed = true;
      }
    }
  return changed;
}

// The lowest level of the walk: a run's style choice and its overrides can both hold ids. Field
// texts and run contents are not looked at.
bool translateRunsIds(OdDgProcessedXmlItemList& runs, const OdDgIdMapping& mapping)
{
  static const NamedWalk kWalks[] = {{L"UseStyle", translateUseStyleId}, {L"StyleDelta", translateStyleDeltaIds}};
  return translateChildren(runs, mapping, kWalks);
}

bool translateParagraphIds(OdDgProcessedXmlItemList& paragraph, const OdDgIdMapping& mapping)
{
  static const NamedWalk kWalks[] = {{L"Runs", translateRunsIds}};
  return translateChildren(paragraph, mapping, kWalks);
}

// The paragraphs' common style is translated as well as each single paragraph.
bool translateParagraphsIds(OdDgProcessedXmlItemList& paragraphs, const OdDgIdMapping& mapping)
{
  static const NamedWalk kWalks[] = {
    {L"UseStyle", translateUseStyleId}, {L"StyleDelta", translateStyleDeltaIds}, {L"Paragraph", translateParagraphIds}};
  return translateChildren(paragraphs, mapping, kWalks);
}

// Walks from the block through "Paragraphs", "Paragraph" and "Runs". A changed element is rebuilt
// in its parent on the way back up, so one changed font id renews the chain of elements above it.
// Returns whether anything changed.
bool odDgTranslateCellTextBlockIds(OdDgProcessedXmlItemList& block, const OdDgIdMapping& mapping)
{
  static const NamedWalk kWalks[] = {
    {L"UseStyle", translateUseStyleId}, {L"StyleDelta", translateStyleDeltaIds}, {L"Paragraphs", translateParagraphsIds}};
  return translateChildren(block, mapping, kWalks);
}

// The text node may be null; the justification then comes from m_alignment.
void OdDgTableCellElementImpl::updateTextBlockFormat(OdDgProcessedXmlItemList& block) const
{
  odDgUpdateCellTextBlockFormat(block, m_orientation, m_alignment, m_textNode.get());
}

// The result is not needed, because the stored block is changed in place.
void OdDgTableCellElementImpl::translateTextBlockStyleIds(OdDgIdMapping& mapping)
{
  odDgTranslateCellTextBlockIds(m_textBlock, mapping);
}

// ---------------------------------------------------------------------------
// The parser.

OdDgTableCellContentParser::OdDgTableCellContentParser()
{
  m_documentStyle.resetOverrides();
  m_paragraphStyle.resetOverrides();
}

OdDgTableCellContentParser::~OdDgTableCellContentParser() = default;

namespace
{
// A "UseStyle" starts a fresh state; a "StyleDelta" changes its overrides.
void readUseStyleAndDelta(OdDgProcessedXmlItemList& items, Style& style)
{
  OdDgProcessedXmlItem item;
  OdUInt32 id = 0;
  if (take(items, L"UseStyle", item))
    id = tableCellContentInteger(itemText(childrenOf(item), L"id", L"0"));
  // Runs even when there is no "UseStyle": the id is then 0 and overrides from the level above are
  // dropped. What the document's delta sets is therefore not carried into the runs.
  style.setTextStyle(id);
  if (take(items, L"StyleDelta", item))
    applyStyleDelta(style, childrenOf(item));
}
} // namespace

// Takes the items out of block as it reads them, so the caller's list is used up afterwards.
// Without "LayoutProperties" the annotation scale and word wrap distance keep their present
// values.
void OdDgTableCellContentParser::parseTextBlock(OdDgProcessedXmlItemList& block)
{
  m_majorVersion = tableCellContentInteger(takeText(block, L"majorVersion", L"1"));
  m_minorVersion = tableCellContentInteger(takeText(block, L"minorVersion", L"0"));
  OdDgProcessedXmlItem item;
  if (take(block, L"LayoutProperties", item))
  {
    OdDgProcessedXmlItemList layout = childrenOf(item);
    m_annotationScale = tableCellContentDouble(takeText(layout, L"annotationScale", L"0.0"));
    m_wordWrapDistance = tableCellContentDouble(takeText(layout, L"wordWrapDistance", L"0.0"));
  }
  Style working;
  working.setDefaultColor(m_defaultColor);
  readUseStyleAndDelta(block, working);
  // Copied before the paragraphs are read, because working goes on changing with them.
  m_documentStyle = working;
  if (take(block, L"Paragraphs", item))
  {
    OdDgProcessedXmlItemList paragraphs = childrenOf(item);
    readParagraphs(paragraphs, working);
  }
}

// style is passed by reference from paragraph to paragraph. A paragraph whose runs do not begin
// with "UseStyle" continues with the overrides the one before it ended with; writeTextBlock begins
// each first run with "UseStyle".
void OdDgTableCellContentParser::readParagraphs(OdDgProcessedXmlItemList& items, Style& style)
{
  readUseStyleAndDelta(items, style);
  m_paragraphStyle = style;
  OdDgProcessedXmlItem item;
  while (take(items, L"Paragraph", item))
  {
    OdDgProcessedXmlItemList children = childrenOf(item);
    readParagraph(children, style);
  }
}

void OdDgTableCellContentParser::readParagraph(OdDgProcessedXmlItemList& items, Style& style)
{
  OdDgTableCellContentParagraph paragraph;
  OdDgProcessedXmlItem item;
  if (take(items, L"LayoutProperties", item))
  {
    OdDgProcessedXmlItemList layout = childrenOf(item);
    paragraph.m_indentations.m_hangingIndent = tableCellContentDouble(takeText(layout, L"hangingIndent", L"0.0"));
    paragraph.m_indentations.m_firstLineIndent =
        tableCellContentDouble(takeText(layout, L"firstLineIndent", L"0.0"));
    OdDgProcessedXmlItem stops;
    if (take(layout, L"TabStops", stops))
    {
      const OdDgProcessedXmlItemList list = childrenOf(stops);
      // Every child counts as a tab stop whatever its name, and one without a "value" gives a stop
      // at 0.
      for (unsigned i = 0; i < list.size(); ++i)
        paragraph.m_indentations.m_tabStops.push_back(
            tableCellContentDouble(itemText(childrenOf(list.at(i)), L"value", L"0.0")));
    }
  }

  if (take(items, L"Runs", item))
  {
    const OdDgProcessedXmlItemList runs = childrenOf(item);
    OdArray<OdDgTableCellContentTextStyleAndOverrides>& out = paragraph.m_runs;
    OdUInt32 pendingTabs = 0;
    // Open fields form a stack, so with nested fields a run belongs to the innermost one.
    OdArray<OdString> fields;
    // Stores a copy of the working style with its content, then clears only the content, so the
    // next run starts with the same overrides.
    auto appendRun = [&]() {
      out.push_back(style);
      style.clearRunContent();
    };
    for (unsigned i = 0; i < runs.size(); ++i)
    {
      const OdDgProcessedXmlItem& child = runs.at(i);
      const OdString name = child.getName();
      OdDgProcessedXmlItemList children = childrenOf(child);
      if (name == L"Run")
      {
        // Inside a field a "Run" is the field's displayed text, and the field's own text is kept
        // with it.
        if (!fields.isEmpty())
          readFieldTextRun(children, style, fields.last(), pendingTabs);
        else
          readTextRun(children, style, pendingTabs);
        pendingTabs = 0;
        appendRun();
      }
      else if (name == L"EnterDataField")
      {
        readEnterDataFieldRun(children, style, pendingTabs);
        pendingTabs = 0;
        appendRun();
      }
      else if (name == L"StackedFraction")
      {
        readStackedFractionRun(children, style, pendingTabs);
        pendingTabs = 0;
        appendRun();
      }
      else if (name == L"BeginField")
        fields.push_back(child.getText());
      else if (name == L"EndField")
      {
        // The paragraph being read is dropped; those before it stay.
        if (fields.isEmpty())
          throw OdError_InvalidIndex();
        fields.pop_back();
      }
      else if (name == L"Tab")
      {
        // Once there is a run, a tab belongs behind it. Only tabs ahead of the first run wait in
        // pendingTabs.
        if (!out.isEmpty())
        {
          out[out.size() - 1].addTabAfter();
          pendingTabs = 0;
        }
        else
          ++pendingTabs;
      }
      else if (name == L"UseStyle")
        style.setTextStyle(tableCellContentInteger(itemText(children, L"id", L"0")));
      else if (name == L"StyleDelta")
        applyStyleDelta(style, children);
    }
    // White space at the end of the paragraph is cut only if the last run is plain text; data
    // fields, fractions and field texts keep theirs.
    if (!out.isEmpty() && out.last().runContent().m_kind == OdDgTableCellContentRun::kRunText)
    {
      OdDgTableCellContentRun last = out.last().runContent();
      last.m_text = trimmedRight(last.m_text);
      out[out.size() - 1].setRunContent(last);
    }
    // Tabs are still pending here only when the paragraph had no run at all. Two "Tab" elements
    // alone give one empty run with m_tabsBefore of 2.
    if (pendingTabs != 0)
    {
      OdDgTableCellContentRun tabs;
      tabs.m_kind = OdDgTableCellContentRun::kRunText;
      tabs.m_tabsBefore = pendingTabs;
      style.setRunContent(tabs);
      appendRun();
    }
  }
  // A paragraph without "Runs" is stored as well, with no runs, so blank paragraphs keep their
  // place.
  m_paragraphs.push_back(paragraph);
}

// Appends to block without emptying it first, so the caller should pass an empty list. Items are
// written in a fixed order: versions, layout, document style, paragraphs.
void OdDgTableCellContentParser::writeTextBlock(OdDgProcessedXmlItemList& block) const
{
  block.setName(L"TextBlock");
  append(block, OdDgProcessedXmlItem::constructInt(L"majorVersion", static_cast<OdInt32>(m_majorVersion)));
  append(block, OdDgProcessedXmlItem::constructInt(L"minorVersion", static_cast<OdInt32>(m_minorVersion)));
  // Zero means not set, so zero values are left out, and the whole element with them when both are
  // zero.
  if (nonZero(m_annotationScale) || nonZero(m_wordWrapDistance))
  {
    OdDgProcessedXmlItemList layout;
    if (nonZero(m_annotationScale))
      append(layout, OdDgProcessedXmlItem::constructDouble(L"annotationScale", 6, m_annotationScale));
    if (nonZero(m_wordWrapDistance))
      append(layout, OdDgProcessedXmlItem::constructDouble(L"wordWrapDistance", 6, m_wordWrapDistance));
    append(block, complexItem(L"LayoutProperties", layout));
  }

  auto useStyle = [](const Style& s) {
    OdDgProcessedXmlItemList list;
    append(list, OdDgProcessedXmlItem::constructInt(L"id", static_cast<OdInt32>(s.getTextStyleId())));
    return complexItem(L"UseStyle", list);
  };

  append(block, useStyle(m_documentStyle));
  OdDgProcessedXmlItemList documentDelta;
  for (Style::Property p : {Style::kIsBackwards, Style::kIsUpsideDown})
    if (m_documentStyle.isOverridden(p))
      append(documentDelta, makeSetEntry(propertyItem(m_documentStyle, p)));
  // Written even when it is not overridden, which also ensures that the document has a
  // "StyleDelta" for odDgUpdateCellTextBlockFormat to change.
  append(documentDelta, makeSetEntry(propertyItem(m_documentStyle, Style::kIsVertical)));
  append(block, complexItem(L"StyleDelta", documentDelta));

  OdDgProcessedXmlItemList paragraphs;
  append(paragraphs, useStyle(m_paragraphStyle));
  OdDgProcessedXmlItemList paragraphsDelta;
  // Always written, so the delta is not empty; the other paragraph properties follow only when
  // overridden.
  append(paragraphsDelta, makeSetEntry(propertyItem(m_paragraphStyle, Style::kJustification)));
  for (Style::Property p : {Style::kIsFullJustification, Style::kLineSpacingType, Style::kLineSpacingValue})
    if (m_paragraphStyle.isOverridden(p))
      append(paragraphsDelta, makeSetEntry(propertyItem(m_paragraphStyle, p)));
  append(paragraphs, complexItem(L"StyleDelta", paragraphsDelta));

  for (unsigned i = 0; i < m_paragraphs.size(); ++i)
  {
    const OdDgTableCellContentParagraph& paragraph = m_paragraphs[i];
    OdDgProcessedXmlItemList p;
    const OdDgTableCellContentTextIndentations& ind = paragraph.m_indentations;
    if (nonZero(ind.m_firstLineIndent) || nonZero(ind.m_hangingIndent))
    {
      OdDgProcessedXmlItemList layout;
      append(layout, OdDgProcessedXmlItem::constructDouble(L"firstLineIndent", 6, ind.m_firstLineIndent));
      append(layout, OdDgProcessedXmlItem::constructDouble(L"hangingIndent", 6, ind.m_hangingIndent));
      append(p, complexItem(L"LayoutProperties", layout));
    }
    OdDgProcessedXmlItemList runs;
    for (unsigned r = 0; r < paragraph.m_runs.size(); ++r)
    {
      const Style& run = paragraph.m_runs[r];
      // The first run of a paragraph is written in full, since nothing before it in that paragraph
      // can serve as a base. A change of text style also needs the full form, because "UseStyle"
      // resets the overrides on reading.
      if (r == 0 || run.getTextStyleId() != paragraph.m_runs[r - 1].getTextStyleId())
        writeRunWithStyle(run, runs);
      else
        writeRunDelta(paragraph.m_runs[r - 1], run, runs);
    }
    append(p, complexItem(L"Runs", runs));
    append(paragraphs, complexItem(L"Paragraph", p));
  }
  append(block, complexItem(L"Paragraphs", paragraphs));
}

// Gives a tab for code 0 and a line break for code 2, and skips other codes. The codes 0, 2, 0
// give a tab, a break and a tab. An element that is neither a node nor a text gives an empty text.
OdString OdDgTableCellContentParser::getWhiteSpaceText(const OdDgElement* element)
{
  std::vector<OdUInt32> codes;
  if (const OdDgTextNodeElement* node = dynamic_cast<const OdDgTextNodeElement*>(element))
    codes = node->getWhiteSpaceValues();
  else if (const OdDgTextElement* text = dynamic_cast<const OdDgTextElement*>(element))
    codes = text->textRecord().getWhiteSpaceCodes();
  OdString out;
  for (OdUInt32 code : codes)
    if (code == 0)
      out += L'\t';
    else if (code == 2)
      out += L'\n';
  return out;
}

// The reverse of getWhiteSpaceText: tabs become 0, line breaks 2, and other characters are
// ignored.
OdResult OdDgTableCellContentParser::setWhiteSpaceFromText(OdDgElement* element, const OdString& text)
{
  std::vector<OdUInt32> codes;
  for (int i = 0; i < text.getLength(); ++i)
    if (text[i] == L'\t')
      codes.push_back(0);
    else if (text[i] == L'\n')
      codes.push_back(2);
  // A text without tabs or breaks leaves the element's stored codes as they are; it does not clear
  // them.
  if (codes.empty())
    return eOk;
  if (OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(element))
    return node->setWhiteSpaceValues(codes);
  if (OdDgTextElement* t = dynamic_cast<OdDgTextElement*>(element))
    return t->changeTextRecord([&codes](OdDgTextRecord& r) {
      r.setWhiteSpaceCodes(codes);
      return eOk;
    });
  return eOk;
}
