// Smart solids and surfaces: classification, the three places a body's
// bytes are found, storage in DgnStore chunks, scale, export and explode.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

#include "cells/DgSmartSolid.h"
#include "tables/DgTables.h"
#include "OdMemoryStream.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "elements/DgEditorServices.h"
#include "../dgn_testkit/SmartSolidsKit.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "models/DgModelRecord.h"
#include "storage/DgIdMapping.h"
#include "cells/DgSharedCellCloning.h"
#include "../dgn_testkit/DgSharedCellBuild.h"

namespace
{
using solidstest::codeOf;
using solidstest::FreshDb;

OdDgLinkageBytes brepLinkageData(OdUInt16 kind, OdUInt16 mode, double scale)
{
  OdDgLinkageBytes d(12, 0);
  d[0] = static_cast<OdUInt8>(kind);
  d[1] = static_cast<OdUInt8>(kind >> 8);
  d[2] = static_cast<OdUInt8>(mode);
  d[3] = static_cast<OdUInt8>(mode >> 8);
  std::memcpy(d.data() + 4, &scale, 8);
  return d;
}

std::vector<OdUInt8> block(std::size_t n, OdUInt8 seed = 7)
{
  std::vector<OdUInt8> b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<OdUInt8>(seed + i * 31 + (i >> 9));
  return b;
}

std::vector<OdUInt8> bytesOf(OdStreamBuf& s)
{
  std::vector<OdUInt8> out(static_cast<std::size_t>(s.length()));
  s.seek(0, OdDb::kSeekFromStart);
  if (!out.empty())
    s.getBytes(out.data(), out.size());
  return out;
}

class DgSmartSolid : public FreshDb
{
protected:
  void SetUp() override
  {
    FreshDb::SetUp();
    cell = addToModel<OdDgCellHeader3d>();
    pe = odDgBRepEntityPE(cell.get());
  }
  void addBRepLinkage(OdDgElement& e, OdUInt16 mode = 2, double scale = 0.0)
  {
    const OdDgLinkageBytes d = brepLinkageData(4, mode, scale);
    ASSERT_EQ(e.addRawLinkage(0x522E, d.data(), d.size()), eOk);
  }
  // A DgnStore header (type 39) carrying a whole stream in its own fields:
  // a complex record, its component count, the six words and the data.
  // `claimed` and `checksum`, when not 0, are the whole stream's size and
  // checksum its words state.
  OdDgElementPtr storeHeader(const std::vector<OdUInt8>& data, const OdDgElementId& owner, OdUInt32 claimed = 0,
                             OdUInt32 checksum = 0)
  {
    OdDgDgnStoreComponent::Fields f;
    f.extWord1 = kOdDgBRepTag1;
    f.extWord2 = kOdDgBRepTag2;
    f.extWord3 = checksum;
    f.extWord4 = claimed ? claimed : static_cast<OdUInt32>(data.size());
    f.data = data;
    if (data.size() & 1)
      f.trailing.push_back(0);
    const std::vector<OdUInt8> fields = OdDgDgnStoreComponent::fieldBytes(f);
    OdDgByteArray r(OdDgRecord::kHeaderSize, 0);
    r.insert(r.end(), fields.begin(), fields.end());
    if (r.size() & 1)
      r.push_back(0);
    auto put32 = [&](std::size_t at, OdUInt32 v) {
      for (int i = 0; i < 4; ++i)
        r[at + i] = static_cast<OdUInt8>(v >> (8 * i));
    };
    r[4] = 39;                                  // the element type
    r[7] = 0x20;                                // complex
    const OdUInt32 words = static_cast<OdUInt32>((r.size() - 4) / 2);
    put32(8, words);                            // words to follow
    put32(12, words);                           // no linkages: they would start at the end
    put32(16, 28);
    OdDgElementPtr e = OdDgDgnStoreHeader::createObject();
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 28);
    e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    EXPECT_TRUE(e->isKindOf(OdDgDgnStoreHeader::desc()));
    db->addElement(e.get(), 0, owner);
    return e;
  }
  OdSmartPtr<OdDgCellHeader3d> cell;
  OdDgBRepEntityPEPtr pe;
};
} // namespace

TEST_F(DgSmartSolid, CellsAreClassifiedByLinkagesAndName)
{
  struct Case
  {
    const wchar_t* name;
    bool brep, feature;
    int type;
  } cases[] = {
      {L"", false, false, 0},
      {L"Other", false, false, 0},
      {L"Other", true, false, 1},
      {L"", true, true, 3},
      {L"Smart Solid", true, true, 3},           // both linkages: a feature solid whatever its name
      {L"smart solid", false, false, 1},
      {L"SMSLD", false, false, 1},
      {L"SMSLD   ", false, false, 1},
      {L"smsld   ", false, false, 0},
      {L"SMSLDX", true, false, 1},
      {L"Smart Surface", false, false, 2},
      {L"SMSURF", true, false, 2},
      {L"SMSURF  ", false, false, 2},
      {L"smsurf  ", false, false, 0},            // the padded form is case-sensitive
      {L"SMSURF X", false, false, 0},
      {L"Feature Solid", false, false, 3},
      {L"FEATURE SOLID", true, false, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "name '" << OdString(c.name).c_str() << "' brep " << c.brep << " feature "
                                    << c.feature);
    OdSmartPtr<OdDgCellHeader3d> e = addToModel<OdDgCellHeader3d>();
    if (*c.name)
      e->setStringLinkageText(1, OdString(c.name));
    if (c.brep)
      addBRepLinkage(*e);
    if (c.feature)
    {
      const OdUInt8 d[4] = {1, 0, 0, 0};
      ASSERT_EQ(e->addRawLinkage(0x5229, d, sizeof d), eOk);
    }
    EXPECT_EQ(static_cast<int>(pe->getBRepType(e.get())), c.type);
  }
}

TEST_F(DgSmartSolid, OnlyThreeDimensionalCellsCarryTheExtension)
{
  EXPECT_EQ(odDgBRepEntityPE(cell.get()).get(), pe.get());
  OdSmartPtr<OdDgCellHeader2d> flat = addToModel<OdDgCellHeader2d>();
  EXPECT_EQ(codeOf([&] { odDgBRepEntityPE(flat.get()); }), eNotThatKindOfClass);
  // Registered once: a second registration is refused.
  EXPECT_EQ(codeOf([] { OdDgBRepEntityPE::rxInit(); }), eExtendedError);
}

