// The converter's DGN road: the import module is loaded by name, run on the
// input and judged; a drawing it imports is what the conversion writes.
#include "RoadRig.h"
#include "DgnBorders.h"
#include "DriverGlobals.h"
#include "TRANS_BASE2.h"

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbHostAppServices.h"
#include "OdRxDynamicLinker.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "module/OdDgnImport.h"

namespace
{
using roadtest::Road;

// A DGN file of one model with one line, written by the DGN library.
void writeDgn(const std::string& path)
{
  OdDgModuleScope library;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setStartPoint(OdGePoint2d(0, 0));
  line->setEndPoint(OdGePoint2d(10, 5));
  model->addElement(line.get());
  db->writeFile(OdString(path.c_str()));
}

TEST_F(Road, DgnInputsReachTheImporterAndAreJudgedByItsResult)
{
  writeDgn(path("plan.dgn"));
  std::ofstream(path("notes.dgn")) << "no design file";
  const struct
  {
    const char* what;
    std::string input;
    int read;
    const char* message;
  } cases[] = {
      {"a DGN file", path("plan.dgn"), 0, "Input File Name"},
      {"a file that is no DGN file", path("notes.dgn"), -1, "Unknown error"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const Outcome o = convert(c.input, path("out.dxf"), 1014);
    EXPECT_EQ(o.read, c.read) << o.log;
    EXPECT_NE(o.log.find(c.message), std::string::npos) << o.log;
    EXPECT_NE(o.log.find("DgnPath: " + c.input), std::string::npos) << o.log;
  }
  // The module is in the program's table under its name.
  EXPECT_TRUE(odrxDynamicLinker()->isStaticModule(kOdDgnImportModuleName));
}

TEST_F(Road, AnImportedDgnDrawingIsWrittenAsDxf)
{
  writeDgn(path("plan.dgn"));
  const Outcome o = convert(path("plan.dgn"), path("plan.dxf"), 1014);
  ASSERT_EQ(o.read, 0) << o.log;
  EXPECT_EQ(o.convert, 0) << o.log;
  ASSERT_TRUE(fs::exists(path("plan.dxf"))) << o.log;
  OdDbHostAppServices services;
  OdDbDatabasePtr back = services.readFile(utf8ToOdString(path("plan.dxf")));
  ASSERT_FALSE(back.isNull());
  EXPECT_FALSE(back->getModelSpaceId().isNull());
}

TEST_F(Road, RealDgnDrawingsTheLibraryReadsAreImported)
{
  int tried = 0;
  for (const std::string& input : dgntest::v8TestFiles())
  {
    const std::string name = input.substr(input.rfind('/') + 1);
    if (name != "Reference.dgn" && name != "REFERENCE.dgn" && name != "ref4.dgn" && name != "PlaceCell.dgn")
      continue;
    SCOPED_TRACE(input);
    bool readable = true;
    {
      OdDgModuleScope library;
      OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
      try
      {
        services->createDatabase()->readFile(OdString(input.c_str()));
      }
      catch (const OdError&)
      {
        readable = false;
      }
    }
    ++tried;
    const Outcome o = convert(input, path(name + ".dxf"), 1014);
    EXPECT_EQ(o.read, readable ? 0 : -1) << o.log;
  }
  if (tried == 0)
    GTEST_SKIP() << "no test data";
}
} // namespace

namespace
{
// A DGN drawing reaches the device with the widths of its pen table, keyed by
// the lineweights of the DGN weights, and with the table's number; every
// input tells the device its format.
TEST_F(Road, TheDevicesOfADgnDrawingKnowItsPenTable)
{
  writeDgn(path("pens.dgn"));
  const std::string dxf = fixture("pens.dxf", "doc = ezdxf.new('R2010')\ndoc.modelspace().add_line((0, 0), (1, 1))\ndoc.saveas(path)\n");
  const struct
  {
    const char* what;
    std::string input;
    int pdk;
    int inputFormat;
    int penTable;
    size_t widths;
  } cases[] = {
      {"DXF", dxf, 2, 1014, 0, 0},
      {"DGN without a pen table", path("pens.dgn"), 0, 0, 0, 14},
      {"DGN with pen table 2", path("pens.dgn"), 2, 0, 2, 14},
  };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    if (k.input.empty())
      continue; // no ezdxf for the DXF fixture
    for (int format : {1016, 1007})
    {
      SCOPED_TRACE(format);
      std::map<int, double> widths;
      int paletteMode = -1, penTable = -1;
      double table1 = -1, table14 = -1;
      const Outcome o = convert(
          k.input, path(format == 1007 ? "pens.pdf" : "pens.svg"), format,
          [&](CDrawingConverter& c) {
            c.SetModelSpaceMode();
            c.SetPdkMode(k.pdk);
            // The DGN flag is the process's and stays set once a DGN drawing
            // was read: a run of its own starts without it.
            inputIsDgn = false;
          },
          [&](CDrawingConverter& c) {
            const TRANS_BASE2* device = c.GetOutputDevice();
            ASSERT_NE(device, nullptr);
            widths = device->penWidths;
            paletteMode = device->paletteMode;
            penTable = device->GetPenTable();
            table1 = penWidthTable[1];
            table14 = penWidthTable[14];
          });
      ASSERT_EQ(o.read, 0) << o.log;
      ASSERT_EQ(o.convert, 0) << o.log;
      EXPECT_EQ(paletteMode, k.inputFormat);
      EXPECT_EQ(penTable, k.penTable);
      ASSERT_EQ(widths.size(), k.widths);
      if (k.widths == 0)
        continue;
      EXPECT_EQ(widths.at(13), table1);
      EXPECT_EQ(widths.at(200), table14);
      EXPECT_EQ(widths.count(211), 1u);
    }
  }
}
} // namespace
