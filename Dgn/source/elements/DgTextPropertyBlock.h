// The text property block: the unpacked, in-memory form of the text
// attribute part (DgTextPropertyAttributes.h) that texts and text nodes
// keep beside their records. Unpacking fills every field from its getter of
// the part; packing hands the fields back to the part's setters in an order
// that lets the setters with side effects (a group flag resets its values,
// a value sets its flag) end with the values the block holds.
//
// Fields are named after the text properties they hold; the comment of
// each gives its place in the block's order and, where it differs, the
// flag bit or value number of the part it comes from. Fields 7, 8, 15, 28
// and 54 of the block are not filled by unpacking and stay 0.
#pragma once

#include <functional>

#include "elements/DgTextPropertyAttributes.h"

class OdDgElement;

struct CDGTextParams
{
  OdUInt8 interCharSpacing = 0;            // 1: flag 0
  OdUInt8 fixedWidthSpacing = 0;           // 2: flag 1
  OdUInt8 underline = 0;                   // 3: flag 2; the text counts as visible whatever its characters
  OdUInt8 slant = 0;                       // 4: flag 3; double 2 present
  OdUInt8 vertical = 0;                    // 5: flag 4
  OdUInt8 attributeFlag5 = 0;              // 6: flag 5
  OdUInt8 transientFlag1 = 0;              // 7
  OdUInt8 transientFlag2 = 0;              // 8
  OdUInt8 textOffsetFlag = 0;              // 9: flag 8; the double pair present
  OdUInt8 codePageFlag = 0;                // 10: the part has a code page
  OdUInt8 bigFontFlag = 0;                 // 11: flag 10
  OdUInt8 backgroundFlag = 0;              // 12: flag 11; also counts as visible
  OdUInt8 subscript = 0;                   // 13: flag 12
  OdUInt8 superscript = 0;                 // 14: flag 13
  OdUInt8 transientFlag3 = 0;              // 15
  OdUInt8 textStyleFlag = 0;               // 16: flag 15
  OdUInt8 overline = 0;                    // 17: extended flag 0; also counts as visible
  OdUInt8 bold = 0;                        // 18: extended flag 15
  OdUInt8 underlineStyleFlag = 0;          // 19: extended flag 16
  OdUInt8 overlineStyleFlag = 0;           // 20: extended flag 17
  OdUInt8 overridesFlag = 0;               // 21: extended flag 18
  OdUInt8 auxiliaryLengthFlag = 0;         // 22: extended flag 19
  OdUInt8 fullJustification = 0;           // 23: extended flag 20
  OdUInt8 colorFlag = 0;                   // 24: extended flag 21
  OdUInt8 factorSpacing = 0;               // 25: extended flag 22
  OdUInt8 backwards = 0;                   // 26: extended flag 25
  OdUInt8 upsideDown = 0;                  // 27: extended flag 26
  OdUInt8 transientFlag4 = 0;              // 28
  OdUInt8 attributeExtBits3 = 0;           // 29: bits 3-4 of the second flag word
  OdUInt8 attributeExtBits1 = 0;           // 30: bits 1-2
  OdUInt8 attributeExtBits5 = 0;           // 31: bits 5-6
  OdUInt8 lineSpacingType = 0;             // 32: bits 23-24
  double characterSpacing = 0.0;           // 33: double 1
  double slantAngle = 0.0;                 // 34: double 2
  double underlineOffset = 0.0;            // 35: double 6
  double textOffsetX = 0.0;                // 36: the double pair, first
  double textOffsetY = 0.0;                // 37: the double pair, second
  OdUInt32 codePage = 0;                   // 38
  OdUInt32 bigFontEntryId = 0;             // 39: int 15
  OdUInt32 backgroundBorderColor = 0;      // 40: int 3
  OdUInt32 backgroundBorderLineStyle = 0;  // 41: int 4
  OdUInt32 backgroundBorderWeight = 0;     // 42: int 5
  double backgroundBorderPaddingX = 0.0;   // 43: double 3
  double backgroundBorderPaddingY = 0.0;   // 44: double 4
  OdUInt32 backgroundFillColor = 0;        // 45: int 2
  double overlineOffset = 0.0;             // 46: double 7
  OdInt32 textStyleEntryId = -1;           // 47: int 1; -1 none
  OdUInt32 underlineColor = 0;             // 48: int 6
  OdUInt32 underlineLineStyle = 0;         // 49: int 7
  OdUInt32 underlineWeight = 0;            // 50: int 8
  OdUInt32 overlineColor = 0;              // 51: int 9
  OdUInt32 overlineLineStyle = 0;          // 52: int 10
  OdUInt32 overlineWeight = 0;             // 53: int 11
  OdUInt64 unused54 = 0;                   // 54
  OdUInt32 overrideFlags0 = 0;             // 55: int 14
  OdUInt32 overrideFlags1 = 0;             // 56: int 13
  OdUInt32 colorIndex = 0;                 // 57: int 12
  OdUInt8 attributeExtByte7 = 0;           // 58: bits 7-14 of the second flag word
  double auxiliaryLength = 0.0;            // 59: double 5; kept with extended flag 19

  bool operator==(const CDGTextParams& other) const;
  bool operator!=(const CDGTextParams& other) const { return !(*this == other); }
};
// The block's older name, kept for the code that still spells it so.
using OdDgTextPropertyBlock = CDGTextParams;

// Fills the block from the part.
void odDgUnpackTextProperties(const CDGAttribText& part, CDGTextParams& block);
// Writes the block back into the part; bits of the part that the block has
// no field for stay as they are.
void odDgPackTextProperties(const CDGTextParams& block, CDGAttribText& part);

// The lengths that grow with a text, by `along` on its baseline and
// `across` it: the character spacing (unless it is a tracking factor), the
// first border padding and text offset value along; the underline and
// overline offsets and the second padding and offset value across. The
// rule of the text attribute part's scaling (CDGAttribText::scaleLengths):
// a factor of 0 or less is eInvalidInput and changes nothing.
OdResult odDgScaleTextParameterLengths(CDGTextParams& block, double along, double across);

// What a text or text node refers to beside its font, by the block: the
// kinds of entry ids that cloning collects and maps.
enum class OdDgTextReferenceKind
{
  kFont,
  kLineStyle,
  kTextStyle,
  kColor
};
// Reports the block's references under the conditions of its flags word
// and flags: the alternate font (flags-word bit 1 and its flag), the line
// styles of the three groups (bits 20/21, 13/26, 14/29) and the text style
// (its flag).
void odDgCollectTextPropertyReferences(
    const CDGTextParams& block, const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report);
// Maps the block's references in place: fonts, line styles and colours of
// the groups and the extra colour, each under its own condition.
void odDgTranslateTextPropertyReferences(
    CDGTextParams& block, const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map);

// The linkage hooks that texts and text nodes share. Loading fills `part`
// from the element's 0x80D4 linkage (a part without one keeps what it
// held) and unpacks it into `block`.
void odDgLoadTextProperties(const OdDgElement& element, CDGAttribText& part, CDGTextParams& block);
// Packs `block` into a copy of `part` and stores it in the element (open
// for write) in place of its first 0x80D4 linkage; an element whose stored
// linkage is already that one is left untouched (not even marked
// modified). eInvalidInput when the element cannot take the linkage.
OdResult odDgStoreTextProperties(OdDgElement& element, const CDGAttribText& part, const CDGTextParams& block);
