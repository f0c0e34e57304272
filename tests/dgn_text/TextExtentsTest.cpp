// A text's extents: those of its drawing, else the box of its character
// sizes; none in a view that hides it. Its box points: the measured box's
// corners in order, or the origin four times.
#include <gtest/gtest.h>

#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "text/DgTextDraw.h"
#include "text/DgTextLayout.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextEnvironmentCache.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "TextElementFixtures.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

class TextExtents : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A new text (no stored range) of `s`, 2 wide and 3 high, at (1, 2).
  OdSmartPtr<OdDgText2d> newText(const wchar_t* s, double angle, bool resident)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
    if (resident)
      db->addElement(t.get(), 0);
    t->setOpenMode(kDgForWrite);
    EXPECT_EQ(eOk, t->setText(s));
    EXPECT_EQ(eOk, t->setCharacterWidth(2.0));
    EXPECT_EQ(eOk, t->setCharacterHeight(3.0));
    EXPECT_EQ(eOk, t->setOrigin(OdGePoint3d(1, 2, 0)));
    EXPECT_EQ(eOk, t->setRotationAngle(angle));
    return t;
  }
  OdDgTextEnvironment env() { return odDgTextTablesOf(db.get())->environment(nullptr); }
};

void expectBox(const OdGeExtents3d& e, const OdGePoint3d& lo, const OdGePoint3d& hi)
{
  EXPECT_TRUE(e.minPoint().isEqualTo(lo, OdGeTol(1e-9))) << e.minPoint().x << "," << e.minPoint().y;
  EXPECT_TRUE(e.maxPoint().isEqualTo(hi, OdGeTol(1e-9))) << e.maxPoint().x << "," << e.maxPoint().y;
}
} // namespace

TEST_F(TextExtents, ATextWithoutARangeOutsideADatabaseTakesItsCharacterBox)
{
  // Five characters 2 wide make 10 along the text; turned a right angle
  // that runs up y, and the height of 3 lies towards -x.
  OdSmartPtr<OdDgText2d> t = newText(L"ABCDE", kPi / 2, false);
  OdGeExtents3d e;
  ASSERT_EQ(eOk, t->getGeomExtents(e));
  expectBox(e, OdGePoint3d(1 - 3, 2, 0), OdGePoint3d(1, 2 + 10, 0));

  OdSmartPtr<OdDgText2d> flat = newText(L"AB", 0.0, false);
  ASSERT_EQ(eOk, flat->getGeomExtents(e));
  expectBox(e, OdGePoint3d(1, 2, 0), OdGePoint3d(5, 5, 0));
  // A stored width of the whole text takes the place of the characters.
  ASSERT_EQ(eOk, flat->setThirdSizeValue(7.0));
  ASSERT_EQ(eOk, flat->getGeomExtents(e));
  expectBox(e, OdGePoint3d(1, 2, 0), OdGePoint3d(8, 5, 0));
}

TEST_F(TextExtents, AResidentTextsExtentsAreThoseOfItsDrawing)
{
  OdSmartPtr<OdDgText2d> t = newText(L"Measured", 0.0, true);
  OdGeExtents3d e;
  ASSERT_EQ(eOk, t->getGeomExtents(e));
  // Drawn with the database's fonts the glyphs start at the origin and run
  // along the text; they are not the box of the character sizes.
  EXPECT_NEAR(2.0, e.minPoint().y, 0.5);
  EXPECT_GT(e.maxPoint().x - e.minPoint().x, 5.0);
  const OdGeExtents3d sizes(OdGePoint3d(1, 2, 0), OdGePoint3d(17, 5, 0));
  EXPECT_FALSE(e.minPoint().isEqualTo(sizes.minPoint(), OdGeTol(1e-6)) &&
               e.maxPoint().isEqualTo(sizes.maxPoint(), OdGeTol(1e-6)));

  // A stored range does not stand in for the drawing.
  const OdInt64 range[6] = {-5, -6, 0, 7, 8, 0};
  ASSERT_EQ(eOk, t->setRange(range, false));
  OdGeExtents3d again;
  ASSERT_EQ(eOk, t->getGeomExtents(again));
  expectBox(again, e.minPoint(), e.maxPoint());

  // A background box is drawn around the glyphs, its padding beyond them:
  // the extents take it in.
  ASSERT_EQ(eOk, t->setBackground(0, 0, 1, 2, OdGeVector2d(1.5, 1.5)));
  ASSERT_TRUE(t->getBackgroundFlag());
  OdGeExtents3d boxed;
  ASSERT_EQ(eOk, t->getGeomExtents(boxed));
  EXPECT_LT(boxed.minPoint().x, e.minPoint().x - 1.0);
  EXPECT_LT(boxed.minPoint().y, e.minPoint().y - 1.0);
  EXPECT_GT(boxed.maxPoint().x, e.maxPoint().x + 1.0);
  EXPECT_GT(boxed.maxPoint().y, e.maxPoint().y + 1.0);
}

