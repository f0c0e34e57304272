/*
 * Finds, reads and changes the names, numbers and parent links of control elements that keep them
 * in linkages, X-attributes or packed records. Most functions take an open element, decode the
 * stored form through small helpers in the unnamed namespaces, and write back to the same place.
 * Look-ups by name walk a list of ids, open each live one and compare the decoded name, so they
 * see what the elements hold at the time of the call. Templates form a tree through parent handles
 * alone, which is why children are found by scanning the database's template collection. Display
 * style functions check the class of the element they get and pass the work to the record or
 * table. Prototype functions ask the live prototype object first and decode its stored schema
 * records otherwise.
 */
#include "extensions/DgNamedControls.h"
#include "tags/DgTagElements.h"

#include "displaystyles/DgDisplayStyleTable.h"

#include <algorithm>
#include <map>
#include <set>

#include "record/DgChunk.h"
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "record/DgElementRecord.h"
#include "registry/DgElementTypeTable.h"
#include "registry/DgModuleNames.h"
#include "extensions/DgExtensionClasses.h"
#include "xml/DgProcessedXml.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrototype.h"
#include "record/DgXAttributes.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "levels/DgElementTemplateElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "OdByteWriter.h"

namespace
{
constexpr OdUInt32 kLibraryNameHandler = 0x56D2003D;
constexpr OdUInt32 kTemplateHeaderHandler = 0x583B0001;
constexpr OdUInt32 kElementSchemaHandler = 0xECDA0000;
constexpr int kTagSetNameLimit = 32;

// Attributes of the handler that are not of class T are passed over, so the result is the first
// that casts, or a null pointer when none does.
template <class T> OdSmartPtr<T> firstXAttribute(const OdDgElement& e, OdUInt32 handler)
{
  for (const OdSmartPtr<OdDgXAttribute>& x : e.getXAttributeObjects(handler))
    if (OdSmartPtr<T> t = T::cast(x.get()))
      return t;
  return OdSmartPtr<T>();
}

// Live members of an id list, opened.
template <class Visit> OdDgElementId firstMember(const std::vector<OdDgElementId>& ids, Visit matches)
{
  for (const OdDgElementId& id : ids)
  {
    // Null and erased ids are dropped before opening, so the visitor sees live elements only.
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    // An id may fail to open; the pointer is tested first because the visitor takes a reference.
    if (e.get() && matches(*e))
      return id;
  }
  return OdDgElementId();
}
} // namespace

// ---------------------------------------------------------------------------

OdString odDgTagSetTableEntryName(const OdString& libraryName)
{
  // The comparison is strictly "longer than", so stripping the prefix never leaves an empty name:
  // "DgnCustomItemTypes_Doors" becomes "Doors", while "DgnCustomItemTypes_" alone comes back
  // whole.
  const OdString& prefix = OdDgNames::kItemTypeSchemaPrefix;
  if (libraryName.getLength() > prefix.getLength() && libraryName.left(prefix.getLength()) == prefix)
    return libraryName.mid(prefix.getLength());
  return libraryName;
}

OdString odDgTagSetTableEntryName(const OdDgElement& entry)
{
  OdString name;
  // The first string attribute decides and ends the search, even when it is empty; an empty result
  // then falls back to the linkage below.
  for (const OdSmartPtr<OdDgXAttribute>& x : entry.getXAttributeObjects(kLibraryNameHandler))
    if (OdSmartPtr<OdDgStringXAttribute> s = OdDgStringXAttribute::cast(x.get()))
    {
      name = odDgTagSetTableEntryName(s->getString());
      break;
    }
  if (name.isEmpty())
    name = entry.getStringLinkageText(1);
  return name;
}

void odDgSetTagDefinitionSetName(OdDgElement& set, const OdString& name)
{
  // Checked before the linkage is touched, so a refused name leaves the set as it was. A name of
  // 32 characters passes, one of 33 throws.
  if (name.getLength() > kTagSetNameLimit)
    throw OdError(eStringTooLong);
  set.setStringLinkageText(1, name);
}

bool odDgTagSetTableEntryMayBeRenamed(const OdDgElement& entry)
{
  return entry.isKindOf(OdDgTagDefinitionSet::desc()) && !entry.hasXAttribute(kLibraryNameHandler);
}

