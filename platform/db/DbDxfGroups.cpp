// Compact DXF group storage: encoding, lookups by code and subclass marker,
// and the number formats of DXF files.

#include "OdDbDxfGroups.h"

#include <sys/mman.h>
#include <unistd.h>
#include "DbDxfText.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "OdError.h"

namespace
{
// Packs groups one after another in m_bytes, each as a two-byte code, a four-byte length field and
// the value. Long hex values are kept as raw bytes, half the size of their text, yet the offsets
// callers see count every value as text; stored() turns such an offset into a place in m_bytes
// with the sorted marks in m_binary. Getters go from section() to find() to a parser, while
// setters end in replaceRange(), which mends the marks. Const lookups also fill caches, so an edit
// has to call changed(), and threads sharing one object need a lock around reads too.
const char kMarkerCode = 100;
// Set in a group's length when its value is kept as bytes, not as text.
const OdUInt32 kStoredAsBytes = 0x80000000u;
// Leaves the top bit of the length field free for kStoredAsBytes.
const std::size_t kMaxStoredLength = 0x7FFFFFFFu;
// Binary chunks shorter than this stay text: their mark would cost more
// than the bytes saved.
const std::size_t kMinBytesKept = 24;

// Groups follow each other without padding, so a code may sit at an odd address; memcpy reads it
// where a cast pointer could not.
inline int readCode(const char* bytes, std::size_t pos)
{
  OdInt16 code;
  std::memcpy(&code, bytes + pos, 2);
  return code;
}

// The field still carries the kStoredAsBytes bit: mask it off before using it as a length, unless
// the group is known to be text.
inline OdUInt32 readField(const char* bytes, std::size_t pos)
{
  OdUInt32 length;
  std::memcpy(&length, bytes + pos + 2, 4);
  return length;
}

// Writes the six bytes in the machine's own byte order, as readCode() and readField() expect them.
// The caller provides the room.
void putHeader(char* out, int code, OdUInt32 field)
{
  const OdInt16 c = OdInt16(code);
  std::memcpy(out, &c, 2);
  std::memcpy(out + 2, &field, 4);
}

// Makes a group as text even where append() would pack the same value into bytes. Since the flag
// is not set, replaceRange() needs no mark for what it puts in.
std::string encode(int code, std::string_view value)
{
  if (value.size() > kMaxStoredLength)
    throw OdError(eStringTooLong);
  std::string out(OdDbDxfGroups::kHeader + value.size(), '\0');
  putHeader(&out[0], code, OdUInt32(value.size()));
  if (!value.empty())
    std::memcpy(&out[6], value.data(), value.size());
  return out;
}

// Room for a real number as putDouble() writes it.
constexpr std::size_t kDoubleRoom = 32;

// A real number as the groups keep it, written to out; answers its length.
std::size_t putDouble(char* out, double value)
{
  // NaN and infinities have no form a DXF reader could take, so they are written as "0.0".
  if (!std::isfinite(value))
    value = 0.0;
  // Gives the shortest text that reads back as the same number, at most 24 characters. Two places
  // are held back for the ".0" below: 5 becomes "5" and then "5.0", while "1e+20" stays as it is.
  const auto r = std::to_chars(out, out + kDoubleRoom - 2, value);
  std::size_t n = std::size_t(r.ptr - out);
  // Readers of DXF expect a decimal point in real numbers.
  if (std::string_view(out, n).find_first_of(".eEn") == std::string_view::npos)
  {
    out[n++] = '.';
    out[n++] = '0';
  }
  return n;
}

const char kHexDigits[] = "0123456789ABCDEF";

// Upper-case hex digits to their values; 0xFF for anything else (lower
// case too: such a text would not be written back as it was read).
struct HexTable
{
  OdUInt8 value[256];
  HexTable()
  {
    std::memset(value, 0xFF, sizeof(value));
    for (int i = 0; i < 16; ++i)
      value[static_cast<unsigned char>(kHexDigits[i])] = OdUInt8(i);
  }
};
const HexTable kHex;

// Decodes plain upper-case hex text into out (size / 2 bytes); false at the
// first character that is not one.
bool decodeHex(std::string_view text, char* out)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  // An odd last character would be dropped unseen, so append() passes even lengths only. When the
  // answer is false, out may already hold some decoded bytes.
  std::size_t n = text.size() / 2;
#ifdef __SSE2__
  // Sixteen characters at a time: readers of ASCII files hand over whole
  // lines of them.
  for (; n >= 8; n -= 8, p += 16, out += 8)
  {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // These compares are signed: characters from 0x80 up count as negative and fail both the digit
    // and the letter test.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('F' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF)
      return false;
    // Digits need only '0' taken off; letters also lose the gap of 7 between '9' and 'A'. For 'A'
    // that is 0x41 - 0x30 - 7 = 10.
    const __m128i nibbles = _mm_sub_epi8(_mm_sub_epi8(v, _mm_set1_epi8('0')), _mm_and_si128(letter, _mm_set1_epi8(7)));
    // In each 16-bit lane the first character of a pair is the low byte but the high half of the
    // result. "4F" gives nibbles 4 and 15, then 0x40 | 0x0F = 0x4F.
    const __m128i high = _mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0x00FF)), 4);
    const __m128i low = _mm_srli_epi16(nibbles, 8);
    const __m128i bytes = _mm_packus_epi16(_mm_or_si128(high, low), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  }
