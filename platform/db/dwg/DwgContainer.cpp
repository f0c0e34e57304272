#include <algorithm>
#include <cstring>

#include "OdByteReader.h"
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
  if (decompressedSize > kDwgMaxSectionSize)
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
    std::memcpy(out.data(), in.current(), n);
    out.resize(n);
  }
  return out;
}

} // namespace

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
    // Keep the thumbnail block as stored (counted images with their own
    // offsets, which are file offsets): the block and the bytes it names.
    m_sections[kDwgSectionPreview].assign(data + address + 16 + 4, data + address + 16 + 4 + overall);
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
  const OdUInt64 pageMapAddress = hdr.readU64() + 0x100;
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
      address += pageSize;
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
    if (sectionSize > kDwgMaxSectionSize || totalSize + sectionSize > kDwgMaxSectionSize)
      fail("DWG section " + name + " claims " + std::to_string(sectionSize) + " bytes");
    totalSize += static_cast<std::size_t>(sectionSize);
    std::vector<OdUInt8> bytes(static_cast<std::size_t>(sectionSize));
    std::string damage;
    std::vector<OdUInt8> pageBuffer;
    for (OdUInt32 p = 0; p < pageCount; ++p)
    {
      const OdInt32 pageNumber = in.readI32();
      const OdUInt32 dataSize = in.readU32();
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
          std::memcpy(bytes.data() + startOffset, pageBuffer.data(), std::min(got, room));
        }
        else
        {
          std::memcpy(bytes.data() + startOffset, data + address + 32, std::min<std::size_t>({storedSize, room, maxPageSize}));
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

void DwgFile::readR2007(const OdUInt8*, std::size_t)
{
  throw OdError(eNotImplementedYet, OdString("DWG version AC1021 (2007) pages are not read yet"));
}
