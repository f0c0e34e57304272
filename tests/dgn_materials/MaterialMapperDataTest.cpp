// The mapper data of material maps: the record that carries a map's
// placement to drawing, the record's maps read into it and made back from
// it, and the drawing mapper a material builds for an element's frame.
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_testkit/DgMaterialTestKit.h"
#include "../dgn_testkit/DgRecordingDraw.h"

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgMaterialLookup.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgLinearElements.h"
#include "linkages/DgGeometryUtils.h"
#include "materials/DgMaterialMapper.h"
#include "materials/DgMaterialMapperData.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGe.h"
#include "OdGeExtents3d.h"
#include "OdGiGeometry.h"
#include "OdGeScale3d.h"
#include "OdGiMaterialTraits.h"
#include "OdRxObjectImpl.h"

namespace
{
constexpr double kPi = OdPI;

// Texture names without a folder are found under "/tex/"; others nowhere.
class Services : public OdDgHostAppServices
{
public:
  // Nothing is looked up on disk: the answer depends on the name alone. "oak.jpg" gives
  // "/tex/oak.jpg", while an empty name or one with a slash, such as "../nowhere.jpg", gives an
  // empty string. The tests use such a name whenever they need an image that cannot be found. A
  // result of this method has a slash itself, so passing it in again finds nothing.
  OdString findFile(const OdString& fileName, const OdDgDatabase*, FindFileHint) const override
  {
    return fileName.find(L'/') < 0 && !fileName.isEmpty() ? OdString("/tex/") + fileName : OdString();
  }
};

// Checks all sixteen entries, the bottom row included, and fails on NaN as well as on infinity. A
// division by a zero scale can leave either one behind, depending on whether the numerator was
// zero.
bool isFinite(const OdGeMatrix3d& m)
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!std::isfinite(m(r, c)))
        return false;
  return true;
}

// Members are built in the order they are declared and destroyed in reverse. The module scope
// therefore has to stay first and the database last, since the database is created by the
// services. The test framework makes a new fixture for each test, so records added in one test are
// not seen in another.
class MaterialMapperData : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<Services> services = OdRxObjectImpl<Services>::createObject();
  OdDgDatabasePtr db = services->createDatabase();

  // The record is added to the database before it is returned, so callers can use its element id
  // as well as the object.
  OdSmartPtr<OdDgMaterialTableRecord> material()
  {
    OdSmartPtr<OdDgMaterialTableRecord> r = OdDgMaterialTableRecord::createObject();
    db->addElement(r.get(), 0);
    return r;
  }
  // Type 1 is the pattern map and type 2 the bump map, as getPatternMap() and getBumpMap() show
  // further down. The returned pointer and the record share one object: tests go on changing the
  // map after addMap(), and the record's later answers follow those changes.
  static OdDgMaterialPatternPtr map(OdDgMaterialTableRecord& r, OdInt32 type, const char* file)
  {
    OdDgMaterialPatternPtr m = OdDgMaterialPattern::createObject(type);
    m->setFileName(OdString(file));
    m->setPatternOn(true);
    r.addMap(m);
    return m;
  }
};
} // namespace

TEST_F(MaterialMapperData, ProjectionsGiveTheMappingTheyName)
{
  // Several projections fold into one mapping: 1 and 51 both give 2, and 3, 52 and 53 all give 6.
  // The mapping alone is thus not enough to recover the projection.
  const struct
  {
    OdInt32 projection;
    OdInt32 mapping;
  } cases[] = {{1, 2}, {51, 2}, {3, 6}, {52, 6}, {53, 6}, {4, 5}, {54, 5}, {50, 0},
               // Projections that name no mapping leave it.
               {2, 3}, {55, 3}, {100, 3}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.projection);
    OdGiMaterialMap gi;
    OdGiMapper mapper;
    mapper.setProjection(c.projection);
    mapper.setUTiling(4);
    gi.setMapper(mapper);
    gi.setBlendFactor(0.25);
    gi.setSourceFileName(OdString("a.jpg"));
    OdDgMaterialMapperData data;
    // Mapping 3 is the mark for "left alone". With projection 51 it stays 3 after the call with
    // false, although 51 names a mapping, and becomes 2 after the call with true. In the last
    // three rows it stays 3 both times.
    data.setMapping(3);
    data.setFromGiMaterialMap(gi, false);
    EXPECT_EQ(data.getMapping(), 3);
    data.setFromGiMaterialMap(gi, true);
    EXPECT_EQ(data.getMapping(), c.mapping);
    // And back: the drawing map comes out as it went in.
    OdGiMaterialMap back;
    // The projection is carried along as it was, not worked out from the mapping. Projection 1
    // comes back as 1 even though its mapping, 2, is also that of 51.
    data.applyTo(back);
    EXPECT_EQ(back.mapper().projection(), c.projection);
    EXPECT_EQ(back.mapper().uTiling(), 4);
    EXPECT_EQ(back.blendFactor(), 0.25);
    EXPECT_EQ(back.sourceFileName(), OdString("a.jpg"));
  }
}

TEST_F(MaterialMapperData, EqualityWeighsTheSwitchesOfItsMapping)
{
  const OdDgMaterialMapperData plain;
  EXPECT_EQ(plain.getMapping(), 0);
  EXPECT_EQ(plain.getScaleMode(), 1);
  EXPECT_EQ(plain.source(), 1);
  EXPECT_EQ(plain.blendFactor(), 1.0);
  EXPECT_EQ(plain.mapper().autoTransform(), 1);
  EXPECT_TRUE(plain.getProjectionDirection().isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_TRUE(plain.texture().isNull());

  // Textures a and b are separate objects with equal definitions, so data holding them are equal
  // only if the comparison looks at the definition and not at the pointer. Texture c differs in
  // its text.
  OdGiGenericTexturePtr a = OdGiGenericTexture::createObject(), b = OdGiGenericTexture::createObject(),
                        c = OdGiGenericTexture::createObject();
  a->setDefinition(OdString("<Map/>"));
  b->setDefinition(OdString("<Map/>"));
  c->setDefinition(OdString("<Map x='1'/>"));
  const auto withTexture = [](const OdGiGenericTexturePtr& t) {
    OdGiMaterialMap gi;
    gi.setTexture(t);
    OdDgMaterialMapperData d;
    d.setFromGiMaterialMap(gi, false);
    return d;
  };
  // The change is a plain function pointer, which works because the lambdas in the table capture
  // nothing. It is applied to one of two otherwise equal data.
  struct Case
  {
    const char* what;
    OdInt32 mapping;
    void (*change)(OdDgMaterialMapperData&);
    bool equal;
  };
  // A setting counts only where the mapping uses it. The cap matters for 6 and not for 0; rotation
  // matters for 3 and not for 2; direction matters for 3 and not for 4. Background, bump inversion
  // and scale mode already count under mapping 0. A rotation of 1e-11 falls within the tolerance,
  // so those two data are equal.
  const Case cases[] = {
      {"capped, parametric", 0, [](OdDgMaterialMapperData& d) { d.setCylindricalCapped(true); }, true},
      {"capped, cylindrical", 6, [](OdDgMaterialMapperData& d) { d.setCylindricalCapped(true); }, false},
      {"turned, planar", 2, [](OdDgMaterialMapperData& d) { d.setProjectionRotation(1.0); }, true},
      {"turned, draped", 3, [](OdDgMaterialMapperData& d) { d.setProjectionRotation(1.0); }, false},
      {"turned a little, draped", 3, [](OdDgMaterialMapperData& d) { d.setProjectionRotation(1e-11); }, true},
      {"another direction, draped", 3,
       [](OdDgMaterialMapperData& d) { d.setProjectionDirection(OdGeVector3d::kXAxis); }, false},
      {"another direction, cubic", 4,
       [](OdDgMaterialMapperData& d) { d.setProjectionDirection(OdGeVector3d::kXAxis); }, true},
      {"background", 0, [](OdDgMaterialMapperData& d) { d.setBackgroundTransparent(true); }, false},
      {"bump inverted", 0, [](OdDgMaterialMapperData& d) { d.setBumpInvert(true); }, false},
      {"scale mode", 0, [](OdDgMaterialMapperData& d) { d.setScaleMode(0); }, false},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.what);
    OdDgMaterialMapperData x, y;
    x.setMapping(k.mapping);
    y.setMapping(k.mapping);
    k.change(y);
    EXPECT_EQ(x == y, k.equal);
    // Both operators are checked, so that they cannot drift apart if one of them is changed alone.
    EXPECT_EQ(x != y, !k.equal);
  }
  EXPECT_TRUE(withTexture(a) == withTexture(b));
  EXPECT_FALSE(withTexture(a) == withTexture(c));
  // A null texture is put on either side in turn, since the comparison must cope with null on the
  // left as well as on the right.
  EXPECT_FALSE(withTexture(a) == plain);
  EXPECT_FALSE(plain == withTexture(a));
}

