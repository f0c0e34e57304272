// The V7 design files of the test data through the database's file read:
// version, units, elements per type, levels against an outside reader,
// reference attachments, and the same database whether the elements are
// converted on the calling thread or on workers, from a path or a stream.
// Every test skips without the test data; the level comparison also
// without GDAL's ogrinfo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "../dgn_testkit/ThreadPoolSwap.h"
#include "../dgn_testkit/V7TestFiles.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "record/DgRecordView.h"
#include "OdMemoryStream.h"
#include "OdRxDynamicLinker.h"
#include "OdRxThreadPoolService.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "elements/DgUnitDefinition.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "v7io/IsffInStream.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// The figures of each file: dimension, UORs per master unit, the V7
// elements by type not below a complex chain, shape or solid (lines; line
// strings, shapes and curves; complex chains and shapes; ellipses and arcs;
// texts) and the reference attachments, whose files are missing.
struct V7File
{
  const char* name;
  bool threeD;
  double uorsPerMaster;
  int lines, linear, complexes, arcs, texts, attachments;
};
const V7File kFiles[] = {
  {"tika/0416t", false, 100, 54, 847, 44, 13, 1707, 17},
  {"tika/0464t", false, 100, 680, 3381, 141, 77, 10098, 34},
  {"tika/1216t", false, 100, 1294, 1936, 67, 419, 6170, 33},
  {"tika/2008t", false, 100, 286, 1177, 25, 47, 693, 7},
  {"tika/2408t", false, 100, 136, 547, 20, 53, 400, 4},
  {"tika/2848t", false, 100, 671, 564, 66, 199, 1060, 14},
  {"tika/cities", false, 100, 1451, 2975, 383, 45, 3124, 0},
  {"tika/cities2001", false, 100, 183, 2719, 385, 46, 3103, 2},
  {"tika/frtking24k", false, 100, 56, 1885, 0, 186, 0, 26},
  {"tika/gpsoverlay", false, 100, 687, 463, 0, 0, 449, 6},
  {"tika/maintenanceareaoffices", false, 100, 192, 0, 0, 0, 52, 10},
  {"tika/1344468370", false, 96000, 4267, 700, 121, 245, 544, 0},
  {"tika/1344468729", false, 96000, 13626, 3263, 16, 355, 1197, 0},
  {"tika/1344469651", false, 96000, 2357, 456, 2, 272, 330, 0},
  {"tika/1344469714", false, 96000, 2087, 136, 2, 164, 481, 0},
  {"tika/1344469865", true, 96000, 3356, 307, 2, 317, 4, 0},
  {"tika/1344470002", true, 96000, 6548, 88, 1, 568, 6, 0},
  {"tika/1344470120", true, 96000, 4896, 454, 1, 75, 4, 0},
  {"mspython/palmaterialsmsj", true, 10000, 0, 0, 0, 0, 0, 0},
};

std::string pathOf(const V7File& f) { return v7files::pathOf(std::string(f.name) + ".dgn"); }

bool haveTestData() { return std::ifstream(pathOf(kFiles[0])).good(); }

// Services that ask for a given number of conversion threads.
class Services : public OdDgHostAppServices
{
public:
  int threads = 0;
  int numThreads(int purpose) const override { return threads > 0 ? threads : OdDgHostAppServices::numThreads(purpose); }
};

// The elements of a database in their order: each with its class, record
// (symbology, level, geometry, linkages and handle all live there) and
// components, models first, then the shared cell definitions.
struct Walk
{
  std::ostringstream dump;
  std::map<int, int> types;    // not below complex chains, shapes, solids
  std::set<OdUInt32> levels;   // the same elements' levels, headers of cells and nodes left out
  int attachments = 0;

  void element(const OdDgElementId& id, bool counted, int depth)
  {
    if (id.isNull() || id.isErased())
      return;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      return;
    const int type = e->getElementType();
    dump << std::string(depth, ' ') << OdAnsiString(e->isA()->name()).c_str() << " h" << id.getHandle() << ' ';
    // The record as it stands, but for the copy of the handle in its head
    // (the id's handle is compared; the copy follows only some changes)
    // and the time of the last change.
    const OdDgByteArray& bytes = e->recordBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (i < OdDgRecord::kElementIdAt || i >= OdDgRecord::kLastModifiedAt + 8)
        dump << int(bytes[i]) << ',';
    dump << '\n';
    if (counted && OdDgGraphicsElement::cast(e).get())
    {
      ++types[type];
      // The outside reader lists the components of cells, text nodes and
      // shared cell definitions, not their headers, and reads no
      // dimensions.
      if (type != 2 && type != 7 && type != 34 && type != 33)
        levels.insert(e->getLevelEntryId());
    }
    if (OdDgReferenceAttachmentHeader::cast(e).get())
      ++attachments;
    const bool below = counted && type != 12 && type != 14 && type != 18 && type != 19;
    for (const OdDgElementId& child : e->childIds())
      element(child, below, depth + 1);
  }

