// Building multileaders. The groups of a multileader are one long record in
// a fixed order (the context data with its leader roots and lines, then the
// multileader's own values), which both file writers copy: so every change
// reads the record into the layout below, changes it, and writes it back
// whole. The layout is also where the landing direction is worked out.

#include <cmath>
#include <string>
#include <vector>

#include "DbDxfText.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbMLeaderStyle.h"
#include "OdError.h"

namespace
{
const char* const kMLeaderSection = "AcDbMLeader";
// Colours of multileaders are raw colour values: by block, by layer.
const OdInt64 kByBlockColor = OdInt32(0xC1000000u);

// The vertices run from the arrowhead to the landing: explode puts the arrow at the first one, and
// the landing starts at the last.
struct LeaderLine
{
  OdGePoint3dArray vertices;
};

// One root per leader line: where its landing starts, the landing's
// direction and length.
struct LeaderRoot
{
  // Length of the landing. Its direction is not stored but worked out by landingDirection whenever
  // it is needed, so it follows the text.
  double dogleg = 0.0;
  LeaderLine line;
};

// The initial values are what a multileader without a record, or with groups missing, reads as. A
// group that has no field here is passed over by readLayout, and writeLayout puts a constant or a
// derived value in its place. A new value to be kept therefore needs a field, a read and a write
// at the same point of the order.
struct Layout
{
  // Context data.
  double scale = 1.0;
  double textHeight = 0.18;
  double arrowSize = 0.18;
  double landingGap = 0.09;
  OdInt64 leftAttachment = OdDbMLeaderStyle::kAttachmentMiddleOfTop;
  OdInt64 rightAttachment = OdDbMLeaderStyle::kAttachmentMiddleOfTop;
  bool hasText = false;
  std::string contents;
  OdGeVector3d textNormal = OdGeVector3d::kZAxis;
  // Text style, block, style and arrow are kept as handles; 0 stands for none.
  OdUInt64 textStyle = 0;
  OdGePoint3d textLocation;
  OdGeVector3d textDirection = OdGeVector3d::kXAxis;
  double textRotation = 0.0;
  double textWidth = 0.0;
  double lineSpacingFactor = 1.0;
  OdInt64 lineSpacingStyle = 1;
  OdInt64 textAttachment = OdDbMText::kTopLeft;
  bool hasBlock = false;
  OdUInt64 block = 0;
  OdGePoint3d planeOrigin;
  OdGeVector3d planeX = OdGeVector3d::kXAxis;
  OdGeVector3d planeY = OdGeVector3d::kYAxis;
  // The position in this vector is the leader line index that the public methods take and return.
  std::vector<LeaderRoot> roots;
  OdInt64 topAttachment = OdDbMLeaderStyle::kAttachmentCenter;
  OdInt64 bottomAttachment = OdDbMLeaderStyle::kAttachmentCenter;
  // The multileader's own values.
  OdUInt64 style = 0;
  OdInt64 leaderType = OdDbMLeaderStyle::kStraightLeader;
  bool landing = true;
  bool dogleg = true;
  double doglegLength = 0.36;
  OdUInt64 arrow = 0;
  OdInt64 contentType = OdDbMLeaderStyle::kMTextContent;
  OdInt64 angleType = OdDbMLeaderStyle::kHorizontalAngle;
  bool frame = false;
};

// Reads a record group by group in the order it was written: a value is
// taken when the next group has its code, else the default stands.
class Cursor
{
public:
  // Positions are offsets into the packed groups, not group counts, and the end is exclusive. The
  // cursor holds a reference, so the groups must outlive it and stay unchanged while it reads.
  Cursor(const OdDbDxfGroups& g, std::size_t from, std::size_t to) : m_g(g), m_at(from), m_end(to) {}
  // False at the end of the record, which is why each typed read below falls back to its default
  // there.
  bool at(int code) const { return m_at < m_end && m_g.codeAt(m_at) == code; }
  bool atText(int code, std::string_view text) const { return at(code) && m_g.at(m_at).value == text; }
  bool done() const { return m_at >= m_end; }
  // At the record's end there is nothing to pass over: a record cut short
  // must not send the cursor past its groups.
  void skip()
  {
    if (m_at < m_end)
      m_at = m_g.next(m_at);
  }
  std::string text(int code, const std::string& def = std::string())
  {
    if (!at(code))
      return def;
    std::string v(m_g.at(m_at).value);
    skip();
    return v;
  }
  double real(int code, double def)
  {
    double v = def;
    if (at(code))
    {
      // The group is passed over whether or not its text parses, so that one bad value does not
      // put all later reads out of step.
      OdDbDxfGroups::parseDouble(m_g.at(m_at).value, v);
      skip();
    }
    return v;
  }
  OdInt64 integer(int code, OdInt64 def)
  {
    OdInt64 v = def;
    if (at(code))
    {
      OdDbDxfGroups::parseInt(m_g.at(m_at).value, v);
      skip();
    }
    return v;
  }
  // Gives 0 for a missing group, the counterpart of appendHandle, which leaves a zero handle out.
  OdUInt64 handle(int code)
  {
    OdUInt64 v = 0;
    if (at(code))
    {
      OdDbDxfGroups::parseHandle(m_g.at(m_at).value, v);
      skip();
    }
    return v;
  }
  // The coordinates are three groups in a row, 10 apart: point(11) takes 11, 21 and 31. Each may
  // be missing, so a point without a z group keeps the default z.
  OdGePoint3d point(int code, const OdGePoint3d& def = OdGePoint3d())
  {
    OdGePoint3d p = def;
    p.x = real(code, p.x);
    p.y = real(code + 10, p.y);
    p.z = real(code + 20, p.z);
    return p;
  }
  OdGeVector3d vector(int code, const OdGeVector3d& def)
  {
    const OdGePoint3d p = point(code, OdGePoint3d(def.x, def.y, def.z));
    return OdGeVector3d(p.x, p.y, p.z);
  }
  // Passes over groups up to one of this code (which stays next).
  void seek(int code)
  {
    while (!done() && !at(code))
      skip();
  }

private:
  const OdDbDxfGroups& m_g;
  std::size_t m_at;
  std::size_t m_end;
};

// Must follow the order in which writeLayout appends, group by group: a read that is out of place
// finds another code next, returns its default and leaves the value unread. Without the section,
// or without its context data, the defaults come back.
Layout readLayout(const OdDbDxfGroups& g)
{
  Layout l;
  const OdDbDxfGroups::Section s = g.section(kMLeaderSection);
  if (!s.found())
    return l;
  Cursor c(g, s.begin, s.end);
  // Passes over the version group to the opening of the context data; the skip below steps over
  // the opening itself.
  c.seek(300);
  if (c.done())
    return l;
  c.skip();
  l.scale = c.real(40, l.scale);
  // Read only to move on to the text height; writeLayout works this point out again from the text
  // location or the plane origin.
  c.point(10);
  l.textHeight = c.real(41, l.textHeight);
  l.arrowSize = c.real(140, l.arrowSize);
  l.landingGap = c.real(145, l.landingGap);
  l.leftAttachment = c.integer(174, l.leftAttachment);
  l.rightAttachment = c.integer(175, l.rightAttachment);
  c.integer(176, 0);
  c.integer(177, 0);
  l.hasText = c.integer(290, 0) != 0;
  if (l.hasText)
  {
    l.contents = c.text(304);
    l.textNormal = c.vector(11, l.textNormal);
    l.textStyle = c.handle(340);
    l.textLocation = c.point(12);
    l.textDirection = c.vector(13, l.textDirection);
    l.textRotation = c.real(42, 0.0);
    l.textWidth = c.real(43, 0.0);
    c.real(44, 0.0);
    l.lineSpacingFactor = c.real(45, 1.0);
    l.lineSpacingStyle = c.integer(170, 1);
    c.integer(90, kByBlockColor);
    l.textAttachment = c.integer(171, l.textAttachment);
  }
  // Jumps over the text groups that are not kept. A seek that finds nothing runs to the end of the
  // record, and every value after it then keeps its default.
  c.seek(296);
  l.hasBlock = c.integer(296, 0) != 0;
  if (l.hasBlock)
    l.block = c.handle(341);
  // Passes over the block's normal, position, scale and matrix, which writeLayout derives or fills
  // in again.
  c.seek(110);
  l.planeOrigin = c.point(110);
  l.planeX = c.vector(111, l.planeX);
  l.planeY = c.vector(112, l.planeY);
  // The roots, each with its lines.
  while (!c.done() && !c.at(301))
  {
    if (!c.atText(302, "LEADER{"))
    {
      if (c.at(272))
        l.topAttachment = c.integer(272, l.topAttachment);
      else if (c.at(273))
        l.bottomAttachment = c.integer(273, l.bottomAttachment);
      else
        c.skip();
      continue;
    }
    c.skip();
    // A root of several lines gives each line a root of its own, with the
    // root's landing length.
    double dogleg = 0.0;
    // The lines are gathered first and turned into roots after the loop, so the landing length
    // applies to all of them wherever its group stands in the root.
    std::vector<LeaderLine> lines;
    // The root's own point and direction fall to the skip at the bottom: the last vertex and
    // landingDirection replace them on writing.
    while (!c.done() && !c.at(303) && !c.at(301))
    {
      if (c.at(40))
        dogleg = c.real(40, 0.0);
      else if (c.atText(304, "LEADER_LINE{"))
      {
        c.skip();
        LeaderLine line;
        // Stopping at the root's end (303) as well keeps a line that lacks its own end from taking
        // in the groups of the next root.
        while (!c.done() && !c.at(305) && !c.at(303))
        {
          if (c.at(10))
            line.vertices.append(c.point(10));
          else
            c.skip();
        }
        if (c.at(305))
          c.skip();
        lines.push_back(line);
      }
      else
        c.skip();
    }
    if (c.at(303))
      c.skip();
    // A root with two lines and a landing length of 0.36 becomes two roots of 0.36 each, which
    // take two consecutive leader line indices.
    for (const LeaderLine& line : lines)
    {
      LeaderRoot root;
      root.dogleg = dogleg;
      root.line = line;
      l.roots.push_back(root);
    }
  }
  // Steps over the end of the context data. From here on the same codes carry other values: 340
  // was the text style and is now the multileader style, 290 was the text flag and is now the
  // landing switch. Only the place in the record tells them apart.
  c.skip();
  l.style = c.handle(340);
  c.integer(90, 0);
  l.leaderType = c.integer(170, l.leaderType);
  c.integer(91, kByBlockColor);
  c.handle(341);
  c.integer(171, -2);
  l.landing = c.integer(290, 1) != 0;
  l.dogleg = c.integer(291, 1) != 0;
  l.doglegLength = c.real(41, l.doglegLength);
  l.arrow = c.handle(342);
  // The arrow size stands in the record twice and this later one wins: 0.18 in the context data
  // and 0.25 here reads as 0.25, and the next write puts 0.25 in both places.
  l.arrowSize = c.real(42, l.arrowSize);
  l.contentType = c.integer(172, l.contentType);
  c.handle(343);
  // The left and right attachments also override those of the context data when their groups are
  // present.
  l.leftAttachment = c.integer(173, l.leftAttachment);
  l.rightAttachment = c.integer(95, l.rightAttachment);
  l.angleType = c.integer(174, l.angleType);
  c.integer(175, 0);
  c.integer(92, kByBlockColor);
  // Reading ends here; the groups after this one repeat values already read or are not kept.
  l.frame = c.integer(292, 0) != 0;
  return l;
}

// Unit normal of the annotation plane. Axes that are zero or parallel have no cross product to
// normalize, so the z axis stands in.
OdGeVector3d planeNormal(const Layout& l)
{
  OdGeVector3d n = l.planeX.crossProduct(l.planeY);
  return n.isZeroLength() ? OdGeVector3d::kZAxis : n.normal();
}

// The landing runs along the plane's x axis, to the side where the text is.
OdGeVector3d landingDirection(const Layout& l, const LeaderRoot& root)
{
  OdGeVector3d x = l.planeX.isZeroLength() ? OdGeVector3d::kXAxis : l.planeX.normal();
  if (l.hasText && !root.line.vertices.isEmpty())
  {
    const OdGeVector3d toText = l.textLocation - root.line.vertices[root.line.vertices.length() - 1];
    // With the last vertex at (5,5), the text at (2,7) and x along (1,0,0), the dot product is -3
    // and the landing runs to the left. Text straight above gives 0 and keeps the x axis.
    if (toText.dotProduct(x) < 0)
      x = -x;
  }
  return x;
}

void appendPoint(OdDbDxfGroups& g, int code, const OdGePoint3d& p) { g.appendPoint(code, p); }
// Adding 0.0 turns a negative zero into zero, which files print plainly.
void appendVector(OdDbDxfGroups& g, int code, const OdGeVector3d& v)
{
  g.appendPoint(code, OdGePoint3d(v.x + 0.0, v.y + 0.0, v.z + 0.0));
}

OdUInt64 handleOf(const OdDbObjectId& id) { return id.isNull() ? 0 : OdUInt64(id.handle()); }

// A pointer that names nothing is left out: readers take their default.
void appendHandle(OdDbDxfGroups& g, int code, OdUInt64 h)
{
  if (h)
    g.appendHandle(code, h);
}

// Builds the whole record apart from the entity's groups and only then swaps it in. The order of
// the appends is the record format and must stay in step with readLayout.
void writeLayout(OdDbMLeader* pLeader, const Layout& l)
{
  OdDbDatabase* pDb = pLeader->database();
  OdDbDxfGroups body;
  body.append(270, OdInt64(2));
  body.append(300, std::string_view("CONTEXT_DATA{"));
  body.append(40, l.scale);
  // The base point of the content: the text location if there is text, otherwise the origin of the
  // plane.
  appendPoint(body, 10, l.hasText ? l.textLocation : l.planeOrigin);
  body.append(41, l.textHeight);
  body.append(140, l.arrowSize);
  body.append(145, l.landingGap);
  body.append(174, l.leftAttachment);
  body.append(175, l.rightAttachment);
  body.append(176, OdInt64(0));
  body.append(177, OdInt64(0));
  body.append(290, OdInt64(l.hasText ? 1 : 0));
  if (l.hasText)
  {
    // The contents are already DXF text, encoded by setMText or taken unchanged from the record,
    // and must not be encoded again.
    body.append(304, std::string_view(l.contents));
    appendVector(body, 11, l.textNormal);
    appendHandle(body, 340, l.textStyle);
    appendPoint(body, 12, l.textLocation);
    appendVector(body, 13, l.textDirection);
    body.append(42, l.textRotation);
    body.append(43, l.textWidth);
    body.append(44, 0.0);
    body.append(45, l.lineSpacingFactor);
    body.append(170, l.lineSpacingStyle);
    body.append(90, kByBlockColor);
    body.append(171, l.textAttachment);
    body.append(172, OdInt64(5));
    body.append(91, kByBlockColor);
    body.append(141, 1.5);
    body.append(92, OdInt64(0));
    body.append(291, OdInt64(0));
    body.append(292, OdInt64(0));
    body.append(173, OdInt64(0));
    body.append(293, OdInt64(0));
    body.append(142, 0.0);
    body.append(143, 0.0);
    body.append(294, OdInt64(0));
    body.append(295, OdInt64(0));
  }
  // The context data describes one content. With both present, the text goes out and the block
  // flag is written as 0.
  const bool block = l.hasBlock && !l.hasText;
  body.append(296, OdInt64(block ? 1 : 0));
  if (block)
  {
    appendHandle(body, 341, l.block);
    appendVector(body, 14, planeNormal(l));
    appendPoint(body, 15, l.planeOrigin);
    appendPoint(body, 16, OdGePoint3d(1, 1, 1));
    body.append(46, 0.0);
    body.append(93, kByBlockColor);
    // A 4 by 4 identity matrix in 16 groups: k % 5 is 0 at 0, 5, 10 and 15, the diagonal.
    for (int k = 0; k < 16; ++k)
      body.append(47, k % 5 == 0 ? 1.0 : 0.0);
  }
  appendPoint(body, 110, l.planeOrigin);
  appendVector(body, 111, l.planeX);
  appendVector(body, 112, l.planeY);
  body.append(297, OdInt64(0));
  for (std::size_t k = 0; k < l.roots.size(); ++k)
  {
    const LeaderRoot& root = l.roots[k];
    const OdGePoint3dArray& v = root.line.vertices;
    body.append(302, std::string_view("LEADER{"));
    body.append(290, OdInt64(1));
    body.append(291, OdInt64(1));
    // The landing starts at the last vertex; a line without vertices falls back to the plane
    // origin so that the group is still there.
    appendPoint(body, 10, v.isEmpty() ? l.planeOrigin : v[v.length() - 1]);
    appendVector(body, 11, landingDirection(l, root));
    // Root and line both carry k as their index, since each root is written with exactly one line.
    body.append(90, OdInt64(k));
    body.append(40, root.dogleg);
    body.append(304, std::string_view("LEADER_LINE{"));
    for (unsigned i = 0; i < v.length(); ++i)
      appendPoint(body, 10, v[i]);
    body.append(91, OdInt64(k));
    body.append(305, std::string_view("}"));
    body.append(271, OdInt64(0));
    body.append(303, std::string_view("}"));
  }
  body.append(272, l.topAttachment);
  body.append(273, l.bottomAttachment);
  body.append(301, std::string_view("}"));
  appendHandle(body, 340, l.style);
  body.append(90, OdInt64(0));
  body.append(170, l.leaderType);
  body.append(91, kByBlockColor);
  appendHandle(body, 341, pDb ? handleOf(pDb->getLinetypeByBlockId()) : 0);
  body.append(171, OdInt64(-2));
  body.append(290, OdInt64(l.landing ? 1 : 0));
  body.append(291, OdInt64(l.dogleg ? 1 : 0));
  body.append(41, l.doglegLength);
  appendHandle(body, 342, l.arrow);
  body.append(42, l.arrowSize);
  body.append(172, l.contentType);
  // Falls back to the drawing's standard text style; without a database there is none to name, and
  // the group is left out.
  appendHandle(body, 343, l.textStyle ? l.textStyle : (pDb ? handleOf(pDb->getTextStyleStandardId()) : 0));
  body.append(173, l.leftAttachment);
  body.append(95, l.rightAttachment);
  body.append(174, l.angleType);
  body.append(175, OdInt64(0));
  body.append(92, kByBlockColor);
  body.append(292, OdInt64(l.frame ? 1 : 0));
  appendHandle(body, 344, l.hasBlock ? l.block : 0);
  body.append(93, kByBlockColor);
  appendPoint(body, 10, OdGePoint3d(1, 1, 1));
  body.append(43, 0.0);
  body.append(176, OdInt64(0));
  body.append(293, OdInt64(0));
  body.append(294, OdInt64(0));
  body.append(178, OdInt64(0));
  body.append(179, l.textAttachment);
  body.append(45, l.scale);
  body.append(271, OdInt64(0));
  // Here 272 is the bottom and 273 the top attachment, the other way round than in the context
  // data above.
  body.append(272, l.bottomAttachment);
  body.append(273, l.topAttachment);

  OdDbDxfGroups& g = pLeader->dxfGroupsForWrite();
  OdDbDxfGroups::Section s = g.findSection(kMLeaderSection);
  if (!s.found())
  {
    // Setting one group creates the section, which gives the code below a range to replace. The
    // group itself is erased again at once, as the body brings its own 270.
    g.set(270, std::string_view("2"), kMLeaderSection);
    s = g.findSection(kMLeaderSection);
  }
  g.eraseRange(s.begin, s.end);
  std::size_t at = s.begin;
  for (const OdDbDxfGroups::Group group : body)
  {
    g.insert(at, group.code, group.value);
    // Moves on by the size of the group just inserted, header plus text: a value of four
    // characters advances by kHeader + 4. A wrong step would insert the next group inside this one
    // or out of order.
    at += OdDbDxfGroups::kHeader + group.value.size();
  }
}

// The single way the setters change the record. The edit works on a copy and the write comes last,
// so an edit that throws, for a bad index say, leaves the record as it was.
template <typename Change> void change(OdDbMLeader* pLeader, Change&& edit)
{
  pLeader->assertWriteEnabled();
  Layout l = readLayout(pLeader->dxfGroups());
  edit(l);
  writeLayout(pLeader, l);
}

// The reference points into the given layout and holds until its roots are added to or the layout
// goes away.
LeaderRoot& rootOf(Layout& l, int index)
{
  if (index < 0 || std::size_t(index) >= l.roots.size())
    throw OdError(eInvalidIndex);
  return l.roots[std::size_t(index)];
}

// The cast only shares the index check with the other overload, which changes nothing.
const LeaderRoot& rootOf(const Layout& l, int index) { return rootOf(const_cast<Layout&>(l), index); }

// Also throws for a line without vertices, so callers may use the first element and length() - 1
// without looking; on an empty array that unsigned subtraction would wrap around.
OdGePoint3dArray& verticesOf(Layout& l, int index)
{
  OdGePoint3dArray& v = rootOf(l, index).line.vertices;
  if (v.isEmpty())
    throw OdError(eInvalidIndex);
  return v;
}

// Zero is allowed; negative, infinite and NaN values throw.
void checkLength(double value)
{
  if (!std::isfinite(value) || value < 0)
    throw OdError(eInvalidInput);
}

bool isVertical(OdDbMLeaderStyle::LeaderDirectionType direction)
{
  return direction == OdDbMLeaderStyle::kTopLeader || direction == OdDbMLeaderStyle::kBottomLeader;
}

// Null when the handle is 0 or the multileader is in no database, as a handle can be resolved only
// within one.
OdDbObjectId idOf(const OdDbMLeader* pLeader, OdUInt64 handle)
{
  OdDbDatabase* pDb = pLeader->database();
  return pDb && handle ? pDb->getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
}
} // namespace

