/*
 * Checks Base64 output, wildcard matching, layer state files, drawing version detection and the
 * point and polygon routines. Most tests write their input into a TempDir and compare results with
 * tables; Base64 is also compared with a second, plain encoder written here. The Base64 routines
 * take no stream argument but write to a shared target, so a test sets its own target before it
 * encodes. The last test reads real drawings and is skipped when none are present.
 */
#include "CommonRoutines.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace {

// Encodes three bytes to four characters, then cuts the result into lines of 72, which is 54 bytes
// of input. Missing bytes count as 0 and their characters become "=": bytes 0 and 1 give the
// indexes 0, 0 and 4, so "AAE=". The last line also ends with a newline, and empty data gives no
// line at all.
std::string referenceBase64(const std::string& data)
{
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    const unsigned b0 = (unsigned char)data[i];
    const unsigned b1 = i + 1 < data.size() ? (unsigned char)data[i + 1] : 0;
    const unsigned b2 = i + 2 < data.size() ? (unsigned char)data[i + 2] : 0;
    out += a[b0 >> 2];
    out += a[((b0 & 3) << 4) | (b1 >> 4)];
    out += i + 1 < data.size() ? a[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    out += i + 2 < data.size() ? a[b2 & 63] : '=';
  }
  std::string lines;
  for (size_t i = 0; i < out.size(); i += 72)
    lines += out.substr(i, 72) + "\n";
  return lines;
}

TEST(Base64, LineLayoutAndPadding)
{
  TempDir dir;
  // An empty expected text means that the case is compared with the reference encoder only.
  struct Case { size_t size; std::string expected; };
  const Case cases[] = {
    {0, ""},
    {1, "AA==\n"},
    {2, "AAE=\n"},
    {3, "AAEC\n"},
    {54, ""},
    {55, ""},
    {256, ""},
    {1000, ""},
  };
  for (const Case& c : cases) {
    std::string data;
    for (size_t i = 0; i < c.size; ++i)
      data += char(i % 251);
    const std::string file = dir.write("f" + std::to_string(c.size), data);
    std::ostringstream out;
    // The target refers to this local stream, which is gone after the loop pass, so every pass has
    // to set it again before encoding.
    EXPECT_TRUE(setBase64Output(out));
    EXPECT_EQ(base64_encode(file.c_str()), 0);
    const std::string text = out.str();
    EXPECT_EQ(text, referenceBase64(data)) << c.size;
    if (!c.expected.empty()) {
      EXPECT_EQ(text, c.expected);
    }
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
      EXPECT_LE(l.size(), 72u);
    // 54 bytes fill one line exactly: 72 characters and one newline, with no empty line after it.
    if (c.size == 54) {
      EXPECT_EQ(text.size(), 73u);
    }
    // Byte 54 has the value 54, binary 00110110. Its upper six bits give 13, "N", and the lower
    // two, shifted left by four, give 32, "g"; padding fills the rest of the second line.
    if (c.size == 55) {
      EXPECT_EQ(text.substr(73), "Ng==\n");
    }

    std::ostringstream buffered;
    setBase64Output(buffered);
    EXPECT_EQ(base64_encode_buffer(reinterpret_cast<const unsigned char*>(data.data()), int64_t(data.size())), 0);
    EXPECT_EQ(buffered.str(), text);
  }
}

TEST(Base64, UnreadableFiles)
{
  TempDir dir;
  std::ostringstream out;
  setBase64Output(out);
  EXPECT_EQ(base64_encode(dir.file("missing").c_str()), 1);
  EXPECT_EQ(base64EncodeFile(dir.file("missing").c_str()), 1);
  // A folder opens but cannot be read: an error for the caller, the process goes on.
  EXPECT_EQ(base64_encode(dir.path().c_str()), 2);
  EXPECT_EQ(out.str(), "");
}

