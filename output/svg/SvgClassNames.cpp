#include "SvgClassNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "DeviceShared.h"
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

// The UTF-8 form of a name: a name of ASCII characters alone (most names) is
// its own UTF-8, copied without the general conversion.
std::string Utf8Name(const OdString& name)
{
  const OdChar* chars = name.c_str();
  const int length = name.getLength();
  for (int i = 0; i < length; ++i)
  {
    if (static_cast<std::uint32_t>(chars[i]) >= 0x80)
      return odStringToUtf8(name);
  }
  return std::string(chars, chars + length);
}

void replaceAllWide(OdString& text, const char* from, const char* to)
{
  std::wstring w = text.toStdWString();
  replaceAll(w, OdString(from).toStdWString(), OdString(to).toStdWString());
  text = OdString(w);
}
} // namespace

std::string CssClassText(const OdString& name)
{
  OdString cleaned(name);
  for (int i = 0; i < cleaned.getLength(); ++i)
  {
    // Control characters, U+FFFE, U+FFFF and what is no Unicode scalar value
    // (lone surrogates, codes beyond U+10FFFF) cannot appear in XML at all.
    const OdChar c = cleaned.getAt(i);
    if (isClassBreaker(c) || c < 32 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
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
  if (std::find(complexLinetypeNames.begin(), complexLinetypeNames.end(), utf8LineTypeName) !=
      complexLinetypeNames.end())
    return std::string();
  return "sLt_" + CssClassText(utf8LineTypeName);
}

void StandardizeSvgName(OdString& name, bool keepBlanks)
{
  // Letters, digits and "_" pass every rule below unchanged; most names are
  // made of nothing else.
  bool plain = true;
  const OdChar* chars = name.c_str();
  for (int i = 0, n = name.getLength(); i < n && plain; ++i)
  {
    const OdChar c = chars[i];
    plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  if (plain)
    return;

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
    else if (const wchar_t* spelled = Latin1SpelledLetter(static_cast<OdChar>(c)))
      out += spelled;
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
      const OdChar folded = FoldLatin1Letter(static_cast<OdChar>(c));
      if (folded != 0)
        out[i] = static_cast<wchar_t>(folded);
    }
  }
  name = OdString(out);
}

namespace
{
// The names of a list, found by their text: a flat table with open
// addressing whose slot holds the text's hash and the name's place in the
// list, so that a lookup reads one slot and reads a name only when the hashes
// agree. A node-based set read a bucket, a node and the name's text for every
// one of a drawing's hundred thousand layers, each a likely cache miss.
class ListedNames
{
public:
  explicit ListedNames(const std::vector<OdString>& list) : names(list) {}
  void Reserve(size_t count)
  {
    size_t size = 16;
    while (size < count * 2)
      size *= 2;
    if (size > slots.size())
      Rehash(size);
  }
  static size_t HashOf(std::wstring_view text) { return std::hash<std::wstring_view>()(text); }
  bool Contains(std::wstring_view text) const { return Contains(text, HashOf(text)); }
  bool Contains(std::wstring_view text, size_t hash) const
  {
    if (slots.empty())
      return false;
    const size_t mask = slots.size() - 1;
    for (size_t i = hash & mask; slots[i].place != 0; i = (i + 1) & mask)
      if (slots[i].hash == hash && TextOf(names[slots[i].place - 1]) == text)
        return true;
    return false;
  }
  // The name at place in the list joins the set (it is not in it yet); hash
  // is HashOf its text.
  void Add(size_t place) { Add(place, HashOf(TextOf(names[place]))); }
  void Add(size_t place, size_t hash)
  {
    if ((used + 1) * 2 > slots.size())
      Rehash(std::max<size_t>(16, slots.size() * 2));
    Put(Slot{hash, place + 1});
    ++used;
  }
  // What a lookup of a text of this hash reads first, read now: a caller that
  // reads it for several texts before it looks any of them up has the waits
  // on memory overlap (a prefetch would be dropped where the address misses
  // the processor's translation caches, as it does for most of a hundred
  // thousand layers).
  size_t FirstSlotPlace(size_t hash) const { return slots.empty() ? 0 : slots[hash & (slots.size() - 1)].place; }
  static std::wstring_view TextOf(const OdString& name)
  {
    return std::wstring_view(name.c_str(), static_cast<size_t>(name.getLength()));
  }

private:
  struct Slot
  {
    size_t hash = 0;
    size_t place = 0; // place in the list plus one; 0: an empty slot
  };
  void Put(const Slot& slot)
  {
    const size_t mask = slots.size() - 1;
    size_t i = slot.hash & mask;
    while (slots[i].place != 0)
      i = (i + 1) & mask;
    slots[i] = slot;
  }
  void Rehash(size_t size)
  {
    std::vector<Slot> old(size);
    old.swap(slots);
    for (const Slot& slot : old)
      if (slot.place != 0)
        Put(slot);
  }

  const std::vector<OdString>& names;
  std::vector<Slot> slots; // empty, or a power of two long and at most half full
  size_t used = 0;
};
} // namespace

void StandardizeViewLayerNames(std::list<DrawView>& views, std::vector<OdString>& svgNames,
                               std::vector<OdString>& sourceNames)
{
  // The names already listed, so that a drawing of many layers does not search
  // the whole list for each of them. The set reads the names in svgNames,
  // which it only ever sees appended to.
  ListedNames listed(svgNames);
  // Room for every layer at once: a drawing of many layers would otherwise
  // make the set anew many times over while it fills.
  size_t layerCount = svgNames.size();
  for (const DrawView& view : views)
  {
    layerCount += view.layers.size();
    for (const DrawGroup& group : view.groups)
      layerCount += group.layers.size();
  }
  listed.Reserve(layerCount);
  // Names listed more than once before (a list handed in) go in once each.
  const size_t given = svgNames.size();
  for (size_t place = 0; place < given; ++place)
    if (!listed.Contains(ListedNames::TextOf(svgNames[place])))
      listed.Add(place);
  // A few layers at a time: their names are made first, then the set's
  // slots of all of them are read, then each is looked up and listed in order.
  constexpr size_t kBatch = 8;
  auto standardizeLayers = [&](DrawLayerList& layers) {
    DrawLayer* batch[kBatch];
    size_t hashes[kBatch];
    // The names of the batch after this one are read while this one is
    // standardized: each name's text lies somewhere of its own, and spelling
    // it waited on memory layer after layer.
    auto ahead = layers.begin();
    auto readAhead = [&]() {
      std::uintptr_t read = 0;
      for (size_t i = 0; i < kBatch && ahead != layers.end(); ++i)
        read += ReadLayerName(*ahead++);
      asm volatile("" : : "r"(read)); // the reads are what counts, not their sum
    };
    readAhead();
    for (auto next = layers.begin(); next != layers.end();)
    {
      readAhead();
      size_t count = 0;
      for (; count < kBatch && next != layers.end(); ++count, ++next)
      {
        DrawLayer& layer = *next;
        // The visibility lists of the driver are UTF-8; the layer's text form
        // must be too, or a non-ASCII layer name could never match them.
        layer.nameText = Utf8Name(layer.name);
        OdString svgName = layer.name;
        StandardizeSvgName(svgName, false);
        layer.displayName = svgName;
        batch[count] = &layer;
        hashes[count] = ListedNames::HashOf(ListedNames::TextOf(layer.displayName));
      }
      size_t read = 0;
      for (size_t i = 0; i < count; ++i)
        read += listed.FirstSlotPlace(hashes[i]);
      asm volatile("" : : "r"(read)); // the reads are what counts, not their sum
      for (size_t i = 0; i < count; ++i)
      {
        const DrawLayer& layer = *batch[i];
        if (!listed.Contains(ListedNames::TextOf(layer.displayName), hashes[i]))
        {
          svgNames.push_back(layer.displayName);
          sourceNames.push_back(layer.name);
          listed.Add(svgNames.size() - 1, hashes[i]);
        }
      }
    }
  };
  for (DrawView& view : views)
  {
    standardizeLayers(view.layers);
    for (DrawGroup& group : view.groups)
    {
      group.name.replace(L"&", L"and");
      StandardizeSvgName(group.name, false);
      standardizeLayers(group.layers);
    }
  }
}

std::string TextStyleAttributes(const DrawText& text)
{
  std::string attributes;
  switch (text.decoration)
  {
    case 1: attributes += "text-decoration=\"underline\" "; break;
    case 2: attributes += "text-decoration=\"line-through\" "; break;
    case 3: attributes += "text-decoration=\"overline\" "; break;
    default: break;
  }
  if (text.italic)
    attributes += "font-style=\"italic\" ";
  if (text.bold)
    attributes += "font-weight=\"bold\" ";
  return attributes;
}

double TriangleArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
  return std::fabs((y3 - y1) * (x2 - x1) - (y2 - y1) * (x3 - x1)) / 2.0;
}

double ViewFrameRatio(const DrawView& view, double viewWidth, double viewHeight)
{
  if (view.frameSet == 0)
    return 1.0;
  const double fw = std::fabs(view.frame.maxX - view.frame.minX);
  const double fh = std::fabs(view.frame.maxY - view.frame.minY);
  double ratio = 0.0;
  if (fw > 0.0)
    ratio = viewWidth / fw;
  if (fh > 0.0)
    ratio = std::max(ratio, viewHeight / fh);
  return std::isfinite(ratio) && ratio > 0.0 ? ratio : 1.0;
}