#endif
  // Takes the pairs left over, or the whole text without SSE2. Errors are gathered and tested once
  // at the end: a 0xFF from the table sets the upper four bits of bad, which digit values of 0 to
  // 15 leave clear.
  unsigned bad = 0;
  for (std::size_t i = 0; i < n; ++i)
  {
    const unsigned hi = kHex.value[p[2 * i]], lo = kHex.value[p[2 * i + 1]];
    bad |= hi | lo;
    out[i] = char((hi << 4) | lo);
  }
  return (bad & 0xF0) == 0;
}

std::string_view trimmed(std::string_view text) { return odDbDxfTrimmed(text); }

// A number's text as from_chars takes it: trimmed, a leading "+" dropped.
std::string_view numberText(std::string_view text)
{
  text = trimmed(text);
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  return text;
}
} // namespace

// Takes the marks along but not the hex texts, which hexText() makes again when somebody asks.
OdDbDxfGroups::OdDbDxfGroups(const OdDbDxfGroups& other) : m_bytes(other.m_bytes)
{
  if (other.m_binary && !other.m_binary->marks.empty())
  {
    m_binary.reset(new Binary);
    m_binary->marks = other.m_binary->marks;
  }
}

// Both objects get changed(), because offsets and sections remembered for the old contents fit
// neither of them after the move.
OdDbDxfGroups::OdDbDxfGroups(OdDbDxfGroups&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_binary(std::move(other.m_binary))
{
  other.changed();
  changed();
}

OdDbDxfGroups& OdDbDxfGroups::operator=(const OdDbDxfGroups& other)
{
  // Needed for more than speed: the reset below would destroy the marks before they could be
  // copied.
  if (this == &other)
    return *this;
  m_bytes = other.m_bytes;
  m_binary.reset();
  if (other.m_binary && !other.m_binary->marks.empty())
  {
    m_binary.reset(new Binary);
    m_binary->marks = other.m_binary->marks;
  }
  changed();
  return *this;
}

OdDbDxfGroups& OdDbDxfGroups::operator=(OdDbDxfGroups&& other) noexcept
{
  if (this == &other)
    return *this;
  m_bytes = std::move(other.m_bytes);
  m_binary = std::move(other.m_binary);
  other.changed();
  changed();
  return *this;
}

OdDbDxfGroups::~OdDbDxfGroups() = default;

void OdDbDxfGroups::clear()
{
  m_bytes.clear();
  m_binary.reset();
  changed();
}

void OdDbDxfGroups::shrink()
{
  m_bytes.shrink();
  if (m_binary)
    m_binary->marks.shrink_to_fit();
}

// Turns an offset counted in text into a place in m_bytes. Each mark holds the offset of a binary
// group and the bytes saved up to and including it. With one 24-byte value at offset 10, the next
// group has offset 10 + 6 + 48 = 64 and is stored at 64 - 24 = 40. A group's own mark does not
// count for its start, hence the strict comparison.
std::size_t OdDbDxfGroups::stored(std::size_t offset) const
{
  if (!m_binary || m_binary->marks.empty() || offset <= m_binary->marks.front().offset)
    return offset;
  const std::vector<Mark>& marks = m_binary->marks;
  // The last mark before the offset tells how much shorter the block is
  // up to there.
  auto it = std::lower_bound(marks.begin(), marks.end(), offset,
                             [](const Mark& m, std::size_t o) { return m.offset < o; });
  return offset - std::prev(it)->saved;
}

// Makes the hex text of a binary group once and keeps it under the group's offset, so that callers
// can be given a view. The view lasts only until the groups change. m_binary must exist, which
// holds for a group flagged as bytes.
std::string_view OdDbDxfGroups::hexText(std::size_t offset, std::string_view bytes) const
{
  auto it = m_binary->texts.find(offset);
  if (it == m_binary->texts.end())
  {
    std::string text(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      text[2 * i] = kHexDigits[b >> 4];
      text[2 * i + 1] = kHexDigits[b & 15];
    }
    it = m_binary->texts.emplace(offset, std::move(text)).first;
  }
  return it->second;
}

// Looks the stored place up once; from there ++ moves both positions along without searching the
// marks again.
OdDbDxfGroups::Iterator::Iterator(const OdDbDxfGroups* groups, std::size_t pos)
    : m_groups(groups), m_pos(pos), m_stored(groups->stored(pos))
{
}

// Reads the header only. Walks that look just at codes should use this and not operator*, which
// may have to build a hex text. Neither may be called at the end.
int OdDbDxfGroups::Iterator::code() const { return readCode(m_groups->m_bytes.data(), m_stored); }

OdDbDxfGroups::Group OdDbDxfGroups::Iterator::operator*() const
{
  const char* bytes = m_groups->m_bytes.data();
  Group g;
  g.code = readCode(bytes, m_stored);
  const OdUInt32 field = readField(bytes, m_stored);
  const std::string_view value(bytes + m_stored + kHeader, field & ~kStoredAsBytes);
  g.value = (field & kStoredAsBytes) ? m_groups->hexText(m_pos, value) : value;
  return g;
}

OdDbDxfGroups::Iterator& OdDbDxfGroups::Iterator::operator++()
{
  const OdUInt32 field = readField(m_groups->m_bytes.data(), m_stored);
  const std::size_t n = field & ~kStoredAsBytes;
  // The two positions drift apart here: a 24-byte binary value moves m_stored by 30 but m_pos by
  // 54.
  m_stored += kHeader + n;
  m_pos += kHeader + ((field & kStoredAsBytes) ? 2 * n : n);
  return *this;
}

// The offset must be the start of a group. Each call searches the marks, so a plain walk is
// cheaper with one Iterator.
std::size_t OdDbDxfGroups::next(std::size_t offset) const
{
  Iterator it(this, offset);
  ++it;
  return it.offset();
}

// Gives the raw bytes of a group without making its hex text. It answers false, leaving bytes
// alone, for groups kept as text and for an offset at the end. The view points into m_bytes and
// goes stale when the block moves or is edited.
bool OdDbDxfGroups::binaryAt(std::size_t offset, std::string_view& bytes) const
{
  if (!m_binary)
    return false;
  const std::size_t s = stored(offset);
  if (s >= m_bytes.size())
    return false;
  const OdUInt32 field = readField(m_bytes.data(), s);
  if (!(field & kStoredAsBytes))
    return false;
  bytes = std::string_view(m_bytes.data() + s + kHeader, field & ~kStoredAsBytes);
  return true;
}

std::size_t OdDbDxfGroups::count() const
{
  std::size_t n = 0;
  for (Iterator it = begin(), e = end(); it != e; ++it)
    ++n;
  return n;
}

// Copies the value out first, since it may lie in the very block that appending can move.
void OdDbDxfGroups::appendOwnText(int code, std::string_view value)
{
  const std::string copy(value);
  appendText(code, copy);
}

// Packs a value into bytes when its code is a binary one and it is plain upper-case hex of even
// length with at least 48 digits. Anything else goes in as text, so what is read back is always
// what was given.
void OdDbDxfGroups::append(int code, std::string_view value)
{
  if (value.size() > kMaxStoredLength)
    throw OdError(eStringTooLong);
  if (value.size() >= 2 * kMinBytesKept && value.size() % 2 == 0 && kindOf(code) == kBinary)
  {
    // extend() below may move the block, which would leave a view into it dangling before it is
    // decoded.
    if (m_bytes.holds(value.data()))
    {
      const std::string copy(value);
      append(code, copy);
      return;
    }
    // Decoded in place; a text that turns out not to be plain hex is put
    // back as text.
    const std::size_t at = m_bytes.size(), n = value.size() / 2;
    char* p = m_bytes.extend(kHeader + n);
    putHeader(p, code, OdUInt32(n) | kStoredAsBytes);
    if (decodeHex(value, p + kHeader))
    {
      if (!m_binary)
        m_binary.reset(new Binary);
      // The new group's offset in text terms is its stored place plus the bytes saved by the
      // groups before it. Its mark then adds its own n, so saved is a running total and the marks
      // stay sorted.
      const std::size_t offset = at + savedBytes();
      m_binary->marks.push_back(Mark{offset, savedBytes() + n});
      // Last: the value may be a text made for a reader of these groups.
      changed();
      return;
    }
    m_bytes.truncate(at);
  }
  appendText(code, value);
}

// The first argument is the total stored size wanted, not the room to add; binaryChunks counts the
// marks expected on top of those present.
void OdDbDxfGroups::reserve(std::size_t bytes, std::size_t binaryChunks)
{
  const std::size_t before = m_bytes.size();
  m_bytes.reserve(bytes);
  // A large block is fresh pages of its own, all about to be written: one
  // call maps them at once instead of a page fault for each (a hint only,
  // so older kernels without it lose nothing).
  const std::size_t kPrefaultBytes = std::size_t(64) << 10;
  if (bytes >= before + kPrefaultBytes)
  {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(m_bytes.data() + before);
    const auto to = reinterpret_cast<std::uintptr_t>(m_bytes.data() + bytes);
    // Rounded inwards to whole pages, because the first and last page may also hold memory that
    // does not belong to this block.
    const std::uintptr_t first = (from + page - 1) / page * page, last = to / page * page;
    if (page && last > first)
      ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  }
  if (binaryChunks == 0)
    return;
  if (!m_binary)
    m_binary.reset(new Binary);
  m_binary->marks.reserve(m_binary->marks.size() + binaryChunks);
}

// Follows the choice append() makes, without seeing the text, so that a caller can add up the size
// for reserve(). 254 hex digits under code 310 give 6 + 127 = 133. A text that proves not to be
// plain hex takes its full length instead.
std::size_t OdDbDxfGroups::storedSizeOf(int code, std::size_t textLength)
{
  if (textLength >= 2 * kMinBytesKept && textLength % 2 == 0 && kindOf(code) == kBinary)
    return kHeader + textLength / 2;
  return kHeader + textLength;
}

void OdDbDxfGroups::tooLong() { throw OdError(eStringTooLong); }

// Makes room for n more bytes past m_size.
void OdDbDxfGroups::Bytes::grow(std::size_t n)
{
  // Keeps m_size + n from wrapping round, which would otherwise ask for a block that is too small.
  if (n > std::size_t(-1) / 2 - m_size)
    throw std::bad_alloc();
  // Doubling keeps a run of appends linear.
  std::size_t capacity = m_capacity * 2;
  if (capacity < m_size + n)
    capacity = m_size + n;
  if (capacity < 64)
    capacity = 64;
  reserve(capacity);
}

void OdDbDxfGroups::Bytes::reserve(std::size_t n)
{
  if (n <= m_capacity)
    return;
  // The old block survives a failed realloc, so m_data is replaced only after the check and the
  // groups stay intact when this throws.
  char* p = static_cast<char*>(std::realloc(m_data, n));
  if (!p)
    throw std::bad_alloc();
  m_data = p;
  m_capacity = n;
}

void OdDbDxfGroups::Bytes::shrink()
{
  if (m_size == m_capacity)
    return;
  // What realloc does with size 0 differs between libraries, so an empty block is freed here.
  if (m_size == 0)
  {
    std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    return;
  }
  // A failure is no error: the larger block simply stays in use.
  if (char* p = static_cast<char*>(std::realloc(m_data, m_size)))
  {
    m_data = p;
    m_capacity = m_size;
  }
}

// Puts m bytes in place of the n at pos. The tail is measured before m_size changes: with size
// 100, pos 10, n 8 and m 14, the 82 bytes from 18 on move to 24 and the size becomes 106. The
// source must not lie in this block, since extend() may move it and the tail may slide over it.
void OdDbDxfGroups::Bytes::replace(std::size_t pos, std::size_t n, const char* p, std::size_t m)
{
  const std::size_t tail = m_size - pos - n;
  if (m > n)
    extend(m - n);
  else
    m_size -= n - m;
  // A value replaced by one of the same size moves nothing.
  if (m != n)
    std::memmove(m_data + pos + m, m_data + pos + n, tail);
  // Removals pass an empty view whose pointer is null, which memcpy must not be given even for no
  // bytes.
  if (m)
    std::memcpy(m_data + pos, p, m);
}

// Keeps the bytes as they are whatever kind the code has; only append() asks for a binary code.
void OdDbDxfGroups::appendBinary(int code, const void* bytes, std::size_t size)
{
  const char* p = static_cast<const char*>(bytes);
  // Short data is turned into hex first. At most 23 bytes make 46 digits, below the 48 from which
  // append() packs, so it stays text.
  if (size < kMinBytesKept)
  {
    char text[2 * kMinBytesKept];
    for (std::size_t i = 0; i < size; ++i)
    {
      const unsigned char b = static_cast<unsigned char>(p[i]);
      text[2 * i] = kHexDigits[b >> 4];
      text[2 * i + 1] = kHexDigits[b & 15];
    }
    append(code, std::string_view(text, 2 * size));
    return;
  }
  // Its text must fit a group too.
  if (size > kMaxStoredLength / 2)
    throw OdError(eStringTooLong);
  if (m_bytes.holds(p))
  {
    const std::string copy(p, size);
    appendBinary(code, copy.data(), copy.size());
    return;
  }
  changed();
  // Read before the block grows, as it has to be the start of the new group and not its end.
  const std::size_t offset = byteSize();
  char* out = m_bytes.extend(kHeader + size);
  putHeader(out, code, OdUInt32(size) | kStoredAsBytes);
  std::memcpy(out + kHeader, p, size);
  if (!m_binary)
    m_binary.reset(new Binary);
  m_binary->marks.push_back(Mark{offset, savedBytes() + size});
}

// Copies the stored form directly, so no hex text is made for a binary group. A long hex value
// that set() left as text may get packed on the way, which changes its stored size but not what
// readers see.
void OdDbDxfGroups::appendCopy(const OdDbDxfGroups& source, std::size_t offset)
{
  const std::size_t s = source.stored(offset);
  const int code = readCode(source.m_bytes.data(), s);
  const OdUInt32 field = readField(source.m_bytes.data(), s);
  const char* value = source.m_bytes.data() + s + kHeader;
  if (field & kStoredAsBytes)
    appendBinary(code, value, field & ~kStoredAsBytes);
  else
    append(code, std::string_view(value, field));
}

// The one place where groups are replaced, inserted (from equals to) or removed (encoded is
// empty). Both offsets count in text and must be group boundaries, and encoded must hold complete
// text groups from outside m_bytes, since no marks are made for it.
void OdDbDxfGroups::replaceRange(std::size_t from, std::size_t to, std::string_view encoded)
{
  changed();
  // Both places are worked out while the marks still describe the old contents.
  const std::size_t storedFrom = stored(from), storedTo = stored(to);
  m_bytes.replace(storedFrom, storedTo - storedFrom, encoded.data(), encoded.size());
  if (!m_binary || m_binary->marks.empty())
    return;
  // Marks of the groups replaced go; those after move with the text.
  std::vector<Mark>& marks = m_binary->marks;
  auto byOffset = [](const Mark& m, std::size_t o) { return m.offset < o; };
  // Marks in [first, last) belong to groups that go. The running totals after them lose just what
  // those groups saved.
  const auto first = std::lower_bound(marks.begin(), marks.end(), from, byOffset);
  const auto last = std::lower_bound(first, marks.end(), to, byOffset);
  const std::size_t savedBefore = first == marks.begin() ? 0 : std::prev(first)->saved;
  const std::size_t savedGone = (last == marks.begin() ? 0 : std::prev(last)->saved) - savedBefore;
  // With marks {100, 30} and {200, 70}, replacing the group from 100 to 166 by 20 bytes leaves one
  // mark: offset 200 - 66 + 20 = 154, saved 70 - 30 = 40.
  for (auto it = last; it != marks.end(); ++it)
  {
    it->offset = it->offset - (to - from) + encoded.size();
    it->saved -= savedGone;
  }
  marks.erase(first, last);
}

void OdDbDxfGroups::append(int code, double value)
{
  append(code, formatDouble(value));
}

void OdDbDxfGroups::append(int code, OdInt64 value)
{
  // The longest value, -9223372036854775808, takes 20 characters.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  append(code, std::string_view(buf, std::size_t(r.ptr - buf)));
}

void OdDbDxfGroups::appendHandle(int code, OdUInt64 handle)
{
  append(code, formatHandle(handle));
}

// DXF spreads a point over three codes ten apart: 10, 20, 30 or 11, 21, 31.
void OdDbDxfGroups::appendPoint(int code, const OdGePoint3d& point)
{
  append(code, point.x);
  append(code + 10, point.y);
  append(code + 20, point.z);
}

// The marks of other are shifted by the size and savings this object had before, so they are read
// first. They are also copied, because other may be this object and its own vector would grow
// during the loop.
void OdDbDxfGroups::appendAll(const OdDbDxfGroups& other)
{
  const std::size_t base = byteSize(), baseSaved = savedBytes();
  std::vector<Mark> marks;
  if (other.m_binary)
    marks = other.m_binary->marks;
  m_bytes.append(other.m_bytes.data(), other.m_bytes.size());
  changed();
  if (marks.empty())
    return;
  if (!m_binary)
    m_binary.reset(new Binary);
  for (const Mark& m : marks)
    m_binary->marks.push_back(Mark{base + m.offset, baseSaved + m.saved});
}

// Two objects are equal when their groups read the same, even if one keeps a value as bytes and
// the other as text. Only when neither holds packed values can the blocks be compared directly.
bool OdDbDxfGroups::operator==(const OdDbDxfGroups& other) const
{
  if (savedBytes() == 0 && other.savedBytes() == 0)
    return m_bytes == other.m_bytes;
  if (byteSize() != other.byteSize())
    return false;
  // Compared group by group as text, without keeping the texts made.
  auto textOf = [](const OdDbDxfGroups& g, const Iterator& it) {
    std::string_view bytes;
    if (!g.binaryAt(it.offset(), bytes))
    {
      const std::size_t s = g.stored(it.offset());
      return std::string(g.m_bytes.data() + s + kHeader, readField(g.m_bytes.data(), s));
    }
    std::string text(bytes.size() * 2, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      text[2 * i] = kHexDigits[b >> 4];
      text[2 * i + 1] = kHexDigits[b & 15];
    }
    return text;
  };
  Iterator a = begin(), b = other.begin();
  const Iterator ea = end(), eb = other.end();
  for (; a != ea && b != eb; ++a, ++b)
    if (a.code() != b.code() || textOf(*this, a) != textOf(other, b))
      return false;
  return a == ea && b == eb;
}

// Extended data starts at the first 1001 group; without one the answer is the end of the body. The
// result is kept in m_xdata, where npos means not looked up yet.
std::size_t OdDbDxfGroups::xdataOffset() const
{
  if (m_xdata != npos)
    return m_xdata;
  for (Iterator it = begin(), e = end(); it != e; ++it)
    if (it.code() == 1001)
      return m_xdata = it.offset();
  return m_xdata = byteSize();
}

// Remembers the last section asked for, since getters tend to ask for the same one in a row. Only
// the marker's pointer is kept, so its text has to stay alive and unchanged, as a string literal
// does.
OdDbDxfGroups::Section OdDbDxfGroups::section(const char* marker) const
{
  if (marker && m_lastMarker && (marker == m_lastMarker || std::strcmp(marker, m_lastMarker) == 0))
    return m_lastSection;
  const Section s = findSection(marker);
  if (marker)
  {
    m_lastMarker = marker;
    m_lastSection = s;
  }
  return s;
}

// Answers the groups after the marker up to the next marker or the extended data. Without a marker
// name it is all up to the extended data. If the body has other markers but not this one, begin
// stays npos.
OdDbDxfGroups::Section OdDbDxfGroups::findSection(const char* marker) const
{
  Section s;
  if (!marker)
  {
    s.begin = 0;
    s.end = xdataOffset();
    return s;
  }
  bool anyMarker = false;
  const std::string_view wanted(marker);
  // One walk finds the marker, the end of its section and, on the way, the
  // start of extended data: a class's last section (a long polyline's
  // vertices) is not walked twice.
  const std::size_t size = byteSize();
  Iterator it = begin();
  for (; it.offset() < size && (m_xdata == npos || it.offset() < m_xdata); ++it)
  {
    const int code = it.code();
    if (code == 1001)
    {
      m_xdata = it.offset();
      break;
    }
    if (code != kMarkerCode)
      continue;
    // The wanted marker was passed earlier, so this next one ends the section. A second marker of
    // the same name is therefore not looked at.
    if (s.begin != npos)
    {
      s.end = it.offset();
      return s;
    }
    anyMarker = true;
    if ((*it).value == wanted)
    {
      Iterator after = it;
      s.begin = (++after).offset();
    }
  }
  // The walk reached the end without meeting a 1001 group, so xdataOffset() below need not walk
  // again.
  if (it.offset() >= size)
    m_xdata = size;
  const std::size_t xdata = xdataOffset();
  if (s.begin != npos)
  {
    s.end = xdata;
    return s;
  }
  // A body without any marker is a file's without subclass data (R12):
  // the whole body is the section. An empty body (an object made in code)
  // has no section yet, so that setters add the marker first.
  if (!anyMarker && xdata > 0)
  {
    s.begin = 0;
    s.end = xdata;
  }
  return s;
}

// Searches from one group boundary up to, but not including, to; npos means the end of the body.
// Codes below 1000 stop at the extended data, while codes from 1000 up are searched for inside it
// as well.
std::size_t OdDbDxfGroups::find(int code, std::size_t from, std::size_t to) const
{
  const std::size_t size = byteSize();
  if (to == npos || to > size)
    to = size;
  for (Iterator it(this, from); it.offset() < to; ++it)
  {
    const int c = it.code();
    if (c == code)
      return it.offset();
    if (c == 1001 && code < 1000)
      return npos;
  }
  return npos;
}

std::size_t OdDbDxfGroups::find(int code, const char* marker) const
{
  const Section s = section(marker);
  if (!s.found())
    return npos;
  return find(code, s.begin, s.end);
}

// The default comes back both when the group is absent and when its text is no number, so callers
// cannot tell the two apart.
double OdDbDxfGroups::getDouble(int code, double def, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  double v;
  return pos != npos && parseDouble(at(pos).value, v) ? v : def;
}

OdInt64 OdDbDxfGroups::getInt(int code, OdInt64 def, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  OdInt64 v;
  return pos != npos && parseInt(at(pos).value, v) ? v : def;
}

// The view is empty for a missing group and for one with an empty value. It points into these
// groups or their hex texts, so copy it before changing them.
std::string_view OdDbDxfGroups::getText(int code, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  return pos != npos ? at(pos).value : std::string_view();
}

// 0 stands for a missing or unreadable handle.
OdUInt64 OdDbDxfGroups::getHandle(int code, const char* marker) const
{
  const std::size_t pos = find(code, marker);
  OdUInt64 v;
  return pos != npos && parseHandle(at(pos).value, v) ? v : 0;
}

OdGePoint3d OdDbDxfGroups::getPoint(int code, const OdGePoint3d& def, const char* marker) const
{
  const Section s = section(marker);
  if (!s.found())
    return def;
  const std::size_t pos = find(code, s.begin, s.end);
  if (pos == npos)
    return def;
  return pointAt(pos, s.end, def);
}

// Reads x at offset and takes y and z only if they follow directly and before end. If code + 10
// does not come next, y and z both keep the default; once y's group is there, a missing or
// unreadable z becomes 0.
OdGePoint3d OdDbDxfGroups::pointAt(std::size_t offset, std::size_t end, const OdGePoint3d& def) const
{
  OdGePoint3d p = def;
  double v;
  Iterator it(this, offset);
  const int code = it.code();
  if (parseDouble((*it).value, v))
    p.x = v;
  // The coordinates follow each other; a missing z (2D points) keeps 0.
  ++it;
  if (it.offset() < end && it.code() == code + 10)
  {
    if (parseDouble((*it).value, v))
      p.y = v;
    ++it;
    if (it.offset() < end && it.code() == code + 20 && parseDouble((*it).value, v))
      p.z = v;
    else
      p.z = 0.0;
  }
  return p;
}

// The value may be a view of these groups: encode() copies it before replaceRange() touches
// anything.
void OdDbDxfGroups::insert(std::size_t offset, int code, std::string_view value)
{
  replaceRange(offset, offset, encode(code, value));
}

// Only this one group is exchanged. A packed value becomes text here, and its mark goes with it.
void OdDbDxfGroups::replaceGroup(std::size_t offset, int code, std::string_view value)
{
  replaceRange(offset, next(offset), encode(code, value));
}

void OdDbDxfGroups::set(int code, std::string_view text, const char* marker)
{
  // The value may be a view of these groups, which the marker added first
  // would move.
  const std::string value(text);
  Section s = section(marker);
  if (!s.found())
  {
    const std::size_t xdata = xdataOffset();
    insert(xdata, kMarkerCode, marker);
    // The new section is empty and starts right behind its marker, so the search below finds
    // nothing and the value goes in at that spot, still ahead of the extended data.
    s.begin = s.end = next(xdata);
  }
  // Only the first group with the code is replaced; later ones in the section stay.
  const std::size_t pos = find(code, s.begin, s.end);
  if (pos == npos)
  {
    insert(s.end, code, value);
    return;
  }
  replaceRange(pos, next(pos), encode(code, value));
}

void OdDbDxfGroups::setDouble(int code, double value, const char* marker)
{
  set(code, formatDouble(value), marker);
}

void OdDbDxfGroups::setInt(int code, OdInt64 value, const char* marker)
{
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof(buf), value);
  set(code, std::string_view(buf, std::size_t(r.ptr - buf)), marker);
}

