// Texts sorted into font records, room labels, the text-style font table and
// raster images.
#include "DegreeFactor.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwctype>
#include <iostream>
#include <string_view>

#include "CommonRoutines.h"
#include "DeviceShared.h"
#include "OutputText.h"
#include "TRANS_BASE2.h"

namespace {


void ReplaceEvery(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
  replaceAll(text, from, to);
}

// The drawing's text codes as the writers expect them: the drawing's own
// Unicode escapes stay "\u" codes, every other backslash is doubled.
// Every pattern RewriteText replaces holds one of these characters; most
// texts hold none and are kept as they are.
bool NeedsRewrite(std::wstring_view text)
{
  for (const wchar_t c : text)
    if (c == L'%' || c == L'\\' || c == L'\'' || c == L'*')
      return true;
  return false;
}

std::wstring RewriteText(const std::wstring& source)
{
  if (!NeedsRewrite(source))
    return source;
  std::wstring t = source;
  ReplaceEvery(t, L"%2Edwg", L".dwg");
  ReplaceEvery(t, L"%2Edxf", L".dxf");
  ReplaceEvery(t, L"%2Edgn", L".dgn");
  ReplaceEvery(t, L"\\'", L"'");
  ReplaceEvery(t, L"\\\"", L"\"");
  ReplaceEvery(t, L"''", L"\"");
  ReplaceEvery(t, L"\\(", L"(");
  ReplaceEvery(t, L"\\)", L")");
  ReplaceEvery(t, L"\\U+", L"**u");
  ReplaceEvery(t, L"\\", L"\\\\");
  ReplaceEvery(t, L"**u", L"\\u");
  ReplaceEvery(t, L"**'", L"\\'");
  ReplaceEvery(t, L"**\"", L"\\\"");
  ReplaceEvery(t, L"\\\\M+19900", L"\\u2122");
  return t;
}


std::string AsciiLower(std::string text)
{
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Whether every character up to the first zero is plain ASCII: its UTF-8 is
// then the characters themselves, and the checks below need no conversion.
bool IsAsciiText(const wchar_t* p)
{
  for (; *p; ++p)
    if (static_cast<std::uint32_t>(*p) > 0x7F)
      return false;
  return true;
}

// Whether the text names a referenced drawing ("xref" first, ".dwg" after it,
// ASCII letters in either case), as its UTF-8 would say.
bool IsDrawingLink(const OdString& text)
{
  const wchar_t* p = text.c_str();
  if (!IsAsciiText(p))
  {
    const std::string lower = AsciiLower(odStringToUtf8(text));
    return lower.rfind("xref", 0) == 0 && lower.find(".dwg", 4) != std::string::npos;
  }
  auto lowered = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
  static const wchar_t kPrefix[] = L"xref";
  for (int i = 0; i < 4; ++i)
    if (p[i] == 0 || lowered(p[i]) != kPrefix[i])
      return false;
  static const wchar_t kSuffix[] = L".dwg";
  for (const wchar_t* q = p + 4; *q; ++q)
  {
    int i = 0;
    while (i < 4 && q[i] != 0 && lowered(q[i]) == kSuffix[i])
      ++i;
    if (i == 4)
      return true;
  }
  return false;
}

// The points of the text as its UTF-8 holds them.
long DotCount(std::wstring_view text)
{
  if (text.find(L'\0') == std::wstring_view::npos &&
      std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<std::uint32_t>(c) <= 0x7F; }))
    return static_cast<long>(std::count(text.begin(), text.end(), L'.'));
  const std::string utf8 = utf32ToUtf8(std::wstring(text));
  return static_cast<long>(std::count(utf8.begin(), utf8.end(), '.'));
}

// Advance widths of the printable ASCII characters (space to tilde) in
// thousandths of the font size, as the sans-serif faces the writers name
// (arial, helvetica) lay them out.
const short kSansAdvance[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // space to '/'
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // '0' to '?'
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // '@' to 'O'
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // 'P' to '_'
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // '`' to 'o'
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};    // 'p' to '~'

// How far the first line of a text runs, in font sizes, when a writer draws
// it in its sans-serif face: an SVG or PDF viewer lays the text out with
// that face, and a box estimated from a character count alone cuts off a
// line of wide letters at the picture's edge. Characters beyond ASCII take
// an average width, those of the wide East Asian blocks a full one.
double SansLineAdvance(std::wstring_view text)
{
  const size_t paragraph = text.find(L"\\P");
  if (paragraph != std::wstring_view::npos)
    text = text.substr(0, paragraph);
  long total = 0;
  for (const wchar_t c : text) {
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    if (code == 0)
      break;
    if (code >= 0x20 && code <= 0x7E)
      total += kSansAdvance[code - 0x20];
    else if (code >= 0x2E80 && code <= 0xFFEF)
      total += 1000;
    else if (code >= 0x20)
      total += 556;
  }
  return total / 1000.0;
}

OdString LowerCopy(const OdString& text)
{
  OdString lower = text;
  lower.makeLower();
  return lower;
}

} // namespace

