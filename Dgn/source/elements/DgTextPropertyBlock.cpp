/*
 * Moves text properties between the packed attribute part and a flat block of named fields, and
 * from there to the element's linkages. Loading reads the part from the element and unpacks it;
 * storing packs the block into a copy of the part and replaces the 0x80D4 linkages only if the
 * result differs from what the element holds. In between, a block can be compared, scaled, or have
 * the ids in it listed and translated. Packing overwrites only what the block knows, so the part
 * that was loaded has to be handed back when storing.
 */
#include "elements/DgTextPropertyBlock.h"

#include <cstring>

#include "elements/DgElement.h"
#include "elements/DgTextPropertySave.h"

namespace
{
// The part's setters take only 1 as on, so the block's flags are made exactly 0 or 1.
OdUInt8 b(bool on)
{
  return on ? 1 : 0;
}

bool bitOf(OdUInt32 word, int n)
{
  return ((word >> n) & 1u) != 0;
}
} // namespace

bool CDGTextParams::operator==(const CDGTextParams& o) const
{
  // Every member is a plain value; comparing field by field through their
  // bytes would also compare padding, so the doubles are compared as bits.
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // With the doubles compared as bits, 0.0 and -0.0 differ, while two NaN values with the same
  // bits are equal. A member left out of this chain could change without the comparison noticing.
  return interCharSpacing == o.interCharSpacing && fixedWidthSpacing == o.fixedWidthSpacing &&
         underline == o.underline && slant == o.slant && vertical == o.vertical && attributeFlag5 == o.attributeFlag5 &&
         transientFlag1 == o.transientFlag1 && transientFlag2 == o.transientFlag2 &&
         textOffsetFlag == o.textOffsetFlag && codePageFlag == o.codePageFlag && bigFontFlag == o.bigFontFlag &&
         backgroundFlag == o.backgroundFlag && subscript == o.subscript && superscript == o.superscript &&
         transientFlag3 == o.transientFlag3 && textStyleFlag == o.textStyleFlag && overline == o.overline &&
         bold == o.bold && underlineStyleFlag == o.underlineStyleFlag && overlineStyleFlag == o.overlineStyleFlag &&
         overridesFlag == o.overridesFlag && auxiliaryLengthFlag == o.auxiliaryLengthFlag &&
         fullJustification == o.fullJustification && colorFlag == o.colorFlag && factorSpacing == o.factorSpacing &&
         backwards == o.backwards && upsideDown == o.upsideDown && transientFlag4 == o.transientFlag4 &&
         attributeExtBits3 == o.attributeExtBits3 && attributeExtBits1 == o.attributeExtBits1 &&
         attributeExtBits5 == o.attributeExtBits5 && lineSpacingType == o.lineSpacingType &&
         same(characterSpacing, o.characterSpacing) && same(slantAngle, o.slantAngle) &&
         same(underlineOffset, o.underlineOffset) && same(textOffsetX, o.textOffsetX) &&
         same(textOffsetY, o.textOffsetY) && codePage == o.codePage && bigFontEntryId == o.bigFontEntryId &&
         backgroundBorderColor == o.backgroundBorderColor && backgroundBorderLineStyle == o.backgroundBorderLineStyle &&
         backgroundBorderWeight == o.backgroundBorderWeight &&
         same(backgroundBorderPaddingX, o.backgroundBorderPaddingX) &&
         same(backgroundBorderPaddingY, o.backgroundBorderPaddingY) && backgroundFillColor == o.backgroundFillColor &&
         same(overlineOffset, o.overlineOffset) && textStyleEntryId == o.textStyleEntryId &&
         underlineColor == o.underlineColor && underlineLineStyle == o.underlineLineStyle &&
         underlineWeight == o.underlineWeight && overlineColor == o.overlineColor &&
         overlineLineStyle == o.overlineLineStyle && overlineWeight == o.overlineWeight && unused54 == o.unused54 &&
         overrideFlags0 == o.overrideFlags0 && overrideFlags1 == o.overrideFlags1 && colorIndex == o.colorIndex &&
         attributeExtByte7 == o.attributeExtByte7 && auxiliaryLength == o.auxiliaryLength;
}