TEST_F(DgSmartSolid, BodiesAreStoredInChunksAndReadBackWhole)
{
  const std::size_t chunk = kOdDgBRepChunkSize;
  for (std::size_t size : {std::size_t(1), std::size_t(2), chunk - 1, chunk, chunk + 1, 2 * chunk, 2 * chunk + 3})
  {
    SCOPED_TRACE(size);
    const std::vector<OdUInt8> body = block(size, static_cast<OdUInt8>(size));
    odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
    std::vector<OdDgElementPtr> parts = children(*cell);
    const std::size_t n = (size + chunk - 1) / chunk;
    ASSERT_EQ(parts.size(), n);                 // the chunks of the last body are gone
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
      OdSmartPtr<OdDgDgnStoreComponent> c = parts[i];
      const std::size_t expected = std::min(chunk, size - i * chunk);
      EXPECT_EQ(c->getFormWord(), i);
      EXPECT_EQ(c->getDataSize(), expected);
      if (i == 0)
      {
        EXPECT_EQ(c->getSizeWord(), n - 1);
        EXPECT_EQ(c->getExtWord1(), kOdDgBRepTag1);
        EXPECT_EQ(c->getExtWord2(), kOdDgBRepTag2);
        EXPECT_EQ(c->getExtWord4(), size);
        // Several chunks are checked against the whole body; a single one
        // carries its own checksum, which is the same.
        EXPECT_EQ(c->getExtWord3(), odDgXorChecksum32(body));
      }
      else
        EXPECT_EQ(c->getSizeWord(), expected);
      total += c->getDataSize();
    }
    EXPECT_EQ(total, size);
    std::vector<OdUInt8> back;
    ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, back));
    EXPECT_EQ(back, body);
  }
  // An empty body leaves no chunk.
  odDgWriteDgnStoreChunks(cell.get(), {}, kOdDgBRepTag1, kOdDgBRepTag2);
  EXPECT_TRUE(children(*cell).empty());
  std::vector<OdUInt8> back;
  EXPECT_FALSE(odDgGetRecordBRepBytes(*cell, back));
}

TEST_F(DgSmartSolid, AMissingOrDamagedChunkGivesNoBody)
{
  const std::vector<OdUInt8> body = block(2 * kOdDgBRepChunkSize + 10);
  odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
  std::vector<OdDgElementPtr> parts = children(*cell);
  ASSERT_EQ(parts.size(), 3u);
  db->eraseElement(parts[1]->elementId(), true);
  std::vector<OdUInt8> back;
  EXPECT_FALSE(odDgGetRecordBRepBytes(*cell, back));
  db->eraseElement(parts[1]->elementId(), false);
  ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, back));
  // A changed byte no longer matches the checksum.
  OdSmartPtr<OdDgDgnStoreComponent> last = parts[2];
  std::vector<OdUInt8> d = last->getData();
  d[0] ^= 0xFF;
  ASSERT_EQ(last->setData(d.data(), static_cast<OdUInt32>(d.size())), eOk);
  EXPECT_FALSE(odDgGetRecordBRepBytes(*cell, back));
}

TEST_F(DgSmartSolid, BodyBytesAreFoundInEachOfTheThreeSources)
{
  cell->setStringLinkageText(1, OdString("Smart Solid"));
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
  EXPECT_EQ(odDgGetFeatureBRepStream(cell.get(), s.get()), eKeyNotFound);
  EXPECT_EQ(odDgGetChildBRepStream(cell.get(), s.get()), eKeyNotFound);
  EXPECT_EQ(odDgGetRecordBRepStream(cell.get(), s.get()), kOdDgBRepEmptySource);
  EXPECT_EQ(pe->getBRepStream(cell.get(), s.get()), kOdDgBRepEmptySource);
  EXPECT_EQ(s->length(), 0u);

  // 3. the cell's own chunks
  const std::vector<OdUInt8> own = block(kOdDgBRepChunkSize + 5, 1);
  odDgWriteDgnStoreChunks(cell.get(), own, kOdDgBRepTag1, kOdDgBRepTag2);
  s = OdMemoryStream::create(2048);
  EXPECT_EQ(pe->getBRepStream(cell.get(), s.get()), eOk);
  EXPECT_EQ(bytesOf(*s), own);

  // 2. a DgnStore header among the children comes before them
  const std::vector<OdUInt8> child = block(301, 2);
  OdDgElementPtr header = storeHeader(child, cell->elementId());
  cell->appendChildId(header->elementId());
  s = OdMemoryStream::create(2048);
  EXPECT_EQ(odDgGetChildBRepStream(cell.get(), s.get()), eOk);
  EXPECT_EQ(bytesOf(*s), child);
  s = OdMemoryStream::create(2048);
  EXPECT_EQ(pe->getBRepStream(cell.get(), s.get()), eOk);
  EXPECT_EQ(bytesOf(*s), child);

  // 1. the root of a feature dependency comes first
  const std::vector<OdUInt8> feature = block(64, 3);
  OdDgElementPtr root = storeHeader(feature, OdDgElementId());
  OdDgLinkageBytes dep(16, 0);
  const OdUInt16 words[4] = {10000, 3, 0x0100, 1};
  std::memcpy(dep.data(), words, 8);
  const OdUInt64 handle = root->elementId().getHandle();
  std::memcpy(dep.data() + 8, &handle, 8);
  ASSERT_EQ(cell->addRawLinkage(0x56D0, dep.data(), dep.size()), eOk);
  s = OdMemoryStream::create(2048);
  EXPECT_EQ(odDgGetFeatureBRepStream(cell.get(), s.get()), eOk);
  EXPECT_EQ(bytesOf(*s), feature);
  s = OdMemoryStream::create(2048);
  EXPECT_EQ(pe->getBRepStream(cell.get(), s.get()), eOk);
  EXPECT_EQ(bytesOf(*s), feature);

  // Both streams at once: the feature's and the cell's.
  OdSmartPtr<OdMemoryStream> f = OdMemoryStream::create(2048), o = OdMemoryStream::create(2048);
  EXPECT_EQ(pe->getBRepStreams(cell.get(), f.get(), o.get()), eOk);
  EXPECT_EQ(bytesOf(*f), feature);
  EXPECT_EQ(bytesOf(*o), child);
}

TEST_F(DgSmartSolid, ASmartSolidWithoutFeatureFillsOnlyItsOwnStream)
{
  addBRepLinkage(*cell);
  odDgWriteDgnStoreChunks(cell.get(), block(40), kOdDgBRepTag1, kOdDgBRepTag2);
  OdSmartPtr<OdMemoryStream> f = OdMemoryStream::create(2048), o = OdMemoryStream::create(2048);
  EXPECT_EQ(pe->getBRepStreams(cell.get(), f.get(), o.get()), eOk);
  EXPECT_EQ(f->length(), 0u);
  EXPECT_EQ(bytesOf(*o), block(40));
  // No B-rep entity: not applicable, nothing written.
  OdSmartPtr<OdDgCellHeader3d> plain = addToModel<OdDgCellHeader3d>();
  EXPECT_EQ(pe->getBRepStreams(plain.get(), f.get(), o.get()), eNotApplicable);
  EXPECT_EQ(pe->getBRepStream(plain.get(), o.get()), eNotApplicable);
  EXPECT_EQ(o->length(), 40u);
}