DrawFont* TRANS_BASE2::SetFont(std::string& name, const std::string& style, double size)
{
  PlaceQueuedLines();
  try {
    // Only an ASCII name of three letters lowers to "txt".
    if (name.size() == 3 && (name[0] | 0x20) == 't' && (name[1] | 0x20) == 'x' && (name[2] | 0x20) == 't')
      name = std::string(defaultFont.c_str());
    if (currentFont != nullptr && currentFont->name == name && currentFont->size == size)
      return currentFont;
    if (currentFonts == nullptr)
      return nullptr;
    if (currentPath != nullptr && currentFonts == &currentPath->fonts) {
      if (DrawFont* found = currentPath->fontIndex.Find(*currentFonts, name, size))
        return found;
    } else {
      for (DrawFont& font : *currentFonts) {
        if (font.name == name && font.size == size)
          return &font;
      }
    }
    DrawFont font;
    font.name = name;
    font.style = style;
    font.size = size;
    currentFonts->push_back(std::move(font));
    return &currentFonts->back();
  } catch (...) {
    logMessage("Error in SetFont");
    return nullptr;
  }
}

int TRANS_BASE2::AddText(const TextDescription& d)
{
  PlaceQueuedLines();
  try {
    if (inNode)
      return 0;
    if (!IsUsablePoint(d.position.x, d.position.y) || !IsUsableNumber(d.height) || !IsUsableNumber(d.rotation) ||
        !IsUsablePoint(d.widthFactor, d.heightFactor))
      return 0;
    const double h = d.height * coordinateFactor;
    if (minTextHeight > h)
      return 0;
    // Links to referenced drawings are not text.
    if (IsDrawingLink(d.text))
      return 0;
    if (d.text.isEmpty())
      return 0;

    SyncColor();
    SetAttributes();

    std::string fontName;
    if (d.fontName.empty()) {
      fontName = std::string(defaultFont.c_str());
    } else if (fontMap.empty()) {
      fontName = d.fontName;
    } else {
      const OdString key = LowerCopy(utf8ToOdString(d.fontName));
      const auto found = fontMap.find(key);
      fontName = found != fontMap.end() ? odStringToUtf8(found->second.target) : d.fontName;
    }
    // A name that neither starts nor ends in white space (nearly every one)
    // is left as it is without a search from either end.
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (!fontName.empty() && (isSpace(fontName.front()) || isSpace(fontName.back())))
      trimWhitespace(fontName);
    if (isDebugMode())
      std::cout << "     Using Font Name: " << fontName << std::endl;

    // A text that needs no rewriting (nearly every one) keeps the text it came
    // with, shared instead of copied twice.
    const std::wstring_view given(d.text.c_str(), static_cast<size_t>(d.text.getLength()));
    const bool rewrite = NeedsRewrite(given);
    const std::wstring rewrittenText = rewrite ? RewriteText(d.text.toStdWString()) : std::wstring();
    const std::wstring_view rewritten = rewrite ? std::wstring_view(rewrittenText) : given;
    const double x0 = d.position.x * coordinateFactor;
    const double y0 = d.position.y * coordinateFactor;
    UpdateExtents(true, x0, y0);

    currentFont = SetFont(fontName, d.fontStyle, h);
    if (currentFont == nullptr)
      return 0;
    // Made in its place: a record moved into the font's list costs as much again.
    std::vector<DrawText>& texts = currentFont->texts;
    MakeRoomForOne(texts);
    DrawText& text = texts.emplace_back();
    try {
      text.position = DrawPoint(x0, y0);
      text.text = rewrite ? OdString(rewrittenText) : d.text;
      text.tag = attributeTag;
      text.hidden = tagHidden;
      text.rotation = d.rotation;
      text.widthFactor = d.widthFactor;
      text.handle = entityHandle;
      text.blockHandle = blockHandleName.Of(blockHandle);
      text.className = entityClassName.Of(entityClass);
      text.bold = d.bold;
      text.italic = d.italic;
      text.decoration = d.decoration;
      text.marker = d.marker;
    } catch (...) {
      texts.pop_back(); // a text half made is no text
      throw;
    }

    // The far corner of the text, estimated: a dot counts half a character and
    // only the first paragraph counts for the width.
    long dots = DotCount(rewritten);
    const size_t paragraph = rewritten.find(L"\\P");
    long length;
    if (paragraph == std::wstring_view::npos) {
      length = static_cast<long>(rewritten.size());
      dots = std::min(dots, length);
    } else {
      length = static_cast<long>(paragraph);
    }
    const long k = static_cast<long>(length - dots / 2.0);
    const double a = d.rotation * kDegreeFactor;
    const double f = d.heightFactor != 0.0 ? d.widthFactor / d.heightFactor : d.widthFactor;
    // The count estimate falls short of the line the writers draw (their
    // face at 0.9 of the height, stretched by the width factor over 0.9):
    // the longer of the two is taken.
    const double counted = 0.6 * 0.67 * h * f * k;
    const double drawn = h * f * SansLineAdvance(given);
    const bool drawnLonger = std::isfinite(drawn) && std::fabs(drawn) > std::fabs(counted);
    const double along = coordinateFactor * (drawnLonger ? drawn : counted);
    // The rotation turns counter-clockwise: the baseline runs along
    // (cos a, sin a) and the top of the letters lies along (-sin a, cos a).
    // A turned text is a turned box, so its other two corners count as well.
    const double up = 0.6 * coordinateFactor * 0.8 * h * f;
    const double baseX = x0 + along * std::cos(a), baseY = y0 + along * std::sin(a);
    const double topX = x0 - up * std::sin(a), topY = y0 + up * std::cos(a);
    const double X = baseX - up * std::sin(a);
    const double Y = baseY + up * std::cos(a);
    // A width factor far beyond its height factor gives no usable corner.
    if (IsUsablePoint(X, Y) && IsUsablePoint(baseX, baseY) && IsUsablePoint(topX, topY)) {
      UpdateExtents(true, X, Y);
      UpdateExtents(true, baseX, baseY);
      UpdateExtents(true, topX, topY);
    }
  } catch (...) {
    // A text that cannot be recorded is dropped without a message.
  }
  return 0;
}

