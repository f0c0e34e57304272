// Cells with B-rep data over untrusted bytes, and the wire collector over
// untrusted numbers. The first byte chooses the road:
//   0 the rest makes a 3D cell's linkages (id, length, data triples), its
//     DgnStore components (form and extended words, data) and a store
//     record of type 39 (its fields as given); the cell is then classified,
//     its body looked for in every source, scaled, drawn and exploded;
//   1 the rest is primitives drawn into the wire collector over a cell.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDgnFile.h"
#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "cells/DgSmartSolid.h"
#include "cells/DgWiresWorldGeometry.h"
#include "FuzzInput.h"
#include "OdError.h"
#include "OdMemoryStream.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
// A drawing whose primitives have empty bodies, so drawing the cell runs the code that produces
// the geometry and keeps nothing of it.
struct Draw : OdGiWorldDraw
{
  struct Geometry : OdGiWorldGeometry
  {
    void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
    {
    }
    void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                     const OdGeVector3d*) override
    {
    }
    void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  };
  // Mutable because geometry() and rawGeometry() are const but hand out a non-const reference to
  // it.
  mutable Geometry g;
  OdGiWorldGeometry& geometry() const override { return g; }
  OdGiGeometry& rawGeometry() const override { return g; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
};

// Takes up to n bytes and stops early when the input runs out, so the result can be shorter than
// asked, or empty; callers use its size, not n.
std::vector<OdUInt8> take(FuzzInput& in, std::size_t n)
{
  std::vector<OdUInt8> out;
  while (n-- && in.n)
    out.push_back(in.byte());
  return out;
}

// A ten-bit length from two bytes, 0 to 1023, which bounds every block taken with it.
std::size_t length(FuzzInput& in) { return static_cast<std::size_t>(in.byte()) | (static_cast<std::size_t>(in.byte() & 0x3) << 8); }

// Builds the cell first, then runs the readers over it, and stores a body last because that
// changes what was read. No result is compared: a call passes if it returns or throws OdError.
void cellRoad(FuzzInput& in, OdDgDatabase* db)
{
  OdDgModel* model = db->modelAt(0);
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  // The cell joins the database before anything else, since its element id is used for the model's
  // list here and as the owner of the store record below.
  db->addElement(cell.get(), 0, model->elementId());
  model->graphicElementIds().push_back(cell->elementId());
  const int linkages = in.byte() & 7;
  for (int i = 0; i < linkages; ++i)
  {
    static const OdUInt16 ids[] = {0x522E, 0x5229, 0x56D0, 0x56D2};
    const OdUInt16 id = ids[in.byte() & 3];
    // The mask keeps a linkage to 127 bytes: a length of 389 (0x185) becomes 5.
    const std::vector<OdUInt8> data = take(in, length(in) & 0x7F);
    // Caught for each linkage, so a refused one does not stop those after it.
    try
    {
      cell->addRawLinkage(id, data.data(), data.size());
    }
    catch (const OdError&)
    {
    }
  }
  const int components = in.byte() & 3;
  for (int i = 0; i < components; ++i)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
    c->setFormWord(in.byte() & 3);
    // Only the lowest and highest bytes are filled; bits 8 to 23 stay zero.
    c->setSizeWord(static_cast<OdUInt32>(in.byte()) | (static_cast<OdUInt32>(in.byte()) << 24));
    // Repeats one byte four times: 0x12 gives 0x12121212.
    c->setExtWord3(static_cast<OdUInt32>(in.byte()) * 0x01010101u);
    // Read separately from the length of the data below, so the two may disagree.
    c->setExtWord4(static_cast<OdUInt32>(length(in)));
    const std::vector<OdUInt8> data = take(in, length(in));
    c->setData(data.data(), static_cast<OdUInt32>(data.size()));
    cell->add(c.get());
  }
  if (in.byte() & 1)
  {
    // A store record of type 39 whose fields are the input's.
    OdDgByteArray r(OdDgRecord::kHeaderSize, 0);
    const std::vector<OdUInt8> fields = take(in, length(in));
    r.insert(r.end(), fields.begin(), fields.end());
    // Sizes are counted in two-byte words, so an odd record gets a zero byte.
    if (r.size() & 1)
      r.push_back(0);
    // Words after the first four bytes: a record of 100 bytes gives 48. The loop writes the count
    // twice, lowest byte first.
    const OdUInt32 words = static_cast<OdUInt32>((r.size() - 4) / 2);
    r[4] = 39;
    for (int i = 0; i < 4; ++i)
    {
      r[8 + i] = static_cast<OdUInt8>(words >> (8 * i));
      r[12 + i] = static_cast<OdUInt8>(words >> (8 * i));
    }
    r[16] = 28;
    OdDgElementPtr e = OdDgDgnStoreHeader::createObject();
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 28);
    try
    {
      // Read before it is added: a record refused here reaches neither the database nor the cell's
      // children.
      e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
      db->addElement(e.get(), 0, cell->elementId());
      cell->appendChildId(e->elementId());
    }
    catch (const OdError&)
    {
    }
  }
  OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(cell.get());
  pe->getBRepType(cell.get());
  // Its own catch lets the remaining calls run after a refusal; an OdError from the calls around
  // it ends the input.
  try
  {
    pe->getBRepDataKind(cell.get());
  }
  catch (const OdError&)
  {
  }
  OdSmartPtr<OdMemoryStream> a = OdMemoryStream::create(2048), b = OdMemoryStream::create(2048);
  pe->getBRepStream(cell.get(), a.get());
  pe->getBRepStreams(cell.get(), a.get(), b.get());
  pe->getBRepScale(cell.get(), in.number());
  std::vector<OdUInt8> bytes;
  odDgGetRecordBRepBytes(*cell, bytes);
  Draw draw;
  odDgDrawBRepCell(cell.get(), &draw);
  OdDgObjectArray pieces;
  odDgExplodeBRepCell(cell.get(), pieces);
  if (in.byte() & 1)
  {
    // Stores what getBRepStreams left in b, then reads the bytes again from the changed cell.
    odDgStoreSmartSolidBRep(cell.get(), b.get(), in.byte() & 1, in.byte() & 1, in.number());
    odDgGetRecordBRepBytes(*cell, bytes);
  }
}

