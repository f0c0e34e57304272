// The pattern linkage data block of every pattern kind: its rows follow the
// flag word in a fixed order, it replaces what the output held, and a block
// read back through the pattern reader writes the same bytes again. The
// patterns of the test drawings write back as their files hold them.
#include <gtest/gtest.h>

#include <functional>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "linkages/DgPatternCodec.h"

using namespace lk;

namespace
{
// The block a pattern writes.
Bytes blockOf(const OdDgHatchPattern* p)
{
  const OdDgHatchPatternValues* v = odDgPatternValues(p);
  EXPECT_NE(v, nullptr);
  Bytes out;
  if (v)
    v->writeLinkageData(out);
  return out;
}

// Reads `block` as a file holds it (framed in a pattern linkage) and
// answers the pattern, null when the reader refuses it.
OdSmartPtr<OdDgHatchPattern> readBlock(const Bytes& block)
{
  const Bytes whole = linkage(0x7D28, block);
  OdDgHatchPatternEntry entry;
  if (!odDgPatternKindsCodec().read(whole.data(), whole.size(), entry))
    return OdSmartPtr<OdDgHatchPattern>();
  return OdSmartPtr<OdDgHatchPattern>(dynamic_cast<OdDgHatchPattern*>(entry.pattern.get()));
}

class DgHatchBlock : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DgHatchBlock, BlocksOfEveryKindReadBackAndWriteTheSameBytes)
{
  struct Case
  {
    const char* what;
    OdDgHatchPattern::PatternType kind;
    std::function<void(Bytes&)> fill;
  } cases[] = {
      {"linear", OdDgHatchPattern::kLinearPattern,
       [](Bytes& b) {
         put32(b, 0x3);
         putD(b, 2.5);
         putD(b, 0.75);
       }},
      {"cross with symbology", OdDgHatchPattern::kCrossPattern,
       [](Bytes& b) {
         put32(b, 0x1 | 0x2 | 0x4 | 0x8 | 0x80 | 0x100 | 0x200);
         for (double v : {1.0, 0.5, 2.0, 1.5})
           putD(b, v);
         put32(b, 3);
         put32(b, 2);
         put32(b, 0x11);
       }},
      {"symbol with every optional row", OdDgHatchPattern::kSymbolPattern,
       [](Bytes& b) {
         put32(b, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x800 | 0x1000 | 0x8000 | 0x2000);
         for (double v : {1.0, 0.25, 2.0, 1.25, 0.5, 7.0})
           putD(b, v);
         for (double v : {1.0, 0.0, 0.0, 0.0})
           putD(b, v);
         for (double v : {10.0, 20.0, 0.0})
           putD(b, v);
         put32(b, 4); // first index before the style value
         put32(b, 9);
         put16(b, 0x1234);
       }},
      {"DWG with lines", OdDgHatchPattern::kDWGPattern,
       [](Bytes& b) {
         put32(b, 0x2 | 0x4000 | 0x80000);
         putD(b, 0.125);
         put16(b, 2);
         for (double v : {0.5, 1.0, 2.0, 0.0, 3.0})
           putD(b, v);
         put16(b, 2);
         putD(b, 1.5);
         putD(b, -0.5);
         for (double v : {1.0, 0.0, 0.0, 1.0, 1.0})
           putD(b, v);
         put16(b, 0);
       }},
      {"proxy with its own rows", OdDgHatchPattern::kProxyPattern,
       [](Bytes& b) {
         put32(b, 0x20000 | 0x40000 | 0x00100000);
         putD(b, 6.5);
         put16(b, 0xBEEF);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Bytes block;
    c.fill(block);
    OdSmartPtr<OdDgHatchPattern> p = readBlock(block);
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p->getType(), c.kind);
    EXPECT_EQ(odDgPatternValues(p.get())->getOptionFlags(), get32(block, 0));
    EXPECT_EQ(blockOf(p.get()), block);
  }
}

TEST_F(DgHatchBlock, FlagWordsWithoutDataWriteFourBytes)
{
  for (OdUInt32 flags : {0u, 0x80000u})
  {
    Bytes block;
    put32(block, flags);
    OdSmartPtr<OdDgHatchPattern> p = readBlock(block);
    ASSERT_FALSE(p.isNull()) << flags;
    EXPECT_EQ(blockOf(p.get()), block) << flags;
  }
  // Setting 0x400 is the pattern's own (the reader leaves it clear); the
  // block carries it whole.
  OdSmartPtr<OdDgHatchPattern> proxy = createHatchPattern(OdDgHatchPattern::kProxyPattern);
  proxy->setFlag10(true);
  Bytes flag10;
  put32(flag10, 0x400);
  EXPECT_EQ(blockOf(proxy.get()), flag10);
  // 0x20 alone marks a symbol pattern, whose kind brings the values of its
  // line families and symbol scale: the block holds them under their bits,
  // and reading that block again writes it unchanged.
  Bytes symbol;
  put32(symbol, 0x20);
  OdSmartPtr<OdDgHatchPattern> p = readBlock(symbol);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->getType(), OdDgHatchPattern::kSymbolPattern);
  const Bytes once = blockOf(p.get());
  EXPECT_EQ(get32(once, 0) & 0x20u, 0x20u);
  OdSmartPtr<OdDgHatchPattern> again = readBlock(once);
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(blockOf(again.get()), once);
}

