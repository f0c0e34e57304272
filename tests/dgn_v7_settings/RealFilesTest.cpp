// The design settings and tables of the V7 drawings of the test data: what
// the header and table records read, and what a database gets from them.
#include "../dgn_testkit/V7TestFiles.h"
#include "V7SettingsKit.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"
#include "v7io/references/IsffReferences.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/tables/V7Tables.h"

using namespace v7settings;

namespace
{
// The sub unit label as the header stores it: two bytes up to a zero.
OdString storedSubLabel(const std::vector<OdUInt8>& b)
{
  // The label field is bytes 1122 and 1123, so b must hold at least 1124 bytes. A zero in the
  // first byte gives an empty label, and two nonzero bytes such as 'i' and 'n' give "in" although
  // no zero ends them.
  std::wstring w;
  for (std::size_t i = 1122; i < 1124 && b[i] != 0; ++i)
    w.push_back(static_cast<wchar_t>(b[i]));
  return OdString(w.c_str());
}

// The last undeleted element of that type and level, walked from the
// headers as the file stores them.
std::vector<OdUInt8> lastElement(const std::vector<OdUInt8>& b, int type, int level)
{
  std::vector<OdUInt8> found;
  std::size_t at = 0;
  while (at + 4 <= b.size())
  {
    // The first word, low byte first, holds the deleted bit (15), the type (bits 8 to 14) and the
    // level (bits 0 to 5): 0x0501 is type 5 on level 1. The value 0xFFFF ends the walk.
    const unsigned w0 = b[at] | (b[at + 1] << 8);
    if (w0 == 0xFFFF)
      break;
    // The second word counts the words after the first two, so a count of 16 makes 4 + 32 = 36
    // bytes. The 4 keeps the walk moving even when the count is zero.
    const std::size_t n = 4 + 2 * std::size_t(b[at + 2] | (b[at + 3] << 8));
    // A later match overwrites an earlier one, and without a match the result stays empty. The end
    // is clamped to the file size for an element whose count runs past it.
    if (!(w0 & 0x8000) && int((w0 >> 8) & 0x7F) == type && int(w0 & 0x3F) == level)
      found.assign(b.begin() + at, b.begin() + std::min(b.size(), at + n));
    at += n;
  }
  return found;
}

// How many undeleted elements of that type and level the file holds.
int countElements(const std::vector<OdUInt8>& b, int type, int level)
{
  // Walks the raw bytes as lastElement does, without the library's reader, so that the reader's
  // record counts can be checked against an independent number.
  int n = 0;
  std::size_t at = 0;
  while (at + 4 <= b.size())
  {
    const unsigned w0 = b[at] | (b[at + 1] << 8);
    if (w0 == 0xFFFF)
      break;
    if (!(w0 & 0x8000) && int((w0 >> 8) & 0x7F) == type && int(w0 & 0x3F) == level)
      ++n;
    at += 4 + 2 * std::size_t(b[at + 2] | (b[at + 3] << 8));
  }
  return n;
}

// Files whose master unit label must read "ft". UnitLabelsCountsAndOrigins expects a single quote
// mark for the rest, apart from palmaterialsmsj with "mu".
const std::set<std::string> kFootLabelled = {"0416t",      "0464t",      "1216t",     "2008t",
                                             "2408t",      "2848t",      "cities",    "cities2001",
                                             "frtking24k", "gpsoverlay", "maintenanceareaoffices"};

// Sets up a fresh database from the file the way a conversion starts.
struct SetUpFile
{
  // The steps depend on one another: the converter is built from the records of the opened
  // context, and the model's flag bit 0 is taken from the converter's settings before the header
  // is converted.
  explicit SetUpFile(const std::string& path)
  {
    db = services->createDatabase();
    db->initialize();
    context.openFile(OdString(path.c_str()));
    converter.reset(new OdDgDgnV7ToV8Converter(context.getRecords()));
    OdDgModelPtr m = OdDgModel::cast(db->getActiveModelId().openObject().get());
    m->setFlagBit0(converter->settings()->is3d());
    OdDgDgnV7ToV8Converter::convertDesignHeader(nullptr, db.get(), *converter, context);
  }
  // Initialised before the constructor body, which needs it to make the database. Being declared
  // first, it is destroyed last, after the converter, the context and the database.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgn7ReadContext context;
  std::unique_ptr<OdDgDgnV7ToV8Converter> converter;
};
} // namespace

