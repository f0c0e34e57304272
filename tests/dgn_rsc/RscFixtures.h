// Resource files made by hand for the tests: a little-endian byte writer
// with patching, and builders of resource font files and line-style
// resource files laid out as the readers expect them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OdString.h"

namespace rsctest
{
struct Bytes
{
  std::vector<std::uint8_t> b;
  std::size_t size() const { return b.size(); }
  void u8(unsigned v) { b.push_back(std::uint8_t(v)); }
  void u16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
  void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
  void i16(int v) { u16(unsigned(std::uint16_t(std::int16_t(v)))); }
  void f64(double v) { std::uint64_t x; std::memcpy(&x, &v, 8); u32(std::uint32_t(x)); u32(std::uint32_t(x >> 32)); }
  void zeros(std::size_t n) { b.insert(b.end(), n, 0); }
  void text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
  void align4() { while (b.size() % 4) u8(0); }
  void put32(std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i)); }
};

// ---- Resource font files ----

struct FontChar
{
  unsigned code = 0;
  unsigned advance = 0;
  std::vector<int> words;   // stroke words
  int storedSize = -1;      // glyph size as stored; -1: 12 + 2 * words
};

struct FontFixture
{
  std::uint32_t number = 0;
  std::string name;
  std::string indexName;     // name in the index list (defaults to name)
  std::uint32_t index = 0;   // per-font table position
  bool listed = true;        // has an entry in the name list
  unsigned flags = 0, emSize = 0, cellHeight = 0, fallbackHeight = 0, defaultWidth = 0, spaceWidth = 0,
           substitute = 0;
  std::vector<FontChar> chars;
};

inline void nameField(Bytes& out, const std::string& name, std::uint32_t alignment, bool zeroLength = false)
{
  if (zeroLength)
    out.u32(0);
  out.u32(std::uint32_t(name.size() + 1));
  out.text(name);
  out.u8(0);
  const std::size_t consumed = name.size() + 1;
  if (alignment != 1 && consumed % 4)
    out.zeros(4 - consumed % 4);
}

// A resource font file; per-font tables have 32-byte entries at index.
inline std::vector<std::uint8_t> buildFontFile(const std::vector<FontFixture>& fonts, std::uint32_t alignment = 4,
                                               std::vector<unsigned> specialCodes = {}, bool zeroLengthNames = false)
{
  Bytes f;
  f.zeros(76);
  f.u32(0);                         // directory offset, patched
  const std::size_t dirCountAt = f.size();
  f.u32(0);
  f.u32(alignment);
  f.align4();
  std::uint32_t tableSlots = 0;
  for (const FontFixture& s : fonts)
    tableSlots = std::max(tableSlots, s.index + 1);

  struct Chunk { std::uint32_t tag; std::size_t at; };
  std::vector<Chunk> chunks;
  auto chunkHeader = [&](std::uint32_t tag) {
    chunks.push_back({tag, f.size()});
  };

  // Font list.
  chunkHeader(0x66744C42);
  f.u32(0); f.u32(0); f.u32(std::uint32_t(f.size() + 4));
  f.u32(0);
  f.u32(std::uint32_t(fonts.size()));
  for (const FontFixture& s : fonts)
  {
    f.u32(0); f.u32(0); f.u32(s.number);
    nameField(f, s.name, alignment, zeroLengthNames);
  }
  f.align4();
  // Names and table positions.
  chunkHeader(0x66744E4D);
  f.u32(0); f.u32(0); f.u32(std::uint32_t(f.size() + 4));
  f.u32(0);
  std::uint32_t listed = 0;
  for (const FontFixture& s : fonts)
    listed += s.listed ? 1 : 0;
  f.u32(listed);
  for (const FontFixture& s : fonts)
    if (s.listed)
    {
      f.u32(0); f.u32(0); f.u32(s.index);
      nameField(f, s.indexName.empty() ? s.name : s.indexName, alignment);
    }
  f.align4();
  if (!specialCodes.empty())
  {
    chunkHeader(0x66744652);
    f.u32(0); f.u32(0); f.u32(std::uint32_t(f.size() + 8)); f.u32(std::uint32_t(4 * specialCodes.size()));
    for (unsigned c : specialCodes)
    {
      f.u16(0);
      f.u16(c);
    }
  }
  // Per-font tables: reserve 32 bytes per slot for each of the four tables.
  const std::uint32_t tags[4] = {0x66744844, 0x66744348, 0x66745643, 0x6674564F};
  std::size_t tableAt[4];
  for (int t = 0; t < 4; ++t)
  {
    chunkHeader(tags[t]);
    chunks.back().at = f.size();
    tableAt[t] = f.size();
    f.zeros(32 * tableSlots);
  }
  for (const FontFixture& s : fonts)
  {
    const std::size_t slot = 32 * s.index;
    // Header block.
    f.put32(tableAt[0] + slot + 8, std::uint32_t(f.size()));
    std::vector<std::uint8_t> header(96, 0);
    auto hw = [&](unsigned off, unsigned v) { header[off] = std::uint8_t(v); header[off + 1] = std::uint8_t(v >> 8); };
    hw(18, s.flags); hw(32, unsigned(s.chars.size())); hw(38, s.substitute); hw(50, s.fallbackHeight);
    hw(52, s.emSize); hw(54, s.cellHeight); hw(56, s.defaultWidth); hw(60, s.spaceWidth);
    f.b.insert(f.b.end(), header.begin(), header.end());
    // Characters.
    f.put32(tableAt[1] + slot + 8, std::uint32_t(f.size()));
    f.put32(tableAt[1] + slot + 12, std::uint32_t(20 * s.chars.size()));
    for (const FontChar& c : s.chars)
    {
      f.u16(c.code); f.u16(c.advance); f.u16(0); f.u16(0); f.zeros(12);
    }
    // Glyph data and directory.
    const std::size_t base = f.size();
    f.put32(tableAt[2] + slot + 8, std::uint32_t(base));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> dir;
    for (const FontChar& c : s.chars)
    {
      const std::uint32_t offset = std::uint32_t(f.size() - base);
      f.zeros(12);
      for (int w : c.words)
        f.i16(w);
      dir.push_back({offset, c.storedSize >= 0 ? std::uint32_t(c.storedSize) : std::uint32_t(12 + 2 * c.words.size())});
    }
    f.align4();
    f.put32(tableAt[3] + slot + 8, std::uint32_t(f.size()));
    for (auto& d : dir)
    {
      f.u32(d.first);
      f.u32(d.second);
    }
  }
  // Directory.
  f.put32(76, std::uint32_t(f.size()));
  f.put32(dirCountAt, std::uint32_t(chunks.size()));
  for (const Chunk& c : chunks)
  {
    f.u32(0); f.u32(c.tag); f.u32(1); f.u32(std::uint32_t(c.at)); f.u32(0); f.u32(0);
  }
  return f.b;
}

// A closed square run of side `s` at (x, y), counter-clockwise.
inline std::vector<int> squareRun(int x, int y, int s)
{
  return {1, 5, x, y, x + s, y, x + s, y + s, x, y + s, x, y};
}

inline std::vector<int> concat(std::vector<int> a, const std::vector<int>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A file in the temporary folder, removed with the fixture.
struct TempFile
{
  std::string path;
  explicit TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes = {})
  {
    path = std::string(::testing::TempDir()) + name;
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp)
    {
      if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
      std::fclose(fp);
    }
  }
  ~TempFile() { std::remove(path.c_str()); }
  OdString od() const { return OdString(path, CP_UTF_8); }
};
} // namespace rsctest
