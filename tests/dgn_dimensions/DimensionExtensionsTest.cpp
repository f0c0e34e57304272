// The dimension class's protocol extensions: the export extension reaches
// every kind's template and ordinate settings alike, and the point
// recompute runs only through an extension a host attaches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "dimensions/DgDimMeasure.h"
#include "dimensions/DgDimensionFamily.h"
#include "text/DgTextElements.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
// Looks the code up in the kind table and creates the element through that row's class descriptor.
// A code with no row gives a null pointer, which callers must test before use.
OdSmartPtr<OdDgDimension> dimensionOfKind(OdUInt32 code)
{
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
    if (row.code == code)
    {
      OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(row.desc()->create().get());
      // The flat form matters later: the segment text test expects an OdDgText2d, not its 3D
      // counterpart.
      d->set3dFlag(false);
      return d;
    }
  return OdSmartPtr<OdDgDimension>();
}

// Returns a borrowed pointer, or null when no export extension answers for the class. The local
// smart pointer drops its reference on return, so the result is usable only while the class keeps
// the extension attached.
const OdDgDimensionExportPE* exportOf(const OdDgDimension& d)
{
  // Attaching takes over the reference that queryX already added; a plain assignment would count
  // it twice and leak one.
  OdRxObjectPtr x(d.queryX(OdDgDimensionExportPE::desc()), kOdRxAttach);
  return x.isNull() ? nullptr : static_cast<const OdDgDimensionExportPE*>(x.get());
}

class DimensionExtensions : public ::testing::Test
{
protected:
  // The test framework builds a new fixture for each test, so this scope opens before the body
  // runs and closes after the body's locals are gone.
  OdDgModuleScope module;
};
} // namespace

TEST_F(DimensionExtensions, TheExportExtensionIsAttachedAndTheRecomputeOneIsNot)
{
  OdSmartPtr<OdDgDimension> d = dimensionOfKind(1);
  ASSERT_FALSE(d.isNull());
  ASSERT_NE(exportOf(*d), nullptr);
  EXPECT_STREQ(OdString(OdDgDimensionExportPE::desc()->name()).c_str(), OdString("OdDgDimensionExportPE").c_str());
  EXPECT_STREQ(OdString(OdDgRecomputeDimPointsPE::desc()->name()).c_str(), OdString("OdDgRecomputeDimPointsPE").c_str());
  OdRxObjectPtr recompute(d->queryX(OdDgRecomputeDimPointsPE::desc()), kOdRxAttach);
  EXPECT_TRUE(recompute.isNull());
  // The classes are registered once; a second registration is refused.
  EXPECT_THROW(OdDgDimensionExportPE::rxInit(), OdError);
}

// Notes, label lines and kinds whose tool offers no pair reach the same
// settings as the linear kinds, with the tools' own refusals.
TEST_F(DimensionExtensions, EveryKindReachesEveryTemplateSetting)
{
  for (OdUInt32 code : {1u, 5u, 11u, 16u, 19u, 52u, 53u})
  {
    SCOPED_TRACE(code);
    OdSmartPtr<OdDgDimension> d = dimensionOfKind(code);
    ASSERT_FALSE(d.isNull());
    const OdDgDimensionExportPE* pe = exportOf(*d);
    ASSERT_NE(pe, nullptr);
    // Open for read and marked unmodified, so the checks below show that the extension's setters
    // work in this mode and raise the modified mark themselves.
    d->setOpenMode(kDgForRead);
    d->setModified(false);

    pe->setStackedFlag(d.get(), true);
    EXPECT_TRUE(pe->getStackedFlag(d.get()));
    EXPECT_TRUE(d->isModified());
    EXPECT_TRUE(d->dimTemplate().getBit(15));
    // The record and the template view must agree right after a setting, with no separate step to
    // write the word back.
    EXPECT_EQ(d->dimensionRecord().getTemplateFlags(), d->dimTemplate().word());

    // Bit 31 is the top bit of the 32-bit word, so this setting needs unsigned handling of the
    // word.
    pe->setChordAlignFlag(d.get(), true);
    EXPECT_TRUE(d->dimTemplate().getBit(31));
    pe->setCenterMarkBottomFlag(d.get(), false);
    EXPECT_FALSE(pe->getCenterMarkBottomFlag(d.get()));

    // A refused code leaves the stored one alone: 3 is taken, 5 is dropped, and the getter still
    // answers 3.
    pe->setFirstTerminator(d.get(), 3);
    pe->setFirstTerminator(d.get(), 5); // refused
    EXPECT_EQ(pe->getFirstTerminator(d.get()), 3u);
    // Unlike the terminators, an oversized location is reduced, not refused: 6 is binary 110, and
    // its low two bits, 10, read back as 2.
    pe->setTextLocation(d.get(), 6);
    EXPECT_EQ(pe->getTextLocation(d.get()), 2u);
    pe->setPrefixSign(d.get(), 4);
    pe->setPrefixSign(d.get(), 6); // refused
    EXPECT_EQ(pe->getPrefixSign(d.get()), 4u);
    pe->setSuffixSign(d.get(), 5);
    EXPECT_EQ(pe->getSuffixSign(d.get()), 5u);
  }
}

