/*
 * Parses a character mapping text into per-page tables and applies them during conversions in both
 * directions. Initialization builds a complete mapping privately and publishes it through one
 * shared pointer and a flag, so a refused text leaves the earlier mapping in force. The two
 * conversion functions take their own reference to the current mapping, replace the codes or
 * characters it lists, and pass the stretches between them to the built-in converter given by the
 * caller. Pages without a section make them return false.
 */
#include "OdCharMapper.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// A mapping file is a few pages of corrections; anything far larger is not one.
const std::size_t kMaxFileSize = 1 << 20;
const OdChar kReplacement = 0xFFFD;

// The first two tables are filled line by line while parsing; the reverse table is derived from
// them once the whole text has been accepted.
struct PageMap
{
  bool used = false;
  std::array<OdChar, 256> single{};                 // 0: the byte is left to the built-in table
  std::unordered_map<OdUInt32, OdChar> pairs;       // lead << 8 | trail
  std::unordered_map<OdChar, std::string> reverse;  // character -> its bytes
};

// Indexed by code page id. After installation it is reached only through pointers to const, so
// readers need no lock on its contents.
struct Mapping
{
  std::array<PageMap, CP_CNT> pages;
};

// Readers on any thread hold the mapping they convert with while another is
// installed; the flag spares conversions of runs without a mapping the
// shared pointer's lock.
std::shared_ptr<const Mapping> g_current;
std::atomic<bool> g_active{false};

// UTF-8 and the UTF-16 page are refused here, so they never get a section and their conversions
// stay with the built-in code.
bool mappable(OdCodePageId id)
{
  return odIsValidCodePage(id) && id != CP_UTF_8 && id != CP_ANSI_1200;
}

std::string trimmed(const std::string& s)
{
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
    ++b;
  // Dropping a carriage return lets files with CR LF line ends parse like those with LF alone.
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
    --e;
  return s.substr(b, e - b);
}

// A hexadecimal number of at most eight digits, with or without "0x".
bool parseHex(const std::string& token, OdUInt32& value)
{
  std::size_t i = 0;
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X'))
    i = 2;
  // Eight digits fill exactly 32 bits, so the shifts below lose nothing. A bare "0x" keeps its
  // prefix, because the size test above needs a third character, and then fails on the 'x'.
  if (i == token.size() || token.size() - i > 8)
    return false;
  value = 0;
  for (; i < token.size(); ++i)
  {
    const char c = token[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    value = (value << 4) | OdUInt32(d);
  }
  return true;
}

OdResult refuse(std::string* pError, std::size_t line, const std::string& why)
{
  if (pError)
    *pError = "line " + std::to_string(line) + ": " + why;
  return eInvalidInput;
}

void install(std::shared_ptr<const Mapping> mapping)
{
  // The pointer is stored before the flag is raised, so a reader that sees the flag set for the
  // first time also finds the mapping.
  std::atomic_store(&g_current, std::move(mapping));
  g_active.store(true);
}

// The installed mapping when it has the page; null otherwise.
std::shared_ptr<const Mapping> mappingOf(OdCodePageId id)
{
  // The range test must come before the id is used as an index into the pages.
  if (!g_active.load() || int(id) < 0 || int(id) >= int(CP_CNT))
    return nullptr;
  // The pointer can be null although the flag was seen set, when clear() runs between the two
  // loads; hence the null test below.
  std::shared_ptr<const Mapping> m = std::atomic_load(&g_current);
  return m && m->pages[id].used ? m : nullptr;
}

// Which bytes open a two-byte character of a multi-byte page: those the
// built-in conversion cannot take alone. Needed to keep to character
// boundaries, so that a mapped code is never matched across two characters.
const std::array<bool, 256>& leadBytes(OdCodePageId id, OdBuiltInToWide builtIn)
{
  // Built once per page, on first use, with the converter passed by that call; call_once makes
  // concurrent first calls wait for the finished table.
  static std::once_flag once[CP_CNT];
  static std::array<bool, 256> tables[CP_CNT];
  std::call_once(once[id], [&] {
    for (int b = 0x80; b < 0x100; ++b)
    {
      const char c = char(b);
      const std::wstring w = builtIn(&c, 1, id);
      tables[id][b] = w.size() != 1 || OdChar(w[0]) == kReplacement;
    }
  });
  return tables[id];
}
} // namespace

