/*
 * Converts between the settings of a print style and the texts of their XML items, in both
 * directions. The readers look an item up by name and take it out of the list they are given, so
 * what is left in that list is what no reader knew. A text that can't be used turns into a "not
 * set" value or a fallback instead of an error. The list writers build a named list and add it to
 * the target. No state is kept between calls: everything passes through the arguments and results.
 */
#include "printstyles/DgPrintStyleXml.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace
{
// The texts of an enumeration, value 1 first.
template <std::size_t N>
OdInt32 textToNumber(const wchar_t* const (&texts)[N], const OdString& text)
{
  // The result is the position counted from 1, so "Meters" in the units table gives 3. A text that
  // is not in the table ends the loop and gives 0, the "not set" value.
  for (std::size_t i = 0; i < N; ++i)
    if (text == OdString(texts[i]))
      return static_cast<OdInt32>(i + 1);
  return 0;
}

template <std::size_t N>
OdString numberToText(const wchar_t* const (&texts)[N], OdInt32 value)
{
  // 0 and any number past the end of the table give an empty text, so a value without a text can't
  // index outside the array.
  if (value < 1 || static_cast<std::size_t>(value) > N)
    return OdString();
  return OdString(texts[value - 1]);
}

// The position of a text in these tables is its enumeration value, for reading and for writing.
// Inserting or moving an entry changes the meaning of every value after it; a new text belongs at
// the end, together with its enumerator.
const wchar_t* const kDesignAreaModeTexts[] = {L"View", L"Fence", L"Sheet"};
const wchar_t* const kOrientationTexts[] = {L"Landscape", L"Portrait"};
const wchar_t* const kUnitsTexts[] = {L"Feet", L"Inches", L"Meters", L"Decimeters", L"Centimeters", L"Millimeters"};
const wchar_t* const kRasterRotationTexts[] = {L"Rot0", L"Rot90", L"Rot180", L"Rot270"};
const wchar_t* const kAutoFenceAlignModeTexts[] = {L"None", L"XAxis", L"YAxis"};
const wchar_t* const kColorModeTexts[] = {L"Monochrome", L"Grayscale", L"TrueColor"};
const wchar_t* const kPropertyPubMethodTexts[] = {L"None", L"All", L"PropFilterFile"};
const wchar_t* const kPrintDefsCreationFromModelModeTexts[] = {L"PaperSheetModels", L"AllModels", L"AllSheetModels",
                                                                L"AllDesignModels", L"ListedModels"};

// The list item taken out of `list` and the texts of its entries named
// `itemName`, each handed to `take`.
template <class Take>
void readEntries(OdDgProcessedXmlItemList& list, const OdString& listName, const OdString& itemName, Take take)
{
  OdDgProcessedXmlItem listItem;
  if (!list.setValueByName(listName, listItem, true))
    return;
  OdDgProcessedXmlItemList children = listItem.getChildren();
  OdDgProcessedXmlItem entry;
  // The loop ends because the last argument takes each found entry out of `children`; without it
  // the same entry would be found again and again.
  while (children.setValueByName(itemName, entry, true))
    take(entry.getText());
}

// The low 32 bits of the text's leading base-10 integer.
OdUInt32 toUInt32(const OdString& text)
{
  if (text.isEmpty())
    return 0;
  // Parsing in 64 bits before cutting to 32 keeps the upper half of the unsigned range and lets
  // negative texts through: "4294967295" and "-1" both give 4294967295, and "4294967297" gives 1.
  // A text without a leading number gives 0.
  return static_cast<OdUInt32>(static_cast<unsigned long long>(std::wcstoll(text.c_str(), nullptr, 10)));
}

template <class T>
void writeNumbers(OdDgProcessedXmlItemList& target, const OdString& listName, const OdString& itemName,
                  const OdArray<T>& values, bool force)
{
  // With `force` an empty array still writes a list without entries; otherwise it writes nothing.
  if (values.isEmpty() && !force)
    return;
  OdDgProcessedXmlItemList made = OdDgProcessedXmlItemList::constructNamed(listName);
  for (unsigned i = 0; i < values.size(); ++i)
  {
    // A signed value is written as its unsigned 32-bit pattern: -1 goes out as 4294967295, which
    // the signed reader turns back into -1. A double holds every 32-bit integer exactly, so no
    // digit is lost in the cast.
    const OdDgProcessedXmlItem number =
      OdDgProcessedXmlItem::constructDouble(itemName, 1, static_cast<double>(static_cast<OdUInt32>(values[i])));
    made.appendComplexItemFromText(itemName, number);
  }
  target.insertAt(OdDgProcessedXmlItem::constructComplex(made), -1);
}
} // namespace