OdDgElementId odDgTagSetTableGetAt(const OdDgNonDBROCollection* table, const OdString& name)
{
  // Only the tag definition set table holds its entries; it finds them.
  const OdDgTagDefinitionSetTable* sets = dynamic_cast<const OdDgTagDefinitionSetTable*>(table);
  // The cast gives null both for a null table and for a collection of another class, so both
  // answer with the null id.
  return sets ? sets->getAt(name) : OdDgElementId();
}

bool odDgReadTagSetFields(const OdDgElement& set, OdDgTagSetFields& fields)
{
  const OdDgByteArray& r = set.recordBytes();
  const OdDgElementHeader& h = set.header();
  // A complex set's own fields follow its child count.
  const std::size_t at = h.headSize() + (h.isComplex() ? 4 : 0);
  // The length stated in the header and the bytes really held may differ; the smaller of the two
  // bounds every read below.
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(h.recordSize(), r.size()));
  // 24 bytes are the six words. Adding to `at` instead of subtracting it from `end` keeps a short
  // record from wrapping the unsigned difference. Nothing has been written to `fields` yet, so
  // false leaves it unchanged.
  if (end < at + 24)
    return false;
  OdByteReader reader(r.data(), end);
  // Counted from `at`, the kind is at byte 4, the total size at 16, the stored size at 20 and the
  // data from 24; the skips pass over the words not kept.
  reader.seek(at + 4);
  fields.kind = reader.readU32();
  reader.skip(8);
  fields.totalSize = reader.readU32();
  fields.storedSize = reader.readU32();
  // Only the data is cut; `storedSize` keeps the stated value. A stated 500 with 300 bytes left
  // gives 300 bytes of data and a `storedSize` of 500, so callers should take the length from
  // `data`.
  fields.data.resize(std::min<std::size_t>(fields.storedSize, reader.remaining()));
  reader.readBytes(fields.data.data(), fields.data.size());
  return true;
}

bool odDgTagSetXmlText(const OdDgElement& set, OdString& text)
{
  OdDgTagSetFields fields;
  // Different stored and total sizes mean that this element holds just a part of the document. The
  // minimum of 8 bytes covers the two leading words read from `head`.
  if (!odDgReadTagSetFields(set, fields) || fields.kind != OdDgTagSetFields::kXmlKind ||
      fields.storedSize != fields.totalSize || fields.data.size() < 8)
    return false;
  // Form 1 is plain, form 2 zlib-compresses everything after its first two
  // words; both then hold a rest size, the leading data with its size and
  // the text with its size in bytes, two bytes a character.
  OdByteReader head(fields.data.data(), fields.data.size());
  const OdUInt32 form = head.readU32();
  head.skip(4);
  OdDgByteArray inflated;
  if (form == 2 && OdDgZipChunk::inflateData(head.current(), head.remaining(), inflated) != eOk)
    return false;
  // In the plain form the copied reader carries on after the two leading words; the inflated data
  // starts afresh at its own first byte. From here on both forms are read alike.
  OdByteReader body = form == 2 ? OdByteReader(inflated.data(), inflated.size()) : head;
  if (!body.canRead(8))
    return false;
  body.skip(4);
  const OdUInt32 leading = body.readU32();
  // `leading` is widened before the 4 bytes of the text size are added. In 32 bits a value of
  // 0xFFFFFFFF would wrap to 3 and pass the check.
  if (!body.canRead(static_cast<std::size_t>(leading) + 4))
    return false;
  body.skip(leading);
  // A text size past the end counts what is there.
  const OdUInt32 stated = body.readU32();
  const std::size_t size = std::min<std::size_t>(stated, body.remaining());
  std::wstring s;
  s.reserve(size / 2);
  // The condition needs both bytes of a character, so an odd last byte is dropped: a size of 7
  // yields three characters.
  for (std::size_t i = 0; i + 1 < size; i += 2)
    s.push_back(static_cast<wchar_t>(body.readU16()));
  text = OdString(s);
  return true;
}

// ---------------------------------------------------------------------------

bool odDgReadTemplateHeader(const OdDgElement& element, OdDgTemplateHeader& header)
{
  OdSmartPtr<OdDgTemplateHeaderXAttribute> x = firstXAttribute<OdDgTemplateHeaderXAttribute>(element, kTemplateHeaderHandler);
  if (x.isNull())
    return false;
  header.name = x->getTemplateName();
  header.number = x->getTemplateValue1();
  // Only the value 1 marks a group; any other code reads as a single template.
  header.group = x->getTemplateValue2() == 1;
  header.parentHandle = x->getTemplateValue3();
  return true;
}

