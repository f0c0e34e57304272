// The modeler module: its start and stop, the published creator, the
// rendering parameters, and how embedded body data is recognised and
// answered without a modeler kit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "../dgn_testkit/SmartSolidsKit.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "cells/DgSmartSolid.h"
#include "module/DgModule.h"
#include "solids/DgModelerGeometry.h"

namespace
{
// Loading and unloading both go by this name, so SetUp and TearDown act on the same module entry.
const OdString kModule(L"TG_ModelerGeometry");
const OdString kService(L"OdDgModelerGeometryCreator");

using solidstest::codeOf;

// Writes the prefix and then the data, and leaves the position at the first data byte. With prefix
// "xyz" a reader starts at offset 3, so code that goes back to offset 0 instead of its starting
// place fails the tell() checks.
OdSmartPtr<OdMemoryStream> streamOf(const std::string& prefix, const std::string& data)
{
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create();
  s->putBytes(prefix.data(), prefix.size());
  s->putBytes(data.data(), data.size());
  s->seek(OdInt64(prefix.size()), OdDb::kSeekFromStart);
  return s;
}

// The library's classes, and the module entered and loaded for the test;
// the last load is given back at the end.
class ModelerModule : public ::testing::Test
{
protected:
  // The module is registered before it is loaded by name. The parameters are saved last, so a
  // non-null modeler means that saved holds the values TearDown must put back, unless a later step
  // failed.
  void SetUp() override
  {
    odDgRegisterModelerGeometryModule();
    module = odrxDynamicLinker()->loadModule(kModule, true);
    ASSERT_FALSE(module.isNull());
    modeler = dynamic_cast<DgModelerModule*>(module.get());
    ASSERT_NE(modeler, nullptr);
    modeler->getRenderParams(saved);
  }
  void TearDown() override
  {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, when modeler may still be
    // null. The parameters are put back while the module is still held, because modeler is a raw
    // pointer into it.
    if (modeler)
      modeler->setRenderParams(&saved);
    // The fixture's own reference goes before the unload; modeler must not be used from here on.
    module.release();
    // Repeats until the linker reports that nothing was unloaded, so extra loads do not carry over
    // into the next test.
    while (odrxDynamicLinker()->unloadModule(kModule))
    {
    }
  }
  // Goes through the service dictionary, as a client would, instead of naming the class. The
  // result is null when the service is absent or its entry is not a class.
  OdSmartPtr<OdDgModelerGeometryCreator> creator()
  {
    OdRxClass* cls = dynamic_cast<OdRxClass*>(odrxServiceDictionary()->getAt(kService).get());
    if (!cls)
      return OdSmartPtr<OdDgModelerGeometryCreator>();
    OdRxObjectPtr made = cls->create();
    // The returned pointer takes its own reference before made gives up the one from create(), so
    // the object outlives this function.
    return OdSmartPtr<OdDgModelerGeometryCreator>(dynamic_cast<OdDgModelerGeometryCreator*>(made.get()));
  }

  // Declared first and therefore destroyed last, after the module pointer below it.
  OdDgModuleScope library;
  OdRxModulePtr module;
  // Borrowed from module and owns nothing; null until the cast in SetUp succeeds.
  DgModelerModule* modeler = nullptr;
  OdDgModelerRenderParams saved;
};
} // namespace

TEST(ModelerRenderParams, DefaultsAndComparison)
{
  const OdDgModelerRenderParams p;
  EXPECT_EQ(p.gridLineLimit, 10000u);
  EXPECT_EQ(p.maxEdgeLength, 100000.0);
  EXPECT_EQ(p.angleTolerance, 360.0);
  EXPECT_EQ(p.deviation, 0.0);
  EXPECT_EQ(p.secondTolerance, 0.0);
  EXPECT_EQ(p.smallSetting, 0u);
  EXPECT_EQ(p.countSetting, 0u);
  EXPECT_TRUE(p.deviationFromContext);
  EXPECT_FALSE(p.extraFlag);
  EXPECT_TRUE(p.useForShading);

  // Every field takes part in the comparison.
  const std::function<void(OdDgModelerRenderParams&)> changes[] = {
    [](OdDgModelerRenderParams& q) { q.gridLineLimit = 1; },
    [](OdDgModelerRenderParams& q) { q.maxEdgeLength = 1; },
    [](OdDgModelerRenderParams& q) { q.angleTolerance = 1; },
    [](OdDgModelerRenderParams& q) { q.deviation = 1; },
    [](OdDgModelerRenderParams& q) { q.secondTolerance = 1; },
    [](OdDgModelerRenderParams& q) { q.smallSetting = 1; },
    [](OdDgModelerRenderParams& q) { q.countSetting = 1; },
    [](OdDgModelerRenderParams& q) { q.deviationFromContext = false; },
    [](OdDgModelerRenderParams& q) { q.extraFlag = true; },
    [](OdDgModelerRenderParams& q) { q.useForShading = false; },
  };
  int i = 0;
  for (const auto& change : changes)
  {
    // A fresh default record each time, so exactly one field differs from p. With a reused record,
    // earlier changes would hide a field that the comparison ignores.
    OdDgModelerRenderParams q;
    change(q);
    // The index names the failing row: "field 3" is deviation.
    EXPECT_NE(q, p) << "field " << i;
    ++i;
  }
}