TEST_F(DgHatchBlock, PatternsMadeHereWriteTheDocumentedSizes)
{
  OdSmartPtr<OdDgHatchPattern> cross = createHatchPattern(OdDgHatchPattern::kCrossPattern);
  OdDgHatchPatternValues* v = odDgPatternValues(cross.get());
  v->setSpacing(1.0);
  v->setAngle(0.0);
  v->setSpacing2(2.0);
  v->setAngle2(1.5);
  v->setColor(5);
  const OdUInt32 flags = v->getOptionFlags();
  ASSERT_EQ(flags & 0xFFFFu, 0x20Fu);
  Bytes block = blockOf(cross.get());
  EXPECT_EQ(block.size(), 40u);
  EXPECT_EQ(get32(block, 0), flags);
  EXPECT_EQ(getD(block, 4), 1.0);
  EXPECT_EQ(getD(block, 20), 2.0);
  EXPECT_EQ(getD(block, 28), 1.5);
  EXPECT_EQ(get32(block, 36), 5u);

  OdSmartPtr<OdDgHatchPattern> dwg = createHatchPattern(OdDgHatchPattern::kDWGPattern);
  OdDgHatchPatternValues* d = odDgPatternValues(dwg.get());
  const OdUInt32 dwgFlags = d->getOptionFlags();
  const std::size_t fixed = blockOf(dwg.get()).size();
  DWGHatchLine line;
  line.angle = 0.5;
  line.dashes = {1.0, -0.5};
  d->setHatchLines({line});
  // One line of two dashes: 8 + 16 + 16 + 2 + 16 more bytes.
  EXPECT_EQ(blockOf(dwg.get()).size(), fixed + ((dwgFlags & 0x4000) ? 0 : 2) + 58);
  d->setHatchLines({});
  Bytes none = blockOf(dwg.get());
  // The count 0 and nothing else for the lines.
  EXPECT_EQ(none.size(), fixed + ((dwgFlags & 0x4000) ? 0 : 2));
}

TEST_F(DgHatchBlock, TheBlockReplacesWhatTheOutputHeld)
{
  Bytes linear;
  put32(linear, 0x3);
  putD(linear, 1.0);
  putD(linear, 0.0);
  OdSmartPtr<OdDgHatchPattern> p = readBlock(linear);
  ASSERT_FALSE(p.isNull());
  Bytes out(100, 0xAA);
  const Bytes shared = out; // a second owner of the old bytes keeps them
  odDgPatternValues(p.get())->writeLinkageData(out);
  EXPECT_EQ(out, linear);
  EXPECT_EQ(out.size(), 20u);
  EXPECT_EQ(shared, Bytes(100, 0xAA));
}

TEST_F(DgHatchBlock, ALineListTooLongForItsCountLeavesTheOutputAlone)
{
  OdSmartPtr<OdDgHatchPattern> dwg = createHatchPattern(OdDgHatchPattern::kDWGPattern);
  OdDgHatchPatternValues* d = odDgPatternValues(dwg.get());
  DWGHatchLine line;
  line.dashes.assign(0x10000, 1.0);
  d->setHatchLines({line});
  Bytes out(8, 0x55);
  EXPECT_THROW(d->writeLinkageData(out), OdError);
  EXPECT_EQ(out, Bytes(8, 0x55));
}

namespace
{
class DgHatchBlockCorpus : public DgnV8FilesFixture
{
protected:
  // Every element of every drawing, each drawing read once.
  template <class Visit>
  void forEachElement(Visit visit)
  {
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      db->readFile(OdString(path));
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        if (!e.isNull())
          visit(*e);
      });
    }
  }
};
} // namespace

TEST_F(DgHatchBlockCorpus, EveryStoredPatternWritesBackItsOwnBytes)
{
  std::size_t patterns = 0;
  forEachElement([&](OdDgElement& e) {
      for (const OdDgLinkageBytes* stored : e.linkages().linkages(0x7D28))
      {
        OdDgHatchPatternEntry entry;
        if (!odDgPatternKindsCodec().read(stored->data(), stored->size(), entry))
        {
          ADD_FAILURE() << "a stored pattern linkage does not read";
          continue;
        }
        const Bytes block = blockOf(dynamic_cast<const OdDgHatchPattern*>(entry.pattern.get()));
        ASSERT_LE(block.size() + 4, stored->size());
        // The block is the stored data; what follows is the zero fill to
        // the header's size.
        EXPECT_TRUE(std::equal(block.begin(), block.end(), stored->begin() + 4));
        for (std::size_t i = block.size() + 4; i < stored->size(); ++i)
          EXPECT_EQ((*stored)[i], 0) << i;
        ++patterns;
      }
    });
  if (patterns == 0)
    GTEST_SKIP() << "no hatch patterns in the test drawings";
  RecordProperty("patterns", static_cast<int>(patterns));
}
