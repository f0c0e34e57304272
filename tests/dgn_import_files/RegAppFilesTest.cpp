// Registered applications of real drawings through the whole program: each
// drawing with registered applications is converted to DXF and read back by
// an outside reader (ezdxf); every application name the DGN library reads
// from the drawing must be an APPID of the DXF. Some writers store these
// records with an attribute offset past their end; their names still come
// through.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTableRecord.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kProgram = VT_BINARY_DIR "/vt2020";

// The names of the drawing's registered applications, as the library reads
// them (empty ones too).
std::vector<std::string> regAppNames(const std::string& path)
{
  std::vector<std::string> names;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  try
  {
    dgn->readFile(OdString(path.c_str()));
  }
  catch (const OdError&)
  {
    return names;  // the reader's refusals are its own tests' concern
  }
  OdSmartPtr<OdDgRegAppTable> table = dgn->getRegAppTable();
  if (table.isNull())
    return names;
  for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    if (OdDgTableRecordPtr r = OdDgTableRecord::cast(it->item().openObject().get()))
      names.push_back(std::string(OdAnsiString(r->getName()).c_str()));
  return names;
}
} // namespace

TEST(RegAppFiles, EveryRegisteredApplicationOfTheDrawingIsAnAppIdOfTheDxf)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 drawings below " << VT_TESTDATA;
  std::string probe;
  if (runTool("/usr/bin/python3 -c 'import ezdxf' 2>&1", probe) != 0)
    GTEST_SKIP() << "ezdxf is not installed: " << probe;
  const fs::path out = fs::temp_directory_path() / ("vt_regapps_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  int drawings = 0;
  for (const std::string& file : files)
  {
    const std::vector<std::string> names = regAppNames(file);
    if (names.empty())
      continue;
    SCOPED_TRACE(file);
    ++drawings;
    const fs::path dxf = out / "plan.dxf";
    std::string log;
    ASSERT_EQ(runTool(shellQuoted(kProgram) + " " + shellQuoted(file) + " " + shellQuoted(dxf.string()) +
                          " -F=DXF -QUIET 2>&1",
                      log),
              0)
        << log;
    std::string listed;
    ASSERT_EQ(runTool("/usr/bin/python3 -c \"import sys, ezdxf; d = ezdxf.readfile(sys.argv[1]); "
                      "print('\\n'.join(a.dxf.name for a in d.appids))\" " +
                          shellQuoted(dxf.string()) + " 2>&1",
                      listed),
              0)
        << listed;
    std::set<std::string> appIds;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);)
      appIds.insert(line);
    for (const std::string& name : names)
    {
      EXPECT_FALSE(name.empty());
      EXPECT_TRUE(appIds.count(name)) << name << " is no APPID of the DXF";
    }
  }
  std::error_code ec;
  fs::remove_all(out, ec);
  EXPECT_GT(drawings, 0);
}
