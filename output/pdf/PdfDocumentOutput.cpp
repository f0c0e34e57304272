// DRAWPDF: construction, hooks, the document and its pages and layers.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>

#include "CommonRoutines.h"
#include "OutputFiles.h"
#include "DRAWPDF.h"
#include "OdCharMapper.h"
#include "DrawRecordWalk.h"
#include "DeviceShared.h"
#include "OutputText.h"

OdString continuousLineType("CONTINUOUS");

namespace
{
// The characters displayLayerName replaces with "_".
const wchar_t kDisplayBlanks[] = L" #&()-.$[]|?@!%^*{}";

// The characters below 0x80 that make a name other than plain (see
// IsPlainLayerName): controls and the space, the blanks of displayLayerName
// and the backslash of its "\\U+" codes, and DEL; one bit each.
struct PlainNameTable
{
  std::uint64_t notPlain[2] = {0, 0};
  PlainNameTable()
  {
    for (unsigned c = 0; c <= 0x20; ++c)
      mark(c);
    for (const wchar_t* blank = kDisplayBlanks; *blank != 0; ++blank)
      mark(static_cast<unsigned>(*blank));
    mark('\\');
    mark(0x7F);
  }
  void mark(unsigned c) { notPlain[c >> 6] |= std::uint64_t(1) << (c & 63); }
  bool plain(OdChar c) const
  {
    const auto u = static_cast<std::uint32_t>(c);
    return u < 0x80 && (notPlain[u >> 6] >> (u & 63) & 1) == 0;
  }
};
const PlainNameTable kPlainNames;

// True when name is printable ASCII that neither trimming nor any
// replacement of displayLayerName changes, so that its labels are the name
// itself: the usual layer name, labelled without three conversions of it.
bool IsPlainLayerName(const OdString& name)
{
  const OdChar* text = name.c_str();
  for (const OdChar* p = text; *p != 0; ++p)
  {
    const OdChar c = *p;
    if (!kPlainNames.plain(c) || (c == L'_' && p != text && p[-1] == L'_'))
      return false;
  }
  return true;
}

// The name a layer has in the drawing, as the selection asks the drawing
// for it: the name itself when its narrow form is that name unchanged (no
// conversion back), else the narrow form read back. narrowIsExact: no
// character mapping applies to UTF-8 (which could read the narrow form back
// as other characters).
OdString DrawingLayerName(const DrawLayer& layer, bool narrowIsExact)
{
  const std::string& text = layer.nameText;
  if (narrowIsExact && text.size() == static_cast<size_t>(layer.name.getLength()))
  {
    bool ascii = true;
    for (const char c : text)
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
      return layer.name;
  }
  return OdString(text);
}

std::wstring displayLayerName(std::wstring text)
{
  replaceAll(text, L"\\U+", L"\\u");
  const std::wstring blanks = kDisplayBlanks;
  std::wstring out;
  for (wchar_t c : text)
  {
    if (blanks.find(c) != std::wstring::npos)
      out += L'_';
    else if (const wchar_t* spelled = Latin1SpelledLetter(c))
      out += spelled;
    else if (c >= 160 && c <= 191)
      out += L'_';
    else if (const OdChar folded = FoldLatin1Letter(c))
      out += static_cast<wchar_t>(folded);
    else
      out += c;
  }
  replaceAll(out, L"__", L"_");
  return out;
}
} // namespace

DRAWPDF::DRAWPDF()
{
  UseFixedCanvas(*this);
  ResetFile();
  AddStrokeFontNames(*this);
}

DRAWPDF::~DRAWPDF()
{
  // The page and its content belong to the writer's document; both go first.
  pageContext = nullptr;
  pdfPage.reset();
  pdfWriter.reset();
}

int DRAWPDF::ResetFile()
{
  try
  {
    traceMessage("In ResetFile PDF");
    minSegment = 1.0 / std::pow(10.0, precision);
    SetLayerName(OdString("0"));
    SetColor(7);
    SetBackgroundColor(255);
    selectedColor = -1;
    currentColor = -1;
    currentFont = nullptr;
    currentPolylines = nullptr;
    currentArcs = nullptr;
    currentLines = nullptr;
    currentFills = nullptr;
    currentEllipses = nullptr;
    currentFonts = nullptr;
    allExtentsRestart = true;
    dashLineType.empty();
    pathRed = pathGreen = pathBlue = 0;
    traceMessage("Exit ResetFile PDF");
  }
  catch (...)
  {
    logMessage("Error in PDF ResetFile");
  }
  return 0;
}

