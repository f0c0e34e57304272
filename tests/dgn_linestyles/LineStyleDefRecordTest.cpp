// Line-style definition record bodies: resource data of every kind, the
// handles of the definitions they refer to, the name and the trailing block
// survive a round trip; truncated bodies are errors that change nothing.
#include <gtest/gtest.h>

#include <vector>

#include "../dgn_rsc/RscLineStyleFixtures.h"
#include "linestyles/DgLineStyleDefRecord.h"
#include "OdError.h"

using namespace rsctest;

namespace
{
// A stored body: fields, resource data, handles, then `tail` bytes.
std::vector<OdUInt8> body(OdUInt16 kind, const std::vector<std::uint8_t>& data, const std::vector<OdUInt64>& handles,
                          const std::vector<OdUInt16>& name, std::size_t tail)
{
  // The layout is fixed up to byte 172: eight 32-bit words at 0, a filler at 32, the kind at 34,
  // 64 name units at 36, the handle count at 164, the handle bytes at 166, the data size at 168
  // and a filler at 170. Tests below index the bytes directly, so a change here moves their
  // offsets too.
  Bytes b;
  for (int i = 0; i < 8; ++i)
    b.u32(0x01010101u * std::uint32_t(i + 1));
  // This value, the words above and 0x5555 further down are distinct fillers, so a field lost or
  // swapped in a round trip shows in the byte comparison.
  b.u16(0x7777);
  b.u16(kind);
  std::vector<OdUInt16> units = name;
  // Pads a short name with zeros; 64 units given leave no terminating zero.
  units.resize(64, 0);
  for (OdUInt16 u : units)
    b.u16(u);
  b.u16(std::uint16_t(handles.size()));
  b.u16(std::uint16_t(handles.size() * 8));
  b.u16(std::uint16_t(data.size()));
  b.u16(0x5555);
  b.b.insert(b.b.end(), data.begin(), data.end());
  for (OdUInt64 h : handles)
  {
    // Low half first, which makes each handle one little-endian 64-bit value.
    b.u32(std::uint32_t(h));
    b.u32(std::uint32_t(h >> 32));
  }
  for (std::size_t i = 0; i < tail; ++i)
    b.u8(std::uint8_t(0xA0 + i));
  return std::vector<OdUInt8>(b.b.begin(), b.b.end());
}

std::vector<OdUInt16> ascii(const std::string& s)
{
  return std::vector<OdUInt16>(s.begin(), s.end());
}

// Some callers pass a temporary body that is gone when they inspect the record, so their checks
// rely on the record keeping its own copy.
void read(OdDgLineStyleDefTableRecordImpl& r, const std::vector<OdUInt8>& bytes)
{
  OdByteReader in(bytes.data(), bytes.size());
  r.readFields(in);
}

std::vector<OdUInt8> write(OdDgLineStyleDefTableRecordImpl& r)
{
  std::vector<OdUInt8> out;
  r.writeFields(out);
  return out;
}
} // namespace

