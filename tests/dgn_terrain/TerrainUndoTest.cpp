// Undo, redo and abort of terrain edits that were never saved: the control
// element keeps its model in memory and writes it into its X-attributes
// only when its record is written, so what undo puts back must be the
// model as it stood before the edit (vertices, triangles, features,
// string, transformation, info values), and a save after it must store
// that model.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "TerrainControlFixture.h"
#include "../dgn_testkit/DefaultModelFixture.h"
#include "../dgn_testkit/UndoKeepingHost.h"
#include "OdAnsiString.h"

using terraintest::feature;

namespace
{
// Everything a control element answers about its model, in a form that
// does not depend on the order in which triangles are rebuilt from the
// stored topology.
struct TerrainState
{
  std::vector<OdGePoint3d> vertices;
  std::multiset<std::tuple<OdUInt32, OdUInt32, OdUInt32, bool>> triangles;
  struct Feature
  {
    OdInt32 type, id;
    bool corrupted;
    std::vector<OdUInt32> indices;
    std::vector<OdGePoint3d> points;
    bool operator==(const Feature& o) const
    {
      return std::tie(type, id, corrupted, indices, points) == std::tie(o.type, o.id, o.corrupted, o.indices, o.points);
    }
  };
  std::vector<Feature> features;
  std::string text;
  OdGeMatrix3d transformation;
  OdInt32 infoInteger = 0;
  double infoReal = 0.0;

  static TerrainState of(const OdDgTerrainControlElement& c)
  {
    TerrainState s;
    s.vertices.assign(c.vertices().begin(), c.vertices().end());
    for (OdUInt32 i = 0; i < c.getTriangleCount(); ++i)
    {
      const OdDgTerrainTriangle t = c.getTriangle(i);
      const std::vector<OdUInt32> v = terraintest::turnedCorners({t.vertex0, t.vertex1, t.vertex2});
      s.triangles.emplace(v[0], v[1], v[2], t.visible);
    }
    for (OdUInt32 i = 0; i < c.getFeatureCount(); ++i)
    {
      const OdDgTerrainFeature f = c.getFeature(i);
      const OdDgTerrainIndexArray indices = f.getVertexIndices();
      const OdGePoint3dArray points = f.getPoints();
      s.features.push_back({f.getType(), f.getId(), f.isCorrupted(), {indices.begin(), indices.end()},
                            {points.begin(), points.end()}});
    }
    s.text = OdAnsiString(c.getTerrainString()).c_str();
    s.transformation = c.getTransformation();
    s.infoInteger = c.getInfoInteger();
    s.infoReal = c.getInfoReal();
    return s;
  }
  bool operator==(const TerrainState& o) const
  {
    return vertices == o.vertices && triangles == o.triangles && features == o.features && text == o.text &&
           transformation == o.transformation && infoInteger == o.infoInteger && infoReal == o.infoReal;
  }
  bool operator!=(const TerrainState& o) const { return !(*this == o); }
  // What a failed comparison prints.
  std::string summary() const
  {
    std::ostringstream out;
    out << vertices.size() << " vertices (";
    for (const OdGePoint3d& p : vertices)
      out << " " << p.x << "," << p.y << "," << p.z;
    out << "), " << triangles.size() << " triangles, " << features.size() << " features (";
    for (const Feature& f : features)
    {
      out << " " << f.type << "#" << f.id << ":";
      for (OdUInt32 i : f.indices)
        out << i << ".";
    }
    out << "), string \"" << text << "\", translation " << transformation.translation().x << ","
        << transformation.translation().y << "," << transformation.translation().z << ", info " << infoInteger
        << " " << infoReal;
    return out.str();
  }
};

::testing::AssertionResult sameState(const char*, const char*, const TerrainState& expected, const TerrainState& actual)
{
  if (expected == actual)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected.summary() << "\n  actual " << actual.summary();
}

// The vertices of an n x m grid of unit cells, x-major: the order a save
// stores them in, so that a stored model and the one in memory agree.
OdGePoint3dArray gridVertices(int n, int m, double lift)
{
  OdGePoint3dArray v;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < m; ++y)
      v.push_back(OdGePoint3d(x, y, 0.25 * x + 0.5 * y + lift));
  return v;
}