int DRAWPDF::GetDefaultExtension(OdString& name)
{
  SetOutputBaseName(name);
  name += ".pdf";
  return 0;
}

int DRAWPDF::BeginOutput()
{
  OdString continuousName;
  if (drawingDatabase && drawingDatabase->ContinuousLineTypeName(continuousName) && !continuousName.isEmpty())
    continuousLineType = continuousName;
  traceOdString("Create PDF File", outputFileName);
  // The name goes to the file system as the UTF-8 the user gave: a single-byte
  // form would write a name other than the one asked for.
  const std::string path = odStringToUtf8(outputFileName);
  traceString("Creeate new PDF Drawing", path);
  pdfWriter.reset(new PDFWriter);
  lastFont = LastFont();
  // The kit keeps its log beside the PDF. The kit writes it as it goes, so
  // it is handed a private file that replaces "<output>.log" only once the
  // document is done: a link planted under that name is not written into in
  // place, and a run cut short leaves no half log over the last one.
  const std::string logName = path + ".log";
  kitLog.reset();
  if (!refusesInputFile(logName))
    kitLog.reset(new ReplacementFile(logName));
  const std::string logPath = kitLog && kitLog->isOpen() ? kitLog->scratchPath() : std::string();
  LogConfiguration log(!logPath.empty(), true, logPath);
  if (pdfWriter->StartPDF(path, ePDFVersion13, log, PDFCreationSettings(true, true)) != eSuccess)
  {
    logMessageString("Error Starting PDF File", path);
    pdfWriter.reset();
    kitLog.reset();
    return 1;
  }
  return 0;
}