// Like the other getters, parses the record anew on each call. Nothing is cached, so code that
// needs several values does better to read one layout, as explode does.
OdGePlane OdDbMLeader::plane() const
{
  const Layout l = readLayout(m_groups);
  return OdGePlane(l.planeOrigin, l.planeX, l.planeY);
}

void OdDbMLeader::setPlane(const OdGePlane& plane)
{
  OdGePoint3d origin;
  OdGeVector3d u, v;
  plane.getCoordSystem(origin, u, v);
  change(this, [&](Layout& l) {
    l.planeOrigin = origin;
    // Kept at unit length, whatever length the plane's axes have.
    l.planeX = u.normal();
    l.planeY = v.normal();
  });
}

// The new line starts with the multileader's own landing length, 0.36 by default, and goes to the
// end: with two lines present its index is 2, and existing indices do not shift.
void OdDbMLeader::addLeaderLine(const OdGePoint3d& point, int& leaderLineIndex)
{
  change(this, [&](Layout& l) {
    LeaderRoot root;
    root.dogleg = l.doglegLength;
    root.line.vertices.append(point);
    l.roots.push_back(root);
    leaderLineIndex = int(l.roots.size() - 1);
  });
}

int OdDbMLeader::numLeaderLines() const { return int(readLayout(m_groups).roots.size()); }

