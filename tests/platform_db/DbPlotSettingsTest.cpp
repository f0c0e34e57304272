// Plot settings of layouts changed through the storing extension and the
// checking validator, kept through a DXF round trip; the font services.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "DbFixtures.h"
#include "OdDbFontServices.h"
#include "OdDbHostAppServices.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdGiTextStyle.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"

using dbfixtures::errorOf;

namespace
{
struct NewLayout
{
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb;
  OdDbObjectId layoutId;
  OdDbObjectId blockId;

  NewLayout()
  {
    pDb = services.createDatabase();
    layoutId = services.layoutManager()->createLayout(pDb, OdString(L"Sheet A"), &blockId);
  }
  OdDbLayoutPtr open(OdDb::OpenMode mode = OdDb::kForWrite) { return layoutId.safeOpenObject(mode); }
};

OdDbPlotSettingsValidator* loadValidator()
{
  static bool registered = false;
  if (!registered)
  {
    odrxDynamicLinker()->registerStaticModule(OdString(L"PlotSettingsValidator"),
                                              odDbCreatePlotSettingsValidatorModule);
    registered = true;
  }
  OdRxModulePtr module = odrxDynamicLinker()->loadModule(OdString(L"PlotSettingsValidator"));
  EXPECT_FALSE(module.isNull());
  return odDbCurrentPlotSettingsValidator();
}

// A fresh folder of this build and process: test runs of other builds at
// the same time never share it.
std::string makeFolder(const char* name)
{
  const std::string dir =
      std::string(VT_BINARY_DIR) + "/platform_db_tmp/" + std::to_string(::getpid()) + "/" + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }
} // namespace

TEST(DbPlotSettings, ExtensionStoresEverySettingAndTheDxfKeepsIt)
{
  NewLayout sheet;
  {
    OdDbLayoutPtr pLayout = sheet.open();
    OdDbSetPlotSettingsPEPtr pe = OdDbSetPlotSettingsPE::cast(pLayout.get());
    ASSERT_FALSE(pe.isNull()) << "layouts carry the plot settings extension";
    pe->setCanonicalMediaName(pLayout, OdString(L"Custom sheet"));
    pe->setPlotPaperSize(pLayout, 420, 297);
    pe->setPlotPaperMargins(pLayout, 5, 6, 7, 8);
    pe->setPlotRotation(pLayout, OdDbPlotSettings::k90degrees);
    pe->setPlotOrigin(pLayout, -12.5, 297);
    pe->setPlotPaperUnits(pLayout, OdDbPlotSettings::kMillimeters);
    pe->setCustomPrintScale(pLayout, 2.5, 1);
    pe->setPlotType(pLayout, OdDbPlotSettings::kWindow);
    pe->setPlotWindowArea(pLayout, 0, 0, 100, 50);
    pe->setCurrentStyleSheet(pLayout, OdString(L"mono.ctb"));
  }
  const std::string bytes = odDbWriteDxf(sheet.pDb, false, OdDb::kDHL_CURRENT);
  OdDbDatabasePtr pBack = odDbReadDxf(bytes.data(), bytes.size());
  const OdDbObjectId backId = pBack->findLayoutNamed(OdString(L"Sheet A"));
  ASSERT_FALSE(backId.isNull());
  for (OdDbDatabase* pDb : {sheet.pDb.get(), pBack.get()})
  {
    SCOPED_TRACE(pDb == pBack.get() ? "read back" : "as set");
    OdDbLayoutPtr pLayout = (pDb == pBack.get() ? backId : sheet.layoutId).safeOpenObject();
    EXPECT_EQ(pLayout->getCanonicalMediaName(), OdString(L"Custom sheet"));
    double w, h, l, b, r, t, num, den;
    pLayout->getPlotPaperSize(w, h);
    EXPECT_EQ(w, 420);
    EXPECT_EQ(h, 297);
    pLayout->getPlotPaperMargins(l, b, r, t);
    EXPECT_EQ(l, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(t, 8);
    EXPECT_EQ(pLayout->plotRotation(), OdDbPlotSettings::k90degrees);
    EXPECT_EQ(pLayout->getPlotOrigin().x, -12.5);
    EXPECT_EQ(pLayout->getPlotOrigin().y, 297);
    EXPECT_EQ(pLayout->plotPaperUnits(), OdDbPlotSettings::kMillimeters);
    pLayout->getCustomPrintScale(num, den);
    EXPECT_EQ(num, 2.5);
    EXPECT_EQ(den, 1);
    EXPECT_FALSE(pLayout->useStandardScale());
    EXPECT_EQ(pLayout->plotType(), OdDbPlotSettings::kWindow);
    EXPECT_EQ(pLayout->getCurrentStyleSheet(), OdString(L"mono.ctb"));
    EXPECT_EQ(pLayout->getLayoutName(), OdString(L"Sheet A"));
  }
}

TEST(DbPlotSettings, ExtensionRefusesValuesNoSheetCanHave)
{
  NewLayout sheet;
  OdDbLayoutPtr pLayout = sheet.open();
  OdDbSetPlotSettingsPEPtr pe = OdDbSetPlotSettingsPE::cast(pLayout.get());
  ASSERT_FALSE(pe.isNull());
  const double nan = std::nan("");
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"negative paper", [&] { pe->setPlotPaperSize(pLayout, -1, 10); }},
      {"nan paper", [&] { pe->setPlotPaperSize(pLayout, nan, 10); }},
      {"negative margin", [&] { pe->setPlotPaperMargins(pLayout, 0, 0, -2, 0); }},
      {"zero scale", [&] { pe->setCustomPrintScale(pLayout, 1, 0); }},
      {"infinite scale", [&] { pe->setCustomPrintScale(pLayout, HUGE_VAL, 1); }},
      {"units 3", [&] { pe->setPlotPaperUnits(pLayout, OdDbPlotSettings::PlotPaperUnits(3)); }},
      {"nan origin", [&] { pe->setPlotOrigin(pLayout, 0, nan); }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf(c.second), eInvalidInput) << c.first;
  double w, h;
  pLayout->getPlotPaperSize(w, h);
  EXPECT_TRUE(std::isfinite(w) && w >= 0) << "a refused value leaves the old one";
  // Kinds a damaged file stores outside the enumerations read as defaults.
  pLayout->dxfGroupsForWrite().setInt(72, 7, "AcDbPlotSettings");
  pLayout->dxfGroupsForWrite().setInt(74, -3, "AcDbPlotSettings");
  EXPECT_EQ(pLayout->plotPaperUnits(), OdDbPlotSettings::kInches);
  EXPECT_EQ(pLayout->plotType(), OdDbPlotSettings::kLayout);
  pLayout->downgradeOpen();
  EXPECT_EQ(errorOf([&] { pe->setPlotOrigin(pLayout, 1, 1); }), eNotOpenForWrite);
}