TEST_F(MaterialMapperData, APatternMapGivesItsImageAndPlacement)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr pattern = map(*r, 1, "oak.jpg");
  // The x and y sizes differ so that a mix-up of the two axes shows in the transform below. The
  // angle is in degrees.
  pattern->setScale(OdGePoint3d(2, 4, 9));
  pattern->setAngle(90.0);
  pattern->setWeight(0.7);
  pattern->setMapping(2);
  pattern->setScaleMode(3);
  pattern->setFlags(OdDgMaterialPattern::kCylindricalCapped);
  pattern->setPatternFlags(1);
  pattern->setProjectionAngles(OdGePoint3d(30, 20, 45));
  OdDgMaterialMapperData data;
  OdGiMaterialColor colour;
  r->getDiffuse(colour, data, false);
  EXPECT_EQ(data.sourceFileName(), OdString("/tex/oak.jpg"));
  EXPECT_EQ(data.source(), 1);
  EXPECT_TRUE(data.texture().isNull());
  // For a pattern map the weight becomes the blend factor. A bump map uses its bump scale instead.
  EXPECT_EQ(data.blendFactor(), 0.7);
  EXPECT_EQ(data.getMapping(), 2);
  EXPECT_EQ(data.getScaleMode(), 3);
  EXPECT_TRUE(data.isCylindricalCapped());
  EXPECT_TRUE(data.isBackgroundTransparent());
  EXPECT_FALSE(data.isBumpInvert());
  EXPECT_EQ(data.mapper().uTiling(), 1);
  EXPECT_EQ(data.mapper().vTiling(), 1);
  // The drape direction: z turned about y, then about x.
  OdGeVector3d direction = OdGeVector3d::kZAxis;
  // The order of the turns matters. Turning z by 20 degrees about y gives about (0.342, 0, 0.940),
  // and 30 degrees about x then gives (0.342, -0.470, 0.814). The other order would end at about
  // (0.296, -0.5, 0.814). The third projection angle, 45, is not part of the direction; it becomes
  // the rotation.
  direction.rotateBy(20 * kPi / 180, OdGeVector3d::kYAxis).rotateBy(30 * kPi / 180, OdGeVector3d::kXAxis);
  EXPECT_TRUE(data.getProjectionDirection().isEqualTo(direction, OdGeTol(1e-12)));
  EXPECT_NEAR(data.getProjectionRotation(), kPi / 4, 1e-12);
  // One tile per map size, turned back by the map's angle: the point a
  // quarter turn along the map's u lies at u = 1.
  const OdGeMatrix3d& t = data.mapper().transform();
  EXPECT_TRUE((t * OdGePoint3d(0, 2, 0)).isEqualTo(OdGePoint3d(1, 0, 0), OdGeTol(1e-12)));
  // After the quarter turn the map's v runs along minus x. Its size there is 4, so (-4, 0, 0) lies
  // exactly one tile up, at v = 1.
  EXPECT_TRUE((t * OdGePoint3d(-4, 0, 0)).isEqualTo(OdGePoint3d(0, 1, 0), OdGeTol(1e-12)));
  EXPECT_EQ(pattern->getDrawMapping(), 2);

  // A map switched off, or none: the data stay as they were.
  pattern->setPatternOn(false);
  OdDgMaterialMapperData untouched;
  // Mapping 5 is not the default, so a read that reset the data instead of leaving them would be
  // noticed. The pattern map here is switched off, and the record has no bump map at all, so both
  // ways of having nothing to read are covered.
  untouched.setMapping(5);
  const OdDgMaterialMapperData before = untouched;
  r->getMapperData(untouched, true, false);
  r->getBump(untouched, false);
  EXPECT_TRUE(untouched == before);

  // An image that is not found in the texture folders names no file.
  OdSmartPtr<OdDgMaterialTableRecord> lost = material();
  // The pattern is switched on and has a name, so it is the failed lookup alone that leaves the
  // source file name empty.
  map(*lost, 1, "../outside/secret.jpg");
  OdDgMaterialMapperData none;
  lost->getMapperData(none, true, false);
  EXPECT_TRUE(none.sourceFileName().isEmpty());
}

namespace
{
// Textures are compared by pointer here, which is stricter than the equality of mapper data. That
// is enough for its callers, whose maps are images or nothing and hold no generic texture.
bool sameDrawingMap(const OdGiMaterialMap& a, const OdGiMaterialMap& b)
{
  return a.source() == b.source() && a.blendFactor() == b.blendFactor() &&
         a.sourceFileName() == b.sourceFileName() && a.texture().get() == b.texture().get() &&
         a.mapper().projection() == b.mapper().projection() && a.mapper().uTiling() == b.mapper().uTiling() &&
         a.mapper().vTiling() == b.mapper().vTiling() && a.mapper().autoTransform() == b.mapper().autoTransform() &&
         a.mapper().transform() == b.mapper().transform();
}
} // namespace

