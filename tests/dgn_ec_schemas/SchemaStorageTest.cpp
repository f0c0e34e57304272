// The stored record of the schema-bearing elements: its words and sizes,
// the continuation chunks, the document, the X-attributes that name it, and
// the records of real drawings carried through unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "OdAnsiString.h"
#include "SchemaTestKit.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "ecschemas/DgECSchemaElement.h"
#include "ecschemas/DgECSchemaXmlReader.h"
#include "elements/DgECInstance.h"
#include "ecschemas/DgSchemaStorage.h"
#include "ecschemas/DgECSchemaSnapshot.h"
#include "elements/DgItemTypes.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"
#include "database/DgElementId.h"
#include "storage/DgElementIterator.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "tables/DgTables.h"
#include "database/DgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "OdAnsiString.h"
#include "tags/DgTagElements.h"
#include "record/DgRecordView.h"

namespace
{
using State = OdDgSchemaRecordState;

// Appends v low byte first, the byte order of the words in a stored record: 0x00000102 becomes 02
// 01 00 00.
void putU32(std::vector<OdUInt8>& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// Builds the 24 fixed bytes that open a record, with no stored bytes behind them. The first and
// fourth words stay zero; the cases below expect such records to read and assemble, so none of
// them depends on what those two words hold. The two sizes are written as given, even where they
// contradict each other, because the damaged cases need that.
std::vector<OdUInt8> words(OdUInt32 magic, OdUInt32 payload, OdUInt32 stored)
{
  std::vector<OdUInt8> out;
  putU32(out, 0);
  putU32(out, magic);
  putU32(out, kOdDgSchemaRecordWord2);
  putU32(out, 0);
  putU32(out, payload);
  putU32(out, stored);
  return out;
}

// Fills n bytes with a sequence in which a lost, repeated or swapped piece shows. The step of 131
// alone would repeat every 256 bytes; i / 251 shifts it as it goes, so byte 0 is 0 but byte 256 is
// 1. Even at the chunk size, a multiple of 256, the sequence does not start over: byte 0x1FF00 is
// 9.
std::vector<OdUInt8> patterned(std::size_t n)
{
  std::vector<OdUInt8> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<OdUInt8>((i * 131 + i / 251) & 0xFF);
  return out;
}

// The size word is given apart from the number of bytes, so that a case can claim more than it
// carries: chunk(1, 100, 40) claims 100 bytes and has 40. The data starts at the beginning of the
// pattern whichever form is given.
OdDgSchemaChunk chunk(OdUInt32 form, OdUInt32 sizeWord, std::size_t bytes)
{
  OdDgSchemaChunk p;
  p.form = form;
  p.sizeWord = sizeWord;
  p.data = patterned(bytes);
  return p;
}

// A schema document of about `units` UTF-16 units.
OdString schemaText(std::size_t units, const wchar_t* description = L"d")
{
  // The description sets two documents of the same length class apart. With units at or below the
  // length of this opening part the document has no ECClass at all, which is the smallest schema
  // the tests use.
  OdString text(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ECSchema schemaName=\"S\" description=\"");
  text += description;
  text += L"\" version=\"01.00\">";
  std::wstring filler;
  // Grows by one whole 44-unit element at a time, so the text is never cut inside a tag. The
  // closing tag is not counted: the result is at least `units` long and less than 55 units longer,
  // unless the opening part alone is longer than that.
  while (filler.size() + static_cast<std::size_t>(text.getLength()) < units)
    filler += L"<ECClass typeName=\"C\" isDomainClass=\"True\"/>";
  text += OdString(filler.c_str());
  text += L"</ECSchema>";
  return text;
}
} // namespace

// Hostile and damaged records: every one is refused with its reason before
// anything is copied, and none makes the reader hold more than it was given.
TEST(SchemaRecord, HostileRecordsAreRefusedWithTheirReason)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> fields;
    std::vector<OdDgSchemaChunk> chunks;
    // Expected from reading the fixed words and the bytes behind them.
    State read;
    // Expected from putting the payload together. It is looked at only where `read` is kRead; in
    // the other rows the value is never compared.
    State assembled;
  };
  // Claims 100 stored bytes, but only 10 follow the words.
  std::vector<OdUInt8> cutShort = words(kOdDgSchemaRecordMagic, 100, 100);
  cutShort.resize(cutShort.size() + 10);
  // Claims a payload of 300 bytes of which 200 lie in the record, and these are really there. The
  // record therefore reads, and the chunks owe exactly 100 bytes.
  std::vector<OdUInt8> continued = words(kOdDgSchemaRecordMagic, 300, 200);
  continued.resize(continued.size() + 200);
  // The rows also fix which reason wins when several apply. A payload of 0xFFFFFFFF is too large
  // before its absent bytes are noticed, and a stored size above the payload of 1000 is a wrong
  // sum, not a cut record. For the continued record, 50 falls short of 100, 60 + 60 goes past it,
  // and 60 + 40 meets it. A size word of 100 would meet it too, but with only 40 bytes behind it
  // the chunk is refused.
  const Case cases[] = {
    {"size 0xFFFFFFFF in 24 bytes", words(kOdDgSchemaRecordMagic, 0xFFFFFFFFu, 0xFFFFFFFFu), {}, State::kTooLarge,
     State::kChunksDoNotAddUp},
    {"stored size 0xFFFFFFFF", words(kOdDgSchemaRecordMagic, 1000, 0xFFFFFFFFu), {}, State::kChunksDoNotAddUp,
     State::kChunksDoNotAddUp},
    {"fewer than six words", std::vector<OdUInt8>(20, 0), {}, State::kTooShort, State::kRead},
    {"wrong magic", words(0x74536574, 0, 0), {}, State::kWrongMagic, State::kRead},
    {"stored bytes past the record", cutShort, {}, State::kCutShort, State::kChunksDoNotAddUp},
    {"missing chunk", continued, {}, State::kRead, State::kChunksMissing},
    {"chunks short of the payload", continued, {chunk(1, 50, 50)}, State::kRead, State::kChunksDoNotAddUp},
    {"chunks past the payload", continued, {chunk(1, 60, 60), chunk(2, 60, 60)}, State::kRead,
     State::kChunksDoNotAddUp},
    {"size word past its data", continued, {chunk(1, 100, 40)}, State::kRead, State::kChunksDoNotAddUp},
    {"chunks that add up", continued, {chunk(1, 60, 60), chunk(2, 40, 40)}, State::kRead, State::kRead},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgSchemaRecord record;
    EXPECT_EQ(odDgReadSchemaRecord(c.fields.data(), c.fields.size(), record), c.read);
    // Checked for refused records as well: a huge size word must not lead to a buffer larger than
    // the input.
    EXPECT_LE(record.held.size(), c.fields.size());
    // A record that was refused has no sizes to assemble by, so the second step is skipped.
    if (c.read != State::kRead)
      continue;
    std::vector<OdUInt8> payload;
    EXPECT_EQ(odDgAssembleSchemaPayload(record, c.chunks, payload), c.assembled);
    if (c.assembled == State::kRead)
    {
      // The comparisons below walk iterators over the payload, so a wrong size has to stop the
      // test first.
      ASSERT_EQ(payload.size(), record.payloadSize);
      EXPECT_TRUE(std::equal(record.held.begin(), record.held.end(), payload.begin()));
      // Only the last row gets here, and its second chunk holds 40 bytes. Another row that
      // assembles would need a second chunk of the same size, or this line changed.
      EXPECT_TRUE(std::equal(c.chunks[1].data.begin(), c.chunks[1].data.end(), payload.end() - 40));
    }
    else
      EXPECT_TRUE(payload.empty());
  }
}

