// The set-up a conversion starts from: model and units, views, levels, line
// style names and colours, from design files built in code.
#include "V7SettingsKit.h"

#include <cmath>

#include "database/DgTableCast.h"
#include "elements/DgElement.h"
#include "elements/DgUnitDefinition.h"
#include "geometry/DgColorTableElement.h"
#include "tables/DgColorTable.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/tables/V7Tables.h"

using namespace v7settings;
using v7test::V7FileBuilder;

namespace
{
// Runs the set-up on a file built in memory and keeps its parts for the checks. Members are
// destroyed in reverse order, so the converter goes before the context, and the stream before the
// bytes it was made from.
class V7SetUp : public FreshDatabase
{
protected:
  // Reads the file and runs the whole set-up on the fresh database.
  void setUp(const V7FileBuilder& file)
  {
    // The bytes are held in a member and not a local, so the buffer given to the stream is still
    // there when a test uses the context after setUp returns.
    bytes = file.bytes();
    stream = OdFlatMemStream::create(bytes.data(), bytes.size());
    context.reset(new OdDgn7ReadContext());
    context->openStream(stream.get());
    converter.reset(new OdDgDgnV7ToV8Converter(context->getRecords()));
    // The flag is set ahead of the header conversion. Records without settings make the model 2D,
    // since the null check gives false.
    if (OdDgModelPtr m = model())
      m->setFlagBit0(converter->settings() && converter->settings()->is3d());
    OdDgDgnV7ToV8Converter::convertDesignHeader(nullptr, db.get(), *converter, *context);
  }
  OdDgModelPtr model() { return OdDgModel::cast(db->getActiveModelId().openObject().get()); }
  OdDgLevelTableRecordPtr level(OdUInt32 entryId)
  {
    return OdDgLevelTableRecord::cast(db->getLevelTable()->getAt(entryId).openObject().get());
  }
  std::vector<OdString> levelNames()
  {
    // Element n - 1 of the result is level n. A missing level gets a marker in place of its name,
    // so it shows up as a mismatch in the comparison and the list keeps its 63 entries.
    std::vector<OdString> names;
    for (OdUInt32 id = 1; id <= 63; ++id)
      names.push_back(level(id).isNull() ? OdString(L"<none>") : level(id)->getName());
    return names;
  }
  // Gives a null pointer when there is no active view group, which callers test before they use
  // the view.
  OdDgViewPtr view(int index)
  {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(db->getActiveViewGroupId().openObject().get());
    return group.isNull() ? OdDgViewPtr() : OdDgViewPtr(OdDgView::cast(group->getViewAt(OdUInt16(index)).openObject().get()));
  }

  std::vector<OdUInt8> bytes;
  OdStreamBufPtr stream;
  std::unique_ptr<OdDgn7ReadContext> context;
  std::unique_ptr<OdDgDgnV7ToV8Converter> converter;
};

bool near(double a, double b)
{
  return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}
} // namespace

