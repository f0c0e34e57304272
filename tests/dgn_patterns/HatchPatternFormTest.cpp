// Rewriting an element's pattern linkages keeps what their stored headers
// say beyond the size: flags 13 and 15 and the size form (words or
// exponent), and an unedited pattern keeps its stored bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgHatchPatterns.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"

using namespace dgel;

namespace
{
class SizedPattern : public OdRxObject
{
public:
  double spacing = 1.0;
  std::vector<OdUInt8> payload;
};

// Pattern data: type byte, a spare byte, the spacing, a 16-bit payload
// length and the payload. Written without fill, so that the element sizes
// the linkage.
class SizedCodec : public OdDgPatternLinkageCodec
{
public:
  bool read(const OdUInt8* linkage, std::size_t size, OdDgHatchPatternEntry& out) const override
  {
    if (size < 16)
      return false;
    const std::size_t n = linkage[14] | (linkage[15] << 8);
    if (n > size - 16)
      return false;
    OdSmartPtr<SizedPattern> p = OdRxObjectImpl<SizedPattern>::createObject();
    std::memcpy(&p->spacing, linkage + 6, 8);
    p->payload.assign(linkage + 16, linkage + 16 + n);
    out.type = static_cast<OdDgHatchPatternEntry::Type>(linkage[4]);
    out.pattern = p;
    return true;
  }
  std::vector<OdUInt8> write(const OdDgHatchPatternEntry& entry) const override
  {
    const SizedPattern* p = static_cast<const SizedPattern*>(entry.pattern.get());
    std::vector<OdUInt8> d(12 + p->payload.size(), 0);
    d[0] = static_cast<OdUInt8>(entry.type);
    std::memcpy(d.data() + 2, &p->spacing, 8);
    putU16(d, 10, static_cast<OdUInt16>(p->payload.size()));
    std::copy(p->payload.begin(), p->payload.end(), d.begin() + 12);
    return d;
  }
  void scale(OdDgHatchPatternEntry& entry, double factor) const override
  {
    static_cast<SizedPattern*>(entry.pattern.get())->spacing *= factor;
  }
};

// A stored pattern linkage with header word `word`: the data for
// `payload` bytes, then `fill` up to the size the word says.
OdDgLinkageBytes storedLinkage(OdUInt16 word, std::size_t payload, double spacing, OdUInt8 fill)
{
  OdDgLinkageBytes b(OdDgLinkageHeader::encodedSize(word), fill);
  EXPECT_GE(b.size(), 16 + payload);
  putU16(b, 0, word);
  putU16(b, 2, 0x7D28);
  b[4] = OdDgHatchPatternEntry::kCross;
  b[5] = 0;
  std::memcpy(b.data() + 6, &spacing, 8);
  putU16(b, 14, static_cast<OdUInt16>(payload));
  for (std::size_t i = 0; i < payload; ++i)
    b[16 + i] = static_cast<OdUInt8>(i * 7 + 1);
  return b;
}

OdDgHatchPatternEntry entryOf(double spacing, std::size_t payload)
{
  OdDgHatchPatternEntry e;
  e.type = OdDgHatchPatternEntry::kLinear;
  OdSmartPtr<SizedPattern> p = OdRxObjectImpl<SizedPattern>::createObject();
  p->spacing = spacing;
  p->payload.assign(payload, 0x5A);
  e.pattern = p;
  return e;
}

// The entry at `index` with a fresh pattern of `spacing` and `payload`
// bytes, keeping what the entry knows of its stored linkage.
OdDgHatchPatternEntry edited(const OdDgElement& e, std::size_t index, double spacing, std::size_t payload)
{
  OdDgHatchPatternEntry copy = *e.getHatchPatternAt(index);
  OdDgHatchPatternEntry fresh = entryOf(spacing, payload);
  copy.pattern = fresh.pattern;
  return copy;
}

const SizedPattern& patternOf(const OdDgElement& e, std::size_t index)
{
  return *static_cast<const SizedPattern*>(e.getHatchPatternAt(index)->pattern.get());
}

OdDgLinkageBytes firstPattern(const OdDgElement& e)
{
  return *e.linkages().linkages(0x7D28).at(0);
}

class HatchPatternForms : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  const OdDgPatternLinkageCodec* moduleCodec = odDgPatternLinkageCodec();
  SizedCodec codec;
  OdSmartPtr<OdDgGraphicsElement> shape = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
  void SetUp() override { odDgSetPatternLinkageCodec(&codec); }
  void TearDown() override { odDgSetPatternLinkageCodec(moduleCodec); }