// Its cells, each split along the rising diagonal.
void addGridTriangles(OdDgTerrainControlElement& c, int n, int m)
{
  auto id = [m](int x, int y) { return static_cast<OdUInt32>(x * m + y); };
  for (int x = 0; x + 1 < n; ++x)
    for (int y = 0; y + 1 < m; ++y)
    {
      c.addTriangle(OdDgTerrainTriangle{id(x, y), id(x + 1, y), id(x + 1, y + 1), true});
      c.addTriangle(OdDgTerrainTriangle{id(x, y), id(x + 1, y + 1), id(x, y + 1), true});
    }
}

// The model every case starts from: a 3 x 4 grid (vertex x * 4 + y), a
// break line and a contour, a string, a transformation and info values.
void buildBase(OdDgTerrainControlElement& c)
{
  c.setVertices(gridVertices(3, 4, 0.0));
  addGridTriangles(c, 3, 4);
  c.addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {0, 5, 10}, 0));
  c.addFeature(feature(OdDgTerrainFeatureType::kContour, {1, 2, 6}, 1));
  c.setTerrainString(L"ground before");
  OdGeMatrix3d m;
  m.setTranslation(OdGeVector3d(10, 20, 30));
  c.setTransformation(m);
  c.setInfoInteger(7);
  c.setInfoReal(2.5);
}

// The edits undo must take back, each through the element's own
// operations. The first cell (vertices 0, 4, 5, 1) is the one flipped.
struct Edit
{
  const char* name;
  std::function<void(OdDgTerrainControlElement&)> apply;
  // Whether a save stores the edited model as it is; a save drops the
  // vertices no triangle uses.
  bool storedAsIs = true;
};
const std::vector<Edit>& edits()
{
  static const std::vector<Edit> all = {
      {"vertices raised",
       [](OdDgTerrainControlElement& c) {
         c.setVertices(gridVertices(3, 4, 5.0));
         addGridTriangles(c, 3, 4);
       }},
      {"vertices without triangles yet", [](OdDgTerrainControlElement& c) { c.setVertices(gridVertices(2, 5, 3.0)); },
       false},
      {"vertices and triangles of another grid",
       [](OdDgTerrainControlElement& c) {
         c.setVertices(gridVertices(4, 3, -1.0));
         addGridTriangles(c, 4, 3);
       }},
      {"cell diagonal flipped by setTriangle",
       [](OdDgTerrainControlElement& c) {
         c.setTriangle(0, OdDgTerrainTriangle{0, 4, 1, true});
         c.setTriangle(1, OdDgTerrainTriangle{4, 5, 1, true});
       }},
      {"cell diagonal flipped by delete and add",
       [](OdDgTerrainControlElement& c) {
         c.deleteTriangle(1);
         c.deleteTriangle(0);
         c.addTriangle(OdDgTerrainTriangle{0, 4, 1, true});
         c.addTriangle(OdDgTerrainTriangle{4, 5, 1, true});
       }},
      {"corner triangle deleted", [](OdDgTerrainControlElement& c) { c.deleteTriangle(c.getTriangleCount() - 1); }},
      {"feature added",
       [](OdDgTerrainControlElement& c) {
         c.addFeature(feature(OdDgTerrainFeatureType::kBreakLine, {3, 7, 11}, 2));
       }},
      {"feature replaced",
       [](OdDgTerrainControlElement& c) {
         c.setFeature(0, feature(OdDgTerrainFeatureType::kContour, {4, 8, 9}, 0));
       }},
      {"feature deleted", [](OdDgTerrainControlElement& c) { c.deleteFeature(0); }},
      {"terrain string", [](OdDgTerrainControlElement& c) { c.setTerrainString(L"ground after"); }},
      {"transformation",
       [](OdDgTerrainControlElement& c) {
         OdGeMatrix3d m;
         m.setToScaling(2.0);
         m.setTranslation(OdGeVector3d(-4, 5, -6));
         c.setTransformation(m);
       }},
      {"info values",
       [](OdDgTerrainControlElement& c) {
         c.setInfoInteger(-3);
         c.setInfoReal(0.125);
       }},
      {"everything at once",
       [](OdDgTerrainControlElement& c) {
         c.setVertices(gridVertices(4, 4, 1.0));
         addGridTriangles(c, 4, 4);
         c.deleteFeature(1);
         c.setFeature(0, feature(OdDgTerrainFeatureType::kBreakLine, {0, 5, 10, 15}, 0));
         c.addFeature(feature(OdDgTerrainFeatureType::kContour, {3, 6, 9, 12}, 1));
         c.setTerrainString(L"");
         OdGeMatrix3d m;
         m.setTranslation(OdGeVector3d(1, 1, 1));
         c.setTransformation(m);
         c.setInfoInteger(99);
       }},
  };
  return all;
}

