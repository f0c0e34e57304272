#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

using namespace dgtest;

namespace
{
using dbtest::codeOf;

struct SettingLog : OdDgDatabaseReactor
{
  std::vector<int> kinds;
  void addRef() override {}
  void release() override {}
  void settingChanged(const OdDgDatabase*, int kind) override { kinds.push_back(kind); }
};

class DgnSettings : public dbtest::FreshDatabase
{
};
} // namespace

TEST_F(DgnSettings, SettersStoreTellTheReactorsAndUndo)
{
  SettingLog log;
  db->addReactor(&log);
  db->startTransaction();
  db->setActiveLevelEntryId(65);
  db->setActiveColor(3);
  db->setField0D0(7);
  db->setActiveLineStyleEntryId(2);
  db->setActiveLineWeight(4);
  db->setFieldED8(1, 2, 3, 4, 5);
  db->setFieldF08(9, 10);
  db->setUnitsCode(5);
  db->endTransaction();
  EXPECT_EQ(log.kinds, (std::vector<int>{2, 3, 4, 5, 6, 9, 10}));
  const OdDgHeaderSettings s = db->headerSettings();
  EXPECT_EQ(db->getActiveLevelEntryId(), 65u);
  EXPECT_EQ(db->getActiveColor(), 3u);
  EXPECT_EQ(s.getField0D0(), 7);
  EXPECT_EQ(s.getActiveLineStyleEntryId(), 2);
  EXPECT_EQ(s.getActiveLineWeight(), 4);
  EXPECT_DOUBLE_EQ(s.getFieldEF8(), 5.0);
  EXPECT_EQ(s.getFieldF0C(), 10);
  EXPECT_EQ(s.getUnitsCode(), 5);
  db->undo();
  EXPECT_EQ(db->getActiveLevelEntryId(), 64u);
  EXPECT_EQ(db->getActiveColor(), 2u);                 // a new drawing's colour
  EXPECT_EQ(db->headerSettings().getUnitsCode(), 0);
  db->removeReactor(&log);

  // Without a design file header there is nothing to set.
  OdDgDatabasePtr empty = services->createDatabase();
  EXPECT_EQ(codeOf([&] { empty->setActiveColor(1); }), eNotInDatabase);
}

