// Texts of the sink: device text, strokes or a room label.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <iostream>
#include <string>
#include <string_view>

#include "DriverState.h"
#include "FontLookup.h"
#include "HostFiles.h"
#include "MessageLog.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdFont.h"
#include "OdGeMatrix3d.h"
#include "OdGiConveyorGeometryDumper.h"
#include "OdGiTextStyle.h"
#include "ProcessState.h"
#include "TRANS_BASE2.h"
#include "TextCodes.h"
#include "TextConversion.h"
#include "ViewDrawState.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The font file of the drawing's text style of that name; empty when the
// drawing has no such style.
OdString styleFontFile(const OdGiContext* context, const OdString& styleName)
{
  OdDbDatabase* db = contextDatabase(context);
  if (db == nullptr)
    return OdString();
  try
  {
    OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(db->getTextStyleTableId().openObject().get());
    if (styles.isNull())
      return OdString();
    OdDbTextStyleTableRecordPtr style =
      OdDbTextStyleTableRecord::cast(styles->getAt(styleName).openObject().get());
    return style.isNull() ? OdString() : style->fileName();
  }
  catch (...)
  {
    return OdString();
  }
}

void lowerInPlace(std::wstring& t)
{
  for (wchar_t& c : t)
    c = wchar_t(std::towlower(wint_t(c)));
}

std::wstring lower(std::wstring t)
{
  lowerInPlace(t);
  return t;
}

// Compared a character at a time, as lower() folds them: several checks are
// made for every text, and a lower-case copy of each side costs allocations.
bool sameNoCase(wchar_t a, wchar_t b)
{
  return std::towlower(wint_t(a)) == std::towlower(wint_t(b));
}

bool endsWithNoCase(std::wstring_view t, std::wstring_view tail)
{
  return t.size() >= tail.size() && std::equal(tail.begin(), tail.end(), t.end() - tail.size(), sameNoCase);
}

bool equalNoCase(std::wstring_view a, std::wstring_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameNoCase);
}

// Where the lower-case pattern is in the text, ignoring the text's case.
size_t findNoCase(std::wstring_view t, std::wstring_view lowerPattern, size_t from)
{
  if (from > t.size())
    return std::wstring::npos;
  const auto at = std::search(t.begin() + std::ptrdiff_t(from), t.end(), lowerPattern.begin(), lowerPattern.end(),
                              [](wchar_t a, wchar_t b) { return wchar_t(std::towlower(wint_t(a))) == b; });
  return at == t.end() && !lowerPattern.empty() ? std::wstring::npos : size_t(at - t.begin());
}

// Whether the entity drawn is an attribute. Its class name is ASCII: it is
// compared as it stands rather than through a wide copy.
bool isAttributeName(const std::string& dxfName)
{
  const bool ascii = std::all_of(dxfName.begin(), dxfName.end(),
                                 [](char c) { return c != 0 && static_cast<unsigned char>(c) < 0x80; });
  if (!ascii)
    return equalNoCase(utf8ToOdString(dxfName).c_str(), L"ATTRIB");
  const std::wstring_view name = L"ATTRIB";
  return dxfName.size() == name.size() &&
         std::equal(dxfName.begin(), dxfName.end(), name.begin(),
                    [](char a, wchar_t b) { return sameNoCase(wchar_t(a), b); });
}

double guardedFontAbove(const OdFont* font)
{
  const double above = font ? font->getAbove() : 0.0;
  return std::fabs(above) < 1e-10 || !std::isfinite(above) ? 1.0 : above;
}

// The lines of a text drawn as strokes carry the text flag of the device's
// line records (the SVG writers' class "STxt"), for as long as the simplifier
// draws them.
class StrokingText
{
public:
  StrokingText() : m_saved(strokeTextActive) { strokeTextActive = true; }
  ~StrokingText() { strokeTextActive = m_saved; }
  StrokingText(const StrokingText&) = delete;
  StrokingText& operator=(const StrokingText&) = delete;

private:
  bool m_saved;
};

