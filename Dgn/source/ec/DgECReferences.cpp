/*
 * Holds references to schemas and classes by name, two ordered arrays of them, and the look-ups
 * from those names to database elements. Setters encode names before storing them; comparing,
 * searching and writing then work on the stored texts. Each array keeps its entries in a list and
 * their positions in maps beside it, so a change that moves entries or alters their keys must be
 * followed by an index rebuild. Reading fills the list first and indexes it at the end. Database
 * look-ups go through one shared table of function pointers and come back empty when the pointer
 * is null.
 */
#include "ec/DgECReferences.h"

#include "OdError.h"
#include "database/DgElementId.h"
#include "ec/DgECClass.h"
#include "ec/DgECClassLookupHook.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

void OdDgECSchemaReference::set(const OdString& schemaName, const OdString& version, const OdString& prefix)
{
  setSchemaName(schemaName);
  setVersion(version);
  setPrefix(prefix);
}

void OdDgECSchemaReference::setSchemaName(const OdString& name)
{
  m_schemaName = odDgEncodeECName(name);
}

void OdDgECSchemaReference::setPrefix(const OdString& prefix)
{
  m_prefix = odDgEncodeECName(prefix);
}

bool OdDgECSchemaReference::operator==(const OdDgECSchemaReference& other) const
{
  return m_schemaName == other.m_schemaName && m_version == other.m_version && m_prefix == other.m_prefix;
}

bool OdDgECSchemaReference::operator<(const OdDgECSchemaReference& other) const
{
  // The first text that differs decides and a tie falls through to the next, so neither side is
  // less only when all three are equal, in step with operator==.
  if (int c = m_schemaName.compare(other.m_schemaName))
    return c < 0;
  if (int c = m_version.compare(other.m_version))
    return c < 0;
  return m_prefix.compare(other.m_prefix) < 0;
}

void OdDgECClassReference::setFromSchema(const OdString& className, const OdDgECSchemaReference& schema)
{
  OdDgECSchemaReference::operator=(schema);
  setClassName(className);
}

void OdDgECClassReference::set(const OdString& className, const OdString& schemaName, const OdString& version,
                               const OdString& prefix)
{
  OdDgECSchemaReference::set(schemaName, version, prefix);
  setClassName(className);
}

void OdDgECClassReference::setClassName(const OdString& name)
{
  m_className = odDgEncodeECName(name);
}

OdString OdDgECClassReference::getQualifiedName() const
{
  OdString key(m_className);
  key += OdString("_");
  key += getSchemaName();
  return key;
}

OdString OdDgECClassReference::getRegistryKey() const
{
  OdString key(m_className);
  key += OdString(" ");
  key += getSchemaName();
  return key;
}

bool OdDgECClassReference::operator==(const OdDgECClassReference& other) const
{
  // The base operator is named in full: a plain `==` on the two objects would pick this same
  // operator again and never end.
  return m_className == other.m_className && OdDgECSchemaReference::operator==(other);
}

bool OdDgECClassReference::operator<(const OdDgECClassReference& other) const
{
  if (int c = m_className.compare(other.m_className))
    return c < 0;
  return OdDgECSchemaReference::operator<(other);
}

namespace
{
// Every entry of either array takes at least one 16-bit zero per string
// (and the schema array's 16-bit flag): a count the rest of the stream
// cannot hold is refused before anything is allocated.
const OdUInt64 kMinimumEntryBytes = 8;

bool countFits(OdDgFiler* filer, OdUInt32 count)
{
  // A position at or past the end counts as nothing left, since the unsigned subtraction would
  // wrap. With 40 bytes left, a count of 5 passes and 6 is refused.
  const OdUInt64 length = filer->length();
  const OdUInt64 at = filer->tell();
  const OdUInt64 rest = length > at ? length - at : 0;
  return static_cast<OdUInt64>(count) <= rest / kMinimumEntryBytes;
}

OdString readText(OdDgFiler* filer)
{
  return filer->readWideString(-1);
}

// The count, then `readEntry` once per entry after `begin` saw the count.
// False when the count cannot fit or the stream ends early; the caller
// then empties itself.
template <class Begin, class ReadEntry>
bool readEntries(OdDgFiler* filer, Begin begin, ReadEntry readEntry)
{
  try
  {
    // A negative count turns into a huge unsigned one, -1 into 4294967295, and so fails the size
    // test unless the stream really is that long.
    const OdUInt32 n = static_cast<OdUInt32>(filer->readInt32());
    if (!countFits(filer, n))
      return false;
    begin(n);
    for (OdUInt32 i = 0; i < n; ++i)
      readEntry();
  }
  catch (const OdError&)
  {
    // Entries read before the failure are still in the caller's arrays here, not yet indexed.
    // Exceptions other than OdError pass through.
    return false;
  }
  return true;
}

void writeText(OdDgFiler* filer, const OdString& text)
{
  filer->writeWideString(text);
  // An empty text is this zero alone. That gives the minimum entry size: 3 texts and a flag for a
  // schema, 4 texts for a class, both 4 x 2 = 8 bytes.
  filer->writeInt16(0);
}
} // namespace

