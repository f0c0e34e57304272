/*
 * Reads and writes two kinds of element record: tag definition sets and the tags that take their
 * type and starting value from them. Both decode their own fields from the record into a Fields
 * struct and, after a change, rebuild the whole block of own fields. A set also caches the
 * definition objects it hands out, linked to it through a shared owner, and cuts large block data
 * into child components. A tag names its set, and the element it is attached to, through
 * dependency linkages on its record. Editing methods need the element open for writing.
 */
#include "tags/DgTagElements.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgPoolLock.h"
#include "elements/DgRecordFields.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "storage/DgElementIterator.h"
#include "tables/DgTables.h"
#include "cells/DgSharedCellElements.h"
#include "linkages/DgDependencyStore.h"
#include "linkages/DgAssociations.h"
#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

using namespace OdDgRecordFields;

namespace
{
constexpr std::size_t kTagSetNameLimit = 32;
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kTagSetApplication = 10007;
constexpr OdUInt16 kAssociationApplication = 10000;
// Ratio between a tag's size multipliers and its width or height: a multiplier of 500 reads as
// 3.0, and setWidth(3.0) stores 500 again.
constexpr double kSizeUnit = 0.006;

// Rests on the five type codes being contiguous from string to binary. readTagFieldsInto,
// setValueType and addDefinition share this test, so a type outside the range is neither read nor
// set.
bool validType(OdUInt16 type) { return type >= kDgTagString && type <= kDgTagBinary; }

// Characters up to 255 are their byte (the V7 texts keep bytes 0x80 to 0xFF
// as U+0080 to U+00FF, so the way back must not fold them).
bool fitsBytes(const OdString& text)
{
  for (int i = 0; i < text.getLength(); ++i)
    if (static_cast<OdUInt32>(text[i]) > 255)
      return false;
  return true;
}

// The stored text of a tag value: 16-bit units after 0xFF 0xFD or 0xFE,
// else bytes up to the first zero.
OdString decodeValueText(const std::vector<OdUInt8>& bytes)
{
  if (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] == 0xFD || bytes[1] == 0xFE))
  {
    std::size_t units = 0;
    // Counts a unit while both its bytes are present and not both zero. FF FD 41 00 42 00 gives
    // two units. A tag's string is stored with one zero byte behind it, which here is half a unit,
    // so the bounds test ends the count there without reading past the buffer.
    while (2 + 2 * units + 1 < bytes.size() && (bytes[2 + 2 * units] | bytes[3 + 2 * units]) != 0)
      ++units;
    return odDgTagUnitsText(bytes.data() + 2, units);
  }
  std::wstring s;
  for (OdUInt8 b : bytes)
  {
    if (b == 0)
      break;
    s.push_back(static_cast<wchar_t>(b));
  }
  return OdString(s.c_str());
}

// Returns the text without a terminator; odDgTagFieldBytes adds that when the record is written.
// One character above 255 is enough to switch the whole text to the 16-bit form.
std::vector<OdUInt8> encodeValueText(const OdString& text)
{
  std::vector<OdUInt8> out;
  if (fitsBytes(text))
  {
    for (int i = 0; i < text.getLength(); ++i)
      out.push_back(static_cast<OdUInt8>(text[i]));
    return out;
  }
  // A character the 8-bit form cannot hold would be lost: the 16-bit form
  // keeps it (above U+FFFF as a surrogate pair) and reads back alike.
  out.push_back(0xFF);
  out.push_back(0xFD);
  odDgPutTagUnits(out, text);
  return out;
}

template <class T> std::vector<OdUInt8> valueBytes(T v)
{
  std::vector<OdUInt8> out(sizeof(T));
  std::memcpy(out.data(), &v, sizeof(T));
  return out;
}

// Copies no more than the bytes present, so a value shorter than T leaves the remaining bytes of T
// zero and a longer one is cut to T. With little-endian memory order, the two bytes 34 12 read as
// a 32-bit 0x1234.
template <class T> T valueFrom(const std::vector<OdUInt8>& bytes)
{
  T v{};
  std::memcpy(&v, bytes.data(), std::min(sizeof(T), bytes.size()));
  return v;
}

// Where an element's own fields begin: after its head and, for a complex
// record, its child count.
std::size_t ownFieldsAt(const OdDgElement& e) { return e.displayHeader().size() + (e.isComplex() ? 4 : 0); }

// Gives a reader over the element's own fields, cut at the end of the record should the fields
// claim to reach further. An empty record, or fields that would end before they begin, give a
// default reader. The pointer passed goes into the record's bytes, so finish reading before the
// record is rebuilt.
OdByteReader ownFields(const OdDgElement& e)
{
  const OdDgByteArray& r = e.recordBytes();
  const std::size_t at = ownFieldsAt(e);
  const std::size_t end = std::min(fieldsEnd(e), r.size());
  if (r.empty() || end < at)
    return OdByteReader();
  return OdByteReader(r.data() + at, end - at);
}

// The set a tag names: the first entry of its element-id dependency of the
// set application (the first dependency of that application on the record);
// 0 for none.
OdUInt64 tagSetHandle(const OdDgElement& e)
{
  OdSmartPtr<OdDgDepLinkageElementIdImpl> d =
      OdDgDepLinkageElementIdImpl::findByAppId(e.linkages(), kTagSetApplication);
  return d.isNull() || d->getCount() == 0 ? 0 : d->getItemAt(0);
}

// Names the set in the tag's set dependency, which keeps its place among the
// record's linkages (a new one goes behind the others). Tags mark it with the
// value 2 in flag bits 8-9.
void storeTagSet(OdDgElement& e, const OdDgElementId& setId)
{
  OdSmartPtr<OdDgDepLinkageElementIdImpl> d =
      OdDgDepLinkageElementIdImpl::findByAppId(e.linkages(), kTagSetApplication);
  if (d.isNull())
  {
    d = OdDgDepLinkageElementIdImpl::createObject();
    d->setAppId(kTagSetApplication);
  }
  // Emptied first because tagSetHandle takes entry 0: an old entry left in front would still be
  // read as the tag's set.
  while (d->getCount())
    d->removeAt(0);
  d->append(setId.getHandle());
  d->setBits8To9(2);
  const OdResult res = d->saveToStore(e);
  if (res != eOk)
    throw OdError(res);
}

// Replaces every dependency linkage of `application` by one holding `data`
// (none for empty data); the linkages of other applications stay.
void replaceDependency(OdDgElement& e, OdUInt16 application, const std::vector<OdUInt8>& data)
{
  // The linkages worth keeping are copied before the removal, which takes them all off the
  // element. A linkage here starts with four header bytes followed by the application id, low byte
  // first. addRawLinkage is given the part behind the header, hence the + 4. One shorter than 6
  // bytes has no id to compare and is kept.
  std::vector<OdDgLinkageBytes> keep;
  for (const OdDgLinkageBytes* l : e.linkages().linkages(kDependencyLinkage))
    if (!(l->size() >= 6 && static_cast<OdUInt16>((*l)[4] | ((*l)[5] << 8)) == application))
      keep.emplace_back(l->begin() + 4, l->end());
  e.removeLinkages(kDependencyLinkage);
  for (const OdDgLinkageBytes& k : keep)
    e.addRawLinkage(kDependencyLinkage, k.data(), k.size());
  if (!data.empty())
    e.addRawLinkage(kDependencyLinkage, data.data(), data.size());
}

// Whether a dependency linkage names the element of `handle`: through an
// element-id root (the set application's names a set, never a host) or
// through any root of an association point, read as the host search
// reads them.
bool dependencyNames(const OdDgLinkageBytes& l, OdUInt64 handle)
{
  // Four header bytes plus four 16-bit words (application, one skipped, kind, count) make the 12
  // bytes needed before any root can be read.
  if (l.size() < 12)
    return false;
  OdByteReader r(l.data() + 4, l.size() - 4);
  const OdUInt16 application = r.readU16();
  r.skip(2);
  const OdUInt16 kind = r.readU16();
  const OdUInt16 count = r.readU16();
  // Bits 10 to 13 of the kind word hold the root type. The kind 0x0902 that associationLinkage
  // writes gives 2, an association point.
  const int rootType = (kind >> 10) & 0xF;
  if (rootType == 0)
  {
    if (application == kTagSetApplication)
      return false;
    for (OdUInt16 i = 0; i < count && r.canRead(8); ++i)
      if (r.readU64() == handle)
        return true;
    return false;
  }
  if (rootType == 2 || rootType == 3)
  {
    // Any of its roots, as the host search may take any of them; a root
    // cut short ends the linkage.
    try
    {
      for (OdUInt16 i = 0; i < count; ++i)
      {
        const OdDgAssocPointRootPtr root = readAssociation(r);
        // With root type 3 eight more bytes follow each association point; they must be stepped
        // over or the next root would be read from the wrong place.
        if (rootType == 3)
          r.skip(8);
        if (!root.isNull() && root->getElementId() == handle)
          return true;
      }
    }
    catch (const OdError&)
    {
    }
  }
  return false;
}

