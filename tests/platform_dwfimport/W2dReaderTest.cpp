// W2D streams built here, one opcode kind at a time, read into a recording
// sink; and damaged streams that must fail cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <zlib.h>

#include "OdError.h"
#include "OdImportRecordingSink.h"
#include "OdRxObjectImpl.h"
#include "OdW2dReader.h"

namespace
{
using Sink = OdImportRecordingSink;

// A W2D stream under construction.
struct W2d
{
  // Starting with the header makes each stream valid from the outset. Bodies that are put inside
  // another stream clear it first.
  std::string bytes = "(W2D V06.00)";
  W2d& raw(const std::string& s)
  {
    bytes += s;
    return *this;
  }
  // Only the low 8 bits are kept, so the wider functions can build on this one.
  W2d& u8(unsigned v)
  {
    bytes += static_cast<char>(v);
    return *this;
  }
  // The low byte goes first: 0x4E2D becomes 2D 4E.
  W2d& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  // Negative values go through unsigned into two's complement: -10 becomes 0xFFF6, stored as F6
  // FF.
  W2d& i16(int v) { return u16(static_cast<unsigned>(v) & 0xFFFF); }
  W2d& u32(unsigned long v) { return u16(v & 0xFFFF).u16((v >> 16) & 0xFFFF); }
  // The mask cuts a long of 64 bits to 32, so the stream is the same whatever the size of long.
  W2d& i32(long v) { return u32(static_cast<unsigned long>(v) & 0xFFFFFFFFul); }
  W2d& pt32(long x, long y) { return i32(x).i32(y); }
  W2d& pt16(int x, int y) { return i16(x).i16(y); }
};

struct Result
{
  OdSmartPtr<Sink> sink;
  std::vector<std::string> messages;
};

// An error of the reader becomes a test failure, not an exception that ends the test. What was
// recorded up to then is still returned, so the checks that follow need ASSERT on counts before
// they index.
Result read(const std::string& bytes, OdW2dOptions options = OdW2dOptions())
{
  Result r;
  r.sink = OdSmartPtr<Sink>(static_cast<Sink*>(new OdRxObjectImpl<Sink>), kOdRxAttach);
  OdW2dReader reader(*r.sink, options);
  try
  {
    reader.read(reinterpret_cast<const OdUInt8*>(bytes.data()), bytes.size());
  }
  catch (const OdError& e)
  {
    ADD_FAILURE() << e.description().toUtf8();
  }
  // Taken after the catch, so the notes of a stream that failed half-way are kept as well.
  r.messages = reader.messages();
  return r;
}

void expectPoint(const OdGePoint2d& p, double x, double y)
{
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// Binary points are offsets from the point before, across opcodes and across widths; ASCII points
// are absolute.
TEST(W2dReader, LinesInEveryFormChainTheirRelativePoints)
{
  W2d w;
  // The current point starts at (0,0), so the first offset is also the absolute position.
  w.u8('l').pt32(100, 200).pt32(10, 0);   // (100,200) -> (110,200)
  // The 16-bit form goes on from (110,200), where the 32-bit line ended: both widths share one
  // current point.
  w.u8(0x0C).pt16(-10, 5).pt16(0, 20);    // (100,205) -> (100,225)
  w.raw("L 1,2 3,4");                     // absolute
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kLine), 3u);
  expectPoint(r.sink->records[0].points[0], 100, 200);
  expectPoint(r.sink->records[0].points[1], 110, 200);
  expectPoint(r.sink->records[1].points[0], 100, 205);
  expectPoint(r.sink->records[1].points[1], 100, 225);
  expectPoint(r.sink->records[2].points[1], 3, 4);
}

TEST(W2dReader, AbsoluteCurrentPointAndViewsThatDoNotMoveIt)
{
  W2d w;
  w.u8('l').pt32(1000, 1000).pt32(10, 0);          // ends at (1010, 1000)
  w.raw("(NamedView 0,0 40000,30000 'ALL')");      // corners are no current point
  // Had the view's corners moved the current point, this line would start far away, near
  // (40000,30000).
  w.u8(0x0C).pt16(5, 5).pt16(1, 0);                // (1015, 1005) -> (1016, 1005)
  w.u8('O').i32(1).i32(32);                        // the offsets start again at (1, 32)
  w.u8(0x0C).pt16(0, 0).pt16(62, 0);               // (1, 32) -> (63, 32)
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kLine), 3u);
  expectPoint(r.sink->records[1].points[0], 1015, 1005);
  expectPoint(r.sink->records[2].points[0], 1, 32);
  // The end is 1 + 62 = 63, counted from the new origin and not from the line before it.
  expectPoint(r.sink->records[2].points[1], 63, 32);
}

