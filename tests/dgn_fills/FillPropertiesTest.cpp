/*
 * Checks how the fill and the material of a graphics element are kept as linkages, the tagged byte
 * blocks attached to the element. Small helpers build gradient linkage bytes by hand, so reading
 * and writing are compared with a layout spelled out here and not just with each other. The value
 * tests come first: key rules, decoding, refusal of malformed bytes. The fixture tests then set
 * fills and materials on a 2D shape and look at the getters and the raw linkages together. The
 * material table test needs a database, because there the owner of a material decides how it is
 * attached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "module/DgModule.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace dgel;

namespace
{
// Reads the 16-bit word right behind the four header bytes of each 0x41 linkage, in the order the
// linkages are attached. A colour fill and a gradient both give 8, so this shows position and
// number of the fill linkages but not which sort of fill it is.
std::vector<OdUInt16> kinds(const OdDgElement& e)
{
  std::vector<OdUInt16> out;
  for (const OdDgLinkageBytes* b : e.linkages().linkages(0x41))
    out.push_back(getU16(*b, 4));
  return out;
}

// Stores the bit pattern of the double through an integer, so NaN, infinity and subnormal values
// reach the buffer unchanged.
void putDouble(std::vector<OdUInt8>& b, std::size_t at, double d)
{
  OdUInt64 bits;
  std::memcpy(&bits, &d, sizeof bits);
  putI64(b, at, static_cast<OdInt64>(bits));
}

// The data of a gradient linkage with the given keys (position, stored
// colour word).
std::vector<OdUInt8> gradientData(double angle, double white, OdUInt32 flags,
                                  const std::vector<std::pair<double, OdUInt32>>& keys, OdUInt16 type = 1)
{
  // The head takes 36 bytes and each key 16: eight for the position, four for the colour and four
  // that stay zero. Two keys therefore give 36 + 32 = 68 bytes.
  std::vector<OdUInt8> d(36 + 16 * keys.size(), 0);
  putU16(d, 0, 8);
  // This word separates the two fills that share kind 8: 1 marks a gradient, 0 a plain colour.
  putU16(d, 2, 1);
  putDouble(d, 4, angle);
  putDouble(d, 12, white);
  putDouble(d, 20, 0.25);
  putU16(d, 28, static_cast<OdUInt16>(keys.size()));
  putU16(d, 30, type);
  putU32(d, 32, flags);
  for (std::size_t i = 0; i < keys.size(); ++i)
  {
    putDouble(d, 36 + 16 * i, keys[i].first);
    putU32(d, 44 + 16 * i, keys[i].second);
  }
  return d;
}

// A whole linkage (header and id) around linkage data.
std::vector<OdUInt8> whole(const std::vector<OdUInt8>& data)
{
  // The first header word is left at 0. The reader gets the size as an argument, so these tests do
  // not depend on a length in the header.
  std::vector<OdUInt8> b(4 + data.size(), 0);
  putU16(b, 2, 0x41);
  std::copy(data.begin(), data.end(), b.begin() + 4);
  return b;
}

class FillProperties : public ::testing::Test
{
protected:
  // Must stay declared before the shape. Members are built in order and destroyed in reverse, so
  // the module scope is in place when the shape is created and outlives it.
  OdDgModuleScope module;
  OdSmartPtr<OdDgGraphicsElement> shape = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
};
} // namespace

TEST(GradientFillValue, DefaultsClampsAndKeyRules)
{
  OdDgGradientFill g;
  EXPECT_EQ(g.getType(), OdDgGradientFill::kLinear);
  EXPECT_EQ(g.getAngle(), 0.0);
  EXPECT_EQ(g.getWhiteIntensity(), 1.0);
  ASSERT_EQ(g.getKeyCount(), 2u);
  EXPECT_EQ(g.getKey(0).color, 0x000000u);
  EXPECT_EQ(g.getKey(1).color, 0xFFFFFFu);
  EXPECT_EQ(g.getKey(1).position, 1.0);

  EXPECT_EQ(g.setWhiteIntensity(-0.5), 0.0);
  EXPECT_EQ(g.setWhiteIntensity(2.0), 1.0);
  // Valid types run from 1 to 5, and anything else reads as linear.
  for (OdInt32 bad : {0, 6, -3})
  {
    g.setType(bad);
    EXPECT_EQ(g.getType(), OdDgGradientFill::kLinear) << bad;
  }
  g.setType(OdDgGradientFill::kSpherical);
  EXPECT_EQ(g.getType(), OdDgGradientFill::kSpherical);

  // The first and the last key stay; an inner one can go.
  EXPECT_FALSE(g.removeKey(0));
  // With two keys, index 1 is the last key, so it is protected just as index 0 is.
  EXPECT_FALSE(g.removeKey(1));
  EXPECT_FALSE(g.addKey({-0.0001, 1}));
  EXPECT_FALSE(g.addKey({1.0001, 1}));
  EXPECT_TRUE(g.addKey({0.5, 0x123456}));
  ASSERT_EQ(g.getKeyCount(), 3u);
  EXPECT_EQ(g.getKey(1).color, 0x123456u);
  EXPECT_TRUE(g.removeKey(1));
  // An index past the end is reported in two ways: the setter returns false, while getKey throws.
  EXPECT_FALSE(g.setKeyColor(2, 5));
  EXPECT_THROW(g.getKey(2), OdError);

  // setKeys: fewer than two keys or one beyond the tolerance change nothing.
  g.setKeys({{0.0, 1}});
  EXPECT_EQ(g.getKeyCount(), 2u);
  g.setKeys({{0.0, 1}, {1.000001, 2}});
  EXPECT_EQ(g.getKey(1).color, 0xFFFFFFu);
  // This position is past 1 by 5e-11, which is within the tolerance. The one before was past it by
  // 1e-6 and left the keys as they were.
  g.setKeys({{0.0, 1}, {1.00000000005, 2}});
  EXPECT_EQ(g.getKey(1).color, 2u);

  // Equality: the shift does not count, angles within 1e-10 do.
  OdDgGradientFill a, b;
  b.setShift(3.0);
  EXPECT_TRUE(a == b);
  b.setAngle(2e-10);
  EXPECT_FALSE(a == b);
  // A copy is independent of its source.
  OdDgGradientFill c = a;
  c.setKeyColor(0, 0x777777);
  EXPECT_EQ(a.getKey(0).color, 0u);
}

TEST(GradientFillValue, LinkageBytesReadCompleteAndWriteBack)
{
  // Key colour bytes 11 22 33 00 are red 0x11, green 0x33, blue 0x22.
  {
    const std::vector<OdUInt8> d = gradientData(0.5, 1.0, 0xFFFFFFFF, {{0.0, 0x00332211}, {1.0, 0x00FFFFFF}});
    const std::vector<OdUInt8> b = whole(d);
    OdDgGradientFill g;
    ASSERT_TRUE(odDgReadGradientLinkage(b.data(), b.size(), g));
    // A colour value holds red in the low byte, then green, then blue, while the stored word holds
    // blue in the middle. Reading swaps the upper two of the three: 0x00332211 becomes 0x223311.
    EXPECT_EQ(g.getKey(0).color, 0x223311u);
    EXPECT_TRUE(g.getInvertFlag());
    EXPECT_TRUE(g.getOutlineFlag());
    EXPECT_EQ(g.getShift(), 0.25);
    std::vector<OdUInt8> back = odDgGradientLinkageData(g);
    // Flags are written back as the two known bits.
    EXPECT_EQ(getU32(back, 32), 3u);
    // Putting the original flags back lets the whole buffer be compared, including the shift and
    // the zero bytes behind each key colour.
    putU32(back, 32, 0xFFFFFFFF);
    EXPECT_EQ(back, d);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double sub = std::numeric_limits<double>::denorm_min();
  // Each case pairs raw bytes with the keys expected after reading, which can be more than were
  // stored, because missing ends are filled in. A single key at 0 with intensity 0.5 gets an end
  // key of grey 0x7F, as 0.5 * 255 = 127.5 is cut to 127. A single key at 0.4 gets an end of its
  // own colour on both sides, so one stored key becomes three.
  const struct
  {
    const char* name;
    std::vector<OdUInt8> data;
    std::vector<std::pair<double, OdUInt32>> keys;
    double angle;
  } cases[] = {
      {"no keys: black to white", gradientData(0, 1, 0, {}), {{0.0, 0}, {1.0, 0xFFFFFF}}, 0},
      {"one key at 0 runs to the white intensity's grey", gradientData(0, 0.5, 0, {{0.0, 0x0000FF}}),
       {{0.0, 0x0000FF}, {1.0, 0x7F7F7F}}, 0},
      {"one inner key runs both ways", gradientData(0, 1, 0, {{0.4, 0x0000FF}}),
       {{0.0, 0x0000FF}, {0.4, 0x0000FF}, {1.0, 0x0000FF}}, 0},
      {"NaN angle and position read as 0", gradientData(nan, 1, 0, {{nan, 1}, {1.0, 2}}), {{0.0, 1}, {1.0, 2}}, 0},
      {"infinite and subnormal read as 0", gradientData(inf, 1, 0, {{sub, 1}, {1.0, 2}}), {{0.0, 1}, {1.0, 2}}, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<OdUInt8> b = whole(c.data);
    OdDgGradientFill g;
    ASSERT_TRUE(odDgReadGradientLinkage(b.data(), b.size(), g));
    EXPECT_EQ(g.getAngle(), c.angle);
    ASSERT_EQ(g.getKeyCount(), c.keys.size());
    for (std::size_t i = 0; i < c.keys.size(); ++i)
    {
      EXPECT_NEAR(g.getKey(static_cast<OdUInt32>(i)).position, c.keys[i].first, 1e-12);
      // The expected colours are greys or use the low byte alone, so the swap of the upper bytes
      // does not alter them.
      EXPECT_EQ(g.getKey(static_cast<OdUInt32>(i)).color, c.keys[i].second);
    }
  }
}

TEST(GradientFillValue, MalformedLinkagesAreRefusedAndLeaveTheValue)
{
  std::vector<OdUInt8> claimsMore = gradientData(0, 1, 0, {{0.0, 1}, {1.0, 2}});
  // 65535 keys would need 1048560 bytes, but 32 are there. The count has to be checked against the
  // size before any key is read.
  putU16(claimsMore, 28, 0xFFFF);
  std::vector<OdUInt8> colourKind = gradientData(0, 1, 0, {});
  putU16(colourKind, 2, 0);
  // Cutting four bytes from these 68 removes just the unused tail of the second key. Its position
  // and colour are still complete, yet the linkage is refused: a key counts as present when all 16
  // bytes are.
  const std::vector<OdUInt8> full = gradientData(0, 1, 0, {{0.0, 1}, {1.0, 2}});
  const struct
  {
    const char* name;
    std::vector<OdUInt8> data;
  } cases[] = {
      {"count beyond the bytes", claimsMore},
      {"cut inside a key", std::vector<OdUInt8>(full.begin(), full.end() - 4)},
      {"cut inside the head", std::vector<OdUInt8>(full.begin(), full.begin() + 20)},
      {"a fill colour linkage", colourKind},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<OdUInt8> b = whole(c.data);
    OdDgGradientFill g;
    // Neither the default nor the test bytes hold this angle, so finding 1.5 afterwards shows that
    // a refused read wrote nothing to it.
    g.setAngle(1.5);
    EXPECT_FALSE(odDgReadGradientLinkage(b.data(), b.size(), g));
    EXPECT_EQ(g.getAngle(), 1.5);
  }
  OdDgGradientFill g;
  EXPECT_FALSE(odDgReadGradientLinkage(nullptr, 0, g));
}

TEST_F(FillProperties, FillColourIsWrittenAsItsLinkageAndOnlyOnce)
{
  EXPECT_EQ(shape->getFillType(), 0u);
  ASSERT_TRUE(shape->setFillColor(5, true));
  EXPECT_EQ(shape->getFillType(), 1u);
  EXPECT_EQ(shape->getFillColor(), 5u);
  ASSERT_EQ(shape->linkages().count(0x41), 1u);
  // Copied by value, because the comparison further down needs the bytes as they were before the
  // colour is set again.
  const OdDgLinkageBytes b = *shape->linkages().linkages(0x41)[0];
  // Header for 16 bytes, then 08 00 00 00 05 00 00 00 00 00 00 00.
  ASSERT_EQ(b.size(), 16u);
  EXPECT_EQ(std::vector<OdUInt8>(b.begin() + 4, b.end()),
            (std::vector<OdUInt8>{8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));

  // Clears the mark left by the first call. Setting the colour the shape already has must neither
  // set it again nor alter the linkage.
  shape->setModified(false);
  ASSERT_EQ(shape->setFillColor(5), eOk);
  EXPECT_FALSE(shape->isModified());
  EXPECT_EQ(*shape->linkages().linkages(0x41)[0], b);

  // Disabling keeps the colour for a later colour fill.
  ASSERT_TRUE(shape->setFillColor(9, false));
  EXPECT_EQ(shape->getFillType(), 0u);
  EXPECT_EQ(shape->linkages().count(0x41), 0u);
  ASSERT_EQ(shape->setFillType(1), eOk);
  // The colour that returns is 5, the last one really shown. The 9 passed along with false is not
  // remembered.
  EXPECT_EQ(shape->getFillColor(), 5u);
  // An unknown fill type is refused with an error code and the present fill stays.
  EXPECT_EQ(shape->setFillType(3), eInvalidInput);
  EXPECT_EQ(shape->getFillType(), 1u);

  // A line takes no fill and says so.
  OdSmartPtr<OdDgGraphicsElement> line = OdDgGraphicsElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_FALSE(line->setFillColor(5, true));
  EXPECT_FALSE(line->setGradientFill(OdDgGradientFill()));
  EXPECT_EQ(line->linkages().count(0x41), 0u);
}

TEST_F(FillProperties, OneFillLinkageAmongTheFamilyIsReplacedInItsOrder)
{
  // Transparency, display style, then a colour fill.
  std::vector<OdUInt8> t(12, 0);
  putU16(t, 0, 9);
  putU16(t, 2, 1);
  ASSERT_EQ(shape->addRawLinkage(0x41, t.data(), t.size()), eOk);
  std::vector<OdUInt8> ds(12, 0);
  putU16(ds, 0, 16);
  putU16(ds, 2, 1);
  // Display style index 3, read back after the fill has been replaced to show that its neighbour
  // in the same family was left alone.
  putU32(ds, 4, 3);
  ASSERT_EQ(shape->addRawLinkage(0x41, ds.data(), ds.size()), eOk);
  ASSERT_TRUE(shape->setFillColor(7, true));
  EXPECT_EQ(kinds(*shape), (std::vector<OdUInt16>{9, 16, 8}));

  OdDgGradientFill g;
  g.setAngle(0.75);
  ASSERT_TRUE(g.addKey({0.5, 0x00FF00}));
  ASSERT_TRUE(shape->setGradientFill(g));
  // Colour and gradient exclude each other: the gradient takes over the place of the colour
  // linkage and no second linkage of kind 8 appears.
  EXPECT_EQ(kinds(*shape), (std::vector<OdUInt16>{9, 16, 8}));
  EXPECT_EQ(shape->getFillType(), 2u);
  EXPECT_TRUE(shape->getGradient() == g);
  EXPECT_EQ(shape->getDisplayStyleIndex(), 3);
  // The colour waits for a switch back; so does the gradient.
  ASSERT_EQ(shape->setFillType(1), eOk);
  EXPECT_EQ(shape->getFillColor(), 7u);
  ASSERT_EQ(shape->setFillType(2), eOk);
  EXPECT_TRUE(shape->getGradient() == g);
  ASSERT_EQ(shape->setFillType(0), eOk);
  // Type 0 removes the fill linkage and leaves the other two kinds in their order.
  EXPECT_EQ(kinds(*shape), (std::vector<OdUInt16>{9, 16}));
}

TEST_F(FillProperties, FillsSurviveWriteAndReadOfTheRecord)
{
  OdDgGradientFill g;
  g.setType(OdDgGradientFill::kCylindrical);
  g.setInvertFlag(true);
  ASSERT_TRUE(shape->setGradientFill(g));
  OdDgByteArray record;
  shape->writeRecord(record);
  OdDgRecordKey key;
  // The key has to be read from the start of the record first, since readRecord takes it to
  // interpret the bytes.
  key.read(record.data(), record.size(), 0);
  OdSmartPtr<OdDgGraphicsElement> back = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
  back->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  EXPECT_EQ(back->getFillType(), 2u);
  EXPECT_TRUE(back->getGradient() == g);
  EXPECT_EQ(back->getGradient().getType(), OdDgGradientFill::kCylindrical);
}

TEST_F(FillProperties, MaterialNameIsWrittenAsTheMaterialLinkage)
{
  ASSERT_EQ(shape->setMaterialName(OdString("Steel")), eOk);
  ASSERT_EQ(shape->linkages().count(0x4F5A), 1u);
  const OdDgLinkageBytes b = *shape->linkages().linkages(0x4F5A)[0];
  // Four header bytes, 32 for the name and 12 behind it make 48.
  ASSERT_EQ(b.size(), 48u);
  std::vector<OdUInt8> expected{5, 0, 'S', 't', 'e', 'e', 'l'};
  // The name area starts with a 16-bit length and is padded with zeros to 32 bytes. With 29
  // characters it holds 2 + 29 = 31 bytes, so one zero always remains at the end.
  expected.resize(32, 0);
  for (OdUInt8 v : {0, 0, 0, 0, 0x17, 0x10, 0x5A, 0x4F, 0xA0, 0xEB, 0x20, 0x00})
    expected.push_back(v);
  EXPECT_EQ(std::vector<OdUInt8>(b.begin() + 4, b.end()), expected);
  EXPECT_EQ(shape->getMaterialName(), OdString("Steel"));

  ASSERT_EQ(shape->setMaterialNumber(12), eOk);
  EXPECT_EQ(shape->getMaterialNumber(), 12u);
  EXPECT_EQ(shape->getMaterialName(), OdString("Steel"));
  // Names keep 29 characters.
  ASSERT_EQ(shape->setMaterialName(OdString("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234")), eOk);
  EXPECT_EQ(shape->getMaterialName(), OdString("ABCDEFGHIJKLMNOPQRSTUVWXYZ123"));

  ASSERT_EQ(shape->setInternalMaterial(2, 0x44), eOk);
  ASSERT_EQ(shape->setInternalMaterial(1, 0x45), eOk);
  // Clearing drops the material linkage and internal material 2, while the value stored under 1
  // survives.
  shape->clearMaterial();
  EXPECT_EQ(shape->linkages().count(0x4F5A), 0u);
  EXPECT_EQ(shape->getInternalMaterial(2), 0u);
  EXPECT_EQ(shape->getInternalMaterial(1), 0x45u);
  // Without a name no linkage can carry a number: the refusal is reported.
  EXPECT_EQ(shape->setMaterialNumber(3), eInvalidInput);
}

TEST_F(FillProperties, SetMaterialAttachesByNameOrByHandleAsTheTableSays)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgMaterialTable> table = OdDgMaterialTable::cast(OdDgMaterialTable::desc()->create().get());
  const OdDgElementId tableId = db->addElement(table.get(), 0x7000);
  OdSmartPtr<OdDgMaterialTableRecord> mat =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  mat->setName(OdString("Brick"));
  // The third argument makes the table the owner of the material. setMaterial depends on that
  // link, because the table decides between name and handle.
  const OdDgElementId matId = db->addElement(mat.get(), 0x7001, tableId);

  shape->setMaterial(matId);
  EXPECT_EQ(shape->getInternalMaterial(2), 0x7001u);
  EXPECT_EQ(shape->getMaterialName(), OdString());

  // The same call now stores the name and drops the handle, so an element does not keep both forms
  // at once.
  table->setReferByName(true);
  shape->setMaterial(matId);
  EXPECT_EQ(shape->getInternalMaterial(2), 0u);
  EXPECT_EQ(shape->getMaterialName(), OdString("Brick"));

  // A null id clears; an element of another kind attaches nothing.
  shape->setMaterial(OdDgElementId());
  EXPECT_EQ(shape->getMaterialName(), OdString());
  // Gives the shape a name to lose: an id of the wrong kind attaches nothing, but the earlier
  // material is removed all the same.
  shape->setMaterialName(OdString("Old"));
  shape->setMaterial(tableId);
  EXPECT_EQ(shape->getMaterialName(), OdString());

  // A material whose owner is no material table is refused.
  OdSmartPtr<OdDgMaterialTableRecord> stray =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  // Here the owner is another material, so there is no table to ask and the call throws.
  const OdDgElementId strayId = db->addElement(stray.get(), 0x7002, matId);
  EXPECT_THROW(shape->setMaterial(strayId), OdError);
}

// The fill type is a change like any other: an element open for read
// refuses it before anything is compared, even the type it has, and keeps
// its fill.
TEST_F(FillProperties, AnElementOpenForReadRefusesEveryFillType)
{
  ASSERT_TRUE(shape->setFillColor(4, true));
  shape->setOpenMode(kDgForRead);
  for (OdUInt32 type : {0u, 1u, 2u})
  {
    SCOPED_TRACE(type);
    try
    {
      shape->setFillType(type);
      // Records the failure without throwing, so the checks of the fill below still run for this
      // type.
      ADD_FAILURE() << "a fill type set on an element open for read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(eNotOpenForWrite, e.code());
    }
    EXPECT_TRUE(shape->hasFill());
    EXPECT_EQ(1u, shape->getFillType());
    EXPECT_EQ(4u, shape->getFillColor());
  }
}