// Drops every dependency linkage naming the element of `handle`; the
// others keep their order. Nothing changes when none names it.
void dropDependenciesNaming(OdDgElement& e, OdUInt64 handle)
{
  std::vector<OdDgLinkageBytes> keep;
  bool dropped = false;
  for (const OdDgLinkageBytes* l : e.linkages().linkages(kDependencyLinkage))
  {
    if (dependencyNames(*l, handle))
      dropped = true;
    else
      keep.emplace_back(l->begin() + 4, l->end());
  }
  // Leaves before the remove and add steps, so an element without a matching linkage is not
  // touched at all.
  if (!dropped)
    return;
  e.removeLinkages(kDependencyLinkage);
  for (const OdDgLinkageBytes& k : keep)
    e.addRawLinkage(kDependencyLinkage, k.data(), k.size());
}
} // namespace

// ---------------------------------------------------------------------------
// The definition index

void OdDgTagDefinitionIndex::add(const OdString& name, OdUInt16 id, OdUInt16 type)
{
  // A position in this index is also the position in Fields::definitions, so both lists must grow
  // and shrink together. emplace does not overwrite, so the first of two equal keys stays the one
  // found: after adding id 3 as "A" and id 3 as "B", findById(3) gives the position of "A".
  const std::size_t at = m_entries.size();
  m_entries.push_back({id, name, type});
  m_byId.emplace(id, at);
  m_byName.emplace(std::wstring(name.c_str()), at);
  m_byType.emplace(type, at);
}

// Erasing moves every later entry down by one, so the positions held in the three maps are made
// anew rather than adjusted.
void OdDgTagDefinitionIndex::removeAt(std::size_t position)
{
  if (position >= m_entries.size())
    throw OdError(eInvalidIndex);
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
  rebuild();
}

void OdDgTagDefinitionIndex::rebuild()
{
  m_byId.clear();
  m_byName.clear();
  m_byType.clear();
  // From the last entry to the first, so the first of each key wins.
  for (std::size_t i = m_entries.size(); i-- > 0;)
  {
    m_byId[m_entries[i].id] = i;
    m_byName[std::wstring(m_entries[i].name.c_str())] = i;
    m_byType[m_entries[i].type] = i;
  }
}

void OdDgTagDefinitionIndex::clear()
{
  m_entries.clear();
  rebuild();
}

namespace
{
// Turns a map lookup into a position, with -1 for no match; standardAt accepts that -1 and answers
// with a null pointer.
template <class Map, class Key> int findIn(const Map& map, const Key& key)
{
  const auto it = map.find(key);
  return it == map.end() ? -1 : static_cast<int>(it->second);
}
} // namespace

int OdDgTagDefinitionIndex::findById(OdUInt16 id) const { return findIn(m_byId, id); }
int OdDgTagDefinitionIndex::findByName(const OdString& name) const
{
  return findIn(m_byName, std::wstring(name.c_str()));
}
int OdDgTagDefinitionIndex::findByType(OdUInt16 type) const { return findIn(m_byType, type); }

OdUInt16 OdDgTagDefinitionIndex::nextFreeId() const
{
  // Takes one more than the largest id, which is the last key of the ordered map, and fills no
  // gaps: ids 0 and 5 give 6. An empty index gives 0. After 0xFFFF there is no next id, and the
  // check stops the sum from wrapping to 0. Removing the entry with the largest id makes that id
  // available again.
  if (m_byId.empty())
    return 0;
  const OdUInt16 largest = m_byId.rbegin()->first;
  if (largest == 0xFFFF)
    throw OdError(eOutOfRange);
  return static_cast<OdUInt16>(largest + 1);
}

// ---------------------------------------------------------------------------
// Tag definition sets

namespace
{
bool isKindCode(OdUInt32 kind)
{
  return kind == OdDgTagDefinitionSet::kDgnStoreKind || kind == OdDgTagDefinitionSet::kOleKind ||
         kind == OdDgTagDefinitionSet::kXmlKind;
}

// The definition of a block kind holding `bytes`.
OdRxObjectPtr kindDefinition(OdUInt32 kind, const std::vector<OdUInt8>& bytes)
{
  // A kind that is neither of the first two is taken as XML, so the caller must have settled that
  // the code is a block kind; readFields does so with isKindCode.
  if (kind == OdDgTagDefinitionSet::kDgnStoreKind)
  {
    OdDgTagDefinitionDgnStorePtr d = OdDgTagDefinitionDgnStore::createObject();
    d->setData(bytes);
    return OdRxObjectPtr(d.get());
  }
  if (kind == OdDgTagDefinitionSet::kOleKind)
  {
    OdDgTagDefinitionDgnOlePtr d = OdDgTagDefinitionDgnOle::createObject();
    d->setData(bytes);
    return OdRxObjectPtr(d.get());
  }
  OdDgTagDefinitionXmlPtr d = OdDgTagDefinitionXml::createObject();
  d->readFromBytes(bytes);
  return OdRxObjectPtr(d.get());
}

// The kind a definition stands for, 0 for a standard one.
OdUInt32 kindOf(const OdRxObject* d)
{
  if (dynamic_cast<const OdDgTagDefinitionDgnStore*>(d))
    return OdDgTagDefinitionSet::kDgnStoreKind;
  if (dynamic_cast<const OdDgTagDefinitionDgnOle*>(d))
    return OdDgTagDefinitionSet::kOleKind;
  if (dynamic_cast<const OdDgTagDefinitionXml*>(d))
    return OdDgTagDefinitionSet::kXmlKind;
  return 0;
}
} // namespace

