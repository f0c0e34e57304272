// The DGN line styles of the real drawings through the whole program: the
// DXF copy read back by an outside reader (ezdxf) holds, for every line
// style the drawing defines itself as a line (line code, line point or
// compound), a linetype carrying a line-style definition, and one component
// per definition record of the drawing at most; the DWG copy keeps the
// definitions.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "linestyles/DgTableRecordClasses.h"
#include "module/DgModule.h"
#include "rsc/DgLineStyleResources.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kProgram = VT_BINARY_DIR "/vt2020";

std::string upper(const std::string& s)
{
  std::string u = s;
  for (char& c : u)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// What the drawing's own records say: the names of its line styles whose
// definition is a line of the file, and how many definition records it has.
struct DrawingLineStyles
{
  std::set<std::string> lineNames;  // upper case: the linetype table ignores case
  unsigned records = 0;
};

bool readLineStyles(const std::string& path, DrawingLineStyles& out)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  try
  {
    db->readFile(OdString(path.c_str()));
  }
  catch (const OdError&)
  {
    return false;
  }
  for (const OdDgElementId& id : db->getLineStyleDefTable()->childIds())
    out.records += OdDgLineStyleDefTableRecord::cast(id.openObject().get()).isNull() ? 0 : 1;
  for (const OdDgElementId& id : db->getLineStyleTable()->childIds())
  {
    OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(id.openObject().get());
    if (style.isNull() || id.isErased() || !style->getFlagBit0())
      continue;
    OdDgLineStyleDefTableRecordPtr record =
        OdDgLineStyleDefTableRecord::cast(style->getDefinitionId().openObject().get());
    if (record.isNull())
      continue;
    const int kind = record->getResourceKind();
    if (kind != OdDgLineStyleResource::kLineCode && kind != OdDgLineStyleResource::kLinePoint &&
        kind != OdDgLineStyleResource::kCompound)
      continue;
    const std::string name = upper(OdAnsiString(style->getName(), CP_UTF_8).c_str());
    // Names that need repair, or that the drawing's own linetypes hold, are
    // another test's concern.
    if (name.empty() || name.find_first_of("<>/\\\":;?*|,=`") != std::string::npos || name == "BYLAYER" ||
        name == "BYBLOCK" || name == "CONTINUOUS" || name.back() == ' ')
      continue;
    out.lineNames.insert(name);
  }
  return true;
}
} // namespace

TEST(DgnLineStyleConversion, EveryLineStyleOfTheDrawingsReachesTheDxfCopyWithItsDefinition)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no test data";
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ezdxf is not installed";
  const fs::path dir = fs::temp_directory_path() / ("vt_dgn_linestyles_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int checked = 0;
  for (const std::string& file : dgntest::v8TestFiles())
  {
    DrawingLineStyles expected;
    if (!readLineStyles(file, expected) || expected.lineNames.empty())
      continue;
    SCOPED_TRACE(file);
    const fs::path dxf = dir / "plan.dxf";
    std::string log;
    ASSERT_EQ(runTool(shellQuoted(kProgram) + " " + shellQuoted(file) + " " + shellQuoted(dxf.string()) +
                             " -F=DXF -TREATAS=DGN -QUIET 2>&1",
                         log),
              0)
        << log;
    std::string text;
    ASSERT_EQ(runTool("/usr/bin/python3 " + shellQuoted(VT_SOURCE_DIR "/tests/dgn_import_files/dgn_dxf_linestyles.py") +
                             " " + shellQuoted(dxf.string()) + " 2>&1",
                         text),
              0)
        << text;
    std::set<std::string> carrying;
    unsigned components = 0, audit = 1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
      if (line.compare(0, 9, "LINETYPE ") == 0)
        carrying.insert(upper(line.substr(9)));
      else if (line.compare(0, 11, "COMPONENTS ") == 0)
        components = unsigned(std::stoul(line.substr(11)));
      else if (line.compare(0, 6, "AUDIT ") == 0)
        audit = unsigned(std::stoul(line.substr(6)));
    }
    EXPECT_EQ(audit, 0u);
    for (const std::string& name : expected.lineNames)
      EXPECT_TRUE(carrying.count(name)) << name;
    // One component per definition record, and the eight internal codes.
    EXPECT_GE(components, 1u);
    EXPECT_LE(components, expected.records + 8);
    // The DWG copy keeps them: read again by a run that knows no DGN line
    // styles, they come back as proxies under the same keys.
    const fs::path svg = dir / "plan.svg", dwg = dir / "plan.svgpostbind.dwg", again = dir / "again.dxf";
    ASSERT_EQ(runTool(shellQuoted(kProgram) + " " + shellQuoted(file) + " " + shellQuoted(svg.string()) +
                             " -F=DRAWSVG -TREATAS=DGN -SAVEDWG -QUIET 2>&1",
                         log),
              0)
        << log;
    ASSERT_TRUE(fs::exists(dwg));
    ASSERT_EQ(runTool(shellQuoted(kProgram) + " " + shellQuoted(dwg.string()) + " " + shellQuoted(again.string()) +
                             " -F=DXF -QUIET 2>&1",
                         log),
              0)
        << log;
    std::ifstream copy(again);
    std::size_t keys = 0;
    for (std::string line; std::getline(copy, line);)
    {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      keys += line == "DGNLSDEF" ? 1 : 0;
    }
    EXPECT_EQ(keys, carrying.size());
    ++checked;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  fs::remove_all(dir);
  if (checked == 0)
    GTEST_SKIP() << "no drawing defines a line style of its own";
}
