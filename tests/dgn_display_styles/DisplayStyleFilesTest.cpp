// The display styles of the V8 test drawings: what their tables hold, read
// through the records and checked against the documents the records carry,
// kept through a save, and named by the views.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgHostAppServices.h"
#include "DisplayStyleFixtures.h"
#include "models/DgViewClasses.h"
#include "storage/DgElementIterator.h"

using namespace dstest;

namespace
{
// Sets the style's document apart from its companions, which are the attributes of other handlers
// on the same record.
constexpr OdUInt32 kDocument = OdDgDisplayStyleTableRecord::kDocumentHandler;

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole text comes back.
// "a/b/Barrier.cel" gives "Barrier.cel". The result is the key of the per-file maps in Figures.
std::string baseName(const std::string& path)
{
  return path.substr(path.find_last_of('/') + 1);
}

// The document the record carries, parsed: the oracle the fields are
// checked against.
OdDgProcessedXmlItemList carried(const OdDgDisplayStyleTableRecord& r)
{
  const std::vector<OdDgXAttributeEntry> docs = r.getXAttributes(kDocument);
  // An empty list lets the lookups in survey miss quietly, so a style without a document would be
  // counted under usage "absent".
  if (docs.empty())
    return OdDgProcessedXmlItemList();
  // The attribute object is created from its class description and parses the bytes itself, so the
  // result does not pass through the fields of the record under test.
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  doc->setData(std::vector<OdUInt8>(docs.front().data.begin(), docs.front().data.end()));
  return doc->itemList();
}

// The records keep the order of the table's iterator. The index, name and snapshot lists built in
// survey all follow that order.
std::vector<OdDgDisplayStyleTableRecordPtr> recordsOf(const OdDgDisplayStyleTablePtr& table)
{
  std::vector<OdDgDisplayStyleTableRecordPtr> out;
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    out.push_back(OdDgDisplayStyleTableRecord::cast(it->item().openObject().get()));
  return out;
}

// Everything a style says, as one text: name, index, every switch and
// value, the kept items and the companions.
std::string snapshot(const OdDgDisplayStyleTableRecord& r)
{
  std::ostringstream s;
  s << r.getIndex() << '|' << narrow(r.getName()) << '|' << narrow(r.getEnvironmentName()) << '|'
    << r.getEnvironmentTypeDisplayed() << '|';
  // The order here fixes what each digit of the text means, so a differing digit in two snapshots
  // can be traced back to its switch by position.
  const bool flags[] = {r.getLegacyDrawOrderFlag(),       r.getIgnoreGeometryMapsFlag(),   r.getIgnoreImageMapsFlag(),
                        r.getDisplayShadowsFlag(),        r.getSmoothIgnoreLightsFlag(),   r.getHLineTransparencyFlag(),
                        r.getHLineMaterialFlag(),         r.getDisplayGroundPlaneFlag(),   r.isFillColorOverridden(),
                        r.isTransparencyOverridden(),     r.isLineStyleOverridden(),       r.isLineWeightOverridden(),
                        r.isMaterialOverridden(),         r.isBackgroundColorOverridden(), r.getInvisibleToCameraFlag(),
                        r.getUseDisplayHandlerFlag(),     r.getDisplayVisibleEdgesFlag(),  r.getDisplayHiddenEdgesFlag(),
                        r.isVisibleEdgeColorOverridden(), r.isVisibleEdgeStyleOverridden(), r.isVisibleEdgeWeightOverridden(),
                        r.isHiddenEdgeLineStyleOverridden(), r.isHiddenEdgeWeightOverridden(),
                        r.getApplyEdgeStyleToLineFlag(), r.getHideInPickerFlag(),      r.getUsage0Flag(),
                        r.getUsage1Flag(),                r.getShowGroundFromBelowFlag()};
  for (bool f : flags)
    s << (f ? '1' : '0');
  // Values are written whether or not their override switch is on, so a value that changes behind
  // a switch that is off still shows.
  s << '|' << r.getDisplayMode() << ' ' << r.getVisibleEdgeColor() << ' ' << r.getVisibleEdgeWeight() << ' '
    << r.getBackgroundColor() << ' ' << r.getFillColor() << ' ' << r.getLineStyle() << ' ' << r.getHiddenEdgeLineStyle()
    << ' ' << r.getLineWeight() << ' ' << r.getTransparency() << ' ' << r.getHLineTransparencyThreshold() << ' '
    << r.getMaterial() << ' ' << r.getDisplayHandler() << '|';
  // The kept items are gathered under one fixed root name and written as XML, which brings their
  // nested items and texts into the comparison too.
  OdDgProcessedXmlItemList kept;
  for (OdUInt32 i = 0; i < r.getXmlItemCount(); ++i)
    kept.insertAt(r.getXmlItem(i), -1);
  kept.setName(OdString("Kept"));
  OdString xml;
  writeItemListToXml(xml, kept);
  s << narrow(xml) << '|';
  // The document is left out because its content is already covered by the fields and the kept
  // items. A companion is told by handler and byte count, not by its bytes. The stream goes back
  // to decimal after the handler, or the sizes would come out in hex.
  for (const OdDgXAttributeEntry& e : r.getAllXAttributes())
    if (e.handlerId != kDocument)
      s << std::hex << e.handlerId << std::dec << ':' << e.data.size() << ' ';
  return s.str();
}

// The names of every item below a list, counted (attributes and elements
// of the root, of "Flags" and of "Overrides").
void countNames(const OdDgProcessedXmlItemList& list, std::map<std::string, int>& counts)
{
  for (unsigned i = 0; i < list.size(); ++i)
  {
    // A complex item counts under its own name before its children do: "Flags" holding two items
    // adds three names.
    ++counts[narrow(list.at(i).getName())];
    if (list.at(i).isComplex())
      countNames(list.at(i).getChildren(), counts);
  }
}

// What one pass over the drawings finds. The test fills one for the originals and one for the
// saved copies and compares them, so maps by file must use the same key in both.
struct Figures
{
  int tablesHoldingHighest = 0;
  // By file: the table data value first, the stored index word second.
  std::map<std::string, std::pair<OdInt32, OdInt32>> words;
  int tables = 0, emptyTables = 0, styles = 0, tablesWithZero = 0, tablesWithGaps = 0;
  std::map<OdInt32, int> modes;
  std::map<std::string, int> usages;
  // Counts the styles that keep a name, not how often the name occurs.
  std::map<std::string, int> unknown;
  std::map<std::string, int> spellings;
  std::map<OdUInt32, int> companions;
  // Indices of the tables with gaps, in table order and unsorted, so that they run parallel to
  // gapNames.
  std::map<std::string, std::vector<OdInt32>> gaps;
  std::map<std::string, std::vector<std::string>> gapNames;
  int viewsNaming = 0, viewsNamingZero = 0, viewsNamingMissing = 0;
  std::set<std::string> filesMissing, emptyFiles;
  std::map<std::string, std::vector<std::string>> snapshots;
};

// Adds the styles of one database to the figures and, on the way, checks the fields of each record
// against its document. The lookups by index and name are checked on request.
void survey(OdDgDatabase* db, const std::string& file, Figures& f, bool checkLookups)
{
  OdDgDisplayStyleTablePtr table = db->getDisplayStyleTable();
  // A database without a table counts nowhere, not even among the empty tables.
  if (table.isNull())
    return;
  // Leaving here also protects the search for the highest index below, which needs at least one
  // element.
  if (recordsOf(table).empty())
  {
    ++f.emptyTables;
    f.emptyFiles.insert(baseName(file));
    return;
  }
  ++f.tables;
  std::vector<OdInt32> indices;
  std::vector<std::string> names;
  for (const OdDgDisplayStyleTableRecordPtr& r : recordsOf(table))
  {
    ++f.styles;
    indices.push_back(r->getIndex());
    names.push_back(narrow(r->getName()));
    ++f.modes[r->getDisplayMode()];
    const OdDgProcessedXmlItemList doc = carried(*r);
    OdDgProcessedXmlItem usage;
    const std::string usageText = doc.getItem(OdString("Usages"), usage) ? narrow(usage.getText()) : "absent";
    ++f.usages[usageText];
    // The fields say what the document says.
    if (usageText != "absent")
    {
      // The text lists the usages, so "0-1" must set both flags, "0" just the first and "1" just
      // the second.
      EXPECT_EQ(r->getUsage0Flag(), usageText.find('0') != std::string::npos) << file;
      EXPECT_EQ(r->getUsage1Flag(), usageText.find('1') != std::string::npos) << file;
    }
    OdDgProcessedXmlItem name;
    // The decoded text is compared, since the record gives the name in its decoded form.
    if (doc.getItem(OdString("Name"), name))
      EXPECT_TRUE(name.getDecodedText() == r->getName()) << file;
    const std::vector<OdDgXAttributeEntry> docs = r->getXAttributes(kDocument);
    // The style's index doubles as the id under which its document is attached.
    EXPECT_EQ(static_cast<OdUInt32>(r->getIndex()), docs.front().xAttributeId) << file;
    const OdDgProcessedXmlItemList overrides = childOf(doc, "Overrides");
    OdDgProcessedXmlItem mode;
    // A document without a DisplayMode override must read as mode 0, so the count for mode 0 can
    // include styles that say nothing about it.
    EXPECT_EQ(r->getDisplayMode(), overrides.getItem(OdString("DisplayMode"), mode) ? mode.getInt32() : 0) << file;
    const OdDgProcessedXmlItemList flags = childOf(doc, "Flags");
    // Looked for in the document, not in the fields, so that a save which wrote another spelling
    // would change the count.
    for (const char* spelling : {"ApplyEdgeStyleToLines", "HLineMaterialColors"})
      if (flags.hasItem(OdString(spelling)))
        ++f.spellings[spelling];
    OdDgProcessedXmlItemList kept;
    for (OdUInt32 i = 0; i < r->getXmlItemCount(); ++i)
      kept.insertAt(r->getXmlItem(i), -1);
    // Counted per style first, so a name that occurs twice in one style adds 1 to the total, not
    // 2.
    std::map<std::string, int> here;
    countNames(kept, here);
    for (const auto& n : here)
      f.unknown[n.first] += 1;
    for (const OdDgXAttributeEntry& e : r->getAllXAttributes())
      if (e.handlerId != kDocument)
        ++f.companions[e.handlerId];
    if (checkLookups)
    {
      // Both lookups must lead back to this very record, which holds just while indices and names
      // are unique within the table.
      EXPECT_EQ(table->getAtIndex(r->getIndex()), r->elementId()) << file;
      EXPECT_EQ(table->getAt(r->getName()), r->elementId()) << file;
    }
    f.snapshots[baseName(file)].push_back(snapshot(*r));
  }
  if (std::find(indices.begin(), indices.end(), 0) != indices.end())
    ++f.tablesWithZero;
  const OdInt32 highest = *std::max_element(indices.begin(), indices.end());
  if (table->getTableDataValue() == 0 && table->getStoredIndexWord() == static_cast<OdUInt32>(highest))
    ++f.tablesHoldingHighest;
  f.words[baseName(file)] = {table->getTableDataValue(), static_cast<OdInt32>(table->getStoredIndexWord())};
  std::vector<OdInt32> sorted = indices;
  std::sort(sorted.begin(), sorted.end());
  bool gap = false;
  // Without gaps the sorted indices equal their positions. In 0, 1, 3 position 2 holds 3, which is
  // a gap; a table that starts at 4 differs at position 0 already.
  for (std::size_t i = 0; i < sorted.size(); ++i)
    gap = gap || sorted[i] != static_cast<OdInt32>(i);
  if (gap)
  {
    ++f.tablesWithGaps;
    f.gaps[baseName(file)] = indices;
    f.gapNames[baseName(file)] = names;
  }
}

// Tries every element of the database as a view and follows the style index of those that are
// views.
void surveyViews(OdDgDatabase* db, const std::string& file, Figures& f)
{
  db->forEachStub([&](OdDgElementStub& s) {
    OdDgViewPtr view = OdDgView::cast(OdDgElementId(&s).openObject().get());
    // A negative index means that the view names no style.
    if (view.isNull() || view->getDisplayStyleIndex() < 0)
      return;
    ++f.viewsNaming;
    if (view->getDisplayStyleIndex() == 0)
      ++f.viewsNamingZero;
    const OdDgElementId style = view->getDisplayStyleId();
    // An index that leads to no style is tallied with its file. Otherwise the style found must
    // bear the index the view gave.
    if (style.isNull())
    {
      ++f.viewsNamingMissing;
      f.filesMissing.insert(baseName(file));
    }
    else
      EXPECT_EQ(OdDgDisplayStyleTableRecord::cast(style.openObject().get())->getIndex(), view->getDisplayStyleIndex());
  });
}

// Entries come in the map's key order, as in "0=104 0-1=7 1=20 absent=1 ".
std::string print(const std::map<std::string, int>& m)
{
  std::string s;
  for (const auto& e : m)
    s += e.first + "=" + std::to_string(e.second) + " ";
  return s;
}
} // namespace