TEST_F(V7SetUp, TheModelGetsTheUnitsOfTheHeader)
{
  struct Case
  {
    // The first nine columns up to the labels pair the header's counts and labels with the unit
    // the model must get. Numerator over denominator is units per metre: 10000 / 3048 for feet,
    // 10000 / 254 for inches, 1 / 1000 for kilometres. Counts of zero or below fall back to 10 and
    // 1000, hence 10000, and empty labels to "mu" and "su".
    std::int32_t subPerMaster, uorPerSub;
    const char* master;
    const char* sub;
    OdUInt32 system;
    double numerator, denominator;
    const wchar_t* masterLabel;
    const wchar_t* subLabel;
    double uorsPerMaster;
  } cases[] = {
    {12, 1000, "ft", "in", 1, 10000, 3048, L"ft", L"in", 12000},
    {0, 0, "", "", 2, 1, 1, L"mu", L"su", 10000},
    {100, 1, "ft", "su", 1, 10000, 3048, L"ft", L"su", 100},
    {12, 8000, "'", "\"", 1, 10000, 3048, L"'", L"\"", 96000},
    {10, 1000, "mu", "su", 2, 1, 1, L"mu", L"su", 10000},
    {1000, 1, "KM", "m", 2, 1, 1000, L"km", L"m", 1000},
    {100, 10, "in", "", 1, 10000, 254, L"in", L"su", 1000},
    // Counts below zero are no counts either.
    {-5, -7, "m", "cm", 2, 1, 1, L"m", L"cm", 10000},
  };
  for (const Case& c : cases)
  {
    SetUp();
    V7FileBuilder file(false);
    file.setUnits(c.subPerMaster, c.uorPerSub, c.master, c.sub);
    setUp(file);
    OdDgModelPtr m = model();
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m->getName(), OdString(L"Default"));
    EXPECT_EQ(m->getType(), 0);
    const OdDgStorageUnitDefinition storage = m->getStorageUnit();
    EXPECT_EQ(storage.system, c.system) << c.master;
    // The ratio is compared and not its two parts, so an equal fraction written with other numbers
    // also passes.
    EXPECT_TRUE(near(storage.numerator / storage.denominator, c.numerator / c.denominator)) << c.master;
    // The storage unit is the master unit, so its units of resolution are the product of the
    // header's two counts: 12 * 8000 = 96000.
    EXPECT_TRUE(near(storage.uorPerStorage, c.uorsPerMaster)) << c.master;
    const UnitDefinition master = m->getMasterUnit();
    EXPECT_EQ(master.label, OdString(c.masterLabel));
    EXPECT_TRUE(near(master.numerator / master.denominator, c.numerator / c.denominator));
    const UnitDefinition sub = m->getSubUnit();
    EXPECT_EQ(sub.label, OdString(c.subLabel));
    // The same fallback as in the model: without a positive count there are 10 sub units per
    // master unit.
    const double subs = c.subPerMaster > 0 ? c.subPerMaster : 10;
    // Sub units per metre are the master's ratio times the sub unit count: for feet and inches 12
    // * 10000 / 3048, about 39.37.
    EXPECT_TRUE(near(sub.numerator / sub.denominator, subs * c.numerator / c.denominator)) << c.master;
    EXPECT_EQ(m->getWorkingUnitKind(), 0);
    EXPECT_TRUE(near(converter->getUorsPerMaster(), c.uorsPerMaster));
  }
}

TEST_F(V7SetUp, TheGlobalOriginStaysInUnitsOfResolution)
{
  V7FileBuilder file(true);
  // These units give 96000 units of resolution per foot, so an origin converted to master units
  // would come out near -22369.6 and fail the check.
  file.setUnits(12, 8000, "'", "\"");
  // The origin is three consecutive doubles, so y is 8 bytes and z 16 bytes after kGlobalOriginAt.
  // Here z is left as the builder made it.
  file.setDFloatAtByte(kGlobalOriginAt, -2147483648.0);
  file.setDFloatAtByte(kGlobalOriginAt + 8, -2147483648.0);
  setUp(file);
  EXPECT_EQ(model()->getGlobalOrigin(), OdGePoint3d(-2147483648.0, -2147483648.0, 0.0));
}

// A 2D file has no depth, so the header's third origin word (left there by
// writers that start from a 3D seed) must not lift every element; a 3D file
// keeps it.
TEST_F(V7SetUp, TheGlobalOriginsDepthCountsOnlyInA3dFile)
{
  for (const bool threeD : {false, true})
  {
    V7FileBuilder file(threeD);
    file.setDFloatAtByte(kGlobalOriginAt, 1000.0);
    file.setDFloatAtByte(kGlobalOriginAt + 8, -2000.0);
    file.setDFloatAtByte(kGlobalOriginAt + 16, -2147483648.0);
    setUp(file);
    EXPECT_EQ(model()->getGlobalOrigin(), OdGePoint3d(1000.0, -2000.0, threeD ? -2147483648.0 : 0.0)) << threeD;
    // The second pass needs its own database, since the first has already converted a header into
    // this one's model.
    db = services->createDatabase();
    db->initialize();
  }
}

