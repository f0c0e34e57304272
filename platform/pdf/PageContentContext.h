// The content stream of a page: the operators of ISO 32000 as calls, and the
// drawing shortcuts (paths, rectangles, circles, text, images) that write a
// whole figure with its colour and width. Obtained from
// PDFWriter::StartPageContentContext and owned by the writer.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "PdfTypes.h"
#include "PieceDeflate.h"

class PdfDocument;
class PDFUsedFont;
struct PdfPageState;

// The option records of the drawing shortcuts, apart so that they are
// complete types where PageContentContext uses them as default arguments.
class ContentOptions
{
public:
  enum EDrawingType
  {
    eStroke = 0,
    eFill = 1,
    eClip = 2
  };
  enum EColorSpace
  {
    eRGB = 0,
    eCMYK = 1,
    eGray = 2
  };

  // Colour value: red * 65536 + green * 256 + blue for RGB, the level 0..255
  // for gray, cyan << 24 | magenta << 16 | yellow << 8 | black for CMYK.
  struct GraphicOptions
  {
    EDrawingType drawingType = eStroke;
    EColorSpace colorSpace = eRGB;
    unsigned long colorValue = 0;
    double strokeWidth = 1.0;
    bool close = false;

    GraphicOptions() = default;
    GraphicOptions(EDrawingType type, EColorSpace space, unsigned long value, double width = 1.0, bool closePath = false)
      : drawingType(type), colorSpace(space), colorValue(value), strokeWidth(width), close(closePath) {}
  };

  struct TextOptions
  {
    PDFUsedFont* font = nullptr;
    double fontSize = 1.0;
    EColorSpace colorSpace = eRGB;
    unsigned long colorValue = 0;

    TextOptions() = default;
    TextOptions(PDFUsedFont* textFont, double size, EColorSpace space, unsigned long value)
      : font(textFont), fontSize(size), colorSpace(space), colorValue(value) {}
  };

  enum EImageTransformation
  {
    eImageTransformationDefault = 0, // one unit per pixel
    eImageTransformationMatrix = 1   // then the matrix below
  };

  struct ImageOptions
  {
    EImageTransformation transformationMethod = eImageTransformationDefault;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
  };
};

class PageContentContext : public ContentOptions
{
public:
  ~PageContentContext();
  PageContentContext(const PageContentContext&) = delete;
  PageContentContext& operator=(const PageContentContext&) = delete;

  // Graphics state. The colour operators and w write nothing when they set
  // the value in force already (set before in this stream, not since
  // forgotten at q, Q, BT or ET).
  void q();
  void Q();
  void cm(double a, double b, double c, double d, double e, double f);
  void w(double width);
  void J(int lineCap);
  void j(int lineJoin);
  void d(const std::vector<double>& dashArray, double phase);

  // Colour.
  void RG(double red, double green, double blue);
  void rg(double red, double green, double blue);
  void G(double gray);
  void g(double gray);
  void K(double c, double m, double y, double k);
  void k(double c, double m, double y, double k);

  // Path construction and painting.
  void m(double x, double y);
  void l(double x, double y);
  void c(double x1, double y1, double x2, double y2, double x3, double y3);
  void h();
  void re(double left, double bottom, double width, double height);
  void S();
  void s();
  void f();
  void fStar();
  void B();
  void n();
  void W();
  void WStar();

  // Text.
  void BT();
  void ET();
  void Tz(int horizontalScaling);
  void Tm(double a, double b, double c, double d, double e, double f);
  // Selects the font for the following Tj; false when the font is null.
  bool Tf(PDFUsedFont* font, double fontSize);
  // Shows UTF-8 text in the selected font: each character by its glyph, the
  // missing glyph where the font has none. false when no font is selected.
  bool Tj(const std::string& utf8Text);

