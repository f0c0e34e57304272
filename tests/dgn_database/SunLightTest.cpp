/*
 * Checks how the solar and view light settings of a database header reach its light elements. The
 * first tests call the free functions alone: angles, light axes, universal time and the sun's
 * direction. The later ones set header values, then let a file read, updateSunLight or a database
 * setter carry them to the default distant light, the image background or the lights of views. A
 * computed sun direction points from the ground to the sun, and the light's first axis is the
 * opposite of the stored direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "database/DgSunLight.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "lights/DgImageBackground.h"
#include "lights/DgLightElements.h"
#include "models/DgViewClasses.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Packs a local date and time: the day in the low byte, the hour from bit 8, the minute from bit
// 16, the month less one from bit 24, then bit 28 for pm and bit 29 for daylight saving. 12:00 on
// 20 March gives 0x02000C14. Nothing is checked, so a test can build a day 0 or 32.
OdUInt32 dateWord(int day, int hour, int minute, int month, bool pm = false, bool dst = false)
{
  return OdUInt32(day) | (OdUInt32(hour) << 8) | (OdUInt32(minute) << 16) | (OdUInt32(month - 1) << 24) |
         (pm ? 1u << 28 : 0u) | (dst ? 1u << 29 : 0u);
}

void expectVector(const OdGeVector3d& v, double x, double y, double z)
{
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}
} // namespace

TEST(DgnSunLight, AnglesAreBroughtIntoOneTurn)
{
  // The range is closed at both ends: a full turn stays 2 pi and is not folded to 0, while -4 pi
  // becomes 0. 7 pi loses three turns and leaves pi.
  const struct
  {
    double in, out;
  } cases[] = {{-kPi / 2, 3 * kPi / 2}, {7 * kPi, kPi}, {2 * kPi, 2 * kPi}, {0.0, 0.0}, {-4 * kPi, 0.0}};
  for (const auto& c : cases)
  {
    // A copy is passed because the function writes the result back to its argument as well as
    // returning it.
    double a = c.in;
    EXPECT_NEAR(odDgNormalizeAngle(a), c.out, 1e-12) << c.in;
    EXPECT_NEAR(a, c.out, 1e-12);
  }
  double nan = std::nan("");
  EXPECT_TRUE(std::isnan(odDgNormalizeAngle(nan)));   // no endless loop
}

TEST(DgnSunLight, LightAxesFollowTheDirection)
{
  OdGeVector3d x, y, z;
  // The first axis is the direction itself. In both cases here the second equals the first crossed
  // with the third, so code that rebuilds one axis from the others must keep that order.
  odDgDistantLightAxes(OdGeVector3d(0, 0, 1), x, y, z);
  expectVector(x, 0, 0, 1);
  expectVector(y, 0, 1, 0);
  expectVector(z, 1, 0, 0);
  odDgDistantLightAxes(OdGeVector3d(0, 0, 0), x, y, z);
  expectVector(x, 1, 0, 0);
  expectVector(y, 0, -1, 0);
  expectVector(z, 0, 0, 1);
}

TEST(DgnSunLight, TimeZonesAndDaylightSavingGiveUniversalTime)
{
  // Hours and minutes are shifted separately and not carried: at 5.5 hours east, 12:00 becomes
  // hour 7 and minute -30, which is 6:30. In the same way pm adds 12 and can give hour 24, and
  // daylight saving takes one hour off.
  const struct
  {
    double offset;
    bool pm, dst;
    int hour, minute;
  } cases[] = {{5.5, false, false, 12 - 5, 0 - 30}, {-5.5, false, false, 12 + 5, 30}, {-0.5, false, false, 12, 30},
               {0.0, true, false, 24, 0},         {0.0, false, true, 11, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.offset);
    OdDgSolarSettings s;
    s.dateTimeWord = dateWord(1, 12, 0, 6, c.pm, c.dst);
    s.gmtOffset = c.offset;
    int hour = 0, minute = 0;
    odDgSolarUniversalTime(s, hour, minute);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
  }
}

TEST(DgnSunLight, TheSunStandsHighAtNoonAndBelowTheHorizonAtMidnight)
{
  OdDgSolarSettings s;
  s.year = 2020;
  s.dateTimeWord = dateWord(20, 12, 0, 3);       // equinox, noon at Greenwich on the equator
  const OdGeVector3d noon = odDgComputeSunDirection(s);
  EXPECT_NEAR(std::sqrt(noon.x * noon.x + noon.y * noon.y + noon.z * noon.z), 1.0, 1e-9);
  // z is the sine of the sun's height, so 0.98 lets the sun be about 11 degrees off the zenith.
  EXPECT_GT(noon.z, 0.98);
  s.dateTimeWord = dateWord(20, 0, 0, 3);
  EXPECT_LT(odDgComputeSunDirection(s).z, -0.98);
  // In the northern summer at 50 degrees north the noon sun is about 63
  // degrees high.
  s.dateTimeWord = dateWord(21, 12, 0, 6);
  s.latitude.degrees = 50;
  // At noon the height is about 90 - 50 + 23.4 = 63.4 degrees, the last term being the tilt of the
  // Earth's axis.
  EXPECT_NEAR(std::asin(odDgComputeSunDirection(s).z) * 180 / kPi, 63.4, 1.5);

  // The month field counts from 0, so 13 there stands for month 14; the other two have a day that
  // no month has.
  const OdUInt32 bad[] = {dateWord(0, 12, 0, 3), dateWord(32, 12, 0, 3), (13u << 24) | 1u};
  for (OdUInt32 w : bad)
  {
    s.dateTimeWord = w;
    EXPECT_THROW(odDgComputeSunDirection(s), OdError);
  }
  s.dateTimeWord = dateWord(20, 12, 0, 3);
  s.year = 0;
  EXPECT_THROW(odDgComputeSunDirection(s), OdError);
}

namespace
{
// hold keeps the opened element alive while the caller uses the raw pointer, so it has to live as
// long. The result is null if the default light is of another class.
OdDgLightDistant* sunOf(OdDgDatabase* db, OdDgElementPtr& hold)
{
  hold = db->getDefaultLightId().openObject();
  return dynamic_cast<OdDgLightDistant*>(hold.get());
}

// The axes are the columns of the matrix, so m(row, c) for rows 0 to 2 gives axis c.
void expectAxes(OdDgLightDistant* light, const OdGeVector3d& x, const OdGeVector3d& y, const OdGeVector3d& z)
{
  const OdGeMatrix3d m = light->getTransformation();
  const OdGeVector3d axes[] = {x, y, z};
  for (unsigned c = 0; c < 3; ++c)
  {
    SCOPED_TRACE(c);
    expectVector(OdGeVector3d(m(0, c), m(1, c), m(2, c)), axes[c].x, axes[c].y, axes[c].z);
  }
}
} // namespace

// A read makes the default distant light the sun the header describes; it
// shines against the stored direction.
TEST(DgnSunLight, AReadTurnsTheHeadersSolarSettingsIntoTheSun)
{
  // The module scope is declared first and thus destroyed last, after the databases and the
  // services.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // h works on the database's own header, not on a separate copy: what its setters store is what
  // writeFile saves.
  OdDgHeaderSettings h = db->headerSettings();
  ASSERT_TRUE(h.setSolarDirection(OdGePoint3d(0, 0, -1)));
  OdDgHeaderColor c;
  c.red = 0.25;
  c.green = 0.5;
  c.blue = 0.75;
  c.intensity = 2.0;
  ASSERT_TRUE(h.setSolarLightColor(c));
  ASSERT_TRUE(h.setSolarLightOn(true));
  // This flag comes back as the sun's shadow flag, and the field below as its resolution.
  ASSERT_TRUE(h.setLightingFlag7(false));
  ASSERT_TRUE(h.setField156C(1024));
  const std::string path = "/tmp/vt_dgn_sun_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  // Removed before the first ASSERT, which on failure ends the test at once and would leave the
  // file behind.
  std::remove(path.c_str());

  OdDgElementPtr hold;
  OdDgLightDistant* sun = sunOf(back.get(), hold);
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->getName(), OdString("Sun"));
  EXPECT_TRUE(sun->getOnFlag());
  EXPECT_TRUE(sun->getSunFlag());
  EXPECT_FALSE(sun->getShadowOnFlag());
  EXPECT_EQ(sun->getResolution(), 1024u);
  EXPECT_EQ(sun->getRed(), 0.25);
  EXPECT_EQ(sun->getGreen(), 0.5);
  EXPECT_EQ(sun->getBlue(), 0.75);
  EXPECT_EQ(sun->getIntensity(), 2.0);
  expectAxes(sun, OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0), OdGeVector3d(1, 0, 0));
  // Its frame made the light a 3D cell.
  EXPECT_TRUE(sun->is3d());
  // The read keeps the stored direction.
  EXPECT_EQ(back->headerSettings().getSolarDirection(), OdGePoint3d(0, 0, -1));
}

TEST(DgnSunLight, RecomputingStoresTheSunUnlessTheHeaderFixesIt)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgHeaderSettings h = db->headerSettings();
  OdDgElementPtr hold;
  OdDgLightDistant* sun = sunOf(db.get(), hold);
  ASSERT_NE(sun, nullptr);

  // A direction of length 0 lights along the X axis.
  ASSERT_TRUE(h.setSolarDirection(OdGePoint3d(0, 0, 0)));
  ASSERT_TRUE(h.setSolarLightOn(false));
  ASSERT_TRUE(h.setLightingFlag7(true));
  db->updateSunLight(false);
  EXPECT_FALSE(sun->getOnFlag());
  EXPECT_TRUE(sun->getShadowOnFlag());
  expectAxes(sun, OdGeVector3d(1, 0, 0), OdGeVector3d(0, -1, 0), OdGeVector3d(0, 0, 1));

  // Fixed: the stored direction stays.
  ASSERT_TRUE(h.setSolarDirection(OdGePoint3d(0, 0, -1)));
  ASSERT_TRUE(h.setSolarDirectionFixed(true));
  db->updateSunLight(true);
  EXPECT_EQ(db->headerSettings().getSolarDirection(), OdGePoint3d(0, 0, -1));
  expectAxes(sun, OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0), OdGeVector3d(1, 0, 0));

  // Free: the direction of the header's date, time and place is stored and
  // the light shines against it.
  ASSERT_TRUE(h.setSolarDirectionFixed(false));
  ASSERT_TRUE(h.setSolarYear(2020));
  ASSERT_TRUE(h.setSolarDateTimeWord(static_cast<OdInt32>(dateWord(20, 12, 0, 3))));
  // Worked out from the same header before the update, so the test compares where the result is
  // stored and how the light turns, not the astronomy.
  const OdGeVector3d expected = odDgComputeSunDirection(OdDgSolarSettings::fromHeader(db->headerSettings()));
  db->updateSunLight(true);
  const OdGePoint3d stored = db->headerSettings().getSolarDirection();
  expectVector(OdGeVector3d(stored.x, stored.y, stored.z), expected.x, expected.y, expected.z);
  EXPECT_NEAR(sun->getTransformation()(0, 0), -expected.x, 1e-12);
  EXPECT_NEAR(sun->getTransformation()(2, 0), -expected.z, 1e-12);

  // An invalid date: eOutOfRange after the light took the stored values.
  ASSERT_TRUE(h.setSolarYear(0));
  ASSERT_TRUE(h.setSolarLightOn(true));
  // EXPECT_THROW checks just the type of the exception; catching it here lets the test look at its
  // code.
  try
  {
    db->updateSunLight(true);
    ADD_FAILURE() << "no error for year 0";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eOutOfRange);
  }
  // The light was switched off further up, so being on shows that it took the header's values
  // before the error.
  EXPECT_TRUE(sun->getOnFlag());
  expectVector(OdGeVector3d(stored.x, stored.y, stored.z), expected.x, expected.y, expected.z);
}

TEST(DgnSunLight, AReadGivesTheImageBackgroundTheHeadersPictureName)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // The name has to survive the file: back is a new database and can know it only from what was
  // written.
  db->setImageBackgroundName(OdString("sky.jpg"));
  const std::string path = "/tmp/vt_dgn_background_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  OdDgElementPtr e = back->getDefaultImageBackgroundId().openObject();
  OdDgImageBackground* background = dynamic_cast<OdDgImageBackground*>(e.get());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getImageName(), OdString("sky.jpg"));
}

TEST(DgnSunLight, LightsOpenForReadRefuseChanges)
{
  OdDgModuleScope module;
  OdDgLightDistantPtr light = OdDgLightDistant::createObject();
  OdDgImageBackgroundPtr background = OdDgImageBackground::createObject();
  EXPECT_EQ(light->getElementType(), 2);
  // The mode is set by hand since the objects are in no database and were not opened through an
  // id.
  light->setOpenMode(kDgForRead);
  background->setOpenMode(kDgForRead);
  EXPECT_THROW(light->setOnFlag(true), OdError);
  EXPECT_THROW(light->setIntensity(3.0), OdError);
  EXPECT_THROW(background->setImageName(OdString("sky.jpg")), OdError);
  EXPECT_FALSE(light->getOnFlag());
  // A new light's settings are all zero until its defaults are given.
  EXPECT_EQ(light->getIntensity(), 0.0);
  EXPECT_TRUE(background->getImageName().isEmpty());
}

// The database's solar setters store the setting and move the sun at once;
// the image background setter hands the name to the element.
TEST(DgnSunLight, SolarSettersRefreshTheSun)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgElementPtr hold;
  OdDgLightDistant* sun = sunOf(db.get(), hold);
  ASSERT_NE(sun, nullptr);
  // A new header fixes the direction: a setter leaves it as stored.
  ASSERT_TRUE(db->headerSettings().getSolarDirectionFixed());
  const OdGePoint3d fixedDirection = db->headerSettings().getSolarDirection();
  db->setSolarYear(2020);
  EXPECT_EQ(db->headerSettings().getSolarYear(), 2020);
  EXPECT_EQ(db->headerSettings().getSolarDirection(), fixedDirection);
  EXPECT_EQ(sun->getName(), OdString("Sun"));

  // From here a setter recomputes the direction at once, so the settings must make a valid date
  // after every single call; the year 2020 from above is already in place.
  db->setSolarDirectionFixed(false);
  db->setSolarDateTimeWord(dateWord(20, 12, 0, 3));
  OdDgDegMinSec equator;
  // A default angle is zero, so the same object serves for the equator and for Greenwich.
  db->setSolarLatitude(equator);
  db->setSolarLongitude(equator);
  db->setSolarGmtOffset(0.0);
  // Noon at the equinox on the equator at Greenwich: the sun stands high
  // and the light shines down.
  EXPECT_GT(db->headerSettings().getSolarDirection().z, 0.98);
  EXPECT_LT(sun->getTransformation()(2, 0), -0.98);
  db->setSolarGmtOffset(12.0);     // local noon is midnight at Greenwich
  EXPECT_LT(db->headerSettings().getSolarDirection().z, -0.98);

  // A year of 0 is stored, then refused by the refresh.
  EXPECT_THROW(db->setSolarYear(0), OdError);
  EXPECT_EQ(db->headerSettings().getSolarYear(), 0);

  db->setImageBackgroundName(OdString("clouds.png"));
  OdDgElementPtr e = db->getDefaultImageBackgroundId().openObject();
  OdDgImageBackground* background = dynamic_cast<OdDgImageBackground*>(e.get());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getImageName(), OdString("clouds.png"));
}

TEST(DgnViewLights, AViewMakesItsDistantLightOnlyWhenAskedAndKeepsItOutOfTheHandles)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewPtr view = OdDgView::createObject();
  db->addElement(view.get(), 0);
  EXPECT_EQ(view->getOrCreateDistantLight(false), nullptr);
  // The view keeps this light: the later calls return the same one, whatever the argument.
  OdDgLightDistant* light = view->getOrCreateDistantLight(true);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(view->getOrCreateDistantLight(false), light);
  EXPECT_EQ(view->getOrCreateDistantLight(true), light);
  EXPECT_FALSE(light->getOnFlag());
  EXPECT_EQ(light->elementId().getHandle(), 0u);
  EXPECT_EQ(light->database(), db.get());
  // Its changes record nothing: no handle names it, so nothing saves it.
  light->setIntensity(0.5);
  EXPECT_EQ(light->getIntensity(), 0.5);
  for (const OdDgElementId& id : db->nonModelElementIds())
    EXPECT_NE(id, light->elementId());
}

TEST(DgnViewLights, ViewLightSettersRefreshTheLightsOfLiveViewsThatHaveOne)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  db->addElement(group.get(), 0);
  db->addNonModelElement(group->elementId());
  OdDgViewPtr lit = OdDgView::createObject(), dark = OdDgView::createObject(), gone = OdDgView::createObject();
  group->add(lit.get());
  group->add(dark.get());
  group->add(gone.get());
  OdDgLightDistant* light = lit->getOrCreateDistantLight(true);
  // Made before the view is erased, so that there is a light the refresh must pass over. gone
  // keeps the erased view alive until the end of the test.
  OdDgLightDistant* goneLight = gone->getOrCreateDistantLight(true);
  gone->erase(true);

  // The light gets 0.8 of the header's intensity: 1.0 gives 0.8 and 2.5 gives 2.0. The middle row
  // switches the light off, so being on in the last row is a real change.
  const struct
  {
    bool on;
    double red, green, blue, intensity, expectedIntensity;
  } cases[] = {{true, 0.25, 0.5, 0.75, 1.0, 0.8}, {false, 1.0, 0.0, 0.5, 0.0, 0.0}, {true, 0.0, 0.0, 0.0, 2.5, 2.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.intensity);
    OdDgHeaderColor color;
    color.red = c.red;
    color.green = c.green;
    color.blue = c.blue;
    color.intensity = c.intensity;
    db->setViewLightColor(color);
    // The header keeps the intensity as given; only the light's value is scaled.
    EXPECT_EQ(db->headerSettings().getViewLightColor().intensity, c.intensity);
    db->setViewLightOn(c.on);
    EXPECT_EQ(db->headerSettings().getViewLightOn(), c.on);
    EXPECT_EQ(light->getOnFlag(), c.on);
    EXPECT_EQ(light->getRed(), c.red);
    EXPECT_EQ(light->getGreen(), c.green);
    EXPECT_EQ(light->getBlue(), c.blue);
    EXPECT_DOUBLE_EQ(light->getIntensity(), c.expectedIntensity);
  }
  // Refreshing made no light where there was none and left erased views be.
  EXPECT_EQ(dark->getOrCreateDistantLight(false), nullptr);
  EXPECT_FALSE(goneLight->getOnFlag());
  EXPECT_EQ(goneLight->getIntensity(), 0.0);
}

// The refresh opens each light for write: a light left open for read takes
// the header's settings and is open for read again afterwards.
TEST(DgnViewLights, ViewLightSettersReachLightsLeftOpenForRead)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgViewGroupPtr group = OdDgViewGroup::createObject();
  db->addElement(group.get(), 0);
  db->addNonModelElement(group->elementId());
  OdDgViewPtr view = OdDgView::createObject();
  group->add(view.get());
  OdDgLightDistant* light = view->getOrCreateDistantLight(true);
  ASSERT_NE(light, nullptr);
  light->setOpenMode(kDgForRead);
  // Shows that a plain setter is refused in this mode; without that the rest would prove nothing.
  ASSERT_THROW(light->setIntensity(1.0), OdError);
  OdDgHeaderColor color;
  color.red = 0.5;
  color.intensity = 1.5;
  EXPECT_NO_THROW(db->setViewLightColor(color));
  EXPECT_NO_THROW(db->setViewLightOn(true));
  EXPECT_TRUE(light->getOnFlag());
  EXPECT_EQ(light->getRed(), 0.5);
  // 1.5 * 0.8 = 1.2, a product that may be off in the last bits, hence the comparison with a
  // tolerance.
  EXPECT_DOUBLE_EQ(light->getIntensity(), 1.2);
  EXPECT_EQ(light->openMode(), kDgForRead);
}