TEST_F(DgSmartSolid, BodyKindScaleFormatAndExport)
{
  EXPECT_EQ(pe->getBRepDataKind(cell.get()), 0u);
  addBRepLinkage(*cell, 2, 2.5);
  EXPECT_EQ(pe->getBRepDataKind(cell.get()), 2u);
  // Without a modeler no body is read: format 0, export of another format
  // is refused untouched, of format 0 finds no body.
  EXPECT_EQ(pe->getBRepDataVersion(cell.get()), 0u);
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
  EXPECT_EQ(pe->writeBRepData(cell.get(), 7, s.get()), eNotImplementedYet);
  EXPECT_EQ(pe->writeBRepData(cell.get(), 0, s.get()), eInvalidInput);
  EXPECT_EQ(s->length(), 0u);
  EXPECT_TRUE(odDgGetModelerGeometry(cell.get()).isNull());
  EXPECT_TRUE(pe->checkFeatureSolidExtents(cell.get(), OdGeMatrix3d(), OdDgElementId(), s.get(), nullptr));

  // The model's solid size is the default one: 4294967295 / 1000 x base x s.
  EXPECT_NEAR(pe->getBRepScale(cell.get(), 1.0), 4294967.295 * 2.5, 1e-6);
  EXPECT_NEAR(pe->getBRepScale(cell.get(), 0.0), 4294967.295 * 2.5 * cell->getScaleFactor(), 1e-6);
  OdSmartPtr<OdDgCellHeader3d> plain = addToModel<OdDgCellHeader3d>();
  EXPECT_NEAR(pe->getBRepScale(plain.get(), 1.0), 4294967.295, 1e-6);
  OdSmartPtr<OdDgCellHeader3d> loose = OdDgCellHeader3d::createObject();
  EXPECT_DOUBLE_EQ(pe->getBRepScale(loose.get(), 3.0), 1.0);   // no database: s alone

  // A model with a solid size of its own measures its bodies against it;
  // back at 0 it takes the default size again.
  model->setOpenMode(kDgForWrite);
  model->setSolidSize(2000.0);
  EXPECT_NEAR(pe->getBRepScale(cell.get(), 1.0), 2.0 * 2.5, 1e-12);
  EXPECT_NEAR(pe->getBRepScale(plain.get(), 3.0), 6.0, 1e-12);
  model->setSolidSize(0.0);
  EXPECT_NEAR(pe->getBRepScale(cell.get(), 1.0), 4294967.295 * 2.5, 1e-6);
  EXPECT_THROW(model->setSolidSize(-1.0), OdError);
  EXPECT_DOUBLE_EQ(model->getSolidSize(), 0.0);

  // A body mode other than 0 to 2 is no body a drawing can take.
  OdSmartPtr<OdDgCellHeader3d> odd = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*odd, 1);
  EXPECT_EQ(pe->getBRepDataKind(odd.get()), 1u);
}

TEST_F(DgSmartSolid, StoringABodyReplacesLinkageNameAndChunks)
{
  const std::vector<OdUInt8> first = block(kOdDgBRepChunkSize + 100, 9);
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
  s->putBytes(first.data(), first.size());
  odDgStoreSmartSolidBRep(cell.get(), s.get(), true, false, 0.5);
  EXPECT_EQ(pe->getBRepType(cell.get()), OdDgBRepEntityPE::eSmartSolid);
  EXPECT_EQ(pe->getBRepDataKind(cell.get()), 2u);
  EXPECT_EQ(std::wstring(cell->getStringLinkageText(1).c_str()), L"Smart Solid");
  std::vector<OdUInt8> back;
  ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, back));
  EXPECT_EQ(back, first);
  EXPECT_FALSE(odDgIsGeneratingBRepWires(cell.get()));

  // A second body, a sheet named as a surface: it is what the cell is now.
  const std::vector<OdUInt8> second = block(10, 4);
  s = OdMemoryStream::create(2048);
  s->putBytes(second.data(), second.size());
  odDgStoreSmartSolidBRep(cell.get(), s.get(), false, true, 0.0);
  EXPECT_EQ(pe->getBRepType(cell.get()), OdDgBRepEntityPE::eSmartSurface);
  EXPECT_EQ(pe->getBRepDataKind(cell.get()), 1u);
  ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, back));
  EXPECT_EQ(back, second);
  EXPECT_EQ(children(*cell).size(), 1u);

  // setBRepStream: a sheet body named "Smart Solid".
  pe->setBRepStream(cell.get(), s.get());
  EXPECT_EQ(pe->getBRepType(cell.get()), OdDgBRepEntityPE::eSmartSolid);
  EXPECT_EQ(pe->getBRepDataKind(cell.get()), 1u);
}

TEST_F(DgSmartSolid, CellsWithBRepDataDrawAndExplodeThroughTheirWires)
{
  addBRepLinkage(*cell);
  // No graphic child: nothing is drawn, and nothing comes of an explode.
  dgntest::RecordingDraw draw;
  EXPECT_EQ(odDgDrawBRepCell(cell.get(), &draw), OdDgBRepDrawOutcome::kNothing);
  OdDgObjectArray pieces;
  EXPECT_EQ(odDgExplodeBRepCell(cell.get(), pieces), eCannotExplodeEntity);

  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(1, 2, 3));
  cell->add(line.get());
  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  cell->add(inner.get());
  OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::createObject();
  arc->setPrimaryAxis(1.0);
  arc->setSecondaryAxis(1.0);
  arc->setSweepAngle(1.0);
  inner->add(arc.get());
  ASSERT_EQ(children(*cell).size(), 2u);
  odDgWriteDgnStoreChunks(cell.get(), block(100), kOdDgBRepTag1, kOdDgBRepTag2);
  ASSERT_EQ(children(*cell).size(), 3u);
  EXPECT_TRUE(children(*cell)[0]->isKindOf(OdDgGraphicsElement::desc()));

  // With wires and no modeler to read the body, the children are drawn.
  EXPECT_EQ(odDgDrawBRepCell(cell.get(), &draw), OdDgBRepDrawOutcome::kFallBack);
  OdSmartPtr<OdDgCellHeader3d> plainCell = addToModel<OdDgCellHeader3d>();
  EXPECT_EQ(odDgDrawBRepCell(plainCell.get(), &draw), OdDgBRepDrawOutcome::kFallBack);
  ASSERT_EQ(odDgExplodeBRepCell(cell.get(), pieces), eOk);
  ASSERT_EQ(pieces.size(), 2u);                 // the line and the nested arc, no store chunk
  OdSmartPtr<OdDgLine3d> l = pieces[0];
  EXPECT_TRUE(l->elementId().isNull());         // outside any database
  EXPECT_TRUE(l->getEndPoint().isEqualTo(OdGePoint3d(1, 2, 3)));
  EXPECT_TRUE(pieces[1]->isKindOf(OdDgArc3d::desc()));

  OdSmartPtr<OdDgCellHeader3d> plain = addToModel<OdDgCellHeader3d>();
  EXPECT_EQ(odDgExplodeBRepCell(plain.get(), pieces), eNotApplicable);
  EXPECT_EQ(pieces.size(), 2u);
}

