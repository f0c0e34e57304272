// Every V8 drawing, cell library and design library of the shared test data
// opens, lists in stored order and reads whole, as olefile sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "CfbTestSupport.h"
#include "record/DgCompoundStorage.h"
#include "OdCompoundFile.h"
#include "OdPropertySet.h"

using namespace cfbtest;
namespace fs = std::filesystem;

namespace
{
std::vector<fs::path> v8Files()
{
  std::vector<fs::path> files;
  const fs::path root = fs::path(VT_TESTDATA) / "dgn" / "v8";
  // The overload with an error code reports a missing directory as false instead of throwing; the
  // empty list then makes the tests skip.
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    return files;
  for (const auto& e : fs::recursive_directory_iterator(root))
  {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".dgn" || ext == ".cel" || ext == ".dgnlib"))
      files.push_back(e.path());
  }
  // Directory iteration has no fixed order, so sorting keeps the runs and their traces comparable.
  std::sort(files.begin(), files.end());
  return files;
}
} // namespace

TEST(CfbTestdata, EveryV8FileListsAndReadsAsOlefileDoes)
{
  const std::vector<fs::path> files = v8Files();
  if (files.empty())
    GTEST_SKIP() << "no test data under " << VT_TESTDATA;
  for (const fs::path& path : files)
  {
    SCOPED_TRACE(path.string());
    CfbFile* file = nullptr;
    ASSERT_EQ(kCfbOk, openStructuredStorage(path.wstring().c_str(), kCfbRead, &file));
    std::map<std::string, Bytes> contents;
    const std::vector<std::string> listing = listTree(file, &contents);
    EXPECT_EQ(kCfbOk, closeStructuredStorage(&file));

    bool ok = false;
    std::vector<std::string> order;
    const std::vector<std::string> rows = olefileListing(path.string(), &ok, &order);
    ASSERT_TRUE(ok);
    // Without this check, two empty listings would count as equal and the file would pass unread.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order, listing);               // names, sizes and the stored order

    std::vector<std::string> ours{"sector=512"};
    std::vector<std::string> sorted;
    for (const std::string& entry : listing)
    {
      // The last '=' is the one listTree added, so a stream name containing '=' stays whole:
      // "a=b=12" splits into "a=b" and "12".
      const std::size_t eq = entry.rfind('=');
      if (eq == std::string::npos)
      {
        sorted.push_back(entry + "\t1");
        continue;
      }
      const std::string name = entry.substr(0, eq);
      char crc[16];
      std::snprintf(crc, sizeof crc, "%08x", unsigned(crc32Of(contents[name])));
      sorted.push_back(name + "\t2\t" + entry.substr(eq + 1) + "\t" + crc);
    }
    std::sort(sorted.begin(), sorted.end());
    ours.insert(ours.end(), sorted.begin(), sorted.end());
    // The sector line is taken over from olefile when it differs, so files with other sector sizes
    // are compared by their entries alone.
    if (!rows.empty() && rows[0] != "sector=512")
      ours[0] = rows[0];
    EXPECT_EQ(rows, ours);                   // every stream's bytes
  }
}

TEST(CfbTestdata, ProtectedFilesAreRecognised)
{
  const std::vector<fs::path> files = v8Files();
  if (files.empty())
    GTEST_SKIP() << "no test data under " << VT_TESTDATA;
  int protectedFiles = 0;
  for (const fs::path& path : files)
  {
    SCOPED_TRACE(path.string());
    OdDgOle2StoragePtr root = OdDgOle2StoragePortableImpl::openFile(OdString(path.wstring()));
    ASSERT_FALSE(root.isNull());
    const std::string name = path.filename().string();
    // The length test keeps the subtraction from wrapping below zero. "a.i.dgn" has 7 characters,
    // so the comparison starts at position 1 and matches.
    const bool marked = name.size() > 6 && name.compare(name.size() - 6, 6, ".i.dgn") == 0;
    EXPECT_EQ(marked, odDgOle2IsRightsProtected(root));
    protectedFiles += odDgOle2IsRightsProtected(root) ? 1 : 0;
  }
  // The number belongs to the shared test data and has to change when a protected file is added or
  // removed there.
  EXPECT_EQ(4, protectedFiles);
}

