// The records of the V7 drawings of the test data converted one by one:
// every line string, shape, curve, complex header, arc and B-spline curve
// outside a complex chain, shape or solid becomes the V8 element of its
// type, as many as their headers, with the record's geometry.
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/V7TestFiles.h"
#include "V7LinearFixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "OdGeKnotVector.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineCurveElements.h"
#include "geometry/DgLinearElements.h"
#include "v7io/bspline/IsffBSpline.h"
#include "v7io/linear/IsffLinear.h"
#include "v7tov8/bspline/V7BSpline.h"
#include "v7tov8/linear/V7Linear.h"

using namespace v7lin;

namespace
{
// Non-deleted elements of each type outside complex chains, shapes,
// surfaces and solids, by their headers alone.
std::map<int, int> headerCounts(const std::vector<std::uint8_t>& b)
{
  // Reads a little-endian 16-bit word. A position past the end gives 0, so a component count cut
  // off by the end of the file opens nothing.
  auto word = [&](std::size_t at) { return at + 1 < b.size() ? std::uint16_t(b[at] | (b[at + 1] << 8)) : std::uint16_t(0); };
  std::map<int, int> counts;
  // Components still to come for each complex element now open, the outermost first.
  std::vector<int> open;
  for (std::size_t pos = 0; pos + 4 <= b.size();)
  {
    const std::uint16_t w0 = word(pos), w1 = word(pos + 2);
    // The type is in bits 8 to 14 of the first word; bit 15, masked off here, marks a deleted
    // element.
    const int type = (w0 >> 8) & 0x7F;
    if (w0 == 0xFFFF || type == 127)
      break;
    // A deleted element is neither counted nor taken from the open counts, but its length is still
    // stepped over below.
    if (!(w0 & 0x8000))
    {
      // Must be taken before the counts go down: the last component brings its parent's count to 0
      // and closes it, and would otherwise pass for an element outside.
      const bool inside = !open.empty();
      // Each open count takes the element, whatever its depth. A solid of 3 holding a chain of 2
      // lines goes from 3 to 2 at the chain, which opens with 2; the two lines then bring both
      // counts to 0 together.
      for (int& left : open)
        --left;
      while (!open.empty() && open.back() <= 0)
        open.pop_back();
      if (!inside)
        ++counts[type];
      // Pushed after the counts were lowered, so that a header does not count as its own
      // component. An element with no components opens nothing.
      if ((type == 12 || type == 14 || type == 18 || type == 19) && word(pos + 38) > 0)
        open.push_back(word(pos + 38));
    }
    // The second word gives the length in 16-bit words after the first two, so even a length of 0
    // moves the walk on by 4 bytes.
    pos += 4 + 2 * std::size_t(w1);
  }
  return counts;
}

// Walks a record tree, converts what lies outside complex elements and compares each result with
// its record. A failed ASSERT in a check leaves only that check, so the walk goes on and one run
// can report several bad elements.
class V7LinearRealConversions : public dbtest::FreshDatabase
{
protected:
  // Converts the records of `list` outside complex elements, checking each
  // element against its record, and counts the V8 element types.
  void convertAll(CIsffRecordsList& list, bool is3d, bool insideComplex, std::map<int, int>& v8Types,
                  const std::string& path)
  {
    for (OdUInt32 i = 0; i < list.getCount(); ++i)
    {
      CRecHeader* record = list.getAt(i);
      if (!record)
        continue;
      const int type = record->getType();
      // Components of a complex element are not converted on their own, just as the header count
      // leaves them out; the walk still goes down through them.
      if (!insideComplex)
      {
        OdDgElementPtr e;
        switch (type)
        {
        case 4: case 6: case 11:
          e = is3d ? odDgV7ConvertLineString3d(record) : odDgV7ConvertLineString2d(record);
          checkVertices(*dynamic_cast<CIsffShape*>(record), e, is3d, path);
          break;
        case 12: case 14:
          // For complex headers no geometry is compared; they are checked only through the count
          // of the resulting types.
          e = odDgV7ConvertComplexHeader(record);
          break;
        case 16:
          e = is3d ? odDgV7ConvertArc3d(record) : odDgV7ConvertArc2d(record);
          checkArc(*dynamic_cast<CIsffArc*>(record), e, is3d, path);
          break;
        case 27:
          e = is3d ? OdDgDgnV7ToV8Converter::convertBSplineCurve3d(record, db.get()) : OdDgDgnV7ToV8Converter::convertBSplineCurve2d(record, db.get());
          checkPoles(*dynamic_cast<CIsffBSplineCurve*>(record), e, is3d, path);
          break;
        default:
          break;
        }
        // Counted under the type of the V8 element, not of the record. A shape that became a line
        // string would leave type 6 one short and type 4 one over. A null result is not counted
        // and shows as a shortfall.
        if (!e.isNull())
          ++v8Types[e->getElementType()];
      }
      // Once set, the inside flag stays set for deeper levels. Components of other types of record
      // inherit the flag as it is, so they are converted when their parent lies outside complex
      // elements.
      if (CIsffRecordsList* components = odIsffComponents(record))
        convertAll(*components, is3d, insideComplex || type == 12 || type == 14 || type == 18 || type == 19, v8Types,
                   path);
    }
  }