// Values are copied whether or not their flag is set, so the block may hold a value that is not in
// use. The transient flags and unused54 have no counterpart in the part and keep what the block
// had.
void odDgUnpackTextProperties(const CDGAttribText& p, CDGTextParams& k)
{
  k.interCharSpacing = b(p.getFlag0());
  k.fixedWidthSpacing = b(p.getFlag1());
  k.underline = b(p.getFlag2());
  k.slant = b(p.getFlag3());
  k.vertical = b(p.getFlag4());
  k.attributeFlag5 = b(p.getFlag5());
  k.textOffsetFlag = b(p.getFlag8());
  k.codePageFlag = b(p.hasCodePage());
  k.bigFontFlag = b(p.getFlag10());
  k.backgroundFlag = b(p.getFlag11());
  k.subscript = b(p.getFlag12());
  k.superscript = b(p.getFlag13());
  k.textStyleFlag = b(p.getFlag15());
  k.overline = b(p.getExtFlag0());
  k.bold = b(p.getExtFlag15());
  k.underlineStyleFlag = b(p.getExtFlag16());
  k.overlineStyleFlag = b(p.getExtFlag17());
  k.overridesFlag = b(p.getExtFlag18());
  k.auxiliaryLengthFlag = b(p.getExtFlag19());
  k.fullJustification = b(p.getExtFlag20());
  k.colorFlag = b(p.getExtFlag21());
  k.factorSpacing = b(p.getExtFlag22());
  k.backwards = b(p.getExtFlag25());
  k.upsideDown = b(p.getExtFlag26());
  // The argument is the lowest bit of a two-bit field: 3 reads bits 3 and 4, so a flag word of
  // 0x18 gives 3.
  k.attributeExtBits3 = static_cast<OdUInt8>(p.getExtBits(3));
  k.attributeExtBits1 = static_cast<OdUInt8>(p.getExtBits(1));
  k.attributeExtBits5 = static_cast<OdUInt8>(p.getExtBits(5));
  k.lineSpacingType = static_cast<OdUInt8>(p.getExtField23());
  k.characterSpacing = p.getDouble1();
  k.slantAngle = p.getDouble2();
  k.underlineOffset = p.getDouble6();
  p.getDoublePair(k.textOffsetX, k.textOffsetY);
  // This getter depends on its flag: it gives 0 while the code page flag is clear, not the stored
  // 1251.
  k.codePage = p.getCodePage();
  k.bigFontEntryId = p.getInt15();
  k.backgroundBorderColor = p.getInt3();
  k.backgroundBorderLineStyle = p.getInt4();
  k.backgroundBorderWeight = p.getInt5();
  k.backgroundBorderPaddingX = p.getDouble3();
  k.backgroundBorderPaddingY = p.getDouble4();
  k.backgroundFillColor = p.getInt2();
  k.overlineOffset = p.getDouble7();
  k.textStyleEntryId = p.getInt1();
  k.underlineColor = p.getInt6();
  k.underlineLineStyle = p.getInt7();
  k.underlineWeight = p.getInt8();
  k.overlineColor = p.getInt9();
  k.overlineLineStyle = p.getInt10();
  k.overlineWeight = p.getInt11();
  k.overrideFlags0 = p.getInt14();
  k.overrideFlags1 = p.getInt13();
  k.colorIndex = p.getInt12();
  k.attributeExtByte7 = p.getExtByte7();
  k.auxiliaryLength = p.getDouble5();
}