TEST_F(TextExtents, ATextWhoseDrawingLeavesNothingTakesTheBoxOfItsSizes)
{
  // Five blanks 2 wide and 3 high turned a right angle: nothing is drawn,
  // the box of the sizes runs 10 up y from the origin and 3 towards -x.
  OdSmartPtr<OdDgText2d> blank = newText(L"     ", kPi / 2, true);
  OdGeExtents3d e;
  ASSERT_EQ(eOk, blank->getGeomExtents(e));
  expectBox(e, OdGePoint3d(1 - 3, 2, 0), OdGePoint3d(1, 2 + 10, 0));
}

TEST_F(TextExtents, TheBoxOfABlankTextsSizesTakesTheirSignsAndNotItsMirroring)
{
  // Five blanks 2 wide and 3 high at (1, 2): the box runs from the origin
  // by the signed length and height along the rotation; the backwards and
  // upside-down switches as a file holds them (the sizes left positive) do
  // not move it, a stored length is taken as stored whatever the sign of
  // the character width.
  struct Case
  {
    const char* what;
    bool backwards, upsideDown;
    double width, height, stored;
    OdGePoint3d lo, hi;
  };
  const Case cases[] = {
      {"backwards", true, false, 2.0, 3.0, 0.0, {1, 2, 0}, {11, 5, 0}},
      {"upside down", false, true, 2.0, 3.0, 0.0, {1, 2, 0}, {11, 5, 0}},
      {"both switches", true, true, 2.0, 3.0, 0.0, {1, 2, 0}, {11, 5, 0}},
      {"negative width", false, false, -2.0, 3.0, 0.0, {-9, 2, 0}, {1, 5, 0}},
      {"negative height", false, false, 2.0, -3.0, 0.0, {1, -1, 0}, {11, 2, 0}},
      {"stored length, negative width", false, false, -2.0, 3.0, 7.0, {1, 2, 0}, {8, 5, 0}},
      {"negative stored length", false, false, 2.0, 3.0, -7.0, {-6, 2, 0}, {1, 5, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgText2d> blank = newText(L"     ", 0.0, true);
    ASSERT_EQ(eOk, blank->changeTextRecord([&](OdDgTextRecord& r) {
      CDGTextParams b = r.textPropertyBlock();
      b.backwards = c.backwards;
      b.upsideDown = c.upsideDown;
      return r.setTextPropertyBlock(b);
    }));
    ASSERT_EQ(eOk, blank->setCharacterWidth(c.width));
    ASSERT_EQ(eOk, blank->setCharacterHeight(c.height));
    ASSERT_EQ(eOk, blank->setThirdSizeValue(c.stored));
    OdGeExtents3d e;
    ASSERT_EQ(eOk, blank->getGeomExtents(e));
    expectBox(e, c.lo, c.hi);
  }
  // Turned backwards by its setter, the text's width turns negative and
  // its origin moves to keep the justification point: the box follows the
  // width's sign down y from the origin, the height towards -x.
  OdSmartPtr<OdDgText2d> turned = newText(L"     ", kPi / 2, true);
  ASSERT_EQ(eOk, turned->setBackwardsFlag(true));
  ASSERT_LT(turned->textRecord().getLengthMultiplier(), 0.0);
  const OdGePoint3d o = turned->textRecord().getOrigin();
  OdGeExtents3d e;
  ASSERT_EQ(eOk, turned->getGeomExtents(e));
  expectBox(e, OdGePoint3d(o.x - 3, o.y - 10, 0), OdGePoint3d(o.x, o.y, 0));
}

TEST_F(TextExtents, AViewThatHidesTextsHasNoExtentsForIt)
{
  OdSmartPtr<OdDgText2d> t = newText(L"AB", 0.0, true);
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  OdGeExtents3d e;
  ASSERT_EQ(eOk, t->getGeomExtentsForView(view->elementId(), e));
  OdGeExtents3d all;
  ASSERT_EQ(eOk, t->getGeomExtents(all));
  expectBox(e, all.minPoint(), all.maxPoint());

  view->setViewFlag(1, true);
  OdGeExtents3d untouched(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(eInvalidExtents, t->getGeomExtentsForView(view->elementId(), untouched));
  expectBox(untouched, OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));

  // A blank text shows in no view.
  view->setViewFlag(1, false);
  OdSmartPtr<OdDgText2d> blank = newText(L" ", 0.0, true);
  EXPECT_EQ(eInvalidExtents, blank->getGeomExtentsForView(view->elementId(), e));

  // Without a view the text itself decides: a blank one has no extents
  // for it either, a shown one those of its general extents.
  OdGeExtents3d kept(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(eInvalidExtents, blank->getGeomExtentsForView(OdDgElementId(), kept));
  expectBox(kept, OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  ASSERT_EQ(eOk, t->getGeomExtentsForView(OdDgElementId(), e));
  expectBox(e, all.minPoint(), all.maxPoint());

  // An id of another kind of element is no view.
  EXPECT_THROW(t->getGeomExtentsForView(blank->elementId(), e), OdError);
}

TEST_F(TextExtents, InAViewATextIsDrawnForItAfterItsVisibilityIsTested)
{
  OdSmartPtr<OdDgText2d> t = newText(L"Viewed", 0.2, true);
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  OdGeExtents3d all;
  ASSERT_EQ(eOk, t->getGeomExtents(all));
  // The stored range does not answer for the view either: the text is
  // drawn in it.
  const OdInt64 range[6] = {-500, -600, 0, 7, 8, 0};
  ASSERT_EQ(eOk, t->setRange(range, false));
  OdGeExtents3d e;
  ASSERT_EQ(eOk, t->getGeomExtentsForView(view->elementId(), e));
  expectBox(e, all.minPoint(), all.maxPoint());

  // An invisible text answers that first, even for an id of another kind
  // of element; a shown one refuses such an id.
  OdSmartPtr<OdDgText2d> hidden = newText(L"Hidden", 0.0, true);
  ASSERT_EQ(eOk, hidden->setInvisibleFlag(true, false));
  OdGeExtents3d kept(OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_EQ(eInvalidExtents, hidden->getGeomExtentsForView(t->elementId(), kept));
  expectBox(kept, OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2));
  EXPECT_THROW(t->getGeomExtentsForView(hidden->elementId(), e), OdError);
  // So does a 3D view-independent one, which would open the view to face it.
  std::vector<OdUInt8> r = dgtext::recordOf(17, dgtext::textFields(L"AB", true), 0x51);
  dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x1000 | 0x0080));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgText3d> facing = OdDgText3d::createObject();
  facing->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  db->addElement(facing.get(), 0);
  EXPECT_EQ(eInvalidExtents, facing->getGeomExtentsForView(t->elementId(), kept));
}

TEST_F(TextExtents, BoxPointsGoRoundTheMeasuredBox)
{
  OdSmartPtr<OdDgText2d> t = newText(L"Box", 0.5, true);
  OdGePoint2dArray points;
  points.push_back(OdGePoint2d(9, 9));
  t->getTextBoxPoints(points);
  ASSERT_EQ(5u, points.size());
  EXPECT_EQ(OdGePoint2d(9, 9), points[0]);
  OdGePoint3d box[4];
  odDgTextBoxPoints(t->textRecord(), env(), box);
  // Lower left, upper left, upper right, lower right.
  const int order[4] = {0, 3, 2, 1};
  for (int i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_NEAR(box[order[i]].x, points[i + 1].x, 1e-9);
    EXPECT_NEAR(box[order[i]].y, points[i + 1].y, 1e-9);
  }
  EXPECT_FALSE(points[1].isEqualTo(points[3]));

  // Without a database, or without characters: the origin four times.
  struct Case
  {
    const char* what;
    const wchar_t* text;
    bool resident;
  };
  for (const Case& c : {Case{"no database", L"Box", false}, Case{"empty", L"", true}})
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgText2d> d = newText(c.text, 0.5, c.resident);
    OdGePoint2dArray same;
    d->getTextBoxPoints(same);
    ASSERT_EQ(4u, same.size());
    for (const OdGePoint2d& p : same)
      EXPECT_EQ(OdGePoint2d(1, 2), p);
  }

  // A font the drawing cannot load leaves nothing to measure: the origin
  // four times, not the box of the character sizes. A resource font number
  // the map names but holds no font for is such a font.
  const OdUInt32 ghost = 200;
  ASSERT_TRUE(OdDgRscFontMap::getFontName(ghost).isEmpty());
  OdDgRscFontMap::setFontName(ghost, OdString("GHOST_RESOURCE_FONT"));
  struct Forget
  {
    OdUInt32 number;
    ~Forget() { OdDgRscFontMap::setFontName(number, OdString()); }
  } forget{ghost};
  OdDgTextFont font;
  ASSERT_TRUE(odDgResolveTextFont(env(), ghost, font));
  ASSERT_TRUE(font.font.isNull());
  OdSmartPtr<OdDgText2d> unloaded = newText(L"Box", 0.5, true);
  ASSERT_EQ(eOk, unloaded->setFontEntryId(ghost));
  OdGePoint2dArray none;
  unloaded->getTextBoxPoints(none);
  ASSERT_EQ(4u, none.size());
  for (const OdGePoint2d& p : none)
    EXPECT_EQ(OdGePoint2d(1, 2), p);

  // 3D texts answer 3D points of the same box.
  OdSmartPtr<OdDgText3d> three = OdDgText3d::createObject();
  db->addElement(three.get(), 0);
  three->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, three->setText(L"Box"));
  ASSERT_EQ(eOk, three->setCharacterWidth(2.0));
  ASSERT_EQ(eOk, three->setCharacterHeight(3.0));
  ASSERT_EQ(eOk, three->setOrigin(OdGePoint3d(1, 2, 4)));
  OdGePoint3dArray spatial;
  three->getTextBoxPoints(spatial);
  ASSERT_EQ(4u, spatial.size());
  odDgTextBoxPoints(three->textRecord(), env(), box);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(spatial[i].isEqualTo(box[order[i]], OdGeTol(1e-9)));
  EXPECT_NEAR(4.0, spatial[2].z, 1e-9);
}