void odDgWriteTemplateHeader(OdDgElement& element, const OdDgTemplateHeader& header)
{
  // This test and the one for a failed creation come before the element is changed, so an
  // exception from either leaves its stored header in place.
  if (header.parentHandle > 0xFFFFFFFFu)
    throw OdError(eInvalidInput, OdString("A template's parent handle is stored in 32 bits"));
  OdSmartPtr<OdDgTemplateHeaderXAttribute> x = firstXAttribute<OdDgTemplateHeaderXAttribute>(element, kTemplateHeaderHandler);
  if (x.isNull())
    x = OdDgTemplateHeaderXAttribute::cast(OdDgTemplateHeaderXAttribute::desc()->create().get());
  if (x.isNull())
    throw OdError(eNotInitializedYet);
  x->setTemplateName(header.name);
  x->setTemplateValue1(header.number);
  x->setTemplateValue2(header.group ? 1 : 0);
  x->setTemplateValue3(static_cast<OdUInt32>(header.parentHandle));
  // The id must be taken before the removal below, so that the new header goes in under the id of
  // the old one. An element without a header gets id 0. Where several entries share the handler,
  // all are removed and one is written.
  const std::vector<OdDgXAttributeEntry> old = element.getXAttributes(kTemplateHeaderHandler);
  const OdUInt32 id = old.empty() ? 0 : old.front().xAttributeId;
  element.removeXAttributes(kTemplateHeaderHandler);
  const std::vector<OdUInt8>& data = x->getData();
  element.addXAttribute(kTemplateHeaderHandler, id, OdDgByteArray(data.begin(), data.end()));
}

OdString odDgElementTemplateName(const OdDgElement& element)
{
  OdDgTemplateHeader header;
  return odDgReadTemplateHeader(element, header) ? header.name : OdString();
}

namespace
{
bool isTemplate(const OdDgElement& e)
{
  return e.isKindOf(OdDgElementTemplate::desc());
}

// A template is a child where its parent handle names a group of its
// database; one whose parent is unknown or no group stands at the top.
bool isTopLevel(OdDgDatabase* db, const OdDgTemplateHeader& header)
{
  // Handle 0 means no parent, so there is nothing to look up.
  if (header.parentHandle == 0)
    return true;
  OdDgElementPtr parent = db->getElementId(header.parentHandle).openObject();
  OdDgTemplateHeader ph;
  // The tests run from left to right, each making the next one possible: the parent must open, be
  // a template and have a header before its group flag counts.
  return parent.isNull() || !isTemplate(*parent) || !odDgReadTemplateHeader(*parent, ph) || !ph.group;
}

OdDgElementId findTemplate(OdDgDatabase* db, const std::vector<OdDgElementId>& level, const OdString& name,
                           OdDgElementIdSet& seen)
{
  // Searches one level and descends into each group before going on to the next sibling. `seen` is
  // shared by the whole recursion, so a template is visited at most once and a repeated id or a
  // loop of parents cannot keep the search going.
  for (const OdDgElementId& id : level)
  {
    if (id.isErased() || !seen.insert(id).second)
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull())
      continue;
    // An element of another class in the list stops the search with an exception instead of being
    // skipped, unless a match was found before it.
    if (!isTemplate(*e))
      throw OdError(eNotThatKindOfClass);
    OdDgTemplateHeader header;
    // The result is not needed: without a header the defaults stay, so the template counts as an
    // unnamed group and its children are still searched.
    odDgReadTemplateHeader(*e, header);
    if (header.name == name)
      return id;
    if (header.group)
    {
      const OdDgElementId inside = findTemplate(db, odDgElementTemplateChildren(*e), name, seen);
      if (!inside.isNull())
        return inside;
    }
  }
  return OdDgElementId();
}
} // namespace