TEST(W2dReader, PolylinesPolytrianglesAndFills)
{
  W2d w;
  w.u8('p').u8(3).pt32(0, 0).pt32(10, 0).pt32(0, 10);
  // A count byte of 0 announces a 16-bit count of the points beyond 256. The loop has to write
  // exactly 260 points, or the reader would take later opcodes for coordinates.
  w.u8(0x10).u8(0).u16(4);                // extended count: 4 + 256 points
  for (int i = 0; i < 260; ++i)
    w.pt16(1, 0);
  w.raw("P 3 0,0 5,0 5,5");
  // The points form a strip in which each triangle shares two points with the one before, so 4
  // points give 4 - 2 = 2 solids.
  w.u8('t').u8(4).pt32(0, 0).pt32(10, 0).pt32(0, 10).pt32(10, 0); // two triangles
  // Between F and f a closed outline is filled, so this polyline arrives as a hatch and is not
  // among the three polylines counted below.
  w.u8('F').u8('p').u8(4).pt32(0, 0).pt32(10, 0).pt32(0, 10).pt32(-10, 0).u8('f');
  // Two loops of 4 and 4 points, then the eight points one after another; the second loop starts
  // with the fifth, (25,25).
  w.raw("(Contour 2 4 4 0,0 100,0 100,100 0,100 25,25 75,25 75,75 25,75)");
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kPolyline), 3u);
  EXPECT_EQ(r.sink->records[1].polyline.vertices.size(), 260u);
  expectPoint(r.sink->records[2].polyline.vertices[2].point, 5, 5);
  EXPECT_EQ(r.sink->count(Sink::kSolid), 2u);
  ASSERT_EQ(r.sink->count(Sink::kHatch), 2u);
  // Records keep the order of the stream, so the last one is the contour and the filled polyline
  // stands before it.
  EXPECT_EQ(r.sink->records.back().loops.size(), 2u);
  expectPoint(r.sink->records.back().loops[1].vertices[0].point, 25, 25);
}

TEST(W2dReader, CirclesArcsAndEllipses)
{
  // A full turn is 65536, and 65536 / 4 = 16384.
  const double quarter = 16384; // a quarter turn in 1/65536 units
  W2d w;
  w.u8('r').pt32(50, 50).u32(20);
  // Centres are relative too: (50,50) plus (10,0) gives (60,50).
  w.u8(0x12).pt16(10, 0).u16(5);
  // The centre is (60,50) plus (0,40), so (60,90); start 0 and end 16384 give a quarter of a
  // circle.
  w.u8(0x92).pt32(0, 40).u32(30).u16(0).u16(static_cast<unsigned>(quarter));
  // Equal start and end angles mean the whole ellipse, not an empty one. The last value turns the
  // major axis of 40 from the x to the y axis.
  w.u8('e').pt32(0, 0).u32(40).u32(10).u16(0).u16(0).u16(static_cast<unsigned>(quarter));
  w.raw("R 0,0 7");
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kCircle), 3u);
  ASSERT_EQ(r.sink->count(Sink::kArc), 1u);
  ASSERT_EQ(r.sink->count(Sink::kEllipse), 1u);
  expectPoint(r.sink->records[0].center, 50, 50);
  EXPECT_DOUBLE_EQ(r.sink->records[0].radius, 20);
  expectPoint(r.sink->records[1].center, 60, 50);
  const Sink::Record& arc = r.sink->records[2];
  expectPoint(arc.center, 60, 90);
  EXPECT_DOUBLE_EQ(arc.radius, 30);
  EXPECT_NEAR(arc.endAngle - arc.startAngle, M_PI / 2, 1e-9);
  const Sink::Record& ellipse = r.sink->records[3];
  EXPECT_NEAR(ellipse.majorAxis.x, 0, 1e-9);
  EXPECT_NEAR(ellipse.majorAxis.y, 40, 1e-9);
  // For an ellipse this field holds the ratio of the axes, 10 / 40.
  EXPECT_DOUBLE_EQ(ellipse.radius, 0.25);
  EXPECT_NEAR(ellipse.endAngle - ellipse.startAngle, 2 * M_PI, 1e-9);
}

