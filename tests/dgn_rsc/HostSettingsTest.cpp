// The DGN host services' plain settings, identity texts, bitmap devices and
// B-rep builders.
#include <gtest/gtest.h>

#include <vector>

#include "elements/DgEditorServices.h"
#include "database/DgHostAppServices.h"
#include "OdError.h"
#include "OdGsBitmapDevice.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "OdRxModule.h"

namespace
{
// Checks the DGN host services on a newly made host object, so that defaults are read from an
// object no earlier case has changed. Tables of member pointers drive the numbered settings, which
// lets one loop compare access by name with access by number. The bitmap device and B-rep tests
// work on state shared by the whole process, the module table and the class dictionary. They
// therefore assert a clean start, run their steps in a fixed order and take out what they
// registered.
OdDgHostAppServicesPtr freshHost()
{
  return odDgCreateHostAppServices();
}

using FlagGet = bool (OdDgHostAppServices::*)() const;
using FlagSet = void (OdDgHostAppServices::*)(bool);
using ShortGet = OdInt16 (OdDgHostAppServices::*)() const;
using ShortSet = void (OdDgHostAppServices::*)(OdInt16);

// One row ties a setting's number to its default and its named accessors, so a test can write one
// way and read the other.
struct FlagCase
{
  int number;
  bool byDefault;
  FlagGet get;
  FlagSet set;
};

const std::vector<FlagCase>& flagCases()
{
  // Number and member pointers in a row must belong together. The flag test inverts the flag by
  // name and restores it by number, so a mismatched row leaves the named getter at the inverted
  // value and fails.
  static const std::vector<FlagCase> cases = {
    {1, true, &OdDgHostAppServices::getFlagSetting1, &OdDgHostAppServices::setFlagSetting1},
    {2, true, &OdDgHostAppServices::getFlagSetting2, &OdDgHostAppServices::setFlagSetting2},
    {3, false, &OdDgHostAppServices::getFlagSetting3, &OdDgHostAppServices::setFlagSetting3},
    {4, true, &OdDgHostAppServices::getFlagSetting4, &OdDgHostAppServices::setFlagSetting4},
    {5, false, &OdDgHostAppServices::getFlagSetting5, &OdDgHostAppServices::setFlagSetting5},
    {6, true, &OdDgHostAppServices::getFlagSetting6, &OdDgHostAppServices::setFlagSetting6},
    {7, false, &OdDgHostAppServices::getFlagSetting7, &OdDgHostAppServices::setFlagSetting7},
    {8, false, &OdDgHostAppServices::getFlagSetting8, &OdDgHostAppServices::setFlagSetting8},
    {9, false, &OdDgHostAppServices::getFlagSetting9, &OdDgHostAppServices::setFlagSetting9},
    {10, false, &OdDgHostAppServices::getFlagSetting10, &OdDgHostAppServices::setFlagSetting10},
    {11, true, &OdDgHostAppServices::getFlagSetting11, &OdDgHostAppServices::setFlagSetting11},
    {12, true, &OdDgHostAppServices::getFlagSetting12, &OdDgHostAppServices::setFlagSetting12},
    {13, true, &OdDgHostAppServices::getFlagSetting13, &OdDgHostAppServices::setFlagSetting13},
  };
  return cases;
}

struct ShortCase
{
  int number;
  OdInt16 byDefault;
  ShortGet get;
  ShortSet set;
};

const std::vector<ShortCase>& shortCases()
{
  static const std::vector<ShortCase> cases = {
    {1, 3, &OdDgHostAppServices::getShortSetting1, &OdDgHostAppServices::setShortSetting1},
    {2, 5, &OdDgHostAppServices::getShortSetting2, &OdDgHostAppServices::setShortSetting2},
    {3, 2, &OdDgHostAppServices::getShortSetting3, &OdDgHostAppServices::setShortSetting3},
    {4, 119, &OdDgHostAppServices::getShortSetting4, &OdDgHostAppServices::setShortSetting4},
    {5, 4, &OdDgHostAppServices::getShortSetting5, &OdDgHostAppServices::setShortSetting5},
    {6, 100, &OdDgHostAppServices::getShortSetting6, &OdDgHostAppServices::setShortSetting6},
  };
  return cases;
}
} // namespace

