// Binary chunks (proxy graphics, embedded objects, extended data bytes):
// kept as bytes, read as the hex text they stand for, and written back as
// they were read, in ASCII and binary files. Also the quick ways values of
// a file are read: numbers of binary files as text, texts scanned for
// escapes and code page bytes a word at a time.

#include "DxfTestSupport.h"

#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGeExtents3d.h"

using namespace dxftest;

namespace
{
const char* kDigits = "0123456789ABCDEF";

std::string hexOf(const std::string& bytes)
{
  std::string out;
  for (unsigned char b : bytes)
  {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Bytes that are not all alike, so that a shifted or cut chunk shows.
std::string someBytes(std::size_t n, unsigned seed)
{
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
  {
    seed = seed * 1103515245u + 12345u;
    out += char(seed >> 16);
  }
  return out;
}

// Chunks of 127 bytes a group, as writers make them.
std::string chunks(int code, const std::string& bytes)
{
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 127)
    out += std::to_string(code) + "\n" + hexOf(bytes.substr(i, 127)) + "\n";
  return out;
}

// A proxy whose graphics are one circle, padded with bytes nothing reads,
// an OLE frame and a line with binary extended data.
std::string drawing(const std::string& ole, const std::string& xdata)
{
  std::string graphics;
  auto putI32 = [&](OdInt32 v) { graphics.append(reinterpret_cast<const char*>(&v), 4); };
  auto putDouble = [&](double v) { graphics.append(reinterpret_cast<const char*>(&v), 8); };
  putI32(8 + 8 + 64);
  putI32(1);
  putI32(8 + 64);
  putI32(2);
  for (double v : {5.0, 6.0, 0.0, 2.0, 0.0, 0.0, 1.0})
    putDouble(v);
  putI32(0);
  graphics += someBytes(3000, 7);
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n100\n0\nENDSEC\n"
         "0\nSECTION\n2\nENTITIES\n"
         "0\nACAD_PROXY_ENTITY\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbProxyEntity\n90\n498\n91\n500\n92\n" +
         std::to_string(graphics.size()) + "\n" + chunks(310, graphics) +
         "0\nOLE2FRAME\n5\n2B\n100\nAcDbEntity\n8\n0\n100\nAcDbOle2Frame\n70\n2\n3\nPaintbrush Picture\n"
         "10\n0.0\n20\n10.0\n30\n0.0\n11\n10.0\n21\n0.0\n31\n0.0\n71\n2\n72\n0\n90\n" +
         std::to_string(ole.size()) + "\n" + chunks(310, ole) + "1\nOLE\n" +
         "0\nLINE\n5\n2C\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0.0\n20\n0.0\n30\n0.0\n11\n1.0\n21\n1.0\n31\n0.0\n"
         "1001\nACAD\n" + chunks(1004, xdata) +
         "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nAPPID\n5\n9\n0\nAPPID\n5\n12\n100\nAcDbSymbolTableRecord\n"
         "100\nAcDbRegAppTableRecord\n2\nACAD\n70\n0\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
}

// Where two outputs part, for a failure message that fits on a screen.
std::string firstDifference(const std::string& a, const std::string& b)
{
  if (a == b)
    return std::string();
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  const std::size_t from = i < 40 ? 0 : i - 40;
  return "at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ":\n  " + a.substr(from, 80) + "\n  " + b.substr(from, 80);
}

// The writer hands out handles to records it makes while writing, so the
// handle seed grows from one writing to the next: it is left out.
std::string withoutSeed(std::string bytes)
{
  const std::size_t at = bytes.find("$HANDSEED");
  if (at != std::string::npos)
  {
    const std::size_t next = bytes.find('$', at + 1);
    bytes.erase(at, next == std::string::npos ? std::string::npos : next - at);
  }
  return bytes;
}

// The binary chunk groups of an ASCII file, code and value, in order.
std::vector<std::string> chunkLines(const std::string& ascii)
{
  std::vector<std::string> out;
  std::istringstream in(ascii);
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value))
  {
    const int c = std::atoi(code.c_str());
    if ((c >= 310 && c <= 319) || c == 1004)
      out.push_back(std::to_string(c) + "\n" + value);
  }
  return out;
}

template <class T> OdSmartPtr<T> byHandle(OdDbDatabase* pDb, OdUInt64 handle)
{
  return T::cast(pDb->getOdDbObjectId(OdDbHandle(handle)).openObject().get());
}
} // namespace

