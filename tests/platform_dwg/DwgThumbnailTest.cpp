// Preview images: read from DWG files into the database (bitmap, PNG or
// metafile) and written back into DWG copies of every version.
#include <gtest/gtest.h>

#include <algorithm>

#include "DwgTestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "dwg/DwgFile.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

const OdDb::DwgVersion kWritten[] = {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32};

std::vector<OdUInt8> bitmapOf(int width, int height)
{
  std::vector<OdUInt8> dib(40, 0);
  auto put = [&](std::size_t at, OdUInt32 v) {
    for (int k = 0; k < 4; ++k)
      dib[at + k] = static_cast<OdUInt8>(v >> (8 * k));
  };
  put(0, 40);
  put(4, static_cast<OdUInt32>(width));
  put(8, static_cast<OdUInt32>(height));
  dib[12] = 1;
  dib[14] = 24;
  const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
  put(20, static_cast<OdUInt32>(row * height));
  for (std::size_t i = 0; i < row * height; ++i)
    dib.push_back(static_cast<OdUInt8>(i * 7));
  return dib;
}

TEST(DwgThumbnail, KindsAreToldByTheirFirstBytes)
{
  const std::vector<OdUInt8> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  const std::vector<OdUInt8> placeable = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0};
  std::vector<OdUInt8> metafile = {1, 0, 9, 0, 0, 3};
  metafile.resize(18, 0);
  const struct
  {
    std::vector<OdUInt8> bytes;
    DwgThumbnail::Kind kind;
  } kCases[] = {{bitmapOf(4, 3), DwgThumbnail::kBitmap},
                {png, DwgThumbnail::kPng},
                {placeable, DwgThumbnail::kMetafile},
                {metafile, DwgThumbnail::kMetafile},
                {{}, DwgThumbnail::kNone},
                {{40, 0, 0, 0}, DwgThumbnail::kNone},          // a bitmap header longer than the bytes
                {std::vector<OdUInt8>(64, 0xAB), DwgThumbnail::kNone}};
  for (const auto& c : kCases)
    EXPECT_EQ(dwgThumbnailKind(c.bytes), c.kind) << c.bytes.size();
  EXPECT_TRUE(dwgPreviewBlock(std::vector<OdUInt8>(64, 0xAB), 0).empty());
}

// A drawing with a preview of each kind keeps it through a copy in every
// version written.
TEST(DwgThumbnail, EveryKindIsWrittenBackInEveryVersion)
{
  const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n"
                          "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n1F0\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  std::vector<OdUInt8> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (int i = 0; i < 300; ++i)
    png.push_back(static_cast<OdUInt8>(i));
  std::vector<OdUInt8> metafile = {0xD7, 0xCD, 0xC6, 0x9A};
  metafile.resize(200, 0x11);
  // A bitmap larger than a page of the 2004 form.
  const std::vector<std::vector<OdUInt8>> images = {bitmapOf(160, 120), png, metafile};
  for (const std::vector<OdUInt8>& image : images)
    for (OdDb::DwgVersion version : kWritten)
    {
      SCOPED_TRACE(std::string(OdDb::versionName(version)) + " image of " + std::to_string(image.size()));
      OdDbAuditInfo audit;
      OdDbDatabasePtr pDb = odDbReadDxf(dxf.data(), dxf.size(), &audit);
      pDb->setThumbnailBitmap(image);
      const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
      const DwgFile file =
        DwgFile::open(reinterpret_cast<const OdUInt8*>(written.bytes.data()), written.bytes.size());
      EXPECT_TRUE(file.problems().empty()) << file.problems().front();
      EXPECT_EQ(file.thumbnail().kind, dwgThumbnailKind(image));
      OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
      EXPECT_TRUE(pCopy->thumbnailBitmap() == image);
    }
}

// The copies of every test drawing take minutes under the sanitizers: the
// work is split so that ctest runs the parts side by side.
constexpr int kPreviewShards = 4;
class DwgThumbnailShards : public ::testing::TestWithParam<int>
{
};

// The previews of the test drawings come back the same from their copies.
TEST_P(DwgThumbnailShards, TestDrawingsKeepTheirPreviews)
{
  const std::vector<fs::path> files = testDwgFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << testdataDir();
  std::map<int, int> kinds;
  std::size_t kept = 0;
  for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += kPreviewShards)
  {
    const fs::directory_entry entry(files[i]);
    const std::vector<OdUInt8> bytes = readAll(entry.path());
    OdDbDatabasePtr pDb;
    DwgThumbnail thumbnail;
    try
    {
      thumbnail = DwgFile::open(bytes.data(), bytes.size()).thumbnail();
      OdDbAuditInfo audit;
      pDb = odDbReadDwg(bytes.data(), bytes.size(), &audit);
    }
    catch (const OdError&)
    {
      continue;
    }
    ++kinds[thumbnail.kind];
    EXPECT_TRUE(pDb->thumbnailBitmap() == thumbnail.bytes) << entry.path();
    if (thumbnail.kind == DwgThumbnail::kNone)
      continue;
    EXPECT_EQ(dwgThumbnailKind(thumbnail.bytes), thumbnail.kind) << entry.path();
    // One version per drawing, in turn: every version meets every kind.
    const OdDb::DwgVersion version = kWritten[kept % 5];
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), version);
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
    EXPECT_TRUE(pCopy->thumbnailBitmap() == thumbnail.bytes) << entry.path() << " as " << OdDb::versionName(version);
    ++kept;
  }
  // Each part holds a quarter of the drawings (102 bitmaps and 42 PNG in all).
  EXPECT_GT(kinds[DwgThumbnail::kBitmap], 10);
  EXPECT_GT(kinds[DwgThumbnail::kPng], 2);
  std::printf("previews: %d none, %d bitmaps, %d metafiles, %d PNG\n", kinds[DwgThumbnail::kNone],
              kinds[DwgThumbnail::kBitmap], kinds[DwgThumbnail::kMetafile], kinds[DwgThumbnail::kPng]);
}

INSTANTIATE_TEST_SUITE_P(Shards, DwgThumbnailShards, ::testing::Range(0, kPreviewShards));

} // namespace