TEST(HostSettings, NumberedFlagsStartAtTheirDefaultsAndEachSetterTouchesOnlyItsOwnFlag)
{
  for (const FlagCase& c : flagCases())
  {
    SCOPED_TRACE(c.number);
    // A new host for each row, because the loop below expects the other flags at their defaults.
    OdDgHostAppServicesPtr host = freshHost();
    EXPECT_EQ((host.get()->*c.get)(), c.byDefault);
    EXPECT_EQ(host->getFlagSetting(c.number), c.byDefault);
    (host.get()->*c.set)(!c.byDefault);
    // The row's own flag is part of this sweep. For flag 3 the expected value is true for number 3
    // and the table's default for the rest, so flag 5 must still be false.
    for (const FlagCase& other : flagCases())
      EXPECT_EQ((host.get()->*other.get)(), other.number == c.number ? !c.byDefault : other.byDefault)
        << "flag " << other.number;
    // Restoring by number and reading by name shows that both ways reach the same stored value.
    host->setFlagSetting(c.number, c.byDefault);
    EXPECT_EQ((host.get()->*c.get)(), c.byDefault);
  }
}

TEST(HostSettings, ShortSettingsStartAtTheirDefaultsAndKeepAnySignedValue)
{
  for (const ShortCase& c : shortCases())
  {
    SCOPED_TRACE(c.number);
    OdDgHostAppServicesPtr host = freshHost();
    EXPECT_EQ((host.get()->*c.get)(), c.byDefault);
    // Both ends of the 16-bit range, with -1 and 0 between them, written in turn to one host, so
    // each value must replace the one before.
    for (OdInt16 value : {OdInt16(-32768), OdInt16(-1), OdInt16(0), OdInt16(32767)})
    {
      (host.get()->*c.set)(value);
      EXPECT_EQ((host.get()->*c.get)(), value);
      EXPECT_EQ(host->getShortSetting(c.number), value);
      for (const ShortCase& other : shortCases())
      {
        // The row's own setting holds the new value here. The others must still have their
        // defaults after each write, such as 119 for number 4 while number 1 changes.
        if (other.number == c.number)
          continue;
        EXPECT_EQ((host.get()->*other.get)(), other.byDefault) << "short " << other.number;
      }
    }
  }
}

TEST(HostSettings, NumbersOutsideTheSettingsReadNothingAndStoreNothing)
{
  OdDgHostAppServicesPtr host = freshHost();
  // Setting numbers start at 1, so 0 and the count plus one are the nearest numbers outside at
  // either end.
  for (int n : {-1, 0, OdDgHostAppServices::kFlagSettings + 1, 1000})
  {
    // True is written because a read outside the range gives false; a value stored after all would
    // then show.
    host->setFlagSetting(n, true);
    EXPECT_FALSE(host->getFlagSetting(n)) << n;
  }
  for (int n : {-1, 0, OdDgHostAppServices::kShortSettings + 1, 1000})
  {
    host->setShortSetting(n, 7);
    EXPECT_EQ(host->getShortSetting(n), 0) << n;
  }
  // This sweep catches a write that landed in a real setting. The 7 used above is no short
  // setting's default, so it would stand out in any of them.
  for (const FlagCase& c : flagCases())
    EXPECT_EQ((host.get()->*c.get)(), c.byDefault) << c.number;
  for (const ShortCase& c : shortCases())
    EXPECT_EQ((host.get()->*c.get)(), c.byDefault) << c.number;
}

TEST(HostSettings, ThumbnailSidesAreSetApart)
{
  OdDgHostAppServicesPtr host = freshHost();
  EXPECT_EQ(host->getThumbnailWidth(), 180u);
  EXPECT_EQ(host->getThumbnailHeight(), 88u);
  host->setThumbnailWidth(320);
  EXPECT_EQ(host->getThumbnailWidth(), 320u);
  EXPECT_EQ(host->getThumbnailHeight(), 88u);
  host->setThumbnailHeight(40);
  EXPECT_EQ(host->getThumbnailWidth(), 320u);
  EXPECT_EQ(host->getThumbnailHeight(), 40u);
}

