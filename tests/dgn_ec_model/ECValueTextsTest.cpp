// The one double formatter and the one point reader that EC values, their
// conversions and item-type default expressions share.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ec/DgECValueTexts.h"
#include "OdAnsiString.h"

namespace
{
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}
} // namespace

// The narrow formatter and the OdString one must agree on each row. Digits grow only as far as
// reading back needs: a third takes sixteen, while 0.1 + 0.2 takes seventeen, because "0.3" would
// read back as a different double.
TEST(ECValueTexts, DoublesTakeTheShortestTextThatReadsBack)
{
  struct Case
  {
    double value;
    const char* text;
  } cases[] = {
    {0.0, "0"},
    {-0.5, "-0.5"},
    {0.1, "0.1"},
    {1.0 / 3.0, "0.3333333333333333"},
    {2.0 / 3.0, "0.6666666666666666"},
    // Round numbers stay in fixed form up to fifteen digits.
    {10000000.0, "10000000"},
    {0.0001, "0.0001"},
    {1e15, "1e+15"},
    {1e-5, "1e-05"},
    {123456789.123456789, "123456789.12345679"},
    {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(odDgECDoubleText(c.value), c.text);
    EXPECT_EQ(narrow(odDgECFormatDouble(c.value)), c.text);
  }
  // The spelling is left open here; strtod must return the identical double. The values sit at the
  // edges: the largest finite one, the smallest denormal of either sign, and the neighbour of 1,
  // which differs in its last bit alone.
  for (double d : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -4.9e-324, 6.02e23,
                   std::nextafter(1.0, 2.0)})
    EXPECT_EQ(std::strtod(odDgECDoubleText(d).c_str(), nullptr), d) << odDgECDoubleText(d);
}

TEST(ECValueTexts, PointTextsReadBackWhole)
{
  for (const OdGePoint3d& p : {OdGePoint3d(1, 2, 3), OdGePoint3d(-0.5, 1.0 / 3.0, 1e300), OdGePoint3d(0, 0, 0)})
  {
    const OdString text = odDgECPointText(p);
    OdGePoint3d back;
    EXPECT_TRUE(odDgECReadWholePoint(text, back)) << narrow(text);
    EXPECT_EQ(back, p) << narrow(text);
  }
  EXPECT_EQ(narrow(odDgECPointText(OdGePoint3d(1, 2.5, -3))), "1, 2.5, -3");
}

TEST(ECValueTexts, PointsReadThreeNumbersAfterBlanksAndCommas)
{
  struct Case
  {
    const wchar_t* text;
    // Counts the numbers found, not the last coordinate filled: ",2,3" gives 2 although z is set.
    int read;
    double x, y, z;
    bool whole; // three numbers and nothing else
  } cases[] = {
    {L"1, 2, 3", 3, 1, 2, 3, true},
    {L"1 2 3", 3, 1, 2, 3, true},
    {L"1,2,3", 3, 1, 2, 3, true},
    {L" -1.5e1 ,, 2,3", 3, -15, 2, 3, true},
    {L"1, 2", 2, 1, 2, 0, false},
    {L"", 0, 0, 0, 0, false},
    // A missing number reads as 0 and reading goes on after the separator.
    {L",2,3", 2, 0, 2, 3, false},
    {L"1, 2, 3, 4", 3, 1, 2, 3, false},
    {L"1, 2, 3 ", 3, 1, 2, 3, false},
    {L"1;2;3", 1, 1, 0, 0, false},
    {L"x", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(narrow(OdString(c.text)));
    // Starting from 9 shows that a scan also writes coordinates it finds no number for: "1, 2"
    // must end as (1, 2, 0), not (1, 2, 9).
    OdGePoint3d p(9, 9, 9);
    int used = -1;
    EXPECT_EQ(odDgECScanPoint(OdString(c.text), p, used), c.read);
    EXPECT_EQ(p, OdGePoint3d(c.x, c.y, c.z));
    EXPECT_EQ(odDgECParsePoint(OdString(c.text)), OdGePoint3d(c.x, c.y, c.z));
    // Unlike the scan, a failed whole read leaves its target alone: "1, 2, 3, 4" scans as (1, 2,
    // 3), yet this point stays (9, 9, 9).
    OdGePoint3d whole(9, 9, 9);
    EXPECT_EQ(odDgECReadWholePoint(OdString(c.text), whole), c.whole);
    EXPECT_EQ(whole, c.whole ? OdGePoint3d(c.x, c.y, c.z) : OdGePoint3d(9, 9, 9));
  }
}