TEST_F(V7SetUp, LevelsAreNamedFromTheFileAndRepeatedNamesMadeUnique)
{
  V7FileBuilder file(false);
  // The entries are not in level order and hold three traps: a name used three times, a name equal
  // to another level's default, and the numbers 0 and 64, which lie outside 1 to 63 and must
  // change nothing.
  addLevelNames(file, {{3, "Walls", "outer", 0},
                       {7, "Walls", "inner", 0},
                       {12, "Walls", "", 0},
                       {9, "Level 5", "", 0},
                       {0, "Zero", "", 0},
                       {64, "SixtyFour", "", 0},
                       {20, "Doors", "d", 0}});
  setUp(file);
  std::vector<OdString> expect;
  for (int l = 1; l <= 63; ++l)
    expect.push_back(OdString().format(L"Level %d", l));
  // Index n - 1 is level n. The first "Walls" keeps its name and the repeats get -0 and -1. Level
  // 9 asks for "Level 5", which level 5 holds by default, so it becomes "Level 5-0" and level 5
  // stays as it is.
  expect[2] = L"Walls";
  expect[6] = L"Walls-0";
  expect[11] = L"Walls-1";
  expect[8] = L"Level 5-0";
  expect[19] = L"Doors";
  EXPECT_EQ(levelNames(), expect);
  // Each level keeps its V7 number as its entry id and number: the
  // elements name their levels by it.
  for (OdUInt32 id = 1; id <= 63; ++id)
  {
    ASSERT_FALSE(level(id).isNull()) << id;
    EXPECT_EQ(level(id)->getEntryId(), id);
    EXPECT_EQ(level(id)->getNumber(), id);
  }
  EXPECT_EQ(level(3)->getDescription(), OdString(L"outer"));
  EXPECT_EQ(level(7)->getDescription(), OdString(L"inner"));
  EXPECT_TRUE(level(4)->getDescription().isEmpty());
  // Samples the first level, one named by the file and the last one.
  for (OdUInt32 id : {1u, 3u, 63u})
  {
    EXPECT_TRUE(level(id)->getIsDisplayed());
    EXPECT_TRUE(level(id)->getIsPlotted());
    EXPECT_FALSE(level(id)->getFlagBit14());
    EXPECT_FALSE(level(id)->getFlagBit10());
  }
  // No level name went unconverted: nothing was reported.
  EXPECT_TRUE(services->warnings().empty());
}

TEST_F(V7SetUp, LevelsTakeTheFilesLevelSymbology)
{
  std::vector<std::uint16_t> words(64, 0);
  // The high byte is the colour, the low three bits are the style and the five bits above them the
  // weight. In 0x1B, binary 00011 011, weight and style are both 3; in 0x07 the weight is 0 and
  // the style 7.
  words[0] = 0x0A1B;   // colour 10, weight 3, style 3
  words[62] = 0xFF07;  // colour 255, weight 0, style 7
  V7FileBuilder file(false);
  addLevelSymbology(file, 0x60000, words);
  setUp(file);
  // Word n - 1 belongs to level n, so the first word shows on level 1 and words[62] on level 63.
  EXPECT_EQ(level(1)->getElementColorIndex(), 10u);
  EXPECT_EQ(level(1)->getElementLineWeight(), 3u);
  EXPECT_EQ(level(1)->getElementLineStyleEntryId(), 3u);
  EXPECT_EQ(level(63)->getElementColorIndex(), 255u);
  EXPECT_EQ(level(63)->getElementLineStyleEntryId(), 7u);
  EXPECT_TRUE(level(1)->getUseOverrideColor());
  EXPECT_TRUE(level(1)->getUseOverrideLineStyle());
  EXPECT_TRUE(level(1)->getUseOverrideLineWeight());
  // Entry 64 lies beyond the 63 numbered levels of the file, yet it must exist and have its three
  // overrides on as well.
  OdDgLevelTableRecordPtr def = level(64);
  ASSERT_FALSE(def.isNull());
  EXPECT_TRUE(def->getUseOverrideColor());
  EXPECT_TRUE(def->getUseOverrideLineStyle());
  EXPECT_TRUE(def->getUseOverrideLineWeight());
  EXPECT_TRUE(def->getIsPlotted());
}