// Drawing takes the diffuse and bump maps as the maps' mapper data give
// them: the image found, the blend, the placement.
TEST_F(MaterialMapperData, TheDrawingTraitsCarryTheMapsMapperData)
{
  OdSmartPtr<OdDgMaterialTableRecord> textured = material();
  textured->setColor(OdGePoint3d(1, 0, 0));
  // With the colour switched on, the traits report an override colour. The component 1 of the
  // record's colour becomes 255, as the figures at the end of the test show.
  textured->setFlag(OdDgMaterialTableRecord::kColorOn, true);
  // A planar image map turned and scaled, an elevation-draped bump map.
  OdDgMaterialPatternPtr pattern = map(*textured, 1, "oak.jpg"), bump = map(*textured, 2, "bumps.png");
  pattern->setScale(OdGePoint3d(2, 4, 1));
  pattern->setAngle(30.0);
  pattern->setWeight(0.7);
  pattern->setMapping(2);
  bump->setBumpScale(2.05);
  bump->setOffset(OdGePoint2d(3, 5));
  bump->setMapping(1);
  OdSmartPtr<OdDgMaterialTableRecord> switchedOff = material(), bare = material();
  // The pointer returned by map() is dropped at once, but the switch still takes effect because
  // the record holds the same object.
  map(*switchedOff, 1, "oak.jpg")->setPatternOn(false);
  // The table keeps plain pointers to the records. The smart pointers above own them and must
  // outlive the loop.
  const struct
  {
    const char* name;
    OdDgMaterialTableRecord* record;
    const char* diffuseFile;
    const char* bumpFile;
  } cases[] = {{"textured", textured.get(), "/tex/oak.jpg", "/tex/bumps.png"},
               {"switched off", switchedOff.get(), "", ""},
               {"no maps", bare.get(), "", ""}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Fresh traits for each record, so that a record that sets nothing cannot pass with values
    // left over from the one before.
    OdGiMaterialTraitsKeeperOf<OdGiDummyTraitsOf<OdGiMaterialTraits>> traits;
    c.record->setAttributes(static_cast<OdGiDrawableTraits*>(&traits));
    OdGiMaterialColor colour, expectedColour;
    OdGiMaterialMap diffuse, drawnBump, expectedDiffuse, expectedBump;
    traits.diffuse(colour, diffuse);
    traits.bump(drawnBump);
    OdDgMaterialMapperData diffuseData, bumpData;
    // The expected maps take the second route: the mapper data are read from the record directly
    // and applied to default drawing maps. Drawing through the traits has to arrive at the same
    // result.
    c.record->getDiffuse(expectedColour, diffuseData, false);
    c.record->getBump(bumpData, false);
    diffuseData.applyTo(expectedDiffuse);
    bumpData.applyTo(expectedBump);
    EXPECT_EQ(colour.method(), expectedColour.method());
    EXPECT_EQ(colour.factor(), expectedColour.factor());
    EXPECT_EQ(colour.color().color(), expectedColour.color().color());
    EXPECT_TRUE(sameDrawingMap(diffuse, expectedDiffuse));
    EXPECT_TRUE(sameDrawingMap(drawnBump, expectedBump));
    // The file names are also compared with fixed text. Without this, the two routes would still
    // agree if both of them lost the image.
    EXPECT_EQ(diffuse.sourceFileName(), OdString(c.diffuseFile));
    EXPECT_EQ(drawnBump.sourceFileName(), OdString(c.bumpFile));
  }
  // The textured case in figures: the pattern map's weight and the bump
  // map's scale are the blends; the maps are placed, not at the identity.
  OdGiMaterialTraitsKeeperOf<OdGiDummyTraitsOf<OdGiMaterialTraits>> traits;
  textured->setAttributes(static_cast<OdGiDrawableTraits*>(&traits));
  OdGiMaterialColor colour;
  OdGiMaterialMap diffuse, drawnBump;
  traits.diffuse(colour, diffuse);
  traits.bump(drawnBump);
  EXPECT_EQ(colour.method(), OdGiMaterialColor::kOverride);
  EXPECT_EQ(colour.color().red(), 255);
  EXPECT_EQ(diffuse.blendFactor(), 0.7);
  EXPECT_EQ(drawnBump.blendFactor(), 2.05);
  EXPECT_FALSE(diffuse.mapper().transform() == OdGeMatrix3d());
  EXPECT_TRUE(drawnBump.mapper().transform().translation().isEqualTo(OdGeVector3d(-3, -5, 0)));
}

TEST_F(MaterialMapperData, ZeroScalesAndOffsetsStayFinite)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr pattern = map(*r, 1, "oak.jpg");
  // Zero would give an infinite tile count when inverted. The last scale is the subtler one:
  // 1e-300 is not zero and its inverse, 1e300, is still finite, but the square of that overflows,
  // so a length computed from it would be infinite.
  const OdGePoint3d scales[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 3, 0), OdGePoint3d(1e-300, 1, 1)};
  for (const OdGePoint3d& s : scales)
    for (OdInt32 mapping = 0; mapping <= 6; ++mapping)
    {
      SCOPED_TRACE(mapping);
      pattern->setScale(s);
      // An offset other than zero makes the translation part of the matrix take part in the check
      // too.
      pattern->setOffset(OdGePoint2d(0.5, 0.25));
      pattern->setMapping(mapping);
      OdDgMaterialMapperData data;
      r->getMapperData(data, true, false);
      EXPECT_TRUE(isFinite(data.mapper().transform()));
    }
}

TEST_F(MaterialMapperData, ABumpMapGivesItsScaleAndInversion)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr bump = map(*r, 2, "bumps.png");
  bump->setBumpScale(2.05);
  bump->setBumpFlags(1);
  bump->setMapping(1);
  bump->setOffset(OdGePoint2d(3, 5));
  OdDgMaterialMapperData data;
  r->getBump(data, false);
  EXPECT_EQ(data.sourceFileName(), OdString("/tex/bumps.png"));
  // A bump map's blend factor is its bump scale, and it is not cut down to 1.
  EXPECT_EQ(data.blendFactor(), 2.05);
  EXPECT_TRUE(data.isBumpInvert());
  // An elevation drape is shifted back by its offset, unscaled.
  EXPECT_TRUE(data.mapper().transform().translation().isEqualTo(OdGeVector3d(-3, -5, 0)));
}

TEST_F(MaterialMapperData, ALayeredPatternFileDrawsItsFirstLayer)
{
  struct Case
  {
    OdInt32 dataFlags;
    OdInt32 u, v;
  };
  // Each direction has two bits, and the higher one wins. For u, 0x20 gives 2 and 0x80 gives 4;
  // for v, 0x40 gives 2 and 0x100 gives 4. So 0xA0, which holds both u bits, gives 4 and not 2,
  // and 0x1E0, with all four, gives 4 and 4.
  const Case cases[] = {{0, 1, 1},     {0x20, 2, 1},  {0xA0, 4, 1}, {0x80, 4, 1},
                        {0x40, 1, 2},  {0x100, 1, 4}, {0x140, 1, 4}, {0x1E0, 4, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.dataFlags);
    OdSmartPtr<OdDgMaterialTableRecord> r = material();
    OdDgMaterialPatternPtr pattern = map(*r, 1, "wood.pma");
    OdDgMaterialLayerPatternPtr image = OdDgMaterialLayerPattern::createObject(nullptr);
    // One string carries both the kind of the layer and its file: "image", a run of spaces, then
    // the file name. The assertion that follows makes sure the layer was understood as an image
    // before anything is concluded from the drawn result.
    image->setLayerTypeName(OdString("image       grain.jpg"));
    ASSERT_EQ(image->getLayerKind(), OdDgMaterialLayerPattern::kImage);
    image->setScale(OdGePoint3d(5, 5, 5));
    image->setMapping(2);
    image->setLayerDataFlags(c.dataFlags);
    pattern->addLayer(image);
    // The second layer has no settings of its own. It is there to show that a further layer does
    // not disturb what the first one gives.
    pattern->addLayer(OdDgMaterialLayerPattern::createObject(nullptr));
    OdDgMaterialMapperData data;
    r->getMapperData(data, true, false);
    // The image comes from the layer. The map's own name, "wood.pma", would also be found by the
    // services, but it is not what gets drawn.
    EXPECT_EQ(data.sourceFileName(), OdString("/tex/grain.jpg"));
    EXPECT_EQ(data.mapper().uTiling(), c.u);
    EXPECT_EQ(data.mapper().vTiling(), c.v);
    // The layer's placement: one tile every 5 units.
    EXPECT_TRUE((data.mapper().transform() * OdGePoint3d(5, 0, 0)).isEqualTo(OdGePoint3d(1, 0, 0)));
    EXPECT_EQ(pattern->getDrawMapping(), 2);
    // The drawing mapping follows the layer, while the mapping in the data stays that of the map
    // itself. The two have to be kept apart for layered maps.
    EXPECT_EQ(data.getMapping(), pattern->getMapping());
  }
}

