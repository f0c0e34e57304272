#include <algorithm>
#include <cstring>

#include "OdByteReader.h"
#include "OdCheckedMath.h"
#include "OdError.h"
#include "dwg/DwgCompression.h"
#include "dwg/DwgFile.h"

const char* const kDwgSectionHeader = "AcDb:Header";
const char* const kDwgSectionClasses = "AcDb:Classes";
const char* const kDwgSectionHandles = "AcDb:Handles";
const char* const kDwgSectionObjects = "AcDb:AcDbObjects";
const char* const kDwgSectionPreview = "AcDb:Preview";

namespace {

[[noreturn]] void fail(const std::string& what)
{
  throw OdError(eDwgObjectImproperlyRead, OdString(what));
}

std::string hex(OdUInt64 value)
{
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

const OdUInt8 kPreviewSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                      0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

// 2004 page kinds, from the first word of each page header.
const OdUInt32 kPageMapType = 0x41630E3B;
const OdUInt32 kSectionMapType = 0x4163003B;
const OdUInt32 kDataPageType = 0x4163043B;

// A system page of the 2004 layout: a 20-byte header, then compressed data.
std::vector<OdUInt8> readSystemPage(const OdUInt8* data, std::size_t size, OdUInt64 address,
                                    OdUInt32 expectedType)
{
  if (address > size)
    fail("DWG system page at " + hex(address) + " lies beyond the end of the file");
  OdByteReader in(data + address, size - static_cast<std::size_t>(address));
  const OdUInt32 type = in.readU32();
  const OdUInt32 decompressedSize = in.readU32();
  const OdUInt32 compressedSize = in.readU32();
  const OdUInt32 compression = in.readU32();
  in.readU32();                                     // checksum, checked through the result
  if (type != expectedType)
    fail("DWG system page at " + hex(address) + " has the wrong kind " + hex(type));
  if (decompressedSize > dwgSectionBudget(size))
    fail("DWG system page claims " + std::to_string(decompressedSize) + " bytes");
  in.requireCount(compressedSize, 1);
  std::vector<OdUInt8> out(decompressedSize);
  if (compression == 2)
  {
    const std::size_t got = dwgDecompressR2004(in.current(), compressedSize, out.data(), out.size());
    out.resize(got);
  }
  else
  {
    const std::size_t n = std::min<std::size_t>(compressedSize, out.size());
    dwgCopyBytes(out.data(), in.current(), n);
    out.resize(n);
  }
  return out;
}

} // namespace

std::size_t dwgSectionBudget(std::size_t fileSize)
{
  // Compressed pages of real drawings expand a few times, rarely more
  // than twenty; sixty-four times the file (and 16 MB for small files) is
  // generous for them and keeps a crafted map from asking for gigabytes.
  const std::size_t budget = fileSize > kDwgMaxSectionSize / 64 ? kDwgMaxSectionSize : fileSize * 64;
  return std::min(kDwgMaxSectionSize, budget + (std::size_t(16) << 20));
}

std::string DwgFile::versionTag(const OdUInt8* data, std::size_t size)
{
  if (size < 6)
    return std::string();
  std::string tag(reinterpret_cast<const char*>(data), 6);
  if (tag.compare(0, 2, "AC") != 0)
    return std::string();
  // Very old files carry a five-character tag followed by a zero.
  const std::size_t zero = tag.find('\0');
  if (zero != std::string::npos)
    tag.resize(zero);
  return tag;
}

DwgFile DwgFile::open(const OdUInt8* data, std::size_t size)
{
  const std::string tag = versionTag(data, size);
  if (tag.empty())
    throw OdError(eInvalidInput, OdString("not a DWG file (no version tag)"));
  DwgFile file;
  file.m_version = dwgVersionFromTag(tag);
  if (file.m_version == DwgVersion::kUnknown)
  {
    if (dwgIsPreR13Tag(tag))
      throw OdError(eNotImplementedYet,
                    OdString("DWG version " + tag + " (before R13) is not supported"));
    throw OdError(eInvalidInput, OdString("unknown DWG version " + tag));
  }
  if (size < 0x80)
    throw OdError(eEndOfFile, OdString("DWG file shorter than its header"));
  file.m_maintenance = data[0x0B];
  // Image offsets inside the thumbnail block count from where the header
  // says the block is, in every version.
  file.m_previewAddress = static_cast<std::size_t>(data[0x0D] | (data[0x0E] << 8) | (data[0x0F] << 16) |
                                                   (static_cast<OdUInt32>(data[0x10]) << 24));
  const OdUInt16 codePage = static_cast<OdUInt16>(data[0x13] | (data[0x14] << 8));
  file.m_codePage = (codePage > 0 && codePage < CP_CNT) ? static_cast<OdCodePageId>(codePage) : CP_ANSI_1252;
  switch (file.m_version)
  {
  case DwgVersion::kR13:
  case DwgVersion::kR14:
  case DwgVersion::kR2000: file.readR13(data, size); break;
  case DwgVersion::kR2007: file.readR2007(data, size); break;
  default: file.readR2004(data, size); break;
  }
  return file;
}

bool DwgFile::hasSection(const std::string& name) const
{
  return m_sections.count(name) != 0;
}

const std::vector<OdUInt8>& DwgFile::section(const std::string& name) const
{
  static const std::vector<OdUInt8> kNone;
  const auto it = m_sections.find(name);
  return it == m_sections.end() ? kNone : it->second;
}

std::vector<std::string> DwgFile::sectionNames() const
{
  std::vector<std::string> names;
  for (const auto& entry : m_sections)
    names.push_back(entry.first);
  return names;
}

void DwgFile::readR13(const OdUInt8* data, std::size_t size)
{
  OdByteReader in(data, size);
  in.seek(0x0D);
  const OdUInt32 previewAddress = in.readU32();
  in.seek(0x15);
  const OdUInt32 count = in.readU32();
  // Six locators is the most any writer stores; more is damage.
  if (count > 16)
    fail("DWG file claims " + std::to_string(count) + " section locators");
  in.requireCount(count, 9);
  static const char* const kNames[] = {kDwgSectionHeader, kDwgSectionClasses, kDwgSectionHandles};
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt8 number = in.readU8();
    const OdUInt32 seeker = in.readU32();
    const OdUInt32 length = in.readU32();
    if (number > 2)
      continue;                                     // free-space and template records: not needed
    if (seeker > size || length > size - seeker)
    {
      m_problems.push_back(std::string(kNames[number]) + " section lies outside the file");
      continue;
    }
    m_sections[kNames[number]].assign(data + seeker, data + seeker + length);
  }
  const std::size_t crcEnd = in.position();
  const OdUInt16 stored = in.readU16();
  // The locator CRC is seeded with 0 and then xored with a value that
  // depends on the locator count.
  OdUInt16 crc = dwgCrc16(0, data, crcEnd);
  static const OdUInt16 kCountMask[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
  if (count < 7)
    crc ^= kCountMask[count];
  if (crc != stored)
    m_problems.push_back("file header CRC mismatch");
  // Object offsets in the object map are file offsets: the objects section
  // of these versions is the whole file.
  m_sections[kDwgSectionObjects].assign(data, data + size);
  if (previewAddress != 0)
    readPreviewAt(data, size, previewAddress);
}

void DwgFile::readPreviewAt(const OdUInt8* data, std::size_t size, std::size_t address)
{
  if (address >= size || size - address < 16 || std::memcmp(data + address, kPreviewSentinel, 16) != 0)
  {
    m_problems.push_back("thumbnail not found at its address");
    return;
  }
  try
  {
    OdByteReader in(data + address + 16, size - address - 16);
    const OdUInt32 overall = in.readU32();
    in.requireCount(overall, 1);
    // Keep the thumbnail block as later versions store it in their
    // preview section: sentinel, size, then the images and their index.
    m_sections[kDwgSectionPreview].assign(data + address, data + address + 16 + 4 + overall);
    m_previewAddress = address;
  }
  catch (const OdError&)
  {
    m_problems.push_back("thumbnail block runs past the end of the file");
  }
}

void DwgFile::readR2004(const OdUInt8* data, std::size_t size)
{
  if (size < 0x100)
    throw OdError(eEndOfFile, OdString("DWG file shorter than its header"));
  // The header block at 0x80 is xored with the output of a linear
  // congruential generator seeded with 1.
  OdUInt8 header[0x6C];
  OdUInt32 seed = 1;
  for (int i = 0; i < 0x6C; ++i)
  {
    seed = seed * 0x343FD + 0x269EC3;
    header[i] = static_cast<OdUInt8>(data[0x80 + i] ^ (seed >> 16));
  }
  if (std::memcmp(header, "AcFssFcAJMB", 11) != 0)
    fail("DWG file header block does not decrypt (damaged or not a 2004-format file)");
  OdByteReader hdr(header, sizeof header);
  hdr.seek(0x50);
  const OdUInt32 pageMapId = hdr.readU32();
  OdUInt64 pageMapAddress = 0;
  if (!odCheckedAdd(hdr.readU64(), OdUInt64(0x100), pageMapAddress))
    fail("DWG page map address lies beyond any file");
  const OdUInt32 sectionMapId = hdr.readU32();
  (void)pageMapId;

  // Page map: page numbers with their sizes, laid end to end from 0x100.
  const std::vector<OdUInt8> pageMap = readSystemPage(data, size, pageMapAddress, kPageMapType);
  std::map<OdInt32, OdUInt64> pageAddress;
  {
    OdByteReader in(pageMap.data(), pageMap.size());
    OdUInt64 address = 0x100;
    while (in.remaining() >= 8)
    {
      const OdInt32 number = in.readI32();
      const OdUInt32 pageSize = in.readU32();
      if (number < 0)
      {
        // A gap: its tree links follow and it holds no data.
        if (in.remaining() < 16)
          break;
        in.skip(16);
      }
      else
      {
        pageAddress[number] = address;
      }
      if (!odCheckedAdd(address, OdUInt64(pageSize), address))
        break;
    }
  }
  const auto mapPage = pageAddress.find(static_cast<OdInt32>(sectionMapId));
  if (mapPage == pageAddress.end())
    fail("DWG section map page " + std::to_string(sectionMapId) + " is missing from the page map");
  const std::vector<OdUInt8> sectionMap = readSystemPage(data, size, mapPage->second, kSectionMapType);

  OdByteReader in(sectionMap.data(), sectionMap.size());
  const OdUInt32 descriptionCount = in.readU32();
  in.skip(16);
  in.requireCount(descriptionCount, 96);
  std::size_t totalSize = 0;
  for (OdUInt32 d = 0; d < descriptionCount; ++d)
  {
    const OdUInt64 sectionSize = in.readU64();
    const OdUInt32 pageCount = in.readU32();
    const OdUInt32 maxPageSize = in.readU32();
    in.readU32();
    const OdUInt32 compressed = in.readU32();
    in.readU32();                                   // section id
    const OdUInt32 encrypted = in.readU32();
    const std::string name = in.readFixedString(64);
    in.requireCount(pageCount, 16);
    if (sectionSize > kDwgMaxSectionSize || totalSize + sectionSize > dwgSectionBudget(size))
      fail("DWG section " + name + " claims " + std::to_string(sectionSize) + " bytes");
    totalSize += static_cast<std::size_t>(sectionSize);
    std::vector<OdUInt8> bytes(static_cast<std::size_t>(sectionSize));
    std::string damage;
    std::vector<OdUInt8> pageBuffer;
    for (OdUInt32 p = 0; p < pageCount; ++p)
    {
      const OdInt32 pageNumber = in.readI32();
      in.readU32();                                 // compressed size (the page header gives it)
      const OdUInt64 startOffset = in.readU64();
      const auto page = pageAddress.find(pageNumber);
      if (page == pageAddress.end() || page->second > size || size - page->second < 32)
      {
        damage = "page " + std::to_string(pageNumber) + " missing";
        continue;
      }
      if (name.empty() || encrypted == 1)
        continue;                                   // nothing this reader uses
      const OdUInt64 address = page->second;
      // Data page headers are xored with a mask built from their address.
      OdUInt32 words[8];
      const OdUInt32 mask = 0x4164536B ^ static_cast<OdUInt32>(address);
      for (int w = 0; w < 8; ++w)
      {
        OdUInt32 v;
        std::memcpy(&v, data + address + 4 * w, 4);
        words[w] = v ^ mask;
      }
      if (words[0] != kDataPageType || startOffset > bytes.size())
      {
        damage = "page " + std::to_string(pageNumber) + " has a bad header";
        continue;
      }
      const OdUInt32 storedSize = words[2];
      if (storedSize > size - address - 32)
      {
        damage = "page " + std::to_string(pageNumber) + " runs past the end of the file";
        continue;
      }
      // A page decompresses to at most the section's page size; the last
      // page of a section may hold padding beyond the section's end.
      const std::size_t room = bytes.size() - static_cast<std::size_t>(startOffset);
      try
      {
        if (compressed == 2)
        {
          // The last page may decompress to a little padding past the
          // section's end; more than that is damage, not a reason to
          // allocate what the map asks.
          pageBuffer.assign(std::min<std::size_t>(maxPageSize, room + 0x8000), 0);
          const std::size_t got = dwgDecompressR2004(data + address + 32, storedSize, pageBuffer.data(), pageBuffer.size());
          dwgCopyBytes(bytes.data() + startOffset, pageBuffer.data(), std::min(got, room));
        }
        else
        {
          dwgCopyBytes(bytes.data() + startOffset, data + address + 32, std::min<std::size_t>({storedSize, room, maxPageSize}));
        }
      }
      catch (const OdError& error)
      {
        damage = "page " + std::to_string(pageNumber) + ": " + error.description().toUtf8();
      }
    }
    if (!damage.empty())
      m_problems.push_back("section " + name + ": " + damage);
    if (!name.empty() && encrypted != 1)
      m_sections[name] = std::move(bytes);
  }
}

namespace {

// A 2007 system page: Reed-Solomon blocks of 239 data bytes interleaved.
// The block count follows from the page's size on disk; for the page map,
// whose size no map gives, the counts up to `maxBlocks` are tried and the
// first that decompresses to exactly the stated size is taken.
std::vector<OdUInt8> readSystemPage2007(const OdUInt8* data, std::size_t size, OdUInt64 offset,
                                        OdUInt64 compressedSize, OdUInt64 uncompressedSize, std::size_t minBlocks,
                                        std::size_t maxBlocks)
{
  if (compressedSize > size || uncompressedSize > dwgSectionBudget(size))
    fail("DWG system page sizes out of range");
  if (offset > size)
    fail("DWG system page at " + hex(offset) + " lies beyond the end of the file");
  std::string lastError = "no block count fits";
  for (std::size_t blocks = std::max<std::size_t>(minBlocks, 1); blocks <= maxBlocks; ++blocks)
  {
    if (blocks * 255 > size - offset)
      break;
    const std::vector<OdUInt8> plain = dwgDeinterleaveR2007(data + offset, blocks * 255, blocks, 239);
    if (compressedSize > plain.size())
      continue;
    std::vector<OdUInt8> out(static_cast<std::size_t>(uncompressedSize));
    try
    {
      if (compressedSize < uncompressedSize)
      {
        if (dwgDecompressR2007(plain.data(), static_cast<std::size_t>(compressedSize), out.data(), out.size()) !=
            out.size())
          continue;
      }
      else
      {
        dwgCopyBytes(out.data(), plain.data(), out.size());
      }
      return out;
    }
    catch (const OdError& error)
    {
      lastError = error.description().toUtf8();
    }
  }
  fail("DWG system page at " + hex(offset) + " does not decode: " + lastError);
}
} // namespace

void DwgFile::readR2007(const OdUInt8* data, std::size_t size)
{
  // The file header: three Reed-Solomon blocks at 0x80, then a small
  // compressed record of the page and section maps' places.
  if (size < 0x80 + 3 * 255)
    throw OdError(eEndOfFile, OdString("DWG file shorter than its header"));
  const std::vector<OdUInt8> block = dwgDeinterleaveR2007(data + 0x80, 3 * 255, 3, 239);
  OdByteReader blockIn(block.data(), block.size());
  blockIn.skip(24);
  const OdInt32 compressed = blockIn.readI32();
  blockIn.readU32();
  std::vector<OdUInt8> header(0x110);
  if (compressed > 0)
  {
    blockIn.requireCount(static_cast<OdUInt32>(compressed), 1);
    header.resize(dwgDecompressR2007(blockIn.current(), static_cast<std::size_t>(compressed), header.data(), header.size()));
  }
  else
  {
    const std::size_t n = std::min<std::size_t>(header.size(), static_cast<std::size_t>(-static_cast<OdInt64>(compressed)));
    blockIn.requireCount(n, 1);
    dwgCopyBytes(header.data(), blockIn.current(), n);
  }
  OdByteReader hdr(header.data(), header.size());
  if (hdr.remaining() < 0xE0)
    fail("DWG 2007 file header too short");
  hdr.seek(7 * 8);
  const OdUInt64 pagesMapOffset = hdr.readU64();
  hdr.seek(10 * 8);
  const OdUInt64 pagesMapCompressed = hdr.readU64();
  const OdUInt64 pagesMapUncompressed = hdr.readU64();
  hdr.seek(22 * 8);
  const OdUInt64 sectionsMapCompressed = hdr.readU64();
  hdr.readU64();
  const OdUInt64 sectionsMapId = hdr.readU64();
  const OdUInt64 sectionsMapUncompressed = hdr.readU64();

  // Page map: (size, id) pairs laid end to end from 0x480.
  OdUInt64 pagesMapAddress = 0;
  if (!odCheckedAdd(pagesMapOffset, OdUInt64(0x480), pagesMapAddress))
    fail("DWG page map address lies beyond any file");
  const std::vector<OdUInt8> pageMap = readSystemPage2007(data, size, pagesMapAddress, pagesMapCompressed,
                                                          pagesMapUncompressed, 1, 16);
  std::map<OdInt64, OdUInt64> pageAddress;
  std::map<OdInt64, OdUInt64> pageSizes;
  {
    OdByteReader in(pageMap.data(), pageMap.size());
    OdUInt64 address = 0x480;
    while (in.remaining() >= 16)
    {
      const OdUInt64 pageSize = in.readU64();
      const OdInt64 id = in.readI64();
      // Negative ids mark free pages.
      if (id > 0)
      {
        pageAddress[id] = address;
        pageSizes[id] = pageSize;
      }
      // Pages past the end of the file hold nothing to read; a size that
      // would carry the address past 64 bits ends the map.
      if (!odCheckedAdd(address, pageSize, address) || address > size + 0x1000000ull)
        break;
    }
  }
  const auto mapPage = pageAddress.find(static_cast<OdInt64>(sectionsMapId));
  if (mapPage == pageAddress.end())
    fail("DWG section map page " + std::to_string(sectionsMapId) + " is missing from the page map");
  const std::size_t mapBlocks = static_cast<std::size_t>(std::min<OdUInt64>(pageSizes[mapPage->first] / 255, 4096));
  const std::vector<OdUInt8> sectionMap = readSystemPage2007(data, size, mapPage->second, sectionsMapCompressed,
                                                             sectionsMapUncompressed, 1, mapBlocks);
  OdByteReader in(sectionMap.data(), sectionMap.size());
  std::size_t totalSize = 0;
  while (in.remaining() >= 64)
  {
    const OdUInt64 sectionSize = in.readU64();
    in.readU64();                                   // largest page
    const OdUInt64 encrypted = in.readU64();
    in.readU64();                                   // hash of the name
    const OdUInt64 nameLength = in.readU64();
    in.readU64();
    const OdUInt64 encoding = in.readU64();
    const OdUInt64 pageCount = in.readU64();
    in.requireCount(nameLength, 1);
    std::wstring wideName;
    for (OdUInt64 i = 0; i + 1 < nameLength; i += 2)
    {
      const OdUInt16 unit = in.readU16();
      if (unit != 0)
        wideName.push_back(static_cast<wchar_t>(unit));
    }
    if (nameLength & 1)
      in.skip(1);
    const std::string name = OdString(wideName).toUtf8();
    in.requireCount(pageCount, 56);
    if (sectionSize > kDwgMaxSectionSize || totalSize + sectionSize > dwgSectionBudget(size))
      fail("DWG section " + name + " claims " + std::to_string(sectionSize) + " bytes");
    totalSize += static_cast<std::size_t>(sectionSize);
    std::vector<OdUInt8> bytes(static_cast<std::size_t>(sectionSize));
    std::string damage;
    for (OdUInt64 p = 0; p < pageCount; ++p)
    {
      const OdUInt64 pageOffset = in.readU64();
      in.readU64();                                 // page size (the page map's is used)
      const OdInt64 pageId = in.readI64();
      const OdUInt64 uncompressedSize = in.readU64();
      const OdUInt64 compressedSize = in.readU64();
      in.readU64();                                 // checksum
      in.readU64();                                 // CRC
      if (name.empty() || encrypted == 1)
        continue;
      const auto page = pageAddress.find(pageId);
      const OdUInt64 pageSize = page == pageAddress.end() ? 0 : pageSizes[pageId];
      if (page == pageAddress.end() || page->second > size || pageSize > size - page->second ||
          pageOffset > bytes.size() || uncompressedSize > bytes.size() - pageOffset)
      {
        damage = "page " + std::to_string(pageId) + " missing or out of place";
        continue;
      }
      try
      {
        // Data pages: blocks of 251 data bytes when Reed-Solomon coded.
        std::vector<OdUInt8> plain;
        if (encoding == 4)
          plain = dwgDeinterleaveR2007(data + page->second, static_cast<std::size_t>(pageSize),
                                       static_cast<std::size_t>(pageSize / 255), 251);
        else
          plain.assign(data + page->second, data + page->second + pageSize);
        if (compressedSize > plain.size())
          fail("page data shorter than stated");
        OdUInt8* target = bytes.data() + pageOffset;
        if (compressedSize < uncompressedSize)
          dwgDecompressR2007(plain.data(), static_cast<std::size_t>(compressedSize), target,
                             static_cast<std::size_t>(uncompressedSize));
        else
          dwgCopyBytes(target, plain.data(), static_cast<std::size_t>(uncompressedSize));
      }
      catch (const OdError& error)
      {
        damage = "page " + std::to_string(pageId) + ": " + error.description().toUtf8();
      }
    }
    if (!damage.empty())
      m_problems.push_back("section " + name + ": " + damage);
    if (!name.empty() && encrypted != 1)
      m_sections[name] = std::move(bytes);
  }
}

DwgThumbnail DwgFile::thumbnail() const
{
  DwgThumbnail result;
  const std::vector<OdUInt8>& block = section(kDwgSectionPreview);
  if (block.size() < 21 || std::memcmp(block.data(), kPreviewSentinel, 16) != 0)
    return result;
  try
  {
    // A bitmap is what the database and DXF files keep best; a PNG or a
    // metafile only when there is no bitmap.
    OdByteReader in(block.data() + 20, block.size() - 20);
    const OdUInt8 count = in.readU8();
    int best = 0;
    for (OdUInt8 i = 0; i < count; ++i)
    {
      const OdUInt8 code = in.readU8();
      const OdUInt32 start = in.readU32();
      const OdUInt32 length = in.readU32();
      const int rank = code == 2 ? 3 : code == 6 ? 2 : code == 3 ? 1 : 0;
      if (rank <= best)
        continue;                                   // header data, or no better than what was found
      const std::size_t base = m_previewAddress;
      if (start < base || start - base > block.size() || length > block.size() - (start - base) || length == 0)
        continue;
      const OdUInt8* image = block.data() + (start - base);
      result.kind = code == 2 ? DwgThumbnail::kBitmap : code == 6 ? DwgThumbnail::kPng : DwgThumbnail::kMetafile;
      result.bytes.assign(image, image + length);
      best = rank;
    }
  }
  catch (const OdError&)
  {
  }
  return result;
}

DwgThumbnail::Kind dwgThumbnailKind(const std::vector<OdUInt8>& bytes)
{
  static const OdUInt8 kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const OdUInt8 kPlaceable[4] = {0xD7, 0xCD, 0xC6, 0x9A};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0)
    return DwgThumbnail::kPng;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPlaceable, 4) == 0)
    return DwgThumbnail::kMetafile;
  // A metafile without its placeable header: kind 1 or 2, header of 9 words.
  if (bytes.size() >= 18 && (bytes[0] == 1 || bytes[0] == 2) && bytes[1] == 0 && bytes[2] == 9 && bytes[3] == 0)
    return DwgThumbnail::kMetafile;
  // A bitmap starts with the size of its header (12, 40, 52, 56, 108, 124).
  if (bytes.size() >= 12)
  {
    const OdUInt32 header = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (OdUInt32(bytes[3]) << 24);
    if ((header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124) &&
        header <= bytes.size())
      return DwgThumbnail::kBitmap;
  }
  return DwgThumbnail::kNone;
}

