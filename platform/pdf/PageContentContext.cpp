#include "PageContentContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "PDFUsedFont.h"
#include "PdfDocument.h"
#include "PdfFont.h"
#include "PdfSyntax.h"

using pdfsyntax::number;

namespace
{
double component(unsigned long value, int shift)
{
  return ((value >> shift) & 0xFF) / 255.0;
}

// Control-point distance of a quarter circle drawn as one cubic Bezier curve.
const double kappa = 0.5522847498307936;

// The content text of every colour component n / 255 (n = 0..255), made
// once by the number writer itself: a figure's colour operator is then put
// together from them instead of formatting its components anew.
struct ComponentTexts
{
  char text[256][8];
  unsigned char length[256];
  ComponentTexts()
  {
    for (unsigned n = 0; n < 256; ++n)
    {
      char number[pdfsyntax::kNumberWidth + 16];
      const size_t size = static_cast<size_t>(pdfsyntax::writeContentNumber(number, n / 255.0) - number);
      // "0.0039" and the like: never more than six characters.
      length[n] = static_cast<unsigned char>(std::min<size_t>(size, sizeof text[n]));
      std::memcpy(text[n], number, length[n]);
    }
  }
};

const ComponentTexts& componentTexts()
{
  static const ComponentTexts texts;
  return texts;
}
} // namespace

PageContentContext::PageContentContext(PdfDocument& doc, std::shared_ptr<PdfPageState> pageState)
  : document(doc), page(std::move(pageState))
{
  // Room for all the content a page keeps before it is handed over: a large
  // page's content then never moves while it grows. A small page touches
  // only the little room it uses.
  content.reserve(handOverSize + kLaterHandOverSize);
}

PageContentContext::~PageContentContext() = default;

namespace
{
// Packed content: records of a kind byte and its data, in the order written.
// 'T', a length (size_t) and that many bytes of content text; 'S' and the four
// numbers (doubles) of a stroked segment, written as DrawSegment writes one.
const char kPackedText = 'T';
const char kPackedSegment = 'S';

// The text of a stroked segment: "x1 y1 m", "x2 y2 l" and "S", one line each.
// out has room for 4 * (kNumberWidth + 1) + 16 bytes; returns the end.
char* writeStrokedSegment(char* out, double x1, double y1, double x2, double y2)
{
  char* end = pdfsyntax::writeContentNumber(out, x1);
  *end++ = ' ';
  end = pdfsyntax::writeContentNumber(end, y1);
  std::memcpy(end, " m\n", 3);
  end = pdfsyntax::writeContentNumber(end + 3, x2);
  *end++ = ' ';
  end = pdfsyntax::writeContentNumber(end, y2);
  std::memcpy(end, " l\nS\n", 5);
  return end + 5;
}

// Expands packed content into its text (StreamDeflater::Expand). A record
// cut short ends the expansion: packed content is made only here, whole.
void expandPackedContent(const std::string& packed, std::string& text)
{
  const size_t kSegmentBytes = 4 * sizeof(double);
  // Most of a part is segments: some 45 bytes of text for their 33.
  text.reserve(text.size() + packed.size() + packed.size() / 2);
  const char* p = packed.data();
  const char* const end = p + packed.size();
  char line[4 * (pdfsyntax::kNumberWidth + 1) + 16];
  while (p < end)
  {
    const char kind = *p++;
    if (kind == kPackedSegment && static_cast<size_t>(end - p) >= kSegmentBytes)
    {
      double v[4];
      std::memcpy(v, p, kSegmentBytes);
      p += kSegmentBytes;
      text.append(line, static_cast<size_t>(writeStrokedSegment(line, v[0], v[1], v[2], v[3]) - line));
    }
    else if (kind == kPackedText && static_cast<size_t>(end - p) >= sizeof(size_t))
    {
      size_t length;
      std::memcpy(&length, p, sizeof length);
      p += sizeof length;
      if (length > static_cast<size_t>(end - p))
        return;
      text.append(p, length);
      p += length;
    }
    else
      return;
  }
}
} // namespace

void PageContentContext::handOver()
{
  if (packing)
  {
    packContent();
    return;
  }
  if (!deflater)
    deflater = document.streamDeflater();
  if (!deflater)
  {
    handOverSize = static_cast<size_t>(-1); // written whole at the end
    return;
  }
  deflater->add(content.data(), content.size());
  content.clear();
  // From now on the content goes packed, and over in small parts, so the few
  // hundred kilobytes being written stay in the processor's cache.
  packing = true;
  packed.reserve(kPackedPartSize + kLaterHandOverSize + 64);
  handOverSize = kLaterHandOverSize;
}

