// The class-name services both SVG devices share.
#include <gtest/gtest.h>

#include <utility>

#include "DriverState.h"
#include "SvgClassNames.h"

namespace {

struct ClassCase
{
  const wchar_t* name;
  const char* expected;
};

TEST(SvgClassNames, CssClassTextTable)
{
  const ClassCase cases[] = {
      {L"Dash dot (2x)", "DASH_DOT__2X_"},
      {L"dashed", "DASHED"},
      {L"DaShEd", "DASHED"},
      {L"R&D", "R&amp;D"},
      {L"R&amp;D", "R&amp;D"},
      {L"a&&b", "A&amp;&amp;B"},
      {L"x-y.z$[1]|?@!%^*{}'\"", "X_Y_Z__1____________"},
      {L"caf\u00e9", "CAF\xc3\xa9"}, // non-ASCII bytes are left as UTF-8
      {L"a<b>c", "A&lt;B&gt;C"},   // markup can never reach a class attribute raw
      {L"tab\there", "TAB_HERE"},
      // Codes XML cannot carry (drawing names may hold anything); U+1F600 stays.
      {L"a\uFFFFb\uFFFE", "A_B_"},
      {L"s\xD800" L"x\x110000", "S_X_"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      {L"", ""},
  };
  for (const ClassCase& c : cases)
    EXPECT_EQ(c.expected, CssClassText(OdString(c.name))) << OdString(c.name).toUtf8();
  // The UTF-8 form gives the same text.
  EXPECT_EQ("DASH_DOT__2X_", CssClassText(std::string("Dash dot (2x)")));
}

TEST(SvgClassNames, LineTypeClassNameSkipsComplexLineTypes)
{
  complexLineTypes = {"BATTING", "Fenceline1"};
  EXPECT_EQ("", LineTypeClassName(OdString(L"BATTING")));
  EXPECT_EQ("", LineTypeClassName(OdString(L"Fenceline1")));
  // The comparison is exact: another spelling is an ordinary line type.
  EXPECT_EQ("sLt_FENCELINE1", LineTypeClassName(OdString(L"FENCELINE1")));
  EXPECT_EQ("sLt_DASHED", LineTypeClassName(OdString(L"dashed")));
  EXPECT_EQ("sLt_DASH_DOT__2X_", LineTypeClassName(std::string("Dash dot (2x)")));
  complexLineTypes.clear();
}

TEST(SvgClassNames, CssSelectorTextTable)
{
  const std::pair<std::string, const char*> cases[] = {
      {"sLt_DASHED", "sLt_DASHED"},
      {"sLt_" + CssClassText(OdString(L"R&D")), "sLt_R\\&D"},
      {"sLt_" + CssClassText(OdString(L"a<b>")), "sLt_A\\<B\\>"},
      {"sLt_" + CssClassText(OdString(L"ISO#2 +~")), "sLt_ISO\\#2_\\+\\~"},
      {"sLt_" + CssClassText(OdString(L"caf\u00e9")), "sLt_CAF\xc3\xa9"},
      {"sLW_0_35", "sLW_0_35"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.second, CssSelectorText(c.first)) << c.first;
}

TEST(SvgClassNames, StandardizedNamesTable)
{
  const ClassCase cases[] = {
      {L"Walls & Doors (old)", "Walls_20_&amp;_20_Doors_20__28_old_29_"},
      {L"A-1.x", "A_2D_1_2E_x"},
      {L"#3", "_3"},
      {L"Stra\u00dfe", "StraSSe"},
      {L"\u00c6\u00e6\u00d8\u00f8", "AEaeOEoe"},
      {L"\u00c0\u00ea\u00f1\u00ff\u00d7\u00f7", "Aenyx_"},
      {L"\u00a7x\u00bf", "_x_"},
      {L"\\U+00E9", "_u00E9"},
      {L"a\\u00E9b", "a_u00E9b"},
      {L"\u4e2d", "\xe4\xb8\xad"}, // above Latin-1: unchanged
  };
  for (const ClassCase& c : cases) {
    OdString name(c.name);
    StandardizeSvgName(name, false);
    EXPECT_EQ(c.expected, name.toUtf8()) << OdString(c.name).toUtf8();
  }
  OdString blanks(L"a b");
  StandardizeSvgName(blanks, true);
  EXPECT_EQ("a b", blanks.toUtf8());
}

TEST(SvgClassNames, TriangleArea)
{
  EXPECT_DOUBLE_EQ(0.005, TriangleArea(0, 0, 1, 0, 0, 0.01));
  EXPECT_DOUBLE_EQ(0.5, TriangleArea(0, 0, 1, 0, 0, 1));
  EXPECT_DOUBLE_EQ(0.5, TriangleArea(0, 0, 0, 1, 1, 0)); // orientation does not matter
}

} // namespace
