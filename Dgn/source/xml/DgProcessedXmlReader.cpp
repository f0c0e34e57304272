// Reading XML text into processed-XML items. The documents are the
// program's own wide texts (schema documents run to millions of
// characters), so they are read where they stand: no narrow copy, no
// intermediate document tree, each name and short value converted once.
//
// What is accepted is what the printer writes and what the files hold:
// elements, attributes in either quote, text, CDATA, comments,
// declarations before the root, <!...> declarations (skipped, never
// expanded). The predefined and numeric character references are read;
// any other reference stays as written, so no text grows past its input.
// An element nested deeper than any DGN document, an unclosed or
// mismatched element, a repeated attribute or text after the last
// element refuses the whole text.

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/DgProcessedXml.h"

namespace
{
// Deeper nesting is refused: far beyond any DGN document, and the reader
// descends one call per level.
constexpr int kMaxDepth = 100;

// Longer values (descriptions, labels) are seldom repeated.
constexpr std::size_t kSharedValueLength = 32;

bool isSpace(wchar_t c) { return c == L' ' || (c >= 0x09 && c <= 0x0D); }

// What each ASCII character may be in a name: 1 its first character, 2 a
// later one.
struct NameTable
{
  unsigned char kind[128] = {};
  NameTable()
  {
    for (int c = 0; c < 128; ++c)
    {
      const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_';
      const bool later = start || (c >= '0' && c <= '9') || c == '.' || c == '-';
      kind[c] = static_cast<unsigned char>((start ? 1 : 0) | (later ? 2 : 0));
    }
  }
};
const NameTable kNames;

// Every character past ASCII may be in a name: the documents' names are
// escaped ASCII, and a reader that judged letters by script would refuse
// texts the files hold.
bool isNameStart(wchar_t c) { return static_cast<unsigned>(c) >= 0x80 || (kNames.kind[c] & 1) != 0; }
bool isNameChar(wchar_t c) { return static_cast<unsigned>(c) >= 0x80 || (kNames.kind[c] & 2) != 0; }

// The texts of one read: element and attribute names repeat thousands of
// times in a schema document, and short values (flags, type names) nearly
// as often; each distinct text is converted once and its value shared
// (texts are shared until changed, so no holder sees another's edits). The
// keys point into the document, which outlives the read.
class SharedTexts
{
public:
  SharedTexts() : m_slots(256) {}

  template <class Convert>
  OdString get(std::wstring_view text, Convert convert)
  {
    // Sampled, not summed: texts that differ only inside rarely meet, and
    // any that do are told apart by comparing them whole.
    const std::size_t n = text.size();
    std::uint32_t hash = static_cast<std::uint32_t>(n);
    if (n > 0)
    {
      const auto at = [&text](std::size_t i) { return static_cast<std::uint32_t>(text[i]); };
      hash = hash * 31u + at(0);
      hash = hash * 31u + at(n - 1);
      hash = hash * 31u + at(n / 2);
      hash = hash * 31u + at(n / 3);
      hash = hash * 31u + at((2 * n) / 3);
      hash = hash * 31u + at(n > 1 ? n - 2 : 0);
    }
    hash *= 0x9E3779B1u;
    hash ^= hash >> 15;
    std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask)
    {
      Slot& slot = m_slots[i];
      if (!slot.used)
      {
        slot.used = true;
        slot.hash = hash;
        slot.key = text;
        slot.value = convert(text);
        OdString found = slot.value;
        if (++m_count * 2 > m_slots.size())
          grow();
        return found;
      }
      if (slot.hash == hash && slot.key == text)
        return slot.value;
    }
  }

private:
  struct Slot
  {
    std::wstring_view key;
    OdString value;
    std::uint32_t hash = 0;
    bool used = false;
  };

  void grow()
  {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Slot& slot : old)
      if (slot.used)
      {
        std::size_t i = slot.hash & mask;
        while (m_slots[i].used)
          i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
      }
  }

  std::vector<Slot> m_slots;
  std::size_t m_count = 0;
};

} // namespace

class OdDgXmlTextReader
{
public:
  OdDgXmlTextReader(const wchar_t* begin, const wchar_t* end, bool condense, OdCodePageId codePage)
    : m_p(begin), m_end(end), m_condense(condense), m_codePage(codePage)
  {
  }