TEST_F(DgSmartSolid, ChunkCountsAndSizesAreCheckedAgainstTheBytesThere)
{
  const std::vector<OdUInt8> body = block(kOdDgBRepChunkSize + 20);
  auto rewrite = [&] {
    odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
    std::vector<OdDgElementPtr> parts = children(*cell);
    EXPECT_EQ(parts.size(), 2u);
    return std::make_pair(OdSmartPtr<OdDgDgnStoreComponent>(parts[0]), OdSmartPtr<OdDgDgnStoreComponent>(parts[1]));
  };
  std::vector<OdUInt8> back;
  struct Damage
  {
    const char* what;
    std::function<void(OdDgDgnStoreComponent&, OdDgDgnStoreComponent&)> apply;
  } damages[] = {
      {"a total far beyond the chunks", [](OdDgDgnStoreComponent& f, OdDgDgnStoreComponent&) {
         ASSERT_EQ(f.setExtWord4(0xFFFFFFF0u), eOk);
       }},
      {"a total one byte short", [&](OdDgDgnStoreComponent& f, OdDgDgnStoreComponent&) {
         ASSERT_EQ(f.setExtWord4(static_cast<OdUInt32>(body.size() - 1)), eOk);
       }},
      {"two first chunks", [](OdDgDgnStoreComponent&, OdDgDgnStoreComponent& s) { ASSERT_EQ(s.setFormWord(0), eOk); }},
      {"a gap in the sequence", [](OdDgDgnStoreComponent&, OdDgDgnStoreComponent& s) {
         ASSERT_EQ(s.setFormWord(2), eOk);
       }},
  };
  for (const Damage& d : damages)
  {
    SCOPED_TRACE(d.what);
    auto parts = rewrite();
    d.apply(*parts.first, *parts.second);
    EXPECT_FALSE(odDgGetRecordBRepBytes(*cell, back));
    OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
    EXPECT_EQ(odDgGetRecordBRepStream(cell.get(), s.get()), kOdDgBRepEmptySource);
    EXPECT_EQ(s->length(), 0u);
  }
  rewrite();
  ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, back));
  EXPECT_EQ(back, body);
}

TEST_F(DgSmartSolid, ABodyWhoseChecksumIsZeroReadsBack)
{
  // The XOR of these words is 0: the first of several chunks must keep the
  // whole body's 0 rather than take its own data's checksum.
  std::vector<OdUInt8> body(2 * kOdDgBRepChunkSize + 8, 0);
  body[0] = body[kOdDgBRepChunkSize + 2] = 0x5A; // the same place in two words
  ASSERT_EQ(odDgXorChecksum32(body), 0u);
  odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
  OdSmartPtr<OdDgDgnStoreComponent> first = children(*cell).front();
  EXPECT_EQ(first->getExtWord3(), 0u);
  std::vector<OdUInt8> back;
  ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, back));
  EXPECT_EQ(back, body);
}

TEST_F(DgSmartSolid, AShortBRepLinkageMarksTheCellWithTheNewValues)
{
  // Too short for its scale: the linkage reads with the new values (kind
  // 4, mode 0, no scale), whatever the bytes it has say.
  const OdUInt8 shortData[4] = {4, 0, 2, 0};
  ASSERT_EQ(cell->addRawLinkage(0x522E, shortData, sizeof shortData), eOk);
  EXPECT_EQ(pe->getBRepType(cell.get()), OdDgBRepEntityPE::eSmartSolid);
  EXPECT_EQ(pe->getBRepDataKind(cell.get()), 1u);
  EXPECT_NEAR(pe->getBRepScale(cell.get(), 1.0), 4294967.295, 1e-6);
  // A stored scale that is no number reads as none: the factor stays 1.
  OdSmartPtr<OdDgCellHeader3d> nan = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*nan, 2, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NEAR(pe->getBRepScale(nan.get(), 1.0), 4294967.295, 1e-6);
  addBRepLinkage(*nan, 0, -2.0);              // only the first linkage counts
  EXPECT_EQ(pe->getBRepDataKind(nan.get()), 2u);
}

TEST_F(DgSmartSolid, AChangedSolidNumbersAndSumsItsStoreComponentsWhenWritten)
{
  addBRepLinkage(*cell);
  const std::vector<OdUInt8> body = block(2 * kOdDgBRepChunkSize + 5);
  odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
  std::vector<OdDgElementPtr> parts = children(*cell);
  ASSERT_EQ(parts.size(), 3u);
  // Words gone astray: another numbering, count, tags, checksum and length.
  const OdUInt32 forms[] = {5, 9, 7};
  for (std::size_t i = 0; i < parts.size(); ++i)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = parts[i];
    ASSERT_EQ(c->setFormWord(forms[i]), eOk);
  }
  OdSmartPtr<OdDgDgnStoreComponent> first = parts[0];
  ASSERT_EQ(first->setSizeWord(0), eOk);
  ASSERT_EQ(first->setExtWord1(1), eOk);
  ASSERT_EQ(first->setExtWord3(0xDEAD), eOk);
  ASSERT_EQ(first->setExtWord4(1), eOk);
  std::vector<OdUInt8> back;
  ASSERT_FALSE(odDgGetRecordBRepBytes(*cell, back));

  // Writing the changed cell puts them in child order again.
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(1, 2, 3)), eOk);
  OdDgByteArray record;
  cell->writeRecord(record);
  for (std::size_t i = 0; i < parts.size(); ++i)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = parts[i];
    EXPECT_EQ(c->getFormWord(), i);
  }
  EXPECT_EQ(first->getSizeWord(), 2u);
  EXPECT_EQ(first->getExtWord1(), kOdDgBRepTag1);
  EXPECT_EQ(first->getExtWord2(), kOdDgBRepTag2);
  EXPECT_EQ(first->getExtWord3(), odDgXorChecksum32(body));
  EXPECT_EQ(first->getExtWord4(), body.size());
  ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, back));
  EXPECT_EQ(back, body);
  // The others keep their own size words.
  OdSmartPtr<OdDgDgnStoreComponent> second = parts[1];
  EXPECT_EQ(second->getSizeWord(), kOdDgBRepChunkSize);
}

TEST_F(DgSmartSolid, StoreComponentsOfCellsWithoutABodyAreLeftAsTheyAre)
{
  // A plain 3D cell (no B-rep linkage, no solid name) holding a component.
  const std::vector<OdUInt8> body = block(10);
  OdSmartPtr<OdDgCellHeader3d> solid = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*solid);
  odDgWriteDgnStoreChunks(solid.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
  OdSmartPtr<OdDgDgnStoreComponent> c = children(*solid)[0];
  ASSERT_EQ(c->setFormWord(3), eOk);
  ASSERT_EQ(solid->removeLinkages(0x522E), 1u);
  ASSERT_EQ(pe->getBRepType(solid.get()), OdDgBRepEntityPE::eNotBRepEntity);
  odDgRenumberBRepStore(*solid);
  EXPECT_EQ(c->getFormWord(), 3u);
  // A solid in order is not touched: its component stays unmodified.
  addBRepLinkage(*solid);
  ASSERT_EQ(c->setFormWord(0), eOk);
  odDgRenumberBRepStore(*solid);
  c->setModified(false);
  odDgRenumberBRepStore(*solid);
  EXPECT_FALSE(c->isModified());
}