// A view-independent 3D text faces the view: in a view turned to look
// along y, its box stands up in x and z.
TEST_F(TextExtents, AViewIndependentTextsBoxTurnsWithTheView)
{
  std::vector<OdUInt8> r = dgtext::recordOf(17, dgtext::textFields(L"AB", true), 0x51);
  dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x1000));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
  t->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  db->addElement(t.get(), 0);

  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  view->setRotation({1, 0, 0, 0, 0, 1, 0, -1, 0});
  OdGeExtents3d e;
  ASSERT_EQ(eOk, t->getGeomExtentsForView(view->elementId(), e));
  expectBox(e, OdGePoint3d(1, 2, 4), OdGePoint3d(5, 2, 7));
  // Without a view the element's own extents answer.
  OdGeExtents3d flat, own;
  ASSERT_EQ(eOk, t->getGeomExtentsForView(OdDgElementId(), flat));
  ASSERT_EQ(eOk, t->getGeomExtents(own));
  expectBox(flat, own.minPoint(), own.maxPoint());
}

TEST_F(TextExtents, TheElementsJustificationPointIsMeasuredInItsDatabase)
{
  // Centre-middle of a resident text: half its measured box along the
  // text and half its height across, from the origin; setting the point
  // moves the origin by what the point moves.
  OdSmartPtr<OdDgText2d> t = newText(L"Measured", 0.0, true);
  ASSERT_EQ(eOk, t->setJustification(7));
  double w = 0.0, h = 0.0;
  odDgTextBox(t->textRecord(), env(), w, h);
  ASSERT_GT(w, 1.0);
  const OdGePoint3d j = t->getJustificationPoint();
  EXPECT_NEAR(1 + w / 2, j.x, 1e-9);
  EXPECT_NEAR(2 + 1.5, j.y, 1e-9);
  ASSERT_EQ(eOk, t->setJustificationPoint(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(t->getJustificationPoint().isEqualTo(OdGePoint3d(10, 20, 0), OdGeTol(1e-9)));
  EXPECT_NEAR(10 - w / 2, t->getOrigin().x, 1e-9);
  // Read-only, the setter is refused and the text stays.
  t->setOpenMode(kDgForRead);
  EXPECT_THROW(t->setJustificationPoint(OdGePoint3d(0, 0, 0)), OdError);
  EXPECT_NEAR(10 - w / 2, t->getOrigin().x, 1e-9);

  // Outside a database there is no justification point but the origin,
  // and setting one moves nothing.
  OdSmartPtr<OdDgText2d> loose = newText(L"Measured", 0.0, false);
  ASSERT_EQ(eOk, loose->setJustification(7));
  EXPECT_EQ(OdGePoint3d(1, 2, 0), loose->getJustificationPoint());
  ASSERT_EQ(eOk, loose->setJustificationPoint(OdGePoint3d(10, 20, 0)));
  EXPECT_EQ(OdGePoint3d(1, 2, 0), loose->getOrigin());
}

TEST_F(TextExtents, ACloneIsANewTextOfTheSameClassWithTheSameFields)
{
  OdSmartPtr<OdDgText2d> t = newText(L"Copied", 0.25, true);
  const OdDgElementPtr made = t->clone();
  OdSmartPtr<OdDgText2d> copy = OdDgText2d::cast(made.get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_NE(t.get(), copy.get());
  EXPECT_TRUE(copy->elementId().isNull());
  EXPECT_EQ(OdString(L"Copied"), copy->getText());
  EXPECT_EQ(t->getOrigin(), copy->getOrigin());
  EXPECT_EQ(t->getRotationAngle(), copy->getRotationAngle());
  EXPECT_EQ(t->getCharacterHeight(), copy->getCharacterHeight());

  OdSmartPtr<OdDgText3d> t3 = OdDgText3d::createObject();
  t3->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, t3->setText(L"Up"));
  OdSmartPtr<OdDgText3d> copy3 = OdDgText3d::cast(t3->clone().get());
  ASSERT_FALSE(copy3.isNull());
  EXPECT_EQ(OdString(L"Up"), copy3->getText());
}

TEST_F(TextExtents, AConvertedTextOrNodeBelongsWithItsSourcesDatabase)
{
  OdSmartPtr<OdDgText2d> t = newText(L"Flat", 0.5, true);
  ASSERT_EQ(db.get(), t->database());
  OdSmartPtr<OdDgText3d> up = OdDgText3d::cast(t->convertTo3d().get());
  ASSERT_FALSE(up.isNull());
  EXPECT_EQ(db.get(), up->database());
  EXPECT_TRUE(up->elementId().isNull());
  // Measured with the drawing's fonts, the new text's justification point
  // is the source's.
  ASSERT_EQ(eOk, t->setJustification(7));
  up = OdDgText3d::cast(t->convertTo3d().get());
  EXPECT_TRUE(up->getJustificationPoint().isEqualTo(t->getJustificationPoint(), OdGeTol(1e-9)));
  // A loose text's conversion stays loose.
  OdSmartPtr<OdDgText2d> loose = newText(L"Flat", 0.5, false);
  EXPECT_EQ(nullptr, OdDgText3d::cast(loose->convertTo3d().get())->database());

  OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::createObject();
  db->addElement(node.get(), 0);
  node->setOpenMode(kDgForWrite);
  OdDgElementPtr node3 = node->convertTo3d();
  ASSERT_FALSE(node3.isNull());
  EXPECT_EQ(db.get(), node3->database());
  EXPECT_TRUE(node3->elementId().isNull());
}

TEST_F(TextExtents, ANodeAndItsTextsScaleWithAChangeOfTheirModelsUnits)
{
  OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(9, false));
  db->addElement(node.get(), 0);
  node->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, node->setLineSpacing(0.5));
  ASSERT_EQ(eOk, node->setTabStops({1.0, 3.0}));
  OdSmartPtr<OdDgText2d> t = newText(L"AB", 0.0, false);
  node->add(t.get());
  ASSERT_EQ(eOk, node->applyModelUnitScale(2.0));
  EXPECT_TRUE(node->getOrigin().isEqualTo(OdGePoint3d(2, 4, 0), OdGeTol(1e-9)));
  EXPECT_NEAR(6.0, node->getCharacterWidth(), 1e-9);
  EXPECT_NEAR(4.0, node->getCharacterHeight(), 1e-9);
  EXPECT_NEAR(1.0, node->getLineSpacing(), 1e-9);
  const std::vector<double> tabs = node->getTabStops();
  ASSERT_EQ(2u, tabs.size());
  EXPECT_NEAR(2.0, tabs[0], 1e-9);
  EXPECT_NEAR(6.0, tabs[1], 1e-9);
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = node->getTexts();
  ASSERT_EQ(1u, texts.size());
  EXPECT_TRUE(texts[0]->getOrigin().isEqualTo(OdGePoint3d(2, 4, 0), OdGeTol(1e-9)));
  EXPECT_NEAR(4.0, texts[0]->getCharacterWidth(), 1e-9);
  EXPECT_NEAR(6.0, texts[0]->getCharacterHeight(), 1e-9);
  // A line spacing that is a factor keeps its value.
  EXPECT_EQ(eOk, node->changeTextProperties([](CDGTextParams& p) { p.lineSpacingType = 3; }));
  ASSERT_EQ(eOk, node->applyModelUnitScale(0.5));
  EXPECT_NEAR(1.0, node->getLineSpacing(), 1e-9);
  EXPECT_NEAR(3.0, node->getCharacterWidth(), 1e-9);
  EXPECT_EQ(eInvalidInput, node->applyModelUnitScale(0.0));
}

