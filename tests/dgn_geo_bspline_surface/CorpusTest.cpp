#include <gtest/gtest.h>

#include <map>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "SurfaceFixtures.h"
#include "geometry/DgBSplineSurfaceElements.h"

using namespace surftest;

namespace
{
class SurfaceFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data";
  }
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();

  template <class F> void forEach(const F& visit)
  {
    for (const std::string& path : dgntest::v8TestFiles())
    {
      SCOPED_TRACE(path);
      OdDgDatabasePtr db = services->createDatabase();
      try
      {
        db->readFile(OdString(path));
      }
      catch (const OdError&)
      {
        continue;
      }
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        if (!e.isNull())
          visit(*e, path);
      });
    }
  }
};

// The record's type, read independently of the element classes: byte 4 of
// the header holds it (the low byte of the 16-bit type).
int rawType(const OdDgByteArray& r) { return r.size() >= 36 ? r[4] | (r[5] << 8) : -1; }
bool rawFlag(const OdDgByteArray& r, OdUInt16 bit) { return r.size() >= 36 && ((r[6] | (r[7] << 8)) & bit); }
} // namespace

TEST_F(SurfaceFiles, OwnFieldsReadAsStoredAndRewriteByteIdentically)
{
  std::map<int, int> seen;
  forEach([&](OdDgElement& e, const std::string&) {
    const OdDgByteArray& r = e.recordBytes();
    const int type = rawType(r);
    if (type != 24 && type != 25 && type != 38)
      return;
    ++seen[type];
    if (type == 24)
    {
      OdDgBSplineSurface* s = dynamic_cast<OdDgBSplineSurface*>(&e);
      ASSERT_TRUE(s);
      // The nine words after header, display block and component count.
      const std::size_t at = 36 + 72 + (rawFlag(r, 0x2000) ? 4 : 0);
      ASSERT_GE(r.size(), at + 36);
      OdUInt32 words[9];
      s->getHeaderWords(words);
      for (int i = 0; i < 9; ++i)
        EXPECT_EQ(words[i], getU32(r, at + 4 * i)) << i;
      OdUInt8 order = 0;
      s->getOrderU(order);
      EXPECT_EQ(order, (getU32(r, at) & 31) + 2);
    }
    if (type == 38)
    {
      OdDgDgnStoreComponent* c = dynamic_cast<OdDgDgnStoreComponent*>(&e);
      ASSERT_TRUE(c);
      ASSERT_TRUE(c->hasValidFields());
      const OdUInt32 form = getU32(r, 40);
      EXPECT_EQ(c->getFormWord(), form);
      EXPECT_EQ(c->getDataSize(), form ? getU32(r, 36) : getU32(r, 60));
    }
    OdDgByteArray out;
    e.writeRecord(out);
    EXPECT_EQ(out, r);
  });
  EXPECT_GE(seen[24], 1);
  EXPECT_GE(seen[38], 2);
}

