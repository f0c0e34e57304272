// DWF packages and single-stream files built here, read through the module.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <zip.h>

#include "DwfTestSupport.h"

namespace
{
using Sink = OdImportRecordingSink;

// Only the path is made here, not the file. The folder is shared by the tests of this program, so
// each file needs a name of its own; the case of an absent file counts on nobody writing that
// name.
std::string tempPath(const std::string& name)
{
  return importTempPath("vt_dwfimport_", name);
}

// The strings own the bytes that go into the archive and must live until it has been closed. Two
// values in braces are enough for a plain entry.
struct Entry
{
  std::string name;
  std::string data;
  // Null leaves the entry unencrypted.
  const char* password = nullptr; // AES-256 when set
};

// Failures are reported by EXPECT and do not stop the function, so the path is returned in any
// case.
std::string writeZip(const std::string& name, const std::vector<Entry>& entries)
{
  const std::string path = tempPath(name);
  int error = 0;
  // Truncating makes sure that no entries of an earlier archive with this name stay in it.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(z, nullptr);
  for (const Entry& e : entries)
  {
    // The last argument 0 leaves the buffer with the caller: libzip keeps the pointer and reads
    // the bytes only in zip_close, so a temporary copy of the data would be gone by then.
    zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = zip_file_add(z, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(index, 0);
    if (e.password)
    {
      EXPECT_EQ(zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, e.password), 0);
    }
  }
  // The archive is written to disk here; before this call there is nothing for an importer to
  // read.
  EXPECT_EQ(zip_close(z), 0);
  return path;
}

// The sections go in as they are, without escaping, so they have to be well-formed XML. Their
// order counts, because LayoutNumber follows it.
std::string manifest(const std::string& sections)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><dwf:Manifest xmlns:dwf=\"DWF-Manifest:6.0\" version=\"6.0\">"
         "<dwf:Sections>" + sections + "</dwf:Sections></dwf:Manifest>";
}

// The href has to equal the name of the zip entry, backslash included. Neither argument is
// escaped, so quotes, ampersands and angle brackets would break the XML.
std::string sheet(const std::string& title, const std::string& href)
{
  return "<dwf:Section type=\"com.example.dwf.ePlot\" title=\"" + title + "\"><dwf:Resources>"
         "<dwf:Resource role=\"2d streaming graphics\" mime=\"application/x-w2d\" href=\"" + href +
         "\"/></dwf:Resources></dwf:Section>";
}

// This section has a 3D stream and no 2D one, so it takes no sheet number.
const std::string kModel =
  "<dwf:Section type=\"com.example.dwf.eModel\" title=\"3D\"><dwf:Resources>"
  "<dwf:Resource role=\"graphics\" mime=\"application/x-w3d\" href=\"model\\x.w3d\"/></dwf:Resources></dwf:Section>";

TEST(DwfPackage, LayoutNumberPicksTheSheetAndW3dIsNoted)
{
  // The model stands between the two sheets on purpose: B must still be sheet 2. One line in A and
  // two circles in B tell the sheets apart by their counts.
  const std::string path = writeZip(
    "two.dwf", {{"manifest.xml", manifest(sheet("A", "a\\s.w2d") + kModel + sheet("B", "b\\s.w2d"))},
                {"a\\s.w2d", "(W2D V06.00)L 0,0 1,1"},
                {"b\\s.w2d", "(W2D V06.00)R 5,5 2 R 9,9 3"},
                {"model\\x.w3d", "not read"}});
  struct Case
  {
    OdInt32 layout;
    OdImportResult result;
    size_t lines, circles;
  };
  // Layouts -1, 0 and 1 all mean the first sheet, 2 is B, and 3 lies past the last sheet and must
  // draw nothing.
  for (const Case& c : {Case{-1, kImportSuccess, 1, 0}, Case{0, kImportSuccess, 1, 0}, Case{1, kImportSuccess, 1, 0},
                        Case{2, kImportSuccess, 0, 2}, Case{3, kImportPageNotFound, 0, 0}})
  {
    DwfRun run = runDwfImport(path, {{"LayoutNumber", OdVariant(c.layout)}, {"PaperWidth", OdVariant(420.0)}});
    EXPECT_EQ(run.result, c.result) << c.layout << "\n" << run.allMessages();
    EXPECT_EQ(run.sink->count(Sink::kLine), c.lines) << c.layout;
    EXPECT_EQ(run.sink->count(Sink::kCircle), c.circles) << c.layout;
    if (c.result == kImportSuccess)
    {
      EXPECT_NE(run.allMessages().find("3D stream \"model\\x.w3d\" noted and skipped"), std::string::npos)
        << run.allMessages();
      EXPECT_DOUBLE_EQ(run.sink->layoutWidthMm, 420.0);
      // Only the width is passed in, so this is the default of PaperHeight.
      EXPECT_DOUBLE_EQ(run.sink->layoutHeightMm, 210.0);
    }
  }
}