class TerrainUndo : public dgntest::DefaultModelFixture
{
protected:
  // Undo goes back step after step.
  TerrainUndo() : DefaultModelFixture("vt_dgn_terrainundo") { services = dgntest::undoKeepingHost(); }

  // A control element of the model, added in a transaction of its own and
  // built there: nothing of its model is in its X-attributes yet. Like the
  // edits, a command of the host, with a top-level undo record of its own.
  OdDgTerrainControlElementPtr addBase()
  {
    db->startUndoRecord();
    db->startTransaction();
    OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
    model->addElement(c.get());
    buildBase(*c);
    db->endTransaction();
    return c;
  }
  // Where the model stands before the edit.
  enum class Base
  {
    kUnsaved,  // only in memory, never written
    kSaved,    // also in the X-attributes, written by a save to a file
    kRead      // the element read back from that file
  };
  static const char* nameOf(Base base)
  {
    return base == Base::kUnsaved ? "base unsaved" : base == Base::kSaved ? "base saved" : "base read from a file";
  }
  OdDgTerrainControlElementPtr prepare(Base base)
  {
    OdDgTerrainControlElementPtr c = addBase();
    if (base == Base::kSaved)
      throughFile("saved");
    if (base != Base::kRead)
      return c;
    db = saveAndRead("read");
    model = db->getDefaultModelId().openObject();
    EXPECT_TRUE(model.get());
    return firstControlElement(db);
  }
  static OdDgTerrainControlElementPtr firstControlElement(OdDgDatabase* d)
  {
    OdSmartPtr<OdDgModel> m = d->getDefaultModelId().openObject();
    if (m.get())
      for (const OdDgElementId& id : m->controlElementIds())
        if (OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::cast(id.openObject().get()))
          return c;
    ADD_FAILURE() << "no control element";
    return OdDgTerrainControlElementPtr();
  }
  OdDgTerrainControlElementPtr openForWrite(const OdDgTerrainControlElementPtr& c)
  {
    OdDgTerrainControlElementPtr open = OdDgTerrainControlElement::cast(db->openForWrite(c->elementId()).get());
    EXPECT_EQ(c.get(), open.get());
    return open;
  }
  // Runs `check` once for each edit on each of the bases, each time in a
  // database of its own.
  void forEachCase(std::initializer_list<Base> bases,
                   const std::function<void(const Edit&, const OdDgTerrainControlElementPtr&)>& check)
  {
    for (Base base : bases)
      for (const Edit& edit : edits())
      {
        SCOPED_TRACE(std::string(edit.name) + ", " + nameOf(base));
        SetUp();
        OdDgTerrainControlElementPtr c = prepare(base);
        ASSERT_TRUE(c.get());
        check(edit, c);
      }
  }
  // The edit in a transaction (and an undo record) of its own.
  void editInTransaction(const OdDgTerrainControlElementPtr& c, const Edit& edit)
  {
    db->startUndoRecord();
    db->startTransaction();
    edit.apply(*openForWrite(c));
    db->endTransaction();
  }
  // The control element of the database written to a file and read back.
  TerrainState throughFile(const std::string& tag)
  {
    OdDgDatabasePtr back = saveAndRead(tag);
    OdDgTerrainControlElementPtr read = firstControlElement(back);
    return read.get() ? TerrainState::of(*read) : TerrainState();
  }
};
} // namespace

TEST_F(TerrainUndo, TheBaseModelIsWhatIsBuiltAndWhatASaveStores)
{
  // The comparisons below rely on the base reading the same from memory
  // and from a file.
  OdDgTerrainControlElementPtr c = addBase();
  const TerrainState base = TerrainState::of(*c);
  EXPECT_EQ(12u, base.vertices.size());
  EXPECT_EQ(12u, base.triangles.size());
  EXPECT_EQ(2u, base.features.size());
  EXPECT_EQ("ground before", base.text);
  EXPECT_EQ(7, base.infoInteger);
  EXPECT_PRED_FORMAT2(sameState, base, throughFile("base"));
  EXPECT_PRED_FORMAT2(sameState, base, TerrainState::of(*c));
}

