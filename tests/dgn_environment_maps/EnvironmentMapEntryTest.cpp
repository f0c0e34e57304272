/*
 * Pins down the defaults, setters and copying of an environment map entry and of the values nested
 * in it. An entry holds two layers, and a layer in turn holds images, an image cube, a gradient
 * and a sky light. The cases change a nested value by taking it out, editing it and setting it
 * back at each level, from cube to layer to entry.
 */
#include <gtest/gtest.h>

#include "environment/DgEnvironmentMapEntry.h"
#include "OdError.h"

namespace
{
// Run on both layers of a fresh entry, so the environment layer and the indirect layer must start
// out alike.
void expectDefaultLayer(const OdDgEnvironmentLayer& l)
{
  EXPECT_EQ(l.getIndex(), 0);
  EXPECT_DOUBLE_EQ(l.getIntensityExponent(), 1.0);
  EXPECT_DOUBLE_EQ(l.getLuxIntensity(), 10.0);
  EXPECT_FALSE(l.getUseLuxIntensity());
  EXPECT_DOUBLE_EQ(l.getSkyLight().getSolarSize(), 1.0);
  // The light probe and the plain image share one set of defaults, so a change to either one's
  // initial values shows up here.
  for (const OdDgEnvironmentImage& image : {l.getLightProbe(), l.getImage()})
  {
    EXPECT_EQ(image.getProjection(), 2);
    EXPECT_EQ(image.getTextureFilterType(), 0);
    EXPECT_FALSE(image.getMirrorImage());
    EXPECT_FALSE(image.getAutoCorrectGamma());
    EXPECT_FALSE(image.getUseAntialiasing());
    EXPECT_DOUBLE_EQ(image.getEnvironmentGamma(), 1.0);
    EXPECT_DOUBLE_EQ(image.getAntialiasStrength(), 1.0);
    EXPECT_TRUE(image.getFile().isEmpty());
    EXPECT_EQ(image.getOrigin(), OdGePoint3d(0, 0, 0));
    EXPECT_EQ(image.getRotation(), OdGeVector3d(0, 0, 0));
    // Zero, not one.
    EXPECT_EQ(image.getScale(), OdGeVector3d(0, 0, 0));
  }
  const OdDgEnvironmentImageCube cube = l.getImageCube();
  EXPECT_EQ(cube.getTextureFilterType(), 0);
  EXPECT_FALSE(cube.getAutoCorrectGamma());
  EXPECT_FALSE(cube.getUseAntialiasing());
  EXPECT_DOUBLE_EQ(cube.getEnvironmentGamma(), 1.0);
  EXPECT_DOUBLE_EQ(cube.getAntialiasStrength(), 1.0);
  EXPECT_DOUBLE_EQ(cube.getRotation(), 0.0);
  // The cube has six faces in slots 0 to 5, and reading a slot that was never set gives an empty
  // name, not an error.
  for (OdUInt32 slot = 0; slot < 6; ++slot)
    EXPECT_TRUE(cube.getFaceFile(slot).isEmpty());
  const OdDgEnvironmentGradient g = l.getGradient();
  EXPECT_DOUBLE_EQ(g.getSkyExponent(), 0.0);
  EXPECT_DOUBLE_EQ(g.getGroundExponent(), 0.0);
  EXPECT_EQ(g.getGrad2(), 0);
  EXPECT_EQ(g.getZenithColor(), 0x99471Fu);
  EXPECT_EQ(g.getNadirColor(), 0x333329u);
  EXPECT_EQ(g.getSkyColor(), 0xFFAD85u);
  EXPECT_EQ(g.getGroundColor(), 0x8F7057u);
}
} // namespace

TEST(EnvironmentMapEntry, FreshEntryHasEveryDefault)
{
  const OdDgEnvironmentMapEntry e;
  EXPECT_TRUE(e.getName().isEmpty());
  // Camera visibility and background both start off, so the rule that they exclude each other does
  // not require one of them to be on.
  const bool flags[] = {e.getUntitled(),         e.getEnabled(),          e.getVisCamera(), e.getVisIndirect(),
                        e.getVisReflect(),       e.getVisRefract(),       e.getUseIndirectLayer(),
                        e.getBackgroundEnabled(), e.getUseFog(),           e.getOverrideLights()};
  for (bool f : flags)
    EXPECT_FALSE(f);
  const OdDgEnvironmentFog fog = e.getFog();
  EXPECT_EQ(fog.getFogType(), 0);
  EXPECT_EQ(fog.getFogColor(), 0u);
  EXPECT_DOUBLE_EQ(fog.getFogBrightness(), 1.0);
  EXPECT_DOUBLE_EQ(fog.getFogStart(), 0.0);
  EXPECT_DOUBLE_EQ(fog.getFogEnd(), 1.0);
  EXPECT_DOUBLE_EQ(fog.getFogDensity(), 1.0);
  EXPECT_FALSE(fog.getUseEnvColorForFog());
  const OdDgEnvironmentBackground bg = e.getBackground();
  EXPECT_EQ(bg.getBackgroundMode(), 0);
  EXPECT_EQ(bg.getBackgroundColor(), 0u);
  EXPECT_TRUE(bg.getBackgroundImage().isEmpty());
  expectDefaultLayer(e.getEnvironmentLayer());
  expectDefaultLayer(e.getIndirectLayer());
}

