// Whether elements show in a view, with which switches and transparency.
#include <gtest/gtest.h>

#include <cmath>

#include "elements/DgCmColor.h"
#include "database/DgDatabase.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgElementVisibility.h"
#include "elements/DgGradientFill.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelMask.h"
#include "levels/DgLevelTable.h"
#include "module/DgModule.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgTables.h"
#include "elements/DgTextRecord.h"
#include "models/DgViewClasses.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "geometry/DgArcElements.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMultilineElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "tags/DgTagElements.h"
#include "references/DgReferenceAttachment.h"

namespace
{
class ElementVisibility : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTablePtr table;
  OdDgViewPtr view;
  OdDgLevelMaskPtr ownMask, referenceMask;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    table = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(table.isNull());
    // A view with a mask for a reference attachment first, then the
    // file's own mask.
    OdDgViewGroupPtr group = OdDgViewGroup::createObject();
    db->addElement(group.get(), 0);
    view = OdDgView::createObject();
    adopt(*group, *view);
    OdSmartPtr<OdDgReferenceAttachmentHeader> attachment = OdDgReferenceAttachmentHeader::createObject();
    db->addElement(attachment.get(), 0);
    referenceMask = OdDgLevelMask::createObject();
    adopt(*view, *referenceMask);
    referenceMask->setReferenceAttachId(attachment->elementId());
    ownMask = OdDgLevelMask::createObject();
    adopt(*view, *ownMask);
  }

  void adopt(OdDgElement& owner, OdDgElement& child)
  {
    db->addElement(&child, 0, owner.elementId());
    owner.appendChildId(child.elementId());
  }

  OdDgLevelTableRecordPtr addLevel(const char* name, bool displayed, bool notDrawn)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    level->setIsDisplayed(displayed);
    level->setFlagBit14(notDrawn);
    EXPECT_FALSE(table->add(level.get(), true).isNull());
    return level;
  }

  // A stored element of the type (its range valid) in the database, on
  // the level, of the class.
  OdDgElementPtr element(OdInt16 type, const OdDgElementId& level, OdUInt32 cls = 0)
  {
    // Dimensions with their whole fixed part.
    const OdUInt32 size = type == 33 ? 308 : 108;
    const std::vector<OdUInt8> r = dgel::graphicRecord(type, size, size, 0);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    OdDgElementPtr e = OdDgElement::cast(OdDgElementTypeTableClass(type)->create().get());
    e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    db->addElement(e.get(), 0);
    e->setLevelId(level);
    EXPECT_EQ(e->setElementClass(cls), eOk);
    return e;
  }
  static OdRxClass* OdDgElementTypeTableClass(OdInt16 type)
  {
    switch (type)
    {
    case 2: return OdDgCellHeader3d::desc();
    case 17: return OdDgText3d::desc();
    case 33: return OdDgDimSizeArrow::desc();
    case 37: return OdDgTagElement::desc();
    default: return OdDgLine3d::desc();
    }
  }
};
} // namespace

TEST_F(ElementVisibility, LevelsAndTheMastersMaskDecide)
{
  OdDgLevelTableRecordPtr shown = addLevel("Shown", true, false);
  OdDgLevelTableRecordPtr off = addLevel("Off", false, false);
  OdDgLevelTableRecordPtr notDrawn = addLevel("NotDrawn", true, true);
  OdDgLevelTableRecordPtr masked = addLevel("Masked", true, false);
  OdDgLevelTableRecordPtr maskedForReference = addLevel("RefMasked", true, false);
  ownMask->setLevelIsVisible(masked->getEntryId(), false);
  referenceMask->setLevelIsVisible(maskedForReference->getEntryId(), false);

  const struct
  {
    const char* what;
    OdDgElementId level;
    bool inView, withoutView;
  } cases[] = {
      {"no level", OdDgElementId(), true, true},
      {"level shown", shown->elementId(), true, true},
      {"level off", off->elementId(), false, false},
      {"level not drawn", notDrawn->elementId(), false, false},
      {"hidden by the file's mask", masked->elementId(), false, true},
      {"hidden only for a reference", maskedForReference->elementId(), true, true},
      // A level id that opens to something else counts as no level.
      {"not a level", view->elementId(), true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr e = element(3, c.level);
    EXPECT_EQ(e->isVisibleInView(view->elementId()), c.inView);
    EXPECT_EQ(e->isVisibleInView(OdDgElementId()), c.withoutView);
  }
  // The invisible bit hides on any level.
  OdDgElementPtr e = element(3, shown->elementId());
  ASSERT_EQ(OdDgGraphicsElement::cast(e.get())->setInvisibleFlag(true, false), eOk);
  EXPECT_FALSE(e->isVisibleInView(view->elementId()));
  // The master mask is the view's mask without a reference.
  EXPECT_EQ(odDgFindMasterLevelMask(*view).get(), ownMask.get());
}

TEST_F(ElementVisibility, ConstructionClassesFollowTheViewsSwitch)
{
  for (OdUInt32 cls : {2u, 6u})
  {
    SCOPED_TRACE(cls);
    OdDgElementPtr e = element(3, OdDgElementId(), cls);
    view->setViewFlag(12, false);
    EXPECT_FALSE(e->isVisibleInView(view->elementId()));
    EXPECT_TRUE(e->isVisibleInView(OdDgElementId()));
    view->setViewFlag(12, true);
    EXPECT_TRUE(e->isVisibleInView(view->elementId()));
  }
  // Another class does not ask the view.
  view->setViewFlag(12, false);
  EXPECT_TRUE(element(3, OdDgElementId(), 4)->isVisibleInView(view->elementId()));
  // An id of something that is no view is refused.
  OdDgElementPtr e = element(3, OdDgElementId(), 2);
  try
  {
    e->isVisibleInView(ownMask->elementId());
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eNotThatKindOfClass);
  }
}

