// Proxy entities: their extents come from the graphics their file stored,
// whole or damaged, also through the blocks that hold them.

#include "DxfTestSupport.h"

#include <cstring>

#include "OdDbEntities.h"
#include "OdGeExtents3d.h"

using namespace dxftest;

namespace
{
// Low byte first, whatever the machine: 500 gives F4 01 00 00. The cast to unsigned keeps the
// shift well defined for negative values.
void putI32(std::string& out, OdInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(char((OdUInt32(v) >> (8 * i)) & 0xFF));
}

// Copies the eight bytes in the machine's own order, which agrees with putI32 where that order is
// little-endian.
void putDouble(std::string& out, double v)
{
  char b[8];
  std::memcpy(b, &v, 8);
  out.append(b, 8);
}

void putPoint(std::string& out, double x, double y, double z)
{
  putDouble(out, x);
  putDouble(out, y);
  putDouble(out, z);
}

// One record: size (with its own eight bytes), kind, body.
std::string record(OdInt32 kind, const std::string& body, OdInt32 sizeDelta = 0)
{
  std::string out;
  // sizeDelta makes the stated size differ from the real one. With 0, a polyline of two points has
  // a body of 4 + 2 * 24 = 52 bytes and states 60.
  putI32(out, OdInt32(body.size() + 8) + sizeDelta);
  putI32(out, kind);
  return out + body;
}

std::string polyline(std::initializer_list<OdGePoint3d> pts)
{
  std::string b;
  putI32(b, OdInt32(pts.size()));
  for (const OdGePoint3d& p : pts)
    putPoint(b, p.x, p.y, p.z);
  return record(6, b);
}

// Centre, radius and normal, 56 bytes of body, so the record states 64.
std::string circle(double x, double y, double r)
{
  std::string b;
  putPoint(b, x, y, 0);
  putDouble(b, r);
  putPoint(b, 0, 0, 1);
  return record(2, b);
}

// The total size counts its own eight-byte header and is right for the records given, but the
// count is the caller's word, so a test can claim more records than follow.
std::string graphics(OdInt32 count, const std::string& records)
{
  std::string out;
  putI32(out, OdInt32(records.size() + 8));
  putI32(out, count);
  return out + records;
}

// The proxy's record with the graphics as hex groups of at most 254 bytes.
std::string proxyRecord(const std::string& handle, const std::string& bytes)
{
  static const char* digits = "0123456789ABCDEF";
  std::string out = "0\nACAD_PROXY_ENTITY\n5\n" + handle +
                    "\n100\nAcDbEntity\n8\n0\n100\nAcDbProxyEntity\n90\n498\n91\n500\n92\n" +
                    std::to_string(bytes.size()) + "\n";
  // 127 bytes make 254 hex digits. Graphics of 132 bytes thus become one full group and one of 5
  // bytes.
  for (std::size_t i = 0; i < bytes.size(); i += 127)
  {
    out += "310\n";
    for (std::size_t k = i; k < bytes.size() && k < i + 127; ++k)
    {
      // Without the cast, bytes from 0x80 up would be negative where char is signed and index
      // outside the digits.
      out.push_back(digits[(unsigned char)bytes[k] >> 4]);
      out.push_back(digits[(unsigned char)bytes[k] & 15]);
    }
    out += "\n";
  }
  return out;
}

// Every piece of the text ends with a newline after a complete code and value pair, so pieces can
// be joined in any number. The handle seed is hex 100, above the handles the tests write
// themselves.
const char* kHeader = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n";

// blocks has to be a whole BLOCKS section, or empty; it is placed ahead of the entities that refer
// to it. The audit info ends with the call, so its findings are not seen by the tests.
OdDbDatabasePtr readEntities(const std::string& body, const std::string& blocks = std::string())
{
  const std::string text = std::string(kHeader) + blocks + "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  return odDbReadDxf(text.data(), text.size(), &audit);
}

// Passes over entities of other classes, for which the cast gives null, and returns a null pointer
// when none fits, so callers check isNull() first.
template <class T> OdSmartPtr<T> firstInModelSpace(OdDbDatabase* pDb)
{
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    if (OdSmartPtr<T> p = T::cast(it->entity().get()))
      return p;
  return OdSmartPtr<T>();
}
} // namespace