TEST(DxfBinaryChunks, BinaryFilesKeepChunksAsBytesAndGiveThemBackUnchanged)
{
  const std::string ole = someBytes(1000, 3), xdata = someBytes(300, 11);
  const std::string text = drawing(ole, xdata);
  OdDbDatabasePtr pFromText = odDbReadDxf(text.data(), text.size());
  const std::string binary = odDbWriteDxf(pFromText, true, OdDb::vAC15);
  OdDbDatabasePtr pFromBinary = odDbReadDxf(binary.data(), binary.size());
  for (OdDbDatabase* pDb : {pFromText.get(), pFromBinary.get()})
  {
    SCOPED_TRACE(pDb == pFromText.get() ? "from ASCII" : "from binary");
    OdDbProxyEntityPtr pProxy = byHandle<OdDbProxyEntity>(pDb, 0x2A);
    ASSERT_FALSE(pProxy.isNull());
    // From either kind of file, about half the memory of the hex text.
    const OdDbDxfGroups& g = pProxy->dxfGroups();
    EXPECT_LT(double(g.storedSize()), 0.6 * double(g.byteSize()));
    // The graphics read through the hex texts as before.
    OdGeExtents3d ext;
    ASSERT_EQ(pProxy->getGeomExtents(ext), eOk);
    EXPECT_TRUE(ext.minPoint().isEqualTo(OdGePoint3d(3, 4, 0), OdGeTol(1e-9)));
    EXPECT_TRUE(ext.maxPoint().isEqualTo(OdGePoint3d(7, 8, 0), OdGeTol(1e-9)));
    OdDbOle2FramePtr pOle = byHandle<OdDbOle2Frame>(pDb, 0x2B);
    ASSERT_FALSE(pOle.isNull());
    const std::vector<OdUInt8> data = pOle->data();
    EXPECT_EQ(std::string(data.begin(), data.end()), ole);
    OdDbEntityPtr pLine = byHandle<OdDbEntity>(pDb, 0x2C);
    ASSERT_FALSE(pLine.isNull());
    std::string xdataHex;
    const OdDbDxfGroups x = pLine->xData(L"ACAD");
    for (auto it = x.begin(); it != x.end(); ++it)
      if ((*it).code == 1004)
        xdataHex += std::string((*it).value);
    EXPECT_EQ(xdataHex, hexOf(xdata));
  }
  // Written again, binary and ASCII alike come out as from the text.
  EXPECT_EQ(firstDifference(withoutSeed(odDbWriteDxf(pFromBinary, true, OdDb::vAC15)), withoutSeed(binary)), "");
  const std::string ascii = odDbWriteDxf(pFromText, false, OdDb::vAC15);
  EXPECT_EQ(firstDifference(withoutSeed(odDbWriteDxf(pFromBinary, false, OdDb::vAC15)), withoutSeed(ascii)), "");
  EXPECT_NE(ascii.find("\n" + hexOf(ole.substr(127, 127)) + "\n"), std::string::npos);
}

TEST(DxfBinaryChunks, ChunkTextsThatAreNotPlainHexAreWrittenAsRead)
{
  std::string lower = hexOf(someBytes(60, 5));
  for (char& c : lower)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string lines[] = {lower, hexOf(someBytes(40, 9)) + "7", hexOf(someBytes(3, 1)),
                               hexOf(someBytes(100, 2))};
  std::string body;
  for (const std::string& l : lines)
    body += "310\n" + l + "\n";
  const std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                           "0\nACAD_PROXY_ENTITY\n5\n2A\n100\nAcDbEntity\n8\n0\n100\nAcDbProxyEntity\n90\n498\n" +
                           body + "0\nENDSEC\n0\nEOF\n";
  OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size());
  const std::string out = odDbWriteDxf(pDb, false, OdDb::vAC15);
  EXPECT_NE(out.find("310\n" + lines[0] + "\n310\n" + lines[1] + "\n310\n" + lines[2] + "\n310\n" + lines[3] + "\n"),
            std::string::npos);
}