TEST_F(TerrainUndo, UndoTakesAnUnsavedEditBackAndRedoBringsItAgain)
{
  forEachCase({Base::kUnsaved, Base::kSaved, Base::kRead},
              [&](const Edit& edit, const OdDgTerrainControlElementPtr& c) {
    const TerrainState before = TerrainState::of(*c);
    editInTransaction(c, edit);
    const TerrainState after = TerrainState::of(*c);
    ASSERT_NE(before, after);

    db->undo();
    EXPECT_PRED_FORMAT2(sameState, before, TerrainState::of(*c));
    ASSERT_TRUE(db->hasRedo());
    db->redo();
    EXPECT_PRED_FORMAT2(sameState, after, TerrainState::of(*c));
    db->undo();
    EXPECT_PRED_FORMAT2(sameState, before, TerrainState::of(*c));
    // A save now stores the model as it was before the edit.
    EXPECT_PRED_FORMAT2(sameState, before, throughFile("undone"));
    EXPECT_PRED_FORMAT2(sameState, before, TerrainState::of(*c));
    // And the edit done again is saved as the edit.
    db->redo();
    const TerrainState redone = throughFile("redone");
    EXPECT_PRED_FORMAT2(sameState, TerrainState::of(*c), redone);
    if (edit.storedAsIs)
    {
      EXPECT_PRED_FORMAT2(sameState, after, redone);
    }
    else
    {
      EXPECT_TRUE(redone.vertices.empty());
    }
  });
}

TEST_F(TerrainUndo, AnAbortedTransactionLeavesTheModelAsItWas)
{
  forEachCase({Base::kUnsaved, Base::kRead}, [&](const Edit& edit, const OdDgTerrainControlElementPtr& c) {
    const TerrainState before = TerrainState::of(*c);
    db->startTransaction();
    edit.apply(*openForWrite(c));
    ASSERT_NE(before, TerrainState::of(*c));
    db->abortTransaction();
    EXPECT_PRED_FORMAT2(sameState, before, TerrainState::of(*c));
    EXPECT_PRED_FORMAT2(sameState, before, throughFile("aborted"));
  });
}

TEST_F(TerrainUndo, EditsOfSuccessiveTransactionsAreUndoneAndRedoneOneAtATime)
{
  // None of the states is saved in between: each undo image must hold the
  // model the transaction before left in memory.
  OdDgTerrainControlElementPtr c = addBase();
  std::vector<TerrainState> states = {TerrainState::of(*c)};
  const std::vector<Edit>& all = edits();
  for (const char* name : {"terrain string", "vertices raised", "feature added", "transformation",
                           "cell diagonal flipped by setTriangle", "info values"})
  {
    const auto edit = std::find_if(all.begin(), all.end(), [&](const Edit& e) { return std::string(e.name) == name; });
    ASSERT_NE(all.end(), edit);
    editInTransaction(c, *edit);
    states.push_back(TerrainState::of(*c));
    ASSERT_NE(states[states.size() - 2], states.back()) << name;
  }
  for (std::size_t k = states.size() - 1; k > 0; --k)
  {
    SCOPED_TRACE(k);
    db->undo();
    EXPECT_PRED_FORMAT2(sameState, states[k - 1], TerrainState::of(*c));
  }
  EXPECT_PRED_FORMAT2(sameState, states.front(), throughFile("first"));
  for (std::size_t k = 1; k < states.size(); ++k)
  {
    SCOPED_TRACE(k);
    db->redo();
    EXPECT_PRED_FORMAT2(sameState, states[k], TerrainState::of(*c));
  }
  EXPECT_PRED_FORMAT2(sameState, states.back(), throughFile("last"));
}