void PageContentContext::packContent()
{
  if (!content.empty())
  {
    const size_t length = content.size();
    packed += kPackedText;
    packed.append(reinterpret_cast<const char*>(&length), sizeof length);
    packed += content;
    content.clear();
  }
  if (packed.size() >= kPackedPartSize)
  {
    deflater->addPacked(std::move(packed), expandPackedContent);
    packed = deflater->takeSpareText();
    packed.reserve(kPackedPartSize + kLaterHandOverSize + 64);
  }
}

bool PageContentContext::finishDeflating(const pdfdeflate::Sink& sink)
{
  if (!deflater)
    return false;
  if (!packing)
    return deflater->finish(content.data(), content.size(), sink);
  packContent();
  return deflater->finishPacked(std::move(packed), expandPackedContent, sink);
}

void PageContentContext::numbers(std::initializer_list<double> operands, const char* name)
{
  // The operands go straight into the stream, as number() would write them:
  // the whole operation is made on the stack and appended at once, since a
  // large page makes millions of them.
  char text[8 * (pdfsyntax::kNumberWidth + 1) + 16];
  char* end = text;
  for (const double value : operands)
  {
    if (end - text > static_cast<std::ptrdiff_t>(sizeof text - pdfsyntax::kNumberWidth - 1))
    {
      content.append(text, static_cast<size_t>(end - text));
      end = text;
    }
    end = pdfsyntax::writeContentNumber(end, value);
    *end++ = ' ';
  }
  const size_t nameLength = std::strlen(name);
  if (nameLength < sizeof text - static_cast<size_t>(end - text))
  {
    std::memcpy(end, name, nameLength);
    end += nameLength;
    *end++ = '\n';
    content.append(text, static_cast<size_t>(end - text));
  }
  else
  {
    content.append(text, static_cast<size_t>(end - text));
    content += name;
    content += '\n';
  }
  handOverIfLarge();
}

void PageContentContext::op(const char* name)
{
  content += name;
  content += '\n';
  handOverIfLarge();
}

void PageContentContext::op(const std::string& operands, const char* name)
{
  if (!operands.empty())
  {
    content += operands;
    content += ' ';
  }
  content += name;
  content += '\n';
  handOverIfLarge();
}

bool PageContentContext::colorInForce(ColorState& state, const char* name, double a, double b, double c, double d)
{
  if (state.name != nullptr && std::strcmp(state.name, name) == 0 && state.values[0] == a && state.values[1] == b &&
      state.values[2] == c && state.values[3] == d)
    return true;
  state.name = name;
  state.fromOptions = false;
  state.values[0] = a;
  state.values[1] = b;
  state.values[2] = c;
  state.values[3] = d;
  return false;
}

void PageContentContext::forgetState()
{
  strokeColor = ColorState();
  fillColor = ColorState();
  widthKnown = false;
}

void PageContentContext::q()
{
  forgetState();
  op("", "q");
}

void PageContentContext::Q()
{
  forgetState();
  op("", "Q");
}

void PageContentContext::cm(double a, double b, double c, double d, double e, double f)
{
  // Everything drawn afterwards is multiplied by these factors: a factor of
  // 0.0123457 cut to 0.0123 would move a point at 5000 units by 18 of them.
  const int k = 8;
  op(number(a, k) + " " + number(b, k) + " " + number(c, k) + " " + number(d, k) + " " + number(e) + " " + number(f),
     "cm");
}

void PageContentContext::w(double width)
{
  if (width < 0)
    width = 0;
  if (widthKnown && width == lineWidth)
    return;
  widthKnown = true;
  lineWidth = width;
  numbers({width}, "w");
}
void PageContentContext::J(int lineCap) { op(std::to_string(lineCap < 0 || lineCap > 2 ? 0 : lineCap), "J"); }
void PageContentContext::j(int lineJoin) { op(std::to_string(lineJoin < 0 || lineJoin > 2 ? 0 : lineJoin), "j"); }

void PageContentContext::d(const std::vector<double>& dashArray, double phase)
{
  // A dash array of zeros only is invalid (ISO 32000 8.4.3.6); it and any
  // negative length are written as a solid line instead.
  bool valid = false;
  for (double v : dashArray)
  {
    if (!(v >= 0) || !std::isfinite(v))
    {
      valid = false;
      break;
    }
    valid = valid || v > 0;
  }
  std::string text = "[";
  if (valid)
    for (size_t i = 0; i < dashArray.size(); ++i)
      text += (i ? " " : "") + number(dashArray[i]);
  text += "] " + number(valid ? phase : 0);
  op(text, "d");
}

void PageContentContext::RG(double r, double g, double b)
{
  if (!colorInForce(strokeColor, "RG", r, g, b))
    numbers({r, g, b}, "RG");
}

void PageContentContext::rg(double r, double g, double b)
{
  if (!colorInForce(fillColor, "rg", r, g, b))
    numbers({r, g, b}, "rg");
}

