/*
 * Converts an input that is itself an image, without a drawing in between. ConvertRasterInput
 * checks format, files and pixel count, then picks one of two roads. Raster output decodes the
 * image, fits it to the requested size and saves it. PDF and SVG output need a PNG file first,
 * either the input itself or one made in a scratch folder, which is then placed on a page or
 * embedded as base64 text. The placement and size functions are plain arithmetic and touch no
 * files.
 */
#include "RasterInput.h"

#include "DrawingConverter.h"
#include "RasterOutput.h"

#include "CommonRoutines.h"
#include "OutputFiles.h"
#include "RasterBitmap.h"
#include "PDFWriter.h"
#include "OutputText.h"
#include "SvgClassNames.h"
#include "TRANS_BASE2.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

namespace {

const unsigned kPdfLongestSide = 14380;   // plus two margins of 10: the 14400 units a PDF page may span
const double kPdfMargin = 10;
const unsigned kSvgLongestSide = 2500;

bool pngSize(const std::string& pngPath, unsigned& width, unsigned& height)
{
  installRasterMessageHandler();
  // The whole image is decoded just to learn its size; Bitmap releases it on return. An unreadable
  // PNG gets the same message as a missing one.
  Bitmap bitmap(FreeImage_Load(FIF_PNG, pngPath.c_str(), 0));
  if (!bitmap) {
    logMessageString("Input Raster File Not Found", pngPath);
    return false;
  }
  width = FreeImage_GetWidth(bitmap.get());
  height = FreeImage_GetHeight(bitmap.get());
  return width > 0 && height > 0;
}

// Longer side limited to the given length, the shorter one following the
// ratio, rounded up.
void capSize(unsigned width, unsigned height, unsigned limit, unsigned& w, unsigned& h)
{
  w = width;
  h = height;
  if (std::max(width, height) <= limit)
    return;
  if (width >= height) {
    w = limit;
    // The product is formed in double, so it cannot overflow as unsigned would. With a limit of
    // 2500, 5000 by 3001 gives 1500.5, plus 0.99, cut to 1501; an exact 1500 would stay 1500.
    h = unsigned(double(limit) * height / width + 0.99);
  } else {
    h = limit;
    w = unsigned(double(limit) * width / height + 0.99);
  }
}

std::string baseNameOf(const std::string& path)
{
  std::string folder, name, extension;
  splitPath(path, folder, name, extension);
  return name;
}

bool isPngName(const std::string& path)
{
  // The name decides, not the content.
  return getLowerExtension(path) == ".png";
}

// A bitmap the raster road can take: 24-bit colour, transparent parts laid
// on white paper.
Bitmap toRendering(FIBITMAP* image)
{
  // Each step returns a new bitmap and leaves the input to its owner. The cases that change the
  // sample type call the function again, so that the result still passes the transparency test
  // below.
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
  if (type == FIT_RGB16 || type == FIT_RGBA16) {
    // 16 bits per sample: the library only narrows these straight to 8-bit RGBA.
    Bitmap narrowed(FreeImage_ConvertTo32Bits(image));
    return narrowed ? toRendering(narrowed.get()) : Bitmap();
  }
  if (type != FIT_BITMAP) {
    // TRUE scales the samples linearly into the range 0 to 255. A type the library cannot convert
    // gives null, which is passed on as an empty Bitmap.
    Bitmap standard(FreeImage_ConvertToStandardType(image, TRUE));
    return standard ? toRendering(standard.get()) : Bitmap();
  }
  if (FreeImage_IsTransparent(image)) {
    RGBQUAD white = {255, 255, 255, 0};
    Bitmap rgba(FreeImage_ConvertTo32Bits(image));
    // FALSE ignores a background colour stored in the file, so the white given here is used.
    // Compositing needs the 32-bit form and returns 24-bit colour.
    return rgba ? Bitmap(FreeImage_Composite(rgba.get(), FALSE, &white, nullptr)) : Bitmap();
  }
  return Bitmap(FreeImage_ConvertTo24Bits(image));
}

} // namespace