TEST_F(MaterialMapperData, AProceduralMapTravelsAsItsDocument)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr pattern = map(*r, 1, "marble.pma");
  ASSERT_TRUE(pattern->readXmlText(OdString("<Map MapType='1'/>")));
  // The comparison uses the text the map writes, not the text it was given, because the two need
  // not be the same character for character.
  const OdString document = pattern->getXmlText();
  ASSERT_FALSE(document.isEmpty());
  // Not the layered form, or asked for the procedure even for an image
  // map: a generic texture holding the map's document.
  for (const bool procedural : {false, true})
  {
    SCOPED_TRACE(procedural);
    OdDgMaterialMapperData data;
    r->getMapperData(data, true, procedural);
    EXPECT_TRUE(data.sourceFileName().isEmpty());
    const OdGiGenericTexture* generic = dynamic_cast<const OdGiGenericTexture*>(data.texture().get());
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->definition(), document);
  }
  OdSmartPtr<OdDgMaterialTableRecord> image = material();
  // This map has a findable image, which an ordinary read would deliver as a file name. Asking for
  // the procedure makes the read give the texture instead and leave the file name empty.
  ASSERT_TRUE(map(*image, 1, "oak.jpg")->readXmlText(OdString("<Map/>")));
  OdDgMaterialMapperData data;
  image->getMapperData(data, true, true);
  EXPECT_TRUE(data.sourceFileName().isEmpty());
  EXPECT_FALSE(data.texture().isNull());
}

TEST_F(MaterialMapperData, MapperDataMakeAMapThatGivesThemBack)
{
  OdSmartPtr<OdDgMaterialTableRecord> source = material();
  OdDgMaterialPatternPtr pattern = map(*source, 1, "oak.jpg");
  pattern->setScale(OdGePoint3d(2, 2, 2));
  pattern->setAngle(30.0);
  pattern->setWeight(0.4);
  pattern->setMapping(3);
  pattern->setScaleMode(4);
  // One angle is negative so that a lost sign in the way back from direction to angles would show.
  pattern->setProjectionAngles(OdGePoint3d(30, -20, 45));
  OdDgMaterialMapperData data;
  source->getMapperData(data, true, false);

  struct Case
  {
    const char* what;
    bool pattern;
  };
  for (const Case& c : {Case{"pattern", true}, Case{"bump", false}})
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgMaterialTableRecord> target = material();
    // The colour's factor, 0.5, differs from the blend in the data, 0.4. The two are stored in
    // different places, and a mix-up would be seen when the colour and the weight are read back.
    const OdGiMaterialColor red(OdGiMaterialColor::kOverride, 0.5, OdCmEntityColor(255, 0, 0));
    if (c.pattern)
      target->setDiffuse(red, data);
    else
      target->setBump(data, true);
    OdDgMaterialPatternPtr made = c.pattern ? target->getPatternMap() : target->getBumpMap();
    ASSERT_FALSE(made.isNull());
    // The record had no map before, so the setter had to make exactly one. Its type depends on the
    // route: 1 through setDiffuse() and 2 through setBump().
    EXPECT_EQ(target->getMapCount(), 1u);
    EXPECT_TRUE(made->isPatternOn());
    EXPECT_EQ(made->getType(), c.pattern ? 1 : 2);
    // The new map stores the path that was found, folder included, and not the short name that the
    // source map had.
    EXPECT_EQ(made->getFileName(), OdString("/tex/oak.jpg"));
    EXPECT_EQ(c.pattern ? made->getWeight() : made->getBumpScale(), 0.4);
    EXPECT_EQ(made->getMapping(), 3);
    EXPECT_EQ(made->getScaleMode(), 4);
    EXPECT_TRUE(made->getLockSize());
    EXPECT_TRUE(made->getScale().isEqualTo(OdGePoint3d(2, 2, 2), OdGeTol(1e-12)));
    // The map does not receive its angle directly. It is recovered from the turned axes of the
    // transform, hence a tolerance instead of an exact comparison. The projection angles are
    // likewise won back from the direction and the rotation.
    EXPECT_NEAR(made->getAngle(), 30.0, 1e-9);
    const OdGePoint3d angles = made->getProjectionAngles();
    EXPECT_NEAR(angles.x, 30.0, 1e-9);
    EXPECT_NEAR(angles.y, -20.0, 1e-9);
    EXPECT_NEAR(angles.z, 45.0, 1e-9);
    // The offset is the transform's own shift.
    const OdGeVector3d shift = data.mapper().transform().translation();
    EXPECT_TRUE(made->getOffset().isEqualTo(OdGePoint2d(shift.x, shift.y)));
    EXPECT_EQ(made->getMapLink(), !c.pattern);
    if (c.pattern)
    {
      OdGiMaterialColor back;
      target->getDiffuse(back);
      EXPECT_EQ(back.method(), OdGiMaterialColor::kOverride);
      EXPECT_EQ(back.factor(), 0.5);
    }
    // Read back, the map gives the mapper data it was made from.
    OdDgMaterialMapperData again;
    target->getMapperData(again, c.pattern, false);
    EXPECT_EQ(again.getMapping(), data.getMapping());
    EXPECT_TRUE(again.getProjectionDirection().isEqualTo(data.getProjectionDirection(), OdGeTol(1e-9)));
    EXPECT_NEAR(again.getProjectionRotation(), data.getProjectionRotation(), 1e-12);
  }

  // Unequal axes unlock the size; the sizes are the axes' inverse lengths.
  OdSmartPtr<OdDgMaterialTableRecord> stretched = material();
  OdGiMaterialMap gi;
  OdGiMapper mapper;
  // The transform goes from drawing units to tiles, so axis lengths 0.5 and 0.25 mean tiles of 2
  // and 4 units. The third axis has length 0 and no inverse; its size remains the 1 of a new map.
  mapper.setTransform(OdGeMatrix3d::scaling(OdGeScale3d(0.5, 0.25, 0.0)));
  gi.setMapper(mapper);
  gi.setSourceFileName(OdString("/tex/oak.jpg"));
  OdDgMaterialMapperData squeezed;
  squeezed.setFromGiMaterialMap(gi, false);
  stretched->setMapperData(squeezed, true);
  ASSERT_FALSE(stretched->getPatternMap().isNull());
  EXPECT_FALSE(stretched->getPatternMap()->getLockSize());
  // A flat axis keeps the size the map had.
  EXPECT_TRUE(stretched->getPatternMap()->getScale().isEqualTo(OdGePoint3d(2, 4, 1)));
}

