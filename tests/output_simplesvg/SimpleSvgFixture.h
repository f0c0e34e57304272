#pragma once
// A simplified SVG device over a small stand-in drawing database, writing into
// a scratch folder, plus the checks the tests share: running xmllint and
// rsvg-convert on a written file and reading pixels of the rendered picture.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "DRAWSIMPLESVG.h"
#include "DriverState.h"
#include "FreeImage.h"
#include "ProcessState.h"
#include "SvgClassNames.h"

class StandInDatabase : public DeviceDatabase
{
public:
  std::map<std::string, DeviceLayerState> layers;

  bool FindLayer(const OdString& name, DeviceLayerState& state) const override
  {
    const auto found = layers.find(name.toUtf8());
    if (found == layers.end())
      return false;
    state = found->second;
    return true;
  }
  bool ContinuousLineTypeName(OdString& name) const override
  {
    name = OdString("Continuous");
    return true;
  }
  DevicePoint3 UcsOrigin() const override { return DevicePoint3(); }
  std::vector<DeviceTextStyle> TextStyles() const override { return {}; }
  std::vector<DeviceEntity> ModelSpaceEntities() const override { return {}; }
};

// Runs a shell command; returns its exit status and fills out with its
// standard output. Only paths of the scratch folder are passed.
inline int RunCommand(const std::string& command, std::string& out)
{
  out.clear();
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const std::string& text)
{
  std::string q = "'";
  for (char c : text)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline size_t CountOf(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

class SimpleSvgTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = (std::filesystem::path(VT_BINARY_DIR) / "test_output_tmp" / "simplesvg" /
              (std::string(info->test_suite_name()) + "_" + info->name()))
                 .string();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    linetypeDashTable.clear();
    dashlessLinetypeNames.clear();
    complexLinetypeNames.clear();
    viewportScales.clear();
    lineClasses.clear();
    roomLabels.clear();
    strokeTextActive = false;
    forceContrastColor = false;
    lineScaleFactor = 1.0;
    database = std::make_shared<StandInDatabase>();
    for (const char* name : {"0", "Walls", "Hatch", "Text", "Off", "Frozen"})
      database->layers[name] = DeviceLayerState();
    database->layers["Off"].off = true;
    database->layers["Frozen"].frozen = true;
    drawingDatabase = database;
    programFolder = folder + "/";
    cleanMode = true;
    device.reset(new DRAWSIMPLESVG);
    device->SetDefaultFont(OdAnsiString("arial"));
  }

  void TearDown() override
  {
    device.reset();
    drawingDatabase.reset();
    if (std::getenv("VT_KEEP_TEST_FILES") == nullptr) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  }

  std::string Path(const std::string& file) const { return folder + "/" + file; }

  // Sets the output name as the driver does (through the extension hook).
  void SetOutput(const std::string& name)
  {
    OdString output(Path(name).c_str());
    device->GetDefaultExtension(output);
    device->SetOutputFileName(output);
  }

  // Starts a view with the driver's calls; the caller draws, then EndView.
  void BeginView(const wchar_t* name, int kind)
  {
    device->ResetViewState();
    device->DefineView(OdString(name), kind);
  }
  int EndView(bool first)
  {
    device->SaveViewSettings(OdString());
    return device->FitAndOutputDrawing(first);
  }

  void Layer(const char* name, int color)
  {
    device->SetLayerName(OdString(name));
    device->SetColor(color);
  }

  static std::vector<DrawPoint> Square(double x0, double y0, double x1, double y1)
  {
    return {DrawPoint(x0, y0), DrawPoint(x1, y0), DrawPoint(x1, y1), DrawPoint(x0, y1)};
  }

  // The writers of one file into a string, with the drawing origin at
  // (0, 100): output x is x, output y is 100 - y.
  void WriteToString()
  {
    device->outputStream = &written;
    device->allExtents.SetCorners(0.0, 0.0, 100.0, 100.0);
    device->viewExtents.SetCorners(0.0, 0.0, 100.0, 100.0);
  }

  // xmllint --noout: empty text when the file is well-formed XML.
  static std::string XmlErrors(const std::string& file)
  {
    std::string out;
    const int status = RunCommand("xmllint --noout " + Quote(file) + " 2>&1", out);
    return status == 0 ? std::string() : (out.empty() ? std::string("xmllint failed") : out);
  }

  // Value of an XPath expression on the file (namespaces ignored through
  // local-name() by the callers).
  static std::string XPath(const std::string& file, const std::string& expression)
  {
    std::string out;
    RunCommand("xmllint --xpath " + Quote(expression) + " " + Quote(file) + " 2>/dev/null", out);
    while (!out.empty() && out.back() == '\n')
      out.pop_back();
    return out;
  }

  // Renders the SVG to a PNG of its own size; false when rsvg-convert fails.
  static bool Render(const std::string& svg, const std::string& png)
  {
    std::string out;
    return RunCommand("rsvg-convert -b white -o " + Quote(png) + " " + Quote(svg) + " 2>&1", out) == 0;
  }

  // RGB of a pixel, counted from the top-left corner as the SVG is.
  static bool Pixel(const std::string& png, int x, int y, int& r, int& g, int& b)
  {
    FIBITMAP* image = FreeImage_Load(FIF_PNG, png.c_str(), 0);
    if (image == nullptr)
      return false;
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(image);
    FreeImage_Unload(image);
    if (rgb == nullptr)
      return false;
    const int height = static_cast<int>(FreeImage_GetHeight(rgb));
    RGBQUAD colour;
    const bool ok = FreeImage_GetPixelColor(rgb, x, height - 1 - y, &colour);
    FreeImage_Unload(rgb);
    r = colour.rgbRed;
    g = colour.rgbGreen;
    b = colour.rgbBlue;
    return ok;
  }

  std::string folder;
  std::shared_ptr<StandInDatabase> database;
  std::unique_ptr<DRAWSIMPLESVG> device;
  std::ostringstream written;
};
