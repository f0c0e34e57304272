// Draws a model through the attachments that show it and directly, through
// a vectorizer, and prints the ratio of the two times: a model drawn
// through an attachment should cost at most 1.5 times its direct drawing.
// The default file shows its own models through 20 attachments of its
// sheet; the model they name that the file holds is measured both ways,
// and the whole sheet (every attachment) is drawn as well.
// Usage: bench_dgn_references [file.dgn] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DgnBenchSupport.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "references/DgReferencedFiles.h"

namespace
{
std::string defaultFile() { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/leader.dgn"; }

// The best of `rounds` drawings of `drawable`, in seconds, and what the
// last drawing handed over.
double bestTime(OdGiContextForDgDatabase* ctx, const OdGiDrawable* drawable, int rounds, std::size_t& points)
{
  double best = 1e30;
  for (int r = 0; r < rounds; ++r)
  {
    Counter counter;
    OdGiBaseVectorizer vect;
    vect.setDrawContext(ctx);
    vect.setDestGeometry(&counter);
    const auto t0 = std::chrono::steady_clock::now();
    vect.draw(drawable);
    best = std::min(best, seconds(t0));
    points = counter.points;
  }
  return best;
}
} // namespace

int main(int argc, char** argv)
{
  const std::string file = argc > 1 ? argv[1] : defaultFile();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  DgnBench bench;
  if (!bench.open(file))
    return 1;
  OdDgDatabasePtr db = bench.db;
  OdSmartPtr<QuietDgContext> ctx = bench.newContext();

  std::size_t attachments = 0, shown = 0;
  double direct = 0, through = 0;
  for (const OdDgModelPtr& host : db->models())
  {
    std::vector<OdDgElementPtr> own;
    for (const OdDgElementId& id : host->controlElementIds())
    {
      OdDgElementPtr a = id.openObject();
      if (a.isNull() || a->getElementType() != 100)
        continue;
      ++attachments;
      OdDgModelPtr model = odDgReferenceGetReferencedModel(*a);
      if (model.isNull())
        continue;
      ++shown;
      std::size_t directPoints = 0, throughPoints = 0;
      const double d = bestTime(ctx.get(), model.get(), rounds, directPoints);
      const double t = bestTime(ctx.get(), a.get(), rounds, throughPoints);
      direct += d;
      through += t;
      std::printf("model %s: direct %.3f ms (%zu points), through its attachment %.3f ms (%zu points), ratio %.2f\n",
                  model->getName().toUtf8().c_str(), d * 1e3, directPoints, t * 1e3, throughPoints, d > 0 ? t / d : 0.0);
    }
  }
  for (const OdDgModelPtr& host : db->models())
  {
    std::size_t points = 0;
    const double t = bestTime(ctx.get(), host.get(), rounds, points);
    std::printf("model %s drawn whole: %.3f ms (%zu points)\n", host->getName().toUtf8().c_str(), t * 1e3, points);
  }
  std::printf("%zu attachments, %zu show a model; attachment drawing / direct drawing: %.2f (goal <= 1.5)\n",
              attachments, shown, direct > 0 ? through / direct : 0.0);
  return 0;
}