TEST_F(MaterialMapperData, MapperDataWithoutAFileLeaveTheMaps)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialMapperData none;
  // Data without a file name must add no map, not even an empty one. Both setters are tried, for
  // the pattern map and for the bump map.
  r->setMapperData(none, true);
  r->setBump(none, true);
  EXPECT_EQ(r->getMapCount(), 0u);
  // A scene source is no file either.
  OdGiMaterialMap scene;
  scene.setSource(OdGiMaterialMap::kScene);
  // The file name is filled in on purpose. The source decides, so a scene map is passed over even
  // though it names a file.
  scene.setSourceFileName(OdString("/tex/oak.jpg"));
  OdDgMaterialMapperData fromScene;
  fromScene.setFromGiMaterialMap(scene, false);
  r->setMapperData(fromScene, true);
  EXPECT_EQ(r->getMapCount(), 0u);
}

TEST_F(MaterialMapperData, TheMapperProjectsByTheMapsMapping)
{
  struct Case
  {
    OdInt32 mapping;
    bool capped;
    OdInt32 projection;
  };
  // This table is not the reverse of the one that turns projections into mappings. Mapping 3 is
  // drawn with projection 1, which reads back as mapping 2, and mapping 4 is drawn with projection
  // 2, which names no mapping at all. The cap matters only in the cylindrical rows, where it
  // changes 52 into 53.
  const Case cases[] = {{0, false, 50}, {1, false, 1}, {2, false, 51}, {3, false, 1}, {4, false, 2},
                        {5, false, 54}, {6, false, 52}, {6, true, 53}};
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr pattern = map(*r, 1, "oak.jpg");
  // Stored maps often hold a projection scale of nothing.
  pattern->setProjectionScale(OdGePoint3d(0, 0, 0));
  OdDgMaterialMapperPlacement at;
  at.origin = OdGePoint3d(1, 2, 3);
  at.parametricOrigin = OdGePoint3d(7, 8, 9);
  for (const Case& c : cases)
    for (OdInt32 scaleMode = 0; scaleMode <= 6; ++scaleMode)
    {
      // The trace packs two numbers into one: 43 stands for mapping 4 with scale mode 3. Both
      // cylindrical rows share their numbers.
      SCOPED_TRACE(c.mapping * 10 + scaleMode);
      pattern->setMapping(c.mapping);
      pattern->setCylindricalCapped(c.capped);
      pattern->setScaleMode(scaleMode);
      OdGiMapper mapper;
      ASSERT_TRUE(r->getMapper(nullptr, mapper, 1.0, at));
      EXPECT_EQ(mapper.projection(), c.projection);
      // Only scale mode 0 asks for an automatic transform, with the value 2. The other modes carry
      // a unit scale and switch it off with 0.
      EXPECT_EQ(mapper.autoTransform(), scaleMode == 0 ? 2 : 0);
      EXPECT_TRUE(isFinite(mapper.transform()));
    }
  // Without an image there is no mapper.
  OdSmartPtr<OdDgMaterialTableRecord> empty = material();
  OdGiMapper untouched;
  EXPECT_FALSE(empty->getMapper(nullptr, untouched, 1.0, at));
  // A ".pma" map with neither layers nor a document counts as having no image, although the
  // services would find a file of that name. The refused call leaves the caller's mapper alone,
  // which is why its projection is still the default 1 below.
  map(*empty, 1, "marble.pma");
  EXPECT_FALSE(empty->getMapper(nullptr, untouched, 1.0, at));
  EXPECT_EQ(untouched.projection(), 1);
  // A pattern map without an image gives way to the bump map.
  map(*empty, 2, "bumps.png")->setMapping(5);
  ASSERT_TRUE(empty->getMapper(nullptr, untouched, 1.0, at));
  EXPECT_EQ(untouched.projection(), 54);
}

TEST_F(MaterialMapperData, TheMapperLiesInTheFrameOfItsDrawingMapping)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr pattern = map(*r, 1, "oak.jpg");
  OdDgMaterialMapperPlacement at;
  at.origin = OdGePoint3d(1, 2, 3);
  at.parametricOrigin = OdGePoint3d(7, 8, 9);
  // The element's axes are a quarter turn away from the world's, and its two origins differ. Each
  // row below can therefore tell which origin and which axes were taken.
  at.xAxis = OdGeVector3d::kYAxis;
  at.yAxis = -OdGeVector3d::kXAxis;
  const OdGeVector3d tilted = OdGeVector3d(1, 0, 1).normal();
  struct Case
  {
    const char* what;
    OdInt32 drawMapping;
    OdGeVector3d z;
    OdGePoint3d origin;
    OdGeVector3d x;
  };
  // For the tilted plane the x axis is the normal crossed with world z: (1, 0, 1) crossed with (0,
  // 0, 1) gives (0, -1, 0) once normalised. Its z is 0, so the axis is level, and the element's
  // own x axis is not used.
  const Case cases[] = {
      {"parametric: the second origin", 0, OdGeVector3d::kZAxis, at.parametricOrigin, at.xAxis},
      {"elevation drape: the world", 1, OdGeVector3d::kZAxis, OdGePoint3d(), OdGeVector3d::kXAxis},
      {"planar, facing up: about the world origin", 2, OdGeVector3d::kZAxis, OdGePoint3d(), at.xAxis},
      {"planar, tilted: level axes", 2, tilted, at.origin, tilted.crossProduct(OdGeVector3d::kZAxis).normal()},
      {"directional drape: about the world origin", 3, OdGeVector3d::kZAxis, OdGePoint3d(), at.xAxis},
      {"spherical: as placed", 5, OdGeVector3d::kZAxis, at.origin, at.xAxis},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The map's own mapping is 5 in each row, so the different frames can come only from the
    // drawing mapping set on the next line.
    pattern->setMapping(5);
    pattern->setDrawMapping(c.drawMapping);
    at.zAxis = c.z;
    OdGiMapper mapper;
    ASSERT_TRUE(r->getMapper(nullptr, mapper, 1.0, at));
    EXPECT_TRUE(mapper.transform().getCsOrigin().isEqualTo(c.origin)) << mapper.transform().getCsOrigin().x;
    EXPECT_TRUE(mapper.transform().getCsXAxis().isEqualTo(c.x));
  }
}

TEST_F(MaterialMapperData, TheMapperScalesByTheUnitOfItsScaleMode)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr pattern = map(*r, 1, "oak.jpg");
  pattern->setMapping(5);
  // Without a model the master unit is 1/1 and the sub unit 10/1.
  const double unitFactor = 2.0;
  // The unit factor enters from mode 3 on. With a factor of 2, modes 3 to 6 give 2, 0.002, 0.6096
  // and 0.0508. Modes 0 to 2 ignore it: relative and master units give 1, and sub units give 1/10.
  const double factors[] = {1.0, 1.0, 1.0 / 10.0, unitFactor, unitFactor / 1000.0, unitFactor * 0.3048,
                            unitFactor * 0.0254};
  for (OdInt32 mode = 0; mode <= 6; ++mode)
  {
    SCOPED_TRACE(mode);
    pattern->setScaleMode(mode);
    OdGiMapper mapper;
    ASSERT_TRUE(r->getMapper(nullptr, mapper, unitFactor, OdDgMaterialMapperPlacement()));
    EXPECT_NEAR(mapper.transform().getCsXAxis().length(), factors[mode], 1e-12);
    EXPECT_NEAR(mapper.transform().getCsZAxis().length(), factors[mode], 1e-12);
  }
  // A directional drape goes through its own projection placement.
  pattern->setScaleMode(1);
  pattern->setMapping(3);
  pattern->setProjectionScale(OdGePoint3d(4, 4, 4));
  pattern->setProjectionOffset(OdGePoint3d(0, 0, 0));
  pattern->setProjectionAngles(OdGePoint3d(0, 0, 90));
  OdGiMapper drape;
  ASSERT_TRUE(r->getMapper(nullptr, drape, 1.0, OdDgMaterialMapperPlacement()));
  EXPECT_TRUE((drape.transform() * OdGeVector3d::kXAxis).isEqualTo(OdGeVector3d(0, 0.25, 0), OdGeTol(1e-12)));
}