int OdDbMLeader::numVertices(int leaderLineIndex) const
{
  // The temporary layout lives until the end of this statement, long enough for the count to be
  // taken out of it.
  return int(rootOf(readLayout(m_groups), leaderLineIndex).line.vertices.length());
}

OdGePoint3d OdDbMLeader::firstVertex(int leaderLineIndex) const
{
  Layout l = readLayout(m_groups);
  return verticesOf(l, leaderLineIndex)[0];
}

OdGePoint3d OdDbMLeader::lastVertex(int leaderLineIndex) const
{
  Layout l = readLayout(m_groups);
  const OdGePoint3dArray& v = verticesOf(l, leaderLineIndex);
  return v[v.length() - 1];
}

void OdDbMLeader::setFirstVertex(int leaderLineIndex, const OdGePoint3d& point)
{
  change(this, [&](Layout& l) { verticesOf(l, leaderLineIndex)[0] = point; });
}

// Moves the start of the landing too, and may turn it to the other side, since both follow the
// last vertex.
void OdDbMLeader::setLastVertex(int leaderLineIndex, const OdGePoint3d& point)
{
  change(this, [&](Layout& l) {
    OdGePoint3dArray& v = verticesOf(l, leaderLineIndex);
    v[v.length() - 1] = point;
  });
}