bool isRasterInputExtension(const std::string& extension)
{
  static const char* const kExtensions[] = {
    ".tif", ".png", ".gif", ".bmp", ".cut", ".dds", ".exr", ".g3", ".hdr", ".ico", ".iff", ".jng",
    ".mng", ".pcx", ".pbm", ".pfm", ".pgm", ".ppm", ".pict", ".psd", ".raw", ".ras", ".sgi", ".targa",
    ".wbmp", ".webp", ".xbm", ".xpm", ".jpx", ".j2c", ".jxr", ".jif", ".jpg", ".jpeg"};
  // An exact comparison: the caller has to pass the extension in lower case and with its dot,
  // since "PNG" and "png" both match nothing.
  for (const char* e : kExtensions)
    if (extension == e)
      return true;
  return false;
}

RasterPdfPlacement rasterPdfPlacement(unsigned width, unsigned height, bool paperKnown, double paperWidth,
                                      double paperHeight, int orientation)
{
  RasterPdfPlacement p;
  // An empty image returns the default placement, before the divisions by width and height below.
  if (width == 0 || height == 0)
    return p;
  // Written as a negated "greater than", so that a NaN counts as unknown paper too.
  if (!paperKnown || !(paperWidth > 0) || !(paperHeight > 0)) {
    unsigned w = 0, h = 0;
    capSize(width, height, kPdfLongestSide, w, h);
    p.pageWidth = w + 2 * kPdfMargin;
    p.pageHeight = h + 2 * kPdfMargin;
    // The scale shrinks the image to the capped size; the margins are page
    // units, so they are divided by it.
    p.scale = std::min(double(w) / width, double(h) / height);
    // An image of 28760 by 14380 is capped to 14380 by 7190 on a page of 14400 by 7210. The scale
    // is 0.5 and the offset 20, which the scale turns back into a margin of 10.
    p.x0 = p.y0 = kPdfMargin / p.scale;
    return p;
  }
  p.pageWidth = paperWidth;
  p.pageHeight = paperHeight;
  // Orientation -1 leaves the choice to the image: a wide image turns upright paper on its side.
  // Other values keep the paper as passed in.
  if (height < width && orientation == -1 && paperWidth < paperHeight)
    std::swap(p.pageWidth, p.pageHeight);
  const double sx = p.pageWidth / width;
  const double sy = p.pageHeight / height;
  // The smaller ratio makes the image fit both ways, and it may enlarge as well as shrink. An
  // image of 1000 by 500 on a page of 800 by 600 has ratios 0.8 and 1.2, so it is drawn at 0.8 and
  // measures 800 by 400.
  p.scale = std::min(sx, sy);
  p.x0 = (p.pageWidth - width * p.scale) / 2 / p.scale;
  // Half the free space, divided by the scale because the offset is applied before scaling. In the
  // same case 200 units are free, so y0 is 125, which is 100 on the page.
  p.y0 = (p.pageHeight - height * p.scale) / 2 / p.scale;
  return p;
}

void rasterSvgSize(unsigned width, unsigned height, unsigned& svgWidth, unsigned& svgHeight)
{
  capSize(width, height, kSvgLongestSide, svgWidth, svgHeight);
}

std::string rasterLayerId(const std::string& baseName)
{
  std::string id;
  for (char c : baseName) {
    // "A&B plan-1" becomes "AandB_plan_1". Different names can end up with the same id, as "a b"
    // and "a-b" do.
    if (c == '&')
      id += "and";
    else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')
      id += c;
    else
      id += '_';
  }
  return id;
}

bool WriteRasterPdf(const CDrawingConverter& converter, const std::string& pngPath, const std::string& outputPath)
{
  unsigned w = 0, h = 0;
  if (!pngSize(pngPath, w, h))
    return false;
  double paperWidth = 0, paperHeight = 0;
  const bool paperKnown =
    TRANS_BASE2::PaperSizeFromCode(TRANS_BASE2::SheetOfStandard(converter.GetDrawingSize(), converter.GetDrawingSizeMode()),
                                   1007, 0, paperWidth, paperHeight);
  int orientation = converter.GetOrientation();
  // Orientation 1 turns the paper here, while -1 is decided in rasterPdfPlacement, so the sides
  // are not swapped twice.
  if (paperKnown && orientation == 1)
    std::swap(paperWidth, paperHeight);
  const RasterPdfPlacement p = rasterPdfPlacement(w, h, paperKnown, paperWidth, paperHeight, orientation);

  PDFWriter writer;
  if (writer.StartPDF(outputPath, ePDFVersion13) != eSuccess) {
    logMessageString("Error writing PDF file", outputPath);
    return false;
  }
  PDFPage page;
  page.SetMediaBox(PDFRectangle(0, 0, p.pageWidth, p.pageHeight));
  PageContentContext* content = writer.StartPageContentContext(&page);
  if (!content) {
    logMessageString("Error writing PDF file", outputPath);
    return false;
  }
  content->q();
  // The scale is set before the image is drawn, so x0 and y0 are counted in unscaled units. The
  // surrounding q and Q confine it to this image.
  content->cm(p.scale, 0, 0, p.scale, 0, 0);
  const bool drawn = content->DrawImage(p.x0, p.y0, pngPath) == eSuccess;
  content->Q();
  // The writer discards an unfinished document, so a failure leaves no file.
  if (!drawn || writer.EndPageContentContext(content) != eSuccess || writer.WritePage(&page) != eSuccess ||
      writer.EndPDF() != eSuccess) {
    logMessageString("Error writing PDF file", outputPath);
    return false;
  }
  return true;
}

