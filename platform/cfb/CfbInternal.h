// The kit's inner model of a compound file, shared by the reader, the writer
// and the handle functions. Not part of the folder's interface.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "OdCompoundFile.h"

namespace cfb
{
// Special sector numbers of the allocation tables.
constexpr OdUInt32 kMaxRegularSector = 0xFFFFFFFA;
constexpr OdUInt32 kDifatSector = 0xFFFFFFFC;
constexpr OdUInt32 kFatSector = 0xFFFFFFFD;
constexpr OdUInt32 kEndOfChain = 0xFFFFFFFE;
constexpr OdUInt32 kFreeSector = 0xFFFFFFFF;
constexpr OdUInt32 kNoStream = 0xFFFFFFFF;

constexpr std::size_t kHeaderFieldsSize = 76;   // the fields before the header's DIFAT array
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kDirEntrySize = 128;
constexpr OdUInt32 kMiniSectorSize = 64;
constexpr OdUInt32 kMiniStreamCutoff = 4096;
constexpr std::size_t kMaxNameUnits = 31;        // UTF-16 units, without the terminator

extern const OdUInt8 kSignature[8];

// Directory entry types as stored.
enum EntryType
{
  kTypeUnused = 0,
  kTypeStorage = 1,
  kTypeStream = 2,
  kTypeRoot = 5
};

struct Node
{
  std::u16string name;
  int type = kTypeUnused;
  OdUInt8 classId[16] = {};
  OdUInt32 stateBits = 0;
  OdUInt64 creationTime = 0;
  OdUInt64 modificationTime = 0;
  std::vector<OdUInt32> children;     // node indices, in listing order
  // Children by upper-cased name (the first of equal names), built on the
  // first look-up so that opening every child of a large storage stays linear.
  std::unordered_map<std::u16string, OdUInt32> index;
  bool indexed = false;

  // Streams. The size recorded in the directory entry changes only when a
  // stream handle is closed (or the file is written), as callers expect.
  OdUInt64 recordedSize = 0;
  bool loaded = false;                // content is in `data`; else in the file image
  std::vector<OdUInt8> data;
  bool inMiniStream = false;          // where the content lies in the image
  std::vector<OdUInt32> sectors;      // its (mini) sectors, checked when the file was opened
};
} // namespace cfb

struct CfbStorage
{
  CfbFile* file = nullptr;
  OdUInt32 node = 0;
  CfbStorage* openedFrom = nullptr;   // null for the root and for ended handles
  bool ended = false;
  bool isRoot = false;
};

struct CfbStream
{
  CfbFile* file = nullptr;
  OdUInt32 node = 0;
  CfbStorage* openedFrom = nullptr;
  bool ended = false;
  OdUInt64 position = 0;
};

struct CfbFile
{
  int mode = kCfbRead;
  bool modified = false;
  OdUInt32 sectorSize = 512;          // of the image read, or of the file to write

  // Where the file lives: a named file or a callback block.
  std::string path;                   // UTF-8
  SSRWIS* io = nullptr;

  std::vector<OdUInt8> image;         // the whole file as read
  std::vector<OdUInt32> miniContainer; // sectors of the root's mini stream in the image
  std::vector<cfb::Node> nodes;       // node 0 is the root

  std::unique_ptr<CfbStorage> root;
  std::unordered_map<CfbStorage*, std::unique_ptr<CfbStorage>> storages;
  std::unordered_map<CfbStream*, std::unique_ptr<CfbStream>> streams;

  bool writable() const { return mode != kCfbRead; }
  bool readable() const { return mode != kCfbWrite; }
};

namespace cfb
{
// Parses file->image into file->nodes; a CfbResult.
int parseImage(CfbFile& file);
// Copies a stream's content out of the image into node.data.
void loadStream(CfbFile& file, Node& node);
// The whole file as it is to be written.
int serialize(CfbFile& file, std::vector<OdUInt8>& out);

// Names: wide text to UTF-16 (kCfbBadName for names the format refuses) and back.
int encodeName(const wchar_t* name, std::u16string& out);
std::wstring decodeName(const std::u16string& name);
// Simple upper-casing of one UTF-16 unit, as the format compares names.
char16_t upperUnit(char16_t c);
bool sameName(const std::u16string& a, const std::u16string& b);
std::u16string upperName(const std::u16string& name);
// The format's order of sibling names: shorter first, then unit by unit upper-cased.
int compareNames(const std::u16string& a, const std::u16string& b);

std::string toUtf8(const wchar_t* text);
} // namespace cfb