// Payloads around the chunk size: the element holds at most 0x1FF00 bytes,
// every chunk but the last as many, an odd payload's zero byte lies in the
// element or the last chunk, and the record and chunks read back whole.
TEST(SchemaRecord, PayloadsSplitIntoChunksAndAssembleBack)
{
  const std::size_t k = kOdDgSchemaChunkSize;
  struct Case
  {
    std::size_t size;
    std::size_t chunks;
    std::size_t lastChunk;
  };
  // A payload that is not empty needs its size divided by k, rounded up, less the one part kept in
  // the element. For 2606330 bytes that is 20 parts, so 19 chunks: the element and 18 chunks take
  // 19 * 130816 = 2485504 bytes and leave 120826 for the last. The rows with written-out sizes do
  // not follow the constant, so they fail if it is changed.
  const Case cases[] = {{0, 0, 0},         {1, 0, 0},          {k, 0, 0},           {k + 1, 1, 1},
                        {2 * k, 1, k},     {2 * k + 1, 2, 1},  {3 * k - 1, 2, k - 1}, {2606330, 19, 120826},
                        // The same sizes written out: 0x1FF00 bytes fit whole, one more
                        // makes a one-byte chunk; a file's 130,870-byte element is split.
                        {0x1FF00, 0, 0},   {0x1FF01, 1, 1},    {2 * 0x1FF00, 1, 0x1FF00}, {130870, 1, 54}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    const std::vector<OdUInt8> payload = patterned(c.size);
    std::vector<OdUInt8> fields;
    std::vector<OdDgSchemaChunk> chunks;
    odDgComposeSchemaRecord(7, 0x56FF0001, payload, fields, chunks);
    // Counts payload bytes only; the zero byte that evens out an odd payload is not part of the
    // stored size.
    const std::size_t stored = std::min(c.size, k);
    // An odd payload that fits is padded in the element: size 1 gives 24 + 1 + 1 = 26 bytes. With
    // chunks the element's own part is the even 0x1FF00 bytes and takes no padding.
    const bool padInElement = c.size % 2 && c.size <= k;
    EXPECT_EQ(fields.size(), 24 + stored + (padInElement ? 1 : 0));
    ASSERT_EQ(chunks.size(), c.chunks);
    if (!chunks.empty())
    {
      // The size word and the data both leave padding out: for 2 * k + 1 the last chunk reports
      // one byte and holds one byte.
      EXPECT_EQ(chunks.back().sizeWord, c.lastChunk);
      EXPECT_EQ(chunks.back().data.size(), c.lastChunk);
      for (std::size_t i = 0; i < chunks.size(); ++i)
      {
        // Chunks are numbered from 1 in payload order; the part in the element has no number.
        EXPECT_EQ(chunks[i].form, i + 1);
        if (i + 1 < chunks.size())
          EXPECT_EQ(chunks[i].sizeWord, k);
      }
    }
    OdDgSchemaRecord record;
    ASSERT_EQ(odDgReadSchemaRecord(fields.data(), fields.size(), record), State::kRead);
    EXPECT_EQ(record.word0, 7u);
    EXPECT_EQ(record.payloadSize, c.size);
    EXPECT_EQ(record.storedSize, stored);
    // The checksum runs over the whole payload, chunks included, after it has been made even with
    // a zero byte. Taking it over the bare odd payload would leave out that last step.
    std::vector<OdUInt8> padded(payload);
    if (padded.size() % 2)
      padded.push_back(0);
    EXPECT_EQ(record.checksum, odDgXorChecksum32(padded));
    std::vector<OdUInt8> back;
    ASSERT_EQ(odDgAssembleSchemaPayload(record, chunks, back), State::kRead);
    // Comparing with the unpadded payload shows that assembling stops at the payload size and does
    // not hand the added zero byte back.
    EXPECT_EQ(back, payload);
  }
  // One byte over the limit is enough. Composing reports this by throwing, unlike the reading
  // side, which answers with a state.
  EXPECT_THROW(
    {
      std::vector<OdUInt8> fields;
      std::vector<OdDgSchemaChunk> chunks;
      odDgComposeSchemaRecord(0, 0, std::vector<OdUInt8>(kOdDgSchemaPayloadLimit + 1), fields, chunks);
    },
    OdError);
}

