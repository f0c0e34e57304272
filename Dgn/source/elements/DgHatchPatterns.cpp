#include "elements/DgHatchPatterns.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kPatternLinkage = 0x7D28;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kStringLinkage = 0x56D2;
constexpr OdUInt16 kSymbolAppId = 10004;
constexpr OdUInt32 kDwgNameKey = 38;

std::atomic<const OdDgPatternLinkageCodec*> g_codec{nullptr};

// A whole linkage of `id` with header word `word` around `data`, zero-padded
// to the size the word says.
OdDgLinkageBytes framed(OdUInt16 id, OdUInt16 word, const std::vector<OdUInt8>& data)
{
  OdDgLinkageBytes b(OdDgLinkageHeader::encodedSize(word), 0);
  if (b.size() < data.size() + 4)
    throw OdError(eInvalidInput);
  OdByteWriter w(b.data(), b.size());
  w.u16At(0, word);
  w.u16At(2, id);
  std::copy(data.begin(), data.end(), b.begin() + 4);
  return b;
}

// A whole user-data linkage of `id` around `data`, zero-padded to the size
// its header can say.
OdDgLinkageBytes wholeLinkage(OdUInt16 id, const std::vector<OdUInt8>& data)
{
  if (data.size() > 0xFFFFu * 2u)
    throw OdError(eInvalidInput);
  return framed(id, OdDgLinkageHeader::forSize(static_cast<OdUInt32>(data.size() + 4), true), data);
}

// Header bits a rewritten linkage carries over from the one it replaces:
// flag 13 (changed since the file was written) and flag 15.
constexpr OdUInt16 kFlag15 = 0x8000;
constexpr OdUInt16 kKeptFlags = OdDgLinkageHeader::kChanged | kFlag15;
// The exponent size form from its first exponent on.
constexpr OdUInt16 kExponentForm = OdDgLinkageHeader::kExponentSize | 0x0100;

OdUInt16 headerWord(const OdDgLinkageBytes& b)
{
  return OdByteReader(b.data(), b.size()).u16At(0);
}

// The user-data header word for `size` bytes in the size form of `form`:
// with the exponent flag, units of 2 << exponent from the form's exponent
// on (the smallest that reaches); without it, whole words up to 512 bytes.
// 0 when the form cannot say the size.
OdUInt16 wordInForm(OdUInt32 size, OdUInt16 form)
{
  if (form & OdDgLinkageHeader::kExponentSize)
  {
    for (OdUInt32 exponent = (form >> 8) & 0xFu; exponent <= 15; ++exponent)
    {
      const OdUInt64 unit = 2ull << exponent;
      const OdUInt64 count = (size + unit - 1) / unit;
      if (count >= 1 && count <= 0xFF)
        return static_cast<OdUInt16>(OdDgLinkageHeader::kUserData | OdDgLinkageHeader::kExponentSize |
                                     (exponent << 8) | count);
    }
    return 0;
  }
  const OdUInt32 words = (size + 1) / 2;
  if (words >= 2 && words - 1 <= 0xFF)
    return static_cast<OdUInt16>(OdDgLinkageHeader::kUserData | (words - 1));
  return 0;
}

// Whether `stored` (a whole pattern linkage whose header says its length)
// reads as the pattern whose data the codec writes as `data`. Then the
// stored bytes are that pattern as its file holds it, fill included.
bool readsAs(const OdDgPatternLinkageCodec& codec, const OdDgLinkageBytes& stored, const std::vector<OdUInt8>& data)
{
  try
  {
    OdDgHatchPatternEntry again;
    if (!codec.read(stored.data(), stored.size(), again) || again.pattern.isNull())
      return false;
    return codec.write(again) == data;
  }
  catch (const OdError&)
  {
    return false;
  }
}

