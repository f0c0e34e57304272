// The class-name services both SVG devices share.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <utility>
#include <vector>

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
  complexLinetypeNames = {"BATTING", "Fenceline1"};
  EXPECT_EQ("", LineTypeClassName(OdString(L"BATTING")));
  EXPECT_EQ("", LineTypeClassName(OdString(L"Fenceline1")));
  // The comparison is exact: another spelling is an ordinary line type.
  EXPECT_EQ("sLt_FENCELINE1", LineTypeClassName(OdString(L"FENCELINE1")));
  EXPECT_EQ("sLt_DASHED", LineTypeClassName(OdString(L"dashed")));
  EXPECT_EQ("sLt_DASH_DOT__2X_", LineTypeClassName(std::string("Dash dot (2x)")));
  complexLinetypeNames.clear();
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

// The layer name list: every SVG name once, in order of first meeting (the
// names handed in first), each with the source name that first gave it;
// layers of the views and of their groups each get their display and text
// names. Checked against a plain search of the list over many layers, with
// names that standardise alike and names met in several views and groups.
TEST(SvgClassNames, ViewLayerNamesAreListedOnceInOrderOfMeeting)
{
  std::list<DrawView> views(2);
  std::vector<OdString> sources;
  for (int i = 0; i < 3000; ++i)
  {
    const int k = (i * 7919) % 2500; // repeats within and across views
    OdString name((k % 3 == 0 ? "L#" + std::to_string(k) : "L_" + std::to_string(k)).c_str());
    sources.push_back(name);
  }
  for (size_t i = 0; i < sources.size(); ++i)
  {
    DrawView& view = i % 2 == 0 ? views.front() : views.back();
    if (i % 5 == 0)
    {
      if (view.groups.empty() || i % 50 == 0)
        view.groups.emplace_back().name = OdString(L"Block&One");
      view.groups.back().layers.emplace_back().name = sources[i];
    }
    else
    {
      view.layers.emplace_back().name = sources[i];
    }
  }
  std::vector<OdString> svgNames{OdString(L"L_3"), OdString(L"Given"), OdString(L"Given")};
  std::vector<OdString> sourceNames{OdString(L"L_3"), OdString(L"Given"), OdString(L"Given")};
  std::vector<OdString> wantNames = svgNames;
  std::vector<OdString> wantSources = sourceNames;
  auto meet = [&](const OdString& source) {
    OdString svg = source;
    StandardizeSvgName(svg, false);
    if (std::find(wantNames.begin(), wantNames.end(), svg) == wantNames.end())
    {
      wantNames.push_back(svg);
      wantSources.push_back(source);
    }
  };
  for (const DrawView& view : views)
  {
    for (const DrawLayer& layer : view.layers)
      meet(layer.name);
    for (const DrawGroup& group : view.groups)
      for (const DrawLayer& layer : group.layers)
        meet(layer.name);
  }

  StandardizeViewLayerNames(views, svgNames, sourceNames);
  ASSERT_EQ(wantNames.size(), svgNames.size());
  for (size_t i = 0; i < wantNames.size(); ++i)
  {
    ASSERT_EQ(wantNames[i], svgNames[i]) << i;
    ASSERT_EQ(wantSources[i], sourceNames[i]) << i;
  }
  EXPECT_EQ(OdString(L"L_3"), svgNames[0]); // "L#3" standardises to a name handed in
  for (const DrawView& view : views)
  {
    for (const DrawLayer& layer : view.layers)
    {
      OdString svg = layer.name;
      StandardizeSvgName(svg, false);
      ASSERT_EQ(svg, layer.displayName);
      ASSERT_EQ(layer.name.toUtf8(), layer.nameText);
    }
    for (const DrawGroup& group : view.groups)
      EXPECT_EQ(OdString(L"BlockandOne"), group.name);
  }
}
