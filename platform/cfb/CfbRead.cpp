// Reading a compound file image: header, allocation tables and directory,
// with every sector number, chain and link checked against the image before
// anything relies on it.
#include <cstring>
#include <new>
#include <unordered_set>

#include "CfbInternal.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace cfb
{
const OdUInt8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

namespace
{
// Thrown inside the parser for anything inconsistent; becomes kCfbCorrupt.
struct Corrupt
{
};

[[noreturn]] void corrupt()
{
  throw Corrupt();
}

struct RawEntry
{
  std::u16string name;
  int type = kTypeUnused;
  OdUInt32 left = kNoStream;
  OdUInt32 right = kNoStream;
  OdUInt32 child = kNoStream;
  OdUInt8 classId[16] = {};
  OdUInt32 stateBits = 0;
  OdUInt64 creationTime = 0;
  OdUInt64 modificationTime = 0;
  OdUInt32 start = 0;
  OdUInt64 size = 0;
};

class Parser
{
public:
  explicit Parser(CfbFile& file)
    : m_file(file)
    , m_image(file.image)
  {
  }

  int run();

private:
  OdUInt32 readFatEntry(const std::vector<OdUInt32>& table, OdUInt32 index) const
  {
    if (index >= table.size())
      corrupt();
    return table[index];
  }

  // Follows a chain of the sector allocation table. With `count` set, takes
  // exactly that many sectors (a longer chain is cut there, a shorter one is
  // an error); without it, follows the chain to its end. Every sector must
  // lie in the file and belong to no other chain: this also stops cycles.
  std::vector<OdUInt32> walk(OdUInt32 start, bool counted, OdUInt64 count);
  std::vector<OdUInt32> walkMini(OdUInt32 start, OdUInt64 count);

  // Bytes [offset, offset + n) of the image must exist.
  void requireImage(OdUInt64 offset, OdUInt64 n) const
  {
    if (offset > m_image.size() || n > m_image.size() - offset)
      corrupt();
  }
  OdUInt64 sectorOffset(OdUInt32 sector) const { return (OdUInt64(sector) + 1) * m_sectorSize; }

  void readDirectory(const std::vector<OdUInt32>& chain);
  void buildTree();
  void placeStream(Node& node, const RawEntry& entry);

  CfbFile& m_file;
  const std::vector<OdUInt8>& m_image;
  OdUInt32 m_sectorSize = 512;
  OdUInt16 m_majorVersion = 3;
  OdUInt64 m_sectorCount = 0;          // whole or partial sectors after the header
  std::vector<OdUInt32> m_fat;
  std::vector<bool> m_usedSector;
  std::vector<OdUInt32> m_miniFat;
  std::vector<bool> m_usedMini;
  OdUInt64 m_miniStreamSize = 0;
  std::vector<RawEntry> m_entries;
};

std::vector<OdUInt32> Parser::walk(OdUInt32 start, bool counted, OdUInt64 count)
{
  std::vector<OdUInt32> chain;
  OdUInt32 sector = start;
  while (counted ? chain.size() < count : sector != kEndOfChain)
  {
    if (sector > kMaxRegularSector || sector >= m_sectorCount || m_usedSector[sector])
      corrupt();
    m_usedSector[sector] = true;
    chain.push_back(sector);
    if (counted && chain.size() == count)
      break;
    sector = readFatEntry(m_fat, sector);
  }
  return chain;
}

std::vector<OdUInt32> Parser::walkMini(OdUInt32 start, OdUInt64 count)
{
  const OdUInt64 miniSectors = (m_miniStreamSize + kMiniSectorSize - 1) / kMiniSectorSize;
  if (count > miniSectors)
    corrupt();
  std::vector<OdUInt32> chain;
  OdUInt32 sector = start;
  while (chain.size() < count)
  {
    if (sector >= miniSectors || m_usedMini[sector])
      corrupt();
    m_usedMini[sector] = true;
    chain.push_back(sector);
    if (chain.size() == count)
      break;
    sector = readFatEntry(m_miniFat, sector);
  }
  return chain;
}

void Parser::readDirectory(const std::vector<OdUInt32>& chain)
{
  const OdUInt32 perSector = m_sectorSize / kDirEntrySize;
  m_entries.resize(chain.size() * perSector);
  std::size_t index = 0;
  for (OdUInt32 sector : chain)
  {
    const OdUInt64 offset = sectorOffset(sector);
    requireImage(offset, m_sectorSize);
    OdByteReader reader(m_image.data() + offset, m_sectorSize);
    for (OdUInt32 i = 0; i < perSector; ++i, ++index)
    {
      RawEntry& e = m_entries[index];
      const OdUInt8* raw = reader.current();
      reader.skip(64);
      const OdUInt16 nameBytes = reader.readU16();
      e.type = reader.readU8();
      reader.skip(1);                  // colour: the tree is walked, not balanced
      e.left = reader.readU32();
      e.right = reader.readU32();
      e.child = reader.readU32();
      reader.readBytes(e.classId, 16);
      e.stateBits = reader.readU32();
      e.creationTime = reader.readU64();
      e.modificationTime = reader.readU64();
      e.start = reader.readU32();
      e.size = reader.readU64();
      if (e.type == kTypeUnused)
        continue;
      if (nameBytes > 64 || (nameBytes & 1))
        corrupt();
      // The length counts the terminator: at most 31 units of name.
      OdByteReader name(raw, nameBytes >= 2 ? nameBytes - 2u : 0u);
      while (name.remaining() >= 2)
      {
        const OdUInt16 unit = name.readU16();
        if (unit == 0)
          break;
        e.name.push_back(static_cast<char16_t>(unit));
      }
    }
  }
}

void Parser::placeStream(Node& node, const RawEntry& entry)
{
  // Version 3 files may hold garbage in the upper half of the size.
  OdUInt64 size = m_majorVersion == 3 ? (entry.size & 0xFFFFFFFFu) : entry.size;
  if (size > m_image.size())
    corrupt();
  node.recordedSize = size;
  if (size == 0)
  {
    node.loaded = true;
    return;
  }
  if (size < kMiniStreamCutoff)
  {
    node.inMiniStream = true;
    node.sectors = walkMini(entry.start, (size + kMiniSectorSize - 1) / kMiniSectorSize);
    // The mini stream's own bytes were checked against the image; every
    // part of the stream must lie inside the mini stream.
    for (std::size_t i = 0; i < node.sectors.size(); ++i)
    {
      const OdUInt64 bytes = std::min<OdUInt64>(kMiniSectorSize, size - OdUInt64(i) * kMiniSectorSize);
      if (OdUInt64(node.sectors[i]) * kMiniSectorSize + bytes > m_miniStreamSize)
        corrupt();
    }
    return;
  }
  node.sectors = walk(entry.start, true, (size + m_sectorSize - 1) / m_sectorSize);
  for (std::size_t i = 0; i < node.sectors.size(); ++i)
  {
    const OdUInt64 bytes = std::min<OdUInt64>(m_sectorSize, size - OdUInt64(i) * m_sectorSize);
    requireImage(sectorOffset(node.sectors[i]), bytes);
  }
}

void Parser::buildTree()
{
  if (m_entries.empty() || m_entries[0].type != kTypeRoot)
    corrupt();
  std::vector<bool> visited(m_entries.size(), false);
  visited[0] = true;

  m_file.nodes.clear();
  m_file.nodes.emplace_back();
  Node& root = m_file.nodes[0];
  root.name = m_entries[0].name;
  root.type = kTypeRoot;
  std::memcpy(root.classId, m_entries[0].classId, 16);
  root.stateBits = m_entries[0].stateBits;
  root.creationTime = m_entries[0].creationTime;
  root.modificationTime = m_entries[0].modificationTime;
  root.loaded = true;

  // Storages still to list: (entry, node). Both the nesting of storages and
  // each sibling tree are walked with explicit stacks, so neither a deep
  // nesting nor a degenerate (list-shaped) tree can exhaust the call stack.
  std::vector<std::pair<OdUInt32, OdUInt32>> storages{{0u, 0u}};
  std::vector<OdUInt32> stack;
  // A storage holds each name once (names compare without case): entries
  // of a damaged directory that repeat an earlier sibling's name could
  // never be opened by it, and listed they would claim sizes that what
  // opens under their name does not have. They are left out, with
  // whatever they hold.
  std::unordered_set<std::u16string> names;
  while (!storages.empty())
  {
    const auto [storageEntry, storageNode] = storages.back();
    storages.pop_back();
    stack.clear();
    names.clear();
    if (m_entries[storageEntry].child != kNoStream)
      stack.push_back(m_entries[storageEntry].child);
    while (!stack.empty())
    {
      const OdUInt32 id = stack.back();
      stack.pop_back();
      if (id >= m_entries.size() || visited[id])
        corrupt();
      visited[id] = true;
      const RawEntry& entry = m_entries[id];
      if (entry.type == kTypeUnused || entry.type == kTypeRoot)
        corrupt();
      // Pre-order: the entry, its left subtree, then its right subtree.
      if (entry.right != kNoStream)
        stack.push_back(entry.right);
      if (entry.left != kNoStream)
        stack.push_back(entry.left);
      if (!names.insert(upperName(entry.name)).second)
        continue;

      const OdUInt32 nodeIndex = static_cast<OdUInt32>(m_file.nodes.size());
      m_file.nodes.emplace_back();
      Node& node = m_file.nodes.back();
      node.name = entry.name;
      node.type = entry.type;
      std::memcpy(node.classId, entry.classId, 16);
      node.stateBits = entry.stateBits;
      node.creationTime = entry.creationTime;
      node.modificationTime = entry.modificationTime;
      m_file.nodes[storageNode].children.push_back(nodeIndex);

      if (entry.type == kTypeStorage)
      {
        node.loaded = true;
        storages.emplace_back(id, nodeIndex);
      }
      else if (entry.type == kTypeStream)
      {
        placeStream(m_file.nodes[nodeIndex], entry);
      }
      else
      {
        m_file.nodes[nodeIndex].loaded = true;  // another type: listed, never opened
      }
    }
  }
}

int Parser::run()
{
  if (m_image.size() < 8 || std::memcmp(m_image.data(), kSignature, 8) != 0)
    return kCfbNotCompoundFile;
  if (m_image.size() < kHeaderFieldsSize)
    return kCfbBadHeader;
  OdByteReader header(m_image.data(), kHeaderFieldsSize);
  header.seek(26);
  m_majorVersion = header.readU16();
  const OdUInt16 byteOrder = header.readU16();
  const OdUInt16 sectorShift = header.readU16();
  const OdUInt16 miniSectorShift = header.readU16();
  if (byteOrder != 0xFFFE)
    return kCfbNotCompoundFile;
  for (int i = 0; i < 6; ++i)
    if (header.readU8() != 0)
      return kCfbBadHeader;
  header.skip(4);                      // directory sector count: the chain says it
  const OdUInt32 fatSectors = header.readU32();
  const OdUInt32 firstDirSector = header.readU32();
  header.skip(4);                      // transaction signature
  const OdUInt32 miniCutoff = header.readU32();
  const OdUInt32 firstMiniFatSector = header.readU32();
  header.skip(4);                      // mini FAT sector count: the chain says it
  const OdUInt32 firstDifatSector = header.readU32();
  const OdUInt32 difatSectors = header.readU32();

  if ((sectorShift != 9 && sectorShift != 12) || miniSectorShift != 6 || miniCutoff != kMiniStreamCutoff)
    return kCfbCorrupt;
  m_sectorSize = 1u << sectorShift;
  m_file.sectorSize = m_sectorSize;
  if (m_image.size() < kHeaderSize)
    return kCfbCorrupt;
  const OdUInt64 afterHeader = m_image.size() > m_sectorSize ? m_image.size() - m_sectorSize : 0;
  m_sectorCount = (afterHeader + m_sectorSize - 1) / m_sectorSize;
  m_usedSector.assign(m_sectorCount, false);
  if (fatSectors > m_sectorCount)
    return kCfbCorrupt;

  // The FAT's own sectors: the first 109 are listed in the header, the rest
  // in the DIFAT chain, whose sectors end with the number of the next one.
  std::vector<OdUInt32> fatChain;
  OdByteReader difat(m_image.data() + kHeaderFieldsSize, kHeaderSize - kHeaderFieldsSize);
  for (std::size_t i = 0; i < kHeaderDifatEntries && fatChain.size() < fatSectors; ++i)
    fatChain.push_back(difat.readU32());
  OdUInt32 difatSector = firstDifatSector;
  OdUInt32 difatSeen = 0;
  const OdUInt32 perDifat = m_sectorSize / 4 - 1;
  while (fatChain.size() < fatSectors)
  {
    if (difatSector >= m_sectorCount || m_usedSector[difatSector] || difatSeen >= difatSectors)
      corrupt();
    m_usedSector[difatSector] = true;
    ++difatSeen;
    const OdUInt64 offset = sectorOffset(difatSector);
    requireImage(offset, m_sectorSize);
    OdByteReader list(m_image.data() + offset, m_sectorSize);
    for (OdUInt32 i = 0; i < perDifat && fatChain.size() < fatSectors; ++i)
      fatChain.push_back(list.readU32());
    list.seek(m_sectorSize - 4);
    difatSector = list.readU32();
  }
  m_fat.reserve(std::size_t(fatSectors) * (m_sectorSize / 4));
  for (OdUInt32 sector : fatChain)
  {
    if (sector >= m_sectorCount || m_usedSector[sector])
      corrupt();
    m_usedSector[sector] = true;
    const OdUInt64 offset = sectorOffset(sector);
    requireImage(offset, m_sectorSize);
    OdByteReader table(m_image.data() + offset, m_sectorSize);
    for (OdUInt32 i = 0; i < m_sectorSize / 4; ++i)
      m_fat.push_back(table.readU32());
  }

  const std::vector<OdUInt32> dirChain = walk(firstDirSector, false, 0);
  if (dirChain.empty())
    corrupt();
  readDirectory(dirChain);
  if (m_entries[0].type != kTypeRoot)
    corrupt();

  // The mini stream: the root entry's content, in regular sectors.
  const RawEntry& rootEntry = m_entries[0];
  m_miniStreamSize = m_majorVersion == 3 ? (rootEntry.size & 0xFFFFFFFFu) : rootEntry.size;
  if (m_miniStreamSize > m_image.size())
    corrupt();
  if (m_miniStreamSize > 0)
  {
    m_file.miniContainer = walk(rootEntry.start, true, (m_miniStreamSize + m_sectorSize - 1) / m_sectorSize);
    for (std::size_t i = 0; i < m_file.miniContainer.size(); ++i)
    {
      const OdUInt64 bytes = std::min<OdUInt64>(m_sectorSize, m_miniStreamSize - OdUInt64(i) * m_sectorSize);
      requireImage(sectorOffset(m_file.miniContainer[i]), bytes);
    }
    if (firstMiniFatSector != kEndOfChain && firstMiniFatSector != kFreeSector)
    {
      for (OdUInt32 sector : walk(firstMiniFatSector, false, 0))
      {
        const OdUInt64 offset = sectorOffset(sector);
        requireImage(offset, m_sectorSize);
        OdByteReader table(m_image.data() + offset, m_sectorSize);
        for (OdUInt32 i = 0; i < m_sectorSize / 4; ++i)
          m_miniFat.push_back(table.readU32());
      }
    }
    m_usedMini.assign((m_miniStreamSize + kMiniSectorSize - 1) / kMiniSectorSize, false);
  }
  buildTree();
  return kCfbOk;
}
} // namespace

int parseImage(CfbFile& file)
{
  try
  {
    Parser parser(file);
    const int result = parser.run();
    if (result != kCfbOk)
      file.nodes.clear();
    return result;
  }
  catch (const std::bad_alloc&)
  {
    file.nodes.clear();
    return kCfbOutOfMemory;
  }
  catch (const Corrupt&)
  {
  }
  catch (const OdError&)              // a checked read ran past its bytes
  {
  }
  file.nodes.clear();
  return kCfbCorrupt;
}

void loadStream(CfbFile& file, Node& node)
{
  if (node.loaded)
    return;
  node.data.resize(node.recordedSize);
  const OdUInt64 unit = node.inMiniStream ? kMiniSectorSize : file.sectorSize;
  OdUInt64 done = 0;
  for (OdUInt32 sector : node.sectors)
  {
    const OdUInt64 n = std::min<OdUInt64>(unit, node.recordedSize - done);
    OdUInt64 offset;
    if (node.inMiniStream)
    {
      // A mini sector never straddles two sectors of the mini stream (64
      // divides the sector size); its place was checked when the file was opened.
      const OdUInt64 inMini = OdUInt64(sector) * kMiniSectorSize;
      offset = (OdUInt64(file.miniContainer[inMini / file.sectorSize]) + 1) * file.sectorSize +
               inMini % file.sectorSize;
    }
    else
    {
      offset = (OdUInt64(sector) + 1) * file.sectorSize;
    }
    std::memcpy(node.data.data() + done, file.image.data() + offset, n);
    done += n;
  }
  node.sectors.clear();
  node.sectors.shrink_to_fit();
  node.loaded = true;
}
} // namespace cfb