// The vector's length, or 0 for a vector that is not finite.
double lengthOf(double x, double y)
{
  const double l = std::hypot(x, y);
  return std::isfinite(l) ? l : 0.0;
}
} // namespace

std::string fontNameOf(const std::string& path)
{
  // Separators, but not the backslash of a "\U+" or "\M+" escape.
  size_t cut = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i)
  {
    if (path[i] == '/')
      cut = i;
    else if (path[i] == '\\' && !(i + 2 < path.size() && (path[i + 1] == 'U' || path[i + 1] == 'M') &&
                                   path[i + 2] == '+'))
      cut = i;
  }
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (cut != std::string::npos && dot < cut))
    return path;
  const size_t from = cut == std::string::npos ? 0 : cut + 1;
  return path.substr(from, dot - from);
}

void OdGiConveyorGeometryDumper::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                           const OdGeVector3d& v, int shapeNumber, const OdGiTextStyle* pTextStyle,
                                           const OdGeVector3d* pExtrusion)
{
  viewDrawState().closedPath = false;
  OdGiGeometrySimplifier::shapeProc(position, u, v, shapeNumber, pTextStyle, pExtrusion);
}

void OdGiConveyorGeometryDumper::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                          const OdGeVector3d& v, const OdChar* msg, OdInt32 length, bool raw,
                                          const OdGiTextStyle* pTextStyle, const OdGeVector3d* pExtrusion)
{
  ViewDrawState& s = viewDrawState();
  const bool debug = isDebugMode();
  const OdGiContext* context = drawContext() ? drawContext()->giContext() : nullptr;
  s.closedPath = false;
  if (length == 0 || msg == nullptr)
  {
    if (debug)
      std::cout << "Empty text string" << std::endl;
    return;
  }
  if (debug)
    std::cout << "------------------- textProc ---------------------" << std::endl;
  auto stroke = [&](const OdGiTextStyle* style, const OdGeVector3d& up) {
    const StrokingText flag;
    OdGiGeometrySimplifier::textProc(position, u, up, msg, length, raw, style, pExtrusion);
  };
  if (pTextStyle == nullptr)
    return;
  // Stroking every text on request leaves room-label markers alone: they
  // become labels, not drawing.
  const bool strokeAll =
    currentOutputDevice != nullptr && currentOutputDevice->GetStrokeText() && !s.roomLabelFlag;
  if (s.forceStroke || s.dgnInput || strokeAll)
  {
    if (debug)
    {
      for (OdInt32 i = 0; length < 0 ? msg[i] != 0 : i < length; ++i)
        std::cout << unsigned(msg[i]) << ' ';
      const char* const rule = "-----------------------------------------";
      auto yes = [](bool on) { return on ? "true" : "false"; };
      std::cout << '\n'
                << rule << '\n'
                << "FontFilePath:  " << odStringToUtf8(pTextStyle->resolvedFontPath()) << '\n'
                << "BigFontFilePath:  " << odStringToUtf8(pTextStyle->resolvedBigFontPath()) << '\n'
                << "BigFontFileName:  " << odStringToUtf8(pTextStyle->bigFontFileName()) << '\n'
                << "isShxFont?: " << yes(pTextStyle->isShxFont()) << '\n'
                << "isTtfFont?: " << yes(pTextStyle->isTtfFont()) << '\n'
                << "isShape?: " << yes(pTextStyle->isShape()) << '\n'
                << "isShapeLoaded?: " << yes(pTextStyle->isShapeLoaded()) << '\n'
                << "Loaded Font Name:  " << odStringToUtf8(pTextStyle->fileName()) << '\n'
                << rule << std::endl;
    }
    stroke(pTextStyle, v);
    return;
  }

  std::wstring text;
  if (length < 0)
    text.assign(msg);
  else
    text.assign(msg, std::find(msg, msg + length, OdChar(0)));
  if (text.empty())
    return;
  s.lineWidth = 0.0;
  s.widthIsOwn = 0;
  TRANS_BASE2* device = currentOutputDevice;
  TextDescription record;
  record.marker = true;
  if (device != nullptr)
  {
    if (isAttributeName(s.entityDxfName))
      record.marker = equalNoCase(device->GetAttributeTag().c_str(), utf8ToOdString(textLayerTag).c_str());
  }

  // Font facts.
  std::wstring F = pTextStyle->fileName().c_str();
  std::wstring P = pTextStyle->typeface().c_str();
  // The style's name up to a \x01 mark, kept as a text too: the device is
  // asked about it by that name.
  OdString styleName = pTextStyle->styleName();
  const int one = styleName.find(L'\x01', 1);
  if (one >= 0)
    styleName = styleName.left(one);
  const std::wstring_view O(styleName.c_str(), size_t(styleName.getLength()));
  std::wstring S;
  if (F.size() > 4 && endsWithNoCase(F, L".shx"))
  {
    S = F;
    F.clear();
  }
  else if (F.size() <= 4)
    S = pTextStyle->resolvedFontPath().c_str();
  if (isTraceOn())
  {
    traceOdString("SHX Font: ", OdString(S));
    traceOdString("TTF Font: ", OdString(F));
  }
  // The style's kind is what it names, not what could be loaded for it: an
  // SHX file that is missing here is replaced by a TrueType fall-back, yet
  // the text is still an SHX text for the font map and the special cases.
  const std::wstring_view named = pTextStyle->fileName().c_str();
  const bool namesTrueType = named.size() > 4 && (endsWithNoCase(named, L".ttf") || endsWithNoCase(named, L".ttc"));
  const bool namesShx = named.size() > 4 && endsWithNoCase(named, L".shx");
  const bool trueType = !namesShx && (namesTrueType || !pTextStyle->typeface().isEmpty() || pTextStyle->isTtfFont());
  std::wstring Q = trueType ? F : S;
  if (debug)
    std::cout << (trueType ? "TTF Font" : "SHX Font") << std::endl;
  std::wstring B = pTextStyle->bigFontFileName().c_str();
  const size_t hebrew = findNoCase(P, L" (hebrew)", 1);
  if (hebrew != std::wstring::npos && hebrew > 0)
    P.erase(hebrew);
  if (Q.empty())
    Q = utf8ToOdString(s.forcedFontFile).c_str();
  if (B.empty())
    B = utf8ToOdString(s.forcedBigFontFile).c_str();
  const bool wide = std::any_of(text.begin(), text.end(), [](wchar_t c) { return unsigned(c) > 255; });
  const bool useBigFont = !B.empty() && (Q.empty() || wide);
  if (debug)
  {
    const char* const rule = "-----------------------------------------------";
    std::cout << rule << '\n'
              << "     Text String:       " << odStringToUtf8(OdString(text)) << '\n'
              << "     Typeface:          " << odStringToUtf8(OdString(P)) << "   Style Name:       "
              << odStringToUtf8(styleName) << '\n'
              << "     Font File Name:    " << odStringToUtf8(OdString(Q)) << "  BigFont File Name: "
              << odStringToUtf8(OdString(B)) << '\n'
              << "     Use Big Font:      " << (useBigFont ? "True" : "False") << '\n'
              << "     Force Stroke Font: " << (s.forceStroke ? "True" : "False") << '\n'
              << "     ForceSHXFont:      " << s.forcedFontFile << '\n'
              << "     ForceBigFont:      " << s.forcedBigFontFile << '\n'
              << rule << std::endl;
  }

  if (useBigFont)
  {
    // Big-font characters are drawn as strokes with the big font beside the
    // regular one, read in the big font's code page.
    std::wstring big = lower(B);
    if (big.size() > 4 && !endsWithNoCase(big, L".shx") && !endsWithNoCase(big, L".ttf") &&
        !endsWithNoCase(big, L".ttc"))
      big += L".shx";
    OdGiTextStyle withBig;
    withBig.set(utf8ToOdString(s.forcedFontFile), OdString(big), pTextStyle->textSize(), pTextStyle->xScale(),
                pTextStyle->obliquingAngle(), pTextStyle->trackingPercent(), pTextStyle->isBackward(),
                pTextStyle->isUpsideDown(), pTextStyle->isVertical(), pTextStyle->isOverlined(),
                pTextStyle->isUnderlined());
    withBig.setCodePage(OdCodePageId(39));
    const std::string utf8 = odStringToUtf8(OdString(text));
    std::cout << "UTF8 String: " << utf8 << std::endl;
    std::cout << "Character values" << std::endl;
    for (unsigned char c : utf8)
      std::cout << unsigned(c) << ' ';
    std::cout << std::endl;
    for (wchar_t c : text)
      std::cout << unsigned(c) << ' ';
    std::cout << std::endl;
    // Stroked once, with the big font: stroking it first with the text's own
    // style as well would lay a second drawing of every glyph over the first
    // (in another font where the forced font differs).
    const StrokingText flag;
    OdGiGeometrySimplifier::textProc(position, u, v, text.c_str(), OdInt32(text.size()), raw, &withBig, pExtrusion);
    return;
  }

  // Typeface when none is given.
  if (P.empty())
  {
    OdString styleFont;
    if (equalNoCase(Q, L"CHAR_FAST_FONT"))
      P = L"Char_Fast_Font";
    else if (device == nullptr || !device->LookupTextStyleFont(styleName, styleFont))
    {
      const std::wstring base = Q.empty() && device ? utf8ToOdString(std::string(device->GetDefaultFont().c_str())).c_str() : Q;
      P = utf8ToOdString(fontNameOf(utf32ToUtf8(base))).c_str();
    }
  }

  // Special characters of two SHX fonts.
  if (equalNoCase(Q, L"font000.shx"))
    std::replace(text.begin(), text.end(), wchar_t(176), wchar_t(94));
  lowerInPlace(Q);
  // The device is asked about the file name several times a text: one
  // OdString of it serves every question until the name changes.
  OdString qName(Q);
  if (Q == L"es_isocp.shx" &&
      std::any_of(text.begin(), text.end(), [](wchar_t c) {
        return c == 160 || c == 165 || c == 168 || c == 169 || c == 174 || c == 190 || c == 191 || c == 200 ||
               c == 201;
      }))
  {
    stroke(pTextStyle, OdGeVector3d(v.x, v.y * 0.8, v.z));
    return;
  }
  if (device != nullptr && !Q.empty() && device->IsStrokeFont(qName))
  {
    stroke(pTextStyle, v);
    return;
  }

  // Font map.
  double W = 1.0, H = 1.0;
  bool mapped = false;
  if (device != nullptr)
  {
    OdString target;
    if (!P.empty() && device->FindFontMapping(OdString(P), target, W, H))
      mapped = true;
    else if (!Q.empty() && device->FindFontMapping(qName, target, W, H))
      mapped = true;
    if (mapped)
    {
      Q = target.c_str();
      qName = target;
    }
  }
  if (debug && !Q.empty())
    std::cout << "Mapped Font   -  typeface : " << odStringToUtf8(OdString(P))
              << "    fontFileName : " << odStringToUtf8(OdString(Q)) << std::endl;
  if (!(W > 0.0) || !std::isfinite(W))
    W = 1.0;
  if (!(H > 0.0) || !std::isfinite(H))
    H = 1.0;
  record.heightFactor = H;
  OdGiTextStyle I = *pTextStyle;
  if (equalNoCase(Q, L"arial narrow") && P.empty())
  {
    P = Q;
    mapped = true;
  }
  // The stroke cases below draw with the file the style names, given an
  // extension when it has none.
  bool noExtension = false;
  if (!mapped && Q.size() > 5)
  {
    noExtension = Q.find(L'.') == std::wstring::npos;
    std::wstring E = Q.substr(Q.size() - 4);
    if (noExtension || E[0] != L'.')
      E.clear();
    if (equalNoCase(E, L".shx"))
    {
      I.setFileName(qName);
      I.setBigFontFileName(qName);
    }
    else if (!trueType && !equalNoCase(E, L".ttf") && !equalNoCase(E, L".ttc"))
    {
      if (E.empty())
      {
        // A file named without an extension may be the name of another
        // style of the drawing, whose font file is meant.
        const OdString styleFile = styleFontFile(context, OdString(Q));
        if (!styleFile.isEmpty())
          Q = styleFile.c_str();
        if (!endsWithNoCase(Q, L".shx"))
          Q += L".shx";
        qName = OdString(Q);
      }
      I.setFileName(qName);
      I.setBigFontFileName(qName);
      // The file where the run's own search finds it (the font folders).
      const OdString found = hostFindFile(context, qName);
          if (!found.isEmpty())
        I.setFileName(found);
    }
  }
  // A mapped text is named by its target alone.
  if (mapped)
    P.clear();

  // Stroke cases and the system font.
  if (text.find(L"\\M+") != std::wstring::npos)
  {
    stroke(&I, v);
    return;
  }
  // Right-to-left SHX fonts are listed by name without an extension, which
  // the style name carries; the file name is asked too where it differs.
  if (device != nullptr && (device->IsStrokeFont(styleName) ||
                            (!Q.empty() && !equalNoCase(Q, O) && device->IsStrokeFont(qName))))
  {
    stroke(&I, v);
    return;
  }
  std::string secondName = fontNameOf(utf32ToUtf8(P));
  // A TrueType style naming a file without an extension is sized as an SHX
  // text.
  bool countsAsTrueType = trueType && !noExtension;
  if (!mapped)
  {
    std::string found;
    if (!P.empty() && lxGetFontPath(utf32ToUtf8(P), found) == 1)
    {
      Q = utf8ToOdString(found).c_str();
      secondName = fontNameOf(found);
    }
    else
    {
      if (!trueType && Q.find(L".ttc") == std::wstring::npos && Q.find(L".ttf") == std::wstring::npos)
      {
        if (wide)
        {
          stroke(pTextStyle, v);
          return;
        }
        if (!Q.empty())
          secondName = fontNameOf(utf32ToUtf8(Q));
      }
    }
  }
  if (trueType && !mapped && !noExtension)
  {
    // P already holds the style's typeface where it gives one, without its
    // " (hebrew)" suffix, which no installed font is named by.
    record.bold = pTextStyle->isBold();
    record.italic = pTextStyle->isItalic();
    if (secondName.empty())
      secondName = fontNameOf(utf32ToUtf8(P));
    W *= 0.9;
  }
  else if (Q.size() > 1 && (findNoCase(Q, L".ttc", 1) != std::wstring::npos || findNoCase(Q, L".ttf", 1) != std::wstring::npos))
  {
    countsAsTrueType = true;
    if (secondName.empty())
      secondName = fontNameOf(utf32ToUtf8(P.empty() ? Q : P));
  }

  // Metrics. Up and direction of no length give no text: every size below
  // divides by them.
  const double upLength = lengthOf(v.x, v.y);
  if (!(upLength > 1e-12))
    return;
  double L = lengthOf(u.x, u.y);
  double angle = -std::atan2(u.y, u.x);
  if (angle < 0.0)
    angle += 2.0 * kPi;
  double deg = angle * 180.0 / kPi;
  if (deg > 359.0)
  {
    angle = 0.0;
    deg = 0.0;
  }
  OdFontPtr font = pTextStyle->getFont();
  const double above = guardedFontAbove(font.get());
  const double full = font.get() ? font->getHeight() : above;
  double h;
  if (countsAsTrueType)
  {
    h = 1.4 * H * upLength;
    W *= 0.95;
  }
  else
    h = H * (std::isfinite(full) ? full : above) / above * upLength;
  if (L / upLength < 0.1)
    L = 0.67 * upLength;
  const int format = device ? device->GetFormatCode() : 0;
  const double adv = h * L / upLength * ((format == 1016 || format == 1017 || format == 1023 || format == 1007) ? 0.9 : 1.3);
  if (!(h > 0.0) || !std::isfinite(h))
    return;

  // Layout.
  constexpr std::wstring_view diameter = L"\\U+00D8";
  const size_t d = text.find(diameter);
  if (d != std::wstring::npos)
    text.replace(d, diameter.size(), 1, wchar_t(216));
  if (text.empty())
    return;
  size_t blanks = 0;
  while (blanks < text.size() && text[blanks] == L' ')
    ++blanks;
  if (blanks == text.size())
    return;
  OdGePoint3d anchor = position;
  if (blanks > 0)
  {
    double a = angle;
    if (u.y * v.y < 0.0)
      a = -a;
    const bool wideFont = font.get() != nullptr && !countsAsTrueType;
    const double spacing = blanks > 30 && wideFont ? 1.25 : 1.0;
    text.erase(0, blanks);
    // The angle is clockwise: the shift runs along the baseline.
    anchor.x += double(blanks) * adv * spacing * std::cos(a);
    anchor.y -= double(blanks) * adv * spacing * std::sin(a);
  }
  rewriteDashLetterMarker(text);

  // Clean-up.
  s.lineWidth = 0.0;
  s.widthIsOwn = 0;
  bool underline = false;
  text = cleanTextCodes(text, underline);
  s.closedPath = false;
  record.decoration = (underline || pTextStyle->isUnderlined() || pTextStyle->isStriked() || pTextStyle->isOverlined()) ? 1 : 0;

  // Font name.
  if (mapped)
    record.fontName = odStringToUtf8(OdString(Q));
  else
  {
    std::wstring base = P;
    if (base.empty() && trueType)
      base = pTextStyle->typeface().c_str();
    if (base.empty())
      base = pTextStyle->fileName().isEmpty() ? pTextStyle->bigFontFileName().c_str() : pTextStyle->fileName().c_str();
    const size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos)
      base.erase(dot);
    const size_t sep = base.find_last_of(L"\\/");
    if (sep != std::wstring::npos)
      base.erase(0, sep + 1);
    if (base.empty())
    {
      const double slant = std::fabs(u.angleTo(v)) * 180.0 / kPi;
      record.fontName = slant < 85.0 ? s.defaultItalicFontName : s.defaultFontName;
    }
    else
    {
      lowerInPlace(base);
      record.fontName = fontNameOf(utf32ToUtf8(base));
    }
  }
  record.fontStyle = secondName.empty() ? record.fontName : secondName;
  record.height = h;
  record.widthFactor = L / upLength * W;
  record.rotation = std::fabs(deg) <= 1.0 ? 0.0 : 360.0 - deg;

  if (s.roomLabelFlag)
  {
    if (!s.roomLabelText.isEmpty() && device != nullptr)
    {
      DrawRoomLabel label;
      label.text = s.roomLabelText;
      label.point = DrawPoint(anchor.x, anchor.y);
      label.secondPoint = label.point;
      device->AddRoomLabel(label);
    }
    return;
  }
  record.position = DrawPoint(anchor.x, anchor.y);
  // The centre of the estimated box, with the text height as its scale.
  const double a = 0.017453 * deg;
  const size_t paragraph = text.find(L"\\P");
  long dots = long(std::count(text.begin(), text.end(), L'.'));
  long n = paragraph == std::wstring::npos ? long(text.size()) : long(paragraph);
  record.text = OdString(std::move(text));
  if (paragraph == std::wstring::npos)
    dots = std::min(dots, n);
  n = long(double(n) - double(dots) / 2.0);
  record.secondPoint = DrawPoint(anchor.x + 0.3 * (0.8 * std::sin(a) * h + 0.67 * std::cos(a) * h * double(n)),
                                 anchor.y + 0.3 * (0.8 * std::cos(a) * h + 0.67 * std::sin(a) * h * double(n)));
  if (device != nullptr)
    device->AddText(record);
}
