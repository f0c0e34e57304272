#pragma once
// What the converter hands the DWF, PDF and DGN import modules: each
// importer's properties with their kinds, values and order, the page a PDF
// import takes, the ".rsc" resource files of a DGN import, and how each
// importer's result is judged. A failed import is a failed read: the run
// goes no further with a drawing that did not come in whole.

#include <string>
#include <vector>

#include "OdRxDictionary.h"
#include "OdString.h"
#include "OdVariant.h"

// Enters the DWF and PDF import modules ("TD_Dwf7Import", "TD_PdfImport")
// in the static module table, once; later calls do nothing.
void registerImportModules();

// One property: an object put as it is (database, services), or a typed
// value.
struct ImportProperty
{
  const char* name;
  OdVariant value;
  OdRxObjectPtr object;   // when set, put instead of the value
};
typedef std::vector<ImportProperty> ImportPropertyList;

// Puts the properties in order; OdError of the dictionary (unknown name,
// value of the wrong kind) reaches the caller.
void applyImportProperties(OdRxDictionary* pProperties, const ImportPropertyList& list);

// "TD_Dwf7Import": database (or sink), path, paper 297 x 210, white
// background, colour indices not kept, the layout number, 3D streams on.
ImportPropertyList dwfImportProperties(OdRxObject* pDatabase, const OdString& path, int layoutNumber);

// "TD_PdfImport": first the database and path (then the document is loaded
// and its pages counted), then the page and the switches.
ImportPropertyList pdfImportPathProperties(OdRxObject* pDatabase, const OdString& path);
ImportPropertyList pdfImportPageProperties(OdInt64 page);
// The page a PDF import takes: the page number when it is one of the
// document's pages, else 1.
int choosePdfPage(int pageNumber, int pageCount);

// "TD_DgnImport": services, path, DGN services and the import switches.
ImportPropertyList dgnImportProperties(OdRxObject* pServices, const OdString& dgnPath, OdRxObject* pDgnServices,
                                       const OdStringArray& resourceFiles, const OdString& shxFontsPath);

// The ".rsc" files directly inside the font folder, in directory order;
// empty for a folder that is missing or cannot be listed.
OdStringArray findResourceFiles(const std::string& fontFolder);

// The verdict on an importer's result.
struct ImportVerdict
{
  bool success = false;     // the drawing can be used
  bool nonFatal = false;    // a problem that still leaves a drawing (DGN results above 5)
  const char* text = "";    // the result's text for the log
};
ImportVerdict judgeDwfImport(int result);
ImportVerdict judgePdfImport(int result);
ImportVerdict judgeDgnImport(int result);