TEST_F(ElementVisibility, DisplaySwitchesByTypeAndClass)
{
  view->setViewFlag(13, true);
  view->setViewFlag(1, true);
  view->setViewFlag(4, false);
  view->setViewFlag(12, false);
  view->setViewFlagB(12, false);
  const OdDgDisplaySwitches s = OdDgDisplaySwitches::fromView(*view);
  EXPECT_TRUE(s.dimensionsShown);
  EXPECT_TRUE(s.textHidden);
  EXPECT_FALSE(s.patternComponentsShown);
  EXPECT_FALSE(s.constructionShown);
  EXPECT_TRUE(s.tagsShown);

  OdDgDisplaySwitches all;
  all.tagsShown = true;
  const struct
  {
    const char* what;
    OdInt16 type;
    OdUInt32 cls;
    bool withView, withDefaults;
  } cases[] = {
      {"line", 3, 0, true, true},
      {"text hidden whatever its class", 17, 4, false, true},
      {"dimension", 33, 0, true, true},
      {"tag", 37, 0, true, true},
      {"pattern component", 3, 1, false, true},
      {"construction line", 3, 2, false, true},
      {"construction cell", 2, 2, true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgElementPtr e = element(c.type, OdDgElementId(), c.cls);
    ASSERT_TRUE(odDgIsElementDisplayed(*e));
    EXPECT_EQ(odDgIsElementDisplayed(*e, &s), c.withView);
    EXPECT_EQ(odDgIsElementDisplayed(*e, &all), c.withDefaults);
    EXPECT_TRUE(odDgIsElementDisplayed(*e, nullptr));
  }
  // Dimensions follow their switch.
  OdDgDisplaySwitches noDimensions;
  noDimensions.dimensionsShown = false;
  EXPECT_FALSE(odDgIsElementDisplayed(*element(33, OdDgElementId()), &noDimensions));
  // Tags are hidden by default; the primary area filter hides class 0
  // elements but cells.
  OdDgDisplaySwitches defaults, filter;
  filter.primaryAreaFilter = true;
  EXPECT_FALSE(odDgIsElementDisplayed(*element(37, OdDgElementId()), &defaults));
  EXPECT_FALSE(odDgIsElementDisplayed(*element(3, OdDgElementId()), &filter));
  EXPECT_TRUE(odDgIsElementDisplayed(*element(2, OdDgElementId()), &filter));
  // An element its own test hides stays hidden whatever the switches.
  OdDgElementPtr hidden = element(3, OdDgElementId(), 5);
  EXPECT_FALSE(odDgIsElementDisplayed(*hidden, &all));
}

TEST_F(ElementVisibility, TransparencyCombinesWithTheLevels)
{
  OdDgLevelTableRecordPtr level = addLevel("Half", true, false);
  level->setTransparency(0x02000080);
  ASSERT_TRUE(level->hasTransparency());
  OdDgElementPtr e = element(3, level->elementId());
  e->setTransparency(0x02000080);
  OdDgDisplaySwitches shown;
  shown.transparencyShown = true;
  // a/255 x b/255 x 255, the integer part: 128 on a level of 128 gives 64
  // (the level answers its alpha through a stored fraction, which may come
  // back one lower).
  const OdUInt32 levelAlpha = level->getTransparency() & 0xFF;
  ASSERT_GE(levelAlpha, 127u);
  ASSERT_LE(levelAlpha, 128u);
  const OdUInt32 expected = levelAlpha == 128 ? 64u : 63u;  // 64.25 or 63.75
  EXPECT_EQ(odDgResolveDrawTransparency(*e, &shown), 0x02000000u | expected);
  EXPECT_EQ(odDgResolveDrawTransparency(*e, nullptr), 0x02000000u | expected);
  // Not shown: opaque.
  const OdDgDisplaySwitches hidden;
  EXPECT_EQ(odDgResolveDrawTransparency(*e, &hidden), 0x020000FFu);
  // Without a level of its own transparency the element's stays.
  OdDgElementPtr plain = element(3, OdDgElementId());
  plain->setTransparency(0x02000080);
  EXPECT_EQ(odDgResolveDrawTransparency(*plain, &shown), 0x02000080u);

  const struct
  {
    double percent;
    OdUInt32 value;
  } plot[] = {{150.0, 0x02000000u}, {-50.0, 0x020000FFu}, {25.0, 0x020000BFu}, {0.0, 0x020000FFu},
               {std::nan(""), 0x020000FFu}};  // a percentage that is no number overrides nothing
  for (const auto& p : plot)
    EXPECT_EQ(odDgPlotStyleTransparency(p.percent), p.value) << p.percent;
}

namespace
{
// Resolution of the values an element draws with: colour, fill colour,
// line-style scale and modifiers, the components' colour of solids.
class ElementDrawValues : public ElementVisibility
{
protected:
  OdDgModelPtr model;

  void SetUp() override
  {
    ElementVisibility::SetUp();
    model = OdDgModel::createObject();
    db->addElement(model.get(), 0);
  }

  // A new element of the class, in the model or in no model.
  OdDgElementPtr create(OdRxClass* cls, bool inModel)
  {
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    db->addElement(e.get(), 0, inModel ? model->elementId() : OdDgElementId());
    return e;
  }

  static OdDgLineStyleDataElementPE* styleData(const OdDgElement& e)
  {
    OdRxObjectPtr x = e.isA()->getX(OdDgLineStyleDataElementPE::desc());
    return x.isNull() ? nullptr : static_cast<OdDgLineStyleDataElementPE*>(x.get());
  }
};
} // namespace

TEST_F(ElementDrawValues, ColoursResolveAndByCellStaysOnlyWhereACellPlacesTheElement)
{
  OdDgCmColor rgb;
  rgb.setRGB(200, 100, 50);
  const OdUInt32 extended = OdDgColorTable::addExtendedColor(db.get(), rgb);
  ASSERT_GE(extended, 256u);
  const struct
  {
    OdUInt32 value;
    bool inModel;
    OdUInt32 expected;
  } cases[] = {
      {5, true, 0xC7000005u},          // a palette index as a DGN index
      {0xFFFFFFFFu, true, 0xC0000000u},  // by level
      {0xFFFFFFFEu, true, 0xC7000000u},  // by cell on a model's element: index 0
      {0xFFFFFFFEu, false, 0xC1000000u}, // by cell on a definition's component
      {extended, true, 0xC2C86432u},   // an extended colour by its red, green, blue
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value);
    OdDgElementPtr e = create(OdDgLine3d::desc(), c.inModel);
    ASSERT_EQ(e->setColorIndex(c.value), eOk);
    OdCmEntityColor color;
    ASSERT_TRUE(odDgResolveDrawColor(*e, color));
    EXPECT_EQ(color.color(), c.expected);
  }
  // An extended value the colour table does not hold produces nothing.
  OdDgElementPtr unknown = create(OdDgLine3d::desc(), true);
  ASSERT_EQ(unknown->setColorIndex(extended + 0x1000), eOk);
  OdCmEntityColor untouched(OdCmEntityColor::kNone);
  EXPECT_FALSE(odDgResolveDrawColor(*unknown, untouched));
  EXPECT_TRUE(untouched.isNone());
}

