// The cells of the V8 test drawings classify as their raw linkages and
// names say, and their stored bodies read back whole or not at all.
#include <cstdio>
#include <cwctype>
#include <set>
#include <string>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "cells/DgSmartSolid.h"
#include "OdMemoryStream.h"
#include "cells/DgCellHeaderElements.h"

namespace
{
OdUInt16 le16(const OdDgByteArray& r, std::size_t at) { return static_cast<OdUInt16>(r[at] | (r[at + 1] << 8)); }
OdUInt32 le32(const OdDgByteArray& r, std::size_t at)
{
  return static_cast<OdUInt32>(r[at]) | (static_cast<OdUInt32>(r[at + 1]) << 8) |
         (static_cast<OdUInt32>(r[at + 2]) << 16) | (static_cast<OdUInt32>(r[at + 3]) << 24);
}

// The primary ids of the record's linkages, read straight from its bytes:
// the linkage area starts at twice the attribute offset (header byte 12)
// plus 4; each linkage opens with a word giving its size (user-data bit
// 0x1000: its low byte counts words, or units of 2 << exponent with bit
// 0x4000; without the bit it is 8 bytes) and its 16-bit id.
std::set<OdUInt16> rawLinkageIds(const OdDgByteArray& r)
{
  std::set<OdUInt16> ids;
  if (r.size() < 16)
    return ids;
  std::size_t at = 2ull * le32(r, 12) + 4;
  while (at + 4 <= r.size())
  {
    const OdUInt16 word = le16(r, at);
    std::size_t size = 8;
    if (word & 0x1000)
      size = (word & 0x4000) ? (word & 0xFFu) * (2u << ((word >> 8) & 0xF)) : (word & 0xFFu) * 2u + 2u;
    if (size < 4)
      break;
    if (word & 0x1000)
      ids.insert(le16(r, at + 2));
    at += size;
  }
  return ids;
}

std::wstring lower(std::wstring s)
{
  for (wchar_t& c : s)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// The graphic elements below a cell that are no cells, nested cells
// walked through.
std::size_t graphicLeaves(const OdDgElement& e, int depth)
{
  std::size_t n = 0;
  for (const OdDgElementId& id : e.childIds())
  {
    if (id.isNull() || id.isErased() || depth > 64)
      continue;
    OdDgElementPtr c = id.openObject();
    if (c.isNull() || !c->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    n += c->getElementType() == 2 ? graphicLeaves(*c, depth + 1) : 1;
  }
  return n;
}

// The leaves of pieces outside any database: a cell piece counts its
// members (an area with holes comes back as one cell of its loops).
std::size_t pieceLeaves(const OdDgElement& e, int depth)
{
  const OdDgCellHeaderElement* cell = dynamic_cast<const OdDgCellHeaderElement*>(&e);
  if (!cell || depth > 64)
    return 1;
  std::size_t n = 0;
  for (const OdDgElementPtr& member : cell->members(true))
    n += pieceLeaves(*member, depth + 1);
  return n;
}

class DgSmartSolidCorpus : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(DgSmartSolidCorpus, CellsClassifyAsTheirRawLinkagesAndNamesSay)
{
  std::size_t cells = 0, brep = 0, named = 0, bodies = 0, streams = 0, exploded = 0;
  forEachOfType(2, [&](OdDgElement& e) {
    if (!e.isKindOf(OdDgCellHeader3d::desc()))
      return;
    ++cells;
    OdDgBRepEntityPEPtr pe = odDgBRepEntityPE(&e);
    const std::set<OdUInt16> ids = rawLinkageIds(e.recordBytes());
    const bool hasBRep = ids.count(0x522E) != 0, hasFeature = ids.count(0x5229) != 0;
    brep += hasBRep;
    std::wstring name = e.getStringLinkageText(1).c_str();
    while (!name.empty() && name.back() == L' ')
      name.pop_back();
    const std::wstring l = lower(name);
    int expected = hasBRep ? 1 : 0;
    if (hasBRep && hasFeature)
      expected = 3;
    else if (l == L"feature solid")
      expected = 3;
    else if (l == L"smart solid" || name == L"SMSLD" || l == L"smsld")
      expected = 1;
    else if (l == L"smart surface" || name == L"SMSURF" || l == L"smsurf")
      expected = 2;
    named += expected != (hasBRep ? 1 : 0);
    EXPECT_EQ(static_cast<int>(pe->getBRepType(&e)), expected) << std::string(name.begin(), name.end());
    if (hasBRep)
    {
      // Every smart solid of the drawings carries its body, in its own
      // chunks or in a store child; its checksum and length held.
      OdSmartPtr<OdMemoryStream> whole = OdMemoryStream::create(2048);
      EXPECT_EQ(pe->getBRepStream(&e, whole.get()), eOk);
      streams += whole->length() > 0;
      // A body read from the cell's chunks is whole; any other answer says
      // there was none, and a cell without B-rep data yields nothing.
      std::vector<OdUInt8> bytes;
      if (odDgGetRecordBRepBytes(e, bytes))
      {
        EXPECT_FALSE(bytes.empty());
        ++bodies;
        OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
        EXPECT_EQ(pe->getBRepStream(&e, s.get()), eOk);
        EXPECT_EQ(s->length(), bytes.size());
      }
    }
    OdDgObjectArray pieces;
    const OdResult r = odDgExplodeBRepCell(&e, pieces);
    EXPECT_EQ(r == eNotApplicable, pe->getBRepType(&e) == OdDgBRepEntityPE::eNotBRepEntity);
    if (r != eNotApplicable)
    {
      // Without a modeler a body explodes into copies of its wire leaves.
      const std::size_t leaves = graphicLeaves(e, 0);
      std::size_t got = 0;
      for (const OdRxObjectPtr& p : pieces)
        got += pieceLeaves(*static_cast<const OdDgElement*>(p.get()), 0);
      EXPECT_EQ(got, leaves);
      EXPECT_EQ(r, leaves ? eOk : eCannotExplodeEntity);
      exploded += pieces.size();
    }
  });
  std::printf("3D cells %zu, with B-rep linkages %zu, bodies in chunks %zu, bodies found %zu, classified by name "
              "%zu, wires exploded %zu\n",
              cells, brep, bodies, streams, named, exploded);
  EXPECT_EQ(streams, brep);
  EXPECT_GT(cells, 0u);
}
