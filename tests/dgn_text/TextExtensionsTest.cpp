// Texts follow the matrices they are transformed by, mirroring their glyphs
// only when a host's mirror-control extension or an explode asks for it;
// the font table carries its extension for SHX export and unknown fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "database/DgDatabase.h"
#include "rsc/DgFontTable.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "rsc/DgRscFontMap.h"
#include "text/DgTextExtensions.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "rsc/RscFont.h"
#include "TextElementFixtures.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

namespace
{
// File-local, so it cannot clash with constants of the same name in other test sources.
constexpr double kPi = 3.14159265358979323846;

// Agrees to mirroring for whatever element it is handed and counts the questions, so a test can
// tell a host that was consulted from a text that mirrored by itself. It overrides nothing else;
// the mirror mode still comes from the base class.
class MirrorAlways : public OdDgTextMirrorControlPE
{
public:
  // Mutable because the overridden method is const and still has to count.
  mutable int asked = 0;
  bool allowTextMirroring(const OdDgElement*) const override
  {
    ++asked;
    return true;
  }
};

class CountingFontTablePE : public OdDgFontTablePE
{
public:
  // Holds the numbers in the order they were reported, repeats included, so tests can check both
  // how often and for what the table called.
  mutable std::vector<OdUInt32> notFound;
  void onFontNotFound(OdUInt32 number) const override { notFound.push_back(number); }
};

// Starts from the identity and negates one diagonal entry, so (3, 2, 0) goes to (-3, 2, 0). The
// determinant is -1, which makes it a true reflection that no rotation could replace.
OdGeMatrix3d mirrorInY()
{
  OdGeMatrix3d m;
  m(0, 0) = -1.0; // x -> -x: a mirror across the Y axis
  return m;
}

// The module member is built before SetUp and destroyed after TearDown, so the resource font class
// is registered and unregistered while the library is running.
class TextElementTransform : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  // The resource font class, which the fonts of the resource font map are.
  void SetUp() override { odDgInitRscFontClass(); }
  void TearDown() override { odDgUninitRscFontClass(); }
};
} // namespace

TEST_F(TextElementTransform, TextsMoveTurnAndScaleWithTheMatrix)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  ASSERT_EQ(OdString(L"AB"), t->getText());
  OdGeMatrix3d m;
  // Maps (x, y) to (10 - 2y, 2x). The fixture's origin (1, 2) therefore lands on (6, 2), and its
  // character sizes 2 by 3 become 4 by 6.
  m(0, 0) = 0.0; m(0, 1) = -2.0; m(1, 0) = 2.0; m(1, 1) = 0.0; // turn a quarter, scale 2
  m(0, 3) = 10.0;
  ASSERT_EQ(eOk, t->transformBy(m));
  EXPECT_NEAR(10.0 - 4.0, t->getOrigin().x, 1e-9);
  EXPECT_NEAR(2.0, t->getOrigin().y, 1e-9);
  // The full turn added before fmod makes equal directions compare equal: -3/2 pi and pi/2 both
  // come out as pi/2.
  EXPECT_NEAR(kPi / 2, std::fmod(t->getRotationAngle() + 2 * kPi, 2 * kPi), 1e-9);
  EXPECT_NEAR(4.0, t->getCharacterWidth(), 1e-9);
  EXPECT_NEAR(6.0, t->getCharacterHeight(), 1e-9);

  OdSmartPtr<OdDgText3d> t3 = dgtext::text3d(L"AB");
  OdGeMatrix3d shift;
  shift(2, 3) = 5.0;
  ASSERT_EQ(eOk, t3->transformBy(shift));
  // The fixture's 3D text starts at z = 4, so a shift of 5 gives 9; a pure move must leave the
  // character width at 2.
  EXPECT_NEAR(9.0, t3->getOrigin().z, 1e-9);
  EXPECT_NEAR(2.0, t3->getCharacterWidth(), 1e-9);
}

TEST_F(TextElementTransform, AMatrixThatIsNotFiniteIsRefusedAndChangesNothing)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  // A snapshot of the whole record, so a change to a field the test does not name would show as
  // well.
  const OdDgByteArray before = t->recordBytes();
  OdGeMatrix3d m;
  m(0, 3) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(eInvalidInput, t->transformBy(m));
  EXPECT_EQ(before, t->recordBytes());
  t->setOpenMode(kDgForRead);
  // The matrix is the identity, so only the read mode can be the reason for refusal. This comes as
  // an exception, unlike the bad matrix above, which is answered by a result code.
  EXPECT_THROW(t->transformBy(OdGeMatrix3d()), OdError);
}

