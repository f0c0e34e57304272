/*
 * Checks that a line style, weight and colour triple has the same twelve-byte layout wherever it
 * is stored. The first test pins the byte order with literal values, compares the byte-vector and
 * filer forms of writeSymbology, and reads the bytes back. The second runs a table of cases, each
 * with a writer, a reader and an offset. It expects the bytes from writeSymbology at that offset
 * and the same triple after reading, so it leans on the layout the first test fixes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dimensions/DgDimOptions.h"
#include "elements/DgDispHeader.h"
#include "models/DgViewGroupRecord.h"
#include "module/DgModule.h"
#include "record/DgDimensionFields.h"
#include "record/DgSymbologyTriple.h"
#include "storage/DgFiler.h"
#include "text/DgTextStyle.h"
#include "OdByteReader.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"

namespace
{
// Three values no field would hold by chance, each byte different, so
// that a swapped or shifted field shows.
const CDGSymbology kTriple{0x01020304, 0x11121314, 0x21222324};

std::vector<OdUInt8> tripleBytes(const CDGSymbology& s)
{
  std::vector<OdUInt8> out;
  writeSymbology(s, out);
  return out;
}

// Runs the callback against a filer over a new memory stream and copies out what it wrote. The
// length is taken from the stream position, so the callback must leave the stream at the end of
// its output.
std::vector<OdUInt8> filerBytes(const std::function<void(OdDgFiler*)>& write)
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  // The filer is a temporary that lasts until the end of this statement; the callback must not
  // keep the pointer.
  write(OdDgFileFiler::createObject(s.get(), nullptr).get());
  // Read before the rewind below, since afterwards the position would be 0 and the result empty.
  std::vector<OdUInt8> out(static_cast<std::size_t>(s->tell()));
  s->seek(0, OdDb::kSeekFromStart);
  s->getBytes(out.data(), out.size());
  return out;
}
} // namespace

TEST(DgSymbologyTriple, TheByteAndFilerFormsLayDownTheSameTwelveBytes)
{
  const std::vector<OdUInt8> bytes = tripleBytes(kTriple);
  // Low byte first, in the order style, weight, colour: the style 0x01020304 gives 4, 3, 2, 1.
  EXPECT_EQ(bytes, (std::vector<OdUInt8>{4, 3, 2, 1, 0x14, 0x13, 0x12, 0x11, 0x24, 0x23, 0x22, 0x21}));
  EXPECT_EQ(filerBytes([](OdDgFiler* f) { writeSymbology(kTriple, f); }), bytes);
  OdByteReader in(bytes.data(), bytes.size());
  CDGSymbology back;
  readSymbology(back, in);
  EXPECT_EQ(back, kTriple);
  // Fewer than twelve bytes: the reader refuses.
  OdByteReader shortIn(bytes.data(), 11);
  // Eleven bytes hold the style and weight (eight bytes) but just three of the colour's four. What
  // is left in back after the throw is not checked.
  EXPECT_THROW(readSymbology(back, shortIn), OdError);
}

// Each record that embeds a triple: it is written as style, weight, colour
// at the record's place for it, and read back from there.
TEST(DgSymbologyTriple, RecordsThatEmbedTheTripleStoreItInOrder)
{
  // Declared before the cases and the objects they create, so it is destroyed after them.
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    std::size_t at;                                     // offset of the triple in the bytes
    std::function<std::vector<OdUInt8>(const CDGSymbology&)> write;
    std::function<CDGSymbology(const std::vector<OdUInt8>&)> read;
  };
  // Returns a writer for one of the three triples in the text style data. The index is captured by
  // value because the writer outlives this call.
  const auto textStyle = [](std::size_t which) {
    // 0 background, 1 underline, 2 overline.
    return [which](const CDGSymbology& s) {
      OdDgTextStyleData d;
      // Pointers into d, so that one index picks the triple to fill. The other two keep their
      // default values, and a triple written to the wrong place does not match at the expected
      // offset.
      OdUInt32* fields[3][3] = {{&d.backgroundLineStyle, &d.backgroundWeight, &d.backgroundColor},
                                {&d.underlineLineStyle, &d.underlineWeight, &d.underlineColor},
                                {&d.overlineLineStyle, &d.overlineWeight, &d.overlineColor}};
      *fields[which][0] = static_cast<OdUInt32>(s.lineStyle);
      *fields[which][1] = s.lineWeight;
      *fields[which][2] = s.color;
      std::vector<OdUInt8> out;
      d.writeTextStyleData(out);
      return out;
    };
  };
  // Counterpart of textStyle: reads the whole structure, then takes out the triple with the same
  // index. The style is unsigned in the structure and signed in the triple, hence the cast.
  const auto textStyleBack = [](std::size_t which) {
    return [which](const std::vector<OdUInt8>& bytes) {
      OdDgTextStyleData d;
      OdByteReader in(bytes.data(), bytes.size());
      d.readTextStyleData(in);
      const OdUInt32 v[3][3] = {{d.backgroundLineStyle, d.backgroundWeight, d.backgroundColor},
                                {d.underlineLineStyle, d.underlineWeight, d.underlineColor},
                                {d.overlineLineStyle, d.overlineWeight, d.overlineColor}};
      return CDGSymbology{static_cast<OdInt32>(v[which][0]), v[which][1], v[which][2]};
    };
  };
  // The offsets count from the start of what each writer returns. Underline at 128 takes twelve
  // bytes and so ends at 140, where overline starts; background ends at 108, well before both.
  const Case cases[] = {
      {"text style background", 96, textStyle(0), textStyleBack(0)},
      {"text style underline", 128, textStyle(1), textStyleBack(1)},
      {"text style overline", 140, textStyle(2), textStyleBack(2)},
      {"view group", 8,
       [](const CDGSymbology& s) {
         CDGViewGroup g;
         g.setLineStyle(static_cast<OdUInt32>(s.lineStyle));
         g.setLineWeight(s.lineWeight);
         g.setColor(s.color);
         return g.writeFields();
       },
       [](const std::vector<OdUInt8>& bytes) {
         CDGViewGroup g;
         g.readFields(bytes.data(), bytes.size());
         return CDGSymbology{static_cast<OdInt32>(g.getLineStyle()), g.getLineWeight(), g.getColor()};
       }},
      {"dimension", 36,
       [](const CDGSymbology& s) {
         OdDgDimensionFixedFields f{};
         f.lineStyle = static_cast<OdUInt32>(s.lineStyle);
         f.lineWeight = s.lineWeight;
         f.color = s.color;
         std::vector<OdUInt8> out;
         f.write(out);
         return out;
       },
       [](const std::vector<OdUInt8>& bytes) {
         OdDgDimensionFixedFields f{};
         OdByteReader in(bytes.data(), bytes.size());
         f.read(in);
         return CDGSymbology{static_cast<OdInt32>(f.lineStyle), f.lineWeight, f.color};
       }},
      // After the option's two header bytes, a kept word and the flags.
      {"dimension terminator option", 8,
       [](const CDGSymbology& s) {
         OdSmartPtr<OdDgDimOptionTerminatorSymbology> o = OdDgDimOptionTerminatorSymbology::cast(
             OdDgDimOption::createObject(OdDgDimOption::kTerminatorSymbology).get());
         o->setStyle(static_cast<OdUInt32>(s.lineStyle));
         o->setWeight(s.lineWeight);
         o->setColor(s.color);
         // Capturing o by reference is fine here, as filerBytes runs the callback before it
         // returns.
         return filerBytes([&o](OdDgFiler* f) { o->writeData(f); });
       },
       [](const std::vector<OdUInt8>& bytes) {
         OdSmartPtr<OdDgDimOptionTerminatorSymbology> o = OdDgDimOptionTerminatorSymbology::cast(
             OdDgDimOption::createObject(OdDgDimOption::kTerminatorSymbology).get());
         OdStreamBufPtr s = OdFlatMemStream::create(static_cast<const void*>(bytes.data()), bytes.size());
         OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
         // writeData puts these two bytes out but readData starts after them, so they must be
         // consumed first or each later field would be read two bytes early.
         f->readInt16();  // the option's length and type
         o->readData(f.get());
         return CDGSymbology{static_cast<OdInt32>(o->getStyle()), o->getWeight(), o->getColor()};
       }},
  };
  const std::vector<OdUInt8> expected = tripleBytes(kTriple);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::vector<OdUInt8> bytes = c.write(kTriple);
    // Guards the iterator arithmetic below: for overline the record needs at least 140 + 12 = 152
    // bytes. A shorter one ends the test here instead of reading past the vector.
    ASSERT_GE(bytes.size(), c.at + 12);
    EXPECT_EQ(std::vector<OdUInt8>(bytes.begin() + c.at, bytes.begin() + c.at + 12), expected);
    EXPECT_EQ(c.read(bytes), kTriple);
  }
}
