#include "SvgClassNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DriverState.h"
#include "PathNumberText.h"
#include "TextConversion.h"

double lineScaleFactor = 1.0;
double frameRatio = 1.0;
int svgClipPathCounter = 0;

const char* const kSvgMakerComment = "<!-- http://www.brenwick.example/ -->";
const char* const kSvgDtdSystemId = "http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd";
const char* const kSvgNamespace = "http://www.w3.org/2000/svg";
const char* const kXlinkNamespace = "http://www.w3.org/1999/xlink";
const char* const kViewerNamespace = "http://www.lumvero.example/lmjs";

namespace
{
// Characters that would end or split a CSS class selector.
bool isClassBreaker(OdChar c)
{
  switch (c)
  {
    case ' ': case '(': case ')': case '-': case '.': case '$': case '[': case ']':
    case '|': case '?': case '@': case '!': case '%': case '^': case '*': case '{':
    case '}': case '\'': case '"':
      return true;
    default:
      return false;
  }
}

// A name that already carries escaped ampersands must not end up escaped twice.
void escapeAmpersandsOnce(std::string& text)
{
  replaceAll(text, "&", "&amp;");
  replaceAll(text, "&amp;amp;", "&amp;");
}

void replaceAllWide(OdString& text, const char* from, const char* to)
{
  std::wstring w = text.toStdWString();
  replaceAll(w, OdString(from).toStdWString(), OdString(to).toStdWString());
  text = OdString(w);
}

// Latin-1 letters 192-255 folded to one ASCII letter; 0 leaves the character.
OdChar foldLatin1Letter(OdChar c)
{
  if (c >= 192 && c <= 197) return 'A';
  if (c == 199) return 'C';
  if (c >= 200 && c <= 203) return 'E';
  if (c >= 204 && c <= 207) return 'I';
  if (c == 208) return 'D';
  if (c == 209) return 'N';
  if (c >= 210 && c <= 214) return 'O';
  if (c == 215) return 'x';
  if (c >= 217 && c <= 220) return 'U';
  if (c == 221) return 'Y';
  if (c == 222) return 'P';
  if (c >= 224 && c <= 229) return 'a';
  if (c == 231) return 'c';
  if (c >= 232 && c <= 235) return 'e';
  if (c >= 236 && c <= 239) return 'i';
  if (c == 240) return 'o';
  if (c == 241) return 'n';
  if (c >= 242 && c <= 246) return 'o';
  if (c == 247) return '_';
  if (c >= 249 && c <= 252) return 'u';
  if (c == 253) return 'y';
  if (c == 254) return 'p';
  if (c == 255) return 'y';
  return 0;
}
} // namespace

std::string CssClassText(const OdString& name)
{
  OdString cleaned(name);
  for (int i = 0; i < cleaned.getLength(); ++i)
  {
    // Control characters cannot appear in XML at all.
    const OdChar c = cleaned.getAt(i);
    if (isClassBreaker(c) || c < 32)
      cleaned.setAt(i, '_');
  }
  std::string text = odStringToUtf8(cleaned);
  toUpperCase(text);
  // An ampersand the name already carried escaped was upper-cased with it.
  replaceAll(text, "&AMP;", "&");
  escapeAmpersandsOnce(text);
  // The class lands in attributes as well as in the style block: markup
  // characters of a name must not end the attribute or open an element.
  replaceAll(text, "<", "&lt;");
  replaceAll(text, ">", "&gt;");
  return text;
}

std::string CssClassText(const std::string& utf8Name)
{
  return CssClassText(utf8ToOdString(utf8Name));
}

std::string CssSelectorText(const std::string& classText)
{
  std::string plain = classText;
  replaceAll(plain, "&lt;", "<");
  replaceAll(plain, "&gt;", ">");
  replaceAll(plain, "&amp;", "&");
  std::string selector;
  selector.reserve(plain.size() + 8);
  for (char ch : plain)
  {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool plainCharacter = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plainCharacter)
      selector += '\\';
    selector += ch;
  }
  return selector;
}

std::string LineTypeClassName(const OdString& lineTypeName)
{
  return LineTypeClassName(odStringToUtf8(lineTypeName));
}

std::string LineTypeClassName(const std::string& utf8LineTypeName)
{
  // Complex line types carry shapes or texts that a dash array cannot show.
  if (std::find(complexLineTypes.begin(), complexLineTypes.end(), utf8LineTypeName) !=
      complexLineTypes.end())
    return std::string();
  return "sLt_" + CssClassText(utf8LineTypeName);
}

void StandardizeSvgName(OdString& name, bool keepBlanks)
{
  replaceAllWide(name, "\\U+", "\\u");
  replaceAllWide(name, "&", "&amp;");
  replaceAllWide(name, "&amp;amp;", "&amp;");
  name.replace('#', '_');

  // Characters that are not allowed in ids and class names are spelled as
  // their code, so that distinct layer names stay distinct.
  std::wstring out;
  const std::wstring in = name.toStdWString();
  out.reserve(in.size());
  for (wchar_t c : in)
  {
    const bool breaker = c == ' ' ? !keepBlanks : isClassBreaker(static_cast<OdChar>(c));
    if (breaker)
    {
      char code[8];
      std::snprintf(code, sizeof code, "_%02X_", static_cast<unsigned>(c));
      for (const char* p = code; *p; ++p)
        out.push_back(static_cast<wchar_t>(*p));
    }
    else if (c == 198)
      out += L"AE";
    else if (c == 223)
      out += L"SS";
    else if (c == 230)
      out += L"ae";
    else if (c == 216)
      out += L"OE";
    else if (c == 248)
      out += L"oe";
    else
      out.push_back(c);
  }

  for (std::size_t i = 0; i < out.size(); ++i)
  {
    const wchar_t c = out[i];
    if (c == L'\\' && i + 1 < out.size() && out[i + 1] == L'u')
    {
      // "\uXXXX" keeps its code digits; only the backslash is not allowed.
      out[i] = L'_';
      i += std::min<std::size_t>(5, out.size() - 1 - i);
    }
    else if (c >= 160 && c <= 191)
      out[i] = L'_';
    else if (c >= 192 && c <= 255)
    {
      const OdChar folded = foldLatin1Letter(static_cast<OdChar>(c));
      if (folded != 0)
        out[i] = static_cast<wchar_t>(folded);
    }
  }
  name = OdString(out);
}

double TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
  return std::fabs((y3 - y1) * (x2 - x1) - (y2 - y1) * (x3 - x1)) / 2.0;
}