OdResult OdCharMapper::initializeFromText(const std::string& text, std::string* pError)
{
  if (text.size() > kMaxFileSize)
    return refuse(pError, 0, "the file is larger than a character mapping can be");
  auto mapping = std::make_shared<Mapping>();
  OdCodePageId page = CP_UNDEFINED;
  std::size_t pos = 0, lineNo = 0;
  // A UTF-8 byte order mark is skipped, otherwise it would become part of the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    pos = 3;
  while (pos < text.size())
  {
    ++lineNo;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t comment = line.find_first_of("#;");
    if (comment != std::string::npos)
      line.erase(comment);
    line = trimmed(line);
    if (line.empty())
      continue;
    if (line.front() == '[')
    {
      if (line.back() != ']')
        return refuse(pError, lineNo, "a section name must end with ']'");
      const std::string name = trimmed(line.substr(1, line.size() - 2));
      bool found = false;
      page = odCodePageFromName(name.c_str(), &found);
      if (!found || !mappable(page))
        return refuse(pError, lineNo, "\"" + name + "\" is no code page that can be mapped");
      mapping->pages[page].used = true;
      continue;
    }
    // A section can never select CP_UNDEFINED, so this value means that no section has been seen
    // yet.
    if (page == CP_UNDEFINED)
      return refuse(pError, lineNo, "a mapping before the first [code page] section");
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < line.size();)
    {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t')
        ++j;
      if (j > i)
        tokens.push_back(line.substr(i, j - i));
      i = j;
    }
    OdUInt32 code = 0, ch = 0;
    if (tokens.size() != 2 || !parseHex(tokens[0], code) || !parseHex(tokens[1], ch))
      return refuse(pError, lineNo, "expected a hexadecimal code and a hexadecimal character");
    // Zero also marks an unmapped byte in the single table, so it could not be stored as a
    // character.
    if (ch == 0 || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
      return refuse(pError, lineNo, "the character is not a Unicode character");
    PageMap& map = mapping->pages[page];
    // The code's value, not its number of digits, decides its kind: 0x0080 is the single byte 80,
    // while 0x8160 is lead 81 with trail 60. A code listed twice keeps its last character.
    if (code <= 0xFF)
    {
      if (code == 0)
        return refuse(pError, lineNo, "code 0 ends texts and cannot be mapped");
      map.single[code] = OdChar(ch);
    }
    else if (code <= 0xFFFF && odIsMultiByteCodePage(page) && (code >> 8) >= 0x80 && (code & 0xFF) != 0)
      map.pairs[code] = OdChar(ch);
    else
      return refuse(pError, lineNo, "the code does not fit the code page");
  }
  // Writing back: the lowest code of a character wins, as in the built-in tables.
  for (PageMap& map : mapping->pages)
  {
    // Going downwards lets a lower byte overwrite a higher one: if 80 and 90 both stand for 20AC,
    // 80 is written back.
    for (int b = 0xFF; b > 0; --b)
      if (map.single[b])
        map.reverse[map.single[b]] = std::string(1, char(b));
    std::vector<std::pair<OdUInt32, OdChar>> pairs(map.pairs.begin(), map.pairs.end());
    std::sort(pairs.begin(), pairs.end());
    // Also from high to low, but a one-byte entry is kept: only a missing or two-byte entry is
    // replaced.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
      if (!map.reverse.count(it->second) || map.reverse[it->second].size() == 2)
        map.reverse[it->second] = std::string{char(it->first >> 8), char(it->first & 0xFF)};
  }
  install(std::move(mapping));
  return eOk;
}

