// The table prototype element: its values in memory, their stored form in
// the element's X-attributes, and the hooks that load and save them.
#include "texttables/DgTablePrototype.h"

#include <map>

#include "database/DgDatabaseHooks.h"
#include "extensions/DgExtendedTypeXAttribute.h"
#include "texttables/DgSchemaDescription.h"
#include "texttables/DgTablePrototypeSchemas.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kExtendedTypeHandler = 0x56EC0000;
constexpr OdUInt32 kPrototypeExtendedType = 0xEC3A0000;
constexpr OdUInt32 kDescriptionHandler = OdDgSchemaDescriptionXAttribute::kHandlerId;
constexpr OdUInt32 kElementSchemaHandler = 0xECDA0000;
// The schema id words of the prototype's own records.
constexpr OdUInt16 kDescriptionRecord = 0;
constexpr OdUInt16 kItemRecord = 1;
constexpr OdUInt16 kHeaderRecord = 3;
constexpr OdInt32 kDescriptionMarker = -16;
constexpr OdInt32 kItemMarker = -4;
constexpr OdUInt32 kClassNullFlags = 0xFFFFFEF8;
constexpr OdUInt32 kPropertyNullFlags = 0xFFFFFE00;

OdBinaryData toBinary(const OdDgXAttributeBytes& bytes)
{
  OdBinaryData d;
  d.resize(static_cast<OdUInt32>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    d[static_cast<OdUInt32>(i)] = bytes[i];
  return d;
}

OdDgXAttributeBytes toBytes(const OdBinaryData& data)
{
  return OdDgXAttributeBytes(data.getPtr(), data.getPtr() + data.size());
}

// The record word and schema id word every element schema record opens
// with; false for a record too short to carry them.
bool recordWords(const OdDgXAttributeBytes& d, OdUInt16& prototypeIndex, OdUInt16& schemaWord)
{
  if (d.size() < 4)
    return false;
  prototypeIndex = static_cast<OdUInt16>(d[0] | (d[1] << 8));
  schemaWord = static_cast<OdUInt16>(d[2] | (d[3] << 8));
  return true;
}

// Reads one record into `schema`; false, with nothing taken, for one that
// does not read.
bool readRecordInto(OdDgElementSchema& schema, const OdDgXAttributeBytes& bytes)
{
  try
  {
    schema.setData(toBinary(bytes));
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

// A description record: one whose name does not read still gives its
// index and settings (with no name) when every fixed field is there.
bool readDescription(OdDgTablePrototypeDescriptionSchema& d, const OdDgXAttributeBytes& bytes)
{
  constexpr std::size_t kFixedFields = 45;
  if (readRecordInto(d, bytes))
    return true;
  if (bytes.size() < kFixedFields)
    return false;
  d.setName(OdString());
  return true;
}

// The kind a description of an item of that type code is stored as: the
// variable kinds other than a plain string are arrays.
OdUInt32 descriptionKind(OdInt32 type)
{
  if (type == OdDgPrototypeSchemaItem::kNullFlags32 || type == OdDgPrototypeSchemaItem::kNullFlags64)
    return OdDgTableSchemaDescriptionItem::kNullFlagsItem;
  if (odDgIsVariablePrototypeItem(type) && type != OdDgPrototypeSchemaItem::kString)
    return OdDgTableSchemaDescriptionItem::kArrayProperty;
  return OdDgTableSchemaDescriptionItem::kProperty;
}

// The type code an array description stores back as the item's code; 100
// (the item default) for codes no array kind has.
OdInt32 arrayItemType(OdUInt32 stored)
{
  switch (stored)
  {
  case 0:
  case 1:
    return static_cast<OdInt32>(stored);
  case 2:
  case 3:
  case 4:
  case 5:
  case 8:
  case 9:
    return static_cast<OdInt32>(stored) + 10;
  default:
    return OdDgPrototypeSchemaItem::kNullFlags32;
  }
}

// The mask word of an item record listing `n` description ids: bit i clear
// for the i-th id. Up to 32 ids the 32-bit complement, above that the
// complement in all 64 bits.
OdUInt64 itemMask(OdUInt32 n)
{
  if (n <= 32)
    return n == 32 ? 0 : static_cast<OdUInt32>(~((1u << n) - 1u));
  return n >= 64 ? 0 : ~((1ull << n) - 1ull);
}

void fillItem(OdDgPrototypeSchemaItem& item, const OdDgSchemaDescriptionXAttribute* x, OdDgPrototypeSchema& schema)
{
  OdDgTableSchemaDescriptionItemPtr d =
      OdDgTableSchemaDescriptionItem::cast(x ? x->getItem().get() : nullptr);
  if (d.isNull())
    return;
  if (d->getIsRaw())
  {
    item.setRaw(true);
    item.setRawData(d->getRawData());
    return;
  }
  item.setName(d->getName());
  item.setParentIndex(d->getParentIndex());
  if (d->getEntryKind() == OdDgTableSchemaDescriptionItem::kNullFlagsItem)
  {
    item.setType(OdDgPrototypeSchemaItem::kNullFlags32);
    item.setFlag(false);
    return;
  }
  item.setRaw(false);
  item.setFlag(d->getItemFlag());
  if (d->getEntryKind() == OdDgTableSchemaDescriptionItem::kProperty)
    item.setType(static_cast<OdInt32>(d->getValueType()));
  else
    item.setType(arrayItemType(d->getValueType()));
  // A first property behind an eight-byte header: the class header holds
  // a 64-bit mask word.
  if (schema.getItemCount() == 1 && d->getValueOffset() == 8 &&
      schema.getItem(0).getType() == OdDgPrototypeSchemaItem::kNullFlags32)
  {
    OdDgPrototypeSchemaItem header = schema.getItem(0);
    header.setType(OdDgPrototypeSchemaItem::kNullFlags64);
    schema.setItem(0, header);
  }
}

OdDgXAttributeEntry entryOf(OdUInt32 handler, OdUInt32 id, const OdBinaryData& data)
{
  OdDgXAttributeEntry e;
  e.handlerId = handler;
  e.xAttributeId = id;
  e.data = toBytes(data);
  return e;
}
} // namespace

// ---------------------------------------------------------------------------

void OdDgTablePrototypeImpl::setIndex(OdUInt16 index)
{
  m_data.setPrototypeId(index);
  m_touched = true;
  m_changed = true;
}

void OdDgTablePrototypeImpl::setName(const OdString& name)
{
  m_data.setName(name);
  m_touched = true;
  m_changed = true;
}

void OdDgTablePrototypeImpl::setHeaderData(const OdBinaryData& data)
{
  m_data.setHeaderData(data);
  m_touched = true;
  m_changed = true;
}

void OdDgTablePrototypeImpl::setSchema(OdDgPrototypeSchema& schema)
{
  odDgNormalizePrototypeSchema(schema);
  m_data.setSchema(schema);
  m_touched = true;
  m_changed = true;
}

void OdDgTablePrototypeImpl::removeSchema(OdUInt16 id)
{
  m_data.removeSchema(id);
  m_touched = true;
  m_changed = true;
}

void OdDgTablePrototypeImpl::takeIndexAndName(const OdDgElement& element)
{
  m_headSeen = element.xAttributeSet();
  m_loaded = false;
  for (const OdDgXAttributeEntry& x : element.getXAttributes(kElementSchemaHandler))
  {
    OdUInt16 prototypeIndex = 0, word = 0;
    if (!recordWords(x.data, prototypeIndex, word) || prototypeIndex != 0 || word != kDescriptionRecord)
      continue;
    OdDgTablePrototypeDescriptionSchemaPtr d = OdDgTablePrototypeDescriptionSchema::createObject();
    if (!readDescription(*d, x.data))
      continue;
    m_data.setPrototypeId(static_cast<OdUInt16>(d->getPrototypeId()));
    m_data.setName(d->getName());
    return;
  }
}

void OdDgTablePrototypeImpl::loadSchemas(const OdDgElement& element)
{
  m_data.clearSchemas();
  m_seen = element.xAttributeSet();
  m_headSeen = m_seen;
  m_loaded = true;
  m_touched = false;
  // The descriptions by id, a later one of an id replacing an earlier.
  // They are read without the database: the items of the prototype's own
  // schemas are of the table kind whatever it holds, and nothing else of
  // another element is opened while elements finish loading.
  std::map<OdUInt32, OdDgSchemaDescriptionXAttributePtr> descriptions;
  for (const OdDgXAttributeEntry& x : element.getXAttributes(kDescriptionHandler))
  {
    OdDgSchemaDescriptionXAttributePtr d = OdDgSchemaDescriptionXAttribute::createObject();
    d->setXAttributeId(x.xAttributeId);
    d->readRawData(toBinary(x.data), nullptr);
    // One that does not read describes nothing: its item is left out.
    if (d->isReadable())
      descriptions[x.xAttributeId] = d;
  }
  for (const OdDgXAttributeEntry& x : element.getXAttributes(kElementSchemaHandler))
  {
    OdUInt16 prototypeIndex = 0, word = 0;
    if (!recordWords(x.data, prototypeIndex, word) || prototypeIndex != 0)
      continue;
    if (word == kDescriptionRecord)
    {
      OdDgTablePrototypeDescriptionSchemaPtr d = OdDgTablePrototypeDescriptionSchema::createObject();
      if (!readDescription(*d, x.data))
        continue;
      m_data.setPrototypeId(static_cast<OdUInt16>(d->getPrototypeId()));
      m_data.setName(d->getName());
      m_data.setHeaderWord1(d->getHeaderWord1());
      m_data.setHeaderWord2(d->getHeaderWord2());
    }
    else if (word == kHeaderRecord)
    {
      OdDgTablePrototypeHeaderSchemaPtr h = OdDgTablePrototypeHeaderSchema::createObject();
      if (readRecordInto(*h, x.data))
        m_data.setHeaderData(h->getHeaderData());
    }
    else if (word == kItemRecord)
    {
      OdDgTablePrototypeItemSchemaPtr s = OdDgTablePrototypeItemSchema::createObject();
      if (!readRecordInto(*s, x.data))
        continue;
      OdDgPrototypeSchema schema(static_cast<OdUInt16>(s->getSchemaId()), s->getName());
      for (OdUInt32 i = 0; i < s->getDescriptionCount(); ++i)
      {
        const auto found = descriptions.find(s->getDescriptionIdAt(i));
        if (found == descriptions.end())
          continue;
        OdDgPrototypeSchemaItem item;
        fillItem(item, found->second.get(), schema);
        schema.addItem(item);
      }
      m_data.setSchema(schema);
    }
  }
}

bool OdDgTablePrototypeImpl::follow(const OdDgElement& element)
{
  if (m_touched || (m_loaded && element.xAttributeSet() == m_seen))
    return false;
  loadSchemas(element);
  m_changed = false;
  return true;
}

void OdDgTablePrototypeImpl::followIndexAndName(const OdDgElement& element)
{
  const OdDgByteArray& set = element.xAttributeSet();
  if (m_touched || (m_loaded && set == m_seen) || set == m_headSeen)
    return;
  // The schemas stay as they were until they are asked for: follow then
  // sees a set it has not loaded.
  const bool loaded = m_loaded;
  const OdDgByteArray seen = m_seen;
  takeIndexAndName(element);
  m_loaded = loaded;
  m_seen = seen;
}

void OdDgTablePrototypeImpl::attach(const OdDgElement& element)
{
  if (m_touched)
    return;
  if (!m_loaded || element.xAttributeSet() != m_seen)
    loadSchemas(element);
  m_changed = false;
}

void OdDgTablePrototypeImpl::saveSchemas(OdDgElement& element)
{
  if (!element.hasXAttribute(kExtendedTypeHandler))
  {
    OdSmartPtr<OdDgExtendedElementTypeXAttribute> type = odDgNewExtendedTypeXAttribute(kPrototypeExtendedType);
    type->setExtendedTypeValue(0);
    type->setXAttributeId(1);
    const bool current = m_loaded && element.xAttributeSet() == m_seen;
    element.addXAttribute(*type);
    if (current)
      m_seen = element.xAttributeSet();
  }
  if (!m_changed)
    return;
  std::vector<OdDgXAttributeEntry> added;
  std::vector<OdArray<OdUInt32>> idsOfSchema;
  OdUInt32 nextId = 1;
  for (OdUInt32 k = 0; k < m_data.getSchemaCount(); ++k)
  {
    const OdDgPrototypeSchema schema = m_data.getSchemaAt(k);
    OdArray<OdUInt32> ids;
    OdUInt32 offset = 0;
    OdUInt64 bit = 1;
    for (OdUInt32 i = 0; i < schema.getItemCount(); ++i, ++nextId)
    {
      const OdDgPrototypeSchemaItem item = schema.getItem(i);
      const OdInt32 type = item.getType();
      const OdUInt32 kind = descriptionKind(type);
      OdDgTableSchemaDescriptionItemPtr d = OdDgTableSchemaDescriptionItem::createObject();
      d->setEntryKind(kind);
      d->setName(item.getName());
      if (kind != OdDgTableSchemaDescriptionItem::kNullFlagsItem)
      {
        const bool plainArray = kind == OdDgTableSchemaDescriptionItem::kArrayProperty && type > 1;
        d->setValueType(static_cast<OdUInt32>(plainArray ? type - 10 : type));
        d->setValueOffset(offset);
        d->setItemFlag(item.getFlag());
        d->setParentIndex(item.getParentIndex());
        d->setIsRaw(false);
        d->setNullBit(bit);
      }
      OdDgSchemaDescriptionXAttributePtr x = OdDgSchemaDescriptionXAttribute::createObject();
      x->setXAttributeId(nextId);
      x->setPrototypeId(0);
      x->setSchemaId(2);
      x->setHeaderWord1(1);
      x->setHeaderWord2(0);
      x->setNullFlags(kind == OdDgTableSchemaDescriptionItem::kNullFlagsItem ? kClassNullFlags : kPropertyNullFlags);
      x->setItem(d);
      OdBinaryData bytes;
      x->writeRawData(bytes);
      added.push_back(entryOf(kDescriptionHandler, nextId, bytes));
      ids.push_back(nextId);
      if (i != 0 && type != OdDgPrototypeSchemaItem::kNullFlags32)
        bit <<= 1;
      offset += odDgPrototypeItemFixedSize(type, i == 0);
    }
    idsOfSchema.push_back(ids);
  }
  const OdBinaryData key =
      m_data.getHeaderData().isEmpty() ? OdDgTablePrototypeData::getDefaultHeaderData() : m_data.getHeaderData();
  OdDgTablePrototypeDescriptionSchemaPtr description = OdDgTablePrototypeDescriptionSchema::createObject();
  description->setFlags(kDescriptionMarker);
  description->setHeaderData(key);
  description->setPrototypeId(m_data.getPrototypeId());
  description->setName(m_data.getName());
  description->setHeaderWord1(m_data.getHeaderWord1());
  description->setHeaderWord2(m_data.getHeaderWord2());
  added.push_back(entryOf(kElementSchemaHandler, 1, description->getData()));
  if (!m_data.getHeaderData().isEmpty())
  {
    OdDgTablePrototypeHeaderSchemaPtr header = OdDgTablePrototypeHeaderSchema::createObject();
    header->setHeaderData(m_data.getHeaderData());
    added.push_back(entryOf(kElementSchemaHandler, 2, header->getData()));
  }
  for (OdUInt32 k = 0; k < m_data.getSchemaCount(); ++k)
  {
    const OdDgPrototypeSchema schema = m_data.getSchemaAt(k);
    OdDgTablePrototypeItemSchemaPtr s = OdDgTablePrototypeItemSchema::createObject();
    s->setFlags(kItemMarker);
    s->setHeaderData(key);
    s->setSchemaId(schema.getId());
    s->setName(schema.getName());
    for (OdUInt32 i = 0; i < idsOfSchema[k].size(); ++i)
      s->addDescriptionId(idsOfSchema[k][i]);
    s->setItemFlags(itemMask(idsOfSchema[k].size()));
    added.push_back(entryOf(kElementSchemaHandler, 3 + k, s->getData()));
  }
  // Every record is built before the stored ones give way. What was set is
  // stored now: a reload reads it back.
  element.replaceXAttributes({kDescriptionHandler, kElementSchemaHandler}, added);
  m_seen = element.xAttributeSet();
  m_headSeen = m_seen;
  m_loaded = true;
  m_touched = false;
}

// ---------------------------------------------------------------------------

OdDgPrototypeElement::OdDgPrototypeElement()
{
  initNewRecord(107, 5, false);
  m_disp.flags = static_cast<OdUInt16>(m_disp.flags & ~0x2400u);
  syncHeaderBytes();
  // A new prototype's body: eight zero bytes behind its header.
  rebuildOwnFields(m_disp.size(), std::vector<OdUInt8>(8, 0));
}

OdDgTablePrototypeImpl& OdDgPrototypeElement::record()
{
  m_prototype.follow(*this);
  return m_prototype;
}

const OdDgTablePrototypeImpl& OdDgPrototypeElement::record() const
{
  m_prototype.follow(*this);
  return m_prototype;
}

// The look-ups by index and name read no schemas.
OdUInt16 OdDgPrototypeElement::getIndex() const
{
  m_prototype.followIndexAndName(*this);
  return m_prototype.getIndex();
}

OdString OdDgPrototypeElement::getName() const
{
  m_prototype.followIndexAndName(*this);
  return m_prototype.getName();
}
OdInt32 OdDgPrototypeElement::getFirstSetting() const { return record().getFirstSetting(); }
OdInt32 OdDgPrototypeElement::getSecondSetting() const { return record().getSecondSetting(); }

void OdDgPrototypeElement::setFirstSetting(OdInt32 value)
{
  assertWriteEnabled(true, true);
  record().setFirstSetting(value);
}

void OdDgPrototypeElement::setSecondSetting(OdInt32 value)
{
  assertWriteEnabled(true, true);
  record().setSecondSetting(value);
}

void OdDgPrototypeElement::setIndex(OdUInt16 index)
{
  assertWriteEnabled(true, true);
  record().setIndex(index);
}

void OdDgPrototypeElement::setName(const OdString& name)
{
  assertWriteEnabled(true, true);
  record().setName(name);
}

OdBinaryData OdDgPrototypeElement::getHeaderData() const { return record().getHeaderData(); }
OdBinaryData OdDgPrototypeElement::getDefaultHeaderData() const { return OdDgTablePrototypeImpl::getDefaultHeaderData(); }

void OdDgPrototypeElement::setHeaderData(const OdBinaryData& data)
{
  assertWriteEnabled(true, true);
  record().setHeaderData(data);
}

OdUInt32 OdDgPrototypeElement::getSchemaCount() const { return record().getSchemaCount(); }
OdDgPrototypeSchema OdDgPrototypeElement::getSchemaAt(OdUInt32 position) const
{
  return record().getSchemaAt(position);
}
bool OdDgPrototypeElement::getSchema(OdUInt16 id, OdDgPrototypeSchema& out) const
{
  return record().getSchema(id, out);
}
bool OdDgPrototypeElement::getSchemaByName(const OdString& name, OdDgPrototypeSchema& out) const
{
  return record().getSchemaByName(name, out);
}
OdInt32 OdDgPrototypeElement::getSchemaIdByName(const OdString& name) const
{
  return record().getSchemaIdByName(name);
}
bool OdDgPrototypeElement::hasSchema(OdUInt16 id) const { return record().hasSchema(id); }

void OdDgPrototypeElement::setSchema(OdDgPrototypeSchema& schema)
{
  assertWriteEnabled(true, true);
  record().setSchema(schema);
}

void OdDgPrototypeElement::removeSchema(OdUInt16 id)
{
  assertWriteEnabled(true, true);
  record().removeSchema(id);
}

OdDgTablePrototypeData OdDgPrototypeElement::getPrototypeData() const { return record().data(); }
void OdDgPrototypeElement::getPrototypeData(OdDgTablePrototypeData& out) const { out = record().data(); }

OdBinaryData OdDgPrototypeElement::getElementBody() const
{
  const OdDgByteArray& bytes = recordBytes();
  const std::size_t headers = m_disp.size();
  OdBinaryData body;
  if (bytes.size() > headers)
    for (std::size_t i = headers; i < bytes.size(); ++i)
      body.push_back(bytes[i]);
  return body;
}

void OdDgPrototypeElement::readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size)
{
  OdDgElement::readRecord(key, record, size);
  // What was read is what is stored: nothing to write back yet. A record
  // read anew around values set here (a new prototype joining a database)
  // keeps them. Only the index and name are taken now; the schemas are
  // loaded when the element is attached or asked for them.
  if (m_prototype.isTouched())
    return;
  m_prototype.takeIndexAndName(*this);
  m_prototype.setChanged(false);
}

void OdDgPrototypeElement::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  if (const OdDgPrototypeElement* from = dynamic_cast<const OdDgPrototypeElement*>(&other))
  {
    m_prototype = from->m_prototype;
    return;
  }
  // The element read as another class (refined once its kind is known):
  // as a record read, the index and name now, the rest on attaching.
  m_prototype.takeIndexAndName(*this);
  m_prototype.setChanged(false);
}

