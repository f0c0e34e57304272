// Loading DXF files: MB/s and peak memory of this reader on the largest test
// drawings and on generated drawings of 50 and 100 MB (twice the size should
// take twice the time), beside ezdxf.readfile on the same files.
//
//   bench_dxf_load [--no-ezdxf] [--testdata DIR] [--keep]
//
// Each load runs in a child process of its own, so that its peak resident
// memory (VmHWM) is its alone; so does each ezdxf load. Both are timed
// around the load call only, on the same files, taking turns.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"

namespace
{
long statusKb(const char* key)
{
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f)
    return 0;
  char line[256];
  long value = 0;
  while (std::fgets(line, sizeof(line), f))
    if (std::strncmp(line, key, std::strlen(key)) == 0)
      value = std::atol(line + std::strlen(key));
  std::fclose(f);
  return value;
}

double fileMb(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? double(st.st_size) / (1024.0 * 1024.0) : 0.0;
}

struct Result
{
  double seconds = 0;
  double peakMb = 0;
  long entities = 0;
  bool ok = false;
};

// Loads in a fresh process of this program (--load), so that the peak
// resident memory it reports (VmHWM, less what it held before loading) is
// the load's alone.
Result measure(const std::string& self, const std::string& path)
{
  Result r;
  const std::string command = "'" + self + "' --load '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return r;
  int ok = 0;
  if (std::fscanf(pipe, "%d %lf %lf %ld", &ok, &r.seconds, &r.peakMb, &r.entities) == 4)
    r.ok = ok != 0;
  ::pclose(pipe);
  return r;
}

int loadOnce(const char* path)
{
  const long before = statusKb("VmRSS:");
  int ok = 0;
  double seconds = 0;
  long objects = 0;
  try
  {
    OdDbHostAppServices services;
    const auto t0 = std::chrono::steady_clock::now();
    OdDbDatabasePtr pDb = services.readFile(OdString(path));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    objects = long(pDb->numObjects());
    ok = 1;
  }
  catch (...)
  {
  }
  std::printf("%d %.6f %.3f %ld\n", ok, seconds, double(statusKb("VmHWM:") - before) / 1024.0, objects);
  return 0;
}

double median(std::vector<double> values)
{
  if (values.empty())
    return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Timed inside Python around ezdxf.readfile alone, as ours is timed around
// readFile alone: neither figure holds process start, interpreter start or
// library loading.
double ezdxfSeconds(const std::string& path)
{
  const std::string command = "/usr/bin/python3 -c \"import time, ezdxf; t = time.time(); ezdxf.readfile('" + path +
                              "'); print(time.time() - t)\" 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return -1;
  double seconds = -1;
  if (std::fscanf(pipe, "%lf", &seconds) != 1)
    seconds = -1;
  ::pclose(pipe);
  return seconds;
}

// A drawing of about targetMb: lines, circles, arcs, polylines with bulges,
// texts and block references on a few layers.
void generate(const std::string& path, double targetMb)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbSymbolTablePtr pLayers = pDb->getLayerTableId().safeOpenObject(OdDb::kForWrite);
  std::vector<OdDbObjectId> layers;
  for (int i = 0; i < 8; ++i)
  {
    OdDbLayerTableRecordPtr pLayer = OdDbLayerTableRecord::createObject();
    pLayer->setName(OdString(("LAYER_" + std::to_string(i)).c_str()));
    layers.push_back(pLayers->add(pLayer));
  }
  OdDbSymbolTablePtr pBlocks = pDb->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr pSymbol = OdDbBlockTableRecord::createObject();
  pSymbol->setName(L"SYMBOL");
  const OdDbObjectId symbolId = pBlocks->add(pSymbol);
  {
    OdDbCirclePtr pCircle = OdDbCircle::createObject();
    pCircle->setRadius(1.0);
    pSymbol->appendOdDbEntity(pCircle);
  }
  OdDbBlockTableRecordPtr pModel = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  const double bytesPerRound = 745.0; // measured: one round of the shapes below
  const long rounds = long(targetMb * 1024 * 1024 / bytesPerRound);
  for (long i = 0; i < rounds; ++i)
  {
    const double x = double(i % 1000) * 1.37, y = double(i / 1000) * 2.11;
    const OdDbObjectId layer = layers[std::size_t(i % 8)];
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setStartPoint(OdGePoint3d(x, y, 0));
    pLine->setEndPoint(OdGePoint3d(x + 0.731, y + 0.412, 0));
    pModel->appendOdDbEntity(pLine);
    pLine->setLayer(layer);
    OdDbCirclePtr pCircle = OdDbCircle::createObject();
    pCircle->setCenter(OdGePoint3d(x, y, 0));
    pCircle->setRadius(0.25 + double(i % 7) * 0.01);
    pModel->appendOdDbEntity(pCircle);
    pCircle->setLayer(layer);
    OdDbArcPtr pArc = OdDbArc::createObject();
    pArc->setCenter(OdGePoint3d(x, y, 0));
    pArc->setRadius(0.5);
    pArc->setStartAngle(0.1);
    pArc->setEndAngle(2.3);
    pModel->appendOdDbEntity(pArc);
    OdDbPolylinePtr pPoly = OdDbPolyline::createObject();
    for (unsigned k = 0; k < 6; ++k)
      pPoly->addVertexAt(k, OdGePoint2d(x + k * 0.1, y + (k % 2) * 0.2), k % 3 == 0 ? 0.3 : 0.0);
    pModel->appendOdDbEntity(pPoly);
    OdDbTextPtr pText = OdDbText::createObject();
    pText->setPosition(OdGePoint3d(x, y, 0));
    pText->setHeight(0.2);
    pText->setTextString(OdString(("P" + std::to_string(i)).c_str()));
    pModel->appendOdDbEntity(pText);
    if (i % 4 == 0)
    {
      OdDbBlockReferencePtr pRef = OdDbBlockReference::createObject();
      pRef->setBlockTableRecord(symbolId);
      pModel->appendOdDbEntity(pRef);
      pRef->setPosition(OdGePoint3d(x, y, 0));
    }
  }
  pDb->writeFile(OdString(path.c_str()), OdDb::kDxf, OdDb::vAC32);
}
} // namespace

