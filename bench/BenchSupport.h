#pragma once
// Measuring helpers the benchmark programs share.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "OdGiConveyorGeometry.h"

// Counts the primitives the views hand over, broken down to lines and
// areas as an output device would see them.
class Counter : public OdGiGeometrySimplifier
{
public:
  size_t primitives = 0, points = 0;
  void polylineOut(OdInt32 n, const OdGePoint3d*) override { ++primitives, points += size_t(n); }
  void polygonOut(OdInt32 n, const OdGePoint3d*, const OdGeVector3d*) override { ++primitives, points += size_t(n); }
  void polygonWithHolesOut(OdInt32 nc, const OdInt32* counts, const OdGePoint3d*) override
  {
    ++primitives;
    for (OdInt32 i = 0; i < nc; ++i)
      points += size_t(counts[i]);
  }
};

// Peak resident memory of the process so far, in kilobytes.
inline long peakKb()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

inline double seconds(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The count largest DXF files of the shared test data, largest first; none
// when the test data is absent.
inline std::vector<std::string> largestTestDrawings(size_t count)
{
  std::vector<std::pair<std::uintmax_t, std::string>> files;
  const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path() / "../../shared/testdata/dxf";
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".dxf" && it->is_regular_file(ec))
      files.emplace_back(it->file_size(ec), it->path().string());
  std::sort(files.rbegin(), files.rend());
  std::vector<std::string> out;
  for (size_t i = 0; i < files.size() && i < count; ++i)
    out.push_back(files[i].second);
  return out;
}
