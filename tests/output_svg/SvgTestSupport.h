#pragma once
// A viewer SVG device over a small stand-in drawing database in a scratch
// folder, scene helpers that drive it through the device base as the driver
// does, and checks of the written files with the system's XML, SVG and image
// tools.

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "DriverState.h"

namespace svgtest
{

class FakeDatabase : public DeviceDatabase
{
public:
  std::map<std::string, DeviceLayerState> layers;
  bool FindLayer(const OdString& name, DeviceLayerState& state) const override
  {
    auto found = layers.find(name.toUtf8());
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

inline std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool Exists(const std::string& path)
{
  return std::filesystem::exists(path);
}

inline std::string Quote(const std::string& text)
{
  std::string out = "'";
  for (char c : text)
  {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a command; returns its exit status and fills output (stdout + stderr).
inline int Run(const std::string& command, std::string& output)
{
  output.clear();
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr)
    return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
    output.append(buffer, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveTool(const char* path)
{
  return std::filesystem::exists(path);
}

// xmllint --noout: the file is well formed.
inline ::testing::AssertionResult WellFormed(const std::string& file)
{
  // setup installs xmllint: without it nothing was checked, which is no success.
  if (!HaveTool("/usr/bin/xmllint"))
    return ::testing::AssertionFailure() << "/usr/bin/xmllint is missing; scripts/setup.sh installs it";
  std::string output;
  const int status = Run("/usr/bin/xmllint --noout --nonet " + Quote(file), output);
  if (status == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << file << " is not well formed: " << output;
}

// The text of an XPath expression evaluated on the file (namespaces ignored
// through local-name()).
inline std::string XPath(const std::string& file, const std::string& expression)
{
  std::string output;
  Run("/usr/bin/xmllint --nonet --xpath " + Quote(expression) + " " + Quote(file), output);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
    output.pop_back();
  return output;
}

struct Pixel
{
  int r = -1, g = -1, b = -1, a = -1;
};

// Renders the SVG with rsvg-convert and reads the pixel at (x, y) counted from
// the top left corner.
class Rendering
{
public:
  bool ok = false;
  explicit Rendering(const std::string& svg)
  {
    const std::string png = svg + ".png";
    std::string output;
    if (Run("/usr/bin/rsvg-convert -o " + Quote(png) + " " + Quote(svg), output) != 0)
    {
      message = output;
      return;
    }
    bitmap = FreeImage_Load(FIF_PNG, png.c_str(), 0);
    if (bitmap != nullptr)
    {
      FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
      FreeImage_Unload(bitmap);
      bitmap = converted;
    }
    ok = bitmap != nullptr;
  }
  ~Rendering()
  {
    if (bitmap != nullptr)
      FreeImage_Unload(bitmap);
  }
  Rendering(const Rendering&) = delete;
  Rendering& operator=(const Rendering&) = delete;
  int Width() const { return ok ? static_cast<int>(FreeImage_GetWidth(bitmap)) : 0; }
  int Height() const { return ok ? static_cast<int>(FreeImage_GetHeight(bitmap)) : 0; }
  Pixel At(int x, int y) const
  {
    Pixel p;
    RGBQUAD q;
    // FreeImage counts rows from the bottom.
    if (ok && FreeImage_GetPixelColor(bitmap, x, Height() - 1 - y, &q))
    {
      p.r = q.rgbRed;
      p.g = q.rgbGreen;
      p.b = q.rgbBlue;
      p.a = q.rgbReserved;
    }
    return p;
  }
  std::string message;

private:
  FIBITMAP* bitmap = nullptr;
};

// The whole content of a gzip file; false when zlib cannot read it to the end.
inline bool GunzipFile(const std::string& path, std::string& content)
{
  content.clear();
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr)
    return false;
  char buffer[4096];
  int n;
  while ((n = gzread(in, buffer, sizeof buffer)) > 0)
    content.append(buffer, static_cast<size_t>(n));
  int error = Z_OK;
  gzerror(in, &error);
  const bool ok = n == 0 && error == Z_OK;
  gzclose(in);
  return ok;
}

inline size_t CountOf(const std::string& text, const std::string& part)
{
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// Process-wide values back to a clean run.
inline void ResetProcessState()
{
  lineClasses.clear();
  roomLabels.clear();
  viewportScales.clear();
  linetypeDashTable.clear();
  dashlessLinetypeNames.clear();
  complexLinetypeNames.clear();
  viewportClipPolygons.clear();
  modelSpaceActive = true;
  pdfInputDrawing = false;
  strokeTextActive = false;
  forceContrastColor = false;
  blockAttributeList.Clear();
  lineScaleFactor = 1.0;
  frameRatio = 1.0;
  unicodeFileNames = false;
  cleanMode = true;
  textLayerTag.clear();
}

class SvgDeviceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetProcessState();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::string(VT_BINARY_DIR) + "/test_output_svg_tmp/" + info->test_suite_name() + "_" + info->name();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    programFolder = folder + "/";
    database = std::make_shared<FakeDatabase>();
    for (const char* name : {"0", "Walls", "Hatch", "Text", "Doors", "Off"})
      database->layers[name] = DeviceLayerState();
    drawingDatabase = database;
    device = std::make_unique<DRAWSVG>();
    currentOutputDevice = device.get();
    SetOutput("plan.svg");
  }

  void TearDown() override
  {
    device.reset();
    currentOutputDevice = nullptr;
    drawingDatabase.reset();
  }

  // The driver's order: the default extension turns "plan.svg" into the
  // device's name, which becomes the output file name.
  void SetOutput(const std::string& name)
  {
    OdString path = utf8ToOdString(Path(name));
    device->GetDefaultExtension(path);
    device->SetOutputFileName(path);
  }

  // A new device, as a new run would create, writing to name.
  void NewRun(const std::string& name)
  {
    device.reset();
    device = std::make_unique<DRAWSVG>();
    currentOutputDevice = device.get();
    SetOutput(name);
  }

  std::string Path(const std::string& file) const { return folder + "/" + file; }

  // Starts a view of 100 by 100 output units whose geometry is fitted 1:1.
  void BeginView(const std::string& name, int kind, double size = 100.0)
  {
    device->ResetViewState();
    device->DefineView(utf8ToOdString(name), kind);
    device->SetOutputSize(size, size);
  }

  void Layer(const std::string& name, int color)
  {
    device->SetLayerName(utf8ToOdString(name));
    device->SetColor(color);
  }

  void Line(double x1, double y1, double x2, double y2, double lineweight = 0.0)
  {
    device->DrawLine(DrawPoint(x1, y1), DrawPoint(x2, y2), OdString("CONTINUOUS"), 1.0, true, 0, lineweight);
  }

  void Polyline(const std::vector<DrawPoint>& points, bool filled = false, int hatchLoop = 0)
  {
    device->DrawPolyline(points, filled, hatchLoop, OdString("CONTINUOUS"), true, 1.0, 0.0, 0);
  }

  // A model space view with the frame and one line on each of the layers
  // (made known to the drawing first), the view not yet ended.
  void LinesOnLayers(const std::vector<std::string>& names)
  {
    for (const std::string& name : names)
      database->layers[name] = DeviceLayerState();
    BeginView("ModelSpace", 1);
    Frame();
    double y = 10;
    for (const std::string& name : names)
    {
      Layer(name, 1);
      Line(10, y, 20, y);
      y += 10;
    }
  }

  // The frame square (0,0)-(100,100) that fixes the extents of a scene.
  void Frame(const std::string& layer = "Walls")
  {
    Layer(layer, 7);
    Polyline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  }

  void AddText(const std::string& utf8, double x, double y, double height = 5.0)
  {
    TextDescription d;
    d.position = DrawPoint(x, y);
    d.text = utf8ToOdString(utf8);
    d.height = height;
    d.widthFactor = 0.9;
    d.fontName = "arial";
    device->AddText(d);
  }

  int EndView(const std::string& name, bool first)
  {
    device->SaveViewSettings(utf8ToOdString(name));
    const int result = device->FitAndOutputDrawing(first);
    device->ClearDrawing();
    return result;
  }

  std::string folder;
  std::shared_ptr<FakeDatabase> database;
  std::unique_ptr<DRAWSVG> device;
};

} // namespace svgtest
