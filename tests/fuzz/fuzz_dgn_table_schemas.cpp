// Element schema records and set-variable X-attributes over untrusted
// bytes. An even first byte: the second picks a schema kind and the rest is
// one record, made into a schema by kind, read through a prototype of the
// table, snippet and parametric cell layouts (standard and of other
// shapes), and kept by an element schema X-attribute; the same bytes are
// read as a set-variable record. An odd first byte: the rest is a whole
// drawing, whose schema records are made into schemas through their
// database. Every schema must exist, a proxy must give its record back,
// the X-attribute must hand out what it was given, and a fixed record a
// schema writes must read back into the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgPlacementSchemas.h"
#include "texttables/DgSetVariableXAttribute.h"
#include "texttables/DgTableSchemas.h"
#include "OdError.h"
#include "FuzzDgnFile.h"
#include "../dgn_texttables/SchemaFixtures.h"

namespace
{
using schematest::schemaOf;

OdDgTablePrototypeData prototype(OdUInt16 id, const wchar_t* name, const std::vector<OdDgPrototypeSchema>& schemas)
{
  OdDgTablePrototypeData p = schematest::prototypeWith(id, schemas);
  p.setName(name);
  return p;
}

// Prototypes the records are read by: the standard shapes, shapes with
// items of their own, and one of an unknown name with every value kind.
const std::vector<OdDgTablePrototypeData>& layouts()
{
  static const std::vector<OdDgTablePrototypeData> all = {
    prototype(1, L"TextTableElementPrivateSchema",
              {schemaOf(0, L"TableData", {{L"AnnScale", 4}, {L"RowCount", 5}, {L"Origin", 8}, {L"TableName", 9}}, 101),
               schemaOf(6, L"CellData",
                      {{L"RowIndex", 5}, {L"ColIndex", 5}, {L"FillKey", 5}, {L"Align", 5}, {L"Orient", 5},
                       {L"MarginTop", 4}, {L"MarginBottom", 4}, {L"MarginLeft", 4}, {L"MarginRight", 4},
                       {L"TextBlock", 9}}),
               schemaOf(3, L"RowData", {{L"Index", 5}, {L"HeightLock", 2}, {L"Height", 4}})}),
    prototype(7, L"PCMPersistence",
              {schemaOf(0, L"PCMCellDef", {{L"ModelID", 5}, {L"Name", 9}}),
               schemaOf(1, L"PCMCell",
                      {{L"RotX", 8}, {L"RotY", 8}, {L"RotZ", 8}, {L"Origin", 8}, {L"Scale", 4}, {L"StickyPoint", 8},
                       {L"SetName", 9}, {L"ActiveVisibilityState", 9}})}),
    prototype(4, L"dgnTextSnippetStoredSchema",
              {schemaOf(0, L"dgnTextSnippetStoredClass", {{L"SpinnetName", 9}, {L"SpinnetText", 9}})}),
    prototype(9, L"Elsewhere",
              {schemaOf(0, L"Everything",
                      {{L"B", 2}, {L"T", 3}, {L"D", 4}, {L"I", 5}, {L"P", 8}, {L"S", 9}, {L"Ids", 0}, {L"Vars", 1},
                       {L"Bs", 12}, {L"Ts", 13}, {L"Ds", 14}, {L"Is", 15}, {L"Ps", 18}, {L"Ss", 19}})}),
  };
  return all;
}

// The prototype elements holding those layouts, made once while the
// module runs.
const std::vector<OdDgPrototypeElementPtr>& prototypes()
{
  static OdDgModuleScope module;
  static const std::vector<OdDgPrototypeElementPtr> all = [] {
    std::vector<OdDgPrototypeElementPtr> made;
    for (const OdDgTablePrototypeData& p : layouts())
      made.push_back(schematest::prototypeElementOf(p));
    return made;
  }();
  return all;
}

using schematest::vec;

// The bytes in one copy (a byte at a time they cost the run more than the
// reading of a short record).
OdBinaryData bytesOf(const OdUInt8* data, std::size_t size)
{
  OdBinaryData out;
  out.resize(static_cast<OdBinaryData::size_type>(size));
  if (size)
    std::memcpy(out.asArrayPtr(), data, size);
  return out;
}

void require(bool ok)
{
  if (!ok)
    std::abort();
}

// A record the fixed-layout schemas write reads back into the same record.
void checkFixedRoundTrip(const OdDgElementSchemaPtr& s)
{
  const bool fixed = (OdDgTableSnippedTextSchema::cast(s).get() && OdDgTableSnippedTextSchema::cast(s)->isFixedLayout()) ||
                     (OdDgPCMCellSchema::cast(s).get() && OdDgPCMCellSchema::cast(s)->isFixedLayout()) ||
                     (OdDgPCMCellDefSchema::cast(s).get() && OdDgPCMCellDefSchema::cast(s)->isFixedLayout());
  if (!fixed)
    return;
  const OdBinaryData written = s->getData();
  OdDgElementSchemaPtr again = OdDgElementSchema::createByType(s->getType(), written);
  require(!again.isNull());
  require(vec(again->getData()) == vec(written));
}

void checkSchema(const OdDgElementSchemaPtr& s, const OdBinaryData& record)
{
  require(!s.isNull());
  if (s->isKindOf(OdDgProxyTableElementSchema::desc()))
    require(vec(s->getData()) == vec(record));
  else
    (void)s->getData();
  checkFixedRoundTrip(s);
}

void schemaRecord(OdUInt32 kind, const OdBinaryData& record)
{
  checkSchema(OdDgElementSchema::createByType(kind, record), record);

  OdDgElementSchemaXAttributePtr x = OdDgElementSchemaXAttribute::createObject();
  x->readRawData(record, nullptr);
  OdBinaryData out;
  x->writeRawData(out);
  require(vec(out) == vec(record));
  checkSchema(x->getSchema(nullptr), record);

  for (const OdDgPrototypeElementPtr& p : prototypes())
  {
    const OdUInt16 schemaId = record.size() >= 4 ? static_cast<OdUInt16>(record[2] | (record[3] << 8)) : 0;
    OdDgElementSchemaPtr s = odDgElementSchemaFor(record, schemaId, p);
    checkSchema(s, record);
    // Conformed to the prototype, the schema writes a record that reads
    // back through it.
    OdDgPrototypeBasedElementSchemaPtr based = OdDgPrototypeBasedElementSchema::cast(s);
    if (based.isNull())
      continue;
    try
    {
      based->applyPrototype(p);
      x->setSchema(based.get());
      checkSchema(x->getSchema(nullptr), x->getRecord());
    }
    catch (const OdError&)
    {
    }
  }
}

void setVariableRecord(const OdBinaryData& record)
{
  // Read whole, written back from its fields: what an object given the
  // same fields writes. Read as far as it goes, kept as it came.
  OdDgSetVariableAsPropertyXAttributePtr x = OdDgSetVariableAsPropertyXAttribute::createObject();
  x->readRawData(record, nullptr);
  OdBinaryData kept;
  x->writeRawData(kept);
  if (x->readStatus() == eOk)
  {
    OdDgSetVariableAsPropertyXAttributePtr same = OdDgSetVariableAsPropertyXAttribute::createObject();
    same->setNumber(x->getNumber());
    same->setMarkerFlag(x->getMarkerFlag());
    same->setText(x->getText());
    // The list in one write; the last entry again one by one, as set
    // and as read by its place, changes nothing.
    same->setEntries(x->getEntries());
    OdString value, key;
    if (x->getEntryCount() > 0 && x->getEntryAt(x->getEntryCount() - 1, value, key))
      same->setEntry(value, key);
    OdBinaryData fromFields;
    same->writeRawData(fromFields);
    require(vec(kept) == vec(fromFields));
  }
  else
    require(vec(kept) == vec(record));
  // Written from its fields, it reads back into an object that writes the
  // same again.
  x->setNumber(x->getNumber());
  OdBinaryData written;
  x->writeRawData(written);
  OdDgSetVariableAsPropertyXAttributePtr back = OdDgSetVariableAsPropertyXAttribute::createObject();
  back->readRawData(written, nullptr);
  require(back->readStatus() == eOk);
  back->setNumber(back->getNumber());
  OdBinaryData again;
  back->writeRawData(again);
  require(vec(written) == vec(again));
}

void wholeDrawing(const std::uint8_t* data, std::size_t size)
{
  OdDgDatabasePtr db = readDgnFile(data, size);
  if (db.isNull())
    return;
  for (const OdDgElementId& id : elementIds(db.get()))
  {
    OdDgElementPtr e;
    try
    {
      e = id.openObject();
    }
    catch (const OdError&)
    {
      continue;
    }
    if (e.isNull())
      continue;
    for (const OdDgXAttributeEntry& entry : e->getAllXAttributes())
    {
      const OdBinaryData record = bytesOf(entry.data.data(), entry.data.size());
      if (entry.handlerId == OdDgSetVariableAsPropertyXAttribute::kHandlerId)
        setVariableRecord(record);
      if (entry.handlerId != OdDgElementSchemaXAttribute::kHandlerId)
        continue;
      OdDgElementSchemaXAttributePtr x = OdDgElementSchemaXAttribute::createObject();
      x->readRawData(record, db.get());
      checkSchema(x->getSchema(db.get()), record);
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const WarningsDropped dropped(services());
  if (size < 1)
    return 0;
  if (data[0] & 1)
  {
    wholeDrawing(data + 1, size - 1);
    return 0;
  }
  if (size < 2)
    return 0;
  const OdBinaryData record = bytesOf(data + 2, size - 2);
  schemaRecord(data[1] % 16, record);
  setVariableRecord(record);
  return 0;
}
