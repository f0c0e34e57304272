// The display-style, plot-style and export drawing contexts: display style
// overrides, plot style overrides and their resolution, the records handed
// out for pens and plot style ids, plot style tables read by the services
// module, and the context symbology fix.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "database/DgDatabase.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "elements/DgCmColor.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "OdGiDrawable.h"
#include "levels/DgElementDrawSymbology.h"
#include "linkages/DgPlotStyleContainer.h"
#include "module/DgPlotStyleServices.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdGiPlotStyle.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"

namespace
{
using levelfixture::errorOf;

// Fixture for drawing-context tests. It gives every test a fresh display-style, plot-style and
// export context over the same database. Overrides and loaded tables stay in a context until they
// are replaced or switched off, so the order of the steps inside one test matters, while separate
// tests do not influence each other.
class StyleContexts : public levelfixture::DatabaseTest
{
protected:
  // The base class goes first because each context is bound to its database, and ids of styles and
  // records can only be resolved through that binding.
  void SetUp() override
  {
    DatabaseTest::SetUp();
    styled = OdGiContextForDgDatabaseToDisplayStyleSupport::createObject();
    styled->setDatabase(db.get());
    plot = OdGiContextForDgDatabaseToPlotStyleSupport::createObject();
    plot->setDatabase(db.get());
    exporting = OdGiContextForDgDatabaseToExport::createObject();
    exporting->setDatabase(db.get());
  }
  // Contexts take a style by element id, so the record has to be in the database before it can be
  // applied. The returned pointer allows changes to the style after it was added.
  OdSmartPtr<OdDgDisplayStyleTableRecord> addStyle()
  {
    OdSmartPtr<OdDgDisplayStyleTableRecord> style = make<OdDgDisplayStyleTableRecord>();
    db->addElementAsElement(style.get(), 0);
    return style;
  }
  OdSmartPtr<OdGiContextForDgDatabaseToDisplayStyleSupport> styled;
  OdSmartPtr<OdGiContextForDgDatabaseToPlotStyleSupport> plot;
  // The export context is also a plot-style context, which lets tests run the same checks on both
  // through the common type.
  OdSmartPtr<OdGiContextForDgDatabaseToExport> exporting;
};

TEST_F(StyleContexts, DisplayStyleTransparencyBecomesAlpha)
{
  // Alpha is 255 times one minus the transparency, after limiting the transparency to 0 to 1. So
  // 0.25 gives 191.25, stored as 191, while -0.5 counts as 0 (alpha 255) and 1.5 counts as 1
  // (alpha 0). The high byte 0x02 is present in each result.
  const struct
  {
    double transparency;
    OdUInt32 alpha;
  } cases[] = {{0.25, 191}, {0.0, 255}, {1.0, 0}, {-0.5, 255}, {1.5, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.transparency);
    EXPECT_EQ(OdDgDisplayStyleContextData::transparencyFromStyle(c.transparency), 0x02000000u | c.alpha);
    // Through a style (which keeps its transparency within 0 to 1).
    OdSmartPtr<OdDgDisplayStyleTableRecord> style = addStyle();
    style->setTransparency(c.transparency);
    styled->applyDisplayStyle(style->elementId());
    OdUInt32 drawn = 0;
    ASSERT_TRUE(styled->getDisplayStyleTransparency(drawn));
    EXPECT_EQ(drawn, 0x02000000u | c.alpha);
  }
  // A NaN passes no range comparison, so it needs its own expectation: it ends as alpha 0, the
  // same as full transparency.
  EXPECT_EQ(OdDgDisplayStyleContextData::transparencyFromStyle(std::numeric_limits<double>::quiet_NaN()), 0x02000000u);
}

TEST_F(StyleContexts, DisplayStyleOverridesWinAndANullIdClearsThem)
{
  OdSmartPtr<OdDgDisplayStyleTableRecord> style = addStyle();
  style->setFillColor(300);
  style->setLineStyle(9);
  style->setLineWeight(6);
  // The material is set after the colour here, yet applying the style still keeps the colour.
  // Setter order decides only on the context's own data, as shown further down.
  style->setMaterial(0x1234);
  styled->applyDisplayStyle(style->elementId());

  // The colour and the material exclude each other: the colour stays.
  OdDgElementId material;
  EXPECT_FALSE(styled->getDisplayStyleMaterial(material));
  OdCmEntityColor color;
  ASSERT_TRUE(styled->resolveColor(3, color, nullptr, nullptr, true, db.get()));
  EXPECT_EQ(color.color(), 0xC7000000u | 44); // 300 lacks an entry: its low byte
  // The style's weight wins over a view hiding weights; its custom style
  // over a view suppressing them.
  OdGiAuxDataForDgDatabasePtr data = OdGiAuxDataForDgDatabase::createObject();
  data->setFlag3(false);
  data->setFlagB8(true);
  // The outputs start at -5, a value no expectation uses, so a resolve call that reports success
  // without writing its result is noticed.
  OdInt32 weight = -5;
  ASSERT_TRUE(styled->resolveLineWeight(2, weight, nullptr, data.get(), true, true));
  EXPECT_EQ(weight, 6);
  OdInt32 lineStyle = -5;
  ASSERT_TRUE(styled->resolveLineStyle(1, lineStyle, nullptr, data.get(), true));
  EXPECT_EQ(lineStyle, 9);

  // Material set after the colour drops it.
  styled->displayStyleData().setMaterial(OdDgElementId());
  // Setting even a null material id counts as setting one: the colour is gone, and the material
  // getter now reports success.
  EXPECT_FALSE(styled->displayStyleData().resolveColor(db.get(), color));
  EXPECT_TRUE(styled->getDisplayStyleMaterial(material));

  styled->applyDisplayStyle(OdDgElementId());
  EXPECT_FALSE(styled->getDisplayStyleMaterial(material));
  EXPECT_FALSE(styled->displayStyleData().getLineWeight(weight));
  // With the style cleared, the same view data decides alone. Weight 2 comes back as 0 because the
  // view hides weights, where the style gave 6 before.
  ASSERT_TRUE(styled->resolveLineWeight(2, weight, nullptr, data.get(), true, true));
  EXPECT_EQ(weight, 0);

  // A material only style gives its material.
  OdSmartPtr<OdDgDisplayStyleTableRecord> matte = addStyle();
  // The level table's handle serves as the material, since this check needs only a handle that
  // resolves to an existing element. The style stores a handle and the context returns the full
  // id.
  matte->setMaterial(db->getLevelTable()->elementId().getHandle());
  styled->applyDisplayStyle(matte->elementId());
  ASSERT_TRUE(styled->getDisplayStyleMaterial(material));
  EXPECT_EQ(material, db->getLevelTable()->elementId());

  // An id of another record is refused.
  EXPECT_EQ(errorOf([&] { styled->applyDisplayStyle(db->getLevelTable()->elementId()); }), eNotThatKindOfClass);
}

TEST_F(StyleContexts, PlotOverridesResolveColourWeightAndLineStyle)
{
  // Kind 1: RGB with red in the low byte.
  OdDgPsColorOverride red;
  red.kind = 1;
  red.rgb = 0x000000FF;
  plot->setColorOverride(red);
  OdCmEntityColor color;
  ASSERT_TRUE(plot->resolveColor(3, color, nullptr, nullptr, true, db.get()));
  EXPECT_TRUE(color.isByColor());
  EXPECT_EQ(color.red(), 255);
  EXPECT_EQ(color.green(), 0);
  EXPECT_EQ(color.blue(), 0);
  // Kind 0 replaces the index.
  OdDgPsColorOverride index;
  // Only the index is filled in, because a new colour override already has kind 0. Index 5 then
  // replaces the requested colour 3.
  index.index = 5;
  plot->setColorOverride(index);
  ASSERT_TRUE(plot->resolveColor(3, color, nullptr, nullptr, true, db.get()));
  EXPECT_EQ(color.color(), 0xC7000000u | 5);
  // Switching the flag off lets the requested colour 3 through again.
  plot->setColorOverrideFlag(false);
  ASSERT_TRUE(plot->resolveColor(3, color, nullptr, nullptr, true, db.get()));
  EXPECT_EQ(color.color(), 0xC7000000u | 3);

  // Weight kind 0 index 3: 56 hundredths of a millimetre in both contexts.
  OdDgPsLineWeightOverride three;
  three.index = 3;
  // The cast brings both list entries to one pointer type, so a single loop body covers the plot
  // context and the export context. The requested weight 9 must not show up in the result.
  for (OdGiContextForDgDatabaseToPlotStyleSupport* c :
       {plot.get(), static_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(exporting.get())})
  {
    c->setLineWeightOverride(three);
    OdInt32 weight = 0;
    ASSERT_TRUE(c->resolveLineWeight(9, weight, nullptr, nullptr, true, true));
    EXPECT_EQ(weight, 56);
    EXPECT_TRUE(c->keepsDrawingLineWeights());
  }
  // The display style's weight counts in the plot-style context only.
  plot->setLineWeightOverrideFlag(false);
  exporting->setLineWeightOverrideFlag(false);
  plot->displayStyleData().setLineWeight(31);
  exporting->displayStyleData().setLineWeight(31);
  OdInt32 weight = 0;
  // Weight 2 resolves to 48 here and not to the 31 put into the display style data, which shows
  // that the export context passes that data by.
  ASSERT_TRUE(exporting->resolveLineWeight(2, weight, nullptr, nullptr, true, true));
  EXPECT_EQ(weight, 48);

  // Line styles by name: standard ones keep scale 1; the override wins.
  OdDgPsLineStyleOverride dashed;
  // The name holds the number of a standard style. The override therefore gets index 3, and the
  // requested scale of 2.5 is replaced by 1.
  dashed.name = OdString("3");
  dashed.scale = 2.5;
  plot->setLineStyleOverride(dashed);
  ASSERT_TRUE(plot->getLineStyleOverrideFlag());
  EXPECT_EQ(plot->getLineStyleOverrideIndex(), 3);
  EXPECT_DOUBLE_EQ(plot->getLineStyleOverride().scale, 1.0);
  OdInt32 style = 0;
  ASSERT_TRUE(plot->resolveLineStyle(0, style, nullptr, nullptr, true));
  EXPECT_EQ(style, 3);
  // "8" is no standard number: the table is asked, and knows none.
  OdDgPsLineStyleOverride eight;
  eight.name = OdString("8");
  eight.scale = 2.5;
  // A name that cannot be resolved leaves the earlier override whole: index 3 and name "3" both
  // remain, so nothing is half updated.
  plot->setLineStyleOverride(eight);
  EXPECT_EQ(plot->getLineStyleOverrideIndex(), 3);
  EXPECT_EQ(plot->getLineStyleOverride().name, OdString("3"));
  // An empty name changes nothing either.
  plot->setLineStyleOverride(OdDgPsLineStyleOverride());
  EXPECT_EQ(plot->getLineStyleOverride().name, OdString("3"));
  // By number: the standard style 2 is in every table.
  plot->setLineStyleOverrideById(2);
  EXPECT_EQ(plot->getLineStyleOverrideIndex(), 2);
  EXPECT_TRUE(plot->getLineStyleOverride().name.isEmpty());

  // Fill style and screening are stored with their switches.
  plot->setFillStyleOverride(64);
  plot->setScreeningOverride(40);
  EXPECT_TRUE(plot->getFillStyleOverrideFlag());
  EXPECT_EQ(plot->getFillStyleOverride(), 64);
  EXPECT_EQ(plot->getScreeningOverride(), 40);
  // The active plot style data reflects the overrides just set on the context, so code that reads
  // this object sees the same switches as code that asks the context.
  const OdDgPlotStyleData* active = plot->activePlotStyleData();
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(active->hasScreeningOverride());
  EXPECT_TRUE(active->hasFillStyleOverride());
}

// A table of pens made in memory.
OdDgPsPlotStylePtr penTable()
{
  OdDgPsPlotStylePtr table = OdDgPsPlotStyle::desc()->create();
  OdDgPsColorMapping white;
  white.setEnabled(true);
  // White is chosen on purpose: it is read back as 254 per channel, while a record without a pen
  // colour holds 255. That difference lets the tests tell the pen's white from an untouched
  // record.
  white.setColor(0x00FFFFFF);
  white.setWidthUnit(1);
  // With unit 1 the width is in inches, so 0.02 becomes 0.02 × 25.4 = 0.508 mm in the records.
  white.setWidth(0.02);
  table->setColorMapping(white, 1);
  OdDgPsColorMapping gray;
  gray.setEnabled(true);
  gray.setGrayscale(true);
  // The fraction shows how screening becomes a whole number: 40.7 is cut to 40, not rounded to 41.
  gray.setScreening(40.7);
  table->setColorMapping(gray, 2);
  OdDgPsColorMapping off;
  // This pen has a colour but is never enabled, so the colour must not reach any record.
  off.setColor(0x000000FF);
  table->setColorMapping(off, 3);
  return table;
}

// Stands in for the services module. It is both the module and the table loader, so a context that
// loads the module by name can ask it for tables without touching the disk.
class TableServices : public OdDgPsPlotStyleServices, public OdDgPsPlotStyleTableLoader
{
public:
  void initApp() override {}
  void uninitApp() override {}
  OdDgPsPlotStyleTablePtr loadPlotStyleTable(const OdString& fileName) override
  {
    // Any name other than "pens" gives a null table, which is how the test later produces a failed
    // load.
    return fileName == OdString("pens") ? odDgPlotStyleTableFromPenTable(penTable().get())
                                        : OdDgPsPlotStyleTablePtr();
  }
};

TEST_F(StyleContexts, PenNumbersAndPlotStyleIdsGiveTheirRecords)
{
  // The file reading module of the library is replaced for the test by
  // one that knows a table in memory.
  odrxDynamicLinker()->registerStaticModule(OdString(kOdDgPlotStyleServicesModule),
                                            &OdRxStaticModule<TableServices>::createModule);
  // Puts the library's own module back when the test ends. A destructor does it because a failed
  // ASSERT returns early and would skip plain statements at the end, leaving later tests with the
  // replacement.
  struct Restore
  {
    ~Restore()
    {
      // One unload may not be enough, since the module can have been loaded more than once. The
      // loop goes on until the linker reports nothing more to unload, and only then is the usual
      // module registered again.
      while (odrxDynamicLinker()->unloadModule(OdString(kOdDgPlotStyleServicesModule)))
        ;
      odDgRegisterPlotStyleServicesModule(true);
    }
  } restore;

  EXPECT_FALSE(plot->loadPlotStyleTable(OdString()));
  EXPECT_EQ(plot->plotStyleType(), 0);
  // Loading succeeds outside plotting too, but the style type stays 0 until plot generation is on.
  // Both conditions are needed to get type 3.
  ASSERT_TRUE(plot->loadPlotStyleTable(OdString("pens")));
  EXPECT_EQ(plot->plotStyleType(), 0); // not plotting
  plot->setPlotGeneration(true);
  EXPECT_EQ(plot->plotStyleType(), 3);
  // An empty name keeps the table.
  EXPECT_FALSE(plot->loadPlotStyleTable(OdString()));
  EXPECT_FALSE(plot->currentPlotStyleTable().isNull());

  // The same record is passed to every call below without being reset. Each call must therefore
  // overwrite what the previous one left: the own-colour flag set by pen 1 has to be gone after
  // pen 2.
  OdPsPlotStyleData data;
  plot->plotStyle(1, data);
  EXPECT_EQ(data.color.red(), 254);
  EXPECT_EQ(data.color.green(), 254);
  EXPECT_EQ(data.color.blue(), 254);
  EXPECT_TRUE(data.hasFlag(OdPsPlotStyleData::kOwnColor));
  EXPECT_NEAR(data.lineWeight, 0.508, 1e-12);
  EXPECT_EQ(data.screening, 100);

  plot->plotStyle(2, data);
  EXPECT_TRUE(data.hasFlag(OdPsPlotStyleData::kGrayscale));
  EXPECT_FALSE(data.hasFlag(OdPsPlotStyleData::kOwnColor));
  EXPECT_EQ(data.screening, 40);

  // A disabled pen, and one the table lacks, print the object as it is.
  for (int pen : {3, 200})
  {
    SCOPED_TRACE(pen);
    plot->plotStyle(pen, data);
    EXPECT_EQ(data.color.red(), 255);
    EXPECT_FALSE(data.hasFlag(OdPsPlotStyleData::kOwnColor));
  }

  // The drawing asks for pens through the same records: a colour index is
  // its pen number, a colour that is no index has none.
  EXPECT_TRUE(plot->hasPlotStyleTable());
  // One requested colour with the pen expected for it. The fields after the found flag count only
  // when a pen is found, because the loop skips them otherwise.
  struct PenCase
  {
    OdCmEntityColor color;
    bool found;
    bool ownColor;
    bool grayscale;
    int screening;
    // A weight of -1 means that the pen sets no width of its own.
    double weightMm;
  };
  const auto index = [](OdInt32 n) {
    OdCmEntityColor color;
    odDgEntityColorFromIndex(color, n);
    return color;
  };
  // Pen 3 is disabled but still found: it comes back as a pen that changes nothing. Only the RGB
  // colour finds no pen, because it has no index to look up.
  const PenCase pens[] = {
    {index(1), true, true, false, 100, 0.508},
    {index(2), true, false, true, 40, -1.0},
    {index(3), true, false, false, 100, -1.0},
    {OdCmEntityColor(OdUInt8(1), OdUInt8(2), OdUInt8(3)), false, false, false, 100, -1.0},
  };
  for (const PenCase& c : pens)
  {
    SCOPED_TRACE(c.color.colorIndex());
    OdGiSubEntityTraitsData traits;
    traits.trueColor = c.color;
    OdGiPlotStylePen pen;
    ASSERT_EQ(plot->plotStylePen(traits, pen), c.found);
    if (!c.found)
      continue;
    // The pen stores the opposite of the table's column: it says whether to use the object's
    // colour, so the flag is negated before the comparison.
    EXPECT_EQ(!pen.useObjectColor, c.ownColor);
    if (c.ownColor)
      EXPECT_EQ(pen.color.red(), 254);
    EXPECT_EQ(pen.grayscale, c.grayscale);
    EXPECT_EQ(pen.screening, c.screening);
    EXPECT_NEAR(pen.lineWeightMm, c.weightMm, 1e-12);
  }
  // Screens and exports are no plots: no pens then.
  plot->setPlotGeneration(false);
  // The table stays loaded and is only hidden, so switching plot generation on again is enough to
  // use it without another load.
  EXPECT_FALSE(plot->hasPlotStyleTable());
  plot->setPlotGeneration(true);

  // Plot style ids: an internal plot style gives its widths and styles.
  OdSmartPtr<OdDgInternalPlotStyle> style = make<OdDgInternalPlotStyle>();
  OdDgPlotStyleWeight inches;
  // Kind 2 marks the width as inches, so 0.1 is expected as 0.1 × 25.4 = 2.54 mm.
  inches.kind = 2;
  inches.width = 0.1;
  style->plotStyleData().setOverride8Value(inches);
  style->plotStyleData().setScreening(30);
  style->plotStyleData().setEndStyle(2);
  // The style gets an id by being looked up in the database, and that id is what the context
  // accepts. Its end style 2 replaces the default 4, while fill style 73 and join style 5 are
  // defaults that come through unchanged.
  const OdDgElementId id = db->findPlotStyle(style.get());
  plot->plotStyleById(id, data);
  EXPECT_NEAR(data.lineWeight, 2.54, 1e-12);
  EXPECT_EQ(data.screening, 30);
  EXPECT_EQ(data.endStyle, 2);
  EXPECT_EQ(data.fillStyle, 73);
  EXPECT_EQ(data.joinStyle, 5);
  // Grey by a colour of kind 2.
  OdSmartPtr<OdDgInternalPlotStyle> grey = make<OdDgInternalPlotStyle>();
  grey->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorOther, 0);
  plot->plotStyleById(db->findPlotStyle(grey.get()), data);
  EXPECT_TRUE(data.hasFlag(OdPsPlotStyleData::kGrayscale));
  EXPECT_DOUBLE_EQ(data.lineWeight, -1.0);
  // While the named record is grey, pens are not looked at.
  plot->plotStyle(1, data);
  EXPECT_EQ(data.color.red(), 255);
  // A null id: the default with the last pen's colour, weight, screening.
  plot->plotStyleById(OdDgElementId(), data);
  // The null id also ends the grey state. An id of a record of another class is an error instead
  // of falling back to the default.
  EXPECT_FALSE(data.hasFlag(OdPsPlotStyleData::kGrayscale));
  EXPECT_EQ(errorOf([&] { plot->plotStyleById(db->getLevelTable()->elementId(), data); }), eNotThatKindOfClass);

