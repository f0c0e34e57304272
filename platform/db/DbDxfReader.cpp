// Reading DXF files: the group tokenizer (ASCII lines or binary values),
// the sections, and the repairs a damaged file needs.

#include "DbDxfReader.h"
#include "OdDbSpatialFilter.h"
#include "OdDbDimAssoc.h"
#include "OdDbUnderlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <sys/mman.h>
#include <unistd.h>

#include "DbDxfText.h"
#include "DbEntityHelpers.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbModelerEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbLight.h"
#include "OdDbMLeaderStyle.h"
#include "OdDbMaterial.h"
#include "OdDbMlineStyle.h"
#include "OdDbVisualStyle.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdRxClass.h"

namespace
{
// Reads a DXF file held in memory into a new database. Bytes become pairs of code and value,
// read() hands each section to its reader, readRecord() gathers one record in m_record, and
// addObject() turns it into a registered object. Pair values are views into the input or into
// number slots that are reused, so what must outlast a record is copied. Links that may point
// forward are collected and settled by finish() after the last section. Much damage is reported
// through problem() and worked around, while a bad group code, a cut-off group or a file without
// SECTION throws.
const char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
const std::size_t kBinarySentinelSize = 22; // with its terminating zero

std::string_view trimmedView(std::string_view s) { return odDbDxfTrimmed(s); }
bool equalsNoCase(std::string_view a, std::string_view b) { return odDbDxfEqualsNoCase(a, b); }

// ASCII letters only, as the C locale has it, without a call per letter.
std::string upperKey(std::string_view s)
{
  std::string k(s);
  // Bytes outside a to z, those of UTF-8 sequences included, pass unchanged. Two names that differ
  // only in the case of an accented letter are therefore different keys.
  for (char& c : k)
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  return k;
}

OdDbHandle parseHandle(std::string_view v)
{
  // Text that is no handle gives the null handle, which callers treat the same as no handle.
  OdUInt64 h = 0;
  return OdDbDxfGroups::parseHandle(v, h) ? OdDbHandle(h) : OdDbHandle();
}

template <class T> T* as(const OdDbObjectId& id)
{
  // Looks only at the object the stub holds now. The result is null for a null id, for an object
  // of another class, and for a handle that was referred to but whose object has not been read
  // yet, so a null here can turn into an object later in the file.
  OdDbObject* p = id.stub() ? id.stub()->object : nullptr;
  return p && p->isKindOf(T::desc()) ? static_cast<T*>(p) : nullptr;
}

// Entity groups every entity shares (the AcDbEntity subclass).
bool isEntityCommon(int code)
{
  // This list and the cases of take() in fillEntityCommon must agree. A code added only here would
  // be taken out of the record and then lost, as take() ignores codes it has no case for.
  switch (code)
  {
  case 8:
  case 6:
  case 62:
  case 67:
  case 370:
  case 48:
  case 60:
  case 420:
  case 430:
  case 440:
  case 390:
    return true;
  default:
    return false;
  }
}
// What a text of a file needs beyond copying: its caret escapes decoded
// (ASCII files), its bytes read in the drawing's code page (files before
// 2007; plain ASCII reads the same in every code page). Eight bytes at a
// time: texts of solids and descriptions run long.
const unsigned kHasCaret = 1, kNotAscii = 2;
unsigned textNeeds(std::string_view text)
{
  const OdUInt64 ones = 0x0101010101010101ull, high = ones << 7, carets = ones * '^';
  const char* p = text.data();
  std::size_t n = text.size();
  OdUInt64 caret = 0, notAscii = 0;
  for (; n >= 8; p += 8, n -= 8)
  {
    OdUInt64 word;
    // Copied instead of read through a cast pointer, because the text may start at any address.
    std::memcpy(&word, p, 8);
    notAscii |= word & high;
    // A byte equal to '^' turns into 0 in x, and subtracting 1 from it sets its high bit. The
    // borrow can mark a byte above a real match by mistake, but not where there is no match, so
    // the plain yes or no asked for here is exact.
    const OdUInt64 x = word ^ carets;
    caret |= (x - ones) & ~x & high;
  }
  for (; n > 0; ++p, --n)
  {
    notAscii |= static_cast<unsigned char>(*p) & 0x80;
    caret |= *p == '^' ? 1 : 0;
  }
  return (caret ? kHasCaret : 0) | (notAscii ? kNotAscii : 0);
}
} // namespace

OdDbDxfReader::OdDbDxfReader(const void* data, std::size_t size, OdDbAuditInfo* pAudit,
                             OdDbHostAppProgressMeter* pMeter)
    : m_bytes(data, size), m_pAudit(pAudit), m_pMeter(pMeter)
{
}

void OdDbDxfReader::progress()
{
  if (!m_pMeter || m_bytes.size() == 0)
    return;
  // The meter is told once for each percent passed: going from 3 to 7 in one record makes four
  // calls. That keeps it in step with the limit of 100 readDxf sets.
  const int percent = int(double(m_bytes.position()) * 100.0 / double(m_bytes.size()));
  while (m_percent < percent && m_percent < 100)
  {
    ++m_percent;
    m_pMeter->meterProgress();
  }
}

void OdDbDxfReader::releaseReadInput()
{
  // In steps large enough that the calls cost nothing, keeping a margin
  // behind the reader for the record it is on.
  const std::size_t kStep = std::size_t(4) << 20;
  const std::size_t kMargin = std::size_t(1) << 20;
  const std::size_t pos = m_bytes.position();
  // Nothing happens until the reader is 5 MiB past the last release: 4 MiB that can go and 1 MiB
  // that stays. The first release comes when position 5242880 is reached.
  if (pos < m_released + kStep + kMargin)
    return;
  const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<std::uintptr_t>(m_bytes.data());
  // madvise takes addresses on page boundaries only. If the input does not start on one, no later
  // call could succeed either, so releasing is switched off for the rest of the file.
  if (page == 0 || base % page != 0)
  {
    m_releaseInput = false;
    return;
  }
  // Rounded down to a whole page, so that the page holding the margin's start is kept. With pages
  // of 4096 bytes and a position of 5500000, the margin starts at 4451424 and the release ends at
  // 4448256. m_released stays a multiple of the page size this way.
  const std::size_t end = (pos - kMargin) / page * page;
  if (end > m_released)
  {
    ::madvise(const_cast<OdUInt8*>(m_bytes.data()) + m_released, end - m_released, MADV_DONTNEED);
    m_released = end;
  }
}

void OdDbDxfReader::problem(const char* what, const std::string& detail, const char* fix)
{
  // Problems are counted even when nobody listens. With an audit, each one is entered as found and
  // fixed at once, so call this only where the code also carries out what fix says. The detail is
  // taken as UTF-8.
  ++m_problems;
  if (!m_pAudit)
    return;
  m_pAudit->errorsFound(1);
  m_pAudit->errorsFixed(1);
  m_pAudit->printError(OdString(what), OdString(detail, CP_UTF_8), OdString(L"valid"), OdString(fix));
}

// ---------------------------------------------------------------------------
// Tokens

std::string_view OdDbDxfReader::hold(std::string&& text)
{
  if (m_scratchUsed == m_scratch.size())
    m_scratch.emplace_back();
  std::string& slot = m_scratch[m_scratchUsed++];
  slot = std::move(text);
  return slot;
}

char* OdDbDxfReader::numberSlot()
{
  // Blocks are kept from record to record; within one they never move, so
  // the views into them hold until the record is done.
  const std::size_t kBlock = 4096, kSlot = 40;
  // A slot has room for 40 bytes, though callers add only what they wrote to m_numberUsed. At 4060
  // used bytes another 40 would pass 4096, so the next block is taken, or made if there is none.
  // On the very first call there is no block to step over, hence the test before the increment.
  if (m_numberBlock == m_numberBlocks.size() || m_numberUsed + kSlot > kBlock)
  {
    if (m_numberBlock < m_numberBlocks.size())
      ++m_numberBlock;
    if (m_numberBlock == m_numberBlocks.size())
      m_numberBlocks.emplace_back(new char[kBlock]);
    m_numberUsed = 0;
  }
  return m_numberBlocks[m_numberBlock].get() + m_numberUsed;
}

std::string_view OdDbDxfReader::holdNumber(double value)
{
  char* slot = numberSlot();
  // to_chars would write "inf" or "nan" here, which is no number to the code that parses the text
  // later.
  if (!std::isfinite(value))
    value = 0.0;
  // Whole numbers of up to five digits print the same as integers (the
  // shortest form is never the exponent one there), and much faster.
  if (value > -1e5 && value < 1e5 && value == double(int(value)) && !(value == 0.0 && std::signbit(value)))
  {
    // The range was tested before the conversion to int, since converting a double outside int's
    // range is undefined. Negative zero goes the longer way, which keeps its sign. A value of 25
    // becomes "25.0" here.
    auto r = std::to_chars(slot, slot + 36, int(value));
    std::size_t n = std::size_t(r.ptr - slot);
    slot[n++] = '.';
    slot[n++] = '0';
    m_numberUsed += n;
    return std::string_view(slot, n);
  }
  // The shortest text that reads back as the same double. Its 24 characters at most leave room in
  // the slot for the ".0" added below.
  auto r = std::to_chars(slot, slot + 36, value);
  std::size_t n = std::size_t(r.ptr - slot);
  // Readers of DXF expect a decimal point in real numbers.
  if (std::string_view(slot, n).find_first_of(".eEn") == std::string_view::npos)
  {
    // A text with a point or an exponent is left as it is: 123456 turns into "123456.0", while
    // 1e+20 stays.
    slot[n++] = '.';
    slot[n++] = '0';
  }
  m_numberUsed += n;
  return std::string_view(slot, n);
}

std::string_view OdDbDxfReader::holdNumber(OdInt64 value)
{
  char* slot = numberSlot();
  auto r = std::to_chars(slot, slot + 40, value);
  const std::size_t n = std::size_t(r.ptr - slot);
  m_numberUsed += n;
  return std::string_view(slot, n);
}

bool OdDbDxfReader::next()
{
  // One token can be put back: whoever reads a group too far sets m_haveToken and leaves m_token
  // alone, and the next call hands out the same token again. Only one fits, so it must be taken
  // before anything else is read.
  if (m_haveToken)
  {
    m_haveToken = false;
    return true;
  }
  for (;;)
  {
    m_token.bytes = false;
    const bool ok = m_binary ? nextBinary() : nextAscii();
    if (!ok)
      return false;
    // Comments (group 999) are dropped here. readRecord scans without this method and has to drop
    // them itself.
    if (m_token.code != 999)
      return true;
  }
}

namespace
{
// Bytes of a word equal to c get their high bit set; the lowest such byte
// is exact (later ones may be false, and are never looked at).
inline OdUInt64 bytesEqual(OdUInt64 word, unsigned char c)
{
  const OdUInt64 ones = 0x0101010101010101ull;
  const OdUInt64 x = word ^ (ones * c);
  return (x - ones) & ~x & (ones << 7);
}

// Gives the index of the first marked byte; the mask must not be 0. In "  0\nLINE" the line feed
// is byte 3, its mark is bit 31, and 31 >> 3 is 3. This counts from the first character because
// the word is loaded with its first byte lowest.
inline int lowestByte(OdUInt64 mask)
{
  return __builtin_ctzll(mask) >> 3;
}

// A code line ending at the line feed at end: blanks, an optional minus,
// up to six digits, blanks or a carriage return. The line feed stops every
// loop, so none needs to look at the end. False for anything else.
inline bool parseCodeLine(const char* p, const char* end, int& code)
{
  while (*p == ' ')
    ++p;
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  const char* digits = p;
  unsigned value = 0;
  // A character below '0' wraps to a huge unsigned value, so one comparison tests both ends of the
  // digit range.
  while (unsigned(*p - '0') < 10)
    value = value * 10 + unsigned(*p++ - '0');
  // The length is tested after the loop: a long run of digits may wrap value, which is harmless
  // for an unsigned number and refused here. Up to six digits always fit an int.
  if (p == digits || p - digits > 6)
    return false;
  while (*p == ' ' || *p == '\r' || *p == '\t')
    ++p;
  if (p != end)
    return false;
  code = negative ? -int(value) : int(value);
  return true;
}
} // namespace

