/*
 * Feeds the parser JSON, inline and from a file, and a split input option, and prints the fields
 * that result. It holds no expectations, so the printed lines are its only result.
 */
#include "ParserTestSupport.h"
#include <fstream>
TEST_F(CommonParserTest, R1Scratch)
{
  {
    CParseCommandLine p;
    std::string out = parseCaptured(p, {"plan.dwg", "\\JSON={\"General\":{\"Layout\":\"A\\\\tB\"}}"});
    printf("bs-json layout=[%s] out=[%s] err=%d\n", utf8(p.LayoutName).c_str(), out.c_str(), p.HasJSONError());
  }
  {
    // The stream is closed at the end of this block, so the text is on disk before the next block
    // parses it.
    std::ofstream f("/tmp/r1/o.json"); f << "{\"General\":{\"OutputFile\":\"/out/x.pdf\"}}";
  }
  {
    CParseCommandLine p;
    parseArgs(p, {"plan.dwg", "-JSON=/tmp/r1/o.json"});
    printf("json out=[%s]\n", utf8(p.OutputFile).c_str());
  }
  {
    CParseCommandLine p;
    parseArgs(p, {"plan.dwg", "-i=", "x.dwg"});
    printf("i= in=[%s]\n", utf8(p.InputFile).c_str());
  }
  {
    CParseCommandLine p;
    std::string out = parseCaptured(p, {"plan.dwg", "-JSON= {\"General\":{\"Layout\":\"L\"}}"});
    printf("ws json layout=[%s] %s\n", utf8(p.LayoutName).c_str(), out.c_str());
  }
}