TEST_F(TerrainUndo, TheUndoImageLeavesTheModelInItsOwnOrder)
{
  // Vertices in an order of the caller's own, one of them used by no
  // triangle yet. The image taken at the first change of a transaction
  // must neither renumber them (the caller's indexes stay valid) nor drop
  // the unused one; a save still stores them in the stored order.
  db->startTransaction();
  OdDgTerrainControlElementPtr c = OdDgTerrainControlElement::createObject();
  model->addElement(c.get());
  OdGePoint3dArray v;
  for (const OdGePoint3d& p : {OdGePoint3d(2, 0, 1), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 2), OdGePoint3d(0, 1, 3),
                               OdGePoint3d(5, 5, 9)})
    v.push_back(p);
  c->setVertices(v);
  c->addTriangle(OdDgTerrainTriangle{1, 0, 2, true});
  c->addTriangle(OdDgTerrainTriangle{1, 2, 3, true});
  db->endTransaction();
  const TerrainState before = TerrainState::of(*c);

  db->startUndoRecord();
  db->startTransaction();
  openForWrite(c)->addTriangle(OdDgTerrainTriangle{0, 4, 2, true});
  db->endTransaction();
  const TerrainState after = TerrainState::of(*c);
  EXPECT_EQ(before.vertices, after.vertices);
  EXPECT_EQ(1u, after.triangles.count(std::make_tuple(0u, 4u, 2u, true)));

  db->undo();
  EXPECT_PRED_FORMAT2(sameState, before, TerrainState::of(*c));
  db->redo();
  EXPECT_PRED_FORMAT2(sameState, after, TerrainState::of(*c));
  db->undo();
  const TerrainState stored = throughFile("order");
  const std::vector<OdGePoint3d> byXThenY = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 3), OdGePoint3d(1, 1, 2),
                                             OdGePoint3d(2, 0, 1)};
  EXPECT_EQ(byXThenY, stored.vertices);
  EXPECT_EQ(2u, stored.triangles.size());
  // A save renumbers the model in memory too.
  EXPECT_PRED_FORMAT2(sameState, stored, TerrainState::of(*c));
}

TEST_F(TerrainUndo, APlacementGivenThroughTheTerrainElementIsUndoneAndRedoneOnBoth)
{
  // The terrain element hands its placement to the control element it
  // names: undo must take it back from both, and redo give it to both.
  const OdGeMatrix3d placed = OdGeMatrix3d::translation(OdGeVector3d(5, 6, 7));
  const struct
  {
    const char* what;
    std::function<void(OdDgTerrain&, const OdDgElementId&)> change;
    OdGeMatrix3d expected;
  } cases[] = {
      {"the terrain's setter", [&](OdDgTerrain& t, const OdDgElementId&) { t.setTransformation(placed); }, placed},
      {"a transform of the terrain",
       [&](OdDgTerrain& t, const OdDgElementId&) { EXPECT_EQ(eOk, t.transformBy(placed)); }, placed},
      {"linking a terrain placed before",
       [&](OdDgTerrain& t, const OdDgElementId& control) {
         t.setTerrainControlElementId(OdDgElementId());
         t.setTransformation(placed);
         t.setTerrainControlElementId(control);
       },
       placed},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    SetUp();
    db->startTransaction();
    OdDgTerrainControlElementPtr control = OdDgTerrainControlElement::createObject();
    const OdDgElementId controlId = model->addElement(control.get());
    buildBase(*control);
    OdDgTerrainPtr terrain = OdDgTerrain::createObject();
    model->addElement(terrain.get());
    terrain->setTerrainControlElementId(controlId);
    db->endTransaction();
    const OdGeMatrix3d before = control->getTransformation();
    ASSERT_TRUE(before.isEqualTo(terrain->getTransformation()));
    const TerrainState model = TerrainState::of(*control);

    db->startUndoRecord();
    db->startTransaction();
    c.change(*OdDgTerrain::cast(db->openForWrite(terrain->elementId()).get()), controlId);
    db->endTransaction();
    auto expectPlacement = [&](const OdGeMatrix3d& m) {
      EXPECT_TRUE(control->getTransformation().isEqualTo(m)) << control->getTransformation().translation().x;
      EXPECT_TRUE(terrain->getTransformation().isEqualTo(m)) << terrain->getTransformation().translation().x;
    };
    expectPlacement(c.expected);
    db->undo();
    expectPlacement(before);
    EXPECT_PRED_FORMAT2(sameState, model, TerrainState::of(*control));
    db->redo();
    expectPlacement(c.expected);
    db->undo();
    expectPlacement(before);
  }
}
