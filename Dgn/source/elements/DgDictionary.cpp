/*
 * Keeps named dictionaries as elements whose entries are their child elements, and keeps the
 * members in step with whichever of three record layouts an element holds. Reading goes from the
 * base class's record bytes through takeFieldsFromRecord into m_fields; a setter changes m_fields
 * first and then writes the layout that form() reports. Handles are stored as 64-bit values and
 * turned into ids through the database on request, so an id lookup needs a database. Names are
 * looked up by opening the entries in order, and the same search under the owner decides whether a
 * rename is allowed. The iterator at the end holds its dictionary while it steps over the live
 * entries.
 */
#include "elements/DgDictionary.h"

#include <algorithm>
#include <string>

#include "database/DgDatabase.h"
#include "elements/DgBSplinePolesRecord.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgOwnedChild.h"
#include "elements/DgRecordFields.h"
#include "record/DgRecordView.h"
#include "storage/DgIdMapping.h"
#include "tables/DgTableRecord.h"
#include "OdByteWriter.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// Made over a dictionary (createObject with it), never through its class.
RX_NO_CONS_DEFINE_MEMBERS(OdDgDictionaryIterator, OdRxIterator)

using namespace OdDgRecordFields;

namespace
{
constexpr OdUInt32 kDictionaryColumn = 250;
constexpr OdUInt32 kTableColumn = 9;
// Item handle, table item handle, two words and the name's byte count: 24 bytes. A two-character
// name adds 4, so its fields take 28 bytes.
constexpr std::size_t kFixedSize = 8 + 8 + 2 + 2 + 4;

// Keeps the modified mark as it was: the item handle changes without one.
struct ModifiedKept
{
  OdDgElement& e;
  bool was;
  explicit ModifiedKept(OdDgElement& element) : e(element), was(element.isModified()) {}
  // Being a destructor, this also restores the mark when the store in between throws.
  ~ModifiedKept() { e.setModified(was); }
};

OdDgElementPtr openEvenErased(const OdDgElementId& id)
{
  return id.isNull() ? OdDgElementPtr() : id.openObject(true);
}

// The entry or owner as an element; OdError(eNotThatKindOfClass) for an
// object that is none.
const OdDgElement* asElement(const OdRxObject* object)
{
  // Null passes through as null, so callers can tell an object that did not open from one of the
  // wrong class, which throws.
  const OdDgElement* e = dynamic_cast<const OdDgElement*>(object);
  if (object && !e)
    throw OdError(eNotThatKindOfClass);
  return e;
}
} // namespace

bool OdDgDictionary::readFields(OdByteReader& in, Fields& f)
{
  if (!in.canRead(kFixedSize))
    return false;
  // Filled apart from f, so that a false return leaves the caller's fields as they were.
  Fields out;
  out.itemHandle = in.readU64();
  out.tableItemHandle = in.readU64();
  out.tableWord1 = in.readU16();
  out.tableWord2 = in.readU16();
  const OdUInt32 length = in.readU32();
  // The count comes from the record and is capped before anything is allocated. A count of 10 with
  // 7 bytes left gives present = 7, three units, and one odd byte to skip.
  const std::size_t present = std::min<std::size_t>(length, in.remaining());
  std::vector<OdChar> units(present / 2);
  for (OdChar& c : units)
    c = static_cast<OdChar>(in.readU16());
  in.skip(present - 2 * units.size());
  out.name = OdString(std::wstring(units.begin(), units.end()));
  f = out;
  return true;
}

std::vector<OdUInt8> OdDgDictionary::fieldBytes(const Fields& f)
{
  std::vector<OdUInt8> out;
  const int n = f.name.getLength();
  out.reserve(kFixedSize + 2 * static_cast<std::size_t>(n));
  putU64(out, f.itemHandle);
  putU64(out, f.tableItemHandle);
  putU16(out, f.tableWord1);
  putU16(out, f.tableWord2);
  // The count is in bytes, not characters, matching the division by 2 in readFields.
  putU32(out, static_cast<OdUInt32>(2 * n));
  for (int i = 0; i < n; ++i)
    putU16(out, static_cast<OdUInt16>(static_cast<OdUInt32>(f.name.getAt(i)) & 0xFFFFu));
  return out;
}

