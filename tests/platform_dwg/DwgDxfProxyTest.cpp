// Records without a DWG form of their own (solids, regions, meshes, lights,
// underlays and their definitions, large radial dimensions, shapes whose
// shape file is not found, kinds nobody here knows) survive a DWG copy: the
// writer keeps each as a proxy carrying its DXF groups, the reader makes the
// record again from them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DbDxfText.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "dwg/DwgDrawing.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace {

OdDbDatabasePtr drawing(const std::string& entities, const std::string& objects)
{
  const std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                          "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n"
                          "0\nSECTION\n2\nOBJECTS\n" + objects + "0\nENDSEC\n0\nEOF\n";
  OdDbAuditInfo audit;
  return odDbReadDxf(dxf.data(), dxf.size(), &audit);
}

// The drawing as "code=value;" pairs (both trimmed), as a 2010 DXF file
// holds it.
std::string groupsOf(OdDbDatabase* pDb)
{
  std::istringstream in(odDbWriteDxf(pDb, false, OdDb::vAC24));
  std::string code, value, out;
  while (std::getline(in, code) && std::getline(in, value))
    out += std::to_string(std::atoi(code.c_str())) + "=" + std::string(odDbDxfTrimmed(value)) + ";";
  return out;
}

struct Case
{
  const char* name;
  const char* entities;
  const char* objects;
  std::vector<const char*> expected;             // what the copy read back holds
};

const Case kCases[] = {
  {"solid with its modeller data",
   "0\n3DSOLID\n5\nA1\n8\nWALLS\n100\nAcDbEntity\n8\nWALLS\n100\nAcDbModelerGeometry\n70\n1\n1\nkoo gj n o\n"
   "3\nni ^ *+0;:,4\n1\n=0;& {rn {n |\n100\nAcDb3dSolid\n350\n0\n",
   "",
   {"0=3DSOLID;5=A1;", "8=WALLS;", "100=AcDbModelerGeometry;70=1;1=koo gj n o;3=ni ^ *+0;:,4;1==0;& {rn {n |;"}},
  {"region", "0\nREGION\n5\nA2\n100\nAcDbEntity\n8\n0\n100\nAcDbModelerGeometry\n70\n1\n1\n300/ {rn {rn\n", "",
   {"0=REGION;5=A2;", "70=1;1=300/ {rn {rn;"}},
  {"body", "0\nBODY\n5\nA3\n100\nAcDbEntity\n8\n0\n100\nAcDbModelerGeometry\n70\n1\n1\n3*2/ {rn\n", "",
   {"0=BODY;5=A3;", "1=3*2/ {rn;"}},
  {"mesh",
   "0\nMESH\n5\nA4\n100\nAcDbEntity\n8\n0\n100\nAcDbSubDMesh\n71\n2\n72\n0\n91\n0\n92\n3\n"
   "10\n0\n20\n0\n30\n0\n10\n1\n20\n0\n30\n0\n10\n0\n20\n1\n30\n0\n93\n4\n90\n3\n90\n0\n90\n1\n90\n2\n"
   "94\n0\n95\n0\n90\n0\n",
   "",
   {"0=MESH;5=A4;", "100=AcDbSubDMesh;71=2;72=0;91=0;92=3;10=0;20=0;30=0;10=1;20=0;30=0;10=0;20=1;30=0;93=4;"}},
  {"light",
   "0\nLIGHT\n5\nA5\n100\nAcDbEntity\n8\nLIGHTS\n100\nAcDbLight\n90\n1\n1\nPointlight1\n70\n1\n290\n1\n"
   "10\n3\n20\n4\n30\n5\n40\n1.5\n",
   "",
   {"0=LIGHT;5=A5;", "1=Pointlight1;70=1;290=1;10=3;20=4;30=5;40=1.5;"}},
  {"underlay with its definition",
   "0\nPDFUNDERLAY\n5\nA6\n100\nAcDbEntity\n8\n0\n100\nAcDbUnderlayReference\n340\nB1\n10\n1\n20\n2\n30\n0\n"
   "41\n1\n42\n1\n43\n1\n280\n2\n",
   "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nDEFS\n350\nB1\n"
   "0\nPDFDEFINITION\n5\nB1\n330\nC\n100\nAcDbUnderlayDefinition\n1\nplan.pdf\n2\n1\n",
   {"0=PDFUNDERLAY;5=A6;", "100=AcDbUnderlayReference;340=B1;10=1;20=2;",
    "0=PDFDEFINITION;5=B1;", "1=plan.pdf;2=1;"}},
  {"large radial dimension",
   "0\nLARGE_RADIAL_DIMENSION\n5\nA7\n100\nAcDbEntity\n8\n0\n100\nAcDbDimension\n2\n*D1\n10\n5\n20\n5\n30\n0\n"
   "70\n9\n1\n\n100\nAcDbRadialDimensionLarge\n13\n1\n23\n1\n33\n0\n14\n2\n24\n2\n34\n0\n15\n3\n25\n3\n35\n0\n40\n0.5\n",
   "",
   {"0=LARGE_RADIAL_DIMENSION;5=A7;", "100=AcDbRadialDimensionLarge;13=1;23=1;33=0;14=2;24=2;34=0;"}},
  {"shape whose shape file is not found",
   "0\nSHAPE\n5\nA8\n100\nAcDbEntity\n8\n0\n100\nAcDbShape\n10\n7\n20\n8\n30\n0\n40\n2\n2\nTRACK1\n", "",
   {"0=SHAPE;5=A8;", "10=7;20=8;30=0;40=2;2=TRACK1;"}},
  {"kind nobody here knows, with a text beyond ASCII",
   // An R2000 file's texts are in its code page (Western here).
   "0\nACME_WIDGET\n5\nA9\n100\nAcDbEntity\n8\n0\n100\nAcmeWidget\n1\nRa\xe7 \x80\n10\n1.25\n20\n2\n330\nB1\n",
   "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nDEFS\n350\nB1\n"
   "0\nPDFDEFINITION\n5\nB1\n330\nC\n100\nAcDbUnderlayDefinition\n1\nplan.pdf\n2\n1\n",
   {"0=ACME_WIDGET;5=A9;", "100=AcmeWidget;1=Ra\xc3\xa7 \xe2\x82\xac;10=1.25;20=2;330=B1;"}},
};

