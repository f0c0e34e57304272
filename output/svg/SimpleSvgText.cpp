// Texts and images of the simplified SVG: font-family and font-size groups
// with one text element per text record, and raster images embedded as Base64
// PNG data with their clip paths.
#include <cmath>
#include <string_view>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSIMPLESVG.h"
#include "OutputText.h"
#include "SvgClassNames.h"
#include "SvgSafeText.h"

long long DRAWSIMPLESVG::IntegerPart(double value)
{
  // Angles come from the drawing; a value no integer can hold is written as 0
  // rather than converted with undefined result.
  if (!std::isfinite(value) || std::fabs(value) > 1e15)
    return 0;
  return static_cast<long long>(value);
}

std::string DRAWSIMPLESVG::FontFamilyList(const std::string& fontName, const std::string& requestedName) const
{
  std::string F = fontName;
  std::string O = requestedName;
  std::string D = defaultFont.c_str();
  if (isDebugMode())
    logMessageString("Text Font", F);
  if (F.empty())
    F = D;
  toLowerCase(O);
  toLowerCase(F);
  toLowerCase(D);
  const size_t ttf = F.find(".ttf");
  if (ttf != std::string::npos)
    F.erase(ttf);
  const size_t separator = F.find_last_of("/\\");
  if (separator != std::string::npos && separator > 0)
    F.erase(0, separator + 1);

  if (equalsIgnoreCase(F, O))
    F = " helvetica, sans-serif";
  else if (F.find("roman") != std::string::npos)
    F += ", times, serif";
  else if (F.find("simplex") == std::string::npos)
    F += ", helvetica, sans-serif";
  else
    F = " arial, helvetica, sans-serif";

  if (isDebugMode()) {
    std::cout << "-------------------------------" << std::endl;
    std::cout << "Font:          " << F << std::endl;
    std::cout << "Original Font: " << O << std::endl;
    std::cout << "Default Font:  " << D << std::endl;
  }
  if (F.compare(0, O.size(), O) != 0 && !equalsIgnoreCase(O, D)) {
    if (!O.empty())
      O += ", ";
  } else {
    O.clear();
  }
  if (F.compare(0, D.size(), D) != 0)
    F = D + "," + F;
  return O + F;
}

const std::string& DRAWSIMPLESVG::FamilyText(const DrawFont& font)
{
  // The list logs what it is made from in debug mode: it is made every time there.
  const char* defaultName = defaultFont.c_str();
  if (!isDebugMode() && familyTextValid && font.name == familyTextFont && font.style == familyTextStyle &&
      familyTextDefault == defaultName)
    return familyText;
  // Font names come from the drawing: nothing in them may end the CSS
  // declaration or the attribute.
  familyText = CssFamilyName(FontFamilyList(font.name, font.style));
  familyTextFont = font.name;
  familyTextStyle = font.style;
  familyTextDefault = defaultName;
  familyTextValid = true;
  return familyText;
}

const std::string& DRAWSIMPLESVG::FontSizeText(double size)
{
  for (size_t i = 0; i < sizeTextCount; ++i)
    if (std::memcmp(&sizeTexts[i].size, &size, sizeof(double)) == 0)
      return sizeTexts[i].text;
  SizeText& entry = sizeTexts[sizeTextCount < kSizeTexts ? sizeTextCount++ : sizeTextNext];
  if (sizeTextCount == kSizeTexts)
    sizeTextNext = (sizeTextNext + 1) % kSizeTexts;
  entry.size = size;
  entry.text = FormatNumber(size);
  return entry.text;
}

int DRAWSIMPLESVG::OutputFontGroups(std::list<DrawFont>& fonts, const std::string& blockHandle)
{
  if (fonts.empty())
    return 0;
  WriterScope out(writer);
  for (DrawFont& font : fonts)
    font.written = false;
  bool familyOpen = false;
  std::string family;
  for (DrawFont& font : fonts) {
    if (font.written)
      continue;
    font.written = true;
    if (font.texts.empty())
      continue;
    if (!familyOpen || font.name != family) {
      if (familyOpen) {
        out << "</g>";
        Newline();
      }
      family = font.name;
      out << "<g style=\"font-family: " << FamilyText(font) << "\" stroke=\"none\" fill=\"" << fillColor << "\">";
      Newline();
      familyOpen = true;
    }
    out << "<g font-size=\"" << FontSizeText(0.9 * font.size) << "\" stroke=\"none\" fill=\"" << fillColor << "\">";
    Newline();
    OutputTexts(font.texts, blockHandle, font.size < 1.5);
    out << "</g>";
    Newline();
  }
  if (familyOpen) {
    out << "</g>";
    Newline();
  }
  return 1;
}