void OdDbMLeader::addFirstVertex(int leaderLineIndex, const OdGePoint3d& point)
{
  // Uses rootOf and not verticesOf, so a line without vertices can be given its first one. On
  // other lines the new point becomes the arrow tip.
  change(this, [&](Layout& l) { rootOf(l, leaderLineIndex).line.vertices.insertAt(0, point); });
}

void OdDbMLeader::addLastVertex(int leaderLineIndex, const OdGePoint3d& point)
{
  change(this, [&](Layout& l) { rootOf(l, leaderLineIndex).line.vertices.append(point); });
}

double OdDbMLeader::doglegLength(int leaderLineIndex) const
{
  return rootOf(readLayout(m_groups), leaderLineIndex).dogleg;
}

// Changes this line's landing only; the length that new lines start with stays as it is.
void OdDbMLeader::setDoglegLength(int leaderLineIndex, double length)
{
  checkLength(length);
  change(this, [&](Layout& l) { rootOf(l, leaderLineIndex).dogleg = length; });
}

// Copies the values out of the text and keeps no link to it. Null removes the text; the text
// height stays, because it is written outside the text part of the record. The content type is not
// changed here.
void OdDbMLeader::setMText(const OdDbMText* pMText)
{
  change(this, [&](Layout& l) {
    l.hasText = pMText != nullptr;
    if (!pMText)
    {
      l.contents.clear();
      return;
    }
    l.contents = odDbDxfUtf8(pMText->contents());
    l.textLocation = pMText->location();
    l.textHeight = pMText->textHeight();
    l.textNormal = pMText->normal();
    l.textDirection = pMText->direction();
    l.textRotation = pMText->rotation();
    l.textWidth = pMText->width();
    l.lineSpacingFactor = pMText->lineSpacingFactor();
    l.lineSpacingStyle = pMText->lineSpacingStyle();
    l.textAttachment = pMText->attachment();
    l.textStyle = handleOf(pMText->textStyle());
  });
}

