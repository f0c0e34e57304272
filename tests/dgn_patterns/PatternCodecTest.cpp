// Element records read their hatch patterns through the pattern kinds once
// the module runs, and write them back: unedited, as the file holds them;
// edited, with the edit.
#include <gtest/gtest.h>

#include <cstdio>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "linkages/DgAreaLinkages.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "record/DgElementRecord.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "linkages/DgPatternCodec.h"
#include "../dgn_testkit/LinkageBytes.h"

using namespace lk;

namespace
{
std::vector<Bytes> patternLinkages(const OdDgElement& e)
{
  std::vector<Bytes> out;
  for (const OdDgLinkageBytes* b : e.linkages().linkages(0x7D28))
    out.push_back(*b);
  return out;
}

OdDgElementPtr newElement()
{
  return OdDgElementPtr(OdDgApplicationData::desc()->create().get());
}

OdDgElementPtr writeAndReadBack(const OdDgElement& e)
{
  OdDgByteArray bytes;
  e.writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdDgElementPtr back = newElement();
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return back;
}
} // namespace

TEST(DgPatternCodec, TheRunningModuleReadsAndWritesElementPatterns)
{
  OdDgModuleScope module;
  ASSERT_EQ(odDgPatternLinkageCodec(), &odDgPatternKindsCodec());

  OdDgElementPtr made = newElement();
  Bytes cross;
  put32(cross, 0xF); // both spacings and angles: a cross pattern
  putD(cross, 2.0);
  putD(cross, 0.5);
  putD(cross, 3.0);
  putD(cross, 1.0);
  Bytes dwg;
  put32(dwg, 0x4000 | 0x2); // angle and hatch lines: a DWG pattern
  putD(dwg, 0.25);
  put16(dwg, 1);
  for (double v : {0.1, 1.0, 2.0, 0.0, 4.0})
    putD(dwg, v);
  put16(dwg, 2);
  putD(dwg, 1.5);
  putD(dwg, -0.5);
  put32(dwg, 0); // files fill a linkage to whole 8 bytes
  ASSERT_EQ(made->addRawLinkage(0x7D28, cross.data(), cross.size()), eOk);
  ASSERT_EQ(made->addRawLinkage(0x7D28, dwg.data(), dwg.size()), eOk);
  // As a file holds them.
  OdDgElementPtr e = writeAndReadBack(*made);
  const std::vector<Bytes> stored = patternLinkages(*e);

  ASSERT_EQ(e->getHatchPatternCount(), 2u);
  EXPECT_EQ(e->getHatchPatternAt(0)->type, OdDgHatchPatternEntry::kCross);
  EXPECT_EQ(e->getHatchPatternAt(1)->type, OdDgHatchPatternEntry::kDWG);
  const OdDgHatchPattern* p = dynamic_cast<const OdDgHatchPattern*>(e->getHatchPatternAt(0)->pattern.get());
  ASSERT_NE(p, nullptr);
  ASSERT_NE(odDgPatternValues(p), nullptr);
  EXPECT_DOUBLE_EQ(odDgPatternValues(p)->getSpacing2(), 3.0);
  const OdDgHatchPattern* d = dynamic_cast<const OdDgHatchPattern*>(e->getHatchPatternAt(1)->pattern.get());
  ASSERT_EQ(odDgPatternValues(d)->getHatchLines().size(), 1u);
  EXPECT_EQ(odDgPatternValues(d)->getHatchLines()[0].dashes.size(), 2u);

  // Unedited and written again: the same linkages.
  e->setHatchPatternAt(1, *e->getHatchPatternAt(1));
  EXPECT_EQ(patternLinkages(*e), stored);

  // An edit reaches the record and is read again from it.
  OdDgHatchPatternEntry edited = *e->getHatchPatternAt(0);
  OdSmartPtr<OdDgHatchPattern> copy = odDgPatternValues(p)->clone();
  odDgPatternValues(copy.get())->setSpacing2(7.5);
  edited.pattern = OdRxObjectPtr(copy.get());
  e->setHatchPatternAt(0, edited);
  OdDgElementPtr back = writeAndReadBack(*e);
  ASSERT_EQ(back->getHatchPatternCount(), 2u);
  const OdDgHatchPattern* b = dynamic_cast<const OdDgHatchPattern*>(back->getHatchPatternAt(0)->pattern.get());
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(odDgPatternValues(b)->getSpacing2(), 7.5);
  EXPECT_DOUBLE_EQ(odDgPatternValues(b)->getSpacing(), 2.0);
  EXPECT_EQ(patternLinkages(*back)[1], stored[1]);
}