namespace {

// XML 1.0 allows no character references to control characters (other than
// tab, line feed, carriage return), surrogates or U+FFFE/U+FFFF; a "\u0001"
// written in a drawing's text would otherwise make the whole file unreadable.
void DropInvalidReferences(std::string& text)
{
  size_t at = 0;
  while ((at = text.find("&#x", at)) != std::string::npos) {
    const size_t end = text.find(';', at + 3);
    if (end == std::string::npos || end - at - 3 == 0 || end - at - 3 > 6) {
      at += 3;
      continue;
    }
    const std::string digits = text.substr(at + 3, end - at - 3);
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      at += 3;
      continue;
    }
    const unsigned long code = std::stoul(digits, nullptr, 16);
    const bool valid = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                       (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (valid) {
      at = end + 1;
    } else {
      text.replace(at, end - at + 1, "_");
      at += 1;
    }
  }
}

std::string TextContent(const OdString& text, const std::string& hiddenText)
{
  std::string plain;
  if (PlainTextContent(text, plain))
  {
    if (!hiddenText.empty() && equalsIgnoreCase(plain, hiddenText))
      plain.clear();
    return plain;
  }
  std::wstring w = text.toStdWString();
  replaceAll(w, L"&", L"&amp;");
  replaceAll(w, L"<", L"&lt;");
  replaceAll(w, L">", L"&gt;");
  replaceAll(w, L"\\\\", L"\\");
  replaceAll(w, L"\\(", L"(");
  for (wchar_t& c : w) {
    if (c <= 31)
      c = L'_';
  }
  std::string content = escapeNonAscii(OdString(w), OdString(L"&#x"), OdString(L";"), false);
  DropInvalidReferences(content);
  if (!hiddenText.empty() && equalsIgnoreCase(content, hiddenText))
    content.clear();
  return content;
}

std::string TagText(const OdString& tag)
{
  std::string text = escapeNonAscii(tag, OdString(L"\\u"), OdString(), false);
  replaceAll(text, "&", "&amp;");
  replaceAll(text, "'", "&apos;");
  replaceAll(text, "\"", "&quot;");
  replaceAll(text, "<", "&lt;");
  replaceAll(text, ">", "&gt;");
  return text;
}

} // namespace

bool DRAWSIMPLESVG::OutputTexts(std::vector<DrawText>& texts, const std::string& blockHandle, bool smallFont)
{
  WriterScope out(writer);
  bool wrote = false;
  // The texts of a font mostly share their width factor: its scale is
  // written from the text made for the text before when the value is the same.
  double scaleValue = std::nan("");
  std::string scaleText;
  for (const DrawText& text : texts) {
    // Rotated text at a size no reader can see only costs file size.
    if (smallFont && text.rotation != 0.0)
      continue;
    const double W = widthFactorMode ? text.widthFactor : 0.9;
    // The id as ElementId makes it and the coordinates as p2x and p2y write
    // them, made in place: one of each for every text.
    out << "<text id=\"lm_";
    if (uniqueIds)
      out << idPrefix;
    out << ++elementCounter << "\" ";
    const double X = text.position.x - OriginX();
    const double Y = OriginY() - text.position.y;
    char xDigits[kNumberTextCapacity];
    char yDigits[kNumberTextCapacity];
    const std::string_view xText(xDigits, static_cast<size_t>(WriteTrimmedNumber(xDigits, X, precision) - xDigits));
    const std::string_view yText(yDigits, static_cast<size_t>(WriteTrimmedNumber(yDigits, Y, precision) - yDigits));
    out << "x=\"" << xText << "\" y=\"" << yText << "\" ";
    if (text.rotation != 0.0 || W != 0.9) {
      bool transform = false;
      if (std::fabs(text.rotation) > 0.01) {
        out << "transform=\"rotate(" << IntegerPart(360.0 - text.rotation) << " " << xText << " " << yText << ") ";
        transform = true;
      }
      if (std::fabs(text.widthFactor - 0.9) > 0.01) {
        if (!transform)
          out << "transform=\"";
        out << "translate(" << xText << " " << Coordinate(0.0 - Y) << ") ";
        const double scale = W / 0.9;
        if (!(scale == scaleValue && std::signbit(scale) == std::signbit(scaleValue))) {
          scaleText = FormatNumber(scale);
          scaleValue = scale;
        }
        out << "scale(" << scaleText << " 1) ";
        out << "translate(" << Coordinate(0.0 - X) << " " << yText << ") ";
        transform = true;
      }
      if (transform)
        out << "\" ";
    }
    out << TextStyleAttributes(text);
    if (!text.tag.isEmpty()) {
      out << " class=\"lmjs_attribute\" lmjs:tag='" << TagText(text.tag) << "' ";
      if (!blockHandle.empty())
        out << "lmjs:blockhandle='" << EscapeXml(blockHandle) << "' ";
      if (text.hidden)
        out << "style=\"visibility: hidden;\" ";
    }
    out << ">";
    const std::string content = TextContent(text.text, hiddenText);
    if (tooltips)
      out << content << "<title>" << content << "</title></text>";
    else
      out << content << "</text>";
    Newline();
    wrote = true;
  }
  return wrote;
}