int OdDbDxfReader::codeOfLine(const char* start, const char* end)
{
  // Long or odd code lines: trimmed and parsed whole, or a clear message.
  std::string_view codeLine = trimmedView(std::string_view(start, std::size_t(end - start)));
  int code = 0;
  auto r = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), code);
  // The whole trimmed line has to be the number, so "10x" and an empty line both throw. The
  // message names the line by m_line, which counts the lines of the pairs read before.
  if (r.ec != std::errc() || r.ptr != codeLine.data() + codeLine.size())
    throw OdError(eDwgObjectImproperlyRead,
                  OdString(("DXF: bad group code \"" + std::string(codeLine.substr(0, 40)) + "\" at line " +
                            std::to_string(m_line + 1))
                               .c_str()));
  return code;
}

void OdDbDxfReader::valueMissing(int code)
{
  throw OdError(eDwgObjectImproperlyRead,
                OdString(("DXF: group " + std::to_string(code) + " without a value at the end of the file").c_str()));
}

// Reads one code line and one value line from position and moves position behind them. The
// reader's own place in m_bytes is untouched, so callers seek once they are done. The value is a
// view into the input without its line end. False means that nothing is left.
inline bool OdDbDxfReader::scanAscii(std::size_t& position, Pair& out)
{
  const char* base = reinterpret_cast<const char*>(m_bytes.data());
  const std::size_t size = m_bytes.size();
  const std::size_t start = position;
  if (start >= size)
    return false;
  const char* const fileEnd = base + size;
  const char* const codeStart = base + start;
  // Code lines are short and few different ones make up a file: the line
  // feed is looked for in the next eight bytes at once, and a line seen
  // before is found with its code in a small table of the last ones.
  const char* codeEnd = nullptr;
  int code = 0;
  // Eight bytes are loaded at once, which must not reach past the end of the file. The last few
  // bytes take the slower way below.
  if (fileEnd - codeStart >= 8)
  {
    OdUInt64 word;
    std::memcpy(&word, codeStart, 8);
    if (const OdUInt64 nl = bytesEqual(word, '\n'))
    {
      const int length = lowestByte(nl);
      // Keeps only the bytes before the line feed, so the same code line gives the same word
      // whatever follows it. For "  0" the length is 3 and the mask covers 24 bits; the length is
      // at most 7, so the shift stays below 64.
      const OdUInt64 line = word & ((OdUInt64(1) << (8 * length)) - 1);
      // The top six bits of the product choose one of 64 places. Two lines can share a place,
      // which is why the stored line is compared before its code is used; the newer line then
      // replaces the older one.
      CodeLine& known = m_codeLines[std::size_t((line * 0x9E3779B97F4A7C15ull) >> 58)];
      codeEnd = codeStart + length;
      if (known.line == line)
        code = known.code;
      else if (parseCodeLine(codeStart, codeEnd, code))
        known = CodeLine{line, code};
      else
        codeEnd = nullptr;
    }
  }
  // Reached when the first eight bytes hold no line feed, when fewer than eight are left, or when
  // parseCodeLine refused the line. codeOfLine either understands the line or throws.
  if (!codeEnd)
  {
    const void* nl = std::memchr(codeStart, '\n', std::size_t(fileEnd - codeStart));
    codeEnd = nl ? static_cast<const char*>(nl) : fileEnd;
    code = codeOfLine(codeStart, codeEnd);
    // The code is parsed first, so garbage at the end of a file is reported as a bad code and only
    // a proper code without a value line ends up here.
    if (codeEnd == fileEnd)
      valueMissing(code);
  }
  const char* valueStart = codeEnd + 1;
  const char* valueEnd = nullptr;
  if (fileEnd - valueStart >= 8)
  {
    OdUInt64 word;
    std::memcpy(&word, valueStart, 8);
    if (const OdUInt64 nl = bytesEqual(word, '\n'))
      valueEnd = valueStart + lowestByte(nl);
  }
  if (!valueEnd)
  {
    const void* nl = std::memchr(valueStart, '\n', std::size_t(fileEnd - valueStart));
    valueEnd = nl ? static_cast<const char*>(nl) : fileEnd;
  }
  std::size_t length = std::size_t(valueEnd - valueStart);
  // Only the carriage return of the line end goes. Blanks stay, since they may belong to a text;
  // readers that want a name or keyword trim it themselves.
  if (length > 0 && valueStart[length - 1] == '\r')
    --length;
  m_line += 2;
  // A last value without a line feed is accepted. The position then becomes the file size, and the
  // next call returns false.
  position = valueEnd == fileEnd ? size : std::size_t(valueEnd + 1 - base);
  out.code = code;
  out.bytes = false;
  out.value = std::string_view(valueStart, length);
  return true;
}

bool OdDbDxfReader::nextAscii()
{
  std::size_t position = m_bytes.position();
  if (!scanAscii(position, m_token))
    return false;
  m_bytes.seek(position);
  return true;
}

void OdDbDxfReader::cutOff(std::size_t position)
{
  throw OdError(eDwgObjectImproperlyRead,
                OdString(("DXF: binary file cut off at byte " + std::to_string(position)).c_str()));
}

// The counterpart of scanAscii for binary files. Numbers are turned into text in number slots, so
// the code above the tokenizer handles both kinds of file alike. position moves only after the
// whole group is read, so a message about a cut-off file names the byte where the group starts.
inline bool OdDbDxfReader::scanBinary(std::size_t& position, Pair& out)
{
  // Each group is checked against what remains once, then read in place.
  if (position >= m_bytes.size())
    return false;
  const std::size_t remaining = m_bytes.size() - position;
  const OdUInt8* p = m_bytes.data() + position;
  auto cutOff = [&]() { OdDbDxfReader::cutOff(position); };
  std::size_t used = 0;
  int code = 0;
  // With one-byte codes, 255 says that the real code follows in two bytes: 255, 0xE8, 0x03 is
  // group 1000. Files with two-byte codes have no such mark, so nothing is skipped for them.
  if (m_twoByteCodes || p[0] == 255)
  {
    used = m_twoByteCodes ? 0 : 1;
    if (remaining < used + 2)
      cutOff();
    OdInt16 c;
    std::memcpy(&c, p + used, 2);
    code = c;
    used += 2;
  }
  else
  {
    code = p[0];
    used = 1;
  }
  out.code = code;
  out.bytes = false;
  const OdUInt8* v = p + used;
  const std::size_t left = remaining - used;
  // Against what is left after everything taken so far: a chunk's bytes
  // follow its length byte.
  auto fixed = [&](std::size_t n) {
    if (remaining - used < n)
      cutOff();
    used += n;
  };
  // The file does not say how long a value is; the code alone decides. If kindOf gave the wrong
  // kind for a code, the reader would lose its place and misread the groups that follow.
  switch (OdDbDxfGroups::kindOf(code))
  {
  case OdDbDxfGroups::kDouble:
  {
    fixed(8);
    double d;
    std::memcpy(&d, v, 8);
    out.value = holdNumber(d);
    break;
  }
  case OdDbDxfGroups::kInt16:
  {
    fixed(2);
    OdInt16 i;
    std::memcpy(&i, v, 2);
    out.value = holdNumber(OdInt64(i));
    break;
  }
  case OdDbDxfGroups::kInt32:
  {
    fixed(4);
    OdInt32 i;
    std::memcpy(&i, v, 4);
    out.value = holdNumber(OdInt64(i));
    break;
  }
  case OdDbDxfGroups::kInt64:
  {
    fixed(8);
    OdInt64 i;
    std::memcpy(&i, v, 8);
    out.value = holdNumber(i);
    break;
  }
  case OdDbDxfGroups::kBool:
  case OdDbDxfGroups::kInt8:
    fixed(1);
    out.value = holdNumber(OdInt64(v[0]));
    break;
  case OdDbDxfGroups::kBinary:
  {
    // Kept as the bytes they are: as hex text they would take twice the
    // memory.
    fixed(1);
    // One length byte, so a chunk holds at most 255 bytes. It is counted as used before the chunk
    // is checked, or a chunk one byte short would pass.
    const std::size_t n = v[0];
    fixed(n);
    out.value = std::string_view(reinterpret_cast<const char*>(v + 1), n);
    out.bytes = true;
    break;
  }
  default:
  {
    // Zero-terminated text (handles too).
    const void* z = std::memchr(v, 0, left);
    if (!z)
      cutOff();
    const std::size_t n = std::size_t(static_cast<const OdUInt8*>(z) - v);
    out.value = std::string_view(reinterpret_cast<const char*>(v), n);
    // The terminating zero is stepped over but is not part of the value: "LINE" gives a view of 4
    // bytes and uses 5.
    used += n + 1;
    break;
  }
  }
  position += used;
  return true;
}

bool OdDbDxfReader::nextBinary()
{
  std::size_t position = m_bytes.position();
  if (!scanBinary(position, m_token))
    return false;
  m_bytes.seek(position);
  return true;
}

void OdDbDxfReader::appendPair(OdDbDxfGroups& groups, const Pair& p)
{
  // Hex texts of ASCII files stay text: decoding them would cost more time
  // than the memory it saves is worth.
  if (p.bytes)
    groups.appendBinary(p.code, p.value.data(), p.value.size());
  else
    groups.appendText(p.code, p.value);
}

std::string OdDbDxfReader::text(std::string_view raw) const
{
  // From format 2007 on the texts are UTF-8 and are only copied. For older files the result
  // depends on m_codePage, so the header's code page must have been read by then. Caret escapes
  // are not decoded here.
  if (m_utf8)
    return std::string(raw);
  return odDbDxfToUtf8(raw, m_codePage);
}

// ---------------------------------------------------------------------------
// The file