// The pattern linkage for `p`. A pattern read from a linkage keeps that
// linkage's bytes while they still read as the pattern; otherwise it keeps
// the header's flags 13 and 15, and its size form where that form can say
// the new size. A pattern made here gets the words form below 256 bytes and
// the exponent form from there on.
OdDgLinkageBytes patternLinkage(const OdDgPatternLinkageCodec& codec, const OdDgHatchPatternEntry& p)
{
  const std::vector<OdUInt8> data = codec.write(p);
  if (data.size() > 0xFFFFu * 2u)
    throw OdError(eInvalidInput);
  const OdUInt32 size = static_cast<OdUInt32>(data.size() + 4);
  OdUInt16 kept = 0;
  OdUInt16 form = size < 256 ? 0 : kExponentForm;
  if (p.stored.size() >= 4 && (headerWord(p.stored) & OdDgLinkageHeader::kUserData))
  {
    const OdUInt16 word = headerWord(p.stored);
    const OdUInt32 storedSize = OdDgLinkageHeader::encodedSize(word);
    // A header that says "the rest of the area" gives no form to keep.
    if (storedSize == p.stored.size())
    {
      if (readsAs(codec, p.stored, data))
        return p.stored;
      form = word;
    }
    kept = static_cast<OdUInt16>(word & kKeptFlags);
  }
  OdUInt16 word = form ? wordInForm(size, form) : OdDgLinkageHeader::forSize(size, true);
  // Past what the words form can say (512 bytes), the exponent form.
  if (!word)
    word = wordInForm(size, kExponentForm);
  if (!word)
    throw OdError(eInvalidInput);
  return framed(kPatternLinkage, static_cast<OdUInt16>(word | kept), data);
}
} // namespace

void odDgSetPatternLinkageCodec(const OdDgPatternLinkageCodec* codec)
{
  g_codec.store(codec);
}

const OdDgPatternLinkageCodec* odDgPatternLinkageCodec()
{
  return g_codec.load();
}