TEST(HostSettings, FontMappingNamesNothing)
{
  OdDgHostAppServicesPtr host = freshHost();
  EXPECT_TRUE(host->getFontMapName().isEmpty());
  EXPECT_TRUE(host->mapFontName(OdString("ENGINEERING"), 0).isEmpty());
  EXPECT_TRUE(host->mapFontName(OdString("arial.ttf"), 1).isEmpty());
}

TEST(HostLibraryInfo, RecordAndServicesTellTheSameIdentity)
{
  const OdDgLibraryInfo* info = oddgGetLibraryInfo();
  ASSERT_NE(info, nullptr);
  // The same pointer must come back on a second call: the record is shared, not made anew for each
  // caller.
  EXPECT_EQ(info, oddgGetLibraryInfo());
  EXPECT_EQ(info->getLibName(), OdString("RIR AVU ZEV"));
  EXPECT_EQ(info->getLibVersion(), OdString("22.12"));
  EXPECT_EQ(info->getCompanyName(), OdString("Rure Roradu Vizuvaru"));
  EXPECT_EQ(info->getBuildComments(), OdString("RIR AVU ZEV 22.12.0.0"));
  EXPECT_FALSE(info->getCopyright().isEmpty());

  OdDgHostAppServicesPtr host = freshHost();
  // The version queries give the short "22.12"; the four-part number appears in the record's build
  // comments.
  const struct
  {
    OdString (OdDgHostAppServices::*query)() const;
    const char* expected;
  } cases[] = {
    {&OdDgHostAppServices::product, "RIR AVU ZEV"},
    {&OdDgHostAppServices::program, "RIR AVU ZEV"},
    {&OdDgHostAppServices::companyName, "Rure Roradu Vizuvaru"},
    {&OdDgHostAppServices::versionString, "22.12"},
    {&OdDgHostAppServices::releaseString, "22.12"},
  };
  for (const auto& c : cases)
    EXPECT_EQ((host.get()->*c.query)(), OdString(c.expected));
}

namespace
{
// A module that is no graphics module.
class PlainModule : public OdRxModule
{
public:
  // Loading this module has no effect of its own; the test needs only its class, which isn't a
  // graphics module.
  void initApp() override {}
  void uninitApp() override {}
};
} // namespace

