// Linkages of a few values: the thickness of an element (id 0x56D4), the
// infinite-line mode of a line (id 0x56E9), the path of element ids that
// leads to a reference attachment (id 0x56F1), the annotation scale of a
// text (id 0x56F3), the indents and tab stops of a text (id 0x5810) and
// the clipping boundary of a cell (id 0x56DC), the settings of an OLE
// frame (id 0xB01E) and the flag word of a shared cell definition (id
// 0x56EA).
#pragma once

#include "linkages/DgLinkageKinds.h"
#include "OdGeMatrix2d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

class OdDgThicknessLinkageImpl : public OdDgTypedLinkage<OdDgThicknessLinkage>
{
public:
  static OdSmartPtr<OdDgThicknessLinkageImpl> createObject();
  static OdSmartPtr<OdDgThicknessLinkageImpl> cast(const OdRxObject* o);

  double getThickness() const { return m_thickness; }
  void setThickness(double thickness) { m_thickness = thickness; }

protected:
  // A word the reader skips (written as zero), then the thickness; an
  // infinite or not-a-number value reads as 0.0.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  double m_thickness = 0.0;
};

class OdDgInfiniteLineLinkageImpl : public OdDgTypedLinkage<OdDgInfiniteLineLinkage>
{
public:
  static OdSmartPtr<OdDgInfiniteLineLinkageImpl> createObject();
  static OdSmartPtr<OdDgInfiniteLineLinkageImpl> cast(const OdRxObject* o);

  // Stored unchecked.
  OdInt32 getMode() const { return m_mode; }
  void setMode(OdInt32 mode) { m_mode = mode; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdInt32 m_mode = 3;
};

// The path operations and values are the registered class's own; this
// kind adds the canonical write and the kept bytes of an unedited read.
class OdDgReferenceAttachPathLinkageImpl : public OdDgTypedLinkage<OdDgReferenceAttachPathLinkage>
{
public:
  static OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> createObject();
  static OdSmartPtr<OdDgReferenceAttachPathLinkageImpl> cast(const OdRxObject* o);

protected:
  void readTyped(OdByteReader& r) override { readPath(r); }
  void writeTyped(OdDgLinkageBytes& out) const override { writePath(out); }
};

// The creator of id 0x56F1: a linkage too short for its path gives null, so
// that the factory keeps it as a proxy with all its bytes.
OdDgAttributeLinkagePtr odDgCreateReferenceAttachPath(OdUInt16 id, const OdUInt8* bytes, std::size_t size);

class OdDgTextAnnotationLinkageImpl : public OdDgTypedLinkage<OdDgTextAnnotationLinkage>
{
public:
  static OdSmartPtr<OdDgTextAnnotationLinkageImpl> createObject();
  static OdSmartPtr<OdDgTextAnnotationLinkageImpl> cast(const OdRxObject* o);

  double getScale() const { return m_scale; }
  void setScale(double scale) { m_scale = scale; }

protected:
  // A leading word, the scale and a trailing double; the other two go back
  // as read. An infinite or not-a-number double reads as 0.0.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdInt32 m_leading = 0;
  double m_scale = 1.0;
  double m_trailing = 0.0;
};

// The creator of id 0x56F3: a damaged linkage gives null (a proxy).
OdDgAttributeLinkagePtr odDgCreateTextAnnotation(OdUInt16 id, const OdUInt8* bytes, std::size_t size);

// A 32-bit flag word of a shared cell definition. Bit 2 is the
// definition's annotative flag; the other bits are not this system's and
// pass through unchanged.
class OdDgSharedCellFlagsLinkageImpl : public OdDgTypedLinkage<OdDgSharedCellFlagsLinkage>
{
public:
  static constexpr OdUInt16 kPrimaryId = 0x56EA;
  static OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> createObject();
  static OdSmartPtr<OdDgSharedCellFlagsLinkageImpl> cast(const OdRxObject* o);

