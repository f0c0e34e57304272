// Settings of the design file header with a form of their own: the line
// style info, the lighting flag bits, the solar location and the parts of
// the packed solar date and time word.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "database/DgDatabase.h"
#include "database/DgHeaderSettings.h"
#include "module/DgModule.h"
#include "DgnFixtures.h"

using namespace dgtest;

namespace
{
const std::string kFile = std::string(VT_TESTDATA) + "/dgn/v8/tika/testDGN8.dgn";
} // namespace

// Changes each setting on a real drawing, checks the packed words behind it, then saves and reads
// the file again to see that the values reached the disk.
TEST(DgHeaderSettingsParts, ReadChangedAndSaved)
{
  // The drawing is looked for first, so a checkout without the test data skips the test instead of
  // failing in readFile.
  if (!std::ifstream(kFile).good())
    GTEST_SKIP() << "no test file " << kFile;
  // Declared first so that it is destroyed last, after the databases and services below have let
  // go of their objects.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(kFile));
  OdDgHeaderSettings s = db->headerSettings();
  ASSERT_TRUE(s.isValid());

  // Each lighting bit changes only itself.
  const struct
  {
    // Member pointers let one loop drive all five flags; bit is the position that the pair must
    // touch in the flag word.
    bool (OdDgHeaderSettings::*get)() const;
    bool (OdDgHeaderSettings::*set)(bool);
    int bit;
  } bits[] = {{&OdDgHeaderSettings::getAmbientLightOn, &OdDgHeaderSettings::setAmbientLightOn, 0},
              {&OdDgHeaderSettings::getSolarLightOn, &OdDgHeaderSettings::setSolarLightOn, 1},
              {&OdDgHeaderSettings::getViewLightOn, &OdDgHeaderSettings::setViewLightOn, 2},
              {&OdDgHeaderSettings::getLightingFlag7, &OdDgHeaderSettings::setLightingFlag7, 7},
              {&OdDgHeaderSettings::getSolarDirectionFixed, &OdDgHeaderSettings::setSolarDirectionFixed, 12}};
  for (const auto& b : bits)
  {
    for (bool on : {true, false})
    {
      // The word is read again before each set, so the expectation holds whatever the drawing had
      // stored. Every flag ends off, as false comes second.
      const OdUInt16 before = OdUInt16(s.getLightingFlagWord());
      ASSERT_TRUE((s.*b.set)(on));
      EXPECT_EQ(on, (s.*b.get)()) << b.bit;
      const OdUInt16 expected = on ? OdUInt16(before | (1u << b.bit)) : OdUInt16(before & ~(1u << b.bit));
      EXPECT_EQ(expected, OdUInt16(s.getLightingFlagWord())) << b.bit;
    }
  }

  // The solar date word: a part setter replaces its bits only.
  ASSERT_TRUE(s.setSolarDateTimeWord(0x66000A01));
  EXPECT_EQ(1, s.getSolarDay());
  EXPECT_EQ(10, s.getSolarHour());
  EXPECT_EQ(0, s.getSolarMinute());
  EXPECT_EQ(6, s.getSolarMonth());
  EXPECT_FALSE(s.getSolarTimePM());
  EXPECT_TRUE(s.getSolarDaylightSaving());
  EXPECT_TRUE(s.getSolarFlag30());
  // 20 is binary 10100; its low four bits give 4, and the fifth must not spill into the PM bit.
  ASSERT_TRUE(s.setSolarMonth(20));                    // cut to its 4 bits
  EXPECT_EQ(4, s.getSolarMonth());
  EXPECT_EQ(0x64000A01, s.getSolarDateTimeWord());
  ASSERT_TRUE(s.setSolarTimePM(true));
  ASSERT_TRUE(s.setSolarMinute(45));
  // PM adds 0x10000000 and minute 45 is 0x2D in the third byte.
  EXPECT_EQ(0x742D0A01, s.getSolarDateTimeWord());

  OdDgDegMinSec latitude;
  // The sign is carried by the degrees alone; minutes and seconds stay positive.
  latitude.degrees = -33;
  latitude.minutes = 52;
  latitude.seconds = 12;
  ASSERT_TRUE(s.setSolarLatitude(latitude));
  EXPECT_EQ(-33, s.getSolarLatitude().degrees);
  EXPECT_EQ(52, s.getSolarLatitude().minutes);
  EXPECT_EQ(12, s.getSolarLatitude().seconds);
  OdDgDegMinSec longitude;
  longitude.degrees = 151;
  longitude.minutes = 30;
  ASSERT_TRUE(s.setSolarLongitude(longitude));
  // 151 + 30/60, with the seconds left at their default.
  EXPECT_DOUBLE_EQ(151.5, s.getSolarLongitude().angle());

  OdDgLineStyleInfo info;
  info.intValue = 7;
  info.values[0] = 1.5;
  info.values[3] = -2.0;
  ASSERT_TRUE(s.setLineStyleInfo(info));
  EXPECT_EQ(7, s.getLineStyleInfoWord());

  const std::string out = tempPath("header-parts.dgn");
  // Nothing is committed between the setters and the save: they write through to the database that
  // s came from.
  db->writeFile(OdString(out));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out));
  OdDgHeaderSettings b = back->headerSettings();
  EXPECT_EQ(0x742D0A01, b.getSolarDateTimeWord());
  EXPECT_EQ(-33, b.getSolarLatitude().degrees);
  EXPECT_EQ(30, b.getSolarLongitude().minutes);
  // Compared with the live settings, since the untouched bits depend on the drawing.
  EXPECT_EQ(s.getLightingFlagWord(), b.getLightingFlagWord());
  EXPECT_EQ(7, b.getLineStyleInfo().intValue);
  EXPECT_EQ(1.5, b.getLineStyleInfo().values[0]);
  EXPECT_EQ(-2.0, b.getLineStyleInfo().values[3]);
  std::remove(out.c_str());

  // Without a header element nothing is read or set.
  OdDgHeaderSettings none(nullptr);
  EXPECT_FALSE(none.setSolarMonth(3));
  EXPECT_FALSE(none.setLineStyleInfo(info));
  EXPECT_FALSE(none.setAmbientLightOn(true));
  EXPECT_EQ(0, none.getSolarLatitude().degrees);
}
