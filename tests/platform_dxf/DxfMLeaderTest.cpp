// Multileaders built in code: the leader lines, landing, text and arrow
// settings come back from the multileader itself, from ezdxf reading the
// written file and from our own reader.

#include "DxfTestSupport.h"

#include <functional>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbMLeaderStyle.h"
#include "OdError.h"
#include "OdGeExtents3d.h"

using namespace dxftest;

namespace
{
// Runs the action and turns a thrown OdError into its code, so that a refused call can be compared
// with an expected value. A call that returns normally counts as eOk, and a value it returns is
// dropped by the void function type: only thrown errors are seen here. Other exception types pass
// through to the test framework.
OdResult errorOf(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Holds one new database per test, with makeLeader as the common starting point. The values set
// there are repeated as expectations in the tests, also inside the text sought in ezdxf's output,
// so a change in one place needs the other.
class DxfMLeader : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here keeps the test body from running, so every test of the fixture needs
    // ezdxf, even those that never start Python.
    ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
    m_pDb = m_services.createDatabase(true, OdDb::kMetric);
  }

  // A leader from (0, 0) over (5, 5) to (10, 5) with a two-line text right
  // of its end.
  OdDbMLeaderPtr makeLeader(OdDbObjectId& id)
  {
    OdDbBlockTableRecordPtr pSpace = m_pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbMLeaderPtr pLeader = OdDbMLeader::createObject();
    pLeader->setDatabaseDefaults(m_pDb);
    pLeader->setPlane(OdGePlane(OdGePoint3d(), OdGeVector3d::kZAxis));
    OdDbMTextPtr pText = OdDbMText::createObject();
    pText->setDatabaseDefaults(m_pDb);
    // The C++ literal holds a single backslash: \P is the paragraph break of MTEXT, which makes
    // two lines out of one string.
    pText->setContents(OdString(L"FIRST\\PSECOND"));
    pText->setLocation(OdGePoint3d(12, 6, 0));
    pText->setTextHeight(2.0);
    pText->setAttachment(OdDbMText::kTopLeft);
    pLeader->setContentType(OdDbMLeaderStyle::kMTextContent);
    pLeader->setMText(pText);
    pLeader->setTextHeight(2.0);
    // Starts at -1 so that the check for 0 proves the index was written by addLeaderLine.
    int line = -1;
    pLeader->addLeaderLine(OdGePoint3d(10, 5, 0), line);
    EXPECT_EQ(line, 0);
    pLeader->setDoglegLength(line, 1.5);
    // The line grows from its end backwards: (10,5) is there already, (5,5) and then (1,1) go in
    // front of it, and setFirstVertex replaces (1,1) by (0,0). The result is (0,0), (5,5), (10,5):
    // three vertices, not four.
    pLeader->addFirstVertex(line, OdGePoint3d(5, 5, 0));
    pLeader->addFirstVertex(line, OdGePoint3d(1, 1, 0));
    pLeader->setFirstVertex(line, OdGePoint3d(0, 0, 0));
    pLeader->setTextAngleType(OdDbMLeaderStyle::kHorizontalAngle);
    // The two sides get different kinds, so a setter that let the later right-hand call overwrite
    // the left one would show when the left side is read back.
    pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentBottomLine, OdDbMLeaderStyle::kLeftLeader);
    pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentMiddleOfTop, OdDbMLeaderStyle::kRightLeader);
    pLeader->setEnableFrameText(true);
    pLeader->setArrowSize(0.75);
    pLeader->setLandingGap(0.5);
    pLeader->setLeaderLineType(OdDbMLeaderStyle::kSplineLeader);
    id = pSpace->appendOdDbEntity(pLeader);
    return pLeader;
  }

  // Declared before the database, so it is destroyed after it: members go in reverse order.
  OdDbHostAppServices m_services;
  OdDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(DxfMLeader, SettersReadBack)
{
  OdDbObjectId id;
  OdDbMLeaderPtr pLeader = makeLeader(id);
  ASSERT_EQ(pLeader->numLeaderLines(), 1);
  ASSERT_EQ(pLeader->numVertices(0), 3);
  EXPECT_EQ(pLeader->firstVertex(0), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(pLeader->lastVertex(0), OdGePoint3d(10, 5, 0));
  EXPECT_DOUBLE_EQ(pLeader->doglegLength(0), 1.5);
  EXPECT_EQ(pLeader->textContents(), OdString(L"FIRST\\PSECOND"));
  EXPECT_EQ(pLeader->textLocation(), OdGePoint3d(12, 6, 0));
  EXPECT_DOUBLE_EQ(pLeader->textHeight(), 2.0);
  EXPECT_EQ(pLeader->contentType(), OdDbMLeaderStyle::kMTextContent);
  EXPECT_EQ(pLeader->leaderLineType(), OdDbMLeaderStyle::kSplineLeader);
  EXPECT_EQ(pLeader->textAttachmentType(OdDbMLeaderStyle::kLeftLeader), OdDbMLeaderStyle::kAttachmentBottomLine);
  EXPECT_TRUE(pLeader->enableFrameText());
  EXPECT_DOUBLE_EQ(pLeader->arrowSize(), 0.75);
  EXPECT_DOUBLE_EQ(pLeader->landingGap(), 0.5);
  // The text lies right of the last vertex: the landing runs along +x.
  const auto landings = pLeader->landings();
  ASSERT_EQ(landings.size(), 1u);
  // The end of the landing is the last vertex moved by the dogleg length: 10 + 1.5 = 11.5, at the
  // same height.
  EXPECT_EQ(landings[0].second, OdGePoint3d(11.5, 5, 0));
  OdDbMTextPtr pText = pLeader->mtext();
  ASSERT_FALSE(pText.isNull());
  EXPECT_EQ(pText->attachment(), OdDbMText::kTopLeft);
  // Drawn as its leader's two lines, the arrowhead (a closed filled one
  // with its tip at the first vertex), the landing and the text.
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(pLeader->explode(pieces), eOk);
  // Three vertices give two segments, so the count is 2 + 1 arrowhead + 1 landing + 1 text = 5.
  // The arrowhead is taken by position below, behind the segments at 0 and 1.
  ASSERT_EQ(pieces.size(), 5u);
  OdDbSolidPtr pArrow = OdDbSolid::cast(pieces[2].get());
  ASSERT_FALSE(pArrow.isNull());
  OdGePoint3d tip;
  pArrow->getPointAt(0, tip);
  EXPECT_EQ(tip, OdGePoint3d(0, 0, 0));
  // The extents hold the whole text, not only where it is placed.
  OdGeExtents3d all, text;
  ASSERT_EQ(pLeader->getGeomExtents(all), eOk);
  ASSERT_EQ(pText->getGeomExtents(text), eOk);
  // Placed by its top left corner, the text spreads to the right and downwards, so the largest x
  // and the smallest y are the sides that matter.
  EXPECT_GE(all.maxPoint().x, text.maxPoint().x);
  EXPECT_LE(all.minPoint().y, text.minPoint().y);
  // Guards the comparisons above against a text box shrunk to its insertion point: the text must
  // reach beyond x = 18, more than three text heights from where it starts.
  EXPECT_GT(text.maxPoint().x, 12.0 + 2.0 * 3);
}

TEST_F(DxfMLeader, RefusedValues)
{
  OdDbObjectId id;
  OdDbMLeaderPtr pLeader = makeLeader(id);
  struct Case
  {
    const char* what;
    std::function<void()> action;
    OdResult expected;
  };
  // All cases act on the same leader, one after the other. Its only line has index 0, so 3 and -1
  // lie on either side of the valid range. The middle kind belongs to the left and right sides,
  // the centre kind to top and bottom.
  const Case cases[] = {
      {"a line that does not exist", [&] { pLeader->setFirstVertex(3, OdGePoint3d()); }, eInvalidIndex},
      {"a negative index", [&] { pLeader->doglegLength(-1); }, eInvalidIndex},
      {"a negative dogleg", [&] { pLeader->setDoglegLength(0, -1.0); }, eInvalidInput},
      {"a zero text height", [&] { pLeader->setTextHeight(0.0); }, eInvalidInput},
      {"a horizontal kind on top",
       [&] { pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kTopLeader); },
       eInvalidInput},
      {"a centre kind on the left",
       [&] { pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentCenter, OdDbMLeaderStyle::kLeftLeader); },
       eInvalidInput},
      {"no side",
       [&] { pLeader->setTextAttachmentType(OdDbMLeaderStyle::kAttachmentMiddle, OdDbMLeaderStyle::kUnknownLeader); },
       eInvalidInput},
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf(c.action), c.expected) << c.what;
  EXPECT_EQ(pLeader->numVertices(0), 3) << "a refused change leaves the leader as it was";
}

