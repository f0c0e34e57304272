// Version detection and the refusals of files that are not DWG, too old or
// too short to hold a header.
#include <gtest/gtest.h>

#include <cstring>

#include "OdError.h"
#include "dwg/DwgFile.h"

namespace {

// Makes small DWG images by hand and feeds them to the version lookup and to DwgFile::open. Images
// start as a tag followed by zeros, and the size asked for must be at least the length of the tag.
// A 2004 image also gets an encrypted header block. Damage to the header as a whole must end in an
// OdError, while bad section locators in a 2000 file leave it open with the problems listed.
std::vector<OdUInt8> fileStartingWith(const std::string& tag, std::size_t size)
{
  std::vector<OdUInt8> bytes(size, 0);
  std::copy(tag.begin(), tag.end(), bytes.begin());
  return bytes;
}

// A 2004 file whose header block (at 0x80, xored with the generator the
// format seeds with 1) names its page map at `pageMapOffset` from 0x100.
std::vector<OdUInt8> r2004File(OdUInt64 pageMapOffset)
{
  std::vector<OdUInt8> bytes = fileStartingWith("AC1018", 0x400);
  OdUInt8 header[0x6C] = {};
  std::memcpy(header, "AcFssFcAJMB", 11);
  // Stores the low n bytes of a value, lowest byte first: 0x1000 in eight bytes becomes 00 10 and
  // six zeros.
  auto put = [&](std::size_t at, OdUInt64 value, int n) {
    for (int i = 0; i < n; ++i)
      header[at + i] = static_cast<OdUInt8>(value >> (8 * i));
  };
  put(0x50, 1, 4);
  put(0x54, pageMapOffset, 8);
  put(0x5C, 2, 4);
  OdUInt32 seed = 1;
  for (int i = 0; i < 0x6C; ++i)
  {
    // The generator steps before its first use and wraps at 32 bits. From seed 1 the first step
    // gives 0x29E2C0, so the first mask byte is 0x29 and 'A' (0x41) is stored as 0x68. Xor undoes
    // itself, so the same sequence decrypts the block.
    seed = seed * 0x343FD + 0x269EC3;
    bytes[0x80 + i] = static_cast<OdUInt8>(header[i] ^ (seed >> 16));
  }
  return bytes;
}

TEST(DwgFile, VersionTags)
{
  struct Case
  {
    const char* tag;
    DwgVersion version;
    bool preR13;
  };
  const Case cases[] = {{"AC1012", DwgVersion::kR13, false},   {"AC1014", DwgVersion::kR14, false},
                        {"AC1015", DwgVersion::kR2000, false}, {"AC1018", DwgVersion::kR2004, false},
                        {"AC1021", DwgVersion::kR2007, false}, {"AC1024", DwgVersion::kR2010, false},
                        {"AC1027", DwgVersion::kR2013, false}, {"AC1032", DwgVersion::kR2018, false},
                        {"AC1009", DwgVersion::kUnknown, true}, {"AC1006", DwgVersion::kUnknown, true},
                        {"AC1.50", DwgVersion::kUnknown, true}, {"AC2.10", DwgVersion::kUnknown, true},
                        {"AC1099", DwgVersion::kUnknown, false}, {"MC0.0", DwgVersion::kUnknown, false}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(dwgVersionFromTag(c.tag), c.version) << c.tag;
    EXPECT_EQ(dwgIsPreR13Tag(c.tag), c.preR13) << c.tag;
    // Several tags share kUnknown, so the way back from version to tag is checked for known
    // versions alone.
    if (c.version != DwgVersion::kUnknown)
      EXPECT_STREQ(dwgVersionTag(c.version), c.tag);
  }
}

TEST(DwgFile, RefusalsNameTheirReason)
{
  struct Case
  {
    const char* name;
    std::vector<OdUInt8> bytes;
    const char* message;                            // part of the error's text
  };
  // With 0x100 added, the page map offset 0x1000 becomes 0x1100, past the 0x400 bytes of the
  // image; the larger offset sums to exactly 2^64, which is 0 in 64 bits.
  const Case cases[] = {
    {"empty", {}, "not a DWG file"},
    {"text file", fileStartingWith("hello world", 200), "not a DWG file"},
    {"R12", fileStartingWith("AC1009", 4000), "AC1009"},
    {"R2.6", fileStartingWith("AC1.50", 4000), "AC1.50"},
    {"unknown release", fileStartingWith("AC1099", 4000), "AC1099"},
    {"header cut short", fileStartingWith("AC1015", 40), "shorter than its header"},
    {"2004 header that does not decrypt", fileStartingWith("AC1018", 0x200), "does not decrypt"},
    // The address counts from 0x100: one that the sum carries past 64 bits
    // would come round to the start of the file.
    {"2004 page map beyond any file", r2004File(~OdUInt64(0) - 0xFF), "beyond any file"},
    {"2004 page map beyond the file", r2004File(0x1000), "beyond the end of the file"},
    {"2007 header cut short", fileStartingWith("AC1021", 0x100), "shorter than its header"},
  };
  for (const Case& c : cases)
  {
    try
    {
      DwgFile::open(c.bytes.data(), c.bytes.size());
      ADD_FAILURE() << c.name << ": read";
    }
    catch (const OdError& error)
    {
      EXPECT_NE(error.description().toUtf8().find(c.message), std::string::npos)
        << c.name << ": " << error.description().toUtf8();
    }
  }
}

TEST(DwgFile, R2000LocatorsOutsideTheFileAreNotedNotFollowed)
{
  // A 2000 header with three locators, the second pointing far outside.
  std::vector<OdUInt8> bytes = fileStartingWith("AC1015", 0x200);
  bytes[0x15] = 3;
  // A locator takes nine bytes: a number, a four-byte address and a four-byte size, low bytes
  // first. Hence the records at 0x19, 0x22 and 0x2B.
  auto locator = [&](std::size_t at, OdUInt8 number, OdUInt32 seeker, OdUInt32 size) {
    bytes[at] = number;
    for (int i = 0; i < 4; ++i)
    {
      bytes[at + 1 + i] = static_cast<OdUInt8>(seeker >> (8 * i));
      bytes[at + 5 + i] = static_cast<OdUInt8>(size >> (8 * i));
    }
  };
  locator(0x19, 0, 0x100, 0x20);
  locator(0x22, 1, 0xFFFFFF00, 0x1000);
  // Starts inside the 0x200 bytes but runs past their end, so checking the start alone would let
  // it through.
  locator(0x2B, 2, 0x120, 0x7FFFFFFF);
  const DwgFile file = DwgFile::open(bytes.data(), bytes.size());
  EXPECT_EQ(file.version(), DwgVersion::kR2000);
  EXPECT_EQ(file.section(kDwgSectionHeader).size(), 0x20u);
  EXPECT_FALSE(file.hasSection(kDwgSectionClasses));
  EXPECT_FALSE(file.hasSection(kDwgSectionHandles));
  EXPECT_GE(file.problems().size(), 2u);
}

} // namespace