// m_self is shared with each definition the set holds, as its m_owner. Comparing the two pointers
// tells whether a definition belongs to this set, and the destructor clears the pointer back to
// the set, so a definition that outlives it does not reach a destroyed object.
OdDgTagDefinitionSet::OdDgTagDefinitionSet() : m_self(std::make_shared<OdDgTagDefinitionOwner>())
{
  initNewRecord(39, 0, false);
  // The header flags a new set carries, as the sets files hold have them.
  m_disp.flags = static_cast<OdUInt16>((m_disp.flags | 0x0040u | 0x0400u) & ~(0x0080u | 0x0100u));
  m_header.flags = m_disp.flags;
  m_self->set = this;
  // Writes a complete field block for an empty set: the six header words with both sizes zero and
  // no data behind them.
  writeDefinitions(Fields());
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

OdDgTagDefinitionSet::~OdDgTagDefinitionSet()
{
  // Definitions handed out keep their values but write to no set.
  m_self->set = nullptr;
}

OdString OdDgTagDefinitionSet::getName() const { return getStringLinkageText(1); }

void OdDgTagDefinitionSet::adoptPendingChildren() const
{
  OdDgElement::adoptPendingChildren();
  if (m_tailOutsideDatabase.empty() || !elementId().database())
    return;
  OdDgTagDefinitionSet* self = const_cast<OdDgTagDefinitionSet*>(this);
  // The fields have to be read before the tail is cleared, because joinComponents takes the rest
  // of the data from that tail. Once the set is in a database the joined bytes are cut into child
  // components, which then take the tail's place.
  Fields f;
  readFields(f);
  self->m_tailOutsideDatabase.clear();
  if (!f.continued)
    self->splitIntoComponents(f.raw);
}

void OdDgTagDefinitionSet::afterLoad()
{
  OdDgElement::afterLoad();
  OdDgDatabase* db = database();
  if (!db)
    return;
  Fields f;
  // False means that not even the six header words fit. Later faults return true with complete
  // cleared, and lead to the second warning, which names the cause and counts the definitions that
  // were read.
  if (!readFields(f))
  {
    db->warning(OdString("Tag set ") + getName() + OdString(" is too short for its fields; it holds no definitions"));
    return;
  }
  if (f.complete)
    return;
  OdString what;
  if (f.kind == kStandardKind)
    what = OdString("an entry does not read (a value type outside 1 to 5 or data cut short)");
  else if (!isKindCode(f.kind))
    what = OdString().format(L"its kind code %08X is none of the four", static_cast<unsigned>(f.kind));
  else
    what = OdString("its block of data does not read");
  db->warning(OdString("Tag set ") + getName() + OdString(": ") + what + OdString("; the ") +
              OdString(std::to_string(f.definitions.size()).c_str()) +
              OdString(" definitions before it are kept, the rest is not read"));
}

void OdDgTagDefinitionSet::setName(const OdString& name)
{
  if (static_cast<std::size_t>(name.getLength()) > kTagSetNameLimit)
    throw OdError(eStringTooLong);
  assertWriteEnabled();
  // The old name is taken before the linkage text changes, since the table needs both names to
  // move its entry. A set that its table does not list skips the rename and just changes its text.
  const OdString old = getName();
  // The table that holds the set finds it by its new name from now on.
  if (OdDgDatabase* db = database())
  {
    OdDgTagDefinitionSetTablePtr table = db->getTagDefinitionSetTable();
    if (!table.isNull() && table->has(elementId()))
      table->rename(old, name, elementId());
  }
  setStringLinkageText(1, name);
}

// Decodes the 24-byte header and then either the list of standard entries or one block of data.
// The return value tells only whether the header was there. complete is cleared when something
// does not read, and continued stays set when block data could not be put together; in that case
// no definition is made.
bool OdDgTagDefinitionSet::readFields(const OdDgElement& element, Fields& f)
{
  OdByteReader r = ownFields(element);
  f = Fields();
  if (!r.canRead(24))
  {
    f.complete = false;
    return false;
  }
  f.word0 = r.readU32();
  f.kind = r.readU32();
  f.word2 = r.readU32();
  f.checksum = r.readU32();
  f.totalSize = r.readU32();
  f.storedSize = r.readU32();
  if (f.kind == kStandardKind)
  {
    // Entries up to the total size or the end of the fields, whichever
    // comes first; an entry that does not read ends the list (those before
    // it stay).
    OdByteReader entries = r.subReader(std::min<std::size_t>(f.totalSize, r.remaining()));
    // The sub-reader ends at the total size, so the padding byte writeDefinitions puts behind odd
    // data is not taken for the start of another entry.
    try
    {
      while (!entries.atEnd())
      {
        OdDgTagDefinitionPtr d = OdDgTagDefinition::readEntry(entries);
        f.index.add(d->getName(), d->getId(), d->getType());
        f.definitions.push_back(OdRxObjectPtr(d.get()));
      }
    }
    catch (const OdError&)
    {
      f.complete = false;
    }
    return true;
  }
  if (!isKindCode(f.kind))
  {
    f.complete = false;
    return true;
  }
  const std::size_t held = std::min<std::size_t>(f.storedSize, r.remaining());
  f.raw.assign(r.current(), r.current() + held);
  // Unequal sizes mean the record holds just the first part of the block. continued is set first
  // and joinComponents clears it on success, so a failed join leaves the set marked as unparsed,
  // with the raw bytes kept.
  if (f.storedSize != f.totalSize)
  {
    f.continued = true;
    if (!joinComponents(element, f))
      return true;
  }
  else if (held < f.storedSize)
  {
    // Cut short: the bytes stay as they are, nothing is made of them.
    f.continued = true;
    return true;
  }
  try
  {
    f.definitions.push_back(kindDefinition(f.kind, f.raw));
  }
  catch (const OdError&)
  {
    f.complete = false;
  }
  return true;
}

// Puts the first part from the record together with the rest, which lies in one of two places: the
// tail kept in memory while the set has no database, or the child components. The tail is used
// only when its size and the stored size add up exactly to the total.
bool OdDgTagDefinitionSet::joinComponents(const OdDgElement& element, Fields& f)
{
  const OdDgTagDefinitionSet* set = dynamic_cast<const OdDgTagDefinitionSet*>(&element);
  if (set && !set->m_tailOutsideDatabase.empty() && f.raw.size() == f.storedSize &&
      f.storedSize + set->m_tailOutsideDatabase.size() == f.totalSize)
  {
    f.raw.insert(f.raw.end(), set->m_tailOutsideDatabase.begin(), set->m_tailOutsideDatabase.end());
    f.continued = false;
    return true;
  }
  OdDgDatabase* db = element.database();
  // Without a database, children or a whole first part there is nothing to join onto, and f stays
  // marked as continued.
  if (!db || element.childIds().empty() || f.raw.size() < std::min<std::size_t>(f.storedSize, f.totalSize))
    return false;
  // The buffer grows with the pieces present, never to a size only a word
  // claims.
  std::vector<OdUInt8> data = f.raw;
  std::size_t at = data.size();
  for (const OdDgElementId& id : element.childIds())
  {
    OdDgElementPtr child = id.openObject();
    const OdDgDgnStoreComponent* piece = dynamic_cast<const OdDgDgnStoreComponent*>(child.get());
    if (!piece || !piece->hasValidFields())
      continue;
    const std::vector<OdUInt8> bytes = piece->getData();
    const std::size_t size = std::min<std::size_t>(piece->getSizeWord(), bytes.size());
    // A piece that would run past the total is left out and the next one is still tried. With a
    // total of 100 and 60 bytes joined, a piece of 50 is skipped while a later piece of 40 fits.
    // Children that are no components were passed over above, and a piece adds no more than its
    // size word says.
    if (at + size > f.totalSize)
      continue;
    data.insert(data.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    at += size;
  }
  f.raw = std::move(data);
  f.continued = false;
  return true;
}

// Makes the stored bytes from the definition objects. The class of the first one decides the form:
// the three block kinds give that definition's bytes and set splittable, while standard
// definitions are written one entry after another. Standard data is not splittable, so it stays
// whole in the record whatever its length.
std::vector<OdUInt8> OdDgTagDefinitionSet::composeData(const Fields& f, bool& splittable) const
{
  std::vector<OdUInt8> data;
  splittable = false;
  if (f.definitions.empty())
    return data;
  const OdRxObject* first = f.definitions.front().get();
  if (const OdDgTagDefinitionDgnStore* d = dynamic_cast<const OdDgTagDefinitionDgnStore*>(first))
  {
    if (d->getData())
      data = *d->getData();
    splittable = true;
    return data;
  }
  if (const OdDgTagDefinitionDgnOle* d = dynamic_cast<const OdDgTagDefinitionDgnOle*>(first))
  {
    if (d->getData())
      data = *d->getData();
    splittable = true;
    return data;
  }
  if (const OdDgTagDefinitionXml* d = dynamic_cast<const OdDgTagDefinitionXml*>(first))
  {
    d->writeToBytes(data);
    splittable = true;
    return data;
  }
  data.reserve(1024);
  for (const OdRxObjectPtr& o : f.definitions)
  {
    const OdDgTagDefinition* d = dynamic_cast<const OdDgTagDefinition*>(o.get());
    // Standard entries and block definitions cannot share a set, so a mixed list throws before
    // anything is written.
    if (!d)
      throw OdError(eNotThatKindOfClass);
    d->writeEntry(data);
  }
  return data;
}

// Stores the definitions of f in the record and brings the components or the in-memory tail into
// line. The cache of handed-out definitions is not touched here; callers that change definitions
// follow with holdWritten.
void OdDgTagDefinitionSet::writeDefinitions(const Fields& f)
{
  bool splittable = false;
  std::vector<OdUInt8> data = composeData(f, splittable);
  const std::size_t size = data.size();
  if (size > 0xFFFFFFF0u)
    throw OdError(eInvalidInput);
  // The padding comes after the size was taken. Seven bytes of data are written as eight, while
  // both size words say 7; the checksum runs over the padded eight.
  if (data.size() % 2)
    data.push_back(0);
  const bool split = splittable && size > kPieceSize;
  const OdUInt32 stored = static_cast<OdUInt32>(split ? kPieceSize : size);
  std::vector<OdUInt8> fields;
  putU32(fields, f.word0);
  putU32(fields, f.kind);
  putU32(fields, f.word2);
  putU32(fields, odDgXorChecksum32(data));
  putU32(fields, static_cast<OdUInt32>(size));
  putU32(fields, stored);
  // A split set writes just its first piece here. An unsplit one writes all of data, padding byte
  // included.
  fields.insert(fields.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(split ? stored : data.size()));
  const OdResult res = rebuildOwnFields(ownFieldsAt(*this), fields);
  if (res != eOk)
    throw OdError(res);
  // A tail from an earlier write is dropped first, so that it cannot be joined to the new data.
  // Outside a database there are no components yet, and the bytes beyond the first piece wait here
  // until adoptPendingChildren cuts them up.
  m_tailOutsideDatabase.clear();
  if (split && !elementId().database())
    m_tailOutsideDatabase.assign(data.begin() + static_cast<std::ptrdiff_t>(stored),
                                 data.begin() + static_cast<std::ptrdiff_t>(size));
  // A set of a block kind keeps its components in step with its data; a
  // standard set keeps its children as they are.
  if (splittable && elementId().database())
    splitIntoComponents(std::vector<OdUInt8>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)));
}

void OdDgTagDefinitionSet::splitIntoComponents(const std::vector<OdUInt8>& data)
{
  // Works on a copy of the child ids, because removeChildId changes the list the loop would
  // otherwise be walking. Only children of type 38 are erased; others keep their place.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(childIds()))
  {
    OdDgElementPtr child = id.openObject(kDgForWrite);
    if (!child.isNull() && child->getElementType() == 38)
    {
      child->erase(true);
      removeChildId(id);
    }
  }
  // Data that fits one piece lives entirely in the set's own record. Since the old components are
  // already gone by now, a set whose data has shrunk ends up without any.
  if (data.size() <= kPieceSize)
    return;
  OdRxClass* cls = OdDgDgnStoreComponent::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  if (!isComplex())
  {
    // The record takes components: its count word goes in front of the
    // fields.
    std::vector<OdUInt8> own(4, 0);
    const OdDgByteArray& r = recordBytes();
    // The start of the fields must be taken before the complex flag is set, as ownFieldsAt adds 4
    // for a complex record. The old fields are copied behind four zero bytes, and the rebuild
    // begins at the old start, so the count word lands directly in front of them.
    const std::size_t at = ownFieldsAt(*this);
    const std::size_t end = std::min(fieldsEnd(*this), r.size());
    own.insert(own.end(), r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(end));
    m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
    m_header.flags = m_disp.flags;
    const OdResult res = rebuildOwnFields(at, own);
    if (res != eOk)
      throw OdError(res);
  }
  // Rounded up, and piece 0 is the part in the set's record, so components start at 1. Data of two
  // full pieces and 10 bytes gives n = 3: component 1 holds a full piece and component 2 holds the
  // last 10 bytes.
  const std::size_t n = (data.size() + kPieceSize - 1) / kPieceSize;
  for (std::size_t piece = 1; piece < n; ++piece)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::cast(cls->create().get());
    const std::size_t from = kPieceSize * piece;
    const std::size_t length = std::min<std::size_t>(kPieceSize, data.size() - from);
    c->setFormWord(static_cast<OdUInt32>(piece));
    c->setSizeWord(static_cast<OdUInt32>(length));
    const OdResult res = c->setData(data.data() + from, static_cast<OdUInt32>(length));
    if (res != eOk)
      throw OdError(res);
    appendChild(c.get());
  }
  // The count word follows the components.
  std::vector<OdUInt8> count;
  // Counted after the last appendChild, and over all children, so those that are not data
  // components are included.
  putU32(count, static_cast<OdUInt32>(childIds().size()));
  patchRecord(OdDgRecord::kHeaderSize, count.data(), count.size());
}