int TRANS_BASE2::AddRoomLabel(const DrawRoomLabel& label)
{
  if (!IsUsablePoint(label.point.x, label.point.y) || !IsUsablePoint(label.secondPoint.x, label.secondPoint.y))
    return 0;
  DrawRoomLabel copy = label;
  copy.point = DrawPoint(label.point.x * coordinateFactor, label.point.y * coordinateFactor);
  copy.secondPoint = DrawPoint(label.secondPoint.x * coordinateFactor, label.secondPoint.y * coordinateFactor);
  copy.origin = copy.point;
  roomLabels.push_back(copy);
  return 0;
}

void TRANS_BASE2::LoadTextStyles(const DeviceDatabase& database)
{
  textStyleFonts.clear();
  for (const DeviceTextStyle& style : database.TextStyles()) {
    if (style.erased)
      continue;
    textStyleFonts.emplace(style.name, style.fontFile); // the first entry of a name stays
  }
}

bool TRANS_BASE2::LookupTextStyleFont(const OdString& styleName, OdString& fontFile) const
{
  const auto found = textStyleFonts.find(styleName);
  if (found == textStyleFonts.end())
    return false;
  fontFile = found->second;
  return true;
}

int TRANS_BASE2::AddImage(const std::string& file, std::uint64_t widthPx, std::uint64_t heightPx,
                          const std::vector<DrawPoint>& clip, std::uint8_t flag, double x1, double y1, double x2,
                          double y2, double rotation)
{
  PlaceQueuedLines();
  std::string imageFile = file;
  bool temporary = flag != 0;
  if (temporary)
    MarkCreatedFile(file); // the bridge wrote this file for the run
  if (!IsUsablePoint(x1, y1) || !IsUsablePoint(x2, y2) || !IsUsableNumber(rotation))
    return 0;
  for (const DrawPoint& p : clip) {
    if (!IsUsablePoint(p.x, p.y))
      return 0;
  }
  if (y1 > y2) {
    // An image placed upside down is stored flipped. The flip goes into a new
    // file of the output folder: the drawing's own image is never rewritten.
    std::string folder, base, extension;
    splitPath(file, folder, base, extension);
    const std::string copy = OutputFolder() + SafeFileNameForImage(base, extension);
    std::string target = copy;
    convertRasterFile(file, target);
    if (fileExists(copy, false)) {
      MarkCreatedFile(copy);
      AddTemporaryFile(copy);
      imageFile = copy;
      temporary = true;
    }
    std::swap(y1, y2);
  }
  SetPathAttributes(false);
  DrawImage image;
  image.SetFile(imageFile, widthPx, heightPx, rotation);
  image.corner1 = DrawPoint(x1, y1);
  image.corner2 = DrawPoint(x2, y2);
  image.flag = temporary;
  if (!clip.empty()) {
    for (const DrawPoint& p : clip)
      UpdateExtents(true, p.x, p.y);
  } else {
    UpdateExtents(false, image.corner1.x, image.corner1.y);
    UpdateExtents(false, image.corner2.x, image.corner2.y);
  }
  if (widthPx > 0 && heightPx > 0) {
    const double sx = (x2 - x1) / static_cast<double>(widthPx);
    const double sy = (y2 - y1) / static_cast<double>(heightPx);
    image.scale = sx < sy ? sx : sy;
  }
  image.SetClip(clip);
  SetPathAttributes(false);
  if (currentImages != nullptr)
    currentImages->push_back(std::move(image));
  return 0;
}

std::string TRANS_BASE2::SafeFileNameForImage(const std::string& base, const std::string& extension)
{
  ++flippedImageCount;
  std::string folder, name, ext;
  splitPath(odStringToUtf8(outputFileName), folder, name, ext);
  const std::string stem = (name.empty() ? std::string("image") : name) + "_" + base + "_flipped" +
                           std::to_string(flippedImageCount);
  return SafeFileName(stem + (extension.empty() ? std::string(".png") : "." + extension));
}