// The root is the first real element: declarations, comments and leading blanks are passed over,
// so an ECSchema inside a comment does not count. The name is still found when its tag is never
// closed, while a text without any element gives an empty name.
TEST(SchemaRecord, RootNamesOfDocuments)
{
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
    {L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ECSchema schemaName=\"A\"/>", L"ECSchema"},
    {L"<!-- <ECSchema> --><xfmModelData a=\"1\">", L"xfmModelData"},
    {L"  <ECSchema>", L"ECSchema"},
    {L"<?xml version=\"1.0\"?><ECSchema", L"ECSchema"},
    {L"<?xml version=\"1.0\"", L""},
    {L"no markup", L""},
    {L"", L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(odDgXmlRootName(c.first), OdString(c.second)) << OdAnsiString(OdString(c.first)).c_str();
}

class SchemaStorage : public dbtest::FreshDatabase
{
};

// Shows the two ways a payload is refused: a document that reads but has another root, and bytes
// or text in which no root can be found.
TEST_F(SchemaStorage, DocumentsReadAndRefuseForeignOrUnreadableOnes)
{
  const OdString schema = schemaText(0);
  std::vector<OdUInt8> payload = odDgWriteSchemaDocument(schema, nullptr);
  OdString text;
  EXPECT_EQ(odDgReadSchemaDocument(payload, text), State::kRead);
  EXPECT_EQ(text, schema);
  EXPECT_EQ(odDgReadSchemaDocument(odDgWriteSchemaDocument(L"<xfmModelData/>", nullptr), text), State::kForeignRoot);
  // The same string still held the schema from the first read, so this shows that a refusal clears
  // the output and does not leave an older document in it.
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(odDgReadSchemaDocument(std::vector<OdUInt8>{1, 2, 3}, text), State::kDocumentUnreadable);
  EXPECT_EQ(odDgReadSchemaDocument(odDgWriteSchemaDocument(L"plain words", nullptr), text),
            State::kDocumentUnreadable);
}

// A document too large for one element goes to chunks, which a smaller one
// takes away again; a text that is no schema changes nothing. Each of the
// four element kinds stores the same way.
TEST_F(SchemaStorage, SetDocumentsRebuildTheChunks)
{
  const std::vector<OdDgElementPtr> elements = {
    OdDgElementPtr(OdDgECSchema::createObject()), OdDgElementPtr(OdDgItemTypeLibrary::createObject()),
    OdDgElementPtr(OdDgXMLSchemaContainer::createObject()), OdDgElementPtr(OdDgXMLCustomSchemaContainer::createObject())};
  // In the order of the elements above; the loop pairs the two lists by index.
  const int subtypes[] = {235, 238, 237, 236};
  for (std::size_t i = 0; i < elements.size(); ++i)
  {
    OdDgElement* e = elements[i].get();
    SCOPED_TRACE(OdAnsiString(e->isA()->name()).c_str());
    // The storage interface is reached from the element by a cast, which lets one loop put all
    // four classes through the same steps.
    OdDgSchemaBearing* s = dynamic_cast<OdDgSchemaBearing*>(e);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(e->getElementType(), 39);
    EXPECT_EQ(static_cast<OdUInt8>(e->getElementSubType()), subtypes[i]);
    // A new element holds an empty payload: no document yet.
    EXPECT_EQ(s->getStorageState(), State::kDocumentUnreadable);
    EXPECT_EQ(s->getStoredRecord().word2, kOdDgSchemaRecordWord2);
    // The element has to be in a database before the large document is set, because its chunks
    // become elements of their own; LargeDocumentsNeedADatabase shows the refusal otherwise.
    db->addElement(e, 0);

    const OdString big = schemaText(200000);
    ASSERT_EQ(s->setXmlText(big), eOk);
    EXPECT_EQ(s->getStorageState(), State::kRead);
    EXPECT_EQ(s->getXmlText(), big);
    const OdDgSchemaRecord record = s->getStoredRecord();
    EXPECT_EQ(record.payloadSize, s->getXmlData().size());
    EXPECT_EQ(record.storedSize, kOdDgSchemaChunkSize);
    // The payload's parts, rounded up, less the one the element keeps. A payload of 300000 bytes
    // would give 3 - 1 = 2 chunks, of 130816 and 38368 bytes.
    const std::size_t chunks = (record.payloadSize + kOdDgSchemaChunkSize - 1) / kOdDgSchemaChunkSize - 1;
    ASSERT_EQ(e->childIds().size(), chunks);
    std::size_t total = record.storedSize;
    for (const OdDgElementId& id : e->childIds())
    {
      // Held in a variable of the loop because c points into the opened object and needs it alive.
      OdDgElementPtr child = id.openObject();
      const OdDgDgnStoreComponent* c = dynamic_cast<const OdDgDgnStoreComponent*>(child.get());
      ASSERT_NE(c, nullptr);
      total += c->getSizeWord();
    }
    // No byte is missing or counted twice: the element's part and the size words of the chunks
    // give the payload exactly.
    EXPECT_EQ(total, record.payloadSize);
    if (OdDgECSchema* schema = dynamic_cast<OdDgECSchema*>(e))
    {
      // The schema walks its chunks in their order, from either end.
      std::vector<OdDgElementId> forward, backward;
      for (OdDgElementIteratorPtr it = schema->createChildIterator(); !it->done(); it->step())
        forward.push_back(it->item());
      EXPECT_EQ(forward, e->childIds());
      // Putting each id at the front turns the walk from the end back into forward order, so both
      // walks can be compared with the same list. The step has to be given the same direction as
      // the iterator.
      for (OdDgElementIteratorPtr it = schema->createChildIterator(false); !it->done(); it->step(false))
        backward.insert(backward.begin(), it->item());
      EXPECT_EQ(backward, e->childIds());
      // The reserved write operation answers 0 and leaves the record alone.
      const OdDgByteArray bytes = e->recordBytes();
      EXPECT_EQ(schema->reservedOperation(7, 9), 0u);
      EXPECT_EQ(e->recordBytes(), bytes);
      EXPECT_EQ(schema->getXmlText(), big);
    }

    // Copied before the small document is set, since afterwards the element no longer lists these
    // ids and they could not be checked.
    const std::vector<OdDgElementId> oldChunks = e->childIds();
    const OdString small = schemaText(0, L"small");
    ASSERT_EQ(s->setXmlText(small), eOk);
    EXPECT_EQ(s->getXmlText(), small);
    EXPECT_TRUE(e->childIds().empty());
    // The old chunks must be erased as elements and not just dropped from the list, or they would
    // stay in the database with no owner.
    for (const OdDgElementId& id : oldChunks)
      EXPECT_TRUE(id.isErased());

    // Taken after the small document was stored, so the comparison below covers the refused texts
    // alone.
    const OdDgByteArray before = e->recordBytes();
    EXPECT_EQ(s->setXmlText(L"<xfmModelData/>"), eInvalidInput);
    EXPECT_EQ(s->setXmlText(L""), eInvalidInput);
    EXPECT_EQ(e->recordBytes(), before);
    EXPECT_EQ(s->getXmlText(), small);
    // Still true from the documents that were accepted; a refused text does not reset it.
    EXPECT_TRUE(s->isDocumentModified());
  }
}

TEST_F(SchemaStorage, LargeDocumentsNeedADatabase)
{
  OdDgECSchemaPtr loose = OdDgECSchema::createObject();
  const OdDgByteArray before = loose->recordBytes();
  // Refused as a whole: the record is compared with its earlier bytes, so no first part may be
  // left in the element when the rest has nowhere to go.
  EXPECT_EQ(loose->setXmlText(schemaText(200000)), eNoDatabase);
  EXPECT_EQ(loose->recordBytes(), before);
  // A document that fits in the element needs no chunks and so no database.
  EXPECT_EQ(loose->setXmlText(schemaText(10)), eOk);
  EXPECT_EQ(loose->getStorageState(), State::kRead);
}

// Name and version are replaced only when they differ; a set flag adds its
// X-attribute and a cleared one removes it.
TEST_F(SchemaStorage, XAttributesFollowNameVersionAndFlags)
{
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  EXPECT_TRUE(lib->getStoredName().isEmpty());
  lib->setStoredName(L"DgnCustomItemTypes_Title");
  lib->setStoredVersion(L"01.00");
  EXPECT_EQ(lib->getStoredName(), OdString(L"DgnCustomItemTypes_Title"));
  EXPECT_EQ(lib->getStoredVersion(), OdString(L"01.00"));
  // Setting the name made exactly one attribute under this handler, with id 1.
  ASSERT_EQ(lib->getXAttributes(0x56D2003D).size(), 1u);
  EXPECT_EQ(lib->getXAttributes(0x56D2003D).front().xAttributeId, 1u);
  // The full attribute bytes, so that setting the same name again can be shown to change nothing,
  // not even the order.
  const OdDgByteArray set = lib->xAttributeSet();
  lib->setStoredName(L"DgnCustomItemTypes_Title");
  EXPECT_EQ(lib->xAttributeSet(), set);
  lib->setStoredVersion(L"01.01");
  EXPECT_EQ(lib->getStoredVersion(), OdString(L"01.01"));
  // The changed version replaced the attribute; a second one beside it would make this 2.
  EXPECT_EQ(lib->getXAttributes(0x56D20050).size(), 1u);

  // Member pointers let both flags run through the same steps, so each is held to the same rule:
  // the flag is true exactly while its attribute exists.
  struct Flag
  {
    OdUInt32 handler;
    bool (OdDgSchemaBearing::*get)() const;
    void (OdDgSchemaBearing::*set)(bool);
  };
  for (const Flag& f : {Flag{0x56D20054, &OdDgSchemaBearing::getWriteProviderFlag, &OdDgSchemaBearing::setWriteProviderFlag},
                        Flag{0x56EC0000, &OdDgSchemaBearing::getWriteExtendedTypeFlag,
                             &OdDgSchemaBearing::setWriteExtendedTypeFlag}})
  {
    SCOPED_TRACE(f.handler);
    // Both flags start cleared on a new library. No document is set in this test, because storing
    // one turns a flag on by itself, as NewSchemasAndLibrariesComeBackFromTheirFile shows.
    EXPECT_FALSE((lib.get()->*f.get)());
    (lib.get()->*f.set)(true);
    EXPECT_TRUE((lib.get()->*f.get)());
    EXPECT_EQ(lib->getXAttributes(f.handler).size(), 1u);
    (lib.get()->*f.set)(false);
    EXPECT_FALSE((lib.get()->*f.get)());
    EXPECT_FALSE(lib->hasXAttribute(f.handler));
  }
}

TEST(SchemaTables, ItemIdsAreUniqueAcrossThreads)
{
  std::vector<std::vector<OdUInt32>> got(4);
  std::vector<std::thread> threads;
  // Each thread writes to its own vector, so the ids are the only thing the threads share. The
  // vectors were all made beforehand, which keeps the captured references valid.
  for (auto& g : got)
    threads.emplace_back([&g] {
      for (int i = 0; i < 1000; ++i)
        g.push_back(odDgNextECItemId());
    });
  // The vectors may be read only after every thread has ended.
  for (std::thread& t : threads)
    t.join();
  std::set<OdUInt32> all;
  for (const auto& g : got)
  {
    all.insert(g.begin(), g.end());
    // Ids given to one thread rise, even though other threads take numbers in between.
    EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));
  }
  // 4 threads with 1000 ids each: an id handed out twice would fall together in the set and make
  // it smaller.
  EXPECT_EQ(all.size(), 4000u);
  EXPECT_GE(*all.begin(), 1u);
  // With no other thread asking, two calls in a row give neighbouring numbers.
  const OdUInt32 next = odDgNextECItemId();
  EXPECT_EQ(odDgNextECItemId(), next + 1);
}

