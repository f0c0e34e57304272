// Fuzzes the DWG reader: the first byte picks the entry point, the rest is
// the input. Whole files exercise version detection, section locators, the
// 2004 page and section maps and every object; the other entries reach the
// decompressors, the object map and single objects directly (of classes
// decoded by value too), and the last but one reads a file into a database
// the way a recover does, saves it as DWG and reads the copy back; the last
// compresses the input as a page and checks that it decompresses to the
// same bytes. Bits 3 to 5 of the mode pick the version of the classes and
// the single objects.
//
// Seeds: small whole files, and the object maps, class lists and single
// objects of every real drawing, which the program takes out of them
// itself when started with VT_FUZZ_EXTRACT_SEEDS naming a folder and the
// drawings as arguments: an object costs a run a fraction of what its whole
// drawing does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "OdError.h"
#include "dwg/DwgCompression.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"
#include "FuzzSeedFolder.h"

namespace
{
const DwgVersion kVersions[] = {DwgVersion::kR13,  DwgVersion::kR14,  DwgVersion::kR2000, DwgVersion::kR2004,
                                DwgVersion::kR2007, DwgVersion::kR2010, DwgVersion::kR2013, DwgVersion::kR2018};

// The mode byte of entry `entry` (0 to 7) for the version.
int modeOf(int entry, DwgVersion version)
{
  for (int v = 0; v < 8; ++v)
    if (kVersions[v] == version)
      return entry + 8 * v;
  return -1;
}

// Objects of one type and version kept as seeds: a few differ in their
// flags and optional parts; more of them only repeat those.
constexpr int kObjectsPerType = 3;
// The largest input recovered, saved and read again.
constexpr std::size_t kLargestRecovered = 32768;
// Object maps, class lists and objects past this size are left out: those
// of the large drawings hold nothing the smaller ones lack but their
// number.
constexpr std::size_t kLargestPart = 4096;

void extractSeeds(const char* folder, int argc, char** argv)
{
  int made = 0;
  auto put = [&](int mode, const OdUInt8* bytes, std::size_t n) {
    if (n > kLargestPart)
      return;
    std::string seed(1, static_cast<char>(mode));
    seed.append(reinterpret_cast<const char*>(bytes), n);
    writeFuzzSeed(folder, "seed" + std::to_string(made++), seed);
  };
  std::map<std::pair<int, int>, int> perType;
  for (int i = 1; i < argc; ++i)
  {
    std::ifstream f(argv[i], std::ios::binary);
    const std::vector<OdUInt8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    try
    {
      const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
      const int classesMode = modeOf(4, file.version());
      if (classesMode < 0)
        continue;                                   // no sections of objects before R13
      const std::vector<OdUInt8>& classSection = file.section(kDwgSectionClasses);
      const std::vector<OdUInt8>& map = file.section(kDwgSectionHandles);
      const std::vector<OdUInt8>& objects = file.section(kDwgSectionObjects);
      put(classesMode | (file.maintenanceVersion() >= 5 ? 0x40 : 0), classSection.data(), classSection.size());
      put(3, map.data(), map.size());
      std::vector<std::string> problems;
      const std::vector<DwgClass> classes = DwgDrawing::readClasses(
          classSection, file.version(), file.maintenanceVersion(), file.codePage(), problems);
      for (const auto& entry : DwgDrawing::readObjectMap(map, problems))
      {
        if (entry.second >= objects.size())
          continue;
        try
        {
          const DwgObject object = DwgDrawing::readObject(objects, entry.second, file.version(), file.codePage(), classes);
          // The target's own classes stand in for a file's: only objects
          // of the fixed types read the same there.
          if (object.type >= 500 || ++perType[{modeOf(5, file.version()), object.type}] > kObjectsPerType)
            continue;
          // Its size, from 2010 on the size of its handle stream, its data
          // and its CRC.
          DwgBitReader head(objects.data() + entry.second, objects.size() - entry.second, file.version());
          const OdUInt32 size = head.readMS();
          if (file.version() >= DwgVersion::kR2010)
            head.readUMC();
          const std::size_t end = entry.second + head.bitPosition() / 8 + size + 2;
          if (end <= objects.size())
            put(modeOf(5, file.version()), objects.data() + entry.second, end - entry.second);
        }
        catch (const OdError&)
        {
        }
      }
    }
    catch (const OdError&)
    {
      std::fprintf(stderr, "%s could not be read\n", argv[i]);
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  const uint8_t mode = data[0];
  const uint8_t* in = data + 1;
  const size_t n = size - 1;
  try
  {
    switch (mode % 8)
    {
    case 7:
    {
      if (n >= 1 && n <= 3)
        break;                                      // no page of the form is that short
      const std::vector<OdUInt8> packed = dwgCompressR2004(in, n);
      std::vector<OdUInt8> out(n + 16);
      const std::size_t got = dwgDecompressR2004(packed.data(), packed.size(), out.data(), out.size());
      if (got != n || (n && std::memcmp(out.data(), in, n) != 0))
        std::abort();
      break;
    }
    case 6:
    {
      // The whole road into the database, recovering, for small drawings:
      // a recover, a save and a second read of a large one would take
      // the time of hundreds of other inputs, and its reading is fuzzed
      // by the other entries.
      if (n > kLargestRecovered)
        break;
      OdDbAuditInfo audit;
      OdDbDatabasePtr pDb = odDbReadDwg(in, n, &audit);
      // What was read saves as DWG, and the copy reads back whole: a file
      // the writer makes that its own reader refuses is a fault.
      static const OdDb::DwgVersion kWritten[] = {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32};
      const DwgWriteResult copy = odDbWriteDwg(pDb.get(), kWritten[(mode / 8) % 5]);
      try
      {
        odDbReadDwg(copy.bytes.data(), copy.bytes.size());
      }
      catch (const OdError&)
      {
        std::abort();
      }
      break;
    }
    case 0:
    {
      const DwgFile file = DwgFile::open(in, n);
      DwgDrawing::read(file);
      break;
    }
    case 1:
    {
      std::vector<OdUInt8> out(0x7400);
      dwgDecompressR2004(in, n, out.data(), out.size());
      break;
    }
    case 2:
    {
      std::vector<OdUInt8> out(0x7400);
      dwgDecompressR2007(in, n, out.data(), out.size());
      break;
    }
    case 3:
    {
      std::vector<std::string> problems;
      DwgDrawing::readObjectMap(std::vector<OdUInt8>(in, in + n), problems);
      break;
    }
    case 4:
    {
      std::vector<std::string> problems;
      DwgDrawing::readClasses(std::vector<OdUInt8>(in, in + n), kVersions[(mode / 8) % 8], mode & 0x40 ? 5 : 0,
                              CP_ANSI_1252, problems);
      break;
    }
    default:
    {
      // With the top bit of the mode the classes are ones the reader
      // decodes by value (tables, multileaders), else nameless ones.
      static const char* const kNamed[] = {"ACAD_TABLE", "MULTILEADER", "MLEADERSTYLE"};
      std::vector<DwgClass> classes(3);
      for (int i = 0; i < 3; ++i)
      {
        classes[i].number = 500 + i;
        classes[i].isEntity = (mode & 0x80) ? i < 2 : i == 1;
        if (mode & 0x80)
          classes[i].dxfName = kNamed[i];
      }
      DwgDrawing::readObject(std::vector<OdUInt8>(in, in + n), 0, kVersions[(mode / 8) % 8], CP_ANSI_1252, classes);
      break;
    }
    }
  }
  catch (const OdError&)
  {
  }
  return 0;
}
