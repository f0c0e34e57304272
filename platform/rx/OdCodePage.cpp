// Code page names and the conversions between narrow text and OdChar.
//
// UTF-8 is decoded here by hand (it must survive any bytes). Every other page
// goes through the C library's iconv: single-byte pages are turned into a
// 256-entry table once, multi-byte (DBCS) pages are converted call by call.
#include "OdCodePage.h"

#include "OdCharMapper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "OdString.h"

namespace
{
struct CodePageInfo
{
  OdCodePageId id;
  const char* name;
  const char* iconvName;    // null: handled without iconv
  unsigned windowsNumber;
  bool multiByte;
};

// Indexed by the enumerator value.
const CodePageInfo kCodePages[CP_CNT] = {
  {CP_UNDEFINED, "CP_UNDEFINED", nullptr, 0, false},
  {CP_ASCII, "CP_ASCII", nullptr, 20127, false},
  {CP_8859_1, "CP_8859_1", "ISO-8859-1", 28591, false},
  {CP_8859_2, "CP_8859_2", "ISO-8859-2", 28592, false},
  {CP_8859_3, "CP_8859_3", "ISO-8859-3", 28593, false},
  {CP_8859_4, "CP_8859_4", "ISO-8859-4", 28594, false},
  {CP_8859_5, "CP_8859_5", "ISO-8859-5", 28595, false},
  {CP_8859_6, "CP_8859_6", "ISO-8859-6", 28596, false},
  {CP_8859_7, "CP_8859_7", "ISO-8859-7", 28597, false},
  {CP_8859_8, "CP_8859_8", "ISO-8859-8", 28598, false},
  {CP_8859_9, "CP_8859_9", "ISO-8859-9", 28599, false},
  {CP_DOS437, "CP_DOS437", "CP437", 437, false},
  {CP_DOS850, "CP_DOS850", "CP850", 850, false},
  {CP_DOS852, "CP_DOS852", "CP852", 852, false},
  {CP_DOS855, "CP_DOS855", "CP855", 855, false},
  {CP_DOS857, "CP_DOS857", "CP857", 857, false},
  {CP_DOS860, "CP_DOS860", "CP860", 860, false},
  {CP_DOS861, "CP_DOS861", "CP861", 861, false},
  {CP_DOS863, "CP_DOS863", "CP863", 863, false},
  {CP_DOS864, "CP_DOS864", "CP864", 864, false},
  {CP_DOS865, "CP_DOS865", "CP865", 865, false},
  {CP_DOS869, "CP_DOS869", "CP869", 869, false},
  {CP_DOS932, "CP_DOS932", "CP932", 932, true},
  {CP_MACINTOSH, "CP_MACINTOSH", "MACINTOSH", 10000, false},
  {CP_BIG5, "CP_BIG5", "CP950", 950, true},
  {CP_KSC5601, "CP_KSC5601", "CP949", 949, true},
  {CP_JOHAB, "CP_JOHAB", "JOHAB", 1361, true},
  {CP_DOS866, "CP_DOS866", "CP866", 866, false},
  {CP_ANSI_1250, "CP_ANSI_1250", "CP1250", 1250, false},
  {CP_ANSI_1251, "CP_ANSI_1251", "CP1251", 1251, false},
  {CP_ANSI_1252, "CP_ANSI_1252", "CP1252", 1252, false},
  {CP_GB2312, "CP_GB2312", "CP936", 936, true},
  {CP_ANSI_1253, "CP_ANSI_1253", "CP1253", 1253, false},
  {CP_ANSI_1254, "CP_ANSI_1254", "CP1254", 1254, false},
  {CP_ANSI_1255, "CP_ANSI_1255", "CP1255", 1255, false},
  {CP_ANSI_1256, "CP_ANSI_1256", "CP1256", 1256, false},
  {CP_ANSI_1257, "CP_ANSI_1257", "CP1257", 1257, false},
  {CP_ANSI_874, "CP_ANSI_874", "CP874", 874, false},
  {CP_ANSI_932, "CP_ANSI_932", "CP932", 932, true},
  {CP_ANSI_936, "CP_ANSI_936", "CP936", 936, true},
  {CP_ANSI_949, "CP_ANSI_949", "CP949", 949, true},
  {CP_ANSI_950, "CP_ANSI_950", "CP950", 950, true},
  {CP_ANSI_1361, "CP_ANSI_1361", "JOHAB", 1361, true},
  {CP_ANSI_1200, "CP_ANSI_1200", "UTF-16LE", 1200, true},
  {CP_ANSI_1258, "CP_ANSI_1258", "CP1258", 1258, false},
  {CP_UTF_8, "CP_UTF_8", nullptr, 65001, true},
};

const OdChar kReplacement = 0xFFFD;

bool inRange(OdCodePageId id) { return int(id) >= 0 && int(id) < int(CP_CNT); }

bool asciiIEqual(const char* a, const char* b)
{
  for (;; ++a, ++b)
  {
    unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (ca >= 'a' && ca <= 'z') ca = (unsigned char)(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = (unsigned char)(cb - 32);
    if (ca != cb) return false;
    if (!ca) return true;
  }
}

// ---- UTF-8 ---------------------------------------------------------------

// Length of the well-formed UTF-8 sequence at p (at most n bytes available),
// with its code point; 0 when the bytes there are not one. Overlong forms,
// surrogates and values above U+10FFFF are not well formed.
std::size_t utf8Sequence(const unsigned char* p, std::size_t n, OdChar& cp)
{
  unsigned char b0 = p[0];
  if (b0 < 0x80) { cp = b0; return 1; }
  std::size_t len;
  OdUInt32 v, min;
  if ((b0 & 0xE0) == 0xC0) { len = 2; v = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; v = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; v = b0 & 0x07; min = 0x10000; }
  else return 0;
  if (len > n) return 0;
  for (std::size_t i = 1; i < len; ++i)
  {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  cp = OdChar(v);
  return len;
}

// How many bytes the malformed input at p spans: the longest start of a
// well-formed sequence found there, at least one byte (the "maximal subpart"
// rule of Unicode), so a cut-off character gives one replacement character
// and a byte that can never start one gives one each.
std::size_t utf8BadSpan(const unsigned char* p, std::size_t n)
{
  unsigned char b0 = p[0];
  std::size_t want;
  unsigned char lo = 0x80, hi = 0xBF;          // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) want = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF)
  {
    want = 3;
    if (b0 == 0xE0) lo = 0xA0;                  // shorter forms are overlong
    if (b0 == 0xED) hi = 0x9F;                  // U+D800..U+DFFF are surrogates
  }
  else if (b0 >= 0xF0 && b0 <= 0xF4)
  {
    want = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;                  // beyond U+10FFFF
  }
  else return 1;
  std::size_t i = 1;
  if (i < n && p[i] >= lo && p[i] <= hi)
  {
    ++i;
    while (i < want && i < n && (p[i] & 0xC0) == 0x80)
      ++i;
  }
  return i;
}

std::wstring utf8ToWide(const unsigned char* p, std::size_t n)
{
  std::wstring out;
  out.reserve(n);
  std::size_t i = 0;
  while (i < n)
  {
    OdChar cp;
    std::size_t len = utf8Sequence(p + i, n - i, cp);
    if (len)
    {
      out += cp;
      i += len;
    }
    else
    {
      out += kReplacement;
      i += utf8BadSpan(p + i, n - i);
    }
  }
  return out;
}

bool isValidUtf8(const unsigned char* p, std::size_t n)
{
  std::size_t i = 0;
  while (i < n)
  {
    OdChar cp;
    std::size_t len = utf8Sequence(p + i, n - i, cp);
    if (!len)
      return false;
    i += len;
  }
  return true;
}

void appendUtf8(std::string& out, OdChar ch)
{
  OdUInt32 c = OdUInt32(ch);
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    c = 0xFFFD;
  if (c < 0x80)
    out += char(c);
  else if (c < 0x800)
  {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  else
  {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// ---- iconv ---------------------------------------------------------------

class Iconv
{
public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() { if (ok()) iconv_close(m_cd); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return m_cd != (iconv_t)-1; }
  iconv_t get() const { return m_cd; }

private:
  iconv_t m_cd;
};

const char* kWideName = "WCHAR_T";

// A single-byte page as a table, built once per page on first use.
struct SingleByteTable
{
  OdChar toWide[256];
  std::vector<std::pair<OdChar, unsigned char>> fromWide; // sorted by character
};

SingleByteTable buildTable(const char* iconvName)
{
  SingleByteTable t;
  Iconv cd(kWideName, iconvName);
  for (int b = 0; b < 256; ++b)
  {
    OdChar ch = b < 0x80 ? OdChar(b) : kReplacement;
    if (cd.ok())
    {
      iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
      char in = char(b);
      OdChar outCh = 0;
      char* inp = &in;
      std::size_t inLeft = 1;
      char* outp = reinterpret_cast<char*>(&outCh);
      std::size_t outLeft = sizeof(outCh);
      if (iconv(cd.get(), &inp, &inLeft, &outp, &outLeft) != (std::size_t)-1 && outLeft == 0)
        ch = outCh;
      else if (b >= 0x80)
        ch = kReplacement;
    }
    t.toWide[b] = ch;
    if (ch != kReplacement)
      t.fromWide.emplace_back(ch, (unsigned char)b);
  }
  std::sort(t.fromWide.begin(), t.fromWide.end());
  // Several bytes may decode to one character; the first (lowest) byte wins.
  t.fromWide.erase(std::unique(t.fromWide.begin(), t.fromWide.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   t.fromWide.end());
  return t;
}

const SingleByteTable& tableFor(OdCodePageId id)
{
  static std::once_flag once[CP_CNT];
  static SingleByteTable tables[CP_CNT];
  std::call_once(once[id], [id] { tables[id] = buildTable(kCodePages[id].iconvName); });
  return tables[id];
}

// The fallback of the default conversion: Windows-1252, with its five unused
// bytes taken as the Latin-1 control characters so that every byte decodes.
const SingleByteTable& defaultLatinTable()
{
  static const SingleByteTable table = [] {
    SingleByteTable t = buildTable("CP1252");
    for (int b = 0x80; b < 0xA0; ++b)
      if (t.toWide[b] == kReplacement)
        t.toWide[b] = OdChar(b);
    return t;
  }();
  return table;
}

std::wstring iconvToWide(const char* iconvName, const char* bytes, std::size_t n)
{
  std::wstring out;
  Iconv cd(kWideName, iconvName);
  if (!cd.ok())
  {
    for (std::size_t i = 0; i < n; ++i)
      out += (unsigned char)bytes[i] < 0x80 ? OdChar((unsigned char)bytes[i]) : kReplacement;
    return out;
  }
  std::vector<OdChar> buf(256);
  char* inp = const_cast<char*>(bytes);
  std::size_t inLeft = n;
  while (inLeft > 0)
  {
    char* outp = reinterpret_cast<char*>(buf.data());
    std::size_t outLeft = buf.size() * sizeof(OdChar);
    std::size_t r = iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
    out.append(buf.data(), (buf.size() * sizeof(OdChar) - outLeft) / sizeof(OdChar));
    if (r != (std::size_t)-1)
      continue;
    if (errno == E2BIG)
      continue;
    // A byte that is no character of the page, or a sequence cut off by the
    // end of the text: one replacement character, then go on after it.
    out += kReplacement;
    if (errno == EINVAL)
      break;
    ++inp;
    --inLeft;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::string iconvFromWide(const char* iconvName, const OdChar* text, std::size_t n)
{
  std::string out;
  Iconv cd(iconvName, kWideName);
  if (!cd.ok())
  {
    for (std::size_t i = 0; i < n; ++i)
      out += OdUInt32(text[i]) < 0x80 ? char(text[i]) : '?';
    return out;
  }
  std::vector<char> buf(1024);
  char* inp = reinterpret_cast<char*>(const_cast<OdChar*>(text));
  std::size_t inLeft = n * sizeof(OdChar);
  while (inLeft > 0)
  {
    char* outp = buf.data();
    std::size_t outLeft = buf.size();
    std::size_t r = iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
    out.append(buf.data(), buf.size() - outLeft);
    if (r != (std::size_t)-1 || errno == E2BIG)
      continue;
    out += '?';
    if (inLeft < sizeof(OdChar))
      break;
    inp += sizeof(OdChar);
    inLeft -= sizeof(OdChar);
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}
} // namespace

const char* odCodePageName(OdCodePageId id)
{
  return inRange(id) ? kCodePages[id].name : nullptr;
}

OdCodePageId odCodePageFromName(const char* name, bool* found)
{
  if (name)
    for (const CodePageInfo& info : kCodePages)
      if (asciiIEqual(name, info.name))
      {
        if (found) *found = true;
        return info.id;
      }
  if (found) *found = false;
  return CP_UNDEFINED;
}

bool odIsValidCodePage(OdCodePageId id) { return inRange(id) && id != CP_UNDEFINED; }

bool odIsMultiByteCodePage(OdCodePageId id) { return inRange(id) && kCodePages[id].multiByte; }

OdCodePageId odDefaultCodePage() { return CP_UTF_8; }

unsigned odCodePageToWindowsNumber(OdCodePageId id) { return inRange(id) ? kCodePages[id].windowsNumber : 0; }

OdCodePageId odCodePageFromWindowsNumber(unsigned number)
{
  if (number == 0)
    return CP_UNDEFINED;
  // Where two ids share a number (CP_DOS932 and CP_ANSI_932, CP_GB2312 and
  // CP_ANSI_936, ...) the ANSI id wins: it is what a Windows number names.
  for (int i = CP_CNT - 1; i >= 0; --i)
    if (kCodePages[i].windowsNumber == number && i >= CP_ANSI_1250)
      return kCodePages[i].id;
  for (const CodePageInfo& info : kCodePages)
    if (info.windowsNumber == number)
      return info.id;
  return CP_UNDEFINED;
}

namespace
{
std::wstring builtInToWide(const char* bytes, std::size_t length, OdCodePageId codePage)
{
  if (!bytes || !length)
    return std::wstring();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const bool defaultConversion = !inRange(codePage) || codePage == CP_UNDEFINED;
  if (codePage == CP_UTF_8 || defaultConversion)
  {
    // Plain ASCII (names, handles, most texts) reads the same in UTF-8 and
    // every Western page: widened as it stands, without decoding it twice.
    std::size_t ascii = 0;
    while (ascii < length && p[ascii] < 0x80)
      ++ascii;
    if (ascii == length)
      return std::wstring(p, p + length);
  }
  if (codePage == CP_UTF_8)
    return utf8ToWide(p, length);
  if (defaultConversion)
  {
    // The default conversion: UTF-8 when the bytes are well-formed UTF-8,
    // otherwise the Western Windows page, so that old 8-bit texts keep their
    // accented letters instead of turning into replacement characters.
    if (isValidUtf8(p, length))
      return utf8ToWide(p, length);
    const SingleByteTable& t = defaultLatinTable();
    std::wstring out(length, L'\0');
    for (std::size_t i = 0; i < length; ++i)
      out[i] = t.toWide[p[i]];
    return out;
  }
  if (codePage == CP_ASCII)
  {
    std::wstring out(length, L'\0');
    for (std::size_t i = 0; i < length; ++i)
      out[i] = p[i] < 0x80 ? OdChar(p[i]) : kReplacement;
    return out;
  }
  const CodePageInfo& info = kCodePages[codePage];
  if (info.multiByte)
    return iconvToWide(info.iconvName, bytes, length);
  const SingleByteTable& t = tableFor(codePage);
  std::wstring out(length, L'\0');
  for (std::size_t i = 0; i < length; ++i)
    out[i] = t.toWide[p[i]];
  return out;
}

} // namespace

std::wstring odMultiByteToWide(const char* bytes, std::size_t length, OdCodePageId codePage)
{
  std::wstring mapped;
  if (bytes && length && odCharMapperToWide(bytes, length, codePage, builtInToWide, mapped))
    return mapped;
  return builtInToWide(bytes, length, codePage);
}

std::wstring odFileNameToWide(const char* bytes, std::size_t length)
{
  std::wstring out;
  if (!bytes)
    return out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  out.reserve(length);
  std::size_t i = 0;
  while (i < length)
  {
    OdChar cp;
    const std::size_t len = utf8Sequence(p + i, length - i, cp);
    if (len)
    {
      out += cp;
      i += len;
    }
    else
    {
      // One escape per byte, never a shared replacement character: the
      // way back must give exactly these bytes.
      out += OdChar(kFileNameByteEscape + p[i]);
      ++i;
    }
  }
  return out;
}

std::string odWideToFileName(const OdChar* text, std::size_t length)
{
  std::string out;
  if (!text)
    return out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i)
  {
    const OdUInt32 c = OdUInt32(text[i]);
    if (c >= kFileNameByteEscape + 0x80 && c <= kFileNameByteEscape + 0xFF)
      out += char(c - kFileNameByteEscape);
    else
      appendUtf8(out, text[i]);
  }
  return out;
}

namespace
{
std::string builtInFromWide(const OdChar* text, std::size_t length, OdCodePageId codePage)
{
  std::string out;
  if (!text || !length)
    return out;
  if (codePage == CP_UTF_8 || !inRange(codePage) || codePage == CP_UNDEFINED)
  {
    out.reserve(length);
    for (std::size_t i = 0; i < length;)
    {
      // Runs of ASCII (most of any text, all of most) are copied as they
      // stand, without a test per character of how many bytes it takes.
      std::size_t run = i;
      while (run < length && OdUInt32(text[run]) < 0x80)
        ++run;
      if (run > i)
      {
        const std::size_t at = out.size();
        out.resize(at + (run - i));
        for (std::size_t k = i; k < run; ++k)
          out[at + (k - i)] = char(text[k]);
        i = run;
        continue;
      }
      appendUtf8(out, text[i++]);
    }
    return out;
  }
  if (codePage == CP_ASCII)
  {
    for (std::size_t i = 0; i < length; ++i)
      out += OdUInt32(text[i]) < 0x80 ? char(text[i]) : '?';
    return out;
  }
  const CodePageInfo& info = kCodePages[codePage];
  if (info.multiByte)
  {
    // iconv refuses surrogates and values beyond Unicode; they become '?' there.
    return iconvFromWide(info.iconvName, text, length);
  }
  const SingleByteTable& t = tableFor(codePage);
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i)
  {
    auto it = std::lower_bound(t.fromWide.begin(), t.fromWide.end(), std::make_pair(text[i], (unsigned char)0));
    out += (it != t.fromWide.end() && it->first == text[i]) ? char(it->second) : '?';
  }
  return out;
}
} // namespace

std::string odWideToMultiByte(const OdChar* text, std::size_t length, OdCodePageId codePage)
{
  std::string mapped;
  if (text && length && odCharMapperFromWide(text, length, codePage, builtInFromWide, mapped))
    return mapped;
  return builtInFromWide(text, length, codePage);
}