TEST_F(DgnSettings, ANewHeaderHoldsItsDefaultsAndKeepsThemThroughASave)
{
  auto check = [](OdDgDatabase* d) {
    const OdDgHeaderSettings s = d->headerSettings();
    ASSERT_TRUE(s.isValid());
    EXPECT_EQ(s.getLockFlagWord1(), 0x0410);
    EXPECT_EQ(s.getLockFlagWord2(), 0x30200600);
    EXPECT_EQ(s.getLockFlagWord3(), 0);
    EXPECT_EQ(s.getLightingFlagWord(), 0x3955);
    EXPECT_EQ(s.getActiveLevelEntryId(), 64);
    EXPECT_EQ(s.getActiveColor(), 2);
    EXPECT_EQ(s.getField0D0(), -1);
    EXPECT_EQ(s.getFieldED8(), 1.0);
    EXPECT_EQ(s.getFieldEE0(), 45.0);
    EXPECT_EQ(s.getFieldEE8(), -45.0);
    EXPECT_EQ(s.getFieldEF8(), 10000.0);
    EXPECT_EQ(s.getSolarDateTimeWord(), 0x66000A01);
    EXPECT_EQ(s.getSolarYear(), 2001);
    EXPECT_EQ(s.getSolarGmtOffset(), -5.0);
    EXPECT_EQ(s.getSolarLatitude().degrees, 39);
    EXPECT_EQ(s.getSolarLatitude().minutes, 56);
    EXPECT_EQ(s.getSolarLongitude().degrees, -75);
    EXPECT_EQ(s.getSolarLongitude().minutes, 9);
    EXPECT_TRUE(s.getText2D0().isEmpty());
    // A sample of the other settings through their accessors.
    EXPECT_EQ(s.getField000(), 8);
    EXPECT_EQ(s.getField00C(), 70u);
    EXPECT_EQ(s.getField0D4(), 2048u);
    EXPECT_EQ(s.getField1FC(), 1u);
    EXPECT_EQ(s.getField23C(), 2u);
    EXPECT_EQ(s.getField248(), 256u);
    EXPECT_EQ(s.getField2C0(), 1);
    EXPECT_EQ(s.getFieldAD0(), 1.0);
    EXPECT_EQ(s.getField13A8(), 2000.0);
    EXPECT_EQ(s.getField13DC(), 7);
    EXPECT_EQ(s.getField13E0(), 90.0);
    EXPECT_EQ(s.getField1438(), 30.0);
    EXPECT_EQ(s.getField1468(), 90.0);
    EXPECT_EQ(s.getField147A(), 3u);
    EXPECT_EQ(s.getField1483(), 3u);
    EXPECT_EQ(s.getField156C(), 512u);
    EXPECT_EQ(s.getField1620(), 0.75);
    EXPECT_EQ(s.getField1648(), 0.02);
    EXPECT_EQ(s.getField165A(), 7);
    EXPECT_EQ(s.getField165C(), 2000);
    EXPECT_EQ(s.getField170C(), 5);
    EXPECT_EQ(s.getField090().y, -1866.0);
    EXPECT_EQ(s.getField0A8().z, 100000.0);
    EXPECT_EQ(s.getSolarDirection().z, 1.0);
    EXPECT_EQ(s.getAmbientLightColor().intensity, 0.3);
    EXPECT_EQ(s.getViewLightColor().red, 1.0);
    EXPECT_FALSE(s.getField2C6Bit0());
    EXPECT_TRUE(s.getImageBackgroundName().isEmpty());
    // Fields without a setting of their own, read from the bytes: the
    // text style block's height, a matrix's last diagonal value, the
    // ambient intensity and the integer records' fourth values.
    const OdDgElementPtr header = d->getDesignFileHeaderId().openObject();
    const OdDgByteArray& r = header->recordBytes();
    ASSERT_EQ(r.size(), OdDgHeaderSettings::kFieldsStart + OdDgHeaderSettings::kFieldsSize);
    auto f64 = [&](std::size_t at) {
      double v;
      std::memcpy(&v, r.data() + OdDgHeaderSettings::kFieldsStart + at, 8);
      return v;
    };
    auto i32 = [&](std::size_t at) {
      OdInt32 v;
      std::memcpy(&v, r.data() + OdDgHeaderSettings::kFieldsStart + at, 4);
      return v;
    };
    // The text style block's width: the new drawing's text set-up gives
    // it the host's default text size (the record's own default is 5000).
    EXPECT_EQ(f64(0x0140), 2500.0);
    EXPECT_EQ(f64(0x14E0), 1.0);
    EXPECT_EQ(f64(0x15F0), 0.3);
    EXPECT_EQ(f64(0x1650), 0.5);
    EXPECT_EQ(f64(0x1470), 10000.0);
    EXPECT_EQ(i32(0x2520), 1);
    EXPECT_EQ(i32(0x2534), 1);
    EXPECT_EQ(i32(0x258C), 1);
    EXPECT_EQ(i32(0x2590), 0);
  };
  check(db.get());
  const std::string path = "/tmp/vt_dgn_header_defaults_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  check(back.get());
}