  // Figures.
  void DrawPath(const DoubleAndDoublePairList& points, const GraphicOptions& options = GraphicOptions());
  // DrawPath of the two points (x1, y1) and (x2, y2), without a point list:
  // a drawing is mostly single segments.
  void DrawSegment(double x1, double y1, double x2, double y2, const GraphicOptions& options = GraphicOptions());
  void DrawRectangle(double left, double bottom, double width, double height,
                     const GraphicOptions& options = GraphicOptions());
  void DrawCircle(double x, double y, double radius, const GraphicOptions& options = GraphicOptions());
  bool WriteText(double x, double y, const std::string& utf8Text, const TextOptions& options);
  // Places a PNG file with its lower-left corner at (x, y); eFailure, and
  // nothing in the content, when the file is not a readable PNG image.
  EStatusCode DrawImage(double x, double y, const std::string& imagePath,
                        const ImageOptions& options = ImageOptions());

  // The content written so far, before compression, as far as it was not
  // handed over to be compressed: all of it on a page of less than 4 MB.
  const std::string& GetContent() const { return content; }

private:
  friend class PDFWriter;
  PageContentContext(PdfDocument& document, std::shared_ptr<PdfPageState> page);
  // A colour operator with its operands, as last written for stroking or for
  // filling; name null when not known.
  struct ColorState
  {
    const char* name = nullptr;
    double values[4] = {0, 0, 0, 0};
    // The colour of the drawing options that set it last, when it is the
    // one in force: figures of one colour then skip its components.
    bool fromOptions = false;
    EColorSpace optionsSpace = eRGB;
    unsigned long optionsValue = 0;
  };

  void op(const std::string& operands, const char* name);
  // An operator without operands.
  void op(const char* name);
  // From 4 MB on, a page's content goes to a deflater as it is made (see
  // PdfDocument::streamDeflater), so the page's making and its compression
  // overlap and the whole content is never held. After the first 4 MB it
  // goes packed (see packed below).
  void handOverIfLarge()
  {
    if (content.size() >= handOverSize)
      handOver();
  }
  void handOver();
  // Moves the content written so far into packed, as text.
  void packContent();
  // Writes the rest of a handed-over page to sink, behind what went before.
  bool finishDeflating(const pdfdeflate::Sink& sink);
  // The painting operator that ends a path drawn with these options.
  void endPath(const GraphicOptions& options);
  // An operator whose operands are plain numbers (pdfsyntax::number).
  void numbers(std::initializer_list<double> operands, const char* name);
  void setColor(const GraphicOptions& options);
  void setColorOperator(bool stroke, EColorSpace space, unsigned long value);
  // A colour operator of components level / 255 (up to four, each 0..255).
  void componentOperator(std::initializer_list<unsigned long> levels, const char* name);
  void setFillColor(EColorSpace space, unsigned long value);
  // True when the colour operator is the one in force already; remembers it
  // otherwise.
  static bool colorInForce(ColorState& state, const char* name, double a, double b = 0, double c = 0, double d = 0);
  // Forgets the remembered colours and width: after Q they are the restored
  // state's, which this stream does not track.
  void forgetState();

  PdfDocument& document;
  std::shared_ptr<PdfPageState> page;
  std::string content;
  std::unique_ptr<pdfdeflate::StreamDeflater> deflater;
  size_t handOverSize = size_t(4) << 20;
  static constexpr size_t kLaterHandOverSize = size_t(128) << 10;
  // A large page after its first 4 MB: stroked segments (most of a large
  // drawing) are kept as their four numbers and the other operators as their
  // text, and the deflating threads write the segments' text (see
  // StreamDeflater::addPacked), taking the formatting of most numbers off the
  // thread that makes the page.
  bool packing = false;
  std::string packed;
  static constexpr size_t kPackedPartSize = size_t(384) << 10;
  PDFUsedFont* currentFont = nullptr;
  // The Tf operator (with its line end) last made, and its font and size.
  std::string tfText;
  PDFUsedFont* tfFont = nullptr;
  double tfSize = 0.0;
  int tfObjectId = -1;
  // Colours and line width set in this stream, so that figures repeating them
  // (a thousand lines of one layer) do not write them again. Forgotten at
  // q and Q and at the start and end of a text object, so every figure still
  // paints with exactly the state it asked for.
  ColorState strokeColor;
  ColorState fillColor;
  bool widthKnown = false;
  double lineWidth = 0;
};
