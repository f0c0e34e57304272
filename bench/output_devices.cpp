// Drives the output devices through the device base as the conversion driver
// does (begin, one view, primitives, save, fit and write, clear, end) with N
// line segments and N/10 texts, and prints for each device the time taken,
// the bytes written, the write rate and the peak resident memory.
//
//   bench_output_devices [N=1000000] [--true-colors] [--layers=K]
//                        [--fresh-layer-names] [device...]
//                                                    devices: svg pdf simplesvg
//                                                    (and scene, see below)
//
// --true-colors gives every entity (line and text) an RGB colour of its own, as
// a drawing full of true colours does: the colour table then grows by one entry
// per entity and every layer holds one colour bucket per entity on it.
//
// --layers=K puts every entity on one of K layers picked at random, so the
// layer changes at almost every entity as in a drawing whose entities were
// never sorted by layer; the layer list of the view then holds K layers.
//
// Each device runs in a child process of its own, so the peak memory printed
// is that device's alone and not the largest of the devices run before it.
// Columns: collect (primitives into the base's records), write (save, fit and
// write the view), end (end of output), seconds (their sum), cpu (processor
// time of the same span), bytes and files written, MB/s written, peak_rss
// (ru_maxrss) and start_rss (the same before the run); layers is the K of the
// run (0: the 16 sorted layers), wMB/s the bytes over the writing alone (write
// and end, without the collection of the primitives).
//
// A layer's name is made once and handed on with every entity on the layer,
// as a reader hands on the name of its layer table. --fresh-layer-names
// formats and converts the name anew for every entity instead (a caller that
// builds the name each time): the scene's collect column then holds that
// making too.
//
// --layers=0 keeps the 16 sorted layers alone. Without --layers every device
// runs twice: on the 16 layers, then with the same entities on 0.4 N layers
// in random order (100 000 lines on 40 000 layers for N = 100 000), so that a
// cost that grows with the number of layers shows in every report.
//
// "scene" is no device: it makes the same scene into calls that only add up
// their arguments, so its collect column is the floor of every device's
// collect (the random numbers, sines and texts of the scene itself). It is run
// only when asked for.
//
// The files go to a scratch folder that is removed afterwards (kept with
// VT_BENCH_KEEP set); the devices' log lines are dropped unless
// VT_BENCH_VERBOSE is set.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DRAWPDF.h"
#include "DRAWSIMPLESVG.h"
#include "DRAWSVG.h"
#include "DriverState.h"
#include "ProcessState.h"