TEST_F(DgnSettings, ImageBackgroundNameAndOtherAccessorsChangeOnlyTheirBytes)
{
  OdDgHeaderSettings s = db->headerSettings();
  const OdDgByteArray before = db->getDesignFileHeaderId().openObject()->recordBytes();
  db->setImageBackgroundName(OdString("sky.jpg"));
  EXPECT_EQ(s.getImageBackgroundName(), OdString("sky.jpg"));
  // 300 bytes keep 255, and the byte after the field is untouched.
  db->setImageBackgroundName(OdString(std::string(300, 'n')));
  EXPECT_EQ(s.getImageBackgroundName(), OdString(std::string(255, 'n')));
  s.setField2C6Bit0(true);
  EXPECT_TRUE(s.getField2C6Bit0());
  s.setAmbientLightColor(OdDgHeaderColor{0.5, 0.25, 0.125, 0.75});
  EXPECT_EQ(s.getAmbientLightColor().blue, 0.125);
  s.setField1658(-3);
  EXPECT_EQ(s.getField1658(), -3);
  s.setField1658(0);
  s.setField2C6Bit0(false);
  s.setAmbientLightColor(OdDgHeaderColor{1, 1, 1, 0.3});
  db->setImageBackgroundName(OdString());
  const OdDgByteArray after = db->getDesignFileHeaderId().openObject()->recordBytes();
  // Only the name's field differs: its unused bytes keep what the long
  // name left there.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i)
  {
    const std::size_t at = i - OdDgHeaderSettings::kFieldsStart;
    if (i >= OdDgHeaderSettings::kFieldsStart && at > 0x1810 && at < 0x1810 + 256)
      continue;
    ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
}

TEST_F(DgnSettings, TextSettingsKeepTheirLengthAndTellTheirKind)
{
  SettingLog log;
  db->addReactor(&log);
  db->setText2D0(OdString("abcdefghij"));
  db->setText2D0(OdString("xyz"));
  EXPECT_EQ(db->headerSettings().getText2D0(), OdString("xyz"));
  // 600 characters keep their first 511 and leave the next text alone.
  db->setText6D0(OdString("next"));
  db->setTextAD8(OdString("after"));
  db->setText2D0(OdString(std::string(600, 'q')));
  const OdDgHeaderSettings s = db->headerSettings();
  EXPECT_EQ(s.getText2D0(), OdString(std::string(511, 'q')));
  EXPECT_EQ(s.getText6D0(), OdString("next"));
  EXPECT_EQ(s.getTextAD8(), OdString("after"));
  // 511 characters with one beyond the basic plane at the end: the pair
  // does not fit whole and is left out.
  std::wstring wide(510, L'w');
  wide.push_back(static_cast<wchar_t>(0x1F600));
  db->setTextF0E(OdString(wide));
  EXPECT_EQ(db->headerSettings().getTextF0E(), OdString(std::wstring(510, L'w')));
  db->setTextF0E(OdString(std::wstring(1, static_cast<wchar_t>(0x1F600))));
  EXPECT_EQ(db->headerSettings().getTextF0EAlt(), OdString(std::wstring(1, static_cast<wchar_t>(0x1F600))));
  EXPECT_EQ(log.kinds, (std::vector<int>{8, 8, 8, 9, 8, 10, 10}));
  db->removeReactor(&log);
}

// Values the database turns on their way to and from the header: the units
// code the host is given, and the setting at 0x0234 that counts from
// another start than the file.
TEST_F(DgnSettings, TranslatedSettingsReadAndStoreTheirOwnValues)
{
  const struct
  {
    OdInt16 stored;
    OdUInt16 read;
  } units[] = {{20, 20}, {21, 0}, {0, 0}, {-1, 0}};
  for (const auto& u : units)
  {
    db->setUnitsCode(u.stored);
    EXPECT_EQ(db->getUnitsCode(), u.read) << u.stored;
  }
  const struct
  {
    OdUInt16 set, stored;
  } field[] = {{1, 4}, {2, 1}, {3, 2}, {4, 3}, {0, 0}, {5, 0}};
  for (const auto& f : field)
  {
    SCOPED_TRACE(f.set);
    db->setField234(f.set);
    EXPECT_EQ(db->headerSettings().getField234(), f.stored);
    EXPECT_EQ(db->getField234(), f.set <= 4 ? f.set : 0);
  }
  OdDgElementPtr header = db->getDesignFileHeaderId().openObject();
  ASSERT_TRUE(OdDgHeaderSettings(header.get()).setField234(5));
  EXPECT_EQ(db->getField234(), 0);
}

TEST_F(DgnSettings, ARegisteredApplicationNameIsAddedOnce)
{
  EXPECT_TRUE(db->addRegAppName(OdString("Survey")));
  EXPECT_FALSE(db->addRegAppName(OdString("Survey")));
  EXPECT_TRUE(db->addRegAppName(OdString("survey")));
  std::vector<std::string> names;
  OdDgElementPtr table = db->getRegAppTable();
  ASSERT_FALSE(table.isNull());
  for (const OdDgElementId& id : table->childIds())
    if (!id.isErased())
      names.push_back(OdAnsiString(odDgTableRecordName(id.openObject().get())).c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Survey", "survey"}));
  EXPECT_EQ(odDgTableGetAt(table.get(), OdString("Survey")).openObject()->ownerId(), table->elementId());
}

TEST_F(DgnSettings, ActiveViewGroupAndDefaultModelTakeOnlyTheirKind)
{
  SettingLog log;
  db->addReactor(&log);
  const OdDgElementId model = db->modelAt(0)->elementId();
  EXPECT_EQ(codeOf([&] { db->setActiveViewGroupId(model); }), eInvalidInput);
  EXPECT_EQ(db->getActiveViewGroupHandle(), 0u);
  EXPECT_TRUE(log.kinds.empty());
  OdDgElementPtr group = odDgCreateElementFromRecord(record(97, 0, 60, 0));
  db->addElement(group.get(), 0);
  EXPECT_TRUE(db->getActiveViewGroupId().isNull());
  db->setActiveViewGroupId(group->elementId());
  EXPECT_EQ(db->getActiveViewGroupHandle(), group->elementId().getHandle());
  EXPECT_EQ(db->getActiveViewGroupId(), group->elementId());
  // A handle that names no view group answers null.
  db->headerSettings().setActiveViewGroupHandle(db->getFontTable()->elementId().getHandle());
  EXPECT_TRUE(db->getActiveViewGroupId().isNull());
  db->headerSettings().setActiveViewGroupHandle(group->elementId().getHandle());
  EXPECT_EQ(log.kinds, (std::vector<int>{7}));
  db->removeReactor(&log);

  EXPECT_EQ(codeOf([&] { db->setDefaultModelId(db->getFontTable()->elementId()); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { db->setDefaultModelId(OdDgElementId()); }), eWasErased);
  OdDgModelPtr second = OdDgModel::cast(OdDgModel::desc()->create().get());
  second->setEntryId(5);
  db->addElement(second.get(), 0);
  EXPECT_TRUE(db->setDefaultModelId(second->elementId()));
  EXPECT_EQ(db->getDefaultModelEntryId(), 5u);
}

TEST_F(DgnSettings, PlotSettingsStartWithTheirDefaults)
{
  EXPECT_EQ(std::string(OdAnsiString(db->getPlotPaperName()).c_str()), "ISO_A4_(210.00_x_297.00_MM)");
  double w = 0, h = 0, t = 0, b = 0, l = 0, r = 0;
  db->getPlotPaperSize(w, h);
  EXPECT_EQ(w, 210.0);
  EXPECT_EQ(h, 297.0);
  db->getPlotMargins(t, b, l, r);
  EXPECT_EQ(t, 20.0);
  EXPECT_EQ(b, 20.0);
  EXPECT_EQ(l, 7.5);
  EXPECT_EQ(r, 7.5);
  EXPECT_EQ(db->getPlotPaperUnits(), 1);
  EXPECT_TRUE(db->plotSettings().lineweights);
  EXPECT_TRUE(db->plotSettings().useStandardScale);
  EXPECT_EQ(db->plotSettings().windowUpperRightX, 100.0);
  db->setPlotMargins(1, 2, 3, 4);
  db->getPlotMargins(t, b, l, r);
  EXPECT_EQ(r, 4.0);
  OdUInt32 minor = 7;
  EXPECT_EQ(db->getFileVersion(&minor), 8u);
  EXPECT_EQ(minor, 0u);
  db->setStoredText(OdString("kept"));
  EXPECT_EQ(std::string(OdAnsiString(db->getStoredText()).c_str()), "kept");
}

TEST_F(DgnSettings, EveryPlotSettingIsKeptByItsPair)
{
  double a = 0, b = 0, c = 0, d = 0;
  // Defaults first, each then changed and read back through its own pair.
  EXPECT_TRUE(db->getPlotLineweights());
  EXPECT_FALSE(db->getPlotPaperSpaceLinetypeScale());
  EXPECT_FALSE(db->getPlotShowPlotStyles());
  EXPECT_EQ(db->getPlotRotation(), 0);
  EXPECT_TRUE(db->getPlotUseStandardScale());
  EXPECT_FALSE(db->getPlotFlag5());
  EXPECT_EQ(db->getPlotStandardScale(), 1.0);
  db->getPlotCustomScale(a, b);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 1.0);
  db->getPlotWindow(a, b, c, d);
  EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{0, 0, 100, 100}));
  db->getPlotOrigin(a, b);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(db->getPlotType(), 0);

  db->setPlotLineweights(false);
  db->setPlotPaperSpaceLinetypeScale(true);
  db->setPlotShowPlotStyles(true);
  db->setPlotRotation(2);
  db->setPlotUseStandardScale(false);
  db->setPlotFlag5(true);
  db->setPlotStandardScale(0.5);
  db->setPlotCustomScale(3, 4);
  db->setPlotWindow(1, 2, 3, 4);
  db->setPlotOrigin(5, 6);
  db->setPlotType(4);
  EXPECT_FALSE(db->getPlotLineweights());
  EXPECT_TRUE(db->getPlotPaperSpaceLinetypeScale());
  EXPECT_TRUE(db->getPlotShowPlotStyles());
  EXPECT_EQ(db->getPlotRotation(), 2);
  EXPECT_FALSE(db->getPlotUseStandardScale());
  EXPECT_TRUE(db->getPlotFlag5());
  EXPECT_EQ(db->getPlotStandardScale(), 0.5);
  db->getPlotCustomScale(a, b);
  EXPECT_EQ(a, 3.0);
  EXPECT_EQ(b, 4.0);
  db->getPlotWindow(a, b, c, d);
  EXPECT_EQ((std::vector<double>{a, b, c, d}), (std::vector<double>{1, 2, 3, 4}));
  db->getPlotOrigin(a, b);
  EXPECT_EQ(a, 5.0);
  EXPECT_EQ(b, 6.0);
  EXPECT_EQ(db->getPlotType(), 4);
  // The struct the layout extension reads sees the same values.
  EXPECT_EQ(db->plotSettings().customDenominator, 4.0);
  EXPECT_EQ(db->plotSettings().windowUpperRightY, 4.0);
}

