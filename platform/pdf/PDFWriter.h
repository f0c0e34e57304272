// The PDF writing kit: one PDFWriter writes one document. Start it on a file,
// fill pages through their content contexts, write each page, end it.
//
//   PDFWriter writer;
//   writer.StartPDF("out.pdf", ePDFVersion13);
//   PDFPage page;  page.SetMediaBox(PDFRectangle(0, 0, 595, 842));
//   PageContentContext* content = writer.StartPageContentContext(&page);
//   content->DrawPath(...);  content->WriteText(...);
//   writer.EndPageContentContext(content);
//   writer.WritePage(&page);
//   writer.EndPDF();
//
// The file appears under its name only when EndPDF succeeds; fonts are
// embedded then with the glyphs the pages show. A document given no page gets
// one blank A4 page, since readers refuse a document without pages. Content streams, fonts and
// images are deflated when the creation settings say so (the default).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "PDFPage.h"
#include "PDFTextString.h"
#include "PDFUsedFont.h"
#include "PageContentContext.h"
#include "PdfTypes.h"

class PdfDocument;

class PDFWriter
{
public:
  PDFWriter();
  // A document that was started but not ended is discarded.
  ~PDFWriter();
  PDFWriter(const PDFWriter&) = delete;
  PDFWriter& operator=(const PDFWriter&) = delete;

  EStatusCode StartPDF(const std::string& outputFilePath, EPDFVersion version,
                       const LogConfiguration& logConfiguration = LogConfiguration::DefaultLogConfiguration(),
                       const PDFCreationSettings& creationSettings = PDFCreationSettings());
  EStatusCode EndPDF();
  bool IsStarted() const;

  DocumentInformation& GetDocumentInfo() { return documentInfo; }

  // The page's content context, owned by the writer; null before StartPDF.
  // Asking again before the context is ended gives the same context.
  PageContentContext* StartPageContentContext(PDFPage* page);
  EStatusCode EndPageContentContext(PageContentContext* context);
  // Ends a context still open on the page, then adds the page. Refused for a
  // page already written and for an empty or invalid media box.
  EStatusCode WritePage(PDFPage* page);

  // The font of a TrueType file, loaded once per file and face; null when the
  // file cannot be used.
  PDFUsedFont* GetFontForFile(const std::string& fontFilePath, long fontIndex = 0);

private:
  std::unique_ptr<PdfDocument> document;
  DocumentInformation documentInfo;
  std::map<const PdfPageState*, std::unique_ptr<PageContentContext>> openContexts;
};
