// Helpers of the drawing tests: fixtures made with Debian's ezdxf at run
// time, drawings read into databases, and drawables drawn into the
// recording device with the database's drawing context.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "../platform_dxf/DxfTestSupport.h"
#include "../platform_gi/GiTestKit.h"
#include "DbGiContext.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"

namespace dbdrawtest
{
using dxftest::kPython;
using dxftest::run;

// A scratch folder of the running test's own, inside a folder of this
// process: tests run in parallel, several make fixtures of one name, and two
// runs of one test (two test runs over one build) must not write or delete
// each other's fixture while the other reads it. The process's folder goes
// when the program ends.
inline std::string tempDir()
{
  struct ProcessFolder
  {
    std::string path =
      std::string(VT_BINARY_DIR) + "/platform_dbdraw_tmp/" + std::to_string(static_cast<long>(::getpid()));
    ~ProcessFolder()
    {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const ProcessFolder folder;
  std::string dir = folder.path;
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    dir += std::string("/") + info->test_suite_name() + "." + info->name();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec)
    return "/tmp";
  return dir;
}

// Fixtures are made with ezdxf, which the setup script installs: a missing
// ezdxf fails the test that needs it.
inline std::string makeFixture(const std::string& name, const std::string& body)
{
  const std::string path = tempDir() + "/" + name;
  const std::string script = path + ".py";
  {
    std::ofstream out(script, std::ios::binary);
    out << "import ezdxf\nfrom ezdxf import colors\nfrom ezdxf.math import Vec3\npath = '" << path << "'\n"
        << body << "\n";
  }
  std::remove(path.c_str());
  const std::string out = run(std::string(kPython) + " '" + script + "' 2>&1");
  EXPECT_TRUE(out.empty()) << out;
  return path;
}

inline std::string testdata(const std::string& rel)
{
  return std::string(VT_TESTDATA) + "/" + rel;
}

inline OdDbDatabasePtr readDrawing(const std::string& path)
{
  static OdDbHostAppServices services;
  return services.readFile(OdString(path));
}

inline std::vector<OdDbEntityPtr> modelEntities(OdDbDatabase* pDb)
{
  std::vector<OdDbEntityPtr> out;
  OdDbBlockTableRecordPtr ms = OdDbBlockTableRecord::cast(pDb->getModelSpaceId().openObject().get());
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step())
    out.push_back(it->entity());
  return out;
}

inline OdDbEntityPtr firstOf(OdDbDatabase* pDb, const char* dxfName)
{
  for (const auto& e : modelEntities(pDb))
    if (e->dxfName() == OdString(dxfName))
      return e;
  return OdDbEntityPtr();
}

// The recorder, also keeping the full traits of each polyline.
struct TraitsRecorder : gitest::Recorder
{
  std::vector<OdGiSubEntityTraitsData> polylineTraits;
  void polylineProc(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion,
                    OdGiSelectionMarker marker) override
  {
    polylineTraits.push_back(ctx->effectiveTraits());
    gitest::Recorder::polylineProc(n, pts, pNormal, pExtrusion, marker);
  }
};

// A vectorizer drawing into a recorder with a database's context.
struct Scene
{
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  OdGiBaseVectorizer vec;
  TraitsRecorder rec;
  std::vector<OdString> warnings;

  explicit Scene(OdDbDatabase* pDb)
  {
    ctx->setDatabase(pDb);
    vec.setDrawContext(ctx.get());
    vec.setDestGeometry(&rec);
    rec.ctx = &vec;
  }
  void draw(const OdGiDrawable* d) { vec.draw(d); }
  std::vector<std::string> kinds() const
  {
    std::vector<std::string> k;
    for (const auto& p : rec.prims)
      k.push_back(p.kind);
    return k;
  }
};
} // namespace dbdrawtest
