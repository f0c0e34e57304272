// Line-style resource files made by hand: resources in their stored layout
// and the file around them (prefix, header, type directory, resource tables).
#pragma once

#include "RscFixtures.h"

namespace rsctest
{
// The codes serve both as RscType::code in the type directory and as the type in components,
// symbols and name entries. kLsNM marks a name table and has no type index of its own.
enum : std::uint32_t
{
  kL8PS = 0x6C385053,
  kLsPS = 0x6C735053,
  kLsLS = 0x6C734C53,
  kLsLP = 0x6C734C50,
  kLsLC = 0x6C734C43,
  kLsNM = 0x6C734E4D
};

// Writes the 140 bytes that start every resource here except a name table: 128 for the
// description, then three words. resize fills a short description with zeros and cuts a longer
// one, so the fields behind it keep their offsets.
inline void head(Bytes& b, const std::string& description)
{
  std::string d = description;
  d.resize(128, '\0');
  b.text(d);
  b.u32(0x11111111); b.u32(0x22222222);   // head value
  b.u32(0x33333333);                      // head word
}

struct Stroke
{
  double length;
  bool dash;
};

inline std::vector<std::uint8_t> lineCode(const std::vector<Stroke>& strokes, double phase = 0.0)
{
  Bytes b;
  head(b, "line code");
  b.u32(0);
  b.f64(phase);
  for (int i = 0; i < 5; ++i)
    b.f64(0);
  b.u32(0x9); b.u32(0); b.u32(0);
  b.u32(std::uint32_t(strokes.size()));
  for (const Stroke& s : strokes)
  {
    b.f64(s.length); b.f64(0.5); b.f64(0.25);
    b.zeros(20);
    // The last four of a stroke's 48 bytes: the dash flag comes first and the cap code, 3, third.
    b.u8(s.dash ? 1 : 0); b.u8(0); b.u8(3); b.u8(0);
  }
  return b.b;
}

struct Component
{
  std::uint32_t type;
  std::uint32_t id;
  double offset;
};

inline std::vector<std::uint8_t> compound(const std::vector<Component>& components)
{
  Bytes b;
  head(b, "compound");
  b.zeros(32);
  // One component makes the resource 140 + 32 + 4 + 56 = 232 bytes, which is why a declared size
  // of 200 is too short and 300 leaves 68 to skip.
  b.u32(std::uint32_t(components.size()));
  for (const Component& c : components)
  {
    b.u32(c.type); b.u32(std::uint32_t(c.id)); b.zeros(16); b.f64(c.offset); b.zeros(24);
  }
  return b.b;
}

struct Symbol
{
  std::uint32_t type;
  std::uint32_t id;
  unsigned stroke;
  unsigned flags;
  double x, y, rotation;
};

inline std::vector<std::uint8_t> linePoint(std::uint32_t lcType, std::int32_t lcId, const std::vector<Symbol>& symbols)
{
  Bytes b;
  head(b, "line point");
  b.u32(0); b.f64(0); b.u32(lcType); b.u32(std::uint32_t(lcId)); b.u32(0);
  b.u32(std::uint32_t(symbols.size()));
  for (const Symbol& s : symbols)
  {
    b.u32(s.type); b.u32(std::uint32_t(s.id)); b.u16(s.stroke); b.u16(s.flags); b.u32(0);
    b.f64(s.x); b.f64(s.y); b.zeros(24); b.f64(s.rotation); b.zeros(24);
  }
  return b.b;
}

inline std::vector<std::uint8_t> pointSymbol(double scale, const std::vector<std::uint8_t>& elementBytes)
{
  Bytes b;
  head(b, "symbol");
  b.u32(0);
  // The first three values are the low corner and the next three the high one, a range of 2 by 1.
  for (double v : {-1.0, -0.5, 0.0, 1.0, 0.5, 0.0, 0.0, 0.0, 0.0})
    b.f64(v);
  b.f64(scale);
  b.zeros(96);
  b.u32(1);
  b.u32(std::uint32_t(elementBytes.size()));
  b.b.insert(b.b.end(), elementBytes.begin(), elementBytes.end());
  return b.b;
}

struct NameEntry
{
  std::uint32_t type;
  std::uint32_t id;
  std::string name;
  // Words between this field and the name length, type and id included: 7 means those two and 20
  // zero bytes. Below 2 both are still written, so the entry contradicts its own count.
  std::uint32_t words = 7;
  bool pad = true;
};

inline std::vector<std::uint8_t> nameTable(const std::vector<NameEntry>& names, std::uint32_t version = 7)
{
  Bytes b;
  b.u32(version);
  b.u32(std::uint32_t(names.size()));
  for (const NameEntry& n : names)
  {
    b.u32(n.words); b.u32(n.type); b.u32(n.id);
    b.zeros(4 * (n.words >= 2 ? n.words - 2 : 0));
    b.u32(std::uint32_t(n.name.size()));
    b.text(n.name);
    // The padding depends on the name length alone: 6 bytes get 2 zeros, 8 get none.
    if (n.pad)
      b.zeros((4 - n.name.size() % 4) % 4);
  }
  return b.b;
}

struct RscResource
{
  std::uint32_t id;
  std::vector<std::uint8_t> data;
  std::int64_t at = -1;     // set: the entry points there instead of at data
  std::int64_t size = -1;   // set: the size the entry declares
};

struct RscType
{
  std::uint32_t code;
  std::vector<RscResource> resources;
};

// Lays out the header, all resource data, one table per type and last the directory. The first
// resource starts at 64 + 12 + 12 = 88, so a test can aim an entry's at there.
inline std::vector<std::uint8_t> buildLineStyleFile(const std::vector<RscType>& types, std::uint32_t version = 10)
{
  Bytes f;
  f.zeros(64);
  f.u32(0); f.u32(0); f.u32(0x72466C35);
  const std::size_t dirAt = f.size();
  // The first word is a placeholder until the directory's position is known; the type count after
  // it lies at byte 80.
  f.u32(0); f.u32(std::uint32_t(types.size())); f.u32(version);
  std::vector<std::vector<std::uint32_t>> offsets;
  for (const RscType& t : types)
  {
    offsets.emplace_back();
    for (const RscResource& r : t.resources)
    {
      // Taken before the data is appended. A resource without data adds no bytes, so many entries
      // can share one resource through at.
      offsets.back().push_back(std::uint32_t(f.size()));
      f.b.insert(f.b.end(), r.data.begin(), r.data.end());
      f.align4();
    }
  }
  std::vector<std::uint32_t> tableAt;
  for (std::size_t i = 0; i < types.size(); ++i)
  {
    tableAt.push_back(std::uint32_t(f.size()));
    for (std::size_t j = 0; j < types[i].resources.size(); ++j)
    {
      const RscResource& r = types[i].resources[j];
      f.u32(0); f.u32(r.id); f.u32(r.at >= 0 ? std::uint32_t(r.at) : offsets[i][j]);
      // The declared size leaves out the bytes that align4 added.
      f.u32(r.size >= 0 ? std::uint32_t(r.size) : std::uint32_t(r.data.size())); f.zeros(16);
    }
  }
  f.put32(dirAt, std::uint32_t(f.size()));
  for (std::size_t i = 0; i < types.size(); ++i)
  {
    f.u32(0); f.u32(types[i].code); f.u32(std::uint32_t(types[i].resources.size())); f.u32(tableAt[i]);
    f.u32(0); f.u32(0);
  }
  return f.b;
}
} // namespace rsctest
