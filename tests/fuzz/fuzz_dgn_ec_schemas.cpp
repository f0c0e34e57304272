// The stored record of the schema-bearing elements over untrusted bytes.
// An even first byte with its second bit set: the rest is a schema
// document as text, read into a model whose classes, properties and their
// custom attributes are asked for (the attributes are made on first use),
// a class copied, and the model written: asking changes nothing written.
// Another even first byte: the second says how many continuation chunks follow
// and how long each is; the rest is the element's own fields and then the
// chunks' data. The record is read, assembled and its document read; a
// record that reads must give back the payload its sizes promise, and a
// payload composed again must read back into the same payload. An odd
// first byte: the rest is a whole drawing, whose schema elements are asked
// for their state, document and X-attributes, and a readable document is
// set again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ec/DgECClass.h"
#include "ecschemas/DgECSchemaXmlReader.h"
#include "ecschemas/DgSchemaStorage.h"
#include "OdError.h"
#include "FuzzDgnSmallDrawings.h"

namespace
{
void require(bool ok)
{
  if (!ok)
    std::abort();
}

void askFor(const OdDgECCustomAttributeHolder& holder)
{
  for (OdUInt32 i = 0; i < holder.getCustomAttributeCount(); ++i)
    if (const OdDgECClassInstancePtr ca = holder.getCustomAttributeAt(i))
      (void)ca->getPropertyCount();
}

void schemaDocument(const OdString& text)
{
  OdDgECSchemaXmlModel model;
  if (!model.readXmlText(text, nullptr))
    return;
  const OdString written = model.writeXmlText();
  askFor(model);
  for (const OdDgECClassPtr& cls : model.classes.items())
  {
    if (!cls)
      continue;
    askFor(*cls);
    for (OdUInt32 i = 0; i < cls->getPropertyCount(); ++i)
      if (const OdDgECPropertyPtr p = cls->getPropertyAt(i))
        askFor(*p);
  }
  if (model.classes.size())
    if (const OdDgECClassPtr first = model.classes.getAt(0))
      askFor(*first->clone());
  require(model.writeXmlText() == written);
  OdDgECSchemaXmlModel back;
  (void)back.readXmlText(written, nullptr);
}

void storedRecord(const std::uint8_t* data, std::size_t size)
{
  if (size < 1)
    return;
  const int chunkCount = data[0] % 4;
  ++data;
  --size;
  // The chunks take equal shares of the bytes after the fields' share.
  const std::size_t share = size / static_cast<std::size_t>(chunkCount + 1);
  OdDgSchemaRecord record;
  const OdDgSchemaRecordState state = odDgReadSchemaRecord(data, share, record);
  require(record.held.size() <= share);
  if (state != OdDgSchemaRecordState::kRead)
    return;
  std::vector<OdDgSchemaChunk> chunks;
  for (int i = 1; i <= chunkCount; ++i)
  {
    const std::uint8_t* at = data + share * static_cast<std::size_t>(i);
    OdDgSchemaChunk c;
    c.form = static_cast<OdUInt32>(i);
    c.sizeWord = share >= 2 ? static_cast<OdUInt32>(at[0] | (at[1] << 8)) : 0;
    c.data.assign(at, at + share);
    chunks.push_back(c);
  }
  std::vector<OdUInt8> payload;
  if (odDgAssembleSchemaPayload(record, chunks, payload) != OdDgSchemaRecordState::kRead)
  {
    require(payload.empty());
    return;
  }
  require(payload.size() == record.payloadSize);
  OdString text;
  if (odDgReadSchemaDocument(payload, text) == OdDgSchemaRecordState::kRead)
    schemaDocument(text);
  (void)odDgXmlRootName(text);
  std::vector<OdUInt8> fields;
  std::vector<OdDgSchemaChunk> again;
  odDgComposeSchemaRecord(record.word0, record.word2, payload, fields, again);
  OdDgSchemaRecord back;
  require(odDgReadSchemaRecord(fields.data(), fields.size(), back) == OdDgSchemaRecordState::kRead);
  std::vector<OdUInt8> whole;
  require(odDgAssembleSchemaPayload(back, again, whole) == OdDgSchemaRecordState::kRead);
  require(whole == payload);
}

void wholeDrawing(const std::uint8_t* data, std::size_t size)
{
  OdDgDatabasePtr db = readDgnFile(data, size);
  if (db.isNull())
    return;
  for (const OdDgElementId& id : elementIds(db.get()))
  {
    try
    {
      OdDgElementPtr e = id.openObject();
      OdDgSchemaBearing* s = dynamic_cast<OdDgSchemaBearing*>(e.get());
      if (!s)
        continue;
      const OdDgSchemaRecordState state = s->getStorageState();
      const OdString text = s->getXmlText();
      require(state == OdDgSchemaRecordState::kRead || text.isEmpty());
      (void)s->getStoredName();
      (void)s->getStoredVersion();
      (void)s->getWriteProviderFlag();
      (void)s->getWriteExtendedTypeFlag();
      if (state != OdDgSchemaRecordState::kRead)
        continue;
      require(s->getXmlData().size() == s->getStoredRecord().payloadSize);
      schemaDocument(text);
      OdDgElementPtr w = id.openObject(kDgForWrite);
      OdDgSchemaBearing* sw = dynamic_cast<OdDgSchemaBearing*>(w.get());
      require(sw && sw->setXmlText(text) == eOk);
      require(sw->getXmlText() == text);
    }
    catch (const OdError&)
    {
    }
  }
}
// Seeds of the whole drawing road: small drawings of each schema-bearing
// element of the real drawings.
void extractSeeds(const char* folder, int argc, char** argv)
{
  OdDgSeedPlan plan;
  plan.outsideClasses = true;
  // The largest schemas come only in drawings of their own this large.
  plan.largest = 131072;
  plan.groupOf = dgnClassGroup;
  plan.seedsPerGroup = 1;
  plan.prefix = "\x01";
  plan.keepNonModel = [](OdDgElement& e) { return dynamic_cast<OdDgSchemaBearing*>(&e) != nullptr; };
  extractSmallDgnDrawings(services(), folder, argc, argv, plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const WarningsDropped dropped(services());
  if (size < 1)
    return 0;
  if (data[0] & 1)
    wholeDrawing(data + 1, size - 1);
  else if (data[0] & 2)
    schemaDocument(OdString(std::string(reinterpret_cast<const char*>(data + 1), size - 1).c_str()));
  else
    storedRecord(data + 1, size - 1);
  return 0;
}