TEST(W2dReader, TextsWithTheirFont)
{
  W2d w;
  // Font: name, height 24, rotation a quarter turn.
  w.u8(0x06).u16(0x0001 | 0x0020 | 0x0040).raw("'Arial'").i32(24).u16(16384);
  // The stream holds a backslash before each inner quote; without it the string would end after
  // Room.
  w.u8('x').pt32(100, 100).raw("'Room \\'A\\''");
  // The position is relative to the text before: (100,100) plus (10,0). None of the values after
  // the string is checked below, but they must all be read, because the next opcode starts right
  // behind them.
  w.u8(0x18).pt32(10, 0).raw("'B'").u8(1).u8(1).pt32(0, 0).pt32(0, 10).pt32(-10, 0).pt32(0, -10).u8(1);
  // Parentheses inside the quotes must not close the opcode.
  w.raw("(DrawText 5,6 'Hello (world)')");
  // Two 16-bit units make 4 bytes, the size given before them. U+00E9 and U+4E2D come out as UTF-8
  // of two and three bytes.
  w.u8('x').pt32(0, 0).u8('{').u32(4).u16(0x00E9).u16(0x4E2D).u8('}');
  Result r = read(w.bytes);
  const std::vector<std::string> texts = r.sink->texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Room 'A'");
  EXPECT_EQ(texts[1], "B");
  EXPECT_EQ(texts[2], "Hello (world)");
  EXPECT_EQ(texts[3], "\xC3\xA9\xE4\xB8\xAD");
  const OdImportText& t = r.sink->records[0].text;
  EXPECT_EQ(t.fontName, "Arial");
  EXPECT_DOUBLE_EQ(t.height, 24);
  EXPECT_NEAR(t.rotation, M_PI / 2, 1e-9);
  expectPoint(t.position, 100, 100);
  expectPoint(r.sink->records[1].text.position, 110, 100);
}

TEST(W2dReader, ColoursMapsWeightsLayersAndVisibility)
{
  W2d w;
  // The factor 0.01 of this matrix turns the weight 50 set below into 50 * 0.01 = 0.5 mm.
  w.raw("(PlotInfo show 0 mm 297 210 0 0 297 210 ((0.01 0 0)(0 0.01 0)(0 0 1)))");
  // The second form gives only the number 3; the name comes from the first. The sink must still
  // receive one layer, not two.
  w.raw("(Layer 3 Walls)").u8(0xAC).u8(3);
  // Index 1 is red in the default map, before the stream brings its own.
  w.u8('c').u8(1).u8(0x17).u32(50).raw("L 0,0 1,1");
  w.u8(0x03).u8(10).u8(20).u8(30).u8(255).raw("L 0,0 1,1");
  // The new map replaces the default one and counts from 0, so index 1 is now (9,8,7).
  w.raw("(ColorMap 2 0,0,0,255 9,8,7,255)").u8('c').u8(1).raw("L 0,0 1,1");
  // Six lines are written and five recorded: the one between v and V must not arrive.
  w.u8('v').raw("L 0,0 1,1").u8('V');
  // The corners are given upper right first and have to reach the sink sorted, as (0,20) and
  // (10,40).
  w.raw("(NamedView 10,40 0,20 'Detail A')");
  w.raw("(LinePattern Dashed)L 0,0 1,1(LinePattern Solid)L 0,0 1,1");
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->views.size(), 1u);
  EXPECT_EQ(r.sink->views[0].name, "Detail A");
  expectPoint(r.sink->views[0].lowerLeft, 0, 20);
  expectPoint(r.sink->views[0].upperRight, 10, 40);
  ASSERT_EQ(r.sink->count(Sink::kLine), 5u);
  EXPECT_EQ(r.sink->records[3].style.linePattern, "Dashed");
  // Solid is no pattern, so the name is empty again and not left at Dashed.
  EXPECT_EQ(r.sink->records[4].style.linePattern, "");
  EXPECT_EQ(r.sink->records.size(), 5u) << "nothing is drawn while invisible";
  ASSERT_EQ(r.sink->layers.size(), 1u);
  EXPECT_EQ(r.sink->layers[0].name, "Walls");
  const auto& recs = r.sink->records;
  EXPECT_EQ(recs[0].style.layer, "Walls");
  EXPECT_TRUE(recs[0].style.color == OdImportColor::fromRgb(255, 0, 0));
  EXPECT_NEAR(recs[0].style.lineWeightMm, 0.5, 1e-12);
  EXPECT_TRUE(recs[1].style.color == OdImportColor::fromRgb(10, 20, 30));
  EXPECT_TRUE(recs[2].style.color == OdImportColor::fromRgb(9, 8, 7));

  OdW2dOptions keep;
  keep.preserveColorIndices = true;
  Result k = read(w.bytes, keep);
  EXPECT_TRUE(k.sink->records[0].style.color == OdImportColor::fromIndex(1));
  // The index is handed on as it is, so the map that came with the stream makes no difference
  // here.
  EXPECT_TRUE(k.sink->records[2].style.color == OdImportColor::fromIndex(1));
}

