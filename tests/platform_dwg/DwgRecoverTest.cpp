// Damaged copies of real drawings: each is read as far as it goes, with the
// damage reported, or refused with a clear error; never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "DwgTestFiles.h"
#include "OdError.h"
#include "dwg/DwgDrawing.h"

namespace fs = std::filesystem;

namespace {

// Reads a damaged copy. Returns true when a drawing came out, and then
// checks it reports the damage unless nothing was lost.
bool readDamaged(const std::vector<OdUInt8>& bytes, std::string* problem = nullptr)
{
  // An OdError counts as an accepted refusal here. Any other exception type is not caught, so it
  // leaves this helper and fails the calling test.
  try
  {
    const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
    const DwgDrawing drawing = DwgDrawing::read(file);
    // The caller's string is left as it was when the drawing came out with no problems. A caller
    // can therefore start with an empty string and test it afterwards to learn whether damage was
    // reported.
    if (problem && !drawing.problems().empty())
      *problem = drawing.problems().front();
    return true;
  }
  catch (const OdError& error)
  {
    // A refusal must carry a text. This is checked here so that callers which ignore the return
    // value still get the check.
    EXPECT_FALSE(error.description().isEmpty());
    if (problem)
      *problem = error.description().toUtf8();
    return false;
  }
}

// The samples lie on both sides of the R2004 boundary, so both branches of the object damage test
// are run.
const char* const kSamples[] = {"libredwg/example_r14.dwg", "libredwg/example_2000.dwg",
                                "libredwg/example_2004.dwg", "libredwg/example_2018.dwg"};

TEST(DwgRecover, DamagedObjectsAreReportedAndTheRestRead)
{
  for (const char* name : kSamples)
  {
    const fs::path path = testdataDir() / "dwg" / name;
    if (!fs::exists(path))
      GTEST_SKIP() << "no test data under " << testdataDir();
    const std::vector<OdUInt8> original = readAll(path);
    const DwgFile file = DwgFile::open(original.data(), original.size());
    const DwgDrawing clean = DwgDrawing::read(file);
    // The undamaged file must read without problems. Otherwise a problem found after the damage
    // would prove nothing.
    ASSERT_TRUE(clean.problems().empty()) << name;
    if (file.version() >= DwgVersion::kR2004)
    {
      // Objects of these files live in compressed pages; damage the
      // decompressed section instead and read the objects from it.
      std::vector<OdUInt8> objects = file.section(kDwgSectionObjects);
      // The counter picks the map entries 7, 14, 21 and so on. In each, four bytes are
      // overwritten, from offset + 2 to offset + 5, and the first two bytes stay intact. An entry
      // too close to the end of the section is passed over, which keeps the fill inside the
      // buffer.
      std::size_t damaged = 0;
      for (const auto& entry : clean.objectMap())
        if (++damaged % 7 == 0 && entry.second + 6 < objects.size())
          std::fill(objects.begin() + entry.second + 2, objects.begin() + entry.second + 6, 0xFF);
      std::size_t read = 0, noticed = 0;
      for (const auto& entry : clean.objectMap())
      {
        try
        {
          // Only the object bytes are damaged. The offsets, code page and classes come from the
          // clean reading, so a failure here is due to the object itself.
          const DwgObject o = DwgDrawing::readObject(objects, entry.second, file.version(), file.codePage(), clean.classes());
          ++read;
          const DwgObject* before = clean.object(entry.first);
          // An object that reads without an exception still counts as noticed if its body failed,
          // or its handle or type differs from the clean reading. Such an object adds to both
          // counters.
          noticed += (o.bodyError || o.handle != entry.first || !before || o.type != before->type) ? 1 : 0;
        }
        catch (const OdError&)
        {
          ++noticed;                                // refused with a reason: as good
        }
      }
      // Damage to one object in seven must not spoil its neighbours, so more than half of the map
      // has to read without an exception.
      EXPECT_GT(read, clean.objectMap().size() / 2) << name;
      EXPECT_GT(noticed, 0u) << name;
      continue;
    }
    // R13-R2000: objects are file bytes. Overwrite a few objects' data.
    std::vector<OdUInt8> copy = original;
    // Entries 5, 10, 15 and so on lose seven bytes, from offset + 3 to offset + 9. The map offsets
    // can be used directly as positions in the file copy.
    std::size_t n = 0;
    for (const auto& entry : clean.objectMap())
      if (++n % 5 == 0 && entry.second + 10 < copy.size())
        std::fill(copy.begin() + entry.second + 3, copy.begin() + entry.second + 10, 0xA5);
    const DwgDrawing damaged = DwgDrawing::read(DwgFile::open(copy.data(), copy.size()));
    EXPECT_FALSE(damaged.problems().empty()) << name;
    // Half is a loose bound: one object in five is hit at most, and the rest should still be read.
    EXPECT_GT(damaged.objects().size(), clean.objects().size() / 2) << name;
  }
}

TEST(DwgRecover, DamagedMapsAndHeadersGiveARepairedDrawingOrAClearError)
{
  for (const char* name : kSamples)
  {
    const fs::path path = testdataDir() / "dwg" / name;
    if (!fs::exists(path))
      GTEST_SKIP() << "no test data under " << testdataDir();
    const std::vector<OdUInt8> original = readAll(path);
    // Truncated files.
    for (int percent : {5, 30, 60, 90, 99})
    {
      // The multiplication comes before the integer division, so small percentages keep their
      // precision: 5% of 1050 bytes is 5250 / 100, which keeps 52 bytes.
      std::vector<OdUInt8> cut(original.begin(), original.begin() + original.size() * percent / 100);
      std::string problem;
      const bool read = readDamaged(cut, &problem);
      // Refusing a cut file is fine, and its message was checked in readDamaged. A drawing that
      // does come out must say that something is missing.
      if (read)
      {
        EXPECT_FALSE(problem.empty()) << name << " cut at " << percent << "%";
      }
    }
    // A damaged header region (locators, encrypted header, page maps).
    for (std::size_t at : {0x15u, 0x20u, 0x80u, 0x90u, 0xC0u})
    {
      std::vector<OdUInt8> copy = original;
      // XOR with a nonzero constant changes every byte it touches, whatever the byte held, where a
      // plain overwrite might leave it as it was. For 0x15 the damaged bytes are 0x15 to 0x1C.
      for (std::size_t i = at; i < at + 8 && i < copy.size(); ++i)
        copy[i] ^= 0x5A;
      // The result is ignored because both outcomes are acceptable for a damaged header.
      readDamaged(copy);
    }
  }
}

TEST(DwgRecover, ALostObjectMapIsRebuiltByWalkingTheObjects)
{
  // Every version: the walk finds the objects the map lists, at the same
  // offsets.
  for (const char* name : {"libredwg/example_r14.dwg", "libredwg/example_2000.dwg", "libredwg/example_2007.dwg",
                           "libredwg/example_2018.dwg"})
  {
    const fs::path path = testdataDir() / "dwg" / name;
    if (!fs::exists(path))
      GTEST_SKIP() << "no test data under " << testdataDir();
    const std::vector<OdUInt8> bytes = readAll(path);
    const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
    const DwgDrawing clean = DwgDrawing::read(file);
    std::vector<std::string> problems;
    // The walk gets the object section and the version but not the map, so its result is
    // independent of the map it is compared with.
    const std::map<OdUInt64, OdUInt64> found =
      DwgDrawing::scanObjects(file.section(kDwgSectionObjects), file.version(), problems);
    std::size_t same = 0;
    for (const auto& [handle, offset] : clean.objectMap())
    {
      const auto it = found.find(handle);
      same += (it != found.end() && it->second == offset) ? 1 : 0;
    }
    // This is a 99% threshold in integers: with 1000 listed handles at least 990 must be found at
    // their exact offset. Objects the walk finds beyond the map do not count against it.
    EXPECT_GE(same * 100, clean.objectMap().size() * 99) << name;
  }

  // A 2000 file whose map is wiped is read from the walk, with the damage
  // reported.
  const fs::path path = testdataDir() / "dwg/libredwg/example_2000.dwg";
  std::vector<OdUInt8> bytes = readAll(path);
  const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
  // The yardstick has to be read before the bytes are wiped below.
  const DwgDrawing clean = DwgDrawing::read(file);
  const std::vector<OdUInt8>& map = file.section(kDwgSectionHandles);
  // The map section is located by its content, which works because this file holds it as plain
  // bytes. The assertion below stops the test if it is not there, before anything is written.
  const auto at = std::search(bytes.begin(), bytes.end(), map.begin(), map.end());
  ASSERT_NE(at, bytes.end());
  // Zeroing in place keeps the file length, so the object offsets do not move.
  std::fill(at, at + static_cast<std::ptrdiff_t>(map.size()), 0);
  // Declared outside the assertion because the macro runs its statement in a block of its own, and
  // the drawing is needed afterwards.
  DwgDrawing recovered;
  ASSERT_NO_THROW(recovered = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size())));
  EXPECT_FALSE(recovered.problems().empty());
  EXPECT_GE(recovered.objects().size() * 100, clean.objects().size() * 99);
  // Counts per type show that the walk recovers the right kinds of objects and not just enough of
  // them. A type missing from a map counts as zero.
  std::map<std::string, int> before, after;
  for (const auto& entry : clean.objects())
    ++before[entry.second.dxfName];
  for (const auto& entry : recovered.objects())
    ++after[entry.second.dxfName];
  EXPECT_EQ(after["LINE"], before["LINE"]);
  EXPECT_EQ(after["LAYER"], before["LAYER"]);
  EXPECT_EQ(after["INSERT"], before["INSERT"]);
}