int main(int argc, char** argv)
{
  if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
    return loadOnce(argv[2]);
  bool withEzdxf = true, keep = false;
  // The shared test data sits beside the source tree.
  std::string testdata = __FILE__;
  testdata = testdata.substr(0, testdata.rfind('/')) + "/../../shared/testdata";
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--no-ezdxf") == 0)
      withEzdxf = false;
    else if (std::strcmp(argv[i], "--keep") == 0)
      keep = true;
    else if (std::strcmp(argv[i], "--testdata") == 0 && i + 1 < argc)
      testdata = argv[++i];
  }

  // The five largest ASCII and the largest binary DXF files of the test data.
  std::vector<std::pair<double, std::string>> files;
  std::vector<std::string> folders{testdata + "/dxf"};
  while (!folders.empty())
  {
    const std::string dir = folders.back();
    folders.pop_back();
    if (DIR* d = ::opendir(dir.c_str()))
    {
      while (dirent* e = ::readdir(d))
      {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
          continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
          continue;
        if (S_ISDIR(st.st_mode))
          folders.push_back(path);
        else if (name.size() > 4 && (name.substr(name.size() - 4) == ".dxf" || name.substr(name.size() - 4) == ".DXF"))
          files.emplace_back(double(st.st_size), path);
      }
      ::closedir(d);
    }
  }
  std::sort(files.rbegin(), files.rend());
  std::vector<std::string> chosen;
  for (const auto& f : files)
    if (chosen.size() < 5 && f.second.find("binary") == std::string::npos)
      chosen.push_back(f.second);
  for (const auto& f : files)
    if (f.second.find("binary") != std::string::npos)
    {
      chosen.push_back(f.second);
      break;
    }
  const std::string half = "/tmp/bench_dxf_50mb.dxf", full = "/tmp/bench_dxf_100mb.dxf";
  std::printf("generating %s and %s ...\n", half.c_str(), full.c_str());
  generate(half, 50);
  generate(full, 100);
  chosen.push_back(half);
  chosen.push_back(full);

  char selfPath[4096];
  const ssize_t n = ::readlink("/proc/self/exe", selfPath, sizeof(selfPath) - 1);
  const std::string self = n > 0 ? std::string(selfPath, std::size_t(n)) : std::string(argv[0]);
  // What any load costs before the drawing counts (code paged in, the
  // allocator's first arenas): the peak of loading a drawing of one line.
  const std::string tiny = "/tmp/bench_dxf_tiny.dxf";
  if (FILE* f = std::fopen(tiny.c_str(), "w"))
  {
    std::fputs("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
  }
  const double fixedMb = measure(self, tiny).peakMb;
  std::remove(tiny.c_str());
  std::printf("fixed cost of a load: %.1f MB (net/size leaves it out)\n", fixedMb);
  std::printf("%-60s %9s %9s %9s %9s %9s %9s %9s %8s\n", "file", "MB", "s", "MB/s", "peak MB", "peak/size",
              "net/size", "ezdxf s", "speedup");
  std::vector<double> seconds, peaks;
  for (const std::string& path : chosen)
  {
    const double mb = fileMb(path);
    // Small files: the median of five rounds of each reader, the two taking
    // turns, so that a busy moment of the machine decides neither figure.
    const int tries = mb < 10 ? 5 : 1;
    std::vector<double> ours, theirs, ourPeaks;
    Result r;
    for (int t = 0; t < tries; ++t)
    {
      const Result once = measure(self, path);
      r.ok = once.ok;
      r.entities = once.entities;
      ours.push_back(once.seconds);
      ourPeaks.push_back(once.peakMb);
      if (withEzdxf)
        theirs.push_back(ezdxfSeconds(path));
    }
    r.seconds = median(ours);
    r.peakMb = median(ourPeaks);
    const double ez = withEzdxf ? median(theirs) : -1;
    std::string shown = path.size() > 60 ? "..." + path.substr(path.size() - 57) : path;
    std::printf("%-60s %9.2f %9.3f %9.1f %9.1f %9.2f %9.2f %9.2f %8.1f%s\n", shown.c_str(), mb, r.seconds,
                r.seconds > 0 ? mb / r.seconds : 0.0, r.peakMb, mb > 0 ? r.peakMb / mb : 0.0,
                mb > 0 ? (r.peakMb - fixedMb) / mb : 0.0, ez, ez > 0 && r.seconds > 0 ? ez / r.seconds : 0.0,
                r.ok ? "" : "  (failed)");
    seconds.push_back(r.seconds);
    peaks.push_back(r.peakMb);
  }
  const double a = seconds[seconds.size() - 2], b = seconds.back();
  std::printf("doubling the size: %.2fx the time (%.3f s -> %.3f s)\n", a > 0 ? b / a : 0.0, a, b);
  const double pa = peaks[peaks.size() - 2], pb = peaks.back();
  std::printf("doubling the size: %.2fx the peak memory (%.1f MB -> %.1f MB)\n", pa > 0 ? pb / pa : 0.0, pa, pb);
  if (!keep)
  {
    std::remove(half.c_str());
    std::remove(full.c_str());
  }
  return 0;
}