OdResult OdCharMapper::initialize(const OdString& path, std::string* pError)
{
  const std::string name = odWideToFileName(path.c_str(), std::size_t(path.getLength()));
  std::FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
  if (!f)
  {
    if (pError)
      *pError = "cannot be opened";
    return eFileNotFound;
  }
  std::string text;
  char buffer[8192];
  std::size_t n;
  // Reading stops soon after the limit is passed; the excess is kept in the text so that the
  // parser refuses it by size.
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= kMaxFileSize)
    text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
  {
    if (pError)
      *pError = "cannot be read";
    return eFileAccessErr;
  }
  return initializeFromText(text, pError);
}

void OdCharMapper::clear()
{
  // Lowered first, so new conversions skip the mapping at once; those already running keep their
  // own reference.
  g_active.store(false);
  std::atomic_store(&g_current, std::shared_ptr<const Mapping>());
}

bool OdCharMapper::hasMapping(OdCodePageId codePage)
{
  return mappingOf(codePage) != nullptr;
}

bool odCharMapperToWide(const char* bytes, std::size_t length, OdCodePageId codePage, OdBuiltInToWide builtIn,
                        std::wstring& out)
{
  // This reference keeps the tables alive to the end of the call, even if another thread installs
  // or clears a mapping meanwhile.
  const std::shared_ptr<const Mapping> mapping = mappingOf(codePage);
  if (!mapping)
    return false;
  const PageMap* map = &mapping->pages[codePage];
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const bool multi = odIsMultiByteCodePage(codePage);
  const std::array<bool, 256>* lead = multi ? &leadBytes(codePage, builtIn) : nullptr;
  out.clear();
  std::size_t run = 0, i = 0;
  // Converts the pending unmapped bytes from run up to the given position, in one call, which
  // keeps the output in order.
  auto flush = [&](std::size_t to) {
    if (to > run)
      out += builtIn(bytes + run, to - run, codePage);
  };
  while (i < length)
  {
    const unsigned b = p[i];
    // A lead byte that is the last byte of the text has no trail and is treated as a single byte.
    const bool twoBytes = multi && b >= 0x80 && (*lead)[b] && i + 1 < length;
    if (twoBytes && !map->pairs.empty())
    {
      auto it = map->pairs.find(OdUInt32(b) << 8 | p[i + 1]);
      if (it != map->pairs.end())
      {
        flush(i);
        out += it->second;
        i += 2;
        run = i;
        continue;
      }
    }
    // The trail byte of a pair is never looked up here: with 60 mapped, the bytes 81 60 stay
    // together if 81 is a lead byte.
    if (!twoBytes && map->single[b])
    {
      flush(i);
      out += map->single[b];
      run = ++i;
      continue;
    }
    // Unmapped codes only extend the run; a pair is stepped over whole, so a run never ends inside
    // one.
    i += twoBytes ? 2 : 1;
  }
  flush(length);
  return true;
}

bool odCharMapperFromWide(const OdChar* text, std::size_t length, OdCodePageId codePage, OdBuiltInFromWide builtIn,
                          std::string& out)
{
  const std::shared_ptr<const Mapping> mapping = mappingOf(codePage);
  if (!mapping)
    return false;
  const PageMap* map = &mapping->pages[codePage];
  out.clear();
  std::size_t run = 0;
  for (std::size_t i = 0; i < length; ++i)
  {
    // The reverse table holds bytes ready to append, so one- and two-byte codes need no separate
    // handling.
    auto it = map->reverse.find(text[i]);
    if (it == map->reverse.end())
      continue;
    if (i > run)
      out += builtIn(text + run, i - run, codePage);
    out += it->second;
    run = i + 1;
  }
  // Characters after the last mapped one are still pending; without any match this converts the
  // whole text.
  if (length > run)
    out += builtIn(text + run, length - run, codePage);
  return true;
}
