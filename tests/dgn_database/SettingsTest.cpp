#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <type_traits>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_load/DgnFixtures.h"
#include "database/DgDatabase.h"
#include "geometry/DgLinearElements.h"
#include "models/DgViewClasses.h"
#include "module/DgModule.h"
#include "tables/DgColorTable.h"
#include "tables/DgTables.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdGsBitmapDevice.h"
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
  // The header still names the default model's own group.
  const OdDgElementId own = db->getActiveViewGroupId();
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(codeOf([&] { db->setActiveViewGroupId(model); }), eInvalidInput);
  EXPECT_EQ(db->getActiveViewGroupHandle(), own.getHandle());
  EXPECT_TRUE(log.kinds.empty());
  OdDgElementPtr group = odDgCreateElementFromRecord(record(97, 0, 60, 0));
  db->addElement(group.get(), 0);
  EXPECT_EQ(db->getActiveViewGroupId(), own);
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
  EXPECT_EQ(codeOf([&] { db->setDefaultModelId(OdDgElementId()); }), eNullObjectId);
  OdDgModelPtr second = OdDgModel::cast(OdDgModel::desc()->create().get());
  second->setEntryId(5);
  db->addElement(second.get(), 0);
  EXPECT_TRUE(db->setDefaultModelId(second->elementId()));
  EXPECT_EQ(db->getDefaultModelEntryId(), 5u);
  // An erased model cannot be opened: the header keeps the default it has.
  db->eraseElement(second->elementId());
  EXPECT_EQ(codeOf([&] { db->setDefaultModelId(second->elementId()); }), eWasErased);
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

