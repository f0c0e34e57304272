// The drawing context on the V8 drawings of the test data: the display
// switches of their views, their extended colours and their line styles.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgCmColor.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgColorTableElement.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"

namespace
{
// Cuts after the last '/'. A path without one comes back whole, because npos + 1 wraps to 0. The
// counts below are keyed by the result: ".../leader.dgn" becomes "leader.dgn".
std::string baseName(const std::string& path)
{
  return path.substr(path.find_last_of('/') + 1);
}

// Shared by tests that walk every V8 drawing and compare totals with fixed numbers. The totals
// belong to the test data as a whole, so adding or removing a drawing changes them.
class DrawingContextFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The skip is raised in SetUp so that the test body does not run at all. With no drawings the
    // fixed totals would be compared with zero and fail.
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no V8 test data";
  }
  // Every graphic element of every drawing, with the drawing's database
  // and a context drawing it. Graphic elements of a kind no class reads
  // (CellsCountSample.dgn holds seven of type 106) are drawn too, through
  // their graphics cache, with their own symbology.
  template <class Fn> void forEachGraphic(Fn fn)
  {
    dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
      // A new context is made for each database and released when its walk ends, so fn must not
      // keep the context, the database pointer or the element beyond its call.
      OdGiContextForDgDatabasePtr context = OdGiContextForDgDatabase::createObject();
      context->setDatabase(db.get());
      dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
        // Any one of the three kinds is enough. Elements of other kinds, such as tables and views,
        // drop out here and never reach fn.
        if (e->isKindOf(OdDgGraphicsElement::desc()) || e->isKindOf(OdDgProxyGraphicsElement::desc()) ||
            e->isKindOf(OdDgComplexProxyGraphicsElement::desc()))
          fn(*context, db.get(), baseName(path), *e);
      });
    });
  }
  // The extended colours the file itself lists: the first true-colour
  // X-attribute of its design file header, read apart from the database.
  static std::vector<OdDgCmColor> fileList(OdDgDatabase* db)
  {
    // Stays empty, which callers read as "no list", when the header does not open, has no such
    // X-attribute, or its first one is of another class. Later lists are not looked at.
    std::vector<OdDgCmColor> colors;
    OdDgElementPtr header = db->getDesignFileHeaderId().openObject();
    if (header.isNull())
      return colors;
    const std::vector<OdDgXAttributePtr> lists = header->getXAttributeObjects(0x57090000);
    if (!lists.empty())
      if (const OdDgTrueColorXAttribute* x = dynamic_cast<const OdDgTrueColorXAttribute*>(lists.front().get()))
        x->getColors(colors);
    return colors;
  }
  // Declared before services, so the module is up before the services are made and goes down after
  // they are released. Swapping the two lines would reverse both.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// Reads each switch twice, once from data filled from the view and once from the view itself, and