  explicit Walk(OdDgDatabase* db)
  {
    OdDgModelTablePtr models = db->getModelTable();
    for (const OdDgElementId& id : models->members())
    {
      OdDgModelPtr model = OdDgModel::cast(id.openObject());
      if (model.isNull())
        continue;
      dump << "model " << OdAnsiString(model->getName()).c_str() << ' ' << model->getFlagBit0() << '\n';
      for (const OdDgElementId& e : model->graphicElementIds())
        element(e, true, 1);
      for (const OdDgElementId& e : model->controlElementIds())
        element(e, true, 1);
    }
    for (const OdDgElementId& id : db->getSharedCellDefinitionTable()->members())
      element(id, true, 0);
  }
  int count(std::initializer_list<int> ts) const
  {
    int n = 0;
    for (int t : ts)
    {
      auto it = types.find(t);
      n += it == types.end() ? 0 : it->second;
    }
    return n;
  }
};

class V7Files : public ::testing::TestWithParam<int>
{
protected:
  void SetUp() override
  {
    if (!haveTestData())
      GTEST_SKIP() << "no V7 test data";
  }
  // The file read into a new database; false (and the test skipped) while
  // the library refuses V7 files as not supported.
  OdDgDatabasePtr read(const V7File& f, int mode = 0, int threads = 0, bool stream = false)
  {
    services->threads = threads;
    OdDgDatabasePtr db = services->createDatabase();
    db->setMultithreadingMode(mode);
    try
    {
      if (stream)
      {
        std::ifstream in(pathOf(f), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create();
        s->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
        s->seek(0, OdDb::kSeekFromStart);
        db->readFile(s.get());
      }
      else
        db->readFile(OdString(pathOf(f).c_str()));
    }
    catch (const OdError& e)
    {
      if (e.code() == eNotImplementedYet)
        return OdDgDatabasePtr();
      ADD_FAILURE() << f.name << ": " << OdAnsiString(e.description()).c_str();
      return OdDgDatabasePtr();
    }
    return db;
  }
  const V7File& file() const { return kFiles[GetParam()]; }
  OdDgModuleScope module;
  OdSmartPtr<Services> services = OdSmartPtr<Services>(new OdRxObjectImpl<Services>(), kOdRxAttach);
};

#define READ_OR_SKIP(db, ...)                                                                                  \
  OdDgDatabasePtr db = read(__VA_ARGS__);                                                                      \
  if (db.isNull())                                                                                             \
  {                                                                                                            \
    if (HasFailure())                                                                                          \
      return;                                                                                                  \
    GTEST_SKIP() << "this library reads no V7 files";                                                          \
  }

TEST_P(V7Files, ReadsAsVersion7WithItsUnitsAndElements)
{
  const V7File& f = file();
  {
    READ_OR_SKIP(db, f);
    EXPECT_EQ(db->getFileVersion(), 7u) << f.name;
    OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject());
    ASSERT_FALSE(model.isNull()) << f.name;
    EXPECT_EQ(model->getFlagBit0(), f.threeD) << f.name;
    EXPECT_EQ(model->getWorkingUnitKind(), 3) << f.name;
    // Foot (10000 / 3048 of a metre, English), metre for the one metric file.
    const UnitDefinition master = model->getMasterUnit();
    const bool metric = f.uorsPerMaster == 10000;
    EXPECT_EQ(master.system, metric ? 2u : 1u) << f.name;
    EXPECT_DOUBLE_EQ(master.numerator, metric ? 1.0 : 10000.0) << f.name;
    EXPECT_DOUBLE_EQ(master.denominator, metric ? 1.0 : 3048.0) << f.name;
    Walk walk(db.get());
    EXPECT_EQ(walk.count({3}), f.lines) << f.name;
    EXPECT_EQ(walk.count({4, 6, 11}), f.linear) << f.name;
    EXPECT_EQ(walk.count({12, 14}), f.complexes) << f.name;
    EXPECT_EQ(walk.count({15, 16}), f.arcs) << f.name;
    EXPECT_EQ(walk.count({17}), f.texts) << f.name;
  }
}