namespace
{

// Every layer of the scene exists, is on and plots.
class BenchDatabase : public DeviceDatabase
{
public:
  bool FindLayer(const OdString&, DeviceLayerState& state) const override
  {
    state = DeviceLayerState();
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

// A small fixed-seed generator, so every device and every run sees the same scene.
class Scene
{
public:
  explicit Scene(std::uint64_t seed = 0x2545F4914F6CDD1DULL) : state(seed) {}
  double Uniform(double low, double high)
  {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return low + (high - low) * double(state >> 11) / double(1ULL << 53);
  }

private:
  std::uint64_t state;
};

struct DeviceKind
{
  const char* name;
  TRANS_BASE2* (*create)();
};

const DeviceKind kDevices[] = {
  {"svg", [] { return static_cast<TRANS_BASE2*>(new DRAWSVG); }},
  {"pdf", [] { return static_cast<TRANS_BASE2*>(new DRAWPDF); }},
  {"simplesvg", [] { return static_cast<TRANS_BASE2*>(new DRAWSIMPLESVG); }},
};
// The scene alone (no create function): see the head of this file.
const DeviceKind kSceneOnly = {"scene", nullptr};

// Takes the calls of the scene and only adds up what they carry, so that the
// compiler cannot leave out the making of the scene.
class SceneSum
{
public:
  void SetLayerName(const OdString& name) { sum += name.getLength(); }
  void SetLayerHandle(std::uint64_t handle) { sum += double(handle); }
  void SetColor(int color) { sum += color; }
  void SetRGBColor(int r, int g, int b) { sum += r + g + b; }
  void SetEntityHandle(std::uint64_t handle) { sum += double(handle); }
  void DrawLine(const DrawPoint& start, const DrawPoint& end, const OdString& lineType, double, bool, int,
                double lineweight)
  {
    sum += start.x + start.y + end.x + end.y + lineweight + lineType.getLength();
  }
  void AddText(const TextDescription& d) { sum += d.position.x + d.position.y + d.height + d.text.getLength(); }

  double sum = 0.0;
};

const DeviceKind* FindDevice(const std::string& name)
{
  std::string lower;
  for (char c : name)
    lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.compare(0, 4, "draw") == 0)
    lower.erase(0, 4);
  for (const DeviceKind& kind : kDevices)
    if (lower == kind.name)
      return &kind;
  if (lower == kSceneOnly.name)
    return &kSceneOnly;
  return nullptr;
}

// User and system processor time of this process so far; on a loaded machine
// it tracks the work done better than the wall clock does.
double CpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PeakMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

std::uint64_t BytesIn(const std::string& folder, int& files)
{
  std::uint64_t bytes = 0;
  files = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
  {
    if (entry.is_regular_file(ec))
    {
      bytes += entry.file_size(ec);
      ++files;
    }
  }
  return bytes;
}

// The scene: lines of 50 to 500 units in every direction over a square whose
// side grows with the square root of N (constant density), on 16 layers of
// four colours and four lineweights each, switched every 100 entities as a
// drawing's entity order does; texts in a handful of heights, some rotated.
// With trueColors every entity gets an RGB colour of its own instead. With
// layers > 0 every entity goes to one of that many layers, picked at random
// (by a generator of its own, so the geometry stays that of the other runs).
template <typename Device>
void DrawScene(Device& device, long n, bool trueColors, long layers, bool freshLayerNames)
{
  static const OdString kContinuous("CONTINUOUS");
  static const double kLineweights[] = {0.0, 25.0, 50.0, 100.0};
  static const double kTextHeights[] = {2.5, 3.5, 5.0, 7.0, 10.0, 14.0, 20.0};
  Scene random;
  const double side = 100.0 * std::sqrt(double(n) + 1.0);
  const long texts = n / 10;
  std::uint64_t handle = 0x100;
  std::uint32_t colorNumber = 0;
  // Entity k gets colour (k + 1) * 0x9E3779 modulo 2^24: odd, so a bijection of
  // the 24-bit colours, and the colours met do not follow the table order.
  auto nextTrueColor = [&] {
    const std::uint32_t rgb = (++colorNumber * 0x9E3779u) & 0xFFFFFFu;
    device.SetRGBColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int(rgb >> 16));
  };
  char text[32];
  Scene layerChoice(0x9E3779B97F4A7C15ULL);
  // A layer's name is made once, when the layer is first met, and handed on
  // with every entity of it, as a reader hands on the name its layer table
  // holds; with freshLayerNames every entity names its layer in a text of
  // its own (formatted and converted again each time).
  std::vector<OdString> layerNames(size_t(std::max(16L, layers)));
  auto selectLayer = [&](long layer) {
    if (freshLayerNames)
    {
      std::snprintf(text, sizeof text, "LAYER_%02ld", layer);
      device.SetLayerName(OdString(text));
    }
    else
    {
      OdString& name = layerNames[size_t(layer)];
      if (name.isEmpty())
      {
        std::snprintf(text, sizeof text, "LAYER_%02ld", layer);
        name = OdString(text);
      }
      device.SetLayerName(name);
    }
    device.SetLayerHandle(0x10 + std::uint64_t(layer));
  };
  for (long i = 0, t = 0; i < n; ++i)
  {
    if (layers > 0)
    {
      const long layer = std::min(layers - 1, long(layerChoice.Uniform(0.0, double(layers))));
      selectLayer(layer);
      device.SetColor(int(1 + (layer % 16) * 3 + (layer / 16) % 4));
    }
    else if (i % 100 == 0)
    {
      const long block = i / 100;
      selectLayer(block % 16);
      device.SetColor(int(1 + (block % 16) * 3 + (block / 16) % 4));
    }
    device.SetEntityHandle(handle++);
    if (trueColors)
      nextTrueColor();
    const double x = random.Uniform(0.0, side);
    const double y = random.Uniform(0.0, side);
    const double length = random.Uniform(50.0, 500.0);
    const double angle = random.Uniform(0.0, 6.283185307179586);
    device.DrawLine(DrawPoint(x, y), DrawPoint(x + length * std::cos(angle), y + length * std::sin(angle)),
                    kContinuous, 1.0, true, 0, kLineweights[i % 4]);
    if (i % 10 == 9 && t < texts)
    {
      device.SetEntityHandle(handle++);
      if (trueColors)
        nextTrueColor();
      TextDescription d;
      d.position = DrawPoint(random.Uniform(0.0, side), random.Uniform(0.0, side));
      std::snprintf(text, sizeof text, "Room %ld", t);
      d.text = OdString(text);
      d.height = kTextHeights[t % 7];
      d.rotation = t % 5 == 0 ? 90.0 : 0.0;
      d.widthFactor = 1.0;
      d.fontName = "DejaVu Sans";
      device.AddText(d);
      ++t;
    }
  }
}

struct Timings
{
  double collect = 0.0; // primitives into records
  double write = 0.0;   // save, fit, write and clear the view
  double finish = 0.0;  // end of output (document trailer, compression)
};

double Since(std::chrono::steady_clock::time_point& mark)
{
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - mark).count();
  mark = now;
  return seconds;
}

