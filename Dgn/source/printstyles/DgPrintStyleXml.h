// The small conversions the print style document shares between its
// sections: enumeration numbers to and from their texts, three-state
// switches, the scale ratio and the rescale pair, numbers, and lists of
// names and of 32-bit numbers. Every reader takes the item it reads out of
// its list, so that what remains after a section was read is what no reader
// knew (the record keeps that).
#pragma once

#include "printstyles/DgPrintStyleTableRecord.h"
#include "xml/DgProcessedXml.h"
#include "OdArray.h"
#include "OdString.h"

// The value a scale or size text without a usable number reads as.
constexpr double kDgPrintStyleNoValue = -3.35;

// Text to number: an exact, case-sensitive match of one of the
// enumeration's texts, else 0 (not set). Number to text: the empty text for
// 0, negative numbers and numbers the enumeration does not define.
#define DG_PRINT_STYLE_ENUM_TEXTS(Enum)                                                           \
  OdDgPrintStyleTableRecord::Enum odDgPrintStyleTextTo##Enum(const OdString& text);              \
  OdString odDgPrintStyle##Enum##ToText(OdDgPrintStyleTableRecord::Enum value);
DG_PRINT_STYLE_ENUM_TEXTS(DesignAreaMode)
DG_PRINT_STYLE_ENUM_TEXTS(Orientation)
DG_PRINT_STYLE_ENUM_TEXTS(Units)
DG_PRINT_STYLE_ENUM_TEXTS(RasterRotation)
DG_PRINT_STYLE_ENUM_TEXTS(AutoFenceAlignMode)
DG_PRINT_STYLE_ENUM_TEXTS(ColorMode)
DG_PRINT_STYLE_ENUM_TEXTS(PropertyPubMethod)
DG_PRINT_STYLE_ENUM_TEXTS(PrintDefsCreationFromModelMode)
#undef DG_PRINT_STYLE_ENUM_TEXTS

// Takes the first item of the name out of `list`: 2 (not set) when there is
// none, 1 for the text "1", 0 for any other text, the empty one included.
OdInt32 odDgPrintStyleReadTriState(OdDgProcessedXmlItemList& list, const OdString& name);
// The text of a three-state, "1" for 1 and "0" for anything else.
OdString odDgPrintStyleTriStateText(OdInt32 value);

// The longest leading decimal number of `text` (leading white space
// skipped), 0 when none; a number that is not finite (an overflow, "inf",
// "nan") gives `notFinite` instead, so that it reads like a missing value.
double odDgPrintStyleToNumber(const OdString& text, double notFinite);
// Takes the item out of `list` (the default text when it has none) and
// reads it as odDgPrintStyleToNumber does, a number that is not finite
// giving the default's value.
double odDgPrintStyleReadNumber(OdDgProcessedXmlItemList& list, const OdString& name,
                                const OdString& defaultText);
// Takes the item out of `list` (the default text when it has none) and
// answers its text.
OdString odDgPrintStyleReadText(OdDgProcessedXmlItemList& list, const OdString& name,
                                const OdString& defaultText = OdString());
// Takes the item out of `list` as a flag: true exactly for the text "1"
// (absent is false).
bool odDgPrintStyleReadFlag(OdDgProcessedXmlItemList& list, const OdString& name);
// A number in fixed notation with six decimals ("%0.6f").
OdString odDgPrintStyleNumberText(double value);

// A ratio a:b as a divided by b, each side read as a number. Text without
// a colon, an empty side, a divisor of 0 and a result that is not finite
// give kDgPrintStyleNoValue.
double odDgPrintStyleParseScale(const OdString& text);
// A pair x,y split at the first comma. Both are -1 for text without a
// comma, an empty side or a side that is not a finite number.
void odDgPrintStyleParseRescale(const OdString& text, double& first, double& second);

// Takes the list item out of `list` and answers the texts of its entries
// named `itemName`, in order; entries of other names are passed over. An
// absent list item gives an empty array.
OdArray<OdString> odDgPrintStyleReadStringList(OdDgProcessedXmlItemList& list, const OdString& listName,
                                               const OdString& itemName);
// The "ModelNames" list of "ModelName" entries.
OdArray<OdString> odDgPrintStyleReadModelNames(OdDgProcessedXmlItemList& list);
// The same for 32-bit numbers: each entry's text as a base-10 integer,
// which stops at the first character that is no digit (3.0 gives 3) and
// keeps the low 32 bits; the empty text gives 0.
OdArray<OdUInt32> odDgPrintStyleReadUInt32List(OdDgProcessedXmlItemList& list, const OdString& listName,
                                               const OdString& itemName);
OdArray<OdInt32> odDgPrintStyleReadInt32List(OdDgProcessedXmlItemList& list, const OdString& listName,
                                             const OdString& itemName);

// Appends to `target` a list element named `listName` holding one element
// `itemName` per entry, in order; an empty array writes nothing unless
// `force` is set (then an empty list element). Numbers are written as
// their unsigned value with one decimal (7 as 7.0).
void odDgPrintStyleWriteStringList(OdDgProcessedXmlItemList& target, const OdString& listName,
                                   const OdString& itemName, const OdArray<OdString>& values, bool force);
void odDgPrintStyleWriteUInt32List(OdDgProcessedXmlItemList& target, const OdString& listName,
                                   const OdString& itemName, const OdArray<OdUInt32>& values, bool force);
void odDgPrintStyleWriteInt32List(OdDgProcessedXmlItemList& target, const OdString& listName,
                                  const OdString& itemName, const OdArray<OdInt32>& values, bool force);
