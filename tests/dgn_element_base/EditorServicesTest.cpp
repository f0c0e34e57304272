/*
 * Checks the text forms, colour prompts and class registration that the editor services give a DGN
 * database. The formatter tests use a fixture that starts the module and then makes a formatter,
 * and several repeat their calls through the base interface, so that both ways in must agree. The
 * prompt test puts a stub behind the base prompt call and looks at what reaches it. The last test
 * has no fixture, because it must see the state after the module scope has ended.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgEditorServices.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "elements/DgSelectionSet.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "geometry/DgLinearElements.h"

namespace
{
const double kPi = 3.14159265358979323846;

class EditorServices : public ::testing::Test
{
protected:
  // Declared before the formatter because members are built in order and destroyed in reverse: the
  // module is running while the formatter is made and until it is let go.
  OdDgModuleScope module;
  OdDgUnitsFormatterPtr formatter = OdDgUnitsFormatterImpl::createObject();
};

std::string text(const OdString& s)
{
  // Narrows each character to one char, which loses nothing only for ASCII text such as the
  // results compared here.
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
    out.push_back(static_cast<char>(s.getAt(i)));
  return out;
}
} // namespace

TEST_F(EditorServices, LinearTextDropsTrailingZerosAndParsesFeet)
{
  // At most four decimals are kept: 3.14159265 rounds up to 3.1416. 0.00001 rounds to zero, and a
  // rounded zero has no sign, so -0.00001 gives 0 as well. The zeros of 100 stand before the point
  // and stay.
  const std::vector<std::pair<double, const char*>> cases = {
    {2.0, "2"}, {1.25, "1.25"}, {-0.5, "-0.5"}, {3.14159265, "3.1416"}, {0.00001, "0"}, {-0.00001, "0"}, {100.0, "100"}};
  for (const auto& c : cases)
    EXPECT_EQ(text(formatter->formatLinear(c.first)), c.second) << c.first;
  EXPECT_EQ(text(formatter->formatLinear(2e16)).find('e') != std::string::npos, true);

  EXPECT_EQ(formatter->unformatLinear(OdString("  -2.5")), -2.5);
  EXPECT_EQ(formatter->unformatLinear(OdString("1'6\"")), 18.0);
  EXPECT_EQ(formatter->unformatLinear(OdString("2'")), 24.0);
  // Text without a number and empty text throw; neither may read as 0.
  EXPECT_THROW(formatter->unformatLinear(OdString("feet")), OdError);
  EXPECT_THROW(formatter->unformatLinear(OdString("")), OdError);
}

TEST_F(EditorServices, FeetAndInchesReadAsInches)
{
  struct Case
  {
    const char* text;
    double inches;
  };
  // The sign in front covers the whole length: -1'6" is -(12 + 6) = -18. A dash after the foot
  // mark only separates, so 1'-6" is 18 and not 6. -0'6" is -6, so the sign has to survive a foot
  // count of zero.
  const Case cases[] = {
    {"1'6\"", 18.0},  {"1'-6\"", 18.0}, {"1' 6\"", 18.0}, {"1' -6\"", 18.0}, {"-1'6\"", -18.0},
    {"-1'-6\"", -18.0}, {"-0'6\"", -6.0}, {"0'6\"", 6.0},    {"3'", 36.0},     {"2.5'", 30.0},
    {"  4", 4.0},      {"+7.25", 7.25},  {"-3", -3.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(formatter->unformatLinear(OdString(c.text)), c.inches) << c.text;
}

TEST_F(EditorServices, AnglesStayInOneTurn)
{
  // A quarter turn back and three quarters forward are one direction, so their texts match; 4 *
  // kPi is two whole turns and gives 0.
  EXPECT_EQ(text(formatter->formatAngle(-kPi / 2)), text(formatter->formatAngle(3 * kPi / 2)));
  EXPECT_EQ(text(formatter->formatAngle(3 * kPi / 2)), "270");
  EXPECT_EQ(text(formatter->formatAngle(4 * kPi)), "0");
  for (const char* t : {"-90", "720", "359.9999", "0", "-720"})
  {
    const double a = formatter->unformatAngle(OdString(t));
    // The range is half open: 0 belongs to it and a full turn does not, so 720 has to come back as
    // 0.
    EXPECT_GE(a, 0.0) << t;
    EXPECT_LT(a, 2 * kPi) << t;
  }
  // The text is in degrees and the result in radians: -90 + 360 = 270 degrees, which is 3 * kPi /
  // 2.
  EXPECT_NEAR(formatter->unformatAngle(OdString("-90")), 3 * kPi / 2, 1e-12);
}

TEST_F(EditorServices, ColoursHaveNoTextForm)
{
  for (OdUInt32 value : {0xC3000005u, 0xC2102030u, 0xC0000000u, 0xC7000010u})
  {
    OdDgCmColor color;
    color.setColor(value);
    EXPECT_TRUE(formatter->formatColor(color).isEmpty()) << value;
  }
  // A colour of another kind whose method is none is refused.
  struct Foreign : OdDgCmColor
  {
    OdUInt32 color() const override { return 0x05000000; }
  } foreign;
  // Caught by hand because the error code is compared too; FAIL() ends the test if nothing was
  // thrown.
  try
  {
    formatter->formatColor(foreign);
    FAIL();
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  const OdUnitsFormatter& generic = *formatter;
  for (const char* t : {"", "red", "255,0,0"})
  {
    OdCmColorBasePtr made = generic.unformatColor(OdString(t));
    const OdDgCmColor* dg = dynamic_cast<const OdDgCmColor*>(made.get());
    ASSERT_NE(dg, nullptr) << t;
    // The text plays no part in the result: a name and an RGB triple give the same by-level colour
    // as empty text.
    EXPECT_EQ(dg->getDescription(), OdString("BYLEVEL")) << t;
    EXPECT_EQ(made->colorMethod(), OdDgCmColor::kByLevel);
    // A count of 1 means the returned pointer is the only holder, so the colour is freed with it.
    EXPECT_EQ(made.refCount(), 1);
  }
}

TEST_F(EditorServices, TheKitInterfaceReachesTheFixedSettings)
{
  const OdUnitsFormatter& generic = *formatter;
  EXPECT_EQ(text(generic.formatLinear(3.14159265)), "3.1416");
  EXPECT_EQ(text(generic.formatAngle(-kPi / 2)), "270");
  // This is -450 degrees. One added turn would still leave -90; it takes two to reach 270.
  EXPECT_EQ(text(generic.formatAngle(-5 * kPi / 2)), "270");
  EXPECT_EQ(generic.unformatLinear(OdString("1'6\"")), 18.0);
  // A negative remainder too small to survive the added turn is a whole
  // turn, which is no angle of its own: it reads as 0.
  for (const char* t : {"-1e-20", "-360", "360", "-0"})
  {
    const double a = generic.unformatAngle(OdString(t));
    EXPECT_GE(a, 0.0) << t;
    EXPECT_LT(a, 2 * kPi) << t;
  }
  EXPECT_NEAR(generic.unformatAngle(OdString("-1")), 2 * kPi - kPi / 180, 1e-12);
}

TEST_F(EditorServices, EachDatabaseHoldsAFormatterBoundToIt)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr first = services->createDatabase();
  OdDgDatabasePtr second = services->createDatabase();
  OdDgUnitsFormatter* a = first->getUnitsFormatter();
  OdDgUnitsFormatter* b = second->getUnitsFormatter();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a, b);
  EXPECT_EQ(first->getUnitsFormatter(), a);
  // The casts below are unchecked and rely on the object being of this class.
  EXPECT_EQ(a->isA(), OdDgUnitsFormatterImpl::desc());
  EXPECT_EQ(static_cast<OdDgUnitsFormatterImpl*>(a)->database(), first.get());
  EXPECT_EQ(static_cast<OdDgUnitsFormatterImpl*>(b)->database(), second.get());
  EXPECT_TRUE(OdUnitsFormatter::cast(a).get());
  // A database made through its class is bound the same way.
  OdDgDatabasePtr made = OdDgDatabase::desc()->create();
  EXPECT_EQ(static_cast<OdDgUnitsFormatterImpl*>(made->getUnitsFormatter())->database(), made.get());
}

TEST_F(EditorServices, UserIOAnswersTheDgnPromptAsANewColour)
{
  class Prompt : public OdDgUserIO
  {
  public:
    // Starts as an address no caller passes and is never followed, so a null seen later shows that
    // null was really handed in.
    const OdDgCmColor* seen = reinterpret_cast<const OdDgCmColor*>(1);
    OdString promptSeen;
    int optionsSeen = -1;
    bool refuse = false;
    OdDgCmColor getDgColor(const OdString& p, int options, const OdDgCmColor* def) override
    {
      seen = def;
      promptSeen = p;
      optionsSeen = options;
      if (refuse)
        throw OdError(eInvalidInput);
      OdDgCmColor c;
      c.setColor(0xC2102030);
      c.setNames(OdString("Name"), OdString("Book"));
      return c;
    }
    OdString getString(const OdString&, int, const OdString& def) override { return def; }
    void putString(const OdString&) override {}
    // The prompt lives on the stack, so counting does nothing and a release cannot delete it.
    void addRef() override {}
    void release() override {}
  } prompt;
  const OdDgCmColor def;
  auto got = prompt.getColor(OdString("colour?"), 0, &def);
  EXPECT_EQ(prompt.seen, &def);
  EXPECT_EQ(got->color(), 0xC2102030u);
  EXPECT_EQ(got->bookName(), OdString("Book"));

  // Through the kit's prompt: a default of another kind is not passed on.
  struct Foreign : OdDgCmColor
  {
  };
  // Derives from the colour base directly, so a cast to OdDgCmColor fails even though its method
  // and value resemble those of a DGN colour.
  class Other : public OdCmColorBase
  {
  public:
    OdUInt8 colorMethod() const override { return 0xC2; }
    void setColorMethod(OdUInt8) override {}
    bool isByColor() const override { return true; }
    bool isByLayer() const override { return false; }
    bool isByBlock() const override { return false; }
    bool isByACI() const override { return false; }
    bool isForeground() const override { return false; }
    bool isByDgnIndex() const override { return false; }
    OdUInt32 color() const override { return 0xC2000000; }
    void setColor(OdUInt32) override {}
    void setRGB(OdUInt8, OdUInt8, OdUInt8) override {}
    void setRed(OdUInt8) override {}
    void setGreen(OdUInt8) override {}
    void setBlue(OdUInt8) override {}
    OdUInt8 red() const override { return 0; }
    OdUInt8 green() const override { return 0; }
    OdUInt8 blue() const override { return 0; }
    OdUInt16 colorIndex() const override { return 0; }
    void setColorIndex(OdInt32) override {}
    bool setNames(const OdString&, const OdString&) override { return false; }
    OdString colorName() const override { return OdString(); }
    OdString bookName() const override { return OdString(); }
  } other;
  OdEdBaseUserIO& kit = prompt;
  got = kit.getColor(OdString("again?"), 3, &other);
  // Only the default is dropped; the prompt text and the options still arrive unchanged.
  EXPECT_EQ(prompt.seen, nullptr);
  EXPECT_EQ(prompt.promptSeen, OdString("again?"));
  EXPECT_EQ(prompt.optionsSeen, 3);
  EXPECT_EQ(got->colorName(), OdString("Name"));
  EXPECT_NE(dynamic_cast<OdDgCmColor*>(got.get()), nullptr);
  // A class derived from OdDgCmColor is accepted as a default, and the same object is passed on,
  // not a copy.
  const Foreign derived;
  kit.getColor(OdString(), 0, &derived);
  EXPECT_EQ(prompt.seen, &derived);

  prompt.refuse = true;
  // An error thrown by the prompt must reach the caller of the base interface.
  EXPECT_THROW(kit.getColor(OdString("no")), OdError);
}

TEST_F(EditorServices, ClassesAreRegisteredAndTheBrepBaseCannotFeedABuilder)
{
  for (const char* name : {"OdDgUnitsFormatter", "OdDgUnitsFormatterImpl", "OdDgCommandContext", "OdDgUserIO",
                           "OdDgBrepBuilderInitialDataPE", "OdDgModelerGeometry", "OdDgModelerGeometryCreator",
                           "OdDgSelectionSet", "OdDgSelectionSetIterator", "OdDgSelectionFilter"})
    EXPECT_TRUE(odrxClassDictionary()->getAt(OdString(name)).get()) << name;
  // Each pair is a class and its direct parent; a class slipped in between the two would fail the
  // comparison.
  const std::pair<OdRxClass*, OdRxClass*> parents[] = {
    {OdDgUnitsFormatter::desc(), OdUnitsFormatter::desc()},
    {OdDgUnitsFormatterImpl::desc(), OdDgUnitsFormatter::desc()},
    {OdDgCommandContext::desc(), OdEdCommandContext::desc()},
    {OdDgUserIO::desc(), OdEdBaseUserIO::desc()},
    {OdDgSelectionSet::desc(), OdSelectionSet::desc()},
    {OdDgSelectionSetIterator::desc(), OdSelectionSetIterator::desc()},
    {OdEdDgSSetTracker::desc(), OdEdInputTracker::desc()},
    {OdDgSelectionFilter::desc(), OdRxObject::desc()},
  };
  for (const auto& p : parents)
  {
    // Checked first because a class that is not registered has a null descriptor, and the last
    // check would follow it.
    ASSERT_NE(p.first, nullptr);
    ASSERT_NE(p.second, nullptr);
    EXPECT_EQ(p.first->myParent(), p.second) << text(p.first->name());
  }
  EXPECT_TRUE(odrxClassDictionary()->getAt(OdString("OdEdDgSSetTracker")).get());
  // The implementation's pseudo-constructor gives a counted instance.
  OdRxObjectPtr made = OdDgUnitsFormatterImpl::desc()->create();
  ASSERT_TRUE(made.get());
  EXPECT_EQ(made->numRefs(), 1);
  EXPECT_TRUE(OdDgUnitsFormatter::cast(made.get()).get());

  OdDgBrepBuilderInitialDataPEPtr pe = OdDgBrepBuilderInitialDataPE::createObject();
  OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  try
  {
    // The null target is enough here, since the call is expected to throw instead of filling it.
    pe->getBrepBuilderInitialData(e.get(), nullptr);
    FAIL();
  }
  catch (const OdError& err)
  {
    EXPECT_EQ(err.code(), eNotImplementedYet);
  }
}

TEST(EditorServicesModule, StopRemovesTheClasses)
{
  {
    OdDgModuleScope module;
    EXPECT_TRUE(OdDgSelectionSet::desc());
  }
  // Holds only while nothing else keeps the module running once the scope above has closed.
  EXPECT_FALSE(OdDgSelectionSet::desc());
  EXPECT_FALSE(odrxClassDictionary()->getAt(OdString("OdDgUnitsFormatterImpl")).get());
}
