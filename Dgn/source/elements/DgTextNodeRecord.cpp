/*
 * Holds a text node's values in memory and moves them to and from the element. Reading decodes the
 * fixed fields from the record bytes, then readLinkages refreshes what lives in linkages; writing
 * goes the other way and renews the stamp of the linkage bytes. On the next read that stamp
 * decides whether the record's own values stand or are taken from the element again. Setters
 * change only this record, so the element sees nothing until write or writeLinkages runs.
 */
#include "elements/DgTextNodeRecord.h"

#include <cmath>

#include "elements/DgTextLinkageValues.h"
#include "elements/DgTextPlacementFiler.h"
#include "storage/DgFiler.h"
#include "OdByteReader.h"

using namespace OdDgRecordFields;

bool OdDgTextNodeRecord::read(const OdDgElement& element)
{
  if (element.recordType() != 7)
    return false;
  const bool threeD = element.is3d();
  // Decoding goes into a local record that is assigned at the very end, so an early false return
  // leaves this one intact.
  OdDgTextNodeRecord f(threeD);
  const std::size_t need = f.getFieldsByteSize();
  const std::size_t end = fieldsEnd(element);
  // The first test guards the subtraction: the sizes are unsigned, and an end before kFieldsAt
  // would wrap to a huge count.
  if (end < kFieldsAt || end - kFieldsAt < need)
    return false;
  OdByteReader r(element.recordBytes().data() + kFieldsAt, need);
  f.m_nodeNumber = r.readU32();
  f.m_fontId = r.readU32();
  f.m_maxLength = r.readU16();
  f.m_justification = r.readU16();
  f.m_lineSpacing = r.readDouble();
  f.m_lengthMult = r.readDouble();
  f.m_heightMult = r.readDouble();
  f.m_placement.read(r, threeD);
  // What lives beside the record stays as it was.
  f.m_firstIndent = m_firstIndent;
  f.m_secondIndent = m_secondIndent;
  f.m_tabs = m_tabs;
  f.m_whiteSpace = m_whiteSpace;
  f.m_annotationScale = m_annotationScale;
  f.m_annotation = m_annotation;
  f.m_nodeDrawFlag = m_nodeDrawFlag;
  // Must be carried over before readLinkages runs; an empty stamp would make every linkage look
  // changed and overwrite the values just copied.
  f.m_stamp = m_stamp;
  // The text attribute part lives in the linkages, not beside the record.
  // The transient flags live in memory only; unpacking fills the rest.
  f.m_block = m_block;
  f.readLinkages(element);
  *this = f;
  return true;
}

std::vector<OdUInt8> OdDgTextNodeRecord::toBytes() const
{
  // The order must match read. Number to height multiplier take 4+4+2+2+3*8 = 36 bytes; 2D adds an
  // angle and two coordinates (24, total 60), 3D a quaternion and three coordinates (56, total
  // 92).
  std::vector<OdUInt8> out;
  putU32(out, m_nodeNumber);
  putU32(out, m_fontId);
  putU16(out, m_maxLength);
  putU16(out, m_justification);
  putDouble(out, m_lineSpacing);
  putDouble(out, m_lengthMult);
  putDouble(out, m_heightMult);
  m_placement.write(out, m_threeD);
  return out;
}

OdResult OdDgTextNodeRecord::write(OdDgElement& element)
{
  if (element.recordType() != 7 || element.is3d() != m_threeD)
    return eInvalidInput;
  const std::vector<OdUInt8> bytes = toBytes();
  const std::size_t end = fieldsEnd(element);
  if (end < kFieldsAt || end - kFieldsAt < bytes.size())
    return eInvalidInput;
  element.assertWriteEnabled();
  if (!element.patchRecord(kFieldsAt, bytes.data(), bytes.size()))
    return eInvalidInput;
  element.setModified(true);
  odDgWriteTextLinkageValues(element, linkageValues());
  const OdResult res = odDgStoreTextProperties(element, m_attributes, m_block);
  // Taken after both linkage writes, whatever the result, so the next read recognises these bytes
  // as its own and keeps the in-memory values.
  m_stamp = odDgTextLinkageStamp(element);
  return res;
}

OdDgTextLinkageValues OdDgTextNodeRecord::linkageValues() const
{
  OdDgTextLinkageValues v;
  v.hasAnnotationScale = m_annotation;
  v.annotationScale = m_annotationScale;
  // The writer keeps the indentation linkage exactly while an indent or a
  // tab stop is there.
  v.hasIndentation = true;
  v.firstIndent = m_firstIndent;
  v.secondIndent = m_secondIndent;
  v.tabStops = m_tabs;
  v.hasWhiteSpace = !m_whiteSpace.empty();
  v.whiteSpace = m_whiteSpace;
  return v;
}

OdResult OdDgTextNodeRecord::setNodeNumber(OdUInt32 number)
{
  m_nodeNumber = number;
  return eOk;
}

OdResult OdDgTextNodeRecord::setMaxLength(OdUInt16 length)
{
  m_maxLength = length;
  return eOk;
}

OdResult OdDgTextNodeRecord::setJustification(OdUInt16 justification)
{
  m_justification = justification;
  return eOk;
}

OdResult OdDgTextNodeRecord::setLineSpacing(double spacing)
{
  // The negated test also refuses NaN, which a plain "spacing < 0.0" would let through.
  if (!(spacing >= 0.0))
    return eInvalidInput;
  m_lineSpacing = spacing;
  return eOk;
}