TEST(SchemaTables, StandardSchemasComeWithTheModule)
{
  {
    // The standard schemas exist only while this object lives, which is why the checks sit in a
    // block of their own: after it the table is empty and the lookup fails.
    OdDgModuleScope module;
    const std::vector<OdDgECSchemaReference>& all = odDgStandardECSchemas();
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all.front().getSchemaName(), OdString(L"EditorCustomAttributes"));
    EXPECT_EQ(all.front().getVersion(), OdString(L"01.03"));
    EXPECT_EQ(all.front().getPrefix(), OdString(L"beca"));
    EXPECT_EQ(all.back().getPrefix(), OdString(L"dgnAttr"));
    OdDgECSchemaReference bsca;
    ASSERT_TRUE(odDgFindStandardECSchemaByName(L"Bentley_Standard_CustomAttributes", bsca));
    EXPECT_EQ(bsca.getVersion(), OdString(L"01.13"));
    EXPECT_EQ(bsca.getPrefix(), OdString(L"bsca"));
    // Filled beforehand to show that a failed lookup leaves the caller's value alone. Names must
    // match exactly: the lower-case spelling is not found, nor is an empty name.
    OdDgECSchemaReference none(L"kept", L"02.00", L"k");
    EXPECT_FALSE(odDgFindStandardECSchemaByName(L"bentley_standard_customattributes", none));
    EXPECT_FALSE(odDgFindStandardECSchemaByName(L"", none));
    EXPECT_EQ(none.getSchemaName(), OdString(L"kept"));
  }
  EXPECT_TRUE(odDgStandardECSchemas().empty());
  OdDgECSchemaReference after;
  EXPECT_FALSE(odDgFindStandardECSchemaByName(L"Bentley_Standard_CustomAttributes", after));
}