TEST(W2dReader, UnitsTransformBringsPointsBackToDrawingUnits)
{
  W2d w;
  // The transform leads from drawing to stream units, with the shift in the last row: x * 2 + 100
  // and y * 4. The reader has to apply its inverse: (102,4) becomes ((102 - 100) / 2, 4 / 4) =
  // (1,1).
  w.raw("(Units 'mm' ((2 0 0 0)(0 4 0 0)(0 0 1 0)(100 0 0 1)))");
  w.raw("L 102,4 104,8").raw("R 100,0 8");
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kLine), 1u);
  expectPoint(r.sink->records[0].points[0], 1, 1);
  expectPoint(r.sink->records[0].points[1], 2, 2);
  // Lengths scale by the mean factor of the transform.
  EXPECT_NEAR(r.sink->records[1].radius, 8 / std::sqrt(8.0), 1e-12);
}

TEST(W2dReader, PngImagesAndCompressedSections)
{
  // Only the signature is that of a PNG. The bytes are passed on unread, so the rest can be
  // anything.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "payload";
  W2d w;
  W2d body;
  body.bytes.clear();
  body.u16(0x000C).u16(3).u16(2).pt32(10, 20).pt32(30, 40).i32(0).u32(png.size()).raw(png);
  // The size counts the body and the closing brace, hence the + 1; the size field itself is not
  // counted.
  w.u8('{').u32(body.bytes.size() + 1).raw(body.bytes).u8('}');
  W2d jpeg;
  jpeg.bytes.clear();
  jpeg.u16(0x0008).u16(1).u16(1).pt32(0, 0).pt32(1, 1).i32(0).u32(4).raw("\xFF\xD8\xFF\xD9");
  w.u8('{').u32(jpeg.bytes.size() + 1).raw(jpeg.bytes).u8('}');
  // The rest of the stream compressed.
  W2d inner;
  inner.bytes = "L 0,0 5,5";
  // The length works both ways: it goes in as the room available, the worst case from
  // compressBound, and comes out as the bytes used.
  uLongf zlen = compressBound(inner.bytes.size());
  std::string z(zlen, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &zlen, reinterpret_cast<const Bytef*>(inner.bytes.data()),
           inner.bytes.size());
  // Without the cut, the unused rest of the buffer would follow the packed data into the stream.
  z.resize(zlen);
  // One compressed section of a known size, then the rest of the stream.
  w.u8('{').u32(2 + z.size() + 1).u16(0x0011).raw(z).u8('}');
  // Size 0 means that the section runs to the end of the stream. It has no closing brace and must
  // come last, since nothing can follow it.
  w.u8('{').u32(0).u16(0x0011).raw(z);
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kImage), 2u);
  EXPECT_EQ(r.sink->records[1].image.format, "jpeg");
  EXPECT_EQ(r.sink->records[1].image.encoded.size(), 4u);
  const OdImportImage& img = r.sink->records[0].image;
  EXPECT_EQ(img.format, "png");
  EXPECT_EQ(std::string(img.encoded.begin(), img.encoded.end()), png);
  EXPECT_EQ(img.width, 3u);
  EXPECT_EQ(img.height, 2u);
  expectPoint(img.origin, 10, 20);
  // The second corner is an offset from the first: the width is 30 itself, not 30 - 10.
  EXPECT_DOUBLE_EQ(img.u.x, 30);
  EXPECT_DOUBLE_EQ(img.v.y, 40);
  // One line from each section, so the reader found its way back to the outer stream after the
  // first.
  ASSERT_EQ(r.sink->count(Sink::kLine), 2u);
}