void OdDbDxfGroups::setHandle(int code, OdUInt64 handle, const char* marker)
{
  set(code, formatHandle(handle), marker);
}

void OdDbDxfGroups::setPoint(int code, const OdGePoint3d& point, const char* marker)
{
  // The three coordinates replace the old ones where x stood (or go at
  // the end of the section), always together and in order.
  Section s = section(marker);
  if (!s.found())
  {
    const std::size_t xdata = xdataOffset();
    insert(xdata, kMarkerCode, marker);
    s = section(marker);
  }
  std::size_t at = find(code, s.begin, s.end);
  if (at == npos)
    at = s.end;
  // All groups of the three codes go, not just the first of each. Both end and at count in text,
  // as pos does, and shrink by the size removed. When x itself goes, at equals pos and keeps its
  // place.
  std::size_t pos = s.begin, end = s.end;
  while (pos < end)
  {
    const int c = Iterator(this, pos).code();
    const std::size_t after = next(pos);
    if (c == code || c == code + 10 || c == code + 20)
    {
      const std::size_t n = after - pos;
      replaceRange(pos, after, std::string_view());
      end -= n;
      if (at > pos)
        at -= n;
      continue;
    }
    pos = after;
  }
  // Made in place: points are set for every vertex an import makes.
  char groups[3 * (kHeader + kDoubleRoom)];
  std::size_t size = 0;
  const double xyz[3] = {point.x, point.y, point.z};
  for (int i = 0; i < 3; ++i)
  {
    const std::size_t n = putDouble(groups + size + kHeader, xyz[i]);
    putHeader(groups + size, code + 10 * i, OdUInt32(n));
    size += kHeader + n;
  }
  // Three groups go in with one call, so the tail of the block moves once and not three times.
  replaceRange(at, at, std::string_view(groups, size));
}