class V7RealFiles : public ::testing::Test
{
protected:
  // Skipping here keeps the test bodies from running. With an empty map their loops would have
  // nothing to check.
  void SetUp() override
  {
    files = v7files::byName();
    if (files.empty())
      GTEST_SKIP() << "no V7 drawings under " << VT_TESTDATA;
  }
  OdDgModuleScope module;
  std::map<std::string, std::string> files;
};

TEST_F(V7RealFiles, UnitLabelsCountsAndOrigins)
{
  for (const auto& f : files)
  {
    ReadList read(v7files::bytesOf(f.second));
    ASSERT_NE(read.settings(), nullptr) << f.first;
    IsffWorkingUnits u;
    read.settings()->getWorkingUnits(u);
    const bool palm = f.first == "palmaterialsmsj";
    const OdString master = kFootLabelled.count(f.first) ? OdString(L"ft") : palm ? OdString(L"mu") : OdString(L"'");
    EXPECT_EQ(u.masterUnitName, master) << f.first;
    EXPECT_EQ(u.subUnitName, storedSubLabel(read.m_bytes)) << f.first;
    // The two counts multiply: 12 sub units of 8000 units of resolution would make 96000, the
    // product expected of the files whose name begins with 1344.
    const OdInt64 uorsPerMaster = u.subUnitsPerMaster * u.uorsPerSubUnit;
    EXPECT_EQ(uorsPerMaster, palm ? 10000 : f.first.compare(0, 4, "1344") == 0 ? 96000 : 100) << f.first;
    EXPECT_EQ(odDgV7MasterUnitKind(u), palm ? 0u : 12u) << f.first;
    if (f.first == "1344468370")
      EXPECT_EQ(read.settings()->getGlobalOrigin(), OdGePoint3d(-2147483648.0, -2147483648.0, 0.0));
    if (f.first == "cities")
    {
      const CIsffColorMap* map = dynamic_cast<CIsffColorMap*>(read.list->getColorMap());
      ASSERT_NE(map, nullptr);
      // The stored name keeps its trailing blanks: 18 characters of path and 46 blanks make 64.
      EXPECT_EQ(map->getName(), OdString((std::string("j:\\ctb\\jgcolor.tbl") + std::string(46, ' ')).c_str()));
    }
  }
}

TEST_F(V7RealFiles, EveryReferenceAttachmentIsRead)
{
  for (const auto& f : files)
  {
    const std::vector<OdUInt8> bytes = v7files::bytesOf(f.second);
    ReadList read(bytes);
    ASSERT_NE(read.list, nullptr) << f.first;
    std::size_t attachments = 0;
    for (OdUInt32 i = 0; i < read.list->getCount(); ++i)
      attachments += odIsffInterface<I_dgReference>(read.list->getAt(i)) != nullptr;
    // An attachment is stored as type 5 on level 9 or as type 66 on level 5, and both must offer
    // the reference interface. A record that was dropped or left raw would make the count fall
    // short.
    EXPECT_EQ(attachments, std::size_t(countElements(bytes, 5, 9) + countElements(bytes, 66, 5))) << f.first;
    EXPECT_EQ(read.records(66, 25).size(), std::size_t(countElements(bytes, 66, 25))) << f.first;
  }
}

