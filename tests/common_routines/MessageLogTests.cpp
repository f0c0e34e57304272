/*
 * Checks the console log, the trace output and the critical errors file. Console text is caught by
 * swapping the buffer of std::cout for one scope, then compared whole, so a missing or an extra
 * line fails. The printers differ in whether they remember what was printed and in whether they
 * obey the debug or trace switch. The switches are process-wide and are restored by scope objects,
 * while the log file is closed explicitly before it is read or its folder changes.
 */
#include "CommonRoutines.h"
#include "TestSupport.h"

#include <gtest/gtest.h>


namespace {

// Every test uses texts of its own: the list of printed lines lives for the whole process.

TEST(MessageLog, OncePerLineUnlessDebug)
{
  {
    CoutCapture out;
    logMessage("once-A");
    logMessage("once-A");
    EXPECT_EQ(out.text(), "once-A\n");
  }
  {
    SwitchScope debug(debugMode, true);
    CoutCapture out;
    logMessage("once-B");
    logMessage("once-B");
    EXPECT_EQ(out.text(), "once-B\nonce-B\n");
  }
  // Debug mode did not remember the line.
  CoutCapture out;
  logMessage("once-B");
  EXPECT_EQ(out.text(), "once-B\n");
}

TEST(MessageLog, ValueFormsShareTheWholeLine)
{
  CoutCapture out;
  logMessageInt("count-C", -12);
  // Dropped, because the finished line is what gets remembered: logMessageInt has already printed
  // the same text.
  logMessage("count-C: -12");
  logMessageLong("long-C", 1234567890123L);
  logMessageULong("ulong-C", 42ul);
  logMessageDouble("double-C", 100.0);
  // Doubles appear with six significant digits, so 0.00001 becomes 1e-05 and 1234567 becomes
  // 1.23457e+06.
  logMessageDouble("double-C", 0.00001);
  logMessageDouble("double-C", 1234567.0);
  logMessageText("text-C", "v");
  logMessageString("string-C", "w");
  EXPECT_EQ(out.text(),
            "count-C: -12\nlong-C: 1234567890123\nulong-C: 42\ndouble-C: 100\n"
            "double-C: 1e-05\ndouble-C: 1.23457e+06\ntext-C: v\nstring-C: w\n");
}

TEST(MessageLog, RuleVariants)
{
  // Debug mode makes logMessage repeat itself, so having it on here shows that these two printers
  // do not follow it.
  SwitchScope debug(debugMode, true);
  CoutCapture out;
  // Variant A: whole line remembered, debug ignored.
  logMessageAnsiString("ansi-D", OdAnsiString("x"));
  logMessageAnsiString("ansi-D", OdAnsiString("x"));
  // Variant B: only the value remembered, debug ignored.
  logMessageOdString("first-D", OdString("/data/path-D"));
  // Not printed although its label is new, since the value was already seen under first-D.
  logMessageOdString("second-D", OdString("/data/path-D"));
  EXPECT_EQ(out.text(), "ansi-D: x\nfirst-D: /data/path-D\n");
}

TEST(MessageLog, TracePrintersFollowTheSwitchOnly)
{
  {
    SwitchScope trace(traceMode, false);
    CoutCapture out;
    traceMessage("trace-E");
    traceInt("trace-E", 1);
    EXPECT_EQ(out.text(), "");
  }
  SwitchScope trace(traceMode, true);
  CoutCapture out;
  traceMessage("trace-F");
  traceMessage("trace-F");
  traceText("t", "v");
  traceCString("c", "v");
  traceString("s", "v");
  // Wide text is written as UTF-8: U+00E9 comes out as the two bytes C3 A9.
  traceWide("w", L"\u00e9");
  traceInt("i", 3);
  traceLong("l", -4);
  traceDouble("d", 0.5);
  traceAnsiString("a", OdAnsiString("v"));
  traceOdString("o", OdString("v"));
  logMessage("trace-F");  // traces never enter the once-per-line list
  EXPECT_EQ(out.text(), "trace-F\ntrace-F\nt: v\nc: v\ns: v\nw: \xC3\xA9\ni: 3\nl: -4\nd: 0.5\na: v\no: v\ntrace-F\n");
}

TEST(MessageLog, AlwaysPrintersAndLineFeeds)
{
  CoutCapture out;
  printMessage("always-G");
  printMessage("always-G");
  printMessageText("t", "v");
  printMessageString("s", "v");
  printMessageWide("w", L"x");
  // The printer adds its own line feed to a text that already ends in one, which gives the blank
  // line at the end.
  logMessage("usage-G\n");
  EXPECT_EQ(out.text(), "always-G\nalways-G\nt: v\ns: v\nw: x\nusage-G\n\n");
}

TEST(MessageLog, EnableTraceSwitchesOn)
{
  SwitchScope trace(traceMode, false);
  // The call changes the global switch for good; the scope object above puts it back for later
  // tests.
  enableTrace();
  EXPECT_TRUE(traceMode);
  SwitchScope debug(debugMode, true);
  EXPECT_TRUE(isDebugMode());
}

TEST(MessageLog, CriticalErrorFileLinesAndFolder)
{
  TempDir dir;
  // The argument is the path of an output file. Its last part is cut off, and critical_errors.log
  // goes into the folder that remains.
  setLogFolder(OdString((dir.path() + "/plan.svg").c_str()));
  {
    CoutCapture out;
    EXPECT_EQ(logCriticalError("Input File Does Not Exist", OdString("/in/plan.dwg")), 0);
    // The console keeps the line feed and the separator, but the file joins the text to Twolines,
    // so one error stays one line. An empty value leaves out the dash in the file.
    EXPECT_EQ(logCriticalError("Two\nlines", ""), 0);
    EXPECT_EQ(out.text(), "Input File Does Not Exist: /in/plan.dwg\nTwo\nlines: \n");
  }
  // Closing makes the text readable from disk and lets the next error open the file anew.
  closeCriticalErrorsLog();
  // A new run appends.
  {
    CoutCapture out;
    EXPECT_EQ(logCriticalError("Third", std::string("v")), 0);
  }
  closeCriticalErrorsLog();
  const std::string content = readWhole(dir.file("critical_errors.log"));
  // Each line: the asctime stamp ("Wed Dec 16 01:15:15 2026"), two blanks, the text.
  std::istringstream in(content);
  std::vector<std::string> bodies;
  for (std::string l; std::getline(in, l);) {
    // Must come before the cuts below: substr throws when it starts past the end of a short line.
    ASSERT_GE(l.size(), 26u) << l;
    EXPECT_EQ(l.substr(3, 1) + l.substr(7, 1) + l.substr(10, 1) + l.substr(19, 1), "    ") << l;
    EXPECT_EQ(l.substr(13, 1) + l.substr(16, 1), "::") << l;
    EXPECT_EQ(l.substr(24, 2), "  ") << l;
    bodies.push_back(l.substr(26));
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"Input File Does Not Exist - /in/plan.dwg", "Twolines", "Third - v"}));
}