// One test, in order, because the static module table lives as long as
// the process.
TEST(HostBitmapDevice, FirstLoadingGraphicsModuleMakesTheDevice)
{
  OdDgHostAppServicesPtr host = freshHost();
  // An assertion rather than an expectation: with a module already present, the null device
  // checked next would prove nothing.
  ASSERT_FALSE(odrxDynamicLinker()->isStaticModule(OdString("WinBitmap.txv")))
    << "this test needs a process without graphics modules";
  EXPECT_TRUE(host->createBitmapDevice(nullptr, nullptr, 0).isNull());

  odgsRegisterBitmapModule();
  // Zero or a single one of these bits gives a device. The values tried after this loop have
  // several bits set, such as 6, which is 2 and 4 together, and give null.
  for (OdUInt32 flags : {0u, 1u, 2u, 4u, 8u, 0x10u})
  {
    OdGsDevicePtr device = host->createBitmapDevice(nullptr, nullptr, flags);
    ASSERT_FALSE(device.isNull()) << flags;
    EXPECT_NE(dynamic_cast<OdGsBitmapDevice*>(device.get()), nullptr) << flags;
  }
  for (OdUInt32 flags : {6u, 7u, 0xFFu})
    EXPECT_TRUE(host->createBitmapDevice(nullptr, nullptr, flags).isNull()) << flags;

  // A module earlier in the order is taken first, and must draw.
  odrxDynamicLinker()->registerStaticModule(OdString("WinGDI.txv"), &OdRxStaticModule<PlainModule>::createModule);
  try
  {
    // The same call with flags 0 made a device a moment ago, so the exception comes from the
    // module registered just before.
    host->createBitmapDevice(nullptr, nullptr, 0);
    ADD_FAILURE() << "a module that is no graphics module made a device";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  // Unloading repeats until the linker answers false, so it doesn't matter how often the calls
  // above loaded the module.
  while (odrxDynamicLinker()->unloadModule(OdString("WinGDI.txv")))
  {
  }
  while (odrxDynamicLinker()->unloadModule(OdString("WinBitmap.txv")))
  {
  }
}

namespace
{
// The creator is made through a function entered in the class dictionary and the test never holds
// it, so it reports its calls through these globals.
int g_initCalls = 0;
int g_lastKind = -1;
// Not an owning pointer; it is only compared with the builder the test passed in.
OdRxObject* g_lastBuilder = nullptr;

class TestCreator : public OdDgModelerGeometryCreator
{
public:
  int initBrepBuilder(OdRxObject* builder, int brepKind) override
  {
    ++g_initCalls;
    g_lastBuilder = builder;
    g_lastKind = brepKind;
    return 0;
  }
  OdResult createModelerGeometries(OdDgModelerGeometryPtrArray&, OdStreamBuf*, OdDgDatabase*, bool) override
  {
    return eNotImplementedYet;
  }
  OdInt32 getCreatorKind() const override { return 0; }
};

OdRxObjectPtr makeCreator()
{
  // Attaching hands the new object's first reference to the smart pointer without adding another,
  // which would keep the object alive for good.
  return OdRxObjectPtr(new OdRxObjectImpl<TestCreator>(), kOdRxAttach);
}
// A constructor that runs but yields no object, as distinct from a class entered with no
// constructor at all.
OdRxObjectPtr makeNothing()
{
  return OdRxObjectPtr();
}
class Stranger : public OdRxObject
{
};
OdRxObjectPtr makeStranger()
{
  return OdRxObjectPtr(new OdRxObjectImpl<Stranger>(), kOdRxAttach);
}

// Enters a class under the creator's service name for the test's length.
class CreatorClass
{
public:
  explicit CreatorClass(OdRxPseudoConstructorFn make)
    : m_class(odrxCreateClass(OdString("OdDgModelerGeometryCreator"), OdRxObject::desc(), make, 0, 0, 0, OdString(),
                              OdString(), nullptr, 0, nullptr, nullptr))
  {
  }
  // Removing the class at the end of the scope lets the next block enter the same name with
  // another constructor.
  ~CreatorClass() { odrxDeleteClass(m_class); }

private:
  OdRxClass* m_class;
};
} // namespace

TEST(HostBrepBuilder, AnswersThroughTheCreatorClassOrNoInterface)
{
  OdDgHostAppServicesPtr host = freshHost();
  OdRxObjectPtr builder = makeStranger();
  ASSERT_EQ(odrxClassDictionary()->getAt(OdString("OdDgModelerGeometryCreator")).get(), nullptr)
    << "this test needs a process without a modeler";
  // With no class under the service name, the answer is an error code and not an exception.
  EXPECT_EQ(host->createBrepBuilder(builder.get(), 1), eNoInterface);

  {
    // Registered without a constructor, as the library itself does.
    CreatorClass abstract(nullptr);
    EXPECT_EQ(host->createBrepBuilder(builder.get(), 1), eNoInterface);
  }
  {
    CreatorClass empty(&makeNothing);
    EXPECT_EQ(host->createBrepBuilder(builder.get(), 1), eNoInterface);
  }
  {
    CreatorClass stranger(&makeStranger);
    // An object of the wrong class is reported by an exception, unlike the missing constructor and
    // the null object above, which give a code.
    try
    {
      host->createBrepBuilder(builder.get(), 1);
      ADD_FAILURE() << "an object that is no creator set up a builder";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
  }
  {
    CreatorClass creator(&makeCreator);
    // The 0 is what initBrepBuilder returned. Kind 2 is used only here, so finding it in
    // g_lastKind shows that the argument was passed on.
    EXPECT_EQ(host->createBrepBuilder(builder.get(), 2), 0);
    EXPECT_EQ(g_initCalls, 1);
    EXPECT_EQ(g_lastBuilder, builder.get());
    EXPECT_EQ(g_lastKind, 2);
  }
  // With the class gone the answer is eNoInterface again, and the unchanged count shows that no
  // creator was kept from the last call.
  EXPECT_EQ(host->createBrepBuilder(builder.get(), 1), eNoInterface);
  EXPECT_EQ(g_initCalls, 1);
}