TEST(DwfPackage, PreserveColorIndicesReachesTheReader)
{
  // The escape \x05 ends at the L because L is no hexadecimal digit; a letter from A to F there
  // would become part of the number.
  const std::string path = writeZip("colours.dwf", {{"manifest.xml", manifest(sheet("A", "s.w2d"))},
                                                    {"s.w2d", "(W2D V06.00)c\x05L 0,0 1,1"}});
  DwfRun rgb = runDwfImport(path);
  ASSERT_EQ(rgb.result, kImportSuccess) << rgb.allMessages();
  // Without the switch the index 5 is looked up in the stream's default colour map and arrives as
  // blue.
  EXPECT_TRUE(rgb.sink->records.at(0).style.color == OdImportColor::fromRgb(0, 0, 255));
  DwfRun kept = runDwfImport(path, {{"PreserveColorIndices", OdVariant(true)}});
  EXPECT_TRUE(kept.sink->records.at(0).style.color == OdImportColor::fromIndex(5));
}

TEST(DwfPackage, W3dNoteFollowsItsSwitch)
{
  // The manifest names a model stream that this archive does not hold; with the switch off the
  // import succeeds all the same and does not speak of it.
  const std::string path = writeZip("w3d.dwf", {{"manifest.xml", manifest(kModel + sheet("A", "s.w2d"))},
                                                {"s.w2d", "(W2D V06.00)L 0,0 1,1"}});
  DwfRun quiet = runDwfImport(path, {{"ImportW3d", OdVariant(false)}});
  ASSERT_EQ(quiet.result, kImportSuccess) << quiet.allMessages();
  EXPECT_EQ(quiet.allMessages().find("3D"), std::string::npos) << quiet.allMessages();
}

TEST(DwfPackage, SingleStreamDwfIsOneSheet)
{
  const std::string path = tempPath("old.dwf");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the import opens it.
  std::ofstream(path, std::ios::binary) << "(DWF V00.55)L 0,0 10,10 (EndOfDWF)";
  DwfRun run = runDwfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  EXPECT_EQ(run.sink->count(Sink::kLine), 1u);
  // A file without a manifest has just sheet 1, so 2 is already past the end.
  EXPECT_EQ(runDwfImport(path, {{"LayoutNumber", OdVariant(OdInt32(2))}}).result, kImportPageNotFound);
}

