#include "CommonRoutines.h"
#include "OutputFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <chrono>
#include <cstring>
#include <pwd.h>

namespace {

TEST(FileServices, ExistenceTypeAndStatusLine)
{
  TempDir dir;
  const std::string file = dir.write("a.txt", "x");
  const std::string sub = dir.mkdir("sub");
  ASSERT_EQ(::symlink(sub.c_str(), dir.file("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("missing").c_str(), dir.file("dangling").c_str()), 0);

  EXPECT_FALSE(fileExists("", false));
  EXPECT_TRUE(fileExists(file, false));
  EXPECT_TRUE(fileExists(OdString(file.c_str())));
  EXPECT_TRUE(odFileExists(OdString(sub.c_str())));
  EXPECT_TRUE(isDirectory(dir.file("link")));
  EXPECT_FALSE(fileExists(dir.file("dangling"), false));
  EXPECT_TRUE(isFile(file));
  EXPECT_FALSE(isFile(sub));
  EXPECT_TRUE(isRegularFile(file));
  EXPECT_FALSE(isRegularFile(sub));

  int error = 1234;
  EXPECT_TRUE(fileExistsWithError(file, error));
  EXPECT_EQ(error, 1234);
  EXPECT_FALSE(fileExistsWithError(dir.file("missing"), error));
  EXPECT_EQ(error, ENOENT);
  error = 1234;
  EXPECT_FALSE(isDirectoryWithError(file, error));
  EXPECT_EQ(error, 1234);
  EXPECT_FALSE(isDirectoryWithError(dir.file("missing"), error));
  EXPECT_EQ(error, ENOENT);

  CoutCapture out;
  fileExists(dir.file("missing"), true);
  fileExists(sub, true);
  fileExists(file, true);
  EXPECT_EQ(out.text(), "FileName \"" + dir.file("missing") + "\" does not exist\n" +
                        "FileName \"" + sub + "\" is a directory\n" +
                        "FileName \"" + file + "\" is a file\n");
}

TEST(FileServices, PermissionTextAndSizes)
{
  TempDir dir;
  const std::string file = dir.write("p", "12345");
  ASSERT_EQ(::chmod(file.c_str(), 0754), 0);
  EXPECT_EQ(permissionText(file.c_str()), "rwxr-xr--");
  EXPECT_EQ(permissionText(dir.file("missing").c_str()), std::strerror(ENOENT));
  EXPECT_EQ(getFileSize(file), 5);
  EXPECT_EQ(getFileSize(dir.file("missing")), -1);
  EXPECT_EQ(getFileSizeByDescriptor(-1), -1);
}

TEST(FileServices, CopyAndMove)
{
  TempDir dir;
  const std::string source = dir.write("src.bin", std::string("a\0b\xff", 4));
  EXPECT_TRUE(copyFile(source, dir.file("copy.bin"), true));
  EXPECT_EQ(readWhole(dir.file("copy.bin")), std::string("a\0b\xff", 4));
  // Onto itself: untouched and true.
  EXPECT_TRUE(copyFile(source, source, true));
  EXPECT_EQ(readWhole(source), std::string("a\0b\xff", 4));
  // Empty file.
  const std::string empty = dir.write("empty", "");
  EXPECT_TRUE(copyFile(empty, dir.file("empty2"), false));
  EXPECT_TRUE(fileExists(dir.file("empty2"), false));
  // Missing source creates nothing.
  EXPECT_FALSE(copyFile(dir.file("missing"), dir.file("never"), false));
  EXPECT_FALSE(fileExists(dir.file("never"), false));
  // A destination folder that does not exist: false, nothing left behind.
  EXPECT_FALSE(copyFile(source, dir.file("nofolder/x"), false));
  // A failed copy leaves an existing destination as it was.
  const std::string good = dir.write("good", "keep");
  EXPECT_FALSE(copyFile(dir.file("sub-missing"), good, false));
  EXPECT_EQ(readWhole(good), "keep");

  EXPECT_TRUE(moveFile(dir.file("copy.bin"), dir.file("moved.bin")));
  EXPECT_FALSE(fileExists(dir.file("copy.bin"), false));
  EXPECT_TRUE(moveFile(source, source));
  EXPECT_TRUE(fileExists(source, false));
  SwitchScope trace(traceMode, true);
  CoutCapture out;
  EXPECT_TRUE(moveFile(OdString(dir.file("moved.bin").c_str()), OdString(dir.file("wide.bin").c_str())));
  EXPECT_FALSE(fileExists(dir.file("moved.bin"), false));
  EXPECT_EQ(out.text(), "Delete From file: " + dir.file("moved.bin") + "\n");
  EXPECT_FALSE(moveFile(dir.file("missing"), dir.file("x")));
}

TEST(FileServices, ReadWholeFile)
{
  TempDir dir;
  std::string text = "unchanged";
  EXPECT_EQ(readFileToString(dir.file("missing"), text), 0);
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(readFileToString(dir.write("empty", ""), text), 0);
  EXPECT_EQ(text, std::string(1, '\0'));
  EXPECT_EQ(readFileToString(OdString(dir.write("j", "{\"a\":1}").c_str()), text), 7);
  EXPECT_EQ(text, std::string("{\"a\":1}") + '\0');
  text = "unchanged";
  EXPECT_EQ(readFileToString(dir.path(), text), 0);  // a folder is no file to read
  EXPECT_EQ(text, "unchanged");
}

// Both ways of replacing a file (a copy, and the writers of output files) go
// through one routine: it must write any name the folder can hold, and leave
// what an open of the name would leave: the permissions of a file that is
// there, and a symbolic link in place with its file replaced.
TEST(FileServices, ReplacingAFileKeepsWhatAnOpenOfTheNameKeeps)
{
  struct Writer
  {
    const char* name;
    bool (*write)(const std::string& source, const std::string& target);
  };
  const Writer writers[] = {
    {"copyFile", [](const std::string& source, const std::string& target) { return copyFile(source, target, true); }},
    {"writeFileReplacing",
     [](const std::string& source, const std::string& target) { return writeFileReplacing(target, readWhole(source)); }},
  };
  const mode_t oldMask = ::umask(022);
  for (const Writer& w : writers) {
    TempDir dir;
    const std::string content("new\0content", 11);
    const std::string source = dir.write("source.bin", content);
    auto scratchLeft = [&] {
      for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind(".vt2020-", 0) == 0)
          return true;
      return false;
    };

    // A name within a few bytes of the longest a folder entry may have.
    const std::string longName = dir.file(std::string(250, 'n') + ".pdf");
    EXPECT_TRUE(w.write(source, longName)) << w.name;
    EXPECT_EQ(readWhole(longName), content) << w.name;

    // A new file gets the permissions of a plain create; an existing one keeps its own.
    const std::string fresh = dir.file("fresh.pdf");
    ASSERT_TRUE(w.write(source, fresh)) << w.name;
    struct stat st;
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << w.name;
    const std::string kept = dir.write("kept.pdf", "old");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    ASSERT_TRUE(w.write(source, kept)) << w.name;
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << w.name;
    EXPECT_EQ(readWhole(kept), content) << w.name;

    // A link is written through, also to a file that does not exist yet, and
    // a relative link is read from the link's folder.
    const std::string real = dir.write("real.pdf", "old");
    ASSERT_EQ(::symlink(real.c_str(), dir.file("link.pdf").c_str()), 0);
    ASSERT_EQ(::symlink("later.pdf", dir.file("dangling.pdf").c_str()), 0);
    for (const char* link : {"link.pdf", "dangling.pdf"}) {
      ASSERT_TRUE(w.write(source, dir.file(link))) << w.name << " " << link;
      EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link))) << w.name << " " << link;
      EXPECT_EQ(readWhole(dir.file(link)), content) << w.name << " " << link;
    }
    EXPECT_EQ(readWhole(real), content) << w.name;
    EXPECT_EQ(readWhole(dir.file("later.pdf")), content) << w.name;

    // A failure leaves no private file behind.
    EXPECT_FALSE(w.write(source, dir.file("nofolder/x.pdf"))) << w.name;
    EXPECT_FALSE(scratchLeft()) << w.name;
  }
  ::umask(oldMask);
}