int WriteRasterSvg(const std::string& pngPath, const std::string& layerSource, const std::string& outputPath)
{
  unsigned w = 0, h = 0;
  if (!pngSize(pngPath, w, h))
    return 0;
  unsigned W = 0, H = 0;
  // These are display sizes. The PNG is embedded with all its pixels and the viewer scales it to
  // fit.
  rasterSvgSize(w, h, W, H);
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
  out << "<!--Generated by Quillmark " << EscapeXml(versionText) << " from Brenwick Software-->\n";
  out << kSvgMakerComment << '\n';
  out << "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.0//EN'\n";
  out << "'" << kSvgDtdSystemId << "'>\n";
  out << "<svg contentScriptType = \"text/ecmascript\" xmlns:xlink = \"" << kXlinkNamespace
      << "\" zoomAndPan = \"magnify\" contentStyleType = \"text/css\" preserveAspectRatio = \"xMidYMid meet\""
      << " width = \"" << W << "\" height = \"" << H << "\" viewBox = \"0 0 " << W << ' ' << H
      << "\" version = \"1.1\" xmlns = \"" << kSvgNamespace << "\" xmlns:lmjs = \"" << kViewerNamespace
      << "\" >\n";
  out << "<g id=\"lm_main_drawing\">\n";
  // Named after the user's input and not after the PNG, which may be the scratch file image.png.
  out << "<g id=\"layer_" << rasterLayerId(baseNameOf(layerSource)) << "\" display=\"inline\">\n";
  out << "<image x=\"0\" y=\"0\" width=\"" << W << "\" height=\"" << H
      << "\" xlink:href=\"data:image/png;base64,\n";
  // The encoder writes into the same stream as the markup, so its text lands between the opening
  // quote above and the closing one below.
  setBase64Output(out);
  const int encoded = base64EncodeFile(pngPath.c_str());
  // The encoder keeps its target; it must not outlive this function's stream.
  static std::ostream discard(nullptr);
  setBase64Output(discard);
  // Tested after the target has been reset, so that the early return does not leave the encoder
  // pointing at the local stream.
  if (encoded != 0) {
    logMessageString("Error reading raster file", pngPath);
    return 0;
  }
  out << "\" /></g></g></svg>\n";
  // The document is complete in memory before the output is touched, so an image that cannot be
  // read leaves an existing output as it was.
  if (!writeFileReplacing(outputPath, out.str())) {
    logMessageString("Error writing SVG file", outputPath);
    return 0;
  }
  return 1;
}

