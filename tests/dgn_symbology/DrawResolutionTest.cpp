// The element side of drawing through a DGN drawing context: weights and
// line styles with and without print styles, the switches of the drawing
// data (line weights shown, by-cell resolution), the print style's further
// values, the reference scale product of the drawing data, transparency,
// fill visibility and the colour of solids.
#include <gtest/gtest.h>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "references/DgReferenceAttachment.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

namespace
{
// The traits take a plot style as an OdDbStub*, so only the pointer's type changes here; the id's
// stub is passed on as it stands, and whoever receives it looks the object up.
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

// Traits that are a drawing and carry drawing data, as a vectorizer's do.
class DrawingTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  // A resolution that tried to draw would end its test with this error, which keeps these tests to
  // symbology alone.
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  void setAuxData(OdGiAuxiliaryData* data) override { aux = data; }
  OdGiAuxiliaryData* auxData() const override { return aux; }
  // Hands out the traits side of the object. The resolvers that get this pointer still find the
  // drawing side from it, and through that the context and the drawing data set below.
  OdGiSubEntityTraits* self() { return static_cast<OdGiSubEntityTraits*>(static_cast<OdGiDummySubEntityTraits*>(this)); }
  // Neither pointer owns its object: the tests point them at members of the fixture, which outlive
  // the traits. Null, the starting value, stands for a drawing without a DGN context or drawing
  // data.
  OdGiContext* ctx = nullptr;
  OdGiAuxiliaryData* aux = nullptr;
};

// Draws weights as plain DGN numbers, so weight 5 comes out as 5.
class ScreenContext : public OdGiContextForDgDatabase
{
};
// Turns weights into line weights for the plot and carries the plot settings that the tests
// change, such as colour mode, line type scale and extra defaults.
class PrintContext : public OdGiContextForDgDatabaseToPlotStyleSupport
{
};

class DgDrawResolution : public ::testing::Test
{
protected:
  // A failed ASSERT here keeps the test body from running, so the tests may use the level and the
  // drawing data without checking them again.
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    ASSERT_FALSE(levels.isNull());
    level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Kerbs"), 0).get());
    ASSERT_FALSE(level.isNull());
    // The level's colour differs from the ones the tests give to elements and cells, so a resolved
    // 3 can only have come from the level.
    level->setElementColorIndex(3);
    level->setElementLineWeight(4);
    ASSERT_FALSE(levels->add(level.get()).isNull());
    // Both contexts and the drawing data must belong to the same database as the elements, because
    // levels, cells and plot styles are looked up there.
    screen->setDatabase(db.get());
    print->setDatabase(db.get());
    aux = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
    ASSERT_FALSE(aux.isNull());
  }
  // Adds the element to the database before returning it, so callers can use its id at once. A
  // null owner leaves it outside any cell or solid. The check is an EXPECT because a gtest ASSERT
  // cannot be used in a function that returns a value.
  OdSmartPtr<OdDgLineString3d> lineString(const OdDgElementId& owner = OdDgElementId())
  {
    OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::createObject();
    e->addVertex(OdGePoint3d(0, 0, 0));
    e->addVertex(OdGePoint3d(5, 0, 0));
    db->addElement(e.get(), 0, owner);
    EXPECT_EQ(e->setLevelEntryId(level->getEntryId()), eOk);
    return e;
  }
  // A cell holding one line string whose symbology is all by cell.
  OdSmartPtr<OdDgLineString3d> byCellChildOf(OdDgCellHeader3d& cell)
  {
    // The link is made in both directions: the child is added with the cell as its owner, and the
    // cell then lists the child. By-cell resolution starts at the child and has to find its way
    // up.
    OdSmartPtr<OdDgLineString3d> child = lineString(cell.elementId());
    cell.appendChildId(child->elementId());
    // Each property has its own by-cell number: 0xFFFFFFFE for the colour, -2 for the weight and
    // 0x7FFFFFFE for the line style.
    EXPECT_EQ(child->setColorIndex(0xFFFFFFFEu), eOk);
    EXPECT_EQ(child->setLineWeight(-2), eOk);
    EXPECT_EQ(child->setLineStyleEntryId(0x7FFFFFFE), eOk);
    return child;
  }
  OdSmartPtr<OdDgCellHeader3d> cell()
  {
    OdSmartPtr<OdDgCellHeader3d> c = OdDgCellHeader3d::createObject();
    db->addElement(c.get(), 0);
    EXPECT_EQ(c->setLevelEntryId(level->getEntryId()), eOk);
    return c;
  }

  // Members are built in this order and destroyed in reverse, so the module scope has to stay
  // first: it is open before the services and the database are created and closes after everything
  // that depends on it.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgLevelTableRecordPtr level;
  OdGiAuxDataForDgDatabasePtr aux;
  // A new OdRxObjectImpl already counts one reference. Attaching takes that one over; adding
  // another would leave the context alive after the test.
  OdSmartPtr<ScreenContext> screen{new OdRxObjectImpl<ScreenContext>(), kOdRxAttach};
  OdSmartPtr<PrintContext> print{new OdRxObjectImpl<PrintContext>(), kOdRxAttach};
};
} // namespace