TEST(DgPatternCodec, EntriesItCannotHoldAreRefusedAndMalformedBytesGiveNoPattern)
{
  OdDgModuleScope module;
  const OdDgPatternKindsCodec& codec = odDgPatternKindsCodec();
  OdDgHatchPatternEntry empty;
  EXPECT_THROW(codec.write(empty), OdError);
  empty.pattern = OdRxObjectPtr(OdDgPatternLinkageImpl::createObject().get()); // not a pattern
  EXPECT_THROW(codec.write(empty), OdError);
  codec.scale(empty, 2.0); // nothing to scale: no effect, no fault

  // Hatch lines counted past the bytes: refused, no pattern made.
  Bytes bad;
  put32(bad, 0x4000);
  put16(bad, 60000);
  const Bytes whole = linkage(0x7D28, bad);
  OdDgHatchPatternEntry out;
  EXPECT_FALSE(codec.read(whole.data(), whole.size(), out));
  EXPECT_TRUE(out.pattern.isNull());
  EXPECT_FALSE(codec.read(nullptr, 0, out));
  EXPECT_FALSE(codec.read(whole.data(), 3, out));
}

TEST(DgPatternCodec, CorpusPatternsReadThroughTheElementAndComeBackUnedited)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int linkages = 0, exact = 0, fillOnly = 0, scaled = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = db->openForWrite(OdDgElementId(&stub));
      if (e.isNull() || e->linkages().count(0x7D28) == 0)
        return;
      const std::vector<Bytes> stored = patternLinkages(*e);
      linkages += static_cast<int>(stored.size());
      // Every pattern linkage of the corpus is a pattern of its kind.
      ASSERT_EQ(e->getHatchPatternCount(), stored.size());
      for (std::size_t i = 0; i < stored.size(); ++i)
      {
        OdSmartPtr<OdDgPatternLinkageImpl> l =
            OdDgPatternLinkageImpl::cast(odDgCreateLinkage(stored[i].data(), stored[i].size()).get());
        ASSERT_FALSE(l.isNull());
        EXPECT_EQ(static_cast<int>(e->getHatchPatternAt(i)->type), static_cast<int>(l->getHatchPattern()->getType()));
      }
      if (e->arePatternsChanged())
      {
        // Read in other units: the lengths were scaled, the bytes differ.
        ++scaled;
        return;
      }
      e->setHatchPatternAt(0, *e->getHatchPatternAt(0));
      const std::vector<Bytes> written = patternLinkages(*e);
      ASSERT_EQ(written.size(), stored.size());
      for (std::size_t i = 0; i < stored.size(); ++i)
      {
        if (written[i] == stored[i])
        {
          ++exact;
          continue;
        }
        // Writers that left memory in the last bytes of the fill: equal up
        // to a tail of at most 7 bytes this system writes as zeros.
        const Bytes& w = written[i];
        const Bytes& s = stored[i];
        ASSERT_EQ(w.size(), s.size());
        std::size_t first = 0;
        while (w[first] == s[first])
          ++first;
        EXPECT_LE(w.size() - first, 7u);
        for (std::size_t k = first; k < w.size(); ++k)
          EXPECT_EQ(w[k], 0);
        ++fillOnly;
      }
    });
  }
  std::printf("  pattern linkages %d: exact %d, fill only %d, elements in scaled units %d\n", linkages, exact,
              fillOnly, scaled);
  EXPECT_GT(linkages, 300);
  EXPECT_GT(exact, 300);
}