TEST_F(DgSmartSolid, ACellKeepsItsJoinedBodyUntilItOrAChunkChanges)
{
  const std::vector<OdUInt8> body = block(2 * kOdDgBRepChunkSize + 5);
  odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
  // Nothing says the cell has a body: its size answers 0 without joining;
  // asking for the kind joins the chunks and answers "asked for".
  EXPECT_EQ(cell->getBRepDataSize(), 0u);
  EXPECT_EQ(cell->getBRepDataPointer(), nullptr);
  EXPECT_EQ(cell->getBRepKind(), OdDgCellHeaderElement::kBRepKindAsked);
  EXPECT_EQ(cell->getBRepDataSize(), body.size());
  std::shared_ptr<const std::vector<OdUInt8>> first, again;
  ASSERT_EQ(cell->getBRepData(first), eOk);
  EXPECT_EQ(*first, body);
  // Asked again: the kept bytes, not a new join.
  ASSERT_EQ(cell->getBRepData(again), eOk);
  EXPECT_EQ(again.get(), first.get());
  std::vector<OdUInt8> viaRecord;
  ASSERT_TRUE(odDgGetRecordBRepBytes(*cell, viaRecord));
  ASSERT_EQ(cell->getBRepData(again), eOk);
  EXPECT_EQ(again.get(), first.get());
  // A changed chunk is joined again (and, no longer matching its checksum,
  // gives no body).
  OdSmartPtr<OdDgDgnStoreComponent> last = children(*cell)[2];
  std::vector<OdUInt8> d = last->getData();
  d[1] ^= 0x5A;
  ASSERT_EQ(last->setData(d.data(), static_cast<OdUInt32>(d.size())), eOk);
  ASSERT_EQ(cell->getBRepData(again), eOk);
  EXPECT_NE(again.get(), first.get());
  EXPECT_TRUE(again->empty());
  // A new body replaces the chunks: joined afresh.
  const std::vector<OdUInt8> other = block(300, 3);
  odDgWriteDgnStoreChunks(cell.get(), other, kOdDgBRepTag1, kOdDgBRepTag2);
  ASSERT_EQ(cell->getBRepData(again), eOk);
  EXPECT_EQ(*again, other);
}

TEST_F(DgSmartSolid, ACellsBodyKindComesFromItsLinkages)
{
  auto ole = addToModel<OdDgCellHeader3d>();
  const OdUInt8 raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(ole->addRawLinkage(0xB01E, raw, sizeof raw), eOk);
  EXPECT_EQ(ole->getBRepKind(), 1);
  auto solid = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*solid);
  EXPECT_EQ(solid->getBRepKind(), 2);
  // A kind set by hand forgets the data; the next load looks at the
  // linkages again, so only a cell without either keeps it.
  solid->setBRepKind(7);
  EXPECT_EQ(solid->getBRepKind(), 2);
  auto plain = addToModel<OdDgCellHeader3d>();
  plain->setBRepKind(7);
  EXPECT_EQ(plain->getBRepKind(), 7);
  EXPECT_EQ(plain->getBRepDataSize(), 0u);
}

// The cell's own names for its embedded data answer from the data the cell
// holds: the kind it was given (not only what its linkages say), the body
// bytes and the body type of its B-rep linkage.
TEST_F(DgSmartSolid, TheEmbeddedDataNamesAnswerFromTheDataTheCellHolds)
{
  auto plain = addToModel<OdDgCellHeader3d>();
  EXPECT_EQ(plain->getEmbeddedDataKind(), OdUInt32(OdDgCellHeaderElement::kBRepKindAsked));
  EXPECT_EQ(plain->setEmbeddedDataKind(1), eOk);
  EXPECT_EQ(plain->getEmbeddedDataKind(), 1u);
  EXPECT_EQ(plain->getBodyType(), 0x7FFFFFFFu);

  const std::vector<OdUInt8> body = block(kOdDgBRepChunkSize + 40, 5);
  addBRepLinkage(*cell, 2);
  odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
  EXPECT_EQ(cell->getEmbeddedDataKind(), 2u);
  EXPECT_EQ(cell->getBodyType(), 1u);
  EXPECT_EQ(cell->getEmbeddedDataSize(), body.size());
  std::shared_ptr<const std::vector<OdUInt8>> shared;
  ASSERT_EQ(cell->getEmbeddedDataBuffer(shared), eOk);
  EXPECT_EQ(*shared, body);
  const OdUInt8* first = cell->getEmbeddedData();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, body[0]);
  // Refused bytes leave the data as it was.
  EXPECT_EQ(cell->setEmbeddedData(nullptr, 4), eInvalidInput);
  EXPECT_EQ(cell->getEmbeddedDataSize(), body.size());
  const OdUInt8 two[2] = {4, 2};
  ASSERT_EQ(cell->setEmbeddedData(two, 2), eOk);
  EXPECT_EQ(cell->getEmbeddedDataSize(), 2u);
  EXPECT_EQ(cell->getEmbeddedData()[1], 2);

  auto sheet = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*sheet, 0);
  EXPECT_EQ(sheet->getBodyType(), 0u);
}

// A 3D cell holds whether its wires are being made from its body: while it
// does, its drawing goes on to the body although no wire child is there.
TEST_F(DgSmartSolid, ACellRegeneratingItsWiresDrawsItsBodyWithoutWireChildren)
{
  addBRepLinkage(*cell);
  odDgWriteDgnStoreChunks(cell.get(), block(100), kOdDgBRepTag1, kOdDgBRepTag2);
  dgntest::RecordingDraw draw;
  EXPECT_FALSE(cell->isRegeneratingWires());
  EXPECT_EQ(odDgDrawBRepCell(cell.get(), &draw), OdDgBRepDrawOutcome::kNothing);
  cell->setRegeneratingWires(true);
  EXPECT_TRUE(cell->isRegeneratingWires());
  EXPECT_TRUE(odDgIsGeneratingBRepWires(cell.get()));
  EXPECT_EQ(odDgDrawBRepCell(cell.get(), &draw), OdDgBRepDrawOutcome::kFallBack);
  cell->setRegeneratingWires(false);
  EXPECT_FALSE(odDgIsGeneratingBRepWires(cell.get()));
  EXPECT_EQ(odDgDrawBRepCell(cell.get(), &draw), OdDgBRepDrawOutcome::kNothing);

  // The face materials under both names are one list.
  cell->setFaceMaterialAssignments({{0x51, {0, 3}}, {0, {1}}});
  EXPECT_EQ(cell->getFaceMaterialList(), cell->getFaceMaterialAssignments());
  ASSERT_EQ(cell->getFaceMaterialList().size(), 2u);
  EXPECT_EQ(cell->getFaceMaterialList()[0].second, (std::vector<OdUInt32>{0, 3}));
}