// The scene alone, timed as a device's collection is.
int RunScene(long n, bool trueColors, long layers, bool freshLayerNames)
{
  SceneSum sum;
  const double cpuStart = CpuSeconds();
  auto mark = std::chrono::steady_clock::now();
  DrawScene(sum, n, trueColors, layers, freshLayerNames);
  const double seconds = Since(mark);
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("%-10s %9ld %7ld %8.3f %8.3f %8.3f %8.3f %8.3f %12llu %5d %8.1f %8.1f %9.1f %9.1f\n", kSceneOnly.name, n,
              layers, seconds, 0.0, 0.0, seconds, cpu, 0ULL, 0, 0.0, 0.0, PeakMegabytes(), 0.0);
  asm volatile("" : : "g"(sum.sum) : "memory"); // the sum counts as used
  return 0;
}

// One device, one run, in this process. Returns the process exit status.
int RunDevice(const DeviceKind& kind, long n, bool trueColors, long layers, bool freshLayerNames)
{
  if (kind.create == nullptr)
    return RunScene(n, trueColors, layers, freshLayerNames);
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "vt_bench_XXXXXX").string();
  if (ec || mkdtemp(&pattern[0]) == nullptr)
  {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string folder = pattern;
  const double baseline = PeakMegabytes();
  // The devices log to standard output; the table goes to a copy of it.
  std::fflush(stdout);
  std::FILE* table = fdopen(dup(STDOUT_FILENO), "w");
  if (table == nullptr)
  {
    std::filesystem::remove_all(folder, ec);
    return 2;
  }
  if (std::getenv("VT_BENCH_VERBOSE") == nullptr)
  {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
    {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }

  drawingDatabase = std::make_shared<BenchDatabase>();
  programFolder = folder + "/";
  cleanMode = true;
  std::unique_ptr<TRANS_BASE2> device(kind.create());
  currentOutputDevice = device.get();
  device->SetDefaultFont(OdAnsiString("DejaVu Sans"));
  OdString name((folder + "/bench.dwg").c_str());
  device->GetDefaultExtension(name);
  device->SetOutputFileName(name);

  Timings timings;
  const double cpuStart = CpuSeconds();
  auto mark = std::chrono::steady_clock::now();
  int status = 0;
  if (device->BeginOutput() != 0)
  {
    std::fprintf(stderr, "%s: BeginOutput failed\n", kind.name);
    status = 1;
  }
  else
  {
    device->ResetViewState();
    device->DefineView(OdString("Model"), 1);
    device->SetOutputSize(2000.0, 1500.0);
    DrawScene(*device, n, trueColors, layers, freshLayerNames);
    timings.collect = Since(mark);
    device->SaveViewSettings(OdString());
    if (device->FitAndOutputDrawing(true) != 0)
    {
      std::fprintf(stderr, "%s: OutputFrame failed\n", kind.name);
      status = 1;
    }
    device->ClearDrawing();
    timings.write = Since(mark);
    device->EndOutput(); // the base and the SVG devices return 1 here: not a failure
    timings.finish = Since(mark);
  }
  device.reset();
  currentOutputDevice = nullptr;
  drawingDatabase.reset();

  int files = 0;
  const std::uint64_t bytes = BytesIn(folder, files);
  const double seconds = timings.collect + timings.write + timings.finish;
  const double peak = PeakMegabytes();
  const double cpu = CpuSeconds() - cpuStart;
  const double writing = timings.write + timings.finish;
  std::fprintf(table, "%-10s %9ld %7ld %8.3f %8.3f %8.3f %8.3f %8.3f %12llu %5d %8.1f %8.1f %9.1f %9.1f\n", kind.name,
               n, layers, timings.collect, timings.write, timings.finish, seconds, cpu,
               static_cast<unsigned long long>(bytes), files, seconds > 0.0 ? double(bytes) / 1e6 / seconds : 0.0,
               writing > 0.0 ? double(bytes) / 1e6 / writing : 0.0, peak, baseline);
  std::fclose(table);
  if (std::getenv("VT_BENCH_KEEP") != nullptr)
    std::fprintf(stderr, "kept %s\n", folder.c_str());
  else
    std::filesystem::remove_all(folder, ec);
  if (bytes == 0 && status == 0)
  {
    std::fprintf(stderr, "%s: nothing was written\n", kind.name);
    status = 1;
  }
  return status;
}

} // namespace