TEST_F(DgDrawResolution, WithoutAContextEveryResolutionGivesItsNeutralAnswer)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setLineWeight(5), eOk);
  OdCmEntityColor color;
  bool zero = false;
  // Odd starting values show whether a refused call writes to its results. Weight and style must
  // still be 77 afterwards, while fromStyle starts as true because it is reset even when the call
  // fails.
  OdInt32 weight = 77, style = 77;
  double scale = 7.0;
  bool fromStyle = true;
  EXPECT_FALSE(odDgIsElementDisplayed(nullptr, nullptr, *e));
  EXPECT_FALSE(odDgResolveDrawColor(nullptr, nullptr, *e, level.get(), color));
  EXPECT_FALSE(odDgResolveDrawFillColor(nullptr, nullptr, *e, level.get(), color, zero));
  EXPECT_FALSE(odDgResolveDrawLineWeight(nullptr, nullptr, *e, level.get(), weight));
  EXPECT_FALSE(odDgResolveDrawLineStyle(nullptr, nullptr, *e, level.get(), style, scale, fromStyle));
  EXPECT_FALSE(fromStyle);
  EXPECT_EQ(weight, 77);
  EXPECT_EQ(style, 77);
  // The low byte is the alpha, so 0xFF is fully opaque.
  EXPECT_EQ(odDgResolveDrawTransparency(nullptr, nullptr, *e), 0x020000FFu);
  // Without a context the product is 0, not 1, so it cannot be mistaken for a drawing at full
  // scale.
  EXPECT_DOUBLE_EQ(odDgReferenceScaleProduct(aux.get(), nullptr), 0.0);
  DrawingTraits traits;
  EXPECT_FALSE(odDgIsFillVisible(traits.self(), 2));
}

TEST_F(DgDrawResolution, LineWeightsFollowTheShownSwitchOfTheDrawingData)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setLineWeight(5), eOk);
  // No resolution gives -9, so the later comparison also proves that the value was written.
  OdInt32 weight = -9;
  ASSERT_TRUE(odDgResolveDrawLineWeight(screen.get(), aux.get(), *e, level.get(), weight));
  EXPECT_EQ(weight, 5);
  // Hiding line weights is not a failure: the call still returns true and the weight becomes 0,
  // whatever the element holds.
  aux->setFlag3(false);
  ASSERT_TRUE(odDgResolveDrawLineWeight(screen.get(), aux.get(), *e, level.get(), weight));
  EXPECT_EQ(weight, 0);
  // The print style's number does not bring back hidden weights either:
  // a kind-0 override only counts while the override is applied.
  OdDgPlotStyleData data;
  data.setOverride8(0, 3);
  ASSERT_TRUE(odDgResolveDrawLineWeightWithPlotStyle(screen.get(), aux.get(), *e, level.get(), &data, false, nullptr,
                                                     weight));
  EXPECT_EQ(weight, 0);
}

