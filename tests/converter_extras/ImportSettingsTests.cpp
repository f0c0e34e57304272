/*
 * Checks the property lists given to the DGN, DWF and PDF importers, the choice of a PDF page, the
 * reading of result codes and the search for resource files. A list is built first, then
 * applyImportProperties writes it into a dictionary, and the tests read the entries back by name
 * and type. For DWF and PDF that dictionary comes from the importer itself, so the modules have to
 * be registered and loaded beforehand.
 */
#include "ExtrasSupport.h"
#include "ImportSettings.h"
#include "OdDwfImport.h"
#include "OdPdfImport.h"
#include "OdRxDynamicLinker.h"
#include "TextConversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace
{
// Keeps the order of the list, so comparing the result also checks the order of the properties.
std::vector<std::string> namesOf(const ImportPropertyList& list)
{
  std::vector<std::string> names;
  for (const ImportProperty& p : list)
    names.push_back(p.name);
  return names;
}

TEST(ImportSettings, DgnPropertiesInOrderWithTheirKinds)
{
  // Two separate empty databases serve as plain objects here; only their identity is compared
  // further down.
  OdRxObjectPtr services = OdDbDatabase::createObject();
  OdRxObjectPtr dgnServices = OdDbDatabase::createObject();
  const ImportPropertyList list =
      dgnImportProperties(services, OdString("site.dgn"), dgnServices, OdStringArray(), OdString());
  EXPECT_EQ(namesOf(list),
            (std::vector<std::string>{"Services", "DgnPath", "DgnServices", "XRefImportMode",
                                      "ImportActiveModelToModelSpace", "ImportPaperSpaceModels", "ExplodeTextNodes",
                                      "RecomputeDimensionsAfterImport", "MS_SYMBRSRC", "DontImportInvisibleElements",
                                      "ImportViewIndex", "3dEllipseImportMode", "2dEllipseImportMode",
                                      "3dShapeImportMode", "2dShapeImportMode", "3dClosedBSplineCurveImportMode",
                                      "shxFontsPath", "BreakDimensionAssociation"}));
  OdRxDictionaryPtr dict = odrxCreateRxDictionary();
  applyImportProperties(dict, list);
  // Stops the test before the lookups below if an entry was lost or added, for example when two
  // properties share a name.
  ASSERT_EQ(dict->numEntries(), list.size());
  EXPECT_EQ(dict->getAt(OdString("Services")).get(), services.get());   // objects go in as they are
  EXPECT_EQ(dict->getAt(OdString("DgnServices")).get(), dgnServices.get());
  auto variant = [&](const char* name) { return OdRxVariant::cast(dict->getAt(OdString(name)).get()); };
  // The stored type is checked as well as the value, because the getters used here are specific to
  // a type.
  EXPECT_EQ(variant("XRefImportMode")->varType(), OdVariant::kInt8);
  EXPECT_EQ(variant("XRefImportMode")->getInt8(), 2);
  EXPECT_EQ(variant("3dShapeImportMode")->getInt8(), 1);
  EXPECT_EQ(variant("MS_SYMBRSRC")->getStringArray().size(), 0u);
  EXPECT_EQ(variant("shxFontsPath")->getString(), OdString());
  EXPECT_TRUE(variant("DontImportInvisibleElements")->getBool());
  EXPECT_EQ(variant("DgnPath")->getString(), OdString("site.dgn"));
}

TEST(ImportSettings, DwfAndPdfPropertiesFitTheImportersOwnTables)
{
  // Registration comes first, since the modules are then loaded by name.
  registerImportModules();
  TD_DWF_IMPORT::OdDwfImportModulePtr dwfModule =
      TD_DWF_IMPORT::OdDwfImportModule::cast(odrxDynamicLinker()->loadModule(OdString("TD_Dwf7Import")).get());
  OdPdfImportModulePtr pdfModule =
      OdPdfImportModule::cast(odrxDynamicLinker()->loadModule(OdString("TD_PdfImport")).get());
  ASSERT_FALSE(dwfModule.isNull());
  ASSERT_FALSE(pdfModule.isNull());
  OdRxObjectPtr sink = OdDbDatabase::createObject();

  TD_DWF_IMPORT::OdDwfImportPtr dwf = dwfModule->create();
  OdRxDictionaryPtr dwfProps = dwf->properties();
  applyImportProperties(dwfProps, dwfImportProperties(sink, OdString("a.dwf"), -1));
  EXPECT_EQ(OdRxVariant::cast(dwfProps->getAt(OdString("LayoutNumber")).get())->getInt32(), -1);
  EXPECT_EQ(OdRxVariant::cast(dwfProps->getAt(OdString("DwfPath")).get())->getString(), OdString("a.dwf"));

  OdPdfImportPtr pdf = pdfModule->create();
  OdRxDictionaryPtr pdfProps = pdf->properties();
  applyImportProperties(pdfProps, pdfImportPathProperties(sink, OdString("a.pdf")));
  // Path and page come as two lists applied in turn to the same dictionary.
  applyImportProperties(pdfProps, pdfImportPageProperties(3));
  // The PDF page number is read as a 64-bit integer, whereas the DWF layout number above is a
  // 32-bit one.
  EXPECT_EQ(OdRxVariant::cast(pdfProps->getAt(OdString("PageNumber")).get())->getInt64(), 3);
  EXPECT_FALSE(OdRxVariant::cast(pdfProps->getAt(OdString("ImportGradientFills")).get())->getBool());
  EXPECT_EQ(namesOf(pdfImportPageProperties(1)).size(), 14u);
}

TEST(ImportSettings, PdfPagesOutOfRangeBecomeThePageOne)
{
  // Each row holds the wanted page, the page count and the expected page. Page 6 of 5 becomes 1,
  // page 5 of 5 stays 5, and a count of 0 still gives page 1.
  const int cases[][3] = {{-1, 5, 1}, {0, 5, 1}, {6, 5, 1}, {5, 5, 5}, {2, 5, 2}, {1, 0, 1}, {3, 0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(choosePdfPage(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

TEST(ImportSettings, ResultsAreJudged)
{
  EXPECT_TRUE(judgeDwfImport(0).success);
  // DWF and PDF treat code 6 as a failure like the rest, unlike DGN below.
  for (int failure : {1, 2, 3, 4, 5, 6})
  {
    EXPECT_FALSE(judgeDwfImport(failure).success) << failure;   // a failed import is a failure
    EXPECT_FALSE(judgePdfImport(failure).success) << failure;
  }
  const std::pair<int, const char*> dgn[] = {{1, "Unknown error"},    {2, "Invalid password"},
                                             {3, "Cannot open file"}, {4, "Invalid file"},
                                             {5, "Decryption error"}};
  for (const auto& e : dgn)
  {
    ImportVerdict v = judgeDgnImport(e.first);
    EXPECT_FALSE(v.success);
    EXPECT_STREQ(v.text, e.second);
  }
  // For DGN, code 6 counts as a success that carries the nonFatal mark.
  ImportVerdict six = judgeDgnImport(6);
  EXPECT_TRUE(six.success);
  EXPECT_TRUE(six.nonFatal);
  // A code outside the known range is a failure too.
  EXPECT_FALSE(judgeDgnImport(-3).success);
}

TEST(ImportSettings, ResourceFilesAreTheRscFilesOfTheFontFolder)
{
  // An empty folder name and a folder that does not exist both give an empty list, not an error.
  EXPECT_TRUE(findResourceFiles("").empty());
  EXPECT_TRUE(findResourceFiles("/no/such/folder").empty());
  ScratchFolder dir;
  // The extension matches in either case, so two of these four count; "rsc" has no dot and is left
  // out.
  for (const char* name : {"font.rsc", "OTHER.RSC", "notes.txt", "rsc"})
    std::ofstream(dir.file(name)) << "x";
  OdStringArray found = findResourceFiles(dir.file(""));
  std::vector<std::string> names;
  for (const OdString& f : found)
    names.push_back(odStringToUtf8(f));
  // Sorting makes the check independent of the search order. Capitals sort before small letters,
  // so "OTHER.RSC" comes ahead of "font.rsc".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{dir.file("OTHER.RSC"), dir.file("font.rsc")}));
  // A folder given without its closing '/' gets one.
  std::string folder = dir.file("");
  folder.pop_back();
  EXPECT_EQ(findResourceFiles(folder).size(), 2u);
}
} // namespace