int main(int argc, char** argv)
{
  long n = 1000000;
  bool trueColors = false;
  bool freshLayerNames = false;
  long layers = 0;
  bool layersGiven = false;
  std::vector<const DeviceKind*> devices;
  for (int i = 1; i < argc; ++i)
  {
    char* end = nullptr;
    const long value = std::strtol(argv[i], &end, 10);
    if (end != argv[i] && *end == '\0')
    {
      if (value < 1 || value > 100000000)
      {
        std::fprintf(stderr, "N must lie between 1 and 100000000\n");
        return 2;
      }
      n = value;
    }
    else if (std::string(argv[i]) == "--true-colors")
      trueColors = true;
    else if (std::string(argv[i]) == "--fresh-layer-names")
      freshLayerNames = true;
    else if (std::string(argv[i]).compare(0, 9, "--layers=") == 0)
    {
      char* layersEnd = nullptr;
      layers = std::strtol(argv[i] + 9, &layersEnd, 10);
      if (layersEnd == argv[i] + 9 || *layersEnd != '\0' || layers < 0 || layers > 1000000)
      {
        std::fprintf(stderr, "--layers=K: K must lie between 0 and 1000000\n");
        return 2;
      }
      layersGiven = true;
    }
    else if (const DeviceKind* kind = FindDevice(argv[i]))
      devices.push_back(kind);
    else
    {
      std::fprintf(stderr, "usage: %s [N=1000000] [--true-colors] [--layers=K] [--fresh-layer-names] [svg|pdf|simplesvg|scene ...]\n",
                   argv[0]);
      return 2;
    }
  }
  if (devices.empty())
    for (const DeviceKind& kind : kDevices)
      devices.push_back(&kind);

  std::printf("%ld line segments and %ld texts per device%s", n, n / 10,
              trueColors ? ", each entity in a colour of its own" : "");
  if (layers > 0)
    std::printf(", on %ld layers in random order", layers);
  else if (!layersGiven)
    std::printf(", on 16 layers and then on %ld layers in random order", std::max(1L, n * 2 / 5));
  std::printf("; times in seconds, memory in MB\n");
  std::printf("%-10s %9s %7s %8s %8s %8s %8s %8s %12s %5s %8s %8s %9s %9s\n", "device", "N", "layers", "collect",
              "write", "end", "seconds", "cpu", "bytes", "files", "MB/s", "wMB/s", "peak_rss", "start_rss");
  std::fflush(stdout);
  std::vector<long> layerCases{layers};
  if (!layersGiven)
    layerCases.push_back(std::max(1L, n * 2 / 5));
  int failures = 0;
  for (const long layerCount : layerCases)
  for (const DeviceKind* kind : devices)
  {
    const pid_t child = fork();
    if (child < 0)
    {
      std::perror("fork");
      return 2;
    }
    if (child == 0)
    {
      const int status = RunDevice(*kind, n, trueColors, layerCount, freshLayerNames);
      std::fflush(nullptr);
      _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
      std::fprintf(stderr, "%s: failed (status %d)\n", kind->name, status);
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
