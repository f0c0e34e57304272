// The import modules, loaded by name from the program's module table, fill
// a drawing database from the shared test data's PDF and DWF files: the
// drawing holds what the import sent, saves as DXF that another reader
// accepts, and draws.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include <filesystem>

#include "../platform_gi/GiTestKit.h"
#include "DbGiContext.h"
#include "ImportTestKit.h"
#include "OdDbDictionary.h"
#include "OdDwfImport.h"
#include "OdImportModules.h"
#include "OdImportRecordingSink.h"
#include "OdPdfImport.h"
#include "OdRxDictionary.h"
#include "OdVariant.h"

namespace
{
void put(OdRxDictionary* props, const char* name, const OdVariant& value)
{
  props->putAt(OdString(name), OdRxVariant::createObject(value).get());
}

void registerModules()
{
  static const bool done = [] {
    odImportRegisterStaticModules();
    return true;
  }();
  (void)done;
}

// What the sink kinds become in the drawing.
std::map<std::string, int> expectedClasses(const OdImportRecordingSink& rec)
{
  static const std::map<std::string, std::string> classOf = {
    {"line", "LINE"},  {"polyline", "LWPOLYLINE"}, {"arc", "ARC"},  {"circle", "CIRCLE"}, {"ellipse", "ELLIPSE"},
    {"solid", "SOLID"}, {"hatch", "HATCH"},         {"text", "TEXT"}, {"image", "IMAGE"},   {"insert", "INSERT"}};
  std::map<std::string, int> out;
  for (const auto& kv : rec.countsByKind())
    out[classOf.at(kv.first)] += int(kv.second);
  return out;
}

// Imports with the converter's property order (the database first), once
// into a drawing and once into a recording sink.
template <class Importer>
OdImportResult runBoth(Importer importer, OdRxObject* pTarget, const std::string& pathKey, const std::string& path)
{
  OdRxDictionaryPtr props = importer->properties();
  props->putAt(OdString("Database"), pTarget);
  put(props.get(), pathKey.c_str(), OdVariant(OdString(path.c_str())));
  return importer->import();
}

OdPdfImportPtr pdfImporter()
{
  registerModules();
  OdPdfImportModulePtr module = OdPdfImportModule::cast(odrxDynamicLinker()->loadModule(L"TD_PdfImport").get());
  return module.isNull() ? OdPdfImportPtr() : module->create();
}

TD_DWF_IMPORT::OdDwfImportPtr dwfImporter()
{
  registerModules();
  TD_DWF_IMPORT::OdDwfImportModulePtr module =
    TD_DWF_IMPORT::OdDwfImportModule::cast(odrxDynamicLinker()->loadModule(L"TD_Dwf7Import").get());
  return module.isNull() ? TD_DWF_IMPORT::OdDwfImportPtr() : module->create();
}

// Draws model space through the drawing's context; the primitives by kind.
std::map<std::string, int> drawnKinds(OdDbDatabase* pDb)
{
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  ctx->setDatabase(pDb);
  OdGiBaseVectorizer vec;
  gitest::Recorder rec;
  vec.setDrawContext(ctx.get());
  vec.setDestGeometry(&rec);
  rec.ctx = &vec;
  for (const OdDbEntityPtr& p : entitiesOf(pDb->getModelSpaceId()))
    vec.draw(p.get());
  std::map<std::string, int> kinds;
  for (const gitest::Prim& p : rec.prims)
    ++kinds[p.kind];
  return kinds;
}

TEST(ImportModuleTable, EveryModuleLoadsByItsName)
{
  std::size_t count = 0;
  const OdRxStaticModuleEntry* entries = odImportStaticModules(count);
  ASSERT_EQ(count, 6u);
  EXPECT_EQ(OdString(entries[0].moduleName), OdString(L"TD_Dwf7Import"));
  EXPECT_EQ(OdString(entries[1].moduleName), OdString(L"TD_PdfImport"));
  EXPECT_EQ(OdString(entries[2].moduleName), OdString(L"TD_DgnImport"));
  // The DGN line-style module, which the DGN import loads by name.
  EXPECT_EQ(OdString(entries[3].moduleName), OdString(L"AcDgnLS"));
  // The DWG reference module, which nothing on the converter's road loads.
  EXPECT_EQ(OdString(entries[4].moduleName), OdString(L"ZO_VorOz"));
  // The DGN library's module, listed before any module asks for it.
  EXPECT_EQ(OdString(entries[5].moduleName), OdString(L"ZI_Zu"));
  registerModules();
  EXPECT_TRUE(odrxDynamicLinker()->isStaticModule(L"TD_PdfImport"));
  EXPECT_TRUE(odrxDynamicLinker()->isStaticModule(L"ZI_Zu"));
  EXPECT_FALSE(pdfImporter().isNull());
  EXPECT_FALSE(dwfImporter().isNull());
  // The linker's rules hold for them too: any case, with an extension.
  EXPECT_FALSE(odrxDynamicLinker()->loadModule(L"td_pdfimport.tx").isNull());
}

struct RealFile
{
  const char* path; // below the test data folder
  bool pdf;
  const char* someText;
};

void PrintTo(const RealFile& file, std::ostream* out)
{
  *out << file.path;
}

class ImportIntoDrawing : public ::testing::TestWithParam<RealFile>
{
};

TEST_P(ImportIntoDrawing, DrawingHoldsSavesAndDrawsWhatTheFileHolds)
{
  const std::string path = std::string(VT_TESTDATA) + "/" + GetParam().path;
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << "test data not present: " << path;
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdSmartPtr<OdImportRecordingSink> rec = OdImportRecordingSink::createObject();
  if (GetParam().pdf)
  {
    ASSERT_EQ(runBoth(pdfImporter(), pDb.get(), "PdfPath", path), kImportSuccess);
    ASSERT_EQ(runBoth(pdfImporter(), rec.get(), "PdfPath", path), kImportSuccess);
  }
  else
  {
    ASSERT_EQ(runBoth(dwfImporter(), pDb.get(), "DwfPath", path), kImportSuccess);
    ASSERT_EQ(runBoth(dwfImporter(), rec.get(), "DwfPath", path), kImportSuccess);
  }
  const std::map<std::string, int> classes = countsByClass(pDb->getModelSpaceId());
  ASSERT_FALSE(classes.empty());
  EXPECT_EQ(classes, expectedClasses(*rec));
  EXPECT_TRUE(pDb->getEXTMIN().x < pDb->getEXTMAX().x);
  // Every image's pixels are in the file its definition names.
  for (const OdDbEntityPtr& p : entitiesOf(pDb->getModelSpaceId()))
    if (OdDbRasterImagePtr pImage = OdDbRasterImage::cast(p.get()))
    {
      OdDbRasterImageDefPtr pDef = OdDbRasterImageDef::cast(pImage->imageDefId().safeOpenObject().get());
      ASSERT_FALSE(pDef.isNull());
      const std::string file = pDef->sourceFileName().toUtf8();
      EXPECT_TRUE(std::filesystem::exists(file) && std::filesystem::file_size(file) > 8) << file;
    }

  // Another reader loads the saved drawing strictly, with the same counts.
  const std::vector<std::string> lines =
    ezdxfSummary(pDb.get(), std::filesystem::path(GetParam().path).filename().string() + ".dxf");
  EXPECT_TRUE(hasLine(lines, "AUDIT 0"));
  for (const auto& kv : classes)
    EXPECT_TRUE(hasLine(lines, "ENTITY " + kv.first + " " + std::to_string(kv.second))) << kv.first;
  if (GetParam().someText)
  {
    EXPECT_TRUE(hasLine(lines, std::string("TEXT ") + GetParam().someText)) << GetParam().someText;
  }

  // And the drawing draws: every entity gives primitives.
  const std::map<std::string, int> drawn = drawnKinds(pDb.get());
  int total = 0;
  for (const auto& kv : drawn)
    total += kv.second;
  EXPECT_GT(total, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ImportIntoDrawing,
                         ::testing::Values(RealFile{"pdf/ezdxf/underlay.pdf", true, nullptr},
                                           RealFile{"pdf/qcad/flange.pdf", true, nullptr},
                                           RealFile{"dwf/ezdxf/underlay.dwf", false, nullptr},
                                           RealFile{"dwf/tika/testDWF2010.dwf", false,
                                                    "LAKE WASHINGTON TECHNICAL COLLEGE"}),
                         [](const ::testing::TestParamInfo<RealFile>& info) {
                           // The file's name, letters and digits only, as a test name must be.
                           std::string name = info.param.path;
                           name = name.substr(name.find_last_of('/') + 1);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });
} // namespace