TEST(W2dReader, DamagedStreamsFailCleanly)
{
  // A compressed section of 4 MiB of spaces against a 1 MiB cap.
  std::string spaces(4u << 20, ' ');
  // Spaces pack so well that a short stream holds far more than the limit set further down.
  uLongf zlen = compressBound(spaces.size());
  std::string bomb(zlen, '\0');
  compress(reinterpret_cast<Bytef*>(&bomb[0]), &zlen, reinterpret_cast<const Bytef*>(spaces.data()), spaces.size());
  bomb.resize(zlen);

  struct Case
  {
    const char* what;
    std::string bytes;
  };
  // Most entries promise more than the stream holds, such as 200 points with one present; the
  // reader has to compare the count with the bytes left before it relies on it. In the unclosed
  // opcode the size 3 covers the 16-bit code and one byte that should be a brace but is an x.
  const std::vector<Case> cases = {
    {"no header", "L 0,0 1,1"},
    {"line cut short", W2d().u8('l').pt32(1, 2).i16(3).bytes},
    {"polyline count beyond the end", W2d().u8('p').u8(200).pt32(0, 0).bytes},
    {"extended count beyond the end", W2d().u8(0x10).u8(0).u16(0xFFFF).pt16(0, 0).bytes},
    {"extended binary size beyond the end", W2d().u8('{').u32(0x7FFFFFFF).u16(0x000C).bytes},
    {"extended binary not closed", W2d().u8('{').u32(3).u16(0x0020).u8('x').bytes},
    {"image data size beyond its opcode", W2d().u8('{').u32(29).u16(0x000C).u16(1).u16(1).pt32(0, 0).pt32(1, 1)
                                             .i32(0).u32(1000).u8('}').bytes},
    {"unbalanced extended ASCII", W2d().raw("(Layer 1 'open").bytes},
    {"unknown opcode", W2d().u8(0x01).bytes},
    {"bad ASCII number", W2d().raw("L 1,x 2,2").bytes},
    {"ASCII polyline count beyond the end", W2d().raw("P 99999999 0,0").bytes},
    {"singular units", W2d().raw("(Units '' ((0 0 0 0)(0 0 0 0)(0 0 1 0)(0 0 0 1)))").bytes},
    {"damaged compressed section", W2d().u8('{').u32(0).u16(0x0011).raw("not zlib").bytes},
    {"compressed section beyond the cap", W2d().u8('{').u32(0).u16(0x0011).raw(bomb).bytes},
    {"unterminated string", W2d().u8('x').pt32(0, 0).raw("'abc").bytes},
    {"font name that is no string", W2d().raw("(Font })").bytes},
    {"Gouraud count beyond the end", W2d().u8('g').u8(50).pt32(0, 0).u32(0).bytes},
    {"Gouraud colour cut short", W2d().u8(0x07).u8(1).pt16(0, 0).u8(1).bytes},
    {"ASCII Gouraud count beyond the end", W2d().raw("G 999999 0,0 1,2,3,4").bytes},
    {"contour set points beyond the end", W2d().u8('k').u8(2).u8(3).u8(200).pt32(0, 0).bytes},
    {"contour set counts beyond the end", W2d().u8(0x0B).u8(250).u8(3).bytes},
    {"Bezier count beyond the end", W2d().u8('b').u8(7).pt32(0, 0).bytes},
    {"image colour map beyond its opcode", W2d().u8('{').u32(23).u16(0x0005).u16(1).u16(1).pt32(0, 0)
                                             .pt32(1, 1).i32(0).u8(0).u8('}').bytes},
  };
  OdW2dOptions options;
  // The limit is a quarter of what the packed section holds, and far above what the other cases
  // need.
  options.maxInflatedBytes = 1u << 20;
  for (const Case& c : cases)
  {
    auto sink = OdSmartPtr<Sink>(static_cast<Sink*>(new OdRxObjectImpl<Sink>), kOdRxAttach);
    OdW2dReader reader(*sink, options);
    try
    {
      reader.read(reinterpret_cast<const OdUInt8*>(c.bytes.data()), c.bytes.size());
      // Reached only if read() returns normally, which is the failure here.
      ADD_FAILURE() << c.what << ": read without error";
    }
    catch (const OdError& e)
    {
      // The text has to name the format, so that a user can tell which reader gave up.
      EXPECT_NE(e.description().toUtf8().find("W2D"), std::string::npos) << c.what;
    }
  }
}