TEST_F(DgDrawResolution, ByCellValuesComeFromTheEnclosingCellOnlyWithByCellResolution)
{
  OdSmartPtr<OdDgCellHeader3d> outer = cell();
  ASSERT_EQ(outer->setColorIndex(9), eOk);
  ASSERT_EQ(outer->setLineWeight(6), eOk);
  ASSERT_EQ(outer->setLineStyleEntryId(3), eOk);
  OdSmartPtr<OdDgLineString3d> child = byCellChildOf(*outer);

  struct Case
  {
    bool byCell;
    OdCmEntityColor::ColorMethod method;
    OdUInt32 index;
    OdInt32 weight;
    OdInt32 style;
  };
  // Without the switch by cell stays for the traits to inherit from the
  // cell; with it the cell's own values.
  const Case cases[] = {
      {false, OdCmEntityColor::kByBlock, 0, -2, 0x7FFFFFFE},
      {true, OdCmEntityColor::kByDgnIndex, 9, 6, 3},
  };
  // The child and its cell stay the same in both passes; only the switch changes, so it alone
  // accounts for the different results.
  for (const Case& c : cases)
  {
    aux->setFlag10(c.byCell);
    OdCmEntityColor color;
    OdInt32 weight = 0, style = 0;
    double scale = 1.0;
    // Starts as true so that the check below proves the call cleared it.
    bool fromStyle = true;
    ASSERT_TRUE(odDgResolveDrawColor(screen.get(), aux.get(), *child, level.get(), color)) << c.byCell;
    EXPECT_EQ(color.colorMethod(), c.method) << c.byCell;
    // The index sits in the low 16 bits and means something only for a DGN index colour; the 0 in
    // the by-block case is never compared.
    if (c.method == OdCmEntityColor::kByDgnIndex)
      EXPECT_EQ(color.color() & 0xFFFFu, c.index) << c.byCell;
    ASSERT_TRUE(odDgResolveDrawLineWeight(screen.get(), aux.get(), *child, level.get(), weight));
    EXPECT_EQ(weight, c.weight) << c.byCell;
    ASSERT_TRUE(odDgResolveDrawLineStyle(screen.get(), aux.get(), *child, level.get(), style, scale, fromStyle));
    EXPECT_EQ(style, c.style) << c.byCell;
    EXPECT_FALSE(fromStyle);
  }

  // A cell that is by cell itself passes the question on to its own cell.
  OdSmartPtr<OdDgCellHeader3d> top = cell();
  ASSERT_EQ(top->setLineWeight(11), eOk);
  // Built by hand because cell() adds its cell without an owner, and this one has to lie inside
  // the top cell. The weight is then followed from the line string (-2) to the middle cell (-2) to
  // the top cell (11).
  OdSmartPtr<OdDgCellHeader3d> middle = OdDgCellHeader3d::createObject();
  db->addElement(middle.get(), 0, top->elementId());
  top->appendChildId(middle->elementId());
  ASSERT_EQ(middle->setLineWeight(-2), eOk);
  OdSmartPtr<OdDgLineString3d> deep = byCellChildOf(*middle);
  aux->setFlag10(true);
  OdInt32 weight = 0;
  ASSERT_TRUE(odDgResolveDrawLineWeight(screen.get(), aux.get(), *deep, level.get(), weight));
  EXPECT_EQ(weight, 11);
}

TEST_F(DgDrawResolution, APrintStyleWeightPassesThroughTheContextsWeightTable)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setLineWeight(5), eOk);
  // kind and styleWeight are the two arguments of setOverride8, and apply tells whether the print
  // style counts at all.
  struct Case
  {
    OdGiContextForDgDatabase* context;
    OdUInt32 kind;
    OdInt32 styleWeight;
    bool apply;
    OdInt32 expected;
  };
  const Case cases[] = {
      // A screen context draws DGN weight numbers, a print context line
      // weights in hundredths of a millimetre (3 -> 14 x 4).
      {screen.get(), 0, 3, true, 3},
      {print.get(), 0, 3, true, 56},
      {print.get(), 0, 0, true, 0},
      // Not applied, a printed width, or a number out of range: the
      // element's own weight through the context.
      {screen.get(), 0, 3, false, 5},
      {screen.get(), 1, 3, true, 5},
      {screen.get(), 0, 40, true, 5},
      {print.get(), 0, 3, false, odDgLineWeightFromWeight(5)},
  };
  for (const Case& c : cases)
  {
    // New data for each case, so that no override is carried over from the one before.
    OdDgPlotStyleData data;
    data.setOverride8(c.kind, c.styleWeight);
    OdInt32 weight = -9;
    ASSERT_TRUE(odDgResolveDrawLineWeightWithPlotStyle(c.context, aux.get(), *e, level.get(), &data, c.apply,
                                                       nullptr, weight));
    EXPECT_EQ(weight, c.expected) << c.kind << " " << c.styleWeight << " " << c.apply;
  }
}