TEST(SchemaTables, StandardSchemasAndClassKeysShareOneTableInTheirOwnForms)
{
  OdDgModuleScope module;
  struct Row
  {
    const wchar_t* name;
    const wchar_t* version;
    const wchar_t* prefix;
    // The class-key form of the same schema: one of its classes, the
    // version and the prefix its class reference carries.
    OdDgECClassReference (*classReference)();
    const wchar_t* keyVersion;
    const wchar_t* keyPrefix;
  };
  // In the order of the table, since the loop compares by index. The two forms are not derivable
  // from each other by one rule: most keys drop the leading zeros (01.13 and 1.13), but the last
  // keeps 01.00, and Unit_Attributes and DgnCustomAttributes carry another prefix in their keys.
  const Row rows[] = {
    {L"EditorCustomAttributes", L"01.03", L"beca", &odDgMakeAlwaysExpandClassReference, L"1.3", L"beca"},
    {L"Bentley_Common_Classes", L"01.01", L"bcc", &odDgMakeCommentClassReference, L"1.1", L"bcc"},
    {L"Bentley_Standard_Classes", L"01.01", L"bsm", &odDgMakeAnyClassClassReference, L"1.1", L"bsm"},
    {L"Bentley_Standard_CustomAttributes", L"01.13", L"bsca", &odDgMakeDisplayOptionsClassReference, L"1.13",
     L"bsca"},
    {L"ECv3ConversionAttributes", L"01.00", L"V2ToV3", &odDgMakeForceAbstractClassReference, L"1.0", L"V2ToV3"},
    {L"iip_mdb_customAttributes", L"01.00", L"iipmdbca", &odDgMakeMDB_AttributesClassReference, L"1.0",
     L"iipmdbca"},
    {L"rdl_customAttributes", L"01.00", L"rdlca", &odDgMakeRDL_AttributesClassReference, L"1.0", L"rdlca"},
    {L"SIUnitSystemDefaults", L"01.00", L"si_default", &odDgMakeUseSIUnitSystemDefaultsClassReference, L"1.0",
     L"si_default"},
    {L"Unit_Attributes", L"01.00", L"unitAttr", &odDgMakeUnitSpecificationClassReference, L"1.0",
     L"units_attribs"},
    {L"USCustomaryUnitSystemDefaults", L"01.00", L"us_default",
     &odDgMakeUseUSCustomaryUnitSystemDefaultsClassReference, L"1.0", L"us_default"},
    {L"DgnCustomAttributes", L"01.00", L"dgnAttr", &odDgMakeItemIdentifiesHostClassReference, L"01.00", L"dgnca"},
  };
  const std::vector<OdDgECSchemaReference>& all = odDgStandardECSchemas();
  // Stops the test before the loop could index past the end of the rows.
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const Row& r = rows[i];
    SCOPED_TRACE(OdAnsiString(OdString(r.name)).c_str());
    EXPECT_EQ(all[i].getSchemaName(), OdString(r.name));
    EXPECT_EQ(all[i].getVersion(), OdString(r.version));
    EXPECT_EQ(all[i].getPrefix(), OdString(r.prefix));
    OdDgECSchemaReference byName;
    ASSERT_TRUE(odDgFindStandardECSchemaByName(r.name, byName));
    EXPECT_EQ(byName.getVersion(), all[i].getVersion());
    EXPECT_EQ(byName.getPrefix(), all[i].getPrefix());
    OdDgECSchemaReference byPrefix;
    // Found by the registry's prefix, not by the key's, and leading back to the same schema, so no
    // two schemas may share a prefix.
    ASSERT_TRUE(odDgStandardECSchemaOfPrefix(OdString(r.prefix), byPrefix));
    EXPECT_EQ(byPrefix.getSchemaName(), OdString(r.name));
    // The class reference names the same schema, by the same full name, in
    // the registry's own version and prefix.
    const OdDgECClassReference key = r.classReference();
    EXPECT_EQ(key.getSchemaName(), all[i].getSchemaName());
    EXPECT_TRUE(odDgECSchemaNameMatches(all[i].getSchemaName(),
                                        odDgStandardECSchemaRows()[i].name));
    EXPECT_EQ(key.getVersion(), OdString(r.keyVersion));
    EXPECT_EQ(key.getPrefix(), OdString(r.keyPrefix));
    // An index of 0 or more means that the class is listed under this schema.
    EXPECT_GE(odDgFindStandardECClassIndex(key.getClassName(), all[i].getSchemaName()), 0);
  }
}

// ---------------------------------------------------------------------------
// Real drawings

namespace
{
struct Found
{
  std::string file;
  OdDgElementId id;
  std::string cls;
};

} // namespace

TEST_F(SchemaStorage, RealSchemaRecordsAssembleAndReadUnchanged)
{
  const std::vector<std::string> files = schematest::schemaDrawings();
  if (files.empty())
    GTEST_SKIP() << "the drawings are absent";
  std::map<std::string, int> counts;
  int withChunks = 0, tagSets = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr file = schematest::readDrawing(*services, path);
    file->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // Type 39 is shared with tag sets, so the type alone does not make an element a schema; the
      // cast below decides.
      if (e.isNull() || e->getElementType() != 39)
        return;
      OdDgSchemaBearing* s = dynamic_cast<OdDgSchemaBearing*>(e.get());
      if (!s)
      {
        OdDgTagSetFields f;
        if (odDgReadTagSetFields(*e, f) && f.kind == kOdDgSchemaRecordMagic)
          ++tagSets;
        return;
      }
      ++counts[std::string(OdAnsiString(e->isA()->name()).c_str())];
      // Copied before the first question about the document, because the point is that decoding it
      // leaves both unchanged.
      const OdDgByteArray record = e->recordBytes(), xattr = e->xAttributeSet();
      EXPECT_EQ(s->getStorageState(), State::kRead) << odDgSchemaRecordStateText(s->getStorageState());
      EXPECT_EQ(odDgXmlRootName(s->getXmlText()), OdString(L"ECSchema"));
      const OdDgSchemaRecord r = s->getStoredRecord();
      EXPECT_EQ(r.word2, kOdDgSchemaRecordWord2);
      EXPECT_EQ(r.payloadSize, s->getXmlData().size());
      EXPECT_FALSE(s->getStoredName().isEmpty());
      EXPECT_FALSE(s->getStoredVersion().isEmpty());
      EXPECT_TRUE(s->getWriteProviderFlag());
      EXPECT_TRUE(s->getWriteExtendedTypeFlag());
      if (r.continued())
      {
        ++withChunks;
        // The file's own split: every chunk but the last as large as the
        // element's part, and all of them together the whole payload.
        const std::vector<OdDgElementId> ids = e->childIds();
        // Divides by the size the file itself used, not by kOdDgSchemaChunkSize: 300 bytes with
        // 100 in the element would give 3 - 1 = 2 chunks. A failed ASSERT in here leaves only the
        // lambda, so the walk goes on with the next element.
        ASSERT_EQ(ids.size(), (r.payloadSize + r.storedSize - 1) / r.storedSize - 1);
        std::size_t total = r.storedSize;
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
          OdDgElementPtr child = ids[i].openObject();
          const OdDgDgnStoreComponent* c = dynamic_cast<const OdDgDgnStoreComponent*>(child.get());
          ASSERT_NE(c, nullptr);
          if (i + 1 < ids.size())
            EXPECT_EQ(c->getSizeWord(), r.storedSize);
          total += c->getSizeWord();
        }
        EXPECT_EQ(total, r.payloadSize);
      }
      // Reading changed nothing.
      EXPECT_EQ(e->recordBytes(), record);
      EXPECT_EQ(e->xAttributeSet(), xattr);
      EXPECT_FALSE(s->isDocumentModified());
    });
  }
  // Exact totals over the whole set of drawings, so a reader that silently skips elements fails
  // here. Adding or removing a drawing changes these numbers.
  EXPECT_EQ(counts["OdDgECSchema"], 15);
  EXPECT_EQ(counts["OdDgItemTypeLibrary"], 15);
  EXPECT_EQ(withChunks, 1);
  EXPECT_EQ(tagSets, 3);
}