TEST(FileServices, ReadingAWholeFileNeverWaitsOnAPipe)
{
  TempDir dir;
  const std::string pipe = dir.file("params.json");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string text = "unchanged";
  EXPECT_EQ(readFileToString(pipe, text), 0);
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(readFileToString(std::string("/dev/zero"), text), 0);
  EXPECT_EQ(text, "unchanged");
}

TEST(DirectorySearch, FindFileIgnoringCase)
{
  TempDir dir;
  dir.mkdir("img");
  dir.write("img/logo.png", "1");
  std::string found;
  EXPECT_TRUE(findFileIgnoreCase(dir.file("img/Logo.PNG"), found));
  EXPECT_EQ(found, dir.file("img/logo.png"));
  EXPECT_TRUE(findFileIgnoreCase(dir.file("img/logo.png"), found));
  EXPECT_EQ(found, dir.file("img/logo.png"));
  dir.write("img/README", "1");
  EXPECT_FALSE(findFileIgnoreCase(dir.file("img/readme"), found));  // searched as "README."
  EXPECT_EQ(found, "");

  dir.write("img/LOGO.png", "2");
  CoutCapture out;
  EXPECT_FALSE(findFileIgnoreCase(dir.file("img/Logo.Png"), found));
  EXPECT_EQ(found, "");
  EXPECT_FALSE(findFileIgnoreCase(dir.file("nofolder/x.png"), found));
  EXPECT_EQ(out.text(), "Multiple matching files found: " + dir.file("img/Logo.Png") + "\n" +
                        "Unable to open directory: " + dir.file("nofolder/") + "\n");

  WorkingDir cwd(dir.file("img"));
  ASSERT_TRUE(cwd.ok());
  dir.write("img/plan.tif", "3");
  EXPECT_TRUE(findFileIgnoreCase("PLAN.TIF", found));
  EXPECT_EQ(found, "./plan.tif");
}

