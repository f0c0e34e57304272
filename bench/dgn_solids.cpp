// Draws the surfaces and solids of a DGN drawing through a vectorizer,
// shaded (hide-or-shade regeneration) and as wires (standard display with
// the host's surface wireframe switch on), and prints both times and their
// ratio: what the shaded drawing costs over the wires. The goal is a ratio
// of at most 3 on the test drawing of 1,824 boxes.
// Usage: bench_dgn_solids [file.dgn] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DgnBenchSupport.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "solids/DgSurfaceSolid.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"

namespace
{
std::string defaultFile() { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/GlassColor.dgn"; }

struct Run
{
  double seconds = 1e30;
  size_t primitives = 0, points = 0;
};

// The best of `rounds` drawings of every body, each round by a vectorizer
// of its own.
Run draw(const DgnBench& bench, const std::vector<OdDgElementPtr>& bodies, OdGiRegenType regen, int rounds)
{
  OdSmartPtr<QuietDgContext> ctx = bench.newContext();
  Run run;
  for (int r = 0; r < rounds; ++r)
  {
    Counter counter;
    OdGiBaseVectorizer vect;
    vect.setDrawContext(ctx.get());
    vect.setDestGeometry(&counter);
    vect.setRegenType(regen);
    const auto t0 = std::chrono::steady_clock::now();
    drawEach(vect, bodies);
    run.seconds = std::min(run.seconds, seconds(t0));
    run.primitives = counter.primitives;
    run.points = counter.points;
  }
  return run;
}
} // namespace

int main(int argc, char** argv)
{
  const std::string file = argc > 1 ? argv[1] : defaultFile();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  DgnBench bench;
  if (!bench.open(file))
    return 1;
  const std::vector<OdDgElementPtr> bodies = elementsWhere(
      bench.db.get(), [](const OdDgElement& e) { return e.isKindOf(OdDgSolid::desc()) || e.isKindOf(OdDgSurface::desc()); });
  bench.services->setDrawSurfaceWireframe(false);
  const Run shaded = draw(bench, bodies, kOdGiHideOrShadeCommand, rounds);
  bench.services->setDrawSurfaceWireframe(true);
  const Run wires = draw(bench, bodies, kOdGiStandardDisplay, rounds);
  bench.services->setDrawSurfaceWireframe(false);
  std::printf("%zu surfaces and solids\n", bodies.size());
  std::printf("shaded: %.3f ms (%zu primitives, %zu points)\n", shaded.seconds * 1e3, shaded.primitives, shaded.points);
  std::printf("wires:  %.3f ms (%zu primitives, %zu points)\n", wires.seconds * 1e3, wires.primitives, wires.points);
  std::printf("shaded / wires: %.2f (goal <= 3)\n", wires.seconds > 0 ? shaded.seconds / wires.seconds : 0.0);
  return 0;
}
