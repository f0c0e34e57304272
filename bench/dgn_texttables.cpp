// Text tables of n rows by 20 columns, every cell holding a short text:
// each is made, saved into a drawing and read back, timed with drawing its
// table once; then, its cells' text nodes dropped, drawn twice: the first
// drawing builds them, the second finds them kept. A table ten times the rows should cost at
// most 12 times (nothing quadratic in the rows), and a second drawing at
// most half the first (the cells' text nodes are kept, not built again).
// Usage: bench_dgn_texttables [rounds [rows ...]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DgnBenchSupport.h"
#include "text/DgTextTableClasses.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"

namespace
{
const OdUInt32 kColumns = 20;

// A new drawing with a default text style and one table of `rows` x 20
// cells, each holding its own text.
OdDgTableElementPtr newTable(OdDgHostAppServices* services, OdDgDatabasePtr& db, OdUInt32 rows)
{
  db = services->createDatabase();
  db->initialize();
  OdDgTextStyleTablePtr styles = db->getTextStyleTable(kDgOpenForWrite);
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"Cells");
  style->setHeight(0.25);
  style->setWidth(0.25);
  styles->setDefaultStyle(style.get());

  OdDgTableElementPtr t = OdDgTableElement::createObject();
  for (OdUInt32 r = 0; r < rows; ++r)
    t->insertRow(r);
  for (OdUInt32 c = 0; c < kColumns; ++c)
    t->insertColumn(c);
  db->models().front()->addElement(t.get());
  for (OdUInt32 r = 0; r < rows; ++r)
    for (OdUInt32 c = 0; c < kColumns; ++c)
      t->getCell(r, c)->setText(OdString((L"R" + std::to_wstring(r) + L" C" + std::to_wstring(c)).c_str()));
  return t;
}

// The table of `rows` x 20 cells, written to `path`.
bool writeTable(const std::string& path, OdUInt32 rows)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  newTable(services.get(), db, rows);
  try
  {
    db->writeFile(OdString(path.c_str()));
    return true;
  }
  catch (const OdError&)
  {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
}

struct Figures
{
  double loadAndDraw = 1e30, first = 1e30, second = 1e30;
  OdUInt32 rows = 0, columns = 0;
  std::size_t primitives = 0;
};

Figures measure(const std::string& path, int rounds)
{
  Figures f;
  for (int r = 0; r < rounds; ++r)
  {
    const auto t0 = std::chrono::steady_clock::now();
    DgnBench bench;
    if (!bench.open(path))
      return f;
    const std::vector<OdDgElementPtr> tables = elementsWhere(
        bench.db.get(), [](const OdDgElement& e) { return dynamic_cast<const OdDgTableElement*>(&e) != nullptr; });
    OdSmartPtr<QuietDgContext> ctx = bench.newContext();
    Counter counter;
    OdGiBaseVectorizer vect;
    vect.setDrawContext(ctx.get());
    vect.setDestGeometry(&counter);
    drawEach(vect, tables);
    f.loadAndDraw = std::min(f.loadAndDraw, seconds(t0));
    f.primitives = counter.primitives;
    // The cells' text nodes dropped (as after a change of the table's
    // text settings): the next drawing builds them, the one after keeps them.
    for (const OdDgElementPtr& e : tables)
      dynamic_cast<const OdDgTableElement*>(e.get())->record().invalidateCellGraphics();
    const auto t1 = std::chrono::steady_clock::now();
    drawEach(vect, tables);
    f.first = std::min(f.first, seconds(t1));
    const auto t2 = std::chrono::steady_clock::now();
    drawEach(vect, tables);
    f.second = std::min(f.second, seconds(t2));
    if (!tables.empty())
    {
      const OdDgTableElement* t = dynamic_cast<const OdDgTableElement*>(tables.front().get());
      f.rows = t->getRowCount();
      f.columns = t->getColumnCount();
    }
  }
  return f;
}
} // namespace

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<OdUInt32> sizes;
  for (int i = 2; i < argc; ++i)
    sizes.push_back(static_cast<OdUInt32>(std::max(1, std::atoi(argv[i]))));
  if (sizes.empty())
    sizes = {10, 100};
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_dgn_texttables";
  std::filesystem::create_directories(folder);
  std::vector<Figures> figures;
  for (OdUInt32 rows : sizes)
  {
    const std::string path = (folder / ("table" + std::to_string(rows) + ".dgn")).string();
    if (!writeTable(path, rows))
      return 1;
    const Figures f = measure(path, rounds);
    figures.push_back(f);
    const double again = f.first > 0 ? f.second / f.first : 0.0;
    std::printf("%u x %u table read back as %u x %u: read and drawn %.4f s, %zu primitives%s\n", rows, kColumns,
                f.rows, f.columns, f.loadAndDraw, f.primitives,
                f.rows == rows && f.columns == kColumns ? "" : "  TABLE NOT READ BACK");
    std::printf("  drawn with its text nodes built %.4f s, drawn again %.4f s (%.2f, goal at most 0.50)%s\n",
                f.first, f.second, again, again <= 0.5 ? "" : "  ABOVE GOAL");
  }
  std::filesystem::remove_all(folder);
  if (figures.size() >= 2)
  {
    const double ratio = figures.back().loadAndDraw / figures.front().loadAndDraw;
    std::printf("ratio %u rows / %u rows   %.2f (goal at most 12)%s\n", sizes.back(), sizes.front(), ratio,
                ratio <= 12.0 ? "" : "  ABOVE GOAL");
  }
  std::printf("peak memory          %ld KB\n", peakKb());
  return 0;
}