class DwgDxfProxy : public ::testing::TestWithParam<OdDb::DwgVersion>
{
};

TEST_P(DwgDxfProxy, RecordsWithoutADwgFormComeBackWhole)
{
  for (const Case& c : kCases)
  {
    SCOPED_TRACE(c.name);
    OdDbDatabasePtr pDb = drawing(c.entities, c.objects);
    const DwgWriteResult written = odDbWriteDwg(pDb.get(), GetParam());
    OdDbAuditInfo audit;
    OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size(), &audit);
    const std::string back = groupsOf(pCopy.get());
    for (const char* text : c.expected)
      EXPECT_NE(back.find(text), std::string::npos) << text << "\n" << back.substr(back.find("ENTITIES"), 1200);
    // The copy says how it kept them, by kind ("0=KIND;...").
    const std::string first = c.expected.front();
    const std::string kind = " " + first.substr(2, first.find(';') - 2);
    bool noted = false;
    for (const std::string& note : written.notes)
      noted = noted || (note.find("saved as proxies that keep their DXF data") != std::string::npos &&
                        note.find(kind) != std::string::npos);
    EXPECT_TRUE(noted) << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, DwgDxfProxy,
                         ::testing::Values(OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC27, OdDb::vAC32));

// The data form reads back what it was made of; cut or altered bytes are
// refused whole, so the object stays a proxy.
TEST(DwgDxfProxyData, ReadsBackWhatItHoldsAndRefusesDamage)
{
  const std::vector<DwgGroup> groups = {{100, "AcDbSubDMesh"}, {71, "2"}, {1, ""}, {1071, "x"}};
  std::vector<DwgGroup> back;
  ASSERT_FALSE(dwgReadDxfProxyData(dwgDxfProxyData(groups), back));   // 1071 is extended data
  const std::vector<DwgGroup> own(groups.begin(), groups.begin() + 3);
  const std::string bytes = dwgDxfProxyData(own);
  ASSERT_TRUE(dwgReadDxfProxyData(bytes, back));
  ASSERT_EQ(back.size(), own.size());
  for (std::size_t k = 0; k < own.size(); ++k)
  {
    EXPECT_EQ(back[k].code, own[k].code);
    EXPECT_EQ(back[k].value, own[k].value);
  }
  // Padding after the counted bytes (the bits of the object end there) is
  // not part of the data.
  EXPECT_TRUE(dwgReadDxfProxyData(bytes + std::string(3, '\0'), back));
  EXPECT_EQ(back.size(), own.size());

  struct Damaged
  {
    const char* name;
    std::string bytes;
  };
  std::string longer = bytes;
  longer[0] = static_cast<char>(longer[0] + 1);
  std::string codeZero = bytes;
  codeZero[4] = 0;
  codeZero[5] = 0;
  const Damaged damaged[] = {
    {"empty", std::string()},
    {"count only", bytes.substr(0, 3)},
    {"count beyond the bytes", longer},
    {"cut inside a value", bytes.substr(0, bytes.size() - 1)},
    {"a record start inside the record", codeZero},
  };
  for (const Damaged& d : damaged)
  {
    SCOPED_TRACE(d.name);
    EXPECT_FALSE(dwgReadDxfProxyData(d.bytes, back));
    EXPECT_TRUE(back.empty());
  }
}

} // namespace