// Builds a new text object on each call, so changing it does not change the multileader until it
// is given to setMText. Null when there is no text.
OdDbMTextPtr OdDbMLeader::mtext() const
{
  const Layout l = readLayout(m_groups);
  if (!l.hasText)
    return OdDbMTextPtr();
  OdDbMTextPtr pText = OdDbMText::createObject();
  pText->setContents(odDbDxfDecodeText(l.contents));
  pText->setLocation(l.textLocation);
  pText->setTextHeight(l.textHeight);
  pText->setNormal(l.textNormal.isZeroLength() ? OdGeVector3d::kZAxis : l.textNormal);
  // The normal must be set before this test, which reads it back. A direction that is zero or
  // along the normal gives no text axis in the plane, so it is not passed on.
  if (!l.textDirection.isZeroLength() && !l.textDirection.isParallelTo(pText->normal()))
    pText->setDirection(l.textDirection);
  pText->setWidth(l.textWidth);
  // Checked before the cast; for a number outside the range the new text keeps its own attachment.
  if (l.textAttachment >= OdDbMText::kTopLeft && l.textAttachment <= OdDbMText::kBottomRight)
    pText->setAttachment(OdDbMText::AttachmentPoint(l.textAttachment));
  const OdDbObjectId styleId = idOf(this, l.textStyle);
  if (!styleId.isNull())
    pText->setTextStyle(styleId);
  return pText;
}

