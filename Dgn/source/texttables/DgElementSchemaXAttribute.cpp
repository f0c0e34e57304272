// The element schema X-attribute, the factory of schema objects by kind
// and the choice of class for a record by its prototype.
#include "texttables/DgElementSchemaXAttribute.h"

#include <map>

#include "database/DgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "texttables/DgPlacementSchemas.h"
#include "texttables/DgSchemaText.h"
#include "texttables/DgTablePrototype.h"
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
// generic kind for any other class or prototype.
OdUInt32 kindFor(const OdString& prototypeName, const OdString& schemaClassName)
{
  for (const KindRow& row : kKinds)
    if (*row.prototypeName != 0 && prototypeName == row.prototypeName && schemaClassName == row.schemaClassName)
      return row.kind;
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
                                          const OdDgPrototypeElementPtr& element)
{
  const OdDgTablePrototypeData* prototype = odDgPrototypeLayouts(element);
  OdDgPrototypeSchema layout;
  if (!prototype || record.size() < kRecordHeadSize || !prototype->getSchemaAt(schemaId, layout))
    return odDgProxyElementSchemaFor(record);
  const OdUInt32 kind = kindFor(prototype->getName(), layout.getName());
  OdDgPrototypeBasedElementSchemaPtr schema = OdDgPrototypeBasedElementSchema::cast(newOfKind(kind).get());
  if (schema.isNull())
    return odDgProxyElementSchemaFor(record);
  try
  {
    // A record that does not read by its prototype's layout is kept as it
    // came, whatever the prototype: parsed as the class's fixed record
    // instead, a generic record would load as whatever its bytes happen to
    // say there and be written back in that form.
    if (schema->readData(element, record))
      return schema.get();
    return odDgProxyElementSchemaFor(record);
  }
  catch (const OdError&)
  {
    return odDgProxyElementSchemaFor(record);
  }
}

// ---------------------------------------------------------------------------

bool odDgTablePrototypeDataAt(OdDgDatabase* db, OdUInt16 prototypeId, OdDgTablePrototypeData& out)
{
  const OdDgPrototypeElementPtr prototype = odDgTablePrototypeElementAt(db, prototypeId);
  if (prototype.isNull())
    return false;
  prototype->getPrototypeData(out);
  return true;
}

OdDgPrototypeElementPtr odDgTablePrototypeElementAt(OdDgDatabase* db, OdUInt16 prototypeId)
{
  if (!db)
    return OdDgPrototypeElementPtr();
  const OdDgElementId id = odDgPrototypeTableGetAtIndex(db, prototypeId);
  if (id.isNull())
    return OdDgPrototypeElementPtr();
  // The prototype reads its layouts from its own records as it loads; a
  // damaged item record leaves its schema out, so the records that name it
  // come back unread.
  return OdDgPrototypeElement::cast(id.openObject().get());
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

void OdDgElementSchemaXAttribute::readRawData(const OdBinaryData& data, OdDgDatabase*)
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

void OdDgElementSchemaXAttribute::writeRawData(OdBinaryData& data) const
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
  readRawData(schema->getData(), nullptr);
}

OdDgElementSchemaPtr OdDgElementSchemaXAttribute::getSchema(OdDgDatabase* db) const
{
  if (m_prototypeId == 0)
    return OdDgElementSchema::createByType(prototypeRecordKind(m_schemaId), m_record);
  return odDgElementSchemaFor(m_record, m_schemaId, odDgTablePrototypeElementAt(db, m_prototypeId));
}