int DRAWSIMPLESVG::OutputEmbeddedImages(std::vector<DrawImage>& images)
{
  if (images.empty())
    return 0;
  WriterScope out(writer);
  traceInt("OutputEmbeddedImages", static_cast<int>(images.size()));
  for (const DrawImage& image : images) {
    double r = image.rotation;
    if (std::fabs(r) < 0.01)
      r = 0.0;
    if (r < 0.0)
      r += 6.283185;
    r *= 57.29578;
    long long R = 0;
    if (r > 0.0)
      R = IntegerPart(r + 0.99);
    else if (r < 0.0)
      R = IntegerPart(r - 0.99);

    traceMessage("Check Boundary Size");
    const bool clipped = image.clip.size() > 1 && R == 0;
    if (clipped) {
      ++svgClipPathCounter;
      out << "<clipPath id=\"Clip_" << svgClipPathCounter << "\">";
      Newline();
      const DrawPoint& first = image.clip[0];
      out << "   <path d=\"M" << p2x(first.x - OriginX()) << "," << p2y(OriginY() - first.y);
      if (image.clip.size() == 2) {
        const double dx = image.clip[1].x - first.x;
        const double dy = image.clip[1].y - first.y;
        if (dy < 0.0)
          out << "h" << FormatNumber(dx) << "v" << FormatNumber(-dy) << "h" << FormatNumber(-dx) << "v"
              << FormatNumber(dy);
        else
          out << "h" << FormatNumber(dx) << "v" << FormatNumber(dy) << "h" << FormatNumber(-dx) << "v"
              << FormatNumber(-dy);
      } else {
        for (size_t i = 1; i < image.clip.size(); ++i)
          out << "L" << p2x(image.clip[i].x - OriginX()) << "," << p2y(OriginY() - image.clip[i].y);
        out << "L" << p2x(first.x - OriginX()) << "," << p2y(OriginY() - first.y);
      }
      out << "\" />";
      Newline();
      out << "</clipPath>";
      Newline();
    }

    traceMessage("Get Image Dimensions");
    const double H = std::fabs(image.corner2.y - image.corner1.y);
    const double X = image.corner1.x - OriginX();
    const double Y = OriginY() - image.corner1.y - H;
    out << "<image x=\"" << p2x(X) << "\" y=\"" << p2y(Y) << "\" width=\""
        << p2x(std::fabs(image.corner2.x - image.corner1.x)) << "\" height=\"" << p2y(H) << "\"";
    if (R != 0)
      out << " transform=\"rotate(" << -R << " " << p2x(X) << " " << p2y(Y + H) << ")\"";
    out << " xlink:href=\"";
    traceMessage("Process Embed Image");
    out << "data:image/png;base64,";
    // The encoder writes to the stream itself: what is buffered goes first.
    out.Writer().Flush();
    setBase64Output(*outputStream);
    traceString("base64_encode", image.file);
    base64EncodeFile(image.file.c_str());
    out << "\" ";
    Newline();
    // A temporary picture of the bridge is gone once it is embedded; a file
    // this run did not write (an image of the drawing) is never deleted.
    if (image.flag && createdFiles.count(image.file) != 0) {
      std::error_code ec;
      std::filesystem::remove(image.file, ec);
      createdFiles.erase(image.file);
    }
    if (!clipped) {
      out << "/>";
      Newline();
    } else {
      out << "clip-path=\"url(#Clip_" << svgClipPathCounter << ")\" />";
    }
  }
  return 0;
}