OdDbDatabasePtr OdDbDxfReader::read()
{
  const std::size_t size = m_bytes.size();
  if (size >= kBinarySentinelSize && std::memcmp(m_bytes.data(), kBinarySentinel, kBinarySentinelSize) == 0)
  {
    m_binary = true;
    m_bytes.seek(kBinarySentinelSize);
    // The first group is (0, "SECTION"): with 16-bit codes its second byte
    // is zero too.
    m_twoByteCodes = m_bytes.remaining() >= 2 && m_bytes.data()[kBinarySentinelSize + 1] == 0;
  }
  else
  {
    // A byte-order mark some writers put first.
    if (size >= 3 && std::memcmp(m_bytes.data(), "\xEF\xBB\xBF", 3) == 0)
      m_bytes.seek(3);
  }

  m_pDb = OdDbDatabase::createEmpty();
  m_db = m_pDb.get();
  // The handle table is sized once instead of growing step by step, when
  // the first section after the header begins: at the header's handle
  // seed, which bounds the handles a sound file uses, or at one object per
  // 150 bytes of file where that is less or the seed is missing (files with
  // large binary data hold far fewer objects than their size suggests). A
  // file that holds more only makes the table grow.
  bool sized = false;
  auto sizeHandleTable = [&]() {
    if (sized)
      return;
    sized = true;
    // A file of 15000000 bytes is taken to hold 100000 objects. If its header names the seed
    // 0x2000, the table is sized for 8192 instead. The 64 on top leaves room for a few objects
    // made while reading.
    std::size_t objects = size / 150;
    if (m_headerSeed != 0 && m_headerSeed < objects)
      objects = std::size_t(m_headerSeed);
    m_db->m_stubs.reserve(objects + 64);
  };
  m_db->m_originalVersion = OdDb::vAC12;

  bool sawSection = false;
  bool sawEof = false;
  // The loop sees only what lies between sections, as the section readers consume their ENDSEC.
  // The slots are released on each turn because nothing read here is kept as a view.
  while (next())
  {
    m_scratchUsed = 0;
    releaseNumbers();
    if (m_token.code != 0)
      continue; // stray groups between sections
    const std::string_view v = trimmedView(m_token.value);
    if (v == "EOF")
    {
      sawEof = true;
      break;
    }
    if (v != "SECTION")
    {
      // Records outside any section: a file that is only an entity list.
      if (!sawSection)
        throw OdError(eUnknownFileType, OdString("DXF: the file holds no SECTION"));
      continue;
    }
    sawSection = true;
    if (!next())
      break;
    if (m_token.code != 2)
    {
      // A section without a name is passed over. Its token is put back because it may itself be
      // the 0 group of the next SECTION or of EOF.
      m_haveToken = true;
      continue;
    }
    const std::string name = upperKey(trimmedView(m_token.value));
    if (name != "HEADER")
      sizeHandleTable();
    if (name == "HEADER")
      readHeader();
    else if (name == "CLASSES")
      readClasses();
    else if (name == "TABLES")
      readTables();
    else if (name == "BLOCKS")
      readBlocksOrEntities(true);
    else if (name == "ENTITIES")
      readBlocksOrEntities(false);
    else if (name == "OBJECTS")
      readObjects();
    else if (name == "THUMBNAILIMAGE")
      readThumbnail();
    else
      readUnknownSection(name);
  }
  if (!sawSection)
    throw OdError(eUnknownFileType, OdString("DXF: the file holds no SECTION"));
  // An early end is reported but costs nothing that was read: finish() runs on what there is.
  if (!sawEof)
    problem("DXF file", "no EOF record", "read up to the end");
  finish();
  return m_pDb;
}

void OdDbDxfReader::skipSection()
{
  while (next())
  {
    m_scratchUsed = 0;
    releaseNumbers();
    if (m_token.code == 0 && trimmedView(m_token.value) == "ENDSEC")
      return;
  }
}

// Reads the groups of one record (after its 0 group) into m_record.
void OdDbDxfReader::readRecord()
{
  // Gathers the pairs up to the next 0 group. That group is left in m_token and put back, so the
  // caller's next() meets the following record. The views of the previous record end here; a
  // caller that still needs its type or a name must have copied it.
  progress();
  if (m_releaseInput)
    releaseReadInput();
  m_record.clear();
  m_scratchUsed = 0;
  releaseNumbers();
  // With no token put back, the pairs are scanned at a local position, which saves moving the
  // reader for each one. A waiting token can only be had through next(), so that case takes the
  // plain loop further down.
  if (!m_haveToken)
  {
    // Groups straight into the record, the reader's position set once at
    // its end; one loop for each kind of file.
    std::size_t position = m_bytes.position();
    // The type of the argument tells the two file kinds apart, so the choice of scanner is fixed
    // when the code is compiled and not tested again for each group.
    auto collect = [&](auto binary) {
      Pair p;
      while (decltype(binary)::value ? scanBinary(position, p) : scanAscii(position, p))
      {
        if (p.code == 999)
          continue;
        if (p.code == 0)
        {
          m_token = p;
          m_haveToken = true;
          break;
        }
        m_record.push_back(p);
      }
    };
    if (m_binary)
      collect(std::true_type());
    else
      collect(std::false_type());
    m_bytes.seek(position);
    return;
  }
  while (next())
  {
    if (m_token.code == 0)
    {
      m_haveToken = true;
      return;
    }
    m_record.push_back(m_token);
  }
}

void OdDbDxfReader::readHeader()
{
  std::string name;
  OdDbDxfGroups groups;
  // A header variable is a name in group 9 followed by its values, and nothing marks its end. The
  // variable is therefore stored when the next name, the end of the section or the end of the file
  // shows that it is complete.
  auto flush = [&]() {
    if (name.empty())
      return;
    if (name == "$ACADVER" && !groups.empty())
    {
      // The version decides how texts are read from here on: from vAC21 they are UTF-8, before
      // that they are in the drawing's code page. A version name that is not known counts as
      // vAC32, the treatment of a new file.
      const std::string v(trimmedView((*groups.begin()).value));
      const OdDb::DwgVersion ver = OdDb::versionFromName(v.c_str());
      m_version = ver == OdDb::kDHL_Unknown ? OdDb::vAC32 : ver;
      m_utf8 = m_version >= OdDb::vAC21;
      m_db->m_originalVersion = m_version;
    }
    m_db->setHeaderVariable(name.c_str(), groups);
    // Asked back from the database, which has just been given the variable, so the parsing of code
    // page names stays in one place.
    if (name == "$DWGCODEPAGE")
      m_codePage = m_db->getDWGCODEPAGE();
    else if (name == "$HANDSEED" && !groups.empty())
    {
      // Objects made while reading (a missing table) take handles above
      // the file's, so that none of the file's is taken before it is read.
      m_headerSeed = parseHandle((*groups.begin()).value);
      if (m_headerSeed > m_db->m_handseed && m_headerSeed != ~OdUInt64(0))
        m_db->m_handseed = m_headerSeed;
    }
    else if (name == "$CLAYER" && !groups.empty())
      m_clayerName = std::string((*groups.begin()).value);
    else if (name == "$UCSORG")
      m_db->m_ucsOrigin = groups.getPoint(10);
    name.clear();
    groups.clear();
  };
  while (next())
  {
    // Values are copied as they come: the slots are free again.
    m_scratchUsed = 0;
    releaseNumbers();
    if (m_token.code == 0)
    {
      flush();
      if (trimmedView(m_token.value) == "ENDSEC")
        return;
      // ENDSEC is missing. The record is put back so that read() can go on with it, for example
      // when it is the next SECTION.
      m_haveToken = true;
      return;
    }
    if (m_token.code == 9)
    {
      flush();
      name = upperKey(trimmedView(m_token.value));
      continue;
    }
    if (!name.empty())
    {
      // Texts are converted at once, by the version and code page known so far. The stored header
      // texts are therefore UTF-8 already, m_clayerName included.
      if (OdDbDxfGroups::kindOf(m_token.code) == OdDbDxfGroups::kText)
        groups.append(m_token.code, std::string_view(text(m_token.value)));
      else
        appendPair(groups, m_token);
    }
  }
  flush();
}

void OdDbDxfReader::readClasses()
{
  while (next())
  {
    if (m_token.code != 0)
      continue;
    const std::string_view v = trimmedView(m_token.value);
    if (v == "ENDSEC")
      return;
    // readRecord leaves the next 0 group waiting, so the loop's next() meets either the next class
    // or ENDSEC. The table, block and object readers rely on the same pattern.
    readRecord();
    OdDbDxfGroups g;
    for (const Pair& p : m_record)
      appendPair(g, p);
    m_db->m_classes.push_back(std::move(g));
  }
}

void OdDbDxfReader::readThumbnail()
{
  std::vector<OdUInt8> bytes;
  while (next())
  {
    m_scratchUsed = 0;
    releaseNumbers();
    if (m_token.code == 0)
    {
      if (trimmedView(m_token.value) == "ENDSEC")
        break;
      continue;
    }
    if (m_token.code != 310)
      continue;
    if (m_token.bytes)
    {
      bytes.insert(bytes.end(), m_token.value.begin(), m_token.value.end());
      continue;
    }
    const std::string_view hex = trimmedView(m_token.value);
    // Two digits make one byte: "1F" gives 31. A single digit left at the end is ignored, and a
    // pair that does not begin with a hex digit adds a 0, since v keeps its starting value.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    {
      unsigned v = 0;
      std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
      bytes.push_back(OdUInt8(v));
    }
  }
  m_db->m_thumbnail = std::move(bytes);
}

void OdDbDxfReader::readUnknownSection(const std::string& name)
{
  OdDbDxfGroups g;
  while (next())
  {
    m_scratchUsed = 0;
    releaseNumbers();
    if (m_token.code == 0 && trimmedView(m_token.value) == "ENDSEC")
      break;
    // The section is kept as a flat run of groups, the 0 groups that start its records included.
    // Texts are stored as the file has them, without conversion to UTF-8.
    appendPair(g, m_token);
  }
  m_db->m_extraSections.emplace_back(name, std::move(g));
}

// ---------------------------------------------------------------------------
// Objects: the groups every object shares, then the class body