TEST(DirectorySearch, ResolvePathCase)
{
  TempDir dir;
  dir.mkdir("Data");
  dir.mkdir("Data/images");
  std::string path = dir.path() + "/DATA/Images";
  EXPECT_TRUE(resolvePathCase(path));
  EXPECT_EQ(path, dir.path() + "/Data/images");
  std::string same = dir.path() + "/Data";
  EXPECT_TRUE(resolvePathCase(same));
  EXPECT_EQ(same, dir.path() + "/Data");
  std::string missing = dir.path() + "/nothing/here";
  EXPECT_FALSE(resolvePathCase(missing));
  EXPECT_EQ(missing, dir.path() + "/nothing/here");

  dir.mkdir("Data/IMAGES");
  std::string twice = dir.path() + "/Data/Images";
  CoutCapture out;
  EXPECT_FALSE(resolvePathCase(twice));
  EXPECT_EQ(out.text(), "Multiple matching files found: Images\n");
  std::string found;
  EXPECT_TRUE(findSubfolderIgnoreCase(dir.path(), "data", found));
  EXPECT_EQ(found, dir.path() + "/Data");
}

TEST(CommandRunner, ArgumentsReachTheProgramWithoutAShell)
{
  const std::vector<std::string> tricky = {"a b", "$(touch /tmp/vt_never)", "x;y", "'q'", "*", "-n"};
  std::vector<std::string> argv = {"/usr/bin/printf", "%s\\n"};
  argv.insert(argv.end(), tricky.begin(), tricky.end());
  std::string output;
  EXPECT_EQ(runProgram(argv, &output), 0);
  EXPECT_EQ(output, "a b\n$(touch /tmp/vt_never)\nx;y\n'q'\n*\n-n\n");
  EXPECT_FALSE(fileExists("/tmp/vt_never", false));
  EXPECT_EQ(runCommand({"/usr/bin/printf", "%s", "whole"}), "whole");
}

TEST(CommandRunner, StatusAndRefusals)
{
  EXPECT_EQ(runProgram({"/bin/sh", "-c", "exit 3"}), 3);
  EXPECT_EQ(runProgram({"printf", "x"}), -1);              // no search path
  EXPECT_EQ(runProgram({}), -1);
  EXPECT_EQ(runProgram({"/nonexistent/program"}), -1);
  EXPECT_THROW(runCommand({"/nonexistent/program"}), std::runtime_error);
  std::string output = "x";
  EXPECT_EQ(runProgram({"/bin/true"}, &output), 0);
  EXPECT_EQ(output, "x");
  // A long line arrives whole.
  std::string longLine;
  EXPECT_EQ(runProgram({"/usr/bin/printf", "%0300d", "7"}, &longLine), 0);
  EXPECT_EQ(longLine.size(), 300u);
}

TEST(CommandRunner, ProgramsThatOutliveTheirTimeAreEnded)
{
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runProgram({"/bin/sleep", "30"}, nullptr, 1), -2);
  std::string output;
  EXPECT_EQ(runProgram({"/bin/sh", "-c", "echo early; exec sleep 30"}, &output, 1), -2);
  EXPECT_EQ(output, "early\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(runProgram({"/bin/true"}, nullptr, 5), 0);
}

TEST(CommandRunner, CurrentUserComesFromThePasswordDatabase)
{
  const passwd* pw = ::getpwuid(::geteuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(currentUserName(), pw->pw_name);
}

} // namespace

namespace {

// A protected input is refused by device and inode, whatever name leads to
// it; once deleted its inode must not make a file written later (the next
// conversion of a process that converts many) count as the input.
TEST(ProtectedInput, LinksAreRefusedAndADeletedInputsInodeIsNotReusedForAnother)
{
  TempDir dir;
  const std::string input = dir.write("in.dxf", "0\nEOF\n");
  ASSERT_EQ(::link(input.c_str(), dir.file("hard.dxf").c_str()), 0);
  ASSERT_EQ(::symlink(input.c_str(), dir.file("soft.dxf").c_str()), 0);
  protectInputFile(input);
  EXPECT_TRUE(refusesInputFile(dir.file("hard.dxf")));
  EXPECT_TRUE(refusesInputFile(dir.file("soft.dxf")));
  EXPECT_TRUE(inputFileRefused());
  EXPECT_FALSE(writeFileReplacing(dir.file("hard.dxf"), "x", 1));

  protectInputFile(input);
  EXPECT_FALSE(inputFileRefused());
  ASSERT_EQ(::unlink(dir.file("hard.dxf").c_str()), 0);
  ASSERT_EQ(::unlink(dir.file("soft.dxf").c_str()), 0);
  ASSERT_EQ(::unlink(input.c_str()), 0);
  // File systems hand a freed inode to the next new file more often than
  // not: many new files give every chance to.
  for (int i = 0; i < 200; ++i) {
    const std::string name = dir.file("out" + std::to_string(i) + ".svg");
    ASSERT_TRUE(writeFileReplacing(name, "<svg/>", 6)) << name;
    EXPECT_FALSE(refusesInputFile(name)) << name;
  }
  EXPECT_FALSE(inputFileRefused());
  protectInputFile("");
}

} // namespace