void PageContentContext::G(double gray)
{
  if (!colorInForce(strokeColor, "G", gray))
    numbers({gray}, "G");
}

void PageContentContext::g(double gray)
{
  if (!colorInForce(fillColor, "g", gray))
    numbers({gray}, "g");
}

void PageContentContext::K(double c, double m, double y, double k)
{
  if (!colorInForce(strokeColor, "K", c, m, y, k))
    numbers({c, m, y, k}, "K");
}

void PageContentContext::k(double c, double m, double y, double k)
{
  if (!colorInForce(fillColor, "k", c, m, y, k))
    numbers({c, m, y, k}, "k");
}

void PageContentContext::m(double x, double y) { numbers({x, y}, "m"); }
void PageContentContext::l(double x, double y) { numbers({x, y}, "l"); }

void PageContentContext::c(double x1, double y1, double x2, double y2, double x3, double y3)
{
  numbers({x1, y1, x2, y2, x3, y3}, "c");
}

void PageContentContext::h() { op("h"); }

void PageContentContext::re(double left, double bottom, double width, double height)
{
  numbers({left, bottom, width, height}, "re");
}

void PageContentContext::S() { op("S"); }
void PageContentContext::s() { op("s"); }
void PageContentContext::f() { op("f"); }
void PageContentContext::fStar() { op("f*"); }
void PageContentContext::B() { op("B"); }
void PageContentContext::n() { op("n"); }
void PageContentContext::W() { op("W"); }
void PageContentContext::WStar() { op("W*"); }
void PageContentContext::BT()
{
  forgetState();
  op("BT");
}

void PageContentContext::ET()
{
  forgetState();
  op("ET");
}
void PageContentContext::Tz(int horizontalScaling) { op(std::to_string(horizontalScaling), "Tz"); }

void PageContentContext::Tm(double a, double b, double c, double d, double e, double f)
{
  numbers({a, b, c, d, e, f}, "Tm");
}

bool PageContentContext::Tf(PDFUsedFont* font, double fontSize)
{
  if (!font)
    return false;
  // Texts in a row nearly always set the font and size of the one before:
  // the operator made for them is written again, its font already listed
  // among the page's resources.
  if (font != tfFont || fontSize != tfSize || tfText.empty() || font->GetState().objectId != tfObjectId)
  {
    std::string resourceName;
    int id = document.fontObject(font, resourceName);
    page->fontResources[resourceName] = id;
    tfText = pdfsyntax::name(resourceName) + " " + number(fontSize) + " Tf\n";
    tfFont = font;
    tfSize = fontSize;
    tfObjectId = id;
  }
  currentFont = font;
  content += tfText;
  handOverIfLarge();
  return true;
}

bool PageContentContext::Tj(const std::string& utf8Text)
{
  if (!currentFont)
    return false;
  // Glyph numbers in a hex string: no byte of the text can reach the
  // content stream's syntax.
  content += '<';
  currentFont->GetState().appendGlyphHex(content, utf8Text);
  content += "> Tj\n";
  handOverIfLarge();
  return true;
}

void PageContentContext::setColor(const GraphicOptions& options)
{
  bool stroke = options.drawingType == eStroke;
  unsigned long v = options.colorValue;
  ColorState& state = stroke ? strokeColor : fillColor;
  if (state.fromOptions && state.optionsValue == v && state.optionsSpace == options.colorSpace)
    return;
  setColorOperator(stroke, options.colorSpace, v);
  // Only a known colour space leaves an operator in force.
  if (state.name != nullptr)
  {
    state.fromOptions = true;
    state.optionsSpace = options.colorSpace;
    state.optionsValue = v;
  }
}

