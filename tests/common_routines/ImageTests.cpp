/*
 * Checks how an image named in a drawing is looked up on disk, and how raster files are measured,
 * flipped, converted and saved. The lookup tests fill a temporary folder with files that hold a
 * few letters under image names, because the lookup goes by path and kind of file and not by
 * picture content. The raster tests write real bitmaps with one red marker pixel and read pixels
 * back through the library to see where the marker went and how bright the grey became. The
 * allowed folders and the file finder are settings that outlast a call, so a test that sets a
 * value of its own clears it again before it ends.
 */
#include "CommonRoutines.h"
#include "TestSupport.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

namespace {

// A small image with a distinct top-left pixel, written by the image library.
void writeImage(const std::string& path, unsigned width, unsigned height, BYTE grey)
{
  // Coordinates are FreeImage's own, where row 0 is the bottom scanline. pixel() reads with the
  // same convention, so the marker written at (0, 0) is read back at (0, 0).
  FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), 24);
  // A failed ASSERT returns from this helper, which must therefore be void, and not from the
  // calling test. The test then goes on and fails at its first look at the file.
  ASSERT_NE(bitmap, nullptr);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      // The members run blue, green, red, reserved, so {0, 0, 255, 0} is pure red. Reading rgbRed
      // then tells the marker (255) from the background (the grey value).
      RGBQUAD c = {grey, grey, grey, 0};
      if (x == 0 && y == 0)
        c = {0, 0, 255, 0};
      FreeImage_SetPixelColor(bitmap, x, y, &c);
    }
  // The extension alone picks the format: img.png is saved as PNG and q.bmp would be BMP. A name
  // with an unknown extension makes the save below fail.
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
  ASSERT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), 0));
  FreeImage_Unload(bitmap);
}

// Reads one pixel through loadRasterImage, the loader under test. If the image cannot be loaded or
// the pixel cannot be read, the preset stays and rgbRed is 3, a value no test here expects, so a
// failed read cannot pass for a right colour.
RGBQUAD pixel(const std::string& path, unsigned x, unsigned y)
{
  RGBQUAD c = {1, 2, 3, 4};
  FIBITMAP* bitmap = loadRasterImage(path, 0);
  if (bitmap) {
    FreeImage_GetPixelColor(bitmap, x, y, &c);
    FreeImage_Unload(bitmap);
  }
  return c;
}

TEST(ImageLookup, CandidatesInsideTheDrawingFolder)
{
  TempDir dir;
  dir.mkdir("in");
  dir.mkdir("in/sub");
  dir.mkdir("in/img");
  dir.write("in/plan.png", "png");
  dir.write("in/PHOTO.tif", "tif");
  dir.write("in/img/a.jpg", "jpg");
  dir.write("in/both.jpg", "jpg");
  dir.write("in/both.png", "png");
  const OdString drawing((dir.file("in/site.dwg")).c_str());
  const OdString nested((dir.file("in/sub/site.dwg")).c_str());
  // The list of allowed folders belongs to the process. Emptying it keeps a folder set by another
  // test from making a lookup succeed here.
  setReferenceImageFolders({});

  struct Case { std::string stored; OdString drawing; bool found; std::string path; };
  // A stored Windows path is reduced to its last name and sought beside the drawing without regard
  // to case: C:\Images\Plan.TIF has no TIF there, so plan.png is taken. The double slash in
  // img//a.jpg belongs to the expected result, since the paths are compared as text.
  const Case cases[] = {
    {"C:\\Images\\Plan.TIF", drawing, true, dir.file("in/plan.png")},
    {"C:\\Images\\photo.tif", drawing, true, dir.file("in/PHOTO.tif")},
    // The picture itself before a PNG of the same name.
    {"C:\\Images\\both.jpg", drawing, true, dir.file("in/both.jpg")},
    {".\\img\\A.JPG", drawing, true, dir.file("in/img//a.jpg")},
    {"./img/a.jpg", drawing, true, dir.file("in/img//a.jpg")},
    {dir.file("in/plan.png"), drawing, true, dir.file("in/plan.png")},
    {"C:\\nowhere\\missing.bmp", drawing, false, ""},
    {"", drawing, false, ""},   // the working folder is no image
  };
  for (const Case& c : cases) {
    // The preset shows that a failed lookup empties the output instead of leaving an earlier path
    // in it.
    std::string found = "stale";
    EXPECT_EQ(findReferencedImage(c.stored, found, false, c.drawing), c.found) << c.stored;
    EXPECT_EQ(found, c.path) << c.stored;
  }
}

