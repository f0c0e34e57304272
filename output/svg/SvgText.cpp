// Texts as SVG text elements inside a font family group and a font size group
// per font record, with their transforms, decorations, attribute tags and the
// escapes their content needs.
#include <cmath>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "OutputText.h"
#include "SvgSafeText.h"

namespace
{
// Texts below this font size are left out when rotated (unreadable anyway).
const double kSmallFontSize = 1.5;
// The width factor at which a text needs no horizontal scale.
const double kPlainWidthFactor = 0.9;

// Drops everything from the first occurrence of marker on, so "arial.ttf" becomes "arial"; a text
// without the marker stays as it is.
void CutFrom(std::string& text, const std::string& marker)
{
  const size_t at = text.find(marker);
  if (at != std::string::npos)
    text.resize(at);
}

// Makes the markup of a text harmless and undoes its backslash escapes. Characters beyond ASCII
// stay in the result; OutputTexts turns them into references afterwards.
std::wstring ContentText(const OdString& text)
{
  std::wstring content = text.toStdWString();
  // The ampersand has to go first: after the other two it would also change the one in "&lt;" and
  // "&gt;".
  replaceAll(content, L"&", L"&amp;");
  replaceAll(content, L"<", L"&lt;");
  replaceAll(content, L">", L"&gt;");
  replaceAll(content, L"\\\\", L"\\");
  replaceAll(content, L"\\(", L"(");
  for (wchar_t& c : content)
  {
    const unsigned long code = static_cast<unsigned long>(c);
    // Controls, surrogate halves and non-characters have no XML reference.
    if (code <= 31 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF)
      c = L'_';
  }
  return content;
}

std::string TagText(const OdString& tag)
{
  std::string text = EscapeXml(escapeNonAscii(tag, OdString("\\u"), OdString(), false));
  // Done after EscapeXml, which would otherwise escape the ampersand of "&#43;" itself.
  replaceAll(text, "+", "&#43;");
  return text;
}
} // namespace

std::string DRAWSVG::FontFamilyList(const DrawFont& font) const
{
  // Every layer with texts opens a family group of its own, nearly always in
  // the font of the one before: the list made last is handed out again.
  const std::string defaultName = odStringToUtf8(OdString(defaultFont));
  // The kept list counts only while the font's name, its style and the default font are all the
  // same. Debug mode passes it by, so that every call still logs its font.
  if (!isDebugMode() && familyListValid && font.name == familyListFont && font.style == familyListStyle &&
      defaultName == familyListDefault)
    return familyList;
  std::string list = MakeFontFamilyList(font);
  familyListFont = font.name;
  familyListStyle = font.style;
  familyListDefault = defaultName;
  familyList = list;
  familyListValid = true;
  return list;
}

// Builds the list from the font name, the default font and generic fallbacks. With the default
// "Arial.ttf", the name "romans.shx" and the style "Notes" give "notes, romans.shx, arial, times,
// serif".
std::string DRAWSVG::MakeFontFamilyList(const DrawFont& font) const
{
  std::string F = font.name;
  std::string O = font.style;
  std::string D = odStringToUtf8(OdString(defaultFont));
  if (isDebugMode())
    logMessageString("Text Font", F);
  if (F.empty())
    F = D;
  toLowerCase(O);
  toLowerCase(F);
  toLowerCase(D);
  CutFrom(D, ".ttf");
  CutFrom(F, ".ttf");
  const size_t separator = F.find_last_of("/\\");
  if (separator != std::string::npos && separator != 0)
    F = F.substr(separator + 1);
  // A font name that begins with the default font's name needs neither the default nor the style
  // in front: "arial" with the default "arial" ends as "arial, helvetica, sans-serif".
  if (F.rfind(D, 0) != 0)
    F += ", " + D;
  else
    O.clear();
  if (F.find("roman") != std::string::npos)
    F += ", times, serif";
  else if (F.find("simplex") == std::string::npos)
    F += ", helvetica, sans-serif";
  else
    F += ", arial, helvetica, sans-serif";
  if (isDebugMode())
  {
    std::cout << "-------------------------------" << std::endl;
    std::cout << "Font:          " << F << std::endl;
    std::cout << "Original Font: " << O << std::endl;
    std::cout << "Default Font:  " << D << std::endl;
  }
  const std::string list = O.empty() ? F : O + ", " + F;
  // CssFamilyName lets commas through, so the finished list can be cleaned in one go.
  return SvgXmlText(CssFamilyName(list));
}

