// Proxies draw the graphics stored with them, and nothing from a damaged
// stream beyond what it really holds.
#include <cmath>
#include <cstring>
#include <functional>

#include "DbDrawTestKit.h"

using namespace dbdrawtest;

namespace
{
// Builds a stream in memory: record() appends records and counts them, and whole() puts the header
// in front. Numbers go in as the machine's own bytes, so the byte strings written by hand in the
// tests below fit a little-endian host.
struct Stream
{
  std::string bytes;
  int records = 0;
  void i32(OdInt32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
  void f64(double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
  void point(double x, double y, double z) { f64(x), f64(y), f64(z); }
  // A record: its size (with the eight bytes of size and kind), kind, body.
  void record(OdInt32 kind, const std::string& body)
  {
    // A polyline of three points has a body of 4 + 3 * 24 = 76 bytes, so its size field reads 84.
    i32(OdInt32(body.size() + 8));
    i32(kind);
    bytes += body;
    ++records;
  }
  // The header's size counts its own eight bytes too. The header is built in a second Stream, so
  // this one stays unchanged and can still be extended or copied.
  std::string whole() const
  {
    Stream s;
    s.i32(OdInt32(bytes.size() + 8));
    s.i32(records);
    return s.bytes + bytes;
  }
};

// The loop variable must be unsigned: a byte from 0x80 up held in a signed char would give a
// negative index into the digits.
std::string hex(const std::string& bytes)
{
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes)
    out += digits[c >> 4], out += digits[c & 15];
  return out;
}

OdDbProxyEntityPtr proxyWith(const std::string& graphics)
{
  OdDbProxyEntityPtr p = OdDbProxyEntity::createObject();
  OdDbDxfGroups& g = p->dxfGroupsForWrite();
  g.append(100, std::string_view("AcDbProxyEntity"));
  g.append(90, 498);
  g.append(92, OdInt64(graphics.size()));
  // 254 digits make 127 bytes, so a chunk never ends in the middle of a byte.
  const std::string h = hex(graphics);
  // Files split the bytes into chunks of at most 127 bytes.
  for (std::size_t i = 0; i < h.size(); i += 254)
    g.append(310, std::string_view(h).substr(i, 254));
  g.append(93, 0);
  return p;
}

std::string body(const std::function<void(Stream&)>& fill)
{
  Stream s;
  fill(s);
  return s.bytes;
}
} // namespace

TEST(DbDrawProxy, StoredGraphicsAreDrawn)
{
  Stream s;
  // The colour record has to precede the polyline, which is expected to come out in colour 3.
  s.record(14, body([](Stream& b) { b.i32(3); }));
  s.record(6, body([](Stream& b) { b.i32(3), b.point(0, 0, 0), b.point(1, 0, 0), b.point(1, 1, 0); }));
  s.record(2, body([](Stream& b) { b.point(5, 5, 0), b.f64(2), b.point(0, 0, 1); }));
  s.record(99, std::string(16, '\0'));   // a kind this system does not draw
  OdDbProxyEntityPtr p = proxyWith(s.whole());
  gitest::Recorder rec;
  OdGiBaseVectorizer v;
  v.setDestGeometry(&rec);
  rec.ctx = &v;
  v.draw(p.get());
  ASSERT_EQ(rec.of("polyline").size(), 1u);
  EXPECT_EQ(rec.of("polyline")[0].points.size(), 3u);
  EXPECT_EQ(rec.of("polyline")[0].color.colorIndex(), 3);
  ASSERT_EQ(rec.of("circle").size(), 1u);
  EXPECT_NEAR(rec.of("circle")[0].radius, 2.0, 1e-12);
}

TEST(DbDrawProxy, DamagedStreamsDrawWhatTheyHoldAndNoMore)
{
  struct Case
  {
    const char* what;
    std::string stream;
    size_t polylines;
  };
  Stream good;
  good.record(6, body([](Stream& b) { b.i32(2), b.point(0, 0, 0), b.point(1, 0, 0); }));
  // The record's own size is right, but its body holds one point where the count claims
  // 0x7FFFFFFF; that count times 24 bytes also overflows 32 bits.
  Stream hugeCount = good;
  hugeCount.record(6, body([](Stream& b) { b.i32(0x7FFFFFFF), b.point(0, 0, 0); }));
  Stream negativeSize = good;
  // Written field by field because record() would compute a correct size; the count is raised by
  // hand so that the header includes this record.
  negativeSize.i32(-50), negativeSize.i32(6), negativeSize.records++;
  Stream nan = good;
  nan.record(6, body([](Stream& b) { b.i32(2), b.point(0, 0, 0), b.point(std::nan(""), 0, 0); }));
  std::string truncated = good.whole();
  // Claims 64 bytes and holds 8. It is added after whole(), so the header's size and count leave
  // it out. The explicit length keeps the zero bytes of the literal.
  truncated += std::string("\x40\x00\x00\x00\x06\x00\x00\x00", 8);   // a record cut off
  std::string manyRecords = good.whole();
  // Offset 4 is the header's record count, behind the four bytes of size.
  std::memcpy(&manyRecords[4], "\xFF\xFF\xFF\x7F", 4);
  const Case cases[] = {
      {"intact", good.whole(), 1},          {"point count beyond the record", hugeCount.whole(), 1},
      {"negative record size", negativeSize.whole(), 1},
      {"non-finite point", nan.whole(), 1}, {"truncated record", truncated, 1},
      {"record count beyond the stream", manyRecords, 1},
      {"too short for a header", std::string("\x01\x02", 2), 0},
  };
  for (const Case& c : cases)
  {
    OdDbProxyEntityPtr p = proxyWith(c.stream);
    gitest::Recorder rec;
    OdGiBaseVectorizer v;
    v.setDestGeometry(&rec);
    v.draw(p.get());
    EXPECT_EQ(rec.of("polyline").size(), c.polylines) << c.what;
  }
}

TEST(DbDrawProxy, TestDrawingProxiesShowTheirGraphics)
{
  const std::string file = testdata("dxf/libredwg/2013/gh109_1.dxf");
  if (!std::ifstream(file).good())
    GTEST_SKIP() << "no test data at " << file;
  OdDbDatabasePtr db = readDrawing(file);
  ASSERT_FALSE(db.isNull());
  int proxies = 0;
  size_t prims = 0;
  for (const auto& e : modelEntities(db))
    if (e->isKindOf(OdDbProxyEntity::desc()) && e->dxfName() == OdString("ACAD_PROXY_ENTITY"))
    {
      Scene scene(db);
      scene.draw(e.get());
      prims += scene.rec.prims.size();
      ++proxies;
    }
  ASSERT_GT(proxies, 0);
  // The sum is compared, so a proxy without graphics can be made up for by another with several
  // primitives.
  EXPECT_GE(prims, size_t(proxies));
}