// A folder named without "./" is beside the drawing; what was not found is
// told by where the lookup stopped.
TEST(ImageLookup, FoldersBesideTheDrawingAndWhyNothingWasFound)
{
  TempDir dir;
  dir.mkdir("in");
  dir.mkdir("in/sub");
  dir.write("in/sub/photo.jpg", "jpg");
  const OdString drawing((dir.file("in/site.dwg")).c_str());
  setReferenceImageFolders({});

  struct Case { std::string stored; bool found; std::string path; std::string message; std::string value; };
  const Case cases[] = {
    {"sub/photo.jpg", true, dir.file("in/sub/photo.jpg"), "", ""},
    {"sub\\photo.jpg", true, dir.file("in/sub/photo.jpg"), "", ""},
    {"./sub/none.jpg", false, "", "Raster Image File Not Found1", dir.file("in/sub//none.jpg")},
    {"sub/none.jpg", false, "", "Raster Image File Not Found2", dir.file("in/sub/none.jpg")},
    {"C:\\img\\none.jpg", false, "", "Raster Image File Not Found3", dir.file("in/none.png")},
    {"C:\\img\\none.png", false, "", "Raster Image File Not Found4", ""},
  };
  for (const Case& c : cases) {
    std::string found = "stale";
    // A new object for each case, so that the empty texts expected after a hit cannot be hidden or
    // faked by the case before.
    ImageLookupMiss miss;
    EXPECT_EQ(findReferencedImage(c.stored, found, false, drawing, &miss), c.found) << c.stored;
    EXPECT_EQ(found, c.path) << c.stored;
    EXPECT_EQ(miss.message, c.message) << c.stored;
    EXPECT_EQ(miss.value, c.value) << c.stored;
  }
  // Every place looked at is logged, in the order looked at (a drawing and
  // a name of their own: the log tells a repeated line once).
  const OdString logged((dir.file("in/logged.dwg")).c_str());
  // This capture redirects the standard output descriptor, so it also takes text that does not
  // pass through the buffer of std::cout.
  testing::internal::CaptureStdout();
  std::string found;
  EXPECT_FALSE(findReferencedImage("sub/logged.jpg", found, false, logged));
  const std::string log = testing::internal::GetCapturedStdout();
  size_t at = 0;
  const std::string lines[] = {"     iBase1: logged.jpg", "     inputFileName: " + dir.file("in/logged.dwg"),
                               "     iBase2: " + dir.file("in/logged.jpg"), "     iBase2b: " + dir.file("in/logged.png"),
                               "     iBase2d: " + dir.file("in/sub/logged.jpg")};
  // Each search starts at the previous hit, so the loop passes when the lines come in this order,
  // whatever stands between them. The colon after iBase2 keeps that label from matching iBase2b or
  // iBase2d.
  for (const std::string& line : lines) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " in\n" << log;
  }
}

TEST(ImageLookup, NothingOutsideTheAllowedFolders)
{
  TempDir dir;
  dir.mkdir("in");
  dir.mkdir("in/sub");
  dir.mkdir("in/img");
  dir.mkdir("secret");
  dir.mkdir("refs");
  dir.write("in/img/a.jpg", "jpg");
  dir.write("secret/key.png", "secret");
  dir.write("refs/ref.png", "ref");
  dir.mkdir("in/folder.png");
  // The link lies in the drawing's folder and leads to an existing file in another one. The lookup
  // must judge the place the link leads to, not the place of the link.
  ASSERT_EQ(::symlink(dir.file("secret/key.png").c_str(), dir.file("in/link.png").c_str()), 0);
  const OdString drawing(dir.file("in/site.dwg").c_str());
  const OdString nested(dir.file("in/sub/site.dwg").c_str());
  setReferenceImageFolders({});

  struct Case { std::string stored; OdString drawing; };
  // Except for /etc/passwd, the targets are all created above, so a refusal comes from the place
  // or kind of the file and not from its absence. For the nested drawing in in/sub, ..\img\a.jpg
  // names the existing in/img/a.jpg, which is still refused: the folder tree allowed starts at the
  // drawing's own folder.
  const Case cases[] = {
    {dir.file("secret/key.png"), drawing},          // absolute path outside
    {"/etc/passwd", drawing},
    {"../secret/key.png", drawing},                 // climbing out
    {"..\\img\\a.jpg", nested},                     // the parent of the drawing's folder
    {"C:\\x\\link.png", drawing},                   // a link that points outside
    {dir.file("in/folder.png"), drawing},           // not a regular file
    {dir.file("refs/ref.png"), drawing},            // not configured yet
  };
  for (const Case& c : cases) {
    std::string found = "stale";
    EXPECT_FALSE(findReferencedImage(c.stored, found, false, c.drawing)) << c.stored;
    EXPECT_EQ(found, "") << c.stored;
  }
  // The path refused in the last case above is accepted once its folder is listed, which shows
  // that the list decides.
  setReferenceImageFolders({dir.file("refs")});
  std::string found;
  EXPECT_TRUE(findReferencedImage(dir.file("refs/ref.png"), found, false, drawing));
  EXPECT_EQ(found, dir.file("refs/ref.png"));
  // Cleared because the list outlives this test while the folder it names is deleted with dir.
  setReferenceImageFolders({});
}

