// A DGN file with one light of each kind through the whole import run: the
// drawing gets one drawing light per DGN light (and the area light's
// rectangle) instead of their exploded symbols, and its DXF copy shows
// them to an outside reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgLightsFile.h"
#include "DgnImport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbLight.h"
#include "OdRxDynamicLinker.h"
#include "OdVariant.h"
#include "module/DgModule.h"

using namespace TD_DGN_IMPORT;

namespace
{
const double kDeg = 3.14159265358979323846 / 180.0;

std::string writeLightsDgn()
{
  const std::string path = "/tmp/vt_lights_run_" + std::to_string(::getpid()) + ".dgn";
  dgntest::writeDgLightsFile(path);
  return path;
}

class LightsRun : public ::testing::Test
{
protected:
  void SetUp() override
  {
    dgnPath = writeLightsDgn();
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    importModule = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    ASSERT_FALSE(importModule.isNull());
    services = OdDbHostAppServicesObject::create(&dbServices);
    run = importModule->create();
    run->properties()->putAt(OdString("Services"), services.get());
    run->properties()->putAt(OdString("DgnPath"), OdRxVariant::createObject(OdVariant(OdString(dgnPath.c_str()))).get());
    ASSERT_EQ(run->import(), 0);
    db = OdDbDatabase::cast(run->properties()->getAt(OdString("Database")).get());
    ASSERT_FALSE(db.isNull());
  }
  void TearDown() override
  {
    std::remove(dgnPath.c_str());
    db.release();
    run.release();
    importModule.release();
    odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  }

  std::map<OdString, OdDbLightPtr> lightsByName() const
  {
    std::map<OdString, OdDbLightPtr> out;
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (OdDbLightPtr l = OdDbLight::cast(it->objectId().openObject().get()))
        out[l->name()] = l;
    return out;
  }

  std::size_t modelSpaceCount() const
  {
    std::size_t n = 0;
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      ++n;
    return n;
  }

  std::string dgnPath;
  OdDgModuleScope module;
  OdDgnImportModulePtr importModule;
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
  OdDgnImportPtr run;
  OdDbDatabasePtr db;
};

TEST_F(LightsRun, EachDgnLightBecomesOneDrawingLight)
{
  const std::map<OdString, OdDbLightPtr> lights = lightsByName();
  ASSERT_EQ(lights.size(), 4u);
  EXPECT_EQ(lights.at(L"Bulb")->lightType(), OdGiDrawable::kPointLight);
  EXPECT_EQ(lights.at(L"Daylight")->lightType(), OdGiDrawable::kDistantLight);
  EXPECT_EQ(lights.at(L"Desk")->lightType(), OdGiDrawable::kSpotLight);
  EXPECT_NEAR(lights.at(L"Desk")->hotspotAngle(), 60 * kDeg, 1e-9);
  EXPECT_EQ(lights.at(L"Panel")->lightType(), OdGiDrawable::kSpotLight);
  EXPECT_DOUBLE_EQ(lights.at(L"Panel")->shadowParameters().shadowLength(), 4.0);
  EXPECT_EQ(lights.at(L"Bulb")->position(), OdGePoint3d(1, 0, 3));
  // The symbols (rays, arrow, cone) stay behind; the panel's rectangle
  // comes with its light.
  EXPECT_EQ(modelSpaceCount(), 5u);
}

TEST_F(LightsRun, TheDxfCopyHoldsTheLightsForAnOutsideReader)
{
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    FAIL() << "python3-ezdxf is missing; scripts/setup.sh installs it";
  const std::string dxf = "/tmp/vt_lights_run_" + std::to_string(::getpid()) + ".dxf";
  const std::string out = dxf + ".txt";
  db->writeFile(OdString(dxf.c_str()), OdDb::kDxf, OdDb::vAC24);
  const std::string script = "import ezdxf, sys\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "for e in sorted(doc.modelspace().query('LIGHT'), key=lambda e: e.dxf.name):\n"
                             "    print(e.dxf.name, e.dxf.type, int(e.dxf.status), round(e.dxf.hotspot_angle, 6),"
                             " round(e.dxf.falloff_angle, 6))\n";
  const std::string py = dxf + ".py";
  std::ofstream(py) << script;
  const int rc = std::system(("/usr/bin/python3 " + py + " " + dxf + " > " + out + " 2>&1").c_str());
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(dxf.c_str());
  std::remove(out.c_str());
  std::remove(py.c_str());
  ASSERT_EQ(rc, 0) << text.str();
  EXPECT_EQ(text.str(), "Bulb 2 1 159.0 160.0\n"
                        "Daylight 1 1 159.0 160.0\n"
                        "Desk 3 1 60.0 70.0\n"
                        "Panel 3 1 159.0 160.0\n");
}
} // namespace