TEST(DisplayStyleFiles, TheTablesOfTheTestDrawings)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // Declared first and so destroyed last, after the services.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  Figures read, again;
  std::map<std::string, int> firstCompanions;
  dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    // The original is surveyed before it is written, so its figures cannot reflect anything the
    // save does.
    survey(db.get(), path, read, true);
    surveyViews(db.get(), path, read);
    // Leaves this drawing alone; the loop goes on with the next one.
    if (db->getDisplayStyleTable().isNull())
      return;
    // Saved and read again: the same styles, said the same way.
    const std::string copy = std::string(::testing::TempDir()) + "/styles_" + baseName(path);
    db->writeFile(OdString(copy.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(copy.c_str()));
    // Given the original path, not the copy's "styles_" name, so that both passes use the same
    // keys. Views are not surveyed again.
    survey(back.get(), path, again, false);
    std::remove(copy.c_str());
  });
  // Printed ahead of the expectations, so the figures are at hand when one of them fails.
  std::cout << "tables with styles " << read.tables << ", without " << read.emptyTables << " styles " << read.styles << " with index 0 " << read.tablesWithZero
            << " with gaps " << read.tablesWithGaps << "\n";
  for (const auto& w : read.words)
    std::cout << "  words " << w.first << ": " << w.second.first << " " << w.second.second << "\n";
  for (const std::string& e : read.emptyFiles)
    std::cout << "  empty table in " << e << "\n";
  for (const auto& m : read.modes)
    std::cout << "  mode " << m.first << ": " << m.second << "\n";
  std::cout << "  usages " << print(read.usages) << "\n  spellings " << print(read.spellings) << "\n";
  std::cout << "  unknown " << print(read.unknown) << "\n";
  for (const auto& c : read.companions)
    std::cout << "  companion " << std::hex << c.first << std::dec << ": " << c.second << "\n";
  for (const auto& g : read.gaps)
  {
    std::cout << "  gaps " << g.first << ":";
    for (std::size_t i = 0; i < g.second.size(); ++i)
      std::cout << " " << g.second[i] << "=" << read.gapNames[g.first][i];
    std::cout << "\n";
  }
  std::cout << "  views naming " << read.viewsNaming << ", index 0 " << read.viewsNamingZero << ", missing "
            << read.viewsNamingMissing << " in";
  for (const std::string& f : read.filesMissing)
    std::cout << " " << f;
  std::cout << "\n";

  // The numbers from here on belong to this set of drawings; adding or removing one shifts them.
  EXPECT_EQ(read.tables, 24);
  // One more table element holds no style at all.
  EXPECT_EQ(read.emptyTables, 1);
  // The modes (18 + 14 + 14 + 86) and the usages (104 + 20 + 7 + 1) each add up to 132, as every
  // style counts once in both.
  EXPECT_EQ(read.styles, 132);
  EXPECT_EQ(read.modes, (std::map<OdInt32, int>{{0, 18}, {3, 14}, {4, 14}, {6, 86}}));
  EXPECT_EQ(read.usages, (std::map<std::string, int>{{"0", 104}, {"1", 20}, {"0-1", 7}, {"absent", 1}}));
  // The one table without index 0 is that of TerrainVolumeWithHoles.dgn, which starts at 4.
  EXPECT_EQ(read.tablesWithZero, 23);
  // The table data: 0 and the highest index, in all but one table.
  EXPECT_EQ(read.tablesHoldingHighest, 23);
  EXPECT_EQ(read.tablesWithGaps, 8);
  EXPECT_EQ(read.gaps["CellsCountSample.dgn"], (std::vector<OdInt32>{0, 1, 3, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(read.gapNames["CellsCountSample.dgn"],
            (std::vector<std::string>{"Smooth", "Smooth:Modeling", "Illustration", "Transparent:Modeling",
                                      "Illustration:Modeling", "Filled Hidden Line:Modeling", "Hidden Line:Modeling",
                                      "Monochrome:Modeling", "Monochrome"}));
  EXPECT_EQ(read.gaps["TerrainVolumeWithHoles.dgn"],
            (std::vector<OdInt32>{4, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
  EXPECT_EQ(read.spellings, (std::map<std::string, int>{{"ApplyEdgeStyleToLines", 11}, {"HLineMaterialColors", 7}}));
  EXPECT_EQ(read.unknown["HiddenEdgeWeight"], 42);
  EXPECT_EQ(read.unknown["ReflectionColor"], 16);
  EXPECT_EQ(read.unknown["ReflectionTypeDisplayed"], 16);
  EXPECT_EQ(read.companions[0x58EA1000], 9);
  EXPECT_EQ(read.companions[0x58EA1001], 9);
  // The next two counts are parts of these 103: 33 views name index 0, and 8 name an index without
  // a style, which leaves 95 that resolve.
  EXPECT_EQ(read.viewsNaming, 103);
  EXPECT_EQ(read.viewsNamingZero, 33);
  EXPECT_EQ(read.viewsNamingMissing, 8);
  EXPECT_EQ(read.filesMissing, (std::set<std::string>{"Barrier.cel", "SystemCells.dgnlib", "exampleCells.cel"}));

  // A load, a save and a load keep every style as it was, spellings and
  // companions once each.
  EXPECT_EQ(again.snapshots, read.snapshots);
  // Both table words must survive the save, including those of the one table whose words do not
  // follow the common pattern.
  EXPECT_EQ(again.words, read.words);
  EXPECT_EQ(again.spellings, read.spellings);
  EXPECT_EQ(again.unknown, read.unknown);
  EXPECT_EQ(again.companions, read.companions);
}