std::vector<OdDgElementId> odDgElementTemplateChildren(const OdDgElement& group)
{
  std::vector<OdDgElementId> out;
  OdDgDatabase* db = group.database();
  const OdUInt64 handle = group.elementId().getHandle();
  // An element not yet in a database has handle 0. Going on would match every template whose
  // parent handle is 0, that is, those without a parent.
  if (!db || handle == 0)
    return out;
  for (const OdDgElementId& id : db->collection(kDgElementTemplates))
  {
    // A template that names itself as its parent is not listed as its own child.
    if (id.isErased() || id == group.elementId())
      continue;
    OdDgElementPtr e = id.openObject();
    OdDgTemplateHeader header;
    if (e.get() && odDgReadTemplateHeader(*e, header) && header.parentHandle == handle)
      out.push_back(id);
  }
  return out;
}

void odDgElementTemplateAddChild(OdDgElement& group, OdDgElement& child)
{
  OdDgTemplateHeader gh, ch;
  // A group template without a header is accepted, since a missing header stands for the default,
  // which is a group. Only a header that says otherwise is refused.
  if (!isTemplate(group) || !isTemplate(child) || (odDgReadTemplateHeader(group, gh) && !gh.group))
    throw OdError(eWrongObjectType);
  OdDgDatabase* db = group.database();
  if (!db)
    throw OdError(eNoDatabase);
  // A child that already has an id must belong to this database and be unowned or owned by this
  // group. One without an id is added now, because the steps below rely on its id.
  if (!child.elementId().isNull())
  {
    if (child.elementId().database() != db)
      throw OdError(eWrongDatabase);
    if (!child.storedOwnerId().isNull() && child.storedOwnerId() != group.elementId())
      throw OdError(eInvalidOwnerObject);
  }
  else
    db->addElement(&child, 0);
  // Starts from the child's present header so that its name, number and group flag survive;
  // without one the defaults are used.
  odDgReadTemplateHeader(child, ch);
  ch.parentHandle = group.elementId().getHandle();
  if (ch.number == 0)
  {
    // The new number is one above the highest sibling's, and gaps are not filled: siblings 1, 2
    // and 5 give 6, and no siblings give 1. A child that already has a number keeps it, even if a
    // sibling has the same.
    OdUInt32 highest = 0;
    for (const OdDgElementId& id : odDgElementTemplateChildren(group))
    {
      OdDgTemplateHeader sibling;
      if (id != child.elementId() && odDgReadTemplateHeader(*id.openObject(), sibling))
        highest = std::max(highest, sibling.number);
    }
    ch.number = highest + 1;
  }
  odDgWriteTemplateHeader(child, ch);
  // The child may already be listed, for instance when it is moved under a group later; filing it
  // again would list it twice.
  const std::vector<OdDgElementId>& filed = db->collection(kDgElementTemplates);
  if (std::find(filed.begin(), filed.end(), child.elementId()) == filed.end())
    db->addNonModelElement(child.elementId());
}

OdDgElementId odDgElementTemplateTableGetAt(OdDgDatabase* db, const OdString& name)
{
  if (!db)
    return OdDgElementId();
  std::vector<OdDgElementId> top;
  for (const OdDgElementId& id : db->collection(kDgElementTemplates))
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    OdDgTemplateHeader header;
    // An element without a header has no parent to name, so it is taken as top level.
    if (e.get() && (!odDgReadTemplateHeader(*e, header) || isTopLevel(db, header)))
      top.push_back(id);
  }
  OdDgElementIdSet seen;
  // Descendants are not gathered here; findTemplate reaches them through their groups, which keeps
  // a group ahead of its contents.
  return findTemplate(db, top, name, seen);
}

// ---------------------------------------------------------------------------

// The display style functions of the named controls answer through the
// display style records and their table.
namespace
{
OdDgDisplayStyleTableRecord& styleRecord(const OdDgElement& record)
{
  const OdDgDisplayStyleTableRecord* r = dynamic_cast<const OdDgDisplayStyleTableRecord*>(&record);
  if (!r)
    throw OdError(eNotThatKindOfClass);
  // The const is cast away so that one helper serves both the reading and the changing functions;
  // those that only read must not alter the record through it.
  return const_cast<OdDgDisplayStyleTableRecord&>(*r);
}

OdDgDisplayStyleTable* styleTable(const OdDgElement* table)
{
  OdDgDisplayStyleTable* t = dynamic_cast<OdDgDisplayStyleTable*>(const_cast<OdDgElement*>(table));
  // A null table passes through as null, while an element of the wrong class throws. Callers that
  // accept a null pointer must therefore test the result or the argument.
  if (table && !t)
    throw OdError(eNotThatKindOfClass);
  return t;
}
} // namespace