unsigned OdDgECSchemaReferenceArray::indexed(const std::map<OdString, unsigned>& index, const OdString& key) const
{
  // Serves both maps. The entry count is the answer for an unknown key, since no valid position
  // equals it, and callers test for it before touching the list. A stored position outside the
  // list means that map and list have drifted apart, which throws.
  auto it = index.find(key);
  if (it == index.end())
    return m_references.size();
  if (it->second >= m_references.size())
    throw OdError_InvalidIndex();
  return it->second;
}

bool OdDgECSchemaReferenceArray::contains(const OdDgECSchemaReference& reference) const
{
  return m_byName.count(reference.getSchemaName()) != 0;
}

bool OdDgECSchemaReferenceArray::findByName(const OdString& schemaName, OdDgECSchemaReference& found) const
{
  const unsigned i = indexed(m_byName, schemaName);
  if (i == m_references.size())
    return false;
  found = m_references[i];
  return true;
}

bool OdDgECSchemaReferenceArray::findByPrefix(const OdString& prefix, OdDgECSchemaReference& found) const
{
  const unsigned i = indexed(m_byPrefix, prefix);
  if (i == m_references.size())
    return false;
  found = m_references[i];
  return true;
}

OdDgECSchemaReference OdDgECSchemaReferenceArray::getAt(unsigned index) const
{
  return index < m_references.size() ? m_references[index] : OdDgECSchemaReference();
}

bool OdDgECSchemaReferenceArray::setAt(unsigned index, const OdDgECSchemaReference& reference, bool flag)
{
  // The name test comes before the range test: an index past the end answers false when the name
  // is already held, and throws only when it is not. The entry's own index is left out, so it can
  // be replaced under its present name.
  for (unsigned i = 0; i < m_references.size(); ++i)
    if (i != index && m_references[i].getSchemaName() == reference.getSchemaName())
      return false;
  if (index >= m_references.size() || index >= m_flags.size())
    throw OdError_InvalidIndex();
  m_references.setAt(index, reference);
  m_flags.setAt(index, flag);
  rebuildIndexes();
  return true;
}

bool OdDgECSchemaReferenceArray::addOrReplace(const OdDgECSchemaReference& reference, bool flag)
{
  for (unsigned i = 0; i < m_references.size(); ++i)
  {
    if (m_references[i].getSchemaName() != reference.getSchemaName())
      continue;
    m_references.setAt(i, reference);
    // A reference that entered cleared keeps its cleared flag.
    if (getFlagAt(i) && i < m_flags.size())
      m_flags.setAt(i, flag);
    // The name is unchanged but the prefix may be new, so the prefix map has to follow.
    rebuildIndexes();
    return true;
  }
  return append(reference, flag);
}

bool OdDgECSchemaReferenceArray::append(const OdDgECSchemaReference& reference, bool flag)
{
  // Both tests finish before anything is stored, so a refusal leaves the array as it was. With
  // "ab" held by one schema, another schema with "ab" is refused, while several without a prefix
  // go in.
  for (const OdDgECSchemaReference& held : m_references)
  {
    if (held.getSchemaName() == reference.getSchemaName())
      return false;
    // No prefix is no claim on a prefix.
    if (!reference.getPrefix().isEmpty() && held.getPrefix() == reference.getPrefix())
      return false;
  }
  m_references.append(reference);
  m_flags.append(flag);
  // A new last entry moves no other, so its own two keys are enough and no rebuild is needed.
  const unsigned at = m_references.size() - 1;
  m_byName[reference.getSchemaName()] = at;
  indexPrefix(reference.getPrefix(), at);
  return true;
}

bool OdDgECSchemaReferenceArray::removeByName(const OdString& schemaName)
{
  const unsigned i = indexed(m_byName, schemaName);
  return i != m_references.size() && removeAt(i);
}

bool OdDgECSchemaReferenceArray::removeAt(unsigned index)
{
  if (index >= m_references.size())
    return false;
  m_references.removeAt(index);
  if (index < m_flags.size())
    m_flags.removeAt(index);
  // Entries behind the removed one have moved down: with three entries, removing index 0 turns
  // positions 1 and 2 into 0 and 1.
  rebuildIndexes();
  return true;
}