  // Whatever header the bytes were read with, the linkage is this id's.
  OdUInt16 getPrimaryId() const override { return kPrimaryId; }
  // One whole linkage: the header word from the first 4 bytes, the flag
  // word from the next 4. Fewer than 8 bytes throw OdError(eEndOfFile),
  // the header word taken when there were 4.
  void setData(const OdUInt8* bytes, std::size_t count);
  bool getFlag() const { return (m_word & kFlagBit) != 0; }
  void setFlag(bool on) { m_word = on ? (m_word | kFlagBit) : (m_word & ~kFlagBit); }
  // True while no bit at all is set: such a word needs no linkage.
  bool isEmpty() const { return m_word == 0; }
  OdUInt32 getFlagWord() const { return m_word; }

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  static constexpr OdUInt32 kFlagBit = 4u;
  OdUInt32 m_word = 0;
};

class OdDgTextIndentationLinkageImpl : public OdDgTypedLinkage<OdDgTextIndentationLinkage>
{
public:
  static OdSmartPtr<OdDgTextIndentationLinkageImpl> createObject();
  static OdSmartPtr<OdDgTextIndentationLinkageImpl> cast(const OdRxObject* o);

  double getFirstIndent() const { return m_first; }
  void setFirstIndent(double v) { m_first = v; }
  double getSecondIndent() const { return m_second; }
  void setSecondIndent(double v) { m_second = v; }

  // Tab stops stay in the order given, unchecked.
  OdUInt32 getTabCount() const { return static_cast<OdUInt32>(m_tabs.size()); }
  // 0.0 for an index out of range.
  double getTab(OdUInt32 index) const { return index < m_tabs.size() ? m_tabs[index] : 0.0; }
  // Out-of-range indices change nothing.
  void setTab(OdUInt32 index, double value);
  void addTab(double value) { m_tabs.push_back(value); }
  void removeTab(OdUInt32 index);

protected:
  // Without tab stops a single value takes their place (1.0 when the
  // linkage ends before it).
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdInt32 m_leading = 0;
  double m_first = 0.0;
  double m_second = 0.0;
  double m_noTab = 1.0;
  OdInt32 m_trailing = 0;
  std::vector<double> m_tabs;
};

// Vertices in the clip's plane, placed in the cell by the transformation
// and then the offset point's x and y. A vertex with a coordinate above
// 1e100 separates loops. The depths and the clip word are carried.
class OdDgBoundaryClipLinkageImpl : public OdDgTypedLinkage<OdDgBoundaryClipLinkage>
{
public:
  static OdSmartPtr<OdDgBoundaryClipLinkageImpl> createObject();
  static OdSmartPtr<OdDgBoundaryClipLinkageImpl> cast(const OdRxObject* o);

  OdGeMatrix2d getTransformation() const { return m_transform; }
  void setTransformation(const OdGeMatrix2d& m) { m_transform = m; }
  OdGePoint3d getOffsetPoint() const { return m_offset; }
  void setOffsetPoint(const OdGePoint3d& p) { m_offset = p; }
  double getDepth1() const { return m_depth1; }
  double getDepth2() const { return m_depth2; }
  OdUInt32 getClipWord() const { return m_word; }

  OdUInt32 getPointsCount() const { return static_cast<OdUInt32>(m_points.size()); }
  // (0, 0) for an index out of range.
  OdGePoint2d getPointAt(OdUInt32 index) const { return index < m_points.size() ? m_points[index] : OdGePoint2d(); }
  // Out-of-range indices change nothing.
  void setPointAt(OdUInt32 index, const OdGePoint2d& p);
  void removePointAt(OdUInt32 index);
  void addPoint(const OdGePoint2d& p) { m_points.push_back(p); }

protected:
  // Every double (vertices included) that is infinite or not a number
  // reads as 0.0.
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;

private:
  OdGeMatrix2d m_transform;
  OdGePoint3d m_offset;
  double m_depth1 = 1e300;
  double m_depth2 = 1e300;
  OdUInt32 m_word = 0;
  std::vector<OdGePoint2d> m_points;
};

// Seven words (the last a word of flags) and ten reserved words. A shorter
// linkage is read as far as it reaches; what it does not hold keeps its
// default. Words 1 and 2, the reserved words and the flag bits without
// accessors are carried.
class OdDgOleLinkageImpl : public OdDgTypedLinkage<OdDgOleLinkage>
{
public:
  static OdSmartPtr<OdDgOleLinkageImpl> createObject();
  static OdSmartPtr<OdDgOleLinkageImpl> cast(const OdRxObject* o);

  // The words and their accessors are the registered class's own, so that
  // the OLE frame's reads and changes and this kind's stored form are one.

protected:
  void readTyped(OdByteReader& r) override;
  void writeTyped(OdDgLinkageBytes& out) const override;
};
