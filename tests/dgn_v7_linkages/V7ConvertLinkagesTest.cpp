#include <gtest/gtest.h>

#include <string>

#include "V7LinkageTestKit.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgAttributeLinkage.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "linkages/DgDependencyKinds.h"
#include "linkages/DgHatchPatternKinds.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "module/DgModule.h"
#include "v7io/IsffRadix50.h"
#include "v7io/multilines/IsffMultiLine.h"
#include "v7io/linkages/IsffTextAttrib.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/linkages/V7Linkages.h"
#include "v7tov8/multilines/V7Multiline.h"

namespace
{
template <class T> OdSmartPtr<T> make()
{
  return OdSmartPtr<T>(T::cast(T::desc()->create().get()));
}

class V7ConvertLinkages : public ::testing::Test
{
protected:
  void SetUp() override { converter.addLineStyle(5, 42); }
  // A record owning the given linkages.
  CDispHeader& record(std::initializer_list<CBaseAttrib*> linkages)
  {
    for (CBaseAttrib* l : linkages)
      addLinkage(m_record.attributes(), l);
    return m_record;
  }
  static CPatternAttrib* pattern(OdUInt16 modifiers)
  {
    CPatternAttrib* p = new CPatternAttrib();
    p->setModifiers(modifiers);
    p->setSpacing1(10.0);
    p->setAngle1(0.5);
    p->setSpacing2(20.0);
    p->setAngle2(1.5);
    p->setScale(3.0);
    p->setTolerance(0.25);
    return p;
  }
  static const OdDgLinkageBytes* firstLinkage(const OdDgElement& e, OdUInt16 id)
  {
    const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(id);
    return found.empty() ? nullptr : found.front();
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDgnV7ToV8Converter converter{nullptr};
  CDispHeader m_record;
};
} // namespace

TEST_F(V7ConvertLinkages, DatabaseLinkageBecomesTableLinkAndType)
{
  CDMRSAttrib* db = new CDMRSAttrib(0x80, 0, 7);
  db->setWord2(0x1234);
  db->setWord3(0x0A05);
  OdSmartPtr<OdDgLineString2d> line = make<OdDgLineString2d>();
  convertLinkages(converter, &record({db}), line.get(), false);
  const OdDgLinkageBytes* raw = firstLinkage(*line, 0);
  ASSERT_NE(nullptr, raw);
  OdDgAttributeLinkagePtr read = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
  OdSmartPtr<OdDgDMRSLinkageImpl> v8 = OdDgDMRSLinkageImpl::cast(read.get());
  ASSERT_FALSE(v8.isNull());
  EXPECT_EQ(7, v8->getTableId());
  EXPECT_EQ(0x051234u, v8->getMSLink());
  EXPECT_EQ(0x0A, v8->getType());
}

TEST_F(V7ConvertLinkages, CustomLineStyleMapsItsNumberAndModifiers)
{
  {
    // The top four bits of the number are flags, not digits of it.
    CCustStyleAttrib* style = new CCustStyleAttrib();
    style->setStyleNumber(0xF0000005u);
    OdSmartPtr<OdDgLineString2d> line = make<OdDgLineString2d>();
    convertLinkages(converter, &record({style}), line.get(), false);
    EXPECT_EQ(42, line->getLineStyleEntryId());
  }
  {
    CDispHeader unmapped;
    CCustStyleAttrib* style = new CCustStyleAttrib();
    style->setStyleNumber(6);
    style->setStyleFlags(0x1);
    addLinkage(unmapped.attributes(), style);
    OdSmartPtr<OdDgLineString2d> line = make<OdDgLineString2d>();
    convertLinkages(converter, &unmapped, line.get(), false);
    EXPECT_EQ(0, line->getLineStyleEntryId());
    EXPECT_EQ(nullptr, firstLinkage(*line, 0x79F9));
  }
}

TEST_F(V7ConvertLinkages, EndWidthAloneTapersFromZero)
{
  CCustStyleAttrib* style = new CCustStyleAttrib();
  style->setStyleNumber(5);
  style->setStyleFlags(0x10);
  style->setEndWidth(2.0);
  OdSmartPtr<OdDgLineString2d> line = make<OdDgLineString2d>();
  convertLinkages(converter, &record({style}), line.get(), false);
  const OdGiDgLinetypeModifiers m = line->getLineStyleModifiers();
  EXPECT_TRUE(m.getWidthFlag());
  EXPECT_EQ(OdGiDgLinetypeModifiers::kLsWidthTapered, m.getWidthMode());
  EXPECT_DOUBLE_EQ(0.0, m.getStartWidth());
  EXPECT_DOUBLE_EQ(2.0, m.getEndWidth());
}

TEST_F(V7ConvertLinkages, SharedCellReferenceTakesModifiersButNoScale)
{
  CCustStyleAttrib* style = new CCustStyleAttrib();
  style->setStyleNumber(5);
  style->setStyleFlags(0x09);
  style->setScale(4.0);
  style->setStartWidth(1.5);
  OdSmartPtr<OdDgSharedCellReference> ref = make<OdDgSharedCellReference>();
  convertLinkages(converter, &record({style}), ref.get(), false);
  EXPECT_EQ(42, ref->getLineStyleEntryId());
  const OdDgLinkageBytes* raw = firstLinkage(*ref, 0x79F9);
  ASSERT_NE(nullptr, raw);
  OdDgAttributeLinkagePtr read = OdDgAttributeLinkage::createFromRawData(raw->data(), raw->size());
  OdSmartPtr<OdDgLineStyleModificationLinkageImpl> mod = OdDgLineStyleModificationLinkageImpl::cast(read.get());
  ASSERT_FALSE(mod.isNull());
  EXPECT_FALSE(mod->getScaleFlag());
  const OdGiDgLinetypeModifiers m = mod->getLinetypeModifiers();
  EXPECT_EQ(OdGiDgLinetypeModifiers::kLsWidthConstant, m.getWidthMode());
  EXPECT_DOUBLE_EQ(1.5, m.getStartWidth());
}

TEST_F(V7ConvertLinkages, PatternKindFollowsTheModifierBits)
{
  struct Case
  {
    OdUInt16 modifiers;
    OdDgHatchPattern::PatternType type;
  };
  const Case cases[] = {
    {0x0005, OdDgHatchPattern::kCrossPattern},
    {0x0001, OdDgHatchPattern::kLinearPattern},
    {0x0021, OdDgHatchPattern::kSymbolPattern},
    {0x0040, OdDgHatchPattern::kProxyPattern},
  };
  for (const Case& c : cases)
  {
    CDispHeader rec;
    addLinkage(rec.attributes(), pattern(c.modifiers));
    OdSmartPtr<OdDgShape2d> shape = make<OdDgShape2d>();
    convertLinkages(converter, &rec, shape.get(), false);
    ASSERT_EQ(1u, shape->getHatchPatternCount()) << std::hex << c.modifiers;
    const OdDgHatchPatternEntry* entry = shape->getHatchPatternAt(0);
    ASSERT_NE(nullptr, entry);
    const OdDgHatchPatternValues* v =
      odDgPatternValues(static_cast<const OdDgHatchPattern*>(entry->pattern.get()));
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(c.type, v->getType()) << std::hex << c.modifiers;
    if (c.type == OdDgHatchPattern::kCrossPattern)
    {
      EXPECT_DOUBLE_EQ(10.0, v->getSpacing());
      EXPECT_DOUBLE_EQ(0.5, v->getAngle());
      EXPECT_DOUBLE_EQ(20.0, v->getSpacing2());
      EXPECT_DOUBLE_EQ(1.5, v->getAngle2());
    }
    if (c.type == OdDgHatchPattern::kProxyPattern)
    {
      // Only the tolerance its bits announce.
      EXPECT_TRUE(v->hasLengthValue());
      EXPECT_DOUBLE_EQ(0.25, v->getLengthValue());
      EXPECT_EQ(0x40u, v->getOptionFlags() & 0xFFFFu);
    }
  }
}

TEST_F(V7ConvertLinkages, SymbolCellNamesAreReportedOrCollected)
{
  CPatternAttrib* p = pattern(0x0021);
  p->setCellName(OdString(L"DOT"));
  CPatternAttrib* blank = pattern(0x0021);
  record({p, blank});
  OdSmartPtr<OdDgShape2d> shape = make<OdDgShape2d>();
  const std::vector<OdString> none = convertLinkages(converter, &m_record, shape.get(), false);
  EXPECT_TRUE(none.empty());
  ASSERT_EQ(1u, converter.getSharedCellReferenceCount());
  EXPECT_EQ(std::wstring(L"DOT   "), std::wstring(converter.getSharedCellReference(0).name.c_str()));

  OdSmartPtr<OdDgShape2d> other = make<OdDgShape2d>();
  const std::vector<OdString> names = convertLinkages(converter, &m_record, other.get(), true);
  ASSERT_EQ(1u, names.size());
  EXPECT_EQ(std::wstring(L"DOT   "), std::wstring(names[0].c_str()));
  EXPECT_EQ(1u, converter.getSharedCellReferenceCount());
}

TEST_F(V7ConvertLinkages, FillsRawLinkagesAndSkippedKinds)
{
  CFillAttrib* first = new CFillAttrib();
  first->setFillColor(3);
  CFillAttrib* second = new CFillAttrib();
  second->setFillColor(90);
  CTextAttrib* text = new CTextAttrib(0x10, 3);
  CUnknownAttrib* brepShort = new CUnknownAttrib(0x10, 4, 0x522E);
  brepShort->bytes().resize(6);
  CUnknownAttrib* brep = new CUnknownAttrib(0x10, 7, 0x522E);
  for (OdUInt8 i = 0; i < 12; ++i)
    brep->bytes().push_back(i);
  CUnknownAttrib* other = new CUnknownAttrib(0x10, 3, 0x1234);
  for (OdUInt8 b : {OdUInt8(1), OdUInt8(2), OdUInt8(3), OdUInt8(4)})
    other->bytes().push_back(b);
  OdSmartPtr<OdDgShape2d> shape = make<OdDgShape2d>();
  convertLinkages(converter, &record({first, second, text, brepShort, brep, other}), shape.get(), false);
  // The second fill wins.
  EXPECT_EQ(90u, shape->getFillColor());
  EXPECT_EQ(nullptr, firstLinkage(*shape, 0x80D4));
  // 0x522E loses its first 8 bytes; one shorter than that adds nothing.
  const std::vector<const OdDgLinkageBytes*> breps = shape->linkages().linkages(0x522E);
  ASSERT_EQ(1u, breps.size());
  EXPECT_EQ(8, (*breps[0])[4]);
  const OdDgLinkageBytes* raw = firstLinkage(*shape, 0x1234);
  ASSERT_NE(nullptr, raw);
  ASSERT_GE(raw->size(), 8u);
  EXPECT_EQ(1, (*raw)[4]);
  EXPECT_EQ(4, (*raw)[7]);
}

TEST_F(V7ConvertLinkages, WrongClassForItsIdIsRefusedAfterThoseBefore)
{
  CFillAttrib* fill = new CFillAttrib();
  fill->setFillColor(12);
  CUnknownAttrib* notAPattern = new CUnknownAttrib(0x10, 3, 0x7D28);
  OdSmartPtr<OdDgShape2d> shape = make<OdDgShape2d>();
  try
  {
    convertLinkages(converter, &record({fill, notAPattern}), shape.get(), false);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eInvalidInput, e.code());
  }
  EXPECT_EQ(12u, shape->getFillColor());