OdDgDictionary::OdDgDictionary()
{
  initNewRecord(95, kDictionaryColumn, false);
  // A complex element: its entries are its components.
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags | OdDgRecord::kComplexFlag);
  // The complex bit is kept in both the display header and the element header; the two have to
  // agree.
  m_header.flags = m_disp.flags;
  // Four zero bytes stand for the component count of a complex record without entries. fieldsAt()
  // steps over the same four bytes, so leaving them out would shift the fields that follow.
  std::vector<OdUInt8> fields(4, 0);
  const std::vector<OdUInt8> own = fieldBytes(m_fields);
  fields.insert(fields.end(), own.begin(), own.end());
  rebuildOwnFields(displayHeader().size(), fields);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

// Worked out from the record's type and subtype at each call instead of being stored, so it
// follows whatever record was last read or copied. Anything that is neither 95/9 nor type 96
// counts as the own form.
OdDgDictionary::Form OdDgDictionary::form() const
{
  if (recordType() == 95 && header().levelOrSubtype == kTableColumn)
    return kTableRecordForm;
  if (recordType() == 96)
    return kTableForm;
  return kOwnForm;
}

std::size_t OdDgDictionary::fieldsAt() const { return displayHeader().size() + (isComplex() ? 4 : 0); }

void OdDgDictionary::takeFieldsFromRecord()
{
  const OdDgByteArray& r = recordBytes();
  const std::size_t at = fieldsAt();
  // Stops at the end of the fields or of the record, whichever comes first, so a large name count
  // cannot pull in the bytes behind the fields. With nothing between at and end the reader is
  // empty and the values stay at their defaults.
  const std::size_t end = std::min(fieldsEnd(*this), r.size());
  OdByteReader in = end > at ? OdByteReader(r.data() + at, end - at) : OdByteReader();
  Fields f;
  switch (form())
  {
  case kOwnForm:
    // The result is not needed: when the fixed 24 bytes are cut short, f still holds zero handles,
    // zero words and an empty name.
    readFields(in, f);
    break;
  case kTableRecordForm:
    // The table record's value and the name it keeps in its string linkage.
    f.itemHandle = in.canRead(8) ? in.readU64() : 0;
    f.name = getStringLinkageText(1);
    break;
  case kTableForm:
    // The words take field bytes 0 to 3 and the handle bytes 4 to 11, which is where the + 4 in
    // storeHandle comes from. The item handle has no place in this form and stays 0.
    if (in.canRead(4))
    {
      f.tableWord1 = in.readU16();
      f.tableWord2 = in.readU16();
    }
    f.tableItemHandle = in.canRead(8) ? in.readU64() : 0;
    f.name = getStringLinkageText(1);
    break;
  }
  // Replaces all members at once. For a table record the two words and the table item handle fall
  // back to 0 here, so takeEntryTable has to come after the record is read.
  m_fields = f;
}

// Writes the component count and all of m_fields anew, since a name of another length changes the
// size of the fields. Callers must have updated m_fields before.
void OdDgDictionary::storeOwnFields()
{
  const std::size_t head = displayHeader().size();
  std::vector<OdUInt8> fields;
  if (isComplex())
  {
    // The component count stays as the record has it.
    const OdDgByteArray& r = recordBytes();
    // The count is not part of m_fields, so it is carried over from the old record; a record too
    // short to hold one gets 0.
    fields.assign(4, 0);
    if (r.size() >= head + 4)
      std::copy_n(r.begin() + static_cast<std::ptrdiff_t>(head), 4, fields.begin());
  }
  const std::vector<OdUInt8> own = fieldBytes(m_fields);
  fields.insert(fields.end(), own.begin(), own.end());
  if (rebuildOwnFields(head, fields) != eOk)
    throw OdError(eInvalidInput);
}

void OdDgDictionary::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  // The base class goes first: takeFieldsFromRecord works on the bytes and header it has stored.
  OdDgElement::readRecord(key, record, size);
  // The source table id lives in memory only: a record read again (an
  // undo) keeps it.
  takeFieldsFromRecord();
}

