// The drawing context on the V8 drawings of the test data: the display
// switches of their views, their extended colours and their line styles.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "geometry/DgColorTableElement.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdRxObjectImpl.h"

namespace
{
std::string baseName(const std::string& path)
{
  return path.substr(path.find_last_of('/') + 1);
}

class DrawingContextFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no V8 test data";
  }
  // Every graphic element of every drawing, with the drawing's database
  // and a context drawing it.
  template <class Fn> void forEachGraphic(Fn fn)
  {
    dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
      OdGiContextForDgDatabasePtr context = OdGiContextForDgDatabase::createObject();
      context->setDatabase(db.get());
      dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
        if (e->isKindOf(OdDgGraphicsElement::desc()))
          fn(*context, db.get(), baseName(path), *e);
      });
    });
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

TEST_F(DrawingContextFiles, ViewSwitchesReadThroughTheDataAreTheViewsOwn)
{
  int records = 0, open = 0, weights = 0, customOff = 0, mismatches = 0;
  std::map<std::string, int> levelSymbology;
  dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      const OdDgView* view = dynamic_cast<const OdDgView*>(e.get());
      if (!view)
        return;
      ++records;
      OdGiAuxDataForDgDatabasePtr data = OdGiAuxDataForDgDatabase::createObject();
      data->setFromView(*view);
#define DG_DISPLAY_SWITCH(X, word, bit, def, inverted)                                                      \
  if (OdGiAuxDataForDgDatabase::getDisplayFlag##X(data.get(), nullptr) !=                                   \
      OdGiAuxDataForDgDatabase::getDisplayFlag##X(nullptr, view))                                           \
    ++mismatches;
#include "symbology/DgDisplaySwitches.def"
#undef DG_DISPLAY_SWITCH
      if (OdGiAuxDataForDgDatabase::getDisplayValue(data.get(), nullptr) !=
          OdGiAuxDataForDgDatabase::getDisplayValue(nullptr, view))
        ++mismatches;
      if (!view->getViewOn())
        return;
      ++open;
      weights += OdGiAuxDataForDgDatabase::getDisplayFlag3(nullptr, view);
      customOff += OdGiAuxDataForDgDatabase::getDisplayFlagB8(nullptr, view);
      if (OdGiAuxDataForDgDatabase::getDisplayFlag10(nullptr, view))
        ++levelSymbology[baseName(path)];
    });
  });
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(records, 1188);
  EXPECT_EQ(open, 374);
  EXPECT_EQ(weights, 369);
  EXPECT_EQ(customOff, 0);
  EXPECT_EQ(levelSymbology.size(), 2u);
  EXPECT_EQ(levelSymbology.count("LevelOverrideAssignments.dgn"), 1u);
  EXPECT_EQ(levelSymbology.count("leader.dgn"), 1u);
}

// Each extended colour resolves to its entry of the database's extended
// colour list when the list holds one, else to the palette index of its
// low byte; never to black.
TEST_F(DrawingContextFiles, ExtendedColoursResolveToTheirEntryOrTheirLowByte)
{
  std::map<std::string, int> perFile;
  int total = 0, wrong = 0, glass = 0;
  forEachGraphic([&](const OdGiContextForDgDatabase& context, OdDgDatabase* db, const std::string& file,
                     const OdDgElement& e) {
    const OdUInt32 value = e.getColorIndex();
    if (value <= 255 || value >= 0xFFFFFFFEu)
      return;
    ++total;
    ++perFile[file];
    OdCmEntityColor out;
    const bool resolved = context.resolveColor(value, out, nullptr, nullptr, false, db);
    OdCmEntityColor expected;
    if (OdDgColorTable::isCorrectIndex(db, value))
      expected = OdDgColorTable::lookupTrueColor(db, value);
    else
      expected.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | (value & 0xFF));
    if (!resolved || out != expected)
      ++wrong;
    glass += file == "GlassColor.dgn" && value == 0x4B0E;
  });
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(total, 90);
  EXPECT_EQ(perFile.size(), 5u);
  EXPECT_EQ(perFile["GlassColor.dgn"], 43);
  EXPECT_EQ(glass, 43);
  EXPECT_EQ(perFile["PalMaterialTableRGBAssignments_081109.dgn"], 36);
  EXPECT_EQ(perFile["DisplaySetExample.dgn"], 4);
  EXPECT_EQ(perFile["SelectExample.dgn"], 4);
  EXPECT_EQ(perFile["Dgn081109RGBMaterialAssignment.dgn"], 3);
}

TEST_F(DrawingContextFiles, CustomLineStylesResolveToSolidWhileSuppressed)
{
  std::map<std::string, int> custom;
  std::map<std::string, std::map<OdInt32, int>> byId;
  int unresolved = 0, notSolid = 0, codesChanged = 0;
  forEachGraphic([&](const OdGiContextForDgDatabase& context, OdDgDatabase*, const std::string& file,
                     const OdDgElement& e) {
    const OdInt32 style = e.getLineStyleEntryId();
    if (style == 0x7FFFFFFF || style == 0x7FFFFFFE)
      return;
    OdGiAuxDataForDgDatabasePtr suppressed = OdGiAuxDataForDgDatabase::createObject();
    suppressed->setFlagB8(true);
    OdInt32 out = -100;
    if (!context.resolveLineStyle(style, out, nullptr, suppressed.get(), false))
      ++unresolved;
    if (style >= 0 && style <= 7)
    {
      codesChanged += out != style;
      if (style > 0)
        ++byId[file][style];
      return;
    }
    ++custom[file];
    ++byId[file][style];
    notSolid += out != 0;
  });
  EXPECT_EQ(unresolved, 0);
  EXPECT_EQ(notSolid, 0);
  EXPECT_EQ(codesChanged, 0);
  EXPECT_EQ(custom["problem_dims.dgn"], 6372);
  EXPECT_EQ(byId["problem_dims.dgn"][-1], 5940);
  EXPECT_EQ(byId["problem_dims.dgn"][-15], 205);
  EXPECT_EQ(byId["problem_dims.dgn"][-16], 114);
  EXPECT_EQ(byId["problem_dims.dgn"][-14], 53);
  EXPECT_EQ(byId["problem_dims.dgn"][-2], 33);
  EXPECT_EQ(custom["GlassColor.dgn"], 1);
  EXPECT_EQ(byId["ref4.dgn"][7], 2);
  EXPECT_EQ(byId["ref4.dgn"][2], 7);
  EXPECT_EQ(byId["PythonMeasuringDistanceExample.dgn"][1], 9);
}
} // namespace
