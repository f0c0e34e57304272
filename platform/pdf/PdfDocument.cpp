#include "PdfDocument.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include "PDFUsedFont.h"
#include "PdfFont.h"
#include "PdfImage.h"
#include "PdfSyntax.h"
#include "PieceDeflate.h"

PdfLog::~PdfLog()
{
  close();
}

void PdfLog::open(const LogConfiguration& config)
{
  close();
  if (!config.ShouldLog || config.LogFileLocation.empty())
    return;
  file = std::fopen(config.LogFileLocation.c_str(), "wb");
  if (file && config.StartWithBOM)
    std::fputs("\xEF\xBB\xBF", file);
}

void PdfLog::close()
{
  if (file)
    std::fclose(file);
  file = nullptr;
}

void PdfLog::line(const std::string& text)
{
  if (!file)
    return;
  std::time_t now = std::time(nullptr);
  char stamp[32] = "";
  struct tm local;
  if (localtime_r(&now, &local))
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(file, "[ %s ] %s\n", stamp, text.c_str());
  std::fflush(file);
}

PdfDocument::PdfDocument()
{
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0)
    freetype = library;
}

PdfDocument::~PdfDocument()
{
  abandon();
  fonts.clear(); // faces go before their library
  if (freetype)
    FT_Done_FreeType(static_cast<FT_Library>(freetype));
}

void PdfDocument::abandon()
{
  if (file)
  {
    std::fclose(file);
    file = nullptr;
    std::remove(tempPath.c_str());
  }
}