OdDbObjectId OdDbDxfReader::addObject(OdDbObject* pObject, std::size_t first, const OdDbObjectId& defaultOwner,
                                     bool isEntity)
{
  // Works in a fixed order: handle, links and owner from the front of the record, then an entity's
  // common properties, then the rest as the object's own groups, and last the registration in the
  // database. The index i marks how far the record has been used up; first lets a caller leave out
  // groups it has read itself, as readTables does with a table's name.
  OdDbHandle handle;
  OdDbObjectId owner = defaultOwner;
  bool ownerSet = false;
  std::size_t i = first;
  // Handle, reactors, extension dictionary and owner come first.
  for (; i < m_record.size(); ++i)
  {
    const Pair& p = m_record[i];
    // Dimension styles give their handle in group 105, other records in 5. The first one that can
    // be read counts: "2F" is handle 47. A later 5 ends this loop and belongs to the body.
    if ((p.code == 5 || p.code == 105) && handle.isNull())
    {
      handle = parseHandle(p.value);
      continue;
    }
    if (p.code == 102)
    {
      const std::string_view v = trimmedView(p.value);
      if (v == "{ACAD_REACTORS" || v == "{ACAD_XDICTIONARY")
      {
        const bool reactors = v == "{ACAD_REACTORS";
        // Stops on the 102 that closes the list, and the outer loop then steps over it. If the
        // closing group is missing, the list ends at the next 102 or with the record.
        for (++i; i < m_record.size() && m_record[i].code != 102; ++i)
        {
          const OdDbHandle h = parseHandle(m_record[i].value);
          if (h.isNull())
            continue;
          // An id is made even when the object comes later in the file. Those whose object does
          // not turn up are counted in finish().
          const OdDbObjectId id = m_db->getOdDbObjectId(h, true);
          if (reactors)
            pObject->m_reactors.push_back(id);
          else
            pObject->m_xdictId = id;
        }
        continue;
      }
      break; // application groups belong to the body
    }
    // Only the first 330 is the owner; a second one ends the loop and stays in the body, where the
    // class gives it its own meaning.
    if (p.code == 330 && !ownerSet)
    {
      ownerSet = true;
      // A caller that knows the owner from the place in the file overrules the record, but the
      // group still has to be used up so that it does not end up in the body.
      if (!defaultOwner.isNull())
        continue;
      // Runs of objects share their owner: the last one is kept.
      if (p.value == m_lastOwnerText && !m_lastOwner.isNull())
      {
        owner = m_lastOwner;
        continue;
      }
      const OdDbHandle h = parseHandle(p.value);
      if (!h.isNull())
      {
        owner = m_db->getOdDbObjectId(h, true);
        m_lastOwnerText.assign(p.value.data(), p.value.size());
        m_lastOwner = owner;
      }
      continue;
    }
    break;
  }
  if (isEntity)
  {
    fillEntityCommon(static_cast<OdDbEntity*>(pObject), i);
    // This holds for the vertices and attributes of the section too: their polyline or reference
    // is not a space, so the owner found above is replaced. readBlocksOrEntities sets the right
    // one after the call.
    if (m_inEntities)
    {
      // Model or paper space: the owner named when it is one of the two
      // spaces, else the paper space flag.
      if (!(as<OdDbBlockTableRecord>(owner) &&
            (owner == m_db->m_modelSpaceId || owner == m_db->m_paperSpaceId)))
        owner = m_paperFlag ? m_db->m_paperSpaceId : m_db->m_modelSpaceId;
    }
  }

  // Must run before the body is filled, as it rearranges m_record from i on. The groups before i
  // keep their places.
  normalizeCoordinates(i);

  // The body: everything else, texts in UTF-8.
  OdDbDxfGroups& body = pObject->m_groups;
  // Reserved once, at what the groups will take: binary chunk text goes in
  // as its bytes, half its size, so the block is never larger than it ends
  // up (large ones are fresh pages, each first touch costs a fault).
  std::size_t bytes = 0, chunks = 0;
  for (std::size_t k = i; k < m_record.size(); ++k)
  {
    const Pair& p = m_record[k];
    const std::size_t stored =
        p.bytes ? OdDbDxfGroups::kHeader + p.value.size() : OdDbDxfGroups::storedSizeOf(p.code, p.value.size());
    bytes += stored;
    // A group counts as a chunk when it is stored as bytes. For hex text this shows in a stored
    // size smaller than the header plus the text.
    chunks += p.bytes || stored < OdDbDxfGroups::kHeader + p.value.size() ? 1 : 0;
  }
  body.reserve(bytes, chunks);
  for (const std::size_t n = m_record.size(); i < n; ++i)
  {
    const Pair& p = m_record[i];
    if (p.bytes)
    {
      body.appendBinary(p.code, p.value.data(), p.value.size());
      continue;
    }
    const OdDbDxfGroups::Kind kind = OdDbDxfGroups::kindOf(p.code);
    if (kind == OdDbDxfGroups::kBinary)
    {
      // Hex text of binary chunks is often most of a file: kept as bytes.
      body.append(p.code, p.value);
      continue;
    }
    if (kind == OdDbDxfGroups::kText)
    {
      const unsigned needs = textNeeds(p.value);
      // Caret escapes exist in ASCII files, where ^J stands for a line feed; in a binary file the
      // caret means itself. text() converts the code page as well, so a text that needs both is
      // done here.
      if ((needs & kHasCaret) && !m_binary)
      {
        body.append(p.code, text(odDbDxfDecodeCaret(p.value)));
        continue;
      }
      if ((needs & kNotAscii) && !m_utf8)
      {
        body.append(p.code, text(p.value));
        continue;
      }
    }
    body.appendText(p.code, p.value);
  }

  // A handle another object has already, or none, gets a fresh one.
  OdDbStub* pExisting = handle.isNull() ? nullptr : m_db->stubFor(handle, false);
  // A stub without an object only means that something read earlier refers to this handle. The
  // handle is still free, and taking it is what makes those references point to this object.
  if (handle.isNull() || (pExisting && pExisting->object))
  {
    if (!handle.isNull())
      problem("handle", handle.ascii().isEmpty() ? std::string() : odDbDxfUtf8(handle.ascii()),
              "duplicate handle replaced");
    // The null handle asks the database for a fresh one. The object read first keeps the handle,
    // and with it the references other objects make to it.
    handle = OdDbHandle();
  }
  return m_db->addOdDbObject(pObject, owner, handle);
}

// Old writers put all x coordinates before the y ones (10, 11, 20, 21);
// readers expect each point's coordinates together. Points of one record
// are put back together, each y and z right after its x.
void OdDbDxfReader::normalizeCoordinates(std::size_t first)
{
  // Unsigned differences: a group code near the integer range's end (bad
  // input) must not overflow.
  auto isX = [](int c) { return unsigned(c) - 10u <= 8u || c == 210 || unsigned(c) - 1010u <= 3u; };
  // The first pass only looks, since most records are in order and are left alone. An x followed
  // directly by its y (10, 20) is fine. In 10, 11, 20, 21 the 10 is followed by 11, and the 20
  // further on shows that the record needs sorting.
  bool misordered = false;
  const std::size_t n = m_record.size();
  for (std::size_t k = first; k < n; ++k)
    if (isX(m_record[k].code) && (k + 1 >= n || m_record[k + 1].code != m_record[k].code + 10))
    {
      // A y of the same point further on means the record is misordered.
      for (std::size_t j = k + 1; j < m_record.size() && m_record[j].code != m_record[k].code; ++j)
        if (m_record[j].code == m_record[k].code + 10)
        {
          misordered = true;
          break;
        }
      if (misordered)
        break;
    }
  if (!misordered)
    return;
  std::vector<Pair> out(m_record.begin(), m_record.begin() + std::ptrdiff_t(first));
  std::vector<bool> used(m_record.size(), false);
  // Each group is copied in its old order unless an x before it has pulled it forward. 10, 11, 20,
  // 21 becomes 10, 20, 11, 21; used keeps the pulled groups from being written twice.
  for (std::size_t k = first; k < m_record.size(); ++k)
  {
    if (used[k])
      continue;
    out.push_back(m_record[k]);
    used[k] = true;
    if (!isX(m_record[k].code))
      continue;
    // The search for y (code + 10) and z (code + 20) ends at the next group with the same x code.
    // A vertex without a z therefore does not take the z of the vertex after it.
    for (int axis = 1; axis <= 2; ++axis)
      for (std::size_t j = k + 1; j < m_record.size() && m_record[j].code != m_record[k].code; ++j)
        if (!used[j] && m_record[j].code == m_record[k].code + 10 * axis)
        {
          out.push_back(m_record[j]);
          used[j] = true;
          break;
        }
  }
  m_record.swap(out);
}

// Takes the common properties out of the record and moves first to where the body begins. Values
// that do not parse leave the entity's defaults in place. Layer and line type are only noted on
// the way and looked up at the end, when the whole range has been seen.
void OdDbDxfReader::fillEntityCommon(OdDbEntity* pEntity, std::size_t& first)
{
  // R13 and later: the AcDbEntity section. R12: the common codes wherever
  // they stand before the class data's own use of the same codes (the body
  // keeps its order without them).
  std::size_t i = first;
  bool sectioned = false;
  if (i < m_record.size() && m_record[i].code == 100 && trimmedView(m_record[i].value) == "AcDbEntity")
  {
    sectioned = true;
    ++i;
  }
  std::string_view layer, linetype;
  // Reset for each entity, because addObject reads the flag right after this call and a record
  // without group 67 means model space.
  m_paperFlag = false;
  auto take = [&](const Pair& p) {
    OdInt64 v = 0;
    switch (p.code)
    {
    case 8:
      layer = p.value;
      break;
    case 67:
      m_paperFlag = OdDbDxfGroups::parseInt(p.value, v) && v != 0;
      break;
    case 6:
      linetype = p.value;
      break;
    case 62:
      // A true colour (420) outranks the index in group 62. It is kept when it came first, and it
      // replaces the index when it comes second, so the order of the two groups makes no
      // difference.
      if (OdDbDxfGroups::parseInt(p.value, v) && !pEntity->m_color.isByColor())
      {
        OdCmEntityColor c;
        if (v == 256)
          c.setColorMethod(OdCmEntityColor::kByLayer);
        else if (v == 0)
          c.setColorMethod(OdCmEntityColor::kByBlock);
        else
        {
          c.setColorMethod(OdCmEntityColor::kByACI);
          c.setColorIndex(OdInt16(v < 0 ? -v : v));
        }
        pEntity->m_color = c;
      }
      break;
    case 420:
      // Red, green and blue sit in one number, red highest: 16711680 is 0xFF0000 and gives 255, 0,
      // 0.
      if (OdDbDxfGroups::parseInt(p.value, v))
        pEntity->m_color.setRGB(OdUInt8((v >> 16) & 0xFF), OdUInt8((v >> 8) & 0xFF), OdUInt8(v & 0xFF));
      break;
    case 430:
      pEntity->m_colorName = OdString(text(p.value), CP_UTF_8);
      break;
    case 370:
      if (OdDbDxfGroups::parseInt(p.value, v))
        pEntity->m_lineWeight = odDbLineWeightOf(v, OdDb::kLnWtByLayer);
      break;
    case 48:
    {
      double d;
      if (OdDbDxfGroups::parseDouble(p.value, d) && d > 0)
        pEntity->m_linetypeScale = d;
      break;
    }
    case 60:
      if (OdDbDxfGroups::parseInt(p.value, v))
        pEntity->m_visibility = v ? OdDb::kInvisible : OdDb::kVisible;
      break;
    case 440:
      if (OdDbDxfGroups::parseInt(p.value, v))
        pEntity->m_transparency.serializeIn(OdUInt32(v));
      break;
    case 390:
    {
      const OdDbHandle h = parseHandle(p.value);
      if (!h.isNull())
        pEntity->m_plotStyleId = m_db->getOdDbObjectId(h, true);
      break;
    }
    default:
      break;
    }
  };
  if (sectioned)
  {
    // Common codes up to the next subclass marker; the rest of the section
    // (proxy graphics, shadow and material) stays in the body.
    std::vector<Pair> keep;
    std::size_t k = i;
    // The section ends at the next subclass marker or with the record. Its own AcDbEntity marker
    // was stepped over and does not reach the body.
    for (; k < m_record.size() && m_record[k].code != 100; ++k)
    {
      if (isEntityCommon(m_record[k].code) || m_record[k].code == 67)
        take(m_record[k]);
      else
        keep.push_back(m_record[k]);
    }
    // Put the kept groups right before the class data.
    std::size_t at = k;
    // Filled from the back, so that the kept groups end right before the marker at k. With four
    // groups at 1 to 4 and two of them kept, these land at 3 and 4, and first becomes 3. The
    // places before that hold leftovers nobody reads.
    for (std::size_t n = keep.size(); n-- > 0;)
      m_record[--at] = keep[n];
    first = at;
  }
  else
  {
    // The record is closed up in place: out runs at or behind k, so a group is not overwritten
    // before it has been looked at.
    std::size_t out = i;
    for (std::size_t k = i; k < m_record.size(); ++k)
    {
      const Pair& p = m_record[k];
      // Extended data begins here and is copied as it stands to the end of the record.
      if (p.code >= 1000)
      {
        for (; k < m_record.size(); ++k)
          m_record[out++] = m_record[k];
        break;
      }
      // Only these four are taken from a record without the section. Codes such as 48 or 60 stay
      // in the body.
      if (p.code == 8 || p.code == 6 || p.code == 62 || p.code == 67)
        take(p);
      else
        m_record[out++] = p;
    }
    m_record.resize(out);
    first = i;
  }
  // Most entities repeat the layer of the one before: the raw name is
  // compared before any conversion.
  if (layer != m_lastLayerText || m_lastLayer.isNull())
  {
    // The raw name is copied for the comparison with the next entity, since the view ends with
    // this record.
    m_lastLayer = layerByName(layer);
    m_lastLayerText.assign(layer.data(), layer.size());
  }
  pEntity->m_layerId = m_lastLayer;
  // The ByLayer id can still be null if no line type table has been read. finish() fills in
  // entities left without a line type.
  if (linetype.empty())
    pEntity->m_linetypeId = m_db->m_linetypeByLayerId;
  else
  {
    if (linetype != m_lastLinetypeText || m_lastLinetype.isNull())
    {
      m_lastLinetype = linetypeByName(linetype);
      m_lastLinetypeText.assign(linetype.data(), linetype.size());
    }
    pEntity->m_linetypeId = m_lastLinetype;
  }
}

