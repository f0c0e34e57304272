// Helpers of the element tests: hand-made records and the V8 files of the
// shared test data.
#pragma once

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "OdGiDrawable.h"
#include "OdPlatformTypes.h"

namespace dgel
{
// Stores the low byte first: 0x1234 at 4 puts 0x34 in b[4] and 0x12 in b[5]. The put and get
// helpers index without a bounds check and never grow the buffer, so the caller must size it
// beforehand.
inline void putU16(std::vector<OdUInt8>& b, std::size_t at, OdUInt16 v)
{
  b[at] = static_cast<OdUInt8>(v);
  b[at + 1] = static_cast<OdUInt8>(v >> 8);
}
inline void putU32(std::vector<OdUInt8>& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}
inline void putI64(std::vector<OdUInt8>& b, std::size_t at, OdInt64 v)
{
  // The value is shifted as unsigned, so a negative one goes out as its two's complement bytes; -1
  // gives eight 0xFF bytes.
  for (int i = 0; i < 8; ++i)
    b[at + i] = static_cast<OdUInt8>(static_cast<OdUInt64>(v) >> (8 * i));
}
inline OdUInt16 getU16(const std::vector<OdUInt8>& b, std::size_t at)
{
  return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8));
}
inline OdUInt32 getU32(const std::vector<OdUInt8>& b, std::size_t at)
{
  OdUInt32 v = 0;
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  for (int i = 0; i < 4; ++i)
    v |= static_cast<OdUInt32>(b[at + i]) << (8 * i);
  return v;
}
inline OdInt64 getI64(const std::vector<OdUInt8>& b, std::size_t at)
{
  OdUInt64 v = 0;
  for (int i = 0; i < 8; ++i)
    v |= static_cast<OdUInt64>(b[at + i]) << (8 * i);
  return static_cast<OdInt64>(v);
}

// A graphic record of `size` bytes (header and display block, then
// zeros), attribute offset at the end of the fixed part `fixed`.
inline std::vector<OdUInt8> graphicRecord(OdInt16 type, OdUInt32 size, OdUInt32 fixed, OdUInt64 handle)
{
  // The size must be at least 28, because the handle fills bytes 20 to 27.
  std::vector<OdUInt8> r(size, 0);
  putU16(r, 4, static_cast<OdUInt16>(type));
  putU16(r, 6, 0x1000);
  // Both lengths count 16-bit words from byte 4 on: a size of 100 stores 48, and a fixed part of
  // 60 stores 28.
  putU32(r, 8, (size - 4) / 2);
  putU32(r, 12, (fixed - 4) / 2);
  for (int i = 0; i < 8; ++i)
    r[20 + i] = static_cast<OdUInt8>(handle >> (8 * i));
  return r;
}

// Drawing traits that remember what they were given.
class RecordingTraits : public OdGiSubEntityTraits
{
public:
  OdCmEntityColor given;
  // Set only by setTrueColor; a colour passed to setColor leaves no trace here.
  bool colorSet = false;
  // Stays at -100 until setLineWeight is called, so a test can tell that no weight was given.
  int weight = -100;
  OdGiTransparency transparencyGiven;
  void setColor(OdUInt16) override {}
  void setTrueColor(const OdCmEntityColor& c) override
  {
    given = c;
    colorSet = true;
  }
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setSelectionMarker(OdGiSelectionMarker) override {}
  void setFillType(OdGiFillType) override {}
  void setLineWeight(int w) override { weight = w; }
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDbStub*) override {}
  void setTransparency(const OdGiTransparency& t) override { transparencyGiven = t; }
  void setDrawFlags(OdUInt32) override {}
  void setMaterial(OdDbStub*) override {}
  OdUInt16 color() const override { return 0; }
  OdCmEntityColor trueColor() const override { return given; }
  OdDbStub* layer() const override { return nullptr; }
  OdDbStub* lineType() const override { return nullptr; }
  OdGiFillType fillType() const override { return kOdGiFillNever; }
  int lineWeight() const override { return weight; }
  double lineTypeScale() const override { return 1.0; }
  double thickness() const override { return 0.0; }
  OdDbStub* plotStyleName() const override { return nullptr; }
  // Returns a default value whatever was set; tests read transparencyGiven instead.
  OdGiTransparency transparency() const override { return OdGiTransparency(); }
  OdUInt32 drawFlags() const override { return 0; }
  OdDbStub* material() const override { return nullptr; }
};

inline std::string v8Folder()
{
  return std::string(VT_TESTDATA) + "/dgn/v8";
}

// Every readable V8 file (protected files, named *.i.dgn, left out).
inline std::vector<std::string> v8Files()
{
  std::vector<std::string> files;
  for (const char* sub : {"/mspython", "/tika"})
  {
    const std::string dir = v8Folder() + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        // The length test keeps size() - 6 from wrapping on short names. Only the ending counts,
        // so "a.i.dgn.bak" is kept, and names without a .dgn ending are kept too.
        if (name[0] == '.' || (name.size() > 6 && name.compare(name.size() - 6, 6, ".i.dgn") == 0))
          continue;
        files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  // readdir promises no order; sorting the full paths makes runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// Opens the file for reading, so one that is there but cannot be opened counts as absent.
inline bool fileExists(const std::string& path)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f)
    std::fclose(f);
  return f != nullptr;
}
} // namespace dgel
