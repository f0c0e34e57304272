#include "elements/DgTextPropertyBlock.h"

#include <cstring>

#include "elements/DgElement.h"

namespace
{
OdUInt8 b(bool on)
{
  return on ? 1 : 0;
}

bool bitOf(OdUInt32 word, int n)
{
  return ((word >> n) & 1u) != 0;
}
} // namespace

bool OdDgTextPropertyBlock::operator==(const OdDgTextPropertyBlock& o) const
{
  // Every member is a plain value; comparing field by field through their
  // bytes would also compare padding, so the doubles are compared as bits.
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return flag0 == o.flag0 && flag1 == o.flag1 && flag2 == o.flag2 && flag3 == o.flag3 && flag4 == o.flag4 &&
         flag5 == o.flag5 && unused7 == o.unused7 && unused8 == o.unused8 && flag8 == o.flag8 &&
         hasCodePage == o.hasCodePage && alternateFont == o.alternateFont && lineStyleGroup1 == o.lineStyleGroup1 &&
         flag12 == o.flag12 && flag13 == o.flag13 && unused15 == o.unused15 && textStyle == o.textStyle &&
         extFlag0 == o.extFlag0 && extFlag15 == o.extFlag15 && lineStyleGroup2 == o.lineStyleGroup2 &&
         lineStyleGroup3 == o.lineStyleGroup3 && extFlag18 == o.extFlag18 && extFlag19 == o.extFlag19 &&
         extFlag20 == o.extFlag20 && extraColorFlag == o.extraColorFlag && extFlag22 == o.extFlag22 &&
         extFlag25 == o.extFlag25 && extFlag26 == o.extFlag26 && unused28 == o.unused28 && extBits3 == o.extBits3 &&
         extBits1 == o.extBits1 && extBits5 == o.extBits5 && extField23 == o.extField23 && same(double1, o.double1) &&
         same(double2, o.double2) && same(double6, o.double6) && same(pairX, o.pairX) && same(pairY, o.pairY) &&
         codePage == o.codePage && alternateFontId == o.alternateFontId && group1Color == o.group1Color &&
         group1Style == o.group1Style && group1Third == o.group1Third && same(double3, o.double3) &&
         same(double4, o.double4) && group1Color2 == o.group1Color2 && same(double7, o.double7) &&
         textStyleId == o.textStyleId && group2Color == o.group2Color && group2Style == o.group2Style &&
         group2Third == o.group2Third && group3Color == o.group3Color && group3Style == o.group3Style &&
         group3Third == o.group3Third && unused54 == o.unused54 && flagsWord == o.flagsWord && int13 == o.int13 &&
         extraColor == o.extraColor && extByte7 == o.extByte7 && double5 == o.double5;
}

void odDgUnpackTextProperties(const CDGAttribText& p, OdDgTextPropertyBlock& k)
{
  k.flag0 = b(p.getFlag0());
  k.flag1 = b(p.getFlag1());
  k.flag2 = b(p.getFlag2());
  k.flag3 = b(p.getFlag3());
  k.flag4 = b(p.getFlag4());
  k.flag5 = b(p.getFlag5());
  k.flag8 = b(p.getFlag8());
  k.hasCodePage = b(p.hasCodePage());
  k.alternateFont = b(p.getFlag10());
  k.lineStyleGroup1 = b(p.getFlag11());
  k.flag12 = b(p.getFlag12());
  k.flag13 = b(p.getFlag13());
  k.textStyle = b(p.getFlag15());
  k.extFlag0 = b(p.getExtFlag0());
  k.extFlag15 = b(p.getExtFlag15());
  k.lineStyleGroup2 = b(p.getExtFlag16());
  k.lineStyleGroup3 = b(p.getExtFlag17());
  k.extFlag18 = b(p.getExtFlag18());
  k.extFlag19 = b(p.getExtFlag19());
  k.extFlag20 = b(p.getExtFlag20());
  k.extraColorFlag = b(p.getExtFlag21());
  k.extFlag22 = b(p.getExtFlag22());
  k.extFlag25 = b(p.getExtFlag25());
  k.extFlag26 = b(p.getExtFlag26());
  k.extBits3 = static_cast<OdUInt8>(p.getExtBits(3));
  k.extBits1 = static_cast<OdUInt8>(p.getExtBits(1));
  k.extBits5 = static_cast<OdUInt8>(p.getExtBits(5));
  k.extField23 = static_cast<OdUInt8>(p.getExtField23());
  k.double1 = p.getDouble1();
  k.double2 = p.getDouble2();
  k.double6 = p.getDouble6();
  p.getDoublePair(k.pairX, k.pairY);
  k.codePage = p.getCodePage();
  k.alternateFontId = p.getInt15();
  k.group1Color = p.getInt3();
  k.group1Style = p.getInt4();
  k.group1Third = p.getInt5();
  k.double3 = p.getDouble3();
  k.double4 = p.getDouble4();
  k.group1Color2 = p.getInt2();
  k.double7 = p.getDouble7();
  k.textStyleId = p.getInt1();
  k.group2Color = p.getInt6();
  k.group2Style = p.getInt7();
  k.group2Third = p.getInt8();
  k.group3Color = p.getInt9();
  k.group3Style = p.getInt10();
  k.group3Third = p.getInt11();
  k.flagsWord = p.getInt14();
  k.int13 = p.getInt13();
  k.extraColor = p.getInt12();
  k.extByte7 = p.getExtByte7();
  k.double5 = p.getDouble5();
}