// Trims, converts to UTF-8, decodes the DXF escapes and raises ASCII letters. Names that differ
// only in case or in how a character is written meet in one key. The maps are filled with keys
// made from decoded names, so lookups must go through the same steps.
std::string OdDbDxfReader::nameKey(std::string_view raw) const
{
  return upperKey(odDbDxfUtf8(odDbDxfDecodeText(text(trimmedView(raw)))));
}

OdDbObjectId OdDbDxfReader::layerByName(std::string_view name)
{
  if (trimmedView(name).empty())
    name = "0";
  const std::string key = nameKey(name);
  auto it = m_layers.find(key);
  if (it != m_layers.end())
    return it->second;
  // A layer no table names: made, as readers of damaged files do.
  OdDbSymbolTable* pTable = as<OdDbSymbolTable>(m_db->m_layerTableId);
  // A layer may be asked for before any layer table was read. Completing the standard contents
  // makes one.
  if (!pTable)
  {
    m_db->completeStandardContents(m_pAudit);
    pTable = as<OdDbSymbolTable>(m_db->m_layerTableId);
  }
  const OdString decoded = odDbDxfDecodeText(text(trimmedView(name)));
  OdDbObjectId id = OdDbSymbolTablePtr(m_db->m_layerTableId.safeOpenObject())->getAt(decoded);
  // The map knows only names seen so far, so the table itself was asked before a new layer is
  // made; it may hold layers that were made with the standard contents. A missing layer 0 is
  // created without a report.
  if (id.isNull())
  {
    OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::createObject();
    pLayer->setName(decoded);
    pLayer->m_linetypeId = m_db->m_linetypeContinuousId;
    id = pTable->addRecordAsRead(pLayer, OdDbHandle());
    if (key != "0")
      problem("layer", text(name), "layer created");
  }
  // Remembered under its key, so a missing layer is made and reported once, however many entities
  // name it.
  m_layers.emplace(key, id);
  return id;
}

OdDbObjectId OdDbDxfReader::linetypeByName(std::string_view name)
{
  const std::string key = nameKey(name);
  auto it = m_linetypes.find(key);
  if (it != m_linetypes.end())
    return it->second;
  OdDbObjectId id;
  if (as<OdDbSymbolTable>(m_db->m_linetypeTableId))
    id = OdDbSymbolTablePtr(m_db->m_linetypeTableId.safeOpenObject())->getAt(odDbDxfDecodeText(text(trimmedView(name))));
  // Unlike a layer, a missing line type is not created, since its pattern is unknown. ByLayer
  // takes its place, and the entry in the map keeps the same name from being reported again.
  if (id.isNull())
  {
    problem("line type", text(name), "ByLayer");
    id = m_db->m_linetypeByLayerId;
  }
  m_linetypes.emplace(key, id);
  return id;
}

// ---------------------------------------------------------------------------
// Class by record name

namespace
{
typedef OdDbObjectPtr (*Creator)();
// Gives each class a plain function with the same signature, so that the tables here and in
// readTables can hold it as a pointer.
template <class T> OdDbObjectPtr make()
{
  return OdDbObjectPtr(T::createObject().get());
}
struct ClassEntry
{
  const char* name;
  Creator create;
};
// Entities and objects with classes of their own. POLYLINE, VERTEX,
// INSERT and DIMENSION pick their class from their flags.
const ClassEntry kClasses[] = {
    {"LINE", &make<OdDbLine>},
    // The 3D line of files before R11 is a line.
    {"3DLINE", &make<OdDbLine>},
    {"CIRCLE", &make<OdDbCircle>},
    {"ARC", &make<OdDbArc>},
    {"ELLIPSE", &make<OdDbEllipse>},
    {"POINT", &make<OdDbPoint>},
    {"LWPOLYLINE", &make<OdDbPolyline>},
    {"SPLINE", &make<OdDbSpline>},
    {"HELIX", &make<OdDbHelix>},
    {"TEXT", &make<OdDbText>},
    {"MTEXT", &make<OdDbMText>},
    {"ATTDEF", &make<OdDbAttributeDefinition>},
    {"ATTRIB", &make<OdDbAttribute>},
    {"SEQEND", &make<OdDbSequenceEnd>},
    {"HATCH", &make<OdDbHatch>},
    {"SOLID", &make<OdDbSolid>},
    {"TRACE", &make<OdDbTrace>},
    {"3DFACE", &make<OdDbFace>},
    {"VIEWPORT", &make<OdDbViewport>},
    {"LEADER", &make<OdDbLeader>},
    {"MULTILEADER", &make<OdDbMLeader>},
    {"MLEADER", &make<OdDbMLeader>},
    {"ARC_DIMENSION", &make<OdDbArcDimension>},
    {"LARGE_RADIAL_DIMENSION", &make<OdDbRadialDimensionLarge>},
    {"IMAGE", &make<OdDbRasterImage>},
    {"WIPEOUT", &make<OdDbWipeout>},
    {"OLE2FRAME", &make<OdDbOle2Frame>},
    {"XLINE", &make<OdDbXline>},
    {"RAY", &make<OdDbRay>},
    {"ACAD_TABLE", &make<OdDbTable>},
    {"SHAPE", &make<OdDbShape>},
    {"REGION", &make<OdDbRegion>},
    {"3DSOLID", &make<OdDbBody>},
    {"BODY", &make<OdDbBody>},
    {"MLINE", &make<OdDbMline>},
    {"MPOLYGON", &make<OdDbMPolygon>},
    {"LIGHT", &make<OdDbLight>},
    {"SUN", &make<OdDbSun>},
    {"DICTIONARY", &make<OdDbDictionary>},
    {"ACDBDICTIONARYWDFLT", &make<OdDbDictionaryWithDefault>},
    {"XRECORD", &make<OdDbXrecord>},
    {"LAYOUT", &make<OdDbLayout>},
    {"PLOTSETTINGS", &make<OdDbPlotSettings>},
    {"MLINESTYLE", &make<OdDbMlineStyle>},
    {"MLEADERSTYLE", &make<OdDbMLeaderStyle>},
    {"MATERIAL", &make<OdDbMaterial>},
    {"VISUALSTYLE", &make<OdDbVisualStyle>},
    {"IMAGEDEF", &make<OdDbRasterImageDef>},
    {"ACDBPLACEHOLDER", &make<OdDbPlaceHolder>},
    {"SPATIAL_FILTER", &make<OdDbSpatialFilter>},
    {"DIMASSOC", &make<OdDbDimAssoc>},
    {"DGNDEFINITION", &make<OdDbDgnDefinition>},
    {"DGNUNDERLAY", &make<OdDbDgnReference>},
    {"PDFDEFINITION", &make<OdDbPdfDefinition>},
    {"PDFUNDERLAY", &make<OdDbPdfReference>},
    {"DWFDEFINITION", &make<OdDbDwfDefinition>},
    {"DWFUNDERLAY", &make<OdDbDwfReference>},
};

// Built on the first call and kept. The keys are views of the string literals in kClasses, which
// live as long as the program does; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, Creator>& classTable()
{
  static const std::unordered_map<std::string_view, Creator> table = [] {
    std::unordered_map<std::string_view, Creator> t;
    for (const ClassEntry& e : kClasses)
      t.emplace(e.name, e.create);
    // emplace keeps the first entry for a name, so the assignment is needed to replace the body
    // class listed for 3DSOLID above.
    t["3DSOLID"] = &make<OdDb3dSolid>;
    return t;
  }();
  return table;
}
} // namespace

// The type must be in capitals already, and m_record must hold the record, because some classes
// are chosen by its flags. The entity argument says which kind the caller can store, and so which
// proxy stands in for an unknown name.
OdDbObjectPtr OdDbDxfReader::createObject(std::string_view type, bool entity)
{
  // The first group with the code counts. A missing group or one that is no number gives 0, which
  // leads to the plainest class in each case below.
  auto flagOf = [&](int code) {
    for (const Pair& p : m_record)
      if (p.code == code)
      {
        OdInt64 v = 0;
        OdDbDxfGroups::parseInt(p.value, v);
        return v;
      }
    return OdInt64(0);
  };
  if (type == "POLYLINE")
  {
    // The mesh bits are tested before the 3D bit. A closed 3D polyline has 9 (1 + 8), fails both
    // mesh tests and becomes OdDb3dPolyline.
    const OdInt64 f = flagOf(70);
    if (f & 64)
      return make<OdDbPolyFaceMesh>();
    if (f & 16)
      return make<OdDbPolygonMesh>();
    if (f & 8)
      return make<OdDb3dPolyline>();
    return make<OdDb2dPolyline>();
  }
  if (type == "VERTEX")
  {
    // A vertex of a polyface mesh carries 128 and 64 together (192), a face record 128 alone. So
    // 128 has to be tested first, or such a vertex would pass for one of a polygon mesh.
    const OdInt64 f = flagOf(70);
    if (f & 128)
      return (f & 64) ? make<OdDbPolyFaceMeshVertex>() : make<OdDbFaceRecord>();
    if (f & 64)
      return make<OdDbPolygonMeshVertex>();
    if (f & 32)
      return make<OdDb3dPolylineVertex>();
    return make<OdDb2dVertex>();
  }
  if (type == "INSERT")
  {
    // Groups 70 and 71 are the column and row counts. One more than 1 makes an array; missing
    // counts read as 0 and give a single reference.
    if (flagOf(70) > 1 || flagOf(71) > 1)
      return make<OdDbMInsertBlock>();
    return make<OdDbBlockReference>();
  }
  if (type == "DIMENSION")
  {
    // The lower three bits are the type and the rest are flags: 33 is 32 + 1 and gives an aligned
    // dimension. Both 6 and 7 end up as ordinate.
    switch (flagOf(70) & 7)
    {
    case 0:
      return make<OdDbRotatedDimension>();
    case 1:
      return make<OdDbAlignedDimension>();
    case 2:
      return make<OdDb2LineAngularDimension>();
    case 3:
      return make<OdDbDiametricDimension>();
    case 4:
      return make<OdDbRadialDimension>();
    case 5:
      return make<OdDb3PointAngularDimension>();
    default:
      return make<OdDbOrdinateDimension>();
    }
  }
  const auto& table = classTable();
  auto it = table.find(type);
  if (it != table.end())
  {
    OdDbObjectPtr p = it->second();
    // A record name of an entity class met among objects (or the reverse)
    // is kept as a proxy of the right kind.
    if (p->isKindOf(OdDbEntity::desc()) == entity)
      return p;
  }
  if (entity)
  {
    OdDbProxyEntityPtr p = OdDbProxyEntity::createObject();
    p->setOriginalDxfName(OdString(std::string(type), CP_UTF_8));
    return OdDbObjectPtr(p.get());
  }
  OdDbProxyObjectPtr p = OdDbProxyObject::createObject();
  p->setOriginalDxfName(OdString(std::string(type), CP_UTF_8));
  return OdDbObjectPtr(p.get());
}

// ---------------------------------------------------------------------------
// Tables

