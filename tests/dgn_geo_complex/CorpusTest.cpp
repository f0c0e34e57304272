// The chain, colour table and matrix records of the real V8 drawings,
// checked against what the test reads from the raw record bytes itself.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgMatrixElements.h"

namespace
{
// Assembles the value with the lowest byte first, so 10 01 00 00 in hex reads as 0x110, or 272. It
// checks no length: the caller must know that at + 4 bytes exist.
OdUInt32 u32(const OdDgByteArray& b, std::size_t at)
{
  OdUInt32 v = 0;
  for (int i = 0; i < 4; ++i)
    v |= OdUInt32(b[at + i]) << (8 * i);
  return v;
}
// The type is the low seven bits of the little-endian word at bytes 4 and 5, so a word of 0x008E
// gives 14. A record too short to hold that word gives -1, which matches no type tested here.
int typeOf(const OdDgByteArray& r) { return r.size() >= 6 ? (r[4] | (r[5] << 8)) & 0x7F : -1; }

class Corpus : public ::testing::Test
{
protected:
  void SetUp() override
  {
    files = dgntest::v8TestFiles();
    if (files.empty())
      GTEST_SKIP() << "no DGN V8 test data";
  }
  // Visits the elements of each file in a fresh database. A file that fails to read is passed
  // over, so the tests' counts cover readable files only. An ASSERT inside a visitor leaves just
  // that call, and the walk goes on to the next element.
  template <class F> void forEach(F visit)
  {
    for (const std::string& path : files)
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
        if (e.isNull() || dynamic_cast<OdDgModel*>(e.get()))
          return;
        visit(*e);
      });
    }
  }
  // Members are built in this order and destroyed in reverse, so the module scope outlives the
  // services.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::vector<std::string> files;
};

// A box is valid when no axis is inverted. A flat or single-point box, with equal corners, still
// passes.
bool valid(const OdGeExtents3d& e)
{
  return e.maxPoint().x >= e.minPoint().x && e.maxPoint().y >= e.minPoint().y && e.maxPoint().z >= e.minPoint().z;
}
} // namespace