namespace
{
// A face drawn with a mapped material: the material's id, traits that
// carry the element's mapper, and the scope that lends a fitted one.
class FaceMapping : public MaterialMapperData
{
protected:
  void SetUp() override
  {
    record = material();
    pattern = map(*record, 1, "oak.jpg");
    id = record->elementId();
    // The traits keep the address of this member and not a copy. That lets the tests recognise a
    // lent mapper by comparing pointers, and it means the member must live as long as the traits
    // are used.
    traits.setMapper(&base);
  }
  void use(OdInt32 mapping, OdInt32 scaleMode)
  {
    pattern->setMapping(mapping);
    pattern->setScaleMode(scaleMode);
  }
  // The result tells whether coordinates were produced, not whether a mapper was lent; look at the
  // lent flag for that. Coordinates are added behind those already in the list, so callers clear
  // it between runs when they count or index from 0.
  bool run(const std::vector<OdGePoint3d>& face, bool mapperAllowed, bool coordinatesAllowed,
           int regen = kOdGiRenderCommand)
  {
    OdDgMapperScope lend(traits);
    const bool produced =
        odDgComputeMaterialMapper(&id, face, regen, traits, lend, mapperAllowed, coordinatesAllowed, coords);
    lent = traits.mapper() != &base;
    if (lent)
      fitted = *traits.mapper();
    return produced;
  }
  // The corners go round in the plane z = 0, and the first edge runs along plus x. Mappings that
  // take their axis from the first edge depend on this order.
  static std::vector<OdGePoint3d> square(double from, double to)
  {
    return {OdGePoint3d(from, from, 0), OdGePoint3d(to, from, 0), OdGePoint3d(to, to, 0), OdGePoint3d(from, to, 0)};
  }
  OdSmartPtr<OdDgMaterialTableRecord> record;
  OdDgMaterialPatternPtr pattern;
  OdDgElementId id;
  OdGiMapper base;
  OdGiDummySubEntityTraits traits;
  std::vector<OdGePoint3d> coords;
  bool lent = false;
  OdGiMapper fitted;
};
} // namespace

TEST_F(FaceMapping, FacesThatTakeNoTextureLeaveEverything)
{
  OdSmartPtr<OdDgWhiteMaterial> white = OdDgWhiteMaterial::createObject();
  const OdDgElementId whiteId = db->addElement(white.get(), 0);
  OdSmartPtr<OdDgMaterialTableRecord> lost = material();
  map(*lost, 1, "../outside/secret.jpg");
  const OdDgElementId lostId = lost->elementId();
  const OdDgElementId noId;
  const std::vector<OdGePoint3d> face = square(0, 2);
  struct Case
  {
    const char* what;
    const OdDgElementId* material;
    int regen;
    bool withMapper;
    OdInt32 mapping;
    bool mapperAllowed, coordinatesAllowed;
  };
  // The rows from the elevation drape on follow what each mapping needs. An elevation drape gives
  // nothing whatever is allowed. Parametric and planar mappings work through coordinates, so they
  // give nothing without them; mappings 3 to 6 work by lending a mapper and give nothing when that
  // is not allowed, even if coordinates are.
  const Case cases[] = {
      {"no material", nullptr, kOdGiRenderCommand, true, 0, true, true},
      {"a null id", &noId, kOdGiRenderCommand, true, 0, true, true},
      {"wireframe", &id, kOdGiStandardDisplay, true, 0, true, true},
      {"explode", &id, kOdGiForExplode, true, 0, true, true},
      {"extents", &id, kOdGiForExtents, true, 0, true, true},
      {"traits without a mapper", &id, kOdGiRenderCommand, false, 0, true, true},
      {"the white material", &whiteId, kOdGiRenderCommand, true, 0, true, true},
      {"an image that is not found", &lostId, kOdGiRenderCommand, true, 0, true, true},
      {"elevation drape", &id, kOdGiRenderCommand, true, 1, true, true},
      {"elevation drape, nothing allowed", &id, kOdGiRenderCommand, true, 1, false, false},
      {"parametric without coordinates", &id, kOdGiRenderCommand, true, 0, true, false},
      {"planar without coordinates", &id, kOdGiRenderCommand, true, 2, true, false},
      {"directional drape without a mapper", &id, kOdGiRenderCommand, true, 3, false, true},
      {"cubic without a mapper", &id, kOdGiRenderCommand, true, 4, false, true},
      {"spherical without a mapper", &id, kOdGiRenderCommand, true, 5, false, true},
      {"cylindrical without a mapper", &id, kOdGiRenderCommand, true, 6, false, true},
      {"an unknown mapping", &id, kOdGiRenderCommand, true, 9, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    use(c.mapping, 0);
    traits.setMapper(c.withMapper ? &base : nullptr);
    // One odd point is put into the list beforehand. A face that takes no texture must neither add
    // to the list nor empty it.
    coords.assign(1, OdGePoint3d(7, 7, 7));
    OdDgMapperScope lend(traits);
    EXPECT_FALSE(odDgComputeMaterialMapper(c.material, face, c.regen, traits, lend, c.mapperAllowed,
                                           c.coordinatesAllowed, coords));
    EXPECT_EQ(coords.size(), 1u);
    // The scope is still open at this point, so an unchanged pointer means that nothing was lent,
    // not that a mapper was lent and given back.
    EXPECT_EQ(traits.mapper(), c.withMapper ? &base : nullptr);
  }
}

TEST_F(FaceMapping, PlanarFacesTakeTheirProjectionsOverTheirRanges)
{
  use(2, 0);
  coords.assign(1, OdGePoint3d(7, 7, 7));
  const std::vector<OdGePoint3d> face = square(1, 3);
  ASSERT_TRUE(run(face, true, true));
  EXPECT_FALSE(lent);
  // Four corners were added behind the point that was already there, hence five. The index i + 1
  // below skips that first point.
  ASSERT_EQ(coords.size(), 5u);
  EXPECT_TRUE(coords[0].isEqualTo(OdGePoint3d(7, 7, 7)));
  // The plane's axes: minus a perpendicular of the normal, and the normal
  // across it; each projection over the face's range (2).
  const OdGeVector3d n = computePointListNormal(face, true, 1e-5, 0.01);
  ASSERT_TRUE(n.isParallelTo(OdGeVector3d::kZAxis));
  const OdGeVector3d x = -n.perpVector(), y = n.crossProduct(x);
  OdGeExtents3d range;
  for (std::size_t i = 0; i < face.size(); ++i)
  {
    const OdGeVector3d p = face[i].asVector();
    EXPECT_TRUE(coords[i + 1].isEqualTo(OdGePoint3d(p.dotProduct(x) / 2, p.dotProduct(y) / 2, 0), OdGeTol(1e-12)))
        << i;
    range.addPoint(coords[i + 1]);
  }
  EXPECT_NEAR(range.maxPoint().x - range.minPoint().x, 1.0, 1e-12);
  EXPECT_NEAR(range.maxPoint().y - range.minPoint().y, 1.0, 1e-12);
  // Not moved to start at 0.
  EXPECT_NEAR(std::fabs(range.minPoint().x), 0.5, 1e-12);
  EXPECT_NEAR(std::fabs(range.minPoint().y) + std::fabs(range.maxPoint().y), 2.0, 1e-12);
}

TEST_F(FaceMapping, ParametricFacesRunFromZeroToOne)
{
  // Along the first edge and across it, fitted to the face (relative), or
  // one tile per the element mapper's scale (2) from the face's first
  // corner in u and its far side in v.
  struct Case
  {
    const char* what;
    OdInt32 scaleMode;
    double mapperScale;
    double from, to;
    double size;
  };
  // The size is the length of one tile. In relative mode it is the face's range, 2 and 4, and the
  // mapper's scale of 5 has no say. In master units it is the mapper's scale: a face 4 wide with
  // tiles of 2 has u from 0 to 2 and v from -1 to 1.
  const Case cases[] = {{"relative", 0, 1.0, 1, 3, 2.0}, {"master units", 1, 2.0, 0, 4, 2.0},
                        {"relative, large mapper", 0, 5.0, 0, 4, 4.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    base.setTransform(OdGeMatrix3d::scaling(c.mapperScale));
    use(0, c.scaleMode);
    coords.clear();
    const std::vector<OdGePoint3d> face = square(c.from, c.to);
    // The mapper is not allowed here, which a parametric mapping can do without: it needs the
    // coordinates only.
    ASSERT_TRUE(run(face, false, true));
    ASSERT_EQ(coords.size(), 4u);
    const OdGeVector3d n = computePointListNormal(face, true, 1e-5, 0.01);
    const OdGeVector3d x = (face[1] - face[0]).normal(), y = n.crossProduct(x);
    double uMin = 1e20, wMax = -1e20;
    for (const OdGePoint3d& p : face)
    {
      uMin = std::min(uMin, p.asVector().dotProduct(x));
      wMax = std::max(wMax, p.asVector().dotProduct(y));
    }
    OdGeExtents3d range;
    for (std::size_t i = 0; i < 4; ++i)
    {
      const OdGeVector3d p = face[i].asVector();
      EXPECT_TRUE(coords[i].isEqualTo(
          OdGePoint3d((p.dotProduct(x) - uMin) / c.size, 1 - (wMax - p.dotProduct(y)) / c.size, 0), OdGeTol(1e-12)))
          << i;
      range.addPoint(coords[i]);
    }
    if (c.scaleMode == 0)
    {
      EXPECT_TRUE(range.minPoint().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-12)));
      EXPECT_TRUE(range.maxPoint().isEqualTo(OdGePoint3d(1, 1, 0), OdGeTol(1e-12)));
    }
  }
}

