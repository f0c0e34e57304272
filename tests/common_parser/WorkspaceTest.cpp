/*
 * Checks how ReadWorkspaceFile turns the lines of a workspace file into folders added to XrefPath.
 * The parser fields are set directly instead of through arguments, and the log is read from
 * captured standard output. debugMode is switched on before each capture so that a message printed
 * earlier is printed again; the fixture switches it off.
 */
#include <cstdio>
#include <fstream>

#include "ParserTestSupport.h"

namespace {

std::string writeWorkspace(const std::string& name, const std::string& content)
{
  const std::string path = std::string(VT_BINARY_DIR) + "/common_parser_" + name;
  // The temporary stream is closed at the end of the statement, so the file is complete on return.
  // Binary mode keeps the "\r\n" of the test text as it is.
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

const char* const kWorkspace =
  "# reference folders\n"
  "MS_RFDIR > (your server path)\\drawings\\\n"
  "MS_RFDIR > /mnt/xref/\r\n"
  "   # indented comment MS_RFDIR > /no/\n"
  "/mnt/bare/\n"
  "x MS_RFDIR > MS_RFDIR > /twice/\n";

} // namespace

TEST_F(CommonParserTest, WorkspaceFoldersAreAddedToTheXrefPath)
{
  const std::string path = writeWorkspace("ws.txt", kWorkspace);
  struct Case { const char* serverPath; const char* xrefBefore; const char* xrefAfter; };
  // Each folder is added behind a ";", also when the path was empty before. A server path with or
  // without its closing slash gives the same /srv/drawings\, and without a server path that line
  // is left out and logged. In the last line of the file only one marker is removed, so the other
  // stays in the folder text.
  const Case cases[] = {
    {"/srv/", "", ";/srv/drawings\\;/mnt/xref/;x MS_RFDIR > /twice/"},
    {"/srv", "", ";/srv/drawings\\;/mnt/xref/;x MS_RFDIR > /twice/"},
    {"", "/a", "/a;/mnt/xref/;x MS_RFDIR > /twice/"},
  };
  for (const Case& c : cases) {
    CParseCommandLine p;
    p.WorkspaceFile = OdString(path, CP_UTF_8);
    p.ServerPath = c.serverPath;
    p.XrefPath = c.xrefBefore;
    debugMode = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(p.ReadWorkspaceFile(), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(utf8(p.XrefPath), c.xrefAfter) << c.serverPath;
    if (*c.serverPath == '\0') {
      EXPECT_NE(out.find("Server Path Not Defined"), std::string::npos);
    }
  }
  std::remove(path.c_str());
}

TEST_F(CommonParserTest, WorkspaceFileMissingOrNotNamed)
{
  CParseCommandLine p;
  EXPECT_EQ(p.ReadWorkspaceFile(), 0);
  p.WorkspaceFile = "/no/such/workspace.txt";
  debugMode = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(p.ReadWorkspaceFile(), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error Opening Workspace File: /no/such/workspace.txt"), std::string::npos) << out;
  EXPECT_TRUE(p.XrefPath.isEmpty());
}

TEST_F(CommonParserTest, WorkspaceFileThatIsNoRegularFileIsRefused)
{
  // A device would be read forever, a folder gives no lines: both are refused at once.
  for (const char* name : {"/dev/zero", "/tmp"}) {
    CParseCommandLine p;
    p.WorkspaceFile = name;
    p.ServerPath = "/srv";
    debugMode = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(p.ReadWorkspaceFile(), 0) << name;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("Error Opening Workspace File: ") + name), std::string::npos) << out;
    EXPECT_TRUE(p.XrefPath.isEmpty()) << name;
  }
}