TEST_F(V7SetUp, ThePaletteTakesTheFilesColoursWithTheBackgroundLast)
{
  std::vector<std::uint8_t> rgb(768);
  // Since 13 is odd, 256 consecutive values of i give 256 different bytes. The three bytes of an
  // entry therefore differ, and so do the entries, which makes a swapped channel or a shifted
  // index visible.
  for (int i = 0; i < 768; ++i)
    rgb[i] = static_cast<std::uint8_t>((i * 13) ^ 0x5A);
  V7FileBuilder file(false);
  // The path "j:\\ctb\\x.tbl" is 12 characters long, the same as its field and its stored length.
  addColorMap(file, 0, rgb, field("j:\\ctb\\x.tbl", 12), 12);
  setUp(file);
  const std::vector<OdUInt32> palette = db->getColorTable()->getPalette();
  ASSERT_EQ(palette.size(), 256u);
  for (int i = 0; i < 256; ++i)
  {
    // Palette entry 0 takes file entry 1, bytes 3 to 5, and palette entry 255 wraps round to file
    // entry 0, the background.
    const int t = (i + 1) % 256;
    EXPECT_EQ(palette[i], OdUInt32(rgb[3 * t]) | (OdUInt32(rgb[3 * t + 1]) << 8) | (OdUInt32(rgb[3 * t + 2]) << 16))
      << i;
  }
}

TEST_F(V7SetUp, WithoutAColourTableTheDatabaseKeepsItsPalette)
{
  // Taken before the set-up runs, so the comparison shows whether the conversion touched the
  // palette.
  const std::vector<OdUInt32> before = odDgCurrentPalette(db.get());
  setUp(V7FileBuilder(false));
  EXPECT_EQ(odDgCurrentPalette(db.get()), before);
}

