// Helpers of the compound-file tests: files in memory, temporary paths, a
// small tree builder over the kit, byte patching, and olefile's view of a file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CfbMemoryBlock.h"
#include "OdCompoundFile.h"

namespace cfbtest
{
using Bytes = std::vector<std::uint8_t>;

// One entry of a tree, path with '/' between names.
struct Entry
{
  std::string path;
  bool isStream = false;
  Bytes content;
};

// Content of a given size whose bytes depend on a seed.
Bytes pattern(std::size_t size, unsigned seed);

// Writes the entries (in order; storages before what they hold) into a new
// compound file in memory, through the kit.
Bytes buildFile(const std::vector<Entry>& entries, unsigned sectorSize = 0);

// Opens bytes with the kit; the result code, and the file when it opened.
int openBytes(const Bytes& bytes, CfbFile** file);

// Lists the whole tree of an open file depth-first in stored order:
// "path" for storages, "path=size" for streams, and the streams' contents
// (checking that each stream opened by its listed name holds its listed size).
std::vector<std::string> listTree(CfbFile* file, std::map<std::string, Bytes>* contents = nullptr);

std::uint32_t crc32Of(const Bytes& bytes);

std::string tempPath(const std::string& name);
void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

// Little-endian access to a file image, for malformed fixtures.
std::uint32_t get32(const Bytes& b, std::size_t at);
void put32(Bytes& b, std::size_t at, std::uint32_t v);
// The image offset of sector s of a 512-byte-sector file.
inline std::size_t sectorOffset(std::uint32_t s) { return (std::size_t(s) + 1) * 512; }
// The image offset of the directory entry whose name is `name` (first match), or 0.
std::size_t findDirEntry(const Bytes& b, const std::u16string& name);

// Runs olefile over a file: "sector=N", then one line per entry:
// "path<TAB>type<TAB>size<TAB>crc32" (type 1 storage, 2 stream; crc32 only
// for streams), sorted. `order` receives the tree as listTree gives it, in
// stored order, computed from olefile's raw directory links. Fails the
// calling test (ADD_FAILURE) when python3 or olefile are missing.
std::vector<std::string> olefileListing(const std::string& path, bool* ok,
                                        std::vector<std::string>* order = nullptr);
} // namespace cfbtest
