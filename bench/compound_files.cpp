// Compound files: reading every stream of the V8 test files, and writing and
// reading back a large tree of streams in memory.
//   bench_compound_files [test-data folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/platform_cfb/CfbMemoryBlock.h"
#include "OdCompoundFile.h"

namespace
{
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Walks the storage depth first and returns the sum of the bytes read from its streams. A storage
// that cannot be listed adds 0, and an entry that cannot be opened is passed over, so one bad
// entry does not end the walk.
std::uint64_t readTree(CfbStorage* storage)
{
  EntryInfo* entries = nullptr;
  OdUInt32 count = 0;
  std::uint64_t total = 0;
  if (listStorageEntries(storage, &entries, &count) != kCfbOk)
    return 0;
  // One buffer serves the streams of this storage in turn; each level of the recursion has its
  // own.
  std::vector<std::uint8_t> buffer;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    if (entries[i].kind == kCfbStorageKind)
    {
      CfbStorage* child = nullptr;
      if (openStorageEntry(storage, entries[i].name, &child) == kCfbOk)
      {
        total += readTree(child);
        closeStorageEntry(&child);
      }
    }
    else if (entries[i].kind == kCfbStreamKind)
    {
      CfbStream* stream = nullptr;
      if (openStreamEntry(storage, entries[i].name, &stream) != kCfbOk)
        continue;
      buffer.resize(std::size_t(entries[i].size));
      // Goes in as the room in the buffer; its value after the call is what counts towards the
      // total.
      OdUInt32 n = OdUInt32(buffer.size());
      readStreamBytes(stream, buffer.data(), &n);
      total += n;
      closeStreamEntry(&stream);
    }
  }
  // The names in the entries are used to open them, so the array is freed only after the loop.
  freeEntryInfo(&entries, count);
  return total;
}

} // namespace

int main(int argc, char** argv)
{
  const std::filesystem::path root =
    argc > 1 ? std::filesystem::path(argv[1])
             : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "shared" / "testdata" / "dgn" / "v8";
  // With the error code a missing folder gives false instead of throwing, and the program goes on
  // to the part in memory.
  std::error_code ec;
  if (std::filesystem::is_directory(root, ec))
  {
    std::uint64_t bytes = 0;
    int files = 0;
    // The time covers the folder walk and the opening of files as well as the reading of streams.
    const auto start = Clock::now();
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    {
      if (!e.is_regular_file())
        continue;
      CfbFile* file = nullptr;
      // Files that do not open as compound files are neither counted nor reported.
      if (openStructuredStorage(e.path().wstring().c_str(), kCfbRead, &file) != kCfbOk)
        continue;
      CfbStorage* top = nullptr;
      getRootStorage(file, &top);
      bytes += readTree(top);
      closeStructuredStorage(&file);
      ++files;
    }
    const double s = seconds(start);
    std::printf("read   %d files, %.1f MB of streams in %.3f s (%.0f MB/s)\n", files, bytes / 1e6, s, bytes / 1e6 / s);
  }

  // 2000 streams of 2 KB (mini stream) and 500 of 100 KB (sectors of their own).
  std::vector<std::uint8_t> image;
  std::vector<std::uint8_t> small(2048, 0x5A), large(100 * 1024, 0xA5);
  auto start = Clock::now();
  CfbFile* file = nullptr;
  createStructuredStorageEx(memoryBlock(&image), kCfbReadWrite, &file, 0);
  CfbStorage* top = nullptr;
  getRootStorage(file, &top);
  for (int i = 0; i < 2500; ++i)
  {
    const std::wstring name = L"s" + std::to_wstring(i);
    CfbStream* s = nullptr;
    createStreamEntry(top, name.c_str(), &s);
    // The first 2000 names, s0 to s1999, get the small data and s2000 to s2499 the large.
    const auto& data = i < 2000 ? small : large;
    OdUInt32 n = OdUInt32(data.size());
    writeStreamBytes(s, data.data(), &n);
    closeStreamEntry(&s);
  }
  // Closed before the clock is read, so that the closing counts as part of the writing.
  closeStructuredStorage(&file);
  double s = seconds(start);
  // This is the size of the whole image, with the file's own structures, while the reread line
  // below counts stream data only: 2000 * 2048 + 500 * 102400 = 55,296,000 bytes, or 55.3 MB, when
  // every stream is read in full.
  std::printf("write  %.1f MB file in %.3f s (%.0f MB/s)\n", image.size() / 1e6, s, image.size() / 1e6 / s);
  start = Clock::now();
  SSRWIS* in = memoryBlock(&image);
  if (openStructuredStorageEx(in, kCfbRead, &file) != kCfbOk)
    return 1;
  getRootStorage(file, &top);
  const std::uint64_t read = readTree(top);
  closeStructuredStorage(&file);
  s = seconds(start);
  std::printf("reread %.1f MB of streams in %.3f s (%.0f MB/s)\n", read / 1e6, s, read / 1e6 / s);
  return 0;
}