  static void checkVertices(CIsffShape& record, const OdDgElementPtr& e, bool is3d, const std::string& path)
  {
    ASSERT_FALSE(e.isNull()) << path;
    if (is3d)
    {
      OdSmartPtr<OdDgMultiVertex3d> m = OdDgMultiVertex3d::cast(e.get());
      ASSERT_EQ(int(m->getVerticesCount()), record.getNumPoints()) << path;
      // Exact equality, without a tolerance: the conversion may not alter a coordinate. In 2D the
      // same holds for x and y, and z is left out.
      for (OdUInt32 i = 0; i < m->getVerticesCount(); ++i)
        ASSERT_EQ(m->getVertexAt(i), record.getPoint(i)) << path;
      return;
    }
    OdSmartPtr<OdDgMultiVertex2d> m = OdDgMultiVertex2d::cast(e.get());
    ASSERT_EQ(int(m->getVerticesCount()), record.getNumPoints()) << path;
    for (OdUInt32 i = 0; i < m->getVerticesCount(); ++i)
      ASSERT_EQ(m->getVertexAt(i), OdGePoint2d(record.getPoint(i).x, record.getPoint(i).y)) << path;
  }

  // A 3D arc is compared by origin, sweep and primary axis; a 2D arc also by its start angle, and
  // by the secondary axis in place of the primary one.
  static void checkArc(CIsffArc& record, const OdDgElementPtr& e, bool is3d, const std::string& path)
  {
    ASSERT_FALSE(e.isNull()) << path;
    if (is3d)
    {
      OdSmartPtr<OdDgArc3d> a = OdDgArc3d::cast(e.get());
      EXPECT_EQ(a->getOrigin(), record.getOrigin()) << path;
      EXPECT_EQ(a->getSweepAngle(), record.getSweepAngle()) << path;
      EXPECT_EQ(a->getPrimaryAxis(), record.getPrimaryAxis()) << path;
      return;
    }
    OdSmartPtr<OdDgArc2d> a = OdDgArc2d::cast(e.get());
    EXPECT_EQ(a->getOrigin(), OdGePoint2d(record.getOrigin().x, record.getOrigin().y)) << path;
    EXPECT_EQ(a->getStartAngle(), record.getStartAngle()) << path;
    EXPECT_EQ(a->getSweepAngle(), record.getSweepAngle()) << path;
    EXPECT_EQ(a->getSecondaryAxis(), record.getSecondaryAxis()) << path;
  }

  static void checkPoles(CIsffBSplineCurve& record, const OdDgElementPtr& e, bool is3d, const std::string& path)
  {
    ASSERT_FALSE(e.isNull()) << path;
    int order = 0;
    bool rational = false, closed = false;
    OdGeKnotVector knots;
    OdGeDoubleArray weights;
    if (is3d)
    {
      OdGePoint3dArray poles;
      ASSERT_EQ(OdDgBSplineCurve3d::cast(e.get())->getControlPoints(order, rational, closed, poles, knots, weights),
                eOk);
      ASSERT_EQ(int(poles.size()), record.getNumPoles()) << path;
      // Poles are compared within the default tolerance of the geometry library, not bit for bit
      // as vertices are.
      for (unsigned i = 0; i < poles.size(); ++i)
        EXPECT_TRUE(poles[i].isEqualTo(record.getPole(i))) << path;
    }
    else
    {
      OdGePoint2dArray poles;
      ASSERT_EQ(OdDgBSplineCurve2d::cast(e.get())->getControlPoints(order, rational, closed, poles, knots, weights),
                eOk);
      ASSERT_EQ(int(poles.size()), record.getNumPoles()) << path;
      for (unsigned i = 0; i < poles.size(); ++i)
        EXPECT_TRUE(poles[i].isEqualTo(OdGePoint2d(record.getPole(i).x, record.getPole(i).y))) << path;
    }
    EXPECT_EQ(order, record.getOrder()) << path;
    EXPECT_EQ(closed, record.isClosed()) << path;
    // A curve is expected to be rational exactly when it has one weight per pole: 4 weights for 4
    // poles make it so, 0 weights do not.
    EXPECT_EQ(rational, record.getNumWeights() == record.getNumPoles()) << path;
  }
};

TEST_F(V7LinearRealConversions, ElementsPerTypeAsTheirHeadersAndGeometryAsTheirRecords)
{
  const std::vector<std::string> files = v7files::all();
  if (files.empty())
    GTEST_SKIP() << "no V7 drawings under " << VT_TESTDATA;
  for (const std::string& path : files)
  {
    std::ifstream stream(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    CIsffInStream in(bytes.data(), bytes.size());
    CIsffRecordsList list;
    I_dgLibraryImpl::readRecords(in, -1, &list, -1, nullptr, true);
    std::map<int, int> v8Types;
    convertAll(list, in.is3d(), false, v8Types, path);
    const std::map<int, int> expected = headerCounts(bytes);
    // Only the types that convertAll converts are compared; the header walk counts others too.
    for (int type : {4, 6, 11, 12, 14, 16, 27})
    {
      const auto it = expected.find(type);
      // A type missing on either side counts as 0, so a drawing without arcs passes only if no V8
      // arc was made.
      EXPECT_EQ(v8Types[type], it == expected.end() ? 0 : it->second) << path << " type " << type;
    }
  }
}
} // namespace
