// Symbol names from elsewhere: which pass, and what the repair makes of the
// rest for new and for R12 drawings.

#include <gtest/gtest.h>

#include <string>

#include "OdAnsiString.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymUtil.h"

namespace
{
// Both sides of a comparison are UTF-8 bytes this way, so results can be held against the plain
// char literals of the cases.
std::string utf8(const OdString& s) { return OdAnsiString(s, CP_UTF_8).str(); }

// The smallest DXF that still carries a version: a header section with $ACADVER alone, read from
// memory. AC1009 is what makes it an R12 drawing.
OdDbDatabasePtr r12Drawing()
{
  const std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nEOF\n";
  return odDbReadDxf(text.data(), text.size());
}
} // namespace

TEST(DbSymUtil, RepairReplacesWhatNamesCannotHold)
{
  OdDbHostAppServices services;
  OdDbDatabasePtr pNew = services.createDatabase();
  OdDbDatabasePtr pOld = r12Drawing();
  // Guards the forOld column: were the version not taken from the header, those rows would be
  // checked against the wrong rules.
  ASSERT_LT(pOld->originalFileVersion(), OdDb::vAC15);
  struct Case
  {
    const char* name;
    const char* forNew; // repaired for a drawing from R2000 on
    const char* forOld; // repaired for an R12 drawing
  };
  // For new drawings a leading space stays and gets an underscore put before it, while for R12 the
  // space itself becomes the underscore. The sharp s is two bytes but gives one underscore, so the
  // repair counts characters, and its literal is split because the e after \x9F would be read as
  // another hex digit. The last row is cut to 31 characters for R12 only.
  const Case cases[] = {
      {"Road Edge", "Road Edge", "ROAD_EDGE"},
      {"a<b>c/d\\e", "a_b_c_d_e", "A_B_C_D_E"},
      {"x:y;z?w*v|u,t=s`r\"q", "x_y_z_w_v_u_t_s_r_q", "X_Y_Z_W_V_U_T_S_R_Q"},
      {" leading", "_ leading", "_LEADING"},
      {"trailing   ", "trailing", "TRAILING"},
      {"tab\there", "tab_here", "TAB_HERE"},
      {"Stra\xC3\x9F" "e", "Stra\xC3\x9F" "e", "STRA_E"},
      {"$keep-these_1", "$keep-these_1", "$KEEP-THESE_1"},
      {"", "", ""},
      {"a-name-of-more-than-thirty-one-characters", "a-name-of-more-than-thirty-one-characters",
       "A-NAME-OF-MORE-THAN-THIRTY-ONE-"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const OdString name(c.name, CP_UTF_8);
    OdString repaired;
    ASSERT_EQ(OdDbSymUtil::repairSymbolName(repaired, name, pNew), eOk);
    EXPECT_EQ(utf8(repaired), c.forNew);
    // The empty name is the one exception: it repairs to itself with eOk, yet is not valid.
    EXPECT_EQ(OdDbSymUtil::isValidSymbolName(repaired), !repaired.isEmpty());
    ASSERT_EQ(OdDbSymUtil::repairSymbolName(repaired, name, pOld), eOk);
    EXPECT_EQ(utf8(repaired), c.forOld);
    // Without a database the new rules hold.
    ASSERT_EQ(OdDbSymUtil::repairSymbolName(repaired, name, nullptr), eOk);
    EXPECT_EQ(utf8(repaired), c.forNew);
  }
}

TEST(DbSymUtil, SwitchesAndSubstitutes)
{
  OdString repaired;
  EXPECT_EQ(OdDbSymUtil::repairSymbolName(repaired, OdString(L"a|b"), nullptr, true), eOk);
  EXPECT_EQ(repaired, OdString(L"a|b"));
  // The last argument turns off the underscore before a leading space, so the name comes back as
  // it was.
  EXPECT_EQ(OdDbSymUtil::repairSymbolName(repaired, OdString(L" x"), nullptr, false, L'_', false), eOk);
  EXPECT_EQ(repaired, OdString(L" x"));
  EXPECT_EQ(OdDbSymUtil::repairSymbolName(repaired, OdString(L"a b*c"), nullptr, false, L'-'), eOk);
  EXPECT_EQ(repaired, OdString(L"a b-c"));
  // A substitute that is itself not allowed repairs nothing.
  for (OdChar bad : {L'*', L'/', L' ', OdChar(1)})
  {
    // Set anew in each round, so that a refused call which still wrote to its output would show.
    repaired = L"unchanged";
    EXPECT_EQ(OdDbSymUtil::repairSymbolName(repaired, OdString(L"a*b"), nullptr, false, bad), eInvalidInput);
    EXPECT_EQ(repaired, OdString(L"unchanged"));
  }
  // One character over the limit: refused as it stands, and cut to 255 by the repair.
  const OdString tooLong(L'x', 256);
  EXPECT_FALSE(OdDbSymUtil::isValidSymbolName(tooLong));
  EXPECT_EQ(OdDbSymUtil::repairSymbolName(repaired, tooLong, nullptr), eOk);
  EXPECT_EQ(repaired.getLength(), 255);
  EXPECT_FALSE(OdDbSymUtil::isValidSymbolName(OdString()));
  EXPECT_FALSE(OdDbSymUtil::isValidSymbolName(OdString(L"a|b")));
  EXPECT_TRUE(OdDbSymUtil::isValidSymbolName(OdString(L"a|b"), true));
}
