// Texts and text nodes answer the properties of their attribute block by
// name; setters of what a text style controls mark its override flag, and
// numbers the database does not know are ignored.
#include <gtest/gtest.h>

#include <functional>

#include "database/DgDatabase.h"
#include "database/DgHeaderSettings.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "text/DgTextStyleGi.h"
#include "OdError.h"
#include "TextElementFixtures.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextExtendedProperties.h"
#include "text/DgTextProperties.h"
#include "text/DgTextStyleOverrideFlags.h"
#include "text/DgTextTableClasses.h"
#include "text/DgTextNodeLayout.h"
#include "text/DgTextTransform.h"
#include "OdGeMatrix3d.h"

namespace
{
using Props = OdDgTextExtendedProperties;

struct FlagCase
{
  const char* name;
  bool (Props::*get)() const;
  OdResult (Props::*set)(bool);
  int overrideFlag; // -1: none
  bool packed;      // kept when the element is written and read again
};

#define DG_FLAG_CASE(Name, Override, Packed) {#Name, &Props::get##Name, &Props::set##Name, Override, Packed}
const FlagCase kFlagCases[] = {
    DG_FLAG_CASE(InterCharSpacingFlag, -1, true),
    DG_FLAG_CASE(FixedWidthSpacingFlag, -1, true),
    DG_FLAG_CASE(UnderlineFlag, 13, true),
    DG_FLAG_CASE(SlantFlag, 4, true),
    DG_FLAG_CASE(VerticalFlag, -1, true),
    DG_FLAG_CASE(AttributeFlag5, -1, true),
    DG_FLAG_CASE(TransientFlag1, -1, false),
    DG_FLAG_CASE(TransientFlag2, -1, false),
    DG_FLAG_CASE(BigFontFlag, 1, true),
    DG_FLAG_CASE(BackgroundFlag, -1, true),
    DG_FLAG_CASE(SubscriptFlag, 18, true),
    DG_FLAG_CASE(SuperscriptFlag, 17, true),
    DG_FLAG_CASE(TransientFlag3, -1, false),
    DG_FLAG_CASE(OverlineFlag, 14, true),
    DG_FLAG_CASE(BoldFlag, 16, true),
    DG_FLAG_CASE(UnderlineStyleFlag, 26, true),
    DG_FLAG_CASE(OverlineStyleFlag, 29, true),
    DG_FLAG_CASE(FullJustificationFlag, 39, true),
    DG_FLAG_CASE(ColorFlag, 36, true),
    DG_FLAG_CASE(FactorSpacingFlag, 43, true),
    DG_FLAG_CASE(TransientFlag4, -1, false),
};
#undef DG_FLAG_CASE

class TextExtendedProperties : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// The element as a file would give it back after it was written.
OdSmartPtr<OdDgText2d> reread(const OdDgText2d& t)
{
  OdDgByteArray bytes;
  t.writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdSmartPtr<OdDgText2d> back = OdDgText2d::createObject();
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return back;
}
} // namespace

TEST_F(TextExtendedProperties, EachFlagIsItsOwnAndMarksOnlyItsOverride)
{
  for (const FlagCase& c : kFlagCases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
    Props& p = *t;
    EXPECT_FALSE((p.*c.get)());
    ASSERT_EQ(eOk, (p.*c.set)(true));
    EXPECT_TRUE((p.*c.get)());
    for (unsigned k = 0; k < OdDgTextStyleOverrideFlags::kFlagCount; ++k)
      EXPECT_EQ(static_cast<int>(k) == c.overrideFlag, t->getOverrideFlag(k)) << "flag " << k;
    EXPECT_EQ(c.overrideFlag >= 0, t->getOverridesFlag());
    // Only the one flag (and the override marks) changed.
    for (const FlagCase& other : kFlagCases)
      if (&other != &c && std::string(other.name) != "OverridesFlag")
      {
        EXPECT_FALSE((p.*other.get)()) << other.name;
      }
    EXPECT_EQ(c.packed, (static_cast<Props&>(*reread(*t)).*c.get)());
    // Not open for write: refused, nothing changed.
    t->setOpenMode(kDgForRead);
    EXPECT_THROW((p.*c.set)(false), OdError);
    EXPECT_TRUE((p.*c.get)());
  }
}