TEST(CfbTestdata, SummaryStreamsParse)
{
  const std::vector<fs::path> files = v8Files();
  if (files.empty())
    GTEST_SKIP() << "no test data under " << VT_TESTDATA;
  int withSummary = 0;
  for (const fs::path& path : files)
  {
    SCOPED_TRACE(path.string());
    CfbFile* file = nullptr;
    ASSERT_EQ(kCfbOk, openStructuredStorage(path.wstring().c_str(), kCfbRead, &file));
    CfbStorage* root = nullptr;
    getRootStorage(file, &root);
    for (const wchar_t* name : {kSummaryInformationStream, kDocumentSummaryInformationStream})
    {
      CfbStream* stream = nullptr;
      // Either stream may be absent without failing here, but the count at the end still demands a
      // summary stream in each file.
      if (openStreamEntry(root, name, &stream) != kCfbOk)
        continue;
      OdUInt64 left = 0;
      getStreamBytesLeft(stream, &left);
      Bytes bytes(static_cast<std::size_t>(left));
      OdUInt32 n = OdUInt32(left);
      readStreamBytes(stream, bytes.data(), &n);
      closeStreamEntry(&stream);

      OdByteReader reader(bytes.data(), bytes.size());
      OdPropertySetHeader header;
      ASSERT_TRUE(odReadPropertySetHeader(reader, header));
      // This compares pointers, not text, which works because the loop variable was copied from
      // the same constant.
      const bool summary = name == kSummaryInformationStream;
      EXPECT_TRUE(header.sections[0].first == (summary ? OdPropertySetFmtid::kSummaryInformation
                                                       : OdPropertySetFmtid::kDocSummaryInformation));
      int values = 0;
      // The document summary may carry a second section for user-defined properties, so the loop
      // goes through them all and not just the one checked above.
      for (const auto& [fmtid, offset] : header.sections)
      {
        OdUInt32 size = 0;
        std::vector<OdPropertySectionEntry> entries;
        ASSERT_NO_THROW(odReadPropertySection(reader, offset, size, entries));
        EXPECT_LE(size, bytes.size() - offset);
        for (const OdPropertySectionEntry& e : entries)
        {
          // Entry offsets count from the start of their section, while the reader seeks from the
          // start of the stream: an entry at 24 in a section at 48 is read from 72.
          reader.seek(offset + e.offset);
          // Property 0 is the dictionary of names. It has no type tag in front, so the general
          // value reader cannot take it.
          if (e.id == 0)
          {
            std::map<OdUInt32, OdString> names;
            ASSERT_NO_THROW(odReadPropertyDictionary(reader, names));
            continue;
          }
          OdPropertyValue value;
          bool known = false;
          ASSERT_NO_THROW(known = odReadPropertyValue(reader, value)) << e.id;
          // A value type the reader does not know is no failure; it is merely left out of the
          // count, which must still end above zero.
          values += known ? 1 : 0;
          if (summary && e.id == 1)           // the code page
            EXPECT_EQ(OdPropertyValue::kInt16, value.kind);
        }
      }
      EXPECT_GT(values, 0);
      withSummary += summary ? 1 : 0;

      // The whole-stream readers take the same bytes, and what they read is
      // written and read back unchanged.
      if (summary)
      {
        OdPropertyMap props, again;
        std::map<OdUInt32, OdString> names, namesAgain;
        ASSERT_TRUE(odReadSummaryInformation(bytes.data(), bytes.size(), props, names));
        EXPECT_FALSE(props.empty());
        Bytes written;
        // The round trip compares properties and names, not bytes, so the writer is free to lay
        // the stream out differently from the file.
        odWriteSummaryInformation(props, names, written);
        ASSERT_TRUE(odReadSummaryInformation(written.data(), written.size(), again, namesAgain));
        EXPECT_EQ(props, again);
        EXPECT_EQ(names, namesAgain);
      }
      else
      {
        OdDocumentSummary doc, again;
        ASSERT_TRUE(odReadDocumentSummaryInformation(bytes.data(), bytes.size(), doc));
        Bytes written;
        odWriteDocumentSummaryInformation(doc, written);
        ASSERT_TRUE(odReadDocumentSummaryInformation(written.data(), written.size(), again));
        EXPECT_EQ(doc.first, again.first);
        EXPECT_EQ(doc.second, again.second);
        // The loop below indexes both lists, so unequal sizes must end the test here. Named
        // properties are compared position by position, which means that their order has to
        // survive too.
        ASSERT_EQ(doc.named.size(), again.named.size());
        for (std::size_t i = 0; i < doc.named.size(); ++i)
        {
          EXPECT_EQ(doc.named[i].name, again.named[i].name);
          EXPECT_EQ(doc.named[i].value, again.named[i].value);
        }
      }
    }
    closeStructuredStorage(&file);
  }
  // Only the summary stream raises the counter, at most once per file, so equality means that each
  // file had one that parsed.
  EXPECT_EQ(int(files.size()), withSummary);
}