// The flag setters treat any value but 1 as off, so the block's flags have to be 0 or 1. Bits 6, 7
// and 14 of the first flag word, bits 27 to 31 of the second and the reserved word are not touched
// here and stay as the part had them.
void odDgPackTextProperties(const CDGTextParams& k, CDGAttribText& p)
{
  // The order matters: a group flag resets its values, so each flag comes
  // before its values; setting double 1 sets flag 0, so flag 0 follows it.
  p.setFlag11(k.backgroundFlag);
  p.setInt3(k.backgroundBorderColor);
  p.setInt4(k.backgroundBorderLineStyle);
  p.setInt5(k.backgroundBorderWeight);
  p.setDouble3(k.backgroundBorderPaddingX);
  p.setDouble4(k.backgroundBorderPaddingY);
  p.setInt2(k.backgroundFillColor);
  p.setInt12(k.colorIndex);
  p.setExtFlag21(k.colorFlag);
  // Resets ints 6 to 8, and the next call ints 9 to 11; the colors, line styles and weights are
  // therefore set further down.
  p.setExtFlag16(k.underlineStyleFlag);
  p.setExtFlag17(k.overlineStyleFlag);
  p.setFlag15(k.textStyleFlag);
  p.setExtField23(k.lineSpacingType);
  // Without a style the entry id goes back to -1, whatever the block still holds.
  p.setInt1(k.textStyleFlag ? k.textStyleEntryId : -1);
  p.setExtFlag25(k.backwards);
  p.setExtFlag15(k.bold);
  // Passing 0 is what clears the code page flag, so a block with the flag on but a code page of 0
  // also ends with it clear.
  p.setCodePage(k.codePageFlag ? k.codePage : 0);
  p.setFlag1(k.fixedWidthSpacing);
  p.setExtFlag20(k.fullJustification);
  p.setExtFlag22(k.factorSpacing);
  // Any of the three spacing modes needs the value. With only fixedWidthSpacing on and a spacing
  // of 2.5, this call stores 2.5 and sets flag 0, the next one clears flag 0 again, and the value
  // is still written because flag 1 is set. With no mode on, 0.0 only clears the flag and the part
  // keeps its old number.
  p.setDouble1(k.interCharSpacing || k.fixedWidthSpacing || k.factorSpacing ? k.characterSpacing : 0.0);
  p.setFlag0(k.interCharSpacing);
  // Resets double 7, so the overline offset has to follow.
  p.setExtFlag0(k.overline);
  p.setFlag5(k.attributeFlag5);
  p.setDouble2(k.slant ? k.slantAngle : 0.0);
  p.setFlag3(k.slant);
  p.setFlag12(k.subscript);
  p.setFlag13(k.superscript);
  // Resets double 6, so the underline offset has to follow.
  p.setFlag2(k.underline);
  p.setExtFlag26(k.upsideDown);
  p.setFlag4(k.vertical);
  p.setExtFlag19(k.auxiliaryLengthFlag);
  p.setDouble5(k.auxiliaryLength);
  p.setExtByte7(k.attributeExtByte7);
  p.setInt9(k.overlineColor);
  p.setDouble7(k.overlineOffset);
  p.setInt10(k.overlineLineStyle);
  p.setInt11(k.overlineWeight);
  p.setInt6(k.underlineColor);
  p.setDouble6(k.underlineOffset);
  p.setInt7(k.underlineLineStyle);
  p.setInt8(k.underlineWeight);
  p.setExtFlag18(k.overridesFlag);
  p.setInt14(k.overrideFlags0);
  p.setInt13(k.overrideFlags1);
  // Only the low two bits of each of these three values reach the flag word.
  p.setExtBits(1, k.attributeExtBits1);
  p.setExtBits(3, k.attributeExtBits3);
  p.setExtBits(5, k.attributeExtBits5);
  p.setFlag10(k.bigFontFlag);
  p.setInt15(k.bigFontFlag ? k.bigFontEntryId : 0);
  p.setFlag8(k.textOffsetFlag);
  // Flag 8, unlike the group flags, does not reset its values, so the pair is zeroed here when the
  // offset is off.
  if (k.textOffsetFlag)
    p.setDoublePair(k.textOffsetX, k.textOffsetY);
  else
    p.setDoublePair(0.0, 0.0);
}

// The order of the initializers ties each field to its part value, and the references let the rule
// change the block directly. With along 2 and across 3, a character spacing of 1.5 becomes 3 and
// an underline offset of 0.5 becomes 1.5. With factorSpacing on, the character spacing is a factor
// and stays 1.5.
OdResult odDgScaleTextParameterLengths(CDGTextParams& k, double along, double across)
{
  // The block holds the text attribute part's values unpacked: they scale
  // by the part's own rule.
  return CDGAttribText::scaleLengths(CDGAttribText::Lengths{k.factorSpacing != 0, k.characterSpacing,
                                                            k.backgroundBorderPaddingX, k.textOffsetX,
                                                            k.backgroundBorderPaddingY, k.auxiliaryLength,
                                                            k.underlineOffset, k.overlineOffset, k.textOffsetY},
                                     along, across);
}

// Calls report once for each id in use and changes nothing; an id used in two places is reported
// twice. Colors are not reported, though odDgTranslateTextPropertyReferences does map them.
void odDgCollectTextPropertyReferences(const CDGTextParams& k,
                                       const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report)
{
  const OdUInt32 w = k.overrideFlags0;
  if (bitOf(w, 1) && k.bigFontFlag)
    report(OdDgTextReferenceKind::kFont, k.bigFontEntryId);
  // A line style counts only when two override bits are set together: 20 with 21 for the
  // background border, 13 with 26 for the underline, 14 with 29 for the overline.
  if (bitOf(w, 20) && bitOf(w, 21))
    report(OdDgTextReferenceKind::kLineStyle, k.backgroundBorderLineStyle);
  if (bitOf(w, 13) && bitOf(w, 26))
    report(OdDgTextReferenceKind::kLineStyle, k.underlineLineStyle);
  if (bitOf(w, 14) && bitOf(w, 29))
    report(OdDgTextReferenceKind::kLineStyle, k.overlineLineStyle);
  if (k.textStyleFlag)
    report(OdDgTextReferenceKind::kTextStyle, static_cast<OdUInt32>(k.textStyleEntryId));
}