TEST_F(Corpus, ChainRecordsLoadAsChainsAndRewriteByteIdentical)
{
  std::map<int, int> byType, asChains;
  int extentsChecked = 0, areasChecked = 0;
  forEach([&](OdDgElement& e) {
    const OdDgByteArray& r = e.recordBytes();
    const int type = typeOf(r);
    if (type != 12 && type != 14)
      return;
    ++byType[type];
    OdDgComplexCurve* c = dynamic_cast<OdDgComplexCurve*>(&e);
    ASSERT_NE(c, nullptr) << "type " << type;
    ++asChains[type];
    EXPECT_EQ(type == 12, e.isKindOf(OdDgComplexString::desc()));
    ASSERT_GE(r.size(), 116u);
    EXPECT_EQ(c->getChainWord(), u32(r, 112));
    EXPECT_EQ(c->isClosed(), type == 14);
    // The file's member count covers the members and what they hold.
    EXPECT_GE(u32(r, 108), c->childIds().size());
    OdDgByteArray back;
    e.writeRecord(back);
    EXPECT_EQ(back, r);
    // Drawing and measuring never change the stored chain.
    OdGeExtents3d chainExt;
    EXPECT_EQ(c->getGeomExtents(chainExt), eOk);
    // Starts inverted so that valid() fails until the first measurable member replaces it.
    OdGeExtents3d uni(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
    bool all = true;
    for (const OdDgElementPtr& m : c->getMembers())
    {
      OdGeExtents3d me;
      if (m->getGeomExtents(me) != eOk || !valid(me))
      {
        // One member without a usable box makes the union incomplete, so the comparison below is
        // dropped for this chain.
        all = false;
        continue;
      }
      if (!valid(uni))
        uni = me;
      else
        uni.addExt(me);
    }
    if (all && valid(uni))
    {
      ++extentsChecked;
      EXPECT_TRUE(chainExt.minPoint().isEqualTo(uni.minPoint()) && chainExt.maxPoint().isEqualTo(uni.maxPoint()));
    }
    double area = 0;
    if (type == 14 && c->getArea(area) == eOk)
    {
      std::vector<OdGePoint3d> pts;
      ASSERT_TRUE(c->getStrokePoints(pts, 1e-9));
      OdGeVector3d n;
      ASSERT_TRUE(c->getNormal(n));
      // Summing the cross products of successive points, with the modulo closing the loop, gives
      // twice the area vector. For a unit square from the origin the terms along the normal are 0,
      // 1, 1 and 0, and half their sum is 1. The absolute value removes the winding direction.
      OdGeVector3d sum;
      for (std::size_t i = 0; i < pts.size(); ++i)
        sum += (pts[i] - OdGePoint3d()).crossProduct(pts[(i + 1) % pts.size()] - OdGePoint3d());
      const double stroked = std::fabs(sum.dotProduct(n.normal())) / 2;
      // The relative tolerance takes over once the area exceeds 0.001; below that the 1e-9 floor
      // applies.
      EXPECT_NEAR(area, stroked, std::max(1e-9, area * 1e-6));
      ++areasChecked;
    }
    EXPECT_EQ(back, e.recordBytes());
  });
  // A chain that fails the cast returns before asChains is raised, so the maps differ.
  EXPECT_EQ(asChains, byType);
  // Indexing a map inserts a zero for an absent type, so this must follow the comparison.
  std::cout << "chains: " << byType[12] << " strings, " << byType[14] << " shapes; extents checked " << extentsChecked
            << ", areas checked " << areasChecked << std::endl;
}

TEST_F(Corpus, ColourTablesReadTheirPaletteAndRewriteByteIdentical)
{
  int tables = 0;
  forEach([&](OdDgElement& e) {
    const OdDgByteArray& r = e.recordBytes();
    // The size test comes before u32, which needs bytes 16 to 19.
    if (typeOf(r) != 5 || r.size() < 20 || u32(r, 16) != 1)
      return;
    ++tables;
    OdDgColorTable* t = dynamic_cast<OdDgColorTable*>(&e);
    ASSERT_NE(t, nullptr);
    ASSERT_GE(r.size(), 36u + 836u);
    const std::vector<OdUInt32> p = t->getPalette();
    ASSERT_EQ(p.size(), 256u);
    auto rgb = [&](std::size_t at) { return OdUInt32(r[at]) | (OdUInt32(r[at + 1]) << 8) | (OdUInt32(r[at + 2]) << 16); };
    // Entry 255 is stored first, at byte 38, and entries 0 to 254 follow it. Entry 0 is therefore
    // at 41 and entry 254 at 803.
    EXPECT_EQ(p[255], rgb(38));
    for (int i = 0; i < 255; ++i)
      ASSERT_EQ(p[i], rgb(38 + 3 * (i + 1))) << i;
    EXPECT_EQ(t->getTableWord(), OdUInt16(r[36] | (r[37] << 8)));
    // Setting the palette it holds changes no byte.
    const OdDgByteArray before = r;
    const OdDgOpenMode mode = e.openMode();
    e.setOpenMode(kDgForWrite);
    t->setPalette(p);
    e.setOpenMode(mode);
    OdDgByteArray back;
    e.writeRecord(back);
    EXPECT_EQ(back, before);
  });
  std::cout << "colour tables: " << tables << std::endl;
}

TEST_F(Corpus, MatrixRecordsReadTheirFieldsAndRewriteByteIdentical)
{
  int ints = 0, headers = 0;
  forEach([&](OdDgElement& e) {
    const OdDgByteArray& r = e.recordBytes();
    const int type = typeOf(r);
    if (type == 102)
    {
      ++ints;
      OdDgMatrixIntegerData* d = dynamic_cast<OdDgMatrixIntegerData*>(&e);
      ASSERT_NE(d, nullptr);
      ASSERT_TRUE(d->hasData());
      // Offsets count from the end of the display header, with values starting at 88, four bytes
      // each: value 3 is at 100.
      const std::size_t at = e.displayHeader().size();
      const OdUInt32 count = u32(r, at + 72);
      const std::vector<OdInt32> v = d->getValues();
      ASSERT_EQ(v.size(), count);
      for (OdUInt32 i = 0; i < count; ++i)
        ASSERT_EQ(static_cast<OdUInt32>(v[i]), u32(r, at + 88 + 4 * i));
      EXPECT_EQ(d->getIntValue(), u32(r, at + 76));
      const OdDgByteArray before = r;
      const OdDgOpenMode mode = e.openMode();
      e.setOpenMode(kDgForWrite);
      d->setValues(v);
      e.setOpenMode(mode);
      OdDgByteArray back;
      e.writeRecord(back);
      EXPECT_EQ(back, before);
    }
    else if (type == 101)
    {
      ++headers;
      OdDgMatrixHeader* h = dynamic_cast<OdDgMatrixHeader*>(&e);
      ASSERT_NE(h, nullptr);
      // A complex element has four more bytes ahead of these fields, moving them from 72 to 76
      // past the display header.
      const std::size_t at = e.displayHeader().size() + (e.isComplex() ? 4 : 0) + 72;
      ASSERT_GE(r.size(), at + 20);
      EXPECT_EQ(h->getValuesPerItem(), u32(r, at));
      EXPECT_EQ(h->getItemsPerRow(), u32(r, at + 4));
      EXPECT_EQ(h->getTableKind(), u32(r, at + 8));
      EXPECT_NE(h->getValuesPerItem(), 0u);
    }
  });
  std::cout << "matrix headers: " << headers << ", integer data: " << ints << std::endl;
}
