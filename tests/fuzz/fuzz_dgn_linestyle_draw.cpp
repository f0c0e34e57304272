// Whole DGN files drawn through a vectorizer with their line styles: every
// styled line and curve goes through the DGN line-style node, its stroke
// walk, widths, caps and symbols. Nothing may crash, hang or grow without
// bound, and every point that reaches the output must be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>

#include "FuzzDgnSmallDrawings.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdError.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiConveyorNodes.h"
#include "OdRxObjectImpl.h"

namespace
{
constexpr int kPerKindLimit = 6;

void mustBeFinite(OdInt32 n, const OdGePoint3d* p)
{
  for (OdInt32 i = 0; i < n; ++i)
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z))
      std::abort();
}

// The output: lines, outlines and shells of the strokes.
class Output : public OdGiEmptyGeometry
{
public:
  void polylineProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*,
                    OdGiSelectionMarker) override
  {
    mustBeFinite(n, p);
  }
  void polygonProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d*, const OdGeVector3d*) override
  {
    mustBeFinite(n, p);
  }
  void shellProc(OdInt32 n, const OdGePoint3d* p, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
                 const OdGiVertexData*) override
  {
    mustBeFinite(n, p);
  }
};
// Seeds: small drawings of the first element of each class and line
// style of the real drawings (copied with its line style), and of their
// line style tables.
void extractSeeds(const char* folder, int argc, char** argv)
{
  OdDgSeedPlan plan;
  plan.outsideClasses = true;
  plan.groupOf = [](OdDgGraphicsElement& e) {
    return dgnClassGroup(e) + " " + std::to_string(e.getLineStyleEntryId());
  };
  plan.addTable(kDgLineStyleTable);
  plan.addTable(kDgLineStyleDefTable);
  extractSmallDgnDrawings(services(), folder, argc, argv, plan);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const WarningsDropped dropped(services());
  OdDgDatabasePtr db = readDgnFile(data, size);
  if (db.isNull())
    return 0;
  OdSmartPtr<OdGiContextForDgDatabase> ctx(new OdRxObjectImpl<OdGiContextForDgDatabase>(), kOdRxAttach);
  ctx->setDatabase(db.get());
  Output output;
  OdGiBaseVectorizer vect;
  vect.setDrawContext(ctx.get());
  vect.setDestGeometry(&output);
  // A bound on the work of one input; the files of the seeds hold more.
  // Of one class and line style only the first few are drawn: the drawings
  // repeat them hundreds of times over, on code the first ones took.
  int budget = 1500;
  std::map<std::pair<const OdRxClass*, OdInt32>, int> drawn;
  db->forEachStub([&](OdDgElementStub& stub) {
    if (budget <= 0)
      return;
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || !e->header().isGraphic() || !e->header().hasDisplayBlock())
      return;
    if (++drawn[{e->isA(), e->getLineStyleEntryId()}] > kPerKindLimit)
      return;
    --budget;
    try
    {
      vect.draw(e.get());
    }
    catch (const OdError&)
    {
    }
  });
  return 0;
}