OdResult OdDgTextNodeRecord::setCharacterWidth(double width)
{
  if (!(width > 0.0) || !std::isfinite(width))
    return eInvalidInput;
  // A width of 0.012, for example, is stored as multiplier 2.
  m_lengthMult = width / 0.006;
  return eOk;
}

OdResult OdDgTextNodeRecord::setCharacterHeight(double height)
{
  if (!(height > 0.0) || !std::isfinite(height))
    return eInvalidInput;
  m_heightMult = height / 0.006;
  return eOk;
}

void OdDgTextNodeRecord::setOrigin(const OdGePoint3d& origin)
{
  m_placement.origin = origin;
  if (!m_threeD)
    m_placement.origin.z = 0.0;
}

void OdDgTextNodeRecord::setAnnotationScale(double scale)
{
  // Setting 1.0 on a new node differs by 0 and so does not make it an annotation;
  // setHasAnnotationScale does that.
  if (std::fabs(scale - m_annotationScale) > 1e-10)
  {
    m_annotationScale = scale;
    m_annotation = true;
  }
}

void OdDgTextNodeRecord::readLinkages(const OdDgElement& element)
{
  odDgLoadTextProperties(element, m_attributes, m_block);
  const OdDgTextLinkageStamp now = odDgTextLinkageStamp(element);
  // Linkages changed by another route than a record read (the element's
  // linkage operations) come in the units of the element's scale.
  const bool byRoute = m_stamp.taken && !m_stamp.reread;
  // Without an earlier stamp all three count as changed, so a first read loads everything.
  const bool annotationChanged = !m_stamp.taken || now.annotation != m_stamp.annotation;
  const bool indentationChanged = !m_stamp.taken || now.indentation != m_stamp.indentation;
  const bool whiteSpaceChanged = !m_stamp.taken || now.whiteSpace != m_stamp.whiteSpace;
  m_stamp = now;
  if (!annotationChanged && !indentationChanged && !whiteSpaceChanged)
    return;
  const OdDgTextLinkageValues values = odDgReadTextLinkageValues(element);
  if (annotationChanged)
  {
    if (values.hasAnnotationScale)
    {
      m_annotationScale = values.annotationScale;
      m_annotation = true;
    }
    else if (!byRoute)
    {
      // Reached on a first read or after takeLinkagesAsRead. Otherwise the flag stays set, and the
      // next write puts the removed linkage back.
      m_annotationScale = 1.0;
      m_annotation = false;
    }
  }
  if (indentationChanged)
  {
    // With an element scale of 2, an indent of 0.5 put there by a linkage operation becomes 1.0;
    // on a load it stays 0.5.
    const double s = byRoute ? element.getScaleFactor() : 1.0;
    m_tabs.clear();
    if (values.hasIndentation)
    {
      m_firstIndent = values.firstIndent * s;
      m_secondIndent = values.secondIndent * s;
      for (double t : values.tabStops)
        m_tabs.push_back(t * s);
    }
    else if (now.indentation.empty())
    {
      m_firstIndent = 0.0;
      m_secondIndent = 0.0;
    }
  }
  if (whiteSpaceChanged)
    m_whiteSpace = values.hasWhiteSpace ? values.whiteSpace : std::vector<OdUInt32>();
}

// Lasts for one comparison: the next readLinkages or write replaces the stamp, and the mark goes
// with it.
void OdDgTextNodeRecord::takeLinkagesAsRead() { m_stamp.reread = true; }

OdResult OdDgTextNodeRecord::writeLinkages(OdDgElement& element)
{
  odDgWriteTextLinkageValues(element, linkageValues());
  // Packed first so that the attribute part holds the block's current values when it is stored.
  odDgPackTextProperties(m_block, m_attributes);
  const OdResult res = odDgStoreTextProperties(element, m_attributes, m_block);
  m_stamp = odDgTextLinkageStamp(element);
  return res;
}

void OdDgTextNodeRecord::collectReferences(const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report) const
{
  report(OdDgTextReferenceKind::kFont, m_fontId);
  odDgCollectTextPropertyReferences(m_block, report);
}

void OdDgTextNodeRecord::translateReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  // Covers the same two sources as collectReferences, the font and the block; keep the two methods
  // in step.
  m_fontId = map(OdDgTextReferenceKind::kFont, m_fontId);
  odDgTranslateTextPropertyReferences(m_block, map);
}

void OdDgTextNodeRecord::readFields(OdDgFiler& filer)
{
  // The casts keep the bit pattern: a maximum length of 40000 is filed as -25536 and reads back as
  // 40000. The order must match writeFields.
  m_nodeNumber = static_cast<OdUInt32>(filer.readInt32());
  m_fontId = static_cast<OdUInt32>(filer.readInt32());
  m_maxLength = static_cast<OdUInt16>(filer.readInt16());
  m_justification = static_cast<OdUInt16>(filer.readInt16());
  m_lineSpacing = filer.readDouble();
  m_lengthMult = filer.readDouble();
  m_heightMult = filer.readDouble();
  odDgReadTextPlacement(filer, m_threeD, m_placement);
}

void OdDgTextNodeRecord::writeFields(OdDgFiler& filer) const
{
  filer.writeInt32(static_cast<OdInt32>(m_nodeNumber));
  filer.writeInt32(static_cast<OdInt32>(m_fontId));
  filer.writeInt16(static_cast<OdInt16>(m_maxLength));
  filer.writeInt16(static_cast<OdInt16>(m_justification));
  filer.writeDouble(m_lineSpacing);
  filer.writeDouble(m_lengthMult);
  filer.writeDouble(m_heightMult);
  odDgWriteTextPlacement(filer, m_threeD, m_placement, m_conversionAngle, m_conversionRotation);
}