// Takes out every group with the code in the section but leaves the marker, even if nothing
// follows it any more.
void OdDbDxfGroups::remove(int code, const char* marker)
{
  Section s = section(marker);
  if (!s.found())
    return;
  std::size_t pos = s.begin;
  std::size_t end = s.end;
  while (pos < end)
  {
    const std::size_t after = next(pos);
    if (Iterator(this, pos).code() == code)
    {
      // pos is not advanced, because the following group has moved into this place; this way two
      // equal codes in a row both go.
      replaceRange(pos, after, std::string_view());
      end -= after - pos;
    }
    else
      pos = after;
  }
}

std::string OdDbDxfGroups::formatDouble(double value)
{
  char buf[kDoubleRoom];
  return std::string(buf, putDouble(buf, value));
}

std::string OdDbDxfGroups::formatHandle(OdUInt64 handle)
{
  // Sixteen hex digits for 64 bits and the closing zero fit with room to spare.
  char buf[20];
  std::snprintf(buf, sizeof(buf), "%llX", static_cast<unsigned long long>(handle));
  return buf;
}

// Reads the number at the start of the text; characters after it are not looked at, unlike in the
// strict check of parseInt(). 1e-400 gives 0 and true, 1e400 gives false.
bool OdDbDxfGroups::parseDouble(std::string_view text, double& value)
{
  text = numberText(text);
  if (text.empty())
    return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc::result_out_of_range)
  {
    // Tiny values read as 0; huge ones are no usable number.
    value = 0.0;
    return text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
  }
  if (r.ec != std::errc())
    return false;
  if (!std::isfinite(value))
    return false;
  return true;
}

