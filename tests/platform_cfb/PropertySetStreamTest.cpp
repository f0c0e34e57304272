// Whole summary and document summary streams: the layout of a new
// database's streams, round trips, names, and what reading ignores.
#include <gtest/gtest.h>

#include "CfbTestSupport.h"
#include "OdError.h"
#include "OdPropertySet.h"

using namespace cfbtest;

namespace
{
OdPropertyValue integer(OdPropertyValue::Kind kind, OdUInt32 type, OdInt64 v)
{
  OdPropertyValue p;
  p.kind = kind;
  p.type = type;
  p.integer = v;
  return p;
}

OdPropertyValue text(const wchar_t* s)
{
  OdPropertyValue p;
  p.kind = OdPropertyValue::kWideString;
  p.type = 31;
  p.wide = s;
  return p;
}

OdPropertyMap newSummary()
{
  return {{1, integer(OdPropertyValue::kInt16, 2, 1200)},
          {9, text(L"1")},
          {10, integer(OdPropertyValue::kInt64, 64, 0)},
          {11, integer(OdPropertyValue::kInt64, 64, 0)},
          {12, integer(OdPropertyValue::kInt64, 64, 0x01DC000011112222)},
          {13, integer(OdPropertyValue::kInt64, 64, 0x01DC000011112222)},
          {18, text(L"vt2020")},
          {0x80000000u, integer(OdPropertyValue::kInt32, 19, 1033)}};
}
} // namespace

TEST(PropertySetStream, SummaryOfANewDatabase)
{
  Bytes out;
  odWriteSummaryInformation(newSummary(), {}, out);
  const Bytes head{0xFE, 0xFF, 0x00, 0x00, 0x05, 0x00, 0x02, 0x00};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), out.begin()));
  EXPECT_EQ(1u, get32(out, 24));
  EXPECT_EQ(48u, get32(out, 44));
  EXPECT_EQ(out.size() - 48, get32(out, 48));          // section size
  ASSERT_EQ(9u, get32(out, 52));                       // the dictionary and eight properties
  const OdUInt32 ids[] = {0, 1, 9, 10, 11, 12, 13, 18, 0x80000000u};
  for (std::size_t i = 0; i < 9; ++i)
    EXPECT_EQ(ids[i], get32(out, 56 + 8 * i)) << i;
  const std::size_t dictionary = 48 + get32(out, 60);
  EXPECT_EQ(0u, get32(out, dictionary));               // written even without names

  OdPropertyMap back;
  std::map<OdUInt32, OdString> names;
  ASSERT_TRUE(odReadSummaryInformation(out.data(), out.size(), back, names));
  EXPECT_EQ(newSummary(), back);
  EXPECT_TRUE(names.empty());
}

TEST(PropertySetStream, SummaryNamesAndMerging)
{
  OdPropertyMap props = newSummary();
  props[0x1000] = text(L"custom");
  Bytes out;
  odWriteSummaryInformation(props, {{0x1000, L"My Property"}, {0x2000, L"absent"}, {9, L""}}, out);

  OdPropertyMap target{{4, text(L"kept author")}, {9, text(L"old revision")}};
  std::map<OdUInt32, OdString> names;
  ASSERT_TRUE(odReadSummaryInformation(out.data(), out.size(), target, names));
  EXPECT_EQ(text(L"kept author"), target[4]);          // not in the file: stays
  EXPECT_EQ(text(L"1"), target[9]);                    // in the file: replaced
  EXPECT_EQ((std::map<OdUInt32, OdString>{{0x1000, L"My Property"}}), names);
}

TEST(PropertySetStream, IgnoredSummaryStreamsChangeNothing)
{
  Bytes good;
  odWriteSummaryInformation(newSummary(), {}, good);
  Bytes version1 = good;
  version1[2] = 1;
  Bytes otherSection = good;
  otherSection[28] ^= 0xFF;                            // the section's format identifier
  for (const Bytes& b : {version1, otherSection})
  {
    OdPropertyMap target{{4, text(L"author")}};
    std::map<OdUInt32, OdString> names;
    EXPECT_FALSE(odReadSummaryInformation(b.data(), b.size(), target, names));
    EXPECT_EQ((OdPropertyMap{{4, text(L"author")}}), target);
  }
}