void OdDbDxfReader::readTables()
{
  // The table whose records are being read. Null means that there is none, and records met in that
  // state are read and dropped.
  OdDbSymbolTable* pTable = nullptr;
  while (next())
  {
    if (m_token.code != 0)
      continue;
    const std::string type = upperKey(trimmedView(m_token.value));
    if (type == "ENDSEC")
      break;
    if (type == "ENDTAB")
    {
      pTable = nullptr;
      continue;
    }
    readRecord();
    if (type == "TABLE")
    {
      std::string name;
      std::size_t first = 0;
      if (!m_record.empty() && m_record[0].code == 2)
      {
        name = upperKey(trimmedView(m_record[0].value));
        first = 1;
      }
      struct TableSlot
      {
        const char* name;
        OdDbObjectId OdDbDatabase::*member;
        OdDbObjectPtr (*create)();
      };
      static const TableSlot slots[] = {
          {"BLOCK_RECORD", &OdDbDatabase::m_blockTableId, &make<OdDbBlockTable>},
          {"LAYER", &OdDbDatabase::m_layerTableId, &make<OdDbLayerTable>},
          {"STYLE", &OdDbDatabase::m_textStyleTableId, &make<OdDbTextStyleTable>},
          {"LTYPE", &OdDbDatabase::m_linetypeTableId, &make<OdDbLinetypeTable>},
          {"APPID", &OdDbDatabase::m_regAppTableId, &make<OdDbRegAppTable>},
          {"VIEW", &OdDbDatabase::m_viewTableId, &make<OdDbViewTable>},
          {"VPORT", &OdDbDatabase::m_viewportTableId, &make<OdDbViewportTable>},
          {"UCS", &OdDbDatabase::m_ucsTableId, &make<OdDbUCSTable>},
          {"DIMSTYLE", &OdDbDatabase::m_dimStyleTableId, &make<OdDbDimStyleTable>}};
      pTable = nullptr;
      for (const TableSlot& slot : slots)
        if (name == slot.name)
        {
          // A reference to the database's own member, so the assignment below puts the new table
          // in its place there.
          OdDbObjectId& id = m_db->*(slot.member);
          // A table that exists already is kept, and the records that follow go into it. Replacing
          // it would lose the records it has.
          if (!id.isNull())
          {
            problem("table", name, "second table merged into the first");
            pTable = as<OdDbSymbolTable>(id);
            break;
          }
          OdDbObjectPtr p = slot.create();
          id = addObject(p.get(), first, OdDbObjectId(), false);
          pTable = static_cast<OdDbSymbolTable*>(p.get());
          break;
        }
      if (!pTable)
        problem("table", name, "unknown table skipped");
      continue;
    }
    if (!pTable)
      continue;
    // A record of the current table.
    OdDbObjectPtr pRecord = pTable->recordClass()->create();
    OdDbSymbolTableRecord* pRec = static_cast<OdDbSymbolTableRecord*>(pRecord.get());
    // addObject moves the record's groups into m_groups, so the fields below are read from there
    // and not from m_record. It also gives the id that an unnamed record needs for its name.
    const OdDbObjectId id = addObject(pRec, 0, pTable->objectId(), false);
    pRec->m_ownerId = pTable->objectId();
    const OdDbDxfGroups& g = pRec->m_groups;
    // Texts in m_groups are UTF-8 already; only the DXF escapes remain to be decoded. Another pass
    // through text() would convert them twice.
    pRec->m_name = odDbDxfDecodeText(trimmedView(g.getText(2)));
    pRec->m_flags = int(g.getInt(70, 0));
    if (pRec->m_name.isEmpty())
    {
      // Records must be named: an anonymous one gets a name of its handle.
      pRec->m_name = OdString(L"*UNNAMED") + id.handle().ascii();
      problem("table record", type, "named after its handle");
    }
    pTable->addRecordAsRead(pRec, OdDbHandle());
    if (OdDbLayerTableRecord* pLayer = OdDbLayerTableRecord::cast(pRec).get())
    {
      // The sign tells whether the layer is on and the amount is its colour: -3 is an off layer in
      // colour 3. A 0 is no colour a layer can have and is read as 7.
      const OdInt64 color = g.getInt(62, 7);
      pLayer->m_off = color < 0;
      OdCmEntityColor c;
      c.setColorMethod(OdCmEntityColor::kByACI);
      c.setColorIndex(OdInt16(color < 0 ? -color : (color == 0 ? 7 : color)));
      if (g.has(420))
      {
        const OdInt64 rgb = g.getInt(420, 0);
        c.setRGB(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8(rgb & 0xFF));
      }
      pLayer->m_color = c;
      pLayer->m_frozen = (pRec->m_flags & 1) != 0;
      pLayer->m_locked = (pRec->m_flags & 4) != 0;
      pLayer->m_plottable = g.getInt(290, 1) != 0;
      pLayer->m_lineWeight = odDbLineWeightOf(g.getInt(370, -3), OdDb::kLnWtByLwDefault);
      const std::string_view lt = g.getText(6);
      // A layer without a line type keeps a null id here and gets Continuous in finish().
      pLayer->m_linetypeId = lt.empty() ? OdDbObjectId() : linetypeByName(lt);
      m_layers.emplace(upperKey(odDbDxfUtf8(pRec->m_name)), id);
    }
    else if (OdDbTextStyleTableRecord* pStyle = OdDbTextStyleTableRecord::cast(pRec).get())
    {
      pStyle->m_fileName = odDbDxfDecodeText(g.getText(3));
      pStyle->m_bigFontFileName = odDbDxfDecodeText(g.getText(4));
      pStyle->m_textSize = g.getDouble(40, 0.0);
      pStyle->m_xScale = g.getDouble(41, 1.0);
      // DXF holds angles in degrees, so kDegree is applied as they are read, here and for the
      // dashes below.
      pStyle->m_oblique = g.getDouble(50, 0.0) * kDegree;
      pStyle->m_priorSize = g.getDouble(42, 0.2);
      pStyle->m_generation = int(g.getInt(71, 0));
    }
    else if (OdDbLinetypeTableRecord* pLt = OdDbLinetypeTableRecord::cast(pRec).get())
    {
      pLt->m_comments = odDbDxfDecodeText(g.getText(3));
      pLt->m_patternLength = g.getDouble(40, 0.0);
      // Dashes: each starts at a group 49; its details follow. The count
      // (group 73) only caps what is read.
      const OdInt64 declared = g.getInt(73, 0);
      OdDbLinetypeTableRecord::Dash* pDash = nullptr;
      for (auto it = g.begin(); it != g.end(); ++it)
      {
        const OdDbDxfGroups::Group grp = *it;
        double d = 0;
        OdInt64 v = 0;
        if (grp.code == 49)
        {
          // With a count of 3, the fourth group 49 ends the reading. A count of 0 or none sets no
          // limit of its own, and kMaxDashes then still keeps a damaged file from filling memory.
          if (OdInt64(pLt->m_dashes.size()) >= std::max<OdInt64>(declared, 0) && declared > 0)
            break;
          if (pLt->m_dashes.size() >= std::size_t(OdDbLinetypeTableRecord::kMaxDashes))
            break;
          pLt->m_dashes.emplace_back();
          // Taken anew after each insertion, because growing the vector can move the dashes and
          // leave an older pointer dangling.
          pDash = &pLt->m_dashes.back();
          OdDbDxfGroups::parseDouble(grp.value, pDash->length);
          continue;
        }
        // Groups before the first 49 describe the line type as a whole and were read above.
        if (!pDash)
          continue;
        switch (grp.code)
        {
        case 74:
          OdDbDxfGroups::parseInt(grp.value, v);
          pDash->ucsOriented = (v & 1) != 0;
          break;
        case 75:
          OdDbDxfGroups::parseInt(grp.value, v);
          pDash->shapeNumber = OdUInt16(v);
          break;
        case 340:
        {
          const OdDbHandle h = parseHandle(grp.value);
          if (!h.isNull())
            pDash->shapeStyle = m_db->getOdDbObjectId(h, true);
          break;
        }
        case 46:
          if (OdDbDxfGroups::parseDouble(grp.value, d))
            pDash->scale = d;
          break;
        case 50:
          if (OdDbDxfGroups::parseDouble(grp.value, d))
            pDash->rotation = d * kDegree;
          break;
        case 44:
          OdDbDxfGroups::parseDouble(grp.value, pDash->offsetX);
          break;
        case 45:
          OdDbDxfGroups::parseDouble(grp.value, pDash->offsetY);
          break;
        case 9:
          pDash->text = odDbDxfDecodeText(grp.value);
          break;
        default:
          break;
        }
      }
      m_linetypes.emplace(upperKey(odDbDxfUtf8(pRec->m_name)), id);
    }
    else if (OdDbBlockTableRecord* pBlock = OdDbBlockTableRecord::cast(pRec).get())
    {
      m_blocksByName.emplace(upperKey(odDbDxfUtf8(pRec->m_name)), id);
      // Layouts are in the OBJECTS section, which comes later. The handle is noted with the block
      // and resolved in finish().
      const OdDbHandle layout = parseHandle(g.getText(340));
      if (!layout.isNull())
        m_blockLayouts.emplace_back(id, OdUInt64(layout));
      (void)pBlock;
    }
  }
  // The spaces, once the block table is read (R13 and later).
  if (as<OdDbSymbolTable>(m_db->m_blockTableId))
  {
    OdDbSymbolTablePtr pBlocks = m_db->m_blockTableId.safeOpenObject();
    if (m_db->m_modelSpaceId.isNull())
      m_db->m_modelSpaceId = pBlocks->getAt(L"*Model_Space");
    if (m_db->m_paperSpaceId.isNull())
      m_db->m_paperSpaceId = pBlocks->getAt(L"*Paper_Space");
  }
  // Looks up a standard record by name once the tables are read. Ids that are set already are left
  // alone, and a name the table lacks leaves its id null.
  auto standard = [&](OdDbObjectId& member, const OdDbObjectId& tableId, const wchar_t* name) {
    if (as<OdDbSymbolTable>(tableId) && member.isNull())
      member = OdDbSymbolTablePtr(tableId.safeOpenObject())->getAt(name);
  };
  standard(m_db->m_linetypeByBlockId, m_db->m_linetypeTableId, L"ByBlock");
  standard(m_db->m_linetypeByLayerId, m_db->m_linetypeTableId, L"ByLayer");
  standard(m_db->m_linetypeContinuousId, m_db->m_linetypeTableId, L"Continuous");
  standard(m_db->m_layerZeroId, m_db->m_layerTableId, L"0");
  standard(m_db->m_textStyleStandardId, m_db->m_textStyleTableId, L"Standard");
  standard(m_db->m_regAppAcadId, m_db->m_regAppTableId, L"ACAD");
  standard(m_db->m_dimStyleStandardId, m_db->m_dimStyleTableId, L"Standard");
}

// ---------------------------------------------------------------------------
// Blocks and entities