void odDgPackTextProperties(const OdDgTextPropertyBlock& k, CDGAttribText& p)
{
  // The order matters: a group flag resets its values, so each flag comes
  // before its values; setting double 1 sets flag 0, so flag 0 follows it.
  p.setFlag11(k.lineStyleGroup1);
  p.setInt3(k.group1Color);
  p.setInt4(k.group1Style);
  p.setInt5(k.group1Third);
  p.setDouble3(k.double3);
  p.setDouble4(k.double4);
  p.setInt2(k.group1Color2);
  p.setInt12(k.extraColor);
  p.setExtFlag21(k.extraColorFlag);
  p.setExtFlag16(k.lineStyleGroup2);
  p.setExtFlag17(k.lineStyleGroup3);
  p.setFlag15(k.textStyle);
  p.setExtField23(k.extField23);
  p.setInt1(k.textStyle ? k.textStyleId : -1);
  p.setExtFlag25(k.extFlag25);
  p.setExtFlag15(k.extFlag15);
  p.setCodePage(k.hasCodePage ? k.codePage : 0);
  p.setFlag1(k.flag1);
  p.setExtFlag20(k.extFlag20);
  p.setExtFlag22(k.extFlag22);
  p.setDouble1(k.flag0 || k.flag1 || k.extFlag22 ? k.double1 : 0.0);
  p.setFlag0(k.flag0);
  p.setExtFlag0(k.extFlag0);
  p.setFlag5(k.flag5);
  p.setDouble2(k.flag3 ? k.double2 : 0.0);
  p.setFlag3(k.flag3);
  p.setFlag12(k.flag12);
  p.setFlag13(k.flag13);
  p.setFlag2(k.flag2);
  p.setExtFlag26(k.extFlag26);
  p.setFlag4(k.flag4);
  p.setExtFlag19(k.extFlag19);
  p.setDouble5(k.double5);
  p.setExtByte7(k.extByte7);
  p.setInt9(k.group3Color);
  p.setDouble7(k.double7);
  p.setInt10(k.group3Style);
  p.setInt11(k.group3Third);
  p.setInt6(k.group2Color);
  p.setDouble6(k.double6);
  p.setInt7(k.group2Style);
  p.setInt8(k.group2Third);
  p.setExtFlag18(k.extFlag18);
  p.setInt14(k.flagsWord);
  p.setInt13(k.int13);
  p.setExtBits(1, k.extBits1);
  p.setExtBits(3, k.extBits3);
  p.setExtBits(5, k.extBits5);
  p.setFlag10(k.alternateFont);
  p.setInt15(k.alternateFont ? k.alternateFontId : 0);
  p.setFlag8(k.flag8);
  if (k.flag8)
    p.setDoublePair(k.pairX, k.pairY);
  else
    p.setDoublePair(0.0, 0.0);
}

OdResult odDgScaleTextParameterLengths(OdDgTextPropertyBlock& k, double along, double across)
{
  // The block holds the text attribute part's values unpacked: they scale
  // by the part's own rule.
  return CDGAttribText::scaleLengths(CDGAttribText::Lengths{k.extFlag22 != 0, k.double1, k.double3, k.pairX, k.double4,
                                                            k.double5, k.double6, k.double7, k.pairY},
                                     along, across);
}