TEST(PropertySetStream, DocumentSummaryOfANewDatabase)
{
  OdDocumentSummary summary;
  summary.first = {{1, integer(OdPropertyValue::kInt16, 2, 1200)},
                   {15, text(L"maker")},
                   {0x80000000u, integer(OdPropertyValue::kInt32, 19, 1033)}};
  Bytes out;
  odWriteDocumentSummaryInformation(summary, out);
  ASSERT_EQ(2u, get32(out, 24));
  const std::size_t second = get32(out, 28 + 20 + 16);
  EXPECT_EQ(1u, get32(out, second + 4));               // only the dictionary pair
  EXPECT_EQ(0u, get32(out, second + 8));
  EXPECT_EQ(0u, get32(out, second + get32(out, second + 12)));   // with no entries

  OdDocumentSummary back;
  ASSERT_TRUE(odReadDocumentSummaryInformation(out.data(), out.size(), back));
  EXPECT_EQ(summary.first, back.first);
  EXPECT_TRUE(back.second.empty());
  EXPECT_TRUE(back.named.empty());
}

TEST(PropertySetStream, UserDefinedPropertiesByNameAndById)
{
  for (OdInt64 codePage : {1200, 1252})
  {
    SCOPED_TRACE(codePage);
    OdDocumentSummary summary;
    summary.second = {{1, integer(OdPropertyValue::kInt16, 2, codePage)}, {7, text(L"unnamed")}};
    summary.named = {{L"Project", 2, text(L"Bridge")}, {L"Sheet", 5, integer(OdPropertyValue::kInt32, 3, 12)}};
    Bytes out;
    odWriteDocumentSummaryInformation(summary, out);

    OdDocumentSummary back;
    back.named = {{L"Sheet", 99, text(L"to be replaced")}};
    ASSERT_TRUE(odReadDocumentSummaryInformation(out.data(), out.size(), back));
    EXPECT_EQ(summary.second, back.second);            // the unnamed one stays by id
    ASSERT_EQ(2u, back.named.size());
    EXPECT_EQ(OdString(L"Sheet"), back.named[0].name);
    EXPECT_EQ(5u, back.named[0].id);                   // the file's id
    EXPECT_EQ(integer(OdPropertyValue::kInt32, 3, 12), back.named[0].value);
    EXPECT_EQ(OdString(L"Project"), back.named[1].name);
    EXPECT_EQ(text(L"Bridge"), back.named[1].value);
  }
}

TEST(PropertySetStream, OversizedFirstSectionTakesNothing)
{
  OdDocumentSummary summary;
  summary.first = {{2, text(L"category")}};
  summary.second = {{7, text(L"unnamed")}};
  Bytes out;
  odWriteDocumentSummaryInformation(summary, out);
  put32(out, get32(out, 28 + 16), std::uint32_t(out.size() + 1));
  OdDocumentSummary back;
  EXPECT_FALSE(odReadDocumentSummaryInformation(out.data(), out.size(), back));
  EXPECT_TRUE(back.first.empty());
  EXPECT_TRUE(back.second.empty());
}

TEST(PropertySetStream, AStreamThatFailsHalfWayChangesNothing)
{
  Bytes out;
  odWriteSummaryInformation(newSummary(), {}, out);
  // The last pair's offset points past the end: the read throws, and the
  // values read before it are not merged either.
  const OdUInt32 pairs = get32(out, 52);
  put32(out, 56 + 8 * (pairs - 1) + 4, 0x00FFFFFF);
  OdPropertyMap target{{9, text(L"before")}};
  std::map<OdUInt32, OdString> names;
  EXPECT_THROW(odReadSummaryInformation(out.data(), out.size(), target, names), OdError);
  EXPECT_EQ((OdPropertyMap{{9, text(L"before")}}), target);

  OdDocumentSummary summary;
  summary.first = {{2, text(L"category")}};
  summary.second = {{7, text(L"unnamed")}};
  Bytes doc;
  odWriteDocumentSummaryInformation(summary, doc);
  const std::size_t second = get32(doc, 28 + 20 + 16);
  put32(doc, second + 12, 0x00FFFFFF);                 // the second section's first value
  OdDocumentSummary back;
  EXPECT_THROW(odReadDocumentSummaryInformation(doc.data(), doc.size(), back), OdError);
  EXPECT_TRUE(back.first.empty());
}