TEST_F(TextExtendedProperties, ValuesKeepTheirFlagsAndOverridesInStep)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  EXPECT_EQ(-1, t->getTextStyleEntryId());
  double value = -1;
  OdDgTextProperties::SpacingType type = OdDgTextProperties::kSpacingAbsolute;
  t->getCharacterSpacing(value, type);
  EXPECT_EQ(0.0, value);
  EXPECT_EQ(OdDgTextProperties::kSpacingNone, type);

  ASSERT_EQ(eOk, t->setUnderlineOffset(0.0));
  EXPECT_TRUE(t->getUnderlineFlag());
  EXPECT_TRUE(t->getUnderlineOffsetOverrideFlag() && t->getUnderlineOverrideFlag());
  ASSERT_EQ(eOk, t->setOverlineOffset(0.0));
  EXPECT_TRUE(t->getOverlineFlag());
  EXPECT_TRUE(t->getOverlineOffsetOverrideFlag() && t->getOverlineOverrideFlag());

  // A zero slant on a slanted text keeps the slant, marks only flag 4.
  ASSERT_EQ(eOk, t->setSlantFlag(true));
  ASSERT_EQ(eOk, t->setSlantAngle(0.0));
  EXPECT_TRUE(t->getSlantFlag());
  EXPECT_TRUE(t->getSlantAngleOverrideFlag());
  EXPECT_FALSE(t->getItalicsOverrideFlag());

  ASSERT_EQ(eOk, t->setCharacterSpacing(OdDgTextProperties::kSpacingFactor, 1.5));
  t->getCharacterSpacing(value, type);
  EXPECT_EQ(OdDgTextProperties::kSpacingFactor, type);
  EXPECT_EQ(1.5, value);
  EXPECT_TRUE(t->getFactorSpacingFlag() && !t->getInterCharSpacingFlag() && !t->getFixedWidthSpacingFlag());
  EXPECT_FALSE(t->getCharacterSpacingOverrideFlag() || t->getFixedWidthSpacingOverrideFlag() ||
               t->getFactorSpacingOverrideFlag());
  // An unknown type keeps only the value.
  ASSERT_EQ(eOk, t->setCharacterSpacing(static_cast<OdDgTextProperties::SpacingType>(7), 2.5));
  t->getCharacterSpacing(value, type);
  EXPECT_EQ(OdDgTextProperties::kSpacingFactor, type);
  EXPECT_EQ(2.5, value);

  ASSERT_EQ(eOk, t->setTextOffset(OdGeVector2d(1, 2)));
  EXPECT_TRUE(t->getTextOffsetFlag());
  EXPECT_EQ(OdGeVector2d(1, 2), t->getTextOffset());
  ASSERT_EQ(eOk, t->setCodePage(1252));
  EXPECT_TRUE(t->getCodePageFlag());
  EXPECT_EQ(1252u, t->getCodePage());
  ASSERT_EQ(eOk, t->setLineSpacingType(6));
  EXPECT_EQ(2, t->getLineSpacingType());
  EXPECT_TRUE(t->getLineSpacingTypeOverrideFlag());
  ASSERT_EQ(eOk, t->setAttributeExtByte7(9));
  EXPECT_EQ(9, t->getAttributeExtByte7());
  ASSERT_EQ(eOk, t->setBackground(1, 2, 3, 4, OdGeVector2d(0.5, 0.25)));
  EXPECT_TRUE(t->getBackgroundFlag());
  EXPECT_EQ(1u, t->getBackgroundBorderLineStyle());
  EXPECT_EQ(2u, t->getBackgroundBorderWeight());
  EXPECT_EQ(3u, t->getBackgroundBorderColor());
  EXPECT_EQ(4u, t->getBackgroundFillColor());
  EXPECT_EQ(OdGeVector2d(0.5, 0.25), t->getBackgroundBorderPadding());
  ASSERT_EQ(eOk, t->setUnderlineStyle(5, 6, 7));
  EXPECT_TRUE(t->getUnderlineStyleFlag());
  EXPECT_EQ(5u, t->getUnderlineColor());
  EXPECT_EQ(6u, t->getUnderlineLineStyle());
  EXPECT_EQ(7u, t->getUnderlineWeight());
  ASSERT_EQ(eOk, t->setOverlineStyle(8, 9, 10));
  EXPECT_EQ(8u, t->getOverlineColor());
  EXPECT_EQ(9u, t->getOverlineLineStyle());
  EXPECT_EQ(10u, t->getOverlineWeight());
  // All of it is written into the linkage and read back.
  OdSmartPtr<OdDgText2d> back = reread(*t);
  EXPECT_EQ(t->getTextProperties(), back->getTextProperties());
  EXPECT_EQ(OdGeVector2d(0.5, 0.25), back->getBackgroundBorderPadding());
  EXPECT_EQ(1252u, back->getCodePage());
}

