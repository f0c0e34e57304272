// The PDF import module "TD_PdfImport": one page of a PDF file into an
// import sink. MuPDF parses the file and interprets the page; we turn what
// its device interface reports (paths, text spans, images, optional content
// groups) into drawing primitives.
//
//   importer = OdPdfImportModule::cast(odrxDynamicLinker()->loadModule("TD_PdfImport"))->create();
//   props = importer->properties();
//   props->putAt("Database", sink);  props->putAt("PdfPath", path);
//   importer->load();  n = importer->getPageCount();
//   props->putAt("PageNumber", ...); ...
//   result = importer->import();
//
// Properties (kind, default):
//   "Database"                      object  the drawing database (OdDbDatabase) that
//                                           receives the page, or an import sink
//   "PdfPath"                       string  the file
//   "Password"                      string  "" (encrypted files)
//   "PageNumber"                    int64   1      from 1
//   "Rotation"                      double  0.0    degrees, counterclockwise about the page's corner
//   "Scaling"                       double  1.0    drawing units per point
//   "ImportVectorGeometry"          bool    true   stroked paths
//   "ImportSolidFills"              bool    true   filled paths
//   "ImportTrueTypeText"            bool    true   text as text
//   "ImportRasterImages"            bool    true
//   "ImportGradientFills"           bool    false  shadings, as raster images of their area
//   "ImportAsBlock"                 bool    false  the page goes into a block placed once
//   "JoinLineAndArcSegments"        bool    true   joins touching runs, finds circular arcs
//   "ConvertSolidsToHatches"        bool    false  three- and four-sided fills become hatches too
//                                                  (fills outside optional content go on the layer
//                                                  "PDF_Solid Fills")
//   "ApplyLineweight"               bool    true   stroke widths become line weights
//   "ImportTrueTypeTextAsGeometry"  bool    false  text as filled glyph outlines
//   "UseGeometryOptimization"       bool    true   drops empty segments, merges straight runs
#ifndef OD_PDF_IMPORT_H
#define OD_PDF_IMPORT_H

#include <string>
#include <vector>

#include "OdImportProperties.h"
#include "OdImportSink.h"
#include "OdRxModule.h"

class OdPdfImport : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdPdfImport)

public:
  virtual OdRxDictionaryPtr properties() = 0;
  // Opens "PdfPath" with "Password"; kImportBadPassword when the file is
  // encrypted and the password is missing or wrong.
  virtual OdImportResult load() = 0;
  // Pages of the loaded document; 0 before a successful load.
  virtual int getPageCount() const = 0;
  // Imports "PageNumber"; loads the document first when need be.
  virtual OdImportResult import() = 0;
  virtual const std::vector<std::string>& messages() const = 0;
};
typedef OdSmartPtr<OdPdfImport> OdPdfImportPtr;

class OdPdfImportModule : public OdRxModule
{
  RX_DECLARE_BUILTIN_MEMBERS(OdPdfImportModule)

public:
  virtual OdPdfImportPtr create() = 0;
};
typedef OdSmartPtr<OdPdfImportModule> OdPdfImportModulePtr;

extern const OdChar* const kOdPdfImportModuleName; // "TD_PdfImport"
OdRxModule* odPdfImportCreateModule(const OdString& moduleName);

// A property set with the importer's properties at their defaults, for
// odPdfImportFromMemory.
OdSmartPtr<OdImportProperties> odPdfImportDefaultProperties();

// Imports a page of a PDF held in memory, with the importer's properties
// ("PdfPath" is not used); for fuzzing and for callers that have the bytes.
OdImportResult odPdfImportFromMemory(const OdUInt8* data, std::size_t size, const OdImportProperties& props,
                                     OdImportSink& sink, std::vector<std::string>& messages);

#endif // OD_PDF_IMPORT_H