TEST(DxfProxy, ExtentsComeFromStoredGraphicsWholeOrDamaged)
{
  // The polyline covers (0, 0) to (10, 5) and the circle (18, -2) to (22, 2), together (0, -2) to
  // (22, 5).
  const std::string good = polyline({OdGePoint3d(0, 0, 0), OdGePoint3d(10, 5, 0)}) + circle(20, 0, 2);
  struct Case
  {
    const char* name;
    std::string bytes;
    bool hasExtents;
    OdGePoint3d min, max;
  };
  // Damage costs what it touches and no more: a count of a million ends with the bytes, and a
  // record that states 4016 bytes but has 16 is dropped while the polyline before it still counts.
  // The last row passes its length because a string built from the pointer alone would end at the
  // zero byte.
  const Case cases[] = {
      {"polyline and circle", graphics(2, good), true, OdGePoint3d(0, -2, 0), OdGePoint3d(22, 5, 0)},
      {"count larger than the records", graphics(1000000, good), true, OdGePoint3d(0, -2, 0), OdGePoint3d(22, 5, 0)},
      {"second record overruns", graphics(2, polyline({OdGePoint3d(1, 1, 0), OdGePoint3d(2, 3, 0)}) +
                                                 record(2, std::string(8, '\0'), 4000)),
       true, OdGePoint3d(1, 1, 0), OdGePoint3d(2, 3, 0)},
      {"point count beyond the record", [] {
         // The stated count would need some 51 GB of points, and its size in bytes does not fit 32
         // bits. The one point that is there must not count as extents.
         std::string b;
         putI32(b, 0x7FFFFFFF);
         putPoint(b, 1, 2, 3);
         return graphics(1, record(6, b));
       }(), false, OdGePoint3d(), OdGePoint3d()},
      {"no records", graphics(0, std::string()), false, OdGePoint3d(), OdGePoint3d()},
      {"too short to hold a header", std::string("\x05\x00", 2), false, OdGePoint3d(), OdGePoint3d()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDbDatabasePtr pDb = readEntities(proxyRecord("2A", c.bytes));
    OdDbProxyEntityPtr pProxy = firstInModelSpace<OdDbProxyEntity>(pDb);
    ASSERT_FALSE(pProxy.isNull());
    OdGeExtents3d ext;
    const OdResult r = pProxy->getGeomExtents(ext);
    EXPECT_EQ(r == eOk, c.hasExtents);
    // The box is compared only if there is one; a wrong result code has already been reported
    // above.
    if (r == eOk && c.hasExtents)
    {
      EXPECT_TRUE(ext.minPoint().isEqualTo(c.min, OdGeTol(1e-9))) << ext.minPoint().x << " " << ext.minPoint().y;
      EXPECT_TRUE(ext.maxPoint().isEqualTo(c.max, OdGeTol(1e-9))) << ext.maxPoint().x << " " << ext.maxPoint().y;
    }
    // The graphics are kept for writing back, damaged or not.
    const std::string out = odDbWriteDxf(pDb, false, OdDb::vAC15);
    EXPECT_NE(out.find("AcDbProxyEntity"), std::string::npos);
  }
}

TEST(DxfProxy, BlockReferencesMeasureTheProxiesOfTheirBlock)
{
  // The proxy stands between BLOCK and ENDBLK, so it belongs to PX and is reached from model space
  // through the INSERT alone.
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n"
                             "PX\n70\n0\n10\n0\n20\n0\n30\n0\n3\nPX\n" +
                             proxyRecord("31", graphics(1, circle(0, 0, 1))) +
                             "0\nENDBLK\n5\n32\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n0\nENDSEC\n";
  OdDbDatabasePtr pDb = readEntities(
      "0\nINSERT\n5\n40\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n2\nPX\n10\n100\n20\n50\n30\n0\n41\n3\n42\n3\n",
      blocks);
  OdDbBlockReferencePtr pRef = firstInModelSpace<OdDbBlockReference>(pDb);
  ASSERT_FALSE(pRef.isNull());
  OdGeExtents3d ext;
  ASSERT_EQ(pRef->getGeomExtents(ext), eOk);
  // The unit circle round the block's base point is scaled by 3 and moved to (100, 50), so it
  // reaches 3 to each side.
  EXPECT_TRUE(ext.minPoint().isEqualTo(OdGePoint3d(97, 47, 0), OdGeTol(1e-9))) << ext.minPoint().x;
  EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(103, 53, 0), OdGeTol(1e-9))) << ext.maxPoint().x;
}

TEST(DxfProxy, RealProxyFromTheTestDataHasExtents)
{
  const std::string path = std::string(VT_TESTDATA) + "/dxf/libredwg/2013/gh109_1.dxf";
  // An empty result stands for a drawing that is not there; the skip returns at once, so readFile
  // is not reached.
  if (readBytes(path).empty())
    GTEST_SKIP() << "no test drawing " << path;
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.readFile(OdString(path.c_str()));
  int proxies = 0, measured = 0;
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject();
  for (OdDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    if (OdDbProxyEntityPtr p = OdDbProxyEntity::cast(it->entity().get()))
    {
      ++proxies;
      OdGeExtents3d ext;
      measured += p->getGeomExtents(ext) == eOk ? 1 : 0;
    }
  // Skipping here keeps a drawing without proxies from failing the check below, which asks for one
  // measured proxy at least, not for all, since a proxy may store no graphics.
  if (proxies == 0)
    GTEST_SKIP() << "the drawing holds no proxy in model space";
  EXPECT_GT(measured, 0);
}