// While there is text, moving it across the end of a leader line turns that line's landing round,
// since the direction is worked out anew from this point.
void OdDbMLeader::setTextLocation(const OdGePoint3d& location)
{
  change(this, [&](Layout& l) { l.textLocation = location; });
}

void OdDbMLeader::setTextHeight(double height)
{
  // Stricter than checkLength: a height of zero is refused as well.
  if (!std::isfinite(height) || height <= 0)
    throw OdError(eInvalidInput);
  change(this, [&](Layout& l) { l.textHeight = height; });
}

OdDbMLeaderStyle::ContentType OdDbMLeader::contentType() const
{
  const OdInt64 t = readLayout(m_groups).contentType;
  // Numbers from the record that name no content type read as text content; the angle and line
  // types below are guarded in the same way.
  return t >= 0 && t <= 3 ? OdDbMLeaderStyle::ContentType(t) : OdDbMLeaderStyle::kMTextContent;
}

void OdDbMLeader::setContentType(OdDbMLeaderStyle::ContentType type)
{
  if (type < OdDbMLeaderStyle::kNoneContent || type > OdDbMLeaderStyle::kToleranceContent)
    throw OdError(eInvalidInput);
  change(this, [&](Layout& l) { l.contentType = type; });
}

OdDbMLeaderStyle::TextAngleType OdDbMLeader::textAngleType() const
{
  const OdInt64 t = readLayout(m_groups).angleType;
  return t >= 0 && t <= 2 ? OdDbMLeaderStyle::TextAngleType(t) : OdDbMLeaderStyle::kHorizontalAngle;
}

void OdDbMLeader::setTextAngleType(OdDbMLeaderStyle::TextAngleType type)
{
  if (type < OdDbMLeaderStyle::kInsertAngle || type > OdDbMLeaderStyle::kAlwaysRightReadingAngle)
    throw OdError(eInvalidInput);
  change(this, [&](Layout& l) { l.angleType = type; });
}

OdDbMLeaderStyle::LeaderType OdDbMLeader::leaderLineType() const
{
  const OdInt64 t = readLayout(m_groups).leaderType;
  return t >= 0 && t <= 2 ? OdDbMLeaderStyle::LeaderType(t) : OdDbMLeaderStyle::kStraightLeader;
}

void OdDbMLeader::setLeaderLineType(OdDbMLeaderStyle::LeaderType type)
{
  if (type < OdDbMLeaderStyle::kInVisibleLeader || type > OdDbMLeaderStyle::kSplineLeader)
    throw OdError(eInvalidInput);
  change(this, [&](Layout& l) { l.leaderType = type; });
}

