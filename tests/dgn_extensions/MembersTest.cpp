// Members of the extension classes: dependency, string, OLE and dimension
// linkages, the family constants of X-attributes, options and patterns, and
// the module's name constants.
#include <gtest/gtest.h>

#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "registry/DgModuleNames.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "dimensions/DgDimOptions.h"

namespace
{
class DgExtensionMembers : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

template <class T>
OdSmartPtr<T> make()
{
  OdRxObjectPtr o = T::desc()->create();
  return T::cast(o.get());
}

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST_F(DgExtensionMembers, NewDependencyLinkagesCarryTheirRootTypeAndId)
{
  struct Case
  {
    OdRxClass* cls;
    OdUInt16 word;
    OdUInt32 type;
  } cases[] = {{OdDgDepLinkageElementId::desc(), 0x0100, 0},    {OdDgDepLinkageElementIdV::desc(), 0x0500, 1},
               {OdDgDepLinkageAssocPoint::desc(), 0x0900, 2},   {OdDgDepLinkageAssocPointI::desc(), 0x0D00, 3},
               {OdDgDepLinkageFarElementId::desc(), 0x1100, 4}, {OdDgDepLinkageFarElementIdV::desc(), 0x1500, 5},
               {OdDgDepLinkagePath::desc(), 0x1900, 6}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    OdRxObjectPtr o = c.cls->create();
    EXPECT_EQ(o->numRefs(), 1);
    OdDgDependencyLinkagePtr l = OdDgDependencyLinkage::cast(o.get());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(l->isA(), c.cls);
    EXPECT_EQ(l->getFlagWord(), c.word);
    EXPECT_EQ(l->getDataType(), c.type);
    EXPECT_EQ(l->getPrimaryId(), 0x56D0);
    EXPECT_EQ(l->getAppId(), 0);
    EXPECT_EQ(l->getAppValue(), 0);
    EXPECT_TRUE(l->getHeader(false).word() & OdDgLinkageHeader::kUserData);
    EXPECT_EQ(l->getHeader(false).getPrimaryId(), 0x56D0);
  }
}

TEST_F(DgExtensionMembers, DependencyFlagSettersChangeOnlyTheirBits)
{
  OdDgDependencyLinkagePtr l = make<OdDgDepLinkageElementId>();
  EXPECT_EQ(l->getBits8To9(), 1u);
  EXPECT_FALSE(l->getFlagBit1() || l->getFlagBit2() || l->getFlagBit14() || l->getFlagBit15());
  l->setFlagBit14(true);
  EXPECT_EQ(l->getFlagWord(), 0x4100);
  l->setFlagBit14(false);
  EXPECT_EQ(l->getFlagWord(), 0x0100);
  l->setBits8To9(2);
  EXPECT_EQ(l->getFlagWord(), 0x0200);
  l->setBits8To9(7);
  EXPECT_EQ(l->getFlagWord(), 0x0300);
  l->setFlagBit1(true);
  l->setFlagBit2(true);
  l->setFlagBit15(true);
  EXPECT_EQ(l->getFlagWord(), 0x8306);
  EXPECT_EQ(l->getDataType(), 0u);
}

TEST_F(DgExtensionMembers, DependencyItemsAreReachedByIndexWithinTheirCount)
{
  OdDgDependencyLinkagePtr l = make<OdDgDepLinkageElementId>();
  EXPECT_EQ(codeOf([&] { l->getItemAt(0); }), eInvalidIndex);
  l->addItem({0x34, 0x12, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(l->getItemCount(), 1u);
  EXPECT_EQ(l->getElementHandleAt(0), 0x1234u);
  EXPECT_EQ(codeOf([&] { l->getItemAt(1); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { l->addItem({1, 2, 3}); }), eInvalidInput);
  // Written and read again, the item comes back.
  const OdDgLinkageBytes raw = l->toRawData();
  OdDgDependencyLinkagePtr back = OdDgDependencyLinkage::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getElementHandleAt(0), 0x1234u);
  EXPECT_EQ(back->toRawData(), raw);
  // Association points are kept as read and cannot be picked one by one.
  OdDgDependencyLinkagePtr points = make<OdDgDepLinkageAssocPoint>();
  EXPECT_EQ(codeOf([&] { points->addItem(OdDgLinkageBytes(8)); }), eInvalidInput);
}

TEST_F(DgExtensionMembers, DependencyItemsOfAWiderRootTypeThanTheBytesHoldAreRefused)
{
  // Items read as 8-byte element ids, then the root type changed to one of
  // 16 and 24 bytes: the count stays, the bytes hold fewer items.
  struct Case
  {
    OdUInt32 rootType;
    OdUInt32 readable;
  } cases[] = {{OdDgDependencyLinkage::kElementIdV, 1}, {OdDgDependencyLinkage::kFarElementIdV, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.rootType);
    OdDgDependencyLinkagePtr l = make<OdDgDepLinkageElementId>();
    l->addItem({0x34, 0x12, 0, 0, 0, 0, 0, 0});
    l->addItem({0x78, 0x56, 0, 0, 0, 0, 0, 0});
    l->addItem({0xBC, 0x9A, 0, 0, 0, 0, 0, 0});
    l->setClassValue(c.rootType);
    ASSERT_EQ(l->getItemCount(), 3u);
    for (OdUInt32 i = 0; i < c.readable; ++i)
      EXPECT_EQ(l->getItemAt(i).size(), OdDgDependencyLinkage::itemSize(c.rootType));
    EXPECT_EQ(l->getElementHandleAt(0), 0x1234u);
    EXPECT_EQ(codeOf([&] { l->getItemAt(2); }), eEndOfFile);
    EXPECT_EQ(codeOf([&] { l->getElementHandleAt(2); }), eEndOfFile);
  }
}

TEST_F(DgExtensionMembers, StringLinkagesHandOutTheirTextAndWriteItBack)
{
  OdSmartPtr<OdDgStringLinkage> s = OdRxObjectImpl<OdDgStringLinkage>::createObject();
  EXPECT_TRUE(s->getString().isEmpty());
  EXPECT_EQ(s->getPrimaryId(), 0x56D2);
  EXPECT_EQ(s->isA(), OdDgStringLinkage::desc());
  s->setStringId(1);
  s->setString(OdString(L"Model \u00e9"));
  const OdDgLinkageBytes raw = s->toRawData();
  OdDgStringLinkagePtr back = OdDgStringLinkage::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getString(), OdString(L"Model \u00e9"));
  EXPECT_EQ(back->getStringId(), 1u);
  // The abstract class makes nothing through its descriptor.
  EXPECT_EQ(codeOf([] { OdDgStringLinkage::desc()->create(); }), eNotApplicable);
}

TEST_F(DgExtensionMembers, OleFlagsAreSingleBitsOfTheSeventhWord)
{
  OdDgOleLinkagePtr ole = make<OdDgOleLinkage>();
  EXPECT_TRUE(ole->getOleFlag1());
  EXPECT_FALSE(ole->getOleFlag0() || ole->getOleFlag2() || ole->getOleFlag5() || ole->getOleFlag6() || ole->getOleFlag7());
  const OdUInt32 expected[7] = {2, 0, 1, 1, 1, 3, 2};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(ole->getWord(i), expected[i]) << i;
  ole->setWord(6, 0);
  ole->setOleFlag7(true);
  EXPECT_EQ(ole->getFlagWord(), 0x80u);
  ole->setWord(6, 0xFFFFFFFF);
  ole->setOleFlag0(false);
  EXPECT_EQ(ole->getFlagWord(), 0xFFFFFFFEu);
  // A bool made from 256 is true; a setter's argument is a bool.
  ole->setOleFlag5(static_cast<OdUInt8>(256) != 0);
  EXPECT_FALSE(ole->getOleFlag5());
  EXPECT_EQ(ole->getFlagWord(), 0xFFFFFFDEu);
  EXPECT_EQ(codeOf([&] { ole->getWord(17); }), eInvalidIndex);
}

TEST_F(DgExtensionMembers, DimensionLinkagesAnswerTheirIdSubtypeAndFlags)
{
  struct Case
  {
    OdRxClass* cls;
    OdUInt32 subtype;
    bool flags;
  } cases[] = {{OdDgDimensionOverallLinkage::desc(), 0, true},      {OdDgDimensionSegmentLinkage::desc(), 1, true},
               {OdDgDimensionPointLinkage::desc(), 2, true},        {OdDgDimensionSegmentFlagsLinkage::desc(), 3, true},
               {OdDgDimensionRefValueLinkage::desc(), 4, false},    {OdDgDimensionTextItemLinkage::desc(), 5, false},
               {OdDgDimensionInfoLinkage::desc(), 6, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.subtype);
    OdRxObjectPtr o = c.cls->create();
    OdDgDimensionLinkagePtr l = OdDgDimensionLinkage::cast(o.get());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(l->getPrimaryId(), 0x56DE);
    EXPECT_EQ(l->getDimensionSubType(), c.subtype);
    EXPECT_EQ(l->hasFlags(), c.flags);
    // Written and read again it is the same kind.
    const OdDgLinkageBytes raw = l->toRawData();
    EXPECT_EQ(odDgCreateLinkage(raw.data(), raw.size())->isA(), c.cls);
  }
  OdDgDimensionLinkagePtr overall = make<OdDgDimensionOverallLinkage>();
  overall->setFlags(0xA5A5);
  EXPECT_EQ(overall->getFlags(), 0xA5A5u);
  // Header flags 15 and 13 come over, nothing else.
  OdDgAttributeLinkageHeader from(0x8000 | 0x0FFF, 0x1111);
  const OdUInt16 before = overall->getHeader(false).word();
  overall->copyHeaderFlags(from);
  const OdUInt16 after = overall->getHeader(false).word();
  EXPECT_EQ(after & 0x8000, 0x8000);
  EXPECT_EQ(after & 0x2000, 0);
  EXPECT_EQ(after & 0x5FFF, before & 0x5FFF);
  EXPECT_EQ(overall->getPrimaryId(), 0x56DE);
}

TEST_F(DgExtensionMembers, OptionsAndPatternsAnswerTheirTypes)
{
  struct Case
  {
    OdRxClass* cls;
    int type;
  } options[] = {{OdDgDimOptionTolerance::desc(), 1},        {OdDgDimOptionTerminators::desc(), 2},
                 {OdDgDimOptionPrefixSymbol::desc(), 3},     {OdDgDimOptionSuffixSymbol::desc(), 4},
                 {OdDgDimOptionDiameterSymbol::desc(), 7},   {OdDgDimOptionPrefixSuffix::desc(), 8},
                 {OdDgDimOptionPrimaryUnits::desc(), 9},     {OdDgDimOptionSecondaryUnits::desc(), 10},
                 {OdDgDimOptionTerminatorSymbology::desc(), 11}, {OdDgDimOptionView::desc(), 12},
                 {OdDgDimOptionPrimaryAltFormat::desc(), 13}, {OdDgDimOptionOffset::desc(), 14},
                 {OdDgDimOptionSecondaryAltFormat::desc(), 15}, {OdDgDimOptionAltPrefixSeparator::desc(), 16},
                 {OdDgDimOptionAltSuffixSeparator::desc(), 17}, {OdDgDimOptionProxyCell::desc(), 18}};
  for (const Case& c : options)
  {
    OdRxObjectPtr o = c.cls->create();
    OdSmartPtr<OdDgDimOption> opt = OdDgDimOption::cast(o.get());
    ASSERT_FALSE(opt.isNull());
    EXPECT_EQ(static_cast<int>(opt->getType()), c.type);
  }
  Case patterns[] = {{OdDgLinearHatchPattern::desc(), 0}, {OdDgCrossHatchPattern::desc(), 1},
                     {OdDgSymbolHatchPattern::desc(), 2}, {OdDgDWGHatchPattern::desc(), 3},
                     {OdDgProxyHatchPattern::desc(), 4}};
  for (const Case& c : patterns)
  {
    OdRxObjectPtr o = c.cls->create();
    OdSmartPtr<OdDgHatchPattern> p = OdDgHatchPattern::cast(o.get());
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(static_cast<int>(p->getType()), c.type);
  }
  EXPECT_EQ(codeOf([] { OdDgHatchPattern::desc()->create(); }), eNotApplicable);
  EXPECT_EQ(codeOf([] { OdDgDimOptionUnits::desc()->create(); }), eNotApplicable);
}

TEST_F(DgExtensionMembers, NewLinkagesOfTheInPlaceClassesCarryTheirPrimaryIds)
{
  // A new linkage written unfilled holds exactly its empty stored form: no
  // values, zero counts, and the closing zero word of the double array.
  struct Case
  {
    OdRxClass* cls;
    OdUInt16 id;
    std::size_t dataSize;
  } cases[] = {{OdDgDoubleArrayLinkage::desc(), 22229, 12}, {OdDgTextWhiteSpaceLinkage::desc(), 22227, 12},
               {OdDgFilterMemberLinkage::desc(), 22237, 20}, {OdDgByteArrayLinkage::desc(), 22353, 8},
               {OdDgThicknessLinkage::desc(), 22228, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.id);
    OdRxObjectPtr o = c.cls->create();
    OdDgAttributeLinkagePtr l = OdDgAttributeLinkage::cast(o.get());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(l->getPrimaryId(), c.id);
    EXPECT_EQ(l->getHeader(false).getPrimaryId(), c.id);
    OdDgLinkageBytes data;
    l->getData(data);
    EXPECT_EQ(data.size(), c.dataSize);
    // Only the white-space linkage's mask type (6) is not zero.
    for (std::size_t i = 0; i < data.size(); ++i)
      EXPECT_EQ(data[i], c.cls == OdDgTextWhiteSpaceLinkage::desc() && i == 0 ? 6 : 0) << i;
  }
}

TEST(DgModuleNames, ConstantsExistBeforeTheModuleStartsAndLightKindsCompareExactly)
{
  EXPECT_FALSE(odDgIsInitialized());
  EXPECT_EQ(OdDgNames::kChunkHeader, OdString(L"Dgn~H"));
  EXPECT_EQ(OdDgNames::kDesignHeaderStream, OdDgNames::kChunkHeader);
  EXPECT_EQ(OdDgNames::kItemTypeSchemaPrefix, OdString(L"DgnCustomItemTypes_"));
  EXPECT_EQ(OdDgNames::kRightsStream, OdString(L"Dgn~ULC"));
  struct Case
  {
    const wchar_t* name;
    int kind;
  } cases[] = {{L"DISTLT", 1}, {L"PNTLT", 2}, {L"SPOTLT", 3}, {L"AREALT", 4},
               {L"SKYLT", 5},  {L"spotlt", 0}, {L"SPOTLT ", 0}, {L"", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(odDgLightKindOfName(OdString(c.name)), c.kind) << OdAnsiString(OdString(c.name)).c_str();
}

TEST_F(DgExtensionMembers, StringLinkageTextsOfEveryEncodingWriteBackAsStored)
{
  struct Case
  {
    const char* label;
    std::vector<OdUInt8> text;   // the counted bytes
    std::vector<OdUInt8> rest;   // terminator and padding, or none
    const wchar_t* expected;
  } cases[] = {
    {"utf-8 with its mark", {0xFF, 0xFE, 0x01, 0x00, 'D', 'e', 'f'}, {0}, L"Def"},
    {"latin code page", {'S', 0xDC, 'D'}, {0}, L"S\u00dcD"},
    {"text filling the linkage", {'a', 'b', 'c', 'd'}, {}, L"abcd"},
    {"empty text", {}, {0, 0}, L""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    std::vector<OdUInt8> raw = {0, 0, 0xD2, 0x56, 1, 0, 0, 0, static_cast<OdUInt8>(c.text.size()), 0, 0, 0};
    raw.insert(raw.end(), c.text.begin(), c.text.end());
    raw.insert(raw.end(), c.rest.begin(), c.rest.end());
    if (raw.size() % 2)
      raw.push_back(0);
    const OdUInt16 word = OdDgLinkageHeader::forSize(static_cast<OdUInt32>(raw.size()), true);
    raw[0] = static_cast<OdUInt8>(word);
    raw[1] = static_cast<OdUInt8>(word >> 8);
    OdDgStringLinkagePtr s = OdDgStringLinkage::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->getString(), OdString(c.expected));
    EXPECT_EQ(s->toRawData(), raw);
  }
}

TEST_F(DgExtensionMembers, FilterMemberStringsReadAsStoredTextsAndTheSecondOnlyWhenTheTotalFits)
{
  // First value 3, second value -1, kept word, lengths a and b, the stored
  // total, then the bytes and zero fill to whole 8 bytes.
  auto member = [](const std::vector<OdUInt8>& first, const std::vector<OdUInt8>& second, OdUInt32 total) {
    std::vector<OdUInt8> raw = {0, 0, 0xDD, 0x56, 3, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    for (OdUInt32 v : {static_cast<OdUInt32>(first.size()), static_cast<OdUInt32>(second.size()), total})
      for (int k = 0; k < 4; ++k)
        raw.push_back(static_cast<OdUInt8>(v >> (8 * k)));
    raw.insert(raw.end(), first.begin(), first.end());
    raw.insert(raw.end(), second.begin(), second.end());
    while (raw.size() % 8)
      raw.push_back(0);
    const OdUInt16 word = OdDgLinkageHeader::forSize(static_cast<OdUInt32>(raw.size()), true);
    raw[0] = static_cast<OdUInt8>(word);
    raw[1] = static_cast<OdUInt8>(word >> 8);
    return raw;
  };
  struct Case
  {
    const char* label;
    std::vector<OdUInt8> raw;
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {
    {"8-bit strings", member({'A', 'B'}, {'x', 'y', 'z'}, 5), L"AB", L"xyz"},
    {"a latin byte", member({'S', 0xDC, 'D'}, {}, 3), L"S\u00dcD", L""},
    {"the wide form", member({0xFF, 0xFE, 'A', 0, 'B', 0}, {'q'}, 7), L"AB", L"q"},
    {"a total beyond the data keeps the second string", member({'A', 'B'}, {'x', 'y'}, 400), L"AB", L""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgFilterMemberLinkage> m =
        OdDgFilterMemberLinkage::cast(odDgCreateLinkage(c.raw.data(), c.raw.size()).get());
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m->getFirstValue(), 3);
    EXPECT_EQ(m->getSecondValue(), -1);
    EXPECT_EQ(m->getFirstString(), OdString(c.first));
    EXPECT_EQ(m->getSecondString(), OdString(c.second));
    // Unchanged, it writes back its bytes.
    EXPECT_EQ(m->toRawData(), c.raw);
  }
}
