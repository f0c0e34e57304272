#pragma once
// DRAWPDF: the output device of format 1007. One PDF document per run, one
// page per converted layout or view; the PDF writing kit writes the file,
// compresses the content and embeds the TrueType fonts the text uses.
//
// Topics: document, pages and layers (PdfDocumentOutput.cpp); colours, widths,
// dash patterns and the path writers (PdfPathOutput.cpp); text, fonts and
// images (PdfTextOutput.cpp).

#include <memory>
#include <string>
#include <vector>

#include "FileServices.h"
#include "OdString.h"
#include "PDFWriter.h"
#include "TRANS_BASE2.h"

// Name of the drawing's continuous line type; lines of this type are drawn
// solid. "CONTINUOUS" until BeginOutput reads the drawing's own record.
extern OdString continuousLineType;

// The largest page side a PDF reader has to accept (ISO 32000-1, Annex C).
const double kPdfMaximumPageSide = 14400.0;

class DRAWPDF : public TRANS_BASE2
{
public:
  DRAWPDF();
  ~DRAWPDF() override;

  // ---- Hooks ---------------------------------------------------------------
  int BeginOutput() override;
  int EndOutput() override;
  int OutputDrawing(bool firstConversion) override;
  bool SupportsEllipses() const override { return false; }
  int GetDefaultExtension(OdString& name) override;
  void FinishHeader() override {}
  int ClearHyperlink() override { return 0; }
  double LineWidthFromLineweight(int viewport, bool weighted, double lineweight) override;
  bool MayAddColors() const override { return true; }
  int GetFormatCode() const override { return 1007; }

  // ---- Document, pages and layers -----------------------------------------
  int ResetFile();
  int WriteTrailer();
  int LabelLayers();
  int OutputPages();
  int OutputLayers(DrawLayerList& layers, bool background);
  // The same, the layers' selection kept in chosen, one entry per layer: an
  // empty list is filled, a filled one is used instead of asking again.
  int OutputLayers(DrawLayerList& layers, bool background, std::vector<char>& chosen);

  // ---- Colours, widths and dash patterns ----------------------------------
  void SelectPathColor(int color);
  int SetGraphicOptions(unsigned red, unsigned green, unsigned blue, double strokeWidth);
  void SetStrokeWidth(double width);
  bool GrayLevel(unsigned red, unsigned green, unsigned blue, unsigned& gray) const;
  void SetDash(const OdString& lineType, double lineTypeScale);
  bool DashPattern(const OdString& lineType, std::vector<double>& dashes, double halfScale);

  // ---- Path writers (each returns whether it drew something) --------------
  bool OutputFills(const DrawPolyList& fills);
  bool OutputPath(const DrawPolyList& polylines);
  bool OutputLines(const DrawLineList& lines);
  bool OutputArcs(const DrawArcList& arcs);
  bool OutputCircles(std::vector<DrawEllipseShape>& ellipses);

  // ---- Text, fonts and images ----------------------------------------------
  bool OutputFonts(std::list<DrawFont>& fonts);
  bool OutputText(std::vector<DrawText>& texts, const std::string& fontName, double size);
  bool SetPdfFont(OdString& name, bool bold, bool italic);
  void ReportMissingFont(const OdString& fontFile);
  int OutputImages(std::vector<DrawImage>& images);

  // ---- State -----------------------------------------------------------------
  struct FontCacheEntry
  {
    OdString name;
    PDFUsedFont* font = nullptr;
  };

  std::unique_ptr<PDFWriter> pdfWriter;
  // The kit's log, "<output>.log": it grows in a private file beside the PDF
  // and takes its name only when the document is done.
  std::unique_ptr<ReplacementFile> kitLog;
  std::unique_ptr<PDFPage> pdfPage;
  PDFUsedFont* pdfFont = nullptr;
  PageContentContext* pageContext = nullptr;
  std::vector<std::string> imageFilesToDelete;
  std::vector<FontCacheEntry> fontCache;
  PageContentContext::GraphicOptions fillOptions{PageContentContext::eFill, PageContentContext::eRGB, 0, 1.0, false};
  PageContentContext::GraphicOptions strokeOptions{PageContentContext::eStroke, PageContentContext::eRGB, 0, 1.0,
                                                   false};
  unsigned pathRed = 0;
  unsigned pathGreen = 0;
  unsigned pathBlue = 0;
  // The dash pattern last written to the page: line type, its scale and the
  // dash and world scales it was computed with.
  OdString dashLineType;
  double dashLineTypeScale = 1.0;
  double dashPageScale = 1.0;
  double dashWorldScale = 1.0;
  double worldScale = 1.0;
  std::vector<OdString> missingFonts;
  // Lookup names no font was found for: asked once per run, like the found ones.
  std::vector<OdString> unavailableFonts;
  // The answer of SetPdfFont for the last font list's name (regular face),
  // under the default font of that time; forgotten with the writer's fonts.
  struct LastFont
  {
    bool known = false;
    bool found = false;
    std::string name;
    std::string defaultFont;
    PDFUsedFont* font = nullptr;
  };
  LastFont lastFont;

private:
  // The kit's font for a file, cached under the lookup name.
  bool UseFontFile(const OdString& lookupName, const std::string& path);
  // The search of SetPdfFont for a name not met before.
  bool FindPdfFont(const std::string& family, bool bold, bool italic);
  void SetFillAndStrokeColor();
};
