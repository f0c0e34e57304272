// The element schema X-attribute, the factory of schema objects by kind
// and the choice of class for a record by its prototype.
#include "texttables/DgElementSchemaXAttribute.h"

#include <map>

#include "database/DgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "texttables/DgPlacementSchemas.h"
#include "texttables/DgSchemaText.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxDictionary.h"

RX_CONS_DEFINE_MEMBERS(OdDgElementSchemaXAttribute, OdDgXAttribute, OdDgElementSchemaXAttribute)

namespace
{
struct KindRow
{
  OdUInt32 kind;
  const char* className;
  const wchar_t* prototypeName;
  const wchar_t* schemaClassName;
};

const KindRow kKinds[] = {
#define DG_SCHEMA_KIND(Kind, Class, PrototypeName, ClassName) {Kind, #Class, PrototypeName, ClassName},
#include "texttables/DgElementSchemaKinds.def"
#undef DG_SCHEMA_KIND
};

const OdUInt32 kGenericKind = 14;
// Every record carries its two ids and the 17 header bytes.
const OdUInt32 kRecordHeadSize = 21;

OdUInt32 recordWord(const OdBinaryData& record, OdUInt32 at, OdUInt32 size)
{
  if (record.size() < at + size)
    return 0;
  const OdByteReader r(record.getPtr(), record.size());
  return size == 2 ? r.u16At(at) : r.u32At(at);
}

// A new object of the kind's registered class, with its defaults; null
// when the class is not registered or makes no schema.
OdDgElementSchemaPtr newOfKind(OdUInt32 kind)
{
  for (const KindRow& row : kKinds)
    if (row.kind == kind)
    {
      OdRxClass* cls = OdRxClass::cast(odrxClassDictionary()->getAt(OdString(row.className)).get()).get();
      if (!cls)
        return OdDgElementSchemaPtr();
      OdRxObjectPtr made = cls->create();
      return OdDgElementSchema::cast(made.get());
    }
  return OdDgElementSchemaPtr();
}

// The kind a prototype's name and the schema's class name pick; the
// generic kind for any other class. `named`: the prototype is one whose
// classes this library knows.
OdUInt32 kindFor(const OdString& prototypeName, const OdString& schemaClassName, bool& named)
{
  named = false;
  for (const KindRow& row : kKinds)
  {
    if (*row.prototypeName == 0 || prototypeName != row.prototypeName)
      continue;
    named = true;
    if (schemaClassName == row.schemaClassName)
      return row.kind;
  }
  return kGenericKind;
}

// The records of a prototype itself: the schema id says which.
OdUInt32 prototypeRecordKind(OdUInt16 schemaId)
{
  switch (schemaId)
  {
  case 0: return 8;
  case 1: return 9;
  case 3: return 10;
  default: return 15;
  }
}
} // namespace

// ---------------------------------------------------------------------------

OdDgElementSchemaPtr odDgProxyElementSchemaFor(const OdBinaryData& record)
{
  OdDgProxyTableElementSchemaPtr proxy = OdDgProxyTableElementSchema::createObject();
  proxy->setType(recordWord(record, 2, 2));
  proxy->setHeaderWord1(recordWord(record, 8, 4));
  proxy->setHeaderWord2(recordWord(record, 12, 4));
  proxy->setData(record);
  return proxy.get();
}

OdDgElementSchemaPtr OdDgElementSchema::createByType(OdUInt32 kind, const OdBinaryData& record)
{
  // A record too short for its head is no record of any kind, and one that
  // fails to read is damaged: both are kept unchanged in a proxy.
  if (!record.isEmpty() && record.size() < kRecordHeadSize)
    return odDgProxyElementSchemaFor(record);
  OdDgElementSchemaPtr schema = newOfKind(kind);
  if (schema.isNull())
    return odDgProxyElementSchemaFor(record);
  if (record.isEmpty())
    return schema;
  try
  {
    schema->setData(record);
  }
  catch (const OdError&)
  {
    return odDgProxyElementSchemaFor(record);
  }
  return schema;
}

OdDgElementSchemaPtr odDgElementSchemaFor(const OdBinaryData& record, OdUInt16 schemaId,
                                          const OdDgTablePrototypeData* prototype)
{
  OdDgPrototypeSchema layout;
  if (!prototype || record.size() < kRecordHeadSize || !prototype->getSchemaAt(schemaId, layout))
    return odDgProxyElementSchemaFor(record);
  bool named = false;
  const OdUInt32 kind = kindFor(prototype->getName(), layout.getName(), named);
  OdDgPrototypeBasedElementSchemaPtr schema = OdDgPrototypeBasedElementSchema::cast(newOfKind(kind).get());
  if (schema.isNull())
    return odDgProxyElementSchemaFor(record);
  try
  {
    if (schema->readData(prototype, record))
      return schema.get();
    // A class of a prototype known here keeps the record it could not
    // read by the layout; for any other prototype it is not understood.
    if (!named)
      return odDgProxyElementSchemaFor(record);
    schema->setData(record);
    return schema.get();
  }
  catch (const OdError&)
  {
    return odDgProxyElementSchemaFor(record);
  }
}

// ---------------------------------------------------------------------------

