// The kit's inside: one document being written, its objects and their
// offsets, the resources its pages share (fonts, images) and its log. Only
// the kit's own classes include this header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PdfTypes.h"
#include "PieceDeflate.h"

class PDFUsedFont;
class PageContentContext;

// What a page has gathered until it is written: shared by the page object
// and its content contexts, so either may go first.
struct PdfPageState
{
  PDFRectangle mediaBox;
  std::vector<int> contentIds;
  std::map<std::string, int> fontResources;   // resource name -> font object
  std::map<std::string, int> imageResources;  // resource name -> image object
  bool written = false;
};

class PdfLog
{
public:
  ~PdfLog();
  void open(const LogConfiguration& config);
  void close();
  void line(const std::string& text);

private:
  std::FILE* file = nullptr;
};

class PdfDocument
{
public:
  PdfDocument();
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  EStatusCode start(const std::string& path, EPDFVersion version, const LogConfiguration& logConfig,
                    const PDFCreationSettings& creation);
  EStatusCode end(const DocumentInformation& info);
  bool isOpen() const { return file != nullptr; }

  // Objects. Every allocated number is written before the cross-reference
  // table; numbers left unwritten become null objects so the table stays whole.
  int allocateObject();
  void beginObject(int id);
  void endObject();
  void write(const std::string& text);
  void writeBytes(const char* data, size_t size);
  // A stream object: `entries` are the dictionary entries besides /Length and
  // /Filter. Content is deflated when the document compresses streams.
  void writeStreamObject(int id, const std::string& entries, const std::string& data);
  // A deflater for a stream made piece by piece (a large page's content), or
  // null when this document does not compress streams or has one thread only:
  // such a stream is then written whole by writeStreamObject.
  std::unique_ptr<pdfdeflate::StreamDeflater> streamDeflater() const;
  // A stream whose bytes went to a StreamDeflater: deflate ends it, writing
  // the whole zlib stream to the sink it is given.
  void writeDeflatedStream(int id, const std::function<bool(const pdfdeflate::Sink&)>& deflate);

  EStatusCode writePage(PdfPageState& page);

  PDFUsedFont* fontForFile(const std::string& path, long faceIndex);
  // Resource of a font on pages; allocates the font's objects on first use.
  int fontObject(PDFUsedFont* font, std::string& resourceName);
  // Image XObject of a PNG file, written on first use and shared afterwards;
  // -1 when the file cannot be read as an image.
  int imageObject(const std::string& path, std::string& resourceName);
  // Pixel size of an image placed before; false when it was not placed.
  bool imageSize(const std::string& path, unsigned& width, unsigned& height) const;

  PdfLog& log() { return pdfLog; }
  const PDFCreationSettings& settings() const { return creationSettings; }
  // An image with transparency needs a soft mask, which readers take from
  // PDF 1.4 on; the catalog then says so.
  void requireVersion(int version);

private:
  // A large stream deflated on several threads (see PieceDeflate.h).
  void writeStreamInPieces(int id, const std::string& extra, const std::string& data);
  // A deflated stream of unknown length: its /Length is an object of its own,
  // written after it. deflate writes the zlib stream to the sink it is given.
  void writeLongStream(int id, const std::string& extra,
                       const std::function<bool(const pdfdeflate::Sink&)>& deflate);
  bool writeFonts();
  void abandon();

  std::FILE* file = nullptr;
  std::string finalPath;
  std::string tempPath;
  std::uint64_t offset = 0;
  bool ioFailed = false;
  std::vector<std::int64_t> offsets; // by object number; -1 until written
  int headerVersion = 13;
  int neededVersion = 13;
  PDFCreationSettings creationSettings;
  PdfLog pdfLog;
  int pagesId = 0;
  std::vector<int> pageIds;

  void* freetype = nullptr; // FT_Library
  std::vector<std::unique_ptr<PDFUsedFont>> fonts;
  struct ImageEntry
  {
    int id = -1;
    unsigned width = 0;
    unsigned height = 0;
    std::string resourceName;
  };
  std::map<std::string, ImageEntry> images;
};
