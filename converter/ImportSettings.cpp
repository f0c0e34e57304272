/*
 * Builds the property lists for the DWF, PDF and DGN importers and turns import result codes into
 * verdicts. A list is plain data until applyImportProperties writes it into an importer's
 * dictionary, so the builders need no importer at hand. registerImportModules has to run before a
 * module is loaded by name. findResourceFiles collects a folder's ".rsc" files in the array form
 * that dgnImportProperties takes.
 */
#include "ImportSettings.h"

#include <dirent.h>
#include <sys/stat.h>

#include "MessageLog.h"
#include "OdDwfImport.h"
#include "OdImportModules.h"
#include "OdImportProperties.h"
#include "OdPdfImport.h"
#include "OdRxDynamicLinker.h"
#include "PathNames.h"
#include "TextConversion.h"

namespace
{
ImportProperty value(const char* name, const OdVariant& v) { return ImportProperty{name, v, OdRxObjectPtr()}; }
ImportProperty object(const char* name, OdRxObject* pObject)
{
  return ImportProperty{name, OdVariant(), OdRxObjectPtr(pObject)};
}
} // namespace

// The static's initializer runs once, on the first call, even when several threads arrive
// together, so each import can call this without a check of its own.
void registerImportModules()
{
  // The program's table of import modules: DWF, PDF and DGN.
  static const bool registered = [] {
    odImportRegisterStaticModules();
    return true;
  }();
  (void)registered;
}

// An entry with an object stores that object, any other its value. An object entry built from a
// null pointer therefore falls into the value branch and stores an empty variant under its name.
void applyImportProperties(OdRxDictionary* pProperties, const ImportPropertyList& list)
{
  for (const ImportProperty& p : list)
  {
    if (!p.object.isNull())
      pProperties->putAt(OdString(p.name), p.object.get());
    else
      pProperties->putAt(OdString(p.name), OdRxVariant::createObject(p.value).get());
  }
}

// The C++ type of the argument picks the type the variant holds, so the OdInt32, OdInt8 and
// OdInt64 in these lists are part of the setting.
ImportPropertyList dwfImportProperties(OdRxObject* pDatabase, const OdString& path, int layoutNumber)
{
  return {
      object("Database", pDatabase),
      value("DwfPath", OdVariant(path)),
      value("Password", OdVariant(OdString())),
      value("PaperWidth", OdVariant(297.0)),
      value("PaperHeight", OdVariant(210.0)),
      value("Background", OdVariant(OdInt32(16777215))),
      value("PreserveColorIndices", OdVariant(false)),
      value("LayoutNumber", OdVariant(OdInt32(layoutNumber))),
      value("ImportW3d", OdVariant(true)),
  };
}

ImportPropertyList pdfImportPathProperties(OdRxObject* pDatabase, const OdString& path)
{
  return {object("Database", pDatabase), value("PdfPath", OdVariant(path))};
}

ImportPropertyList pdfImportPageProperties(OdInt64 page)
{
  return {
      value("PageNumber", OdVariant(page)),
      value("Rotation", OdVariant(0.0)),
      value("Scaling", OdVariant(1.0)),
      value("ImportVectorGeometry", OdVariant(true)),
      value("ImportSolidFills", OdVariant(true)),
      value("ImportTrueTypeText", OdVariant(true)),
      value("ImportRasterImages", OdVariant(true)),
      value("ImportGradientFills", OdVariant(false)),
      value("ImportAsBlock", OdVariant(false)),
      value("JoinLineAndArcSegments", OdVariant(true)),
      value("ConvertSolidsToHatches", OdVariant(false)),
      value("ApplyLineweight", OdVariant(true)),
      value("ImportTrueTypeTextAsGeometry", OdVariant(false)),
      value("UseGeometryOptimization", OdVariant(true)),
  };
}

// With 5 pages, 3 stays 3, while 0, -2 and 6 become 1. A count of 0 gives 1 for whatever number is
// asked.
int choosePdfPage(int pageNumber, int pageCount)
{
  return pageNumber <= 0 || pageNumber > pageCount ? 1 : pageNumber;
}

ImportPropertyList dgnImportProperties(OdRxObject* pServices, const OdString& dgnPath, OdRxObject* pDgnServices,
                                       const OdStringArray& resourceFiles, const OdString& shxFontsPath)
{
  return {
      object("Services", pServices),
      value("DgnPath", OdVariant(dgnPath)),
      object("DgnServices", pDgnServices),
      value("XRefImportMode", OdVariant(OdInt8(2))),
      value("ImportActiveModelToModelSpace", OdVariant(true)),
      value("ImportPaperSpaceModels", OdVariant(false)),
      value("ExplodeTextNodes", OdVariant(false)),
      value("RecomputeDimensionsAfterImport", OdVariant(false)),
      value("MS_SYMBRSRC", OdVariant(resourceFiles)),
      value("DontImportInvisibleElements", OdVariant(true)),
      value("ImportViewIndex", OdVariant(OdInt8(0))),
      value("3dEllipseImportMode", OdVariant(OdInt8(0))),
      value("2dEllipseImportMode", OdVariant(OdInt8(0))),
      value("3dShapeImportMode", OdVariant(OdInt8(1))),
      value("2dShapeImportMode", OdVariant(OdInt8(0))),
      value("3dClosedBSplineCurveImportMode", OdVariant(OdInt8(0))),
      value("shxFontsPath", OdVariant(shxFontsPath)),
      value("BreakDimensionAssociation", OdVariant(false)),
  };
}

// An empty name or a folder that cannot be opened gives an empty array, not an error. Subfolders
// are not entered, and the order is whatever readdir delivers.
OdStringArray findResourceFiles(const std::string& fontFolder)
{
  OdStringArray files;
  if (fontFolder.empty())
    return files;
  DIR* dir = ::opendir(fontFolder.c_str());
  if (dir == nullptr)
    return files;
  const char last = fontFolder.back();
  const std::string prefix = (last == '/' || last == '\\') ? fontFolder : fontFolder + "/";
  while (struct dirent* entry = ::readdir(dir))
  {
    const std::string name = entry->d_name;
    if (getLowerExtension(name) != ".rsc")
      continue;
    const std::string full = prefix + name;
    struct stat st;
    // stat follows links, so a link to a file counts, while a folder named "x.rsc" is left out.
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (isDebugMode())
      logMessageString("Font RSC File", full);
    files.push_back(utf8ToOdString(full));
  }
  ::closedir(dir);
  return files;
}

// Only kImportSuccess counts as success here, unlike judgeDgnImport, where codes above 5 pass too.
ImportVerdict judgeDwfImport(int result)
{
  ImportVerdict v;
  v.success = result == kImportSuccess;
  v.text = odImportResultText(result);
  return v;
}

ImportVerdict judgePdfImport(int result) { return judgeDwfImport(result); }

// Codes 0 to 5 index kTexts, so the bound and the table must change together. 0 succeeds, 3 fails
// with "Cannot open file", 9 succeeds but is marked nonFatal, and -1 gets the text "Unknown
// error".
ImportVerdict judgeDgnImport(int result)
{
  static const char* const kTexts[] = {"", "Unknown error", "Invalid password", "Cannot open file", "Invalid file",
                                       "Decryption error"};
  ImportVerdict v;
  if (result >= 0 && result <= 5)
  {
    v.success = result == 0;
    v.text = kTexts[result];
  }
  else if (result > 5)
  {
    v.success = true;
    v.nonFatal = true;
    v.text = "Non-Fatal Import problem";
  }
  else
    v.text = "Unknown error";
  return v;
}