// GlassColor.dgn's IFC2x3 schema spans 19 chunks: a new description makes a
// document that stores in chunks again and reads back.
TEST_F(SchemaStorage, EditedLargeSchemaStoresAndReadsBack)
{
  const std::string path = dgel::v8Folder() + "/mspython/GlassColor.dgn";
  if (!dgel::fileExists(path))
    GTEST_SKIP() << path << " is absent";
  OdDgDatabasePtr file = schematest::readDrawing(*services, path);
  OdDgElementId big;
  file->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (OdDgECSchema* s = dynamic_cast<OdDgECSchema*>(e.get()))
      if (s->getStoredRecord().payloadSize == 2606330)
        big = e->elementId();
  });
  ASSERT_FALSE(big.isNull());
  OdDgECSchemaPtr schema = OdDgECSchema::cast(big.openObject(kDgForWrite).get());
  ASSERT_EQ(schema->childIds().size(), 19u);
  OdString text = schema->getXmlText();
  // The search text is 10 units long, so at + 10 is the place just behind its blank, where a new
  // attribute can go in front of the existing ones.
  const int at = text.find(L"<ECSchema ");
  ASSERT_GE(at, 0);
  text = text.left(at + 10) + OdString(L"description=\"edited\" ") + text.mid(at + 10);
  ASSERT_EQ(schema->setXmlText(text), eOk);
  EXPECT_EQ(schema->getStorageState(), State::kRead);
  EXPECT_EQ(schema->getXmlText(), text);
  // The count can stay at 19 because the last chunk of the old size, split by
  // kOdDgSchemaChunkSize, has 130816 - 120826 = 9990 bytes to spare for the longer text.
  EXPECT_EQ(schema->childIds().size(), 19u);
  EXPECT_GT(schema->getStoredRecord().payloadSize, 2606330u);
  const OdDgByteArray record = schema->recordBytes();
  // Lets go of the element opened for writing before the file is written.
  schema.release();

  // Saved and read again, the new document and its chunks come back.
  const std::string out = ::testing::TempDir() + "/edited_schema.dgn";
  file->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
  // Ids belong to their database, so the element is looked up in the new one by its handle, which
  // the file keeps.
  OdDgECSchemaPtr again = OdDgECSchema::cast(back->getElementId(big.getHandle()).openObject().get());
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->getStorageState(), State::kRead);
  EXPECT_EQ(again->getXmlText(), text);
  EXPECT_EQ(again->childIds().size(), 19u);
  EXPECT_FALSE(again->isDocumentModified());
  std::remove(out.c_str());
}

