// The description, header and item records of a table prototype: their
// fixed layouts written and parsed, and damaged records refused without
// reading past their end.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "module/DgModule.h"
#include "texttables/DgTablePrototypeSchemas.h"
#include "OdError.h"
#include "../dgn_testkit/ErrorOf.h"
#include "SchemaFixtures.h"

using namespace schematest;
using dgntest::errorOf;

namespace
{
// Takes the default header bytes from the library instead of spelling them out, so the
// expectations built on it check where the bytes land rather than their values.
std::vector<OdUInt8> header17()
{
  return vec(OdDgTablePrototypeData::getDefaultHeaderData());
}

// Shifts out the low byte first, so the expected bytes are the same on a host of either byte
// order: 84 gives 54 00 00 00 in hexadecimal.
std::vector<OdUInt8> le32(OdUInt32 v)
{
  return {static_cast<OdUInt8>(v), static_cast<OdUInt8>(v >> 8), static_cast<OdUInt8>(v >> 16),
          static_cast<OdUInt8>(v >> 24)};
}

// Writes each character as a low byte and a zero byte, then a two-byte terminator. That is right
// for ASCII text only. A name of 29 characters gives 60 bytes, and the name offsets in the records
// count the terminator too.
std::vector<OdUInt8> text16(const char* s)
{
  std::vector<OdUInt8> out;
  for (; *s; ++s)
  {
    out.push_back(static_cast<OdUInt8>(*s));
    out.push_back(0);
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

void append(std::vector<OdUInt8>& to, const std::vector<OdUInt8>& more)
{
  to.insert(to.end(), more.begin(), more.end());
}

} // namespace

TEST(TablePrototypeSchemas, TheClassesAreMadeThroughTheirDescriptors)
{
  OdDgModuleScope module;
  const struct
  {
    OdRxClass* cls;
    OdUInt32 kind;
  } rows[] = {{OdDgTablePrototypeDescriptionSchema::desc(), 8},
              {OdDgTablePrototypeItemSchema::desc(), 9},
              {OdDgTablePrototypeHeaderSchema::desc(), 10}};
  for (const auto& r : rows)
  {
    ASSERT_NE(nullptr, r.cls);
    OdDgElementSchemaPtr s = OdDgElementSchema::cast(r.cls->create().get());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(r.kind, s->getType());
    EXPECT_TRUE(s->isA() == r.cls);
  }
  OdDgTablePrototypeHeaderSchemaPtr h = OdDgTablePrototypeHeaderSchema::createObject();
  // Both words of a header schema are constants: the setters accept 9, and the getters still
  // answer 1 and 0. The item schema below behaves alike.
  h->setHeaderWord1(9);
  h->setHeaderWord2(9);
  EXPECT_EQ(1u, h->getHeaderWord1());
  EXPECT_EQ(0u, h->getHeaderWord2());
  OdDgTablePrototypeItemSchemaPtr i = OdDgTablePrototypeItemSchema::createObject();
  i->setHeaderWord1(9);
  EXPECT_EQ(1u, i->getHeaderWord1());
  EXPECT_EQ(0u, i->getHeaderWord2());
}

// Layout of a description: record word at byte 0, header at 4, flags at 21, prototype id at 25,
// header words at 29 and 33, name start and end at 37 and 41, name at 45. The two name offsets
// count from byte 21, so 24 and 84 mean bytes 45 to 105, and 105 is the whole record.
TEST(TablePrototypeSchemas, ANewDescriptionWritesItsDefaults)
{
  OdDgModuleScope module;
  OdDgTablePrototypeDescriptionSchemaPtr d = OdDgTablePrototypeDescriptionSchema::createObject();
  std::vector<OdUInt8> expected = {0, 0, 0, 0};
  append(expected, header17());
  for (OdUInt32 v : {0xFFFFFFF0u, 1u, 2u, 5u, 24u, 84u})
    append(expected, le32(v));
  append(expected, text16("TextTableElementPrivateSchema"));
  const OdBinaryData data = d->getData();
  ASSERT_EQ(105u, data.size());
  EXPECT_EQ(expected, vec(data));

  OdDgTablePrototypeDescriptionSchemaPtr back = OdDgTablePrototypeDescriptionSchema::createObject();
  // A name set beforehand shows that parsing replaces what the object held.
  back->setName(L"x");
  std::vector<OdUInt8> other = expected;
  other[0] = 4;                    // the record word comes back as it was
  other[25] = 9;                   // prototype id
  other[29] = 3;                   // header word 1
  back->setData(bytes(other));
  EXPECT_EQ(9u, back->getPrototypeId());
  EXPECT_EQ(3u, back->getHeaderWord1());
  EXPECT_EQ(5u, back->getHeaderWord2());
  // The flags are read as signed, so the stored 0xFFFFFFF0 comes back as -16.
  EXPECT_EQ(-16, back->getFlags());
  EXPECT_EQ(OdString(L"TextTableElementPrivateSchema"), back->getName());
  EXPECT_EQ(other, vec(back->getData()));
}

TEST(TablePrototypeSchemas, HeaderBytesAreAlwaysSeventeen)
{
  OdDgModuleScope module;
  OdDgTablePrototypeHeaderSchemaPtr h = OdDgTablePrototypeHeaderSchema::createObject();
  std::vector<OdUInt8> expected = {0, 0, 3, 0};
  append(expected, header17());
  EXPECT_EQ(expected, vec(h->getData()));
  // None of these sizes is 17, so the given bytes must not reach the record: neither padded from
  // 16 nor cut from 20. Both record kinds then write the default header.
  for (OdUInt32 size : {0u, 16u, 20u})
  {
    SCOPED_TRACE(size);
    h->setHeaderData(bytes(std::vector<OdUInt8>(size, 0x33)));
    EXPECT_EQ(expected, vec(h->getData()));
    OdDgTablePrototypeDescriptionSchemaPtr d = OdDgTablePrototypeDescriptionSchema::createObject();
    d->setHeaderData(bytes(std::vector<OdUInt8>(size, 0x33)));
    const std::vector<OdUInt8> written = vec(d->getData());
    EXPECT_EQ(header17(), std::vector<OdUInt8>(written.begin() + 4, written.begin() + 21));
  }
  // The record word is 7 instead of the default 0, so the final comparison also proves that a
  // parsed word is written back.
  std::vector<OdUInt8> own = {7, 0, 3, 0};
  append(own, std::vector<OdUInt8>(17, 0x44));
  own.push_back(0x99);  // bytes after the header are not the header's
  h->setData(bytes(own));
  EXPECT_EQ(std::vector<OdUInt8>(17, 0x44), vec(h->getHeaderData()));
  // Drops the trailing byte from the expectation, since the parser ignored it and the writer
  // cannot give it back.
  own.pop_back();
  EXPECT_EQ(own, vec(h->getData()));
}

// The item mask takes four bytes while it fits in 32 bits and eight otherwise. With offsets
// counted from byte 21, the name "TableData" and its terminator run from 20 to 40; the count, two
// ids and a narrow mask add 4 + 8 + 4, ending at 56, or byte 77. A wide mask ends at 60, or byte
// 81.
TEST(TablePrototypeSchemas, ItemRecordsWidenTheirFlagsOnlyWhenTheyMust)
{
  OdDgModuleScope module;
  struct Case
  {
    OdUInt64 flags;
    OdUInt32 end, size;
  };
  // The second mask is the smallest that needs 33 bits. The third has an empty lower half, so
  // cutting it to 32 bits would leave zero.
  for (const Case& c : {Case{0xFFFFFFFCull, 56, 77}, Case{0x100000000ull, 60, 81},
                        Case{0xFFF0000000000000ull, 60, 81}})
  {
    SCOPED_TRACE(c.flags);
    OdDgTablePrototypeItemSchemaPtr s = OdDgTablePrototypeItemSchema::createObject();
    s->setName(L"TableData");
    s->setSchemaId(4);
    s->addDescriptionId(7);
    s->addDescriptionId(8);
    s->setItemFlags(c.flags);
    const OdBinaryData d = s->getData();
    EXPECT_EQ(c.size, d.size());
    EXPECT_EQ(1, d[2]);
    // This is the record's own flags word, -4 when signed. It stays the same in all three cases,
    // so it is not the item mask.
    EXPECT_EQ(0xFFFFFFFCu, u32At(d, 21));
    EXPECT_EQ(4u, u32At(d, 25));
    EXPECT_EQ(20u, u32At(d, 29));
    EXPECT_EQ(40u, u32At(d, 33));
    EXPECT_EQ(c.end, u32At(d, 37));
    EXPECT_EQ(2u, u32At(d, 61));
    OdDgTablePrototypeItemSchemaPtr back = OdDgTablePrototypeItemSchema::createObject();
    back->setData(d);
    EXPECT_EQ(OdString(L"TableData"), back->getName());
    EXPECT_EQ(4u, back->getSchemaId());
    EXPECT_EQ(c.flags, back->getItemFlags());
    ASSERT_EQ(2u, back->getDescriptionCount());
    EXPECT_EQ(7u, back->getDescriptionIdAt(0));
    EXPECT_EQ(8u, back->getDescriptionIdAt(1));
    // Must run before the second parse below, which doubles the ids and so changes what would be
    // written.
    EXPECT_EQ(vec(d), vec(back->getData()));
    // Parsing again appends the ids to those held.
    back->setData(d);
    EXPECT_EQ(4u, back->getDescriptionCount());
  }
}

// An index past the end reads as 0, and setting or removing there does nothing and raises no
// error. With ids 1, 2, 3, setting position 1 to 9 gives 1, 9, 3, and removing position 0 leaves
// 9, 3.
TEST(TablePrototypeSchemas, DescriptionIdsOutOfRangeAreLeftAlone)
{
  OdDgModuleScope module;
  OdDgTablePrototypeItemSchemaPtr s = OdDgTablePrototypeItemSchema::createObject();
  EXPECT_EQ(-4, s->getFlags());
  EXPECT_EQ(0xFFFFFFFFull, s->getItemFlags());
  s->addDescriptionId(1);
  s->addDescriptionId(2);
  s->addDescriptionId(3);
  EXPECT_EQ(0u, s->getDescriptionIdAt(3));
  s->setDescriptionIdAt(3, 9);
  s->removeDescriptionIdAt(5);
  EXPECT_EQ(3u, s->getDescriptionCount());
  s->setDescriptionIdAt(1, 9);
  s->removeDescriptionIdAt(0);
  ASSERT_EQ(2u, s->getDescriptionCount());
  EXPECT_EQ(9u, s->getDescriptionIdAt(0));
  EXPECT_EQ(3u, s->getDescriptionIdAt(1));
}

TEST(TablePrototypeSchemas, NamesTravelAsSixteenBitUnits)
{
  OdDgModuleScope module;
  OdDgTablePrototypeDescriptionSchemaPtr d = OdDgTablePrototypeDescriptionSchema::createObject();
  std::wstring name = L"A";
  // Where wchar_t has 32 bits the name holds 0x1F600 and the record keeps only its low 16 bits,
  // 0xF600. Where it has 16 bits, this cast already cuts it. Either way two units come back, not
  // the three that a surrogate pair would give.
  name.push_back(static_cast<wchar_t>(0x1F600));
  d->setName(OdString(name.c_str()));
  OdDgTablePrototypeDescriptionSchemaPtr back = OdDgTablePrototypeDescriptionSchema::createObject();
  back->setData(d->getData());
  ASSERT_EQ(2, back->getName().getLength());
  EXPECT_EQ(static_cast<OdChar>(0xF600), back->getName().getAt(1));
}

TEST(TablePrototypeSchemas, DamagedRecordsAreRefusedWithinTheirBytes)
{
  OdDgModuleScope module;
  const std::vector<OdUInt8> description = vec(OdDgTablePrototypeDescriptionSchema::createObject()->getData());
  OdDgTablePrototypeItemSchemaPtr item = OdDgTablePrototypeItemSchema::createObject();
  item->setName(L"S");
  item->addDescriptionId(1);
  const std::vector<OdUInt8> itemRecord = vec(item->getData());
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> data;
    bool isItem;
    OdResult expected;
  };
  // Takes the record by value, so each case damages its own copy, and overwrites four bytes at the
  // given position, low byte first.
  auto patched = [](std::vector<OdUInt8> d, std::size_t at, OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      d[at + i] = static_cast<OdUInt8>(v >> (8 * i));
    return d;
  };
  // Two cases would slip through 32-bit arithmetic. A name end of 0xFFFFFFF0 plus the base of 21
  // wraps to 5, and 0x40000000 ids of four bytes wrap to 0 bytes. Both must still report the end
  // of the data. An end below the start, such as 10 against 24, is invalid input instead.
  const Case cases[] = {
    {"description cut short", std::vector<OdUInt8>(description.begin(), description.begin() + 30), false,
     eEndOfFile},
    {"description name ending before it starts", patched(description, 41, 10), false, eInvalidInput},
    {"description name past the end", patched(description, 41, 5000), false, eEndOfFile},
    {"item name past the end", patched(itemRecord, 33, 0xFFFFFFF0u), true, eEndOfFile},
    {"item name ending before it starts", patched(itemRecord, 33, 3), true, eInvalidInput},
    {"item with more ids than bytes", patched(itemRecord, 45, 0x40000000u), true, eEndOfFile},
    {"item cut in its ids", std::vector<OdUInt8>(itemRecord.begin(), itemRecord.end() - 2), true, eEndOfFile},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Both branches are converted to the base pointer because the conditional operator needs one
    // common type.
    OdDgElementSchemaPtr s = c.isItem ? OdDgElementSchemaPtr(OdDgTablePrototypeItemSchema::createObject())
                                      : OdDgElementSchemaPtr(OdDgTablePrototypeDescriptionSchema::createObject());
    EXPECT_EQ(c.expected, errorOf([&] { s->setData(bytes(c.data)); }));
  }
  // Three bytes cannot even fill the four-byte record word.
  EXPECT_EQ(eEndOfFile, errorOf([&] { OdDgTablePrototypeHeaderSchema::createObject()->setData(bytes({0, 0, 3})); }));
}
