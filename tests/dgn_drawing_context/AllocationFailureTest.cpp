// Copies the drawing data and the element's reactor list make report a
// failed allocation as the library's out-of-memory error. The allocator of
// this test program can be told to refuse one allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "database/DgMaterialAssignments.h"
#include "elements/DgElementReactor.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "../dgn_testkit/TestAllocator.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"


namespace
{
class QuietReactor : public OdDgElementReactor
{
};
} // namespace

TEST(AllocationFailure, CopyingDrawingDataReportsOutOfMemory)
{
  OdDgModuleScope module;
  OdGiAuxDataForDgDatabasePtr source = OdGiAuxDataForDgDatabase::createObject();
  source->setColorAdjustment(0.25, 0.5, 0.75);
  OdGiAuxDataForDgDatabasePtr target = OdGiAuxDataForDgDatabase::createObject();
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] { target->copyFrom(source.get()); }), eOutOfMemory);
  // With memory the copy is whole.
  target->copyFrom(source.get());
  ASSERT_NE(target->getColorAdjustment(), nullptr);
  EXPECT_DOUBLE_EQ(target->getColorAdjustment()[2], 0.75);
}

TEST(AllocationFailure, CopyingAnElementsReactorsReportsOutOfMemory)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  OdSmartPtr<QuietReactor> reactor = OdRxObjectImpl<QuietReactor>::createObject();
  line->addReactor(reactor.get());
  std::vector<OdDgElementReactorPtr> copy;
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] { line->getReactors(copy); }), eOutOfMemory);
  line->getReactors(copy);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].get(), reactor.get());
}

// Wherever memory runs out while a palette's names are listed, the library's
// own error comes out, never the language's; with memory the list is whole.
TEST(AllocationFailure, ListingPaletteNamesReportsOutOfMemory)
{
  const std::string text = "MS_PL--1\r\n\r\nmaterial Brick\r\nend\r\nmaterial Wood\r\nend\r\n";
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  stream->putBytes(text.data(), text.size());
  int refused = 0;
  for (long n = 0; n < 64; ++n)
  {
    SCOPED_TRACE(n);
    std::vector<OdString> names{OdString("Kept")};
    const int code = testalloc::errorWhenTheNextAllocationFails([&] { listPaletteMaterialNames(*stream, names); }, n);
    if (code == eOk)
    {
      EXPECT_EQ(names, (std::vector<OdString>{OdString("Kept"), OdString("Brick"), OdString("Wood")}));
      break;
    }
    EXPECT_EQ(code, eOutOfMemory);
    ++refused;
  }
  // The listing allocates (the text, the names, the grown list), so some
  // refusals were met.
  EXPECT_GE(refused, 3);
}