TEST_F(TextExtendedProperties, PlainSettersMarkTheirOverrides)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  ASSERT_EQ(eOk, t->setJustification(7));
  EXPECT_TRUE(t->getJustificationOverrideFlag());
  ASSERT_EQ(eOk, t->setCharacterWidth(4));
  EXPECT_TRUE(t->getCharacterWidthOverrideFlag());
  EXPECT_FALSE(t->getCharacterHeightOverrideFlag());
  ASSERT_EQ(eOk, t->setCharacterHeight(5));
  EXPECT_TRUE(t->getCharacterHeightOverrideFlag());
  ASSERT_EQ(eOk, t->setFontEntryId(3));
  EXPECT_EQ(3u, t->getFontEntryId());
  EXPECT_TRUE(t->getFontOverrideFlag());
  ASSERT_EQ(eOk, t->setItalicsFlag(true));
  EXPECT_TRUE(t->getSlantFlag());
  EXPECT_TRUE(t->getItalicsOverrideFlag());
  EXPECT_TRUE(t->getOverridesFlag());
  // Big font 0 removes it and clears its flag, still noting overrides.
  ASSERT_EQ(eOk, t->setBigFontEntryId(600));
  EXPECT_TRUE(t->getBigFontFlag() && t->getBigFontOverrideFlag());
  ASSERT_EQ(eOk, t->setBigFontEntryId(0));
  EXPECT_FALSE(t->getBigFontFlag() || t->getBigFontOverrideFlag());
  EXPECT_TRUE(t->getOverridesFlag());
  // Outside a database any style id is stored, and marks no override.
  ASSERT_EQ(eOk, t->setTextStyleEntryId(12));
  EXPECT_EQ(12, t->getTextStyleEntryId());
  EXPECT_TRUE(t->getTextStyleFlag());
}

TEST_F(TextExtendedProperties, BackwardsAndUpsideDownKeepTheJustificationPoint)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  const double magnitude = std::fabs(t->getLengthMultiplier());
  ASSERT_EQ(eOk, t->setBackwardsFlag(true));
  ASSERT_EQ(eOk, t->setBackwardsFlag(true));
  EXPECT_TRUE(t->getBackwardsFlag());
  EXPECT_TRUE(t->getBackwardsOverrideFlag());
  EXPECT_NEAR(-magnitude, t->getLengthMultiplier(), 1e-9);
  ASSERT_EQ(eOk, t->setBackwardsFlag(false));
  EXPECT_NEAR(magnitude, t->getLengthMultiplier(), 1e-9);
  ASSERT_EQ(eOk, t->setUpsideDownFlag(true));
  EXPECT_TRUE(t->getUpsideDownFlag() && t->getUpsideDownOverrideFlag());
  EXPECT_LT(t->getHeightMultiplier(), 0.0);
}

TEST_F(TextExtendedProperties, NumbersTheDatabaseLacksAreIgnored)
{
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  db->addElement(t.get(), 0);
  t->setOpenMode(kDgForWrite);
  ASSERT_EQ(db.get(), t->database());
  const OdUInt32 font = t->getFontEntryId();
  ASSERT_EQ(eOk, t->setFontEntryId(300));
  EXPECT_EQ(font, t->getFontEntryId());
  EXPECT_FALSE(t->getFontOverrideFlag());
  ASSERT_EQ(eOk, t->setFontEntryId(200)); // a resource number is taken
  EXPECT_EQ(200u, t->getFontEntryId());
  ASSERT_EQ(eOk, t->setBigFontEntryId(700));
  EXPECT_FALSE(t->getBigFontFlag());
  ASSERT_EQ(eOk, t->setTextStyleEntryId(5));
  EXPECT_EQ(-1, t->getTextStyleEntryId());

  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"Notes");
  styles->add(style.get());
  const OdUInt32 id = style->getEntryId();
  ASSERT_EQ(eOk, t->setTextStyleEntryId(id));
  EXPECT_EQ(static_cast<OdInt32>(id), t->getTextStyleEntryId());
  EXPECT_TRUE(t->getTextStyleFlag());
}