bool OdDbDxfGroups::parseInt(std::string_view text, OdInt64& value)
{
  text = numberText(text);
  if (text.empty())
    return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc() && r.ptr == text.data() + text.size())
    return true;
  // Some writers put reals where integers belong ("1.0").
  double d;
  // The limits lie just inside the 64-bit range of about 9.22e18, as casting a larger real would
  // be undefined. "1.0" stops at the point above and gives 1 here, "2.9" gives 2, and
  // 99999999999999999999 is refused.
  if (parseDouble(text, d) && d > -9.2e18 && d < 9.2e18)
  {
    value = OdInt64(d);
    return true;
  }
  return false;
}

// Accepts hex digits of either case, but no sign and no "0x". More than 16 characters are refused
// even if they begin with zeros, and so is anything left over after the digits.
bool OdDbDxfGroups::parseHandle(std::string_view text, OdUInt64& value)
{
  text = trimmed(text);
  if (text.empty() || text.size() > 16)
    return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

namespace
{
// Codes outside the ranges, such as 85 or 200, count as text, which keeps their values just as
// they were read.
constexpr OdDbDxfGroups::Kind kindByRanges(int code)
{
  using K = OdDbDxfGroups;
  if (code >= 0 && code <= 9)
    return K::kText;
  if (code == 105)
    return K::kHandle;
  if (code >= 10 && code <= 59)
    return K::kDouble;
  if (code >= 60 && code <= 79)
    return K::kInt16;
  if (code >= 90 && code <= 99)
    return K::kInt32;
  if (code == 100 || code == 101 || code == 102)
    return K::kText;
  if (code >= 110 && code <= 149)
    return K::kDouble;
  if (code >= 160 && code <= 169)
    return K::kInt64;
  if (code >= 170 && code <= 179)
    return K::kInt16;
  if (code >= 210 && code <= 239)
    return K::kDouble;
  if (code >= 270 && code <= 289)
    return K::kInt16;
  if (code >= 290 && code <= 299)
    return K::kBool;
  if (code >= 300 && code <= 309)
    return K::kText;
  if (code >= 310 && code <= 319)
    return K::kBinary;
  if (code >= 320 && code <= 369)
    return K::kHandle;
  if (code >= 370 && code <= 389)
    return K::kInt16;
  if (code >= 390 && code <= 399)
    return K::kHandle;
  if (code >= 400 && code <= 409)
    return K::kInt16;
  if (code >= 410 && code <= 419)
    return K::kText;
  if (code >= 420 && code <= 429)
    return K::kInt32;
  if (code >= 430 && code <= 439)
    return K::kText;
  if (code >= 440 && code <= 449)
    return K::kInt32;
  if (code >= 450 && code <= 459)
    return K::kInt32;
  if (code >= 460 && code <= 469)
    return K::kDouble;
  if (code >= 470 && code <= 479)
    return K::kText;
  if (code >= 480 && code <= 481)
    return K::kHandle;
  if (code == 999)
    return K::kText;
  if (code >= 1000 && code <= 1003)
    return K::kText;
  if (code == 1004)
    return K::kBinary;
  if (code == 1005)
    return K::kHandle;
  if (code >= 1006 && code <= 1009)
    return K::kText;
  if (code >= 1010 && code <= 1059)
    return K::kDouble;
  if (code >= 1060 && code <= 1070)
    return K::kInt16;
  if (code == 1071)
    return K::kInt32;
  return K::kText;
}

// 1072 entries cover codes 0 to 1071, the highest one the ranges name. A wider range above needs a
// larger table, and a larger type in the declaration of kKinds.
constexpr std::array<OdUInt8, 1072> kindTable()
{
  std::array<OdUInt8, 1072> t{};
  for (int c = 0; c < 1072; ++c)
    t[std::size_t(c)] = OdUInt8(kindByRanges(c));
  return t;
}
} // namespace

// Every group's kind is asked for while reading: a table made at compile
// time from the ranges above.
const std::array<OdUInt8, 1072> OdDbDxfGroups::kKinds = kindTable();

// These are the codes of kind kHandle except 105, which holds the object's own handle in a
// DIMSTYLE and so points to nothing else. A handle code added to the ranges has to be added here
// by hand if it refers to another object.
bool OdDbDxfGroups::isHandleReference(int code)
{
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 ||
         code == 1005;
}