void OdDgPrototypeElement::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)
{
  OdDgElement::setLevelFromModel(attach, children, modelId);
  // The stored values, now the element is in place; values set since the
  // last load or save stay: reading the stored ones over them would lose
  // what a new or edited prototype holds.
  m_prototype.attach(*this);
}

void OdDgPrototypeElement::prepareForSave()
{
  // X-attributes written straight into the element since are what it
  // holds, not values it never had.
  record().saveSchemas(*this);
}

// ---------------------------------------------------------------------------

namespace
{
bool prototypeKey(const OdDgElement& element, OdString& name, OdUInt16& index)
{
  const OdDgPrototypeElement* p = dynamic_cast<const OdDgPrototypeElement*>(&element);
  if (!p)
    return false;
  name = p->getName();
  index = p->getIndex();
  return true;
}

bool setPrototypeIndex(OdDgElement& element, OdUInt16 index)
{
  OdDgPrototypeElement* p = dynamic_cast<OdDgPrototypeElement*>(&element);
  if (!p)
    return false;
  p->setIndex(index);
  return true;
}
} // namespace

void odDgRegisterPrototypeElementHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgPrototypeElementClass] = &OdDgPrototypeElement::desc;
  hooks.prototypeKey = &prototypeKey;
  hooks.setPrototypeIndex = &setPrototypeIndex;
}