TEST_F(TextExtendedProperties, DatabaseDefaultsBringTheDefaultTextStyle)
{
  OdDgDatabasePtr db = services->createDatabase();
  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"Default notes");
  style->setHeight(5.0);
  style->setWidth(4.0);
  style->setBoldFlag(true);
  styles->setDefaultStyle(style.get());
  ASSERT_FALSE(styles->getDefaultStyle().isNull());

  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  t->setDatabaseDefaults(db.get(), false);
  EXPECT_NEAR(5.0, t->getCharacterHeight(), 1e-9);
  EXPECT_NEAR(4.0, t->getCharacterWidth(), 1e-9);
  EXPECT_TRUE(t->getBoldFlag());
  EXPECT_EQ(db->getActiveColor(), t->getColorIndex());

  // A node takes the style only with its children.
  OdSmartPtr<OdDgTextNode2d> plain = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  plain->setDatabaseDefaults(db.get(), false);
  EXPECT_NEAR(2.0, plain->getTextHeight(), 1e-9);
  OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  node->setDatabaseDefaults(db.get(), true);
  EXPECT_NEAR(5.0, node->getTextHeight(), 1e-9);
  EXPECT_TRUE(node->getBoldFlag());
  // The style record is left as it was.
  EXPECT_NEAR(5.0, styles->getDefaultStyle()->getHeight(), 1e-9);
}

TEST_F(TextExtendedProperties, FractionValuesAndLineFeedsKeepTheirBits)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  ASSERT_EQ(eOk, t->setAttributeExtBits3(2));
  ASSERT_EQ(eOk, t->setAttributeExtBits1(1));
  ASSERT_EQ(eOk, t->setAttributeExtBits5(7)); // two bits only
  EXPECT_EQ(2, t->getAttributeExtBits3());
  EXPECT_EQ(1, t->getAttributeExtBits1());
  EXPECT_EQ(3, t->getAttributeExtBits5());
  EXPECT_FALSE(t->getOverridesFlag());
  EXPECT_FALSE(t->getAttributeExtByte7Flag());
  ASSERT_EQ(eOk, t->setAttributeExtByte7(4));
  EXPECT_TRUE(t->getAttributeExtByte7Flag());
  ASSERT_EQ(eOk, t->setAttributeExtByte7Flag(true));
  EXPECT_EQ(1, t->getAttributeExtByte7());
  OdSmartPtr<OdDgText2d> back = reread(*t);
  EXPECT_EQ(2, back->getAttributeExtBits3());
  EXPECT_EQ(3, back->getAttributeExtBits5());
  EXPECT_EQ(1, back->getAttributeExtByte7());
}

TEST_F(TextExtendedProperties, AParagraphEndIsTheLineFeedAfterTheText)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  EXPECT_FALSE(t->getParagraphEnd());
  // A stored count of line feeds ends the paragraph too.
  ASSERT_EQ(eOk, t->setAttributeExtByte7(3));
  EXPECT_TRUE(t->getParagraphEnd());
  for (bool on : {true, false, true})
  {
    ASSERT_EQ(eOk, t->setParagraphEnd(on));
    EXPECT_EQ(on, t->getParagraphEnd());
    EXPECT_EQ(on ? 1 : 0, t->getAttributeExtByte7());
    OdSmartPtr<OdDgText2d> back = reread(*t);
    EXPECT_EQ(on, back->getParagraphEnd()) << "kept with the record";
  }
  EXPECT_FALSE(t->getOverridesFlag()) << "no style override";
}