TEST_F(DgSmartSolid, ACellsBodyBytesCanBeSetDirectly)
{
  addBRepLinkage(*cell);
  EXPECT_EQ(cell->setBRepData(nullptr, 4), eInvalidInput);
  EXPECT_EQ(cell->getBRepDataSize(), 0u);
  const OdUInt8 bytes[3] = {9, 8, 7};
  ASSERT_EQ(cell->setBRepData(bytes, 3), eOk);
  EXPECT_EQ(cell->getBRepDataSize(), 3u);
  std::shared_ptr<const std::vector<OdUInt8>> shared;
  ASSERT_EQ(cell->getBRepData(shared), eOk);
  // The pointer is the cell's own copy: a share handed out earlier keeps
  // what it held.
  OdUInt8* own = cell->getBRepDataPointer();
  ASSERT_NE(own, nullptr);
  own[0] = 1;
  EXPECT_EQ((*shared)[0], 9);
  std::shared_ptr<const std::vector<OdUInt8>> now;
  ASSERT_EQ(cell->getBRepData(now), eOk);
  EXPECT_EQ(*now, (std::vector<OdUInt8>{1, 8, 7}));
  ASSERT_EQ(cell->setBRepData(nullptr, 0), eOk);
  EXPECT_EQ(cell->getBRepDataPointer(), nullptr);
}

namespace
{
// A 3D model of `db` working in master units (code 12): one UOR is a
// fraction of a working unit there.
OdDgModelPtr modelInMasterUnits(OdDgDatabase& db, OdUInt32 entry)
{
  OdDgModelPtr m = OdDgModel::createObject();
  m->setEntryId(entry);
  CDGModel record;
  record.setName(OdString("Master") + OdString(std::to_string(entry).c_str()));
  record.set3d(true);
  m->setHeaderData(record.toStreamAsIs());
  db.addElement(m.get(), 0);
  db.getModelTable()->add(m->elementId());
  m->setMasterUnitCode(12);
  EXPECT_EQ(m->setWorkingUnitKind(3), eOk);
  return m;
}
} // namespace

TEST_F(DgSmartSolid, ACopiedSolidKeepsItsSizeInAModelOfOtherUnits)
{
  OdDgModelPtr master = modelInMasterUnits(*db, 9);
  const double f = master->convertWorkingUnitsToUORs(1.0) / model->convertWorkingUnitsToUORs(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  ASSERT_EQ(cell->setName(OdString("Smart Solid")), eOk);
  auto copy = addToModel<OdDgCellHeader3d>(master.get());
  ASSERT_EQ(copy->setName(OdString("Smart Solid")), eOk);
  ASSERT_TRUE(copy->isBRepEntity());
  const OdGeMatrix3d before = copy->getTransformation();
  // A mapping that does not name the copy as a clone leaves it alone.
  OdDgIdMappingPtr unrelated = OdDgIdMapping::createObject();
  unrelated->assign(OdDgIdPair(cell->elementId(), copy->elementId(), false));
  copy->translateReferences(*unrelated);
  EXPECT_TRUE(copy->getTransformation().isEqualTo(before));
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject();
  mapping->assign(OdDgIdPair(cell->elementId(), copy->elementId(), true));
  copy->translateReferences(*mapping);
  EXPECT_TRUE(copy->getTransformation().isEqualTo(before * OdGeMatrix3d::scaling(f)));
  EXPECT_NEAR(copy->getUnitsFactor(), cell->getUnitsFactor() / f, 1e-12);
  // A plain cell is no smart solid: nothing changes.
  auto plain = addToModel<OdDgCellHeader3d>(master.get());
  auto plainSource = addToModel<OdDgCellHeader3d>();
  OdDgIdMappingPtr plainMap = OdDgIdMapping::createObject();
  plainMap->assign(OdDgIdPair(plainSource->elementId(), plain->elementId(), true));
  plain->translateReferences(*plainMap);
  EXPECT_TRUE(plain->getTransformation().isEqualTo(OdGeMatrix3d::kIdentity));
}

TEST_F(DgSmartSolid, ACopiedDefinitionTakesTheLineStyleScalesOfItsNewUnits)
{
  // The definition lands in a database whose default model works in
  // master units; its source database works in UORs.
  OdDgDatabasePtr target = services->createDatabase();
  target->initialize();
  OdDgModel* targetModel = target->modelAt(0);
  ASSERT_NE(targetModel, nullptr);
  targetModel->setMasterUnitCode(12);
  ASSERT_EQ(targetModel->setWorkingUnitKind(3), eOk);
  const double f = targetModel->convertUORsToWorkingUnits(1.0) / model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*target, OdString("PIPE"));
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  def->add(line.get());
  line->setLineStyleScale(2.0);
  odDgAdaptSharedCellDefinition(def.get(), target.get(), cell.get());
  EXPECT_NEAR(line->getLineStyleScale(), 2.0 * f, 1e-12);
  // Anything else is left as it is.
  OdSmartPtr<OdDgLine3d> loose = OdDgLine3d::createObject();
  targetModel->addElement(loose.get());
  loose->setLineStyleScale(3.0);
  odDgAdaptSharedCellDefinition(loose.get(), target.get(), cell.get());
  EXPECT_EQ(loose->getLineStyleScale(), 3.0);
}

// A cell holding a body explodes into copies of its members; only its
// geometry explode goes through the body's collector.
TEST_F(DgSmartSolid, ABRepCellsExplodeCopiesItsMembersAndItsGeometryExplodeDrawsTheBody)
{
  addBRepLinkage(*cell);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(1, 2, 3));
  cell->add(line.get());
  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  cell->add(inner.get());
  OdSmartPtr<OdDgArc3d> arc = OdDgArc3d::createObject();
  arc->setPrimaryAxis(1.0);
  arc->setSecondaryAxis(1.0);
  arc->setSweepAngle(1.0);
  inner->add(arc.get());
  odDgWriteDgnStoreChunks(cell.get(), block(100), kOdDgBRepTag1, kOdDgBRepTag2);
  ASSERT_EQ(children(*cell).size(), 3u);

  // The members themselves: the line and the nested cell, kept whole.
  OdDgObjectArray members;
  members.push_back(OdRxObjectPtr(OdDgLine3d::createObject().get()));
  ASSERT_EQ(cell->explode(members), eOk);
  ASSERT_EQ(members.size(), 3u);
  EXPECT_TRUE(members[1]->isKindOf(OdDgLine3d::desc()));
  EXPECT_TRUE(members[2]->isKindOf(OdDgCellHeader3d::desc()));

  // The geometry: what the body's collector draws, the arc out of the
  // nested cell and no cell.
  OdDgObjectArray geometry;
  ASSERT_EQ(cell->explodeGeometry(geometry), eOk);
  ASSERT_EQ(geometry.size(), 2u);
  EXPECT_TRUE(geometry[0]->isKindOf(OdDgLine3d::desc()));
  EXPECT_TRUE(geometry[1]->isKindOf(OdDgArc3d::desc()));

  // A cell without a body explodes its geometry by drawing.
  OdSmartPtr<OdDgCellHeader3d> plain = addToModel<OdDgCellHeader3d>();
  OdSmartPtr<OdDgLine3d> other = OdDgLine3d::createObject();
  other->setEndPoint(OdGePoint3d(4, 0, 0));
  plain->add(other.get());
  OdDgObjectArray drawn;
  ASSERT_EQ(plain->explodeGeometry(drawn), eOk);
  ASSERT_FALSE(drawn.empty());
  for (const OdRxObjectPtr& made : drawn)
    EXPECT_TRUE(OdDgElement::cast(made.get())->elementId().isNull());
}