TEST(LayerStateFile, WildcardTable)
{
  struct Case { const char* pattern; const char* text; bool match; };
  // "?" stands for exactly one character and "*" for none or more. The pattern has to cover the
  // whole text, and case counts.
  const Case cases[] = {
    {"?all", "wall", true}, {"?all", "hall", true}, {"?all", "all", false}, {"?all", "walls", false},
    {"*", "", true}, {"*", "anything", true}, {"", "", true}, {"", "a", false},
    {"a*", "abc", true}, {"a*", "ba", false}, {"*dim*", "xdimy", true}, {"*dim*", "DIM", false},
    {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false}, {"**a", "a", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcardMatch(c.pattern, c.text) != 0, c.match) << c.pattern << " " << c.text;
  // A long pattern of stars stays fast.
  const std::string stars(200, '*');
  // The text holds no "b", so no way of dividing it among the stars can succeed. A matcher that
  // tried them all would not finish in useful time.
  EXPECT_FALSE(wildcardMatch((stars + "b").c_str(), std::string(5000, 'a').c_str()));
}

TEST(LayerStateFile, ModesAndPatterns)
{
  TempDir dir;
  const std::vector<std::string> names{"walls", "WALLS", "adim", "dims", "hall", "[off]"};
  struct Case { std::string file; std::vector<bool> before; std::vector<bool> after; };
  // A flag of 1 means on. The marker first sets all flags to the opposite state, then the listed
  // patterns switch their layers: "[off]" with "a*" turns everything on and then only adim off.
  // Only the first marker counts as one; a later "[off]" line is taken as a layer name and matches
  // the sixth name. Without a marker the flags stay as they are.
  const Case cases[] = {
    {"Title\n[ON]\nwalls\n", {1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0}},
    {"[off]\na*", {0, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 1, 1}},
    {"[part on]\r\n*dim*\r\n", {0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}},
    {"[force off]\n?all\n", {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1}},
    {"[off]\n", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
    {"[on]\n[off]\n", {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 1}},
    {"no marker\nwalls\n", {0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1}},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string file = dir.write("s" + std::to_string(i++), c.file);
    std::vector<bool> flags = c.before;
    EXPECT_EQ(readLayerStateFile(file, names, flags), 0);
    EXPECT_EQ(flags, c.after) << c.file;
  }
  std::vector<bool> flags{1, 0, 1, 0, 1, 0};
  // A missing file also returns 0, so only the unchanged flags show that nothing was read.
  EXPECT_EQ(readLayerStateFile(dir.file("missing"), names, flags), 0);
  EXPECT_EQ(flags, (std::vector<bool>{1, 0, 1, 0, 1, 0}));

  // Flag lists of another length than the names: a file without a marker
  // leaves a short list as it was; a marker sets every flag, also those
  // beyond the names, and a short list gets flags for the missing names.
  std::vector<bool> shortList{1, 1};
  EXPECT_EQ(readLayerStateFile(dir.write("nomarker", "walls\n"), names, shortList), 0);
  EXPECT_EQ(shortList, (std::vector<bool>{1, 1}));
  EXPECT_EQ(readLayerStateFile(dir.write("on", "[on]\nhall\n"), names, shortList), 0);
  EXPECT_EQ(shortList, (std::vector<bool>{0, 0, 0, 0, 1, 0}));
  std::vector<bool> longList{0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(readLayerStateFile(dir.write("off", "[off]\nwalls\n"), names, longList), 0);
  EXPECT_EQ(longList, (std::vector<bool>{0, 1, 1, 1, 1, 1, 1, 1}));
}

// Names that are no regular file count as files that cannot be opened: a
// device would be read forever, a pipe without a writer would block the open.
TEST(LayerStateFile, NonRegularFilesChangeNothing)
{
  TempDir dir;
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::vector<std::string> names{"walls", "hall"};
  for (const std::string& path : {std::string("/dev/zero"), pipe, dir.mkdir("folder")}) {
    std::vector<bool> flags{true, false};
    EXPECT_EQ(readLayerStateFile(path, names, flags), 0) << path;
    EXPECT_EQ(flags, (std::vector<bool>{true, false})) << path;
  }
}

TEST(VersionDetection, NonRegularFilesCannotBeOpened)
{
  TempDir dir;
  const std::string pipe = dir.file("pipe.dxf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The result is the same -10 as for a missing file. The names need their dxf and dwg endings,
  // because a name with another ending gives -2.
  for (const std::string& path : {pipe, dir.mkdir("folder.dwg")}) {
    std::string version;
    EXPECT_EQ(getDwgVersion(path, version), -10) << path;
    EXPECT_EQ(version, "") << path;
  }
}

TEST(VersionDetection, HeadersWrittenByTheTest)
{
  TempDir dir;
  struct Case { std::string name; std::string content; int result; std::string version; };
  // For dwg the version is the first six bytes, and the name only has to end in these letters, in
  // either case and even without a dot. For dxf it is the value after $ACADVER, found in either
  // case and returned in upper case; a carriage return stays in the text but does not disturb the
  // release number. An unsupported version gives -999 and is still returned as text.
  const Case cases[] = {
    {"a.dwg", "AC1015\0\0rest", 2000, "AC1015"},
    {"Plan.DWG", "AC1009xx", 11, "AC1009"},
    {"plandwg", "AC1027", 2013, "AC1027"},
    {"new.dwg", "AC1032", -999, "AC1032"},
    {"short.dwg", "AC1", -999, "AC1"},
    {"empty.dwg", "", -999, ""},
    {"h.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n", 2000, "AC1015"},
    {"l.dxf", "9\r\n$acadver\r\n1\r\nac1024\r\n", 2010, "AC1024\r"},
    {"none.dxf", "0\nSECTION\n0\nEOF\n", -999, ""},
    {"r14.dxf", "9\n$ACADVER\n1\nAC1014\n", 14, "AC1014"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write(c.name, c.content);
    std::string version;
    CoutCapture out;
    EXPECT_EQ(getDwgVersion(path, version), c.result) << c.name;
    EXPECT_EQ(version, c.version) << c.name;
  }
  std::string version = "keep";
  EXPECT_EQ(getDwgVersion(dir.write("x.dwgx", "AC1015"), version), -2);
  EXPECT_EQ(getDwgVersion(dir.write("noext", "AC1015"), version), -2);
  // A refused ending leaves the caller's text untouched.
  EXPECT_EQ(version, "keep");
  EXPECT_EQ(getDwgVersion(dir.file("missing.dwg"), version), -10);
  // A line-less file under a dxf name is scanned within bounds.
  std::string none;
  EXPECT_EQ(getDwgVersion(dir.write("big.dxf", std::string(3 << 20, 'x')), none), -999);
}

TEST(VersionDetection, UnsupportedVersionIsLogged)
{
  TempDir dir;
  std::string version;
  CoutCapture out;
  getDwgVersion(dir.write("later.dwg", "AC1099"), version);
  EXPECT_EQ(out.text(), "Unsupported AutoCAD Version: : AC1099\n");
}

TEST(PointPolygon, SquareEdgesAndCorners)
{
  const PolygonPoints square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  struct Case { double x, y; bool inside; };
  // Points on the left and bottom edges count as inside, those on the right and top edges as
  // outside. With this rule a point on the edge between two such squares side by side belongs to
  // one of them only.
  const Case cases[] = {
    {0.5, 0.5, true}, {2, 0.5, false}, {0, 0.5, true}, {0.5, 0, true},
    {1, 0.5, false}, {0.5, 1, false}, {0, 0, true}, {1, 1, false}, {-0.1, 0.5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pointInPolygon(square, c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_FALSE(pointInPolygon(PolygonPoints{}, 0, 0));
}

TEST(PointPolygon, SdkArraysAndVertexTolerance)
{
  OdGePoint2dArray square2d;
  OdGePoint3dArray square3d;
  for (auto p : {std::pair<double, double>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
    square2d.push_back(OdGePoint2d(p.first, p.second));
    // The height of 5 matters only for the vertex test below; pointInPolygon gets just x and y.
    square3d.push_back(OdGePoint3d(p.first, p.second, 5.0));
  }
  struct Case { double x, y; bool inside; };
  const Case cases[] = {{0.5, 0.5, true}, {1, 0.5, false}, {0, 0, true}, {1, 1, false}, {3, 3, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(pointInPolygon(square2d, c.x, c.y), c.inside);
    EXPECT_EQ(pointInPolygon(square3d, c.x, c.y), c.inside);
  }
  // This point lies outside the square but 0.005 from the corner (1, 1), which still counts as on
  // the vertex; at 0.01 it no longer does.
  EXPECT_TRUE(pointInPolygonOrOnVertex(square3d, OdGePoint3d(1.005, 1.0, 5.0)));
  EXPECT_FALSE(pointInPolygonOrOnVertex(square3d, OdGePoint3d(1.01, 1.0, 5.0)));
  EXPECT_FALSE(pointInPolygonOrOnVertex(square3d, OdGePoint3d(1.0, 1.0, 0.0)));  // z counts for the vertex test
  EXPECT_FALSE(pointInPolygon(OdGePoint2dArray(), 0, 0));
  EXPECT_FALSE(pointInPolygonOrOnVertex(OdGePoint3dArray(), OdGePoint3d(0, 0, 0)));
}

TEST(PointPolygon, StarHoleIsOutside)
{
  PolygonPoints star;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees join every second corner of a pentagon, so the lines cross and run
    // around the centre twice. Crossings are counted as even or odd, which puts the centre
    // outside; a winding count would put it inside. The point (0, 0.6) lies in the upper tip.
    const double a = (90 + i * 144) * M_PI / 180.0;
    star.push_back({std::cos(a), std::sin(a)});
  }
  EXPECT_FALSE(pointInPolygon(star, 0, 0));
  EXPECT_TRUE(pointInPolygon(star, 0, 0.6));
}

TEST(PointPolygon, PolarPointUsesTheStoredFactor)
{
  double x = 0, y = 0;
  polarPoint(x, y, 0, 0, 10, 90);
  // The routine turns degrees to radians with 0.017453, slightly less than the exact factor. For
  // 90 degrees the angle falls about 0.0000263 short of a right angle, so x is 0.000263 at radius
  // 10 instead of 0. A more exact factor would fail the next check.
  EXPECT_NEAR(x, 10 * std::cos(90 * 0.017453), 1e-12);
  EXPECT_NEAR(x, 0.000263, 1e-6);
  EXPECT_NEAR(y, 9.9999999965, 1e-9);
  double px = 0, py = 0;
  pointOnCircle(1, 2, 3, 45, px, py);
  polarPoint(x, y, 1, 2, 3, 45);
  // The comparison is exact, so both routines must use the same factor and the same calculation.
  // Note that pointOnCircle takes its results last and polarPoint takes them first.
  EXPECT_EQ(px, x);
  EXPECT_EQ(py, y);
}

} // namespace

namespace {

// Offers just the GetStream() that setBase64Target asks of an output file object. The object has
// to outlive the encoding, since the bytes are written to its stream later.
struct FileWithStream
{
  std::ostringstream stream;
  std::ostream* GetStream() { return &stream; }
};

TEST(Base64, TargetFromAnOutputFileObject)
{
  FileWithStream file;
  EXPECT_EQ(setBase64Target(file), 1);
  const unsigned char bytes[] = {'M', 'a', 'n'};
  base64_encode_buffer(bytes, 3);
  EXPECT_EQ(file.stream.str(), "TWFu\n");
}

} // namespace

namespace {

TEST(VersionDetection, RealDrawings)
{
  struct Case { const char* file; int release; const char* version; };
  const Case cases[] = {
    {"dwg/libredwg/r14/v.dwg", 14, "AC1014"},
    {"dwg/libredwg/example_2000.dwg", 2000, "AC1015"},
    {"dxf/libredwg/example_r12.dxf", 11, "AC1009"},
    {"dxf/libredwg/r10/entities.dxf", 10, "AC1006"},
    {"dxf/libredwg/r2.6/dim.dxf", 8, "AC1003"},
    {"dxf/libredwg/example_2000.dxf", 2000, "AC1015"},
  };
  int tested = 0;
  for (const Case& c : cases) {
    const std::string path = std::string(VT_TESTDATA) + "/" + c.file;
    // A drawing that is not there is passed over, so a partial set of test data still checks what
    // it has.
    if (!isRegularFile(path))
      continue;
    std::string version;
    CoutCapture out;
    EXPECT_EQ(getDwgVersion(path, version), c.release) << c.file;
    // The version is searched for and not compared whole, because a dxf file with "\r\n" line ends
    // returns it with the carriage return.
    EXPECT_NE(version.find(c.version), std::string::npos) << c.file;
    ++tested;
  }
  // Without this a run that found no drawing would count as passed.
  if (tested == 0)
    GTEST_SKIP() << "no real drawings in " VT_TESTDATA;
}

} // namespace