TEST_F(V7SetUp, LineStyleNamesBecomeLineStylesAndMapTheirNumbers)
{
  V7FileBuilder file(false);
  // Two elements are written to check that names are matched across them: "Dash" has number 7 in
  // the first and 11 in the second, and both must lead to one style. "Border" repeats within the
  // first element.
  addLineStyleNames(file, {{0x10000005, "Border"}, {7, "Dash"}, {9, "Border"}});
  addLineStyleNames(file, {{11, "Dash"}, {12, ""}});
  setUp(file);
  OdSmartPtr<OdDgLineStyleTable> table = db->getLineStyleTable();
  const OdDgElementId border = table->getAt(OdString(L"Border"));
  const OdDgElementId dash = table->getAt(OdString(L"Dash"));
  ASSERT_FALSE(border.isNull());
  ASSERT_FALSE(dash.isNull());
  const int borderId = int(OdDgLineStyleTableRecord::cast(border.openObject().get())->getEntryId());
  const int dashId = int(OdDgLineStyleTableRecord::cast(dash.openObject().get())->getEntryId());
  EXPECT_NE(borderId, dashId);
  // The number 0x10000005 is filed under 5, without its high bit, and looking it up in full finds
  // nothing. A result of 0 means that no style is mapped.
  EXPECT_EQ(converter->findLineStyle(5), borderId);
  EXPECT_EQ(converter->findLineStyle(0x10000005), 0);
  EXPECT_EQ(converter->findLineStyle(9), borderId);
  EXPECT_EQ(converter->findLineStyle(7), dashId);
  EXPECT_EQ(converter->findLineStyle(11), dashId);
  // An empty name makes no style, so its number stays unmapped.
  EXPECT_EQ(converter->findLineStyle(12), 0);
  // A null converter and null records are each refused with eInvalidInput.
  EXPECT_EQ(codeOf([&] { odDgV7ConvertLineStyleNames(nullptr, context->getRecords(), db.get()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { odDgV7ConvertLineStyleNames(converter.get(), nullptr, db.get()); }), eInvalidInput);
}

TEST_F(V7SetUp, ViewsTakeOrientationVolumeSwitchesWindowsAndLevelMasks)
{
  V7FileBuilder file(true);
  // The rows send x to x, z to y and -y to z.
  const std::vector<double> front = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  // View 0: zero rotation, levels 1 and 63 (bit 63 is ignored).
  setView(file, 0, 0x0081, 0x8000000000000001ull | (1ull << 62), {100, 200, 300}, {1000, 2000, 3000},
          std::vector<double>(9, 0.0), true);
  // View 1: a front view with every V7 switch set.
  setView(file, 1, 0xFFFF, ~0ull, {10, 20, 30}, {40, 50, 60}, front, true);
  addViewsLayout(file, {0, 0, 0, 0}, {{1, {10, 20, 300, 400}}, {1, {1, 2, 3, 4}}});
  setUp(file);

  OdDgViewGroupPtr group = OdDgViewGroup::cast(db->getActiveViewGroupId().openObject().get());
  ASSERT_FALSE(group.isNull());
  EXPECT_EQ(group->getName(), OdString(L"Default view group"));
  EXPECT_EQ(group->getDescription(), OdString(L"Created by Dgn7 converter"));

  OdDgViewPtr v0 = view(0);
  ASSERT_FALSE(v0.isNull());
  const std::array<double, 9> id9 = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  EXPECT_EQ(v0->getOrthographyRotation(), id9);
  std::array<double, 3> low{}, high{};
  v0->getOrthographyVisibleBox(low, high);
  EXPECT_EQ(low, (std::array<double, 3>{{100, 200, 300}}));
  // The upper corner is the stored origin plus the stored extent: 100 + 1000, 200 + 2000 and 300 +
  // 3000.
  EXPECT_EQ(high, (std::array<double, 3>{{1100, 2200, 3300}}));
  EXPECT_TRUE(v0->isLevelVisible(1));
  EXPECT_FALSE(v0->isLevelVisible(2));
  EXPECT_TRUE(v0->isLevelVisible(63));
  EXPECT_TRUE(v0->getViewFlag0());
  EXPECT_TRUE(v0->getViewFlag7());
  EXPECT_FALSE(v0->getViewFlag3());
  EXPECT_EQ(v0->getWindowRectangle(), (std::array<OdInt64, 4>{{10, 20, 300, 400}}));

  OdDgViewPtr v1 = view(1);
  ASSERT_FALSE(v1.isNull());
  std::array<double, 9> f9{};
  std::copy(front.begin(), front.end(), f9.begin());
  EXPECT_EQ(v1->getOrthographyRotation(), f9);
  v1->getOrthographyVisibleBox(low, high);
  // The front rotation takes (10, 20, 30) to (10, 30, -20).
  EXPECT_EQ(low, (std::array<double, 3>{{10, 30, -20}}));
  // The extent is added after the origin has been rotated and is not rotated itself: 10 + 40, 30 +
  // 50 and -20 + 60.
  EXPECT_EQ(high, (std::array<double, 3>{{50, 80, 40}}));
  for (int bit : {0, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14})
    EXPECT_TRUE(v1->getViewFlag(bit)) << bit;
  // Flag 16 stays off although the whole switch word is set, so it does not come from that word.
  // The camera test below has a view that turns it on.
  EXPECT_FALSE(v1->getViewFlag16());
  EXPECT_TRUE(v1->getViewFlagB(18));
  EXPECT_TRUE(v1->getViewFlagB(19));
  EXPECT_TRUE(v1->getViewFlagB(20));
  for (OdUInt32 l = 1; l <= 63; ++l)
    EXPECT_TRUE(v1->isLevelVisible(l)) << l;
  EXPECT_EQ(v1->getWindowRectangle(), (std::array<OdInt64, 4>{{1, 2, 3, 4}}));
}

// The conversion edits the model the new database's model table made, and
// that model's view group, into the file's: it makes no model or group of
// its own, flat file or not.
TEST(V7SetUpModel, TheFilesModelAndViewGroupAreTheNewDatabasesOwn)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    // The database is used as createDatabase leaves it, with its one model and that model's view
    // group. Their ids are noted before the conversion and compared after it.
    OdDgDatabasePtr db = services->createDatabase(2);
    ASSERT_EQ(db->getModelTable()->count(), 1u);
    const OdDgElementId made = db->getActiveModelId();
    const OdDgElementId group = db->getActiveViewGroupId();
    ASSERT_FALSE(group.isNull());
    ASSERT_EQ(db->getViewGroupModelId(group), made);

    V7FileBuilder file(threeD);
    const std::vector<OdUInt8> bytes = file.bytes();
    OdStreamBufPtr stream = OdFlatMemStream::create(bytes.data(), bytes.size());
    OdDgn7ReadContext context;
    context.openStream(stream.get());
    OdDgDgnV7ToV8Converter converter(context.getRecords());
    // Opened from the id noted before the conversion and read again after it, so the name and flag
    // checks look at the model that was there first and not at a replacement.
    OdDgModelPtr model = OdDgModel::cast(made.openObject().get());
    ASSERT_FALSE(model.isNull());
    model->setFlagBit0(converter.settings() && converter.settings()->is3d());
    OdDgDgnV7ToV8Converter::convertDesignHeader(nullptr, db.get(), converter, context);

    EXPECT_EQ(db->getModelTable()->count(), 1u);
    EXPECT_EQ(db->getActiveModelId(), made);
    EXPECT_EQ(db->getDefaultModelId(), made);
    EXPECT_EQ(model->getEntryId(), 0u);
    EXPECT_EQ(model->getName(), OdString(L"Default"));
    EXPECT_EQ(model->getFlagBit0(), threeD);
    EXPECT_EQ(db->getActiveViewGroupId(), group);
    // The table can list erased ids, so those are left out of the count. Exactly one live group
    // must remain.
    std::size_t groups = 0;
    for (const OdDgElementId& id : db->getViewGroupTable()->members())
      groups += id.isErased() ? 0 : 1;
    EXPECT_EQ(groups, 1u);
    OdDgViewGroupPtr shown = OdDgViewGroup::cast(group.openObject().get());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown->getName(), OdString(L"Default view group"));
    EXPECT_EQ(shown->getViewIds().size(), 8u);
  }
}