// Under code page 1200 a type-30 string holds 16-bit units: it is read whole
// as the wide string it is (cutting it at its first zero byte kept one
// character of it), and written back as type 31. Other code pages keep the
// bytes, ended at their first zero byte.
TEST(PropertySetStream, NarrowStringsOfUnicodeSectionsAreReadAsUnits)
{
  OdPropertyValue stored;
  stored.kind = OdPropertyValue::kNarrowString;
  stored.type = 30;
  stored.narrow = std::string("Ab\0c", 4);           // as a 1252 section holds it

  OdPropertyValue units = stored;                      // "Ab" as a 1200 section holds it
  units.narrow = std::string("A\0b\0\0", 5);         // count 6 with the writer's zero byte

  const struct
  {
    OdInt64 codePage;
    OdPropertyValue value;
    OdPropertyValue expected;
  } cases[] = {
    {1200, units, text(L"Ab")},
    {1252, stored, [&] {
       OdPropertyValue v = stored;
       v.narrow = "Ab";
       return v;
     }()},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.codePage);
    // The code page is stored after the string: it is found first all the same.
    const OdPropertyMap props{{1, integer(OdPropertyValue::kInt16, 2, c.codePage)}, {4, c.value}};
    Bytes out;
    odWriteSummaryInformation(props, {}, out);
    const OdUInt32 pairs = get32(out, 52);
    ASSERT_EQ(3u, pairs);
    // Swap the pairs of ids 1 and 4 so that the string comes first.
    const OdUInt32 at1 = get32(out, 56 + 8 + 4), at4 = get32(out, 56 + 16 + 4);
    put32(out, 56 + 8, 4);
    put32(out, 56 + 8 + 4, at4);
    put32(out, 56 + 16, 1);
    put32(out, 56 + 16 + 4, at1);

    OdPropertyMap back;
    std::map<OdUInt32, OdString> names;
    ASSERT_TRUE(odReadSummaryInformation(out.data(), out.size(), back, names));
    EXPECT_EQ(c.expected, back[4]);

    // The same in both sections of a document summary.
    OdDocumentSummary doc;
    doc.first = props;
    doc.second = props;
    Bytes docOut;
    odWriteDocumentSummaryInformation(doc, docOut);
    OdDocumentSummary docBack;
    ASSERT_TRUE(odReadDocumentSummaryInformation(docOut.data(), docOut.size(), docBack));
    EXPECT_EQ(c.expected, docBack.first[4]);
    EXPECT_EQ(c.expected, docBack.second[4]);
  }

  // An odd count leaves its last byte out; a count past the end is refused.
  const Bytes odd{30, 0, 0, 0, 5, 0, 0, 0, 'H', 0, 'i', 0, 0x41, 0xEE};
  OdByteReader reader(odd.data(), odd.size());
  OdPropertyValue v;
  ASSERT_TRUE(odReadPropertyValue(reader, v, 1200));
  EXPECT_EQ(text(L"Hi"), v);
  EXPECT_EQ(13u, reader.position());
  Bytes longer = odd;
  put32(longer, 4, 0x7FFFFFF0);
  OdByteReader far(longer.data(), longer.size());
  EXPECT_THROW(odReadPropertyValue(far, v, 1200), OdError);
}

// With two code-page properties the last one counts, as the map keeps it:
// strings read under it are read the same way from the stream written back.
TEST(PropertySetStream, TheLastCodePagePropertyCounts)
{
  OdPropertyValue narrow;
  narrow.kind = OdPropertyValue::kNarrowString;
  narrow.type = 30;
  narrow.narrow = std::string("A\0b\0\0", 5);
  Bytes out;
  odWriteSummaryInformation({{1, integer(OdPropertyValue::kInt16, 2, 1252)},
                             {2, integer(OdPropertyValue::kInt16, 2, 1200)},
                             {4, narrow}},
                            {}, out);
  put32(out, 56 + 16, 1);                              // the pair of id 2 becomes a second id 1
  OdPropertyMap back;
  std::map<OdUInt32, OdString> names;
  ASSERT_TRUE(odReadSummaryInformation(out.data(), out.size(), back, names));
  EXPECT_EQ(1200, back[1].integer);
  EXPECT_EQ(text(L"Ab"), back[4]);
  Bytes again;
  odWriteSummaryInformation(back, names, again);
  OdPropertyMap backAgain;
  ASSERT_TRUE(odReadSummaryInformation(again.data(), again.size(), backAgain, names));
  EXPECT_EQ(back, backAgain);
}
