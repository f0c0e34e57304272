// One page of a document: its media box, filled through a content context
// and added to the document by PDFWriter::WritePage. The caller owns it.
#pragma once

#include <memory>

#include "PdfTypes.h"

struct PdfPageState;

class PDFPage
{
public:
  PDFPage();
  ~PDFPage();
  PDFPage(const PDFPage&) = delete;
  PDFPage& operator=(const PDFPage&) = delete;

  void SetMediaBox(const PDFRectangle& mediaBox);
  const PDFRectangle& GetMediaBox() const;

  const std::shared_ptr<PdfPageState>& GetState() const { return state; }

private:
  std::shared_ptr<PdfPageState> state;
};