TEST(MessageLog, CriticalErrorFileThatCannotBeOpened)
{
  setLogFolder(OdString("/nonexistent-vt-folder/sub/plan.svg"));
  CoutCapture out;
  // Returns 1, and the error text itself is not shown on the console, just the path that could not
  // be opened.
  EXPECT_EQ(logCriticalError("Lost-H", "x"), 1);
  EXPECT_EQ(out.text(), "Unable to open Critical Errors Log: /nonexistent-vt-folder/sub/critical_errors.log\n");
  closeCriticalErrorsLog();
}

TEST(MessageLog, CriticalErrorFolderRules)
{
  // A folder-less output path and a Windows path, both resolved relative to the working folder.
  TempDir dir;
  // Declared after dir and so destroyed first: the process leaves the folder before it is deleted.
  WorkingDir cwd(dir.path());
  ASSERT_TRUE(cwd.ok());
  ::mkdir("C:", 0755);
  ::mkdir("C:/jobs", 0755);
  struct Case { const char* output; const char* file; };
  // Here C: is an ordinary folder name. The backslashes of the output path count as separators, so
  // the log lands in C:/jobs.
  const Case cases[] = {{"plan.svg", "critical_errors.log"}, {"C:\\jobs\\plan.svg", "C:/jobs/critical_errors.log"}};
  for (const Case& c : cases) {
    setLogFolder(OdString(c.output));
    CoutCapture out;
    EXPECT_EQ(logCriticalError("Rule-I", c.output), 0);
    // Without closing, the next case would still have the file of the previous folder open.
    closeCriticalErrorsLog();
    EXPECT_NE(readWhole(dir.file(c.file)).find("Rule-I - "), std::string::npos) << c.output;
  }
}

TEST(MessageLog, TimeTextHasAsctimeForm)
{
  const std::string t = currentTimeText();
  // The asctime form has 24 characters and a line feed.
  EXPECT_EQ(t.size(), 25u);
  EXPECT_EQ(t.back(), '\n');
}

} // namespace
