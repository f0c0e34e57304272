/*
 * Checks how lengths and angles turn into text and back, how OdSharedPtr counts its owners, and
 * how the editing classes register and answer a prompt they do not support. The conversion tests
 * run tables of inputs through OdUnitsFormatterTool, and two helpers make the results comparable:
 * one narrows an OdString, the other turns a thrown OdError into its code. Refusals are therefore
 * checked as values, just like results. Each test builds its own data, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "OdEd.h"
#include "OdError.h"
#include "OdRxClass.h"

namespace
{
const double kPi = 3.14159265358979323846;
const int kTrailing = OdUnitsFormatterTool::kSuppressTrailingZeros;

// Casts character by character, which is lossless here because the expected texts are plain ASCII.
std::string text(const OdString& s)
{
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
    out.push_back(static_cast<char>(s.getAt(i)));
  return out;
}

// Returns eOk when the call finishes without throwing. An exception of another type passes through
// and fails the test.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST(UnitsText, LinearTextInDecimalAndScientificUnits)
{
  struct Case
  {
    double value;
    int units, precision, suppression;
    OdChar decimal, thousands;
    const char* expected;
  };
  // A 0 for the decimal character gives a point, and a 0 for thousands gives no grouping.
  // Suppression stops at the decimal point, so 100 keeps its zeros. -0.00001 rounds to zero at
  // four places and must lose its sign too. In decimal units 2e16 still comes out in scientific
  // form, while 9999999999999998 is printed digit by digit.
  const Case cases[] = {
    {2.0, 2, 4, kTrailing, 0, 0, "2"},
    {1.25, 2, 4, kTrailing, 0, 0, "1.25"},
    {-0.5, 2, 4, kTrailing, 0, 0, "-0.5"},
    {3.14159265, 2, 4, kTrailing, 0, 0, "3.1416"},
    {2.0, 2, 4, 0, 0, 0, "2.0000"},
    {-0.00001, 2, 4, 0, 0, 0, "0.0000"},
    {-0.00001, 2, 4, kTrailing, 0, 0, "0"},
    {7.6, 2, 0, kTrailing, 0, 0, "8"},
    {100.0, 2, 4, kTrailing, 0, 0, "100"},
    {1234567.5, 2, 2, 0, ',', ' ', "1 234 567,50"},
    {-1234.0, 2, 0, 0, 0, '.', "-1.234"},
    {123.0, 2, 0, 0, 0, '.', "123"},
    {1234.5678, 1, 4, 0, 0, 0, "1.2346e+03"},
    {2.0, 1, 4, kTrailing, 0, 0, "2e+00"},
    {2e16, 2, 4, kTrailing, 0, 0, "2e+16"},
    {9999999999999998.0, 2, 0, kTrailing, 0, 0, "9999999999999998"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(OdUnitsFormatterTool::formatLinear(c.value, c.units, c.precision, c.suppression, c.decimal,
                                                      c.thousands)),
              c.expected)
      << c.value << " units " << c.units;
}

TEST(UnitsText, LinearTextRefusesWhatItCannotPrint)
{
  // Units 4 gets a different code from units 0: a format that is not supported yet, as against a
  // bad argument.
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatLinear(1.0, 4, 4, 0); }), eNotImplementedYet);
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatLinear(1.0, 0, 4, 0); }), eInvalidInput);
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatLinear(1.0, 2, 17, 0); }), eInvalidInput);
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatLinear(1.0, 2, -1, 0); }), eInvalidInput);
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatLinear(std::nan(""), 2, 4, 0); }), eInvalidInput);
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatLinear(HUGE_VAL, 1, 4, 0); }), eInvalidInput);
}

TEST(UnitsText, LengthsReadWithFeetAndInches)
{
  // Feet count twelve inches: 1'6" is 1 * 12 + 6 = 18. The dash in 1'-6" only separates, while a
  // leading minus covers the whole length. For -0'6" the sign must be kept apart from the feet,
  // because -0 * 12 + 6 would give +6.
  const std::pair<const char*, double> cases[] = {
    {"  -2.5", -2.5}, {"1'6\"", 18.0}, {"1'-6\"", 18.0}, {"-1'6\"", -18.0}, {"-0'6\"", -6.0},
    {"2.5'", 30.0},   {"+7.25", 7.25}, {".5", 0.5},      {"3 apples", 3.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(OdUnitsFormatterTool::unformatLinear(OdString(c.first)), c.second) << c.first;
  // The C library's strtod reads "inf", "nan" and "0x10" as numbers, so its success alone is not
  // enough to accept a text.
  for (const char* bad : {"", "feet", "-", "inf", "nan", "0x10", "'6"})
    EXPECT_EQ(codeOf([&] { OdUnitsFormatterTool::unformatLinear(OdString(bad)); }), eInvalidInput) << bad;
}

TEST(UnitsText, AnglesInDecimalDegrees)
{
  EXPECT_EQ(text(OdUnitsFormatterTool::formatAngle(kPi / 2, 0, 0, kTrailing)), "90");
  EXPECT_EQ(text(OdUnitsFormatterTool::formatAngle(kPi / 4, 0, 2, 0)), "45.00");
  EXPECT_EQ(text(OdUnitsFormatterTool::formatAngle(kPi / 8, 0, 2, kTrailing, ',')), "22,5");
  EXPECT_EQ(text(OdUnitsFormatterTool::formatAngle(-kPi, 0, 0, kTrailing)), "-180");
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatAngle(1.0, 3, 0, 0); }), eNotImplementedYet);
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatAngle(1.0, 5, 0, 0); }), eInvalidInput);
  // The angle is finite in radians, but 1e308 * 180 / pi is beyond the range of a double, so the
  // check must also cover the converted value.
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::formatAngle(1e308, 0, 0, 0); }), eInvalidInput);

  EXPECT_DOUBLE_EQ(OdUnitsFormatterTool::unformatAngle(OdString("90")), kPi / 2);
  // Not brought into one turn: that is the formatter's choice.
  EXPECT_DOUBLE_EQ(OdUnitsFormatterTool::unformatAngle(OdString(" -45")), -kPi / 4);
  EXPECT_DOUBLE_EQ(OdUnitsFormatterTool::unformatAngle(OdString("720")), 4 * kPi);
  EXPECT_EQ(codeOf([] { OdUnitsFormatterTool::unformatAngle(OdString("north")); }), eInvalidInput);
}

TEST(SharedPointers, TheLastOwnerDeletesTheObject)
{
  // Counts live instances in an int outside the object, so the test can still read it after the
  // deletion.
  struct Counted
  {
    int* alive;
    explicit Counted(int* a) : alive(a) { ++*alive; }
    ~Counted() { --*alive; }
  };
  int alive = 0;
  {
    OdSharedPtr<Counted> a(new Counted(&alive));
    EXPECT_EQ(a.refCount(), 1);
    {
      OdSharedPtr<Counted> b = a;
      EXPECT_EQ(a.refCount(), 2);
      EXPECT_EQ(b.get(), a.get());
      // A move hands over b's share: a and c own the object, so the count stays 2 where a copy
      // would make it 3.
      OdSharedPtr<Counted> c(std::move(b));
      EXPECT_TRUE(b.isNull());
      EXPECT_EQ(a.refCount(), 2);
    }
    EXPECT_EQ(alive, 1);
    // With one owner left, releasing the old object before taking the new one would delete it
    // here.
    a = a;
    EXPECT_EQ(alive, 1);
    a = OdSharedPtr<Counted>();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(a.refCount(), 0);
  }
  // A second deletion when the emptied pointer leaves scope would show as -1.
  EXPECT_EQ(alive, 0);
  OdSharedPtr<Counted> none(nullptr);
  EXPECT_TRUE(none.isNull());
}

TEST(EditingClasses, AreAlwaysRegisteredUnderTheRoot)
{
  const std::pair<OdRxClass*, const char*> classes[] = {
    {OdSelectionSet::desc(), "OdSelectionSet"},
    {OdSelectionSetIterator::desc(), "OdSelectionSetIterator"},
    {OdEdInputTracker::desc(), "OdEdInputTracker"},
    {OdUnitsFormatter::desc(), "OdUnitsFormatter"},
    {OdEdBaseUserIO::desc(), "OdEdBaseUserIO"},
    {OdEdCommandContext::desc(), "OdEdCommandContext"},
  };
  for (const auto& c : classes)
  {
    // Must be an ASSERT, since the next lines call through this pointer.
    ASSERT_NE(c.first, nullptr) << c.second;
    EXPECT_EQ(c.first->name(), OdString(c.second));
    EXPECT_EQ(c.first->myParent(), OdRxObject::desc()) << c.second;
  }
}

TEST(EditingClasses, TheBaseUserIOHasNoColourNotation)
{
  // Lives on the stack, so addRef and release do nothing and counting can never delete it.
  // getColor is left to the base class, whose refusal is under test.
  class Prompts : public OdEdBaseUserIO
  {
  public:
    OdString getString(const OdString&, int, const OdString& def) override { return def; }
    void putString(const OdString&) override {}
    void addRef() override {}
    void release() override {}
  } io;
  EXPECT_EQ(codeOf([&] { io.getColor(OdString("colour?")); }), eNotImplementedYet);
}