TEST_F(DxfMLeader, WrittenFileReadsInEzdxfAndBack)
{
  OdDbObjectId id;
  {
    // The inner scope lets go of the leaders and of the model space opened for writing before the
    // drawing is written out.
    OdDbMLeaderPtr pLeader = makeLeader(id);
    // A second line without text would make no sense here; a second
    // leader without content does.
    OdDbBlockTableRecordPtr pSpace = m_pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbMLeaderPtr pBare = OdDbMLeader::createObject();
    pBare->setDatabaseDefaults(m_pDb);
    pBare->setContentType(OdDbMLeaderStyle::kNoneContent);
    int line = -1;
    // Here the line grows forwards: (0,10) stays first and addLastVertex puts (4,14) behind it.
    pBare->addLeaderLine(OdGePoint3d(0, 10, 0), line);
    pBare->addLastVertex(line, OdGePoint3d(4, 14, 0));
    // Zero is a valid dogleg length; only a negative one is refused.
    pBare->setDoglegLength(line, 0);
    pSpace->appendOdDbEntity(pBare);
  }
  const std::string path = tempDir() + "/mleader_out.dxf";
  writeBytes(path, odDbWriteDxf(m_pDb, false, OdDb::kDHL_CURRENT));
  const std::string script = tempDir() + "/mleader_out.py";
  // The raw string reaches Python as it stands, so its lines must keep their indentation. The
  // order and wording of the prints are matched literally below, and rounding to three places
  // keeps floating point noise out of them.
  writeBytes(script, R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
for m in doc.modelspace().query('MULTILEADER'):
    c = m.context
    print('content', m.dxf.content_type, 'type', m.dxf.leader_type, 'frame', m.dxf.has_text_frame)
    for leader in c.leaders:
        for line in leader.lines:
            print('line', [tuple(round(v, 3) for v in p) for p in line.vertices])
        print('dogleg', round(leader.dogleg_length, 3), tuple(round(v, 3) for v in leader.dogleg_vector))
    if c.mtext is not None:
        print('text', repr(c.mtext.default_content), tuple(round(v, 3) for v in c.mtext.insert), round(c.char_height, 3))
    print('arrow', round(c.arrow_head_size, 3), 'left', m.dxf.text_left_attachment_type)
    print('pieces', len(list(m.virtual_entities())))
auditor = doc.audit()
print('errors', len(auditor.errors))
)");
  // Error output is joined to the normal output, so that a Python traceback lands in the text
  // searched below.
  const std::string out = run(std::string(kPython) + " '" + script + "' '" + path + "' 2>&1");
  // Python's repr doubles the backslash of the text, and the C++ literal doubles each of those
  // again, hence four.
  EXPECT_NE(out.find("content 2 type 2 frame 1\nline [(0.0, 0.0, 0.0), (5.0, 5.0, 0.0), (10.0, 5.0, 0.0)]\n"
                     "dogleg 1.5 (1.0, 0.0, 0.0)\ntext 'FIRST\\\\PSECOND' (12.0, 6.0, 0.0) 2.0\narrow 0.75 left 5"),
            std::string::npos)
      << out;
  // No line type was set on this leader, so it comes out as type 1, where the spline leader above
  // gives 2.
  EXPECT_NE(out.find("content 0 type 1 frame 0\nline [(0.0, 10.0, 0.0), (4.0, 14.0, 0.0)]\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
  // Printed last by the script, so finding it also shows that the script ran to its end.
  EXPECT_NE(out.find("errors 0"), std::string::npos) << out;

  OdDbDatabasePtr pBack = m_services.readFile(OdString(path.c_str()));
  ASSERT_FALSE(pBack.isNull());
  OdDbBlockTableRecordPtr pSpace = pBack->getModelSpaceId().safeOpenObject();
  int leaders = 0;
  for (OdDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
  {
    // The cast gives null for any other kind of entity, so that test must come before the content
    // type is asked for. The leader without content is passed over too.
    OdDbMLeaderPtr pLeader = OdDbMLeader::cast(it->entity().get());
    if (pLeader.isNull() || pLeader->contentType() != OdDbMLeaderStyle::kMTextContent)
      continue;
    ++leaders;
    EXPECT_EQ(pLeader->numVertices(0), 3);
    EXPECT_DOUBLE_EQ(pLeader->doglegLength(0), 1.5);
    EXPECT_EQ(pLeader->textContents(), OdString(L"FIRST\\PSECOND"));
  }
  // Without this count the checks inside the loop could pass by never running.
  EXPECT_EQ(leaders, 1);
}

namespace
{
// A multileader whose record ends inside its context data: reading its
// layout passes over groups to the record's end and not beyond (the
// sanitizer build sees a read past the groups).
TEST(DxfMLeaderCut, ARecordEndingInItsContextDataReadsNoFurther)
{
  std::string d;
  // Appends one group to the text: the code on a line, the value on the next.
  auto g = [&d](int code, const std::string& value) { d += std::to_string(code) + "\n" + value + "\n"; };
  g(0, "SECTION");
  g(2, "HEADER");
  g(9, "$ACADVER");
  g(1, "AC1021");
  g(0, "ENDSEC");
  g(0, "SECTION");
  g(2, "ENTITIES");
  g(0, "MULTILEADER");
  g(5, "4A6");
  g(100, "AcDbEntity");
  g(8, "0");
  g(100, "AcDbMLeader");
  // Opens the context data, which no later group closes: the 40 is the record's last group, as the
  // 0 after it already begins ENDSEC.
  g(300, "CONTEXT_DATA{");
  g(40, "1.0");
  g(0, "ENDSEC");
  g(0, "EOF");
  const std::string path = tempDir() + "/cut_mleader.dxf";
  writeBytes(path, d);
  OdDbHostAppServices services;
  OdDbDatabasePtr pDb = services.readFile(OdString(path.c_str(), CP_UTF_8));
  OdDbBlockTableRecordPtr pSpace = pDb->getModelSpaceId().safeOpenObject();
  int leaders = 0;
  for (OdDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
  {
    OdDbMLeaderPtr pLeader = OdDbMLeader::cast(it->objectId().openObject().get());
    if (pLeader.isNull())
      continue;
    ++leaders;
    // Neither call's result is checked: what matters is that both come back after working on the
    // incomplete data.
    OdRxObjectPtrArray pieces;
    pLeader->explode(pieces);
    OdGeExtents3d box;
    pLeader->getGeomExtents(box);
  }
  // The cut record must still arrive as one multileader, or the calls above would not have been
  // exercised.
  EXPECT_EQ(leaders, 1);
}
} // namespace
