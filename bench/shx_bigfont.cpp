// Draws one million characters of a big font made here (7,000 two-byte
// characters, each a few strokes, an arc and a placed subshape) into a
// counting geometry sink and prints the characters drawn per second.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "OdGiGeometry.h"
#include "OdMemoryStream.h"
#include "OdShxFont.h"

namespace
{
typedef std::vector<std::uint8_t> Bytes;

// Appends the low 16 bits, low byte first: 0x8140 becomes 0x40, 0x81.
void u16(Bytes& b, unsigned v)
{
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}

// Appends four bytes, lowest first: 0x00012345 becomes 45 23 01 00.
void u32(Bytes& b, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}

// Lays the font out as a header, an index of 8-byte entries and then the shape bodies. It also
// fills codes, which must come in empty, with the characters main draws.
Bytes makeBigFont(std::vector<unsigned>& codes)
{
  // 31 lead bytes with 189 trail bytes each give 5,859 codes, so the ranges end the loops, not the
  // limit.
  for (unsigned lead = 0x81; lead <= 0x9F && codes.size() < 7000; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFC && codes.size() < 7000; ++trail)
      codes.push_back((lead << 8) | trail);
  // Radicals shared as subshapes: 1 to 16.
  std::vector<std::pair<unsigned, Bytes>> shapes;
  // The numbers 1 to 16 lie below the lowest character code, 0x8140, so the two kinds of shape
  // cannot collide in the index.
  for (unsigned r = 1; r <= 16; ++r)
    shapes.push_back({r, Bytes{'R', 0, 0x44, 0x40, std::uint8_t(0x10 + r % 4 * 0x10 + 0x0C), 0x42, 0}});
  for (std::size_t i = 0; i < codes.size(); ++i)
  {
    // Wraps at 256, so bodies repeat. For i = 300, k is 44: the divisor byte is 3, the stroke byte
    // 0x2C and the radical 13. The radical stays within the 1 to 16 defined above.
    const std::uint8_t k = std::uint8_t(i);
    Bytes p = {'K', 0, 2, 8, std::uint8_t(1 + k % 3), 1, 1,
               0x44, 0x40, 0x4C, std::uint8_t(0x20 | (k & 15)), 0x14, 0x2A,
               10, 2, 0x12,                                       // an arc of two octants
               7, 0, 0, std::uint8_t(1 + k % 16), 4, 0, 8, 8,     // a radical in the right half
               2, 8, 10, 0, 0};
    shapes.push_back({codes[i], p});
  }
  Bytes b;
  const char head[] = "StrokeFont bigfont 1.0\r\n\x1a";
  // The - 1 leaves out the string's terminating null.
  b.insert(b.end(), head, head + sizeof head - 1);
  u16(b, 0);
  u16(b, unsigned(shapes.size()));
  u16(b, 1);
  u16(b, 0x81);
  u16(b, 0x9F);
  // Must be taken after the last header field and before the first index entry, since b.size()
  // stands for the header length here. Each entry takes 2 + 2 + 4 bytes.
  const std::uint32_t dataStart = std::uint32_t(b.size() + 8 * shapes.size());
  Bytes data = {'B', 'E', 'N', 'C', 'H', 0, 16, 0, 0, 16, 0};
  for (const auto& s : shapes)
  {
    u16(b, s.first);
    u16(b, unsigned(s.second.size()));
    // Taken before the body is appended, so data.size() is where that body starts; the first one
    // lies 11 bytes into the data.
    u32(b, dataStart + std::uint32_t(data.size()));
    data.insert(data.end(), s.second.begin(), s.second.end());
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

class CountingSink : public OdGiGeometry
{
public:
  // Needs n of at least 1, because it reads the last point.
  void polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    vertices += std::uint64_t(n);
    last = pts[n - 1].x;
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
    ++arcs;
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override { ++arcs; }
  std::uint64_t vertices = 0, arcs = 0;
  double last = 0;
};
} // namespace

// Only the drawing loop is timed; building and loading the font come before the clock starts. A
// single failed character makes the exit status 1.
int main()
{
  std::vector<unsigned> codes;
  const Bytes bytes = makeBigFont(codes);
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  stream->putBytes(bytes.data(), bytes.size());
  OdString reason;
  OdFontPtr font = odShxLoadFont(stream.get(), &reason);
  if (font.isNull())
  {
    std::fprintf(stderr, "the benchmark font did not load: %ls\n", reason.c_str());
    return 1;
  }
  OdShxFont* shx = static_cast<OdShxFont*>(font.get());
  CountingSink sink;
  OdShxTextState state;
  OdShxTextParams params;
  const long total = 1000000;
  long failed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < total; ++i)
  {
    OdGePoint2d advance;
    // The stride 7919 shares no factor with the 5,859 codes, so each is drawn once before any
    // repeats, in scattered order: indexes 0, 2060, 4120, 321 and so on.
    if (shx->drawCharacter(OdChar(codes[std::size_t(i * 7919) % codes.size()]), advance, &sink, params, &state) != 0)
      ++failed;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld characters in %.3f s: %.0f characters per second (%llu vertices, %llu arcs, %ld failed)\n", total,
              seconds, total / seconds, static_cast<unsigned long long>(sink.vertices),
              static_cast<unsigned long long>(sink.arcs), failed);
  return failed ? 1 : 0;
}