TEST_F(DgDrawResolution, APrintStyleLineStyleReportsItselfAndMayTakeTheContextsScale)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setLineStyleEntryId(1), eOk);
  OdDgPlotStyleData data;
  OdDgPlotStyleLineStyle value;
  // The style is given by name, and a name that is a number selects the standard style of that
  // number. The value's own scale of 3.0 turns up in none of the results below.
  value.name = OdString("4");
  value.scale = 3.0;
  data.setOverride9Value(value);

  OdInt32 style = 0;
  double scale = 0.0;
  bool fromStyle = false;
  ASSERT_TRUE(odDgResolveDrawLineStyleWithPlotStyle(print.get(), aux.get(), *e, level.get(), &data, true, nullptr,
                                                    style, scale, fromStyle));
  EXPECT_EQ(style, 4);
  EXPECT_TRUE(fromStyle);
  // A standard style number draws at scale 1.
  EXPECT_DOUBLE_EQ(scale, 1.0);

  // The context's line type scale now takes the place of the 1 from before.
  print->setLineTypeScale(2.5);
  ASSERT_TRUE(odDgResolveDrawLineStyleWithPlotStyle(print.get(), aux.get(), *e, level.get(), &data, true, nullptr,
                                                    style, scale, fromStyle));
  EXPECT_DOUBLE_EQ(scale, 2.5);

  // Not applied: the element's own style, no report, the scale untouched.
  scale = 8.0;
  ASSERT_TRUE(odDgResolveDrawLineStyleWithPlotStyle(print.get(), aux.get(), *e, level.get(), &data, false, nullptr,
                                                    style, scale, fromStyle));
  EXPECT_EQ(style, 1);
  EXPECT_FALSE(fromStyle);
  EXPECT_DOUBLE_EQ(scale, 8.0);
}

TEST_F(DgDrawResolution, ColourModeTwoGivesElementColoursPolicyTwo)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setColorIndex(5), eOk);
  OdSmartPtr<OdDgInternalPlotStyle> traits = OdDgInternalPlotStyle::createObject();
  // Holds no override, so the element's own colour 5 is used even though the print style is
  // applied.
  OdDgPlotStyleData none;
  OdCmEntityColor color;

  ASSERT_TRUE(odDgResolveDrawColorWithPlotStyle(print.get(), aux.get(), *e, level.get(), &none, true, traits.get(),
                                                color));
  EXPECT_EQ(traits->getColorPolicy(), 0);
  // The mode leaves the colour itself alone: index 5 is still resolved, and only the policy
  // written to the plot style goes from 0 to 2.
  print->setColorMode(2);
  ASSERT_TRUE(odDgResolveDrawColorWithPlotStyle(print.get(), aux.get(), *e, level.get(), &none, true, traits.get(),
                                                color));
  EXPECT_EQ(color.color() & 0xFFFFu, 5u);
  EXPECT_EQ(traits->getColorPolicy(), 2);

  // The print style's own colour: used as it is, policy 0.
  OdDgPlotStyleData red;
  // Red is in the low byte, so 0x0000FF is pure red and not blue.
  red.setColorOverride(OdDgPlotStyleData::kColorRgb, 0x0000FF);
  ASSERT_TRUE(odDgResolveDrawColorWithPlotStyle(print.get(), aux.get(), *e, level.get(), &red, true, traits.get(),
                                                color));
  EXPECT_EQ(color.colorMethod(), OdCmEntityColor::kByColor);
  EXPECT_EQ(color.red(), 255);
  // The context is still in mode 2 and this plot style still held policy 2 from the call before,
  // so the call has to write the 0 and cannot just leave the policy alone.
  EXPECT_EQ(traits->getColorPolicy(), 0);

  // Print styles that differ in their policy alone are not alike.
  OdSmartPtr<OdDgInternalPlotStyle> grey = OdDgInternalPlotStyle::createObject();
  grey->setColorPolicy(2);
  OdSmartPtr<OdDgInternalPlotStyle> plain = OdDgInternalPlotStyle::createObject();
  // If the policy were left out of the comparison, both styles would share one id and one of them
  // would plot with the other's policy.
  EXPECT_NE(db->findPlotStyle(grey.get()), db->findPlotStyle(plain.get()));
}

