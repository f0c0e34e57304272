/*
 * Keeps one block of bytes split between a type 39 record and its component children, and joins it
 * again on demand. Reading a record only resets the cached state; the first getData joins the held
 * bytes with the children's, and later calls return that shared block. setData swaps the cached
 * block and marks it changed, leaving record and children alone until prepareForSave runs
 * writeComputedFields, which makes the children anew and rebuilds the fields. writeRecord computes
 * the same fields into a copy of the record and touches no children. The read, joined and changed
 * flags choose between these paths.
 */
#include "geometry/DgDgnStoreHeader.h"

#include <algorithm>
#include <limits>

#include "database/DgDatabase.h"
#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgPoolLock.h"
#include "elements/DgRecordFields.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "record/DgRecordView.h"
#include "OdByteReader.h"
#include "OdError.h"

using namespace OdDgRecordFields;

namespace
{
// Six 32-bit words, 6 * 4 = 24 bytes.
constexpr std::size_t kWordsSize = 24;

void check(OdResult r)
{
  if (r != eOk)
    throw OdError(r);
}
} // namespace

OdDgDgnStoreHeader::OdDgDgnStoreHeader()
{
  initNewRecord(39, 28, false);
  // Its pieces are its components: the record is complex and starts its
  // fields with their count.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  m_header.flags = m_disp.flags;
  const Words w;
  std::vector<OdUInt8> fields;
  // The count and the six words make 28 bytes of fields. The creation words state 1460 held bytes
  // although none are put here; heldBytes limits that number to what the record has.
  putU32(fields, 0);
  for (OdUInt32 v : {w.word0, w.kindCode, w.word2, w.checksum, w.totalSize, w.storedSize})
    putU32(fields, v);
  rebuildOwnFields(displayHeader().size(), fields);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

// Only a complex record has the component count, so its words begin 4 bytes later than those of a
// simple one.
std::size_t OdDgDgnStoreHeader::wordsAt() const { return displayHeader().size() + (isComplex() ? 4 : 0); }

OdDgDgnStoreHeader::Words OdDgDgnStoreHeader::storedWords() const
{
  const OdDgByteArray& r = recordBytes();
  const std::size_t at = wordsAt();
  const std::size_t end = std::min(fieldsEnd(*this), r.size());
  Words w;
  // The sizes are unsigned, so end < at must be tested first: the subtraction would wrap round to
  // a huge number. With 10 bytes left instead of 24 the creation values are returned.
  if (end < at || end - at < kWordsSize)
    return w;
  OdByteReader in(r.data() + at, end - at);
  w.word0 = in.readU32();
  w.kindCode = in.readU32();
  w.word2 = in.readU32();
  w.checksum = in.readU32();
  w.totalSize = in.readU32();
  w.storedSize = in.readU32();
  return w;
}

std::vector<OdUInt8> OdDgDgnStoreHeader::heldBytes() const
{
  const OdDgByteArray& r = recordBytes();
  const std::size_t at = wordsAt() + kWordsSize;
  const std::size_t end = std::min(fieldsEnd(*this), r.size());
  if (end <= at)
    return std::vector<OdUInt8>();
  // A stored size beyond the record's fields promises bytes that are not
  // there: only those present are taken, nothing is allocated for more.
  const std::size_t n = std::min<std::size_t>(storedWords().storedSize, end - at);
  return std::vector<OdUInt8>(r.begin() + static_cast<std::ptrdiff_t>(at),
                              r.begin() + static_cast<std::ptrdiff_t>(at + n));
}

void OdDgDgnStoreHeader::join() const
{
  auto data = std::make_shared<std::vector<OdUInt8>>(heldBytes());
  // The components in the order of their form words, equal words in child
  // order; other children are no pieces.
  std::vector<OdSmartPtr<OdDgDgnStoreComponent>> pieces;
  std::size_t total = data->size();
  for (const OdDgElementId& id : childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    OdDgDgnStoreComponent* c = dynamic_cast<OdDgDgnStoreComponent*>(child.get());
    if (!c)
      continue;
    total += c->getDataSize();
    const OdUInt32 word = c->getFormWord();
    // upper_bound finds the place after all equal words, so children with words 2, 1, 2 come out
    // as 1, first 2, second 2.
    auto at = std::upper_bound(pieces.begin(), pieces.end(), word,
                               [](OdUInt32 w, const OdSmartPtr<OdDgDgnStoreComponent>& p) { return w < p->getFormWord(); });
    pieces.insert(at, OdSmartPtr<OdDgDgnStoreComponent>(c));
  }
  data->reserve(total);
  for (const OdSmartPtr<OdDgDgnStoreComponent>& c : pieces)
  {
    const std::vector<OdUInt8> piece = c->getData();
    data->insert(data->end(), piece.begin(), piece.end());
  }
  // The joined bytes go into a new vector, so blocks handed out before stay as they were.
  m_data = data;
  m_joined = true;
}

OdUInt32 OdDgDgnStoreHeader::getDataSize() const { return static_cast<OdUInt32>(getData()->size()); }

OdDgDgnStoreHeader::Data OdDgDgnStoreHeader::getData() const
{
  // The join fills mutable members from a const method, so it runs under the element's lock.
  OdDgElementPoolLock lock(elementId(), database());
  if (!m_joined)
  {
    // A new header holds nothing yet, whatever its creation words say.
    if (!m_read)
    {
      m_data = std::make_shared<const std::vector<OdUInt8>>();
      m_joined = true;
    }
    else
      join();
  }
  return m_data;
}

void OdDgDgnStoreHeader::setData(const Data& bytes)
{
  if (bytes && bytes->size() > std::numeric_limits<OdUInt32>::max())
    throw OdError(eInvalidInput);
  assertWriteEnabled();
  OdDgElementPoolLock lock(elementId(), database());
  // The pointer itself is kept, not a copy of the bytes: a caller holding a non-const pointer to
  // the same vector must not alter it afterwards.
  m_data = bytes ? bytes : std::make_shared<const std::vector<OdUInt8>>();
  m_joined = true;
  m_changed = true;
}

void OdDgDgnStoreHeader::setData(const std::vector<OdUInt8>& bytes)
{
  // Copies the bytes, so the caller's vector may change later.
  setData(std::make_shared<const std::vector<OdUInt8>>(bytes));
}

std::vector<OdUInt8> OdDgDgnStoreHeader::computedFields(const std::vector<OdUInt8>& data, OdUInt32 components) const
{
  // The first three words are carried over from the current record; checksum, total and stored
  // size come from the data. A block of 3000 bytes gives total 3000 and stored 1460.
  const Words held = storedWords();
  const std::size_t stored = std::min(data.size(), kPieceSize);
  std::vector<OdUInt8> fields;
  fields.reserve(4 + kWordsSize + stored + 1);
  putU32(fields, components);
  putU32(fields, held.word0);
  putU32(fields, held.kindCode);
  putU32(fields, held.word2);
  putU32(fields, odDgXorChecksum32(data));
  putU32(fields, static_cast<OdUInt32>(data.size()));
  putU32(fields, static_cast<OdUInt32>(stored));
  fields.insert(fields.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(stored));
  return fields;
}

void OdDgDgnStoreHeader::writeComputedFields()
{
  assertWriteEnabled();
  // Taken before any child is erased, since a header not yet joined reads part of its block from
  // them.
  const Data data = getData();
  // Rounds up: 1460 bytes are one piece, 1461 are two, and an empty block has none.
  const std::size_t n = (data->size() + kPieceSize - 1) / kPieceSize;
  OdDgDatabase* db = elementId().database();
  if (n > 1 && !db)
    throw OdError(eNoDatabase);
  // The old pieces go first; a child that is no element stops the write
  // with those before it gone.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(childIds()))
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      throw OdError(eNotThatKindOfClass);
    if (child->recordType() == kTypeDgnStoreComponent && db)
      db->eraseElement(id, true);
  }
  // Piece 0 stays in the record, so the children begin with piece 1; the form word is what join
  // sorts by.
  for (std::size_t i = 1; i < n; ++i)
  {
    OdRxClass* cls = OdDgDgnStoreComponent::desc();
    OdSmartPtr<OdDgDgnStoreComponent> c = cls ? OdDgDgnStoreComponent::cast(cls->create().get())
                                              : OdSmartPtr<OdDgDgnStoreComponent>();
    if (c.isNull())
      throw OdError(eNotInitializedYet);
    const std::size_t at = kPieceSize * i;
    // The last piece takes the rest: of 3000 bytes, piece 1 has 1460 and piece 2 has 3000 - 2920 =
    // 80.
    const std::size_t size = i == n - 1 ? data->size() - kPieceSize * (n - 1) : kPieceSize;
    check(c->setFormWord(static_cast<OdUInt32>(i)));
    check(c->setSizeWord(static_cast<OdUInt32>(size)));
    check(c->setData(data->data() + at, static_cast<OdUInt32>(size)));
    appendChildId(db->addElement(c.get(), 0, elementId()));
  }
  // An empty block needs the zero case, as n - 1 would wrap round.
  const std::vector<OdUInt8> fields = computedFields(*data, static_cast<OdUInt32>(n ? n - 1 : 0));
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  m_header.flags = m_disp.flags;
  // A failed rebuild throws before the flags below are set, so a changed header still counts as
  // changed.
  check(rebuildOwnFields(displayHeader().size(), fields));
  m_changed = false;
  m_read = true;
}