// Switching either flag on clears the other, while switching one off touches nothing else. At most
// one is on at a time, and the last one switched on wins.
TEST(EnvironmentMapEntry, CameraAndBackgroundExcludeEachOther)
{
  OdDgEnvironmentMapEntry e;
  e.setBackgroundEnabled(true);
  e.setVisCamera(true);
  EXPECT_TRUE(e.getVisCamera());
  EXPECT_FALSE(e.getBackgroundEnabled());
  // Turning one off leaves the other.
  e.setBackgroundEnabled(false);
  EXPECT_TRUE(e.getVisCamera());
  e.setBackgroundEnabled(true);
  EXPECT_FALSE(e.getVisCamera());
  // The background was switched on just before and has to survive this. A setter that toggled the
  // pair would fail here.
  e.setVisCamera(false);
  EXPECT_TRUE(e.getBackgroundEnabled());
}

TEST(EnvironmentMapEntry, CopiesKeepTheirOwnStrings)
{
  OdDgEnvironmentMapEntry e;
  e.setName(L"Sky");
  OdDgEnvironmentLayer layer = e.getEnvironmentLayer();
  OdDgEnvironmentImageCube cube = layer.getImageCube();
  // The string sits three levels down, in a cube within a layer within the entry, so a copy that
  // duplicated only the outer strings would be caught.
  cube.setFaceFile(3, L"east.png");
  layer.setImageCube(cube);
  e.setEnvironmentLayer(layer);

  OdDgEnvironmentMapEntry copy(e);
  copy.setName(L"Other");
  OdDgEnvironmentLayer copyLayer = copy.getEnvironmentLayer();
  OdDgEnvironmentImageCube copyCube = copyLayer.getImageCube();
  copyCube.setFaceFile(3, L"west.png");
  copyLayer.setImageCube(copyCube);
  copy.setEnvironmentLayer(copyLayer);

  // The original is read after the copy was edited. Had the two shared storage, it would now
  // answer Other and west.png.
  EXPECT_EQ(e.getName(), OdString(L"Sky"));
  EXPECT_EQ(e.getEnvironmentLayer().getImageCube().getFaceFile(3), OdString(L"east.png"));
  OdDgEnvironmentMapEntry assigned;
  // Assignment is tried apart from the copy constructor, since it has to replace the values of an
  // entry that already exists.
  assigned = copy;
  EXPECT_EQ(assigned.getName(), OdString(L"Other"));
  EXPECT_EQ(assigned.getEnvironmentLayer().getImageCube().getFaceFile(3), OdString(L"west.png"));
}

TEST(EnvironmentMapEntry, SettersStoreWhatTheyAreGiven)
{
  OdDgEnvironmentLayer l;
  // The setter neither clamps nor rejects: -1 and 1000 come back as given, so any range check is
  // up to the caller.
  for (OdInt32 index : {-1, 5, 1000})
  {
    l.setIndex(index);
    EXPECT_EQ(l.getIndex(), index);
  }
  OdDgEnvironmentImage image;
  image.setScale(OdGeVector3d(1, 2, 3));
  image.setProjection(8);
  EXPECT_EQ(image.getScale(), OdGeVector3d(1, 2, 3));
  EXPECT_EQ(image.getProjection(), 8);
  OdDgEnvironmentGradient g;
  g.setGrad2(7);
  EXPECT_EQ(g.getGrad2(), 7);
}

TEST(EnvironmentMapEntry, FaceSlotsOutsideTheCubeAreRefused)
{
  OdDgEnvironmentImageCube cube;
  // Slot 6 is the first one past the last face, and both writing and reading it throw.
  EXPECT_THROW(cube.setFaceFile(6, L"x"), OdError);
  EXPECT_THROW(cube.getFaceFile(6), OdError);
  // All six slots are written before any is read, so a write that landed in a neighbour's slot
  // would show up in the second loop.
  for (OdUInt32 slot = 0; slot < 6; ++slot)
    cube.setFaceFile(slot, OdString().format(L"f%u", slot));
  for (OdUInt32 slot = 0; slot < 6; ++slot)
    EXPECT_EQ(cube.getFaceFile(slot), OdString().format(L"f%u", slot));
}
