/*
 * Turns the definitions of a tag set into stored bytes and back: standard tag entries, two kinds
 * that hold a plain data block, and XML documents. The string helpers come first, because the
 * entry code builds on them: a text is stored as single bytes or, behind a mark, as 16-bit units,
 * and ends with a zero. Setters and the XML reader put new content into the definition and then
 * call changed(), which hands the definition to its owning set; if that throws, the former content
 * is put back. A definition without an owner simply keeps the change. The entry reader and writer
 * must keep the same field order, as must the two sides of the XML form.
 */
#include "tags/DgTagDefinitions.h"

#include <algorithm>
#include <cstring>

#include "record/DgChunk.h"
#include "record/DgRecordBytes.h"
#include "tags/DgTagElements.h"
#include "OdByteReader.h"
#include "OdError.h"

using namespace OdDgRecordFields;

namespace
{
// A stored value length word holds at most this many characters or bytes.
constexpr std::size_t kValueLengthLimit = 0x7FFF;
// No XML document of a set inflates past this.
constexpr std::size_t kXmlInflateLimit = 64u * 1024u * 1024u;

// The cast to unsigned makes a negative wchar_t count as large instead of slipping under 255. An
// empty text fits, so it is stored as a lone zero byte.
bool fitsBytes(const OdString& text)
{
  for (int i = 0; i < text.getLength(); ++i)
    if (static_cast<OdUInt32>(text[i]) > 255)
      return false;
  return true;
}

// Each byte becomes the character of the same code, 0 to 255, with no code page applied. The
// terminator is consumed but not stored, so the reader ends up on the field that follows.
OdString readNarrow(OdByteReader& in)
{
  std::wstring s;
  for (OdUInt8 b = in.readU8(); b != 0; b = in.readU8())
    s.push_back(static_cast<wchar_t>(b));
  return OdString(s.c_str());
}

// A high surrogate followed by a low one is one character.
void appendUnit(std::wstring& s, OdUInt16 u)
{
  // A low surrogate joins only when the character just before it is a high one; otherwise it is
  // kept as a character of its own. A joined character lies above 0xFFFF, so it cannot be taken
  // for a high surrogate by the next unit.
  if (u >= 0xDC00 && u <= 0xDFFF && !s.empty())
  {
    const OdUInt32 high = static_cast<OdUInt32>(s.back());
    if (high >= 0xD800 && high <= 0xDBFF)
    {
      s.back() = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
      return;
    }
  }
  s.push_back(static_cast<wchar_t>(u));
}

OdString readUnits(OdByteReader& in)
{
  std::wstring s;
  for (OdUInt16 u = in.readU16(); u != 0; u = in.readU16())
    appendUnit(s, u);
  return OdString(s.c_str());
}
} // namespace