void OdDgDgnStoreHeader::prepareForSave()
{
  if (!needsComputedWords())
    return;
  // A new header that never held a block has no pieces to make: its words
  // are computed on writing.
  if (!m_changed && childIds().empty())
    return;
  // The block was set with write access; a header closed down to read
  // since is still written by the save.
  struct ModeKept
  {
    // The destructor puts the open mode back on leaving, also when writeComputedFields throws.
    OdDgElement& e;
    OdDgOpenMode mode;
    ~ModeKept() { e.setOpenMode(mode); }
  } kept{*this, openMode()};
  if (openMode() == kDgForRead)
    setOpenMode(kDgForWrite);
  writeComputedFields();
}

void OdDgDgnStoreHeader::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  // The cached block belonged to the former record bytes; the next getData joins from the new
  // ones.
  m_data.reset();
  m_joined = false;
  m_changed = false;
  m_read = true;
}

void OdDgDgnStoreHeader::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  if (const OdDgDgnStoreHeader* h = dynamic_cast<const OdDgDgnStoreHeader*>(&other))
  {
    // Both headers may share one block, because setData replaces the pointer and never edits the
    // bytes.
    m_data = h->m_data;
    m_joined = h->m_joined;
    m_changed = h->m_changed;
    m_read = h->m_read;
  }
  else
  {
    // A record taken from an element of another class was read as it is.
    m_data.reset();
    m_joined = false;
    m_changed = false;
    m_read = true;
  }
}