// The reference attachments a file holds stay, though their files are not
// there to be read: each with a level mask per view and the 63 levels of
// its V7 symbology in the level table the file keeps for it.
TEST_P(V7Files, AttachmentsWithMissingTargetsAreKept)
{
  const V7File& f = file();
  {
    READ_OR_SKIP(db, f);
    EXPECT_EQ(Walk(db.get()).attachments, f.attachments) << f.name;
    OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject());
    ASSERT_FALSE(model.isNull()) << f.name;
    int seen = 0;
    for (const OdDgElementId& id : model->controlElementIds())
    {
      OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::cast(id.openObject().get());
      if (a.isNull())
        continue;
      ++seen;
      EXPECT_EQ(a->getFileName().find(L'\\'), -1) << f.name;
      std::set<OdUInt16> views;
      for (const OdDgElementId& child : a->childIds())
        if (OdDgLevelMaskPtr mask = OdDgLevelMask::cast(child.openObject().get()))
          views.insert(mask->getViewIndex());
      EXPECT_EQ(views, (std::set<OdUInt16>{0, 1, 2, 3, 4, 5, 6, 7})) << f.name;
      OdSmartPtr<OdDgLevelTable> levels = a->getLevelTable(kDgForRead);
      ASSERT_FALSE(levels.isNull()) << f.name;
      EXPECT_EQ(levels->getLevelCount(), 63u) << f.name;
    }
    EXPECT_EQ(seen, f.attachments) << f.name;
  }
}

