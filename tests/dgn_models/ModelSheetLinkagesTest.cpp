/*
 * Checks how a model's SheetDefinition is kept in three linkages of the model header: sheet,
 * annotation scale and extension value. The tests write a CDGModel with roundTrip, read the bytes
 * into a fresh model with readBack, and compare getters, linkage counts or whole streams; one does
 * this with models from sample DGN files. A value set through the definition marks its linkage for
 * rebuilding at the next write, while an unmarked linkage is carried as raw bytes. Decoding and
 * rebuilding need a live OdDgModuleScope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "linkages/DgLinkageKinds.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kSheetId = 0x56ED;
constexpr OdUInt16 kScaleId = 0x56EE;
constexpr OdUInt16 kExtensionId = 0x5701;

// Offsets count from the start of the linkage, its 4-byte header included. The memcpy is needed
// because the doubles are unaligned: origin X lies at 4 + 8 = 12. A value that would run past the
// end reads as zero.
template <typename T>
T at(const OdDgLinkageBytes& b, std::size_t pos)
{
  T v{};
  if (pos + sizeof v <= b.size())
    std::memcpy(&v, b.data() + pos, sizeof v);
  return v;
}

// Appends the value's bytes without padding, so the order and types of the calls are the layout. T
// is named at each call because a plain literal would go in as an int, whatever width the field
// has.
template <typename T>
void put(OdDgLinkageBytes& b, T v)
{
  const std::size_t n = b.size();
  b.resize(n + sizeof v);
  std::memcpy(b.data() + n, &v, sizeof v);
}

// Gives the earliest linkage with this id, or null if there is none. The pointer leads into the
// model's own list, so the model must outlive it and the list must not change meanwhile.
const OdDgLinkageBytes* first(const CDGModel& m, OdUInt16 id)
{
  for (const auto& i : m.linkages().items())
    if (i.id == id)
      return &i.bytes;
  return nullptr;
}

// A whole 316-byte sheet linkage as files store it, its reserved block
// filled so that a rebuild that dropped it would show.
OdDgLinkageBytes storedSheet(double originX, double width, double topMargin)
{
  // The parts add up to 316: a 4-byte header, 88 bytes of sheet values, 184 reserved bytes and
  // five doubles. The top margin therefore starts at 4 + 88 + 184 = 4 + 272, the offset the sample
  // file test reads.
  OdDgLinkageBytes b;
  put<OdUInt16>(b, OdDgLinkageIo::sizeWord(316, 0));
  put<OdUInt16>(b, kSheetId);
  put<OdUInt32>(b, 0x10000);  // boundary shown, print area not
  put<OdUInt32>(b, 0xAB);
  put<double>(b, originX);
  put<double>(b, -2.0);
  put<double>(b, 0.25);
  put<double>(b, width);
  put<double>(b, 300.0);
  put<OdUInt32>(b, 0xFFFFFF00);
  put<OdUInt32>(b, 0);
  put<OdUInt32>(b, 0x11);  // base 1, metric
  put<OdUInt32>(b, 0);
  put<double>(b, 1000.0);
  put<double>(b, 1.0);
  for (OdUInt16 c : {OdUInt16('m'), OdUInt16('m'), OdUInt16(0), OdUInt16(0)})
    put<OdUInt16>(b, c);
  // The values 1 to 184 all differ and none is zero, so a lost, shifted or cleared byte shows in a
  // comparison.
  for (int i = 0; i < 184; ++i)
    b.push_back(static_cast<OdUInt8>(i + 1));
  for (double v : {topMargin, 1.0, 2.0, 3.0, 1.0})
    put<double>(b, v);
  return b;
}

// Only the writing half; readBack is the other. The arguments are the same for each call, so they
// cannot make two streams differ.
OdDgModelBytes roundTrip(CDGModel& m)
{
  return m.toStream(1, 1000.0);
}

CDGModel readBack(const OdDgModelBytes& s)
{
  CDGModel r;
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_EQ(0, r.readFromStream(&s));
  return r;
}
} // namespace

TEST(DgModelSheetLinkages, ChangedSheetIsStoredAndReadBack)
{
  OdDgModuleScope module;
  CDGModel m;
  m.setName(OdString("Sheet"));
  // Type 1 makes this a sheet model; without it the sheet and extension linkages would not be
  // written.
  m.setType(1);
  SheetDefinition& d = m.sheetDefinition();
  d.setShowSheetBoundary(true);
  d.setShowPrintArea(false);
  d.setOrigin(5.0, 6.0);
  d.setRotation(0.5);
  d.setWidth(420.0);
  d.setHeight(297.0);
  d.setTopMargin(10.0);
  d.setLeftMargin(11.0);
  d.setBottomMargin(12.0);
  d.setRightMargin(13.0);
  // Numerator over denominator gives units per metre: 10000 / 254 is about 39.37, the inch.
  d.setSheetUnit(UnitDefinition{1, 1, 10000.0, 254.0, OdString("in")});
  d.setAnnotationScale(50.0);
  d.setExtensionValue(7);
  const OdDgModelBytes s = roundTrip(m);

  const CDGModel r = readBack(s);
  EXPECT_EQ(1u, r.linkages().count(kSheetId));
  EXPECT_EQ(1u, r.linkages().count(kScaleId));
  EXPECT_EQ(1u, r.linkages().count(kExtensionId));
  ASSERT_NE(nullptr, first(r, kSheetId));
  EXPECT_EQ(316u, first(r, kSheetId)->size());
  const SheetDefinition& g = r.sheetDefinition();
  EXPECT_TRUE(g.getShowSheetBoundary());
  EXPECT_FALSE(g.getShowPrintArea());
  EXPECT_EQ(5.0, g.getOriginX());
  EXPECT_EQ(6.0, g.getOriginY());
  EXPECT_EQ(0.5, g.getRotation());
  EXPECT_EQ(420.0, g.getWidth());
  EXPECT_EQ(297.0, g.getHeight());
  EXPECT_EQ(10.0, g.getTopMargin());
  EXPECT_EQ(11.0, g.getLeftMargin());
  EXPECT_EQ(12.0, g.getBottomMargin());
  EXPECT_EQ(13.0, g.getRightMargin());
  EXPECT_EQ(OdString("in"), g.getSheetUnit().label);
  EXPECT_EQ(1u, g.getSheetUnit().system);
  EXPECT_EQ(254.0, g.getSheetUnit().denominator);
  EXPECT_EQ(50.0, g.getAnnotationScale());
  EXPECT_EQ(7, g.getExtensionValue());
  // Reading leaves nothing marked: writing again rebuilds nothing.
  EXPECT_FALSE(g.sheetLinkageChanged() || g.annotationScaleLinkageChanged() || g.extensionLinkageChanged());
  CDGModel again = readBack(s);
  EXPECT_EQ(s, roundTrip(again));
}

TEST(DgModelSheetLinkages, DefaultsRemoveTheirLinkageAndDesignModelsKeepOnlyTheScale)
{
  OdDgModuleScope module;
  CDGModel sheet;
  sheet.setType(1);
  sheet.sheetDefinition().setAnnotationScale(4.0);
  sheet.sheetDefinition().setExtensionValue(3);
  CDGModel r = readBack(roundTrip(sheet));
  // The linkages must be there first, or their absence after the reset would prove nothing.
  ASSERT_EQ(1u, r.linkages().count(kScaleId));
  ASSERT_EQ(1u, r.linkages().count(kExtensionId));
  // Back to the defaults: the linkages go.
  r.sheetDefinition().setAnnotationScale(1.0);
  r.sheetDefinition().setExtensionValue(0);
  const CDGModel back = readBack(roundTrip(r));
  EXPECT_EQ(0u, back.linkages().count(kScaleId));
  EXPECT_EQ(0u, back.linkages().count(kExtensionId));
  EXPECT_EQ(1.0, back.sheetDefinition().getAnnotationScale());

  // A design model stores its annotation scale but no sheet.
  CDGModel design;
  design.sheetDefinition().setWidth(500.0);
  design.sheetDefinition().setExtensionValue(9);
  design.sheetDefinition().setAnnotationScale(2.0);
  const CDGModel d = readBack(roundTrip(design));
  EXPECT_EQ(0u, d.linkages().count(kSheetId));
  EXPECT_EQ(0u, d.linkages().count(kExtensionId));
  EXPECT_EQ(1u, d.linkages().count(kScaleId));
  EXPECT_EQ(2.0, d.sheetDefinition().getAnnotationScale());
  // The 500 set above is dropped on writing, and 297 is the width of a model without a sheet
  // linkage.
  EXPECT_EQ(297.0, d.sheetDefinition().getWidth());
}

TEST(DgModelSheetLinkages, StoredSheetKeepsItsBytesAndAnEditOnlyItsField)
{
  OdDgModuleScope module;
  CDGModel m;
  m.setType(1);
  // The bytes go in raw and m's own sheet definition stays untouched, so the write carries them as
  // they are. They are decoded only when the stream is read back.
  m.linkages().add(kSheetId, storedSheet(10.0, 400.0, 7.0));
  const OdDgModelBytes s = roundTrip(m);
  CDGModel r = readBack(s);
  EXPECT_EQ(10.0, r.sheetDefinition().getOriginX());
  EXPECT_EQ(-2.0, r.sheetDefinition().getOriginY());
  EXPECT_EQ(400.0, r.sheetDefinition().getWidth());
  EXPECT_EQ(7.0, r.sheetDefinition().getTopMargin());
  EXPECT_TRUE(r.sheetDefinition().getShowSheetBoundary());
  EXPECT_FALSE(r.sheetDefinition().getShowPrintArea());
  EXPECT_EQ(OdString("mm"), r.sheetDefinition().getSheetUnit().label);
  // Unchanged: byte for byte.
  EXPECT_EQ(s, roundTrip(r));

  // One value edited: the linkage stays in its place and its size, the
  // carried words and reserved block stay, the edited value changes.
  r.sheetDefinition().setOrigin(99.0, -2.0);
  const CDGModel e = readBack(roundTrip(r));
  ASSERT_EQ(1u, e.linkages().count(kSheetId));
  const OdDgLinkageBytes& b = *first(e, kSheetId);
  // Built afresh with only origin X changed from 10 to 99, so one comparison covers size, carried
  // words, label, margins and reserved block.
  const OdDgLinkageBytes want = storedSheet(99.0, 400.0, 7.0);
  EXPECT_EQ(want, b);
  EXPECT_EQ(99.0, e.sheetDefinition().getOriginX());
}

TEST(DgModelSheetLinkages, ShortOrUnregisteredLinkagesAreCarried)
{
  OdDgLinkageBytes shortSheet = storedSheet(10.0, 400.0, 7.0);
  shortSheet.resize(40);  // shorter than the sheet part: defaults
  // The size word must agree with the cut length, so it is made anew and stored low byte first.
  shortSheet[0] = static_cast<OdUInt8>(OdDgLinkageIo::sizeWord(40, 0));
  shortSheet[1] = static_cast<OdUInt8>(OdDgLinkageIo::sizeWord(40, 0) >> 8);
  {
    // The module lives for this block only, which leaves the second half without the linkage
    // classes.
    OdDgModuleScope module;
    CDGModel m;
    m.setType(1);
    m.linkages().add(kSheetId, shortSheet);
    const OdDgModelBytes s = roundTrip(m);
    CDGModel r = readBack(s);
    // A sheet linkage that is present but too short gives 2970 by 2100, unlike the width of 297
    // when there is none.
    EXPECT_EQ(2970.0, r.sheetDefinition().getWidth());
    EXPECT_EQ(2100.0, r.sheetDefinition().getHeight());
    EXPECT_EQ(s, roundTrip(r));
  }
  // Without the linkage classes the sheet is not read and the bytes stay.
  CDGModel m;
  m.setType(1);
  m.linkages().add(kSheetId, storedSheet(10.0, 400.0, 7.0));
  const OdDgModelBytes s = roundTrip(m);
  CDGModel r = readBack(s);
  EXPECT_EQ(0.0, r.sheetDefinition().getOriginX());
  EXPECT_EQ(s, roundTrip(r));
  // Rebuilding then needs the classes.
  r.sheetDefinition().setWidth(1.0);
  // The new width marks the sheet linkage for rebuilding, so this write throws where the unchanged
  // one above succeeded.
  EXPECT_THROW(roundTrip(r), OdError);
}

// Every sample model with a sheet linkage: the sheet definition holds the
// linkage's values at their stored offsets.
TEST(DgModelSheetLinkages, SampleFilesSheetsEqualTheirLinkages)
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* dd = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(dd))
      {
        const std::string name = e->d_name;
        // The length test also guards the subtraction: for a three-letter name without the ending,
        // 3 - 4 wraps to npos, which equals the result of the failed rfind.
        if (name.size() > 4 && name.rfind(".dgn") == name.size() - 4)
          files.push_back(dir + "/" + name);
      }
      closedir(dd);
    }
  }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int sheets = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    for (const OdDgModelPtr& model : db->models())
    {
      const OdDgModelBytes& s = model->headerData();
      if (s.size() < CDGModel::kFixedSize)
        continue;
      CDGModel m;
      ASSERT_EQ(0, m.readFromStream(&s));
      if (const OdDgLinkageBytes* b = first(m, kScaleId))
        if (b->size() >= 4 + 40)
          EXPECT_EQ(at<double>(*b, 4 + 24), m.sheetDefinition().getAnnotationScale());
      const OdDgLinkageBytes* b = first(m, kSheetId);
      // The first 88 bytes after the header end with the unit label. A shorter linkage reads as
      // defaults, so its bytes cannot be compared with the getters.
      if (!b || b->size() < 4 + 88)
        continue;
      ++sheets;
      const SheetDefinition& d = m.sheetDefinition();
      // Both flags share one word, boundary in bit 16 and print area in bit 0: 0x10000 means
      // boundary shown, print area not.
      EXPECT_EQ(((at<OdUInt32>(*b, 4) >> 16) & 1u) != 0, d.getShowSheetBoundary());
      EXPECT_EQ((at<OdUInt32>(*b, 4) & 1u) != 0, d.getShowPrintArea());
      EXPECT_EQ(at<double>(*b, 4 + 8), d.getOriginX());
      EXPECT_EQ(at<double>(*b, 4 + 16), d.getOriginY());
      EXPECT_EQ(at<double>(*b, 4 + 24), d.getRotation());
      EXPECT_EQ(at<double>(*b, 4 + 32), d.getWidth());
      EXPECT_EQ(at<double>(*b, 4 + 40), d.getHeight());
      EXPECT_EQ(at<double>(*b, 4 + 64), d.getSheetUnit().numerator);
      EXPECT_EQ(at<double>(*b, 4 + 72), d.getSheetUnit().denominator);
      // The margins lie behind the reserved block. In a shorter linkage at() would give 0 for
      // them, which is no stored value.
      if (b->size() >= 4 + 312)
      {
        EXPECT_EQ(at<double>(*b, 4 + 272), d.getTopMargin());
        EXPECT_EQ(at<double>(*b, 4 + 296), d.getRightMargin());
      }
      // Read and written unchanged, the header keeps its sheet bytes.
      const OdDgModelBytes out = m.toStreamAsIs();
      const CDGModel back = readBack(out);
      ASSERT_NE(nullptr, first(back, kSheetId));
      EXPECT_EQ(*b, *first(back, kSheetId));
    }
  }
  // The count goes into the test report, where a run that met no sheets can be told from one that
  // compared some.
  RecordProperty("sheets", sheets);
}

// A last linkage whose header gives no size runs to the end of the area:
// linkages added later go before it, so that they read back as themselves.
TEST(DgModelSheetLinkages, NewLinkagesStayBeforeOneRunningToTheEnd)
{
  OdDgModuleScope module;
  OdDgLinkageBytes open;
  put<OdUInt16>(open, 0xF000);  // size bits 0: the rest of the area
  put<OdUInt16>(open, 0x01FF);
  put<OdUInt32>(open, 0x0B);
  CDGModel m;
  m.setName(OdString("Model"));
  m.linkages().add(0x01FF, open);
  const OdDgModelBytes s = roundTrip(m);
  CDGModel r = readBack(s);
  ASSERT_FALSE(r.linkages().empty());
  // Set on the read model, where the open linkage already stands last. A scale linkage written
  // behind it would be taken as part of its bytes, and the scale would read back as 1.0.
  r.sheetDefinition().setAnnotationScale(1.5);
  r.setDescription(OdString("Plan"));
  const CDGModel back = readBack(roundTrip(r));
  EXPECT_EQ(1.5, back.sheetDefinition().getAnnotationScale());
  EXPECT_EQ(OdString("Plan"), back.getDescription());
  EXPECT_EQ(OdString("Model"), back.getName());
  ASSERT_FALSE(back.linkages().empty());
  EXPECT_EQ(0x01FF, back.linkages().items().back().id);
  EXPECT_EQ(r.linkages().items().back().bytes, back.linkages().items().back().bytes);
}