void odDgCollectTextPropertyReferences(const OdDgTextPropertyBlock& k,
                                       const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report)
{
  const OdUInt32 w = k.flagsWord;
  if (bitOf(w, 1) && k.alternateFont)
    report(OdDgTextReferenceKind::kFont, k.alternateFontId);
  if (bitOf(w, 20) && bitOf(w, 21))
    report(OdDgTextReferenceKind::kLineStyle, k.group1Style);
  if (bitOf(w, 13) && bitOf(w, 26))
    report(OdDgTextReferenceKind::kLineStyle, k.group2Style);
  if (bitOf(w, 14) && bitOf(w, 29))
    report(OdDgTextReferenceKind::kLineStyle, k.group3Style);
  if (k.textStyle)
    report(OdDgTextReferenceKind::kTextStyle, static_cast<OdUInt32>(k.textStyleId));
}

void odDgTranslateTextPropertyReferences(OdDgTextPropertyBlock& k,
                                         const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  const OdUInt32 w = k.flagsWord;
  if (bitOf(w, 1) && k.alternateFont)
    k.alternateFontId = map(OdDgTextReferenceKind::kFont, k.alternateFontId);
  if (bitOf(w, 20) && (bitOf(w, 21) || bitOf(w, 23) || bitOf(w, 24)))
  {
    k.group1Style = map(OdDgTextReferenceKind::kLineStyle, k.group1Style);
    k.group1Color = map(OdDgTextReferenceKind::kColor, k.group1Color);
    k.group1Color2 = map(OdDgTextReferenceKind::kColor, k.group1Color2);
  }
  if (bitOf(w, 13) && (bitOf(w, 26) || bitOf(w, 28)))
  {
    k.group2Style = map(OdDgTextReferenceKind::kLineStyle, k.group2Style);
    k.group2Color = map(OdDgTextReferenceKind::kColor, k.group2Color);
  }
  if (bitOf(w, 14) && (bitOf(w, 29) || bitOf(w, 31)))
  {
    k.group3Style = map(OdDgTextReferenceKind::kLineStyle, k.group3Style);
    k.group3Color = map(OdDgTextReferenceKind::kColor, k.group3Color);
  }
  if (k.textStyle)
    k.textStyleId = static_cast<OdInt32>(map(OdDgTextReferenceKind::kTextStyle, static_cast<OdUInt32>(k.textStyleId)));
  if (k.extraColorFlag)
    k.extraColor = map(OdDgTextReferenceKind::kColor, k.extraColor);
}

void odDgLoadTextProperties(const OdDgElement& element, CDGAttribText& part, OdDgTextPropertyBlock& block)
{
  // A linkage cut short leaves what it held before the cut; the hook does
  // not report it, as a missing linkage is not reported either.
  part.loadFromLinkages(element.linkages());
  odDgUnpackTextProperties(part, block);
}

OdResult odDgStoreTextProperties(OdDgElement& element, const CDGAttribText& part, const OdDgTextPropertyBlock& block)
{
  CDGAttribText packed = part;
  odDgPackTextProperties(block, packed);
  OdDgLinkageMultimap store = element.linkages();
  packed.saveToLinkages(store);
  const std::vector<const OdDgLinkageBytes*> was = element.linkages().linkages(CDGAttribText::kPrimaryId);
  const std::vector<const OdDgLinkageBytes*> now = store.linkages(CDGAttribText::kPrimaryId);
  if (was.size() == now.size() && (now.empty() || *was.front() == *now.front()))
    return eOk;
  element.assertWriteEnabled();
  // The element's linkages are replaced as a whole list of the id, so that
  // a further 0x80D4 linkage after the first keeps its place behind it.
  std::vector<OdDgLinkageBytes> keep;
  for (const OdDgLinkageBytes* l : now)
    keep.push_back(*l);
  element.removeLinkages(CDGAttribText::kPrimaryId);
  for (const OdDgLinkageBytes& l : keep)
  {
    if (l.size() < 4)
      return eInvalidInput;
    const OdResult res = element.addRawLinkage(CDGAttribText::kPrimaryId, l.data() + 4, l.size() - 4);
    if (res != eOk)
      return res;
  }
  return eOk;
}
