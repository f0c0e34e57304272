// Writing a compound file: the tree is laid out in one pass (allocation
// tables, DIFAT, directory, mini FAT, mini stream, then the large streams)
// and the whole file image is built in memory before anything is written.
#include <algorithm>
#include <cstring>
#include <new>

#include "CfbInternal.h"

namespace cfb
{
namespace
{
void put16(std::vector<OdUInt8>& out, std::size_t at, OdUInt16 v)
{
  out[at] = OdUInt8(v);
  out[at + 1] = OdUInt8(v >> 8);
}
void put32(std::vector<OdUInt8>& out, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out[at + i] = OdUInt8(v >> (8 * i));
}
void put64(std::vector<OdUInt8>& out, std::size_t at, OdUInt64 v)
{
  for (int i = 0; i < 8; ++i)
    out[at + i] = OdUInt8(v >> (8 * i));
}

OdUInt64 ceilDiv(OdUInt64 a, OdUInt64 b)
{
  return (a + b - 1) / b;
}

struct DirEntry
{
  OdUInt32 node = 0;
  OdUInt32 left = kNoStream;
  OdUInt32 right = kNoStream;
  OdUInt32 child = kNoStream;
  bool red = false;
  OdUInt32 start = kEndOfChain;
  OdUInt64 size = 0;
};

// Builds a balanced binary tree over sorted[lo, hi) and answers its root.
// Splitting at the middle leaves every empty link on the last two levels, so
// colouring the nodes of the deepest level red (when that level is not full)
// makes a valid red-black tree, which readers that search by name expect.
OdUInt32 buildSiblingTree(std::vector<DirEntry>& entries, const std::vector<OdUInt32>& sorted, std::size_t lo,
                          std::size_t hi, int depth, int redDepth)
{
  if (lo >= hi)
    return kNoStream;
  const std::size_t mid = lo + (hi - lo) / 2;
  const OdUInt32 id = sorted[mid];
  entries[id].left = buildSiblingTree(entries, sorted, lo, mid, depth + 1, redDepth);
  entries[id].right = buildSiblingTree(entries, sorted, mid + 1, hi, depth + 1, redDepth);
  entries[id].red = depth == redDepth;
  return id;
}
} // namespace

int serialize(CfbFile& file, std::vector<OdUInt8>& out)
{
  const OdUInt32 ss = file.sectorSize;
  const OdUInt32 perFat = ss / 4;

  // Directory ids in depth-first order from the root (explicit stack).
  std::vector<DirEntry> entries;
  std::vector<OdUInt32> idOfNode(file.nodes.size(), kNoStream);
  std::vector<OdUInt32> pending{0};
  while (!pending.empty())
  {
    const OdUInt32 n = pending.back();
    pending.pop_back();
    idOfNode[n] = static_cast<OdUInt32>(entries.size());
    DirEntry e;
    e.node = n;
    entries.push_back(e);
    const std::vector<OdUInt32>& children = file.nodes[n].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back(*it);
  }

  // Sibling trees.
  for (DirEntry& parent : entries)
  {
    const Node& node = file.nodes[parent.node];
    if (node.children.empty())
      continue;
    std::vector<OdUInt32> sorted;
    for (OdUInt32 c : node.children)
      sorted.push_back(idOfNode[c]);
    std::sort(sorted.begin(), sorted.end(), [&](OdUInt32 a, OdUInt32 b) {
      return compareNames(file.nodes[entries[a].node].name, file.nodes[entries[b].node].name) < 0;
    });
    int height = 0;                    // levels of the tree, the root's level being 0
    while ((std::size_t(2) << height) <= sorted.size())
      ++height;
    const bool full = ((sorted.size() + 1) & sorted.size()) == 0;
    parent.child = buildSiblingTree(entries, sorted, 0, sorted.size(), 0, full ? -1 : height);
  }

  // Streams: small ones go to the mini stream, the rest to sectors of their own.
  OdUInt64 miniSectors = 0;
  OdUInt64 regularSectors = 0;
  for (DirEntry& e : entries)
  {
    Node& node = file.nodes[e.node];
    if (node.type != kTypeStream)
      continue;
    loadStream(file, node);
    e.size = node.data.size();
    if (e.size == 0)
      continue;
    if (e.size < kMiniStreamCutoff)
      miniSectors += ceilDiv(e.size, kMiniSectorSize);
    else
      regularSectors += ceilDiv(e.size, ss);
  }
  const OdUInt64 miniStreamSize = miniSectors * kMiniSectorSize;
  const OdUInt64 containerSectors = ceilDiv(miniStreamSize, ss);
  const OdUInt64 miniFatSectors = ceilDiv(miniSectors * 4, ss);
  const OdUInt64 dirSectors = ceilDiv(entries.size() * kDirEntrySize, ss);
  const OdUInt64 dataSectors = dirSectors + miniFatSectors + containerSectors + regularSectors;

  // The FAT covers itself and the DIFAT sectors too.
  OdUInt64 fatSectors = 0;
  OdUInt64 difatSectors = 0;
  for (;;)
  {
    const OdUInt64 total = dataSectors + fatSectors + difatSectors;
    const OdUInt64 fat = ceilDiv(total, perFat);
    const OdUInt64 difat = fat > kHeaderDifatEntries ? ceilDiv(fat - kHeaderDifatEntries, perFat - 1) : 0;
    if (fat == fatSectors && difat == difatSectors)
      break;
    fatSectors = fat;
    difatSectors = difat;
  }
  const OdUInt64 totalSectors = dataSectors + fatSectors + difatSectors;
  if (totalSectors >= kMaxRegularSector)
    return kCfbTooLarge;

  out.assign((totalSectors + 1) * ss, 0);
  std::vector<OdUInt32> fat(fatSectors * perFat, kFreeSector);
  auto sectorAt = [&](OdUInt64 sector) -> std::size_t { return std::size_t((sector + 1) * ss); };
  auto chain = [&](OdUInt64 first, OdUInt64 count) {
    for (OdUInt64 i = 0; i < count; ++i)
      fat[first + i] = i + 1 < count ? OdUInt32(first + i + 1) : kEndOfChain;
  };

  OdUInt64 next = 0;
  const OdUInt64 firstFat = next;
  for (OdUInt64 i = 0; i < fatSectors; ++i)
    fat[next++] = kFatSector;
  const OdUInt64 firstDifat = next;
  for (OdUInt64 i = 0; i < difatSectors; ++i)
    fat[next++] = kDifatSector;
  const OdUInt64 firstDir = next;
  chain(next, dirSectors);
  next += dirSectors;
  const OdUInt64 firstMiniFat = next;
  chain(next, miniFatSectors);
  next += miniFatSectors;
  const OdUInt64 firstContainer = next;
  chain(next, containerSectors);
  next += containerSectors;

  // Stream contents.
  std::vector<OdUInt32> miniFat(miniFatSectors * perFat, kFreeSector);
  OdUInt64 nextMini = 0;
  for (DirEntry& e : entries)
  {
    const Node& node = file.nodes[e.node];
    if (node.type != kTypeStream || e.size == 0)
      continue;
    if (e.size < kMiniStreamCutoff)
    {
      const OdUInt64 count = ceilDiv(e.size, kMiniSectorSize);
      e.start = OdUInt32(nextMini);
      for (OdUInt64 i = 0; i < count; ++i)
        miniFat[nextMini + i] = i + 1 < count ? OdUInt32(nextMini + i + 1) : kEndOfChain;
      const std::size_t at = sectorAt(firstContainer) + std::size_t(nextMini * kMiniSectorSize);
      std::memcpy(out.data() + at, node.data.data(), node.data.size());
      nextMini += count;
    }
    else
    {
      const OdUInt64 count = ceilDiv(e.size, ss);
      e.start = OdUInt32(next);
      chain(next, count);
      std::memcpy(out.data() + sectorAt(next), node.data.data(), node.data.size());
      next += count;
    }
  }
  entries[0].start = miniStreamSize ? OdUInt32(firstContainer) : kEndOfChain;
  entries[0].size = miniStreamSize;

  // Directory: the entries, then empty ones to the end of the last sector.
  const std::size_t dirBase = sectorAt(firstDir);
  const std::size_t dirSlots = std::size_t(dirSectors * ss / kDirEntrySize);
  for (std::size_t i = 0; i < dirSlots; ++i)
  {
    const std::size_t at = dirBase + i * kDirEntrySize;
    if (i >= entries.size())
    {
      put32(out, at + 68, kNoStream);
      put32(out, at + 72, kNoStream);
      put32(out, at + 76, kNoStream);
      continue;
    }
    const DirEntry& e = entries[i];
    const Node& node = file.nodes[e.node];
    for (std::size_t k = 0; k < node.name.size(); ++k)
      put16(out, at + 2 * k, node.name[k]);
    put16(out, at + 64, OdUInt16((node.name.size() + 1) * 2));
    out[at + 66] = OdUInt8(node.type);
    out[at + 67] = e.red ? 0 : 1;
    put32(out, at + 68, e.left);
    put32(out, at + 72, e.right);
    put32(out, at + 76, e.child);
    std::memcpy(out.data() + at + 80, node.classId, 16);
    put32(out, at + 96, node.stateBits);
    // The format wants no times on the root and stream entries.
    if (node.type == kTypeStorage)
    {
      put64(out, at + 100, node.creationTime);
      put64(out, at + 108, node.modificationTime);
    }
    put32(out, at + 116, node.type == kTypeStorage ? 0 : e.start);
    put64(out, at + 120, e.size);
  }

  // Mini FAT and FAT.
  for (std::size_t i = 0; i < miniFat.size(); ++i)
    put32(out, sectorAt(firstMiniFat) + 4 * i, miniFat[i]);
  for (std::size_t i = 0; i < fat.size(); ++i)
    put32(out, sectorAt(firstFat + i / perFat) + 4 * (i % perFat), fat[i]);

  // Header, with the first 109 FAT sectors listed there and the rest in the
  // DIFAT sectors (each ending with the number of the next).
  std::memcpy(out.data(), kSignature, 8);
  put16(out, 24, 0x003E);
  put16(out, 26, ss == 512 ? 3 : 4);
  put16(out, 28, 0xFFFE);
  put16(out, 30, ss == 512 ? 9 : 12);
  put16(out, 32, 6);
  put32(out, 40, ss == 512 ? 0 : OdUInt32(dirSectors));
  put32(out, 44, OdUInt32(fatSectors));
  put32(out, 48, OdUInt32(firstDir));
  put32(out, 56, kMiniStreamCutoff);
  put32(out, 60, miniFatSectors ? OdUInt32(firstMiniFat) : kEndOfChain);
  put32(out, 64, OdUInt32(miniFatSectors));
  put32(out, 68, difatSectors ? OdUInt32(firstDifat) : kEndOfChain);
  put32(out, 72, OdUInt32(difatSectors));
  for (std::size_t i = 0; i < kHeaderDifatEntries; ++i)
    put32(out, kHeaderFieldsSize + 4 * i, i < fatSectors ? OdUInt32(firstFat + i) : kFreeSector);
  OdUInt64 listed = std::min<OdUInt64>(fatSectors, kHeaderDifatEntries);
  for (OdUInt64 d = 0; d < difatSectors; ++d)
  {
    const std::size_t at = sectorAt(firstDifat + d);
    for (OdUInt32 k = 0; k < perFat - 1; ++k, ++listed)
      put32(out, at + 4 * k, listed < fatSectors ? OdUInt32(firstFat + listed) : kFreeSector);
    put32(out, at + ss - 4, d + 1 < difatSectors ? OdUInt32(firstDifat + d + 1) : kEndOfChain);
  }
  // A version 4 header sector is padded with zeros to its 4096 bytes (done by assign).
  return kCfbOk;
}
} // namespace cfb