OdDbMLeaderStyle::TextAttachmentType
OdDbMLeader::textAttachmentType(OdDbMLeaderStyle::LeaderDirectionType direction) const
{
  const Layout l = readLayout(m_groups);
  switch (direction)
  {
  case OdDbMLeaderStyle::kLeftLeader: return OdDbMLeaderStyle::TextAttachmentType(l.leftAttachment);
  case OdDbMLeaderStyle::kRightLeader: return OdDbMLeaderStyle::TextAttachmentType(l.rightAttachment);
  case OdDbMLeaderStyle::kTopLeader: return OdDbMLeaderStyle::TextAttachmentType(l.topAttachment);
  case OdDbMLeaderStyle::kBottomLeader: return OdDbMLeaderStyle::TextAttachmentType(l.bottomAttachment);
  default: throw OdError(eInvalidInput);
  }
}

void OdDbMLeader::setTextAttachmentType(OdDbMLeaderStyle::TextAttachmentType type,
                                        OdDbMLeaderStyle::LeaderDirectionType direction)
{
  if (direction < OdDbMLeaderStyle::kLeftLeader || direction > OdDbMLeaderStyle::kBottomLeader)
    throw OdError(eInvalidInput);
  const bool centre = type == OdDbMLeaderStyle::kAttachmentCenter || type == OdDbMLeaderStyle::kAttachmentLinedCenter;
  const bool horizontal = type >= OdDbMLeaderStyle::kAttachmentTopOfTop && type <= OdDbMLeaderStyle::kAttachmentAllLine;
  // Top and bottom leaders take only the two centre attachments, left and right ones only the
  // range from kAttachmentTopOfTop to kAttachmentAllLine. So kAttachmentTopOfTop for kTopLeader
  // throws.
  if (isVertical(direction) ? !centre : !horizontal)
    throw OdError(eInvalidInput);
  change(this, [&](Layout& l) {
    switch (direction)
    {
    case OdDbMLeaderStyle::kLeftLeader: l.leftAttachment = type; break;
    case OdDbMLeaderStyle::kRightLeader: l.rightAttachment = type; break;
    case OdDbMLeaderStyle::kTopLeader: l.topAttachment = type; break;
    // Only the bottom leader gets here: the range check above has refused everything outside the
    // four directions.
    default: l.bottomAttachment = type; break;
    }
  });
}

bool OdDbMLeader::enableLanding() const { return readLayout(m_groups).landing; }
void OdDbMLeader::setEnableLanding(bool on)
{
  change(this, [&](Layout& l) { l.landing = on; });
}
bool OdDbMLeader::enableDogleg() const { return readLayout(m_groups).dogleg; }
void OdDbMLeader::setEnableDogleg(bool on)
{
  change(this, [&](Layout& l) { l.dogleg = on; });
}
bool OdDbMLeader::enableFrameText() const { return readLayout(m_groups).frame; }
void OdDbMLeader::setEnableFrameText(bool on)
{
  change(this, [&](Layout& l) { l.frame = on; });
}

double OdDbMLeader::landingGap() const { return readLayout(m_groups).landingGap; }
void OdDbMLeader::setLandingGap(double gap)
{
  checkLength(gap);
  change(this, [&](Layout& l) { l.landingGap = gap; });
}

double OdDbMLeader::arrowSize() const { return readLayout(m_groups).arrowSize; }
// A size of zero is accepted and makes explode leave the arrowheads out.
void OdDbMLeader::setArrowSize(double size)
{
  checkLength(size);
  change(this, [&](Layout& l) { l.arrowSize = size; });
}

// Start and end of each landing, which needs both the landing and the dogleg switched on. From a
// last vertex at (5,5,0) with the text to the right and a length of 0.36, it ends at (5.36,5,0).
// Lines with no vertices or no length add no entry, so positions here need not match leader line
// indices.
std::vector<std::pair<OdGePoint3d, OdGePoint3d>> OdDbMLeader::landings() const
{
  std::vector<std::pair<OdGePoint3d, OdGePoint3d>> out;
  const Layout l = readLayout(m_groups);
  if (!l.dogleg || !l.landing)
    return out;
  for (const LeaderRoot& root : l.roots)
    if (!root.line.vertices.isEmpty() && root.dogleg > 0)
    {
      const OdGePoint3d from = root.line.vertices[root.line.vertices.length() - 1];
      out.emplace_back(from, from + landingDirection(l, root) * root.dogleg);
    }
  return out;
}

OdDbObjectId OdDbMLeader::arrowSymbolId() const { return idOf(this, readLayout(m_groups).arrow); }
// A null id becomes handle 0 and is left out of the record; explode then draws the standard filled
// arrow.
void OdDbMLeader::setArrowSymbolId(const OdDbObjectId& blockId)
{
  change(this, [&](Layout& l) { l.arrow = handleOf(blockId); });
}

// A null id takes the block content away.
void OdDbMLeader::setBlockContentId(const OdDbObjectId& blockId)
{
  change(this, [&](Layout& l) {
    l.hasBlock = !blockId.isNull();
    l.block = handleOf(blockId);
  });
}