TEST_F(FaceMapping, TheBumpMapServesWhenThePatternMapDoesNot)
{
  pattern->setPatternOn(false);
  OdDgMaterialPatternPtr bump = map(*record, 2, "bumps.png");
  // The bump map is planar, while the pattern map becomes parametric further down. With different
  // mappings, the coordinates reveal which of the two maps placed the face.
  bump->setMapping(2);
  bump->setScaleMode(0);
  ASSERT_TRUE(run(square(1, 3), true, true));
  EXPECT_EQ(coords.size(), 4u);
  EXPECT_FALSE(lent);
  // Kept as a copy, because the list is cleared and filled again for each run that is compared
  // with it.
  const std::vector<OdGePoint3d> byBump = coords;
  // Nor a pattern map whose image is not found, while a parametric pattern
  // map that is found places the face otherwise.
  pattern->setPatternOn(true);
  pattern->setMapping(0);
  pattern->setScaleMode(0);
  coords.clear();
  ASSERT_TRUE(run(square(1, 3), true, true));
  EXPECT_FALSE(coords[0].isEqualTo(byBump[0]));
  pattern->setFileName(OdString("../nowhere.jpg"));
  coords.clear();
  ASSERT_TRUE(run(square(1, 3), true, true));
  ASSERT_EQ(coords.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(coords[i].isEqualTo(byBump[i])) << i;
}

TEST_F(FaceMapping, ProjectedMappingsLendAMapperFittedToTheFace)
{
  base.setTransform(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  const std::vector<OdGePoint3d> face = square(1, 3);
  for (const OdInt32 mapping : {3, 4, 5, 6})
  {
    SCOPED_TRACE(mapping);
    use(mapping, 0);
    coords.clear();
    // False although the mapping succeeded: these mappings add no coordinates and do their work
    // through the lent mapper.
    EXPECT_FALSE(run(face, true, true));
    EXPECT_TRUE(coords.empty());
    ASSERT_TRUE(lent);
    EXPECT_EQ(fitted.autoTransform(), 0);
    // The scope took it back.
    EXPECT_EQ(traits.mapper(), &base);
    const OdGeMatrix3d& m = fitted.transform();
    // Fitted to the face's larger range (2) along its first edge reversed.
    EXPECT_NEAR(m.getCsXAxis().length(), 2.0, 1e-12);
    EXPECT_TRUE(m.getCsXAxis().normal().isEqualTo(-OdGeVector3d::kXAxis));
  }
  // A drape starts at the face's smallest projections, moved by the
  // element's mapper.
  use(3, 0);
  run(face, true, true);
  const OdGeVector3d x = fitted.transform().getCsXAxis().normal(), y = fitted.transform().getCsYAxis().normal();
  double uMin = 1e20, wMin = 1e20;
  for (const OdGePoint3d& p : face)
  {
    uMin = std::min(uMin, p.asVector().dotProduct(x));
    wMin = std::min(wMin, p.asVector().dotProduct(y));
  }
  // Worked through for u: the fitted x axis is minus x, so the face's projections on it are -1 and
  // -3. The smallest, -3, times the axis gives the point (3, 0, 0), which is the far side of the
  // face as seen in the world.
  EXPECT_TRUE(fitted.transform().getCsOrigin().isEqualTo(OdGePoint3d::kOrigin + uMin * x + wMin * y, OdGeTol(1e-12)));
  // A corner of the face.
  bool corner = false;
  for (const OdGePoint3d& p : face)
    corner = corner || p.isEqualTo(fitted.transform().getCsOrigin(), OdGeTol(1e-12));
  EXPECT_TRUE(corner);
}

TEST_F(FaceMapping, CapsOfACappedCylinderLieFlat)
{
  use(6, 0);
  pattern->setCylindricalCapped(true);
  // The cap is horizontal, in the plane z = 0. The side stands upright in the plane y = 0.
  const std::vector<OdGePoint3d> cap = square(1, 3);
  const std::vector<OdGePoint3d> side = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 2),
                                         OdGePoint3d(0, 0, 2)};
  struct Case
  {
    const char* what;
    const std::vector<OdGePoint3d>* face;
    bool mapperAllowed;
    bool produced, lends;
  };
  // When only coordinates are allowed, the face's position decides: the cap gets them and the side
  // gets none. With a mapper allowed as well, both faces get coordinates and a lent mapper.
  const Case cases[] = {
      {"a cap, coordinates only", &cap, false, true, false},
      {"a cap, both", &cap, true, true, true},
      {"the side, coordinates only", &side, false, false, false},
      {"the side, both: mapped as a cap", &side, true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    coords.clear();
    EXPECT_EQ(run(*c.face, c.mapperAllowed, true), c.produced);
    EXPECT_EQ(coords.size(), c.produced ? c.face->size() : 0u);
    EXPECT_EQ(lent, c.lends);
  }
  // Not capped: the side is projected.
  pattern->setCylindricalCapped(false);
  coords.clear();
  // Without the cap, mapping 6 behaves like the other projected ones: it lends a mapper and adds
  // no coordinates.
  EXPECT_FALSE(run(side, true, true));
  EXPECT_TRUE(lent);
}

TEST_F(FaceMapping, EveryMappingStaysFiniteOnDegenerateFaces)
{
  // After one sound face come three equal points, three points on a line and two equal points.
  // They have no area, so there is no proper normal, and where points coincide the first edge has
  // no length and the range is 0.
  const std::vector<std::vector<OdGePoint3d>> faces = {
      square(1, 3),
      {OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1)},
      {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(2, 0, 0)},
      {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0)},
  };
  pattern->setScale(OdGePoint3d(0, 0, 0));
  pattern->setProjectionScale(OdGePoint3d(0, 0, 0));
  // A mapper scale of 0 matters most in scale mode 1, where a parametric face divides by the size
  // of one tile taken from that scale.
  for (const double scale : {1.0, 0.0})
    for (OdInt32 mapping = 0; mapping <= 6; ++mapping)
      for (OdInt32 scaleMode : {0, 1})
        for (std::size_t f = 0; f < faces.size(); ++f)
        {
          SCOPED_TRACE(testing::Message() << "mapping " << mapping << " mode " << scaleMode << " face " << f
                                          << " scale " << scale);
          base.setTransform(OdGeMatrix3d::scaling(scale));
          use(mapping, scaleMode);
          // The cap is set only for mapping 6 on faces 0 and 2, so capped and uncapped cylinders
          // are both tried on a degenerate face.
          pattern->setCylindricalCapped(mapping == 6 && f % 2 == 0);
          coords.clear();
          const bool produced = run(faces[f], true, true);
          // Whether coordinates come out depends on the mapping and the cap, not on the shape of
          // the face. Even a face without area must be given them.
          EXPECT_EQ(produced, mapping == 0 || mapping == 2 || (mapping == 6 && f % 2 == 0));
          for (const OdGePoint3d& c : coords)
            EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && c.z == 0.0);
          if (lent)
            EXPECT_TRUE(isFinite(fitted.transform()));
        }
}

