#pragma once
// DWF and PDF inputs come in through their import modules: a new drawing is
// made, the importer's properties are set (ImportSettings.h) and the import
// runs. An import that fails, or throws, leaves no drawing: the run then
// reports a failed read instead of converting a drawing that did not come
// in whole.

#include <string>

#include "OdDbDatabase.h"
#include "OdString.h"

class OdDbHostAppServices;

enum ImportRoadResult
{
  kImportRoadOk = 0,
  kImportRoadNoImporter = -1,   // the module or its importer is missing
  kImportRoadFailed = -2,       // the import ran and failed
};

// The sheet layoutNumber (-1: the first) of a DWF file into db.
int ImportDwfDrawing(OdDbHostAppServices& services, const OdString& path, int layoutNumber, OdDbDatabasePtr& db);

// A page of a PDF file into db. pageNumber becomes the page imported (1
// when it named no page of the document); pageCount the document's pages.
int ImportPdfDrawing(OdDbHostAppServices& services, const OdString& path, int& pageNumber, int& pageCount,
                     OdDbDatabasePtr& db);