TEST(DwfPackage, HeaderBeforeTheZipIsReadEitherWay)
{
  const std::string zipPath = writeZip("inner.zip", {{"manifest.xml", manifest(sheet("A", "s.w2d"))},
                                                     {"s.w2d", "(W2D V06.00)L 0,0 1,1"}});
  std::ifstream in(zipPath, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Offsets counted from the zip's own start, as a zip tool leaves them.
  const std::string path = tempPath("headed.dwf");
  // The header is 12 bytes long, so each offset inside the zip is 12 less than the true place in
  // the file.
  std::ofstream(path, std::ios::binary) << "(DWF V06.00)" << zip;
  DwfRun run = runDwfImport(path);
  ASSERT_EQ(run.result, kImportSuccess) << run.allMessages();
  EXPECT_EQ(run.sink->count(Sink::kLine), 1u);
}

TEST(DwfPackage, EncryptedEntriesNeedThePassword)
{
  // The manifest stays readable without a password; only the drawing stream is locked.
  const std::string path = writeZip("locked.dwf", {{"manifest.xml", manifest(sheet("A", "s.w2d"))},
                                                   {"s.w2d", "(W2D V06.00)L 0,0 1,1", "sesame"}});
  EXPECT_EQ(runDwfImport(path, {{"Password", OdVariant(OdString("sesame"))}}).result, kImportSuccess);
  EXPECT_EQ(runDwfImport(path, {{"Password", OdVariant(OdString("wrong"))}}).result, kImportBadPassword);
  // No password at all gives the same result as a wrong one, not a general bad file.
  EXPECT_EQ(runDwfImport(path).result, kImportBadPassword);
}

TEST(DwfPackage, DamagedInputsFailWithAReason)
{
  const std::string garbage = tempPath("garbage.dwf");
  std::ofstream(garbage, std::ios::binary) << "nothing like a DWF";
  const std::string brokenZip = tempPath("broken.dwf");
  // The length 4 is given with the signature; the 100 bytes behind it hold no directory, so the
  // file starts like a zip but cannot be opened as one.
  std::ofstream(brokenZip, std::ios::binary) << std::string("PK\x03\x04", 4) << std::string(100, '\x7f');
  struct Case
  {
    const char* what;
    std::string path;
    OdImportResult result;
  };
  // Building this list writes the archives. The damaged sheet stream announces 9 points and ends
  // there, which shows that an error of the stream reader reaches the import's result.
  const std::vector<Case> cases = {
    {"missing file", tempPath("absent.dwf"), kImportCantOpenFile},
    {"not a DWF", garbage, kImportBadFile},
    {"damaged zip", brokenZip, kImportBadFile},
    {"manifest not XML", writeZip("badxml.dwf", {{"manifest.xml", "<dwf:Manifest"}}), kImportBadFile},
    {"manifest nested without end",
     writeZip("deep.dwf", {{"manifest.xml", [] {
                              std::string x;
                              // Elements 100000 deep, none closed: a parser that called itself for
                              // each level would need that depth of stack.
                              for (int i = 0; i < 100000; ++i)
                                x += "<a>";
                              return x;
                            }()}}),
     kImportBadFile},
    {"no 2D sheet", writeZip("model.dwf", {{"manifest.xml", manifest(kModel)}}), kImportBadFile},
    {"sheet stream missing", writeZip("nosheet.dwf", {{"manifest.xml", manifest(sheet("A", "gone.w2d"))}}),
     kImportBadFile},
    {"damaged sheet stream",
     writeZip("damaged.dwf", {{"manifest.xml", manifest(sheet("A", "s.w2d"))}, {"s.w2d", "(W2D V06.00)p\x09"}}),
     kImportBadFile},
  };
  for (const Case& c : cases)
  {
    DwfRun run = runDwfImport(c.path);
    EXPECT_EQ(run.result, c.result) << c.what << "\n" << run.allMessages();
    // A result code alone is not enough; each failure has to leave at least one message.
    EXPECT_FALSE(run.messages.empty()) << c.what;
  }
}

TEST(DwfPackage, EntriesAreInflatedWithACap)
{
  // Two MiB of spaces after the header, twice the limit of 1 MiB passed below.
  const std::string path = writeZip("big.dwf", {{"manifest.xml", manifest(sheet("A", "s.w2d"))},
                                                {"s.w2d", "(W2D V06.00)" + std::string(2u << 20, ' ')}});
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The packed file is far below the limit, so a refusal can only come from the size after
  // inflating.
  ASSERT_LT(bytes.size(), 100000u) << "the entry compresses well";
  OdSmartPtr<OdImportProperties> props = odDwfImportDefaultProperties();
  // Attaching takes over the reference the new object starts with; counting one more would keep
  // the sink from being freed.
  auto sink = OdSmartPtr<Sink>(static_cast<Sink*>(new OdRxObjectImpl<Sink>), kOdRxAttach);
  std::vector<std::string> messages;
  // The memory function is called directly because it takes the inflation limit as an argument.
  EXPECT_EQ(odDwfImportFromMemory(reinterpret_cast<const OdUInt8*>(bytes.data()), bytes.size(), *props, *sink,
                                  messages, 1u << 20),
            kImportBadFile);
  ASSERT_FALSE(messages.empty());
  // The reason for the failure is expected as the last message.
  EXPECT_NE(messages.back().find("beyond the limit"), std::string::npos) << messages.back();
}

TEST(DwfImportProperties, AllSettingsExistWithTheirKindsAndDefaults)
{
  TD_DWF_IMPORT::OdDwfImportPtr importer = newDwfImporter();
  ASSERT_FALSE(importer.isNull());
  OdRxDictionaryPtr props = importer->properties();
  // The literals and casts fix the kind of each variant: 297.0 is a double, the OdInt32 values are
  // 32-bit integers.
  const std::vector<std::pair<const char*, OdVariant>> expected = {
    {"DwfPath", OdVariant(OdString())},         {"Password", OdVariant(OdString())},
    {"PaperWidth", OdVariant(297.0)},           {"PaperHeight", OdVariant(210.0)},
    {"Background", OdVariant(OdInt32(16777215))}, {"PreserveColorIndices", OdVariant(false)},
    {"LayoutNumber", OdVariant(OdInt32(-1))},   {"ImportW3d", OdVariant(true)}};
  for (const auto& e : expected)
  {
    OdRxVariantPtr v = OdRxVariant::cast(props->getAt(OdString(e.first)).get());
    ASSERT_FALSE(v.isNull()) << e.first;
    EXPECT_TRUE(static_cast<const OdVariant&>(*v) == e.second) << e.first;
  }
  EXPECT_TRUE(props->has(OdString("Database")));
  // An 8-bit layout number widens; one beyond 32 bits is refused.
  props->putAt(OdString("LayoutNumber"), OdRxVariant::createObject(OdVariant(OdInt8(2))).get());
  EXPECT_EQ(OdRxVariant::cast(props->getAt(OdString("LayoutNumber")).get())->getInt32(), 2);
  // The shift is done in 64 bits; in a plain int a shift by 40 would be undefined.
  EXPECT_THROW(props->putAt(OdString("LayoutNumber"), OdRxVariant::createObject(OdVariant(OdInt64(1) << 40)).get()),
               OdError);
  // Without a sink there is nothing to import into.
  EXPECT_EQ(importer->import(), kImportFail);
}
} // namespace