void OdDgDictionary::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  if (const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(&other))
  {
    // Copied from the members, not read from the record again, because a table record does not
    // hold the words and table item handle kept beside it.
    m_fields = d->m_fields;
    m_sourceTableId = d->m_sourceTableId;
  }
  else
    takeFieldsFromRecord();
}

bool OdDgDictionary::isNameAvailable(const OdString& name) const
{
  const OdDgElementId owner = storedOwnerId();
  if (owner.isNull())
    return true;
  OdDgElementPtr opened = openEvenErased(owner);
  const OdDgElement* e = asElement(opened.get());
  const OdDgDictionary* parent = dynamic_cast<const OdDgDictionary*>(e);
  if (!parent)
    return true;
  const OdDgElementId found = parent->getAt(name);
  // Finding this dictionary itself is no clash, so setting the current name again succeeds. An
  // erased sibling that getAt returns still blocks the name.
  return found.isNull() || found == elementId();
}

bool OdDgDictionary::setName(const OdString& name)
{
  // Comes before the name test, so even a name that will be refused needs the element open for
  // write.
  assertWriteEnabled();
  if (!isNameAvailable(name))
    return false;
  m_fields.name = name;
  // The own form has the name among its fields; the two table forms have it in the string linkage
  // of key 1, the place takeFieldsFromRecord reads it from.
  if (form() == kOwnForm)
    storeOwnFields();
  else
    setStringLinkageText(1, name);
  return true;
}

OdDgElementId OdDgDictionary::idOfHandle(OdUInt64 handle) const
{
  OdDgDatabase* db = database();
  if (!db || handle == 0)
    return OdDgElementId();
  return db->getElementId(handle);
}

OdDgElementId OdDgDictionary::getItemId() const { return idOfHandle(m_fields.itemHandle); }
OdDgElementId OdDgDictionary::getTableItemId() const { return idOfHandle(m_fields.tableItemHandle); }

void OdDgDictionary::storeHandle(OdUInt64& field, const OdDgElementId& id, bool tableItem)
{
  // field refers into m_fields, so this assignment is already what storeOwnFields writes out
  // below.
  field = odDgDictionaryHandleOf(*this, id);
  const Form f = form();
  if (f == kOwnForm)
  {
    storeOwnFields();
    return;
  }
  // The forms converted from the table form keep one of the two handles in
  // their fields: a table record its item, a table its table item.
  if ((f == kTableRecordForm) == tableItem)
    return;
  // A table record has its item handle at the start of the fields; a table has its two words
  // first, so the handle lies 4 bytes on.
  const std::size_t at = f == kTableRecordForm ? fieldsAt() : fieldsAt() + 4;
  OdUInt8 bytes[8];
  OdByteWriter(bytes, 8).u64At(0, field);
  if (!patchRecord(at, bytes, 8))
  {
    // A record too short for the field gets its fields rebuilt.
    const OdDgByteArray& r = recordBytes();
    // Takes the field bytes there are, pads them with zeros and lays the handle over them. For a
    // table with 6 field bytes the offset is 4, the fields grow to 12 bytes and bytes 4 to 11
    // become the handle. The inner min keeps the range valid when the record ends before its
    // fields begin.
    const std::size_t end = std::min(fieldsEnd(*this), r.size());
    std::vector<OdUInt8> fields(r.begin() + static_cast<std::ptrdiff_t>(std::min(fieldsAt(), end)),
                                r.begin() + static_cast<std::ptrdiff_t>(end));
    const std::size_t offset = at - fieldsAt();
    fields.resize(std::max(fields.size(), offset + 8), 0);
    std::copy_n(bytes, 8, fields.begin() + static_cast<std::ptrdiff_t>(offset));
    if (rebuildOwnFields(fieldsAt(), fields) != eOk)
      throw OdError(eInvalidInput);
  }
}

void OdDgDictionary::setItemId(const OdDgElementId& id)
{
  ModifiedKept kept(*this);
  storeHandle(m_fields.itemHandle, id, false);
}

void OdDgDictionary::setTableItemId(const OdDgElementId& id)
{
  assertWriteEnabled();
  storeHandle(m_fields.tableItemHandle, id, true);
}

