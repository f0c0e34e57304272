// DwgFile: the container level of a DWG file, 2004 and later pages included.
// It finds the version, the code page and the named sections (header
// variables, classes, object map, objects, thumbnail) and hands out their
// bytes, decompressed and checked; what it had to skip or repair it notes
// in `problems` so that a recovering read can report it.
//
//   R13-R2000  a table of section locators after the file header; sections
//              lie in the file as they are (object offsets are file offsets).
//   2004+      an encrypted header leads to a page map and a section map;
//              each section is a list of compressed pages.
//   2007       the same idea with Reed-Solomon interleaved, differently
//              compressed pages.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "OdCodePage.h"
#include "OdPlatformTypes.h"
#include "dwg/DwgVersion.h"

// Names of the sections the reader uses ("AcDb:Header" and so on, as the
// 2004 section map names them; older files get the same names).
extern const char* const kDwgSectionHeader;
extern const char* const kDwgSectionClasses;
extern const char* const kDwgSectionHandles;
extern const char* const kDwgSectionObjects;
extern const char* const kDwgSectionPreview;

// How much a reader may allocate for one drawing's decompressed sections; a
// file whose maps ask for more is refused rather than obeyed.
const std::size_t kDwgMaxSectionSize = std::size_t(1) << 30;
// How much the decompressed sections of a file of this size may take in
// all: a bounded multiple of the file, never more than the limit above.
std::size_t dwgSectionBudget(std::size_t fileSize);

// The preview image a DWG file carries: a device-independent bitmap (the
// bitmap file without its 14-byte file header, as DXF stores it), a Windows
// metafile or, from 2013 on, a PNG file.
struct DwgThumbnail
{
  enum Kind { kNone, kBitmap, kMetafile, kPng };
  Kind kind = kNone;
  std::vector<OdUInt8> bytes;
};

// The kind of a preview image by its first bytes (kNone when it is none of
// the three).
DwgThumbnail::Kind dwgThumbnailKind(const std::vector<OdUInt8>& bytes);
// The thumbnail block a DWG file stores: sentinel, size, the index of its
// images (header data and the image), the images and the closing sentinel.
// The index gives addresses counted from `base`, where the block lies in
// the file. Empty for an image of no known kind or one too large to index.
std::vector<OdUInt8> dwgPreviewBlock(const std::vector<OdUInt8>& image, std::size_t base);

class DwgFile
{
public:
  // Reads the container of a whole file held in memory. Throws OdError with a
  // message naming the fault: not a DWG file, a version before R13 (named),
  // or a damaged header or map that leaves nothing to read.
  static DwgFile open(const OdUInt8* data, std::size_t size);
  // The version tag at the start of a file, or empty when there is none.
  static std::string versionTag(const OdUInt8* data, std::size_t size);

  DwgVersion version() const { return m_version; }
  int maintenanceVersion() const { return m_maintenance; }
  OdCodePageId codePage() const { return m_codePage; }

  bool hasSection(const std::string& name) const;
  // The bytes of a section; empty when it is missing.
  const std::vector<OdUInt8>& section(const std::string& name) const;
  std::vector<std::string> sectionNames() const;

  // The preview image; kind kNone when the file has none (or a broken one).
  DwgThumbnail thumbnail() const;

  // Faults met while reading the container that were worked around.
  const std::vector<std::string>& problems() const { return m_problems; }

private:
  void readR13(const OdUInt8* data, std::size_t size);
  void readR2004(const OdUInt8* data, std::size_t size);
  void readR2007(const OdUInt8* data, std::size_t size);
  void readPreviewAt(const OdUInt8* data, std::size_t size, std::size_t address);

  DwgVersion m_version = DwgVersion::kUnknown;
  int m_maintenance = 0;
  std::size_t m_previewAddress = 0;
  OdCodePageId m_codePage = CP_ANSI_1252;
  std::map<std::string, std::vector<OdUInt8>> m_sections;
  std::vector<std::string> m_problems;
};