void OdDgECSchemaReferenceArray::clear()
{
  m_references.clear();
  m_flags.clear();
  m_byName.clear();
  m_byPrefix.clear();
}

bool OdDgECSchemaReferenceArray::getFlagByName(const OdString& schemaName) const
{
  const unsigned i = indexed(m_byName, schemaName);
  return i == m_references.size() || getFlagAt(i);
}

bool OdDgECSchemaReferenceArray::getFlagAt(unsigned index) const
{
  return index >= m_flags.size() || m_flags[index];
}

void OdDgECSchemaReferenceArray::rebuildIndexes()
{
  // Later entries win on equal keys, as a reader that appends without the
  // duplicate test expects.
  m_byName.clear();
  m_byPrefix.clear();
  for (unsigned i = 0; i < m_references.size(); ++i)
  {
    m_byName[m_references[i].getSchemaName()] = i;
    indexPrefix(m_references[i].getPrefix(), i);
  }
}

void OdDgECSchemaReferenceArray::indexPrefix(const OdString& prefix, unsigned at)
{
  // Several references may go without a prefix (none claims one); the
  // empty prefix finds the first of them, the one an array admitting each
  // prefix once would hold. Other prefixes follow the later entry.
  if (prefix.isEmpty() && m_byPrefix.count(prefix))
    return;
  m_byPrefix[prefix] = at;
}

bool OdDgECSchemaReferenceArray::readFields(OdDgFiler* filer)
{
  clear();
  const bool read = readEntries(
    filer,
    [this](OdUInt32 n) {
      m_references.reserve(n);
      m_flags.reserve(n);
    },
    [this, filer]() {
      // Read into locals one by one because C++ leaves the evaluation order of constructor
      // arguments open, and the texts must leave the stream in the order they were written.
      const OdString name = readText(filer);
      const OdString version = readText(filer);
      const OdString prefix = readText(filer);
      const bool flag = filer->readInt16() != 0;
      // Appended without the duplicate test: a name repeated in the stream stays as separate
      // entries, and a look-up by name then finds the last of them.
      m_references.append(OdDgECSchemaReference(name, version, prefix));
      m_flags.append(flag);
    });
  if (!read)
  {
    clear();
    return false;
  }
  rebuildIndexes();
  return true;
}

void OdDgECSchemaReferenceArray::writeFields(OdDgFiler* filer) const
{
  // Must stay in step with `readFields`: the stream carries no marks for the fields, so one added
  // on a single side shifts everything behind it.
  filer->writeInt32(static_cast<OdInt32>(m_references.size()));
  for (unsigned i = 0; i < m_references.size(); ++i)
  {
    const OdDgECSchemaReference& r = m_references[i];
    writeText(filer, r.getSchemaName());
    writeText(filer, r.getVersion());
    writeText(filer, r.getPrefix());
    filer->writeInt16(getFlagAt(i) ? 1 : 0);
  }
}

int OdDgECClassReferenceArray::findQualified(const OdString& qualifiedName) const
{
  // Compares composed texts one after another, as the map is keyed by the pair and cannot answer
  // for the joined text. The cost grows with the number of entries, unlike the look-up by pair.
  for (unsigned i = 0; i < m_references.size(); ++i)
    if (m_references[i].getQualifiedName() == qualifiedName)
      return static_cast<int>(i);
  return -1;
}

bool OdDgECClassReferenceArray::find(const OdString& qualifiedName, OdDgECClassReference& found) const
{
  const int i = findQualified(qualifiedName);
  if (i < 0)
    return false;
  found = m_references[static_cast<unsigned>(i)];
  return true;
}

bool OdDgECClassReferenceArray::find(const OdDgECClassReference& key, OdDgECClassReference& found) const
{
  auto it = m_index.find(keyOf(key));
  if (it == m_index.end())
    return false;
  if (it->second >= m_references.size())
    throw OdError_InvalidIndex();
  found = m_references[it->second];
  return true;
}

OdDgECClassReference OdDgECClassReferenceArray::getAt(unsigned index) const
{
  return index < m_references.size() ? m_references[index] : OdDgECClassReference();
}

bool OdDgECClassReferenceArray::setAt(unsigned index, const OdDgECClassReference& reference)
{
  // A pair found at `index` itself is accepted, which is how an entry gets a new version or
  // prefix. A pair held elsewhere is refused before the range is checked.
  auto it = m_index.find(keyOf(reference));
  if (it != m_index.end() && it->second != index)
    return false;
  if (index >= m_references.size())
    throw OdError_InvalidIndex();
  m_references.setAt(index, reference);
  rebuildIndex();
  return true;
}

