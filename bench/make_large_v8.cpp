// Writes a V8 design file of at least the size asked with the DGN library's
// own database and writer, for timing the converter on drawings of a known
// size: the default (flat) model gets cells on a grid, each of a line, a
// line string, an arc, a shape and a text, spread over eight levels and
// colours.
// The number of cells comes from a small drawing of the same content
// written to memory first, and the drawing is then topped up until its
// written size reaches the size asked (megabytes of a million bytes), so
// the work stops there. The file is written beside the output and renamed
// over it only once it is complete.
// Usage: bench_make_large_v8 OUT.dgn MEGABYTES
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "text/DgTextElements.h"

namespace
{
constexpr long kMaxMegabytes = 2048;
constexpr int kLevels = 8;
constexpr OdUInt32 kFirstLevelEntry = 10;
constexpr double kCell = 20.0; // grid spacing of the generated cells
constexpr double kPi = 3.14159265358979323846;

int usage(const char* why)
{
  std::fprintf(stderr, "bench_make_large_v8: %s\nusage: bench_make_large_v8 OUT.dgn MEGABYTES\n"
                       "  MEGABYTES: a whole number from 1 to %ld\n",
               why, kMaxMegabytes);
  return 2;
}

// A whole number from 1 to kMaxMegabytes, or 0.
long parseMegabytes(const char* text)
{
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kMaxMegabytes)
    return 0;
  return value;
}

OdDgModel* defaultModel(OdDgDatabase& db, OdDgElementPtr& holder)
{
  holder = db.getDefaultModelId().openObject(kDgOpenForWrite);
  return dynamic_cast<OdDgModel*>(holder.get());
}

void addLevels(OdDgDatabase& db)
{
  OdSmartPtr<OdDgLevelTable> levels = db.getLevelTable(kDgOpenForWrite);
  for (int i = 0; i < kLevels; ++i)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
    level->setName(OdString().format(L"Road %d", i + 1));
    level->setEntryId(kFirstLevelEntry + OdUInt32(i));
    levels->add(level.get(), true);
  }
}

void style(OdDgGraphicsElement& e, std::size_t n)
{
  e.setLevelEntryId(kFirstLevelEntry + OdUInt32(n % kLevels));
  e.setColorIndex(OdUInt32(1 + n % 7));
}

// A fraction in [0, 1) fixed by (n, k): the coordinates of a drawing are
// seldom round numbers, and round ones would pack far tighter in the
// file's compressed element streams than a real drawing's do.
double jitter(std::size_t n, unsigned k)
{
  std::uint64_t z = std::uint64_t(n) * 64 + k + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return double(z >> 11) / 9007199254740992.0;
}

// One generated cell at grid position n (columns of `columns`).
void addCell(OdDgModel& model, std::size_t n, std::size_t columns)
{
  const double x = double(n % columns) * kCell, y = double(n / columns) * kCell;
  unsigned k = 0;
  auto at = [&](double px, double py) {
    const double dx = jitter(n, k++);
    return OdGePoint2d(x + px + dx, y + py + jitter(n, k++));
  };
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  line->setStartPoint(at(0, 0));
  line->setEndPoint(at(7, 2));
  model.addElement(line.get());
  style(*line, n);

  OdSmartPtr<OdDgLineString2d> chain = OdDgLineString2d::createObject();
  for (int i = 0; i < 6; ++i)
    chain->addVertex(at(1.5 * i, 5 + (i % 2 ? 2 : 0)));
  model.addElement(chain.get());
  style(*chain, n + 1);

  OdSmartPtr<OdDgArc2d> arc = OdDgArc2d::createObject();
  arc->setOrigin(at(14, 4));
  arc->setPrimaryAxis(2.5 + jitter(n, k++));
  arc->setSecondaryAxis(1.5 + jitter(n, k++));
  arc->setStartAngle(jitter(n, k++) * kPi);
  arc->setSweepAngle((1 + jitter(n, k++)) * kPi);
  model.addElement(arc.get());
  style(*arc, n + 2);

  OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
  const OdGePoint2d first = at(0, 10);
  shape->addVertex(first);
  shape->addVertex(at(5, 10));
  shape->addVertex(at(6, 14));
  shape->addVertex(at(1, 15));
  shape->addVertex(first);
  model.addElement(shape.get());
  style(*shape, n + 3);

  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  text->setText(OdString().format(L"Cell %u", unsigned(n)));
  text->setCharacterHeight(1.5);
  text->setCharacterWidth(1.5);
  const OdGePoint2d origin = at(9, 11);
  text->setOrigin(OdGePoint3d(origin.x, origin.y, 0));
  model.addElement(text.get());
  style(*text, n + 4);
}