std::vector<OdUInt8> OdDgTagDefinitionSet::heldKey(const Fields& f) const
{
  // The set's own fields and the data joined from its components: what the
  // definitions are read from.
  const OdDgByteArray& r = recordBytes();
  const std::size_t at = ownFieldsAt(*this);
  const std::size_t end = std::min(fieldsEnd(*this), r.size());
  std::vector<OdUInt8> key;
  if (end > at)
    key.assign(r.begin() + static_cast<std::ptrdiff_t>(at), r.begin() + static_cast<std::ptrdiff_t>(end));
  // For a block kind this adds the data joined from the components, so a change inside a component
  // alters the key even when the set's own record stays the same. A standard set has no raw data,
  // and its key is its fields alone.
  key.insert(key.end(), f.raw.begin(), f.raw.end());
  return key;
}

// Reads the stored fields afresh on each call and then swaps in the definition objects held from
// before, provided the data is unchanged. What the cache preserves is identity, not parsing time:
// a caller that asks twice gets the same objects, and changes made to one of them are seen by the
// set.
OdDgTagDefinitionSet::Fields OdDgTagDefinitionSet::heldFields() const
{
  Fields f;
  readFields(f);
  std::vector<OdUInt8> key = heldKey(f);
  // Sets read while a database loads on several threads are asked from
  // more than one: the first to find the data new makes the definitions.
  OdDgElementPoolLock lock(elementId(), database());
  if (m_holding && key == m_heldKey && m_held.size() == f.definitions.size())
  {
    f.definitions = m_held;
    return f;
  }
  // The stored data changed by other means (read, copied, undone): its
  // definitions are new ones; those handed out before are no longer the
  // set's.
  for (const OdRxObjectPtr& o : m_held)
    if (OdDgTagDefinitionLink* link = dynamic_cast<OdDgTagDefinitionLink*>(o.get()))
      if (link->m_owner == m_self)
        link->m_owner.reset();
  hold(f.definitions, std::move(key));
  return f;
}

// To be called after writeDefinitions, since the key comes from what the record now holds. Without
// it the next heldFields would find a different key, detach the definitions just stored and hand
// out new objects in their place.
void OdDgTagDefinitionSet::holdWritten(const Fields& f)
{
  Fields stored;
  readFields(stored);
  std::vector<OdUInt8> key = heldKey(stored);
  OdDgElementPoolLock lock(elementId(), database());
  hold(f.definitions, std::move(key));
}

// Links the definitions to this set and records the data they stand for. It takes no lock itself;
// heldFields and holdWritten call it with the element lock held.
void OdDgTagDefinitionSet::hold(const std::vector<OdRxObjectPtr>& definitions, std::vector<OdUInt8> key) const
{
  for (const OdRxObjectPtr& o : definitions)
    if (OdDgTagDefinitionLink* link = dynamic_cast<OdDgTagDefinitionLink*>(o.get()))
      link->m_owner = m_self;
  m_held = definitions;
  m_heldKey = std::move(key);
  m_holding = true;
}

// True either because a caller asked for it with setDataUnparsed or because the block data could
// not be joined or was cut short. The raw data and component methods below work in this state
// alone.
bool OdDgTagDefinitionSet::isDataUnparsed() const
{
  if (m_keepUnparsed)
    return true;
  return fields().continued;
}

void OdDgTagDefinitionSet::setDataUnparsed(bool on)
{
  assertWriteEnabled();
  m_keepUnparsed = on;
}

OdUInt16 OdDgTagDefinitionSet::getUnparsedDataSize() const
{
  if (!isDataUnparsed())
    return 0;
  Fields f;
  readFields(f);
  // raw may hold the joined data of all pieces, so the stored size limits the answer to the part
  // in the set's own record. The result is the low 16 bits of that size.
  return static_cast<OdUInt16>(std::min<std::size_t>(f.storedSize, f.raw.size()) & 0xFFFF);
}

void OdDgTagDefinitionSet::getUnparsedData(std::vector<OdUInt8>& out) const
{
  if (!isDataUnparsed())
    return;
  // When the set is not in the unparsed state, out is left as the caller passed it.
  Fields f;
  readFields(f);
  out.assign(f.raw.begin(), f.raw.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(f.storedSize, f.raw.size())));
}

void OdDgTagDefinitionSet::setUnparsedData(const std::vector<OdUInt8>& bytes)
{
  assertWriteEnabled();
  if (!isDataUnparsed())
    return;
  Fields f;
  readFields(f);
  if (bytes.size() > kPieceSize)
    throw OdError(eInvalidInput);
  // Only the stored size and the bytes behind it change; kind, checksum and total size are written
  // back as read. If the new length differs from the total, the set reads as continued afterwards
  // and looks to its components for the rest.
  std::vector<OdUInt8> fields;
  putU32(fields, f.word0);
  putU32(fields, f.kind);
  putU32(fields, f.word2);
  putU32(fields, f.checksum);
  putU32(fields, f.totalSize);
  putU32(fields, static_cast<OdUInt32>(bytes.size()));
  fields.insert(fields.end(), bytes.begin(), bytes.end());
  if (fields.size() % 2)
    fields.push_back(0);
  const OdResult res = rebuildOwnFields(ownFieldsAt(*this), fields);
  if (res != eOk)
    throw OdError(res);
}

OdDgElementIteratorPtr OdDgTagDefinitionSet::createComponentIterator(bool atStart, bool skipErased) const
{
  if (!isDataUnparsed())
    return OdDgElementIteratorPtr();
  return odDgCreateElementIterator(&childIds(), atStart, skipErased);
}

OdDgElementId OdDgTagDefinitionSet::addComponent(OdDgElement* element)
{
  assertWriteEnabled();
  // When the set does not count as unparsed the element is not appended, and the null id returned
  // is the sign of it.
  if (!isDataUnparsed())
    return OdDgElementId();
  appendChild(element);
  return element->elementId();
}

OdUInt32 OdDgTagDefinitionSet::getKind() const
{
  return fields().kind;
}

OdUInt32 OdDgTagDefinitionSet::getTotalSize() const
{
  return fields().totalSize;
}

OdUInt32 OdDgTagDefinitionSet::getStoredSize() const
{
  return fields().storedSize;
}

OdUInt32 OdDgTagDefinitionSet::getCount() const
{
  return static_cast<OdUInt32>(fields().definitions.size());
}

OdRxObjectPtr OdDgTagDefinitionSet::getByIndex(OdUInt32 index) const
{
  // Goes through heldFields so that repeated calls return the same object, which removeDefinition
  // and storeDefinition later recognize by its address.
  const Fields f = heldFields();
  if (index >= f.definitions.size())
    throw OdError(eInvalidIndex);
  return f.definitions[index];
}

namespace
{
OdDgTagDefinitionPtr standardAt(const OdDgTagDefinitionSet::Fields& f, int position)
{
  if (f.kind != OdDgTagDefinitionSet::kStandardKind || position < 0 ||
      static_cast<std::size_t>(position) >= f.definitions.size())
    return OdDgTagDefinitionPtr();
  return OdDgTagDefinition::cast(f.definitions[static_cast<std::size_t>(position)].get());
}
} // namespace

// Each finder looks up a position in the index and then takes the held definition at that
// position. No match, or a set of a block kind, gives a null pointer; among equal keys the first
// entry is returned.
#define DG_TAG_SET_FIND(Name, Key, Find)                                                          \
  OdDgTagDefinitionPtr OdDgTagDefinitionSet::Name(Key key) const                                  \
  {                                                                                               \
    const Fields f = heldFields();                                                                \
    return standardAt(f, f.index.Find(key));                                                      \
  }
DG_TAG_SET_FIND(getById, OdUInt16, findById)
DG_TAG_SET_FIND(getByName, const OdString&, findByName)
DG_TAG_SET_FIND(getByType, OdUInt16, findByType)
#undef DG_TAG_SET_FIND

OdUInt16 OdDgTagDefinitionSet::nextFreeId() const
{
  Fields f;
  readFields(f);
  if (f.kind == kStandardKind)
    return f.index.nextFreeId();
  OdUInt32 next = 0;
  for (const OdRxObjectPtr& o : f.definitions)
  {
    const OdDgTagDefinition* d = dynamic_cast<const OdDgTagDefinition*>(o.get());
    if (!d)
      throw OdError(eNotThatKindOfClass);
    // Added in 32 bits, so an id of 0xFFFF gives 0x10000 and is caught by the check below instead
    // of wrapping to 0.
    next = std::max<OdUInt32>(next, d->getId() + 1u);
  }
  if (next > 0xFFFF)
    throw OdError(eOutOfRange);
  return static_cast<OdUInt16>(next);
}