TEST(DbPlotSettings, ValidatorIsOfferedOnceItsModuleIsLoaded)
{
  OdDbHostAppServices services;
  OdDbPlotSettingsValidator* pValidator = loadValidator();
  ASSERT_NE(pValidator, nullptr);
  EXPECT_EQ(services.plotSettingsValidator(), pValidator);
}

TEST(DbPlotSettings, ValidatorChecksStyleSheetsAgainstItsFolders)
{
  OdDbPlotSettingsValidator* pValidator = loadValidator();
  ASSERT_NE(pValidator, nullptr);
  const std::string folder = makeFolder("plotstyles");
  touch(folder + "/Mono.ctb");
  touch(folder + "/named.stb");
  touch(folder + "/readme.txt");
  const std::string elsewhere = makeFolder("plotstyles_elsewhere");
  touch(elsewhere + "/other.ctb");
  OdArray<OdString> folders;
  folders.append(OdString(folder.c_str()));
  folders.append(OdString((folder + "/missing").c_str()));
  pValidator->setPlotStyleSheetFolders(folders);
  pValidator->refreshLists(nullptr);
  OdArray<OdString> sheets;
  pValidator->plotStyleSheetList(sheets);
  ASSERT_EQ(sheets.length(), 2u);
  EXPECT_EQ(sheets[0], OdString(L"Mono.ctb"));
  EXPECT_EQ(sheets[1], OdString(L"named.stb"));

  NewLayout sheet;
  OdDbLayoutPtr pLayout = sheet.open();
  struct Case
  {
    std::string name;
    OdResult result;
    const char* stored; // null: unchanged
  };
  const Case cases[] = {
      {"mono.CTB", eOk, "Mono.ctb"},           // listed, case-blind, stored as listed
      {"absent.ctb", eInvalidInput, nullptr},  // neither listed nor a file
      {"readme.txt", eInvalidInput, nullptr},  // not a style sheet
      {elsewhere + "/other.ctb", eOk, "other.ctb"}, // an existing file: its name is kept
      {elsewhere + "/gone.ctb", eInvalidInput, nullptr},
      {"", eOk, ""},                           // clears
  };
  for (const Case& c : cases)
  {
    const OdString before = pLayout->getCurrentStyleSheet();
    EXPECT_EQ(pValidator->setCurrentStyleSheet(pLayout, OdString(c.name.c_str())), c.result) << c.name;
    EXPECT_EQ(pLayout->getCurrentStyleSheet(), c.stored ? OdString(c.stored) : before) << c.name;
  }
  pLayout->downgradeOpen();
  EXPECT_EQ(pValidator->setCurrentStyleSheet(pLayout, OdString(L"Mono.ctb")), eNotOpenForWrite);
  EXPECT_EQ(pValidator->setCurrentStyleSheet(nullptr, OdString(L"Mono.ctb")), eNullObjectPointer);
}

