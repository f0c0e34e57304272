#pragma once
// Fixtures of the raster tests: scratch folders, bitmaps made in code, files
// read back, and the command-line tools that check what was written.

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BitmapFree
{
  void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using TestBitmap = std::unique_ptr<FIBITMAP, BitmapFree>;

// A folder of its own per test, removed with its contents afterwards.
class ScratchFolder
{
public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return m_path; }   // with closing '/'
  std::string file(const std::string& name) const { return m_path + name; }
  std::vector<std::string> names() const;              // sorted entries

private:
  std::string m_path;
};

TestBitmap makeBitmap(unsigned width, unsigned height, uint32_t fill);
void setPixel(FIBITMAP* bitmap, unsigned x, unsigned y, uint32_t rgb);
uint32_t pixelAt(FIBITMAP* bitmap, unsigned x, unsigned y);   // 0xRRGGBB, palettes resolved
TestBitmap loadFile(const std::string& path);
bool saveBitmap(FIBITMAP* bitmap, int format, const std::string& path);

std::string readBytes(const std::string& path);
bool fileThere(const std::string& path);
// Runs a command line (arguments already quoted) and gives its output; the
// exit status goes to status.
std::string runTool(const std::string& commandLine, int& status);
bool toolThere(const std::string& name);