TEST_F(DgnSettings, HeaderWordsReadThroughTheDatabase)
{
  OdDgHeaderSettings header = db->headerSettings();
  header.setField000(11);
  header.setField004(-12);
  header.setField008(13);
  header.setField00C(14);
  header.setLockFlagWord1(15);
  header.setLockFlagWord2(16);
  header.setLockFlagWord3(-17);
  EXPECT_EQ(db->getField000(), 11);
  EXPECT_EQ(db->getField004(), -12);
  EXPECT_EQ(db->getField008(), 13);
  EXPECT_EQ(db->getField00C(), 14u);
  EXPECT_EQ(db->getLockFlagWord1(), 15);
  EXPECT_EQ(db->getLockFlagWord2(), 16);
  EXPECT_EQ(db->getLockFlagWord3(), -17);
  db->setFilename(OdString("/some/where.dgn"));
  EXPECT_EQ(db->getFilename(), OdString("/some/where.dgn"));
}

TEST_F(DgnSettings, ASaveMakesAFileModelActiveInTheFileOnly)
{
  SettingLog log;
  db->addReactor(&log);
  db->setActiveModelId(db->modelAt(0)->elementId());
  EXPECT_EQ(log.kinds, (std::vector<int>{1}));
  const OdUInt32 activeBefore = db->getActiveModelEntryId();
  EXPECT_EQ(codeOf([&] { db->setActiveModelId(db->getFontTable()->elementId()); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { db->setActiveModelId(db->getLevelTableId()); }), eInvalidInput);
  EXPECT_EQ(db->getActiveModelEntryId(), activeBefore);
  EXPECT_EQ(log.kinds, (std::vector<int>{1}));        // a refusal tells nobody
  db->removeReactor(&log);

  db->headerSettings().setActiveModelEntryId(99);   // names no model
  EXPECT_TRUE(db->getActiveModelId().isNull());
  const std::string path = "/tmp/vt_dgn_settings_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  EXPECT_EQ(db->getActiveModelEntryId(), 99u);      // the save took its change back
  EXPECT_FALSE(db->hasUndo());
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  EXPECT_EQ(back->getActiveModelEntryId(), 0u);
  EXPECT_EQ(back->getActiveModelId(), back->modelAt(0)->elementId());
}

namespace
{
// A host that draws a fixed picture, or fails.
class PaintingServices : public OdDgHostAppServices
{
public:
  mutable int calls = 0;
  mutable OdUInt32 askedWidth = 0, askedHeight = 0;
  bool fail = false;
  OdDgThumbnailImage picture;
  bool renderThumbnail(OdDgDatabase*, OdUInt32 width, OdUInt32 height, OdDgThumbnailImage& image) const override
  {
    ++calls;
    askedWidth = width;
    askedHeight = height;
    if (fail)
      throw OdError(eInvalidInput);
    image = picture;
    return true;
  }
};
} // namespace

TEST(DgnThumbnail, RenderedPicturesArePackedAsBitmaps)
{
  OdDgModuleScope module;
  OdSmartPtr<PaintingServices> host(new OdRxObjectImpl<PaintingServices>(), kOdRxAttach);
  host->picture.width = 3;
  host->picture.height = 2;
  host->picture.palette.assign(1024, 0x11);
  host->picture.scanLineSize = 4;
  host->picture.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();

  OdDgByteArray bitmap;
  ASSERT_TRUE(db->createThumbnail(bitmap));
  EXPECT_EQ(host->askedWidth, 180u);
  EXPECT_EQ(host->askedHeight, 88u);
  ASSERT_EQ(bitmap.size(), 40u + 1024u + 8u);
  auto u32 = [&](std::size_t at) {
    return OdUInt32(bitmap[at]) | OdUInt32(bitmap[at + 1]) << 8 | OdUInt32(bitmap[at + 2]) << 16 |
           OdUInt32(bitmap[at + 3]) << 24;
  };
  EXPECT_EQ(u32(0), 40u);
  EXPECT_EQ(u32(4), 3u);
  EXPECT_EQ(u32(8), 2u);
  EXPECT_EQ(bitmap[12], 1);
  EXPECT_EQ(bitmap[14], 8);
  EXPECT_EQ(u32(20), 8u);
  EXPECT_EQ(u32(32), 256u);
  EXPECT_EQ(bitmap[40], 0x11);
  EXPECT_EQ(bitmap[40 + 1024 + 4], 4);
  // Nothing was stored: the database had no thumbnail and keeps none.
  OdDgByteArray stored;
  EXPECT_FALSE(db->getThumbnail(stored));
  EXPECT_TRUE(db->getKeepThumbnail());

  // A stored thumbnail with the keep flag stays through createThumbnail,
  // and updateThumbnail leaves it alone.
  const OdDgByteArray old = {40, 0, 0, 0, 9, 9};
  db->setThumbnail(old);
  ASSERT_TRUE(db->createThumbnail(bitmap));
  ASSERT_TRUE(db->getThumbnail(stored));
  EXPECT_EQ(stored, old);
  EXPECT_TRUE(db->getKeepThumbnail());
  const int calls = host->calls;
  EXPECT_EQ(db->updateThumbnail(), eAlreadyInDb);
  EXPECT_EQ(host->calls, calls);
  db->setKeepThumbnail(false);
  EXPECT_EQ(db->updateThumbnail(), eOk);
  ASSERT_TRUE(db->getThumbnail(stored));
  EXPECT_EQ(stored, bitmap);

  // A failing or lying host leaves everything as it was.
  db->setThumbnail(old);
  db->setKeepThumbnail(true);
  host->fail = true;
  EXPECT_EQ(dbtest::codeOf([&] { db->createThumbnail(bitmap); }), eInvalidInput);
  ASSERT_TRUE(db->getThumbnail(stored));
  EXPECT_EQ(stored, old);
  EXPECT_TRUE(db->getKeepThumbnail());
  host->fail = false;
  host->picture.pixels.resize(7);
  EXPECT_EQ(dbtest::codeOf([&] { db->createThumbnail(bitmap); }), eInvalidInput);
  EXPECT_EQ(dbtest::codeOf([] { OdDgDatabase::packThumbnail(OdDgThumbnailImage()); }), eInvalidInput);
}

TEST(DgnThumbnail, ASaveByNameRendersTheThumbnailWhenAsked)
{
  OdDgModuleScope module;
  OdSmartPtr<PaintingServices> host(new OdRxObjectImpl<PaintingServices>(), kOdRxAttach);
  host->picture.width = 1;
  host->picture.height = 1;
  host->picture.palette.assign(1024, 0x22);
  host->picture.scanLineSize = 4;
  host->picture.pixels = {7, 0, 0, 0};
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  db->setKeepThumbnail(false);
  const std::string path = "/tmp/vt_dgn_thumb_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  EXPECT_EQ(host->calls, 0);
  OdDgByteArray read;
  EXPECT_FALSE(OdDgDatabase::readThumbnailFromFile(OdString(path), read));
  db->writeFile(OdString(path), true);
  EXPECT_EQ(host->calls, 1);
  ASSERT_TRUE(OdDgDatabase::readThumbnailFromFile(OdString(path), read));
  OdDgByteArray stored;
  ASSERT_TRUE(db->getThumbnail(stored));
  EXPECT_EQ(read, stored);
  // A host that cannot draw fails the save before anything is written.
  std::remove(path.c_str());
  host->fail = true;
  EXPECT_THROW(db->writeFile(OdString(path), true), OdError);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f)
    std::fclose(f);
  std::remove(path.c_str());
}