TEST_F(FaceMapping, OneVertexIsNoFaceForMappingsThatNeedAnEdge)
{
  const std::vector<OdGePoint3d> one = {OdGePoint3d(1, 2, 0)};
  for (const OdInt32 mapping : {0, 3, 4, 5, 6})
  {
    SCOPED_TRACE(mapping);
    use(mapping, 0);
    // The first edge needs a second vertex. Reading it from a list of one raises the index error,
    // and the call must not return normally.
    try
    {
      run(one, true, true);
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidIndex);
    }
    // The scope inside run() is closed while the error passes through, so the traits have the
    // element's mapper back even on this path.
    EXPECT_EQ(traits.mapper(), &base);
  }
  // A planar mapping reads no edge.
  use(2, 0);
  coords.clear();
  ASSERT_TRUE(run(one, true, true));
  ASSERT_EQ(coords.size(), 1u);
  EXPECT_TRUE(std::isfinite(coords[0].x) && std::isfinite(coords[0].y));
}

namespace
{
// Traits that remember the projection of every mapper lent to them.
using dgntest::LendingTraits;

class ShapeDraw : public dgntest::RecordingDraw
{
public:
  // The render command is needed here, because in wireframe or while computing extents a face
  // takes no mapper and there would be nothing to record.
  ShapeDraw() : RecordingDraw(kOdGiRenderCommand) {}
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  // The accessor above is const but hands out traits that can be changed, so the member has to be
  // mutable.
  mutable LendingTraits traits;
};
} // namespace

TEST_F(MaterialMapperData, AShapeFillIsPlacedByItsImageMapsMapping)
{
  OdSmartPtr<OdDgMaterialTableRecord> r = material();
  OdDgMaterialPatternPtr pattern = map(*r, 1, "oak.jpg");
  // The relative scale mode fits one tile to the face, which is what makes the range of the
  // coordinates come out as 1 below for a square 2 units wide.
  pattern->setScaleMode(0);
  OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
  // The last vertex repeats the first to close the shape.
  for (const OdGePoint3d& p : {OdGePoint3d(1, 1, 0), OdGePoint3d(3, 1, 0), OdGePoint3d(3, 3, 0), OdGePoint3d(1, 3, 0),
                               OdGePoint3d(1, 1, 0)})
    shape->addVertex(p);
  db->addElement(shape.get(), 0);
  struct Case
  {
    const char* what;
    OdInt32 mapping;
    OdInt32 projection;
    bool coords;
  };
  const Case cases[] = {
      {"parametric: coordinates over the face", 0, 50, true},
      {"planar: coordinates over the face", 2, 51, true},
      {"spherical: projected by the mapper", 5, 54, false},
      {"capped cylinder, projected", 6, 52, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    pattern->setMapping(c.mapping);
    ShapeDraw draw;
    draw.traits.setMaterial(reinterpret_cast<OdDbStub*>(r->elementId().stub()));
    shape->worldDraw(&draw);
    ASSERT_GE(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
    ASSERT_EQ(shell.kind, "shell");
    // There is one coordinate for each point of the shell, or none at all when the mapper does the
    // projecting.
    EXPECT_EQ(shell.mapping.size(), c.coords ? shell.points.size() : 0u);
    if (c.coords)
    {
      // Fitted to the face: one tile across it.
      OdGeExtents3d range;
      for (const OdGePoint3d& m : shell.mapping)
        range.addPoint(m);
      EXPECT_NEAR(range.maxPoint().x - range.minPoint().x, 1.0, 1e-9);
      EXPECT_NEAR(range.maxPoint().y - range.minPoint().y, 1.0, 1e-9);
    }
    // The shape's mapper is lent first; a projected mapping then lends
    // the one fitted to the face (a copy of it, other transform).
    const std::vector<OdInt32> lent(c.coords ? 1 : 2, c.projection);
    EXPECT_EQ(draw.traits.lent, lent);
    // The size is tested first because a failed expectation above does not stop the test, and
    // indexing a shorter list would go out of range.
    if (!c.coords && draw.traits.transforms.size() == 2)
    {
      EXPECT_FALSE(draw.traits.transforms[0] == draw.traits.transforms[1]);
    }
    // The traits started without a mapper, so after drawing they must be without one again, with
    // every lent mapper taken back.
    EXPECT_EQ(draw.traits.mapper(), nullptr);
  }
}