// A stored document that does not read leaves the element in its stored
// form, its payload and record untouched by the reading, and asking again
// gives the same answer; a good one reads. Libraries store the same way.
// A schema kept in its stored form has no document to say what it is: its
// name and version come from the X-attributes naming the record, as the
// table holding it reads them; without them the defaults answer.
TEST_F(SchemaStorage, AStoredFormAnswersItsNameAndVersionFromItsXAttributes)
{
  struct Case
  {
    const char* what;
    const wchar_t* name;     // null: no such X-attribute
    const wchar_t* version;  // null: no such X-attribute
    const char* answeredName;
    const char* answeredVersion;
  };
  // Name and version fall back separately: without its attribute the name is empty and the version
  // is 01.00, whatever the other one says.
  const Case cases[] = {
    {"both", L"Kept", L"07.01", "Kept", "07.01"},
    {"name only", L"Kept", nullptr, "Kept", "01.00"},
    {"neither", nullptr, nullptr, "", "01.00"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgECSchemaPtr s = OdDgECSchema::createObject();
    db->addElement(s.get(), 0);
    // Writes the three bytes straight into the record. Setting them as a document would be
    // refused, and the element could not get into the state tested here.
    OdDgSchemaRecordWriter::store(*s, 0, kOdDgSchemaRecordWord2, std::vector<OdUInt8>{1, 2, 3});
    if (c.name)
      s->setStoredName(c.name);
    if (c.version)
      s->setStoredVersion(c.version);
    // Asserted first, since a parsed document would answer for itself and the rows would prove
    // nothing about the attributes.
    ASSERT_TRUE(s->isXmlNotParsed());
    EXPECT_EQ(std::string(OdAnsiString(s->getName()).c_str()), c.answeredName);
    EXPECT_EQ(std::string(OdAnsiString(s->getVersion()).c_str()), c.answeredVersion);
    EXPECT_EQ(std::string(OdAnsiString(s->getSchemaReference().getSchemaName()).c_str()), c.answeredName);
    // Still nothing to write from: the record stays as it came.
    EXPECT_FALSE(s->isModelModified());
    EXPECT_TRUE(s->getXmlText().isEmpty());
  }
}

TEST_F(SchemaStorage, AnUnreadableDocumentLeavesTheStoredForm)
{
  const std::vector<OdUInt8> good = odDgWriteSchemaDocument(schemaText(0, L"good"), nullptr);
  const struct Case
  {
    const char* what;
    std::vector<OdUInt8> payload;
    State state;
  } cases[] = {
    {"a schema document", good, State::kRead},
    {"a foreign root", odDgWriteSchemaDocument(L"<xfmModelData/>", nullptr), State::kForeignRoot},
    {"a text without a root", odDgWriteSchemaDocument(L"no document here", nullptr), State::kDocumentUnreadable},
    {"no XML container", std::vector<OdUInt8>{1, 2, 3}, State::kDocumentUnreadable},
  };
  const std::vector<OdDgElementPtr> elements = {OdDgElementPtr(OdDgECSchema::createObject()),
                                                OdDgElementPtr(OdDgItemTypeLibrary::createObject())};
  for (const OdDgElementPtr& e : elements)
  {
    db->addElement(e.get(), 0);
    OdDgSchemaBearing* s = dynamic_cast<OdDgSchemaBearing*>(e.get());
    ASSERT_NE(s, nullptr);
    // One element takes the payloads in turn, the good one first. The bad ones after it therefore
    // also show that text parsed earlier is dropped and not answered again.
    for (const Case& c : cases)
    {
      SCOPED_TRACE(c.what);
      // Goes past the check that setting a text makes, so that foreign and broken payloads can be
      // stored at all.
      OdDgSchemaRecordWriter::store(*e, 0, kOdDgSchemaRecordWord2, c.payload);
      const OdDgByteArray record = e->recordBytes();
      EXPECT_EQ(s->getStorageState(), c.state);
      // Asked twice on purpose: the second answer comes after a reading has already failed, and
      // must be the same.
      EXPECT_EQ(s->getStorageState(), c.state);
      EXPECT_EQ(s->isXmlNotParsed(), c.state != State::kRead);
      EXPECT_EQ(s->getXmlText().isEmpty(), c.state != State::kRead);
      // The raw payload can be had even when no document can be made of it, as long as its bytes
      // add up.
      EXPECT_EQ(s->getXmlData(), c.payload);
      EXPECT_EQ(e->recordBytes(), record);
    }
  }
}

// ---------------------------------------------------------------------------
// Snapshots and renames

namespace
{
// Builds a snapshot from short lists: classes as id and name, properties as id, id of the owning
// class and name. The ids are what ties an item to itself across two snapshots, so a test renames
// by giving the same id another name.
OdDgECSchemaSnapshot snapshot(const wchar_t* schema, std::vector<std::pair<OdUInt32, const wchar_t*>> classes,
                              std::vector<std::tuple<OdUInt32, OdUInt32, const wchar_t*>> properties)
{
  OdDgECSchemaSnapshot s;
  // Set first, because every class reference below is made from it.
  s.schema.set(schema, L"01.00", L"p");
  for (const auto& c : classes)
    s.classes[c.first] = OdDgECClassReference(c.second, s.schema);
  // Needs the classes filled in: at() throws if a property names a class id that is not in the
  // list.
  for (const auto& p : properties)
    s.properties[std::get<0>(p)] = {s.classes.at(std::get<1>(p)), std::get<2>(p)};
  return s;
}

// Works on its own copy and changes the schema reference alone; the class references inside keep
// the version they were made with. The case that uses it expects one schema change and no class
// changes.
OdDgECSchemaSnapshot versioned(OdDgECSchemaSnapshot s, const wchar_t* version)
{
  s.schema.set(s.schema.getSchemaName(), version, s.schema.getPrefix());
  return s;
}

// Like versioned, but for the prefix, which the comparison does not count as a change.
OdDgECSchemaSnapshot prefixed(OdDgECSchemaSnapshot s, const wchar_t* prefix)
{
  s.schema.set(s.schema.getSchemaName(), s.schema.getVersion(), prefix);
  return s;
}
} // namespace

TEST(SchemaSnapshots, ComparingGivesTheRenames)
{
  const OdDgECSchemaSnapshot before = snapshot(L"S", {{1, L"A"}, {2, L"B"}}, {{10, 1, L"x"}, {11, 2, L"y"}});
  struct Case
  {
    const char* what;
    OdDgECSchemaSnapshot after;
    std::size_t schemas, classes, properties;
  };
  // Items are matched by id and compared by name. Class 2 gone and class 3 new is a removal and an
  // addition, not a rename. A renamed schema does not make its classes count as renamed, although
  // their references name another schema. In the last row property 11 keeps its name, so one
  // property counts, not two.
  const Case cases[] = {
    {"nothing changed", before, 0, 0, 0},
    {"schema renamed", snapshot(L"T", {{1, L"A"}, {2, L"B"}}, {{10, 1, L"x"}, {11, 2, L"y"}}), 1, 0, 0},
    {"only the version changed", versioned(before, L"02.00"), 1, 0, 0},
    {"only the prefix changed", prefixed(before, L"q"), 0, 0, 0},
    {"class renamed", snapshot(L"S", {{1, L"A2"}, {2, L"B"}}, {{10, 1, L"x"}, {11, 2, L"y"}}), 0, 1, 0},
    {"property renamed", snapshot(L"S", {{1, L"A"}, {2, L"B"}}, {{10, 1, L"x"}, {11, 2, L"z"}}), 0, 0, 1},
    {"items removed and added", snapshot(L"S", {{1, L"A"}, {3, L"C"}}, {{10, 1, L"x"}, {12, 3, L"w"}}), 0, 0, 0},
    {"everything renamed", snapshot(L"T", {{1, L"A2"}, {2, L"B2"}}, {{10, 1, L"x2"}, {11, 2, L"y"}}), 1, 2, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgECSchemaRenames r = odDgCompareECSchemaSnapshots(before, c.after);
    EXPECT_EQ(r.schemas.size(), c.schemas);
    EXPECT_EQ(r.classes.size(), c.classes);
    EXPECT_EQ(r.properties.size(), c.properties);
    for (const auto& cls : r.classes)
    {
      // The old class is named under the schema as renamed.
      EXPECT_EQ(cls.first.getSchemaName(), c.after.schema.getSchemaName());
      EXPECT_NE(cls.first.getClassName(), cls.second.getClassName());
    }
  }
  // Without an earlier schema there is nothing to rename from.
  EXPECT_TRUE(odDgCompareECSchemaSnapshots(OdDgECSchemaSnapshot(), before).schemas.empty());
}

TEST_F(SchemaStorage, RenamesReachTheLiveInstances)
{
  OdDgECClassInstance a(L"S", L"01.00", L"A");
  a.setPropertyValue(OdDgECPropertyInstance(L"x", true));
  // Only instances known to the database are reached by a rename.
  schematest::registerLive(*db, a);
  const OdDgECSchemaSnapshot before = snapshot(L"S", {{1, L"A"}}, {{10, 1, L"x"}});
  const OdDgECSchemaSnapshot after = snapshot(L"T", {{1, L"A2"}}, {{10, 1, L"x2"}});
  // Without a database there are no instances to reach, so the call leaves this one as it was.
  odDgApplyECSchemaChanges(before, after, nullptr);
  EXPECT_EQ(a.getSchemaName(), OdString(L"S"));
  // Schema, class and property change in one call: S becomes T, A becomes A2 and x becomes x2, all
  // on the same instance.
  odDgApplyECSchemaChanges(before, after, db.get());
  EXPECT_EQ(a.getSchemaName(), OdString(L"T"));
  EXPECT_EQ(a.getClassName(), OdString(L"A2"));
  EXPECT_EQ(a.getPropertyValue(L"x2").getName(), OdString(L"x2"));
  // Asking for a property that is not there gives one with an empty name, which shows that x was
  // renamed and not copied.
  EXPECT_TRUE(a.getPropertyValue(L"x").getName().isEmpty());
  // A version alone is a change of the schema the instances name.
  a.setChanged(false);
  odDgApplyECSchemaChanges(after, versioned(after, L"03.00"), db.get());
  EXPECT_EQ(a.getSchemaName(), OdString(L"T"));
  EXPECT_EQ(a.getSchemaVersion(), OdString(L"03.00"));
  EXPECT_TRUE(a.isChanged());
  // The instance is a local of this test, so it has to leave the database's list before it goes
  // out of scope.
  schematest::unregisterLive(*db, a);
}

// A schema made here and saved with its chunks reads back as a schema with
// the same document; a library named as the item types name theirs reads
// back as a library.
TEST_F(SchemaStorage, NewSchemasAndLibrariesComeBackFromTheirFile)
{
  OdDgECSchemaPtr schema = OdDgECSchema::createObject();
  db->addElement(schema.get(), 0);
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(schema.get());
  // Long enough to need chunks, which the ASSERT on their count confirms before the file is
  // written.
  const OdString big = schemaText(300000);
  ASSERT_EQ(schema->setXmlText(big), eOk);
  // Nobody set this flag here: storing a document turned it on.
  EXPECT_TRUE(schema->getWriteExtendedTypeFlag());
  schema->setStoredName(L"S");
  schema->setStoredVersion(L"01.00");
  OdDgItemTypeLibraryPtr lib = OdDgItemTypeLibrary::createObject();
  db->addElement(lib.get(), 0);
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(lib.get());
  // Its document names it as its name X-attribute does: before a save the
  // X-attribute follows the document's schema name.
  OdString small = schemaText(0, L"library");
  small.replace(L"schemaName=\"S\"", L"schemaName=\"DgnCustomItemTypes_Lib\"");
  ASSERT_EQ(lib->setXmlText(small), eOk);
  lib->setStoredName(L"DgnCustomItemTypes_Lib");
  lib->setStoredVersion(L"01.00");
  // Plain numbers, kept because the elements are released before the save and have to be found
  // again in another database.
  const OdUInt64 schemaHandle = schema->elementId().getHandle(), libHandle = lib->elementId().getHandle();
  const std::size_t chunks = schema->childIds().size();
  ASSERT_GT(chunks, 0u);
  schema.release();
  lib.release();

  const std::string out = ::testing::TempDir() + "/new_schemas.dgn";
  db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
  // Removed before the checks, so that a failed ASSERT does not leave the file behind.
  std::remove(out.c_str());
  OdDgElementPtr s = back->getElementId(schemaHandle).openObject();
  OdDgElementPtr l = back->getElementId(libHandle).openObject();
  ASSERT_FALSE(s.isNull());
  ASSERT_FALSE(l.isNull());
  EXPECT_STREQ(OdAnsiString(s->isA()->name()).c_str(), "OdDgECSchema");
  EXPECT_STREQ(OdAnsiString(l->isA()->name()).c_str(), "OdDgItemTypeLibrary");
  OdDgSchemaBearing* sb = dynamic_cast<OdDgSchemaBearing*>(s.get());
  OdDgSchemaBearing* lb = dynamic_cast<OdDgSchemaBearing*>(l.get());
  ASSERT_TRUE(sb && lb);
  EXPECT_EQ(sb->getXmlText(), big);
  EXPECT_EQ(s->childIds().size(), chunks);
  EXPECT_EQ(sb->getStoredName(), OdString(L"S"));
  EXPECT_EQ(lb->getXmlText(), small);
  EXPECT_EQ(lb->getStoredName(), OdString(L"DgnCustomItemTypes_Lib"));
}

// A schema whose chunks no longer add up (one erased, one cut short) is
// carried as it is: no document, and its record is saved as it was.
TEST_F(SchemaStorage, DamagedChunksLeaveTheRecordAsItIs)
{
  // Both passes use the same database, so the second save also contains the first pass's damaged
  // schema. Each pass looks up its own by handle.
  for (const bool erase : {true, false})
  {
    SCOPED_TRACE(erase ? "chunk erased" : "chunk cut short");
    OdDgECSchemaPtr schema = OdDgECSchema::createObject();
    db->addElement(schema.get(), 0);
    db->getTagDefinitionSetTable(kDgOpenForWrite)->add(schema.get());
    ASSERT_EQ(schema->setXmlText(schemaText(300000)), eOk);
    // With at least two chunks one is left after the erasing, so the state is a wrong sum and not
    // kChunksMissing, which answers when no chunk is left.
    ASSERT_GE(schema->childIds().size(), 2u);
    const OdDgElementId victim = schema->childIds().back();
    OdDgElementPtr chunk = victim.openObject(kDgForWrite);
    if (erase)
    {
      chunk->erase(true);
      // Erasing the chunk is followed by taking its id off the schema's list, so the schema is
      // left with fewer chunks and an unchanged payload size.
      schema->removeChildId(victim);
    }
    else
    {
      OdDgDgnStoreComponent* c = dynamic_cast<OdDgDgnStoreComponent*>(chunk.get());
      ASSERT_NE(c, nullptr);
      const std::vector<OdUInt8> data = c->getData();
      // Two bytes less in the chunk, while the schema still declares the full payload: the sum is
      // now 2 short.
      ASSERT_EQ(c->setData(data.data(), static_cast<OdUInt32>(data.size() - 2)), eOk);
      ASSERT_LT(c->getSizeWord(), data.size());
    }
    chunk.release();
    EXPECT_EQ(schema->getStorageState(), State::kChunksDoNotAddUp);
    EXPECT_TRUE(schema->getXmlText().isEmpty());
    // Unlike a payload that assembles but is no document, this one cannot be put together, so not
    // even raw bytes are given.
    EXPECT_TRUE(schema->getXmlData().empty());
    const OdDgByteArray record = schema->recordBytes();
    const OdUInt64 handle = schema->elementId().getHandle();
    schema.release();

    const std::string out = ::testing::TempDir() + "/damaged_schema.dgn";
    db->writeFile(OdString(out.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out.c_str()));
    std::remove(out.c_str());
    OdDgElementPtr again = back->getElementId(handle).openObject();
    ASSERT_FALSE(again.isNull());
    // The record comes back byte for byte (whatever class the damaged set
    // is read as), but for the child count the save writes afresh.
    const std::size_t count = OdDgRecord::kHeaderSize;
    // Guards the two comparisons below, which walk the new bytes by the length of the old ones.
    ASSERT_EQ(again->recordBytes().size(), record.size());
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + count, again->recordBytes().begin()));
    EXPECT_TRUE(std::equal(record.begin() + count + 4, record.end(), again->recordBytes().begin() + count + 4));
    // Looks at the low byte of the count alone, which is enough for the few chunks here; it would
    // not do for 256 or more.
    EXPECT_EQ(again->recordBytes()[count], again->childIds().size());
    // Asked only if the element came back as a class that bears a schema; the record itself has
    // been checked either way.
    if (OdDgSchemaBearing* s = dynamic_cast<OdDgSchemaBearing*>(again.get()))
      EXPECT_EQ(s->getStorageState(), State::kChunksDoNotAddUp);
  }
}