TEST(DwgRecover, BadObjectCrcsAreReported)
{
  const fs::path path = testdataDir() / "dwg/libredwg/example_2000.dwg";
  if (!fs::exists(path))
    GTEST_SKIP() << "no test data under " << testdataDir();
  std::vector<OdUInt8> bytes = readAll(path);
  const DwgDrawing clean = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
  // Flip the last data byte of one text: it still reads, but its CRC is wrong.
  for (const auto& [handle, o] : clean.objects())
    if (o.dxfName == "TEXT")
    {
      const OdUInt64 offset = clean.objectMap().at(handle);
      // The object data starts two bytes after the offset, so its last byte is at offset + 2 +
      // size - 1. For 100 bytes of data at offset 1000 that is byte 1101. The stored CRC is left
      // alone and no longer matches.
      bytes[offset + 2 + o.data.size() - 1] ^= 0x01;
      // One damaged text is enough, and stopping here keeps all other objects intact.
      break;
    }
  const DwgDrawing damaged = DwgDrawing::read(DwgFile::open(bytes.data(), bytes.size()));
  const bool reported = std::any_of(damaged.problems().begin(), damaged.problems().end(),
                                    [](const std::string& p) { return p.find("CRC mismatch") != std::string::npos; });
  EXPECT_TRUE(reported);
  // A wrong CRC is reported but does not drop the object, so the counts must be equal.
  EXPECT_EQ(damaged.objects().size(), clean.objects().size());
}

TEST(DwgRecover, RandomDamageNeverCrashesOrHangs)
{
  const fs::path path = testdataDir() / "dwg/libredwg/sample_2018.dwg";
  const fs::path path2000 = testdataDir() / "dwg/libredwg/sample_2000.dwg";
  if (!fs::exists(path) || !fs::exists(path2000))
    GTEST_SKIP() << "no test data under " << testdataDir();
  // The fixed seed makes the damage the same on each run, so a failure can be repeated.
  std::mt19937 random(20201217);
  for (const fs::path& p : {path, path2000})
  {
    const std::vector<OdUInt8> original = readAll(p);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 150; ++round)
    {
      // Each round starts from the original, so damage does not build up.
      std::vector<OdUInt8> copy = original;
      // This gives 1 to 16 changes. The XOR value below is 1 to 255 and never 0, so each single
      // change really alters its byte.
      const int flips = 1 + static_cast<int>(random() % 16);
      for (int i = 0; i < flips; ++i)
        copy[random() % copy.size()] ^= static_cast<OdUInt8>(1 + random() % 255);
      readDamaged(copy);
    }
    // The clock starts anew for each file, so 150 rounds get 60 seconds, or 0.4 seconds a round on
    // average.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << p;
  }
}

} // namespace