OdString odDgDisplayStyleName(const OdDgElement& record)
{
  return styleRecord(record).getName();
}

void odDgSetDisplayStyleName(OdDgElement& record, const OdString& name)
{
  styleRecord(record).setName(name);
}

OdDgElementId odDgDisplayStyleTableGetAt(const OdDgElement* table, const OdString& name)
{
  OdDgDisplayStyleTable* t = styleTable(table);
  return t ? t->getAt(name) : OdDgElementId();
}

void odDgDisplayStyleTableAdd(OdDgElement* table, OdDgElement* record, bool checkNames)
{
  // Has to come first: styleTable returns null for a null table, and the result is used below
  // without a test.
  if (!table || !record)
    throw OdError(eNullObjectPointer);
  styleTable(table)->add(&styleRecord(*record), checkNames);
}

void odDgLoadDisplayStyleRecords(OdDgDatabase& db, OdDgElement& table)
{
  styleTable(&table)->loadRecordsFromXAttributes(db);
}

void odDgStoreDisplayStyleRecords(OdDgElement& table)
{
  styleTable(&table)->storeRecordsAsXAttributes();
}

// ---------------------------------------------------------------------------

namespace
{
// An element schema's record follows the two 16-bit numbers and a 17-byte
// key block: a marker word, then its fields; text fields are spans of
// UTF-16 units between offsets counted from the marker word.
constexpr std::size_t kSchemaRecordAt = 4 + 17;
constexpr OdInt32 kDescriptionMarker = -16;
constexpr OdInt32 kItemSchemaMarker = -4;

struct SchemaRecord
{
  // Tells the kinds of record apart and decides where the name's span is found.
  OdInt32 marker = 0;
  OdUInt32 first = 0;                // description: the index; item schema: the id
  // Stays empty for a marker that is neither of the two above.
  OdString name;
};

OdString textBetween(const OdDgByteArray& d, OdUInt32 from, OdUInt32 to)
{
  std::wstring s;
  // The size test comes first because the subtraction would wrap for shorter data. Once `to` is
  // within the record, the sums below stay inside the data too.
  if (d.size() < kSchemaRecordAt || from > to || to > d.size() - kSchemaRecordAt)
    return OdString();
  // The reader ends at `to`, so the loop stops there or at a zero unit, whichever comes first. A
  // span from 24 to 34 covers bytes 45 to 54 of the data, five units; if the fifth is zero, the
  // text has four characters.
  OdByteReader r(d.data(), kSchemaRecordAt + to);
  r.seek(kSchemaRecordAt + from);
  while (r.remaining() >= 2)
  {
    const OdUInt16 u = r.readU16();
    if (u == 0)
      break;
    s.push_back(static_cast<wchar_t>(u));
  }
  return OdString(s);
}

bool readSchemaRecord(const OdDgByteArray& d, SchemaRecord& out)
{
  OdUInt16 prototype = 0, schema = 0;
  // Records that refer to a prototype index other than 0 are not descriptions of the prototype
  // itself. The extra 8 bytes are the marker and the word after it.
  if (!odDgReadElementSchemaReference(d, prototype, schema) || prototype != 0 || d.size() < kSchemaRecordAt + 8)
    return false;
  OdByteReader whole(d.data(), d.size());
  whole.skip(kSchemaRecordAt);
  // The sub-reader starts at the marker word, so positions in it are the record's own offsets.
  OdByteReader r = whole.subReader(whole.remaining());
  out.marker = r.readI32();
  out.first = r.readU32();
  // The name's span: after three more words in a description, right after
  // the id in an item schema.
  const std::size_t spanAt = out.marker == kDescriptionMarker ? 16 : out.marker == kItemSchemaMarker ? 8 : 0;
  // A record with another marker still reads as valid, just without a name; callers pick by
  // marker.
  if (spanAt == 0)
    return true;
  // A known record too short for the two offsets of its span is refused as a whole.
  if (r.size() < spanAt + 8)
    return false;
  r.seek(spanAt);
  const OdUInt32 from = r.readU32();
  const OdUInt32 to = r.readU32();
  out.name = textBetween(d, from, to);
  return true;
}

template <class Visit> void forSchemaRecords(const OdDgElement& e, Visit visit)
{
  for (const OdDgXAttributeEntry& x : e.getXAttributes(kElementSchemaHandler))
  {
    SchemaRecord rec;
    // Unreadable entries are skipped without ending the walk; it ends early only when the visitor
    // returns false.
    if (readSchemaRecord(x.data, rec) && !visit(x, rec))
      return;
  }
}
} // namespace

