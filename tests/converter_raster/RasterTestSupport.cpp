/*
 * Gives the raster tests temporary folders, 24-bit bitmaps built in memory, access to the pixels
 * and bytes of written files, and a way to run command-line tools. Colours go in and come out as
 * 0xRRGGBB, so a fill given to makeBitmap compares directly with what pixelAt reads after a save
 * and a load. Failures come back as empty values, false or a status of -1, which the calling test
 * has to check; toolThere also records a test failure itself.
 */
#include "RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

ScratchFolder::ScratchFolder()
{
  // mkdtemp writes the final name over the X characters, so this has to be a writable array. If it
  // fails, m_path stays empty and the destructor removes nothing.
  char pattern[] = "/tmp/vt-raster-test-XXXXXX";
  if (::mkdtemp(pattern))
    m_path = std::string(pattern) + "/";
}

ScratchFolder::~ScratchFolder()
{
  if (m_path.empty())
    return;
  const std::string command = "rm -rf '" + m_path + "'";
  if (std::system(command.c_str()) != 0) {
  }
}

std::vector<std::string> ScratchFolder::names() const
{
  std::vector<std::string> result;
  DIR* dir = ::opendir(m_path.c_str());
  if (!dir)
    return result;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..")
      result.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order; sorting lets a test compare the result with a literal list.
  std::sort(result.begin(), result.end());
  return result;
}

TestBitmap makeBitmap(unsigned width, unsigned height, uint32_t fill)
{
  TestBitmap b(FreeImage_Allocate(int(width), int(height), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
  // RGBQUAD holds blue first on little-endian machines, so 0x123456 becomes blue 0x56, green 0x34,
  // red 0x12.
  RGBQUAD q = {BYTE(fill), BYTE(fill >> 8), BYTE(fill >> 16), 0};
  FreeImage_FillBackground(b.get(), &q, 0);
  return b;
}

void setPixel(FIBITMAP* bitmap, unsigned x, unsigned y, uint32_t rgb)
{
  RGBQUAD q = {BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0};
  FreeImage_SetPixelColor(bitmap, x, y, &q);
}

// Row 0 is the bottom row, as FreeImage counts. Without a palette the index itself is the grey
// level: 0x40 gives 0x404040.
uint32_t pixelAt(FIBITMAP* bitmap, unsigned x, unsigned y)
{
  RGBQUAD q{};
  if (FreeImage_GetBPP(bitmap) <= 8) {
    BYTE index = 0;
    FreeImage_GetPixelIndex(bitmap, x, y, &index);
    const RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    if (palette)
      q = palette[index];
    else
      q.rgbRed = q.rgbGreen = q.rgbBlue = index;
  } else {
    FreeImage_GetPixelColor(bitmap, x, y, &q);
  }
  return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

TestBitmap loadFile(const std::string& path)
{
  // The type is taken from the file's content, so a wrong extension does not mislead it.
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  if (format == FIF_UNKNOWN)
    return TestBitmap();
  return TestBitmap(FreeImage_Load(format, path.c_str(), 0));
}

bool saveBitmap(FIBITMAP* bitmap, int format, const std::string& path)
{
  return FreeImage_Save(FREE_IMAGE_FORMAT(format), bitmap, path.c_str(), 0) != 0;
}

std::string readBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool fileThere(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string runTool(const std::string& commandLine, int& status)
{
  std::string output;
  FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  const int raw = ::pclose(pipe);
  // pclose returns a wait status, not an exit code. A tool ended by a signal yields -1, the same
  // value as a pipe that could not be opened.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return output;
}

bool toolThere(const std::string& name)
{
  // setup.sh installs every tool the tests use: a missing one fails the test
  // that wanted it instead of letting it pass unchecked.
  if (::access(("/usr/bin/" + name).c_str(), X_OK) == 0)
    return true;
  ADD_FAILURE() << "/usr/bin/" << name << " is missing; scripts/setup.sh installs it";
  return false;
}