void PageContentContext::setColorOperator(bool stroke, EColorSpace space, unsigned long v)
{
  // The operator RG, rg, K, k, G or g would write, as they remember it.
  ColorState& state = stroke ? strokeColor : fillColor;
  switch (space)
  {
  case eRGB:
    if (!colorInForce(state, stroke ? "RG" : "rg", component(v, 16), component(v, 8), component(v, 0)))
      componentOperator({(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF}, stroke ? "RG" : "rg");
    break;
  case eCMYK:
    if (!colorInForce(state, stroke ? "K" : "k", component(v, 24), component(v, 16), component(v, 8), component(v, 0)))
      componentOperator({(v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF}, stroke ? "K" : "k");
    break;
  case eGray:
    if (!colorInForce(state, stroke ? "G" : "g", component(v, 0)))
      componentOperator({v & 0xFF}, stroke ? "G" : "g");
    break;
  }
}

void PageContentContext::componentOperator(std::initializer_list<unsigned long> levels, const char* name)
{
  const ComponentTexts& texts = componentTexts();
  char line[4 * 9 + 8];
  char* end = line;
  for (const unsigned long level : levels)
  {
    std::memcpy(end, texts.text[level], sizeof texts.text[level]);
    end += texts.length[level];
    *end++ = ' ';
  }
  const size_t nameLength = std::strlen(name); // one or two letters
  std::memcpy(end, name, nameLength);
  end += nameLength;
  *end++ = '\n';
  content.append(line, static_cast<size_t>(end - line));
  handOverIfLarge();
}

void PageContentContext::setFillColor(EColorSpace space, unsigned long value)
{
  setColor(GraphicOptions(eFill, space, value));
}

void PageContentContext::DrawPath(const DoubleAndDoublePairList& points, const GraphicOptions& options)
{
  if (points.empty())
    return;
  if (options.drawingType != eClip)
    setColor(options);
  if (options.drawingType == eStroke)
    w(options.strokeWidth);
  m(points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); ++i)
    l(points[i].first, points[i].second);
  endPath(options);
}

void PageContentContext::DrawSegment(double x1, double y1, double x2, double y2, const GraphicOptions& options)
{
  if (options.drawingType != eClip)
    setColor(options);
  if (options.drawingType == eStroke)
    w(options.strokeWidth);
  if (options.drawingType == eStroke && !options.close)
  {
    // "x1 y1 m", "x2 y2 l" and "S" as m, l and S write them, made at once:
    // a large drawing is mostly these three lines, once for every segment.
    if (packing)
    {
      // Only the numbers, behind what was written before them.
      if (!content.empty())
        packContent();
      const double numbers[4] = {x1, y1, x2, y2};
      char record[1 + sizeof numbers];
      record[0] = kPackedSegment;
      std::memcpy(record + 1, numbers, sizeof numbers);
      packed.append(record, sizeof record);
      if (packed.size() >= kPackedPartSize)
        packContent();
      return;
    }
    char text[4 * (pdfsyntax::kNumberWidth + 1) + 16];
    content.append(text, static_cast<size_t>(writeStrokedSegment(text, x1, y1, x2, y2) - text));
    handOverIfLarge();
    return;
  }
  m(x1, y1);
  l(x2, y2);
  endPath(options);
}

void PageContentContext::endPath(const GraphicOptions& options)
{
  switch (options.drawingType)
  {
  case eStroke:
    if (options.close)
      s();
    else
      S();
    break;
  case eFill:
    f();
    break;
  case eClip:
    W();
    n();
    break;
  }
}

void PageContentContext::DrawRectangle(double left, double bottom, double width, double height,
                                       const GraphicOptions& options)
{
  if (options.drawingType != eClip)
    setColor(options);
  if (options.drawingType == eStroke)
    w(options.strokeWidth);
  re(left, bottom, width, height);
  if (options.drawingType == eStroke)
    S();
  else if (options.drawingType == eFill)
    f();
  else
  {
    W();
    n();
  }
}

void PageContentContext::DrawCircle(double x, double y, double r, const GraphicOptions& options)
{
  if (options.drawingType != eClip)
    setColor(options);
  if (options.drawingType == eStroke)
    w(options.strokeWidth);
  double k = kappa * r;
  m(x + r, y);
  c(x + r, y + k, x + k, y + r, x, y + r);
  c(x - k, y + r, x - r, y + k, x - r, y);
  c(x - r, y - k, x - k, y - r, x, y - r);
  c(x + k, y - r, x + r, y - k, x + r, y);
  if (options.drawingType == eStroke)
    s();
  else if (options.drawingType == eFill)
    f();
  else
  {
    W();
    n();
  }
}

bool PageContentContext::WriteText(double x, double y, const std::string& utf8Text, const TextOptions& options)
{
  if (!options.font)
    return false;
  BT();
  setFillColor(options.colorSpace, options.colorValue);
  Tf(options.font, options.fontSize);
  Tm(1, 0, 0, 1, x, y);
  Tj(utf8Text);
  ET();
  return true;
}

EStatusCode PageContentContext::DrawImage(double x, double y, const std::string& imagePath, const ImageOptions& options)
{
  std::string resourceName;
  int id = document.imageObject(imagePath, resourceName);
  if (id < 0)
    return eFailure;
  page->imageResources[resourceName] = id;
  // Image space is the unit square; the image's pixel size turns it back
  // into one unit per pixel before the caller's matrix applies.
  unsigned width = 0, height = 0;
  document.imageSize(imagePath, width, height);
  q();
  cm(1, 0, 0, 1, x, y);
  if (options.transformationMethod == eImageTransformationMatrix)
    cm(options.matrix[0], options.matrix[1], options.matrix[2], options.matrix[3], options.matrix[4], options.matrix[5]);
  cm(width, 0, 0, height, 0, 0);
  op(pdfsyntax::name(resourceName), "Do");
  Q();
  return eSuccess;
}