TEST_F(TextExtents, ANodeWithATextRefusingAChangeOfUnitsIsLeftAsItWas)
{
  OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(9, false));
  db->addElement(node.get(), 0);
  node->setOpenMode(kDgForWrite);
  OdSmartPtr<OdDgText2d> good = newText(L"AB", 0.0, false);
  node->add(good.get());
  // A text whose record stops four bytes into its own fields: they cannot
  // be read, and the text refuses every change.
  const OdUInt32 size = OdDgTextRecord::kFieldsAt + 4;
  const std::vector<OdUInt8> r = dgel::graphicRecord(17, size, size, 0x52);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgText2d> unreadable = OdDgText2d::createObject();
  unreadable->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  unreadable->setOpenMode(kDgForWrite);
  ASSERT_NE(eOk, unreadable->applyModelUnitScale(2.0));
  node->add(unreadable.get());
  ASSERT_EQ(2u, node->getTexts().size());
  const OdGePoint3d nodeOrigin = node->getOrigin();
  const double nodeWidth = node->getCharacterWidth();
  const OdGePoint3d textOrigin = good->getOrigin();
  const double textHeight = good->getCharacterHeight();
  EXPECT_NE(eOk, node->applyModelUnitScale(2.0));
  EXPECT_TRUE(node->getOrigin().isEqualTo(nodeOrigin));
  EXPECT_EQ(nodeWidth, node->getCharacterWidth());
  EXPECT_TRUE(good->getOrigin().isEqualTo(textOrigin));
  EXPECT_EQ(textHeight, good->getCharacterHeight());
}

