// The dimension styles of real DGN drawings through the whole program:
// each drawing that has named dimension styles is converted to DXF, and
// an outside reader (ezdxf) finds a DIMSTYLE record for every style, with
// the arrow size and arrows the DGN style gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimStyleRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

// DXF table names ignore case, so both sides of the comparison are folded through this before they
// serve as map keys. The copy is changed in place and returned. The cast matters because toupper
// is undefined for a negative char, which a non-ASCII byte can be.
std::string upper(std::string s)
{
  for (char& c : s)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// What ezdxf reads of a DIMSTYLE record.
struct Read
{
  // The starting values match what the script prints for an absent attribute, so a record without
  // DIMSAH reads as 0 and fails the check for 1.
  double dimasz = 0;
  int dimsah = 0;
  std::string dimblk1;
};

// One line per style with four fields split by tabs, since style names may hold spaces. %r prints
// the size with every digit needed to read the same double back, which the 1e-9 tolerance of the
// test relies on.
const char* const kLister =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "for s in doc.dimstyles:\n"
    "    d = s.dxf\n"
    "    print('%s\\t%r\\t%d\\t%s' % (d.name, d.get('dimasz', 0.0), d.get('dimsah', 0), d.get('dimblk1') or ''))\n";

bool listStyles(const std::string& dxf, std::map<std::string, Read>& out, std::string& why)
{
  const std::string script = dxf + ".py";
  {
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f)
      return false;
    std::fputs(kLister, f);
    std::fclose(f);
  }
  std::string text;
  const int status = runTool("/usr/bin/python3 " + shellQuoted(script) + " " + shellQuoted(dxf) + " 2>&1", text);
  // Removed before the status is looked at, so a failed run leaves no script behind either.
  fs::remove(script);
  if (status != 0)
  {
    why = text;
    return false;
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
  {
    std::istringstream fields(line);
    std::string name, size, sah, block;
    std::getline(fields, name, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, sah, '\t');
    // With no arrow block the line ends in a tab: "A\t2.5\t1\t" gives A, 2.5 and 1, and this last
    // read finds nothing and leaves the block empty.
    std::getline(fields, block, '\t');
    Read r;
    r.dimasz = std::strtod(size.c_str(), nullptr);
    r.dimsah = std::atoi(sah.c_str());
    r.dimblk1 = upper(block);
    out[upper(name)] = r;
  }
  return true;
}
} // namespace

TEST(DimStylesFiles, EveryNamedDimensionStyleReachesTheDxfCopyWithItsArrows)
{
  if (::access("/usr/bin/python3", X_OK) != 0 ||
      std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no ezdxf to read the DXF copies";
  // Declared before the services and the databases, so it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const fs::path out = fs::temp_directory_path() / ("vt_dimstyles_files_" + std::to_string(::getpid()));
  fs::create_directories(out);
  int files = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    OdDgDatabasePtr dgn = services->createDatabase();
    try
    {
      dgn->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      // A drawing the library cannot read is passed over, not counted as a failure.
      continue;
    }
    OdSmartPtr<OdDgDimStyleTable> table = dgn->getDimStyleTable();
    if (table.isNull())
      continue;
    // The named styles whose names need no repair, first of each name.
    std::map<std::string, OdDgDimStyleTableRecordPtr> named;
    for (OdDgElementIteratorPtr it = table->createIterator(); !it->done(); it->step())
    {
      OdDgElementPtr element = it->item().openObject();
      OdDgDimStyleTableRecordPtr record = OdDgDimStyleTableRecord::cast(element.get());
      if (record.isNull() || record->getName().isEmpty())
        continue;
      const std::string name = std::string(OdAnsiString(record->getName()).c_str());
      if (name.find_first_of("<>/\\\":;?*|,=`") != std::string::npos || upper(name) == "STANDARD")
        continue;
      // emplace keeps the entry already there, so of "Dim" and "DIM" the first met is the one
      // compared.
      named.emplace(upper(name), record);
    }
    if (named.empty())
      continue;
    SCOPED_TRACE(path);
    // Counts just the drawings that get converted. It numbers their copies and decides at the end
    // whether anything was tested.
    ++files;
    const std::string dxf = (out / (std::to_string(files) + ".dxf")).string();
    std::string log;
    ASSERT_EQ(runTool(shellQuoted(VT_BINARY_DIR "/vt2020") + " " + shellQuoted(path) + " " + shellQuoted(dxf) +
                      " -F=DXF -TREATAS=DGN -QUIET 2>&1",
                  log),
              0)
        << log;
    std::map<std::string, Read> styles;
    std::string why;
    ASSERT_TRUE(listStyles(dxf, styles, why)) << why;
    EXPECT_TRUE(styles.count("STANDARD"));
    for (const auto& entry : named)
    {
      SCOPED_TRACE(entry.first);
      const auto found = styles.find(entry.first);
      ASSERT_NE(found, styles.end());
      const OdDgDimStyleTableRecord* record = entry.second.get();
      // DXF has one arrow size where DGN has two, so the larger counts: width 2 and height 3 must
      // give 3.
      EXPECT_NEAR(found->second.dimasz, std::max(record->getTerminatorWidth(), record->getTerminatorHeight()), 1e-9);
      EXPECT_EQ(found->second.dimsah, 1);
      // Arrow kinds 0 open, 1 closed outline, 2 the default filled one.
      const OdUInt32 arrow = record->getArrowheadType();
      // The default filled arrow has no block name, so kind 2 expects an empty string; a kind
      // other than 1 or 2 expects _OPEN.
      EXPECT_EQ(found->second.dimblk1, arrow == 1 ? "_CLOSEDBLANK" : arrow == 2 ? "" : "_OPEN");
    }
  }
  fs::remove_all(out);
  if (files == 0)
    GTEST_SKIP() << "no test drawing with named dimension styles";
}
