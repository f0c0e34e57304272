// Draws the dimensions of a DGN drawing through a vectorizer 20 times and
// prints each drawing's time: the first makes and caches the text layouts,
// the later ones reuse them, measure no text and should take at most half
// the first one's time. It also prints how many layouts the first drawing
// made and whether a later drawing made any.
// Usage: bench_dgn_dimensions [file.dgn] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DgnBenchSupport.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"

namespace
{
std::string defaultFile() { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/problem_dims.dgn"; }

std::size_t cachedLayouts(const std::vector<OdDgElementPtr>& dims)
{
  std::size_t n = 0;
  for (const OdDgElementPtr& e : dims)
    n += static_cast<const OdDgDimension*>(e.get())->cachedTextLayoutCount();
  return n;
}
} // namespace

int main(int argc, char** argv)
{
  const std::string file = argc > 1 ? argv[1] : defaultFile();
  const int rounds = argc > 2 ? std::max(2, std::atoi(argv[2])) : 20;
  DgnBench bench;
  if (!bench.open(file))
    return 1;
  OdDgDatabasePtr db = bench.db;
  const std::vector<OdDgElementPtr> dims =
      elementsWhere(db.get(), [](const OdDgElement& e) { return dynamic_cast<const OdDgDimension*>(&e) != nullptr; });
  OdSmartPtr<QuietDgContext> ctx = bench.newContext();
  Counter counter;
  OdGiBaseVectorizer vect;
  vect.setDrawContext(ctx.get());
  vect.setDestGeometry(&counter);
  std::vector<double> times;
  std::size_t afterFirst = 0;
  for (int r = 0; r < rounds; ++r)
  {
    const auto t0 = std::chrono::steady_clock::now();
    drawEach(vect, dims);
    times.push_back(seconds(t0));
    if (r == 0)
      afterFirst = cachedLayouts(dims);
  }
  const std::size_t atEnd = cachedLayouts(dims);
  double later = 0.0, sum = 0.0;
  for (std::size_t i = 1; i < times.size(); ++i)
  {
    later = std::max(later, times[i]);
    sum += times[i];
  }
  const double mean = sum / static_cast<double>(times.size() - 1);
  const double ratio = times[0] > 0 ? later / times[0] : 0.0;
  std::printf("%s: %zu dimensions, %d drawings\n", file.substr(file.find_last_of('/') + 1).c_str(), dims.size(), rounds);
  std::printf("first drawing        %.4f s, %zu layouts cached\n", times[0], afterFirst);
  std::printf("later ones           %.4f s on average\n", mean);
  std::printf("slowest later one    %.4f s, %zu layouts cached at the end%s\n", later, atEnd,
              atEnd == afterFirst ? "" : "  LAYOUTS MADE AGAIN");
  std::printf("ratio                %.2f (goal at most 0.50)%s\n", ratio, ratio <= 0.5 ? "" : "  ABOVE GOAL");
  std::printf("warnings             %zu\n", ctx->warnings);
  std::printf("peak memory          %ld KB\n", peakKb());
  return 0;
}