// A text takes a change of its model's units through its own record: its
// tab stops and indents scale with it (a transform leaves them); the
// angles of a text and of a node stay as stored, where a transform writes
// the same direction in a form of its own.
TEST_F(TextExtents, ATextsOwnChangeOfUnitsScalesItsTabsAndLeavesItsAngleAsStored)
{
  OdSmartPtr<OdDgText2d> t = newText(L"AB", -0.4 * kPi / 180.0, true);
  ASSERT_EQ(eOk, t->setTabStops({1.0, 2.5}));
  ASSERT_EQ(eOk, t->setIndentFirst(0.5));
  ASSERT_EQ(eOk, t->setIndentSecond(0.75));
  OdSmartPtr<OdDgText2d> moved = newText(L"AB", -0.4 * kPi / 180.0, true);
  ASSERT_EQ(eOk, moved->setTabStops({1.0, 2.5}));
  ASSERT_EQ(eOk, moved->transformBy(OdGeMatrix3d::scaling(2.0)));

  ASSERT_EQ(eOk, t->applyModelUnitScale(2.0));
  EXPECT_TRUE(t->getOrigin().isEqualTo(OdGePoint3d(2, 4, 0), OdGeTol(1e-9)));
  EXPECT_NEAR(4.0, t->getCharacterWidth(), 1e-9);
  EXPECT_NEAR(6.0, t->getCharacterHeight(), 1e-9);
  const std::vector<double> tabs = t->getTabStops();
  ASSERT_EQ(2u, tabs.size());
  EXPECT_NEAR(2.0, tabs[0], 1e-9);
  EXPECT_NEAR(5.0, tabs[1], 1e-9);
  EXPECT_NEAR(1.0, t->getIndentFirst(), 1e-9);
  EXPECT_NEAR(1.5, t->getIndentSecond(), 1e-9);
  // The transform keeps the tab stops where they were.
  ASSERT_EQ(2u, moved->getTabStops().size());
  EXPECT_NEAR(2.5, moved->getTabStops()[1], 1e-9);
  // The angle stays -0.4 degrees; the transform writes the same direction
  // as 359.6 degrees.
  EXPECT_EQ(-0.4 * kPi / 180.0, t->getRotationAngle());
  EXPECT_NEAR(2 * kPi - 0.4 * kPi / 180.0, moved->getRotationAngle(), 1e-9);
  EXPECT_NEAR(std::cos(moved->getRotationAngle()), std::cos(t->getRotationAngle()), 1e-12);
  EXPECT_NEAR(std::sin(moved->getRotationAngle()), std::sin(t->getRotationAngle()), 1e-12);
  // The extents follow the scaling as they follow the transform.
  OdGeExtents3d e, m;
  ASSERT_EQ(eOk, t->getGeomExtents(e));
  ASSERT_EQ(eOk, moved->getGeomExtents(m));
  expectBox(e, m.minPoint(), m.maxPoint());
  EXPECT_EQ(eInvalidInput, t->applyModelUnitScale(0.0));
  EXPECT_EQ(eInvalidInput, t->applyModelUnitScale(std::nan("")));

  OdSmartPtr<OdDgTextNode2d> node = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(9, false));
  db->addElement(node.get(), 0);
  node->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, node->setRotationAngle(1.5 * kPi));
  ASSERT_EQ(eOk, node->applyModelUnitScale(2.0));
  EXPECT_EQ(1.5 * kPi, node->getRotationAngle());
}