OdDgTagDefinitionPtr OdDgTagDefinitionSet::addDefinition(OdUInt16 type, const OdString& name)
{
  assertWriteEnabled();
  if (!validType(type))
    throw OdError(eInvalidInput);
  // f is a local copy, so an exception before the write leaves both the record and the held
  // definitions as they were. The later order matters: the record is written first, then
  // holdWritten links the new definition under the key of the new data.
  Fields f = heldFields();
  if (f.kind != kStandardKind)
    throw OdError(eNotThatKindOfClass);
  if (f.index.findByName(name) >= 0)
    throw OdError(eDuplicateKey);
  OdDgTagDefinitionPtr d = OdDgTagDefinition::createObject(type, f.index.nextFreeId(), name);
  f.definitions.push_back(OdRxObjectPtr(d.get()));
  f.index.add(name, d->getId(), type);
  writeDefinitions(f);
  holdWritten(f);
  return d;
}

namespace
{
template <class T> OdSmartPtr<T> addKind(OdDgTagDefinitionSet&, OdDgTagDefinitionSet::Fields& f, OdUInt32 kind,
                                         const std::vector<OdUInt8>& bytes)
{
  // All definitions present must be of the kind being added. An empty set passes whatever its kind
  // was, so an empty standard set turns into a block set here.
  for (const OdRxObjectPtr& o : f.definitions)
    if (kindOf(o.get()) != kind)
      throw OdError(eNotThatKindOfClass);
  OdRxObjectPtr d = kindDefinition(kind, bytes);
  f.definitions.push_back(d);
  f.kind = kind;
  f.index.clear();
  // The static_cast relies on T and kind matching, which the three uses of the macro below ensure
  // by naming both together.
  return OdSmartPtr<T>(static_cast<T*>(d.get()));
}
} // namespace

#define DG_TAG_SET_ADD_KIND(Name, Type, Kind)                                                     \
  OdSmartPtr<Type> OdDgTagDefinitionSet::Name(const std::vector<OdUInt8>& bytes)                  \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    Fields f = heldFields();                                                                      \
    OdSmartPtr<Type> d = addKind<Type>(*this, f, Kind, bytes);                                    \
    writeDefinitions(f);                                                                          \
    holdWritten(f);                                                                               \
    return d;                                                                                     \
  }
DG_TAG_SET_ADD_KIND(addDgnStoreDefinition, OdDgTagDefinitionDgnStore, kDgnStoreKind)
DG_TAG_SET_ADD_KIND(addOleDefinition, OdDgTagDefinitionDgnOle, kOleKind)
DG_TAG_SET_ADD_KIND(addXmlDefinition, OdDgTagDefinitionXml, kXmlKind)
#undef DG_TAG_SET_ADD_KIND

bool OdDgTagDefinitionSet::removeDefinition(const OdRxObject* definition)
{
  assertWriteEnabled();
  const OdDgTagDefinitionLink* link = dynamic_cast<const OdDgTagDefinitionLink*>(definition);
  // A definition of another set, or one detached because the stored data changed, is refused
  // before anything is read.
  if (!link || link->m_owner != m_self)
    return false;
  // This read may itself find the data changed and detach the old definitions, so the object is
  // searched for again by address even though the owner test has passed.
  Fields f = heldFields();
  const auto it = std::find_if(f.definitions.begin(), f.definitions.end(),
                               [&](const OdRxObjectPtr& o) { return o.get() == definition; });
  if (it == f.definitions.end())
    return false;
  const std::size_t at = static_cast<std::size_t>(it - f.definitions.begin());
  f.definitions.erase(it);
  if (f.kind == kStandardKind)
    f.index.removeAt(at);
  writeDefinitions(f);
  holdWritten(f);
  // The definition belongs to no set now.
  const_cast<OdDgTagDefinitionLink*>(link)->m_owner.reset();
  return true;
}

bool OdDgTagDefinitionSet::storeDefinition(const OdRxObject& object)
{
  assertWriteEnabled();
  // The definitions returned are the held objects, already carrying the caller's change, as long
  // as the record still matches the key. The index in f was read from the record and so still has
  // the old names.
  Fields f = heldFields();
  if (std::none_of(f.definitions.begin(), f.definitions.end(),
                   [&](const OdRxObjectPtr& o) { return o.get() == &object; }))
    return false;
  // The definition is the set's own and holds the change already; a
  // renamed one is found by its new name.
  if (f.kind == kStandardKind)
  {
    f.index.clear();
    for (const OdRxObjectPtr& o : f.definitions)
      if (const OdDgTagDefinition* s = dynamic_cast<const OdDgTagDefinition*>(o.get()))
        f.index.add(s->getName(), s->getId(), s->getType());
  }
  writeDefinitions(f);
  holdWritten(f);
  return true;
}

// ---------------------------------------------------------------------------
// Tag elements

std::vector<OdUInt8> odDgTagFieldBytes(const OdDgTagElement::Fields& f)
{
  // Lays out the fields in exactly the order readTagFieldsInto reads them; a change to one needs
  // the same change in the other. Points go first as the range, then the flags, placement, text
  // settings and last the value with its length.
  std::vector<OdUInt8> out;
  for (const OdGePoint3d& p : {f.rangeLow, f.rangeHigh})
    putPoint(out, p, true);
  putU16(out, f.word1);
  putU16(out, f.tagFlags);
  putU32(out, f.word2);
  putPoint(out, f.origin, true);
  putPoint(out, OdGePoint3d(f.offset.x, f.offset.y, f.offset.z), true);
  putU16(out, f.definitionId);
  putU16(out, f.valueType);
  putU16(out, f.word3);
  putU16(out, f.textFlags);
  for (double d : {f.slant, f.characterSpacing, f.underlineSpacing, f.lengthMultiplier, f.heightMultiplier})
    putDouble(out, d);
  for (double d : f.rotation)
    putDouble(out, d);
  putU32(out, f.styleFlags);
  putU32(out, f.textStyleEntryId);
  putU32(out, f.bigFontEntryId);
  putU32(out, f.fontEntryId);
  putU16(out, f.justification);
  out.push_back(f.byte1);
  out.push_back(f.byte2);
  putU32(out, f.hidden);
  // A string is stored with its terminating zero.
  std::vector<OdUInt8> value = f.value;
  if (f.valueType == kDgTagString)
    value.push_back(0);
  // The length counts a string's terminator but not the padding. "ab" is stored as three bytes
  // with length 3 and one padding byte; "abc" takes four bytes and needs none. setString and
  // setBinaryData refuse values whose length would not fit this word.
  putU16(out, static_cast<OdUInt16>(value.size()));
  putU16(out, f.word4);
  putU32(out, f.rawWord);
  out.insert(out.end(), value.begin(), value.end());
  if (value.size() % 2)
    out.push_back(0);
  return out;
}

namespace
{
void readTagFieldsInto(OdByteReader& in, OdDgTagElement::Fields& out)
{
  out.rangeLow = readPoint(in, true);
  out.rangeHigh = readPoint(in, true);
  out.word1 = in.readU16();
  out.tagFlags = in.readU16();
  out.word2 = in.readU32();
  out.origin = readPoint(in, true);
  const OdGePoint3d o = readPoint(in, true);
  out.offset = OdGeVector3d(o.x, o.y, o.z);
  out.definitionId = in.readU16();
  // Tested before it is stored in out, so a bad type leaves the default value type in the fields
  // that odDgReadTagFields hands back.
  const OdUInt16 type = in.readU16();
  if (!validType(type))
    throw OdError(eInvalidInput);
  out.valueType = type;
  out.word3 = in.readU16();
  out.textFlags = in.readU16();
  out.slant = in.readDouble();
  out.characterSpacing = in.readDouble();
  out.underlineSpacing = in.readDouble();
  out.lengthMultiplier = in.readDouble();
  out.heightMultiplier = in.readDouble();
  for (double& d : out.rotation)
    d = in.readDouble();
  out.styleFlags = in.readU32();
  out.textStyleEntryId = in.readU32();
  out.bigFontEntryId = in.readU32();
  out.fontEntryId = in.readU32();
  out.justification = in.readU16();
  out.byte1 = in.readU8();
  out.byte2 = in.readU8();
  out.hidden = in.readU32();
  const OdUInt16 valueLength = in.readU16();
  out.word4 = in.readU16();
  out.rawWord = in.readU32();
  // Checked before the resize, so a length word larger than the data present ends the read with
  // the value still empty.
  if (!in.canRead(valueLength))
    throw OdError(eEndOfFile);
  out.value.resize(valueLength);
  if (valueLength)
    in.readBytes(out.value.data(), valueLength);
  // The string's terminator is the stored form's, not the value's.
  if (out.valueType == kDgTagString)
  {
    // Decoding and encoding again cuts the text at its first zero, so the terminator added on
    // writing does not pile up with each rewrite: 61 62 00 becomes the value 61 62. A 16-bit text
    // whose characters all fit in bytes also comes back in the 8-bit form.
    const OdString text = decodeValueText(out.value);
    out.value = encodeValueText(text);
  }
}
} // namespace

void odDgReadTagFields(OdByteReader& in, OdDgTagElement::Fields& f)
{
  // What was read before a fault stays; the rest keeps its defaults.
  OdDgTagElement::Fields out;
  try
  {
    readTagFieldsInto(in, out);
  }
  catch (const OdError&)
  {
    f = std::move(out);
    throw;
  }
  f = std::move(out);
}

