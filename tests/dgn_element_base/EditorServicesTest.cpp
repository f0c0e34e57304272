#include <gtest/gtest.h>

#include <cmath>

#include "elements/DgEditorServices.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "elements/DgSelectionSet.h"
#include "OdError.h"
#include "OdRxDictionary.h"
#include "geometry/DgLinearElements.h"

namespace
{
const double kPi = 3.14159265358979323846;

class EditorServices : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgUnitsFormatterPtr formatter = OdDgUnitsFormatterImpl::createObject();
};

std::string text(const OdString& s)
{
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
    out.push_back(static_cast<char>(s.getAt(i)));
  return out;
}
} // namespace

TEST_F(EditorServices, LinearTextDropsTrailingZerosAndParsesFeet)
{
  const std::vector<std::pair<double, const char*>> cases = {
    {2.0, "2"}, {1.25, "1.25"}, {-0.5, "-0.5"}, {3.14159265, "3.1416"}, {0.00001, "0"}, {-0.00001, "0"}, {100.0, "100"}};
  for (const auto& c : cases)
    EXPECT_EQ(text(formatter->formatLinear(c.first)), c.second) << c.first;
  EXPECT_EQ(text(formatter->formatLinear(2e16)).find('e') != std::string::npos, true);

  EXPECT_EQ(formatter->unformatLinear(OdString("  -2.5")), -2.5);
  EXPECT_EQ(formatter->unformatLinear(OdString("1'6\"")), 18.0);
  EXPECT_EQ(formatter->unformatLinear(OdString("2'")), 24.0);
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
  EXPECT_EQ(text(formatter->formatAngle(-kPi / 2)), text(formatter->formatAngle(3 * kPi / 2)));
  EXPECT_EQ(text(formatter->formatAngle(3 * kPi / 2)), "270");
  EXPECT_EQ(text(formatter->formatAngle(4 * kPi)), "0");
  for (const char* t : {"-90", "720", "359.9999", "0", "-720"})
  {
    const double a = formatter->unformatAngle(OdString(t));
    EXPECT_GE(a, 0.0) << t;
    EXPECT_LT(a, 2 * kPi) << t;
  }
  EXPECT_NEAR(formatter->unformatAngle(OdString("-90")), 3 * kPi / 2, 1e-12);
}

TEST_F(EditorServices, ColoursHaveNoTextForm)
{
  EXPECT_TRUE(formatter->formatColor(0xC3000005).isEmpty());
  // A method that is none is refused.
  EXPECT_THROW(formatter->formatColor(0x05000000), OdError);
  for (const char* t : {"", "red", "255,0,0"})
    EXPECT_EQ(formatter->unformatColor(OdString(t))->getDescription(), OdString("BYLEVEL"));
}

TEST_F(EditorServices, UserIOAnswersTheDgnPromptAsANewColour)
{
  class Prompt : public OdDgUserIO
  {
  public:
    const OdDgCmColor* seen = reinterpret_cast<const OdDgCmColor*>(1);
    OdDgCmColor getDgColor(const OdString&, int, const OdDgCmColor* def) override
    {
      seen = def;
      OdDgCmColor c;
      c.setColor(0xC2102030);
      c.setNames(OdString("Name"), OdString("Book"));
      return c;
    }
    void addRef() override {}
    void release() override {}
  } prompt;
  const OdDgCmColor def;
  auto got = prompt.getColor(OdString("colour?"), 0, &def);
  EXPECT_EQ(prompt.seen, &def);
  EXPECT_EQ(got->color(), 0xC2102030u);
  EXPECT_EQ(got->bookName(), OdString("Book"));
}

TEST_F(EditorServices, ClassesAreRegisteredAndTheBrepBaseCannotFeedABuilder)
{
  for (const char* name : {"OdDgUnitsFormatter", "OdDgUnitsFormatterImpl", "OdDgCommandContext", "OdDgUserIO",
                           "OdDgBrepBuilderInitialDataPE", "OdDgModelerGeometry", "OdDgModelerGeometryCreator",
                           "OdDgSelectionSet", "OdDgSelectionSetIterator", "OdDgSelectionFilter"})
    EXPECT_TRUE(odrxClassDictionary()->getAt(OdString(name)).get()) << name;
  EXPECT_EQ(OdDgUnitsFormatterImpl::desc()->myParent(), OdDgUnitsFormatter::desc());

  OdDgBrepBuilderInitialDataPEPtr pe = OdDgBrepBuilderInitialDataPE::createObject();
  OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  try
  {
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
  EXPECT_FALSE(OdDgSelectionSet::desc());
  EXPECT_FALSE(odrxClassDictionary()->getAt(OdString("OdDgUnitsFormatterImpl")).get());
}
