// Real DGN drawings with materials and display styles through the whole
// program: the DXF copy, read by an outside reader (ezdxf), holds a MATERIAL
// object for each material of the drawing's table and a VISUALSTYLE under
// each display style's name (as a symbol name); a DWG copy converted back to DXF holds them
// again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "OdAnsiString.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgOwnRecordElements.h"
#include "module/DgModule.h"
#include "storage/DgElementIterator.h"
#include "ToolRun.h"

namespace fs = std::filesystem;

namespace
{
using filestest::runTool;
using filestest::shellQuoted;

const std::string kProgram = VT_BINARY_DIR "/vt2020";

struct Resources
{
  std::multiset<std::string> materials;
  std::set<std::string> visualStyles;
  int auditErrors = -1;
};

bool readResources(const fs::path& dxf, Resources& out, std::string& why)
{
  std::string text;
  if (runTool("/usr/bin/python3 " + shellQuoted(VT_SOURCE_DIR "/tests/dgn_import_files/dgn_dxf_resources.py") + " " +
                  shellQuoted(dxf.string()) + " 2>&1",
              text) != 0)
  {
    why = text;
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
  {
    if (line.rfind("MATERIAL ", 0) == 0)
      out.materials.insert(line.substr(9));
    else if (line.rfind("VISUALSTYLE ", 0) == 0)
      out.visualStyles.insert(line.substr(12));
    else if (line.rfind("AUDIT ", 0) == 0)
      out.auditErrors = std::atoi(line.c_str() + 6);
  }
  return true;
}

// What the drawing's own tables hold: the names of its materials and of
// its display styles.
struct Expected
{
  std::multiset<std::string> materials;
  std::set<std::string> displayStyles;
};

Expected readExpected(const std::string& path)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->readFile(OdString(path.c_str()));
  Expected e;
  if (OdSmartPtr<OdDgMaterialTable> table = dgn->getMaterialTable(kDgOpenForRead))
    for (const OdDgElementId& id : table->childIds())
      if (!id.isNull() && !id.isErased())
        if (OdSmartPtr<OdDgMaterialTableRecord> m = OdDgMaterialTableRecord::cast(id.openObject().get()))
          e.materials.insert(OdAnsiString(m->getName()).c_str());
  if (OdDgDisplayStyleTablePtr table = dgn->getDisplayStyleTable(kDgOpenForRead))
    for (OdDgElementIteratorPtr it = table->createIterator(); !it.isNull() && !it->done(); it->step())
      if (OdSmartPtr<OdDgDisplayStyleTableRecord> s =
              OdDgDisplayStyleTableRecord::cast(it->item().openObject().get()))
        // Each under its own name, characters such as ":" kept.
        e.displayStyles.insert(OdAnsiString(s->getName()).c_str());
  return e;
}

const char* const kFiles[] = {"mspython/DgnMaterials_081107.dgn",
                              "mspython/AnnotationAttachment_Section_Plan_Elevantion.dgn"};

class DgnResourceFiles : public filestest::RealDrawingRun
{
protected:
  void SetUp() override { setUpRun("", "vt_dgn_resources_"); }
  void expectResources(const fs::path& dxf, const Expected& expected)
  {
    Resources got;
    std::string why;
    ASSERT_TRUE(readResources(dxf, got, why)) << why;
    EXPECT_EQ(got.auditErrors, 0);
    // The standard materials the reader adds are not the drawing's.
    for (const char* standard : {"ByBlock", "ByLayer", "Global"})
      if (!expected.materials.count(standard))
        got.materials.erase(standard);
    EXPECT_EQ(got.materials, expected.materials);
    EXPECT_EQ(got.visualStyles, expected.displayStyles);
  }
};
} // namespace

TEST_P(DgnResourceFiles, DxfAndDwgCopiesHoldTheMaterialsAndDisplayStyles)
{
  const Expected expected = readExpected(input);
  ASSERT_FALSE(expected.materials.empty() && expected.displayStyles.empty());
  std::string log;
  const fs::path dxf = out / "copy.dxf";
  ASSERT_EQ(convert(input, dxf, "DXF", log), 0) << log;
  expectResources(dxf, expected);

  const fs::path dwg = out / "copy.dwg";
  ASSERT_EQ(convert(input, dwg, "DWG", log), 0) << log;
  const fs::path back = out / "back.dxf";
  ASSERT_EQ(convert(dwg, back, "DXF", log), 0) << log;
  expectResources(back, expected);
}

INSTANTIATE_TEST_SUITE_P(Drawings, DgnResourceFiles, ::testing::ValuesIn(kFiles));