bool OdDgECClassReferenceArray::addOrReplace(const OdDgECClassReference& reference)
{
  auto it = m_index.find(keyOf(reference));
  if (it == m_index.end())
    return add(reference);
  // Same pair, same key: the index stays as it is.
  m_references.setAt(it->second, reference);
  return true;
}

bool OdDgECClassReferenceArray::add(const OdDgECClassReference& reference)
{
  // One key and one search serve the test and the entry.
  Key key = keyOf(reference);
  // `lower_bound` gives the first key not less than this one, so the pair is taken exactly when
  // this key is not less than that one either. Otherwise the position serves as the hint for the
  // insertion.
  const auto at = m_index.lower_bound(key);
  if (at != m_index.end() && !(key < at->first))
    return false;
  m_references.append(reference);
  m_index.emplace_hint(at, std::move(key), m_references.size() - 1);
  return true;
}

bool OdDgECClassReferenceArray::remove(const OdString& qualifiedName)
{
  const int i = findQualified(qualifiedName);
  return i >= 0 && removeAt(static_cast<unsigned>(i));
}

bool OdDgECClassReferenceArray::remove(const OdDgECClassReference& key)
{
  auto it = m_index.find(keyOf(key));
  // The position is passed by value, which matters: `removeAt` clears and refills the map, and
  // `it` is no longer valid after that.
  return it != m_index.end() && removeAt(it->second);
}

bool OdDgECClassReferenceArray::removeAt(unsigned index)
{
  if (index >= m_references.size())
    return false;
  m_references.removeAt(index);
  rebuildIndex();
  return true;
}

void OdDgECClassReferenceArray::clear()
{
  m_references.clear();
  m_index.clear();
}

void OdDgECClassReferenceArray::rebuildIndex()
{
  m_index.clear();
  for (unsigned i = 0; i < m_references.size(); ++i)
    m_index[keyOf(m_references[i])] = i;
}

bool OdDgECClassReferenceArray::readFields(OdDgFiler* filer)
{
  clear();
  const bool read = readEntries(
    filer, [this](OdUInt32 n) { m_references.reserve(n); },
    [this, filer]() {
      // Locals fix the reading order here too. Equal pairs are not merged: the pair look-up then
      // finds the last of them, the qualified name the first.
      const OdString className = readText(filer);
      const OdString schemaName = readText(filer);
      const OdString version = readText(filer);
      const OdString prefix = readText(filer);
      m_references.append(OdDgECClassReference(className, schemaName, version, prefix));
    });
  if (!read)
  {
    clear();
    return false;
  }
  rebuildIndex();
  return true;
}

void OdDgECClassReferenceArray::writeFields(OdDgFiler* filer) const
{
  filer->writeInt32(static_cast<OdInt32>(m_references.size()));
  for (const OdDgECClassReference& r : m_references)
  {
    writeText(filer, r.getClassName());
    writeText(filer, r.getSchemaName());
    writeText(filer, r.getVersion());
    writeText(filer, r.getPrefix());
  }
}

namespace
{
// Constant-initialized (all members null), so no guard runs per read.
OdDgECClassLookupHooks g_lookupHooks;
} // namespace

const OdDgECClassLookupHooks& odDgECClassLookupHooks() { return g_lookupHooks; }

// Replaces the whole table at once. A table of null members turns the look-ups off again, as each
// tests its pointer before the call.
void odDgSetECClassLookupHooks(const OdDgECClassLookupHooks& hooks) { g_lookupHooks = hooks; }

bool odDgFindStandardECSchemaByPrefix(const OdString& prefix, OdDgECSchemaReference& found)
{
  // The empty prefix is turned away before the hook is asked, since it means no prefix and must
  // not match a standard schema.
  const auto find = g_lookupHooks.findStandardSchemaByPrefix;
  return find && !prefix.isEmpty() && find(prefix, found);
}

// ---------------------------------------------------------------------------
// Look-ups in a database

OdDgElementId OdDgECSchemaReference::findSchema(OdDgDatabase* db) const
{
  const auto find = g_lookupHooks.findSchema;
  return find && db ? find(m_schemaName, db) : OdDgElementId();
}

OdSmartPtr<OdDgECClass> OdDgECClassReference::findClass(OdDgDatabase* db) const
{
  const auto find = g_lookupHooks.findClass;
  return find && db ? find(*this, db) : OdSmartPtr<OdDgECClass>();
}

OdSmartPtr<OdDgECProperty> OdDgECClassReference::findProperty(const OdString& name, OdDgDatabase* db) const
{
  // A null database or an absent hook already gives a null class, so this one test covers every
  // way the class can be missing.
  const OdSmartPtr<OdDgECClass> found = findClass(db);
  return found.isNull() ? OdSmartPtr<OdDgECProperty>() : found->getProperty(name);
}