TEST_F(ElementDrawValues, OnlyColourFillsGiveAFillColourAndFlagIndexZero)
{
  OdDgElementPtr shapeElement = create(OdDgShape3d::desc(), true);
  OdDgGraphicsElement* shape = static_cast<OdDgGraphicsElement*>(shapeElement.get());
  OdCmEntityColor color(OdCmEntityColor::kNone);
  bool zero = true;
  // No fill: nothing.
  EXPECT_FALSE(odDgResolveDrawFillColor(*shape, color, zero));
  EXPECT_TRUE(color.isNone());
  EXPECT_TRUE(zero);

  ASSERT_TRUE(shape->setFillColor(0, true));
  ASSERT_TRUE(odDgResolveDrawFillColor(*shape, color, zero));
  EXPECT_EQ(color.color(), 0xC7000000u);
  EXPECT_TRUE(zero);
  ASSERT_TRUE(shape->setFillColor(9, true));
  ASSERT_TRUE(odDgResolveDrawFillColor(*shape, color, zero));
  EXPECT_EQ(color.color(), 0xC7000009u);
  EXPECT_FALSE(zero);
  // By cell on a model's element draws index 0 and says so.
  ASSERT_TRUE(shape->setFillColor(0xFFFFFFFEu, true));
  ASSERT_TRUE(odDgResolveDrawFillColor(*shape, color, zero));
  EXPECT_EQ(color.color(), 0xC7000000u);
  EXPECT_TRUE(zero);

  // A gradient fill gives no fill colour.
  ASSERT_TRUE(shape->setGradientFill(OdDgGradientFill()));
  ASSERT_EQ(shape->getFillType(), 2u);
  EXPECT_FALSE(odDgResolveDrawFillColor(*shape, color, zero));
}