TEST_F(TextElementTransform, MirroringKeepsGlyphsReadableUnlessTheHostOrAnExplodeAsks)
{
  // No extension: the text stays readable, its origin moves by its width.
  OdSmartPtr<OdDgText2d> plain = dgtext::text2d(L"AB");
  ASSERT_EQ(eOk, plain->transformBy(mirrorInY()));
  EXPECT_FALSE(plain->getTextProperties().backwards);
  // Mirroring shows in two places, the backwards switch and the sign of the length multiplier; the
  // test checks that they agree.
  EXPECT_GT(plain->getLengthMultiplier(), 0.0);
  EXPECT_EQ(0, odDgTextMirrorMode(*plain));

  // A host extension for 2D texts mirrors them.
  static OdStaticRxObject<MirrorAlways> host;
  OdDgText2d::desc()->addX(OdDgTextMirrorControlPE::desc(), &host);
  // Runs on an early return from a failed ASSERT too. The extension hangs on the shared class
  // descriptor, so left attached it would mirror the 2D texts of later tests.
  struct Detach
  {
    ~Detach() { OdDgText2d::desc()->delX(OdDgTextMirrorControlPE::desc()); }
  } detach;
  OdSmartPtr<OdDgText2d> mirrored = dgtext::text2d(L"AB");
  ASSERT_EQ(eOk, mirrored->transformBy(mirrorInY()));
  EXPECT_GT(host.asked, 0);
  EXPECT_TRUE(mirrored->getTextProperties().backwards);
  EXPECT_LT(mirrored->getLengthMultiplier(), 0.0);
  // A mirrored text's origin is just the image of the old one, x = 1 to x = -1, without the shift
  // by the width that a readable text gets.
  EXPECT_NEAR(-1.0, mirrored->getOrigin().x, 1e-9);
  // 3D texts have no extension attached: readable.
  EXPECT_EQ(0, odDgTextMirrorMode(*dgtext::text3d(L"AB")));
}

TEST_F(TextElementTransform, TheExtensionClassesComeAndGoWithTheModule)
{
  ASSERT_NE(nullptr, OdDgTextMirrorControlPE::desc());
  ASSERT_NE(nullptr, OdDgFontTablePE::desc());
  EXPECT_EQ(OdString(L"OdDgTextMirrorControlPE"), OdDgTextMirrorControlPE::desc()->name());
  EXPECT_EQ(OdString(L"OdDgFontTablePE"), OdDgFontTablePE::desc()->name());
  // The module scope has already registered the class, so registering it again must throw.
  try
  {
    OdDgFontTablePE::rxInit();
    ADD_FAILURE() << "a second registration was taken";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eExtendedError, e.code());
  }
  // The font table answers the library's extension.
  OdRxObjectPtr x = OdDgFontTable::desc()->getX(OdDgFontTablePE::desc());
  ASSERT_FALSE(x.isNull());
  EXPECT_TRUE(x->isKindOf(OdDgFontTablePE::desc()));
  // The class's own mirror-control answer keeps texts readable.
  OdStaticRxObject<OdDgTextMirrorControlPE> own;
  // Called without an element: the default answer does not depend on one.
  EXPECT_FALSE(own.allowTextMirroring(nullptr));
  EXPECT_EQ(0, own.getMirrorMode(nullptr));
}

// A plain TEST, because the fixture would hold a module scope of its own and keep the library
// running past the inner block.
TEST(TextExtensionsLifetime, GoneAfterTheModuleStops)
{
  {
    OdDgModuleScope module;
    EXPECT_NE(nullptr, OdDgFontTablePE::desc());
  }
  // The descriptors are expected to be gone only if no other scope still keeps the library
  // initialized.
  if (!odDgIsInitialized())
  {
    EXPECT_EQ(nullptr, OdDgFontTablePE::desc());
    EXPECT_EQ(nullptr, OdDgTextMirrorControlPE::desc());
  }
}

TEST_F(TextElementTransform, TheFontTableTellsItsExtensionOfUnknownResourceFonts)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgFontTablePtr table = db->getFontTable();
  ASSERT_FALSE(table.isNull());
  OdDgRscFontHost host;
  // The font map is reached through static calls and shared between tests, so it is released
  // before this host's fonts are added.
  OdDgRscFontMap::releaseInstance();
  OdDgRscFontMap::addResourceFonts(&host);

  static OdStaticRxObject<CountingFontTablePE> counting;
  // Keeps a reference to the library's extension before the next line puts the counting one in its
  // place under the same key.
  const OdRxObjectPtr library = OdDgFontTable::desc()->getX(OdDgFontTablePE::desc());
  OdDgFontTable::desc()->addX(OdDgFontTablePE::desc(), &counting);
  // Puts the library's extension back however the test ends, also after the delX further down has
  // left the table class with none.
  struct Restore
  {
    OdRxObjectPtr library;
    ~Restore() { OdDgFontTable::desc()->addX(OdDgFontTablePE::desc(), library.get()); }
  } restore{library};

  // The extension object is static and would keep numbers from an earlier run of this test in the
  // same process.
  counting.notFound.clear();
  EXPECT_TRUE(table->getFont(200).isNull());
  EXPECT_TRUE(table->getFont(300).isNull()); // not a resource number: not told
  ASSERT_EQ(1u, counting.notFound.size());
  EXPECT_EQ(200u, counting.notFound[0]);
  // A resource font the map has is answered, and nothing is told.
  const OdString fast = host.getFastFontName();
  OdDgFontTableRecordPtr found = table->getFontByName(fast);
  ASSERT_FALSE(found.isNull());
  EXPECT_FALSE(table->getFont(found->getNumber()).isNull());
  // Still the single entry from number 200: looking up a font that exists added nothing.
  EXPECT_EQ(1u, counting.notFound.size());
  // A table without the extension cannot tell it: the number it has no
  // font for is refused as the wrong kind of table; the others answer.
  OdDgFontTable::desc()->delX(OdDgFontTablePE::desc());
  try
  {
    table->getFont(200);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eNotThatKindOfClass, e.code());
  }
  EXPECT_TRUE(table->getFont(300).isNull());
  EXPECT_FALSE(table->getFont(found->getNumber()).isNull());
}

