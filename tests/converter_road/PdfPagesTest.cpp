// A PDF input brings one page into the drawing; the output device still
// learns the names of all its pages, the converted one under the output name.
#include "../platform_pdfimport/PdfTextFixtures.h"
#include "RoadRig.h"
#include "TRANS_BASE2.h"

namespace
{
using roadtest::Road;

// A PDF of `pages` pages, each with one stroked line.
std::string pdfOfPages(int pages)
{
  std::vector<std::string> objects;
  std::string kids;
  for (int i = 0; i < pages; ++i)
    kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i)
  {
    const std::string content = "1 w 10 10 m " + std::to_string(100 + 20 * i) + " 80 l S";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + std::to_string(4 + 2 * i) +
                      " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  return pdftest::pdfOfObjects(objects);
}

TEST_F(Road, EveryPdfPageIsNamedAndTheConvertedOneTakesTheOutputName)
{
  std::ofstream(path("book.pdf"), std::ios::binary) << pdfOfPages(3);
  struct Case
  {
    int page;   // -1: not given
    std::vector<std::pair<std::string, std::string>> names;
  };
  const Case cases[] = {
    {-1, {{"Page_1", "out"}, {"Page_2", "out__Page_2"}, {"Page_3", "out__Page_3"}}},
    {2, {{"Page_1", "out__Page_1"}, {"Page_2", "out"}, {"Page_3", "out__Page_3"}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("page " + std::to_string(c.page));
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    CDrawingConverter converter;
    converter.SetOutputFile(utf8ToOdString(path("out.svg")));
    converter.SetOutputFormat(1016);
    if (c.page > 0)
      converter.SetPageNumber(c.page);
    converter.readyToConvert = true;
    const int read = converter.ReadInputFile(utf8ToOdString(path("book.pdf")));
    const int converted = read == 0 ? converter.StartConversion() : -9999;
    std::cout.rdbuf(saved);
    ASSERT_EQ(read, 0) << log.str();
    EXPECT_EQ(converted, 0) << log.str();
    const TRANS_BASE2* device = converter.GetOutputDevice();
    ASSERT_NE(device, nullptr);
    std::vector<std::pair<std::string, std::string>> names;
    for (int i = 0; i < device->PageCount(); ++i)
    {
      std::string file = odStringToUtf8(device->GetPageFile(i));
      names.emplace_back(odStringToUtf8(device->GetPageName(i)), file.substr(file.find_last_of('/') + 1));
    }
    EXPECT_EQ(names, c.names);
    EXPECT_TRUE(fs::exists(path("out.svg"))) << log.str();
    // The device knows its input is a PDF and which page it converts, and
    // the metadata names that page as the current one.
    const int page = c.page > 0 ? c.page : 1;
    EXPECT_EQ(device->paletteMode, 1007);
    EXPECT_EQ(device->GetCurrentPage(), page);
    const std::string svg = roadtest::readText(path("out.svg"));
    EXPECT_NE(svg.find("\"currentPage\":" + std::to_string(page) + ","), std::string::npos)
        << svg.substr(0, 3000);
    converter.ReleaseDatabase();
  }
}
} // namespace
