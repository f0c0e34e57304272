// The print style record: every setting's default, the write check of the
// setters, and which setter sets the settings' modified flag when.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "module/DgModule.h"
#include "printstyles/DgPrintStyleTableRecord.h"
#include "printstyles/DgPrintStyleTableRecordImpl.h"
#include "OdError.h"

namespace
{
typedef OdDgPrintStyleTableRecord R;
typedef OdDgPrintStyleTableRecordPtr Rec;

// Google Test builds a new fixture object for each test, so the module is started before a test
// body runs and is shut down after it. The records here belong to no database; they are created
// directly, and the tests work on their public setters and on the fields behind impl().
class PrintStyleRecord : public ::testing::Test
{
protected:
  OdDgModuleScope module;

  // A new record already reports its settings as modified, so a test that watches the flag has to
  // start from clean() or reset the flag itself.
  static Rec fresh()
  {
    Rec r = OdDgPrintStyleTableRecord::createObject();
    return r;
  }
  // A record whose settings count as unchanged, as after a read.
  static Rec clean()
  {
    Rec r = fresh();
    // The field is written directly because every public route to the settings goes through
    // setters that may raise this very flag.
    r->impl().modified = false;
    return r;
  }
};

// Both are needed for the refusal checks: NaN compares false with everything, so a tolerance
// comparison alone would not recognise it as unchanged, while an infinity does compare but lies
// far from any stored value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST_F(PrintStyleRecord, EverySettingStartsNotSet)
{
  Rec r = fresh();
  EXPECT_EQ(22298, r->getSignature());
  EXPECT_TRUE(r->getData().empty());
  EXPECT_EQ(66, r->getElementType());
  EXPECT_TRUE(r->isSettingsModified());
  EXPECT_TRUE(r->getXAttributes(R::kDocumentHandlerId).empty());

  // Texts empty, enumerations 0, three-states 2.
  const std::function<OdString()> texts[] = {
    [&] { return r->getName(); }, [&] { return r->getPrncfgFilePath(); }, [&] { return r->getPrinterName(); },
    [&] { return r->getModelName(); }, [&] { return r->getViewGroupName(); }, [&] { return r->getViewName(); },
    [&] { return r->getCadPrinterForm(); }, [&] { return r->getCadPaperSource(); }, [&] { return r->getPenTable(); },
    [&] { return r->getDesignScript(); }, [&] { return r->getProjectWorkspace(); },
    [&] { return r->getPropertyFilterFile(); }, [&] { return r->getBorderComment(); },
    [&] { return r->getPdfPrinterForm(); }, [&] { return r->getPdfPaperSource(); },
    [&] { return r->getRasterPrinterForm(); }, [&] { return r->getRasterPaperSource(); }};
  for (const auto& t : texts)
    EXPECT_TRUE(t().isEmpty());
  // The enumerations convert to OdInt32 on return, which lets getters of different enumeration
  // types sit in one array.
  const std::function<OdInt32()> zeros[] = {
    [&] { return r->getDesignAreaMode(); }, [&] { return r->getCadOrientation(); },
    [&] { return r->getCadUnits(); }, [&] { return r->getCadSizeMode(); }, [&] { return r->getCadOriginMode(); },
    [&] { return r->getCadMirrorMode(); }, [&] { return r->getAutoFenceAlignMode(); },
    [&] { return r->getColorMode(); }, [&] { return r->getPropertyPubMethod(); },
    [&] { return r->getPrintDefsCreationFromModelMode(); }, [&] { return r->getPdfPaperSizeMode(); },
    [&] { return r->getRasterOrientation(); }, [&] { return r->getRasterUnits(); },
    [&] { return r->getRasterSizeMode(); }, [&] { return r->getRasterRotation(); },
    [&] { return r->getRasterOriginMode(); }, [&] { return r->getRasterMirrorMode(); }};
  for (const auto& z : zeros)
    EXPECT_EQ(0, z());
  // A three-state setting uses 2 for not set, which leaves 0 and 1 free as real values. A default
  // of 0 here would read as a setting somebody had made.
  const std::function<OdInt32()> notSet[] = {
    [&] { return r->getCadFullSheet(); }, [&] { return r->getRasterized(); }, [&] { return r->getPrintTo3D(); },
    [&] { return r->getPrintRaster(); }, [&] { return r->getPrintBinaryRasterAsIs(); },
    [&] { return r->getPrintRasterAsGrayscale(); }, [&] { return r->getPrintClipFront(); },
    [&] { return r->getPrintClipBack(); }, [&] { return r->getPrintClipVolume(); },
    [&] { return r->getPrintConstructions(); }, [&] { return r->getPrintDimensions(); },
    [&] { return r->getPrintEnterDataFields(); }, [&] { return r->getPrintFastCells(); },
    [&] { return r->getPrintFill(); }, [&] { return r->getPrintLevelSymbology(); },
    [&] { return r->getPrintCustomLineStyles(); }, [&] { return r->getPrintLineWeights(); },
    [&] { return r->getPrintPatterns(); }, [&] { return r->getPrintPoints(); }, [&] { return r->getPrintTags(); },
    [&] { return r->getPrintText(); }, [&] { return r->getPrintTextNodes(); },
    [&] { return r->getPrintTransparency(); }, [&] { return r->getPrintBrokenAssociationSymbology(); },
    [&] { return r->getApplyColorModeToRaster(); }, [&] { return r->getUseViewBackgroundColorForRender(); },
    [&] { return r->getPrintBorder(); }, [&] { return r->getPrintFenceBoundary(); },
    [&] { return r->getPdfFullSheet(); }, [&] { return r->getReduceToPaperSize(); },
    [&] { return r->getPdfAutoCenter(); }, [&] { return r->getPrintComments(); },
    [&] { return r->getRasterFullSheet(); }, [&] { return r->getInvertBinary(); }};
  // Guards the list itself: if a getter is dropped from the array or a new one added, the count no
  // longer matches and the test says so, instead of quietly checking fewer settings.
  EXPECT_EQ(34u, sizeof(notSet) / sizeof(notSet[0]));
  for (const auto& n : notSet)
    EXPECT_EQ(2, n());
  // These three are plain booleans without a third state, so their default cannot be told from a
  // false that was set.
  EXPECT_FALSE(r->getDefaultStyle());
  EXPECT_FALSE(r->getUpdateName());
  EXPECT_FALSE(r->getUpdateFromSource());
  EXPECT_EQ(-1, r->getViewNumber());
  EXPECT_EQ(0.0, r->getCadSizeX());
  EXPECT_EQ(0.0, r->getCadSizeY());
  EXPECT_EQ(1.0, r->getCadScale());
  // Both start at 0, so the -1 expected below can only have come from the getter's output
  // arguments.
  double a = 0, b = 0;
  r->getRescale(a, b);
  EXPECT_EQ(-1.0, a);
  EXPECT_EQ(-1.0, b);
  EXPECT_EQ(OdGePoint2d(0, 0), r->getRescaleXY());
  EXPECT_EQ(0.0, r->getCadRotation());
  // The rotation's default of 0 is also a valid angle, so a separate field records whether a
  // rotation was set.
  EXPECT_FALSE(r->impl().cadRotationSet);
  EXPECT_EQ(OdGePoint2d(0, 0), r->getCadOrigin());
  EXPECT_EQ(0.0, r->getRasterQuality());
  EXPECT_EQ(-1.0, r->getRasterBrightness());
  EXPECT_EQ(-1.0, r->getRasterContrast());
  EXPECT_TRUE(r->getModelNames().isEmpty());
  EXPECT_TRUE(r->getLevelOverrides().isEmpty());
  EXPECT_TRUE(r->getReferenceOverrides().isEmpty());
  EXPECT_EQ(0, r->getAreaSettings().getMode());
  // The two search switches start out true, unlike the other booleans of the record.
  EXPECT_TRUE(r->getAreaSettings().getSearchMasterModel());
  EXPECT_TRUE(r->getAreaSettings().getSearchReferences());
  EXPECT_EQ(0.0, r->getRasterSizeX());
  EXPECT_EQ(0.0, r->getRasterSizeY());
  EXPECT_EQ(1.0, r->getRasterScale());
  EXPECT_EQ(OdGePoint2d(0, 0), r->getRasterOrigin());
}

TEST_F(PrintStyleRecord, SignatureCannotBeSetAndSettersCheckWriteAccess)
{
  // The flag has to be cleared before the mode goes to read: the checks after the loop rely on it
  // being false at the start, and a fresh record would have it true.
  Rec r = clean();
  r->setOpenMode(kDgForRead);
  r->setSignature(5);                       // no check, no change
  EXPECT_EQ(22298, r->getSignature());
  // Each call here passes a value other than the default or uses a setter that raises the flag on
  // every call. On a writable record they would leave a trace, so an unchanged record afterwards
  // shows that the write check comes before anything is stored.
  const std::function<void()> setters[] = {
    [&] { r->setName(OdString(L"x")); }, [&] { r->setDefaultStyle(true); }, [&] { r->setViewNumber(3); },
    [&] { r->setCadSizeX(5); }, [&] { r->setRescale(1, 2); }, [&] { r->setRescaleXY(OdGePoint2d(1, 1)); },
    [&] { r->setCadRotation(4); }, [&] { r->setCadOrigin(OdGePoint2d(1, 2)); },
    [&] { r->setModelNames(OdArray<OdString>()); }, [&] { r->setAreaSettings(OdDgPrintAreaSettings()); },
    [&] { r->setLevelOverrides(OdArray<OdDgPrintStyleLevelOverride>()); },
    [&] { r->setReferenceOverrides(OdArray<OdDgPrintStyleReferenceOverride>()); },
    [&] { r->setRasterSizeMode(R::kScale); }, [&] { r->setRasterOrigin(OdGePoint2d(3, 3)); },
    [&] { r->setRasterQuality(3); }, [&] { r->setInvertBinary(1); }, [&] { r->setPrintFenceBoundary(1); }};
  for (const auto& set : setters)
    EXPECT_EQ(eNotOpenForWrite, dbtest::codeOf(set));
  EXPECT_FALSE(r->isSettingsModified());
  EXPECT_TRUE(r->getName().isEmpty());
  EXPECT_EQ(-1, r->getViewNumber());
  // setCadSizeX and setRescale would each have selected a size mode, so 0 shows that the mode was
  // not touched either.
  EXPECT_EQ(0, r->getCadSizeMode());
}

TEST_F(PrintStyleRecord, PlainSettersSetTheFlagOnlyForAChange)
{
  struct Case
  {
    const char* what;
    std::function<void(R&)> same;     // stores what is there already
    std::function<void(R&)> change;
  };
  // Each row pairs a call that leaves the stored value as it is with one that changes it. Two rows
  // are less plain: -1.0 + 1e-11 counts as the stored brightness of -1 because the difference is
  // below the tolerance, and view number 8 is out of range and becomes -1, which is the default
  // already there.
  const Case cases[] = {
    {"text", [](R& r) { r.setPenTable(OdString()); }, [](R& r) { r.setPenTable(OdString(L"a.tbl")); }},
    {"bool", [](R& r) { r.setUpdateName(false); }, [](R& r) { r.setUpdateName(true); }},
    {"three-state", [](R& r) { r.setPrintFill(2); }, [](R& r) { r.setPrintFill(1); }},
    {"enumeration", [](R& r) { r.setColorMode(R::kColorNotSet); }, [](R& r) { r.setColorMode(R::kGrayscale); }},
    {"any number", [](R& r) { r.setCadSizeMode(R::kSizeNotSet); },
     [](R& r) { r.setCadSizeMode(static_cast<R::SizeMode>(42)); }},
    {"double", [](R& r) { r.setRasterBrightness(-1.0 + 1e-11); }, [](R& r) { r.setRasterBrightness(0.5); }},
    {"raster double", [](R& r) { r.setRasterScale(1.0); }, [](R& r) { r.setRasterScale(2.0); }},
    {"view number", [](R& r) { r.setViewNumber(8); }, [](R& r) { r.setViewNumber(7); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Rec r = clean();
    // The unchanging call must come first: once the second one has raised the flag, nothing in the
    // loop lowers it again.
    c.same(*r);
    EXPECT_FALSE(r->isSettingsModified());
    EXPECT_TRUE(r->isModified());         // the element is marked all the same
    c.change(*r);
    EXPECT_TRUE(r->isSettingsModified());
  }
  // Names compare exactly.
  Rec r = clean();
  // Storing the name through impl() keeps the flag down, so the next call is a true test of
  // setting an equal name. The change from plot to Plot then counts, although the table's lookup
  // by name ignores case.
  r->impl().name = OdString(L"plot");
  r->setName(OdString(L"plot"));
  EXPECT_FALSE(r->isSettingsModified());
  r->setName(OdString(L"Plot"));
  EXPECT_TRUE(r->isSettingsModified());
  EXPECT_EQ(OdString(L"Plot"), r->getName());
  // Numbers the enumeration does not define are stored as given.
  r->setDesignAreaMode(static_cast<R::DesignAreaMode>(9));
  EXPECT_EQ(9, r->getDesignAreaMode());
}

TEST_F(PrintStyleRecord, ViewNumbersOutsideZeroToSevenAreNotSet)
{
  const struct
  {
    // Both ends of the range are covered: 0 and 7 are kept, while 8 and -3 just outside or below
    // it become -1. An out-of-range number is therefore turned into not set; it is neither refused
    // nor clamped to 7.
    OdInt32 given, stored;
  } cases[] = {{7, 7}, {0, 0}, {8, -1}, {-3, -1}, {-1, -1}, {1000, -1}};
  for (const auto& c : cases)
  {
    Rec r = fresh();
    r->setViewNumber(c.given);
    EXPECT_EQ(c.stored, r->getViewNumber()) << c.given;
  }
}

TEST_F(PrintStyleRecord, CadSizeSettersSelectTheirMode)
{
  // Mode 2 with 100 stored: a value within 1e-10, 0 or a negative one
  // changes nothing.
  for (double x : {100.00000000001, 0.0, -5.0})
  {
    Rec r = fresh();
    // The first call finds mode 0 in force, so it stores 100 and selects the mode. Only the second
    // call, with that mode already selected, meets the stricter rule: 100.00000000001 differs by
    // 1e-11 and is taken as equal, and 0 and -5 are ignored.
    r->setCadSizeX(100);
    EXPECT_EQ(R::kSizeX, r->getCadSizeMode());
    r->impl().modified = false;
    r->setCadSizeX(x);
    EXPECT_EQ(100.0, r->getCadSizeX()) << x;
    EXPECT_FALSE(r->isSettingsModified()) << x;
  }
  Rec r = fresh();
  // Puts the scale mode in force, so that the 0 passed next is stored; under its own mode
  // setCadSizeX would have dropped it.
  r->setCadScale(2.5);
  EXPECT_EQ(R::kScale, r->getCadSizeMode());
  // Another mode in force: any value is stored and selects the mode.
  r->setCadSizeX(0);
  EXPECT_EQ(R::kSizeX, r->getCadSizeMode());
  EXPECT_EQ(0.0, r->getCadSizeX());
  r->setCadSizeY(-2);
  EXPECT_EQ(R::kSizeY, r->getCadSizeMode());
  EXPECT_EQ(-2.0, r->getCadSizeY());
  // Switching back brings the earlier value back.
  r->setCadSizeX(30);
  r->setCadScale(2.5);
  r->setCadSizeMode(R::kSizeX);
  EXPECT_EQ(30.0, r->getCadSizeX());
  EXPECT_EQ(2.5, r->getCadScale());
  // Numbers that are not finite are refused.
  r->impl().modified = false;
  for (double bad : {kNaN, kInf, -kInf})
  {
    // One bad number is enough to refuse a pair or a point as a whole, which is why the other
    // argument is finite. A refused call also leaves the mode alone: setCadScale does not take
    // over from the width mode selected above.
    r->setCadSizeX(bad);
    r->setCadScale(bad);
    r->setRescale(bad, 1);
    r->setCadRotation(bad);
    r->setRasterQuality(bad);
    r->setCadOrigin(OdGePoint2d(bad, 0));
    r->setRasterOrigin(OdGePoint2d(0, bad));
  }
  EXPECT_FALSE(r->isSettingsModified());
  EXPECT_EQ(30.0, r->getCadSizeX());
  EXPECT_EQ(0.0, r->getRasterQuality());
  EXPECT_EQ(R::kSizeX, r->getCadSizeMode());
}

TEST_F(PrintStyleRecord, PairPointRotationAndRasterRules)
{
  Rec r = clean();
  r->setRescale(-1, -1);                    // the stored values, but mode 0
  EXPECT_EQ(R::kRescale, r->getCadSizeMode());
  EXPECT_TRUE(r->isSettingsModified());
  r->impl().modified = false;
  // With the mode already selected, only the numbers decide, and 1e-12 is within the tolerance.
  r->setRescale(-1, -1 + 1e-12);
  EXPECT_FALSE(r->isSettingsModified());

  r->setRescaleXY(OdGePoint2d(0, 0));       // the stored point, another mode
  EXPECT_EQ(R::kRescaleXY, r->getCadSizeMode());
  r->impl().modified = false;
  r->setRescaleXY(OdGePoint2d(0, 0));
  EXPECT_FALSE(r->isSettingsModified());
  r->setCadOrigin(OdGePoint2d(1, 2));
  EXPECT_EQ(R::kOrigin, r->getCadOriginMode());
  // Another origin mode is forced so that the same point is set again under it. The point is
  // equal, yet the call still has to bring the origin mode back.
  r->setCadOriginMode(R::kAutoCenter);
  r->setCadOrigin(OdGePoint2d(1, 2));
  EXPECT_EQ(R::kOrigin, r->getCadOriginMode());

  r->impl().modified = false;
  // An angle of 1e-11 counts as zero for the flags, but the number itself is stored all the same,
  // as the getter shows. Code that asks whether a rotation applies must look at cadRotationSet and
  // not compare the angle with 0.
  r->setCadRotation(0.00000000001);
  EXPECT_FALSE(r->impl().cadRotationSet);
  EXPECT_FALSE(r->isSettingsModified());
  EXPECT_EQ(0.00000000001, r->getCadRotation());
  r->setCadRotation(0.001);
  EXPECT_TRUE(r->impl().cadRotationSet);
  r->setCadRotation(90);
  EXPECT_TRUE(r->impl().cadRotationSet);
  // Setting 0 takes the rotation back: the field is worked out anew on each call and does not stay
  // true.
  r->setCadRotation(0);
  EXPECT_FALSE(r->impl().cadRotationSet);

  r->setRasterSizeMode(R::kScale);
  // The raster size mode does not follow the rule of the other enumerations, which store any
  // number. Here 5 is ignored and the earlier mode stays, while -1 is accepted.
  r->setRasterSizeMode(static_cast<R::SizeMode>(5));
  EXPECT_EQ(R::kScale, r->getRasterSizeMode());
  r->setRasterSizeMode(static_cast<R::SizeMode>(-1));
  EXPECT_EQ(-1, r->getRasterSizeMode());
  r->setRasterSizeX(12);                    // a plain double: the mode stays
  EXPECT_EQ(-1, r->getRasterSizeMode());
  r->impl().modified = false;
  r->setRasterOrigin(OdGePoint2d(1e-12, 0));
  EXPECT_FALSE(r->isSettingsModified());
  // Unlike setCadOrigin, this setter stores the point without selecting an origin mode, so the
  // mode still reads 0 afterwards.
  r->setRasterOrigin(OdGePoint2d(4, 5));
  EXPECT_TRUE(r->isSettingsModified());
  EXPECT_EQ(0, r->getRasterOriginMode());
  EXPECT_EQ(OdGePoint2d(4, 5), r->getRasterOrigin());
}

TEST_F(PrintStyleRecord, WholeValueSettersSetTheFlagOnEveryCall)
{
  const std::function<void(R&)> setters[] = {
    [](R& r) { r.setModelNames(OdArray<OdString>()); },
    [](R& r) { r.setAreaSettings(r.getAreaSettings()); },
    [](R& r) { r.setLevelOverrides(r.getLevelOverrides()); },
    [](R& r) { r.setReferenceOverrides(r.getReferenceOverrides()); },
  };
  for (const auto& set : setters)
  {
    Rec r = clean();
    set(*r);
    EXPECT_TRUE(r->isSettingsModified());
  }
  Rec r = clean();
  // Even an empty list selects the listed models mode, so calling this to clear the names also
  // changes how print definitions are made.
  r->setModelNames(OdArray<OdString>());
  EXPECT_EQ(R::kListedModels, r->getPrintDefsCreationFromModelMode());

  // The 2 only reserves room; the array is still empty, which is why two push_back calls give a
  // size of 2 and not 4. The entries are equal on purpose: the record keeps duplicates.
  OdArray<OdDgPrintStyleLevelOverride> levels(2);
  levels.push_back(OdDgPrintStyleLevelOverride{OdString(L"Wall.*"), OdString(L"a.dgn"), true});
  levels.push_back(OdDgPrintStyleLevelOverride{OdString(L"Wall.*"), OdString(L"a.dgn"), true});
  r->setLevelOverrides(levels);
  levels[0].isOn = false;                   // the record keeps its own copy
  ASSERT_EQ(2u, r->getLevelOverrides().size());
  EXPECT_TRUE(r->getLevelOverrides()[0].isOn);

  OdDgPrintAreaSettings area;
  area.setMode(6);
  area.setSearchReferences(false);
  area.setSearchMasterModel(false);
  // The 6 is already gone from the local object, before the record receives it, so the area
  // settings type drops it and not setAreaSettings.
  EXPECT_EQ(0, area.getMode());
  r->setAreaSettings(area);
  EXPECT_EQ(0, r->getAreaSettings().getMode());
  EXPECT_FALSE(r->getAreaSettings().getSearchMasterModel());
}