// The levels of the elements, as an outside reader lists them.
std::set<OdUInt32> ogrLevels(const std::string& path, bool& ran)
{
  std::set<OdUInt32> levels;
  ran = false;
  FILE* p = popen(("ogrinfo -al -q '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p)
    return levels;
  char line[4096];
  bool any = false;
  while (fgets(line, sizeof line, p))
  {
    any = true;
    unsigned level = 0;
    if (std::sscanf(line, "  Level (Integer) = %u", &level) == 1)
      levels.insert(level);
  }
  ran = pclose(p) == 0 && any;
  return levels;
}

TEST_P(V7Files, LevelsAreThoseAnOutsideReaderSees)
{
  bool ran = false;
  ogrLevels(pathOf(kFiles[0]), ran);
  if (!ran)
    GTEST_SKIP() << "ogrinfo (GDAL) is not installed";
  const V7File& f = file();
  {
    READ_OR_SKIP(db, f);
    const std::set<OdUInt32> expected = ogrLevels(pathOf(f), ran);
    ASSERT_TRUE(ran) << f.name;
    std::set<OdUInt32> levels;
    // V7 level 0 is entry 64 of the table; the outside reader keeps 0.
    for (OdUInt32 l : Walk(db.get()).levels)
      levels.insert(l == 64 ? 0 : l);
    EXPECT_EQ(levels, expected) << f.name;
  }
}

TEST_P(V7Files, BothRoadsAndTheStreamGiveTheSameDatabase)
{
  const V7File& f = file();
  {
    READ_OR_SKIP(sequential, f);
    const std::string expected = Walk(sequential.get()).dump.str();
    for (int threads : {1, 2, 8})
    {
      READ_OR_SKIP(workers, f, 1, threads);
      EXPECT_TRUE(Walk(workers.get()).dump.str() == expected) << f.name << " on " << threads << " workers";
    }
    READ_OR_SKIP(streamed, f, 0, 0, true);
    EXPECT_TRUE(Walk(streamed.get()).dump.str() == expected) << f.name << " from a stream";
  }
}

// Without a thread pool the worker road converts on the calling thread.
TEST_P(V7Files, WithoutThreadPoolTheWorkerRoadGivesTheSameDatabase)
{
  dgntest::ScopedThreadPoolModule none([](const OdString&) -> OdRxModule* { return nullptr; });
  // A module that cannot be made: loading it fails, as on a system without.
  EXPECT_THROW(odrxDynamicLinker()->loadModule(OD_THREAD_POOL_SERVICE_NAME, true), OdError);
  const V7File& f = file();
  {
    READ_OR_SKIP(sequential, f);
    READ_OR_SKIP(workers, f, 1, 4);
    EXPECT_TRUE(Walk(workers.get()).dump.str() == Walk(sequential.get()).dump.str()) << f.name;
  }
}
INSTANTIATE_TEST_SUITE_P(V7, V7Files, ::testing::Range(0, static_cast<int>(sizeof kFiles / sizeof kFiles[0])),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = kFiles[info.param].name;
                           name = name.substr(name.find('/') + 1);
                           return name;
                         });
// The metric 3D file holds seven solids of projection, each a square at
// z 0 and at z 1 joined by four rule lines. Every one converts into a V8
// solid that keeps its boundaries (class primary) and rules (class primary
// rule: inside a solid the class is not demoted), on the level and in the
// colour the outside reader gives, with the rules starting where the
// outside reader's parts start (master units less the global origin).
TEST(V7Solids, SolidsKeepTheirBoundariesAndRulesAsTheOutsideReaderSeesThem)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v7/mspython/palmaterialsmsj.dgn";
  std::ifstream in(path, std::ios::binary);
  if (!in.good())
    GTEST_SKIP() << "no V7 test data";
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(raw.size(), 1264u);
  std::string text;
  const int status = v7files::runOutsideScript("tests/dgn_v7_convert/gdal_solids.py", path, text);
  if (status == 3)
    GTEST_SKIP() << "the GDAL bindings for python3 are not installed";
  ASSERT_EQ(status, 0);
  struct Solid
  {
    unsigned level = 0, colour = 0;
    std::vector<OdGePoint3d> starts;
  };
  std::vector<Solid> outsider;
  {
    std::istringstream lines(text);
    std::string word;
    while (lines >> word)
    {
      ASSERT_EQ(word, "solid");
      Solid s;
      std::size_t parts = 0;
      lines >> s.level >> s.colour >> parts;
      for (std::size_t i = 0; i < parts; ++i)
      {
        double x = 0, y = 0, z = 0;
        lines >> x >> y >> z;
        s.starts.push_back(OdGePoint3d(x, y, z));
      }
      outsider.push_back(s);
    }
  }
  ASSERT_EQ(outsider.size(), 7u);

  const OdUInt8* bytes = reinterpret_cast<const OdUInt8*>(raw.data());
  const double uorPerMaster = 10000.0;
  const OdGePoint3d origin(CIsffInStream::decodeDFloat(bytes + 1240), CIsffInStream::decodeDFloat(bytes + 1248),
                           CIsffInStream::decodeDFloat(bytes + 1256));
  OdDgModuleScope module;
  OdSmartPtr<OdDgHostAppServices> services(new OdRxObjectImpl<OdDgHostAppServices>(), kOdRxAttach);
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject());
  ASSERT_FALSE(model.isNull());
  std::vector<OdDgElementPtr> solids;
  for (const OdDgElementId& id : model->graphicElementIds())
  {
    OdDgElementPtr e = id.openObject();
    if (!e.isNull() && OdDgSolid::cast(e).get())
      solids.push_back(e);
  }
  ASSERT_EQ(solids.size(), outsider.size());
  for (std::size_t i = 0; i < solids.size(); ++i)
  {
    SCOPED_TRACE(i);
    const OdDgGraphicsElement* solid = OdDgGraphicsElement::cast(solids[i]).get();
    ASSERT_NE(solid, nullptr);
    // V7 level 0 is entry 64 of the table; the outside reader keeps 0.
    EXPECT_EQ(solid->getLevelEntryId() == 64 ? 0u : solid->getLevelEntryId(), outsider[i].level);
    EXPECT_EQ(solid->getColorIndex(), outsider[i].colour);
    std::vector<int> types;
    std::vector<OdGePoint3d> ruleStarts;
    for (const OdDgElementId& childId : solids[i]->childIds())
    {
      OdDgElementPtr child = childId.openObject();
      ASSERT_FALSE(child.isNull());
      types.push_back(child->getElementType());
      const OdDgGraphicsElement* g = OdDgGraphicsElement::cast(child).get();
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->getLevelEntryId(), solid->getLevelEntryId());
      if (const OdDgLine3d* rule = OdDgLine3d::cast(child).get())
      {
        EXPECT_EQ(g->getElementClass(), 4u);
        const OdGePoint3d q = rule->getStartPoint();
        ruleStarts.push_back(OdGePoint3d((q.x - origin.x) / uorPerMaster, (q.y - origin.y) / uorPerMaster,
                                         (q.z - origin.z) / uorPerMaster));
      }
      else
        EXPECT_EQ(g->getElementClass(), 0u);
    }
    EXPECT_EQ(types, (std::vector<int>{6, 6, 3, 3, 3, 3}));
    ASSERT_EQ(ruleStarts.size(), outsider[i].starts.size());
    for (std::size_t k = 0; k < ruleStarts.size(); ++k)
      for (int axis = 0; axis < 3; ++axis)
      {
        const double want = outsider[i].starts[k][axis];
        EXPECT_NEAR(ruleStarts[k][axis], want, 1e-9 * std::max(1.0, std::fabs(want))) << k << ' ' << axis;
      }
  }
}
} // namespace
