/*
 * Implements the page object and the writer that puts pages into a document. The writer leaves the
 * file itself to PdfDocument and keeps the content contexts still being filled, keyed by the
 * page's shared state. Ending a context turns it into a stream object whose id goes into that
 * state, which WritePage then hands to the document.
 */
#include "PDFWriter.h"

#include "PdfDocument.h"

PDFPage::PDFPage() : state(std::make_shared<PdfPageState>()) {}

PDFPage::~PDFPage() = default;

void PDFPage::SetMediaBox(const PDFRectangle& mediaBox)
{
  state->mediaBox = mediaBox;
}

const PDFRectangle& PDFPage::GetMediaBox() const
{
  return state->mediaBox;
}

PDFWriter::PDFWriter() : document(new PdfDocument) {}

PDFWriter::~PDFWriter()
{
  openContexts.clear();
}

EStatusCode PDFWriter::StartPDF(const std::string& outputFilePath, EPDFVersion version,
                                const LogConfiguration& logConfiguration, const PDFCreationSettings& creationSettings)
{
  if (document->isOpen())
    return eFailure;
  return document->start(outputFilePath, version, logConfiguration, creationSettings);
}

EStatusCode PDFWriter::EndPDF()
{
  if (!document->isOpen())
    return eFailure;
  // Content of pages never written has nowhere to go.
  openContexts.clear();
  return document->end(documentInfo);
}

bool PDFWriter::IsStarted() const
{
  return document->isOpen();
}

PageContentContext* PDFWriter::StartPageContentContext(PDFPage* page)
{
  if (!page || !document->isOpen() || page->GetState()->written)
    return nullptr;
  // The key is the address of the state; the context shares ownership of it, so no other page can
  // get that address while the entry exists.
  std::unique_ptr<PageContentContext>& context = openContexts[page->GetState().get()];
  if (!context)
    context.reset(new PageContentContext(*document, page->GetState()));
  return context.get();
}

EStatusCode PDFWriter::EndPageContentContext(PageContentContext* context)
{
  if (!context)
    return eFailure;
  for (auto it = openContexts.begin(); it != openContexts.end(); ++it)
  {
    if (it->second.get() != context)
      continue;
    int id = document->allocateObject();
    // A deflater exists only once the content grew large enough to be handed over early; smaller
    // content is still whole in memory.
    if (context->deflater)
      document->writeDeflatedStream(
        id, [context](const pdfdeflate::Sink& sink) { return context->finishDeflating(sink); });
    else
      document->writeStreamObject(id, "", context->content);
    context->page->contentIds.push_back(id);
    // Destroys the context, so this comes last and the caller's pointer is invalid afterwards.
    openContexts.erase(it);
    return eSuccess;
  }
  return eFailure;
}

EStatusCode PDFWriter::WritePage(PDFPage* page)
{
  if (!page || !document->isOpen())
    return eFailure;
  auto open = openContexts.find(page->GetState().get());
  // Has to run before writePage, so that the id of this stream is already in contentIds.
  if (open != openContexts.end() && EndPageContentContext(open->second.get()) != eSuccess)
    return eFailure;
  return document->writePage(*page->GetState());
}

PDFUsedFont* PDFWriter::GetFontForFile(const std::string& fontFilePath, long fontIndex)
{
  return document->fontForFile(fontFilePath, fontIndex);
}