bool odDgReadElementSchemaReference(const OdDgByteArray& data, OdUInt16& prototypeIndex, OdUInt16& schemaId)
{
  // Neither output is set when the four bytes are not there.
  if (data.size() < 4)
    return false;
  const OdByteReader r(data.data(), data.size());
  prototypeIndex = r.u16At(0);
  schemaId = r.u16At(2);
  return true;
}

OdUInt16 odDgPrototypeIndex(const OdDgElement& prototype)
{
  // A prototype element answers what it holds now, stored or not.
  if (const OdDgPrototypeElement* p = dynamic_cast<const OdDgPrototypeElement*>(&prototype))
    return p->getIndex();
  OdUInt16 index = 0;
  forSchemaRecords(prototype, [&](const OdDgXAttributeEntry&, const SchemaRecord& r) {
    // Returning true moves on to the next record and false stops, so the first description
    // decides. Without one the index stays 0.
    if (r.marker != kDescriptionMarker)
      return true;
    index = static_cast<OdUInt16>(r.first);
    return false;
  });
  return index;
}

OdString odDgPrototypeName(const OdDgElement& prototype)
{
  if (const OdDgPrototypeElement* p = dynamic_cast<const OdDgPrototypeElement*>(&prototype))
    return p->getName();
  OdString name;
  forSchemaRecords(prototype, [&](const OdDgXAttributeEntry&, const SchemaRecord& r) {
    if (r.marker != kDescriptionMarker)
      return true;
    name = r.name;
    return false;
  });
  return name;
}

bool odDgSetPrototypeIndex(OdDgElement& prototype, OdUInt16 index)
{
  // The prototype keeps the new index and counts as changed, so that its
  // next save writes it with everything else; the stored description
  // follows at once for readers of the stored form.
  OdDgPrototypeElement* p = dynamic_cast<OdDgPrototypeElement*>(&prototype);
  // Changes the live object, which odDgPrototypeIndex asks first; the rest of the function brings
  // the stored bytes into line.
  if (p)
    p->record().setIndex(index);
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = prototype.xAttributeSet();
  if (!set.parse(bytes.data(), bytes.size()))
    return false;
  for (std::size_t i = 0; i < set.entries().size(); ++i)
  {
    const OdDgXAttributeEntry& x = set.entries()[i];
    SchemaRecord rec;
    if (x.handlerId != kElementSchemaHandler)
      continue;
    if (!readSchemaRecord(x.data, rec) || rec.marker != kDescriptionMarker)
      continue;
    // The entry is const, so a copy is patched and put back at the same position; the other
    // entries are left alone.
    OdDgXAttributeBytes changed = x.data;
    // The index takes a full 32-bit word in the record, at byte 25 of the data, right after the
    // marker. Stopping after this first description matches the one that odDgPrototypeIndex reads.
    const OdUInt32 wide = index;
    OdByteWriter(changed.data(), changed.size()).u32At(kSchemaRecordAt + 4, wide);
    set.setDataAt(i, changed);
    prototype.setXAttributeSet(set.toBytes());
    return true;
  }
  // No stored description was found. A prototype object has taken the index above, so this still
  // counts as done; for a plain element nothing changed.
  return p != nullptr;
}

std::vector<OdDgPrototypeSchemaRef> odDgPrototypeSchemas(const OdDgElement& prototype)
{
  std::vector<OdDgPrototypeSchemaRef> held;
  if (const OdDgPrototypeElement* p = dynamic_cast<const OdDgPrototypeElement*>(&prototype))
    for (OdUInt32 i = 0; i < p->getSchemaCount(); ++i)
    {
      const OdDgPrototypeSchema s = p->getSchemaAt(i);
      held.push_back({s.getId(), s.getName()});
    }
  // A prototype object that lists no schemas does not settle the matter; the stored records are
  // then read.
  if (!held.empty())
    return held;
  // The map puts the schemas in ascending id order and keeps one per id. Records with ids 7, 3 and
  // 7 come out as 3 and 7, the latter with the name read last.
  std::map<OdUInt16, OdString> byId;
  forSchemaRecords(prototype, [&](const OdDgXAttributeEntry&, const SchemaRecord& r) {
    if (r.marker == kItemSchemaMarker)
      byId[static_cast<OdUInt16>(r.first)] = r.name;
    return true;
  });
  std::vector<OdDgPrototypeSchemaRef> out;
  for (const auto& s : byId)
    out.push_back({s.first, s.second});
  return out;
}