// Sets the member in all forms, but the record changes only in the own and table forms.
void OdDgDictionary::storeWord(bool first, OdUInt16 value)
{
  (first ? m_fields.tableWord1 : m_fields.tableWord2) = value;
  const Form f = form();
  if (f == kOwnForm)
    storeOwnFields();
  else if (f == kTableForm)
  {
    // Low byte first: 0x1234 is stored as 0x34, 0x12. The first word goes to field offset 0, the
    // second to offset 2.
    OdUInt8 bytes[2] = {static_cast<OdUInt8>(value), static_cast<OdUInt8>(value >> 8)};
    if (!patchRecord(fieldsAt() + (first ? 0 : 2), bytes, 2))
      throw OdError(eInvalidInput);
  }
  // A table record keeps the words of its entry table, written with that
  // table.
}

void OdDgDictionary::setTableWord1(OdUInt16 value)
{
  assertWriteEnabled();
  storeWord(true, value);
}

void OdDgDictionary::setTableWord2(OdUInt16 value)
{
  assertWriteEnabled();
  storeWord(false, value);
}

void OdDgDictionary::takeEntryTable(const OdDgElementId& tableId, OdUInt16 word1, OdUInt16 word2,
                                    OdUInt64 itemHandle)
{
  // Sets members only and leaves the record bytes alone. In the own form a later storeOwnFields
  // would write the words and the handle, but not the table id.
  m_sourceTableId = tableId;
  m_fields.tableWord1 = word1;
  m_fields.tableWord2 = word2;
  m_fields.tableItemHandle = itemHandle;
}

OdDgElementIteratorPtr OdDgDictionary::createIterator(bool atBeginning, bool skipErased) const
{
  // The iterator is given the address of this dictionary's child array, so the dictionary should
  // outlive it; OdDgDictionaryIterator holds a pointer to the dictionary for that reason.
  return odDgCreateElementIterator(&getChildIdArray(), atBeginning, skipErased);
}

OdDgDictionaryIteratorPtr OdDgDictionary::createDictionaryIterator(bool atBeginning) const
{
  return OdDgDictionaryIterator::createObject(this, atBeginning);
}

bool OdDgDictionary::hasEntries() const { return !createIterator(true, true)->done(); }

bool OdDgDictionary::isRootDictionary() const
{
  OdDgDatabase* db = database();
  // The null test keeps a dictionary without an id from matching a database whose root id is null
  // as well.
  return db && !elementId().isNull() && elementId() == db->getRootDictionaryId();
}

OdDgElementId OdDgDictionary::getAt(const OdString& name) const
{
  // The first entry is looked at even when erased; the steps after it pass
  // over erased ones.
  for (OdDgElementIteratorPtr it = createIterator(true, false); !it->done(); it->step(true, true))
  {
    const OdDgElementId id = it->item();
    OdDgElementPtr entry = openEvenErased(id);
    const OdDgElement* e = asElement(entry.get());
    // Entries that do not open or are no dictionaries fail this cast and are passed over. When two
    // entries share a name, the earlier one is returned.
    const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(e);
    if (d && d->getName() == name)
      return id;
  }
  return OdDgElementId();
}

bool OdDgDictionary::has(const OdDgElementId& id) const { return hasChild(id); }

bool OdDgDictionary::acceptsChildClass(const OdRxClass* cls) const
{
  return cls && OdDgDictionary::desc() && cls->isDerivedFrom(OdDgDictionary::desc());
}

void OdDgDictionary::add(OdDgElement* entry)
{
  if (!entry)
    throw OdError(eNullObjectPointer);
  // Checked before anything is attached, so a refused element leaves the entries unchanged.
  if (!acceptsChildClass(entry->isA()))
    throw OdError(eNotThatKindOfClass);
  odDgAddOwnedChild(*this, entry);
  // Gives the entry its way back to this dictionary as owner, in addition to its place in the
  // child list.
  if (OdDgElementStub* stub = entry->elementId().stub())
    stub->owner = elementId().stub();
}

void OdDgDictionary::remove(const OdDgElementId& id)
{
  assertWriteEnabled();
  if (!hasChild(id))
    return;
  removeChildId(id);
}