void wiresRoad(FuzzInput& in, OdDgDatabase* db)
{
  OdDgModel* model = db->modelAt(0);
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0, model->elementId());
  // Declared after the cell, so the collector is destroyed before this function's pointer to the
  // cell is released.
  OdWiresWorldGeometry_dgn wires(cell.get());
  OdGiWorldGeometry& g = wires.geometry();
  // At most 16 steps, fewer when the input ends first.
  for (int i = 0; i < 16 && in.n; ++i)
  {
    switch (in.byte() % 8)
    {
    case 0:
      g.circle(in.point(), in.number(), in.vector());
      break;
    case 1:
      g.circle(in.point(), in.point(), in.point());
      break;
    case 2:
      g.circularArc(in.point(), in.number(), in.vector(), in.vector(), in.number());
      break;
    case 3:
      g.circularArc(in.point(), in.point(), in.point());
      break;
    case 4:
    {
      OdGePoint3d pts[4] = {in.point(), in.point(), in.point(), in.point()};
      // The count is 0 to 4, never past the four points, which are all read even when fewer are
      // used.
      g.polyline(in.byte() % 5, pts);
      break;
    }
    case 5:
    {
      const OdGePoint3d c = in.point();
      const OdGeVector3d major = in.vector(), minor = in.vector();
      const double r1 = in.number(), r2 = in.number(), a = in.number(), e = in.number();
      // A refused ellipse skips only this step.
      try
      {
        g.ellipArc(OdGeEllipArc3d(c, major, minor, r1, r2, a, e));
      }
      catch (const OdError&)
      {
      }
      break;
    }
    case 6:
    {
      // All sixteen entries come from the input, so the matrix may be singular or have a last row
      // other than 0, 0, 0, 1.
      OdGeMatrix3d m;
      for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
          m(r, col) = in.number();
      g.pushModelTransform(m);
      break;
    }
    default:
      // Pops are not paired with pushes: one may come with nothing pushed, and pushed transforms
      // may remain at the end.
      g.popModelTransform();
      break;
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Declared first, so it is destroyed last, after the database pointer.
  const WarningsDropped dropped(services());
  if (size < 1)
    return 0;
  FuzzInput in{data + 1, size - 1};
  OdDgDatabasePtr db = services()->createDatabase();
  db->initialize();
  try
  {
    // Only the lowest bit counts: 2 takes the cell road, 3 the wire road.
    if (data[0] & 1)
      wiresRoad(in, db.get());
    else
      cellRoad(in, db.get());
  }
  catch (const OdError&)
  {
    // Refused cleanly.
  }
  return 0;
}