bool odDgPrototypeSchemaByName(const OdDgElement& prototype, const OdString& name, OdDgPrototypeSchemaRef& out)
{
  for (const OdDgPrototypeSchemaRef& s : odDgPrototypeSchemas(prototype))
    if (s.name == name)
    {
      out = s;
      return true;
    }
  return false;
}

bool odDgPrototypeSchemaById(const OdDgElement& prototype, OdUInt16 id, OdDgPrototypeSchemaRef& out)
{
  for (const OdDgPrototypeSchemaRef& s : odDgPrototypeSchemas(prototype))
    if (s.id == id)
    {
      out = s;
      return true;
    }
  return false;
}

bool odDgPrototypeSchemaAt(const OdDgElement& prototype, OdUInt32 position, OdDgPrototypeSchemaRef& out)
{
  const std::vector<OdDgPrototypeSchemaRef> all = odDgPrototypeSchemas(prototype);
  // `out` is left as it was for a position past the end.
  if (position >= all.size())
    return false;
  out = all[position];
  return true;
}

OdDgElementId odDgPrototypeTableGetAt(OdDgDatabase* db, const OdString& name)
{
  return db ? odDgFindPrototype(db->collection(kDgPrototypeElements), &name, 0) : OdDgElementId();
}

OdDgElementId odDgPrototypeTableGetAtIndex(OdDgDatabase* db, OdUInt16 index)
{
  return db ? odDgFindPrototype(db->collection(kDgPrototypeElements), nullptr, index) : OdDgElementId();
}

OdUInt16 odDgPrototypeTableFreeIndex(OdDgDatabase* db)
{
  // Without a database the search runs over an empty list, so the answer is the same as for a
  // database with no prototypes.
  static const std::vector<OdDgElementId> none;
  return odDgFreePrototypeIndex(db ? db->collection(kDgPrototypeElements) : none);
}

// ---------------------------------------------------------------------------

OdString odDgDictionaryName(const OdDgElement& dictionary)
{
  // An empty name counts as none here and in the database's info below, so the next source is
  // tried.
  if (const OdDgDictionary* d = dynamic_cast<const OdDgDictionary*>(&dictionary))
    if (!d->getName().isEmpty())
      return d->getName();
  if (OdDgDatabase* db = dictionary.database())
    if (const OdDgDatabase::DictionaryInfo* info = db->getDictionaryInfo(dictionary.elementId()))
      if (!info->name.isEmpty())
        return info->name;
  return dictionary.getStringLinkageText(1);
}

bool odDgIsRootDictionary(const OdDgElement& dictionary)
{
  OdDgDatabase* db = dictionary.database();
  // The null test matters because an element without an id would otherwise equal a root id that is
  // itself null.
  return db && !dictionary.elementId().isNull() && dictionary.elementId() == db->getRootDictionaryId();
}

OdDgElementId odDgDictionaryGetAt(const OdDgElement& dictionary, const OdString& name)
{
  // Unnamed dictionaries read as an empty name, so an empty request would match the first of them.
  if (name.isEmpty())
    return OdDgElementId();
  return firstMember(dictionary.childIds(), [&](const OdDgElement& e) {
    return e.isKindOf(OdDgDictionary::desc()) && odDgDictionaryName(e) == name;
  });
}

void odDgDictionaryAdd(OdDgElement& dictionary, OdDgElement& entry)
{
  if (!entry.isKindOf(OdDgDictionary::desc()))
    throw OdError(eNotThatKindOfClass);
  // The link is recorded three times and the records must agree: in the parent's child list, in
  // the entry's stored owner and in the stub's owner pointer. The entry is filed by its id, so it
  // needs one before this call.
  dictionary.appendChildId(entry.elementId());
  entry.storeOwnerId(dictionary.elementId());
  if (OdDgElementStub* stub = entry.elementId().stub())
    stub->owner = dictionary.elementId().stub();
}
