// Whether elements show in a view, with which switches and transparency.
#include <gtest/gtest.h>

#include "DgDatabase.h"
#include "DgElementVisibility.h"
#include "DgHostAppServices.h"
#include "DgLevelMask.h"
#include "DgLevelTable.h"
#include "DgModule.h"
#include "DgTables.h"
#include "DgViewClasses.h"
#include "ElementFixtures.h"
#include "OdError.h"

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
  } plot[] = {{150.0, 0x02000000u}, {-50.0, 0x020000FFu}, {25.0, 0x020000BFu}, {0.0, 0x020000FFu}};
  for (const auto& p : plot)
    EXPECT_EQ(odDgPlotStyleTransparency(p.percent), p.value) << p.percent;
}