std::vector<OdUInt8> dwgPreviewBlock(const std::vector<OdUInt8>& image, std::size_t base)
{
  static const OdUInt8 kEndSentinel[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                           0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
  const DwgThumbnail::Kind kind = dwgThumbnailKind(image);
  const std::size_t kHeaderData = 80;
  // Sentinel, size, count, two index entries, header data, image.
  const std::size_t headerAt = 16 + 4 + 1 + 2 * 9;
  const std::size_t imageAt = headerAt + kHeaderData;
  if (kind == DwgThumbnail::kNone || image.size() > 0x7FFFFFFF - imageAt || base > 0x7FFFFFFF - imageAt - image.size())
    return {};
  std::vector<OdUInt8> block(kPreviewSentinel, kPreviewSentinel + 16);
  auto u32 = [&](std::size_t value) {
    for (int k = 0; k < 4; ++k)
      block.push_back(static_cast<OdUInt8>(value >> (8 * k)));
  };
  u32(imageAt + image.size() - 20);                 // what follows the size, up to the closing sentinel
  block.push_back(2);
  block.push_back(1);                               // header data
  u32(base + headerAt);
  u32(kHeaderData);
  block.push_back(kind == DwgThumbnail::kBitmap ? 2 : kind == DwgThumbnail::kPng ? 6 : 3);
  u32(base + imageAt);
  u32(image.size());
  block.resize(imageAt, 0);
  block.insert(block.end(), image.begin(), image.end());
  block.insert(block.end(), kEndSentinel, kEndSentinel + 16);
  return block;
}