TEST(DbPlotSettings, ValidatorAnswersCodesForScalesMediaAndWindows)
{
  OdDbPlotSettingsValidator* pValidator = loadValidator();
  ASSERT_NE(pValidator, nullptr);
  NewLayout sheet;
  OdDbLayoutPtr pLayout = sheet.open();

  EXPECT_EQ(pValidator->setCustomPrintScale(pLayout, 1, 100), eOk);
  double num, den;
  pLayout->getCustomPrintScale(num, den);
  EXPECT_EQ(num, 1);
  EXPECT_EQ(den, 100);
  EXPECT_EQ(pValidator->setCustomPrintScale(pLayout, -1, 100), eInvalidInput);
  pLayout->getCustomPrintScale(num, den);
  EXPECT_EQ(num, 1);

  OdArray<OdString> media;
  pValidator->canonicalMediaNameList(pLayout, media);
  ASSERT_FALSE(media.isEmpty());
  EXPECT_EQ(pValidator->setCanonicalMediaName(pLayout, OdString(L"iso_a3_(420.00_x_297.00_mm)")), eOk);
  EXPECT_EQ(pLayout->getCanonicalMediaName(), OdString(L"ISO_A3_(420.00_x_297.00_MM)"));
  double w, h;
  pLayout->getPlotPaperSize(w, h);
  EXPECT_EQ(w, 420);
  EXPECT_EQ(h, 297);
  EXPECT_EQ(pValidator->setCanonicalMediaName(pLayout, OdString(L"ANSI_A_(8.50_x_11.00_Inches)")), eOk);
  pLayout->getPlotPaperSize(w, h);
  EXPECT_DOUBLE_EQ(w, 8.5 * 25.4) << "paper sizes are kept in millimetres";
  EXPECT_EQ(pLayout->plotPaperUnits(), OdDbPlotSettings::kInches);
  EXPECT_EQ(pValidator->setCanonicalMediaName(pLayout, OdString(L"Napkin")), eInvalidInput);
  EXPECT_EQ(pLayout->getCanonicalMediaName(), OdString(L"ANSI_A_(8.50_x_11.00_Inches)"));

  EXPECT_EQ(pValidator->setPlotWindowArea(pLayout, 0, 0, 0, 10), eInvalidInput);
  EXPECT_EQ(pValidator->setPlotWindowArea(pLayout, 0, 0, 10, 10), eOk);
  EXPECT_EQ(pValidator->setPlotPaperUnits(pLayout, OdDbPlotSettings::PlotPaperUnits(3)), eInvalidInput);
  EXPECT_EQ(pValidator->setPlotRotation(pLayout, OdDbPlotSettings::k270degrees), eOk);
  EXPECT_EQ(pLayout->plotRotation(), OdDbPlotSettings::k270degrees);
}

TEST(DbFontServices, RegisteredWithHostServicesAndFindInstalledFonts)
{
  OdDbHostAppServices services;
  OdDbFontServicesPtr pFonts = OdDbFontServices::cast(odrxSysRegistry()->getAt(OdString(L"OdDbFontServices")).get());
  ASSERT_FALSE(pFonts.isNull());
  EXPECT_TRUE(pFonts->getFontFilePath(OdString(L"romans.shx"), &services).isEmpty())
      << "SHX files are the host's to find";
  EXPECT_TRUE(pFonts->getFontFilePath(OdString(), &services).isEmpty());
  if (odgiFindSystemFont(OdString(L"DejaVuSans.ttf")).isEmpty())
    FAIL() << "DejaVu fonts are missing; scripts/setup.sh installs fonts-dejavu-core";
  EXPECT_NE(pFonts->getFontFilePath(OdString(L"DejaVuSans.ttf"), &services).find(L"DejaVuSans"), -1);
}

namespace
{
// Host services that record what they are asked to find.
class RecordingServices : public OdDbHostAppServices
{
public:
  OdString findFile(const OdString& fileName, OdDbDatabase* pDb,
                    OdDbBaseHostAppServices::FindFileHint hint) override
  {
    asked.push_back({fileName, hint});
    return OdDbHostAppServices::findFile(fileName, pDb, hint);
  }
  std::vector<std::pair<OdString, OdDbBaseHostAppServices::FindFileHint>> asked;
};
} // namespace

TEST(DbFontServices, LoadStylesThroughTheDrawingsHostServices)
{
  RecordingServices services;
  OdDbDatabasePtr pDb = services.createDatabase();
  OdDbFontServicesPtr pFonts = OdDbFontServices::cast(odrxSysRegistry()->getAt(OdString(L"OdDbFontServices")).get());
  ASSERT_FALSE(pFonts.isNull());
  OdGiTextStyle style;
  style.setFileName(OdString(L"nowhere_font.shx"));
  pFonts->loadStyleRec(style, pDb);
  bool askedForShx = false;
  for (const auto& a : services.asked)
    askedForShx |= a.first == OdString(L"nowhere_font.shx") && a.second == OdDbBaseHostAppServices::kFontFile;
  EXPECT_TRUE(askedForShx);
  EXPECT_TRUE(style.isFontSubstituted()) << "a font nobody finds is replaced, not dropped";
}