void OdDgDgnStoreHeader::writeRecord(OdDgByteArray& record) const
{
  if (!needsComputedWords())
  {
    OdDgElement::writeRecord(record);
    return;
  }
  // No join is needed here: setData leaves its block joined, and a new header without a block
  // counts as empty.
  const Data data = m_joined && m_data ? m_data : std::make_shared<const std::vector<OdUInt8>>();
  const std::size_t n = (data->size() + kPieceSize - 1) / kPieceSize;
  OdDgByteArray bytes;
  OdDgElement::writeRecord(bytes);
  // Copies of both headers are changed, since a const write must leave the members as they are.
  CDGDispHeader disp = m_disp;
  disp.flags = static_cast<OdUInt16>(disp.flags | OdDgRecord::kComplexFlag);
  OdDgElementHeader header = m_header;
  header.flags = disp.flags;
  // The record as written, the linkages it has now behind the new fields.
  if (!odDgRebuildOwnFields(bytes, disp, header, m_linkages, true, displayHeader().size(),
                            computedFields(*data, static_cast<OdUInt32>(n ? n - 1 : 0))))
  {
    // If the fields cannot be rebuilt, the record goes out with the words it already has.
    OdDgElement::writeRecord(record);
    return;
  }
  OdDgRecordEditor edit(bytes);
  edit.setFlags(disp.flags);
  edit.setWordsToFollow(disp.wordsToFollow);
  edit.setAttributeOffset(disp.attributeOffset);
  // The caller's array is replaced only once the new record is complete.
  record.swap(bytes);
}