TEST_F(V7RealFiles, ModelUnitsLevelsColoursAndViewMasks)
{
  int footModels = 0, metreModels = 0;
  for (const auto& f : files)
  {
    SetUpFile s(f.second);
    OdDgModelPtr m = OdDgModel::cast(s.db->getActiveModelId().openObject().get());
    const UnitDefinition master = m->getMasterUnit();
    // Units per metre: 10000 / 3048 is about 3.2808 for the foot, and the metre gives 1. Each
    // comparison below adds 0 or 1 to its counter.
    const double perMetre = master.numerator / master.denominator;
    footModels += std::fabs(perMetre - 10000.0 / 3048.0) < 1e-12;
    metreModels += std::fabs(perMetre - 1.0) < 1e-12 && master.system == 2;

    // Level names: the file's where it names them, "Level %d" elsewhere.
    std::map<OdUInt32, OdString> names;
    OdSmartPtr<OdDgLevelTable> table = s.db->getLevelTable();
    for (OdUInt32 id = 1; id <= 63; ++id)
    {
      OdDgLevelTableRecordPtr l = OdDgLevelTableRecord::cast(table->getAt(id).openObject().get());
      ASSERT_FALSE(l.isNull()) << f.first << " " << id;
      names[id] = l->getName();
    }
    int named = 0;
    for (const auto& n : names)
      named += n.second != OdString().format(L"Level %d", int(n.first));
    EXPECT_EQ(named, f.first == "1344468729" ? 35 : 0) << f.first;
    if (f.first == "1344468729")
    {
      EXPECT_EQ(names[1], OdString(L"A-WALL-FULL"));
      EXPECT_EQ(names[34], OdString(L"A-EQPM-IDEN"));
      EXPECT_EQ(names[63], OdString(L"0"));
    }

    // The palette: entry i is the file's entry i + 1, entry 255 its entry 0.
    I_dgColorMap* map = OdDgDgnV7ToV8Converter::colorMapRecord(s.context.getRecords());
    const std::vector<OdUInt8> table51 = lastElement(v7files::bytesOf(f.second), 5, 1);
    // A colour map must be found exactly when the raw walk finds an undeleted element of type 5 on
    // level 1.
    EXPECT_EQ(map != nullptr, !table51.empty()) << f.first;
    if (map)
    {
      const std::vector<OdUInt32> palette = s.db->getColorTable()->getPalette();
      const OdUInt8* rgb = map->getColorsForRead();
      for (int i = 0; i < 256; ++i)
      {
        // The index wraps: i = 0 reads file entry 1 at byte 3, and i = 255 reads entry 0 at byte
        // 0. The palette value packs red in the low byte, then green, then blue.
        const OdUInt8* t = rgb + 3 * ((i + 1) % 256);
        ASSERT_EQ(palette[i], OdUInt32(t[0]) | (OdUInt32(t[1]) << 8) | (OdUInt32(t[2]) << 16)) << f.first << " " << i;
      }
      // Each table of screen 0 replaces the one before: the last one counts.
      EXPECT_TRUE(std::equal(rgb, rgb + 768, table51.begin() + 38)) << f.first;
      if (f.first == "cities")
        EXPECT_EQ(palette[90], 255u | (242u << 8) | (214u << 16));
    }

    // View 0 shows the levels of its stored mask.
    OdDgViewGroupPtr group = OdDgViewGroup::cast(s.db->getActiveViewGroupId().openObject().get());
    ASSERT_FALSE(group.isNull()) << f.first;
    OdDgViewPtr view0 = OdDgView::cast(group->getViewAt(0).openObject().get());
    ASSERT_FALSE(view0.isNull()) << f.first;
    std::vector<OdUInt32> hidden, shown;
    for (OdUInt32 l = 1; l <= 63; ++l)
      (view0->isLevelVisible(l) ? shown : hidden).push_back(l);
    if (f.first == "0416t")
      EXPECT_EQ(hidden, (std::vector<OdUInt32>{2, 48}));
    if (f.first == "cities2001")
      EXPECT_EQ(shown, (std::vector<OdUInt32>{13, 15, 16, 36}));
    EXPECT_TRUE(s.services->warnings().empty()) << f.first;
  }
  // Together the two counters must cover the whole set, so a file whose master unit came out as
  // neither foot nor metre fails here.
  EXPECT_EQ(footModels + metreModels, int(files.size()));
  EXPECT_EQ(metreModels, files.count("palmaterialsmsj") ? 1 : 0);
}