TEST_F(ModelerModule, StartRegistersTheCreatorsAndPublishesTheService)
{
  ASSERT_NE(OdDgModelerGeometryCreatorImpl::desc(), nullptr);
  ASSERT_NE(OdDgModelerGeometryCreatorABImpl::desc(), nullptr);
  EXPECT_EQ(OdDgModelerGeometryCreatorABImpl::desc()->myParent(), OdDgModelerGeometryCreatorImpl::desc());
  EXPECT_EQ(OdDgModelerGeometryCreatorImpl::desc()->myParent(), OdDgModelerGeometryCreator::desc());
  // The dictionary holds the class object itself, not an instance; creator() relies on this when
  // it calls create() on the entry.
  EXPECT_EQ(odrxServiceDictionary()->getAt(kService).get(), OdDgModelerGeometryCreatorABImpl::desc());
  EXPECT_EQ(module->moduleName(), kModule);
  EXPECT_EQ(module->sysData(), nullptr);

  // A second start finds its classes registered; a second stop finds them
  // gone.
  EXPECT_EQ(codeOf([&] { module->initApp(); }), eExtendedError);
  // The refused second start leaves the first registration in place.
  EXPECT_NE(OdDgModelerGeometryCreatorImpl::desc(), nullptr);
  module->uninitApp();
  EXPECT_EQ(OdDgModelerGeometryCreatorImpl::desc(), nullptr);
  EXPECT_EQ(OdDgModelerGeometryCreatorABImpl::desc(), nullptr);
  EXPECT_TRUE(odrxServiceDictionary()->getAt(kService).isNull());
  EXPECT_EQ(codeOf([&] { module->uninitApp(); }), eNotInitializedYet);
  // Started again so that the fixture is left with a running module; stopping a stopped one raises
  // eNotInitializedYet, as just shown.
  module->initApp();
  EXPECT_EQ(odrxServiceDictionary()->getAt(kService).get(), OdDgModelerGeometryCreatorABImpl::desc());
}

TEST_F(ModelerModule, PublishedCreatorKeepsTheModuleAndAnswersKindThree)
{
  // The linker and the fixture may already hold references, so the counts below are compared with
  // this one and not with fixed numbers.
  const long before = module->numRefs();
  {
    OdSmartPtr<OdDgModelerGeometryCreator> published = creator();
    ASSERT_FALSE(published.isNull());
    EXPECT_TRUE(published->isKindOf(OdDgModelerGeometryCreatorABImpl::desc()));
    EXPECT_EQ(published->getCreatorKind(), 3);
    // A living published creator holds one reference to the module.
    EXPECT_EQ(module->numRefs(), before + 1);
    OdRxObjectPtr plain = OdDgModelerGeometryCreatorImpl::desc()->create();
    OdDgModelerGeometryCreator* impl = dynamic_cast<OdDgModelerGeometryCreator*>(plain.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->getCreatorKind(), 3);
    // The count has not moved: the plain creator takes no reference, though it answers the same
    // kind.
    EXPECT_EQ(module->numRefs(), before + 1);
  }
  // Both creators died with the inner scope, and the published one gave its reference back.
  EXPECT_EQ(module->numRefs(), before);
}