TEST_F(DgDrawResolution, PrintStyleExtrasReachThePrintStyleWithTheContextsDefaults)
{
  OdDgPlotStyleData data;
  data.setEndStyle(2);
  data.setJoinStyle(1);
  data.setNamePair(OdString("pen"), OdString("table"));
  // The arguments are the pair, its switch and its value. Pair 0 supplies the screening (40) and
  // pair 1 the fill style (65) when the print style gives none.
  print->setExtraDefault(0, 1, 40);
  print->setExtraDefault(1, 1, 65);
  // Only pairs 0 and 1 have defaults.
  print->setExtraDefault(2, 1, 9);
  EXPECT_EQ(print->getExtraDefaultSwitch(2), 0);

  OdSmartPtr<OdDgInternalPlotStyle> traits = OdDgInternalPlotStyle::createObject();
  // When the print style is not applied, the context's defaults stay out as well as the style's
  // own values.
  odDgApplyPlotStyleExtras(print.get(), &data, false, traits.get());
  EXPECT_FALSE(traits->getUseEndStyle());
  EXPECT_FALSE(traits->getUseScreening());

  odDgApplyPlotStyleExtras(print.get(), &data, true, traits.get());
  EXPECT_TRUE(traits->getUseEndStyle());
  EXPECT_EQ(traits->getEndStyle(), 2);
  EXPECT_EQ(traits->getJoinStyle(), 1);
  EXPECT_EQ(traits->getScreening(), 40);
  EXPECT_EQ(traits->getFillStyle(), 65);
  OdString first, second;
  ASSERT_TRUE(traits->getPlotStyleData().hasNamePairOverride());
  traits->getPlotStyleData().getNamePair(first, second);
  EXPECT_EQ(first, OdString("pen"));
  EXPECT_EQ(second, OdString("table"));

  // The element's own values win over the defaults; a default whose
  // switch is not 1 gives nothing.
  data.setScreening(70);
  print->setExtraDefault(1, 0, 65);
  // A new plot style is needed here, because the first one already holds fill style 65 and would
  // hide that the switched-off default gives nothing.
  OdSmartPtr<OdDgInternalPlotStyle> second2 = OdDgInternalPlotStyle::createObject();
  odDgApplyPlotStyleExtras(print.get(), &data, true, second2.get());
  EXPECT_EQ(second2->getScreening(), 70);
  EXPECT_FALSE(second2->getUseFillStyle());
}

TEST_F(DgDrawResolution, TheReferenceScaleProductTakesTheDrawingDatasChain)
{
  OdSmartPtr<OdDgReferenceAttachmentHeader> a = OdDgReferenceAttachmentHeader::createObject();
  db->addElement(a.get(), 0);
  ASSERT_EQ(a->setScale(2.0), eOk);
  OdSmartPtr<OdDgReferenceAttachmentHeader> b = OdDgReferenceAttachmentHeader::createObject();
  db->addElement(b.get(), 0);
  ASSERT_EQ(b->setScale(5.0), eOk);
  screen->setScaleFactor(3.0);
  // With no attachment pushed, the context's scale factor stands alone.
  EXPECT_DOUBLE_EQ(odDgReferenceScaleProduct(aux.get(), screen.get()), 3.0);
  aux->pushReferenceAttachment(a.get(), false);
  aux->pushReferenceAttachment(b.get(), false);
  // 3 from the context x 2 x 5 from the two attachments = 30.
  EXPECT_DOUBLE_EQ(odDgReferenceScaleProduct(aux.get(), screen.get()), 30.0);
  // The chain of attachments lives in the drawing data, so without it only the context's factor is
  // left.
  EXPECT_DOUBLE_EQ(odDgReferenceScaleProduct(nullptr, screen.get()), 3.0);
}

TEST_F(DgDrawResolution, TransparencyCombinesTheDrawingDatasOwnLast)
{
  OdSmartPtr<OdDgLineString3d> e = lineString();
  e->setTransparency(0x02000080u);
  aux->setFlagB6(true);
  EXPECT_EQ(odDgResolveDrawTransparency(screen.get(), aux.get(), *e), 0x02000080u);
  // 128/255 x 128/255 x 255 = 64.25.
  aux->setTransparency(0x02000080u);
  // The fraction is dropped: 64 is 0x40.
  EXPECT_EQ(odDgResolveDrawTransparency(screen.get(), aux.get(), *e), 0x02000040u);
  // With the switch off, the transparencies of both the element and the drawing data are ignored
  // and the result is opaque.
  aux->setFlagB6(false);
  EXPECT_EQ(odDgResolveDrawTransparency(screen.get(), aux.get(), *e), 0x020000FFu);
  OdDgPlotStyleData data;
  // A print style counts in percent: 25 leaves 75% of 255 = 191.25, which gives 191 or 0xBF. It
  // applies although the switch is still off, and the two 0x80 values do not enter into it.
  data.setTransparency(25);
  EXPECT_EQ(odDgResolveDrawTransparencyWithPlotStyle(screen.get(), aux.get(), *e, &data), 0x020000BFu);
}