// A node mirrors by the sign of its own multiplier and hands the mirroring
// to each child text; other children stay as they were.
TEST_F(TextExtendedProperties, NodeMirroringSignsTheMultiplierAndMirrorsTheChildTexts)
{
  struct Case
  {
    const char* name;
    OdResult (Props::*set)(bool);
    bool (Props::*get)() const;
    double (OdDgTextNodeElement::*nodeMult)() const;
    double (OdDgTextElement::*textMult)() const;
    unsigned overrideFlag;
  };
  const Case cases[] = {
      {"backwards", &Props::setBackwardsFlag, &Props::getBackwardsFlag, &OdDgTextNodeElement::getLengthMultiplier,
       &OdDgTextElement::getLengthMultiplier, 41},
      {"upside down", &Props::setUpsideDownFlag, &Props::getUpsideDownFlag, &OdDgTextNodeElement::getHeightMultiplier,
       &OdDgTextElement::getHeightMultiplier, 42},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgDatabasePtr db = services->createDatabase();
    OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
    db->addElement(node.get(), 0);
    node->setOpenMode(kDgForWrite);
    OdSmartPtr<OdDgText2d> t2 = OdDgText2d::cast(node->addNewChild(OdDgText2d::desc()).get());
    OdSmartPtr<OdDgText3d> t3 = OdDgText3d::cast(node->addNewChild(OdDgText3d::desc()).get());
    OdDgElementPtr line = node->addNewChild(OdDgLine2d::desc());
    ASSERT_FALSE(t2.isNull() || t3.isNull() || line.isNull());
    for (OdDgTextElement* t : {static_cast<OdDgTextElement*>(t2.get()), static_cast<OdDgTextElement*>(t3.get())})
    {
      t->setOpenMode(kDgForWrite);
      ASSERT_EQ(eOk, t->setText(L"AB"));
      t->setOpenMode(kDgForRead);
    }
    line->setOpenMode(kDgForRead);
    OdDgByteArray lineBefore;
    line->writeRecord(lineBefore);
    const OdGePoint3d origin = node->getOrigin();
    const double magnitude = std::fabs((node.get()->*c.nodeMult)());

    // Through the property interface, as any caller of it reaches the node.
    Props& props = *node;
    ASSERT_EQ(eOk, (props.*c.set)(true));
    EXPECT_TRUE((props.*c.get)());
    EXPECT_TRUE(node->getOverrideFlag(c.overrideFlag));
    EXPECT_TRUE(node->getOverridesFlag());
    EXPECT_DOUBLE_EQ(-magnitude, (node.get()->*c.nodeMult)());
    EXPECT_EQ(origin, node->getOrigin());
    for (OdDgTextElement* t : {static_cast<OdDgTextElement*>(t2.get()), static_cast<OdDgTextElement*>(t3.get())})
    {
      EXPECT_TRUE((t->*c.get)());
      EXPECT_TRUE(t->getOverrideFlag(c.overrideFlag));
      // The child goes back to the mode it was in.
      EXPECT_EQ(kDgForRead, t->openMode());
    }
    EXPECT_LT((t2.get()->*c.textMult)(), 0.0);
    OdDgByteArray lineAfter;
    line->writeRecord(lineAfter);
    EXPECT_EQ(lineBefore, lineAfter);

    // Already mirrored: the sign stays, the children are walked again.
    ASSERT_EQ(eOk, (props.*c.set)(true));
    EXPECT_DOUBLE_EQ(-magnitude, (node.get()->*c.nodeMult)());
    ASSERT_EQ(eOk, (props.*c.set)(false));
    EXPECT_DOUBLE_EQ(magnitude, (node.get()->*c.nodeMult)());
    EXPECT_FALSE((t2.get()->*c.get)());
    EXPECT_GT((t2.get()->*c.textMult)(), 0.0);
    EXPECT_FALSE((t3.get()->*c.get)());

    // A node not open for write changes nothing.
    node->setOpenMode(kDgForRead);
    EXPECT_THROW((props.*c.set)(true), OdError);
    EXPECT_FALSE((props.*c.get)());
  }
}

// The node's slant marks no italics; a spacing without type keeps its
// value; both reached through the property interface.
TEST_F(TextExtendedProperties, NodeSlantAndSpacingFollowTheNodeRules)
{
  struct SlantCase
  {
    double angle;
    bool slantAfter;
  };
  const SlantCase slants[] = {{1e-11, false}, {-1e-11, false}, {0.0, false}, {-0.3, true}, {0.3, true}};
  for (const SlantCase& c : slants)
  {
    SCOPED_TRACE(c.angle);
    OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
    OdSmartPtr<OdDgText2d> text = dgtext::text2d(L"AB");
    Props& n = *node;
    ASSERT_EQ(eOk, n.setSlantAngle(c.angle));
    // The linkage keeps the angle only with the slant flag.
    if (c.slantAfter)
    {
      EXPECT_EQ(c.angle, n.getSlantAngle());
    }
    EXPECT_EQ(c.slantAfter, n.getSlantFlag());
    EXPECT_TRUE(node->getSlantAngleOverrideFlag());
    EXPECT_FALSE(node->getItalicsOverrideFlag());
    // A text's slant marks the italics as well.
    Props& t = *text;
    ASSERT_EQ(eOk, t.setSlantAngle(c.angle));
    EXPECT_EQ(c.slantAfter, text->getItalicsOverrideFlag());
  }

  OdSmartPtr<OdDgTextNode3d> node = dgtext::elementOf<OdDgTextNode3d>(7, dgtext::nodeFields(1, true));
  Props& n = *node;
  ASSERT_EQ(eOk, n.setCharacterSpacing(OdDgTextProperties::kSpacingFactor, 1.5));
  EXPECT_TRUE(node->getFactorSpacingFlag());
  ASSERT_EQ(eOk, n.setOverridesFlag(false));
  ASSERT_EQ(eOk, n.setCharacterSpacing(OdDgTextProperties::kSpacingNone, 2.0));
  double value = 0;
  OdDgTextProperties::SpacingType type = OdDgTextProperties::kSpacingAbsolute;
  n.getCharacterSpacing(value, type);
  EXPECT_EQ(OdDgTextProperties::kSpacingNone, type);
  // Without a type the linkage holds no value.
  EXPECT_EQ(0.0, value);
  EXPECT_FALSE(n.getOverridesFlag());
}

