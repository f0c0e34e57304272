// The print area settings of a print style: the fit modes follow the search
// switches, other modes never do; "Fit" is read by the lists and switches.
#include <gtest/gtest.h>

#include "printstyles/DgPrintStyleAreaSettings.h"

TEST(DgPrintAreaSettings, DefaultsAndLists)
{
  OdDgPrintAreaSettings s;
  EXPECT_EQ(0, s.getMode());
  EXPECT_TRUE(s.getSearchMasterModel());
  EXPECT_TRUE(s.getSearchReferences());
  EXPECT_TRUE(s.getLevels().isEmpty());
  EXPECT_TRUE(s.getFencePoints().isEmpty());

  OdArray<OdString> levels;
  levels.push_back(OdString(L"Walls"));
  s.setLevels(levels);
  levels.push_back(OdString(L"later"));                // the record keeps what it was given
  ASSERT_EQ(1u, s.getLevels().size());
  EXPECT_EQ(OdString(L"Walls"), s.getLevels()[0]);
  OdArray<OdDgPrintStyleFencePoint> fence(1);
  fence.push_back(OdDgPrintStyleFencePoint());
  fence[0].y.subUnits = 2.5;
  s.setFencePoints(fence);
  EXPECT_EQ(2.5, s.getFencePoints()[0].y.subUnits);
}

TEST(DgPrintAreaSettings, FitModesFollowTheSwitches)
{
  const struct
  {
    OdInt32 mode;
    bool master, references;
    OdInt32 expected;
  } cases[] = {
    {5, true, true, 6},     // references on: fit with references
    {6, true, false, 5},    // references off, master on: master only
    {6, false, false, 0},   // both off: no area
    {5, false, false, 0},
    {1, false, false, 1},   // other modes are never changed
    {7, false, false, 7},
    {8, true, false, 8},
    {0, true, true, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdDgPrintAreaSettings s;
    s.setMode(c.mode);
    s.setSearchMasterModel(c.master);
    s.setSearchReferences(c.references);
    EXPECT_EQ(c.expected, s.getMode());
    EXPECT_EQ(c.master, s.getSearchMasterModel());
    EXPECT_EQ(c.references, s.getSearchReferences());
  }
  // Master model off alone keeps a fit with references.
  OdDgPrintAreaSettings s;
  s.setMode(6);
  s.setSearchMasterModel(false);
  EXPECT_EQ(6, s.getMode());
}

TEST(DgPrintAreaSettings, ModeTextsOfTheDocument)
{
  const struct
  {
    OdInt32 mode;
    const wchar_t* text;
  } texts[] = {{0, L""}, {1, L"Shape"}, {2, L"AllShapes"}, {3, L"Cell"}, {4, L"AllCells"},
               {5, L"Fit"}, {6, L"Fit"}, {7, L"Fit"}, {8, L""}, {42, L""}};
  for (const auto& t : texts)
  {
    OdDgPrintAreaSettings s;
    s.setMode(t.mode);
    EXPECT_EQ(OdString(t.text), s.modeText()) << t.mode;
  }

  OdArray<OdInt32> types;
  types.push_back(17);
  const struct
  {
    bool withTypes, master, references;
    OdInt32 expected;
  } fits[] = {
    {true, false, false, 7},   // types win whatever the switches say
    {false, true, true, 6},
    {false, true, false, 5},
    {false, false, false, 0},
  };
  for (const auto& f : fits)
  {
    OdDgPrintAreaSettings s;
    if (f.withTypes)
      s.setTypes(types);
    s.setSearchMasterModel(f.master);
    s.setSearchReferences(f.references);
    ASSERT_TRUE(s.setModeFromText(L"Fit"));
    EXPECT_EQ(f.expected, s.getMode()) << f.withTypes << f.master << f.references;
  }
  OdDgPrintAreaSettings s;
  ASSERT_TRUE(s.setModeFromText(L"AllCells"));
  EXPECT_EQ(4, s.getMode());
  EXPECT_FALSE(s.setModeFromText(L"Everything"));
  EXPECT_EQ(4, s.getMode());
  EXPECT_TRUE(s.setModeFromText(L"None"));
  EXPECT_EQ(0, s.getMode());

  // Which lists the document carries.
  const struct
  {
    OdInt32 mode;
    bool lists, cellNames, types;
  } lists[] = {{1, true, false, false}, {2, true, false, false}, {3, true, true, false}, {5, false, false, false},
               {6, false, false, false}, {7, true, true, true}, {8, true, true, false}};
  for (const auto& l : lists)
  {
    OdDgPrintAreaSettings p;
    p.setMode(l.mode);
    EXPECT_EQ(l.lists, p.writesLists()) << l.mode;
    EXPECT_EQ(l.cellNames, p.writesCellNames()) << l.mode;
    EXPECT_EQ(l.types, p.writesTypes()) << l.mode;
  }
}