TEST_F(ElementDrawValues, FillsShowByTheSwitchOrAPlotStyleInModeTwo)
{
  OdDgDisplaySwitches on, off;
  off.fillShown = false;
  const struct
  {
    const OdDgDisplaySwitches* switches;
    int mode;
    bool plotStyle;
    bool shown;
  } cases[] = {
      {nullptr, 2, true, false}, {&on, 0, false, true},  {&off, 0, false, false},
      {&off, 2, false, false},   {&off, 2, true, true},  {&off, 1, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odDgIsFillVisible(c.switches, c.mode, c.plotStyle), c.shown) << c.mode << c.plotStyle;

  OdDgElementPtr e = element(3, OdDgElementId());
  EXPECT_TRUE(odDgIsElementDisplayedUnlessSkipped(*e, &on, false));
  EXPECT_FALSE(odDgIsElementDisplayedUnlessSkipped(*e, &on, true));
}

TEST_F(ElementDrawValues, TransparencyCombinesWithTheAuxiliaryData)
{
  OdDgDisplaySwitches shown;
  shown.transparencyShown = true;
  OdDgElementPtr e = element(3, OdDgElementId());
  const struct
  {
    OdUInt32 own, aux, expected;
  } cases[] = {
      {0x02000080u, 0x02000080u, 0x02000040u}, // 128/255 x 128/255 x 255 = 64.25
      {0x02000080u, 0x01000000u, 0x02000080u}, // data not by alpha counts as 255
      {0x01000000u, 0x01000000u, 0x020000FFu}, // neither by alpha: opaque
      {0x01000000u, 0x02000020u, 0x02000020u}, // only the data by alpha
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.own);
    e->setTransparency(c.own);
    EXPECT_EQ(odDgResolveDrawTransparency(*e, &shown, c.aux), c.expected);
  }
  const OdDgDisplaySwitches hidden;
  EXPECT_EQ(odDgResolveDrawTransparency(*e, &hidden, 0x02000020u), 0x020000FFu);
}