TEST(W2dReader, BezierCurvesInEveryFormBecomeFlattenedPolylines)
{
  // One segment from (0,0) over (0,10) and (10,10) to (10,0), in the three forms.
  W2d w;
  // The offsets need a known start. The origin is set again before the 16-bit form because the
  // curve before it ends at (10,0).
  w.u8('O').i32(0).i32(0);
  // The offsets add up to the control points (0,0), (0,10), (10,10) and (10,0).
  w.u8('b').u8(4).pt32(0, 0).pt32(0, 10).pt32(10, 0).pt32(0, -10);
  w.u8('O').i32(0).i32(0);
  w.u8(0x02).u8(4).pt16(0, 0).pt16(0, 10).pt16(10, 0).pt16(0, -10);
  w.raw("B 4 0,0 0,10 10,10 10,0");
  // Too few points for a segment: nothing drawn.
  w.raw("B 2 0,0 5,5");
  Result r = read(w.bytes);
  // Four curves are written, but the one with two points must leave no trace.
  ASSERT_EQ(r.sink->count(Sink::kPolyline), 3u);
  for (const Sink::Record& rec : r.sink->records)
  {
    const std::vector<OdImportVertex>& v = rec.polyline.vertices;
    // Sixteen equal steps give 17 points, which puts the halfway parameter at index 8. A change in
    // the number of steps moves both.
    ASSERT_EQ(v.size(), 17u);
    expectPoint(v.front().point, 0, 0);
    expectPoint(v.back().point, 10, 0);
    // Halfway: (0 + 3*0 + 3*10 + 10) / 8 and (0 + 3*10 + 3*10 + 0) / 8.
    expectPoint(v[8].point, 5, 7.5);
  }
}

TEST(W2dReader, GouraudLinesAndTrianglesTakeTheirVertexColours)
{
  W2d w;
  w.u8('O').i32(0).i32(0);
  // Three points make two lines, each in the colour of its first point: red, then green. The blue
  // of the last point is not used.
  w.u8('g').u8(3).pt32(0, 0).u8(255).u8(0).u8(0).u8(255).pt32(10, 0).u8(0).u8(255).u8(0).u8(255).pt32(0, 10)
    .u8(0).u8(0).u8(255).u8(255);
  // One line again, in the colour (9,8,7) of its start, although its end is black.
  w.u8(0x07).u8(2).pt16(0, 0).u8(9).u8(8).u8(7).u8(255).pt16(1, 1).u8(0).u8(0).u8(0).u8(255);
  // The triangle takes the mean of its corners: red (30 + 60 + 90) / 3 = 60, and in the same way
  // green 90 and blue 120.
  w.u8('q').u8(3).pt32(0, 0).u8(30).u8(60).u8(90).u8(255).pt32(10, 0).u8(60).u8(90).u8(120).u8(255)
    .pt32(0, 10).u8(90).u8(120).u8(150).u8(255);
  // White stands at the two ends of the strip, so each triangle has one white and two black
  // corners: 255 / 3 = 85.
  w.raw("Q 4 0,0 255,255,255,255 5,0 0,0,0,255 0,5 0,0,0,255 5,5 255,255,255,255");
  w.raw("G 2 0,0 1,2,3,255 4,4 0,0,0,255");
  Result r = read(w.bytes);
  // Two lines from the first opcode, one from the 16-bit form and one from the ASCII form.
  ASSERT_EQ(r.sink->count(Sink::kLine), 4u);
  ASSERT_EQ(r.sink->count(Sink::kSolid), 3u);
  const auto& rec = r.sink->records;
  EXPECT_EQ(rec[0].style.color, OdImportColor::fromRgb(255, 0, 0));
  EXPECT_EQ(rec[1].style.color, OdImportColor::fromRgb(0, 255, 0));
  expectPoint(rec[1].points[1], 10, 10); // relative offsets: (10, 0) then (0, 10)
  EXPECT_EQ(rec[2].style.color, OdImportColor::fromRgb(9, 8, 7));
  EXPECT_EQ(rec[3].kind, Sink::kSolid);
  EXPECT_EQ(rec[3].style.color, OdImportColor::fromRgb(60, 90, 120));
  // A strip of four points: two triangles with their own means.
  EXPECT_EQ(rec[4].style.color, OdImportColor::fromRgb(85, 85, 85));
  EXPECT_EQ(rec[5].style.color, OdImportColor::fromRgb(85, 85, 85));
  EXPECT_EQ(rec[6].style.color, OdImportColor::fromRgb(1, 2, 3));
  expectPoint(rec[6].points[1], 4, 4);
}