// New texts and text nodes take the style of the header's active text
// style entry id; an id that names no live style leaves them the default.
TEST_F(TextExtendedProperties, DatabaseDefaultsTakeTheActiveTextStyle)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"Active notes");
  style->setHeight(9.0);
  style->setWidth(8.0);
  styles->add(style.get());
  const OdUInt32 id = style->getEntryId();
  const double defaultHeight = styles->getDefaultStyle()->getHeight();

  const struct
  {
    OdInt32 activeId;
    double height;
  } cases[] = {{static_cast<OdInt32>(id), 9.0}, {static_cast<OdInt32>(id + 5), defaultHeight}, {0, defaultHeight}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.activeId);
    ASSERT_TRUE(db->headerSettings().setActiveTextStyleEntryId(c.activeId));
    EXPECT_EQ(c.activeId, db->getActiveTextStyleEntryId());
    OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
    t->setDatabaseDefaults(db.get(), false);
    EXPECT_NEAR(c.height, t->getCharacterHeight(), 1e-9);
    OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
    node->setDatabaseDefaults(db.get(), true);
    EXPECT_NEAR(c.height, node->getTextHeight(), 1e-9);
  }
  // A node in the database already keeps its own: the defaults were a new
  // node's to take.
  OdSmartPtr<OdDgTextNode2d> resident = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  db->addElement(resident.get(), 0);
  resident->setOpenMode(kDgForWrite);
  OdResult refused = eOk;
  try
  {
    resident->setDatabaseDefaults(db.get(), true);
  }
  catch (const OdError& e)
  {
    refused = e.code();
  }
  EXPECT_EQ(refused, eAlreadyInDb);
  EXPECT_NEAR(2.0, resident->getTextHeight(), 1e-9);
}

// The auxiliary length is a stored value with its own flag and no
// override; it scales with the element across its baseline, and a node
// wraps its lines at it as soon as it is set.
TEST_F(TextExtendedProperties, AuxiliaryLengthIsStoredScaledAndWrapsANode)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  Props& p = *t;
  EXPECT_FALSE(p.getAuxiliaryLengthFlag());
  EXPECT_EQ(0.0, p.getAuxiliaryLength());
  ASSERT_EQ(eOk, p.setAuxiliaryLength(2.5));
  EXPECT_TRUE(p.getAuxiliaryLengthFlag());
  EXPECT_EQ(2.5, p.getAuxiliaryLength());
  EXPECT_FALSE(t->getOverridesFlag());
  for (unsigned k = 0; k < OdDgTextStyleOverrideFlags::kFlagCount; ++k)
    EXPECT_FALSE(t->getOverrideFlag(k)) << "flag " << k;
  OdSmartPtr<OdDgText2d> back = reread(*t);
  EXPECT_TRUE(back->getAuxiliaryLengthFlag());
  EXPECT_EQ(2.5, back->getAuxiliaryLength());
  t->setOpenMode(kDgForRead);
  EXPECT_THROW(p.setAuxiliaryLength(1.0), OdError);
  EXPECT_EQ(2.5, p.getAuxiliaryLength());

  OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  EXPECT_EQ(0.0, odDgTextNodeWrapWidth(node->textNodeRecord()));
  ASSERT_EQ(eOk, static_cast<Props&>(*node).setAuxiliaryLength(7.0));
  EXPECT_EQ(7.0, odDgTextNodeWrapWidth(node->textNodeRecord()));

  // It scales across the baseline: with a node's uniform scale, and on a
  // 3D text only along its y axis.
  {
    OdDgTextNodeRecord r = node->textNodeRecord();
    OdGeMatrix3d twice;
    twice(0, 0) = twice(1, 1) = twice(2, 2) = 2.0;
    const OdDgTextEnvironment env{};
    odDgTransformTextNode(r, {}, twice, env);
    EXPECT_NEAR(14.0, r.textPropertyBlock().auxiliaryLength, 1e-12);
  }
  struct ScaleCase
  {
    double sx, sy, expected;
  };
  const ScaleCase scales[] = {{1.0, 2.0, 5.0}, {3.0, 1.0, 2.5}};
  OdSmartPtr<OdDgText3d> t3 = dgtext::text3d(L"AB");
  ASSERT_EQ(eOk, static_cast<Props&>(*t3).setAuxiliaryLength(2.5));
  for (const ScaleCase& c : scales)
  {
    OdDgTextRecord r = t3->textRecord();
    OdGeMatrix3d m;
    m(0, 0) = c.sx;
    m(1, 1) = c.sy;
    const OdDgTextEnvironment env{};
    transformText(r, m, false, env);
    EXPECT_NEAR(c.expected, r.textPropertyBlock().auxiliaryLength, 1e-12) << c.sx << " " << c.sy;
  }
}