  // Reads the document; true when it is well formed. `root` receives the
  // first element, `found` says whether there was one.
  bool readDocument(OdDgProcessedXmlItemList& root, bool& found)
  {
    found = false;
    skipSpace();
    if (m_p < m_end && *m_p == 0xFEFF)
      ++m_p;
    if (m_p >= m_end)
      return false;
    bool onlyDeclarations = true;
    for (;;)
    {
      const wchar_t* start = m_p;
      skipSpace();
      if (m_p >= m_end)
        return true;
      if (startsWith(L"<?"))
      {
        // Declarations come before everything else.
        if (!onlyDeclarations || !skipPast(2, L"?>"))
          return false;
        continue;
      }
      onlyDeclarations = false;
      if (startsWith(L"<!"))
      {
        // CDATA outside the root is passed over like text.
        if (!readMarkup(nullptr))
          return false;
      }
      else if (*m_p == L'<')
      {
        ++m_p;
        OdDgProcessedXmlItemList scratch;
        OdDgProcessedXmlItemList& target = found ? scratch : root;
        const Tag tag = readElement(target, 1);
        if (tag == Tag::Failed)
          return false;
        // A stray end tag ends the document.
        if (tag == Tag::Closing)
          return true;
        found = true;
      }
      else
      {
        // Text outside the root is passed over, but must end in markup.
        m_p = start;
        if (!findChar(L'<'))
          return false;
      }
    }
  }

private:
  enum class Tag
  {
    Failed,
    Open,    // read with its content and end tag
    Empty,   // <name/>
    Closing, // </name>: its name is m_closingName
  };

  void skipSpace()
  {
    while (m_p < m_end && isSpace(*m_p))
      ++m_p;
  }

  bool startsWith(const wchar_t* text) const
  {
    const wchar_t* p = m_p;
    for (; *text; ++text, ++p)
      if (p >= m_end || *p != *text)
        return false;
    return true;
  }

  // Moves past the first `marker` after the `skip` characters at the
  // position; false when there is none.
  bool skipPast(std::size_t skip, const wchar_t* marker)
  {
    const wchar_t* at = find(m_p + skip, marker);
    if (!at)
      return false;
    m_p = at + std::wcslen(marker);
    return true;
  }

  const wchar_t* find(const wchar_t* from, const wchar_t* marker) const
  {
    const std::size_t n = std::wcslen(marker);
    for (const wchar_t* p = from; p + n <= m_end; ++p)
      if (*p == marker[0] && std::wmemcmp(p, marker, n) == 0)
        return p;
    return nullptr;
  }

  // Moves to the next `c`; false when there is none.
  bool findChar(wchar_t c)
  {
    const wchar_t* at = std::wmemchr(m_p, c, static_cast<std::size_t>(m_end - m_p));
    if (!at)
      return false;
    m_p = at;
    return true;
  }

  std::wstring_view readName()
  {
    const wchar_t* start = m_p;
    if (m_p >= m_end || !isNameStart(*m_p))
      return {};
    ++m_p;
    while (m_p < m_end && isNameChar(*m_p))
      ++m_p;
    return std::wstring_view(start, static_cast<std::size_t>(m_p - start));
  }