OdDgTagElement::OdDgTagElement()
{
  initNewRecord(37, 0, true);
  rebuildOwnFields(ownFieldsAt(*this), odDgTagFieldBytes(Fields()));
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

namespace
{
// A 2D tag keeps its angle alone; whatever its file holds behind it is no
// part of the tag and is written back as zeros.
void keepAngleOnly(const OdDgTagElement& tag, OdDgTagElement::Fields& f)
{
  if (!tag.get3dFlag())
    f.rotation[1] = f.rotation[2] = f.rotation[3] = 0.0;
}
} // namespace

// The forgiving read used by the getters. False means the fields were cut short or invalid; f then
// has what was read before the fault and defaults for the rest. Getters that ignore the result
// therefore return defaults for a damaged tag instead of throwing.
bool OdDgTagElement::readFields(Fields& f) const
{
  OdByteReader r = ownFields(*this);
  try
  {
    odDgReadTagFields(r, f);
    keepAngleOnly(*this, f);
    return true;
  }
  catch (const OdError&)
  {
    keepAngleOnly(*this, f);
    return false;
  }
}

// The path all field setters take: read the fields, let edit alter the copy, rebuild the record
// from it. Unlike readFields it lets a read error through, so a record that cannot be read
// completely is not overwritten with defaults. If edit throws, the record is still unchanged.
void OdDgTagElement::change(const std::function<void(Fields&)>& edit)
{
  assertWriteEnabled();
  Fields f;
  {
    OdByteReader r = ownFields(*this);
    odDgReadTagFields(r, f);
    keepAngleOnly(*this, f);
  }
  edit(f);
  const OdResult res = rebuildOwnFields(ownFieldsAt(*this), odDgTagFieldBytes(f));
  if (res != eOk)
    throw OdError(res);
}

void OdDgTagElement::getTagDefinitionId(OdDgElementId& setId, OdUInt16& entryId) const
{
  // Reports what the record says without opening the set, so the id may belong to something that
  // is not a definition set; getTagDefinition makes that check. Outside a database the set id is
  // null, and the entry id is still given.
  Fields f;
  readFields(f);
  entryId = f.definitionId;
  OdDgDatabase* db = database();
  const OdUInt64 handle = db ? tagSetHandle(*this) : 0;
  setId = handle ? db->getElementId(handle) : OdDgElementId();
}

void OdDgTagElement::setTagDefinitionId(const OdDgElementId& setId, OdUInt16 entryId)
{
  // Changes the reference alone: neither the set nor the entry is looked up, and the value keeps
  // its type and bytes. setTagDefinition is the checked way that also takes over the default
  // value.
  change([entryId](Fields& f) { f.definitionId = entryId; });
  storeTagSet(*this, setId);
}

OdUInt16 OdDgTagElement::getValueType() const
{
  return fields().valueType;
}

void OdDgTagElement::setValue(OdUInt16 type, std::vector<OdUInt8> bytes)
{
  // Type and bytes change in one step, so the record does not pass through a state where the bytes
  // are read as another type.
  change([&](Fields& f) {
    f.valueType = type;
    f.value = std::move(bytes);
  });
}

// Declares f for the return statement that follows each use, and throws when the tag holds another
// type; values are not converted between types.
#define DG_TAG_VALUE_GET(Type)                                                                    \
  Fields f;                                                                                       \
  readFields(f);                                                                                  \
  if (f.valueType != Type)                                                                        \
    throw OdError(eInvalidInput);

OdString OdDgTagElement::getString() const
{
  DG_TAG_VALUE_GET(kDgTagString)
  return decodeValueText(f.value);
}
void OdDgTagElement::setString(const OdString& value)
{
  // The limit below leaves 65534 bytes: that many characters in the 8-bit form, or 32766 units in
  // the 16-bit form behind its two marker bytes.
  std::vector<OdUInt8> bytes = encodeValueText(value);
  // The stored length word counts the terminator too.
  if (bytes.size() + 1 > 0xFFFF)
    throw OdError(eInvalidInput);
  setValue(kDgTagString, std::move(bytes));
}
OdInt16 OdDgTagElement::getInt16() const
{
  DG_TAG_VALUE_GET(kDgTagShort)
  return valueFrom<OdInt16>(f.value);
}
void OdDgTagElement::setInt16(OdInt16 value) { setValue(kDgTagShort, valueBytes(value)); }
OdInt32 OdDgTagElement::getInt32() const
{
  DG_TAG_VALUE_GET(kDgTagInt32)
  return valueFrom<OdInt32>(f.value);
}
void OdDgTagElement::setInt32(OdInt32 value) { setValue(kDgTagInt32, valueBytes(value)); }
double OdDgTagElement::getDouble() const
{
  DG_TAG_VALUE_GET(kDgTagDouble)
  return valueFrom<double>(f.value);
}
void OdDgTagElement::setDouble(double value) { setValue(kDgTagDouble, valueBytes(value)); }
std::vector<OdUInt8> OdDgTagElement::getBinaryData() const
{
  DG_TAG_VALUE_GET(kDgTagBinary)
  return f.value;
}
void OdDgTagElement::setBinaryData(const std::vector<OdUInt8>& value)
{
  if (value.size() > 0xFFFF)
    throw OdError(eInvalidInput);
  setValue(kDgTagBinary, value);
}
#undef DG_TAG_VALUE_GET

#define DG_TAG_FIELD(Getter, Type, Field)                                                         \
  Type OdDgTagElement::Getter() const                                                             \
  {                                                                                               \
    Fields f;                                                                                     \
    readFields(f);                                                                                \
    return f.Field;                                                                               \
  }
DG_TAG_FIELD(getOrigin, OdGePoint3d, origin)
DG_TAG_FIELD(getOffset, OdGeVector3d, offset)
DG_TAG_FIELD(getRotation2d, double, rotation[0])
DG_TAG_FIELD(getFontEntryId, OdUInt32, fontEntryId)
DG_TAG_FIELD(getSlant, double, slant)
DG_TAG_FIELD(getCharacterSpacing, double, characterSpacing)
DG_TAG_FIELD(getUnderlineSpacing, double, underlineSpacing)
#undef DG_TAG_FIELD

OdGeQuaternion OdDgTagElement::getRotation3d() const
{
  // Meant for a 3D tag. In a 2D tag rotation[0] is the angle returned by getRotation2d and the
  // other three read as zero, so the four numbers are then no quaternion.
  Fields f;
  readFields(f);
  return OdGeQuaternion(f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3]);
}

OdUInt16 OdDgTagElement::getJustification() const
{
  // The code sits in the low five bits; a stored 0x2E reads as 14.
  return static_cast<OdUInt16>(fields().justification & 0x1F);
}

double OdDgTagElement::getWidth() const
{
  // Negative for a 2D tag mirrored in X, since mirror keeps that state in the sign of the
  // multiplier. The height does the same for Y.
  return kSizeUnit * fields().lengthMultiplier;
}

double OdDgTagElement::getHeight() const
{
  return kSizeUnit * fields().heightMultiplier;
}

void OdDgTagElement::setOrigin(const OdGePoint3d& origin)
{
  change([&](Fields& f) { f.origin = origin; });
}

void OdDgTagElement::setOffset(const OdGeVector3d& offset)
{
  change([&](Fields& f) { f.offset = offset; });
}

void OdDgTagElement::setRotation2d(double angle)
{
  change([angle](Fields& f) {
    f.rotation[0] = angle;
    f.rotation[1] = f.rotation[2] = f.rotation[3] = 0.0;
  });
}

void OdDgTagElement::setRotation3d(const OdGeQuaternion& q)
{
  change([&](Fields& f) {
    f.rotation[0] = q.w;
    f.rotation[1] = q.x;
    f.rotation[2] = q.y;
    f.rotation[3] = q.z;
  });
}

void OdDgTagElement::setFontEntryId(OdUInt32 font)
{
  change([font](Fields& f) { f.fontEntryId = font; });
}

void OdDgTagElement::setJustification(OdUInt16 justification)
{
  // A tag is set to the codes 0 to 14 only; a larger code (a text style's
  // centre-line codes among them) leaves the tag as it was. A stored code
  // above 14 still reads and draws as the file holds it.
  if (justification > 14)
    return;
  // Replaces the whole word, so bits above the low five that a file held there are cleared, and
  // sets bit 3 of the tag flags along with it.
  change([justification](Fields& f) {
    f.justification = justification;
    f.tagFlags |= 8;
  });
}

void OdDgTagElement::setWidth(double width)
{
  // Zero is refused, as a zero multiplier has no sign for mirror to reverse. Negative widths are
  // accepted and stored with their sign.
  if (width == 0.0)
    throw OdError(eInvalidInput);
  change([width](Fields& f) { f.lengthMultiplier = width / kSizeUnit; });
}

void OdDgTagElement::setHeight(double height)
{
  if (height == 0.0)
    throw OdError(eInvalidInput);
  change([height](Fields& f) { f.heightMultiplier = height / kSizeUnit; });
}

void OdDgTagElement::setSlant(double radians)
{
  change([radians](Fields& f) { f.slant = radians; });
}

void OdDgTagElement::setCharacterSpacing(double spacing)
{
  change([spacing](Fields& f) { f.characterSpacing = spacing; });
}

