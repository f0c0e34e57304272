// Property-set streams: the bytes written for each kind of value, headers
// and dictionaries, what reading skips, and bounds on hostile counts.
#include <gtest/gtest.h>

#include <functional>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "CfbTestSupport.h"
#include "OdError.h"
#include "OdPropertySet.h"

using namespace cfbtest;

namespace
{
// Sets only the kind and the type; the payload keeps its default until the caller fills it in.
OdPropertyValue value(OdPropertyValue::Kind kind, OdUInt32 type)
{
  OdPropertyValue v;
  v.kind = kind;
  v.type = type;
  return v;
}

// The body bytes one property produces.
Bytes bodyOf(const OdPropertyValue& v)
{
  OdPropertySectionWriter w;
  w.writeProperty(2, v);
  Bytes section;
  w.flush(section);
  // A section starts with its size and its property count, 4 bytes each, followed by an 8-byte
  // pair of id and offset for each property. One property therefore puts the body at 16; a value
  // that writes nothing adds no pair, and the section ends at 8.
  return Bytes(section.begin() + (w.bodySize() ? 16 : 8), section.end());
}
} // namespace

TEST(PropertySet, HeaderOfASummaryStream)
{
  Bytes out;
  // With one section the header takes 28 + 16 + 4 = 48 bytes, so the section offset 48 points
  // right behind it.
  odWritePropertySetHeader(out, {{OdPropertySetFmtid::kSummaryInformation, 48}});
  const Bytes expected{0xFE, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0,    0x01, 0x00, 0x00, 0x00, 0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91,
                       0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9, 0x30, 0x00, 0x00, 0x00};
  EXPECT_EQ(expected, out);

  OdByteReader reader(out.data(), out.size());
  OdPropertySetHeader header;
  ASSERT_TRUE(odReadPropertySetHeader(reader, header));
  ASSERT_EQ(1u, header.sections.size());
  EXPECT_TRUE(header.sections[0].first == OdPropertySetFmtid::kSummaryInformation);
  EXPECT_EQ(48u, header.sections[0].second);

  // The first section's offset field is at 28 + 16 = 44 and is little-endian, so 0x1234 is stored
  // as 0x34, 0x12.
  odPatchPropertySetOffset(out, 0, 0x1234);
  EXPECT_EQ(0x34, out[44]);
  EXPECT_EQ(0x12, out[45]);
}