  // After the '<' of an element or end tag: reads the tag and, for an
  // element with content, its content and end tag into `list`.
  Tag readElement(OdDgProcessedXmlItemList& list, int depth)
  {
    skipSpace();
    bool closing = false;
    if (m_p < m_end && *m_p == L'/')
    {
      closing = true;
      ++m_p;
    }
    const std::wstring_view name = readName();
    if (name.empty())
      return Tag::Failed;
    if (!closing)
      list.setName(sharedName(name));
    // The attribute names read so far, to refuse a repeated one (all of
    // an element's attributes are read before its children).
    std::vector<std::wstring_view>& seen = m_seen;
    seen.clear();
    for (;;)
    {
      skipSpace();
      if (m_p >= m_end)
        return Tag::Failed;
      const wchar_t c = *m_p;
      if (isNameStart(c))
      {
        const std::wstring_view attribute = readName();
        skipSpace();
        if (m_p >= m_end || *m_p != L'=')
          return Tag::Failed;
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != L'"' && *m_p != L'\''))
          return Tag::Failed;
        const wchar_t quote = *m_p++;
        const wchar_t* valueStart = m_p;
        // One pass finds the value's end and whether it needs more than
        // taking as it stands.
        bool plain = true;
        while (m_p < m_end && *m_p != quote)
        {
          if (*m_p == L'&' || *m_p == L'\r')
            plain = false;
          ++m_p;
        }
        if (m_p >= m_end)
          return Tag::Failed;
        const std::wstring_view raw(valueStart, static_cast<std::size_t>(m_p - valueStart));
        ++m_p;
        for (const std::wstring_view& s : seen)
          if (s == attribute)
            return Tag::Failed;
        seen.push_back(attribute);
        // An end tag's attributes are read for their form and dropped.
        if (!closing)
        {
          OdDgProcessedXmlItem& item = list.m_items.emplace_back();
          item.m_name = sharedName(attribute);
          item.m_value = plain ? plainValue(raw) : value(raw, true, false);
        }
      }
      else if (c == L'>')
      {
        ++m_p;
        break;
      }
      else if (c == L'/' && m_p + 1 < m_end && m_p[1] == L'>')
      {
        m_p += 2;
        // "</name/>" reads as the empty element it ends like.
        if (closing)
          list.setName(sharedName(name));
        return Tag::Empty;
      }
      else
        return Tag::Failed;
    }
    if (closing)
    {
      m_closingName = name;
      return Tag::Closing;
    }
    if (depth + 1 >= kMaxDepth)
      return Tag::Failed;
    return readContent(list, name, depth) ? Tag::Open : Tag::Failed;
  }

  // At "<!": a comment or declaration is passed over, CDATA becomes the
  // text of `list` (when there is one); false when it does not end.
  bool readMarkup(OdDgProcessedXmlItemList* list)
  {
    if (startsWith(L"<!--"))
      return skipPast(4, L"-->");
    if (!startsWith(L"<![CDATA["))
      return skipPast(2, L">");
    const wchar_t* from = m_p + 9;
    const wchar_t* at = find(from, L"]]>");
    if (!at)
      return false;
    if (list)
      list->setSecondText(value(std::wstring_view(from, static_cast<std::size_t>(at - from)), false, false));
    m_p = at + 3;
    return true;
  }

  // Children and text up to the end tag of `name`.
  bool readContent(OdDgProcessedXmlItemList& list, std::wstring_view name, int depth)
  {
    for (;;)
    {
      const wchar_t* start = m_p;
      skipSpace();
      if (m_p >= m_end)
        return false;
      if (*m_p != L'<')
      {
        m_p = start;
        if (!findChar(L'<'))
          return false;
        const std::wstring_view raw(start, static_cast<std::size_t>(m_p - start));
        // The last text of an element is its text.
        list.setSecondText(value(raw, true, m_condense));
        continue;
      }
      const wchar_t next = m_p + 1 < m_end ? m_p[1] : L'\0';
      if (next == L'?')
        return false;
      if (next == L'!')
      {
        if (!readMarkup(&list))
          return false;
        continue;
      }
      ++m_p;
      const wchar_t* q = m_p;
      while (q < m_end && isSpace(*q))
        ++q;
      if (q < m_end && *q == L'/')
      {
        // An end tag: read aside, as nothing is kept of it.
        OdDgProcessedXmlItemList tag;
        const Tag kind = readElement(tag, depth + 1);
        if (kind == Tag::Failed)
          return false;
        if (kind == Tag::Closing)
          return m_closingName == name;
        list.m_items.emplace_back(OdDgProcessedXmlItem::constructComplex(std::move(tag)));
        continue;
      }
      {
        // Read where it is kept.
        OdDgProcessedXmlItem& child = list.m_items.emplace_back();
        child.m_complex = true;
        const Tag tag = readElement(child.m_children, depth + 1);
        if (tag == Tag::Failed)
          return false;
        child.m_name = child.m_children.m_name;
      }
    }
  }

  // The text of `raw`: references read when `references`, line ends made
  // line feeds, white space condensed when `condense`.
  OdString value(std::wstring_view raw, bool references, bool condense)
  {
    bool plain = !condense;
    if (plain)
      for (wchar_t c : raw)
        if (c == L'\r' || (c == L'&' && references))
        {
          plain = false;
          break;
        }
    if (plain)
      return plainValue(raw);
    std::wstring& out = m_buffer;
    out.clear();
    for (std::size_t i = 0; i < raw.size();)
    {
      const wchar_t c = raw[i];
      if (c == L'\r' || c == L'\n')
      {
        // CR LF, LF CR and a lone CR or LF are each one line feed.
        const wchar_t pair = c == L'\r' ? L'\n' : L'\r';
        i += (i + 1 < raw.size() && raw[i + 1] == pair) ? 2 : 1;
        out.push_back(L'\n');
      }
      else if (c == L'&' && references)
        i = readReference(raw, i, out);
      else
      {
        out.push_back(c);
        ++i;
      }
    }
    if (condense)
      condenseSpace(out);
    return convert(out, m_codePage);
  }

  // A value taken as it stands.
  OdString plainValue(std::wstring_view raw)
  {
    if (raw.size() > kSharedValueLength)
      return convert(raw, m_codePage);
    return m_values.get(raw, [this](std::wstring_view t) { return convert(t, m_codePage); });
  }

  // The reference at `at` (which holds '&') appended to `out`; answers
  // where reading goes on. What is no reference stays as written.
  static std::size_t readReference(std::wstring_view raw, std::size_t at, std::wstring& out)
  {
    static const struct
    {
      const wchar_t* name;
      wchar_t value;
    } kEntities[] = {{L"quot", L'"'}, {L"amp", L'&'}, {L"apos", L'\''}, {L"lt", L'<'}, {L"gt", L'>'}};
    const std::size_t semicolon = raw.find(L';', at + 1);
    if (semicolon != std::wstring_view::npos)
    {
      const std::wstring_view body = raw.substr(at + 1, semicolon - at - 1);
      if (body.size() >= 2 && body[0] == L'#')
      {
        const bool hex = body[1] == L'x';
        const std::wstring_view digits = body.substr(hex ? 2 : 1);
        unsigned long code = 0;
        bool ok = !digits.empty() && digits.size() <= 8;
        for (std::size_t k = 0; ok && k < digits.size(); ++k)
        {
          const wchar_t d = digits[k];
          int v = -1;
          if (d >= L'0' && d <= L'9')
            v = d - L'0';
          else if (hex && d >= L'a' && d <= L'f')
            v = d - L'a' + 10;
          else if (hex && d >= L'A' && d <= L'F')
            v = d - L'A' + 10;
          ok = v >= 0;
          code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v < 0 ? 0 : v);
        }
        // A character of nothing, a surrogate half or a code past Unicode
        // is no character: the reference stays as written.
        if (ok && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
        {
          out.push_back(static_cast<wchar_t>(code));
          return semicolon + 1;
        }
      }
      else
        for (const auto& entity : kEntities)
          if (body == entity.name)
          {
            out.push_back(entity.value);
            return semicolon + 1;
          }
    }
    out.push_back(L'&');
    return at + 1;
  }

  // Leading and trailing white space dropped, every inner run one space.
  static void condenseSpace(std::wstring& text)
  {
    std::size_t q = 0, i = 0;
    const std::size_t n = text.size();
    while (i < n && isSpace(text[i]))
      ++i;
    while (i < n)
    {
      if (isSpace(text[i]))
      {
        while (i < n && isSpace(text[i]))
          ++i;
        if (i == n)
          break;
        text[q++] = L' ';
      }
      text[q++] = text[i++];
    }
    text.resize(q);
  }

  static OdString convert(std::wstring_view text, OdCodePageId codePage)
  {
    if (text.empty())
      return OdString();
    const OdString wide(text.data(), static_cast<int>(text.size()));
    // A value in another code page is that page's reading of the text's
    // UTF-8 bytes, as the documents' writers stored it.
    return codePage == CP_UTF_8 ? wide : OdString(wide.toUtf8(), codePage);
  }

  OdString sharedName(std::wstring_view text)
  {
    return m_names.get(text, [](std::wstring_view t) { return convert(t, CP_UTF_8); });
  }

  const wchar_t* m_p;
  const wchar_t* const m_end;
  const bool m_condense;
  const OdCodePageId m_codePage;
  std::wstring_view m_closingName;
  std::wstring m_buffer;
  std::vector<std::wstring_view> m_seen;
  SharedTexts m_names;
  SharedTexts m_values;
};

void parseXmlToItemList(const OdString& xml, OdDgProcessedXmlItemList& list, bool condenseWhiteSpace,
                        OdCodePageId codePage)
{
  const wchar_t* begin = xml.c_str();
  const std::size_t length = static_cast<std::size_t>(xml.getLength());
  // A text ends at its first nul, as every reader of a C text would end it.
  const wchar_t* nul = std::wmemchr(begin, L'\0', length);
  const wchar_t* end = nul ? nul : begin + length;
  // Read into a copy so that nothing is half-appended should the text be
  // refused or a conversion throw.
  OdDgProcessedXmlItemList result(list);
  bool found = false;
  OdDgXmlTextReader reader(begin, end, condenseWhiteSpace, codePage);
  if (!reader.readDocument(result, found) || !found)
    return;
  list = std::move(result);
}