TEST_F(ElementDrawValues, LineStyleScalesFollowTheirStyleAndModifiersCountWhenSet)
{
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable(kDgOpenForWrite);
  ASSERT_FALSE(styles.isNull());
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::createObject();
  style->setName(OdString("Scaled"));
  db->addElement(style.get(), 0);
  ASSERT_EQ(styles->add(style.get()), eOk);
  style->setFlagB7(true);
  const OdInt32 entry = static_cast<OdInt32>(style->getEntryId());

  OdDgElementPtr e = create(OdDgLine3d::desc(), true);
  OdDgLineStyleDataElementPE* data = styleData(*e);
  ASSERT_NE(data, nullptr);
  data->setLineStyleScale(e.get(), 2.0);

  OdDgLineStyleModifierValues modifiers;
  modifiers.dashScale = 7.0;
  double scale = 5.0;
  // A plain style: the element's scale, or the given one.
  EXPECT_FALSE(odDgResolveLineStyleScale(*e, 4.0, scale, false, modifiers));
  EXPECT_DOUBLE_EQ(scale, 2.0);
  EXPECT_DOUBLE_EQ(modifiers.dashScale, 7.0);
  scale = 5.0;
  EXPECT_FALSE(odDgResolveLineStyleScale(*e, 4.0, scale, true, modifiers));
  EXPECT_DOUBLE_EQ(scale, 5.0);

  // Option bit 7: the element's scale over the attachments' product, only
  // with a product.
  ASSERT_EQ(e->setLineStyleEntryId(entry), eOk);
  scale = 5.0;
  odDgResolveLineStyleScale(*e, 4.0, scale, true, modifiers);
  EXPECT_DOUBLE_EQ(scale, 0.5);
  scale = 5.0;
  odDgResolveLineStyleScale(*e, 0.0, scale, true, modifiers);
  EXPECT_DOUBLE_EQ(scale, 5.0);

  // By level takes the level's style.
  OdDgLevelTableRecordPtr level = addLevel("Styled", true, false);
  level->setElementLineStyleEntryId(static_cast<OdUInt32>(entry));
  ASSERT_EQ(e->setLineStyleEntryId(0x7FFFFFFF), eOk);
  e->setLevelId(level->elementId());
  scale = 1.0;
  odDgResolveLineStyleScale(*e, 8.0, scale, false, modifiers);
  EXPECT_DOUBLE_EQ(scale, 0.25);

  // Modifiers that are set are handed out.
  OdDgLineStyleModifierValues set;
  set.flags = OdDgLineStyleModifierValues::kDashScale;
  set.dashScale = 3.0;
  data->setLineStyleModifiers(e.get(), set);
  OdDgLineStyleModifierValues out;
  EXPECT_TRUE(odDgResolveLineStyleScale(*e, 0.0, scale, false, out));
  EXPECT_EQ(out.flags, OdDgLineStyleModifierValues::kDashScale);
  EXPECT_DOUBLE_EQ(out.dashScale, 3.0);

  // Type 36 takes nothing.
  OdDgElementPtr ml = create(OdDgMultiline::desc(), true);
  scale = 9.0;
  EXPECT_FALSE(odDgResolveLineStyleScale(*ml, 4.0, scale, false, out));
  EXPECT_DOUBLE_EQ(scale, 9.0);
}

TEST_F(ElementDrawValues, ReferenceScaleProductsMultiplyTheAttachmentsInTheChain)
{
  OdDgElementPtr line = create(OdDgLine3d::desc(), true);
  // Elements that are no attachments, and null ids, count as 1.
  EXPECT_DOUBLE_EQ(odDgReferenceScaleProduct({line->elementId(), OdDgElementId()}, 3.0), 3.0);
  EXPECT_DOUBLE_EQ(odDgReferenceScaleProduct({}, 1.5), 1.5);
  // An attachment whose scale reads as 0 counts as 1.
  OdSmartPtr<OdDgReferenceAttachmentHeader> attachment = OdDgReferenceAttachmentHeader::createObject();
  db->addElement(attachment.get(), 0);
  EXPECT_DOUBLE_EQ(odDgReferenceScaleProduct({attachment->elementId()}, 2.0), 2.0);
}

TEST_F(ElementDrawValues, SolidsTakeTheColourOfTheirFirstGraphicComponent)
{
  OdDgLevelTableRecordPtr level = addLevel("Green", true, false);
  level->setElementColorIndex(3);
  OdDgElementPtr solid = create(OdDgSolid::desc(), true);
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42), 42u);  // no components

  OdDgElementPtr erased = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  db->addElement(erased.get(), 0, solid->elementId());
  solid->appendChildId(erased->elementId());
  ASSERT_EQ(erased->setColorIndex(7), eOk);
  OdDgElementPtr first = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  db->addElement(first.get(), 0, solid->elementId());
  solid->appendChildId(first->elementId());
  ASSERT_EQ(first->setColorIndex(9), eOk);
  ASSERT_EQ(erased->erase(true), eOk);
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42), 9u);

  // By level: the level's colour.
  ASSERT_EQ(first->setColorIndex(0xFFFFFFFFu), eOk);
  first->setLevelId(level->elementId());
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42), 3u);
  // By cell is no index of its own.
  ASSERT_EQ(first->setColorIndex(0xFFFFFFFEu), eOk);
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42), 42u);
  // Other kinds answer the fallback whatever their children.
  EXPECT_EQ(odDgFirstComponentColorIndex(*first, 42), 42u);
}

