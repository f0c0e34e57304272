#include "ParserTestSupport.h"

TEST_F(CommonParserTest, BuildOutputNameTable)
{
  struct Case { int code; const char* input; const char* folder; const char* output; };
  const Case cases[] = {
    {1016, "/data/plan.dwg", "", "/data/plan.svg"},
    {2001, "/data/plan.dwg", "/out/", "/out/plan.png"},
    {1007, "C:\\dwg\\plan.dwg", "/out/", "/out/plan.pdf"},
    {1016, "/data/plan.dwg", "/out", "/outplan.svg"},
    // A "." in a folder name or at the start of the file name is no extension.
    {1016, "/data.old/plan", "", "/data.old/plan.svg"},
    {2001, "C:\\v1.2\\plan", "", "C:\\v1.2\\plan.png"},
    {1016, "/data/.hidden", "", "/data/.hidden.svg"},
    {1016, "/data/plan.v2.dwg", "", "/data/plan.v2.svg"},
    {1016, "/in.d/plan.dwg", "/out.d/", "/out.d/plan.svg"},
    {1016, ".hidden", "", ".hidden.svg"},
    {1019, "/data/plan.dwg", "", "/data/plan"},
    {0, "/data/plan.dwg", "", "/data/plan"},
    {1017, "/data/plan.dwg", "", "/data/plan.svg"},
    {2108, "a.dwg", "", "a.wfx"},
    {2012, "a.dwg", "", "a.mac"},
    {1023, "a.dwg", "", "a.js"},
  };
  for (const Case& c : cases) {
    OdString output("previous");
    CParseCommandLine::BuildOutputName(c.code, OdString(c.input), OdString(c.folder), output);
    EXPECT_EQ(utf8(output), c.output) << c.code << " " << c.input;
  }
}