// Cells `from` to `to` (not included) into the default model.
void addCells(OdDgDatabase& db, std::size_t from, std::size_t to, std::size_t columns)
{
  OdDgElementPtr holder;
  OdDgModel* model = defaultModel(db, holder);
  if (!model)
    throw OdError(eNotThatKindOfClass);
  for (std::size_t n = from; n < to; ++n)
    addCell(*model, n, columns);
}

// A database holding `cells` cells on a grid of `columns`.
OdDgDatabasePtr build(OdDgHostAppServices& services, std::size_t cells, std::size_t columns)
{
  OdDgDatabasePtr db = services.createDatabase();
  db->initialize();
  addLevels(*db);
  addCells(*db, 0, cells, columns);
  return db;
}

std::uint64_t writtenSize(OdDgDatabase& db)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  db.writeFile(out.get());
  return out->length();
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
    return usage("wrong number of arguments");
  const std::string out = argv[1];
  const long megabytes = parseMegabytes(argv[2]);
  if (megabytes == 0)
    return usage("MEGABYTES is not a whole number in range");
  std::error_code ec;
  const std::filesystem::path outPath(out);
  if (out.empty() || std::filesystem::is_directory(outPath, ec))
    return usage("OUT.dgn must name a file");
  const std::filesystem::path folder = outPath.has_parent_path() ? outPath.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, ec))
    return usage("the folder of OUT.dgn does not exist");

  OdDgModuleScope library;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const std::uint64_t target = std::uint64_t(megabytes) * 1000000u;
  const std::filesystem::path part = outPath.string() + ".part";
  try
  {
    // The bytes one cell adds, from drawings of none and of a sample.
    const std::size_t sample = 2000;
    const std::uint64_t empty = writtenSize(*build(*services, 0, 1));
    const std::uint64_t sampled = writtenSize(*build(*services, sample, 50));
    if (sampled <= empty)
    {
      std::fprintf(stderr, "bench_make_large_v8: the sample drawing is no larger than the empty one\n");
      return 1;
    }
    const double perCell = double(sampled - empty) / double(sample);
    std::size_t cells =
        target > empty ? std::size_t(std::ceil(double(target - empty) / perCell)) : std::size_t(1);
    const std::size_t columns = std::max<std::size_t>(1, std::size_t(std::sqrt(double(cells))));
    OdDgDatabasePtr db = build(*services, cells, columns);
    // The sample packs a little tighter than a large drawing: what is
    // still missing is added in a few bounded steps, each a bit more than
    // the sample's rate asks for.
    for (int step = 0; step < 4; ++step)
    {
      const std::uint64_t size = writtenSize(*db);
      if (size >= target)
        break;
      const std::size_t more = std::size_t(std::ceil(double(target - size) / perCell * 1.02)) + 1;
      addCells(*db, cells, cells + more, columns);
      cells += more;
    }
    db->writeFile(OdString(part.string().c_str()));
    std::filesystem::rename(part, outPath);
    const std::uintmax_t written = std::filesystem::file_size(outPath);
    std::printf("%s: %.1f MB, %zu cells of 5 elements\n", out.c_str(), double(written) / 1e6, cells);
  }
  catch (const OdError& e)
  {
    std::filesystem::remove(part, ec);
    std::fprintf(stderr, "bench_make_large_v8: cannot write %s: %ls\n", out.c_str(), e.description().c_str());
    return 1;
  }
  catch (const std::exception& e)
  {
    std::filesystem::remove(part, ec);
    std::fprintf(stderr, "bench_make_large_v8: cannot write %s: %s\n", out.c_str(), e.what());
    return 1;
  }
  return 0;
}