TEST(DgnThumbnail, HostsThatCannotDrawRenderNothing)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr host = odDgCreateHostAppServices();
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  OdDgByteArray bitmap{1, 2};
  EXPECT_EQ(dbtest::codeOf([&] { db->createThumbnail(bitmap); }), eFileNotFound);
  EXPECT_TRUE(db->getKeepThumbnail());
  OdDgByteArray stored;
  EXPECT_FALSE(db->getThumbnail(stored));
}

TEST(DgnThumbnail, ASaveWithAThumbnailStoresTheRenderedPicture)
{
  OdDgModuleScope module;
  OdSmartPtr<PaintingServices> host(new OdRxObjectImpl<PaintingServices>(), kOdRxAttach);
  host->picture.width = 1;
  host->picture.height = 1;
  host->picture.palette.assign(8, 0x22);
  host->picture.scanLineSize = 4;
  host->picture.pixels = {7, 0, 0, 0};
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  db->setKeepThumbnail(false);

  OdSmartPtr<OdMemoryStream> plain = OdMemoryStream::create();
  db->writeFile(plain.get());
  EXPECT_EQ(host->calls, 0);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get(), true);
  EXPECT_EQ(host->calls, 1);
  OdDgDatabasePtr again = host->createDatabase();
  again->readFile(stream.get());
  OdDgByteArray stored;
  ASSERT_TRUE(again->getThumbnail(stored));
  EXPECT_EQ(stored, OdDgDatabase::packThumbnail(host->picture));

  // A host that cannot draw fails the save and writes nothing.
  OdDgHostAppServicesPtr blind = odDgCreateHostAppServices();
  OdDgDatabasePtr other = blind->createDatabase();
  other->initialize();
  other->setKeepThumbnail(false);
  OdSmartPtr<OdMemoryStream> none = OdMemoryStream::create();
  EXPECT_EQ(dbtest::codeOf([&] { other->writeFile(none.get(), true); }), eFileNotFound);
  EXPECT_EQ(none->length(), 0u);
}