bool odDgReadElementIdDependency(const OdDgLinkageBytes& b, OdDgElementIdDependency& out)
{
  try
  {
    OdByteReader in(b.data(), b.size());
    in.skip(4);
    OdDgElementIdDependency d;
    d.appId = in.readU16();
    d.appValue = in.readU16();
    d.flags = in.readU16();
    if (((d.flags >> 10) & 0xF) != 0)
      return false;
    const OdUInt16 count = in.readU16();
    in.requireCount(count, 8);
    d.roots.reserve(count);
    for (OdUInt16 i = 0; i < count; ++i)
      d.roots.push_back(in.readU64());
    out = d;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

OdDgLinkageBytes odDgMakeElementIdDependency(const OdDgElementIdDependency& d)
{
  if (d.roots.size() > 0xFFFF)
    throw OdError(eInvalidInput);
  std::vector<OdUInt8> data(8 + 8 * d.roots.size(), 0);
  OdDgLinkageBytes tmp(data.size(), 0);
  OdByteWriter w(tmp.data(), tmp.size());
  w.u16At(0, d.appId);
  w.u16At(2, d.appValue);
  w.u16At(4, static_cast<OdUInt16>(d.flags & ~0x3C00u));
  w.u16At(6, static_cast<OdUInt16>(d.roots.size()));
  for (std::size_t i = 0; i < d.roots.size(); ++i)
    w.u64At(8 + 8 * i, d.roots[i]);
  return wholeLinkage(kDependencyLinkage, tmp);
}

// ---------------------------------------------------------------------------
// The element's pattern list.

namespace
{
// The symbol of the k-th symbol pattern: the first root of the last
// matching dependency linkage; 0 and false without one.
bool symbolFor(const OdDgLinkageMultimap& store, OdUInt16 k, OdUInt64& symbol)
{
  bool found = false;
  for (const OdDgLinkageBytes* b : store.linkages(kDependencyLinkage))
  {
    OdDgElementIdDependency d;
    if (odDgReadElementIdDependency(*b, d) && d.appId == kSymbolAppId && d.appValue == k && !d.roots.empty())
    {
      symbol = d.roots.front();
      found = true;
    }
  }
  return found;
}

void assignSymbols(const OdDgLinkageMultimap& store, std::vector<OdDgHatchPatternEntry>& list)
{
  OdUInt16 k = 0;
  for (OdDgHatchPatternEntry& p : list)
    if (p.type == OdDgHatchPatternEntry::kSymbol)
      symbolFor(store, k++, p.symbol);
}

void assignNames(const OdDgLinkageMultimap& store, std::vector<OdDgHatchPatternEntry>& list)
{
  std::vector<OdString> names;
  for (const OdDgLinkageBytes* b : store.linkages(kStringLinkage))
    if (b->size() >= 8 && odDgRawStringLinkageKey(*b) == kDwgNameKey)
      names.push_back(odDgRawStringLinkageText(*b));
  std::size_t n = 0;
  for (OdDgHatchPatternEntry& p : list)
    if (p.type == OdDgHatchPatternEntry::kDWG && n < names.size())
      p.name = names[n++];
}
} // namespace

void OdDgElement::reloadHatchPatterns(int reason)
{
  Caches& c = caches();
  if (!c.patternsLoaded || reason == 0)
  {
    c.patterns.clear();
    c.patternsLoaded = true;
    c.patternsChanged = m_patternsChangedUncached;
    m_patternsChangedUncached = false;
    const OdDgPatternLinkageCodec* codec = odDgPatternLinkageCodec();
    // Without the linkage classes no pattern can be read; the linkages stay
    // as they are and are written back unchanged.
    if (!codec)
      return;
    bool dwg = false;
    OdUInt16 symbols = 0;
    for (const OdDgLinkageBytes* b : m_linkages.linkages(kPatternLinkage))
    {
      OdDgHatchPatternEntry p;
      if (!codec->read(b->data(), b->size(), p) || p.pattern.isNull())
        continue;
      p.stored = *b;
      if (p.type == OdDgHatchPatternEntry::kSymbol)
        symbolFor(m_linkages, symbols++, p.symbol);
      else if (p.type == OdDgHatchPatternEntry::kDWG)
        dwg = true;
      c.patterns.push_back(p);
    }
    if (!c.patterns.empty() && std::fabs(m_unitsFactor - 1.0) > 1e-10)
    {
      for (OdDgHatchPatternEntry& p : c.patterns)
        codec->scale(p, m_unitsFactor);
      c.patternsChanged = true;
    }
    if (dwg)
      assignNames(m_linkages, c.patterns);
    return;
  }
  if (reason == 1 && !c.patterns.empty())
    assignNames(m_linkages, c.patterns);
  else if (reason == 2)
    assignSymbols(m_linkages, c.patterns);
}

std::size_t OdDgElement::getHatchPatternCount() const
{
  // Most elements have no pattern: asking makes no cache for them (a
  // drawing has many elements, each cache costs hundreds of bytes).
  if (!m_caches && !m_linkages.has(kPatternLinkage))
    return 0;
  OdDgElement* self = const_cast<OdDgElement*>(this);
  if (!m_caches || !m_caches->patternsLoaded)
    self->reloadHatchPatterns(0);
  return m_caches->patterns.size();
}

const OdDgHatchPatternEntry* OdDgElement::getHatchPatternAt(std::size_t index) const
{
  if (index >= getHatchPatternCount())
    return nullptr;
  return &m_caches->patterns[index];
}

bool OdDgElement::arePatternsChanged() const
{
  getHatchPatternCount();
  return m_caches ? m_caches->patternsChanged : m_patternsChangedUncached;
}

void OdDgElement::setHatchPatternAt(std::size_t index, const OdDgHatchPatternEntry& pattern)
{
  if (index >= getHatchPatternCount())
    return;
  assertWriteEnabled(false, false);
  m_caches->patterns[index] = pattern;
  writeHatchPatterns();
}

void OdDgElement::addHatchPattern(const OdDgHatchPatternEntry& pattern)
{
  caches();
  getHatchPatternCount();
  assertWriteEnabled(false, false);
  m_caches->patterns.push_back(pattern);
  writeHatchPatterns();
}

void OdDgElement::removeHatchPatternAt(std::size_t index)
{
  if (index >= getHatchPatternCount())
    return;
  assertWriteEnabled(false, false);
  m_caches->patterns.erase(m_caches->patterns.begin() + static_cast<std::ptrdiff_t>(index));
  writeHatchPatterns();
}

void OdDgElement::writeHatchPatterns()
{
  const OdDgPatternLinkageCodec* codec = odDgPatternLinkageCodec();
  if (!codec)
    throw OdError(eNotInitializedYet);
  caches();
  getHatchPatternCount();
  std::vector<OdDgHatchPatternEntry>& list = m_caches->patterns;
  // Everything is built aside first, so that a pattern the codec cannot
  // write leaves the linkages as they were.
  std::vector<OdDgLinkageBytes> patterns;
  std::vector<OdUInt64> symbols;
  std::vector<OdString> names;
  for (const OdDgHatchPatternEntry& p : list)
  {
    if (p.type == OdDgHatchPatternEntry::kSymbol)
      symbols.push_back(p.symbol);
    else if (p.type == OdDgHatchPatternEntry::kDWG && !p.name.isEmpty())
      names.push_back(p.name);
    patterns.push_back(patternLinkage(*codec, p));
  }
  std::vector<OdDgLinkageBytes> nameLinkages;
  for (const OdString& n : names)
    nameLinkages.push_back(odDgMakeRawStringLinkage(kDwgNameKey, n));
  if (symbols.size() > 0xFFFF)
    throw OdError(eInvalidInput);

  // Rewriting the patterns is no addition of linkages by the caller.
  const OdUInt16 added = static_cast<OdUInt16>(m_recordFlags & OdDgRecordFlags::kLinkagesAdded);
  m_linkages.remove(kPatternLinkage);
  for (std::size_t i = 0; i < patterns.size(); ++i)
  {
    m_linkages.insert(kPatternLinkage, patterns[i]);
    // What the element holds now is the form the next rewrite keeps.
    list[i].stored = patterns[i];
  }
  if (!nameLinkages.empty())
  {
    std::vector<const OdDgLinkageBytes*> all = m_linkages.linkages(kStringLinkage);
    for (std::size_t i = all.size(); i-- > 0;)
      if (all[i]->size() >= 8 && odDgRawStringLinkageKey(*all[i]) == kDwgNameKey)
        m_linkages.removeAt(kStringLinkage, i);
    for (const OdDgLinkageBytes& b : nameLinkages)
      m_linkages.insert(kStringLinkage, b);
  }
  if (!symbols.empty())
  {
    std::vector<bool> written(symbols.size(), false);
    const std::vector<const OdDgLinkageBytes*> deps = m_linkages.linkages(kDependencyLinkage);
    for (std::size_t i = 0; i < deps.size(); ++i)
    {
      OdDgElementIdDependency d;
      if (!odDgReadElementIdDependency(*deps[i], d) || d.appId != kSymbolAppId || d.appValue >= symbols.size() ||
          d.roots.size() != 1)
        continue;
      const OdUInt16 v = d.appValue;
      written[v] = true;
      if (d.roots.front() == symbols[v])
        continue;
      // The root is rewritten in place; the rest of the linkage stays.
      OdDgLinkageBytes b = *deps[i];
      OdByteWriter(b.data(), b.size()).u64At(12, symbols[v]);
      m_linkages.replace(kDependencyLinkage, i, b);
    }
    for (std::size_t i = 0; i < symbols.size(); ++i)
    {
      if (written[i])
        continue;
      OdDgElementIdDependency d;
      d.appId = kSymbolAppId;
      d.appValue = static_cast<OdUInt16>(i);
      d.flags = 0x0100;
      d.roots.push_back(symbols[i]);
      m_linkages.insert(kDependencyLinkage, odDgMakeElementIdDependency(d));
    }
  }
  m_caches->patternsChanged = false;
  m_linkagesChanged = true;
  setModified(true);
  m_recordFlags = static_cast<OdUInt16>((m_recordFlags & ~OdDgRecordFlags::kLinkagesAdded) | added);
}

OdDgElementId OdDgElement::getSymbolPatternCellId() const
{
  OdDgDatabase* db = database();
  if (!db)
    return OdDgElementId();
  for (std::size_t i = 0; i < getHatchPatternCount(); ++i)
    if (m_caches->patterns[i].type == OdDgHatchPatternEntry::kSymbol)
      return db->getElementId(m_caches->patterns[i].symbol);
  return OdDgElementId();
}

bool OdDgGraphicsElement::isPatternSupported() const
{
  switch (getElementType())
  {
  case 2: case 6: case 12: case 14: case 15: case 16: case 18: case 19: case 24: case 27: case 36: case 106:
    return true;
  default:
    return false;
  }
}

bool OdDgGraphicsElement::setHatchPattern(const OdDgHatchPatternEntry& pattern)
{
  if (!isPatternSupported())
    return false;
  caches();
  getHatchPatternCount();
  assertWriteEnabled(false, false);
  m_caches->patterns.assign(1, pattern);
  writeHatchPatterns();
  return true;
}