namespace
{
const OdUInt32 kItemSchemaMarker = 0xFFFFFFFCu;
const OdUInt32 kDescriptionHandler = 0xEC5C0000;
const OdUInt32 kNullFlagsDescription = 2;
const OdUInt32 kArrayDescription = 4;

OdString textIn(const OdByteReader& whole, std::size_t from, std::size_t to)
{
  if (from > to || to > whole.size())
    throw OdError(eEndOfFile);
  OdByteReader r(whole.data() + from, to - from);
  return odDgReadSchemaText(r);
}

// One schema of a stored prototype from its item record (prototype id 0,
// marker -4): its id, its class name and the descriptions of its items,
// found by X-attribute id among the prototype's description X-attributes.
void readLayout(const OdDgByteArray& d, const std::map<OdUInt32, const OdDgByteArray*>& descriptions,
                OdDgTablePrototypeData& out)
{
  const OdByteReader r(d.data(), d.size());
  const std::size_t at = kRecordHeadSize;
  if (r.u32At(at) != kItemSchemaMarker)
    return;
  const OdUInt32 nameEnd = r.u32At(at + 12);
  const OdUInt32 idsEnd = r.u32At(at + 16);
  OdDgPrototypeSchema schema(static_cast<OdUInt16>(r.u32At(at + 4)),
                             textIn(r, at + r.u32At(at + 8), at + nameEnd));
  const OdUInt32 count = r.u32At(at + nameEnd);
  if (idsEnd < nameEnd || static_cast<OdUInt64>(idsEnd - nameEnd) < 4 + 4ull * count)
    throw OdError(eEndOfFile);
  const OdUInt32 maskBytes = idsEnd - nameEnd - 4 - 4 * count;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const auto found = descriptions.find(r.u32At(at + nameEnd + 4 + maskBytes + 4 * i));
    if (found == descriptions.end())
      throw OdError(eEndOfFile);
    const OdByteReader item(found->second->data(), found->second->size());
    const OdUInt32 kind = item.u32At(29);
    if (kind == kNullFlagsDescription)
      schema.addNewItem(OdString(), maskBytes == 8 ? OdDgPrototypeSchemaItem::kNullFlags64
                                                   : OdDgPrototypeSchemaItem::kNullFlags32);
    else
      schema.addNewItem(textIn(item, 65, at + item.u32At(61)),
                        item.u16At(34) + (kind == kArrayDescription ? 10 : 0));
  }
  out.setSchema(schema);
}
} // namespace

bool odDgTablePrototypeDataAt(OdDgDatabase* db, OdUInt16 prototypeId, OdDgTablePrototypeData& out)
{
  if (!db)
    return false;
  const OdDgElementId id = odDgPrototypeTableGetAtIndex(db, prototypeId);
  if (id.isNull())
    return false;
  OdDgElementPtr prototype = id.openObject();
  if (prototype.isNull())
    return false;
  out.setPrototypeId(odDgPrototypeIndex(*prototype));
  out.setName(odDgPrototypeName(*prototype));
  // The layouts from the prototype's own records: one item record per
  // schema naming the descriptions of its items. A damaged one leaves its
  // schema out, so the records that name it come back unread.
  const std::vector<OdDgXAttributeEntry> descriptionEntries = prototype->getXAttributes(kDescriptionHandler);
  std::map<OdUInt32, const OdDgByteArray*> descriptions;
  for (const OdDgXAttributeEntry& x : descriptionEntries)
    descriptions.emplace(x.xAttributeId, &x.data);
  for (const OdDgXAttributeEntry& x : prototype->getXAttributes(OdDgElementSchemaXAttribute::kHandlerId))
  {
    OdUInt16 prototypeIndex = 0, schemaId = 0;
    if (!odDgReadElementSchemaReference(x.data, prototypeIndex, schemaId) || prototypeIndex != 0)
      continue;
    try
    {
      readLayout(x.data, descriptions, out);
    }
    catch (const OdError&)
    {
    }
  }
  return true;
}

// ---------------------------------------------------------------------------

void OdDgElementSchemaXAttribute::takeWords()
{
  if (m_record.size() <= 4)
    return;
  const OdByteReader r(m_record.getPtr(), m_record.size());
  m_prototypeId = r.u16At(0);
  m_schemaId = r.u16At(2);
}

void OdDgElementSchemaXAttribute::readData(const OdBinaryData& data, OdDgDatabase*)
{
  m_record = data;
  m_data.assign(data.begin(), data.end());
  takeWords();
}

void OdDgElementSchemaXAttribute::dataChanged()
{
  m_record.resize(static_cast<OdUInt32>(m_data.size()));
  if (!m_data.empty())
    std::copy(m_data.begin(), m_data.end(), m_record.asArrayPtr());
  takeWords();
}

void OdDgElementSchemaXAttribute::writeData(OdBinaryData& data) const
{
  data = m_record;
  if (data.size() <= 4)
    return;
  // The bytes are shared with the record: copied only when a word changed.
  const OdByteReader r(m_record.getPtr(), m_record.size());
  if (r.u16At(0) == m_prototypeId && r.u16At(2) == m_schemaId)
    return;
  data[0] = static_cast<OdUInt8>(m_prototypeId);
  data[1] = static_cast<OdUInt8>(m_prototypeId >> 8);
  data[2] = static_cast<OdUInt8>(m_schemaId);
  data[3] = static_cast<OdUInt8>(m_schemaId >> 8);
}

void OdDgElementSchemaXAttribute::setSchema(const OdDgElementSchemaPtr& schema)
{
  if (schema.isNull())
    return;
  readData(schema->getData(), nullptr);
}

OdDgElementSchemaPtr OdDgElementSchemaXAttribute::getSchema(OdDgDatabase* db) const
{
  if (m_prototypeId == 0)
    return OdDgElementSchema::createByType(prototypeRecordKind(m_schemaId), m_record);
  OdDgTablePrototypeData prototype;
  const bool found = db && odDgTablePrototypeDataAt(db, m_prototypeId, prototype);
  return odDgElementSchemaFor(m_record, m_schemaId, found ? &prototype : nullptr);
}