// Replaces ids in the block with what map returns for them; the flags that decide which ids count
// are left as they are. A second call would translate the new ids again, so it has to run once per
// block.
void odDgTranslateTextPropertyReferences(CDGTextParams& k,
                                         const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  const OdUInt32 w = k.overrideFlags0;
  if (bitOf(w, 1) && k.bigFontFlag)
    k.bigFontEntryId = map(OdDgTextReferenceKind::kFont, k.bigFontEntryId);
  // Wider than the test used for reporting: bit 20 with any of 21, 23 and 24 translates the line
  // style and both colors together. With bits 20 and 23 set and 21 clear, map is asked for a line
  // style that was not reported.
  if (bitOf(w, 20) && (bitOf(w, 21) || bitOf(w, 23) || bitOf(w, 24)))
  {
    k.backgroundBorderLineStyle = map(OdDgTextReferenceKind::kLineStyle, k.backgroundBorderLineStyle);
    k.backgroundBorderColor = map(OdDgTextReferenceKind::kColor, k.backgroundBorderColor);
    k.backgroundFillColor = map(OdDgTextReferenceKind::kColor, k.backgroundFillColor);
  }
  // Bit 28 alone beside bit 13 is enough here, and the line style is then mapped along with the
  // color.
  if (bitOf(w, 13) && (bitOf(w, 26) || bitOf(w, 28)))
  {
    k.underlineLineStyle = map(OdDgTextReferenceKind::kLineStyle, k.underlineLineStyle);
    k.underlineColor = map(OdDgTextReferenceKind::kColor, k.underlineColor);
  }
  if (bitOf(w, 14) && (bitOf(w, 29) || bitOf(w, 31)))
  {
    k.overlineLineStyle = map(OdDgTextReferenceKind::kLineStyle, k.overlineLineStyle);
    k.overlineColor = map(OdDgTextReferenceKind::kColor, k.overlineColor);
  }
  // The entry id is signed in the block but passes through map as unsigned, so -1 would arrive
  // there as 0xFFFFFFFF.
  if (k.textStyleFlag)
    k.textStyleEntryId =
        static_cast<OdInt32>(map(OdDgTextReferenceKind::kTextStyle, static_cast<OdUInt32>(k.textStyleEntryId)));
  // Depends on colorFlag alone, not on the override bits.
  if (k.colorFlag)
    k.colorIndex = map(OdDgTextReferenceKind::kColor, k.colorIndex);
}

void odDgLoadTextProperties(const OdDgElement& element, CDGAttribText& part, CDGTextParams& block)
{
  // A linkage cut short leaves what it held before the cut; the hook does
  // not report it, as a missing linkage is not reported either.
  part.loadFromLinkages(element.linkages());
  // Without a linkage the part is unpacked just as the caller passed it, so a newly constructed
  // part gives the default values.
  odDgUnpackTextProperties(part, block);
}

OdResult odDgStoreTextProperties(OdDgElement& element, const CDGAttribText& part, const CDGTextParams& block)
{
  // Packing works on a copy: the caller's part does not take on the block's values, but it
  // supplies the header flags and the bits that the block does not carry.
  CDGAttribText packed = part;
  odDgPackTextProperties(block, packed);
  std::vector<OdDgLinkageBytes> keep;
  // Text whose properties have not changed leaves here, before the element is asked to be writable
  // or loses a linkage.
  if (!odDgTextLinkagesAfterSave(packed, element.linkages().linkages(CDGAttribText::kPrimaryId), keep))
    return eOk;
  // Has to come before the first removal, so that the check is made while the linkages are still
  // complete.
  element.assertWriteEnabled();
  // The element's linkages are replaced as a whole list of the id, so that
  // a further 0x80D4 linkage after the first keeps its place behind it.
  element.removeLinkages(CDGAttribText::kPrimaryId);
  for (const OdDgLinkageBytes& l : keep)
  {
    if (l.size() < 4)
      return eInvalidInput;
    // Only the bytes after the 4-byte header are passed on, with the id given separately. Adding
    // in list order keeps the text part's own linkage first, where loadFromLinkages looks for it.
    const OdResult res = element.addRawLinkage(CDGAttribText::kPrimaryId, l.data() + 4, l.size() - 4);
    if (res != eOk)
      return res;
  }
  return eOk;
}