// counts the differences. A switch that setFromView forgets or puts in the wrong bit shows up as a
// mismatch.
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
// The included list expands to one comparison per entry, using the names data, view and mismatches
// of this scope. Only the switch name X is used here. The macro is undefined afterwards so that
// the list can be included elsewhere with another definition.
#define DG_DISPLAY_SWITCH(X, word, bit, def, inverted)                                                      \
  if (OdGiAuxDataForDgDatabase::getDisplayFlag##X(data.get(), nullptr) !=                                   \
      OdGiAuxDataForDgDatabase::getDisplayFlag##X(nullptr, view))                                           \
    ++mismatches;
#include "symbology/DgDisplaySwitches.def"
#undef DG_DISPLAY_SWITCH
      if (OdGiAuxDataForDgDatabase::getDisplayValue(data.get(), nullptr) !=
          OdGiAuxDataForDgDatabase::getDisplayValue(nullptr, view))
        ++mismatches;
      // Closed views have taken part in the comparison above but stay out of the counts below,
      // hence 1188 records and 374 open views.
      if (!view->getViewOn())
        return;
      ++open;
      // A bool adds 0 or 1. With 369 for 374 open views, five open views hide their line weights.
      weights += OdGiAuxDataForDgDatabase::getDisplayFlag3(nullptr, view);
      customOff += OdGiAuxDataForDgDatabase::getDisplayFlagB8(nullptr, view);
      // Counted by drawing, so the size checked below is the number of files with such a view, not
      // the number of views.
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

// Each extended colour resolves to its entry of the file's extended colour
// list as a true colour; none falls back to the palette index of its low
// byte.
TEST_F(DrawingContextFiles, ExtendedColoursResolveToTheirEntryOfTheFilesList)
{
  std::map<std::string, int> perFile;
  int total = 0, missing = 0, wrong = 0, glass = 0;
  // By file: a database may take the place in memory of one before it.
  std::map<std::string, std::vector<OdDgCmColor>> lists;
  forEachGraphic([&](const OdGiContextForDgDatabase& context, OdDgDatabase* db, const std::string& file,
                     const OdDgElement& e) {
    const OdUInt32 value = e.getColorIndex();
    // Values 0 to 255 are palette indices and the two highest stand for by cell and by level. What
    // lies between is an extended colour.
    if (value <= 255 || value >= 0xFFFFFFFEu)
      return;
    ++total;
    ++perFile[file];
    if (!lists.count(file))
      lists[file] = fileList(db);
    const std::vector<OdDgCmColor>& list = lists[file];
    // The bits above the low byte hold the entry number, counted from 1. For 0x4B0E that is 0x4B =
    // 75, so position 74, while the low byte 0x0E = 14 is the palette fallback. Values here are at
    // least 256, so the subtraction cannot wrap.
    const OdUInt32 position = (value >> 8) - 1;
    // The colour must be in the file's own list and known to the database. The early return also
    // keeps list[position] below within range.
    if (position >= list.size() || !OdDgColorTable::isCorrectIndex(db, value))
    {
      ++missing;
      return;
    }
    const OdDgCmColor& entry = list[position];
    OdCmEntityColor expected;
    // Builds the expected word by hand: the colour method in the top byte, then red, green and
    // blue. A palette fallback has another method byte and so differs even where the shades agree.
    expected.setColor((OdUInt32(OdCmEntityColor::kByColor) << 24) | (OdUInt32(entry.red()) << 16) |
                      (OdUInt32(entry.green()) << 8) | entry.blue());
    OdCmEntityColor out;
    if (!context.resolveColor(value, out, nullptr, nullptr, false, db) || out != expected)
      ++wrong;
    // Adds 1 only if every condition holds. As the result must equal the file's 43 extended
    // colours, all of them are value 0x4B0E and resolve to the grey 176, 176, 176.
    glass += file == "GlassColor.dgn" && value == 0x4B0E && out == expected && entry.red() == 176 &&
             entry.green() == 176 && entry.blue() == 176;
  });
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(total, 97);
  // Must come before the lookups by name, because operator[] adds an entry for a missing file and
  // would change the size. The six counts, 43 + 36 + 7 + 4 + 4 + 3, make up the total of 97.
  EXPECT_EQ(perFile.size(), 6u);
  EXPECT_EQ(perFile["GlassColor.dgn"], 43);
  EXPECT_EQ(glass, 43);
  EXPECT_EQ(perFile["PalMaterialTableRGBAssignments_081109.dgn"], 36);
  EXPECT_EQ(perFile["CellsCountSample.dgn"], 7);
  EXPECT_EQ(perFile["DisplaySetExample.dgn"], 4);
  EXPECT_EQ(perFile["SelectExample.dgn"], 4);
  EXPECT_EQ(perFile["Dgn081109RGBMaterialAssignment.dgn"], 3);
}

// The database holds the file's list, names included, and a save keeps it
// as the file gave it.
TEST_F(DrawingContextFiles, ExtendedColourListsComeThroughASaveAsTheyWere)
{
  int files = 0, colours = 0, mismatches = 0;
  dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
    SCOPED_TRACE(path);
    const std::vector<OdDgCmColor> list = fileList(db.get());
    if (list.empty())
      return;
    ++files;
    colours += static_cast<int>(list.size());
    // Compares count, colour, name and book of every entry and stops at the first difference, so a
    // database adds at most one mismatch for each time it is asked.
    auto held = [&](OdDgDatabase* in) {
      if (OdDgColorTable::getExtendedColorCount(in) != list.size())
        return false;
      for (OdUInt32 p = 0; p < list.size(); ++p)
      {
        OdDgCmColor c;
        // Turns a list position back into a colour value with a zero low byte: position 0 is asked
        // for as 256, position 1 as 512.
        if (!OdDgColorTable::getExtendedColor(in, (p + 1) * 256, c) || c.color() != list[p].color() ||
            c.colorName() != list[p].colorName() || c.bookName() != list[p].bookName())
          return false;
      }
      return true;
    };
    mismatches += !held(db.get());
    const std::vector<OdDgXAttributeEntry> before =
        db->getDesignFileHeaderId().openObject()->getXAttributes(0x57090000);
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    db->writeFile(stream.get());
    // Writing leaves the stream at its end. Without the rewind the new database would have nothing
    // to read.
    stream->rewind();
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(stream.get());
    mismatches += !held(back.get());
    const std::vector<OdDgXAttributeEntry> after =
        back->getDesignFileHeaderId().openObject()->getXAttributes(0x57090000);
    // Guards the index into after in the loop below. A failed assertion leaves this callback only,
    // so the remaining drawings are still checked.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
      mismatches += after[i].data != before[i].data || after[i].xAttributeId != before[i].xAttributeId;
  });
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(files, 46);
  EXPECT_EQ(colours, 809);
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
    // A marker that is neither solid (0) nor a standard code. A call that succeeds without writing
    // its result is therefore counted as an error below.
    OdInt32 out = -100;
    if (!context.resolveLineStyle(style, out, nullptr, suppressed.get(), false))
      ++unresolved;
    // Standard codes must come back unchanged even under suppression. Code 0 is left out of the
    // per-file counts, and none of the codes counts as custom.
    if (style >= 0 && style <= 7)
    {
      codesChanged += out != style;
      if (style > 0)
        ++byId[file][style];
      return;
    }
    // Reached by ids above 7 and by negative ids. Each of these must resolve to 0 while the switch
    // is on.
    ++custom[file];
    ++byId[file][style];
    notSolid += out != 0;
  });
  EXPECT_EQ(unresolved, 0);
  EXPECT_EQ(notSolid, 0);
  EXPECT_EQ(codesChanged, 0);
  // The five ids listed next add up to 6345, so 27 more elements of this drawing use other custom
  // ids.
  EXPECT_EQ(custom["problem_dims.dgn"], 6372);
  EXPECT_EQ(byId["problem_dims.dgn"][-1], 5940);
  EXPECT_EQ(byId["problem_dims.dgn"][-15], 205);
  EXPECT_EQ(byId["problem_dims.dgn"][-16], 114);
  EXPECT_EQ(byId["problem_dims.dgn"][-14], 53);
  EXPECT_EQ(byId["problem_dims.dgn"][-2], 33);
  EXPECT_EQ(custom["GlassColor.dgn"], 1);
  // Seven graphic elements of type 106, drawn by style -1.
  EXPECT_EQ(custom["CellsCountSample.dgn"], 7);
  EXPECT_EQ(byId["CellsCountSample.dgn"][-1], 7);
  EXPECT_EQ(byId["ref4.dgn"][7], 2);
  EXPECT_EQ(byId["ref4.dgn"][2], 7);
  EXPECT_EQ(byId["PythonMeasuringDistanceExample.dgn"][1], 9);
}
} // namespace
