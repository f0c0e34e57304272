// Draws a DGN drawing's graphic elements through a vectorizer, once with
// their line styles and once with the view's custom line styles suppressed
// (display switch B8), and prints both times and their ratio: what the
// line-style drawing costs over plain lines. The goal is a ratio of at most
// 1.5 on the styled test drawing.
// Usage: bench_dgn_linestyles [file.dgn] [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DgnBenchSupport.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

namespace
{
std::string defaultFile() { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/problem_dims.dgn"; }

struct Run
{
  double seconds = 0;
  size_t primitives = 0, points = 0;
};

// Every graphic element of the drawing, drawn `rounds` times by
// one vectorizer (its line-style node keeps what it prepared between
// rounds, as a view that redraws does).
Run draw(OdDgDatabase* db, bool suppressCustom, int rounds)
{
  OdSmartPtr<QuietDgContext> ctx(new OdRxObjectImpl<QuietDgContext>(), kOdRxAttach);
  ctx->setDatabase(db);
  Counter counter;
  OdGiBaseVectorizer vect;
  vect.setDrawContext(ctx.get());
  vect.setDestGeometry(&counter);
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdGiAuxDataForDgDatabase::createForDatabase(db);
  aux->setFlagB8(suppressCustom);
  vect.setAuxData(aux.get());
  // The drawing's styled lines sit in shared cell definitions that no
  // top-level element draws: every graphic element is drawn by itself, so
  // that the styles are really laid.
  const std::vector<OdDgElementPtr> elements = elementsWhere(
      db, [](const OdDgElement& e) { return e.header().isGraphic() && e.header().hasDisplayBlock(); });
  Run run;
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    drawEach(vect, elements);
  run.seconds = seconds(t0);
  run.primitives = counter.primitives;
  run.points = counter.points;
  return run;
}
} // namespace

int main(int argc, char** argv)
{
  const std::string file = argc > 1 ? argv[1] : defaultFile();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  DgnBench bench;
  if (!bench.open(file))
    return 1;
  OdDgDatabasePtr db = bench.db;
  // One round each first, so that neither pays for the first opening of
  // the elements.
  draw(db.get(), false, 1);
  draw(db.get(), true, 1);
  const Run styled = draw(db.get(), false, rounds);
  const Run plain = draw(db.get(), true, rounds);
  const double ratio = plain.seconds > 0 ? styled.seconds / plain.seconds : 0.0;
  std::printf("%s, %d rounds\n", file.substr(file.find_last_of('/') + 1).c_str(), rounds);
  std::printf("with line styles     %.3f s, %zu primitives, %zu points\n", styled.seconds, styled.primitives,
              styled.points);
  std::printf("custom styles off    %.3f s, %zu primitives, %zu points\n", plain.seconds, plain.primitives,
              plain.points);
  std::printf("ratio                %.2f (goal at most 1.50)%s\n", ratio, ratio <= 1.5 ? "" : "  ABOVE GOAL");
  std::printf("peak memory          %ld KB\n", peakKb());
  return 0;
}