  // The element holding `linkage` as its one pattern linkage, as if read.
  void hold(const OdDgLinkageBytes& linkage)
  {
    const OdUInt8 any[12] = {};
    ASSERT_EQ(shape->addRawLinkage(0x7D28, any, sizeof any), eOk);
    ASSERT_EQ(shape->replaceRawLinkage(0x7D28, 0, linkage), eOk);
    shape->reloadHatchPatterns(0);
    ASSERT_EQ(shape->getHatchPatternCount(), 1u);
  }
};

struct StoredForm
{
  const char* what;
  OdUInt16 word;
  std::size_t payload;
  OdUInt8 fill;
  // After an edit that keeps the data's length.
  OdUInt16 editedWord;
};

const StoredForm kForms[] = {
    {"flags 13 and 15, words form", 0xB00B, 8, 0, 0xB00B},
    {"flag 15, words form, fill left by its writer", 0x900B, 4, 0xCC, 0x9009},
    {"flag 15, exponent form of 308 bytes", 0xD14D, 290, 0, 0xD14D},
    {"flag 13, exponent 2 where 1 would do", 0x7227, 290, 0, 0x7227},
    {"flags 13 and 15, words form of 306 bytes", 0xB098, 286, 0xEE, 0xB096},
};
} // namespace

TEST_F(HatchPatternForms, UneditedRewritesKeepTheStoredBytesAndEditsKeepFlagsAndForm)
{
  for (const StoredForm& f : kForms)
  {
    SCOPED_TRACE(f.what);
    shape = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
    const OdDgLinkageBytes stored = storedLinkage(f.word, f.payload, 2.5, f.fill);
    hold(stored);

    // Unedited, by both paths: the stored bytes, fill and flags included.
    shape->writeHatchPatterns();
    EXPECT_EQ(firstPattern(*shape), stored);
    shape->setHatchPatternAt(0, *shape->getHatchPatternAt(0));
    EXPECT_EQ(firstPattern(*shape), stored);

    // Edited at its data's length: flags and form as stored, the size
    // what the data needs, any fill zeros.
    shape->setHatchPatternAt(0, edited(*shape, 0, 7.0, f.payload));
    OdDgLinkageBytes now = firstPattern(*shape);
    EXPECT_EQ(getU16(now, 0), f.editedWord);
    ASSERT_EQ(now.size(), OdDgLinkageHeader::encodedSize(f.editedWord));
    for (std::size_t i = 16 + f.payload; i < now.size(); ++i)
      EXPECT_EQ(now[i], 0) << i;

    // Grown by a little: flags and form stay, the size follows the data.
    shape->setHatchPatternAt(0, edited(*shape, 0, 8.0, f.payload + 6));
    now = firstPattern(*shape);
    const OdUInt16 word = getU16(now, 0);
    EXPECT_EQ(word & 0xF000, f.word & 0xF000);
    if (f.word & 0x4000)
    {
      EXPECT_EQ(word & 0x0F00, f.word & 0x0F00);
    }
    EXPECT_GE(now.size(), 16 + f.payload + 6);
    EXPECT_EQ(OdDgLinkageHeader::encodedSize(word), now.size());

    // What was written reads back as the edit.
    shape->reloadHatchPatterns(0);
    ASSERT_EQ(shape->getHatchPatternCount(), 1u);
    EXPECT_EQ(patternOf(*shape, 0).spacing, 8.0);
    EXPECT_EQ(patternOf(*shape, 0).payload.size(), f.payload + 6);
  }
}

TEST_F(HatchPatternForms, AFormTooSmallForTheEditGivesWayButTheFlagsStay)
{
  struct Case
  {
    const char* what;
    OdUInt16 word;
    std::size_t payload, grown;
    OdUInt16 wordAfter;
  };
  const Case cases[] = {
      // 500 bytes in words, grown to 616: exponent 1, 154 units of 4.
      {"words form past 512 bytes", 0x90F9, 480, 600, 0xD19A},
      // 1020 bytes as 255 units of 4, grown to 1116: exponent 2, 140 of 8.
      {"exponent 1 past 255 units", 0x71FF, 1000, 1100, 0x728C},
      // 308 bytes in units of 4, shrunk to 20: still units of 4.
      {"exponent form shrunk", 0xD14D, 290, 4, 0xD105},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    shape = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
    hold(storedLinkage(c.word, c.payload, 1.0, 0));
    shape->setHatchPatternAt(0, edited(*shape, 0, 3.0, c.grown));
    const OdDgLinkageBytes now = firstPattern(*shape);
    EXPECT_EQ(getU16(now, 0), c.wordAfter);
    EXPECT_EQ(now.size(), OdDgLinkageHeader::encodedSize(c.wordAfter));
    shape->reloadHatchPatterns(0);
    EXPECT_EQ(patternOf(*shape, 0).payload.size(), c.grown);
  }
}