void OdDbDxfReader::readBlocksOrEntities(bool blocks)
{
  // One loop serves both sections, and it needs a block table, both spaces and a layer table to
  // put entities into. Whatever is missing is made before the first record is read.
  if (as<OdDbSymbolTable>(m_db->m_blockTableId) == nullptr || m_db->m_modelSpaceId.isNull() ||
      m_db->m_paperSpaceId.isNull() || as<OdDbSymbolTable>(m_db->m_layerTableId) == nullptr)
  {
    // R12 files have no block records; damaged ones may lack tables.
    const bool expected = m_version <= OdDb::vAC12 && as<OdDbSymbolTable>(m_db->m_layerTableId);
    // Passing no audit keeps the new tables out of the report when the file's version explains why
    // they are missing.
    m_db->completeStandardContents(expected ? nullptr : m_pAudit);
    // The blocks just made are entered by name, so that a BLOCK record for a space finds its
    // record instead of making a second one. Names known already keep their entry.
    for (const OdDbObjectId& id : as<OdDbSymbolTable>(m_db->m_blockTableId)->recordIds())
      if (OdDbBlockTableRecord* p = as<OdDbBlockTableRecord>(id))
        m_blocksByName.emplace(upperKey(odDbDxfUtf8(p->getName())), id);
  }
  // addObject reads m_inEntities to choose the space. m_currentParent is the polyline or block
  // reference still collecting its vertices or attributes, and m_currentBlock is the block between
  // BLOCK and ENDBLK; both start out empty in each section.
  m_inEntities = !blocks;
  m_currentParent = OdDbObjectId();
  m_currentBlock = OdDbObjectId();
  OdDbSymbolTable* pBlocks = as<OdDbSymbolTable>(m_db->m_blockTableId);

  // Ends the sequence that is open, if there is one. The end of the section closes it without a
  // report; any other entity or block record that interrupts it is reported.
  auto closeParent = [&](bool report) {
    if (m_currentParent.isNull())
      return;
    if (report)
      problem("sequence", "missing SEQEND", "sequence closed");
    m_currentParent = OdDbObjectId();
  };

  while (next())
  {
    if (m_token.code != 0)
      continue;
    const std::string type = upperKey(trimmedView(m_token.value));
    if (type == "ENDSEC")
      break;
    readRecord();

    if (blocks && type == "BLOCK")
    {
      closeParent(true);
      OdDbBlockBeginPtr pBegin = OdDbBlockBegin::createObject();
      // The block record: named by the owner (R13 and later) or by name.
      OdDbObjectId blockId;
      std::string_view name;
      OdDbHandle ownerHandle;
      // The first name and the first readable owner count. The name is a view into the record and
      // holds until the next readRecord.
      for (const Pair& p : m_record)
      {
        if (p.code == 2 && name.empty())
          name = trimmedView(p.value);
        else if (p.code == 330 && ownerHandle.isNull())
          ownerHandle = parseHandle(p.value);
      }
      if (!ownerHandle.isNull())
      {
        // Asked without making an id: an owner that has not been read as a block record is no use
        // here, and the name is tried next.
        const OdDbObjectId owner = m_db->getOdDbObjectId(ownerHandle, false);
        if (as<OdDbBlockTableRecord>(owner))
          blockId = owner;
      }
      const std::string nameUtf8 = text(name);
      if (blockId.isNull() && !name.empty())
      {
        // A record that has its block begin already is taken by an earlier definition and is not
        // offered again, so a second BLOCK of the same name cannot overwrite the first.
        auto it = m_blocksByName.find(nameKey(name));
        if (it != m_blocksByName.end() && as<OdDbBlockTableRecord>(it->second) &&
            as<OdDbBlockTableRecord>(it->second)->m_blockBegin.isNull())
          blockId = it->second;
      }
      if (blockId.isNull())
      {
        OdDbBlockTableRecordPtr pNew = OdDbBlockTableRecord::createObject();
        std::string useName = odDbDxfUtf8(odDbDxfDecodeText(nameUtf8));
        // R12 names the spaces "$MODEL_SPACE" and "$PAPER_SPACE".
        if (equalsNoCase(useName, "$MODEL_SPACE"))
          useName = "*Model_Space";
        else if (equalsNoCase(useName, "$PAPER_SPACE"))
          useName = "*Paper_Space";
        if (useName.empty())
        {
          problem("block", "BLOCK without a name", "named after its handle");
          useName = "*U";
        }
        // The second search is needed because the name may have been translated: "$MODEL_SPACE" is
        // found here as "*Model_Space". The record must have neither a begin nor entities, so that
        // contents of two definitions do not mix.
        auto existing = m_blocksByName.find(upperKey(useName));
        if (existing != m_blocksByName.end() && as<OdDbBlockTableRecord>(existing->second) &&
            as<OdDbBlockTableRecord>(existing->second)->m_blockBegin.isNull() &&
            as<OdDbBlockTableRecord>(existing->second)->m_entities.empty())
          blockId = existing->second;
        else
        {
          if (existing != m_blocksByName.end())
          {
            problem("block", useName, "second definition renamed");
            // The next handle value makes the name differ from the first definition's: a second
            // DOOR read at seed 512 becomes DOOR_512.
            useName += "_" + std::to_string(m_db->m_handseed);
          }
          pNew->m_name = OdString(useName, CP_UTF_8);
          blockId = pBlocks->addRecordAsRead(pNew, OdDbHandle());
          m_blocksByName.emplace(upperKey(useName), blockId);
        }
      }
      OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(blockId);
      if (name.empty())
        problem("block", odDbDxfUtf8(pBlock->m_name), "BLOCK without a name: named after its record");
      const OdDbObjectId beginId = addObject(pBegin.get(), 0, blockId, true);
      pBegin->m_ownerId = blockId;
      pBlock->m_blockBegin = beginId;
      // Bit 4 marks an external reference, whose file path is in group 1.
      if (pBegin->m_groups.getInt(70, 0) & 4)
        pBlock->m_pathName = odDbDxfDecodeText(pBegin->m_groups.getText(1));
      m_currentBlock = blockId;
      continue;
    }
    if (blocks && type == "ENDBLK")
    {
      // A polyline still open here must not carry over, or vertices of the next block would be
      // added to it.
      closeParent(true);
      if (m_currentBlock.isNull())
      {
        problem("block", "ENDBLK without BLOCK", "ignored");
        continue;
      }
      OdDbBlockEndPtr pEnd = OdDbBlockEnd::createObject();
      const OdDbObjectId endId = addObject(pEnd.get(), 0, m_currentBlock, true);
      pEnd->m_ownerId = m_currentBlock;
      as<OdDbBlockTableRecord>(m_currentBlock)->m_blockEnd = endId;
      m_currentBlock = OdDbObjectId();
      continue;
    }
    if (blocks && m_currentBlock.isNull())
    {
      problem("entity", type, "outside a block, dropped");
      continue;
    }

    const bool isVertex = type == "VERTEX";
    const bool isAttrib = type == "ATTRIB";
    const bool isSeqEnd = type == "SEQEND";
    if (isVertex || isAttrib || isSeqEnd)
    {
      // VERTEX fits only an open polyline and ATTRIB only an open block reference, while SEQEND
      // ends either. The parent must be tested before an object is made, as a misplaced one would
      // have no owner to hang on.
      OdDbObject* pParent = m_currentParent.isNull() ? nullptr : m_currentParent.stub()->object;
      const bool fits = pParent && (isSeqEnd || (isVertex && pParent->isKindOf(OdDbPolylineBase::desc())) ||
                                    (isAttrib && pParent->isKindOf(OdDbBlockReference::desc())));
      if (!fits)
      {
        problem("entity", type, "without its polyline or block reference, dropped");
        continue;
      }
      OdDbObjectPtr pObject = createObject(type, true);
      const OdDbObjectId id = addObject(pObject.get(), 0, m_currentParent, true);
      // Set again after the call, because addObject puts entities of the ENTITIES section into one
      // of the two spaces whatever owner it was given.
      pObject->m_ownerId = m_currentParent;
      if (OdDbPolylineBase* pPoly = as<OdDbPolylineBase>(m_currentParent))
      {
        if (isSeqEnd)
          pPoly->m_seqEnd = id;
        else
          pPoly->m_vertices.push_back(id);
      }
      else if (OdDbBlockReference* pRef = as<OdDbBlockReference>(m_currentParent))
      {
        if (isSeqEnd)
          pRef->m_seqEnd = id;
        else
          pRef->m_attributes.push_back(id);
      }
      // After SEQEND the sequence is closed, and a further VERTEX or ATTRIB is dropped as
      // misplaced.
      if (isSeqEnd)
        m_currentParent = OdDbObjectId();
      continue;
    }
    closeParent(true);

    OdDbObjectPtr pObject = createObject(type, true);
    // In a block the place in the file decides the owner. In the ENTITIES section it stays null,
    // and addObject chooses the space.
    const OdDbObjectId owner = blocks ? m_currentBlock : OdDbObjectId();
    const OdDbObjectId id = addObject(pObject.get(), 0, owner, true);
    OdDbBlockTableRecord* pOwner = as<OdDbBlockTableRecord>(pObject->m_ownerId);
    // An entity whose owner is not a block goes to model space, so that it appears in some block's
    // list.
    if (!pOwner)
    {
      pObject->m_ownerId = m_db->m_modelSpaceId;
      pOwner = as<OdDbBlockTableRecord>(m_db->m_modelSpaceId);
    }
    pOwner->m_entities.push_back(id);

    // A polyline opens a sequence whatever its flags say; a block reference only does so when
    // group 66 announces attributes. Vertices and attributes themselves do not get this far and
    // are kept by their parent instead of the block.
    if (pObject->isKindOf(OdDbPolylineBase::desc()))
      m_currentParent = id;
    else if (pObject->isKindOf(OdDbMText::desc()) && pObject->m_groups.find(1001) != OdDbDxfGroups::npos)
      m_columnTexts.push_back(id);
    else if (OdDbBlockReference* pRef = OdDbBlockReference::cast(pObject.get()).get())
    {
      // The definition may stand later in the file, so the link waits for finish(). The name is
      // copied because views into the record end with the next one.
      m_inserts.emplace_back(id, std::string(trimmedView(pRef->m_groups.getText(2))));
      if (pRef->m_groups.getInt(66, 0) != 0)
        m_currentParent = id;
    }
  }
  closeParent(false);
  m_inEntities = false;
}

// ---------------------------------------------------------------------------
// Objects

void OdDbDxfReader::readObjects()
{
  if (!as<OdDbSymbolTable>(m_db->m_blockTableId))
    m_db->completeStandardContents(m_pAudit);
  while (next())
  {
    if (m_token.code != 0)
      continue;
    const std::string type = upperKey(trimmedView(m_token.value));
    if (type == "ENDSEC")
      break;
    readRecord();
    OdDbObjectPtr pObject = createObject(type, false);
    const OdDbObjectId id = addObject(pObject.get(), 0, OdDbObjectId(), false);
    if (OdDbDictionary* pDict = OdDbDictionary::cast(pObject.get()).get())
    {
      // By the DXF convention the first dictionary of the section is the root one; finish() enters
      // it as the named objects dictionary if none is set.
      if (m_firstDictionary.isNull())
        m_firstDictionary = id;
      // Entries: a name (3) and its object (350 soft, 360 hard owner).
      OdDbDxfGroups rebuilt;
      const OdDbDxfGroups& g = pDict->m_groups;
      // Name and object are separate groups, so a name waits until a 350 or 360 completes it. Name
      // "A" followed by 360 "1F" gives an entry owned hard by "A" for object 31. Groups used this
      // way become entries, and the others are copied to rebuilt.
      std::string pendingName;
      bool havePending = false;
      for (auto it = g.begin(); it != g.end(); ++it)
      {
        std::string_view kept;
        // Binary chunks are copied as they are stored, without the way through text.
        if (g.binaryAt(it.offset(), kept))
        {
          rebuilt.appendCopy(g, it.offset());
          continue;
        }
        const OdDbDxfGroups::Group grp = *it;
        if (grp.code == 3 && !havePending)
        {
          pendingName = std::string(grp.value);
          havePending = true;
          continue;
        }
        if ((grp.code == 350 || grp.code == 360) && havePending)
        {
          const OdDbHandle h = parseHandle(grp.value);
          if (!h.isNull())
            pDict->setAtId(OdString(pendingName, CP_UTF_8), m_db->getOdDbObjectId(h, true), grp.code == 360);
          else
            problem("dictionary entry", pendingName, "entry without object dropped");
          havePending = false;
          continue;
        }
        if (havePending && grp.code == 3)
          problem("dictionary entry", pendingName, "entry without object dropped");
        rebuilt.append(grp.code, grp.value);
      }
      // g refers to these same groups, so they can be replaced only after the loop has finished
      // with them.
      pDict->m_groups = std::move(rebuilt);
      pDict->m_hard = pDict->m_groups.getInt(280, 0) != 0;
    }
  }
}