TEST_F(ModelerModule, RenderParamsGoToBothCopies)
{
  // The three values set here differ from the defaults 0.0, true and 10000, so a copy left at its
  // defaults cannot pass.
  OdDgModelerRenderParams p;
  p.deviation = 0.5;
  p.deviationFromContext = false;
  p.gridLineLimit = 7;
  EXPECT_EQ(modeler->setRenderParams(&p), eOk);
  OdDgModelerRenderParams back, sat;
  modeler->getRenderParams(back);
  modeler->getSatRenderParams(sat);
  EXPECT_EQ(back, p);
  EXPECT_EQ(sat, p);
  // No record: nothing changes.
  EXPECT_EQ(modeler->setRenderParams(nullptr), eOk);
  modeler->getRenderParams(back);
  EXPECT_EQ(back, p);
  // With no CallRenderParams alive, both arguments lead to the stored values.
  EXPECT_EQ(DgModelerModule::effectiveRenderParams(true), p);
  EXPECT_EQ(DgModelerModule::effectiveRenderParams(false), p);
}

TEST_F(ModelerModule, CallParamsHoldForTheirThreadAndScopeOnly)
{
  OdDgModelerRenderParams global;
  modeler->getRenderParams(global);
  // Outer and inner get different deviations, 0.25 and 0.125, so each check can tell which record
  // is in force.
  OdDgModelerRenderParams outer = global;
  outer.deviation = 0.25;
  OdDgModelerRenderParams inner = global;
  inner.deviation = 0.125;
  inner.deviationFromContext = false;
  {
    DgModelerModule::CallRenderParams a(outer);
    EXPECT_EQ(DgModelerModule::effectiveRenderParams(false), outer);
    {
      DgModelerModule::CallRenderParams b(inner);
      EXPECT_EQ(DgModelerModule::effectiveRenderParams(true), inner);
      OdDgModelerRenderParams seen;
      // Runs while both overrides are alive on the test's thread, yet the new thread gets the
      // process-wide values.
      std::thread other([&] { seen = DgModelerModule::effectiveRenderParams(true); });
      // The join comes before seen is read, so the two threads never touch it at the same time.
      other.join();
      EXPECT_EQ(seen, global);
    }
    // The end of b brings back outer, not the process-wide values: the overrides nest.
    EXPECT_EQ(DgModelerModule::effectiveRenderParams(false), outer);
    // The process-wide copies never moved.
    OdDgModelerRenderParams now;
    modeler->getRenderParams(now);
    EXPECT_EQ(now, global);
  }
  EXPECT_EQ(DgModelerModule::effectiveRenderParams(false), global);
}

TEST_F(ModelerModule, CreatorRecognisesTheDataAndReadsNoBody)
{
  struct Case
  {
    const char* name;
    std::string data;
    bool satFirst;
    OdResult result;
  };
  // The length 4 is needed because the literal contains zero bytes; without it the string would
  // end after the first byte.
  const std::string binary = std::string("ACIS BinaryFile") + std::string("\x07\x00\x00\x00", 4);
  // No reader takes any of them here: each is refused as input (no
  // modeler-failure answer either, as no attempt throws).
  const Case cases[] = {
    {"empty", "", true, eInvalidInput},
    {"binary sat", binary, true, eInvalidInput},
    {"binary asm", "ASM BinaryFile4 rest", false, eInvalidInput},
    {"text 700", "700 0 1 0\n", true, eInvalidInput},
    {"text 105 xt first", "105 0 1 0\n", false, eInvalidInput},
    {"text of a release no modeler reads", "300 0 1 0\n", true, eInvalidInput},
    {"other data", "**PART1;MC=unknown", false, eInvalidInput},
    {"other data sat first", "**PART1;MC=unknown", true, eInvalidInput},
  };
  OdSmartPtr<OdDgModelerGeometryCreator> c = creator();
  ASSERT_FALSE(c.isNull());
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    OdSmartPtr<OdMemoryStream> s = streamOf("xyz", k.data);
    // A new array for each case, so the emptiness check concerns this call alone.
    OdDgModelerGeometryPtrArray bodies;
    EXPECT_EQ(c->createModelerGeometries(bodies, s.get(), nullptr, k.satFirst), k.result);
    EXPECT_TRUE(bodies.isEmpty());
    // A refused call leaves the stream at offset 3, where the data begins.
    EXPECT_EQ(s->tell(), 3u);
  }
  OdDgModelerGeometryPtrArray bodies;
  // A null stream gets the same answer as an empty one.
  EXPECT_EQ(c->createModelerGeometries(bodies, nullptr, nullptr, true), eInvalidInput);
  EXPECT_TRUE(bodies.isEmpty());
}