TEST_F(DgSmartSolid, AStoreHeaderMissingAPieceGivesNoBody)
{
  addBRepLinkage(*cell);
  // The header's words promise more than it and its (absent) components
  // hold: the body is not there, and nothing is made of the part present.
  const std::vector<OdUInt8> part = block(300, 4), rest = block(1460, 5);
  std::vector<OdUInt8> whole = part;
  whole.insert(whole.end(), rest.begin(), rest.end());
  OdDgElementPtr header = storeHeader(part, cell->elementId(), 300 + 1460, odDgXorChecksum32(whole));
  cell->appendChildId(header->elementId());
  OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
  EXPECT_EQ(odDgGetChildBRepStream(cell.get(), s.get()), kOdDgBRepEmptySource);
  EXPECT_EQ(s->length(), 0u);
  // With the missing piece as a component the block is whole.
  OdSmartPtr<OdDgDgnStoreComponent> piece = OdDgDgnStoreComponent::createObject();
  ASSERT_EQ(piece->setFormWord(1), eOk);
  ASSERT_EQ(piece->setData(rest.data(), static_cast<OdUInt32>(rest.size())), eOk);
  header->appendChildId(db->addElement(piece.get(), 0, header->elementId()));
  OdDgElementPtr again = header->elementId().openObject();
  OdDgByteArray r = again->recordBytes();
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 28);
  again->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));   // not yet joined
  s = OdMemoryStream::create(4096);
  EXPECT_EQ(odDgGetChildBRepStream(cell.get(), s.get()), eOk);
  EXPECT_EQ(bytesOf(*s), whole);
}

// The pointers that changed a solid may all be gone before the save: the
// close at the last of them clears the change mark, and the save still
// numbers and sums the store components, so that the body reads back.
TEST_F(DgSmartSolid, ASolidChangedAndLetGoBeforeTheSaveReadsBackWithItsBody)
{
  addBRepLinkage(*cell);
  const std::vector<OdUInt8> body = block(2 * kOdDgBRepChunkSize + 5);
  odDgWriteDgnStoreChunks(cell.get(), body, kOdDgBRepTag1, kOdDgBRepTag2);
  {
    std::vector<OdDgElementPtr> parts = children(*cell);
    ASSERT_EQ(parts.size(), 3u);
    const OdUInt32 forms[] = {5, 9, 7};
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
      OdSmartPtr<OdDgDgnStoreComponent> c = parts[i];
      ASSERT_EQ(c->setFormWord(forms[i]), eOk);
    }
    OdSmartPtr<OdDgDgnStoreComponent> first = parts[0];
    ASSERT_EQ(first->setExtWord3(0xDEAD), eOk);
  }
  ASSERT_EQ(cell->setOrigin(OdGePoint3d(1, 2, 3)), eOk);
  const OdDgElementId id = cell->elementId();
  const OdUInt64 handle = id.getHandle();
  cell.release();
  OdDgElementPtr closed = id.openObject();
  ASSERT_FALSE(closed.isNull());
  ASSERT_FALSE(closed->isModified());
  closed.release();

  const std::string path = ::testing::TempDir() + "solid-let-go.dgn";
  db->writeFile(OdString(path));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path));
  std::remove(path.c_str());
  OdDgElementPtr read = back->getElementId(handle).openObject();
  ASSERT_FALSE(read.isNull());
  std::vector<OdUInt8> bytes;
  ASSERT_TRUE(odDgGetRecordBRepBytes(*read, bytes));
  EXPECT_EQ(bytes, body);
  const std::vector<OdDgElementPtr> parts = children(*read);
  ASSERT_EQ(parts.size(), 3u);
  for (std::size_t i = 0; i < parts.size(); ++i)
    EXPECT_EQ(OdSmartPtr<OdDgDgnStoreComponent>(parts[i])->getFormWord(), i);
}

// The version a body's bytes give in their header, and the stored bytes
// written back as they are in that version only.
TEST_F(DgSmartSolid, StoredBodiesAreWrittenInTheirOwnVersion)
{
  struct Case
  {
    const char* what;
    std::string bytes;
    OdUInt32 version;
  } cases[] = {
      {"text release 700", "700 0 1 0\n@6 vt2020\n", 0x700},
      {"text release 21800", "21800 0 1 0\n", 0xDA00},
      {"transmit schema", std::string("PS\0\0\0003: TRANSMIT FILE\0\0SCH_1200000_12006\0", 38), 0xC00},
      {"no header", std::string("\x01\x02garbage", 9), 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(odDgBRepDataVersion(std::vector<OdUInt8>(c.bytes.begin(), c.bytes.end())), c.version);
    OdSmartPtr<OdDgCellHeader3d> solid = addToModel<OdDgCellHeader3d>();
    OdSmartPtr<OdMemoryStream> in = OdMemoryStream::create(2048);
    in->putBytes(c.bytes.data(), c.bytes.size());
    odDgStoreSmartSolidBRep(solid.get(), in.get(), true, false, 0.0);
    EXPECT_EQ(pe->getBRepDataVersion(solid.get()), c.version);
    OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create(2048);
    EXPECT_EQ(pe->writeBRepData(solid.get(), c.version + 1, out.get()), eNotImplementedYet);
    EXPECT_EQ(out->length(), 0u);
    ASSERT_EQ(pe->writeBRepData(solid.get(), c.version, out.get()), eOk);
    std::string back(static_cast<std::size_t>(out->length()), '\0');
    out->seek(0, OdDb::kSeekFromStart);
    out->getBytes(&back[0], back.size());
    EXPECT_EQ(back, c.bytes);
  }
}

namespace
{
// Which reader each call of a test creator asked for first.
std::vector<bool> g_satFirstAsked;

// A body that draws one line from the origin to (1, 2, 3) in its own
// coordinates.
class LineBody : public OdDgModelerGeometry
{
public:
  bool drawBody(OdGiWorldDraw* draw) const override
  {
    const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 3)};
    draw->geometry().polyline(2, points);
    return true;
  }
};

// A creator whose bodies cannot draw; it would read none either.
class AskedCreator : public OdDgModelerGeometryCreator
{
  RX_DECLARE_BUILTIN_MEMBERS(AskedCreator)

public:
  OdResult createModelerGeometries(OdDgModelerGeometryPtrArray&, OdStreamBuf*, OdDgDatabase*, bool satFirst) override
  {
    g_satFirstAsked.push_back(satFirst);
    return eInvalidInput;
  }
  OdInt32 getCreatorKind() const override { return 0; }
};
OdRxObjectPtr newAskedCreator() { return OdRxObjectPtr(OdRxObjectImpl<AskedCreator>::createObject().get()); }

