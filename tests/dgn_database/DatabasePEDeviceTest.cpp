// The database's palette handed to the device and the drawing context that
// draw it, and linetypes asked for by ids that no longer lead anywhere.
#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include "drawing/DgDatabasePE.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdRxObjectImpl.h"

using dbtest::codeOf;

namespace
{
class DgnDatabasePEDevice : public dbtest::FreshDatabase
{
protected:
  OdDbBaseDatabasePE* pe = odDgDatabasePE();
};

template <class T> OdSmartPtr<T> make()
{
  return OdSmartPtr<T>(new OdRxObjectImpl<T>(), kOdRxAttach);
}

class TestDevice : public OdGsBaseVectorizeDevice
{
};
// A drawing context that is not one for export.
class ScreenContext : public OdGiContextForDgDatabase
{
};
} // namespace

TEST_F(DgnDatabasePEDevice, PaletteGoesToTheDeviceAndTheContext)
{
  OdGiDefaultContextPtr made = static_cast<OdDgDatabasePE*>(pe)->createDrawingContext(db.get());
  auto* context = dynamic_cast<OdGiContextForDgDatabaseToExport*>(made.get());
  ASSERT_NE(context, nullptr);
  const OdDgPalette current = odDgCurrentPalette(db.get());
  ASSERT_GE(current.size(), 256u);
  // A white entry and one of another colour.
  const std::size_t none = 255;
  std::size_t w = none, other = none;
  for (std::size_t i = 0; i < 255; ++i)
    ((current[i] & 0xFFFFFF) == 0xFFFFFF ? w : other) = i;
  ASSERT_NE(w, none);
  ASSERT_NE(other, none);

  struct Case
  {
    ODCOLORREF background;
    ODCOLORREF used;   // entry 255 and the background of both
    ODCOLORREF white; // turns black only behind white
  };
  const Case cases[] = {
      {0xFFFFFF, 0xFFFFFF, current[w] & 0xFF000000u},
      {0x01000000, 0x000000, current[w]},
      {0x01FFFFFF, 0xFFFFFF, current[w] & 0xFF000000u},
      {0x203040, 0x203040, current[w]},
  };
  for (const Case& c : cases)
  {
    OdSmartPtr<TestDevice> device = make<TestDevice>();
    context->setBackgroundColor(0x123456);
    pe->setUpPalette(device.get(), context, OdGsDCRect(0, 100, 100, 0), c.background);
    int n = 0;
    const ODCOLORREF* palette = device->getLogicalPalette(n);
    ASSERT_EQ(n, 256) << std::hex << c.background;
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[255], c.used) << std::hex << c.background;
    EXPECT_EQ(palette[w], c.white) << std::hex << c.background;
    EXPECT_EQ(palette[other], current[other]) << std::hex << c.background;
    EXPECT_EQ(device->getBackgroundColor(), c.used) << std::hex << c.background;
    EXPECT_EQ(context->getBackgroundColor(), c.used) << std::hex << c.background;
  }

  // Only an export context is taken, and it has to draw a database.
  OdSmartPtr<TestDevice> device = make<TestDevice>();
  device->setBackgroundColor(0xABCDEF);
  OdSmartPtr<ScreenContext> screen = make<ScreenContext>();
  screen->setDatabase(db.get());
  EXPECT_EQ(codeOf([&] { pe->setUpPalette(device.get(), screen.get(), OdGsDCRect(), 0); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { pe->setUpPalette(device.get(), nullptr, OdGsDCRect(), 0); }), eNotThatKindOfClass);
  EXPECT_EQ(codeOf([&] { pe->setUpPalette(nullptr, context, OdGsDCRect(), 0); }), eNullPtr);
  context->setDatabase(nullptr);
  EXPECT_EQ(codeOf([&] { pe->setUpPalette(device.get(), context, OdGsDCRect(), 0); }), eNoDatabase);
  // Refused, the device is left as it was.
  EXPECT_EQ(device->getBackgroundColor(), 0xABCDEFu);
}

TEST_F(DgnDatabasePEDevice, LinetypeOfAnIdThatDoesNotOpenIsNotFound)
{
  const OdDgElementId dangling = db->getStub(0x7FFF0, true);
  ASSERT_FALSE(dangling.isNull());
  ASSERT_TRUE(dangling.openObject().isNull());
  OdDgBaseLinetype lt;
  lt.patternLength = 5.0;
  lt.dashes = {1.0, -1.0};
  lt.flags = 0xFF;
  EXPECT_FALSE(pe->getLinetype(db.get(), dangling, lt));
  EXPECT_EQ(lt.patternLength, 0.0);
  EXPECT_TRUE(lt.dashes.empty());
  EXPECT_EQ(lt.flags, 0xF9u);
}