TEST(DxfBinaryChunks, TestdataChunksComeBackTheSameThroughASCIIAndBinaryFiles)
{
  const std::vector<std::string> files = testdataDxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << VT_TESTDATA;
  OdDbHostAppServices services;
  int checked = 0, withChunks = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDbDatabasePtr pDb;
    try
    {
      OdDbAuditInfo audit;
      pDb = services.recoverFile(OdString(file, CP_UTF_8), &audit);
    }
    catch (const OdError&)
    {
      continue;
    }
    const OdDb::DwgVersion version = pDb->originalFileVersion();
    const std::string ascii = odDbWriteDxf(pDb, false, version);
    const std::vector<std::string> chunksWritten = chunkLines(ascii);
    // Read back from ASCII, the chunks are written as they were.
    OdDbDatabasePtr pAgain = odDbReadDxf(ascii.data(), ascii.size());
    EXPECT_TRUE(chunkLines(odDbWriteDxf(pAgain, false, version)) == chunksWritten);
    // Through a binary file, as their upper-case hex.
    const std::string binary = odDbWriteDxf(pDb, true, version);
    OdDbDatabasePtr pFromBinary = odDbReadDxf(binary.data(), binary.size());
    const std::vector<std::string> throughBinary = chunkLines(odDbWriteDxf(pFromBinary, false, version));
    ASSERT_EQ(throughBinary.size(), chunksWritten.size());
    for (std::size_t i = 0; i < chunksWritten.size(); ++i)
      if (chunksWritten[i].size() <= 510 && chunksWritten[i].size() % 2 == 0 &&
          chunksWritten[i].find_first_not_of("0123456789ABCDEF", chunksWritten[i].find('\n') + 1) == std::string::npos)
        ASSERT_EQ(throughBinary[i], chunksWritten[i]) << "chunk " << i;
    withChunks += chunksWritten.empty() ? 0 : 1;
    ++checked;
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(withChunks, 5);
}

TEST(DxfTextScan, NumbersOfBinaryFilesReadAsTheirShortestText)
{
  // Whole numbers take a faster way to text: it must give what the
  // general one gives, on both sides of where the exponent form wins.
  const double values[] = {0.0,   -0.0,     1.0,     -1.0,   99999.0, -99999.0, 100000.0, -100000.0, 1e6,
                           10000, -10000.0, 12345.5, 0.1,    1e-7,    65535.0,  1e15,     -2.5,      4e5};
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  std::vector<OdDbObjectId> ids;
  for (double v : values)
  {
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setStartPoint(OdGePoint3d(v, -v, v * 3));
    ids.push_back(pModel->appendOdDbEntity(pLine));
  }
  const std::string binary = odDbWriteDxf(pDb, true, OdDb::vAC15);
  OdDbDatabasePtr pAgain = odDbReadDxf(binary.data(), binary.size());
  for (std::size_t i = 0; i < ids.size(); ++i)
  {
    SCOPED_TRACE(values[i]);
    OdDbEntityPtr pLine = byHandle<OdDbEntity>(pAgain, OdUInt64(ids[i].handle()));
    ASSERT_FALSE(pLine.isNull());
    const OdDbDxfGroups& g = pLine->dxfGroups();
    EXPECT_EQ(std::string(g.getText(10)), OdDbDxfGroups::formatDouble(values[i]));
    EXPECT_EQ(std::string(g.getText(20)), OdDbDxfGroups::formatDouble(-values[i]));
    EXPECT_EQ(std::string(g.getText(30)), OdDbDxfGroups::formatDouble(values[i] * 3));
  }
}

TEST(DxfTextScan, CaretsAndCodePageBytesAreFoundAnywhereInATextLine)
{
  // Texts are scanned eight bytes at a time: a caret escape or a byte of
  // the code page at every place of a line, inside a word or in the tail,
  // must be decoded.
  std::string entities;
  std::vector<std::pair<std::string, std::string>> expected;   // handle, UTF-8
  for (int at = 0; at < 20; ++at)
  {
    for (int kind = 0; kind < 2; ++kind)
    {
      std::string raw(20, 'a'), decoded(20, 'a');
      if (kind == 0)
      {
        raw.replace(std::size_t(at), 1, "^J");
        decoded.replace(std::size_t(at), 1, "\n");
      }
      else
      {
        raw[std::size_t(at)] = char(0xE9);                 // e acute in code page 1252
        decoded.replace(std::size_t(at), 1, "\xC3\xA9");
      }
      const std::string handle = std::to_string(100 + at * 2 + kind);
      entities += "0\nTEXT\n5\n" + handle + "\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n0.0\n20\n0.0\n30\n0.0\n40\n1.0\n1\n" +
                  raw + "\n";
      expected.emplace_back(handle, decoded);
    }
  }
  const std::string text = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n9\n$HANDSEED\n5\n"
                           "400\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                           entities + "0\nENDSEC\n0\nEOF\n";
  OdDbDatabasePtr pDb = odDbReadDxf(text.data(), text.size());
  for (const auto& e : expected)
  {
    SCOPED_TRACE(e.first);
    OdDbEntityPtr pText = byHandle<OdDbEntity>(pDb, std::stoull(e.first, nullptr, 16));
    ASSERT_FALSE(pText.isNull());
    EXPECT_EQ(std::string(pText->dxfGroups().getText(1)), e.second);
  }
}