namespace
{
// A 2D text element read from a record that holds the string.
OdDgElementPtr storedText(OdDgDatabase& db, const wchar_t* string, double height)
{
  OdDgTextRecord fields(false);
  fields.setCharacterWidth(1.0);
  fields.setCharacterHeight(height);
  EXPECT_EQ(fields.setText(OdString(string)), eOk);
  const std::vector<OdUInt8> own = fields.toBytes();
  const OdUInt32 size = static_cast<OdUInt32>(OdDgTextRecord::kFieldsAt + own.size() + (own.size() & 1));
  std::vector<OdUInt8> r = dgel::graphicRecord(17, size, size, 0);
  std::copy(own.begin(), own.end(), r.begin() + OdDgTextRecord::kFieldsAt);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgText2d::desc()->create().get());
  e->readRecord(key, r.data(), size);
  db.addElement(e.get(), 0);
  return e;
}
} // namespace

TEST_F(ElementVisibility, TextsShowOnlyWithVisibleTextAndNotWhereTheViewHidesThem)
{
  const struct
  {
    const wchar_t* text;
    double height;
    bool visible;
  } cases[] = {{L"Ab", 1.0, true}, {L"  ", 1.0, false}, {L"Ab", 0.0, false}, {L"", 1.0, false}};
  view->setViewFlag(1, false);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.height << " " << c.visible);
    OdDgElementPtr text = storedText(*db, c.text, c.height);
    ASSERT_EQ(static_cast<OdDgText2d*>(text.get())->getText(), OdString(c.text));
    EXPECT_EQ(text->isVisibleInView(OdDgElementId()), c.visible);
    EXPECT_EQ(text->isVisibleInView(view->elementId()), c.visible);
  }
  // The view's text switch hides every text in it, and only in it.
  OdDgElementPtr text = storedText(*db, L"Ab", 1.0);
  view->setViewFlag(1, true);
  EXPECT_FALSE(text->isVisibleInView(view->elementId()));
  EXPECT_TRUE(text->isVisibleInView(OdDgElementId()));
  // The generic test still comes first.
  view->setViewFlag(1, false);
  OdDgLevelTableRecordPtr hidden = addLevel("Off", false, false);
  text->setLevelId(hidden->elementId());
  EXPECT_FALSE(text->isVisibleInView(view->elementId()));
}

TEST_F(ElementDrawValues, AreaFiltersHideCellsThatBoundAnArea)
{
  const OdInt64 kRange[6] = {0, 0, 0, 10, 10, 10};
  OdDgDisplaySwitches primary, noConstruction;
  primary.primaryAreaFilter = true;
  noConstruction.constructionShown = false;
  const struct
  {
    OdRxClass* member;
    OdUInt32 cls;
    const OdDgDisplaySwitches* switches;
    bool shown;
  } cases[] = {
      {OdDgShape3d::desc(), 0, &primary, false},        {OdDgLine3d::desc(), 0, &primary, true},
      {OdDgShape3d::desc(), 2, &noConstruction, false}, {OdDgLine3d::desc(), 2, &noConstruction, true},
      {OdDgEllipse3d::desc(), 0, &primary, false},      {OdDgShape3d::desc(), 0, &noConstruction, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.member->name() << " class " << c.cls);
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    db->addElement(cell.get(), 0, model->elementId());
    OdDgElementPtr member = OdDgElement::cast(c.member->create().get());
    cell->add(member.get());
    ASSERT_EQ(cell->setElementClass(c.cls), eOk);
    ASSERT_EQ(cell->setRange(kRange, false), eOk);  // a new cell has none yet
    ASSERT_TRUE(odDgIsElementDisplayed(*cell));
    ASSERT_EQ(cell->boundsArea(), c.member != OdDgLine3d::desc());
    EXPECT_EQ(odDgIsElementDisplayed(*cell, c.switches), c.shown);
  }
  // A cell with one open member among closed ones bounds no area.
  OdSmartPtr<OdDgCellHeader3d> mixed = OdDgCellHeader3d::createObject();
  db->addElement(mixed.get(), 0, model->elementId());
  for (OdRxClass* cls : {OdDgShape3d::desc(), OdDgLine3d::desc()})
    mixed->add(OdDgElement::cast(cls->create().get()).get());
  ASSERT_EQ(mixed->setRange(kRange, false), eOk);
  EXPECT_TRUE(odDgIsElementDisplayed(*mixed, &primary));
}