// ---------------------------------------------------------------------------
// After the last section: links by name, standard contents, repairs

void OdDbDxfReader::finish()
{
  // Objects made below take handles above the seed the file names.
  if (m_headerSeed > m_db->m_handseed)
    m_db->m_handseed = m_headerSeed;
  // Has to be set before the standard contents are completed, so that these find the file's root
  // dictionary and do not need another.
  if (!m_firstDictionary.isNull() && m_db->m_namedObjectsDictId.isNull())
    m_db->m_namedObjectsDictId = m_firstDictionary;
  // Files up to R12 lack some tables by nature, so what is added for them goes unreported. A
  // missing layer table is reported for any version.
  const bool expectTables = m_version > OdDb::vAC12;
  m_db->completeStandardContents(expectTables || !as<OdDbSymbolTable>(m_db->m_layerTableId) ? m_pAudit : nullptr);

  // Block references find their definitions by name.
  for (const auto& insert : m_inserts)
  {
    OdDbBlockReference* pRef = as<OdDbBlockReference>(insert.first);
    if (!pRef)
      continue;
    OdDbObjectId blockId;
    auto it = m_blocksByName.find(nameKey(insert.second));
    if (it != m_blocksByName.end())
      blockId = it->second;
    // A reference without a definition stays in its block's list; only its m_blockId is left
    // unset. For the others, the block also learns who refers to it.
    if (blockId.isNull() || !as<OdDbBlockTableRecord>(blockId))
    {
      problem("block reference", text(insert.second), "block missing; reference kept without it");
      continue;
    }
    pRef->m_blockId = blockId;
    as<OdDbBlockTableRecord>(blockId)->addReferenceId(insert.first);
  }

  // Layouts and their blocks.
  for (const auto& link : m_blockLayouts)
    if (OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(link.first))
    {
      // The id is used only if a layout was read under that handle; a handle of something else
      // leaves the block without a layout.
      const OdDbObjectId layoutId = m_db->getOdDbObjectId(OdDbHandle(link.second));
      if (as<OdDbLayout>(layoutId))
        pBlock->m_layoutId = layoutId;
    }
  // Links are taken from the blocks first, and what the layouts say fills only the gaps. A block
  // named by two layouts keeps the first. Wrong links go before free blocks are looked for, since
  // a block that loses its link becomes free.
  if (OdDbDictionary* pLayouts = as<OdDbDictionary>(m_db->getLayoutDictionaryId()))
  {
    for (const auto& entry : pLayouts->m_entries)
      if (OdDbLayout* pLayout = as<OdDbLayout>(entry.id))
        if (OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(pLayout->getBlockTableRecordId()))
          if (pBlock->m_layoutId.isNull())
            pBlock->m_layoutId = entry.id;
    // A layout naming no block takes a paper space block without layout;
    // a block naming a layout that is not one loses the link.
    for (const OdDbObjectId& blockId : as<OdDbSymbolTable>(m_db->m_blockTableId)->recordIds())
      if (OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(blockId))
        if (!pBlock->m_layoutId.isNull() && !as<OdDbLayout>(pBlock->m_layoutId))
        {
          problem("block", odDbDxfUtf8(pBlock->m_name), "link to a missing layout removed");
          pBlock->m_layoutId = OdDbObjectId();
        }
    for (const auto& entry : pLayouts->m_entries)
      if (OdDbLayout* pLayout = as<OdDbLayout>(entry.id))
        if (!as<OdDbBlockTableRecord>(pLayout->getBlockTableRecordId()))
        {
          OdDbObjectId free;
          for (const OdDbObjectId& blockId : as<OdDbSymbolTable>(m_db->m_blockTableId)->recordIds())
            if (OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(blockId))
              if (pBlock->m_layoutId.isNull() && pBlock->isLayoutName())
              {
                free = blockId;
                break;
              }
          problem("layout", odDbDxfUtf8(entry.name), free.isNull() ? "names no block; left without one" : "names no block; given a paper space block");
          if (!free.isNull())
          {
            pLayout->m_groups.setHandle(330, OdUInt64(free.handle()), "AcDbLayout");
            // Set at once, so that the search for the next layout without a block does not find
            // this one again.
            as<OdDbBlockTableRecord>(free)->m_layoutId = entry.id;
          }
        }
  }

  // Further columns of texts leave their block's list for their text.
  std::unordered_map<OdDbStub*, OdDbObjectId> columnOwner;
  for (const OdDbObjectId& id : m_columnTexts)
  {
    OdDbMText* pText = as<OdDbMText>(id);
    const OdDbDxfGroups data = pText->xData(L"ACAD");
    // Handles in the extended data count as columns only after the text that begins the column
    // list. Another text in group 1000 ends it, so handles stored there for other purposes are not
    // taken.
    bool inColumns = false;
    for (auto it = data.begin(); it != data.end(); ++it)
    {
      const OdDbDxfGroups::Group g = *it;
      if (g.code == 1000)
        inColumns = g.value == "ACAD_MTEXT_COLUMNS_BEGIN";
      else if (g.code == 1005 && inColumns)
      {
        const OdDbObjectId column = m_db->getOdDbObjectId(parseHandle(g.value));
        OdDbMText* pColumn = as<OdDbMText>(column);
        // A column must be a text that was read, must not be the text itself, must have the same
        // owner and must not belong to another text already. The first text that names a column
        // keeps it.
        if (pColumn && column != id && pColumn->m_ownerId == pText->m_ownerId && !columnOwner.count(column.stub()))
        {
          columnOwner.emplace(column.stub(), id);
          pText->m_columns.push_back(column);
        }
      }
    }
  }
  if (!columnOwner.empty())
    for (const OdDbObjectId& blockId : as<OdDbSymbolTable>(m_db->m_blockTableId)->recordIds())
      if (OdDbBlockTableRecord* pBlock = as<OdDbBlockTableRecord>(blockId))
      {
        auto& list = pBlock->m_entities;
        // The test also gives the column its new owner. That works because remove_if asks exactly
        // once for each element, and the stub reaches the object whatever moves in the list.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const OdDbObjectId& e) {
                                    auto it = columnOwner.find(e.stub());
                                    if (it == columnOwner.end())
                                      return false;
                                    e.stub()->object->m_ownerId = it->second;
                                    return true;
                                  }),
                   list.end());
      }

  // The header's texts are UTF-8 already: the current layer is looked up
  // as it stands, and a name no layer has leaves layer 0 current.
  if (!m_clayerName.empty())
  {
    const OdDbObjectId id =
        OdDbSymbolTablePtr(m_db->m_layerTableId.safeOpenObject())->getAt(odDbDxfDecodeText(m_clayerName));
    // The layer must have been read and must not be erased, as an erased one cannot be current.
    if (as<OdDbLayerTableRecord>(id) && !id.isErased())
      m_db->m_clayerId = id;
    else
      problem("current layer", m_clayerName, "layer 0");
  }

  // Every object: a dangling owner is repaired; entities without line type
  // (read before the tables) take ByLayer.
  int danglingPointers = 0;
  // Walks the stubs and not the tables, so objects that nothing lists are reached too. A stub
  // without an object is a handle that was referred to but has no record in the file.
  for (OdDbStub& stub : m_db->m_stubStore)
  {
    OdDbObject* pObject = stub.object;
    if (!pObject)
    {
      ++danglingPointers;
      continue;
    }
    const OdDbObjectId owner = pObject->m_ownerId;
    // Only an owner that is named but missing is repaired; a null owner is left as it is. Entities
    // go to model space, since a dictionary cannot hold them.
    if (!owner.isNull() && (!owner.stub()->object))
    {
      problem("owner", odDbDxfUtf8(stub.handle.ascii()), "owner set to the root dictionary");
      pObject->m_ownerId = pObject->isKindOf(OdDbEntity::desc()) ? m_db->m_modelSpaceId : m_db->m_namedObjectsDictId;
    }
    if (pObject->isKindOf(OdDbEntity::desc()))
    {
      OdDbEntity* pEntity = static_cast<OdDbEntity*>(pObject);
      if (pEntity->m_linetypeId.isNull())
        pEntity->m_linetypeId = m_db->m_linetypeByLayerId;
      if (pEntity->m_layerId.isNull())
        pEntity->m_layerId = m_db->m_layerZeroId;
    }
    else if (OdDbLayerTableRecord* pLayer = OdDbLayerTableRecord::cast(pObject).get())
    {
      if (pLayer->m_linetypeId.isNull())
        pLayer->m_linetypeId = m_db->m_linetypeContinuousId;
    }
  }
  // Entered as one problem with the count, and only when there is an audit, so without one
  // m_problems does not include it.
  if (danglingPointers > 0 && m_pAudit)
    problem("handles", std::to_string(danglingPointers) + " references to objects the file does not hold",
            "left unresolved");
  m_db->m_originalVersion = m_version;
}

// ---------------------------------------------------------------------------

namespace
{
OdDbDatabasePtr readDxf(const void* data, std::size_t size, OdDbAuditInfo* pAudit, OdDbHostAppServices* pServices,
                        bool mapping)
{
  // The services' meter hears of every hundredth of the file read.
  OdDbHostAppProgressMeter* pMeter = pServices ? pServices->newProgressMeter() : nullptr;
  // Stops and returns the meter when this function ends, also when read() throws. It is declared
  // before the reader and so outlives it, which keeps the meter valid as long as the reader may
  // call it.
  struct MeterGuard
  {
    OdDbHostAppServices* pServices;
    OdDbHostAppProgressMeter* pMeter;
    ~MeterGuard()
    {
      if (pMeter)
      {
        pMeter->stop();
        pServices->releaseProgressMeter(pMeter);
      }
    }
  } guard{pServices, pMeter};
  if (pMeter)
  {
    // The limit matches progress(), which reports at most 100 steps.
    pMeter->setLimit(100);
    pMeter->start(L"Loading DXF file");
  }
  OdDbDxfReader reader(data, size, pAudit, pMeter);
  // Has to be set before read(), which may give pages back while it works. That is only right for
  // a mapped file, whose pages can be read again; pages of ordinary memory would come back as
  // zeros.
  reader.setInputIsFileMapping(mapping);
  OdDbDatabasePtr pDb = reader.read();
  pDb->setAppServices(pServices);
  return pDb;
}
} // namespace

OdDbDatabasePtr odDbReadDxf(const void* data, std::size_t size, OdDbAuditInfo* pAudit, OdDbHostAppServices* pServices)
{
  return readDxf(data, size, pAudit, pServices, false);
}

// For input that is a mapping of the file itself. Pages already read may be given back during the
// call, which keeps memory use low for large files. The mapping must start on a page boundary for
// this to take effect; otherwise the file is read just the same.
OdDbDatabasePtr odDbReadDxfMapping(const void* data, std::size_t size, OdDbAuditInfo* pAudit,
                                   OdDbHostAppServices* pServices)
{
  return readDxf(data, size, pAudit, pServices, true);
}