TEST(ImageLookup, RepositoryModeSkipsTheStoredName)
{
  TempDir dir;
  dir.mkdir("in");
  dir.write("in/scan.png", "png");
  dir.write("in/other.bmp", "bmp");
  const OdString drawing(dir.file("in/site.dwg").c_str());
  std::string found;
  // The stored name exists but is not tried; candidate 2 (scan.png beside the drawing) is.
  EXPECT_TRUE(findReferencedImage(dir.file("in/other.bmp"), found, true, drawing));
  EXPECT_EQ(found, dir.file("in/other.bmp"));  // candidate 3: the image itself beside the drawing
  // A stored name without an extension works too: X:\scan is reduced to scan, and scan.png lies
  // beside the drawing.
  EXPECT_TRUE(findReferencedImage("X:\\scan", found, true, drawing));
  EXPECT_EQ(found, dir.file("in/scan.png"));
}

TEST(RasterImages, SizeFlipAndSave)
{
  TempDir dir;
  const std::string png = dir.file("img.png");
  writeImage(png, 4, 3, 128);
  uint64_t width = 0, height = 0;
  // The file on disk is img.png; the size lookup finds it under a name in other case.
  EXPECT_TRUE(getRasterImageSize(dir.file("IMG.PNG"), width, height));
  EXPECT_EQ(width, 4u);
  EXPECT_EQ(height, 3u);
  EXPECT_EQ(pixel(png, 0, 0).rgbRed, 255);
  // An empty target flips the file in place. With 3 rows the marker goes from row 0 to row 2 (3 -
  // 1 - 0), and grey 128 takes its old place.
  EXPECT_EQ(flipRasterFile(png, ""), 0);
  EXPECT_EQ(pixel(png, 0, 2).rgbRed, 255);
  EXPECT_EQ(pixel(png, 0, 0).rgbRed, 128);
  std::string target = dir.file("flipped.bmp");
  // The conversion flips as well: the source now has its marker in row 2, and the target has it in
  // row 0.
  EXPECT_EQ(convertRasterFile(png, target), 0);
  EXPECT_EQ(pixel(target, 0, 0).rgbRed, 255);

  CoutCapture out;
  EXPECT_EQ(flipRasterFile(dir.file("none.png"), ""), 1);
  EXPECT_FALSE(getRasterImageSize(dir.file("none.png"), width, height));
  // A missing input gives 1, but a target whose extension fits no format gives 0 and shows up in
  // the log alone. Callers that need to know must look for the output file.
  EXPECT_EQ(flipRasterFile(png, dir.file("out.unknownext")), 0);
  EXPECT_NE(out.text().find("Input Raster File Not Found: " + dir.file("none.png")), std::string::npos);
  EXPECT_NE(out.text().find("Error loading or converter raster file: " + png), std::string::npos);
  EXPECT_FALSE(saveRasterImage(nullptr, dir.file("x.png"), 0, false));
}

TEST(RasterImages, QuantizedSave)
{
  TempDir dir;
  const std::string png = dir.file("q.png");
  writeImage(png, 8, 8, 10);
  FIBITMAP* bitmap = loadRasterImage(png, 0);
  ASSERT_NE(bitmap, nullptr);
  // The last argument asks for a palette image, so the 24-bit source becomes 8 bits per pixel.
  // Saving leaves the bitmap with the caller, who still has to unload it.
  EXPECT_TRUE(saveRasterImage(bitmap, dir.file("q8.png"), 0, true));
  FreeImage_Unload(bitmap);
  // The depth is checked on the file read back, because that is what later readers get.
  FIBITMAP* reduced = loadRasterImage(dir.file("q8.png"), 0);
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(FreeImage_GetBPP(reduced), 8u);
  FreeImage_Unload(reduced);
}