// Applying a style goes through the element's own setters: a font, big
// font or text style the database does not know stays as the element had
// it, while the rest is still copied; the text offset is marked present
// whatever the style's offset.
TEST_F(TextExtendedProperties, ApplyingAStyleIgnoresNumbersTheDatabaseLacks)
{
  OdDgDatabasePtr db = services->createDatabase();
  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"Unknown fonts");
  style->setFontEntryId(300);
  style->setBigFontEntryId(700);
  style->setHeight(5.0);
  style->setWidth(4.0);
  // Kept although its fonts are not in the drawing (as a file may hold it).
  styles->add(style.get(), false);
  const OdDgElementId styleId = style->elementId();
  ASSERT_FALSE(styleId.isNull());

  struct Case
  {
    const char* name;
    std::function<OdDgElementPtr()> make;
  };
  const Case cases[] = {
      {"text", [] { return OdDgElementPtr(dgtext::text2d(L"AB").get()); }},
      {"node", [] { return OdDgElementPtr(dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1)).get()); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr e = c.make();
    db->addElement(e.get(), 0);
    e->setOpenMode(kDgForWrite);
    Props& p = dynamic_cast<Props&>(*e);
    OdDgTextStyleOverrideFlags& flags = dynamic_cast<OdDgTextStyleOverrideFlags&>(*e);
    OdDgTextElement* text = dynamic_cast<OdDgTextElement*>(e.get());
    OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(e.get());
    auto font = [&] { return text ? text->getFontEntryId() : node->getFontEntryId(); };
    auto height = [&] { return text ? text->getCharacterHeight() : node->getTextHeight(); };
    ASSERT_EQ(eOk, text ? text->setFontEntryId(200) : node->setFontEntryId(200));
    ASSERT_EQ(200u, font());
    EXPECT_TRUE(text ? text->applyTextStyle(styleId) : node->applyTextStyle(styleId));
    EXPECT_EQ(200u, font());
    EXPECT_FALSE(p.getBigFontFlag());
    EXPECT_EQ(0u, p.getBigFontEntryId());
    EXPECT_FALSE(flags.getFontOverrideFlag());
    EXPECT_FALSE(flags.getBigFontOverrideFlag());
    EXPECT_NEAR(5.0, height(), 1e-9);
    EXPECT_EQ(static_cast<OdInt32>(style->getEntryId()), p.getTextStyleEntryId());
    EXPECT_TRUE(p.getTextOffsetFlag());
    EXPECT_EQ(OdGeVector2d(0, 0), p.getTextOffset());
    EXPECT_FALSE(flags.getTextOffsetOverrideFlag());

    // A style the table does not hold: its values come, its entry id not.
    CDGTextStyle loose;
    loose.setEntryId(style->getEntryId() + 40);
    ASSERT_EQ(eOk, loose.setHeight(7.0));
    const OdDgTextStyleLookup none = [](OdUInt32) -> const CDGTextStyle* { return nullptr; };
    ASSERT_EQ(eOk, text ? text->applyTextStyle(loose, none) : node->applyTextStyle(loose, none));
    EXPECT_NEAR(7.0, height(), 1e-9);
    EXPECT_EQ(static_cast<OdInt32>(style->getEntryId()), p.getTextStyleEntryId());
  }
}