TEST_F(HatchPatternForms, PatternsMadeHereUseWordsBelow256BytesAndExponentsFromThere)
{
  shape->addHatchPattern(entryOf(1.0, 4));     // 20 bytes
  shape->addHatchPattern(entryOf(1.0, 290));   // 306 bytes: 77 units of 4
  shape->addHatchPattern(entryOf(1.0, 1100));  // 1116 bytes: 140 units of 8
  const std::vector<const OdDgLinkageBytes*> all = shape->linkages().linkages(0x7D28);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(getU16(*all[0], 0), 0x1009);
  EXPECT_EQ(getU16(*all[1], 0), 0x514D);
  EXPECT_EQ(getU16(*all[2], 0), 0x528C);
  for (const OdDgLinkageBytes* b : all)
    EXPECT_EQ(b->size(), OdDgLinkageHeader::encodedSize(getU16(*b, 0)));

  // Once written, a pattern keeps its linkage through later rewrites.
  const OdDgLinkageBytes second = *all[1];
  shape->removeHatchPatternAt(0);
  EXPECT_EQ(firstPattern(*shape), second);
}

TEST_F(HatchPatternForms, AStoredHeaderThatSaysTheRestOfTheAreaStillGivesItsFlags)
{
  // Exponent flag with count 0: the linkage runs to the end of the area.
  OdDgLinkageBytes rest(24, 0);
  putU16(rest, 0, 0xD100);
  putU16(rest, 2, 0x7D28);
  rest[4] = OdDgHatchPatternEntry::kLinear;
  const double spacing = 4.0;
  std::memcpy(rest.data() + 6, &spacing, 8);
  std::vector<OdUInt8> record = graphicRecord(3, 108 + 24, 108, 0x42);
  std::copy(rest.begin(), rest.end(), record.begin() + 108);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), 0);
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  line->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  ASSERT_EQ(line->linkages().count(0x7D28), 1u);
  ASSERT_EQ(line->getHatchPatternCount(), 1u);

  line->writeHatchPatterns();
  const OdDgLinkageBytes now = firstPattern(*line);
  // A size it can say (16 bytes in words), flag 15 kept.
  EXPECT_EQ(getU16(now, 0), 0x9007);
  EXPECT_EQ(now.size(), 16u);
  line->reloadHatchPatterns(0);
  EXPECT_EQ(patternOf(*line, 0).spacing, 4.0);
}

TEST(HatchPatternFormsCorpus, StoredPatternsRewriteByteExactAndEditsKeepTheirHeaderWord)
{
  if (v8Files().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int linkages = 0, exact = 0, edits = 0;
  for (const std::string& path : v8Files())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = db->openForWrite(OdDgElementId(&stub));
      if (e.isNull() || e->linkages().count(0x7D28) == 0)
        return;
      std::vector<OdDgLinkageBytes> stored;
      for (const OdDgLinkageBytes* b : e->linkages().linkages(0x7D28))
        stored.push_back(*b);
      ASSERT_EQ(e->getHatchPatternCount(), stored.size());
      linkages += static_cast<int>(stored.size());
      if (!e->arePatternsChanged())
      {
        e->writeHatchPatterns();
        for (std::size_t i = 0; i < stored.size(); ++i)
        {
          EXPECT_EQ(*e->linkages().linkages(0x7D28)[i], stored[i]) << i;
          exact += *e->linkages().linkages(0x7D28)[i] == stored[i];
        }
      }
      // Lengths doubled: the same size, so the same header word.
      OdDgHatchPatternEntry first = *e->getHatchPatternAt(0);
      odDgPatternLinkageCodec()->scale(first, 2.0);
      e->setHatchPatternAt(0, first);
      const OdDgLinkageBytes& now = *e->linkages().linkages(0x7D28)[0];
      ASSERT_GE(now.size(), 4u);
      EXPECT_EQ(getU16(now, 0), getU16(stored[0], 0));
      edits += now != stored[0];
    });
  }
  std::printf("  pattern linkages %d, rewritten exactly %d, edited %d\n", linkages, exact, edits);
  EXPECT_GT(linkages, 300);
  EXPECT_GT(exact, 300);
  EXPECT_GT(edits, 0);
}