  // A record without a display header changes nothing.
  CElHeader bare;
  OdSmartPtr<OdDgShape2d> untouched = make<OdDgShape2d>();
  EXPECT_TRUE(convertLinkages(converter, &bare, untouched.get(), false).empty());
  EXPECT_THROW(convertLinkages(converter, nullptr, untouched.get(), false), OdError);
}

// ---------------------------------------------------------------------------

TEST_F(V7ConvertLinkages, MultilineSymbologyWordsTakeTheirFields)
{
  const OdDgMultilineSymbology s = OdDgDgnV7ToV8Converter::convertMultilineSymbology(1u | (2u << 3) | (5u << 8) | (10u << 24) | (1u << 16) |
                                                            (1u << 20) | (1u << 31));
  EXPECT_EQ(5u, s.colorIndex);
  EXPECT_EQ(2u, s.weight);
  EXPECT_EQ(1u, s.lineStyle);
  EXPECT_EQ(10u, s.levelEntryId);
  EXPECT_EQ((1u << 16) | (1u << 20) | (1u << 31), s.flags);
}

TEST_F(V7ConvertLinkages, MultilineConvertsLinesPointsPatternsAndStyles)
{
  CIsffMultiLine ml;
  ml.setReal1(90.0);
  ml.setReal2(180.0);
  ml.setFlag0(true);
  ml.setFillColorValue(4);
  ml.setNumProfiles(4);
  for (OdUInt32 j = 0; j < 4; ++j)
    ml.setProfile(j, (j + 1) << 8, 100.0 * j);
  ml.setNumPoints(2);
  IsffAssocPoint a;
  a.x = 1.0;
  a.y = 2.0;
  ml.setPoint(0, a, 0);
  a.x = 11.0;
  ml.setPoint(1, a, 0);
  ml.setNumBreaks(0, 1);
  ml.getBreak(0, 0).value1 = 3;
  ml.getBreak(0, 0).value4 = 7.0;
  // A symbol pattern without a cell name, one with neither a spacing nor a
  // symbol (no pattern), and a linear one.
  ml.setNumPatterns(3);
  static_cast<CPatternAttrib*>(ml.getPattern(0))->setModifiers(0x0020);
  static_cast<CPatternAttrib*>(ml.getPattern(1))->setModifiers(0x0004);
  static_cast<CPatternAttrib*>(ml.getPattern(2))->setModifiers(0x0001);
  // Line 12 of four does nothing; style 0 without flags nothing; style 0
  // with a scale sets both; the end cap takes the mapped style 42.
  ml.getOrCreateLineStyle(12)->setStyleNumber(5);
  ml.getOrCreateLineStyle(1)->setStyleNumber(0);
  I_dgCustStyleAttrib* scaled = ml.getOrCreateLineStyle(2);
  scaled->setStyleNumber(0);
  scaled->setStyleFlags(0x1);
  scaled->setScale(2.5);
  ml.getOrCreateLineStyle(18)->setStyleNumber(5);

  std::vector<OdString> names;
  bool recordNames = false;
  OdDgElementPtr e = OdDgDgnV7ToV8Converter::convertMultiline(&ml, converter, names, recordNames);
  OdSmartPtr<OdDgMultiline> v8 = OdDgMultiline::cast(e.get());
  ASSERT_FALSE(v8.isNull());
  EXPECT_FALSE(recordNames);
  EXPECT_TRUE(names.empty());
  EXPECT_NEAR(3.14159265358979 / 2, v8->getOriginCapAngle(), 1e-12);
  EXPECT_TRUE(v8->getClosedFlag());
  EXPECT_EQ(4u, v8->getFillColor());
  ASSERT_EQ(4u, v8->getProfilesCount());
  OdDgMultilineProfile p;
  ASSERT_EQ(eOk, v8->getProfile(3, p));
  EXPECT_DOUBLE_EQ(300.0, p.distance);
  EXPECT_EQ(4u, p.symbology().colorIndex);
  ASSERT_EQ(eOk, v8->getProfile(1, p));
  EXPECT_EQ(0u, p.symbology().lineStyle);
  EXPECT_EQ(0, p.symbology().scalePresent);
  ASSERT_EQ(eOk, v8->getProfile(2, p));
  EXPECT_EQ(1, p.symbology().scalePresent);
  EXPECT_DOUBLE_EQ(2.5, p.symbology().lineStyleScale);
  EXPECT_EQ(42u, v8->getEndCapSymbology().lineStyle);
  ASSERT_EQ(2u, v8->getPointsCount());
  OdDgMultilinePoint point;
  ASSERT_EQ(eOk, v8->getPoint(1, point));
  EXPECT_DOUBLE_EQ(11.0, point.point.x);
  ASSERT_EQ(eOk, v8->getPoint(0, point));
  ASSERT_EQ(1u, point.breaks.size());
  EXPECT_EQ(3u, point.breaks[0].linesMask);
  EXPECT_DOUBLE_EQ(7.0, point.breaks[0].length);
  EXPECT_EQ(2u, v8->getHatchPatternCount());

  // A named symbol pattern hands its name back.
  OdUInt32 value = 0;
  encodeRadix50(OdString(L"AA"), value);
  static_cast<CPatternAttrib*>(ml.getPattern(0))->setCellNameValue(value);
  OdDgDgnV7ToV8Converter::convertMultiline(&ml, converter, names, recordNames);
  EXPECT_TRUE(recordNames);
  ASSERT_EQ(1u, names.size());
  EXPECT_EQ(std::wstring(L"AA    "), std::wstring(names[0].c_str()));
  EXPECT_TRUE(OdDgDgnV7ToV8Converter::convertMultiline(nullptr, converter, names, recordNames).isNull());
}