EStatusCode PdfDocument::start(const std::string& path, EPDFVersion version, const LogConfiguration& logConfig,
                               const PDFCreationSettings& creation)
{
  if (file)
    return eFailure;
  pdfLog.open(logConfig);
  pdfLog.line("Start PDF file " + path);
  struct stat info;
  if (path.empty() || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
  {
    pdfLog.line("Cannot write to " + path);
    return eFailure;
  }
  // The document grows in a file of its own beside the target and replaces
  // it only once complete, so a failed run never leaves half a PDF over a
  // good one.
  for (int attempt = 0; attempt < 100 && !file; ++attempt)
  {
    tempPath = path + ".part" + std::to_string(getpid()) + "_" + std::to_string(attempt);
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
    {
      file = fdopen(fd, "wb");
      if (!file)
        ::close(fd);
    }
    else if (errno != EEXIST)
      break;
  }
  if (!file)
  {
    pdfLog.line("Cannot create " + path + ": " + std::strerror(errno));
    return eFailure;
  }
  finalPath = path;
  creationSettings = creation;
  // A writer may start a second document after ending the first: fonts stay
  // loaded (callers hold them) but owe nothing to the new file yet.
  images.clear();
  for (const auto& font : fonts)
  {
    font->GetState().objectId = -1;
    font->GetState().resourceName.clear();
    font->GetState().forgetShownGlyphs();
  }
  headerVersion = neededVersion = (version >= ePDFVersion10 && version <= ePDFVersion17) ? version : ePDFVersion13;
  offset = 0;
  ioFailed = false;
  offsets.assign(1, 0);
  pageIds.clear();
  write("%PDF-" + std::to_string(headerVersion / 10) + "." + std::to_string(headerVersion % 10) + "\n%\xE2\xE3\xCF\xD3\n");
  pagesId = allocateObject();
  return ioFailed ? eFailure : eSuccess;
}

int PdfDocument::allocateObject()
{
  offsets.push_back(-1);
  return static_cast<int>(offsets.size()) - 1;
}

void PdfDocument::write(const std::string& text)
{
  writeBytes(text.data(), text.size());
}

void PdfDocument::writeBytes(const char* data, size_t size)
{
  if (!file || size == 0)
    return;
  if (std::fwrite(data, 1, size, file) != size)
    ioFailed = true;
  offset += size;
}

void PdfDocument::beginObject(int id)
{
  if (id > 0 && static_cast<size_t>(id) < offsets.size())
    offsets[id] = static_cast<std::int64_t>(offset);
  write(std::to_string(id) + " 0 obj\n");
}

void PdfDocument::endObject()
{
  write("\nendobj\n");
}

namespace
{
// Level 4 of zlib: page content (numbers and operators) deflates to within
// about 5% of the default level's size in a third of its time, and deflating
// is most of the time spent on a large page. (Levels 1 to 3 skip the lazy
// match search and lose more size: level 3 is both larger and slower here.)
const int kStreamCompressionLevel = 4;

// Streams deflated in pieces (see below) are the large pages, whose
// deflating weighs most, deflated by libdeflate: its level 1 writes page
// content within 1% of the size of zlib's level 4 in a third of zlib's
// level 2 time; its level 2 is some 5% smaller but twice as slow. On a busy
// machine the threads deflating a page take processors from the thread
// making it.
const int kPieceCompressionLevel = 1;

// Deflated output is gathered up to this size before anything is written: a
// stream that ends within it gets its /Length in its dictionary; a longer one
// goes to the file piece by piece.
const size_t kDeflateBufferSize = 256 * 1024;

// A stream of at least two pieces is deflated piece by piece on several
// threads. A piece of 512 KB loses well under 1% of size against one deflate
// of the whole (each is primed with the 32 KB before it) and keeps every
// thread busy for some milliseconds per start.
const size_t kParallelPieceSize = 512 * 1024;
} // namespace

void PdfDocument::writeStreamObject(int id, const std::string& entries, const std::string& data)
{
  const std::string extra = entries.empty() ? std::string() : " " + entries;
  if (creationSettings.CompressStreams && data.size() >= 2 * kParallelPieceSize && pdfdeflate::DefaultThreads() > 1)
  {
    beginObject(id);
    writeStreamInPieces(id, extra, data);
    return;
  }
  z_stream zs{};
  const bool deflating =
    creationSettings.CompressStreams && !data.empty() && deflateInit(&zs, kStreamCompressionLevel) == Z_OK;
  beginObject(id);
  if (!deflating)
  {
    write("<< /Length " + std::to_string(data.size()) + extra + " >>\nstream\n");
    write(data);
    write("\nendstream");
    endObject();
    return;
  }

  // The input is the caller's data itself (a page's content can be tens of
  // megabytes): no copy of it and no output buffer of its size.
  std::vector<unsigned char> buffer(kDeflateBufferSize);
  const unsigned char* input = reinterpret_cast<const unsigned char*>(data.data());
  size_t inputLeft = data.size();
  int lengthId = -1; // the indirect /Length object, once the stream outgrows the buffer
  std::uint64_t streamLength = 0;
  int status = Z_OK;
  for (;;)
  {
    if (zs.avail_in == 0 && inputLeft > 0)
    {
      // avail_in is 32 bits wide; larger data goes in by pieces.
      const size_t piece = std::min<size_t>(inputLeft, 1u << 30);
      zs.next_in = const_cast<unsigned char*>(input);
      zs.avail_in = static_cast<uInt>(piece);
      input += piece;
      inputLeft -= piece;
    }
    zs.next_out = buffer.data();
    zs.avail_out = static_cast<uInt>(buffer.size());
    status = deflate(&zs, inputLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
      break;
    const size_t produced = buffer.size() - zs.avail_out;
    if (status == Z_STREAM_END && lengthId < 0)
    {
      // All of it fitted: the usual small stream, its length given directly.
      write("<< /Length " + std::to_string(produced) + " /Filter /FlateDecode" + extra + " >>\nstream\n");
      writeBytes(reinterpret_cast<const char*>(buffer.data()), produced);
      break;
    }
    if (lengthId < 0)
    {
      // The length is known only at the end, so it is an object of its own
      // written after the stream (an indirect /Length).
      lengthId = allocateObject();
      write("<< /Length " + std::to_string(lengthId) + " 0 R /Filter /FlateDecode" + extra + " >>\nstream\n");
    }
    writeBytes(reinterpret_cast<const char*>(buffer.data()), produced);
    streamLength += produced;
    if (status == Z_STREAM_END)
      break;
  }
  deflateEnd(&zs);
  if (status != Z_STREAM_END)
  {
    // Only a fault of the deflate state itself gets here; the document is
    // not completed.
    ioFailed = true;
    pdfLog.line("Stream " + std::to_string(id) + " could not be compressed");
  }
  write("\nendstream");
  endObject();
  if (lengthId >= 0)
  {
    beginObject(lengthId);
    write(std::to_string(streamLength));
    endObject();
  }
}

void PdfDocument::writeStreamInPieces(int id, const std::string& extra, const std::string& data)
{
  writeLongStream(id, extra, [&data](const pdfdeflate::Sink& sink) {
    return pdfdeflate::DeflateInPieces(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                       kPieceCompressionLevel, kParallelPieceSize, pdfdeflate::DefaultThreads(),
                                       sink);
  });
}

std::unique_ptr<pdfdeflate::StreamDeflater> PdfDocument::streamDeflater() const
{
  if (!creationSettings.CompressStreams || pdfdeflate::DefaultThreads() < 2)
    return nullptr;
  return std::unique_ptr<pdfdeflate::StreamDeflater>(
    new pdfdeflate::StreamDeflater(kPieceCompressionLevel, kParallelPieceSize, pdfdeflate::DefaultThreads()));
}

void PdfDocument::writeDeflatedStream(int id, const std::function<bool(const pdfdeflate::Sink&)>& deflate)
{
  beginObject(id);
  writeLongStream(id, std::string(), deflate);
}

void PdfDocument::writeLongStream(int id, const std::string& extra,
                                  const std::function<bool(const pdfdeflate::Sink&)>& deflate)
{
  // As a long stream of the one-thread way: the length is an object of its
  // own, written after the stream.
  const int lengthId = allocateObject();
  write("<< /Length " + std::to_string(lengthId) + " 0 R /Filter /FlateDecode" + extra + " >>\nstream\n");
  std::uint64_t streamLength = 0;
  const bool deflated = deflate([this, &streamLength](const unsigned char* bytes, size_t size) {
    writeBytes(reinterpret_cast<const char*>(bytes), size);
    streamLength += size;
    return true;
  });
  if (!deflated)
  {
    ioFailed = true;
    pdfLog.line("Stream " + std::to_string(id) + " could not be compressed");
  }
  write("\nendstream");
  endObject();
  beginObject(lengthId);
  write(std::to_string(streamLength));
  endObject();
}

void PdfDocument::requireVersion(int version)
{
  if (version > neededVersion)
    neededVersion = version;
}

EStatusCode PdfDocument::writePage(PdfPageState& page)
{
  if (!file || page.written)
    return eFailure;
  const PDFRectangle& box = page.mediaBox;
  double width = box.UpperRightX - box.LowerLeftX, height = box.UpperRightY - box.LowerLeftY;
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
  {
    pdfLog.line("Page refused: empty or invalid media box");
    return eFailure;
  }
  int pageId = allocateObject();
  std::string resources = "/ProcSet [/PDF /Text /ImageB /ImageC]";
  if (!page.fontResources.empty())
  {
    resources += " /Font <<";
    for (const auto& f : page.fontResources)
      resources += " " + pdfsyntax::name(f.first) + " " + std::to_string(f.second) + " 0 R";
    resources += " >>";
  }
  if (!page.imageResources.empty())
  {
    resources += " /XObject <<";
    for (const auto& x : page.imageResources)
      resources += " " + pdfsyntax::name(x.first) + " " + std::to_string(x.second) + " 0 R";
    resources += " >>";
  }
  std::string contents;
  if (page.contentIds.size() == 1)
    contents = " /Contents " + std::to_string(page.contentIds[0]) + " 0 R";
  else if (!page.contentIds.empty())
  {
    contents = " /Contents [";
    for (int id : page.contentIds)
      contents += " " + std::to_string(id) + " 0 R";
    contents += " ]";
  }
  beginObject(pageId);
  write("<< /Type /Page /Parent " + std::to_string(pagesId) + " 0 R /MediaBox [" + pdfsyntax::number(box.LowerLeftX) +
        " " + pdfsyntax::number(box.LowerLeftY) + " " + pdfsyntax::number(box.UpperRightX) + " " +
        pdfsyntax::number(box.UpperRightY) + "]" + contents + " /Resources << " + resources + " >> >>");
  endObject();
  page.written = true;
  pageIds.push_back(pageId);
  pdfLog.line("Page " + std::to_string(pageIds.size()) + " written");
  return ioFailed ? eFailure : eSuccess;
}

PDFUsedFont* PdfDocument::fontForFile(const std::string& path, long faceIndex)
{
  for (const auto& font : fonts)
    if (font->GetState().path == path && font->GetState().faceIndex == faceIndex)
      return font.get();
  std::string reason;
  std::unique_ptr<PDFUsedFont::State> state =
    openTrueTypeFont(static_cast<FT_Library>(freetype), path, faceIndex, reason);
  if (!state)
  {
    pdfLog.line("Font " + path + " not usable: " + reason);
    return nullptr;
  }
  fonts.push_back(std::unique_ptr<PDFUsedFont>(new PDFUsedFont(std::move(state))));
  pdfLog.line("Font " + path + " loaded");
  return fonts.back().get();
}

int PdfDocument::fontObject(PDFUsedFont* font, std::string& resourceName)
{
  PDFUsedFont::State& state = font->GetState();
  if (state.objectId < 0)
  {
    state.objectId = allocateObject();
    state.resourceName = "F" + std::to_string(state.objectId);
  }
  resourceName = state.resourceName;
  return state.objectId;
}

int PdfDocument::imageObject(const std::string& path, std::string& resourceName)
{
  auto found = images.find(path);
  if (found == images.end())
  {
    ImageEntry entry;
    std::string reason;
    PdfImageData image;
    if (loadPngImage(path, image, reason))
    {
      entry.id = allocateObject();
      entry.resourceName = "Im" + std::to_string(entry.id);
      entry.width = image.width;
      entry.height = image.height;
      int maskId = -1;
      if (!image.alpha.empty())
      {
        maskId = allocateObject();
        writeStreamObject(maskId,
                          "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                            std::to_string(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                          image.alpha);
        requireVersion(ePDFVersion14);
      }
      writeStreamObject(entry.id,
                        "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                          std::to_string(image.height) + " /ColorSpace " +
                          (image.gray ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8" +
                          (maskId >= 0 ? " /SMask " + std::to_string(maskId) + " 0 R" : ""),
                        image.pixels);
      pdfLog.line("Image " + path + " placed");
    }
    else
      pdfLog.line("Image " + path + " not usable: " + reason);
    found = images.emplace(path, entry).first;
  }
  resourceName = found->second.resourceName;
  return found->second.id;
}

bool PdfDocument::imageSize(const std::string& path, unsigned& width, unsigned& height) const
{
  auto found = images.find(path);
  if (found == images.end() || found->second.id < 0)
    return false;
  width = found->second.width;
  height = found->second.height;
  return true;
}

bool PdfDocument::writeFonts()
{
  bool allEmbedded = true;
  for (const auto& font : fonts)
  {
    PDFUsedFont::State& state = font->GetState();
    if (state.objectId < 0)
      continue;
    if (!writeFontObjects(*this, state, creationSettings.EmbedFonts))
    {
      allEmbedded = false;
      pdfLog.line("Font " + state.path + " could not be embedded");
    }
  }
  return allEmbedded;
}

EStatusCode PdfDocument::end(const DocumentInformation& info)
{
  if (!file)
    return eFailure;
  // Readers refuse a document without pages (a page tree of count 0 is
  // reported as broken), so a document that got none still opens: it holds
  // one blank A4 page.
  if (pageIds.empty())
  {
    PdfPageState blank;
    blank.mediaBox = PDFRectangle(0, 0, 595, 842);
    writePage(blank);
  }
  writeFonts();

  beginObject(pagesId);
  std::string kids;
  for (int id : pageIds)
    kids += " " + std::to_string(id) + " 0 R";
  write("<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(pageIds.size()) + " >>");
  endObject();

  int catalogId = allocateObject();
  beginObject(catalogId);
  write("<< /Type /Catalog /Pages " + std::to_string(pagesId) + " 0 R");
  if (neededVersion > headerVersion)
    write(" /Version /" + std::to_string(neededVersion / 10) + "." + std::to_string(neededVersion % 10));
  write(" >>");
  endObject();

  int infoId = allocateObject();
  beginObject(infoId);
  write("<<");
  const std::pair<const char*, const std::string*> fields[] = {
    {"Title", &info.Title},       {"Author", &info.Author},   {"Subject", &info.Subject},
    {"Keywords", &info.Keywords}, {"Creator", &info.Creator}, {"Producer", &info.Producer}};
  for (const auto& field : fields)
    if (!field.second->empty())
      write(std::string(" /") + field.first + " " + pdfsyntax::infoString(*field.second));
  std::time_t now = std::time(nullptr);
  struct tm utc;
  char date[32];
  if (gmtime_r(&now, &utc) && std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc))
    write(std::string(" /CreationDate (") + date + ")");
  write(" >>");
  endObject();

  for (size_t id = 1; id < offsets.size(); ++id)
    if (offsets[id] < 0)
    {
      beginObject(static_cast<int>(id));
      write("null");
      endObject();
    }

  std::uint64_t xrefOffset = offset;
  write("xref\n0 " + std::to_string(offsets.size()) + "\n0000000000 65535 f \n");
  for (size_t id = 1; id < offsets.size(); ++id)
  {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offsets[id]));
    write(entry);
  }
  write("trailer\n<< /Size " + std::to_string(offsets.size()) + " /Root " + std::to_string(catalogId) +
        " 0 R /Info " + std::to_string(infoId) + " 0 R >>\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n");

  bool ok = !ioFailed && std::fflush(file) == 0;
  ok = (std::fclose(file) == 0) && ok;
  file = nullptr;
  if (ok && std::rename(tempPath.c_str(), finalPath.c_str()) != 0)
    ok = false;
  if (!ok)
  {
    std::remove(tempPath.c_str());
    pdfLog.line("Could not complete " + finalPath);
    pdfLog.close();
    return eFailure;
  }
  pdfLog.line("PDF file " + finalPath + " complete, " + std::to_string(pageIds.size()) + " pages");
  pdfLog.close();
  return eSuccess;
}