TEST(PropertySet, HeadersThatAreIgnored)
{
  struct Case
  {
    const char* name;
    std::size_t at;
    OdUInt8 byte;
  };
  // Each case spoils one byte of a good header: the byte-order mark, the version, or the low byte
  // of the section count, which turns 1 into 0.
  const Case cases[] = {{"byte order", 0, 0xFF}, {"version 1", 2, 1}, {"no sections", 24, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Bytes out;
    odWritePropertySetHeader(out, {{OdPropertySetFmtid::kSummaryInformation, 48}});
    out[c.at] = c.byte;
    OdByteReader reader(out.data(), out.size());
    OdPropertySetHeader header;
    EXPECT_FALSE(odReadPropertySetHeader(reader, header));
    // A refused header leaves the reader where it started.
    EXPECT_EQ(0u, reader.position());
  }
}

TEST(PropertySet, BytesOfEachKindOfValue)
{
  OdPropertyValue codePage = value(OdPropertyValue::kInt16, 2);
  codePage.integer = 1200;
  OdPropertyValue locale = value(OdPropertyValue::kInt32, 19);
  locale.integer = 1033;
  OdPropertyValue abc = value(OdPropertyValue::kWideString, 31);
  abc.wide = L"abc";
  OdPropertyValue ab = value(OdPropertyValue::kWideString, 31);
  ab.wide = L"ab";
  OdPropertyValue narrow = value(OdPropertyValue::kNarrowString, 30);
  narrow.narrow = "abcd";
  OdPropertyValue yes = value(OdPropertyValue::kBoolean, 11);
  yes.boolean = true;
  OdPropertyValue byte = value(OdPropertyValue::kInt8, 17);
  byte.integer = 0x7F;
  // The kind is double but type 4 is a 4-byte float, so the type decides the stored width: 1.5
  // becomes 0x3FC00000.
  OdPropertyValue single = value(OdPropertyValue::kDouble, 4);
  single.real = 1.5;
  OdPropertyValue blob = value(OdPropertyValue::kBytes, 65);
  blob.bytes = {1, 2, 3};
  struct Case
  {
    const char* name;
    OdPropertyValue v;
    Bytes expected;
  };
  // Each value is a 4-byte type and its data, padded with zeros to a multiple of four. String
  // counts include the terminating zero but not the padding: "ab" has count 3, which is 6 bytes
  // and 2 of padding, while "abc" has count 4 and fills its 8 bytes. True is stored as 0xFFFF.
  const Case cases[] = {
    {"code page", codePage, {2, 0, 0, 0, 0xB0, 0x04, 0, 0}},
    {"locale", locale, {19, 0, 0, 0, 0x09, 0x04, 0, 0}},
    {"wide abc", abc, {31, 0, 0, 0, 4, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0}},
    {"wide ab", ab, {31, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0}},
    {"narrow", narrow, {30, 0, 0, 0, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0}},
    {"boolean", yes, {11, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
    {"8-bit", byte, {17, 0, 0, 0, 0x7F, 0, 0, 0}},
    {"float", single, {4, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F}},
    {"bytes", blob, {65, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3, 0}},
    {"nothing", value(OdPropertyValue::kNone, 0), {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, bodyOf(c.v));
  }
}

TEST(PropertySet, SectionRoundTrip)
{
  OdPropertySectionWriter w;
  // Id 0x1000 has a name but no property below, and the dictionary must keep it all the same.
  std::map<OdUInt32, OdString> names{{2, L"Title"}, {0x1000, L"ab"}};
  // Written first, so the dictionary becomes entry 0, with id 0, ahead of the properties.
  w.writeDictionary(names);
  std::vector<std::pair<OdUInt32, OdPropertyValue>> props;
  OdPropertyValue v = value(OdPropertyValue::kInt16, 2);
  v.integer = 1200;
  props.emplace_back(1, v);
  v = value(OdPropertyValue::kWideString, 31);
  v.wide = L"Drawing";
  props.emplace_back(2, v);
  v = value(OdPropertyValue::kInt64, 64);
  v.integer = 0x01D7000012345678;
  props.emplace_back(13, v);
  v = value(OdPropertyValue::kDouble, 5);
  v.real = -2.25;
  props.emplace_back(20, v);
  v = value(OdPropertyValue::kBoolean, 11);
  props.emplace_back(21, v);
  for (const auto& [id, p] : props)
    w.writeProperty(id, p);
  Bytes stream;
  odWritePropertySetHeader(stream, {{OdPropertySetFmtid::kSummaryInformation, 48}});
  // The flush appends to the header already in the stream, so the section begins at the 48
  // announced there.
  w.flush(stream);

  OdByteReader reader(stream.data(), stream.size());
  OdPropertySetHeader header;
  ASSERT_TRUE(odReadPropertySetHeader(reader, header));
  OdUInt32 size = 0;
  std::vector<OdPropertySectionEntry> entries;
  odReadPropertySection(reader, header.sections[0].second, size, entries);
  // The section size counts everything from its own size field to the end.
  EXPECT_EQ(stream.size() - 48, size);
  ASSERT_EQ(props.size() + 1, entries.size());
  EXPECT_EQ(0u, entries[0].id);
  std::map<OdUInt32, OdString> namesBack;
  // Entry offsets count from the start of the section, not of the stream, hence the added 48.
  reader.seek(48 + entries[0].offset);
  odReadPropertyDictionary(reader, namesBack);
  EXPECT_EQ(names, namesBack);
  for (std::size_t i = 0; i < props.size(); ++i)
  {
    EXPECT_EQ(props[i].first, entries[i + 1].id);
    reader.seek(48 + entries[i + 1].offset);
    OdPropertyValue back;
    ASSERT_TRUE(odReadPropertyValue(reader, back));
    EXPECT_TRUE(props[i].second == back) << i;
  }
}

TEST(PropertySet, UnknownTypesAreSkippedAndLongArraysCut)
{
  // An unsupported type gives false instead of an exception, so a caller can go on to the next
  // entry. 999 is 0x03E7 and needs the second type byte.
  for (OdUInt32 type : {16u, 72u, 0u, 999u})
  {
    const Bytes b{OdUInt8(type), OdUInt8(type >> 8), 0, 0, 1, 2, 3, 4};
    OdByteReader reader(b.data(), b.size());
    OdPropertyValue v;
    EXPECT_FALSE(odReadPropertyValue(reader, v)) << type;
  }
  // The count claims 65535 bytes where three remain. A byte array is cut to what is there, while
  // strings with such counts are refused in HostileCountsFailBeforeAllocating.
  const Bytes blob{65, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 2, 3};
  OdByteReader reader(blob.data(), blob.size());
  OdPropertyValue v;
  ASSERT_TRUE(odReadPropertyValue(reader, v));
  EXPECT_EQ((std::vector<OdUInt8>{1, 2, 3}), v.bytes);
}

TEST(PropertySet, UserDefinedDictionaryNames)
{
  for (OdUInt16 codePage : {OdUInt16(1200), OdUInt16(1252)})
  {
    SCOPED_TRACE(codePage);
    OdPropertySectionWriter w;
    // Both names have three characters and a terminator. 'Ä' lies outside ASCII but takes one byte
    // in 1252, so both names are equally long under either code page.
    const std::vector<std::pair<OdUInt32, OdString>> names{{2, L"abc"}, {3, L"Ä-b"}};
    w.writeUserDefinedDictionary(codePage, names);
    Bytes section;
    w.flush(section);
    // count, then id 2, length 4 and the name: 8 bytes (4 units) or 4 bytes.
    const std::size_t nameBytes = codePage == 1200 ? 8 : 4;
    // The dictionary is the only property, so it starts at 16; its count and the first id take 8
    // bytes, and the length, which includes the terminator, follows.
    EXPECT_EQ(4u, get32(section, 16 + 8));
    // The second entry starts at 16 + 12 + 8 = 36 with 16-bit units and at 16 + 12 + 4 = 32 with
    // single bytes.
    EXPECT_EQ(3u, get32(section, 16 + 4 + 8 + nameBytes));   // next entry's id
    OdByteReader reader(section.data(), section.size());
    reader.seek(16);
    std::vector<std::pair<OdUInt32, OdString>> back;
    // The code page is passed in by the caller, and it must be the one used for writing, since the
    // dictionary does not carry it.
    odReadUserDefinedDictionary(reader, codePage, back);
    EXPECT_EQ(names, back);
    EXPECT_TRUE(reader.atEnd());
  }
}

TEST(PropertySet, HostileCountsFailBeforeAllocating)
{
  struct Case
  {
    const char* name;
    Bytes bytes;
    std::function<void(OdByteReader&)> read;
  };
  // Each input announces far more data than follows, or points past its end. Some counts would
  // also wrap in 32 bits once multiplied: 0xFFFFFFFF pairs of 8 bytes come to 0xFFFFFFF8.
  const Case cases[] = {
    {"section count",
     {0xFE, 0xFF, 0, 0, 5, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
     [](OdByteReader& r) {
       OdPropertySetHeader h;
       odReadPropertySetHeader(r, h);
     }},
    {"property count",
     {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
     [](OdByteReader& r) {
       OdUInt32 size;
       std::vector<OdPropertySectionEntry> e;
       odReadPropertySection(r, 0, size, e);
     }},
    {"section offset", {0, 0, 0, 0}, [](OdByteReader& r) {
       OdUInt32 size;
       std::vector<OdPropertySectionEntry> e;
       odReadPropertySection(r, 1000, size, e);
     }},
    {"dictionary count", {0xFF, 0xFF, 0xFF, 0x0F}, [](OdByteReader& r) {
       std::map<OdUInt32, OdString> n;
       odReadPropertyDictionary(r, n);
     }},
    {"dictionary name", {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, [](OdByteReader& r) {
       std::map<OdUInt32, OdString> n;
       odReadPropertyDictionary(r, n);
     }},
    {"user name", {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, [](OdByteReader& r) {
       std::vector<std::pair<OdUInt32, OdString>> n;
       // Under 1252 the length counts bytes, so this is the single-byte path of the reader.
       odReadUserDefinedDictionary(r, 1252, n);
     }},
    {"wide string", {31, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, [](OdByteReader& r) {
       OdPropertyValue v;
       odReadPropertyValue(r, v);
     }},
    {"narrow string", {30, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, [](OdByteReader& r) {
       OdPropertyValue v;
       odReadPropertyValue(r, v);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdByteReader reader(c.bytes.data(), c.bytes.size());
    // The code has to be end of file: a failed allocation would show that the count was used
    // before it was compared with the bytes left.
    EXPECT_EQ(eEndOfFile, codeOf([&] { c.read(reader); }));
  }
}