int DRAWPDF::EndOutput()
{
  traceMessage("Save PDF File");
  if (!pdfWriter || pdfWriter->EndPDF() != eSuccess)
    logMessage("Error Ending PDF File");
  traceMessage("Cleanup PDF File");
  pageContext = nullptr;
  pdfPage.reset();
  pdfWriter.reset();   // closes the kit's log
  if (kitLog && !kitLog->commit())
    logMessageString("Unable to write the PDF log", odStringToUtf8(outputFileName) + ".log");
  kitLog.reset();
  fontCache.clear();
  lastFont = LastFont();
  pdfFont = nullptr;
  while (!imageFilesToDelete.empty())
  {
    const std::string file = imageFilesToDelete.back();
    imageFilesToDelete.pop_back();
    // Only images this run wrote itself; a drawing's own image stays.
    if (createdFiles.count(file) == 0)
      continue;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  return 0;
}

int DRAWPDF::OutputDrawing(bool)
{
  return WriteTrailer();
}

int DRAWPDF::WriteTrailer()
{
  traceMessage("Calculate Model to World Transform");
  double pdftoworld = 1.0;
  double fminX, fminY, fmaxX, fmaxY;
  if (GetCurrentViewFrame(fminX, fminY, fmaxX, fmaxY))
  {
    const double frameWidth = std::fabs(fmaxX - fminX), frameHeight = std::fabs(fmaxY - fminY);
    const double viewWidth = std::fabs(viewExtents.maxX - viewExtents.minX);
    const double viewHeight = std::fabs(viewExtents.maxY - viewExtents.minY);
    const double ratioX = viewWidth / frameWidth, ratioY = viewHeight / frameHeight;
    pdftoworld = (ratioY > ratioX) ? ratioX : ratioY;
    // A frame or drawing without width or height gives no scale; widths and
    // dashes then keep the unscaled value instead of dividing by zero.
    if (!std::isfinite(pdftoworld) || pdftoworld <= 0.0)
      pdftoworld = 1.0;
  }
  traceDouble("pdftoworld", pdftoworld);
  printMessageString("*** Trailer - pdftoworld", FormatNumber(pdftoworld));
  worldScale = pdftoworld / 288.0;

  traceMessage("Create PDF File Trailer");
  LabelLayers();
  traceMessage("  Output Entities");
  OutputPages();
  traceMessage("  Close File");
  Close();
  traceMessage("  Garbage Collection");
  ClearDrawing();
  return 0;
}

int DRAWPDF::LabelLayers()
{
  if (!currentView)
    return 0;
  // The layers of block groups are labelled too: the selection lists are
  // matched against these texts, and an unlabelled layer would never be drawn.
  std::vector<DrawLayerList*> lists{&currentView->layers};
  for (DrawGroup& group : currentView->groups)
    lists.push_back(&group.layers);
  // A character mapping of UTF-8 could read a narrow name back as other
  // characters: the short way is then not taken.
  const bool narrowIsExact = !OdCharMapper::hasMapping(CP_UTF_8);
  // The names of the layers ahead are read on the way: each name's text lies
  // somewhere of its own.
  for (DrawLayerList* layers : lists)
    VisitLayersAhead(layers->begin(), layers->end(), 8, [&](DrawLayer& layer) {
      if (narrowIsExact && IsPlainLayerName(layer.name))
      {
        // ASCII: every character is its own byte.
        const OdChar* text = layer.name.c_str();
        layer.nameText.resize(static_cast<size_t>(layer.name.getLength()));
        for (char& c : layer.nameText)
          c = static_cast<char>(*text++);
        layer.displayName = layer.name;
        return true;
      }
      std::string trimmed = odStringToUtf8(layer.name);
      trimWhitespace(trimmed);
      layer.nameText = trimmed;
      layer.displayName = OdString(displayLayerName(OdString(trimmed).toStdWString()));
      return true;
    }, ReadLayerName);
  return 0;
}

int DRAWPDF::OutputPages()
{
  if (!pdfWriter)
  {
    logMessage("No PDF Document, View Ignored");
    return 0;
  }
  for (DrawView& view : views)
  {
    SetExtentsFromView(view);
    if (IsViewEmpty(view))
    {
      logMessageOdString("Empty View, Ignored", view.name);
      continue;
    }
    std::int64_t outW = 0, outH = 0;
    double width, height;
    if (GetOutputSize(outW, outH))
    {
      width = static_cast<double>(outW);
      height = static_cast<double>(outH);
    }
    else
    {
      width = ViewExtentsWidth();
      height = ViewExtentsHeight();
    }
    if (!std::isfinite(width) || !std::isfinite(height) || height <= 3 || width <= 3)
    {
      logMessageOdString("Empty View, Ignored", view.name);
      continue;
    }
    // Small pages get finer dashes and widths. The reduction belongs to this
    // page alone: the configured dash scale is restored after it, so a later
    // page is not reduced again on top of this one.
    const double configuredDashScale = dashScale;
    if (std::min(width, height) < 2500.0)
      dashScale = configuredDashScale * std::min(width, height) / 2500.0;

    // A page side above the PDF limit is not cut: the whole page, margin
    // included, is scaled down to fit, so nothing of the drawing is lost.
    double m = margin > 0 ? margin : 0;
    if (2 * m >= kPdfMaximumPageSide / 2)
      m = 0;
    const double room = kPdfMaximumPageSide - 2 * m;
    double fit = 1.0;
    if (width > room || height > room)
    {
      if (width > kPdfMaximumPageSide)
        logMessageULong("PDF Page Width greater than 14400, set to 14400", static_cast<unsigned long>(width));
      if (height > kPdfMaximumPageSide)
        logMessageULong("PDF Page Height greater than 14400, set to 14400", static_cast<unsigned long>(height));
      fit = std::min(room / width, room / height);
    }
    const double pageWidth = width * fit, pageHeight = height * fit;

    traceOdString("View Name", view.name);
    traceMessage("Add new page");
    pdfPage.reset(new PDFPage);
    pageContext = pdfWriter->StartPageContentContext(pdfPage.get());
    if (!pageContext)
    {
      logMessage("Error Adding PDF Page");
      pdfPage.reset();
      dashScale = configuredDashScale;
      continue;
    }
    pdfPage->SetMediaBox(PDFRectangle(-m, -m, pageWidth + m, pageHeight + m));
    dashLineType.empty();
    pageContext->J(0);
    pageContext->j(2);
    if (fit < 1.0)
    {
      pageContext->q();
      pageContext->cm(fit, 0, 0, fit, 0, 0);
    }

    int background = backgroundColor;
    if (background < 0 || background >= static_cast<int>(colorTable.size()))
      background = 7;
    // A palette shorter than eight entries has no colour 7: white, no rectangle.
    const DrawColor bg =
      background < static_cast<int>(colorTable.size()) ? colorTable[background] : DrawColor(255, 255, 255);
    if (!bg.Equals(255, 255, 255))
      pageContext->DrawRectangle(0, 0, width, height,
                                 PageContentContext::GraphicOptions(
                                   PageContentContext::eFill, PageContentContext::eRGB,
                                   (static_cast<unsigned long>(bg.red & 0xFF) << 16) | ((bg.green & 0xFF) << 8) |
                                     (bg.blue & 0xFF)));

    // Everything of the background pass (images, fills) lies under the
    // foreground pass (text, lines, arcs, circles).
    // The background pass decides which layers are written; the foreground
    // pass takes its answers instead of asking again for every layer.
    std::vector<std::vector<char>> chosen(1 + view.groups.size());
    for (bool backgroundPass : {true, false})
    {
      OutputLayers(view.layers, backgroundPass, chosen[0]);
      size_t group = 1;
      for (DrawGroup& each : view.groups)
        OutputLayers(each.layers, backgroundPass, chosen[group++]);
    }

    if (fit < 1.0)
      pageContext->Q();
    pdfWriter->EndPageContentContext(pageContext);
    if (pdfWriter->WritePage(pdfPage.get()) != eSuccess)
      logMessage("Error Writing PDF Page");
    pageContext = nullptr;
    pdfPage.reset();
    dashScale = configuredDashScale;
  }
  return 0;
}

namespace
{
// The PDF form of the walk: the background pass puts images and fills of a
// bucket under everything, the foreground pass draws its texts and strokes.
// With a list of choices the sink answers TakesLayer from it, or fills it
// when it is empty; without one it asks every time.
class PdfLayerSink : public DrawRecordSink
{
public:
  PdfLayerSink(DRAWPDF& device, std::vector<char>* chosen)
    : device(device), chosen(chosen), replay(chosen != nullptr && !chosen->empty()),
      narrowIsExact(!OdCharMapper::hasMapping(CP_UTF_8))
  {
  }
  bool TakesLayer(DrawLayer& layer) override
  {
    if (replay)
      return next < chosen->size() && (*chosen)[next++] != 0;
    const bool taken = IsLayerSelected(device, layer.nameText, DrawingLayerName(layer, narrowIsExact));
    if (chosen != nullptr)
      chosen->push_back(taken ? 1 : 0);
    return taken;
  }
  bool BeginLayer(DrawLayer& layer) override
  {
    traceOdString("Output Layer", layer.displayName);
    return true;
  }
  void Bucket(DrawPath& path, unsigned parts) override
  {
    device.SelectPathColor(path.color);
    if ((parts & kPartImages) != 0 && !path.images.empty())
      device.OutputImages(path.images);
    if ((parts & kPartFills) != 0 && !path.fills.empty())
      device.OutputFills(path.fills);
    if ((parts & kPartTexts) != 0 && !path.fonts.empty())
      device.OutputFonts(path.fonts);
    if ((parts & kPartStrokes) != 0)
    {
      if (!path.polylines.empty())
        device.OutputPath(path.polylines);
      if (!path.lines.empty())
        device.OutputLines(path.lines);
      if (!path.arcs.empty())
        device.OutputArcs(path.arcs);
      if (!path.ellipses.empty())
        device.OutputCircles(path.ellipses);
    }
  }

private:
  DRAWPDF& device;
  std::vector<char>* chosen;
  bool replay;
  size_t next = 0;
  bool narrowIsExact;
};

int WalkPdfLayers(DRAWPDF& device, DrawLayerList& layers, bool background, std::vector<char>* chosen)
{
  PdfLayerSink sink(device, chosen);
  if (background)
    WalkLayers(layers, sink, {kPartImages | kPartFills});
  else
    WalkLayers(layers, sink, {kPartTexts | kPartStrokes});
  return 0;
}
} // namespace

int DRAWPDF::OutputLayers(DrawLayerList& layers, bool background)
{
  return WalkPdfLayers(*this, layers, background, nullptr);
}

int DRAWPDF::OutputLayers(DrawLayerList& layers, bool background, std::vector<char>& chosen)
{
  return WalkPdfLayers(*this, layers, background, &chosen);
}