TEST(RasterImages, ConvertToPngAndBrightness)
{
  // The program is part of the set-up (scripts/setup.sh): without it this
  // conversion path would go untested, so its absence is a failure.
  ASSERT_TRUE(isRegularFile(kImageConvertProgram)) << kImageConvertProgram << " is missing: install imagemagick";
  TempDir dir;
  // The name has a leading dash, a blank and a semicolon, which a program or a shell could take
  // for an option or for the end of a command.
  const std::string bmp = dir.file("-scan ;x.bmp");
  writeImage(bmp, 4, 4, 100);
  {
    // Both names below are relative, so the working folder decides where they are read and
    // written. The block ends before the absolute paths are used, and the old working folder is
    // then restored.
    WorkingDir cwd(dir.path());
    ASSERT_TRUE(cwd.ok());
    CoutCapture out;
    // A relative name starting with "-" and holding ";" reaches the program as a file name.
    EXPECT_EQ(ConvertToPNG("-SCAN ;X.BMP", "same.png", 50), 0);
    // Brightness 50 is neutral: no adjustment is logged and the grey stays 100.
    EXPECT_EQ(out.text().find("Adjusting brightness"), std::string::npos);
    EXPECT_EQ(out.text().find("Image conversion program failed"), std::string::npos);
  }
  // Pixel (1, 1) is used because (0, 0) holds the red marker.
  EXPECT_EQ(pixel(dir.file("same.png"), 1, 1).rgbRed, 100);
  {
    CoutCapture out;
    EXPECT_EQ(ConvertToPNG(bmp, dir.file("bright.png"), 100), 0);
    EXPECT_NE(out.text().find("Adjusting brightness: 100"), std::string::npos);
  }
  // Brightness acts as a factor of value / 50: 100 doubles grey 100 to 200, and 0 below turns it
  // to 0.
  EXPECT_EQ(pixel(dir.file("bright.png"), 1, 1).rgbRed, 200);
  EXPECT_EQ(adjustRasterBrightness(bmp, dir.file("dark.png"), 0), 0);
  EXPECT_EQ(pixel(dir.file("dark.png"), 1, 1).rgbRed, 0);
  // The source image itself is never replaced.
  const std::string before = readWhole(bmp);
  // With source and target the same the call reports success, yet the bytes on disk must stay as
  // they were.
  EXPECT_EQ(ConvertToPNG(bmp, bmp, 80), 0);
  EXPECT_EQ(readWhole(bmp), before);

  CoutCapture out;
  EXPECT_EQ(ConvertToPNG(dir.file("missing.bmp"), dir.file("m.png"), 50), 1);
  // Neither the library nor the program can read this: no PNG, so a failure.
  const std::string junk = dir.write("junk.xyz", "not an image at all");
  EXPECT_EQ(ConvertToPNG(junk, dir.file("junk.png"), 50), 1);
  EXPECT_FALSE(fileExists(dir.file("junk.png"), false));
}

TEST(RasterImages, HostServicesFinderIsAskedLast)
{
  TempDir dir;
  writeImage(dir.file("elsewhere.bmp"), 2, 2, 50);
  std::string asked;
  // The finder holds references to asked and dir, so it must be taken out before this test
  // returns; a later call would otherwise use destroyed objects.
  setRasterFileFinder([&](const std::string& name) {
    asked = name;
    return dir.file("elsewhere.bmp");
  });
  // No nowhere.bmp exists, so the finder is asked with the name as given, and the picture it
  // points to is the one converted.
  EXPECT_EQ(adjustRasterBrightness("nowhere.bmp", dir.file("out.png"), 50), 0);
  EXPECT_EQ(asked, "nowhere.bmp");
  EXPECT_TRUE(fileExists(dir.file("out.png"), false));
  // Only the folder scan for the size and the flip.
  asked.clear();
  uint64_t w, h;
  CoutCapture out;
  EXPECT_FALSE(getRasterImageSize("nowhere.bmp", w, h));
  // The text was cleared before the size query, so an empty value proves that the finder was not
  // called.
  EXPECT_EQ(asked, "");
  setRasterFileFinder(nullptr);
}

TEST(RasterImages, LibraryMessagesGoToTheLog)
{
  CoutCapture out;
  // A known format puts a line with its name before the message; -1, the library's unknown format,
  // gives the message alone.
  rasterMessageHandler(int(FIF_PNG), "library message J");
  rasterMessageHandler(-1, "library message K");
  EXPECT_EQ(out.text(), "Error in Raster File, Format: PNG\nlibrary message J\nlibrary message K\n");
}

} // namespace