TEST_F(TextElementTransform, TheFontTableExtensionWritesResourceFontsAsShx)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgFontTablePtr table = db->getFontTable();
  OdDgRscFontHost host;
  OdDgRscFontMap::releaseInstance();
  OdDgRscFontMap::addResourceFonts(&host);
  OdRxObjectPtr x = OdDgFontTable::desc()->getX(OdDgFontTablePE::desc());
  ASSERT_FALSE(x.isNull());
  // The reference stays valid only as long as x holds the extension.
  const OdDgFontTablePE& pe = static_cast<const OdDgFontTablePE&>(*x);

  const std::string dir = ::testing::TempDir();
  const std::string viaTable = dir + "/text_ext_table.shx", direct = dir + "/text_ext_direct.shx";
  const OdString fast = host.getFastFontName();
  ASSERT_TRUE(pe.saveRscFontAsShx(table.get(), fast, OdString(viaTable.c_str())));
  CDGFontTable plain;
  ASSERT_TRUE(odDgSaveRscFontAsShx(&plain, fast, OdString(direct.c_str())));
  // Reads in binary so that no newline translation alters the bytes. A file that cannot be opened
  // gives an empty vector.
  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::vector<char> a = bytes(viaTable);
  // Needed before the comparison: two missing files would both read as empty and count as equal.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, bytes(direct));
  std::remove(viaTable.c_str());
  std::remove(direct.c_str());

  const std::string none = dir + "/text_ext_none.shx";
  // Clears a leftover from an earlier run, which would otherwise look like output of the refused
  // calls below.
  std::remove(none.c_str());
  EXPECT_FALSE(pe.saveRscFontAsShx(nullptr, fast, OdString(none.c_str())));
  EXPECT_FALSE(pe.saveRscFontAsShx(table.get(), L"NoSuchFont", OdString(none.c_str())));
  EXPECT_FALSE(std::ifstream(none).good());
}

// A node's texts move with it each as its own transform would move it:
// the mirror-control extension of their class decides whether their
// glyphs mirror.
TEST_F(TextElementTransform, ANodesTextsMirrorAsTheirOwnExtensionSays)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  // Builds a fresh node and text on each call, so the extension attached between the two calls is
  // the only difference between their results.
  auto mirroredChild = [&]() {
    OdSmartPtr<OdDgTextNode2d> n = dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(9, false));
    db->addElement(n.get(), 0);
    n->setOpenMode(kDgForWrite);
    OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
    n->add(t.get());
    EXPECT_EQ(eOk, n->transformBy(mirrorInY()));
    const std::vector<OdSmartPtr<OdDgTextElement>> texts = n->getTexts();
    EXPECT_EQ(1u, texts.size());
    // An ASSERT cannot be used in a lambda that returns a value, so an empty list yields a null
    // pointer, which the callers assert on.
    return texts.empty() ? OdSmartPtr<OdDgTextElement>() : texts.front();
  };
  OdSmartPtr<OdDgTextElement> readable = mirroredChild();
  ASSERT_FALSE(readable.isNull());
  EXPECT_FALSE(readable->getTextProperties().backwards);
  EXPECT_GT(readable->getLengthMultiplier(), 0.0);

  static OdStaticRxObject<MirrorAlways> host;
  OdDgText2d::desc()->addX(OdDgTextMirrorControlPE::desc(), &host);
  struct Detach
  {
    ~Detach() { OdDgText2d::desc()->delX(OdDgTextMirrorControlPE::desc()); }
  } detach;
  // The host is static, so the count is zeroed to cover only the transform that follows.
  host.asked = 0;
  OdSmartPtr<OdDgTextElement> mirrored = mirroredChild();
  ASSERT_FALSE(mirrored.isNull());
  EXPECT_GT(host.asked, 0);
  EXPECT_TRUE(mirrored->getTextProperties().backwards);
  EXPECT_LT(mirrored->getLengthMultiplier(), 0.0);
}