TEST(ModelerData, RecognitionGivesKindAndVersionWord)
{
  struct Case
  {
    std::string data;
    OdDgModelerDataKind kind;
    OdInt32 word;
  };
  // The top digit gives the form, 1 for text and 2 for binary, and the low part the release: "700
  // 0 1 0" gives 0x10000A00. Leading blanks are skipped. Binary data gives no release here, and
  // "300 0 1 0" still counts as text although its word is 0.
  const Case cases[] = {
    {"", OdDgModelerDataKind::kEmpty, 0},
    {"ACIS BinaryFile....", OdDgModelerDataKind::kSatBinary, 0x20000000},
    {"ASM BinaryFile4", OdDgModelerDataKind::kSatBinary, 0x20000000},
    // One byte short of a header.
    {"ACIS BinaryFil", OdDgModelerDataKind::kOther, 0},
    {"700 0 1 0", OdDgModelerDataKind::kSatText, 0x10000A00},
    {"  105 0 1 0", OdDgModelerDataKind::kSatText, 0x10000100},
    {"600\n", OdDgModelerDataKind::kSatText, 0x10000900},
    {"300 0 1 0", OdDgModelerDataKind::kSatText, 0},
    // Too many digits for a release, or no separator after it.
    {"1234567 0", OdDgModelerDataKind::kOther, 0},
    {"700", OdDgModelerDataKind::kOther, 0},
    {"700x", OdDgModelerDataKind::kOther, 0},
    {"T51 : TRANSMIT FILE", OdDgModelerDataKind::kOther, 0},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.data);
    OdSmartPtr<OdMemoryStream> s = streamOf("ab", k.data);
    // Starts at -1, so an expected 0 shows that the function wrote it.
    OdInt32 word = -1;
    EXPECT_EQ(odDgRecogniseModelerData(s.get(), word), k.kind);
    EXPECT_EQ(word, k.word);
    EXPECT_EQ(s->tell(), 2u);
  }
  OdInt32 word = -1;
  EXPECT_EQ(odDgRecogniseModelerData(nullptr, word), OdDgModelerDataKind::kEmpty);
  EXPECT_EQ(word, 0);
}

TEST(ModelerData, SatVersionWordFromTheModelersWord)
{
  struct Case
  {
    OdUInt32 kit;
    OdInt32 word;
  };
  // The low part is the release number and the high byte the form. In 0x010002BC, 0x2BC is 700,
  // which gives 0xA00, and 0x01 gives the leading 1. With 0x81 in the high byte the lead becomes
  // 3. 0x0100012C is release 300, which has no code, so the whole word is 0.
  const Case cases[] = {
    {0x010002BC, 0x10000A00}, {0x020002BC, 0x20000A00}, {0x810002BC, 0x30000A00}, {0x820002BC, 0x40000A00},
    {0x01000069, 0x10000100}, {0x0100006A, 0x10000200}, {0x0100006B, 0x10000300}, {0x010000C9, 0x10000400},
    {0x01000190, 0x10000600}, {0x010001F4, 0x10000700}, {0x02000258, 0x20000900},
    // Text is tested before binary.
    {0x030002BC, 0x10000A00},
    // No form, or a release without a code.
    {0x000002BC, 0}, {0x800002BC, 0}, {0x0100012C, 0}, {0x01000000, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(odDgSatVersionFromKitWord(k.kit), k.word) << std::hex << k.kit;
}

TEST(ModelerData, SatWordsHaveTheirHighBitsSet)
{
  struct Case
  {
    OdInt32 word;
    bool sat;
  };
  // A bit in the top four decides: 0x0FFFFFFF fails with every lower bit set. 0xF0000000 is
  // negative as a signed word and must still pass, so a plain "greater than" test would not do.
  const Case cases[] = {{0x10000A00, true},  {0x20000A00, true},          {0x40000A00, true},
                        {OdInt32(0xF0000000u), true}, {0x0200000A, false}, {0x05000004, false},
                        {0x0FFFFFFF, false}, {0, false}};
  for (const Case& k : cases)
    EXPECT_EQ(odDgIsSatVersionWord(k.word), k.sat) << std::hex << k.word;
}

TEST_F(ModelerModule, SmartSolidBodiesFallBackWithoutAModeler)
{
  const std::string text = "700 0 1 0\nbody\n";
  // The fixture has the module loaded and the text is of a recognised form, so the null result
  // comes from the body not being read, not from a missing service.
  EXPECT_TRUE(odDgCreateModelerGeometry(std::vector<OdUInt8>(text.begin(), text.end())).isNull());
  EXPECT_TRUE(odDgCreateModelerGeometry(std::vector<OdUInt8>()).isNull());
}
