// The face material callback: face lookups, the texture frame on a face
// and what it answers without the pieces a mapping needs.
#include <cmath>

#include "cells/DgMaterialCallback.h"
#include "../dgn_testkit/SmartSolidsKit.h"

namespace
{
using solidstest::FreshDb;

// Each component is held to an absolute 1e-12, so the rounding left by a normalization or square
// root does not fail a test.
void expectVector(const OdGeVector3d& v, double x, double y, double z)
{
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}

// Adds nothing to FreshDb, whose db and model the tests use; it only gives them their suite name.
class DgMaterialCallback : public FreshDb
{
};
} // namespace

TEST_F(DgMaterialCallback, FacesAnswerTheFirstMaterialAssignedToThem)
{
  // Turns material-to-faces lists into one face-to-material map. Four listings with face 2
  // repeated leave three entries, and the empty list of 0x30 adds none.
  const std::map<OdUInt32, OdUInt64> map = odDgFaceMaterialMap({{0x10, {1, 2}}, {0x20, {2, 3}}, {0x30, {}}});
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(1), 0x10u);
  EXPECT_EQ(map.at(2), 0x10u);               // listed twice: the first assignment holds
  EXPECT_EQ(map.at(3), 0x20u);

  OdDgMaterialCallback cb(db.get(), model->elementId(), nullptr, 2.0);
  // 0x77 is none of the assigned handles, so a failed lookup that wrote to its output would show.
  OdUInt64 handle = 0x77;
  EXPECT_EQ(cb.getFaceMaterial(1, handle), 0);   // nothing set yet
  EXPECT_EQ(handle, 0x77u);
  cb.setFaceMaterials(map);
  EXPECT_EQ(cb.getFaceMaterial(3, handle), 1);
  EXPECT_EQ(handle, 0x20u);
  // Set again because the lookup of face 3 has just left 0x20 here.
  handle = 0x77;
  EXPECT_EQ(cb.getFaceMaterial(9, handle), 0);   // unlisted: handle untouched
  EXPECT_EQ(handle, 0x77u);
  EXPECT_EQ(cb.mappingScale(), 2.0);
  EXPECT_EQ(cb.modelId(), model->elementId());
}

TEST_F(DgMaterialCallback, TheFaceFrameFollowsTheArbitraryAxisRule)
{
  struct Case
  {
    // The expected u is Y x n for the normals along Z and Z x n for the others, and v is n x u.
    // For (0, 0, -3), n is (0, 0, -1), so u is (-1, 0, 0) and v is (0, 1, 0).
    OdGeVector3d normal, u, v;
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, -3}, {-1, 0, 0}, {0, 1, 0}},
      {{0, 2, 0}, {-1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
    OdGeVector3d u, v, n;
    ASSERT_TRUE(odDgMaterialFaceAxes(c.normal, u, v, n));
    expectVector(u, c.u.x, c.u.y, c.u.z);
    expectVector(v, c.v.x, c.v.y, c.v.z);
    // The normals of length 3 and 2 show that n comes back normalized.
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
  }
  OdGeVector3d u(7, 7, 7), v, n;
  EXPECT_FALSE(odDgMaterialFaceAxes(OdGeVector3d(), u, v, n));
  EXPECT_FALSE(odDgMaterialFaceAxes(OdGeVector3d(std::nan(""), 0, 1), u, v, n));
  expectVector(u, 7, 7, 7);                   // nothing written
}

TEST_F(DgMaterialCallback, MappingPointsMoveByTranslationAndLongestAxis)
{
  OdGeMatrix3d m = OdGeMatrix3d::translation(OdGeVector3d(5, 6, 7)) * OdGeMatrix3d::scaling(3.0);
  m(0, 1) = 0.5;                              // a shear does not count beyond the longest axis
  const OdGeMatrix3d t = odDgMaterialPointTransform(m);
  const OdGePoint3d p = t * OdGePoint3d(1, 1, 1);
  // The shear makes the second column (0.5, 3, 0), of length sqrt(9.25), about 3.041, against 3
  // for the other two. That one length scales all three axes, so p.x is about 8.041.
  const double longest = std::sqrt(0.25 + 9.0);
  EXPECT_NEAR(p.x, 5 + longest, 1e-12);
  EXPECT_NEAR(p.y, 6 + longest, 1e-12);
  EXPECT_NEAR(p.z, 7 + longest, 1e-12);
}

TEST_F(DgMaterialCallback, MissingPiecesGiveNoMapping)
{
  // This one lacks even a database, while cb has one but a null model id.
  OdDgMaterialCallback none(nullptr, OdDgElementId(), nullptr, 1.0);
  OdDgMaterialCallback cb(db.get(), OdDgElementId(), nullptr, 1.0);
  OdGeMatrix3d t = OdGeMatrix3d::scaling(2.0);
  // The nines and the scaling of 2 are marks: refused calls must leave all four outputs as they
  // were.
  OdUInt8 b1 = 9, b2 = 9, b3 = 9;
  const OdBrFace* noFace = nullptr;
  EXPECT_FALSE(none.getMapper(0x10, noFace, t, b1, b2, b3));
  EXPECT_FALSE(cb.getMapper(0, noFace, t, b1, b2, b3));
  EXPECT_FALSE(cb.getMapper(0x10, noFace, t, b1, b2, b3));
  EXPECT_FALSE(cb.getMapperByName(OdString(), noFace, t, b1, b2, b3));
  EXPECT_FALSE(cb.getMapperByName(OdString("Wood"), noFace, t, b1, b2, b3));
  EXPECT_TRUE(t == OdGeMatrix3d::scaling(2.0));
  EXPECT_EQ(b1 + b2 + b3, 27);
}
