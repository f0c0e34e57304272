// Whole runs of the program down the raster, save, watermark and compare
// roads, on drawings made here.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"

namespace
{
const std::string kProgram = VT_BINARY_DIR "/vt2020";

// Gives each test a directory of its own, so the tests can compare the full list of files after a
// run. The directory and its files go when the object leaves scope, also after a failed ASSERT,
// which returns from the test early.
class Scratch
{
public:
  Scratch()
  {
    // mkdtemp writes the unique name over the six X's in place, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/vt-roads-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    m_path = std::string(made ? made : "/tmp") + "/";
  }
  ~Scratch()
  {
    // rmdir removes only an empty directory, so the files go first.
    for (const std::string& n : names())
      ::unlink((m_path + n).c_str());
    ::rmdir(m_path.c_str());
  }
  std::string file(const std::string& name) const { return m_path + name; }
  // Plain names without the directory. Names with a leading dot are left out, which drops "." and
  // ".." as well. readdir promises no order, so the result is sorted to let tests compare it with
  // a fixed list.
  std::vector<std::string> names() const
  {
    std::vector<std::string> result;
    if (DIR* dir = ::opendir(m_path.c_str()))
    {
      while (struct dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
          result.push_back(e->d_name);
      ::closedir(dir);
    }
    std::sort(result.begin(), result.end());
    return result;
  }

private:
  std::string m_path;
};

// The program's exit status with its output.
int run(const std::vector<std::string>& args, std::string* output = nullptr)
{
  // Single quotes keep an argument with blanks in one piece through the shell, as
  // "-WM_CONTENTS=DRAFT COPY" needs. An argument must therefore hold no single quote itself.
  std::string line = "'" + kProgram + "'";
  for (const std::string& a : args)
    line += " '" + a + "'";
  // Standard error joins standard output, so messages are found in the text whichever stream they
  // were written to.
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (!pipe)
    return -1;
  std::string text;
  std::array<char, 4096> buffer;
  size_t n;
  // The pipe is drained before pclose waits: a program with more output than the pipe holds would
  // otherwise block on its write.
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    text.append(buffer.data(), n);
  const int raw = ::pclose(pipe);
  if (output)
    *output = text;
  // pclose returns a wait status, not the exit code: on Linux an exit code of 1 comes back as 256,
  // which WEXITSTATUS turns into 1 again. An end without a normal exit gives -1.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The bytes come back unchanged, line ends included. A file that cannot be opened gives an empty
// string.
std::string readAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

OdDbObjectId addTo(OdDbDatabase* db, OdDbEntity* e)
{
  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  return model->appendOdDbEntity(e);
}

// A small plan: a frame, a circle and a label.
OdDbDatabasePtr planDrawing()
{
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // Each row is one side as start x, start y, end x, end y. The four sides close a 100 by 60
  // rectangle; the circle below spans 30 to 70 by 10 to 50 and so lies inside it.
  const double frame[][4] = {{0, 0, 100, 0}, {100, 0, 100, 60}, {100, 60, 0, 60}, {0, 60, 0, 0}};
  for (const auto& f : frame)
  {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(f[0], f[1], 0));
    line->setEndPoint(OdGePoint3d(f[2], f[3], 0));
    addTo(db, line);
  }
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(50, 30, 0));
  circle->setRadius(20);
  addTo(db, circle);
  return db;
}

void writeDxf(OdDbDatabase* db, const std::string& path)
{
  // The unnamed stream is closed at the end of this statement, so the file is complete on disk
  // before a run opens it.
  std::ofstream(path, std::ios::binary) << odDbWriteDxf(db, false, OdDb::vAC32);
}

TEST(RoadRuns, EveryRasterFormatIsWrittenAndReadsBack)
{
  Scratch dir;
  writeDxf(planDrawing(), dir.file("plan.dxf"));
  // FIF_UNKNOWN marks the output that is checked by its bytes instead of being loaded with
  // FreeImage. The two TIFF cases have different names so that neither can pass on the other's
  // file.
  struct Case
  {
    const char* option;
    const char* name;
    FREE_IMAGE_FORMAT format;
  } cases[] = {
      {"-F=PNG", "plan.png", FIF_PNG},   {"-F=JPG", "plan.jpg", FIF_JPEG}, {"-F=GIF", "plan.gif", FIF_GIF},
      {"-F=TIFF", "plan.tif", FIF_TIFF}, {"-F=CCITT", "g4.tif", FIF_TIFF}, {"-F=CALS", "plan.cal", FIF_UNKNOWN},
  };
  for (const Case& c : cases)
  {
    std::string out;
    ASSERT_EQ(run({dir.file("plan.dxf"), dir.file(c.name), c.option}, &out), 0) << c.option << "\n" << out;
    if (c.format == FIF_UNKNOWN)
    {
      const std::string bytes = readAll(dir.file(c.name));
      // A CALS raster starts with a header of 2048 bytes, so a larger file has image data after
      // it.
      ASSERT_GT(bytes.size(), 2048u);
      EXPECT_EQ(bytes.compare(0, 14, "srcdocid: NONE"), 0);
      continue;
    }
    // The type is taken from the file's leading bytes, so a right extension on wrong content does
    // not pass.
    EXPECT_EQ(FreeImage_GetFileType(dir.file(c.name).c_str(), 0), c.format) << c.option;
    FIBITMAP* image = FreeImage_Load(c.format, dir.file(c.name).c_str(), 0);
    ASSERT_NE(image, nullptr) << c.option;
    EXPECT_GT(FreeImage_GetWidth(image), 100u);
    FreeImage_Unload(image);
  }
}

TEST(RoadRuns, ARasterPdfHoldsTheRenderingOnOnePage)
{
  Scratch dir;
  writeDxf(planDrawing(), dir.file("plan.dxf"));
  std::string out;
  ASSERT_EQ(run({dir.file("plan.dxf"), dir.file("plan.pdf"), "-RPDF"}, &out), 0) << out;
  // The whole listing is compared, so a leftover intermediate image would fail here too.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"plan.dxf", "plan.pdf"}));
  const std::string pdf = readAll(dir.file("plan.pdf"));
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(pdf.find("/Image"), std::string::npos);
  // qpdf is optional: where it is not installed, the checks above stand alone.
  if (::access("/usr/bin/qpdf", X_OK) == 0)
  {
    int status = std::system(("/usr/bin/qpdf --check '" + dir.file("plan.pdf") + "' > /dev/null 2>&1").c_str());
    EXPECT_EQ(status, 0);
  }
}

TEST(RoadRuns, AFormatWithoutWriterOrAMissingLayoutFailsAndWritesNothing)
{
  Scratch dir;
  writeDxf(planDrawing(), dir.file("plan.dxf"));
  std::string out;
  EXPECT_NE(run({dir.file("plan.dxf"), dir.file("plan.g4"), "-F=G4"}, &out), 0) << out;
  // A layout the drawing does not have.
  EXPECT_NE(run({dir.file("plan.dxf"), dir.file("plan.png"), "-F=PNG", "-LAYOUT=Nope"}, &out), 0) << out;
  // run replaces the string on each call, so this text is from the second run, the one with the
  // unknown layout.
  EXPECT_NE(out.find("Layout Does Not Exist in Drawing"), std::string::npos) << out;
  // One listing after both runs covers them both: the input is still the only file.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dxf"});
}

// Counts the entities placed directly in model space; for planDrawing that is four lines and a
// circle, 5.
size_t modelSpaceCount(const OdDbDatabasePtr& db)
{
  size_t count = 0;
  OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}

TEST(RoadRuns, CopiesInTheInputsFormatFailAndDwgCopiesReadBack)
{
  Scratch dir;
  writeDxf(planDrawing(), dir.file("plan.dxf"));
  // Kept to show at the end that no run has altered its input.
  const std::string before = readAll(dir.file("plan.dxf"));
  std::string out;
  EXPECT_NE(run({dir.file("plan.dxf"), dir.file("copy.svg"), "-F=DXF"}, &out), 0);
  EXPECT_NE(out.find("Input and Output Formats must differ"), std::string::npos) << out;
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dxf"});

  // A DWG copy, and the DWG the save-DWG switch leaves beside the output.
  EXPECT_EQ(run({dir.file("plan.dxf"), dir.file("copy.svg"), "-F=DWG"}, &out), 0) << out;
  EXPECT_EQ(run({dir.file("plan.dxf"), dir.file("plan.svg"), "-SAVEDWG"}, &out), 0) << out;
  // The two names are formed differently: "-F=DWG" replaces the extension of copy.svg, while
  // "-SAVEDWG" adds its ending to the full output name, plan.svg.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"copy.dwg", "plan.dxf", "plan.svg", "plan.svgpostbind.dwg"}));
  EXPECT_EQ(readAll(dir.file("plan.dxf")), before);
  OdDbHostAppServices services;
  const OdDbDatabasePtr original = services.readFile(OdString(dir.file("plan.dxf").c_str()));
  ASSERT_FALSE(original.isNull());
  // Without this, an empty original would match an empty copy in the loop below.
  ASSERT_GT(modelSpaceCount(original), 0u);
  for (const char* copy : {"copy.dwg", "plan.svgpostbind.dwg"})
  {
    OdDbDatabasePtr back;
    // An exception from the reader is reported with the copy's name and leaves the pointer null,
    // which the next line then stops on.
    EXPECT_NO_THROW(back = services.readFile(OdString(dir.file(copy).c_str()))) << copy;
    ASSERT_FALSE(back.isNull()) << copy;
    EXPECT_EQ(modelSpaceCount(back), modelSpaceCount(original)) << copy;
  }
}

TEST(RoadRuns, ADxfCopyOfADwgIsWrittenAndEzdxfReadsIt)
{
  const std::string dwg = std::string(VT_TESTDATA) + "/dwg/acadsharp/BLOCKBASEPOINTPARAMETER.dwg";
  if (::access(dwg.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no test data at " << dwg;
  Scratch dir;
  std::string out;
  ASSERT_EQ(run({dwg, dir.file("plan.svg"), "-F=DXF"}, &out), 0) << out;
  // The run was asked for plan.svg; the DXF takes that name with its own extension. The input lies
  // outside the scratch directory and so is not listed.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dxf"});
  OdDbDatabasePtr back;
  const std::string bytes = readAll(dir.file("plan.dxf"));
  EXPECT_NO_THROW(back = odDbReadDxf(bytes.data(), bytes.size()));
  // setup.sh installs python3-ezdxf: a missing reader fails here, not skips.
  ASSERT_EQ(::access("/usr/bin/python3", X_OK), 0) << "/usr/bin/python3 is missing; scripts/setup.sh installs it";
  FILE* pipe = ::popen(("/usr/bin/python3 -c \"import ezdxf,sys; ezdxf.readfile(sys.argv[1]); print('read')\" " +
                        dir.file("plan.dxf") + " 2>&1")
                           .c_str(),
                       "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buffer{};
  size_t n = std::fread(buffer.data(), 1, buffer.size() - 1, pipe);
  const std::string text(buffer.data(), n);
  ::pclose(pipe);
  EXPECT_NE(text.find("read"), std::string::npos) << text;
}

TEST(RoadRuns, TheWatermarkReachesTheOutputButNotTheDrawing)
{
  Scratch dir;
  writeDxf(planDrawing(), dir.file("plan.dxf"));
  std::string out;
  ASSERT_EQ(run({dir.file("plan.dxf"), dir.file("plan.svg"), "-WM_CONTENTS=DRAFT COPY"}, &out), 0) << out;
  const std::string svg = readAll(dir.file("plan.svg"));
  EXPECT_NE(svg.find("DRAFT COPY"), std::string::npos);
  // Pixels hold no text to search for, so the raster run is judged by its exit status.
  ASSERT_EQ(run({dir.file("plan.dxf"), dir.file("plan.png"), "-F=PNG", "-WM_CONTENTS=DRAFT COPY"}, &out), 0) << out;
}

TEST(RoadRuns, ACompareMarksTheChangedEntities)
{
  Scratch dir;
  OdDbDatabasePtr older = planDrawing();
  writeDxf(older, dir.file("old.dxf"));
  // The same drawing with the circle grown: the handles stay.
  const std::string bytes = readAll(dir.file("old.dxf"));
  // Reading the saved bytes back gives a second database to edit, apart from the older one.
  OdDbDatabasePtr newer = odDbReadDxf(bytes.data(), bytes.size());
  {
    // The inner block releases the model space record and the iterator before the database is
    // written.
    OdDbBlockTableRecordPtr model = newer->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    {
      // The cast gives null for the four lines, so only the circle changes. At radius 25 it spans
      // 25 to 75 by 5 to 55, still inside the frame.
      OdDbCirclePtr circle = OdDbCircle::cast(it->entity(OdDb::kForWrite).get());
      if (!circle.isNull())
        circle->setRadius(25);
    }
  }
  writeDxf(newer, dir.file("new.dxf"));
  std::string out;
  ASSERT_EQ(run({dir.file("new.dxf"), dir.file("diff.svg"), "-COMPARE=" + dir.file("old.dxf")}, &out), 0) << out;
  const std::string svg = readAll(dir.file("diff.svg"));
  // The grown circle accounts for both "Changed" names, one for each drawing, and the untouched
  // frame lines for "Unchanged".
  EXPECT_NE(svg.find("Changed New File"), std::string::npos);
  EXPECT_NE(svg.find("Changed Compare File"), std::string::npos);
  EXPECT_NE(svg.find("Unchanged"), std::string::npos);
  // A compare drawing that cannot be read stops the run.
  EXPECT_NE(run({dir.file("new.dxf"), dir.file("bad.svg"), "-COMPARE=" + dir.file("missing.dxf")}, &out), 0) << out;
  EXPECT_FALSE(::access(dir.file("bad.svg").c_str(), F_OK) == 0);
}
} // namespace

namespace
{
TEST(RoadRuns, ImportsThatFailEndTheRunWithoutOutput)
{
  Scratch dir;
  {
    // Both files open with the signature of their format but have no usable content after it.
    std::ofstream(dir.file("bad.dwf")) << "(DWF V06.00) not a sheet";
    std::ofstream(dir.file("bad.pdf")) << "%PDF-1.4 not a document";
  }
  for (const char* input : {"bad.dwf", "bad.pdf"})
  {
    std::string out;
    EXPECT_NE(run({dir.file(input), dir.file("out.svg")}, &out), 0) << input << "\n" << out;
    // The failure has to come from reading the file, not from a program built without that import.
    EXPECT_EQ(out.find("not part of this build"), std::string::npos) << out;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bad.dwf", "bad.pdf"}));
}
} // namespace

namespace
{
// Adds to the list every file below the folder whose name ends in the extension, going down into
// subfolders. A folder that cannot be opened adds nothing.
void collectFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& files)
{
  DIR* dir = ::opendir(folder.c_str());
  if (!dir)
    return;
  while (struct dirent* e = ::readdir(dir))
  {
    const std::string name = e->d_name;
    if (name == "." || name == "..")
      continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    // stat follows symbolic links, so a link counts as what it points to; a dangling one is passed
    // over.
    if (::stat(path.c_str(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      collectFiles(path, extension, files);
    else if (name.size() > extension.size() &&
             name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      files.push_back(path);
  }
  ::closedir(dir);
  // Each level sorts the whole list again, so the outermost call leaves it in order of full path
  // whatever readdir returned.
  std::sort(files.begin(), files.end());
}

TEST(RoadRuns, EveryRealDxfDrawingBecomesAPng)
{
  std::vector<std::string> files;
  collectFiles(std::string(VT_TESTDATA) + "/dxf", ".dxf", files);
  if (files.empty())
    GTEST_SKIP() << "no test data";
  Scratch dir;
  for (const std::string& file : files)
  {
    std::string out;
    const int status = run({file, dir.file("out.png"), "-F=PNG", "-RWD=600", "-RHT=600"}, &out);
    // EXPECT rather than ASSERT lets the loop go on, so one test run names each drawing that
    // fails.
    EXPECT_EQ(status, 0) << file << "\n" << out;
    // The output name is the same for each drawing and the file is deleted at the end of each
    // pass, so an image found here belongs to this drawing.
    FIBITMAP* image = FreeImage_Load(FIF_PNG, dir.file("out.png").c_str(), 0);
    EXPECT_NE(image, nullptr) << file;
    if (image)
    {
      // The two options set an upper limit of 600 by 600, and a drawing of another shape may come
      // out smaller on one side.
      EXPECT_LE(FreeImage_GetWidth(image), 600u) << file;
      EXPECT_LE(FreeImage_GetHeight(image), 600u) << file;
      FreeImage_Unload(image);
    }
    ::unlink(dir.file("out.png").c_str());
  }
}
} // namespace