OdResult OdDbMLeader::transformBy(const OdGeMatrix3d& xform)
{
  const OdGeVector3d shift = xform.translation();
  // Only a pure move passes: the matrix must equal the translation built from its own shift. A
  // rotation or scaling is refused before anything is changed.
  if (!xform.isEqualTo(OdGeMatrix3d::translation(shift)))
    return eNotApplicable;
  change(this, [&](Layout& l) {
    // The axes stay, as a move does not turn them, and the landings need no step of their own
    // because they are derived from the vertices and the text.
    l.planeOrigin += shift;
    l.textLocation += shift;
    for (LeaderRoot& root : l.roots)
      for (OdGePoint3d& vertex : root.line.vertices)
        vertex += shift;
  });
  return eOk;
}

// Lines for the leader lines and landings, an arrowhead at the start of
// each line (the arrow block placed at the arrow size, or the standard
// closed filled arrow), and the text.
OdResult OdDbMLeader::explode(OdRxObjectPtrArray& entitySet) const
{
  const Layout l = readLayout(m_groups);
  auto line = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
    OdDbLinePtr pLine = OdDbLine::createObject();
    pLine->setStartPoint(from);
    pLine->setEndPoint(to);
    pLine->setPropertiesFrom(this);
    entitySet.append(OdRxObjectPtr(pLine.get()));
  };
  const OdGeVector3d normal = planeNormal(l);
  const OdDbObjectId arrowBlock = idOf(this, l.arrow);
  for (const LeaderRoot& root : l.roots)
  {
    const OdGePoint3dArray& v = root.line.vertices;
    // Written as i + 1 < length because the length is unsigned: length - 1 would wrap around for
    // an empty line.
    for (unsigned i = 0; i + 1 < v.length(); ++i)
      line(v[i], v[i + 1]);
    // An arrow needs two vertices for its direction. The negated comparison also catches a size
    // that is NaN.
    if (v.length() < 2 || !(l.arrowSize > 0) || l.leaderType == OdDbMLeaderStyle::kInVisibleLeader)
      continue;
    // The arrow points along the first segment, towards the first vertex.
    OdGeVector3d along = v[0] - v[1];
    // Two coinciding points give no direction to normalize.
    if (along.isZeroLength())
      continue;
    along.normalize();
    if (!arrowBlock.isNull())
    {
      OdDbBlockReferencePtr pArrow = OdDbBlockReference::createObject();
      pArrow->setPropertiesFrom(this);
      const OdGeVector3d side = normal.crossProduct(along);
      OdGeMatrix3d place;
      // Puts the block's origin on the arrow tip, its x axis along the arrow, and scales all axes
      // by the arrow size: with a size of 0.18, one unit of the block is drawn 0.18 long.
      place.setCoordSystem(v[0], along * l.arrowSize, side * l.arrowSize, normal * l.arrowSize);
      try
      {
        pArrow->setBlockTableRecord(arrowBlock);
        pArrow->setBlockTransform(place);
        // Appended last, so that a throw from the calls above leaves no unplaced reference in the
        // set.
        entitySet.append(OdRxObjectPtr(pArrow.get()));
      }
      catch (const OdError&)
      {
        // An arrow that cannot be placed is left out; the leader stands.
      }
      continue;
    }
    // Half the width of the arrow's base. A size of 0.18 gives 0.03 to each side: with the tip at
    // the origin pointing along x, the base corners are at (-0.18, 0.03) and (-0.18, -0.03).
    const OdGeVector3d side = normal.crossProduct(along) * (l.arrowSize / 6.0);
    const OdGePoint3d base = v[0] - along * l.arrowSize;
    OdDbSolidPtr pSolid = OdDbSolid::createObject();
    pSolid->setPropertiesFrom(this);
    pSolid->setPointAt(0, v[0]);
    pSolid->setPointAt(1, base + side);
    pSolid->setPointAt(2, base - side);
    // The last two corners coincide, which makes the four-cornered solid a triangle.
    pSolid->setPointAt(3, base - side);
    pSolid->setNormal(normal);
    entitySet.append(OdRxObjectPtr(pSolid.get()));
  }
  for (const auto& landing : landings())
    line(landing.first, landing.second);
  OdDbMTextPtr pText = mtext();
  // Text without contents draws nothing and gets no entity.
  if (!pText.isNull() && !pText->contents().isEmpty())
  {
    pText->setPropertiesFrom(this);
    entitySet.append(OdRxObjectPtr(pText.get()));
  }
  return eOk;
}

// The box around the pieces that explode makes, so it covers arrows, landings and text, at the
// cost of a full explode on each call.
OdResult OdDbMLeader::getGeomExtents(OdGeExtents3d& extents) const
{
  OdRxObjectPtrArray pieces;
  explode(pieces);
  OdGeExtents3d e;
  for (const OdRxObjectPtr& piece : pieces)
  {
    OdGeExtents3d part;
    const OdDbEntity* pEntity = dynamic_cast<const OdDbEntity*>(piece.get());
    // A piece that cannot tell its extents is passed over, and the others still count.
    if (pEntity && pEntity->getGeomExtents(part) == eOk && part.isValidExtents())
      e.addExt(part);
  }
  // With no usable piece the caller's extents stay untouched.
  if (!e.isValidExtents())
    return eInvalidExtents;
  extents = e;
  return eOk;
}