OdDgElementPtr OdDgDictionary::clone() const
{
  // copy holds the reference and made is the same object seen as a dictionary, so returning copy
  // returns the filled dictionary.
  OdDgElementPtr copy = odDgCopyOfElement(*this);
  OdDgDictionary* made = dynamic_cast<OdDgDictionary*>(copy.get());
  if (!made)
    throw OdError(eNotThatKindOfClass);
  if (!odDgFileOwnerCopy(*this, *made))
    return copy;
  odDgForEachOwnedChild(*this, [&](const OdDgElement& child) {
    const OdDgDictionary* entry = dynamic_cast<const OdDgDictionary*>(&child);
    if (!entry)
      throw OdError(eNotThatKindOfClass);
    // Recursion copies the entry with everything below it before it is attached, so the tree is
    // built from the leaves up.
    OdDgElementPtr entryCopy = entry->clone();
    // The entry's copy joined the database on its own: it becomes ours.
    made->add(entryCopy.get());
  });
  return copy;
}

void OdDgDictionary::collectReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  for (OdUInt64 handle : {m_fields.itemHandle, m_fields.tableItemHandle})
  {
    // Handle 0 and handles without an element give the null id and are not reported.
    const OdDgElementId id = idOfHandle(handle);
    if (!id.isNull())
      report(id);
  }
}

void OdDgDictionary::translateReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin)
    return;
  const OdUInt64 item = origin->remapElementHandle(m_fields.itemHandle, &mapping, false);
  const OdUInt64 tableItem = origin->remapElementHandle(m_fields.tableItemHandle, &mapping, false);
  OdDgDatabase* db = database();
  // An unchanged handle is not stored again, so the record stays untouched for unmapped
  // references. A handle mapped to 0 is stored as the null id.
  if (item != m_fields.itemHandle)
    setItemId(db && item ? db->getElementId(item) : OdDgElementId());
  if (tableItem != m_fields.tableItemHandle)
  {
    // Calls storeHandle directly because setTableItemId would demand write access; the guard gives
    // this handle the same treatment of the modified mark that setItemId gives the item handle.
    ModifiedKept kept(*this);
    storeHandle(m_fields.tableItemHandle, db && tableItem ? db->getElementId(tableItem) : OdDgElementId(), true);
  }
}

// ---------------------------------------------------------------------------

OdDgDictionaryIteratorPtr OdDgDictionaryIterator::createObject(const OdDgDictionary* dictionary, bool atBeginning)
{
  if (!dictionary)
    throw OdError(eNullObjectPointer);
  OdDgDictionaryIteratorPtr it(new OdRxObjectImpl<OdDgDictionaryIterator>(), kOdRxAttach);
  it->m_dictionary = OdDgElementPtr(const_cast<OdDgDictionary*>(dictionary));
  // The array walked belongs to the dictionary, which m_dictionary already holds at this point.
  it->m_children = dictionary->createIterator(atBeginning, true);
  return it;
}

bool OdDgDictionaryIterator::done() const { return m_children->done(); }

bool OdDgDictionaryIterator::next()
{
  m_children->step(true, true);
  return m_children->done();
}

OdDgElementId OdDgDictionaryIterator::entryId() const
{
  return m_children->done() ? OdDgElementId() : m_children->item();
}

OdRxObjectPtr OdDgDictionaryIterator::object() const
{
  if (m_children->done())
    return OdRxObjectPtr();
  return OdRxObjectPtr(m_children->item().safeOpenObject().get());
}

OdString OdDgDictionaryIterator::entryName() const
{
  const OdDgElementId id = entryId();
  if (id.isNull())
    return OdString();
  OdDgElementPtr entry = id.openObject();
  // An entry that did not open passes through asElement as null and ends in the empty string; an
  // object that is no element throws.
  const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(asElement(entry.get()));
  return d ? d->getName() : OdString();
}

OdDgElementPtr OdDgDictionaryIterator::openEntry(OdDgOpenMode mode) const
{
  const OdDgElementId id = entryId();
  // Stepping skips erased entries, but the current one may have been erased since the iterator
  // reached it.
  if (id.isNull() || id.isErased())
    return OdDgElementPtr();
  OdDgDatabase* db = id.database();
  OdDgElementPtr entry = mode == kDgForWrite && db ? db->openForWrite(id) : id.openObject();
  asElement(entry.get());
  return entry;
}