void OdDgTagElement::setUnderlineSpacing(double spacing)
{
  change([spacing](Fields& f) { f.underlineSpacing = spacing; });
}

bool OdDgTagElement::textFlag(int bit) const
{
  return (fields().textFlags >> bit) & 1;
}

void OdDgTagElement::setTextFlag(int bit, bool on)
{
  change([bit, on](Fields& f) {
    f.textFlags = static_cast<OdUInt16>(on ? (f.textFlags | (1u << bit)) : (f.textFlags & ~(1u << bit)));
  });
}

bool OdDgTagElement::tagFlag(int bit) const
{
  return (fields().tagFlags >> bit) & 1;
}

void OdDgTagElement::setTagFlag(int bit, bool on)
{
  change([bit, on](Fields& f) {
    f.tagFlags = static_cast<OdUInt16>(on ? (f.tagFlags | (1u << bit)) : (f.tagFlags & ~(1u << bit)));
  });
}

OdDgElementId OdDgTagElement::getAssociationId() const
{
  OdDgDatabase* db = database();
  if (!db)
    return OdDgElementId();
  // Every dependency linkage in order: element ids name the host unless
  // they name a tag set (a later one replaces an earlier one); association
  // points name it by their first root that resolves.
  OdDgElementId host;
  for (const OdDgLinkageBytes* l : linkages().linkages(kDependencyLinkage))
  {
    if (l->size() < 12)
      continue;
    // The reader starts behind the four header bytes, and skip(4) passes the application id and
    // the word after it: the host is found by the kind of linkage and not by the application.
    OdByteReader r(l->data() + 4, l->size() - 4);
    r.skip(4);
    const OdUInt16 kind = r.readU16();
    const OdUInt16 count = r.readU16();
    const int rootType = (kind >> 10) & 0xF;
    // A later linkage overrides an earlier one of either form. With an association point on
    // element 100 followed by an element id of 200, the host is 200 if both can be opened.
    if (rootType == 0)
    {
      for (OdUInt16 i = 0; i < count && r.canRead(8); ++i)
      {
        const OdDgElementId id = db->getElementId(r.readU64());
        // An erased host is still the host until it has told its tag.
        OdDgElementPtr e = id.openObject(true);
        if (!e.isNull() && e->getElementType() != 39)
          host = id;
      }
    }
    else if (rootType == 2 || rootType == 3)
    {
      // The first root whose element resolves; a root cut short ends the
      // linkage.
      try
      {
        for (OdUInt16 i = 0; i < count; ++i)
        {
          const OdDgAssocPointRootPtr root = readAssociation(r);
          if (rootType == 3)
            r.skip(8);
          const OdDgElementId id = root.isNull() ? OdDgElementId() : db->getElementId(root->getElementId());
          if (!id.isNull() && !id.openObject(true).isNull())
          {
            host = id;
            // Ends the search inside this linkage only; those after it can still name another
            // host.
            break;
          }
        }
      }
      catch (const OdError&)
      {
      }
    }
  }
  return host;
}

namespace
{
// The association linkage naming `host`; none for a null id.
std::vector<OdUInt8> associationLinkage(const OdDgElementId& host)
{
  std::vector<OdUInt8> link;
  if (!host.isNull())
  {
    putU16(link, kAssociationApplication);
    putU16(link, 1);
    // Gives root type 2 in bits 10 to 13, so getAssociationId and dependencyNames read what
    // follows as an association point; the next word is the count of one root.
    putU16(link, 0x0902);
    putU16(link, 1);
    putU16(link, 7);
    putU16(link, 0);
    putU16(link, 0);
    putU16(link, 0);
    putU64(link, host.getHandle());
    // The words and the handle take 24 bytes, and zeros fill the linkage up to 52, not counting
    // the four header bytes.
    link.resize(52, 0);
  }
  return link;
}
} // namespace

void OdDgTagElement::setAssociationId(const OdDgElementId& host)
{
  assertWriteEnabled();
  // Outside a database no handle names a host: the tag's one association
  // linkage is replaced.
  if (!database())
  {
    // A null host gives empty data, so this call then just removes the linkages of the association
    // application.
    replaceDependency(*this, kAssociationApplication, associationLinkage(host));
    return;
  }
  // The old host's linkages go when the host changes; associated again
  // with the host it has, the tag gains a second linkage naming it (the
  // host found stays the same).
  const OdDgElementId old = getAssociationId();
  // A null host differs from the old one as well, so clearing the association drops the linkages
  // naming the old host and then returns at the empty link below.
  if (!old.isNull() && old != host)
    dropDependenciesNaming(*this, old.getHandle());
  const std::vector<OdUInt8> link = associationLinkage(host);
  if (link.empty())
    return;
  const OdResult res = static_cast<OdDgElement&>(*this).addRawLinkage(kDependencyLinkage, link.data(), link.size());
  if (res != eOk)
    throw OdError(res);
}


void odDgRegisterTagDatabaseHooks(std::vector<std::function<void()>>& undo)
{
  odDgRegisterTagDefinitionClasses(undo);
  // Stores the address of desc and not its result, so the class is asked for when the entry is
  // used.
  odDgDatabaseHooks().kindClass[kDgTagDefinitionSetClass] = &OdDgTagDefinitionSet::desc;
}

// ---------------------------------------------------------------------------
// Tag elements: the value by type, the definition, the text settings

void OdDgTagElement::setValueType(OdUInt16 type)
{
  if (!validType(type))
    throw OdError(eInvalidInput);
  // Setting the type the tag already has keeps its value. Any other type starts anew: the old
  // bytes are discarded, not converted.
  if (getValueType() == type)
    return;
  // Zero-filled to the width the matching getter reads, so the new value is 0. String and binary
  // values start empty.
  std::vector<OdUInt8> fresh;
  switch (type)
  {
  case kDgTagShort: fresh.assign(2, 0); break;
  case kDgTagInt32: fresh.assign(4, 0); break;
  case kDgTagDouble: fresh.assign(8, 0); break;
  default: break;
  }
  setValue(type, std::move(fresh));
}

void OdDgTagElement::setStringValue(const OdString& value)
{
  // Unlike setString, which changes the type along with the value, this and the three setters
  // after it refuse a tag that currently holds another type.
  if (getValueType() != kDgTagString)
    throw OdError(eInvalidInput);
  setString(value);
}
void OdDgTagElement::setShortValue(OdInt16 value)
{
  if (getValueType() != kDgTagShort)
    throw OdError(eInvalidInput);
  setInt16(value);
}
void OdDgTagElement::setLongValue(OdInt32 value)
{
  if (getValueType() != kDgTagInt32)
    throw OdError(eInvalidInput);
  setInt32(value);
}
void OdDgTagElement::setDoubleValue(double value)
{
  if (getValueType() != kDgTagDouble)
    throw OdError(eInvalidInput);
  setDouble(value);
}

OdUInt32 OdDgTagElement::getBinarySize() const
{
  Fields f;
  readFields(f);
  return f.valueType == kDgTagBinary ? static_cast<OdUInt32>(f.value.size()) : 0;
}

namespace
{
// "%f", then trailing zeros dropped and a bare separator after them.
OdString doubleText(double v)
{
  // The longest finite double printed with "%f" has 309 digits before the separator; with sign,
  // separator, six decimals and the final zero that stays well below 512.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%f", v);
  std::string t = buffer;
  if (t.find('.') != std::string::npos || t.find(',') != std::string::npos)
  {
    // 2.500000 becomes 2.5 and 100.000000 becomes 100: the loop stops at the separator, so zeros
    // in front of it survive. The separator may be a comma, depending on the C locale.
    while (!t.empty() && t.back() == '0')
      t.pop_back();
    if (!t.empty() && (t.back() == '.' || t.back() == ','))
      t.pop_back();
  }
  return OdString(t.c_str());
}
} // namespace

bool OdDgTagElement::isInSharedCellDefinition() const
{
  if (!getRootModelId().isNull())
    return false;
  // Owners up the chain; a chain that loops or runs long is no definition.
  OdDgElementId owner = storedOwnerId();
  // Follows the stored owners upward, opening erased ones too. The limit of 1024 steps ends a
  // chain that leads back to itself.
  for (int depth = 0; !owner.isNull() && depth < 1024; ++depth)
  {
    OdDgElementPtr e = owner.openObject(true);
    if (e.isNull())
      return false;
    // The nearest shared cell definition decides and the search goes no higher. While that
    // definition is computing its extents the answer is false, so getValueText may then show the
    // definition's name.
    if (const OdDgSharedCellDefinition* d = dynamic_cast<const OdDgSharedCellDefinition*>(e.get()))
      return !d->isComputingExtents();
    owner = e->storedOwnerId();
  }
  return false;
}

