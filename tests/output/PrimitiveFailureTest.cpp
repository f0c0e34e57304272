// A primitive whose record cannot be stored says so: the arc writer used to
// print a line and report success for an arc it had lost. The failure is made
// real here by failing one chosen allocation of the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "TestDevice.h"

namespace {

// Allocations left before the next one fails; negative: none fails.
thread_local long allocationsBeforeFailure = -1;

} // namespace

// Every plain form is replaced, so that each allocation and its release meet
// in malloc and free (the sanitizers check that they match).
void* operator new(std::size_t size)
{
  if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
    throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1))
    return p;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
  return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return operator new(size, std::nothrow);
}

void operator delete(void* p) noexcept
{
  std::free(p);
}

void operator delete[](void* p) noexcept
{
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
  std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
  std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
  std::free(p);
}

TEST(OutputPrimitiveFailure, AnArcThatCannotBeStoredIsReportedAsAFailure)
{
  int dropped = 0;
  for (long n = 0; n < 12; ++n) {
    auto d = MakeDevice();
    // The first arc makes the layer and its colour bucket; the second only
    // appends to them.
    ASSERT_EQ(0, d->DrawArc(DrawPoint(0, 0), 5, 0, 90, Continuous(), 1, true, 0, 0));
    const DrawArcList& arcs = d->views.front().layers.front().paths.front().arcs;
    ASSERT_EQ(1u, arcs.size());
    // The arc's room comes from the device's record pool, which has it already;
    // a handle too long for the record is kept in a name of its own, which
    // is the allocation the second arc needs.
    d->SetEntityHandle(std::string(40, 'F'));
    testing::internal::CaptureStdout();
    allocationsBeforeFailure = n;
    const int result = d->DrawArc(DrawPoint(5, 5), 3, 0, 90, Continuous(), 1, true, 0, 0);
    allocationsBeforeFailure = -1;
    const std::string printed = testing::internal::GetCapturedStdout();
    if (arcs.size() == 1) {
      ++dropped;
      EXPECT_LT(result, 0) << "the arc was lost at allocation " << n;
      // Reported every time on the message stream, as the other primitives do.
      EXPECT_NE(std::string::npos, printed.find("Problem in DrawArc\n")) << printed;
    } else {
      EXPECT_EQ(0, result) << n;
      EXPECT_EQ(2u, arcs.size());
    }
  }
  EXPECT_GT(dropped, 0) << "no allocation of the arc was failed: the test proves nothing";
}

// A text whose record cannot be completed leaves no half-made record behind:
// the font holds the texts before it, or those and the whole new one.
TEST(OutputPrimitiveFailure, ATextThatCannotBeStoredLeavesNoPartOfItself)
{
  int dropped = 0;
  const std::string handle(40, 'E'); // too long to be kept without an allocation
  for (long n = 0; n < 12; ++n) {
    auto d = MakeDevice();
    TextDescription t;
    t.position = DrawPoint(10, 10);
    t.text = OdString(L"First");
    t.height = 2.5;
    t.fontName = "Sans";
    ASSERT_EQ(0, d->AddText(t));
    const DrawPath& path = d->views.front().layers.front().paths.front();
    ASSERT_EQ(1u, path.fonts.size());
    const std::vector<DrawText>& texts = path.fonts.front().texts;
    ASSERT_EQ(1u, texts.size());
    d->SetEntityHandle(handle);
    t.text = OdString(L"Second");
    allocationsBeforeFailure = n;
    d->AddText(t);
    allocationsBeforeFailure = -1;
    if (texts.size() == 1) {
      ++dropped;
    } else {
      ASSERT_EQ(2u, texts.size()) << n;
      EXPECT_EQ(handle, texts.back().handle) << n;
      EXPECT_EQ(OdString(L"Second"), texts.back().text) << n;
    }
    EXPECT_EQ(OdString(L"First"), texts.front().text) << n;
  }
  EXPECT_GT(dropped, 0) << "no allocation of the text was failed: the test proves nothing";
}
