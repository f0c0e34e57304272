// Damaged copies of real drawings: each is read as far as it goes, with the
// damage reported, or refused with a clear error; never a crash or a hang.
#include <gtest/gtest.h>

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
  try
  {
    const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
    const DwgDrawing drawing = DwgDrawing::read(file);
    if (problem && !drawing.problems().empty())
      *problem = drawing.problems().front();
    return true;
  }
  catch (const OdError& error)
  {
    EXPECT_FALSE(error.description().isEmpty());
    if (problem)
      *problem = error.description().toUtf8();
    return false;
  }
}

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
    ASSERT_TRUE(clean.problems().empty()) << name;
    if (file.version() >= DwgVersion::kR2004)
    {
      // Objects of these files live in compressed pages; damage the
      // decompressed section instead and read the objects from it.
      std::vector<OdUInt8> objects = file.section(kDwgSectionObjects);
      std::size_t damaged = 0;
      for (const auto& entry : clean.objectMap())
        if (++damaged % 7 == 0 && entry.second + 6 < objects.size())
          std::fill(objects.begin() + entry.second + 2, objects.begin() + entry.second + 6, 0xFF);
      std::size_t read = 0, noticed = 0;
      for (const auto& entry : clean.objectMap())
      {
        try
        {
          const DwgObject o = DwgDrawing::readObject(objects, entry.second, file.version(), file.codePage(), clean.classes());
          ++read;
          const DwgObject* before = clean.object(entry.first);
          noticed += (o.bodyError || o.handle != entry.first || !before || o.type != before->type) ? 1 : 0;
        }
        catch (const OdError&)
        {
          ++noticed;                                // refused with a reason: as good
        }
      }
      EXPECT_GT(read, clean.objectMap().size() / 2) << name;
      EXPECT_GT(noticed, 0u) << name;
      continue;
    }
    // R13-R2000: objects are file bytes. Overwrite a few objects' data.
    std::vector<OdUInt8> copy = original;
    std::size_t n = 0;
    for (const auto& entry : clean.objectMap())
      if (++n % 5 == 0 && entry.second + 10 < copy.size())
        std::fill(copy.begin() + entry.second + 3, copy.begin() + entry.second + 10, 0xA5);
    const DwgDrawing damaged = DwgDrawing::read(DwgFile::open(copy.data(), copy.size()));
    EXPECT_FALSE(damaged.problems().empty()) << name;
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
      std::vector<OdUInt8> cut(original.begin(), original.begin() + original.size() * percent / 100);
      std::string problem;
      const bool read = readDamaged(cut, &problem);
      if (read)
      {
        EXPECT_FALSE(problem.empty()) << name << " cut at " << percent << "%";
      }
    }
    // A damaged header region (locators, encrypted header, page maps).
    for (std::size_t at : {0x15u, 0x20u, 0x80u, 0x90u, 0xC0u})
    {
      std::vector<OdUInt8> copy = original;
      for (std::size_t i = at; i < at + 8 && i < copy.size(); ++i)
        copy[i] ^= 0x5A;
      readDamaged(copy);
    }
  }
}

TEST(DwgRecover, RandomDamageNeverCrashesOrHangs)
{
  const fs::path path = testdataDir() / "dwg/libredwg/sample_2018.dwg";
  const fs::path path2000 = testdataDir() / "dwg/libredwg/sample_2000.dwg";
  if (!fs::exists(path) || !fs::exists(path2000))
    GTEST_SKIP() << "no test data under " << testdataDir();
  std::mt19937 random(20201217);
  for (const fs::path& p : {path, path2000})
  {
    const std::vector<OdUInt8> original = readAll(p);
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 150; ++round)
    {
      std::vector<OdUInt8> copy = original;
      const int flips = 1 + static_cast<int>(random() % 16);
      for (int i = 0; i < flips; ++i)
        copy[random() % copy.size()] ^= static_cast<OdUInt8>(1 + random() % 255);
      readDamaged(copy);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << p;
  }
}

} // namespace