OdString OdDgTagElement::getValueText() const
{
  Fields f;
  readFields(f);
  OdString text;
  // With flag bit 0 clear, a tag outside a shared cell definition shows the name of its definition
  // instead of its value. If the set or the definition is not found, or the name is empty, the
  // value is shown after all.
  if ((f.tagFlags & 1) == 0 && !isInSharedCellDefinition())
  {
    OdDgElementId setId;
    OdUInt16 definitionId = 0;
    getTagDefinition(setId, definitionId);
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::cast(setId.openObject().get());
    if (!set.isNull())
    {
      OdDgTagDefinitionPtr d = set->getById(definitionId);
      if (!d.isNull())
        text = d->getName();
    }
  }
  if (!text.isEmpty())
    return text;
  // Large enough for any 32-bit integer, which takes at most 11 characters. A binary value has no
  // text form and gives an empty string.
  char buffer[32];
  switch (f.valueType)
  {
  case kDgTagString: return decodeValueText(f.value);
  case kDgTagShort:
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(valueFrom<OdInt16>(f.value)));
    return OdString(buffer);
  case kDgTagInt32:
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(valueFrom<OdInt32>(f.value)));
    return OdString(buffer);
  case kDgTagDouble: return doubleText(valueFrom<double>(f.value));
  default: return OdString();
  }
}

void OdDgTagElement::getTagDefinition(OdDgElementId& setId, OdUInt16& definitionId) const
{
  OdDgDatabase* db = database();
  const OdUInt64 handle = db ? tagSetHandle(*this) : 0;
  // Without a set linkage or a database both outputs keep what the caller put in them, so they
  // should be initialized before the call. If the id does not open as a definition set, setId
  // becomes null and definitionId stays as it was.
  if (handle == 0)
    return;
  const OdDgElementId id = db->getElementId(handle);
  OdDgElementPtr e = id.openObject();
  if (e.isNull() || !e->isKindOf(OdDgTagDefinitionSet::desc()))
  {
    setId = OdDgElementId();
    return;
  }
  setId = id;
  Fields f;
  readFields(f);
  definitionId = f.definitionId;
}

void OdDgTagElement::setTagDefinition(const OdDgElementId& setId, OdUInt16 definitionId)
{
  // The set and the definition are both looked up before the tag is changed, so a wrong id throws
  // and leaves the tag alone. The tag then takes the definition's type and its default as the
  // starting value.
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::cast(setId.safeOpenObject().get());
  if (set.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDgTagDefinitionPtr d = set->getById(definitionId);
  if (d.isNull())
    throw OdError(eInvalidIndex);
  assertWriteEnabled();
  std::vector<OdUInt8> value;
  switch (d->getType())
  {
  case kDgTagString: value = encodeValueText(d->getString()); break;
  case kDgTagShort: value = valueBytes(d->getShort()); break;
  case kDgTagInt32: value = valueBytes(d->getInt()); break;
  case kDgTagDouble: value = valueBytes(d->getDouble()); break;
  default: break;   // a binary value starts empty, whatever the default
  }
  const OdUInt16 type = d->getType();
  change([&](Fields& f) {
    f.valueType = type;
    f.value = value;
    f.definitionId = definitionId;
  });
  // The one set linkage names the set (replaced, never a second added).
  storeTagSet(*this, setId);
}

bool OdDgTagElement::styleFlag(int bit) const
{
  return (fields().styleFlags >> bit) & 1;
}

void OdDgTagElement::setStyleFlag(int bit, bool on)
{
  change([bit, on](Fields& f) { f.styleFlags = on ? (f.styleFlags | (1u << bit)) : (f.styleFlags & ~(1u << bit)); });
}

namespace
{
// The matrix of a quaternion (w, x, y, z), row by row.
OdGeMatrix3d quaternionRows(const double q[4])
{
  // Expects a unit quaternion, as nothing is normalized here. (1, 0, 0, 0) gives the identity.
  // With w and z both about 0.7071 the first row is (0, -1, 0) and the second (1, 0, 0), a quarter
  // turn about z.
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  OdGeMatrix3d m;
  m.entry[0][0] = w * w + x * x - y * y - z * z;
  m.entry[0][1] = 2 * (x * y - w * z);
  m.entry[0][2] = 2 * (w * y + x * z);
  m.entry[1][0] = 2 * (x * y + w * z);
  m.entry[1][1] = w * w - x * x + y * y - z * z;
  m.entry[1][2] = 2 * (y * z - w * x);
  m.entry[2][0] = 2 * (x * z - w * y);
  m.entry[2][1] = 2 * (y * z + w * x);
  m.entry[2][2] = w * w - x * x - y * y + z * z;
  return m;
}

// The quaternion of a rotation matrix (the inverse of quaternionRows).
void rowsQuaternion(const OdGeMatrix3d& m, double q[4])
{
  // Each branch divides by four times a component chosen to be large, which keeps s away from
  // zero. For the diagonal 1, -1, -1 the trace is -1 and the x branch runs: s is 4, x is 1 and the
  // others are 0. The matrix must be a proper rotation, since a plain reflection has no
  // quaternion.
  const double t = m.entry[0][0] + m.entry[1][1] + m.entry[2][2];
  double w, x, y, z;
  if (t > 0)
  {
    const double s = std::sqrt(t + 1.0) * 2;
    w = 0.25 * s;
    x = (m.entry[2][1] - m.entry[1][2]) / s;
    y = (m.entry[0][2] - m.entry[2][0]) / s;
    z = (m.entry[1][0] - m.entry[0][1]) / s;
  }
  else if (m.entry[0][0] > m.entry[1][1] && m.entry[0][0] > m.entry[2][2])
  {
    const double s = std::sqrt(1.0 + m.entry[0][0] - m.entry[1][1] - m.entry[2][2]) * 2;
    w = (m.entry[2][1] - m.entry[1][2]) / s;
    x = 0.25 * s;
    y = (m.entry[0][1] + m.entry[1][0]) / s;
    z = (m.entry[0][2] + m.entry[2][0]) / s;
  }
  else if (m.entry[1][1] > m.entry[2][2])
  {
    const double s = std::sqrt(1.0 + m.entry[1][1] - m.entry[0][0] - m.entry[2][2]) * 2;
    w = (m.entry[0][2] - m.entry[2][0]) / s;
    x = (m.entry[0][1] + m.entry[1][0]) / s;
    y = 0.25 * s;
    z = (m.entry[1][2] + m.entry[2][1]) / s;
  }
  else
  {
    const double s = std::sqrt(1.0 + m.entry[2][2] - m.entry[0][0] - m.entry[1][1]) * 2;
    w = (m.entry[1][0] - m.entry[0][1]) / s;
    x = (m.entry[0][2] + m.entry[2][0]) / s;
    y = (m.entry[1][2] + m.entry[2][1]) / s;
    z = 0.25 * s;
  }
  q[0] = w;
  q[1] = x;
  q[2] = y;
  q[3] = z;
}
} // namespace

OdGeMatrix3d odDgTagRotationRows(const double q[4]) { return quaternionRows(q); }

void OdDgTagElement::mirror(int bit, int axis, bool on)
{
  // Decides how mirroring is stored: in 2D as the sign of a size multiplier, otherwise as a
  // changed rotation. The style flag records the state in both cases.
  const bool threeD = is3d() || getPropertyBit11();
  change([&](Fields& f) {
    const bool was = (f.styleFlags >> bit) & 1;
    double& multiplier = axis == 0 ? f.lengthMultiplier : f.heightMultiplier;
    if (!threeD)
    {
      // Tests the sign and not the old flag, so repeating a call changes nothing: 500 becomes -500
      // when switched on and stays there until switched off.
      if ((on && multiplier > 0) || (!on && multiplier < 0))
        multiplier = -multiplier;
    }
    else if (was != on)
    {
      // D × R: the x (or y) direction and the normal reverse.
      OdGeMatrix3d d;
      // Two of the three diagonal entries are -1, so the determinant is +1 and the product is
      // still a rotation with a quaternion. For the X axis and no rotation the result is (0, 0, 1,
      // 0), a half turn about y. Applying d twice would cancel it, hence the test that the flag
      // really changes. The other entries must be zero in a default matrix.
      d.entry[0][0] = axis == 0 ? -1 : 1;
      d.entry[1][1] = axis == 0 ? 1 : -1;
      d.entry[2][2] = -1;
      rowsQuaternion(d * quaternionRows(f.rotation), f.rotation);
    }
    f.styleFlags = on ? (f.styleFlags | (1u << bit)) : (f.styleFlags & ~(1u << bit));
  });
}

void OdDgTagElement::setMirroredInX(bool on) { mirror(24, 0, on); }
void OdDgTagElement::setMirroredInY(bool on) { mirror(25, 1, on); }

// The getter half uses the forgiving read and gives a default for a damaged record, whereas the
// setter goes through change and throws there. isHidden returns the whole 32-bit word, not a bool.
#define DG_TAG_FIELD_PAIR(Getter, Setter, Type, Field)                                            \
  Type OdDgTagElement::Getter() const                                                             \
  {                                                                                               \
    Fields f;                                                                                     \
    readFields(f);                                                                                \
    return f.Field;                                                                               \
  }                                                                                               \
  void OdDgTagElement::Setter(Type value)                                                         \
  {                                                                                               \
    change([value](Fields& f) { f.Field = value; });                                              \
  }
DG_TAG_FIELD_PAIR(isHidden, setHidden, OdUInt32, hidden)
DG_TAG_FIELD_PAIR(getTextStyleEntryId, setTextStyleEntryId, OdUInt32, textStyleEntryId)
DG_TAG_FIELD_PAIR(getBigFontEntryId, setBigFontEntryId, OdUInt32, bigFontEntryId)
DG_TAG_FIELD_PAIR(getRawWord, setRawWord, OdUInt32, rawWord)
#undef DG_TAG_FIELD_PAIR