int WriteRasterFromImage(const CDrawingConverter& converter, const std::string& imagePath)
{
  Bitmap image = loadLimitedRasterImage(imagePath);
  if (!image) {
    logMessageText("Error loading or converting raster file", imagePath.c_str());
    return kRasterSaveFailed;
  }
  Bitmap rendering = toRendering(image.get());
  if (!rendering) {
    logMessageText("Error loading or converting raster file", imagePath.c_str());
    return kRasterSaveFailed;
  }
  // The image takes the place of a rendered drawing: it is fitted into the
  // raster size less the frame, keeping its shape.
  const long long margin = std::max(0, converter.GetMargin());
  // A negative margin counts as 0. The arithmetic is 64-bit, because twice a large margin would
  // overflow an int.
  const long long boxWidth = converter.GetWidth() - 2 * margin;
  const long long boxHeight = converter.GetHeight() - 2 * margin;
  const unsigned w = FreeImage_GetWidth(rendering.get());
  const unsigned h = FreeImage_GetHeight(rendering.get());
  // If the margins use up the raster size, or a side exceeds 65535, the image keeps its own size.
  if (boxWidth > 0 && boxHeight > 0 && boxWidth <= 65535 && boxHeight <= 65535) {
    // A raster of 1000 by 800 with margin 50 leaves 900 by 700. An image of 1800 by 700 has ratios
    // 0.5 and 1, so it becomes 900 by 350.
    const double scale = std::min(double(boxWidth) / w, double(boxHeight) / h);
    const int fitWidth = std::max(1, int(w * scale + 0.5));
    // Rounded to the nearest pixel, but at least 1: an image of 5000 by 1 in that box would
    // otherwise get a height of 0.
    const int fitHeight = std::max(1, int(h * scale + 0.5));
    // An image that already fits exactly is not resampled, which keeps its pixels unchanged.
    if (unsigned(fitWidth) != w || unsigned(fitHeight) != h) {
      Bitmap fitted(FreeImage_Rescale(rendering.get(), fitWidth, fitHeight, FILTER_BILINEAR));
      if (!fitted) {
        logMessageText("Error loading or converting raster file", imagePath.c_str());
        return kRasterSaveFailed;
      }
      rendering = std::move(fitted);
    }
  }
  traceInt("CtR Raster Width: ", int(FreeImage_GetWidth(rendering.get())));
  traceInt("CtR Raster Height: ", int(FreeImage_GetHeight(rendering.get())));
  RasterOutputSettings settings = rasterSettingsOf(converter);
  // Set after the converter's settings are copied, so the saver is told the image that was really
  // read.
  settings.inputPath = imagePath;
  return SaveRasterImage(rendering.get(), settings);
}

bool PrepareRasterPng(const std::string& input, const PrivateTempFolder& scratch, std::string& pngPath)
{
  // A PNG input is embedded as it is; any other image is turned into a PNG
  // in a private scratch folder, never beside the input or the output.
  if (isPngName(input)) {
    // This road does not need the scratch folder, so a PNG input works even when none could be
    // made.
    pngPath = input;
    return true;
  }
  if (!scratch.isReady()) {
    logMessage("Unable to create a temporary folder");
    return false;
  }
  // The file lies in the caller's scratch folder, so the caller has to keep that object until the
  // PNG has been read.
  pngPath = scratch.path() + "image.png";
  return ConvertRasterToPng(input, pngPath);
}

int ConvertRasterInput(CDrawingConverter& converter, const OdString& inputName)
{
  const int code = converter.GetOutputFormat();
  const std::string input = odStringToUtf8(inputName);
  const std::string output = odStringToUtf8(converter.GetOutputFile());
  RasterFormat rasterFormat;
  const bool rasterOutput = rasterFormatForCode(code, rasterFormat);
  // Settled before any file is looked at. 1007 leads to the PDF writer, 1016 and 1017 to the SVG
  // writer, and the raster codes to WriteRasterFromImage.
  if (code != 1007 && code != 1016 && code != 1017 && !rasterOutput) {
    logMessage("Output Format Not Supported for Direct Raster Conversion");
    return 0;
  }
  if (!isRegularFile(input)) {
    logCriticalError("Input Raster File Not Found", inputName);
    return 0;
  }
  // The input must survive the run, so an output that is the same file is refused before anything
  // is written.
  if (output.empty() || isSameExistingFile(input, output)) {
    logMessageString("Output File would replace the Input File, not written", output);
    return 0;
  }
  // Checked ahead of both roads, so an image over the limit is turned away before it is decoded
  // for conversion.
  if (!rasterWithinPixelLimit(input))
    return 0;
  if (rasterOutput)
    return WriteRasterFromImage(converter, input) == kRasterOk ? 1 : 0;

  // Declared in this scope so that it outlasts the writers below, which read the PNG from it.
  PrivateTempFolder scratch;
  std::string png;
  if (!PrepareRasterPng(input, scratch, png))
    return 0;
  if (code == 1007)
    return WriteRasterPdf(converter, png, output) ? 1 : 0;
  return WriteRasterSvg(png, input, output);
}