TEST_F(V7SetUp, WithoutAViewsLayoutTheViewsKeepTheirWindows)
{
  // The windows a new view group gives its views.
  OdDgModelPtr m = model();
  // The group is made and its model made active before the windows are noted, so that the
  // conversion finds this group already in place.
  const OdDgElementId groupId = m->getViewGroup(true);
  db->setActiveModelId(m->elementId());
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
  std::vector<std::array<OdInt64, 4>> before;
  for (const OdDgElementId& id : group->getViewIds())
    before.push_back(OdDgView::cast(id.openObject().get())->getWindowRectangle());
  setUp(V7FileBuilder(false));
  std::vector<std::array<OdInt64, 4>> after;
  for (int v = 0; v < 8; ++v)
    after.push_back(view(v)->getWindowRectangle());
  // Comparing whole vectors also checks the number of views: after holds eight windows, so the
  // group must have had eight to begin with.
  EXPECT_EQ(after, before);
}

TEST_F(V7SetUp, CameraViewsTakeTheCameraOfTheApplicationHeader)
{
  V7FileBuilder file(true);
  const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Origin in front of the eye (d.z < 0) in view 0, behind it in view 1.
  setView(file, 0, 0, ~0ull, {-50, -50, -300}, {100, 100, 200}, identity, true);
  // The origin is the corner of the view volume and the second triple its extent. The eye is at
  // zero, so view 0 spans z from -300 to -100, while view 1 starts at 100 with a negative depth.
  setView(file, 1, 0, ~0ull, {-50, -50, 100}, {100, 100, -20}, identity, true);
  auto e = file.element(66, 9);
  e.range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0).dfloat(0).dfloat(0);
  for (int i = 0; i < 8; ++i)
  {
    // Bit 22 turns the camera on and is given to views 0 and 1. Bit 16 is given to view 0 alone,
    // and the other six views have no flags.
    const std::int32_t flags = i < 2 ? (1 << 22) | (i == 0 ? (1 << 16) : 0) : 0;
    e.offsetInt32(flags).word(0).word(0).dfloat(0);
    // angle, focal length, eye position
    e.dfloat(i == 0 ? 0.5 : 0.0).dfloat(100.0).dfloat(0).dfloat(0).dfloat(0);
    e.words(std::vector<std::uint16_t>(32, 0));
  }
  e.words(std::vector<std::uint16_t>(61, 0)).done();
  setUp(file);

  OdDgViewPtr v0 = view(0);
  ASSERT_TRUE(v0->isCameraOn());
  EXPECT_EQ(v0->getCameraPosition(), (std::array<double, 3>{{0, 0, 0}}));
  EXPECT_DOUBLE_EQ(v0->getCameraFocalLength(), 100.0);
  EXPECT_DOUBLE_EQ(v0->getCameraLensAngle(), 0.5);
  // The rectangle runs from the x and y of the volume's origin to that plus its extent: -50 + 100
  // = 50.
  EXPECT_EQ(v0->getCameraVisibleRectangle(), (std::array<double, 4>{{-50, -50, 50, 50}}));
  // d.z = -300 < 0: the back plane at 300; delta.z > 0: the front at 100.
  EXPECT_DOUBLE_EQ(v0->getCameraBackClippingDistance(), 300.0);
  // The near face lies at -300 + 200 = -100, so its distance from the eye is 100.
  EXPECT_DOUBLE_EQ(v0->getCameraFrontClippingDistance(), 100.0);
  EXPECT_TRUE(v0->getViewFlag16());

  OdDgViewPtr v1 = view(1);
  ASSERT_TRUE(v1->isCameraOn());
  // A camera of angle 0 keeps the angle the view had.
  const double k = 1.0;  // the rectangle is centred on the axis: |c| = 0
  // With the origin at z = 100 the back distance is its negative, -100. The front distance is the
  // stored depth of -20 and not a sum with the origin.
  EXPECT_DOUBLE_EQ(v1->getCameraBackClippingDistance(), -100.0 / k);
  EXPECT_DOUBLE_EQ(v1->getCameraFrontClippingDistance(), -20.0 / k);
  // View 1 has its camera on but lacks bit 16 in its flags, so flag 16 stays off.
  EXPECT_FALSE(v1->getViewFlag16());
  EXPECT_FALSE(view(2)->isCameraOn());
}

TEST_F(V7SetUp, AFileWithoutAnyTableRecordGetsTheDefaults)
{
  // The file holds just what the builder puts there by itself, so names, descriptions, symbology
  // and line styles must come from the conversion's defaults.
  setUp(V7FileBuilder(false));
  std::vector<OdString> expect;
  for (int l = 1; l <= 63; ++l)
    expect.push_back(OdString().format(L"Level %d", l));
  EXPECT_EQ(levelNames(), expect);
  for (OdUInt32 id = 1; id <= 63; ++id)
    EXPECT_TRUE(level(id)->getDescription().isEmpty());
  // Without level symbology in the file the colour override stays off, unlike in
  // LevelsTakeTheFilesLevelSymbology.
  EXPECT_FALSE(level(1)->getUseOverrideColor());
  EXPECT_EQ(converter->findLineStyle(1), 0);
}
