// The reference keys under which referenced-model blocks are remembered and
// the list of references being imported: what a key is made of, which
// switches part blocks, the nesting allowance, the cycle check by file and
// model, set-aside and restore, and the bracket that cuts loops and chains
// too long.
#include <gtest/gtest.h>

#include <deque>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <vector>

#include "ImportTestKit.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "references/DgnReferenceImport.h"
#include "viewflags/OdDgnImportViewFlags.h"

using namespace TD_DGN_IMPORT;
namespace fs = std::filesystem;

namespace
{
// Ids of chosen handles in databases of chosen file names, and an import
// context around a stand-in importer. The list is empty again at the end
// of each test.
class XRefImportList : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(getXRefImportDepth(), 0u);
    folder = fs::temp_directory_path() / ("xref_list_" + std::to_string(::getpid()));
    fs::create_directories(folder / "sub");
    first = services->createDatabase();
    first->setFilename(OdString((folder / "a.dgn").string().c_str()));
    second = services->createDatabase();
    second->setFilename(OdString((folder / "b.dgn").string().c_str()));
  }
  void TearDown() override
  {
    while (getXRefImportDepth() > 0)
      popXRefImport();
    restoreSetAsideXRefImport();
    while (getXRefImportDepth() > 0)
      popXRefImport();
    while (importContextDepth() > 0)
      popImportContext();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // An element id of `db` (none: no database) with the handle.
  OdDgElementId id(OdUInt64 handle, OdDgDatabase* db = nullptr)
  {
    stubs.emplace_back();
    stubs.back().handle = handle;
    stubs.back().database = db;
    return OdDgElementId(&stubs.back());
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr first, second;
  fs::path folder;
  std::deque<OdDgElementStub> stubs;
  importtest::IdKit ids;
  DgnImporter importer;
};

TEST_F(XRefImportList, AKeyIsTheTextTheModelTheSecondElementTheSuffixAndTheSwitches)
{
  pushImportContext(&importer, false);
  struct Case
  {
    const char* what;
    OdUInt64 model, second;
    const wchar_t* suffix;
    const wchar_t* want;
  };
  const Case cases[] = {
      {"handles in their two forms", 0x2ABu, 0xC1u, L"", L"f.dgnGroup000002ABc1" L"11111001111"},
      {"only the low 32 bits count", 0x1234ABCD5ull, 0x700000010ull, L"", L"f.dgnGroup234ABCD510" L"11111001111"},
      {"no second element is 0", 0x10u, 0, L"", L"f.dgnGroup000000100" L"11111001111"},
      {"the suffix before the switches", 0x10u, 0xFFu, L"|L1", L"f.dgnGroup00000010ff|L1" L"11111001111"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgElementId secondId = c.second ? id(c.second) : OdDgElementId();
    EXPECT_EQ(composeXRefKey(L"f.dgnGroup", id(c.model), secondId, c.suffix), OdString(c.want));
  }
}

TEST_F(XRefImportList, AModelShownWithAndWithoutFillsGetsTwoBlocks)
{
  // Without an import nothing is stored or found.
  const OdDgElementId model = id(0x40), levels = id(0x41);
  setXRefBlock(L"f.dgn", model, levels, L"", ids.dbId(0x100));
  EXPECT_TRUE(findXRefBlock(L"f.dgn", model, levels, L"").isNull());

  pushImportContext(&importer, false);
  const OdDbObjectId filled = ids.dbId(0x200), plain = ids.dbId(0x201);
  EXPECT_EQ(xrefSwitchSignature().left(6), OdString(L"111110"));
  setXRefBlock(L"f.dgn", model, levels, L"", filled);
  OdDgnImportViewFlags noFill = OdDgnImportViewFlags::getCurrent();
  noFill.setShowFill(false);
  noFill.pushCurrent();
  EXPECT_EQ(xrefSwitchSignature().left(6), OdString(L"111100"));
  EXPECT_TRUE(findXRefBlock(L"f.dgn", model, levels, L"").isNull());
  setXRefBlock(L"f.dgn", model, levels, L"", plain);
  EXPECT_EQ(findXRefBlock(L"f.dgn", model, levels, L""), plain);
  OdDgnImportViewFlags::popCurrent();
  EXPECT_EQ(findXRefBlock(L"f.dgn", model, levels, L""), filled);
  EXPECT_EQ(currentImportContext()->xrefBlocks.size(), 2u);

  // A later block replaces the one stored under an equal key; another
  // suffix is another key.
  setXRefBlock(L"f.dgn", model, levels, L"", plain);
  EXPECT_EQ(findXRefBlock(L"f.dgn", model, levels, L""), plain);
  EXPECT_TRUE(findXRefBlock(L"f.dgn", model, levels, L"mask").isNull());
}

TEST_F(XRefImportList, ConstructionsShownOrNotPartBlocksToo)
{
  // Construction elements come or stay away by the switch: a block made
  // without them cannot serve an attachment that shows them.
  pushImportContext(&importer, false);
  const OdString shown = xrefSwitchSignature();
  OdDgnImportViewFlags flags = OdDgnImportViewFlags::getCurrent();
  flags.setShowConstructions(false);
  flags.pushCurrent();
  EXPECT_EQ(xrefSwitchSignature().left(6), shown.left(6));
  EXPECT_NE(xrefSwitchSignature(), shown);
}

TEST_F(XRefImportList, EachEntryMustAllowTheLevelsFromItToTheEnd)
{
  struct Case
  {
    const char* what;
    std::vector<OdUInt32> depths;
    bool allowed;
  };
  const Case cases[] = {
      {"empty", {}, true},          {"one of one", {1}, true},        {"one of none", {0}, false},
      {"3 2 1", {3, 2, 1}, true},   {"3 1 1", {3, 1, 1}, false},      {"2 2", {2, 2}, true},
      {"1 5", {1, 5}, false},       {"65535 0", {65535, 0}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    for (OdUInt32 d : c.depths)
      pushXRefImport(L"f.dgn", id(0x10), OdDgElementId(), id(0x20), d, L"");
    EXPECT_EQ(getXRefImportDepth(), c.depths.size());
    EXPECT_EQ(isXRefNestingAllowed(), c.allowed);
    for (std::size_t i = 0; i < c.depths.size(); ++i)
      popXRefImport();
  }
  // A pop on an empty list does nothing.
  popXRefImport();
  EXPECT_EQ(getXRefImportDepth(), 0u);
}

TEST_F(XRefImportList, AModelUpTheChainIsBeingImportedWhateverTheRestOfItsKey)
{
  const OdString path = first->getFilename();
  const OdDgElementId model = id(0x51, first.get());
  EXPECT_FALSE(isXRefBeingImported(path, model));
  // The entry carries a named group, a level table, a level-mask suffix and
  // the switches: none of them hides the file and model.
  pushXRefImport(path + L"Group", model, id(0x99), id(0x77), 4, L"|mask");
  pushXRefImport(second->getFilename(), id(0x60, second.get()), OdDgElementId(), id(0x78), 4, L"");
  struct Case
  {
    const char* what;
    OdString path;
    OdDgElementId model;
    bool imported;
  };
  const OdString otherSpelling((folder / "sub" / ".." / "." / "a.dgn").string().c_str());
  const Case cases[] = {
      {"same file and model", path, id(0x51, first.get()), true},
      {"the same file spelt otherwise", otherSpelling, id(0x51), true},
      {"the second entry", second->getFilename(), id(0x60), true},
      {"another model of the file", path, id(0x52), false},
      {"the model's handle in another file", second->getFilename(), id(0x51), false},
      {"the high bits do not count", path, id(0x100000051ull), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isXRefBeingImported(c.path, c.model), c.imported);
  }
}

TEST_F(XRefImportList, AttachmentsAreReadByIndexAndTheLastCanBeSetAside)
{
  const OdDgElementId outer = id(0x31), inner = id(0x32);
  pushXRefImport(L"a", id(1), OdDgElementId(), outer, 2, L"");
  pushXRefImport(L"b", id(2), OdDgElementId(), inner, 1, L"");
  EXPECT_EQ(getXRefImportAttachment(0), outer);
  EXPECT_EQ(getXRefImportAttachment(1), inner);
  EXPECT_TRUE(getXRefImportAttachment(2).isNull());
  EXPECT_TRUE(getXRefImportKey(2).isEmpty());

  setAsideLastXRefImport();
  EXPECT_EQ(getXRefImportDepth(), 1u);
  EXPECT_EQ(getXRefImportAttachment(0), outer);
  restoreSetAsideXRefImport();
  ASSERT_EQ(getXRefImportDepth(), 2u);
  EXPECT_EQ(getXRefImportAttachment(1), inner);
  EXPECT_TRUE(getXRefImportKey(1).find(L"b00000002") == 0);
  // The slot is empty after a restore: a second one appends nothing.
  restoreSetAsideXRefImport();
  EXPECT_EQ(getXRefImportDepth(), 2u);

  popXRefImport();
  popXRefImport();
  setAsideLastXRefImport();
  restoreSetAsideXRefImport();
  EXPECT_EQ(getXRefImportDepth(), 0u);
}

TEST_F(XRefImportList, TheSetAsideScopeRestoresAlsoWhenItsWorkThrowsAndWhenNested)
{
  const OdDgElementId outer = id(0x31), inner = id(0x32);
  pushXRefImport(L"a", id(1), OdDgElementId(), outer, 2, L"");
  pushXRefImport(L"b", id(2), OdDgElementId(), inner, 1, L"");
  try
  {
    XRefImportSetAsideScope aside;
    EXPECT_EQ(getXRefImportDepth(), 1u);
    {
      // A set-aside and restore inside uses the same one slot.
      XRefImportSetAsideScope again;
      EXPECT_EQ(getXRefImportDepth(), 0u);
    }
    EXPECT_EQ(getXRefImportAttachment(0), outer);
    throw OdError(eInvalidInput);
  }
  catch (const OdError&)
  {
  }
  ASSERT_EQ(getXRefImportDepth(), 2u);
  EXPECT_EQ(getXRefImportAttachment(1), inner);
}

TEST_F(XRefImportList, TheBracketPopsWhatItPushedAndRefusesLoopsAndDepth)
{
  const OdDgElementId host = id(0x10, first.get());
  const OdDgElementId inA = id(0x20, first.get()), inB = id(0x30, second.get());
  try
  {
    DgnReferenceNestingScope outer(L"a", inA, OdDgElementId(), id(0x1), 1, L"", host);
    ASSERT_TRUE(outer.entered());
    EXPECT_EQ(getXRefImportDepth(), 1u);
    EXPECT_TRUE(isXRefNestingAllowed());
    // The model on the list, and the model the list started from.
    DgnReferenceNestingScope again(L"a-other", inA, id(0x5), id(0x2), 5, L"x", host);
    EXPECT_FALSE(again.entered());
    DgnReferenceNestingScope root(L"h", host, OdDgElementId(), id(0x3), 5, L"", host);
    EXPECT_FALSE(root.entered());
    const OdDgElementId innerAttachment = id(0x4);
    DgnReferenceNestingScope inner(L"b", inB, OdDgElementId(), innerAttachment, 0, L"", host);
    ASSERT_TRUE(inner.entered());
    EXPECT_EQ(getXRefImportAttachment(1), innerAttachment);
    // Entry 0 allows one level under it, entry 1 none.
    EXPECT_FALSE(isXRefNestingAllowed());
    throw OdError(eInvalidInput);
  }
  catch (const OdError&)
  {
  }
  EXPECT_EQ(getXRefImportDepth(), 0u);
  // Once the list is empty the host is no longer the start of a chain.
  EXPECT_FALSE(isXRefBeingImported(first->getFilename(), host));

  // However large the stored nest depths, the list stops at its cap.
  std::vector<std::unique_ptr<DgnReferenceNestingScope>> chain;
  for (OdUInt32 i = 0; i < kMaxReferenceNesting + 3; ++i)
  {
    chain.push_back(std::make_unique<DgnReferenceNestingScope>(L"f", id(0x100 + i, second.get()), OdDgElementId(),
                                                                id(0x200 + i), 65535, L"", host));
    EXPECT_EQ(chain.back()->entered(), i < kMaxReferenceNesting) << i;
  }
  EXPECT_EQ(getXRefImportDepth(), kMaxReferenceNesting);
  chain.clear();
  EXPECT_EQ(getXRefImportDepth(), 0u);
}
} // namespace
