// Text dumps of V7 record trees, to compare a read with the read of what
// was written from it: per record its type, level and header word, range,
// display header, linkages, the fields of its kind's interface (for the
// kinds listed below) and the bytes the record writes on its own, and
// then its components, to any depth.
#pragma once

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "OdError.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/bspline/IsffBSpline.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/dimensions/IsffDimension.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/multilines/IsffMultiLine.h"
#include "v7io/text/IsffText.h"
#include "v7io/writer/IsffOutStream.h"
#include "v7io/writer/IsffRecordWriter.h"

namespace v7dump
{
// Values rounded to nine significant digits after the point, so that a
// coordinate written and read back compares by what the file holds.
inline std::string num(double v)
{
  // Nine digits are kept, counted from the first nonzero one, before or after the point:
  // 1234567890 and 1234567891 both give 1.23456789e+09. Values closer to zero than 1e-9 print as
  // 0, which also turns -0 into 0, so that the sign of a zero makes no difference.
  char b[64];
  std::snprintf(b, sizeof b, "%.9g", std::fabs(v) < 1e-9 ? 0.0 : v);
  return b;
}

inline std::string point(const OdGePoint3d& p) { return "(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + ")"; }

inline std::string text(const OdString& s)
{
  std::string out;
  for (int i = 0; i < s.getLength(); ++i)
  {
    // Blanks stay, so trailing ones are compared; U+00E9 becomes \xE9. A line break inside a text
    // is escaped too, which keeps it from splitting a line of the dump and shifting the line
    // numbers of a comparison.
    const unsigned c = static_cast<unsigned>(s.getAt(i));
    if (c >= 32 && c < 127)
      out.push_back(static_cast<char>(c));
    else
    {
      char b[12];
      std::snprintf(b, sizeof b, "\\x%X", c);
      out += b;
    }
  }
  return "\"" + out + "\"";
}

inline std::string hex(const std::vector<OdUInt8>& bytes)
{
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (OdUInt8 b : bytes)
  {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

inline std::string matrix(const OdGeMatrix3d& m)
{
  std::string out = "[";
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out += num(m(i, j)) + (i == 2 && j == 2 ? "]" : " ");
  return out;
}

inline std::string assocPoint(const IsffAssocPoint& p)
{
  // The fields for the other kinds of association are printed too, whatever the point's kind, so a
  // value left in one of them is compared as well. int() is there for byte-sized fields, which a
  // stream would print as characters.
  std::ostringstream o;
  o << point(OdGePoint3d(p.x, p.y, p.z)) << " kind " << p.kind << " id " << p.associationId << " lin "
    << p.linearVertex << "/" << p.linearNumerator << "/" << p.linearDenominator << " int "
    << p.secondAssociationId << "/" << int(p.intersectionIndex) << "/" << int(p.firstVertex) << "/"
    << int(p.secondVertex) << " arc " << p.arcKeyPoint << "/" << num(p.arcAngle) << " ml " << p.multilinePacked
    << "/" << num(p.multilineOffset) << " bs " << num(p.bsplineParameter) << " pr " << p.projectionVertex << "/"
    << num(p.projectionFraction);
  return o.str();
}

inline void dimension(std::ostringstream& o, CIsffDimension& d)
{
  IsffDimTextInfo info;
  d.getTextInfo(info);
  // The test over the real files searches for the text " dim r36 " to count dimensions; with other
  // words here that count falls to zero.
  o << " dim r36 " << num(d.getDimReal36()) << " w44 " << d.word44() << " b46 " << int(d.byte46()) << " b47 "
    << int(d.getDimByte47()) << " b48 " << int(d.getDimByte48()) << " w52 " << d.getDimWord52() << " label "
    << text(d.getShortLabel()) << " t " << num(info.t1) << "/" << num(info.t2) << "/" << int(info.tb1) << "/"
    << int(info.tb2) << "/" << info.textFlags << " b67 " << int(d.byte67()) << " b68 " << int(d.getDimByte68())
    << " b69 " << int(d.getDimByte69()) << " flags " << d.getDimensionFlags() << " fw " << d.flagsWord() << " f "
    << d.flags1() << "/" << d.flags2() << " tx " << int(d.textBits()) << " rot " << matrix(*d.getDimRotation())
    << " values";
  for (int i = 0; i < 9; ++i)
    o << " " << num(d.getValueBlock()[i]);
  OdUInt32 id = 0;
  d.getAssocId(id);
  o << " id " << id;
  for (OdUInt32 i = 0; i < d.getPointCount(); ++i)
  {
    // A point starts a line of its own, so that a difference found by line leads to the point.
    OdUInt32 flags = 0;
    const IsffDimPoint* p = d.getPoint(i, flags);
    IsffDimPointTexts texts;
    d.getPointTexts(i, texts);
    o << "\n  point " << i << " " << assocPoint(*p) << " flags " << flags << " word " << d.pointFlagsWord(i)
      << " offset " << num(d.getPointOffset(i)) << " texts";
    for (const OdString& t : texts.texts)
      o << " " << text(t);
  }
  IsffDimOptionData od;
  d.getOptionData(od);
  // These fields are printed whatever the bits of `present` say; the view and the units further
  // down go by their bits.
  o << "\n  options " << od.present << " c " << int(od.c[0]) << int(od.c[1]) << int(od.c[2]) << int(od.c[3])
    << " k11 " << od.k11 << " l11 " << od.l11 << " u";
  for (double u : od.u)
    o << " " << num(u);
  o << " x " << int(od.x0) << "/" << int(od.x1) << "/" << int(od.x2) << " a3 " << int(od.a3) << "/" << int(od.b3)
    << " n5 " << text(od.n5) << " a4 " << int(od.a4) << "/" << int(od.b4) << " n6 " << text(od.n6) << " a7 "
    << int(od.a7) << "/" << int(od.b7) << " terminators";
  for (const IsffDimTerminator& t : od.terminators)
  {
    o << " " << t.kind << ":";
    // The cast makes a char of 0xE9 print as 233 even where char is signed and would give -23.
    for (char c : t.chars)
      o << int(static_cast<unsigned char>(c)) << ".";
  }
  if (od.present & IsffDimOptionData::kView)
    o << " view " << matrix(od.viewTransform);
  if (od.present & IsffDimOptionData::kWorkingUnits)
    o << " units " << od.units.subPerMaster << "/" << od.units.uorPerSub << " " << text(od.units.masterName)
      << text(od.units.subName);
}

inline void bsplineSurface(std::ostringstream& o, CIsffBSplineSurface& s)
{
  OdUInt16 ku = 0, kv = 0;
  s.getNumKnots(ku, kv);
  o << " surface flags " << s.getFlags() << " words " << s.uWord() << "/" << s.vWord() << " rules "
    << s.getURuleLines() << "/" << s.getVRuleLines() << " knots";
  for (OdUInt16 i = 0; i < ku; ++i)
    o << " " << num(s.getUKnot(i));
  o << " |";
  for (OdUInt16 i = 0; i < kv; ++i)
    o << " " << num(s.getVKnot(i));
  // The rows run along v and the poles in a row along u, while getPole() and getWeight() take u
  // first. The length is read from each row, so rows need not be equally long.
  for (OdUInt32 v = 0; v < s.poleRows().size(); ++v)
  {
    o << "\n  row " << v << ":";
    for (OdUInt32 u = 0; u < s.poleRows()[v].size(); ++u)
      o << " " << point(s.getPole(static_cast<OdUInt16>(u), static_cast<OdUInt16>(v)));
    o << " weights";
    // There may be fewer weight rows than pole rows, or none; the line then ends after the word
    // "weights".
    if (v < s.weightRows().size())
      for (OdUInt32 u = 0; u < s.weightRows()[v].size(); ++u)
        o << " " << num(s.getWeight(static_cast<OdUInt16>(u), static_cast<OdUInt16>(v)));
  }
  for (int b = 0; b < s.getNumBoundaries(); ++b)
  {
    o << "\n  boundary " << b << " of " << s.getBoundaryPointCount(static_cast<OdUInt32>(b)) << ":";
    for (int i = 0; i < s.getBoundaryPointCount(static_cast<OdUInt32>(b)); ++i)
    {
      double u = 0, v = 0;
      s.getBoundaryPoint(static_cast<OdUInt32>(b), static_cast<OdUInt32>(i), u, v);
      o << " " << num(u) << "," << num(v);
    }
  }
}

inline void multiline(std::ostringstream& o, CIsffMultiLine& m)
{
  OdUInt32 caps[3];
  m.getCap1Symbology(caps[0]);
  m.getCap2Symbology(caps[1]);
  m.getCap3Symbology(caps[2]);
  OdUInt32 id = 0;
  m.getAssocId(id);
  o << " multiline reals " << num(m.getReal1()) << "/" << num(m.getReal2()) << " flags " << m.getFlags()
    << " fill " << int(m.getStoredFillColor()) << " caps " << caps[0] << "/" << caps[1] << "/" << caps[2]
    << " value " << m.getInt32Value() << " id " << id << " bytes";
  for (int i = 0; i < 3; ++i)
    o << " " << int(m.threeBytes()[i]);
  for (int i = 0; i < 5; ++i)
    o << " " << m.fiveWords()[i];
  for (int i = 0; i < 8; ++i)
    o << " " << m.eightWords()[i];
  for (OdUInt32 j = 0; j < m.getNumProfiles(); ++j)
  {
    OdUInt32 symbology = 0;
    double offset = 0;
    m.getProfile(j, symbology, offset);
    o << "\n  profile " << num(offset) << " " << symbology;
  }
  for (OdUInt32 i = 0; i < m.getNumPoints(); ++i)
  {
    OdUInt32 kind = 0;
    const IsffMultiLinePoint& p = m.getPoint(i, kind);
    o << "\n  point " << assocPoint(p.point) << " flags " << p.flags << " breaks";
    for (const IsffMultiLineBreak& b : p.breaks)
      o << " " << b.value1 << "/" << b.value2 << "/" << num(b.value3) << "/" << num(b.value4);
  }
  // Of the patterns just the number is given. Empty style slots are passed over, and the slot
  // number goes before each style, so the same style moved to another slot shows as a difference.
  o << "\n  patterns " << m.getNumPatterns() << " styles";
  for (OdUInt32 slot = 0; slot < CIsffMultiLine::kLineStyleSlots; ++slot)
    if (CCustStyleAttrib* s = static_cast<CCustStyleAttrib*>(m.getLineStyle(slot)))
      o << " " << slot << ":" << s->getStyleNumber() << "/" << s->getStyleFlags() << "/" << num(s->getScale());
}

// list() and record() call each other, so one has to be declared first. The default for depth
// stands here and may not be repeated at the definition.
inline std::string record(CRecHeader* r, bool withBytes, bool threeD, int depth = 0);

// Joins the texts of the records in list order. A null list gives an empty text, as an empty one
// does.
inline std::string list(I_dgRecordsList* l, bool withBytes, bool threeD, int depth = 0)
{
  std::string out;
  if (!l)
    return out;
  for (OdUInt32 i = 0; i < l->getCount(); ++i)
  {
    CRecHeader* r = l->getAt(i);
    // The writer passes deleted records over, and records of the levels of
    // types 5, 9 and 66 it has no writer for.
    if (!r || r->isDeleted())
      continue;
    // The length is asked for these three types alone. A record of another type that the writer
    // leaves out stays in the dump of the first read and so shows as a difference.
    if (r->isKnownType() && (r->getType() == 5 || r->getType() == 9 || r->getType() == 66) &&
        odIsffRecordLength(r) == 0)
      continue;
    out += record(r, withBytes, threeD, depth);
  }
  return out;
}

// `withBytes`: the bytes the record writes alone too (records without
// components only), in a file of the given dimension.
inline std::string record(CRecHeader* r, bool withBytes, bool threeD, int depth)
{
  // The indent, two blanks a level, goes on the first line of the record alone; its further lines
  // start with two blanks whatever the depth.
  std::ostringstream o;
  o << std::string(static_cast<std::size_t>(2 * depth), ' ') << "type " << r->getType() << " level "
    << r->getLevel();
  // Bit 7 marks components (the writer sets it by nesting); in the design
  // file header it is the 3D flag.
  const OdUInt16 word = r->getType() == 9 ? r->headerWord() : static_cast<OdUInt16>(r->headerWord() & ~0x80);
  // A component's 0x0381 is printed as 769, which is 0x0301, so a line built without the mark
  // equals the one read back with it. A file header's 0x09C8 stays whole, as 2504.
  o << " word " << word;
  if (I_dgElemHeader* e = r->getElemHeader())
  {
    OdGePoint3d low, high;
    e->getRange(low, high);
    o << " range " << point(low) << point(high);
    if (I_dgDispElemHeader* d = e->getDispElemHeader())
    {
      o << " gg " << d->getGraphicGroup() << " props " << d->getProperties() << " symb " << d->getSymbology()
        << " linkages " << d->getAttributes().size();
      for (CBaseAttrib* a : d->getAttributes())
      {
        // Each linkage goes through a writer of its own, in an array of one, so its bytes stand
        // beside its own id and a difference can be laid to one linkage.
        CBaseAttribArray one;
        one.push_back(a);
        IsffLinkageWriter w(false, 1.0);
        writeLinkages(w, one);
        o << " [" << a->getId() << ":" << hex(w.bytes()) << "]";
      }
    }
  }
  // The tests from here on do not exclude each other: a record gets the fields of each interface
  // and class it answers to.
  if (I_dgShape* s = odIsffInterface<I_dgShape>(r))
  {
    o << " vertices";
    for (int i = 0; i < s->getNumPoints(); ++i)
      o << " " << point(s->getPoint(static_cast<OdUInt32>(i)));
  }
  if (I_dgText* t = odIsffInterface<I_dgText>(r))
    o << " text " << text(t->getText()) << " at " << point(t->getOrigin());
  if (I_dgCellInst* c = odIsffInterface<I_dgCellInst>(r))
    o << " cell " << text(c->getName()) << " at " << point(c->getOrigin());
  if (I_dgSharedCellDef* c = odIsffInterface<I_dgSharedCellDef>(r))
  {
    OdGePoint3d low, high;
    c->getCellRange(low, high);
    o << " definition " << text(c->getName()) << " levels " << c->getLevels() << " cell range " << point(low)
      << point(high);
  }
  if (CIsffDimension* d = dynamic_cast<CIsffDimension*>(r))
    dimension(o, *d);
  if (CIsffBSplineSurface* s = dynamic_cast<CIsffBSplineSurface*>(r))
    bsplineSurface(o, *s);
  if (CIsffMultiLine* m = dynamic_cast<CIsffMultiLine*>(r))
    multiline(o, *m);
  if (withBytes)
  {
    // The element alone, with an empty component list in its place: its
    // components are dumped below on their own.
    CIsffOutStream out;
    // Set before the record is written, since the dimension decides how many coordinates a point
    // takes.
    out.set3d(threeD);
    CIsffRecordsList* components = dynamic_cast<CIsffRecordsList*>(r->getRecordsList());
    // Without a component list the cast gives null, and the record is written just as with an
    // empty list. A record that has components gives no bytes line.
    if (!components || components->isEmpty())
    {
      writeRecord(out, r);
      out.finishElement();
      std::vector<OdUInt8> bytes = out.bytes();
      // The first byte is the low byte of the header word and carries the component mark: 0x81
      // becomes 0x01, in step with the word printed above. Otherwise a component marked by the
      // reader would differ from the same record built in memory.
      if (bytes.size() >= 2)
        bytes[0] = static_cast<OdUInt8>(r->getType() == 9 ? bytes[0] : bytes[0] & ~0x80);
      o << "\n  bytes " << hex(bytes);
    }
  }
  o << "\n";
  // The line of this record is ended first, so its components follow as lines of their own, one
  // level deeper. The recursion ends at records without components.
  if (I_dgRecordsList* components = r->getRecordsList())
    o << list(components, withBytes, threeD, depth + 1);
  return o.str();
}
} // namespace v7dump