// Returns 1 as soon as there is a font record, even one without texts, and 0 for an empty list or
// no output stream. Neighbouring records of the same font name share one family group.
int DRAWSVG::OutputFontGroups(std::list<DrawFont>& fonts, const std::string& blockHandleText, bool hyphens)
{
  if (fonts.empty() || outputStream == nullptr)
    return 0;
  WriterScope out(writer);
  for (DrawFont& font : fonts)
    font.written = false;
  std::string family;
  bool familyOpen = false;
  int result = 0;
  for (DrawFont& font : fonts)
  {
    if (font.written)
      continue;
    result = 1;
    if (!font.texts.empty())
    {
      const bool newFamily = font.name != family;
      if (newFamily)
        family = font.name;
      if (!familyOpen || newFamily)
      {
        // The groups nest, so the family group of the previous font is closed before the next one
        // opens; the last one is closed after the loop.
        if (familyOpen)
          out << "</g>" << '\n';
        out << "<g style=\"font-family: " << FontFamilyList(font) << "\" stroke=\"none\" fill=\"" << colorText << "\">"
            << '\n';
        familyOpen = true;
      }
      out << "<g font-size=\"" << kPlainWidthFactor * font.size << "\" stroke=\"none\" fill=\"" << colorText << "\">"
          << '\n';
      OutputTexts(font.texts, blockHandleText, font.size < kSmallFontSize, hyphens);
      out << "</g>" << '\n';
    }
    font.written = true;
  }
  if (familyOpen)
    out << "</g>" << '\n';
  return result;
}

// Returns true when at least one text was written. A text that is left out takes no number from
// elementCounter.
bool DRAWSVG::OutputTexts(const std::vector<DrawText>& texts, const std::string& blockHandleText, bool smallFont,
                          bool hyphens)
{
  if (outputStream == nullptr)
    return false;
  WriterScope out(writer);
  bool any = false;
  for (const DrawText& text : texts)
  {
    if (smallFont && text.rotation != 0.0)
      continue;
    const double W = widthFactorMode ? text.widthFactor : kPlainWidthFactor;
    // The id as NextElementId makes it, written in place: one for every text.
    out << "<text id=\"lm_" << IdPrefixText() << ++elementCounter << "\" ";
    if (handlesOn && !text.handle.empty())
    {
      out << "class=\"lmjs_handles " << SvgXmlText(text.className);
      if (equalsIgnoreCase(text.className, "AcDbAttribute"))
        out << " lmjs_attribute";
      out << "\" lmjs:handle='" << SvgXmlText(text.handle) << "' ";
      if (!text.blockHandle.empty())
        out << "lmjs:bhandle='" << SvgXmlText(text.blockHandle) << "' ";
      // elementCounter still holds the number of the id just written, which ties the row to its
      // text element.
      WriteCsvRow(elementCounter, text.handle, text.blockHandle, text.className);
    }
    const double X = text.position.x - OriginX();
    // The y axis of SVG points down: with an OriginY of 100, a text at y 30 is written at 70.
    const double Y = OriginY() - text.position.y;
    if (text.rotation != 0.0 || W != kPlainWidthFactor)
    {
      out << "transform=\"";
      double S = 1.0;
      // The scale is decided by the record's own width factor; without the
      // width-factor mode W is 0.9 and the scale written is 1.
      if (std::fabs(text.widthFactor - kPlainWidthFactor) > 0.01)
      {
        // The scale stands first in the transform and so also acts on the translation, which is
        // why X is divided by S below. A width factor of 1.8 gives S = 2, and X = 50 is written as
        // 25. The fallback to 1 keeps that division defined.
        S = W / kPlainWidthFactor;
        if (!std::isfinite(S) || S <= 0.0)
          S = 1.0;
        else
          out << "scale(" << S << " 1) ";
      }
      out << "translate(" << Coordinate(X / S) << " " << Coordinate(Y) << ") ";
      if (std::fabs(text.rotation) > 0.01)
        out << "rotate(" << RotateDegrees(text.rotation) << ") ";
      out << "\" ";
    }
    else
    {
      out << "x=\"" << Coordinate(X) << "\" y=\"" << Coordinate(Y) << "\" ";
    }
    out << TextStyleAttributes(text);
    if (!text.tag.isEmpty())
    {
      out << " lmjs:tag='" << TagText(text.tag) << "' ";
      if (!blockHandleText.empty())
        out << "lmjs:blockhandle='" << SvgXmlText(blockHandleText) << "' ";
      if (text.hidden)
        out << "style=\"visibility: hidden;\" ";
    }
    out << ">";
    std::string content;
    if (!PlainTextContent(text.text, content))
    {
      // Markup is escaped before the non-ASCII characters become "&#x...;" references; the other
      // way round the ampersands of these references would be escaped too.
      content = escapeNonAscii(OdString(ContentText(text.text)), OdString("&#x"), OdString(";"), false);
      content = ValidUtf8(content);
    }
    // The comparison sees the content with its escapes. A match empties the content, but the
    // element and its id are still written.
    if (!hiddenText.empty() && equalsIgnoreCase(content, hiddenText))
      content.clear();
    // Comes after the comparison with hiddenText, which would no longer match a text with hyphens.
    if (hyphens)
      replaceAll(content, "-", "&#x002D;");
    if (tooltips)
      out << content << "<title>" << content << "</title></text>";
    else
      out << content << "</text>";
    out << '\n';
    any = true;
  }
  return any;
}