namespace
{
// A value of each kind the header keeps, different for every `n`.
template <class T> T sampleValue(int n) { return static_cast<T>(n + 1); }
template <> bool sampleValue<bool>(int n) { return n % 2 == 0; }
template <> OdGePoint3d sampleValue<OdGePoint3d>(int n) { return OdGePoint3d(n + 0.5, -n - 1.0, 2.0 * n); }
template <> OdDgHeaderColor sampleValue<OdDgHeaderColor>(int n)
{
  OdDgHeaderColor c;
  c.red = 0.1 * n;
  c.green = 0.25;
  c.blue = 1.0 - 0.01 * n;
  c.intensity = n + 3.0;
  return c;
}
template <> OdDgLineStyleInfo sampleValue<OdDgLineStyleInfo>(int n)
{
  OdDgLineStyleInfo info;
  info.intValue = n + 7;
  for (int i = 0; i < 4; ++i)
    info.values[i] = n * 10.0 + i;
  return info;
}
bool sameValue(double a, double b) { return a == b; }
bool sameValue(const OdGePoint3d& a, const OdGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool sameValue(const OdDgHeaderColor& a, const OdDgHeaderColor& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.intensity == b.intensity;
}
bool sameValue(const OdDgLineStyleInfo& a, const OdDgLineStyleInfo& b)
{
  return a.intValue == b.intValue && std::equal(a.values, a.values + 4, b.values);
}
template <class T> bool sameValue(T a, T b) { return a == b; }
} // namespace

// Every setting the database passes through plainly: the setter stores
// into the header (and nowhere else: the previous settings keep their
// values), tells nobody, and undo puts the old value back.
TEST_F(DgnSettings, EveryPassThroughStoresInTheHeaderAndUndoes)
{
  SettingLog log;
  db->addReactor(&log);
  std::vector<std::string> wrong;
  std::vector<std::function<bool()>> kept;
  int n = 0;
  db->startTransaction();
#define DG_DB_GETTER(Name, Type)
#define DG_DB_NOTIFYING(Name, Type, Arg, Kind)
#define DG_DB_SETTING(Name, Type, Arg)                                                              \
  {                                                                                                 \
    typedef std::decay<Arg>::type ArgType;                                                          \
    const ArgType value = sampleValue<ArgType>(n);                                                  \
    db->set##Name(value);                                                                           \
    if (!sameValue(db->get##Name(), static_cast<Type>(value)) ||                                    \
        !sameValue(db->headerSettings().get##Name(), static_cast<Type>(value)))                     \
      wrong.push_back(#Name);                                                                       \
    kept.push_back([this, value] { return sameValue(db->get##Name(), static_cast<Type>(value)); });\
    ++n;                                                                                            \
  }
#include "database/DgDatabaseSettings.def"
#undef DG_DB_SETTING
#undef DG_DB_GETTER
#undef DG_DB_NOTIFYING
  db->endTransaction();
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_GT(n, 80);                                       // the table expanded
  // Each value is still there after all the others were stored.
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_TRUE(kept[i]()) << "setting " << i;
  EXPECT_TRUE(log.kinds.empty());
  db->undo();
  EXPECT_DOUBLE_EQ(db->getField13E0(), 90.0);            // the defaults are back
  EXPECT_EQ(db->getField1478(), 6u);
  EXPECT_TRUE(db->getAmbientLightOn());
  EXPECT_FALSE(db->getSolarLightOn());
  EXPECT_DOUBLE_EQ(db->getAmbientLightColor().intensity, 0.3);
  EXPECT_DOUBLE_EQ(db->getField0A8().x, 100000.0);
  db->removeReactor(&log);
}

// The settings whose setters tell the reactors one by one, and those read
// through the database beside their own setters.
TEST_F(DgnSettings, SingleSettersTellTheirKindAndGettersReadTheHeader)
{
  SettingLog log;
  db->addReactor(&log);
  db->setFieldED8(1.5);
  db->setFieldEE0(2.5);
  db->setFieldEE8(3.5);
  db->setFieldEF0(4.5);
  db->setFieldEF8(5.5);
  db->setFieldF08(6);
  db->setFieldF0C(7);
  db->setTextF0EAlt(OdString("alt"));
  EXPECT_EQ(log.kinds, (std::vector<int>{9, 9, 9, 9, 9, 10, 10, 10}));
  db->removeReactor(&log);
  const OdDgHeaderSettings s = db->headerSettings();
  const double doubles[] = {s.getFieldED8(), s.getFieldEE0(), s.getFieldEE8(), s.getFieldEF0(), s.getFieldEF8()};
  EXPECT_EQ(std::vector<double>(doubles, doubles + 5), (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5}));
  EXPECT_DOUBLE_EQ(db->getFieldEE8(), 3.5);
  EXPECT_EQ(db->getFieldF08(), 6);
  EXPECT_EQ(db->getFieldF0C(), 7);
  EXPECT_EQ(db->getTextF0E(), OdString("alt"));
  EXPECT_EQ(db->getTextF0EAlt(), OdString("alt"));

  db->setActiveLineStyleEntryId(3);
  db->setActiveLineWeight(5);
  db->setField0D0(-4);
  db->setText2D0(OdString("two"));
  db->setText6D0(OdString("six"));
  db->setTextAD8(OdString("ad8"));
  db->setImageBackgroundName(OdString("sky.jpg"));
  db->setSolarYear(2024);
  db->setSolarGmtOffset(1.5);
  db->setViewLightOn(false);
  EXPECT_EQ(db->getActiveLineStyleEntryId(), 3);
  EXPECT_EQ(db->getActiveLineWeight(), 5);
  EXPECT_EQ(db->getField0D0(), -4);
  EXPECT_EQ(db->getText2D0(), OdString("two"));
  EXPECT_EQ(db->getText6D0(), OdString("six"));
  EXPECT_EQ(db->getTextAD8(), OdString("ad8"));
  EXPECT_EQ(db->getImageBackgroundName(), OdString("sky.jpg"));
  EXPECT_EQ(db->getSolarYear(), 2024);
  EXPECT_DOUBLE_EQ(db->getSolarGmtOffset(), 1.5);
  EXPECT_FALSE(db->getViewLightOn());
  EXPECT_TRUE(db->getSolarDirectionFixed());
  EXPECT_EQ(db->getSolarLatitude().degrees, 39);
  EXPECT_EQ(db->getSolarLongitude().degrees, -75);
  EXPECT_EQ(db->getSolarDateTimeWord(), 0x66000A01u);
  EXPECT_DOUBLE_EQ(db->getViewLightColor().red, 1.0);

  // A 16-bit value kept in 32 bits is stored zero-extended.
  db->setField2C0(0xFFFF);
  EXPECT_EQ(db->getField2C0(), 0xFFFF);
  // The units the host is given: 0 to 20, whatever the header holds.
  db->setUnitsCode(-1);
  EXPECT_EQ(db->getUnitsCode(), 0u);
  // The header's own getter gives the same answer.
  const struct
  {
    OdInt16 stored;
    OdUInt16 read;
  } codes[] = {{20, 20}, {21, 0}, {-1, 0}, {3, 3}};
  for (const auto& c : codes)
  {
    db->setUnitsCode(c.stored);
    EXPECT_EQ(db->headerSettings().getUnitsCode(), c.read) << c.stored;
  }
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
  EXPECT_FALSE(db->hasUndoData());
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  EXPECT_EQ(back->getActiveModelEntryId(), 0u);
  EXPECT_EQ(back->getActiveModelId(), back->modelAt(0)->elementId());
}

namespace
{
// Host services that hand out the bitmap device, or none, and remember
// what they were asked.
class DrawingServices : public OdDgHostAppServices
{
public:
  int devices = 0;
  OdUInt32 flags = 0;
  OdDgDatabase* asked = nullptr;
  bool none = false;
  OdGsDevicePtr createBitmapDevice(OdRxObject* object, OdDgDatabase* database, OdUInt32 deviceFlags) override
  {
    ++devices;
    flags = deviceFlags;
    asked = database;
    if (none)
      return OdGsDevicePtr();
    return OdDgHostAppServices::createBitmapDevice(object, database, deviceFlags);
  }
};

std::vector<OdUInt8> storedThumbnail(OdDgDatabase& db)
{
  const OdPropertyValue* value = db.summaryInfo().getProperty(17);
  if (!value)
    return {};
  // A byte array of type 71.
  EXPECT_EQ(value->kind, OdPropertyValue::kBytes);
  EXPECT_EQ(value->type, 71u);
  return value->bytes;
}

OdUInt32 u32At(const std::vector<OdUInt8>& b, std::size_t at)
{
  return OdUInt32(b[at]) | OdUInt32(b[at + 1]) << 8 | OdUInt32(b[at + 2]) << 16 | OdUInt32(b[at + 3]) << 24;
}

OdUInt16 u16At(const std::vector<OdUInt8>& b, std::size_t at)
{
  return OdUInt16(b[at] | b[at + 1] << 8);
}

struct Thumbnail
{
  OdUInt32 width = 0, height = 0, line = 0;
  std::vector<OdUInt8> palette, rows;
  // The palette index of a pixel, counting rows from the bottom.
  OdUInt8 at(OdUInt32 x, OdUInt32 row) const { return rows[std::size_t(row) * line + x]; }
};

// The stored clipboard bytes as header, palette and rows; fails the test
// when they are not a packed 8-bit bitmap of that size.
Thumbnail unpack(const std::vector<OdUInt8>& b, OdUInt32 width, OdUInt32 height)
{
  Thumbnail t;
  const OdUInt32 line = (width + 3) / 4 * 4;
  EXPECT_EQ(b.size(), 48u + 1024u + std::size_t(height) * line);
  if (b.size() != 48u + 1024u + std::size_t(height) * line)
    return t;
  EXPECT_EQ(u32At(b, 0), 0xFFFFFFFFu);
  EXPECT_EQ(u32At(b, 4), 8u);
  EXPECT_EQ(u32At(b, 8), 40u);
  EXPECT_EQ(u32At(b, 12), width);
  EXPECT_EQ(u32At(b, 16), height);
  EXPECT_EQ(u16At(b, 20), 1u);
  EXPECT_EQ(u16At(b, 22), 8u);
  EXPECT_EQ(u32At(b, 24), 0u);
  EXPECT_EQ(u32At(b, 28), height * line);
  EXPECT_EQ(u32At(b, 32), 1024u);
  EXPECT_EQ(u32At(b, 36), 1024u);
  EXPECT_EQ(u32At(b, 40), 256u);
  EXPECT_EQ(u32At(b, 44), 0u);
  t.width = width;
  t.height = height;
  t.line = line;
  t.palette.assign(b.begin() + 48, b.begin() + 48 + 1024);
  t.rows.assign(b.begin() + 48 + 1024, b.end());
  return t;
}

// The palette's colour of an index as ODRGB.
OdUInt32 colourOf(const Thumbnail& t, OdUInt8 index)
{
  const OdUInt8* e = t.palette.data() + 4 * index;
  return OdUInt32(e[2]) | OdUInt32(e[1]) << 8 | OdUInt32(e[0]) << 16;
}

// A new database of the host whose active view group's first view is
// open, with its model holding `lines` and its views fitted to them.
OdDgDatabasePtr drawingOf(OdDgHostAppServices& host, const std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& lines)
{
  // A three-dimensional drawing, for the lines are.
  OdDgDatabasePtr db = host.createDatabase(1);
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
  EXPECT_FALSE(model.isNull());
  for (const auto& l : lines)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(l.first);
    line->setEndPoint(l.second);
    model->addElement(line.get());
    // An element shows once it has a range, as elements read from files
    // and moved ones have.
    line->transformBy(OdGeMatrix3d::kIdentity);
  }
  // The model's own group, made with it, is the active one.
  const OdDgElementId groupId = db->getActiveViewGroupId();
  EXPECT_EQ(groupId, model->getViewGroup(false));
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.isNull() ? nullptr : groupId.openObject(kDgOpenForWrite).get());
  EXPECT_FALSE(group.isNull());
  if (group.isNull())
    return db;
  if (!lines.empty())
    group->fitAllViews();
  return db;
}

void thumbnailModule()
{
  // Hosts register the bitmap device; the converter does so at its start.
  odgsRegisterBitmapModule();
}
} // namespace

TEST(DgnThumbnail, DefaultSettingsDrawA180By88PictureInTheDefaultPalette)
{
  OdDgModuleScope module;
  thumbnailModule();
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  OdDgDatabasePtr db = drawingOf(*host, {});
  ASSERT_TRUE(storedThumbnail(*db).empty());
  ASSERT_EQ(db->updateThumbnail(), eOk);
  EXPECT_EQ(host->devices, 1);
  EXPECT_EQ(host->flags, 8u);
  EXPECT_EQ(host->asked, db.get());
  const std::vector<OdUInt8> stored = storedThumbnail(*db);
  const Thumbnail t = unpack(stored, 180, 88);
  ASSERT_EQ(t.rows.size(), 88u * 180u);
  // The default DGN palette, blue, green, red and 0 an entry.
  const OdDgPalette palette = odDgDefaultPalette();
  ASSERT_EQ(palette.size(), 256u);
  for (OdUInt32 i = 0; i < 256; ++i)
  {
    ASSERT_EQ(colourOf(t, OdUInt8(i)), palette[i] & 0xFFFFFFu) << i;
    ASSERT_EQ(t.palette[4 * i + 3], 0) << i;
  }
  // A blank drawing is its black background, as one palette index.
  const OdUInt8 background = t.rows[0];
  EXPECT_EQ(colourOf(t, background), 0u);
  EXPECT_EQ(std::count(t.rows.begin(), t.rows.end(), background), std::ptrdiff_t(t.rows.size()));
  // What the database hands out is the bitmap after the clipboard words.
  OdDgByteArray bitmap;
  ASSERT_TRUE(db->getThumbnail(bitmap));
  EXPECT_TRUE(std::equal(bitmap.begin(), bitmap.end(), stored.begin() + 8));

  // Other settings, other sizes; rows are padded to four bytes.
  host->setThumbnailSize(37, 5);
  db->setKeepThumbnail(false);
  ASSERT_EQ(db->updateThumbnail(), eOk);
  const Thumbnail small = unpack(storedThumbnail(*db), 37, 5);
  EXPECT_EQ(small.line, 40u);
}

TEST(DgnThumbnail, TheLinesOfTheActiveModelShowWhereTheyAre)
{
  OdDgModuleScope module;
  thumbnailModule();
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  // A long line along the bottom, a short one at the top left.
  OdDgDatabasePtr db = drawingOf(*host, {{OdGePoint3d(0, 0, 0), OdGePoint3d(200, 0, 0)},
                                         {OdGePoint3d(0, 60, 0), OdGePoint3d(30, 60, 0)}});
  ASSERT_EQ(db->updateThumbnail(), eOk);
  const Thumbnail t = unpack(storedThumbnail(*db), 180, 88);
  ASSERT_EQ(t.rows.size(), 88u * 180u);
  const OdUInt8 background = t.at(0, 0);
  EXPECT_EQ(colourOf(t, background), 0u);
  // Rows holding the lines, counted from the bottom, and their columns.
  std::vector<OdUInt32> inked(88, 0), firstX(88, 999), lastX(88, 0);
  for (OdUInt32 row = 0; row < 88; ++row)
    for (OdUInt32 x = 0; x < 180; ++x)
      if (t.at(x, row) != background)
      {
        ++inked[row];
        firstX[row] = std::min(firstX[row], x);
        lastX[row] = std::max(lastX[row], x);
      }
  OdUInt32 longRow = 0, shortRow = 0;
  for (OdUInt32 row = 0; row < 88; ++row)
  {
    if (inked[row] > inked[longRow])
      longRow = row;
    if (inked[row] > 0 && row > shortRow)
      shortRow = row;
  }
  // The long line crosses most of the picture in the lower half; the
  // short one lies above it, on the left.
  EXPECT_GT(inked[longRow], 120u);
  EXPECT_LT(longRow, 44u);
  EXPECT_GT(shortRow, longRow + 20);
  EXPECT_LT(lastX[shortRow], 90u);
  EXPECT_GT(inked[shortRow], 10u);
  // The lines are white (colour 0) blended into the black: light greys of
  // the palette where they cover most of a pixel.
  bool light = false;
  for (OdUInt8 v : t.rows)
  {
    const OdUInt32 c = colourOf(t, v);
    const OdUInt32 r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    light = light || (r == g && g == b && r >= 0xA0);
  }
  EXPECT_TRUE(light);
}

TEST(DgnThumbnail, AKeptThumbnailStaysAndCreateThumbnailPutsItBack)
{
  OdDgModuleScope module;
  thumbnailModule();
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  OdDgDatabasePtr db = drawingOf(*host, {{OdGePoint3d(0, 0, 0), OdGePoint3d(50, 20, 0)}});
  const OdDgByteArray old = {40, 0, 0, 0, 9, 9};
  db->setThumbnail(old);
  const std::vector<OdUInt8> before = storedThumbnail(*db);
  ASSERT_TRUE(db->getKeepThumbnail());
  EXPECT_EQ(db->updateThumbnail(), eAlreadyInDb);
  EXPECT_EQ(host->devices, 0);
  EXPECT_EQ(storedThumbnail(*db), before);

  // createThumbnail draws whatever the flag says and puts the old one back.
  OdDgByteArray bitmap;
  ASSERT_TRUE(db->createThumbnail(bitmap));
  EXPECT_EQ(host->devices, 1);
  EXPECT_EQ(storedThumbnail(*db), before);
  EXPECT_TRUE(db->getKeepThumbnail());
  std::vector<OdUInt8> framed = {0xFF, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0};
  framed.insert(framed.end(), bitmap.begin(), bitmap.end());
  unpack(framed, 180, 88);
  // The picture it answered is the one updateThumbnail stores.
  db->setKeepThumbnail(false);
  ASSERT_EQ(db->updateThumbnail(), eOk);
  EXPECT_EQ(storedThumbnail(*db), framed);
}

TEST(DgnThumbnail, FailuresLeaveTheStoredThumbnailAsItWas)
{
  OdDgModuleScope module;
  thumbnailModule();
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  OdDgDatabasePtr db = drawingOf(*host, {{OdGePoint3d(0, 0, 0), OdGePoint3d(50, 20, 0)}});
  const OdDgByteArray old = {40, 0, 0, 0, 7, 7, 7};
  db->setThumbnail(old);
  db->setKeepThumbnail(false);
  const std::vector<OdUInt8> before = storedThumbnail(*db);

  // No open view in the active view group.
  OdDgViewGroupPtr group = OdDgViewGroup::cast(db->getActiveViewGroupId().openObject().get());
  ASSERT_FALSE(group.isNull());
  std::vector<OdDgElementId> opened;
  for (const OdDgElementId& id : group->getViewIds())
  {
    OdDgViewPtr view = OdDgView::cast(id.openObject(kDgOpenForWrite).get());
    if (view->getViewFlag7())
    {
      opened.push_back(id);
      view->setViewFlag7(false);
    }
  }
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(db->updateThumbnail(), eNullObjectId);
  EXPECT_EQ(storedThumbnail(*db), before);
  // Nor without an active view group (a new database whose model's own
  // group is gone).
  OdDgDatabasePtr bare = host->createDatabase();
  bare->initialize();
  bare->eraseElement(bare->getActiveViewGroupId());
  ASSERT_TRUE(bare->getActiveViewGroupId().isNull());
  EXPECT_EQ(bare->updateThumbnail(), eNullObjectId);
  EXPECT_TRUE(storedThumbnail(*bare).empty());
  OdDgView::cast(opened.back().openObject(kDgOpenForWrite).get())->setViewFlag7(true);

  // The one open view is drawn, though others come before it.
  const int devices = host->devices;
  ASSERT_EQ(db->updateThumbnail(), eOk);
  EXPECT_EQ(host->devices, devices + 1);
  db->setThumbnail(old);

  // No bitmap device.
  host->none = true;
  EXPECT_EQ(codeOf([&] { db->updateThumbnail(); }), eFileNotFound);
  EXPECT_EQ(storedThumbnail(*db), before);
  OdDgByteArray bitmap{1, 2};
  EXPECT_EQ(codeOf([&] { db->createThumbnail(bitmap); }), eFileNotFound);
  EXPECT_EQ(storedThumbnail(*db), before);
  EXPECT_FALSE(db->getKeepThumbnail());
  host->none = false;

  // No active model: nothing to set the device up for.
  const OdDgElementId modelId = db->getActiveModelId();
  db->setActiveModelId(OdDgElementId());
  EXPECT_EQ(codeOf([&] { db->updateThumbnail(); }), eNotThatKindOfClass);
  EXPECT_EQ(storedThumbnail(*db), before);
  db->setActiveModelId(modelId);

  // A size the device cannot draw gives no picture; an empty one is refused.
  host->setThumbnailSize(40000, 88);
  EXPECT_EQ(codeOf([&] { db->updateThumbnail(); }), eUnsupportedMethod);
  EXPECT_EQ(storedThumbnail(*db), before);
  host->setThumbnailSize(0, 88);
  EXPECT_EQ(codeOf([&] { db->updateThumbnail(); }), eInvalidInput);
  EXPECT_EQ(storedThumbnail(*db), before);
}

TEST(DgnThumbnail, HostsWithoutABitmapDeviceDrawNothing)
{
  OdDgModuleScope module;
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  host->none = true;
  OdDgDatabasePtr db = host->createDatabase();
  db->initialize();
  OdDgByteArray bitmap{1, 2};
  EXPECT_EQ(dbtest::codeOf([&] { db->createThumbnail(bitmap); }), eFileNotFound);
  EXPECT_TRUE(db->getKeepThumbnail());
  OdDgByteArray stored;
  EXPECT_FALSE(db->getThumbnail(stored));
}

TEST(DgnThumbnail, PicturesWhoseSizesHoldNoBitmapAreRefused)
{
  class Empty : public OdGiRasterImage
  {
  public:
    OdUInt32 pixelWidth() const override { return 0; }
    OdUInt32 pixelHeight() const override { return 3; }
    OdUInt32 colorDepth() const override { return 24; }
    OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }
  };
  EXPECT_EQ(dbtest::codeOf([] { OdDgDatabase::packThumbnail(Empty()); }), eInvalidInput);
  // A true-colour picture packs without a palette.
  class Two : public Empty
  {
  public:
    OdUInt32 pixelWidth() const override { return 2; }
    OdUInt32 pixelHeight() const override { return 1; }
    OdUInt32 pixelAt(OdUInt32 x, OdUInt32) const override { return x ? 0x0000FF : 0xFF0000; }
  };
  const OdDgByteArray packed = OdDgDatabase::packThumbnail(Two());
  const std::vector<OdUInt8> b(packed.begin(), packed.end());
  ASSERT_EQ(b.size(), 40u + 8u);
  EXPECT_EQ(u16At(b, 14), 24u);
  EXPECT_EQ(u32At(b, 20), 8u);
  EXPECT_EQ(std::vector<OdUInt8>(b.begin() + 40, b.end()), (std::vector<OdUInt8>{0, 0, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(DgnThumbnail, ASaveByNameDrawsTheThumbnailWhenAsked)
{
  OdDgModuleScope module;
  thumbnailModule();
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  OdDgDatabasePtr db = drawingOf(*host, {{OdGePoint3d(0, 0, 0), OdGePoint3d(50, 20, 0)}});
  db->setKeepThumbnail(false);
  const std::string path = "/tmp/vt_dgn_thumb_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  EXPECT_EQ(host->devices, 0);
  OdDgByteArray read;
  EXPECT_FALSE(OdDgDatabase::readThumbnailFromFile(OdString(path), read));
  db->writeFile(OdString(path), true);
  EXPECT_EQ(host->devices, 1);
  ASSERT_TRUE(OdDgDatabase::readThumbnailFromFile(OdString(path), read));
  OdDgByteArray stored;
  ASSERT_TRUE(db->getThumbnail(stored));
  EXPECT_EQ(read, stored);
  // Without a bitmap device the save fails before anything is written.
  std::remove(path.c_str());
  host->none = true;
  EXPECT_EQ(codeOf([&] { db->writeFile(OdString(path), true); }), eFileNotFound);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f)
    std::fclose(f);
  std::remove(path.c_str());
}

TEST(DgnThumbnail, ASaveWithAThumbnailStoresTheDrawnPicture)
{
  OdDgModuleScope module;
  thumbnailModule();
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  OdDgDatabasePtr db = drawingOf(*host, {{OdGePoint3d(0, 0, 0), OdGePoint3d(50, 20, 0)}});
  db->setKeepThumbnail(false);

  OdSmartPtr<OdMemoryStream> plain = OdMemoryStream::create();
  db->writeFile(plain.get());
  EXPECT_EQ(host->devices, 0);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get(), true);
  EXPECT_EQ(host->devices, 1);
  OdDgDatabasePtr again = host->createDatabase();
  again->readFile(stream.get());
  EXPECT_EQ(storedThumbnail(*again), storedThumbnail(*db));
  unpack(storedThumbnail(*again), 180, 88);

  // Without a bitmap device the save fails and writes nothing.
  host->none = true;
  OdSmartPtr<OdMemoryStream> none = OdMemoryStream::create();
  EXPECT_EQ(dbtest::codeOf([&] { db->writeFile(none.get(), true); }), eFileNotFound);
  EXPECT_EQ(none->length(), 0u);
}

// A drawing whose active model has no view group is saved with a group made
// for the file alone; the thumbnail is drawn from that group's view, which
// it could not be before the save brought the group into step. The group
// goes again after the save; the picture stays, in the database and the file.
TEST(DgnThumbnail, TheSaveDrawsTheThumbnailOnceTheActiveViewGroupShowsTheModel)
{
  OdDgModuleScope module;
  thumbnailModule();
  const std::string path = "/tmp/vt_dgn_thumb_order_" + std::to_string(getpid()) + ".dgn";
  struct Road
  {
    const char* name;
    bool toStream;
  };
  for (const Road road : {Road{"stream", true}, Road{"file name", false}})
  {
    SCOPED_TRACE(road.name);
    OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
    OdDgDatabasePtr db = drawingOf(*host, {{OdGePoint3d(0, 0, 0), OdGePoint3d(200, 0, 0)},
                                           {OdGePoint3d(0, 60, 0), OdGePoint3d(30, 60, 0)}});
    db->setKeepThumbnail(false);
    db->eraseElement(db->getActiveViewGroupId());
    ASSERT_TRUE(db->getActiveViewGroupId().isNull());
    // On its own the drawing has no view to draw.
    ASSERT_EQ(db->updateThumbnail(), eNullObjectId);
    ASSERT_TRUE(storedThumbnail(*db).empty());
    const int devices = host->devices;

    OdDgByteArray read;
    if (road.toStream)
    {
      OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
      db->writeFile(stream.get(), true);
      OdDgDatabasePtr again = host->createDatabase();
      again->readFile(stream.get());
      ASSERT_TRUE(again->getThumbnail(read));
    }
    else
    {
      db->writeFile(OdString(path), true);
      ASSERT_TRUE(OdDgDatabase::readThumbnailFromFile(OdString(path), read));
      std::remove(path.c_str());
    }
    EXPECT_EQ(host->devices, devices + 1);
    const std::vector<OdUInt8> stored = storedThumbnail(*db);
    const Thumbnail t = unpack(stored, 180, 88);
    ASSERT_EQ(t.rows.size(), 88u * 180u);
    // The lines are in it.
    const OdUInt8 background = t.at(0, 0);
    EXPECT_GT(std::count_if(t.rows.begin(), t.rows.end(), [&](OdUInt8 v) { return v != background; }), 120);
    // The file holds the same picture; the group made for the save is gone.
    OdDgByteArray kept;
    ASSERT_TRUE(db->getThumbnail(kept));
    EXPECT_EQ(read, kept);
    EXPECT_TRUE(db->getActiveViewGroupId().isNull());
  }
}

TEST(DgnThumbnail, RealDrawingsSaveWithAThumbnailOfTheirActiveView)
{
  struct Case
  {
    const char* file;
    bool drawsSomething;
  };
  const Case cases[] = {{"/dgn/v8/mspython/GlassColor.dgn", true},
                        {"/dgn/v8/mspython/TerrainVolumeWithHoles.dgn", true},
                        {"/dgn/v8/mspython/Complex Element Sample dataset.dgn", true},
                        {"/dgn/v8/mspython/CellsCountSample.dgn", true},
                        {"/dgn/v8/tika/testDGN8.dgn", true},
                        {"/dgn/v8/mspython/Blank.dgn", false}};
  OdDgModuleScope module;
  thumbnailModule();
  OdSmartPtr<DrawingServices> host(new OdRxObjectImpl<DrawingServices>(), kOdRxAttach);
  int tried = 0;
  for (const Case& c : cases)
  {
    const std::string path = std::string(VT_TESTDATA) + c.file;
    if (std::FILE* f = std::fopen(path.c_str(), "rb"))
      std::fclose(f);
    else
      continue;
    SCOPED_TRACE(c.file);
    ++tried;
    OdDgDatabasePtr db = host->createDatabase();
    db->readFile(OdString(path.c_str()));
    db->setKeepThumbnail(false);
    const auto start = std::chrono::steady_clock::now();
    OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
    db->writeFile(stream.get(), true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: saved with its thumbnail in %.2f s\n", c.file, seconds);
    OdDgDatabasePtr again = host->createDatabase();
    again->readFile(stream.get());
    const Thumbnail t = unpack(storedThumbnail(*again), 180, 88);
    ASSERT_EQ(t.rows.size(), 88u * 180u);
    EXPECT_EQ(storedThumbnail(*again), storedThumbnail(*db));
    const OdUInt8 background = t.at(0, 0);
    EXPECT_EQ(colourOf(t, background), 0u);
    const auto inked = std::count_if(t.rows.begin(), t.rows.end(), [&](OdUInt8 v) { return v != background; });
    if (c.drawsSomething)
      EXPECT_GT(inked, 0);
    else
      EXPECT_EQ(inked, 0);
  }
  if (tried == 0)
    GTEST_SKIP() << "no V8 test data below " << VT_TESTDATA;
}

// Outside transactions a setting changed after an undo record began is
// part of that record: undo puts the old value back.
TEST_F(DgnSettings, SettingsChangedOutsideTransactionsAreUndone)
{
  ASSERT_NE(db->undoFiler(true), nullptr);
  struct Row
  {
    const char* name;
    std::function<double()> read;
    std::function<void()> change;
  };
  const std::vector<Row> rows = {
    {"active colour", [&] { return double(db->getActiveColor()); }, [&] { db->setActiveColor(7); }},
    {"active level", [&] { return double(db->getActiveLevelEntryId()); }, [&] { db->setActiveLevelEntryId(70); }},
    {"units code", [&] { return double(db->getUnitsCode()); }, [&] { db->setUnitsCode(5); }},
    {"line style scale", [&] { return db->getLineStyleScale(); }, [&] { ASSERT_TRUE(db->setLineStyleScale(3.5)); }},
    {"no active model", [&] { return double(db->getActiveModelEntryId()); },
     [&] { db->setActiveModelId(OdDgElementId()); }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.name);
    const double before = row.read();
    db->startUndoRecord();
    row.change();
    ASSERT_NE(row.read(), before);
    db->undo();
    EXPECT_EQ(row.read(), before);
  }
}