TEST(W2dReader, ContourSetsAreOneHatchOfTheirLoops)
{
  W2d w;
  w.u8('O').i32(0).i32(0);
  // An outer square and a hole, 32-bit; then a triangle, 16-bit.
  w.u8('k').u8(2).u8(4).u8(4).pt32(0, 0).pt32(10, 0).pt32(0, 10).pt32(-10, 0).pt32(2, -8).pt32(2, 0).pt32(0, 2)
    .pt32(-2, 0);
  // A single loop; the numbers before the points are the count of loops, then the points in each.
  w.u8(0x0B).u8(1).u8(3).pt16(0, 0).pt16(5, 0).pt16(0, 5);
  Result r = read(w.bytes);
  // One hatch for each opcode, however many loops it has; a hole sent as a hatch of its own would
  // be filled.
  ASSERT_EQ(r.sink->count(Sink::kHatch), 2u);
  const std::vector<OdImportPolyline>& loops = r.sink->records[0].loops;
  ASSERT_EQ(loops.size(), 2u);
  expectPoint(loops[0].vertices[2].point, 10, 10);
  // The offsets run on from one loop to the next: the outer square ends at (0,10), and (2,-8) from
  // there is (2,2).
  expectPoint(loops[1].vertices[0].point, 2, 2);
  EXPECT_EQ(r.sink->records[1].loops[0].vertices.size(), 3u);
}