TEST(LineStyleDefRecord, BodiesOfEveryKindRoundTripByteIdentical)
{
  struct Case
  {
    const char* what;
    OdUInt16 kind;
    std::vector<std::uint8_t> data;
    std::vector<OdUInt64> handles;
  };
  // The handle counts follow the data: one per compound component, a zero one included, and for
  // the line point its base line code plus one symbol.
  const std::vector<Case> cases = {
      {"unknown kind 7", 7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
      {"line code", 3, lineCode({{1.0, true}, {0.5, false}}), {}},
      {"compound", 2, compound({{kLsLC, 0, 0.5}, {kLsLP, 1, 0.0}}), {0x101, 0x0}},
      {"line point", 4, linePoint(kLsLC, 0, {{kL8PS, 0, 0, 0, 0.5, 0, 0}}), {0x55, 0x66}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The tail must be 28 bytes, the size a record writes; another size could not come back
    // identical.
    const std::vector<OdUInt8> bytes = body(c.kind, c.data, c.handles, ascii("Dash Dot"), 28);
    OdDgLineStyleDefTableRecordImpl r;
    read(r, bytes);
    EXPECT_EQ(r.getResourceKind(), c.kind);
    EXPECT_EQ(r.getName(), OdString(L"Dash Dot"));
    EXPECT_EQ(write(r), bytes);
  }
}

TEST(LineStyleDefRecord, HandlesGoToTheReferencesTheyBelongTo)
{
  OdDgLineStyleDefTableRecordImpl r;
  // Handles are dealt out in order: 0x10 to the base line code, 0x20 to symbol 0 and 0x30 to
  // symbol 1.
  read(r, body(4, linePoint(kLsLC, 0, {{kL8PS, 0, 0, 0, 0, 0, 0}, {kL8PS, 1, 1, 0, 0, 0, 0}}), {0x10, 0x20, 0x30},
               {}, 28));
  auto* lp = static_cast<OdDgLinePointResource*>(r.resource());
  EXPECT_EQ(lp->getLineCodeHandle(), 0x10u);
  OdDgLinePointSymbolInfo s;
  ASSERT_TRUE(lp->getSymbol(1, s));
  EXPECT_EQ(s.getHandle(), 0x30u);

  // A third placement adds a fourth handle, base line code first.
  s.setHandle(0x40);
  lp->addSymbol(s);
  // Gathers the handles from the resource back into the record's list, which is what the next
  // check reads.
  r.packResourceHandles();
  EXPECT_EQ(r.handles(), (std::vector<OdUInt64>{0x10, 0x20, 0x30, 0x40}));

  // Fewer handles than components: the rest keep theirs.
  OdDgLineStyleDefTableRecordImpl c;
  read(c, body(2, compound({{kLsLC, 0, 0}, {kLsLC, 1, 0}}), {0x99}, {}, 28));
  auto* comp = static_cast<OdDgCompoundLineStyleResource*>(c.resource());
  OdDgCompoundComponentInfo info;
  ASSERT_TRUE(comp->getComponent(0, info));
  EXPECT_EQ(info.handle, 0x99u);
  ASSERT_TRUE(comp->getComponent(1, info));
  EXPECT_EQ(info.handle, 0u);
  c.packResourceHandles();
  // The component without a handle still takes a slot, so later handles keep their positions.
  EXPECT_EQ(c.handles().size(), 2u);

  // A point symbol's cell handle is its one handle.
  OdDgLineStyleDefTableRecordImpl p;
  read(p, body(1, pointSymbol(1.0, {}), {0x77}, {}, 28));
  EXPECT_EQ(static_cast<OdDgPointSymbolResource*>(p.resource())->getSymbolHandle(), 0x77u);
}

TEST(LineStyleDefRecord, TrailingBlockIsReadOnlyWhenExactlyItRemains)
{
  const std::vector<std::uint8_t> data = lineCode({});
  // One size below 28 and one above: neither is an error, and the block stays zero.
  for (std::size_t tail : {12u, 40u})
  {
    OdDgLineStyleDefTableRecordImpl r;
    read(r, body(3, data, {}, {}, tail));
    EXPECT_EQ(r.trailingBlock()[0], 0) << tail;
  }
  OdDgLineStyleDefTableRecordImpl r;
  read(r, body(3, data, {}, {}, 28));
  EXPECT_EQ(r.trailingBlock()[0], 0xA0);
  EXPECT_EQ(r.trailingBlock()[27], 0xA0 + 27);
}

TEST(LineStyleDefRecord, RecordWithoutResourceAndKindChanges)
{
  OdDgLineStyleDefTableRecordImpl r;
  EXPECT_EQ(r.getResourceKind(), -1);
  std::vector<OdUInt8> out = write(r);
  // 172 fixed bytes, no data or handles, then the trailing block.
  ASSERT_EQ(out.size(), 172u + 28);
  EXPECT_EQ(out[34] | out[35] << 8, 0);                  // kind
  EXPECT_EQ(out[168] | out[169] << 8, 0);                // data size
  OdDgLineStyleDefTableRecordImpl back;
  read(back, out);
  EXPECT_EQ(back.getResourceKind(), 0);
  EXPECT_EQ(back.resource()->getDataSize(), 0);

  r.setResourceKind(3);
  OdDgLineStyleResource* first = r.resource();
  ASSERT_NE(first, nullptr);
  r.setResourceKind(3);
  EXPECT_EQ(r.resource(), first);                        // same kind: kept
  // Setting an unknown kind leaves no resource, whereas reading one, as kind 7 above, keeps its
  // bytes.
  r.setResourceKind(9);
  EXPECT_EQ(r.getResourceKind(), -1);
}

TEST(LineStyleDefRecord, NamesAreCutToWhatTheRecordStores)
{
  OdDgLineStyleDefTableRecordImpl r;
  r.setName(OdString(std::string(70, 'n'), CP_UTF_8));
  // 63 units leave room for a terminating zero.
  EXPECT_EQ(r.getName().getLength(), 63);
  // 40 characters above U+FFFF take two units each: only 32 fit.
  std::wstring wide(40, wchar_t(0x1F600));
  r.setName(OdString(wide.c_str()));
  EXPECT_EQ(r.getName().getLength(), 32);

  // A full 64-unit name from a file is written back with no zero unit.
  const std::vector<OdUInt8> bytes = body(3, lineCode({}), {}, std::vector<OdUInt16>(64, 'x'), 28);
  read(r, bytes);
  EXPECT_EQ(r.getName().getLength(), 64);
  EXPECT_EQ(write(r), bytes);
}

TEST(LineStyleDefRecord, TruncatedBodiesAreErrorsAndChangeNothing)
{
  OdDgLineStyleDefTableRecordImpl r;
  r.setName(OdString(L"kept"));
  // Name and kind both differ from the record's, so a partly applied read would show.
  const std::vector<OdUInt8> good = body(2, compound({{kLsLC, 0, 0}}), {0x1}, ascii("new"), 28);
  // The last cut leaves only the low half of the single handle.
  for (std::size_t cut : {std::size_t(10), std::size_t(171), std::size_t(172 + 100), good.size() - 28 - 4})
  {
    std::vector<OdUInt8> bytes(good.begin(), good.begin() + cut);
    OdByteReader in(bytes.data(), bytes.size());
    EXPECT_THROW(r.readFields(in), OdError) << cut;
    EXPECT_EQ(r.getName(), OdString(L"kept"));
    EXPECT_EQ(r.getResourceKind(), -1);
  }
  // A handle count far beyond the data is refused before anything is allocated.
  std::vector<OdUInt8> huge = body(3, lineCode({}), {}, {}, 0);
  // Bytes 164 and 165 hold the count, now 65535, which would need 524280 bytes of handles.
  huge[164] = 0xFF;
  huge[165] = 0xFF;
  OdByteReader in(huge.data(), huge.size());
  EXPECT_THROW(r.readFields(in), OdError);
}