TEST_F(DgDrawResolution, FillsShowByTheDrawingsSwitchAndAPrintStylesFill)
{
  DrawingTraits traits;
  traits.setAuxData(aux.get());
  // No DGN context behind the traits: no fill.
  EXPECT_FALSE(odDgIsFillVisible(traits.self(), 2));
  traits.ctx = screen.get();
  EXPECT_TRUE(odDgIsFillVisible(traits.self(), 2));
  // Stays off for the rest of the test, so a fill that shows further down is owed to the print
  // style.
  aux->setFlag16(false);
  EXPECT_FALSE(odDgIsFillVisible(traits.self(), 2));

  // A print style that fills, named by the traits while a plot is made.
  traits.ctx = print.get();
  OdSmartPtr<OdDgInternalPlotStyle> style = OdDgInternalPlotStyle::createObject();
  style->setFillFlag(true);
  // Traits carry only the id of a plot style, so the style first has to get one from the database.
  traits.setPlotStyleName(stubOf(db->findPlotStyle(style.get())));
  EXPECT_FALSE(odDgIsFillVisible(traits.self(), 2));
  // The same traits and style gave no fill a moment ago: the print style is consulted only while a
  // plot is being generated.
  print->setPlotGeneration(true);
  EXPECT_TRUE(odDgIsFillVisible(traits.self(), 2));
  EXPECT_FALSE(odDgIsFillVisible(traits.self(), 3));

  // A plot style id of another kind of object.
  OdSmartPtr<OdDgLineString3d> line = lineString();
  traits.setPlotStyleName(stubOf(line->elementId()));
  // Plot generation is still on, so the id is looked up. An object of the wrong kind raises an
  // error and is not taken for a style without fill.
  EXPECT_THROW(odDgIsFillVisible(traits.self(), 2), OdError);
}

TEST_F(DgDrawResolution, SolidsDrawInTheColourOfTheirFirstComponent)
{
  OdSmartPtr<OdDgSolid> solid = OdDgSolid::createObject();
  db->addElement(solid.get(), 0);
  ASSERT_EQ(solid->setLevelEntryId(level->getEntryId()), eOk);
  ASSERT_EQ(solid->setColorIndex(2), eOk);
  const OdInt64 range[6] = {0, 0, 0, 5, 1, 1};
  ASSERT_EQ(solid->setRange(range, false), eOk);
  // A solid without components gives back the fallback that was passed in, not its own colour 2.
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42, screen.get(), aux.get()), 42u);
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42, nullptr, aux.get()), 42u);

  OdSmartPtr<OdDgLineString3d> face = lineString(solid->elementId());
  solid->appendChildId(face->elementId());
  ASSERT_EQ(face->setColorIndex(0xFFFFFFFFu), eOk);
  // By level: the component's level colour.
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42, screen.get(), aux.get()), 3u);
  ASSERT_EQ(face->setColorIndex(9), eOk);
  EXPECT_EQ(odDgFirstComponentColorIndex(*solid, 42, screen.get(), aux.get()), 9u);

  // The attribute set-up of the solid hands that colour to the traits.
  DrawingTraits traits;
  traits.ctx = screen.get();
  // Goes through the element's own set-up with only a context and no drawing data in the traits.
  // The solid's own 2 must not appear.
  solid->setAttributes(traits.self());
  EXPECT_EQ(traits.trueColor().colorMethod(), OdCmEntityColor::kByDgnIndex);
  EXPECT_EQ(traits.trueColor().color() & 0xFFFFu, 9u);
  // Other elements keep their own.
  OdSmartPtr<OdDgLineString3d> plain = lineString();
  ASSERT_EQ(plain->setColorIndex(2), eOk);
  // 42 and not 2: for an element that is no solid the function returns the fallback and does not
  // read the element's colour.
  EXPECT_EQ(odDgFirstComponentColorIndex(*plain, 42, screen.get(), aux.get()), 42u);
}