// Appends the text as 16-bit units without a terminator; the callers add one where their format
// needs it. A character above 0xFFFF becomes a surrogate pair: for 0x1F600 the remainder is
// 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void odDgPutTagUnits(std::vector<OdUInt8>& out, const OdString& text)
{
  for (int i = 0; i < text.getLength(); ++i)
  {
    const OdUInt32 c = static_cast<OdUInt32>(text[i]);
    if (c > 0xFFFF && c <= 0x10FFFF)
    {
      putU16(out, static_cast<OdUInt16>(0xD800 + ((c - 0x10000) >> 10)));
      putU16(out, static_cast<OdUInt16>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
      putU16(out, static_cast<OdUInt16>(c));
  }
}

namespace
{
constexpr std::size_t kUnitBlock = 256;

// One block of units as they stand, and whether a surrogate was among
// them (not where: that is looked for only in the rare text that has one).
// A fixed count, pointers that cannot overlap and no exit inside: the
// compiler makes vector code of it.
OdUInt16 unitsAsTheyStand(const OdUInt8* __restrict bytes, wchar_t* __restrict out)
{
  OdUInt16 surrogates = 0;
  for (std::size_t k = 0; k < kUnitBlock; ++k)
  {
    OdUInt16 u;
    // Copied rather than read through a cast pointer, since the units may start at an odd address.
    std::memcpy(&u, bytes + 2 * k, 2);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // The stored units are little-endian, so a big-endian machine swaps the two bytes.
    u = static_cast<OdUInt16>(u >> 8 | u << 8);
#endif
    // The top five bits are the same for all of 0xD800 to 0xDFFF, so one masked comparison covers
    // high and low surrogates. The result is or-ed in rather than branched on, to keep the loop
    // free of exits.
    surrogates |= static_cast<OdUInt16>(((u & 0xF800) ^ 0xD800) == 0);
    out[k] = static_cast<wchar_t>(u);
  }
  return surrogates;
}
} // namespace

// The caller must supply 2 * count readable bytes; nothing here checks it. They are taken as
// little-endian units.
OdString odDgTagUnitsText(const OdUInt8* bytes, std::size_t count)
{
  // appendUnit's rule, written into a text sized once: the large schema
  // documents are millions of units, nearly always without a surrogate.
  // A first pass takes every unit as it stands and only notes whether a
  // surrogate was among them.
  std::wstring s(count, L'\0');
  // With a count of 0 this is the address of the string's own terminator, which is valid, and
  // neither loop runs.
  wchar_t* out = &s[0];
  OdUInt32 surrogates = 0;
  std::size_t i = 0;
  // Whole blocks first, then the rest one unit at a time: 600 units make two blocks of 256 and 88
  // single steps.
  for (; i + kUnitBlock <= count; i += kUnitBlock)
    surrogates |= unitsAsTheyStand(bytes + 2 * i, out + i);
  for (; i < count; ++i)
  {
    const OdUInt32 u = OdUInt32(bytes[2 * i]) | OdUInt32(bytes[2 * i + 1]) << 8;
    out[i] = static_cast<wchar_t>(u);
    surrogates |= (u & 0xF800) == 0xD800;
  }
  if (surrogates)
  {
    // Up to the first surrogate every unit is one character as it stands;
    // from there on pairs join.
    std::size_t n = 0;
    // Needs no bound: the flag is set only if some unit is a surrogate, so the search stops inside
    // the text.
    while ((static_cast<OdUInt32>(out[n]) & 0xF800) != 0xD800)
      ++n;
    // Units are read again from the bytes while the text is rewritten in place; n never gets ahead
    // of i. For 0041 D83D DE00 0042 the search stops at n = 1, D83D is stored there, DE00 joins it
    // to 0x1F600, and 0042 goes to position 2, so the text is cut to 3 characters.
    for (i = n; i < count; ++i)
    {
      const OdUInt32 u = static_cast<OdUInt32>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      if (u >= 0xDC00 && u <= 0xDFFF && n > 0)
      {
        const OdUInt32 high = static_cast<OdUInt32>(out[n - 1]);
        if (high >= 0xD800 && high <= 0xDBFF)
        {
          out[n - 1] = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
          continue;
        }
      }
      out[n++] = static_cast<wchar_t>(u);
    }
    s.resize(n);
  }
  // Handed over, not copied: the text ends at its first zero as before.
  return OdString(std::move(s));
}

// ---------------------------------------------------------------------------
// Tag strings

void odDgWriteTagString(std::vector<OdUInt8>& out, const OdString& text)
{
  // One character above 255 moves the whole text to the marked form: "A" is stored as the bytes 41
  // and 0, while a text of the one character 0x0416 becomes the mark FF FD, the unit 0x0416 and a
  // zero unit.
  if (fitsBytes(text))
  {
    for (int i = 0; i < text.getLength(); ++i)
      out.push_back(static_cast<OdUInt8>(text[i]));
    out.push_back(0);
    return;
  }
  out.push_back(0xFF);
  out.push_back(0xFD);
  odDgPutTagUnits(out, text);
  putU16(out, 0);
}

// Tells the stored forms apart by the first bytes and leaves the reader behind the terminator. The
// start position is kept because a text without a mark has to be read again from its first byte.
OdString odDgReadTagString(OdByteReader& in)
{
  const std::size_t p = in.tell();
  const OdUInt8 b1 = in.readU8();
  if (b1 == 0)
    return OdString();
  // Reading a second byte is in order here: the first was not zero, so at least the terminator
  // follows. For a text of one character this byte is that terminator, and the seek below gives it
  // back.
  const OdUInt8 b2 = in.readU8();
  if (b1 != 0xFF || b2 <= 0xF0)
  {
    in.seek(p);
    return readNarrow(in);
  }
  if (b2 == 0xFD)
    return readUnits(in);
  // Other marks need two more bytes. After FF FE, the bytes 01 00 mean that single bytes follow;
  // with anything else those two bytes already belong to the text, so the reader goes back to just
  // behind the mark and reads units.
  const OdUInt8 b3 = in.readU8();
  const OdUInt8 b4 = in.readU8();
  if (b3 == 0x01 && b4 == 0x00)
    return readNarrow(in);
  in.seek(p + 2);
  return readUnits(in);
}

// Keeps the bytes raw, with mark and terminator, so that writeEntry can put them back unchanged.
// The result is never empty and ends with a zero, which is also what setExtraText demands.
std::vector<OdUInt8> odDgReadTagExtraText(OdByteReader& in)
{
  std::vector<OdUInt8> text;
  const OdUInt8 first = in.readU8();
  text.push_back(first);
  if (first == 0)
    return text;
  const OdUInt8 second = in.readU8();
  text.push_back(second);
  if (first == 0xFF && (second == 0xFE || second == 0xFD))
  {
    // The end is tested on whole pairs. In 41 00 00 42 the two zeros belong to different units and
    // do not end the text.
    for (;;)
    {
      const OdUInt8 lo = in.readU8(), hi = in.readU8();
      text.push_back(lo);
      text.push_back(hi);
      if (lo == 0 && hi == 0)
        return text;
    }
  }
  // Starts from the second byte, already stored: if that is the terminator, nothing more is read.
  for (OdUInt8 b = second; b != 0;)
  {
    b = in.readU8();
    text.push_back(b);
  }
  return text;
}

// ---------------------------------------------------------------------------
// Run-time classes: the kinds are told apart by class, and none is made
// by name.

#define DG_TAG_DEFINITION_MEMBERS(Name)                                                           \
  RX_DEFINE_CLASS_MEMBERS(Name, OdRxObject, #Name, false)                                         \
  OdRxObjectPtr Name::pseudoConstructor() { return OdRxObjectPtr(); }
DG_TAG_DEFINITION_MEMBERS(OdDgTagDefinition)
DG_TAG_DEFINITION_MEMBERS(OdDgTagDefinitionDgnStore)
DG_TAG_DEFINITION_MEMBERS(OdDgTagDefinitionDgnOle)
DG_TAG_DEFINITION_MEMBERS(OdDgTagDefinitionXml)
#undef DG_TAG_DEFINITION_MEMBERS

// A standard definition needs its type, id and name.
OdSmartPtr<OdDgTagDefinition> OdDgTagDefinition::createObject() { throw OdError(eNotApplicable); }
// Unlike a standard definition, the block and XML kinds can be made without arguments and filled
// afterwards through their setters or readFromBytes.
OdSmartPtr<OdDgTagDefinitionDgnStore> OdDgTagDefinitionDgnStore::createObject()
{
  return OdRxObjectImpl<OdDgTagDefinitionDgnStore>::createObject();
}
OdSmartPtr<OdDgTagDefinitionDgnOle> OdDgTagDefinitionDgnOle::createObject()
{
  return OdRxObjectImpl<OdDgTagDefinitionDgnOle>::createObject();
}
OdSmartPtr<OdDgTagDefinitionXml> OdDgTagDefinitionXml::createObject()
{
  return OdRxObjectImpl<OdDgTagDefinitionXml>::createObject();
}

// Each undo step is added right after its class is initialized, so if a later step throws, the
// list holds just the classes that are done.
void odDgRegisterTagDefinitionClasses(std::vector<std::function<void()>>& undo)
{
  OdDgTagDefinition::rxInit();
  undo.push_back([] { OdDgTagDefinition::rxUninit(); });
  OdDgTagDefinitionDgnStore::rxInit();
  undo.push_back([] { OdDgTagDefinitionDgnStore::rxUninit(); });
  OdDgTagDefinitionDgnOle::rxInit();
  undo.push_back([] { OdDgTagDefinitionDgnOle::rxUninit(); });
  OdDgTagDefinitionXml::rxInit();
  undo.push_back([] { OdDgTagDefinitionXml::rxUninit(); });
}

// With no owner, or an owner whose set is gone, this does nothing. When the set answers that it
// does not hold the definition, the link is dropped and later changes stay local. An exception
// from the set passes through to the setter, which relies on it to restore the old value.
void OdDgTagDefinitionLink::changed(const OdRxObject& self)
{
  // A definition the set no longer holds keeps its change to itself.
  if (m_owner && m_owner->set && !m_owner->set->storeDefinition(self))
    m_owner.reset();
}

// ---------------------------------------------------------------------------
// Standard definitions

OdDgTagDefinitionPtr OdDgTagDefinition::createObject(OdUInt16 type, OdUInt16 id, const OdString& name)
{
  // The type is not checked here; readEntry checks it before calling. Members are assigned
  // directly, as a new definition has no set to tell yet.
  OdDgTagDefinitionPtr d = OdRxObjectImpl<OdDgTagDefinition>::createObject();
  d->m_type = type;
  d->m_id = id;
  d->m_name = name;
  return d;
}

// Each value type has its own member, and the type decides which one is stored. Asking for another
// would return a value that has nothing to do with the entry, so it throws instead.
void OdDgTagDefinition::requireType(OdUInt16 type) const
{
  if (m_type != type)
    throw OdError(eInvalidInput);
}

// Each setter changes a copy first, so that a set that refuses the change
// (not open for write) leaves the definition as it was.
#define DG_TAG_DEFINITION_CHANGE(Member, Value)                                                   \
  const auto before = Member;                                                                     \
  Member = Value;                                                                                 \
  try                                                                                             \
  {                                                                                               \
    changed(*this);                                                                               \
  }                                                                                               \
  catch (...)                                                                                     \
  {                                                                                               \
    Member = before;                                                                              \
    throw;                                                                                        \
  }

// The new value must be in the member before changed() runs, because the set is given only the
// definition itself to store.
void OdDgTagDefinition::setName(const OdString& name) { DG_TAG_DEFINITION_CHANGE(m_name, name) }
void OdDgTagDefinition::setPrompt(const OdString& prompt) { DG_TAG_DEFINITION_CHANGE(m_prompt, prompt) }

OdString OdDgTagDefinition::getString() const
{
  requireType(kDgTagString);
  return m_string;
}
void OdDgTagDefinition::setString(const OdString& value)
{
  requireType(kDgTagString);
  DG_TAG_DEFINITION_CHANGE(m_string, value)
}
OdInt16 OdDgTagDefinition::getShort() const
{
  requireType(kDgTagShort);
  return m_short;
}
void OdDgTagDefinition::setShort(OdInt16 value)
{
  requireType(kDgTagShort);
  DG_TAG_DEFINITION_CHANGE(m_short, value)
}
OdInt32 OdDgTagDefinition::getInt() const
{
  requireType(kDgTagInt32);
  return m_int;
}
void OdDgTagDefinition::setInt(OdInt32 value)
{
  requireType(kDgTagInt32);
  DG_TAG_DEFINITION_CHANGE(m_int, value)
}
double OdDgTagDefinition::getDouble() const
{
  requireType(kDgTagDouble);
  return m_double;
}
void OdDgTagDefinition::setDouble(double value)
{
  requireType(kDgTagDouble);
  DG_TAG_DEFINITION_CHANGE(m_double, value)
}
OdUInt32 OdDgTagDefinition::getBinarySize() const
{
  requireType(kDgTagBinary);
  return static_cast<OdUInt32>(m_binary.size());
}
void OdDgTagDefinition::getBinaryData(std::vector<OdUInt8>& out) const
{
  requireType(kDgTagBinary);
  out = m_binary;
}
std::vector<OdUInt8> OdDgTagDefinition::getBinaryData() const
{
  std::vector<OdUInt8> out;
  getBinaryData(out);
  return out;
}
void OdDgTagDefinition::setBinaryData(const std::vector<OdUInt8>& value)
{
  requireType(kDgTagBinary);
  if (value.size() > kValueLengthLimit)
    throw OdError(eInvalidInput);
  DG_TAG_DEFINITION_CHANGE(m_binary, value)
}
void OdDgTagDefinition::setDisplayed(bool on) { DG_TAG_DEFINITION_CHANGE(m_displayed, on) }
void OdDgTagDefinition::setFlag02(bool on) { DG_TAG_DEFINITION_CHANGE(m_flag02, on) }
void OdDgTagDefinition::setConfirm(bool on) { DG_TAG_DEFINITION_CHANGE(m_confirm, on) }
void OdDgTagDefinition::setFlag08Clear(bool on) { DG_TAG_DEFINITION_CHANGE(m_flag08Clear, on) }
void OdDgTagDefinition::setExtraText(const std::vector<OdUInt8>& text)
{
  // The stored form ends the extra text with its terminator; an empty one
  // would run the default into the flags.
  if (text.empty() || text.back() != 0)
    throw OdError(eInvalidInput);
  DG_TAG_DEFINITION_CHANGE(m_extraText, text)
}

// Counts characters for a string and bytes for a binary block, without mark or terminator: "Size"
// gives 4 although it takes 5 bytes. The numeric types have a fixed size and give 0.
OdUInt32 OdDgTagDefinition::getStoredValueLength() const
{
  if (m_type == kDgTagString)
    return static_cast<OdUInt32>(m_string.getLength());
  if (m_type == kDgTagBinary)
    return static_cast<OdUInt32>(m_binary.size());
  return 0;
}

// Appends to what is already in the buffer. The order of the fields is the one readEntry expects,
// so a change here needs the same change there.
void OdDgTagDefinition::writeEntry(std::vector<OdUInt8>& out) const
{
  const OdUInt32 valueLength = getStoredValueLength();
  // Checked before the first byte is put, so a refused entry leaves no partial record in the
  // buffer.
  if (valueLength > kValueLengthLimit)
    throw OdError(eInvalidInput);
  odDgWriteTagString(out, m_name);
  putU16(out, m_id);
  odDgWriteTagString(out, m_prompt);
  putU16(out, m_type);
  putU16(out, static_cast<OdUInt16>(valueLength));
  // Bits 1 and 8 are stored inverted: they are set when their member is false. A displayed,
  // confirmed definition with m_flag08Clear on and m_flag02 off gives 4; with only displayed and
  // m_flag08Clear turned off as well it gives 13.
  putU16(out, static_cast<OdUInt16>((m_displayed ? 0 : 1) | (m_flag02 ? 2 : 0) | (m_confirm ? 4 : 0) |
                                    (m_flag08Clear ? 0 : 8)));
  out.insert(out.end(), m_extraText.begin(), m_extraText.end());
  switch (m_type)
  {
  case kDgTagString: odDgWriteTagString(out, m_string); break;
  case kDgTagShort: putU16(out, static_cast<OdUInt16>(m_short)); break;
  case kDgTagInt32: putU32(out, static_cast<OdUInt32>(m_int)); break;
  case kDgTagDouble: putDouble(out, m_double); break;
  default: out.insert(out.end(), m_binary.begin(), m_binary.end()); break;
  }
}

OdDgTagDefinitionPtr OdDgTagDefinition::readEntry(OdByteReader& in)
{
  const OdString name = odDgReadTagString(in);
  const OdUInt16 id = in.readU16();
  const OdString prompt = odDgReadTagString(in);
  const OdUInt16 type = in.readU16();
  // The switch below takes whatever it does not name as binary, so a type outside the range has to
  // be stopped here.
  if (type < kDgTagString || type > kDgTagBinary)
    throw OdError(eDwgObjectImproperlyRead);
  // Only a binary value needs this length. Strings end at their terminator and numbers have a
  // fixed size, so for those the word is read just to get past it.
  const OdUInt16 valueLength = in.readU16();
  const OdUInt16 flags = in.readU16();
  OdDgTagDefinitionPtr d = createObject(type, id, name);
  d->m_prompt = prompt;
  d->m_displayed = (flags & 1) == 0;
  d->m_flag02 = (flags & 2) != 0;
  d->m_confirm = (flags & 4) != 0;
  d->m_flag08Clear = (flags & 8) == 0;
  d->m_extraText = odDgReadTagExtraText(in);
  switch (type)
  {
  case kDgTagString: d->m_string = odDgReadTagString(in); break;
  case kDgTagShort: d->m_short = in.readI16(); break;
  case kDgTagInt32: d->m_int = in.readI32(); break;
  case kDgTagDouble: d->m_double = in.readDouble(); break;
  default:
    // The length comes from the record, so it is compared with the bytes left before memory is
    // taken for it.
    if (!in.canRead(valueLength))
      throw OdError(eEndOfFile);
    d->m_binary.resize(valueLength);
    // An empty vector may have a null data pointer, so a zero length skips the read.
    if (valueLength)
      in.readBytes(d->m_binary.data(), valueLength);
    break;
  }
  return d;
}

// ---------------------------------------------------------------------------
// The block kinds

void OdDgTagDefinitionDgnStore::setData(std::shared_ptr<const std::vector<OdUInt8>> data)
{
  // The block is shared and constant: the old value kept for a refused change is another pointer
  // to it, not a copy of the bytes.
  DG_TAG_DEFINITION_CHANGE(m_data, std::move(data))
}
void OdDgTagDefinitionDgnStore::setData(const std::vector<OdUInt8>& data)
{
  // Makes a copy of its own, so the caller may go on changing the vector.
  setData(std::make_shared<const std::vector<OdUInt8>>(data));
}
void OdDgTagDefinitionDgnOle::setData(std::shared_ptr<const std::vector<OdUInt8>> data)
{
  DG_TAG_DEFINITION_CHANGE(m_data, std::move(data))
}
void OdDgTagDefinitionDgnOle::setData(const std::vector<OdUInt8>& data)
{
  setData(std::make_shared<const std::vector<OdUInt8>>(data));
}

void OdDgTagDefinitionXml::setXmlText(const OdString& text) { DG_TAG_DEFINITION_CHANGE(m_text, text) }
void OdDgTagDefinitionXml::setLeadingData(std::shared_ptr<const std::vector<OdUInt8>> data)
{
  DG_TAG_DEFINITION_CHANGE(m_leading, std::move(data))
}
void OdDgTagDefinitionXml::setCompressed(bool on) { DG_TAG_DEFINITION_CHANGE(m_compressed, on) }
#undef DG_TAG_DEFINITION_CHANGE

// Replaces the buffer, where writeEntry appends. Both forms hold an inner block of its own size,
// the leading size and data, the text size and the text; the plain form puts the words 1 and total
// size before it, the packed form 2 and total size.
void OdDgTagDefinitionXml::writeToBytes(std::vector<OdUInt8>& out) const
{
  const std::size_t leading = m_leading ? m_leading->size() : 0;
  std::vector<OdUInt8> units;
  units.reserve(2048);
  odDgPutTagUnits(units, m_text);
  // Units come in pairs of bytes, so a buffer that is not empty has at least two. Only the packed
  // form looks at this; the plain form adds its terminator either way.
  const bool endsWithZero = !units.empty() && units[units.size() - 1] == 0 && units[units.size() - 2] == 0;
  // Sizes are 32-bit words: a document past them cannot be stored.
  if (units.size() + leading > 0xFFFFFFFFu - 64)
    throw OdError(eInvalidInput);
  const OdUInt32 L = static_cast<OdUInt32>(leading);
  const OdUInt32 N2 = static_cast<OdUInt32>(units.size());
  out.clear();
  if (!m_compressed)
  {
    // The 22 bytes are five size words and the terminator; the inner size leaves out the first two
    // words, hence 14. For "Hi" without leading data N2 is 4, so the words are 1, 26, 18, 0 and 6.
    out.reserve(N2 + L + 22);
    putU32(out, 1);
    putU32(out, N2 + L + 22);
    putU32(out, N2 + L + 14);
    putU32(out, L);
    if (L)
      out.insert(out.end(), m_leading->begin(), m_leading->end());
    putU32(out, N2 + 2);
    out.insert(out.end(), units.begin(), units.end());
    putU16(out, 0);
    return;
  }
  const OdUInt32 B = endsWithZero ? N2 : N2 + 2;
  std::vector<OdUInt8> inner;
  inner.reserve(L + B + 12);
  putU32(inner, L + B + 12);
  putU32(inner, L);
  if (L)
    inner.insert(inner.end(), m_leading->begin(), m_leading->end());
  putU32(inner, B);
  inner.insert(inner.end(), units.begin(), units.end());
  if (!endsWithZero)
    putU16(inner, 0);
  // Packed apart from the output, so a failure throws before the two words are put and leaves the
  // buffer empty.
  OdDgByteArray packed;
  const OdResult res = OdDgZipChunk::deflateData(inner.data(), inner.size(), packed);
  if (res != eOk)
    throw OdError(res);
  putU32(out, 2);
  // This is the size before packing plus the two words, not the length of the packed bytes: for
  // "Hi" 0 + 6 + 20 = 26. The reader takes 8 off to learn how much may be inflated.
  putU32(out, L + B + 20);
  out.insert(out.end(), packed.begin(), packed.end());
}

// Parses into locals first, so bad input throws while the definition still has its old content.
void OdDgTagDefinitionXml::readFromBytes(const std::vector<OdUInt8>& bytes)
{
  if (bytes.size() < 8)
    throw OdError(eDwgObjectImproperlyRead);
  OdByteReader head(bytes.data(), bytes.size());
  const OdUInt32 form = head.readU32();
  const OdUInt32 total = head.readU32();
  OdDgByteArray inflated;
  if (form == 2)
  {
    // The inner block is the total size less the two words; no more may
    // come out of the stream.
    if (total < 8 || total - 8 > kXmlInflateLimit)
      throw OdError(eDwgObjectImproperlyRead);
    if (OdDgZipChunk::inflateData(head.current(), head.remaining(), inflated, total - 8) != eOk)
      throw OdError(eDwgObjectImproperlyRead);
  }
  // Either way the reader now stands at the inner size word: the plain form carries on behind the
  // two words, the packed form starts at the inflated bytes. A form other than 2 is read as plain.
  OdByteReader body = form == 2 ? OdByteReader(inflated.data(), inflated.size()) : head;
  OdString text;
  std::shared_ptr<const std::vector<OdUInt8>> leadingData = m_leading;
  try
  {
    // Passes over the inner size, which is not compared with anything.
    body.skip(4);
    const OdUInt32 leading = body.readU32();
    if (leading)
    {
      if (!body.canRead(leading))
        throw OdError(eDwgObjectImproperlyRead);
      leadingData = std::make_shared<const std::vector<OdUInt8>>(body.current(), body.current() + leading);
      body.skip(leading);
    }
    // The size word is read before the bytes left are counted: as two
    // arguments of one call their order would be unspecified.
    const std::size_t stated = body.readU32();
    // A stated size beyond the end is cut to what is there, and halving drops an odd last byte:
    // 100 stated with 7 left gives 3 units.
    const std::size_t size = std::min<std::size_t>(stated, body.remaining());
    text = odDgTagUnitsText(body.current(), size / 2);
    // The stored text ends with its terminator, which writing adds again.
    if (!text.isEmpty() && text[text.getLength() - 1] == 0)
      text = text.left(text.getLength() - 1);
  }
  catch (const OdError& e)
  {
    // Reader errors, such as running out of bytes, reach the caller as the one code for a bad
    // record.
    if (e.code() == eDwgObjectImproperlyRead)
      throw;
    throw OdError(eDwgObjectImproperlyRead);
  }
  // Three members change together, so they are saved and restored by hand and the set is told
  // once, when all are in place. Going through the setters would show it half-changed content.
  const OdString beforeText = m_text;
  const std::shared_ptr<const std::vector<OdUInt8>> beforeLeading = m_leading;
  const bool beforeCompressed = m_compressed;
  m_text = text;
  m_leading = std::move(leadingData);
  // An unknown form leaves the flag as it was, so the next write keeps the form used before.
  if (form == 1 || form == 2)
    m_compressed = form == 2;
  // A definition of a set is the set's own: the set takes the new content
  // or, refusing it, leaves the definition as it was.
  try
  {
    changed(*this);
  }
  catch (...)
  {
    m_text = beforeText;
    m_leading = beforeLeading;
    m_compressed = beforeCompressed;
    throw;
  }
}