TEST(W2dReader, RawImagesBecomeRgbaPixels)
{
  // Makes one whole image opcode without the stream header, so that several can be joined. The map
  // stays empty for the formats that carry colours in their pixels. The far corner is set to the
  // pixel size, which makes the image 2.0 wide for 2 columns.
  auto image = [](unsigned code, unsigned cols, unsigned rows, const std::string& map, const std::string& data) {
    W2d body;
    body.bytes.clear();
    body.u16(code).u16(cols).u16(rows).pt32(0, 0).pt32(cols, rows).i32(0).raw(map).u32(data.size()).raw(data);
    W2d w;
    w.bytes.clear();
    return w.u8('{').u32(body.bytes.size() + 1).raw(body.bytes).u8('}').bytes;
  };
  W2d w;
  // Three bytes a pixel, so six bytes are two pixels; the alpha is filled in as 255.
  w.raw(image(0x0006, 2, 1, "", std::string("\x01\x02\x03\x04\x05\x06", 6)));
  // Four bytes a pixel, with the alpha 0x80 = 128 taken over.
  w.raw(image(0x0007, 1, 1, "", std::string("\x0A\x0B\x0C\x80", 4)));
  // Two map entries; pixels 1, 0.
  w.raw(image(0x0005, 2, 1, std::string("\x02\x10\x20\x30\xFF\x40\x50\x60\xFF", 9), std::string("\x01\x00", 2)));
  // Bitonal, nine pixels in two bytes: 1000 0000 1.
  w.raw(image(0x0002, 9, 1, std::string("\x02\x00\x00\x00\xFF\xFF\xFF\xFF\xFF", 9), std::string("\x80\x80", 2)));
  // Pixels that do not fit the data: noted and left out.
  w.raw(image(0x0006, 4, 4, "", "abc"));
  // 65535 x 1100 bitonal pixels from 9 MB would unpack to 288 MB: refused.
  w.raw(image(0x0002, 65535, 1100, std::string("\x02\x00\x00\x00\xFF\xFF\xFF\xFF\xFF", 9),
              std::string(std::size_t(8192) * 1100, '\0')));
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kImage), 4u);
  const auto pixels = [&](std::size_t i) { return r.sink->records[i].image.rgba; };
  EXPECT_EQ(pixels(0), (std::vector<OdUInt8>{1, 2, 3, 255, 4, 5, 6, 255}));
  EXPECT_EQ(pixels(1), (std::vector<OdUInt8>{10, 11, 12, 128}));
  // The map starts with its count 2. Pixel 1 picks the second entry, 0x40 and on, and pixel 0 the
  // first, so they come out in reverse.
  EXPECT_EQ(pixels(2), (std::vector<OdUInt8>{0x40, 0x50, 0x60, 0xFF, 0x10, 0x20, 0x30, 0xFF}));
  const std::vector<OdUInt8> bits = pixels(3);
  // Nine pixels of four bytes. The ninth is the top bit of the second byte, and its red value
  // stands at 8 * 4 = 32.
  ASSERT_EQ(bits.size(), 36u);
  EXPECT_EQ(bits[0], 255);
  EXPECT_EQ(bits[4], 0);
  EXPECT_EQ(bits[32], 255);
  EXPECT_EQ(r.sink->records[0].image.format, "rgba");
  EXPECT_DOUBLE_EQ(r.sink->records[0].image.u.x, 2.0);
  // The two images left out give a note each and do not end the reading, unlike damaged opcodes.
  ASSERT_EQ(r.messages.size(), 2u);
  // A row of 65535 bits takes 8192 bytes, so the data fits its size exactly; the refusal is due to
  // the unpacked size alone.
  EXPECT_EQ(r.messages[1], "W2D: an image of 65535 x 1100 pixels left out");
}

TEST(W2dReader, FontWidthScaleOfZeroIsTheFontsOwnWidth)
{
  W2d w;
  // The fields follow in the order of the flags: the height 10, then the width scale 0, which must
  // not flatten the text to nothing.
  w.u8(0x06).u16(0x0020 | 0x0080).i32(10).u16(0);
  w.u8('x').pt32(0, 0).raw("'zero'");
  // Only one flag is set, so only one value follows. A scale of 1024 is the normal width: 2048 /
  // 1024 = 2.
  w.u8(0x06).u16(0x0080).u16(2048);
  w.u8('x').pt32(0, 0).raw("'double'");
  // The ASCII form uses the same units: 512 / 1024 = 0.5.
  w.raw("(Font (width_scale 512))");
  w.u8('x').pt32(0, 0).raw("'half'");
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->count(Sink::kText), 3u);
  EXPECT_DOUBLE_EQ(r.sink->records[0].text.widthFactor, 1.0);
  EXPECT_DOUBLE_EQ(r.sink->records[1].text.widthFactor, 2.0);
  EXPECT_DOUBLE_EQ(r.sink->records[2].text.widthFactor, 0.5);
}
TEST(W2dReader, PolymarkersAreSkippedButMoveTheCurrentPoint)
{
  W2d w;
  w.u8('O').i32(0).i32(0);
  // The markers stand at (5,5) and (10,10).
  w.u8('m').u8(2).pt32(5, 5).pt32(5, 5);
  // The 16-bit form goes on from (10,10), so this marker is at (0,10).
  w.u8(0x8C).u8(1).pt16(-10, 0);
  // Absolute ASCII points leave the current point alone; otherwise the line below would start at
  // (3,2).
  w.raw("M 2 1,1 2,2");
  w.u8('l').pt32(1, 0).pt32(1, 0);
  Result r = read(w.bytes);
  ASSERT_EQ(r.sink->records.size(), 1u);
  // The line starts one step past the last marker at (0, 10).
  expectPoint(r.sink->records[0].points[0], 1, 10);
  expectPoint(r.sink->records[0].points[1], 2, 10);
  // Three opcodes with markers give one note, so a drawing full of them does not flood the
  // messages.
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "W2D: polymarkers skipped");
}
} // namespace
