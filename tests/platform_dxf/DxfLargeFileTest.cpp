// Files read through the host services are mapped and given back to the
// system page by page as the reader moves on: what is read must be what a
// read from memory gives, and the file stays as it was.

#include "DxfTestSupport.h"

#include "OdDbEntities.h"

using namespace dxftest;

namespace
{
// About `lines` lines with distinct coordinates and texts: well beyond the
// reader's release step.
std::string largeDrawing(int lines)
{
  std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                  "  0\nSECTION\n  2\nENTITIES\n";
  s.reserve(std::size_t(lines) * 140);
  for (int i = 0; i < lines; ++i)
  {
    const std::string n = std::to_string(i);
    s += "  0\nLINE\n  5\n" + std::to_string(1000 + i) + "\n100\nAcDbEntity\n  8\nL" + std::to_string(i % 7) +
         "\n100\nAcDbLine\n 10\n" + n + ".25\n 20\n-" + n + ".5\n 30\n0.0\n 11\n" + n + ".75\n 21\n" + n +
         "\n 31\n0.0\n";
    if (i % 1000 == 0)
      s += "  0\nTEXT\n  8\nT\n 10\n" + n + "\n 20\n0\n 30\n0\n 40\n1\n  1\nmark " + n + "\n";
  }
  return s + "  0\nENDSEC\n  0\nEOF\n";
}
} // namespace

TEST(DxfLargeFile, MappedReadEqualsReadFromMemoryAndLeavesTheFile)
{
  const std::string text = largeDrawing(160000);
  ASSERT_GT(text.size(), std::size_t(16) << 20);
  const std::string path = tempDir() + "/large_mapped.dxf";
  writeBytes(path, text);

  OdDbHostAppServices services;
  OdDbDatabasePtr pMapped = services.readFile(OdString(path.c_str()));
  OdDbDatabasePtr pMemory = odDbReadDxf(text.data(), text.size());
  const BlockCounts counts = countEntities(pMapped);
  EXPECT_EQ(counts.at("*MODEL_SPACE").at("LINE"), 160000);
  EXPECT_EQ(counts.at("*MODEL_SPACE").at("TEXT"), 160);
  // Everything, down to the last group, as the read from memory has it.
  EXPECT_TRUE(odDbWriteDxf(pMapped, false, OdDb::vAC15) == odDbWriteDxf(pMemory, false, OdDb::vAC15));
  EXPECT_TRUE(readBytes(path) == text) << "the input file changed";
}