// A creator whose bodies draw: each read gives one line body.
class DrawingCreator : public OdDgModelerGeometryCreator
{
  RX_DECLARE_BUILTIN_MEMBERS(DrawingCreator)

public:
  OdResult createModelerGeometries(OdDgModelerGeometryPtrArray& bodies, OdStreamBuf*, OdDgDatabase*,
                                   bool satFirst) override
  {
    g_satFirstAsked.push_back(satFirst);
    bodies.push_back(OdDgModelerGeometryPtr(OdRxObjectImpl<LineBody>::createObject().get()));
    return eOk;
  }
  OdInt32 getCreatorKind() const override { return 0; }
  bool drawsBodies() const override { return true; }
};
OdRxObjectPtr newDrawingCreator() { return OdRxObjectPtr(OdRxObjectImpl<DrawingCreator>::createObject().get()); }

// Puts a creator class under the modeler's service name while it lives.
// The module is loaded first, so that it does not publish its own creator
// over the one put in its place here; the load is given back at the end.
struct CreatorSwap
{
  const bool loaded;
  OdRxObjectPtr before;
  explicit CreatorSwap(OdRxClass* cls)
      : loaded(!odrxDynamicLinker()->loadModule(OdString("TG_ModelerGeometry"), true).isNull())
  {
    before = odrxServiceDictionary()->getAt(OdString("OdDgModelerGeometryCreator"));
    odrxServiceDictionary()->putAt(OdString("OdDgModelerGeometryCreator"), cls);
  }
  ~CreatorSwap()
  {
    if (before.isNull())
      odrxServiceDictionary()->remove(OdString("OdDgModelerGeometryCreator"));
    else
      odrxServiceDictionary()->putAt(OdString("OdDgModelerGeometryCreator"), before.get());
    if (loaded)
      odrxDynamicLinker()->unloadModule(OdString("TG_ModelerGeometry"));
  }
};
} // namespace
RX_DEFINE_BUILTIN_MEMBERS(AskedCreator, OdDgModelerGeometryCreator, &newAskedCreator)
RX_DEFINE_BUILTIN_MEMBERS(DrawingCreator, OdDgModelerGeometryCreator, &newDrawingCreator)

TEST_F(DgSmartSolid, ACellWhoseModelerCannotDrawFallsBackWithoutReadingTheBody)
{
  CreatorSwap swap(AskedCreator::desc());
  ASSERT_TRUE(swap.loaded);
  for (OdUInt16 mode : {OdUInt16(2), OdUInt16(0)})
  {
    SCOPED_TRACE(mode);
    OdSmartPtr<OdDgCellHeader3d> body = addToModel<OdDgCellHeader3d>();
    addBRepLinkage(*body, mode);
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    body->add(line.get());
    odDgWriteDgnStoreChunks(body.get(), block(100), kOdDgBRepTag1, kOdDgBRepTag2);
    g_satFirstAsked.clear();
    dgntest::RecordingDraw draw;
    EXPECT_EQ(odDgDrawBRepCell(body.get(), &draw), OdDgBRepDrawOutcome::kFallBack);
    EXPECT_TRUE(g_satFirstAsked.empty());
    EXPECT_TRUE(draw.drawn().empty());
  }
}

TEST_F(DgSmartSolid, ACellWhoseModelerDrawsGetsItsBodiesInItsPlacementReadByTheKindsReader)
{
  CreatorSwap swap(DrawingCreator::desc());
  ASSERT_TRUE(swap.loaded);
  const struct
  {
    OdUInt16 mode;
    bool satFirst;
  } cases[] = {{2, true}, {0, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdSmartPtr<OdDgCellHeader3d> body = addToModel<OdDgCellHeader3d>();
    addBRepLinkage(*body, c.mode);
    body->setOrigin(OdGePoint3d(10, 20, 30));
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    body->add(line.get());
    odDgWriteDgnStoreChunks(body.get(), block(100), kOdDgBRepTag1, kOdDgBRepTag2);
    g_satFirstAsked.clear();
    dgntest::RecordingDraw draw;
    EXPECT_EQ(odDgDrawBRepCell(body.get(), &draw), OdDgBRepDrawOutcome::kBodyDrawn);
    ASSERT_EQ(g_satFirstAsked.size(), 1u);
    EXPECT_EQ(g_satFirstAsked[0], c.satFirst);
    // The body's line, not the wire child, starting at the cell's origin
    // (the body's scale keeps its direction).
    ASSERT_EQ(draw.drawn().size(), 1u);
    const dgntest::DrawnPrimitive& drawn = draw.drawn()[0];
    EXPECT_EQ(drawn.kind, "polyline");
    EXPECT_EQ(drawn.transforms, 1);
    ASSERT_EQ(drawn.points.size(), 2u);
    EXPECT_TRUE(drawn.points[0].isEqualTo(OdGePoint3d(10, 20, 30)));
    const OdGeVector3d along = drawn.points[1] - drawn.points[0];
    EXPECT_GT(along.length(), 0.0);
    EXPECT_TRUE(along.isCodirectionalTo(OdGeVector3d(1, 2, 3)));
    // The placement came off again.
    EXPECT_TRUE(draw.geometry().getModelToWorldTransform().isEqualTo(OdGeMatrix3d()));
  }
}

// Each draw of a body cell and each read of body bytes loads the modeler
// module for its creator and gives the load back: however many there are,
// a module nobody else holds is unloaded afterwards, and the next run of
// the program starts from the same state.
TEST_F(DgSmartSolid, DrawingAndReadingBodiesGiveTheModulesLoadBack)
{
  const OdString name("TG_ModelerGeometry");
  ASSERT_FALSE(odrxDynamicLinker()->loadModule(name, true).isNull());
  // Loads held before this test (ours included) are taken off for the
  // test and put back at its end.
  struct Drained
  {
    const OdString& name;
    int loads = 0;
    explicit Drained(const OdString& n) : name(n)
    {
      // No pointer to the module is held across the unload that ends it.
      while (loads < 1000 && !odrxDynamicLinker()->getModule(name).isNull())
      {
        if (!odrxDynamicLinker()->unloadModule(name))
          break;
        ++loads;
      }
    }
    ~Drained()
    {
      // Our own load is not put back.
      for (int i = 1; i < loads; ++i)
        odrxDynamicLinker()->loadModule(name, true);
    }
  } drained(name);
  ASSERT_TRUE(odrxDynamicLinker()->getModule(name).isNull());

  OdSmartPtr<OdDgCellHeader3d> body = addToModel<OdDgCellHeader3d>();
  addBRepLinkage(*body, 2);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setEndPoint(OdGePoint3d(1, 0, 0));
  body->add(line.get());
  odDgWriteDgnStoreChunks(body.get(), block(100), kOdDgBRepTag1, kOdDgBRepTag2);
  for (int i = 0; i < 3; ++i)
  {
    dgntest::RecordingDraw draw;
    EXPECT_EQ(odDgDrawBRepCell(body.get(), &draw), OdDgBRepDrawOutcome::kFallBack);
    EXPECT_TRUE(odDgCreateModelerGeometry(std::vector<OdUInt8>{'7', '0', '0', ' ', '0'}).isNull());
  }
  EXPECT_TRUE(odrxDynamicLinker()->getModule(name).isNull());
}