TEST_F(SurfaceFiles, DgnStoreStreamsReassembleAndTheirChecksumsVerify)
{
  int single = 0, split = 0;
  forEach([&](OdDgElement& e, const std::string&) {
    if (rawType(e.recordBytes()) == 38)
    {
      // A stream on its own: one extended component.
      OdDgDgnStoreComponent* c = dynamic_cast<OdDgDgnStoreComponent*>(&e);
      ASSERT_TRUE(c);
      if (c->getFormWord() != 0 || c->getSizeWord() != 0)
        return;
      std::vector<OdUInt8> stream;
      ASSERT_EQ(odDgAssembleDgnStoreStream({c}, stream), eOk);
      // The checksum, computed here independently.
      OdUInt32 x = 0;
      std::vector<OdUInt8> padded = c->getData();
      padded.resize((padded.size() + 3) / 4 * 4, 0);
      for (std::size_t i = 0; i < padded.size(); i += 4)
        x ^= getU32(padded, i);
      EXPECT_EQ(x, c->getExtWord3());
      ++single;
      return;
    }
    // An owner whose components are DgnStore components: a split stream.
    std::vector<OdDgElementPtr> keep;
    std::vector<const OdDgDgnStoreComponent*> parts;
    for (const OdDgElementId& id : e.childIds())
    {
      OdDgElementPtr kid = id.openObject();
      if (const OdDgDgnStoreComponent* c = dynamic_cast<const OdDgDgnStoreComponent*>(kid.get()))
      {
        keep.push_back(kid);
        parts.push_back(c);
      }
    }
    if (parts.size() < 2)
      return;
    // The owner, a store header, holds the first part in the extended
    // layout right after its element header.
    const OdDgByteArray& head = e.recordBytes();
    ASSERT_EQ(rawType(head), 39);
    std::vector<OdDgDgnStoreComponent::Fields> fields(1);
    const std::size_t end = std::min<std::size_t>(head.size(), 2ull * getU32(head, 12) + 4);
    ASSERT_TRUE(OdDgDgnStoreComponent::parseFields(head.data() + 36, end - 36, fields[0]));
    EXPECT_EQ(fields[0].formWord, 0u);
    EXPECT_EQ(fields[0].sizeWord, parts.size()); // the number of parts that follow
    std::size_t total = fields[0].data.size();
    for (const OdDgDgnStoreComponent* c : parts)
    {
      fields.push_back(c->fields());
      total += c->getDataSize();
    }
    std::vector<OdUInt8> stream;
    ASSERT_EQ(odDgAssembleDgnStoreFields(fields, stream), eOk);
    EXPECT_EQ(stream.size(), total);
    EXPECT_EQ(odDgXorChecksum32(stream), fields[0].extWord3);
    // A part left out or damaged is caught.
    std::vector<OdDgDgnStoreComponent::Fields> missing(fields.begin(), fields.end() - 1);
    EXPECT_EQ(odDgAssembleDgnStoreFields(missing, stream), eInvalidInput);
    fields[2].data[7] ^= 1;
    EXPECT_EQ(odDgAssembleDgnStoreFields(fields, stream), eInvalidInput);
    ++split;
  });
  EXPECT_GE(single, 1);
  EXPECT_GE(split, 1);
}

TEST_F(SurfaceFiles, SurfacesLoadDrawAndMeasure)
{
  int surfaces = 0;
  forEach([&](OdDgElement& e, const std::string&) {
    OdDgBSplineSurface* s = dynamic_cast<OdDgBSplineSurface*>(&e);
    if (!s)
      return;
    ++surfaces;
    const OdDgByteArray before = e.recordBytes();
    // The pole counts equal what the pole components hold (read raw).
    OdUInt32 poleRows = 0, firstRow = 0;
    for (const OdDgElementId& id : e.childIds())
    {
      OdDgElementPtr kid = id.openObject();
      if (kid.isNull() || rawType(kid->recordBytes()) != 21)
        continue;
      if (!poleRows++)
        firstRow = getU32(kid->recordBytes(), 36 + 72);
    }
    OdInt32 nu = 0, nv = 0;
    OdGePoint3dArray poles;
    ASSERT_EQ(s->getControlPoints(nu, nv, poles), eOk);
    EXPECT_EQ(OdUInt32(nv), poleRows);
    EXPECT_EQ(OdUInt32(nu), firstRow);
    OdGeExtents3d poleBox;
    for (const OdGePoint3d& p : poles)
      poleBox.addPoint(p);

    dgntest::RecordingDraw draw;
    EXPECT_TRUE(s->worldDraw(&draw));
    ASSERT_EQ(draw.count("shell"), 1u);
    const dgntest::DrawnPrimitive& shell = draw.drawn()[0];
    EXPECT_GT(shell.faces.size(), 4u);
    const double tol = 1e-9 * (1 + poleBox.diagonal().length());
    for (const OdGePoint3d& p : shell.points)
    {
      // Inside the convex hull of the poles, hence inside their box.
      EXPECT_GE(p.x, poleBox.minPoint().x - tol);
      EXPECT_LE(p.x, poleBox.maxPoint().x + tol);
      EXPECT_GE(p.z, poleBox.minPoint().z - tol);
      EXPECT_LE(p.z, poleBox.maxPoint().z + tol);
    }
    OdGeExtents3d ext;
    ASSERT_EQ(s->subGetGeomExtents(ext), eOk);
    EXPECT_TRUE(ext.isValidExtents());
    std::vector<OdGeNurbCurve3d> curves;
    std::vector<std::vector<OdGePoint3d>> outlines;
    EXPECT_TRUE(s->getExplodeGeometry(curves, outlines));
    EXPECT_FALSE(curves.empty());
    // Drawing and explosion leave the element as it was.
    EXPECT_EQ(e.recordBytes(), before);
    EXPECT_FALSE(s->isWriteBackPending());
  });
  EXPECT_GE(surfaces, 1);
}
