// Checks of written PDF files with the poppler and qpdf tools, shared by the
// PDF kit's and the PDF device's tests. A missing tool fails the test (toolExists).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pdfcheck
{
// The checking tools are part of the build environment (scripts/setup.sh
// installs them): a missing one fails the test instead of letting its checks
// pass unseen. Callers still get false and leave the checks out.
inline bool toolExists(const std::string& tool)
{
  if (access(("/usr/bin/" + tool).c_str(), X_OK) == 0)
    return true;
  ADD_FAILURE() << "/usr/bin/" << tool << " is missing; scripts/setup.sh installs it";
  return false;
}

inline std::string shellQuote(const std::string& path)
{
  std::string out = "'";
  for (char c : path)
    out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Output (stdout and stderr) and exit status of a command.
inline int run(const std::string& command, std::string& output)
{
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool fileExists(const std::string& path)
{
  return access(path.c_str(), F_OK) == 0;
}

// A fresh folder for one test's files.
inline std::string makeTempFolder(const std::string& name)
{
  std::string tmpl = "/tmp/vt_" + name + "_XXXXXX";
  std::vector<char> buffer(tmpl.begin(), tmpl.end());
  buffer.push_back(0);
  const char* made = mkdtemp(buffer.data());
  return made ? std::string(made) : std::string("/tmp");
}

struct FontLine
{
  std::string name, type;
  bool embedded = false, unicode = false;
};

// The rows of `pdffonts`: name, type, and the emb and uni columns.
inline std::vector<FontLine> fonts(const std::string& pdf)
{
  std::vector<FontLine> result;
  std::string output;
  if (run("/usr/bin/pdffonts " + shellQuote(pdf), output) != 0)
    return result;
  std::istringstream lines(output);
  std::string line;
  int row = 0;
  while (std::getline(lines, line))
  {
    if (++row <= 2 || line.empty())
      continue;
    std::istringstream fields(line);
    std::vector<std::string> tokens;
    std::string token;
    while (fields >> token)
      tokens.push_back(token);
    if (tokens.size() < 7)
      continue;
    FontLine font;
    font.name = tokens[0];
    size_t n = tokens.size();
    font.embedded = tokens[n - 5] == "yes";
    font.unicode = tokens[n - 3] == "yes";
    for (size_t i = 1; i + 6 < n; ++i)
      font.type += (i > 1 ? " " : "") + tokens[i];
    result.push_back(font);
  }
  return result;
}

struct Raster
{
  FIBITMAP* bitmap = nullptr;
  double resolution = 20;
  double originX = 0, originY = 0; // lower-left corner of the media box
  ~Raster()
  {
    if (bitmap)
      FreeImage_Unload(bitmap);
  }
  // Colour (0xRRGGBB) at a point given in PDF units of the page.
  unsigned long at(double x, double y) const
  {
    RGBQUAD q = {0, 0, 0, 0};
    unsigned px = static_cast<unsigned>((x - originX) * resolution / 72.0);
    unsigned py = static_cast<unsigned>((y - originY) * resolution / 72.0);
    if (!bitmap || !FreeImage_GetPixelColor(bitmap, px, py, &q))
      return 0xFFFFFFFFul;
    return (static_cast<unsigned long>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
  }
};

// Renders one page with pdftoppm; false when it failed.
inline bool render(const std::string& pdf, int page, Raster& raster, double resolution = 20)
{
  std::string prefix = pdf + ".page" + std::to_string(page);
  std::string output;
  if (run("/usr/bin/pdftoppm -r " + std::to_string(static_cast<int>(resolution)) + " -f " + std::to_string(page) +
            " -l " + std::to_string(page) + " -singlefile -png " + shellQuote(pdf) + " " + shellQuote(prefix),
          output) != 0)
    return false;
  FIBITMAP* loaded = FreeImage_Load(FIF_PNG, (prefix + ".png").c_str(), PNG_DEFAULT);
  std::remove((prefix + ".png").c_str());
  if (!loaded)
    return false;
  raster.bitmap = FreeImage_ConvertTo24Bits(loaded);
  FreeImage_Unload(loaded);
  raster.resolution = resolution;
  return raster.bitmap != nullptr;
}

inline bool near(unsigned long colour, unsigned long expected, int tolerance = 40)
{
  for (int shift = 0; shift <= 16; shift += 8)
  {
    int a = static_cast<int>((colour >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    if (a - b > tolerance || b - a > tolerance)
      return false;
  }
  return colour <= 0xFFFFFF;
}
} // namespace pdfcheck