TEST_F(DimensionExtensions, StoredCodesOutOfRangeReadAsZero)
{
  OdSmartPtr<OdDgDimension> d = dimensionOfKind(1);
  const OdDgDimensionExportPE* pe = exportOf(*d);
  ASSERT_NE(pe, nullptr);
  // Pairs a raw template word with the getter that must reject it. The getter is a callable that
  // runs only after the word has been stored.
  struct Case
  {
    const char* name;
    OdUInt32 word;
    std::function<OdUInt32()> get;
  };
  // Each word puts a bad code straight into its field, past the setters' checks. For example, 6 <<
  // 9 is 3072, which places 6 in the joint terminator field starting at bit 9.
  const std::vector<Case> cases = {
    {"first terminator 7", 7u, [&] { return pe->getFirstTerminator(d.get()); }},
    {"joint terminator 6", 6u << 9, [&] { return pe->getJointTerminator(d.get()); }},
    {"prefix 7", 7u << 12, [&] { return pe->getPrefixSign(d.get()); }},
    {"suffix 6", 6u << 16, [&] { return pe->getSuffixSign(d.get()); }},
    {"radial mode from bits 5", 5u, [&] { return pe->getRadialMode(d.get()); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Replaces the whole word, so no bits from the previous case remain.
    d->dimTemplate().setWord(c.word);
    EXPECT_EQ(c.get(), 0u);
  }
  d->dimTemplate().setWord(0);
  pe->setRadialMode(d.get(), 2);
  EXPECT_EQ(pe->getRadialMode(d.get()), 2u);
  pe->setRadialMode(d.get(), 4); // ignored
  EXPECT_EQ(pe->getRadialMode(d.get()), 2u);
}

TEST_F(DimensionExtensions, OrdinateSettingsLiveInTheInfoLinkage)
{
  OdSmartPtr<OdDgDimension> d = dimensionOfKind(1);
  const OdDgDimensionExportPE* pe = exportOf(*d);
  ASSERT_NE(pe, nullptr);
  // The getters must cope with a dimension that has no info linkage yet, answering false and 0.0.
  // The first setter call then brings the linkage into being.
  ASSERT_FALSE(d->dimensionRecord().hasInfoLinkage());
  EXPECT_FALSE(pe->getSignedValueFlag(d.get()));
  EXPECT_FALSE(pe->getFreeTextLocationFlag(d.get()));
  EXPECT_DOUBLE_EQ(pe->getStartValue(d.get()), 0.0);

  pe->setSignedValueFlag(d.get(), true);
  pe->setFreeTextLocationFlag(d.get(), true);
  pe->setStartValue(d.get(), 2.5);
  EXPECT_TRUE(d->dimensionRecord().hasInfoLinkage());
  EXPECT_TRUE(pe->getSignedValueFlag(d.get()));
  EXPECT_TRUE(pe->getFreeTextLocationFlag(d.get()));
  EXPECT_DOUBLE_EQ(pe->getStartValue(d.get()), 2.5);
  // The same values the kind's own accessors keep.
  EXPECT_TRUE(d->getOrdinateSetting(OdDgDimension::kSignedValue));
  EXPECT_DOUBLE_EQ(d->getOrdinateValue(), 2.5);
}

TEST_F(DimensionExtensions, ANullOrForeignElementAnswersDefaultsAndTakesNothing)
{
  OdSmartPtr<OdDgDimension> d = dimensionOfKind(1);
  const OdDgDimensionExportPE* pe = exportOf(*d);
  ASSERT_NE(pe, nullptr);
  EXPECT_FALSE(pe->getStackedFlag(nullptr));
  EXPECT_EQ(pe->getFirstTerminator(nullptr), 0u);
  EXPECT_DOUBLE_EQ(pe->getStartValue(nullptr), 0.0);
  EXPECT_NO_THROW(pe->setStackedFlag(nullptr, true));
  EXPECT_NO_THROW(pe->setStartValue(nullptr, 3.0));
}

namespace
{
// Stands in for a host's extension: it counts its calls, notes the dimension it was handed and
// returns whatever result the test has chosen. The counters are mutable because the overridden
// method is const.
struct CountingRecompute : OdDgRecomputeDimPointsPE
{
  mutable int calls = 0;
  mutable OdDgDimension* seen = nullptr;
  OdResult answer = eOk;
  OdResult recomputeDimPoints(OdDgDimension* dimension) const override
  {
    ++calls;
    seen = dimension;
    return answer;
  }
};
} // namespace

TEST_F(DimensionExtensions, RecomputeNeedsADatabaseAndAnExtension)
{
  OdSmartPtr<OdDgDimension> d = dimensionOfKind(1);
  // Stored fields, made by a first setting, before it joins a model.
  d->setScaleFactor(1.0);
  for (double x : {0.0, 10.0})
  {
    OdDgDimPoint p;
    p.setPoint(OdGePoint3d(x, 0, 0));
    d->appendPoint(p);
  }
  // Both the database and the extension are absent here, so this result shows that the database is
  // checked first.
  EXPECT_EQ(d->recomputeDimPoints(), eNotInDatabase);

  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  db->models().front()->addElement(d.get());
  EXPECT_EQ(d->recomputeDimPoints(), eNotImplementedYet);

  // Static storage keeps the object alive for as long as the class descriptor may refer to it.
  static OdStaticRxObject<CountingRecompute> recompute;
  OdDgDimension::desc()->addX(OdDgRecomputeDimPointsPE::desc(), &recompute);
  // Detaches on every way out, including the early return of a failed ASSERT. Otherwise the
  // extension would stay on the class and could upset the test that expects none.
  struct Detach
  {
    ~Detach() { OdDgDimension::desc()->delX(OdDgRecomputeDimPointsPE::desc()); }
  } detach;
  d->addMeasuredText(OdRxObjectPtr(dimensionOfKind(2).get()), 0);
  ASSERT_EQ(d->cachedTextLayoutCount(), 1u);

  // A failed recompute must keep the cached text layouts; only eOk empties them. The count
  // therefore stays at 1 here and falls to 0 after the next call.
  recompute.answer = eInvalidInput;
  EXPECT_EQ(d->recomputeDimPoints(), eInvalidInput);
  EXPECT_EQ(d->cachedTextLayoutCount(), 1u);
  recompute.answer = eOk;
  EXPECT_EQ(d->recomputeDimPoints(), eOk);
  EXPECT_EQ(d->cachedTextLayoutCount(), 0u);
  EXPECT_EQ(recompute.calls, 2);
  EXPECT_EQ(recompute.seen, d.get());
  // A dimension open for read only refuses before the extension runs.
  d->setOpenMode(kDgForRead);
  // The count staying at 2 proves the refusal came before the extension was reached.
  EXPECT_THROW(d->recomputeDimPoints(), OdError);
  EXPECT_EQ(recompute.calls, 2);
}

// The text element of a segment: the string and placement the drawing
// gives that segment's text, in the dimension's form; a segment without a
// text and an element that is no dimension are refused.
TEST_F(DimensionExtensions, ASegmentsTextBecomesATextElement)
{
  OdSmartPtr<OdDgDimension> d = dimensionOfKind(1);
  d->setScaleFactor(1.0);
  for (double x : {0.0, 10.0})
  {
    OdDgDimPoint p;
    p.setPoint(OdGePoint3d(x, 0, 0));
    d->appendPoint(p);
  }
  OdDgDimTextAttributes a;
  a.setDefaults();
  // Width and height differ so that swapping them would be caught.
  a.setWidth(0.5);
  a.setHeight(0.75);
  d->setDimTextAttributes(a);
  const OdDgDimensionExportPE* pe = exportOf(*d);
  ASSERT_NE(pe, nullptr);
  OdRxObjectPtr made;
  // Two points make one segment. Index 0 and index 1 must both give its text, so both are compared
  // with the placement found for index 1.
  for (OdUInt32 segment : {0u, 1u})
  {
    SCOPED_TRACE(segment);
    ASSERT_EQ(pe->getSegmentTextElement(d.get(), segment, made), eOk);
    const OdDgText2d* text = dynamic_cast<const OdDgText2d*>(made.get());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->getText().isEmpty());
    EXPECT_DOUBLE_EQ(text->getCharacterHeight(), 0.75);
    EXPECT_DOUBLE_EQ(text->getCharacterWidth(), 0.5);
    // Where the text lookups place the segment's text, along its direction.
    EXPECT_TRUE(text->getOrigin().isEqualTo(getDimTextOrigin(d.get(), 1)));
    const OdGeVector3d dir = getDimTextDirection(d.get(), 1);
    // The angle comes from the direction vector: (0, 1), for instance, would give a quarter turn,
    // about 1.5708.
    EXPECT_NEAR(text->getRotationAngle(), std::atan2(dir.y, dir.x), 1e-9);
  }
  EXPECT_EQ(pe->getSegmentTextElement(d.get(), 5, made), eInvalidIndex);
  EXPECT_EQ(pe->getSegmentTextElement(nullptr, 1, made), eInvalidInput);
}

// The extension's operations keep their fixed order in the virtual table:
// the settings' getters and setters row by row, then the segment text
// element, and only after those the part drawing that the plane explode
// uses. Read where the compiler's member pointers carry the table offset.
TEST(DimensionExportOrder, TheFixedOperationsComeFirstAndInTheirOrder)
{
#if defined(__GNUC__) || defined(__clang__)
  // Mirrors the two-word member pointer of the Itanium C++ ABI: for a virtual function, the first
  // word is the table offset in bytes plus 1, and the second adjusts the object pointer.
  struct Representation
  {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adj;
  };
  // Turns a member pointer into a table index. With 8-byte pointers a first word of 17 gives (17 -
  // 1) / 8 = 2. The low bit is checked because a non-virtual function would hold a plain address
  // there.
  const auto slot = [](auto member) {
    static_assert(sizeof(member) == sizeof(Representation), "two-word member pointers");
    Representation r;
    std::memcpy(&r, &member, sizeof r);
    EXPECT_EQ(r.ptr & 1, 1) << "a virtual operation";
    return static_cast<long>((r.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
  };
  std::vector<long> slots;
// Each row of the included list expands to its getter and then its setter, so the order of rows in
// the list is the order being tested. The code and value rows expand the same way.
#define DG_DIM_EXPORT_FLAG(Name)                                                                                      \
  slots.push_back(slot(&OdDgDimensionExportPE::get##Name));                                                           \
  slots.push_back(slot(&OdDgDimensionExportPE::set##Name));
#define DG_DIM_EXPORT_CODE(Name) DG_DIM_EXPORT_FLAG(Name)
#define DG_DIM_EXPORT_VALUE(Name) DG_DIM_EXPORT_FLAG(Name)
#include "dimensions/DgDimensionExportPE.def"
  slots.push_back(slot(&OdDgDimensionExportPE::getSegmentTextElement));
  // 21 rows of two operations make 42, and the segment text element is the 43rd. Adding or
  // removing a row changes this number.
  ASSERT_EQ(slots.size(), 43u);
  // Only neighbours are compared, so the number of inherited virtual functions ahead of the first
  // operation does not matter.
  for (std::size_t i = 1; i < slots.size(); ++i)
    EXPECT_EQ(slots[i], slots[i - 1] + 1) << "operation " << i + 1;
  EXPECT_EQ(slot(&OdDgDimensionExportPE::drawDimensionPart), slots.back() + 1);
#else
  GTEST_SKIP() << "member pointers of this compiler do not show the table offset";
#endif
}