// A node takes the style's line spacing, its type and the line length,
// clearing their overrides; it takes the slant angle but not the italics,
// and its italics override stays as it was.
TEST_F(TextExtendedProperties, ANodeTakesItsOwnStylePropertiesAndNotTheItalics)
{
  const OdDgTextStyleLookup none = [](OdUInt32) -> const CDGTextStyle* { return nullptr; };
  CDGTextStyle italic;
  italic.setFlags(OdDgTextStyleData::kItalics | (1u << 14));
  ASSERT_EQ(eOk, italic.setLineSpacing(1.5));
  ASSERT_EQ(eOk, italic.setShortValue3(40));
  ASSERT_EQ(eOk, italic.setHeight(2.0));
  ASSERT_EQ(eOk, italic.setWidth(2.0));

  OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  ASSERT_EQ(eOk, node->setLineSpacing(0.25));
  ASSERT_EQ(eOk, node->setMaxLength(7));
  ASSERT_EQ(eOk, node->setLineSpacingType(2));
  ASSERT_EQ(eOk, node->setColorIndex(5, false));
  node->setLineLengthOverrideFlag(true);
  ASSERT_TRUE(node->getLineSpacingOverrideFlag() && node->getLineSpacingTypeOverrideFlag());
  ASSERT_EQ(eOk, node->applyTextStyle(italic, none));
  EXPECT_EQ(1.5, node->getLineSpacing());
  EXPECT_EQ(40u, node->getMaxLength());
  EXPECT_EQ(1, node->getLineSpacingType());
  EXPECT_FALSE(node->getLineSpacingOverrideFlag());
  EXPECT_FALSE(node->getLineLengthOverrideFlag());
  EXPECT_FALSE(node->getLineSpacingTypeOverrideFlag());
  EXPECT_FALSE(node->getSlantFlag());
  EXPECT_FALSE(node->getItalicsOverrideFlag());
  // A style without a colour clears the node's own: it answers the
  // element colour again.
  EXPECT_FALSE(node->getColorFlag());
  ASSERT_EQ(eOk, node->OdDgElement::setColorIndex(OdUInt32(9)));
  EXPECT_EQ(9u, node->getColorIndex());

  // A text of the same style is italic.
  OdSmartPtr<OdDgText2d> text = dgtext::text2d(L"AB");
  ASSERT_EQ(eOk, text->applyTextStyle(italic, none));
  EXPECT_TRUE(text->getSlantFlag());
  EXPECT_TRUE(text->getItalicsOverrideFlag());

  // A slant angle turns the node's slant on; a node whose italics were its
  // own keeps them its own.
  CDGTextStyle slanted;
  ASSERT_EQ(eOk, slanted.setSlant(0.3));
  ASSERT_EQ(eOk, node->setItalicsFlag(false));
  ASSERT_EQ(eOk, node->applyTextStyle(slanted, none));
  EXPECT_TRUE(node->getSlantFlag());
  EXPECT_NEAR(0.3, node->getSlantAngle(), 1e-12);
  EXPECT_TRUE(node->getItalicsOverrideFlag());
  EXPECT_TRUE(node->getItalicsFlag());
}

// The graphic element's symbology setters are the node's own wherever the
// node is reached from: a caller holding only the graphic element sets the
// node's colour linkage as a caller holding the node does.
TEST_F(TextExtendedProperties, TheNodesColourSetterIsReachedThroughTheGraphicElement)
{
  OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1));
  ASSERT_FALSE(node->getColorFlag());
  OdDgGraphicsElement& graphic = *node;
  ASSERT_EQ(eOk, graphic.setColorIndex(5, false));
  EXPECT_TRUE(node->getColorFlag());
  EXPECT_EQ(5u, node->getColorIndex());
  EXPECT_EQ(5u, node->OdDgElement::getColorIndex());
}

// A text or node that keeps its colour in its attributes answers that
// colour to a caller holding only the graphic element, as the converter
// does; the display block keeps its own. Setting it there sets both.
TEST_F(TextExtendedProperties, TheAttributesColourIsAnsweredThroughTheGraphicElement)
{
  const std::vector<std::pair<const char*, OdSmartPtr<OdDgGraphicsElement>>> kinds = {
      {"text", OdSmartPtr<OdDgGraphicsElement>(dgtext::text2d(L"AB").get())},
      {"node", OdSmartPtr<OdDgGraphicsElement>(dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1)).get())},
  };
  for (const auto& kind : kinds)
  {
    SCOPED_TRACE(kind.first);
    OdDgGraphicsElement& graphic = *kind.second;
    Props* props = dynamic_cast<Props*>(kind.second.get());
    ASSERT_NE(nullptr, props);
    ASSERT_EQ(eOk, graphic.OdDgElement::setColorIndex(OdUInt32(9)));
    EXPECT_EQ(9u, graphic.getColorIndex());
    ASSERT_EQ(eOk, props->changeTextProperties([](OdDgTextPropertyBlock& b) {
      b.colorFlag = 1;
      b.colorIndex = 5;
    }));
    EXPECT_EQ(5u, graphic.getColorIndex());
    EXPECT_EQ(9u, graphic.OdDgElement::getColorIndex());
    // Set through the graphic element, the colour reaches the attributes:
    // the element answers what it was given.
    ASSERT_EQ(eOk, graphic.setColorIndex(3, false));
    EXPECT_EQ(3u, graphic.getColorIndex());
    EXPECT_EQ(3u, props->getTextProperties().colorIndex);
    EXPECT_EQ(3u, graphic.OdDgElement::getColorIndex());
  }
}