// Defines the two conversion functions of one enumeration. The enumeration's name is pasted into
// the table's name, so a table must be called k, the enumeration's name, then Texts, or the
// expansion won't compile.
#define DG_PRINT_STYLE_ENUM_TEXTS(Enum)                                                           \
  OdDgPrintStyleTableRecord::Enum odDgPrintStyleTextTo##Enum(const OdString& text)               \
  {                                                                                               \
    return static_cast<OdDgPrintStyleTableRecord::Enum>(textToNumber(k##Enum##Texts, text));     \
  }                                                                                               \
  OdString odDgPrintStyle##Enum##ToText(OdDgPrintStyleTableRecord::Enum value)                    \
  {                                                                                               \
    return numberToText(k##Enum##Texts, value);                                                   \
  }
DG_PRINT_STYLE_ENUM_TEXTS(DesignAreaMode)
DG_PRINT_STYLE_ENUM_TEXTS(Orientation)
DG_PRINT_STYLE_ENUM_TEXTS(Units)
DG_PRINT_STYLE_ENUM_TEXTS(RasterRotation)
DG_PRINT_STYLE_ENUM_TEXTS(AutoFenceAlignMode)
DG_PRINT_STYLE_ENUM_TEXTS(ColorMode)
DG_PRINT_STYLE_ENUM_TEXTS(PropertyPubMethod)
DG_PRINT_STYLE_ENUM_TEXTS(PrintDefsCreationFromModelMode)
#undef DG_PRINT_STYLE_ENUM_TEXTS

OdInt32 odDgPrintStyleReadTriState(OdDgProcessedXmlItemList& list, const OdString& name)
{
  OdDgProcessedXmlItem item;
  // No default text is used here, because a missing item must stay distinct from a stored "0":
  // missing gives 2, "1" gives 1, and any other text, even an empty one, gives 0.
  if (!list.setValueByName(name, item, true))
    return 2;
  return item.getText() == OdString(L"1") ? 1 : 0;
}

// 2 also becomes "0" and would be read back as 0, so a caller has to leave out a setting that is
// "not set" before asking for its text.
OdString odDgPrintStyleTriStateText(OdInt32 value)
{
  return OdString(value == 1 ? L"1" : L"0");
}

// Reads the leading number and ignores what follows it. An empty text, or one without a number,
// gives 0.0; `notFinite` replaces only infinities and NaN, including an overflow such as "1e999".
double odDgPrintStyleToNumber(const OdString& text, double notFinite)
{
  if (text.isEmpty())
    return 0.0;
  const double value = std::wcstod(text.c_str(), nullptr);
  return std::isfinite(value) ? value : notFinite;
}

double odDgPrintStyleReadNumber(OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText)
{
  OdDgProcessedXmlItem item;
  OdDgProcessedXmlItemList::addTextItem(item, list, name, defaultText, true);
  // The default text also supplies the fallback for a number that is not finite: with the default
  // "-1", a stored "inf" gives -1.0. An empty item text gives 0.0, not the default.
  return odDgPrintStyleToNumber(item.getText(), odDgPrintStyleToNumber(defaultText, 0.0));
}

OdString odDgPrintStyleReadText(OdDgProcessedXmlItemList& list, const OdString& name, const OdString& defaultText)
{
  OdDgProcessedXmlItem item;
  OdDgProcessedXmlItemList::addTextItem(item, list, name, defaultText, true);
  return item.getText();
}

bool odDgPrintStyleReadFlag(OdDgProcessedXmlItemList& list, const OdString& name)
{
  OdDgProcessedXmlItem item;
  OdDgProcessedXmlItemList::addTextItem(item, list, name, OdString(L"0"), true);
  return item.matchText(OdString(L"1"), OdString(L"0"), true);
}

OdString odDgPrintStyleNumberText(double value)
{
  OdString text;
  // Fixed notation with six decimals: 1.5 becomes "1.500000", and 0.0000004 becomes "0.000000".
  text.format(L"%0.6f", value);
  return text;
}

// Turns a ratio into one factor: "1:50" splits at the first colon into 1 and 50 and gives 0.02. A
// text without a colon or with an empty side gives `kDgPrintStyleNoValue`.
double odDgPrintStyleParseScale(const OdString& text)
{
  if (text.isEmpty())
    return kDgPrintStyleNoValue;
  const int colon = text.find(L':');
  if (colon < 0)
    return kDgPrintStyleNoValue;
  const OdString left = text.left(colon);
  const OdString right = text.mid(colon + 1);
  if (left.isEmpty() || right.isEmpty())
    return kDgPrintStyleNoValue;
  const double a = odDgPrintStyleToNumber(left, kDgPrintStyleNoValue);
  // The fallback 0.0 sends a right side that is not finite into the same refusal as a zero.
  const double b = odDgPrintStyleToNumber(right, 0.0);
  // A ratio to nothing is no scale: "a:0" reads as a text without one.
  if (a == kDgPrintStyleNoValue || b == 0.0)
    return kDgPrintStyleNoValue;
  const double ratio = a / b;
  // Two finite sides can still overflow when divided, as in "1e300:1e-300".
  return std::isfinite(ratio) ? ratio : kDgPrintStyleNoValue;
}

void odDgPrintStyleParseRescale(const OdString& text, double& first, double& second)
{
  // Both results are set before any check, so every early return leaves the pair at -1.0. The two
  // numbers are accepted together or not at all: "2,3" gives 2 and 3, while "2," leaves both at
  // -1.0.
  first = -1.0;
  second = -1.0;
  const int comma = text.find(L',');
  if (text.isEmpty() || comma < 0)
    return;
  const OdString left = text.left(comma);
  const OdString right = text.mid(comma + 1);
  if (left.isEmpty() || right.isEmpty())
    return;
  const double a = std::wcstod(left.c_str(), nullptr);
  const double b = std::wcstod(right.c_str(), nullptr);
  if (!std::isfinite(a) || !std::isfinite(b))
    return;
  first = a;
  second = b;
}

// A missing list and a list without matching entries both give an empty array; the caller can't
// tell them apart.
OdArray<OdString> odDgPrintStyleReadStringList(OdDgProcessedXmlItemList& list, const OdString& listName,
                                               const OdString& itemName)
{
  OdArray<OdString> out;
  readEntries(list, listName, itemName, [&](const OdString& text) { out.push_back(text); });
  return out;
}

OdArray<OdString> odDgPrintStyleReadModelNames(OdDgProcessedXmlItemList& list)
{
  return odDgPrintStyleReadStringList(list, OdString(L"ModelNames"), OdString(L"ModelName"));
}

OdArray<OdUInt32> odDgPrintStyleReadUInt32List(OdDgProcessedXmlItemList& list, const OdString& listName,
                                               const OdString& itemName)
{
  OdArray<OdUInt32> out;
  readEntries(list, listName, itemName, [&](const OdString& text) { out.push_back(toUInt32(text)); });
  return out;
}

OdArray<OdInt32> odDgPrintStyleReadInt32List(OdDgProcessedXmlItemList& list, const OdString& listName,
                                             const OdString& itemName)
{
  OdArray<OdInt32> out;
  readEntries(list, listName, itemName,
              [&](const OdString& text) { out.push_back(static_cast<OdInt32>(toUInt32(text))); });
  return out;
}

void odDgPrintStyleWriteStringList(OdDgProcessedXmlItemList& target, const OdString& listName,
                                   const OdString& itemName, const OdArray<OdString>& values, bool force)
{
  if (values.isEmpty() && !force)
    return;
  OdDgProcessedXmlItemList made = OdDgProcessedXmlItemList::constructNamed(listName);
  for (unsigned i = 0; i < values.size(); ++i)
    made.appendComplexItem(itemName, values[i]);
  target.insertAt(OdDgProcessedXmlItem::constructComplex(made), -1);
}

void odDgPrintStyleWriteUInt32List(OdDgProcessedXmlItemList& target, const OdString& listName,
                                   const OdString& itemName, const OdArray<OdUInt32>& values, bool force)
{
  writeNumbers(target, listName, itemName, values, force);
}

void odDgPrintStyleWriteInt32List(OdDgProcessedXmlItemList& target, const OdString& listName,
                                  const OdString& itemName, const OdArray<OdInt32>& values, bool force)
{
  writeNumbers(target, listName, itemName, values, force);
}