  // A file the module cannot read drops the table.
  EXPECT_FALSE(plot->loadPlotStyleTable(OdString("missing")));
  EXPECT_TRUE(plot->currentPlotStyleTable().isNull());
  EXPECT_EQ(plot->plotStyleType(), 0);
}

TEST_F(StyleContexts, InternalPlotStylesKeepEachOverrideWithItsUseFlag)
{
  OdSmartPtr<OdDgInternalPlotStyle> s = make<OdDgInternalPlotStyle>();
  EXPECT_TRUE(s->isInternalPlotStyle());
  // Empty means that no override is in use. The getters still return defaults such as screening
  // 100, so a value read from a style says nothing about whether it applies.
  EXPECT_TRUE(s->isEmpty());
  EXPECT_EQ(s->getScreening(), 100);
  EXPECT_EQ(s->getFillStyle(), 73);
  EXPECT_EQ(s->getEndStyle(), 4);
  EXPECT_EQ(s->getJoinStyle(), 5);
  EXPECT_DOUBLE_EQ(s->getLineStyle().scale, 1.0);
  EXPECT_TRUE(s->getLineStyle().name.isEmpty());
  EXPECT_FALSE(s->getLineStyle().flag);
  EXPECT_EQ(s->getColor().kind, 0);
  EXPECT_EQ(s->getColor().index, 0);
  EXPECT_EQ(s->getColor().rgb, 0u);
  EXPECT_EQ(s->getWeight().kind, 0);
  EXPECT_DOUBLE_EQ(s->getWeight().width, 0.0);
  EXPECT_DOUBLE_EQ(s->getLineWidth().width, 0.0);
  EXPECT_EQ(s->getLineWidth().unit, 0);
  EXPECT_TRUE(s->getText().isEmpty());

  // Each override: set a value (puts it in use, nothing else), read it
  // back, then drop the use flag alone (the value stays).
  struct Case
  {
    // Labels the trace, since a failure inside the common loop would not show which override it
    // concerns.
    const char* name;
    std::function<void(OdDgInternalPlotStyle&)> set;
    // Compares only the stored value and ignores the use flag, so the loop can check the two
    // separately.
    std::function<bool(const OdDgInternalPlotStyle&)> valueKept;
    std::function<bool(const OdDgInternalPlotStyle&)> use;
    std::function<void(OdDgInternalPlotStyle&, bool)> setUse;
  };
  // The values set differ from the defaults listed above, for example screening 40 against 100 and
  // end style 2 against 4. A setter that did nothing would therefore fail the value check. A new
  // kind of override needs its own entry here to be covered by the loop.
  const std::vector<Case> cases = {
      {"colour", [](OdDgInternalPlotStyle& x) { OdDgPlotStyleColor c; c.kind = 1; c.rgb = 0x332211; x.setColor(c); },
       [](const OdDgInternalPlotStyle& x) { return x.getColor().kind == 1 && x.getColor().rgb == 0x332211u; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseColor(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseColor(on); }},
      {"weight", [](OdDgInternalPlotStyle& x) { OdDgPlotStyleWeight w; w.kind = 0; w.weight = 7; x.setWeight(w); },
       [](const OdDgInternalPlotStyle& x) { return x.getWeight().weight == 7; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseWeight(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseWeight(on); }},
      {"line style",
       [](OdDgInternalPlotStyle& x) { OdDgPlotStyleLineStyle l; l.name = OdString("dash"); l.scale = 2.5; x.setLineStyle(l); },
       [](const OdDgInternalPlotStyle& x) { return x.getLineStyle().name == OdString("dash") && x.getLineStyle().scale == 2.5; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseLineStyle(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseLineStyle(on); }},
      {"screening", [](OdDgInternalPlotStyle& x) { x.setScreening(40); },
       [](const OdDgInternalPlotStyle& x) { return x.getScreening() == 40; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseScreening(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseScreening(on); }},
      {"fill style", [](OdDgInternalPlotStyle& x) { x.setFillStyle(64); },
       [](const OdDgInternalPlotStyle& x) { return x.getFillStyle() == 64; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseFillStyle(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseFillStyle(on); }},
      {"end style", [](OdDgInternalPlotStyle& x) { x.setEndStyle(2); },
       [](const OdDgInternalPlotStyle& x) { return x.getEndStyle() == 2; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseEndStyle(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseEndStyle(on); }},
      {"join style", [](OdDgInternalPlotStyle& x) { x.setJoinStyle(1); },
       [](const OdDgInternalPlotStyle& x) { return x.getJoinStyle() == 1; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseJoinStyle(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseJoinStyle(on); }},
      {"text", [](OdDgInternalPlotStyle& x) { x.setText(OdString("CONFIDENTIAL")); },
       [](const OdDgInternalPlotStyle& x) { return x.getText() == OdString("CONFIDENTIAL"); },
       [](const OdDgInternalPlotStyle& x) { return x.getUseText(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseText(on); }},
      {"line width", [](OdDgInternalPlotStyle& x) { OdDgPsWeightWidth w; w.width = 0.35; w.unit = 0; x.setLineWidth(w); },
       [](const OdDgInternalPlotStyle& x) { return x.getLineWidth().width == 0.35 && x.getLineWidth().unit == 0; },
       [](const OdDgInternalPlotStyle& x) { return x.getUseLineWidth(); },
       [](OdDgInternalPlotStyle& x, bool on) { x.setUseLineWidth(on); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgInternalPlotStyle> x = make<OdDgInternalPlotStyle>();
    EXPECT_FALSE(c.use(*x));
    c.set(*x);
    EXPECT_TRUE(c.use(*x));
    EXPECT_TRUE(c.valueKept(*x));
    EXPECT_FALSE(x->isEmpty());
    // Only this override is in use.
    int inUse = 0;
    // Asks every use flag about the same style. A sum of 1 proves that the setter switched on its
    // own flag and no other.
    for (const Case& other : cases)
      inUse += other.use(*x) ? 1 : 0;
    EXPECT_EQ(inUse, 1);
    c.setUse(*x, false);
    EXPECT_FALSE(c.use(*x));
    // The value survives while the style counts as empty again, so emptiness depends on the flags
    // alone. Switching the flag back on needs no new value.
    EXPECT_TRUE(c.valueKept(*x));
    EXPECT_TRUE(x->isEmpty());
    c.setUse(*x, true);
    EXPECT_TRUE(c.use(*x));
  }
}

TEST_F(StyleContexts, InternalPlotStylesCompareTheirLineWidths)
{
  // Builds a style that differs from the defaults only in its line width, so the comparisons below
  // depend on nothing else.
  auto widthStyle = [&](bool use, double width, OdInt32 unit) {
    OdSmartPtr<OdDgInternalPlotStyle> s = make<OdDgInternalPlotStyle>();
    OdDgPsWeightWidth w;
    w.width = width;
    w.unit = unit;
    s->setLineWidth(w);
    // This must follow the width, because setting a width switches its use on and would undo a
    // false set earlier.
    s->setUseLineWidth(use);
    return s;
  };
  struct Case
  {
    // Each row describes two styles and whether they count as equal. Widths are compared with a
    // tolerance: 0.5 and 0.5009 differ by 0.0009 and match, 0.5 and 0.502 differ by 0.002 and do
    // not. In the last row both flags are off, so different widths and units do not matter.
    bool useA;
    double widthA;
    OdInt32 unitA;
    bool useB;
    double widthB;
    OdInt32 unitB;
    bool equal;
  } cases[] = {
      {true, 0.5, 0, true, 0.5, 0, true},
      {true, 0.5, 0, true, 0.5009, 0, true},   // within 0.001
      {true, 0.5, 0, true, 0.502, 0, false},   // beyond
      {true, 0.02, 1, true, 0.02, 0, false},   // unit differs
      {true, 0.5, 0, false, 0.5, 0, false},    // only one in use
      {false, 0.5, 0, false, 0.9, 1, true},    // neither in use
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.widthA << "/" << c.unitA << " vs " << c.widthB << "/" << c.unitB);
    EXPECT_EQ(isEqual(*widthStyle(c.useA, c.widthA, c.unitA), *widthStyle(c.useB, c.widthB, c.unitB)), c.equal);
  }
  // The container keeps one id per distinct width.
  OdSmartPtr<OdDgInternalPlotStyle> first = widthStyle(true, 0.02, 1);
  // It differs from the first by 0.0005, within the tolerance, so the database returns the id
  // already given. The third style has the same number in another unit and gets its own id.
  OdSmartPtr<OdDgInternalPlotStyle> same = widthStyle(true, 0.0205, 1);
  OdSmartPtr<OdDgInternalPlotStyle> mm = widthStyle(true, 0.02, 0);
  const OdDgElementId a = db->findPlotStyle(first.get());
  EXPECT_EQ(db->findPlotStyle(same.get()), a);
  EXPECT_NE(db->findPlotStyle(mm.get()), a);
}

// A plot style can hold a weight and a line width at once. These cases fix which one reaches the
// printed record and in which unit.
TEST_F(StyleContexts, APlotStyleLineWidthWinsOverItsWeight)
{
  OdPsPlotStyleData data;
  OdSmartPtr<OdDgInternalPlotStyle> style = make<OdDgInternalPlotStyle>();
  OdDgPlotStyleWeight mm;
  mm.kind = 1;
  mm.width = 0.7;
  style->setWeight(mm);
  OdDgPsWeightWidth inches;
  inches.width = 0.02;
  inches.unit = 1;
  style->setLineWidth(inches);
  plot->plotStyleById(db->findPlotStyle(style.get()), data);
  // The width of 0.02 inches gives 0.508 mm. If the weight had won, the result would be 0.7.
  EXPECT_NEAR(data.lineWeight, 0.508, 1e-12);

  // Millimetres pass as they are; out of use the weight decides again.
  OdSmartPtr<OdDgInternalPlotStyle> millimetres = make<OdDgInternalPlotStyle>();
  millimetres->setWeight(mm);
  OdDgPsWeightWidth w;
  // The unit keeps its default 0, which means millimetres, so no conversion takes place.
  w.width = 0.25;
  millimetres->setLineWidth(w);
  plot->plotStyleById(db->findPlotStyle(millimetres.get()), data);
  EXPECT_NEAR(data.lineWeight, 0.25, 1e-12);
  OdSmartPtr<OdDgInternalPlotStyle> unused = make<OdDgInternalPlotStyle>();
  unused->setWeight(mm);
  unused->setLineWidth(inches);
  // Setting the width has just put it in use, so the flag has to be cleared afterwards. The stored
  // 0.02 is then ignored and the weight's 0.7 mm is printed.
  unused->setUseLineWidth(false);
  plot->plotStyleById(db->findPlotStyle(unused.get()), data);
  EXPECT_NEAR(data.lineWeight, 0.7, 1e-12);
}

// Traits an element sets its attributes on while it prints.
class PrintTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  // Setting attributes should not draw anything. Throwing turns an unexpected request for geometry
  // into a test failure.
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  // Not owned: the test assigns a context held by the fixture before the traits are used. Until
  // then there is no context to find.
  OdGiContext* ctx = nullptr;
  OdUInt32 set(const OdDgElement& e)
  {
    // The cast names the path through the dummy traits, the base that stores the attributes, so
    // the element writes to the same object the test reads afterwards.
    return e.setAttributes(static_cast<OdGiSubEntityTraits*>(static_cast<OdGiDummySubEntityTraits*>(this)));
  }
};

TEST_F(StyleContexts, APrintedElementsPlotStyleCarriesItsPrintedWidth)
{
  OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::createObject();
  e->addVertex(OdGePoint3d(0, 0, 0));
  e->addVertex(OdGePoint3d(5, 0, 0));
  db->addElement(e.get(), 0);
  const OdInt64 range[6] = {0, 0, 0, 5, 1, 1};
  ASSERT_EQ(e->setRange(range, false), eOk);
  // This style stands for what the element inherits. Its 0.3 mm is the width expected whenever the
  // element brings none of its own.
  OdSmartPtr<OdDgInternalPlotStyle> context = make<OdDgInternalPlotStyle>();
  OdDgPsWeightWidth inherited;
  inherited.width = 0.3;
  context->setLineWidth(inherited);
  plot->setPlotStyleObject(context.get());
  plot->setPlotGeneration(true);

  // Runs one element through attribute setting under the given symbology and returns the plot
  // style it ended up with. The result is null if no id was set or the record is of another class,
  // so callers check it before use.
  auto printedStyle = [&](const OdDgSymbologyCacheEntry& entry) {
    // The entry is in force only between push and pop. Popping before the next call keeps one case
    // from influencing the following one.
    e->pushSymbologyCache(entry);
    // New traits for each call, so a plot style name left by an earlier case cannot be taken for
    // the current result.
    PrintTraits t;
    t.ctx = plot.get();
    t.set(*e);
    e->popSymbologyCache();
    const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(t.plotStyleName()));
    EXPECT_FALSE(id.isNull());
    OdDgElementPtr object = id.isNull() ? OdDgElementPtr() : id.openObject();
    return OdSmartPtr<OdDgInternalPlotStyle>(OdDgInternalPlotStyle::cast(object.get()));
  };

  // The pen table's weight map made the weight a width in inches: the
  // style prints it, in millimetres.
  OdDgSymbologyCacheEntry mapped;
  OdDgPlotStyleWeight inches;
  inches.kind = 2;
  inches.width = 0.02;
  // The weight of kind 2 is turned into a line width of 0.02 with unit 1. It replaces the
  // inherited 0.3 mm, and the record then shows 0.02 × 25.4 = 0.508 mm.
  mapped.plotStyle.setOverride8Value(inches);
  OdSmartPtr<OdDgInternalPlotStyle> style = printedStyle(mapped);
  ASSERT_FALSE(style.isNull());
  EXPECT_TRUE(style->getUseLineWidth());
  EXPECT_DOUBLE_EQ(style->getLineWidth().width, 0.02);
  EXPECT_EQ(style->getLineWidth().unit, 1);
  OdPsPlotStyleData data;
  plot->plotStyleById(style->elementId(), data);
  EXPECT_NEAR(data.lineWeight, 0.508, 1e-12);

  // Without a weight of its own the element keeps what the context's style
  // inherited.
  OdDgSymbologyCacheEntry plain;
  // Screening makes the element carry a plot style of its own, but one without a weight. The
  // inherited width must survive that merge.
  plain.plotStyle.setScreening(50);
  style = printedStyle(plain);
  ASSERT_FALSE(style.isNull());
  EXPECT_TRUE(style->getUseLineWidth());
  EXPECT_DOUBLE_EQ(style->getLineWidth().width, 0.3);
  EXPECT_EQ(style->getLineWidth().unit, 0);

  // A weight number the map had no width for leaves the inherited width.
  OdDgSymbologyCacheEntry number;
  number.plotStyle.setOverride8(0, 4);
  // With the inherited width out of use, the result would show it if weight number 4 were wrongly
  // taken as a width, because the use flag would then be on.
  context->setUseLineWidth(false);
  style = printedStyle(number);
  ASSERT_FALSE(style.isNull());
  EXPECT_FALSE(style->getUseLineWidth());
}

TEST(PlotStyleTableText, PensAreReadAndBadLinesRefused)
{
  // This test has no fixture, so it holds the module itself. The scope is declared first and
  // therefore outlives the table objects created after it.
  OdDgModuleScope module;
  OdDgPsPlotStylePtr table = OdDgPsPlotStyle::desc()->create();
  OdString error;
  // Pen 1 has its own colour, with red 255 stored in the low byte as 0x000000FF. Pen 2 is grey and
  // has the keep flag. Pen 3 is enabled without any property and so passes the object through
  // unchanged.
  ASSERT_TRUE(odDgReadPlotStyleTableText("# pens\npen 1 enabled color 255 0 0 width 0.02 in\n"
                                         "pen 2 enabled gray screening 50\npen 3 enabled\n",
                                         *table, error));
  OdDgPsPlotStyleTablePtr pens = odDgPlotStyleTableFromPenTable(table.get());
  ASSERT_TRUE(pens->hasPenEntries());
  OdDgPsTableEntry entry;
  ASSERT_TRUE(pens->penEntry(1, entry));
  EXPECT_TRUE(entry.enabled);
  EXPECT_FALSE(entry.passThrough);
  EXPECT_EQ(entry.rgb, 0x000000FFu);
  EXPECT_EQ(entry.lineWeightUnit, 1);
  ASSERT_TRUE(pens->penEntry(2, entry));
  EXPECT_TRUE(entry.keep);
  EXPECT_DOUBLE_EQ(entry.screening, 50.0);
  ASSERT_TRUE(pens->penEntry(3, entry));
  EXPECT_TRUE(entry.passThrough);
  // A pen the text does not mention has no entry at all, which is different from the entry of pen
  // 3 that changes nothing.
  EXPECT_FALSE(pens->penEntry(4, entry));

  // Each text breaks one rule: an unknown first word, a pen number past 255, a colour with two
  // parts, screening over 100, an unknown unit, an unknown property, and a width that is not a
  // number.
  const char* bad[] = {"ink 1", "pen 256", "pen 1 color 1 2", "pen 1 screening 120", "pen 1 width 1 ft",
                       "pen 1 bold", "pen 1 width nan mm"};
  for (const char* text : bad)
  {
    SCOPED_TRACE(text);
    OdDgPsPlotStylePtr other = OdDgPsPlotStyle::desc()->create();
    EXPECT_FALSE(odDgReadPlotStyleTableText(text, *other, error));
    EXPECT_FALSE(error.isEmpty());
  }
}

// Follows the whole path from a text file on disk through the registered services module to a pen
// record. It depends on the library's own module being registered.
TEST_F(StyleContexts, TheServicesModuleReadsTableFiles)
{
  const std::string path = ::testing::TempDir() + "vt_pens.txt";
  {
    // The inner block closes the stream, so the text is completely written before the module opens
    // the file.
    std::ofstream file(path);
    file << "pen 7 enabled color 0 0 255\n";
  }
  ASSERT_TRUE(plot->loadPlotStyleTable(OdString(path.c_str())));
  plot->setPlotGeneration(true);
  OdPsPlotStyleData data;
  plot->plotStyle(7, data);
  // Blue stays at 255 here, while the white pen of the table in memory was read back as 254, so
  // full channels are not lowered in general.
  EXPECT_EQ(data.color.blue(), 255);
  EXPECT_EQ(data.color.red(), 0);
  std::remove(path.c_str());
  // The same path now fails because the file is gone, so the second load does not answer from the
  // table read before.
  EXPECT_FALSE(plot->loadPlotStyleTable(OdString(path.c_str())));
}

// Traits that belong to a drawing through the plot-style context.
class PlotTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  OdGiContext* ctx = nullptr;
  // The context lookup and the symbology fix receive plain traits. They must find their way from
  // this pointer to the context, which works because the same object is also the draw.
  const OdGiSubEntityTraits* traits() const { return static_cast<const OdGiDummySubEntityTraits*>(this); }
};

// The symbology fix changes the context's overrides when it is created and puts them back when it
// goes out of scope. The blocks below set those lifetimes, so moving a brace changes what is
// tested.
TEST_F(StyleContexts, ASymbologyFixRestoresWhatTheContextHeld)
{
  OdSmartPtr<OdDgInternalPlotStyle> style = make<OdDgInternalPlotStyle>();
  style->plotStyleData().setColorOverride(OdDgPlotStyleData::kColorIndex, 6);
  style->plotStyleData().setScreening(20);
  const OdDgElementId id = db->findPlotStyle(style.get());
  OdSmartPtr<OdDgInternalPlotStyle> inner = make<OdDgInternalPlotStyle>();
  // The inner style differs from the outer in screening and adds a weight but has no colour, so
  // the nested fix has one value to replace and one to leave out.
  inner->plotStyleData().setScreening(70);
  inner->plotStyleData().setOverride8(0, 4);
  const OdDgElementId innerId = db->findPlotStyle(inner.get());
  PlotTraits t;
  t.ctx = plot.get();
  plot->setPlotGeneration(true);

  // Colour A before: B inside, A after; screening stale and off before.
  OdDgPsColorOverride a;
  a.index = 2;
  plot->setColorOverride(a);
  plot->setScreeningOverride(99);
  // Setting the value switched the override on, so it is switched off afterwards. This leaves a
  // value of 99 that is stored but not in use, and restoring must bring back both halves.
  plot->setScreeningOverrideFlag(false);
  // The fix takes the plot style from the traits when it is created, so the name has to be set
  // before it.
  t.setPlotStyleName(reinterpret_cast<OdDbStub*>(id.stub()));
  {
    // The fix must be a named object: a temporary would restore the context at the end of the same
    // statement.
    const OdDgContextSymbologyFix outer(t.traits(), false);
    EXPECT_EQ(plot->getColorOverride().index, 6);
    EXPECT_EQ(plot->getScreeningOverride(), 20);
    {
      // Surfaces skip the weight; nested screening restores the outer's.
      t.setPlotStyleName(reinterpret_cast<OdDbStub*>(innerId.stub()));
      // The second argument is true for surfaces. The weight in the inner style is then not
      // applied, and the weight override flag stays off.
      const OdDgContextSymbologyFix nested(t.traits(), true);
      EXPECT_EQ(plot->getScreeningOverride(), 70);
      EXPECT_FALSE(plot->getLineWeightOverrideFlag());
    }
    // Leaving the inner block restores what the outer fix had applied, 20 and switched on, not the
    // 99 held before either of them.
    EXPECT_EQ(plot->getScreeningOverride(), 20);
    EXPECT_TRUE(plot->getScreeningOverrideFlag());
  }
  EXPECT_TRUE(plot->getColorOverrideFlag());
  EXPECT_EQ(plot->getColorOverride().index, 2);
  EXPECT_FALSE(plot->getScreeningOverrideFlag());
  // The value returns together with its switched-off flag. Restoring the flag alone would leave 20
  // here.
  EXPECT_EQ(plot->getScreeningOverride(), 99);

  // A null plot style id changes nothing.
  t.setPlotStyleName(nullptr);
  {
    const OdDgContextSymbologyFix none(t.traits(), false);
    EXPECT_EQ(plot->getColorOverride().index, 2);
  }
}

// The lookup answers by the context's actual type. An export context is found as both variants
// because it is a plot-style context as well, while a plain plot-style context is not an export.
TEST_F(StyleContexts, FromDrawContextFindsTheVariant)
{
  PlotTraits t;
  t.ctx = exporting.get();
  EXPECT_EQ(OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(t.traits()), exporting.get());
  EXPECT_EQ(OdGiContextForDgDatabaseToExport::fromDrawContext(t.traits()), exporting.get());
  t.ctx = plot.get();
  EXPECT_EQ(OdGiContextForDgDatabaseToExport::fromDrawContext(t.traits()), nullptr);
  t.ctx = styled.get();
  EXPECT_EQ(OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(t.traits()), nullptr);
  // Null traits give a null result, just as a context of another type does, so one null check
  // covers both for the caller.
  EXPECT_EQ(OdGiContextForDgDatabaseToPlotStyleSupport::fromDrawContext(nullptr), nullptr);
  EXPECT_FALSE(styled->keepsDrawingLineWeights());
  styled->setBackgroundColor(0xFF808080u);
  // The high byte is dropped when the background is stored: 0xFF808080 comes back as 0x00808080.
  EXPECT_EQ(styled->getBackgroundColor(), 0x00808080u);
}
} // namespace
