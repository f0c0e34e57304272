// The colour book element over its record: fields kept verbatim, entries
// between the X-attributes and the caller.
#include "levels/DgColorBook.h"
#include "elements/DgElement.h"
#include "extensions/DgExtensionClasses.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

OdDgColorBook::OdDgColorBook()
  : m_book(new OdDgColorBookImpl())
{
  initNewRecord(66, 17, false);
  // A new book: its head (header flag bit 10 clear) and 64 zero bytes.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags & ~0x0400u);
  m_disp.wordsToFollow = m_disp.attributeOffset =
      static_cast<OdUInt32>((CDGDispHeader::kHeaderSize + OdDgColorBookImpl::kRawSize - 4) / 2);
  m_header.flags = m_disp.flags;
  m_header.wordsToFollow = m_disp.wordsToFollow;
  m_header.attributeOffset = m_disp.attributeOffset;
  m_record.assign(CDGDispHeader::kHeaderSize + OdDgColorBookImpl::kRawSize, 0);
  syncHeaderBytes();
}

OdDgColorBook::~OdDgColorBook() = default;

OdDgColorBookImpl& OdDgColorBook::book() const
{
  if (!m_book->entriesModified() && xAttributeSet() != m_entriesSource)
  {
    // Every colour book X-attribute in the element's order, each one's
    // entries in its own order.
    std::vector<std::vector<OdDgColorBookEntry>> lists;
    for (const OdDgXAttributeEntry& x : getXAttributes(kEntriesHandlerId))
    {
      std::vector<OdDgColorBookEntry> entries;
      readColorBookXml(odDgReadXmlXAttributeText(x.data), entries);
      lists.push_back(entries);
    }
    m_book->loadEntries(lists);
    m_entriesSource = xAttributeSet();
  }
  return *m_book;
}

void OdDgColorBook::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  const std::size_t begin = m_disp.size();
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), m_header.attributeStart()));
  OdDgColorBookImpl fresh;
  // A record too short for the fields keeps zeros here; its bytes are still
  // written back as they were read.
  if (end >= begin + OdDgColorBookImpl::kRawSize)
    fresh.readFields(m_record.data() + begin, end - begin);
  *m_book = fresh;
  // The X-attributes may arrive after the record: the entries are taken
  // when first asked for.
  m_entriesSource.clear();
  m_book->loadEntries({});
}

OdString OdDgColorBook::getName() const
{
  return getStringLinkageText(1);
}

void OdDgColorBook::setName(const OdString& name)
{
  assertWriteEnabled();
  setStringLinkageText(1, name);
}

OdUInt32 OdDgColorBook::getEntryCount() const
{
  return book().getEntryCount();
}

OdDgColorBookEntry OdDgColorBook::getEntry(OdUInt32 index) const
{
  return book().getEntry(index);
}

void OdDgColorBook::setEntry(OdUInt32 index, const OdDgColorBookEntry& entry)
{
  if (index >= getEntryCount())
    throw OdError(eInvalidIndex);
  assertWriteEnabled();
  book().setEntry(index, entry);
}

void OdDgColorBook::addEntry(const OdDgColorBookEntry& entry)
{
  assertWriteEnabled();
  book().addEntry(entry);
}

void OdDgColorBook::deleteEntry(OdUInt32 index)
{
  if (index >= getEntryCount())
    throw OdError(eInvalidIndex);
  assertWriteEnabled();
  book().deleteEntry(index);
}

bool OdDgColorBook::areEntriesModified() const
{
  return book().entriesModified();
}

OdDgByteArray OdDgColorBook::rawFieldData() const
{
  // From the record itself: a copy takes the record over without reading it.
  const std::size_t begin = m_disp.size();
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), m_header.attributeStart()));
  if (end >= begin + OdDgColorBookImpl::kRawSize)
  {
    OdDgColorBookImpl fields;
    fields.readFields(m_record.data() + begin, end - begin);
    return fields.rawData();
  }
  return m_book->rawData();
}

void OdDgColorBook::prepareForSave()
{
  std::vector<OdDgColorBookEntry> entries;
  if (!book().entriesToWrite(entries))
    return;
  // The X-attribute is made before the stored ones go, so that a missing
  // class loses nothing.
  OdRxClass* cls = OdDgColorBookXAttribute::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgColorBookXAttribute> x = OdDgColorBookXAttribute::cast(cls->create().get());
  if (x.isNull())
    throw OdError(eNotThatKindOfClass);
  for (const OdDgColorBookEntry& e : entries)
    x->addEntry(e);
  removeXAttributes(kEntriesHandlerId);
  // Also a book without entries keeps one (empty) X-attribute: it says the
  // entries were written.
  addXAttribute(*x);
}

DG_DEFINE_COLLECTION_MEMBERS(OdDgColorBookTable)
// A collection is never stored: it has no pair of its own.
OdInt32 OdDgColorBookTable::getElementType() const { return -1; }
OdInt32 OdDgColorBookTable::getElementSubType() const { return -1; }

bool OdDgColorBookTable::acceptsChildClass(const OdRxClass* cls) const
{
  return cls && OdDgColorBook::desc() && cls->isDerivedFrom(OdDgColorBook::desc());
}

void OdDgColorBookTable::add(OdDgElement* element)
{
  assertWriteEnabled();
  if (element && acceptsChildClass(element->isA()))
    OdDgNonDBROCollection::add(element);
}

OdDgElementId OdDgColorBookTable::getAt(const OdString& name) const
{
  return odDgColorBookTableGetAt(*this, name);
}
