// The text property block: the unpacked, in-memory form of the text
// attribute part (DgTextPropertyAttributes.h) that texts and text nodes
// keep beside their records. Unpacking fills every field from its getter of
// the part; packing hands the fields back to the part's setters in an order
// that lets the setters with side effects (a group flag resets its values,
// a value sets its flag) end with the values the block holds.
//
// Fields named flagN / extFlagN mirror bit N of the part's first / second
// flag word; the values are named by the part's numbers (int1..int15,
// double1..double7). Fields 7, 8, 15, 28 and 54 of the block are not filled
// by unpacking and stay 0.
#pragma once

#include <functional>

#include "elements/DgTextPropertyAttributes.h"

class OdDgElement;

struct OdDgTextPropertyBlock
{
  OdUInt8 flag0 = 0;            // 1
  OdUInt8 flag1 = 0;            // 2
  OdUInt8 flag2 = 0;            // 3: the text counts as visible whatever its characters
  OdUInt8 flag3 = 0;            // 4: double 2 present
  OdUInt8 flag4 = 0;            // 5
  OdUInt8 flag5 = 0;            // 6
  OdUInt8 unused7 = 0;          // 7
  OdUInt8 unused8 = 0;          // 8
  OdUInt8 flag8 = 0;            // 9: the double pair present
  OdUInt8 hasCodePage = 0;      // 10
  OdUInt8 alternateFont = 0;    // 11 (flag 10)
  OdUInt8 lineStyleGroup1 = 0;  // 12 (flag 11): also counts as visible
  OdUInt8 flag12 = 0;           // 13
  OdUInt8 flag13 = 0;           // 14
  OdUInt8 unused15 = 0;         // 15
  OdUInt8 textStyle = 0;        // 16 (flag 15)
  OdUInt8 extFlag0 = 0;         // 17: also counts as visible
  OdUInt8 extFlag15 = 0;        // 18
  OdUInt8 lineStyleGroup2 = 0;  // 19 (extended flag 16)
  OdUInt8 lineStyleGroup3 = 0;  // 20 (extended flag 17)
  OdUInt8 extFlag18 = 0;        // 21
  OdUInt8 extFlag19 = 0;        // 22
  OdUInt8 extFlag20 = 0;        // 23
  OdUInt8 extraColorFlag = 0;   // 24 (extended flag 21)
  OdUInt8 extFlag22 = 0;        // 25
  OdUInt8 extFlag25 = 0;        // 26
  OdUInt8 extFlag26 = 0;        // 27
  OdUInt8 unused28 = 0;         // 28
  OdUInt8 extBits3 = 0;         // 29: bits 3-4 of the second flag word
  OdUInt8 extBits1 = 0;         // 30: bits 1-2
  OdUInt8 extBits5 = 0;         // 31: bits 5-6
  OdUInt8 extField23 = 0;       // 32: bits 23-24
  double double1 = 0.0;         // 33
  double double2 = 0.0;         // 34
  double double6 = 0.0;         // 35
  double pairX = 0.0;           // 36
  double pairY = 0.0;           // 37
  OdUInt32 codePage = 0;        // 38
  OdUInt32 alternateFontId = 0; // 39 (int 15)
  OdUInt32 group1Color = 0;     // 40 (int 3)
  OdUInt32 group1Style = 0;     // 41 (int 4)
  OdUInt32 group1Third = 0;     // 42 (int 5)
  double double3 = 0.0;         // 43
  double double4 = 0.0;         // 44
  OdUInt32 group1Color2 = 0;    // 45 (int 2)
  double double7 = 0.0;         // 46
  OdInt32 textStyleId = -1;     // 47 (int 1): -1 none
  OdUInt32 group2Color = 0;     // 48 (int 6)
  OdUInt32 group2Style = 0;     // 49 (int 7)
  OdUInt32 group2Third = 0;     // 50 (int 8)
  OdUInt32 group3Color = 0;     // 51 (int 9)
  OdUInt32 group3Style = 0;     // 52 (int 10)
  OdUInt32 group3Third = 0;     // 53 (int 11)
  OdUInt64 unused54 = 0;        // 54
  OdUInt32 flagsWord = 0;       // 55 (int 14)
  OdUInt32 int13 = 0;           // 56
  OdUInt32 extraColor = 0;      // 57 (int 12)
  OdUInt8 extByte7 = 0;         // 58: bits 7-14 of the second flag word
  double double5 = 0.0;         // 59: the auxiliary length, stored with extended flag 19

  bool operator==(const OdDgTextPropertyBlock& other) const;
  bool operator!=(const OdDgTextPropertyBlock& other) const { return !(*this == other); }
};

// Fills the block from the part.
void odDgUnpackTextProperties(const CDGAttribText& part, OdDgTextPropertyBlock& block);
// Writes the block back into the part; bits of the part that the block has
// no field for stay as they are.
void odDgPackTextProperties(const OdDgTextPropertyBlock& block, CDGAttribText& part);

// The lengths that grow with a text, by `along` on its baseline and
// `across` it: the character spacing (unless it is a tracking factor), the
// first border padding and text offset value along; the underline and
// overline offsets and the second padding and offset value across. The
// rule of the text attribute part's scaling (CDGAttribText::scaleLengths):
// a factor of 0 or less is eInvalidInput and changes nothing.
OdResult odDgScaleTextParameterLengths(OdDgTextPropertyBlock& block, double along, double across);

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
    const OdDgTextPropertyBlock& block, const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report);
// Maps the block's references in place: fonts, line styles and colours of
// the groups and the extra colour, each under its own condition.
void odDgTranslateTextPropertyReferences(
    OdDgTextPropertyBlock& block, const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map);

// The linkage hooks that texts and text nodes share. Loading fills `part`
// from the element's 0x80D4 linkage (a part without one keeps what it
// held) and unpacks it into `block`.
void odDgLoadTextProperties(const OdDgElement& element, CDGAttribText& part, OdDgTextPropertyBlock& block);
// Packs `block` into a copy of `part` and stores it in the element (open
// for write) in place of its first 0x80D4 linkage; an element whose stored
// linkage is already that one is left untouched (not even marked
// modified). eInvalidInput when the element cannot take the linkage.
OdResult odDgStoreTextProperties(OdDgElement& element, const CDGAttribText& part, const OdDgTextPropertyBlock& block);
