#include "elements/DgTextRecord.h"

#include <cmath>
#include <cstring>

#include "elements/DgTextLinkageValues.h"
#include "elements/DgTextStoredText.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "OdError.h"
#include "OdGePoint2d.h"
#include "elements/DgTextPlacementFiler.h"
#include "storage/DgFiler.h"

using namespace OdDgRecordFields;


void OdDgTextRecord::initDrawParameters(OdDgTextTraitsState& parameters)
{
  parameters.savedTrueColor = OdCmEntityColor::fromRaw(OdUInt32(OdCmEntityColor::kByColor) << 24);
  for (bool* flag : {&parameters.colorChanged, &parameters.lineTypeChanged, &parameters.weightChanged,
                     &parameters.fillTypeChanged, &parameters.colorSaved, &parameters.lineTypeSaved,
                     &parameters.weightSaved, &parameters.fillTypeSaved})
    *flag = false;
}

bool OdDgTextRecord::read(const OdDgElement& element)
{
  if (element.recordType() != 17)
    return false;
  const bool threeD = element.is3d();
  const std::size_t end = fieldsEnd(element);
  const std::size_t fixed = threeD ? 96 : 64;
  // The fixed fields must all be there; a shorter record is not a text.
  if (end < kFieldsAt || end - kFieldsAt < fixed + 2)
    return false;
  OdDgTextRecord f(threeD);
  const OdDgByteArray& bytes = element.recordBytes();
  try
  {
    // Over the whole record, so the filer's position is the record's: the
    // word padding follows an odd position of the element, not of the
    // fields.
    OdFlatMemStreamPtr stream = OdFlatMemStream::create(bytes.data(), end, kFieldsAt);
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    f.readStoredFields(*filer);
    // What follows the fields up to the linkages stays as it was.
    const std::size_t at = static_cast<std::size_t>(filer->tell());
    f.m_pad.insert(f.m_pad.end(), bytes.data() + at, bytes.data() + end);
  }
  catch (const OdError&)
  {
    // The stored text runs past the record.
    return false;
  }
  // What lives beside the record stays as it was.
  f.m_annotationScale = m_annotationScale;
  f.m_annotation = m_annotation;
  f.m_firstIndent = m_firstIndent;
  f.m_secondIndent = m_secondIndent;
  f.m_tabs = m_tabs;
  f.m_indentChanged = m_indentChanged;
  f.m_whiteSpace = m_whiteSpace;
  f.m_stamp = m_stamp;
  // The transient flags live in memory only; unpacking fills the rest.
  f.m_block = m_block;
  // The text attribute part lives in the linkages, not beside the record.
  f.readLinkages(element);
  // The code page may come from the attribute linkage: decode after it.
  f.m_text = odDgDecodeStoredText(f.m_textBytes.data(), f.m_textBytes.size(), f.m_fontId, f.getTextCodePage());
  *this = std::move(f);
  return true;
}

void OdDgTextRecord::readFields(OdDgFiler& filer)
{
  readStoredFields(filer);
  m_text = odDgDecodeStoredText(m_textBytes.data(), m_textBytes.size(), m_fontId, getTextCodePage(), &m_bigFont);
}

void OdDgTextRecord::readStoredFields(OdDgFiler& filer)
{
  // An unchanged text writes back the very bytes it was read from: its
  // doubles are taken as stored, negative zeros and non-numbers included.
  OdDgDoublesAsStored asStored(filer);
  m_fontId = static_cast<OdUInt32>(filer.readInt32());
  m_justification = static_cast<OdUInt16>(filer.readInt16());
  m_storedLength = static_cast<OdUInt16>(filer.readInt16());
  m_lengthMult = filer.readDouble();
  m_heightMult = filer.readDouble();
  m_third = filer.readDouble();
  m_fourth = filer.readDouble();
  odDgReadTextPlacement(filer, m_threeD, m_placement);
  OdUInt16 count = static_cast<OdUInt16>(filer.readInt16());
  m_textBytes.assign(m_storedLength, 0);
  if (m_storedLength)
    filer.readBytes(m_textBytes.data(), m_storedLength);
  m_bytesRead = true;
  m_bytesFont = m_fontId;
  m_textSet = false;
  m_fields.clear();
  m_pad.clear();
  if (count)
  {
    const OdUInt64 length = filer.length();
    const OdUInt64 at = filer.tell();
    const OdUInt64 left = length > at ? length - at : 0;
    // A count the stream cannot hold is not trusted: the fields go and the
    // filer ends at the end. The bytes passed over are kept, so that an
    // unchanged text writes them back.
    if (left < 3u * static_cast<OdUInt64>(count))
    {
      count = 0;
      m_pad.assign(static_cast<std::size_t>(left), 0);
      if (left)
        filer.readBytes(m_pad.data(), static_cast<OdUInt32>(left));
    }
    else
    {
      m_fields.resize(count);
      for (OdDgTextEditField& field : m_fields)
      {
        field.startPosition = static_cast<OdUInt8>(filer.readInt8());
        field.length = static_cast<OdUInt8>(filer.readInt8());
        field.justification = static_cast<OdUInt8>(filer.readInt8());
      }
    }
  }
  m_storedFieldCount = count;
  // The word padding; a stream that ends on the odd byte has none to skip.
  if (filer.tell() % 2 && filer.tell() < filer.length())
    m_pad.push_back(static_cast<OdUInt8>(filer.readInt8()));
  m_storable = Storable();
}

void OdDgTextRecord::writeFields(OdDgFiler& filer)
{
  m_storedLength = putFields(filer);
  m_storedFieldCount = m_fields.size();
}

OdUInt16 OdDgTextRecord::putFields(OdDgFiler& filer) const
{
  // A text unchanged since it was read writes its bytes as they are.
  std::vector<OdUInt8> encoded;
  const bool asStored = storedBytesHold();
  if (!asStored && odDgEncodeStoredText(m_text, m_fontId, getTextCodePage(), encoded, &m_bigFont) != eOk)
    throw OdError(eInvalidInput);
  const std::vector<OdUInt8>& text = asStored ? m_textBytes : encoded;
  filer.writeInt32(static_cast<OdInt32>(m_fontId));
  filer.writeInt16(static_cast<OdInt16>(m_justification));
  filer.writeInt16(static_cast<OdInt16>(text.size()));
  filer.writeDouble(m_lengthMult);
  filer.writeDouble(m_heightMult);
  filer.writeDouble(m_third);
  filer.writeDouble(m_fourth);
  odDgWriteTextPlacement(filer, m_threeD, m_placement, m_conversionAngle, m_conversionOrientation);
  filer.writeInt16(static_cast<OdInt16>(m_fields.size()));
  if (!text.empty())
    filer.writeBytes(text.data(), static_cast<OdUInt32>(text.size()));
  for (const OdDgTextEditField& field : m_fields)
  {
    filer.writeInt8(static_cast<OdInt8>(field.startPosition));
    filer.writeInt8(static_cast<OdInt8>(field.length));
    filer.writeInt8(static_cast<OdInt8>(field.justification));
  }
  // A text of the stored length and fields keeps what followed them as it
  // was; another length or another number of fields ends on a word with
  // one zero byte where needed.
  const bool asRead = text.size() == m_textBytes.size() && m_fields.size() == m_storedFieldCount;
  if (asRead)
  {
    if (!m_pad.empty())
      filer.writeBytes(m_pad.data(), static_cast<OdUInt32>(m_pad.size()));
  }
  else if (filer.tell() % 2)
    filer.writeInt8(0);
  return static_cast<OdUInt16>(text.size());
}

bool OdDgTextRecord::canStoreFields() const
{
  if (storedBytesHold() || m_storable.holds(*this))
    return true;
  std::vector<OdUInt8> text;
  return odDgEncodeStoredText(m_text, m_fontId, getTextCodePage(), text, &m_bigFont) == eOk;
}

std::vector<OdUInt8> OdDgTextRecord::toBytes() const
{
  // The layout is the filer's; the record itself stays as it is.
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  try
  {
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    putFields(*filer);
  }
  catch (const OdError&)
  {
    return std::vector<OdUInt8>();
  }
  std::vector<OdUInt8> out(static_cast<std::size_t>(stream->length()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!out.empty())
    stream->getBytes(out.data(), static_cast<OdUInt32>(out.size()));
  return out;
}

OdResult OdDgTextRecord::write(OdDgElement& element) const { return write(element, toBytes()); }

OdResult OdDgTextRecord::write(OdDgElement& element, const std::vector<OdUInt8>& bytes) const
{
  if (element.recordType() != 17 || element.is3d() != m_threeD)
    return eInvalidInput;
  if (bytes.empty())
    return eInvalidInput;
  const std::size_t end = fieldsEnd(element);
  // In place only: the fields must fill the same bytes as before.
  if (end < kFieldsAt || end - kFieldsAt != bytes.size())
    return eInvalidInput;
  element.assertWriteEnabled();
  if (!element.patchRecord(kFieldsAt, bytes.data(), bytes.size()))
    return eInvalidInput;
  element.setModified(true);
  odDgWriteTextLinkageValues(element, linkageValues());
  const OdResult res = odDgStoreTextProperties(element, m_attributes, m_block);
  m_stamp = odDgTextLinkageStamp(element);
  return res;
}

OdDgTextLinkageValues OdDgTextRecord::linkageValues() const
{
  OdDgTextLinkageValues v;
  v.hasAnnotationScale = m_annotation;
  v.annotationScale = m_annotationScale;
  v.hasIndentation = m_indentChanged;
  v.firstIndent = m_firstIndent;
  v.secondIndent = m_secondIndent;
  v.tabStops = m_tabs;
  v.hasWhiteSpace = !m_whiteSpace.empty();
  v.whiteSpace = m_whiteSpace;
  return v;
}

OdResult OdDgTextRecord::setJustification(OdUInt16 justification)
{
  m_justification = justification;
  return eOk;
}

OdResult OdDgTextRecord::setText(const OdString& text)
{
  // A text whose stored form the record cannot count is refused whole.
  std::vector<OdUInt8> bytes;
  if (odDgEncodeStoredText(text, m_fontId, getTextCodePage(), bytes, &m_bigFont) != eOk)
    return eInvalidInput;
  // The same string again leaves the bytes it was read from.
  if (!(storedBytesHold() && text == m_text))
  {
    m_text = text;
    m_textSet = true;
  }
  m_storable = Storable{true, m_fontId, getTextCodePage()};
  return eOk;
}

void OdDgTextRecord::setBigFontMapping(const OdDgBigFontMapping& mapping)
{
  m_bigFont = mapping;
  m_storable = Storable();
  if (!m_textSet && readForm() == OdDgStoredTextForm::kMappedWide)
    m_text = odDgDecodeStoredText(m_textBytes.data(), m_textBytes.size(), m_fontId, getTextCodePage(), &m_bigFont);
}

OdCodePageId OdDgTextRecord::getTextCodePage() const
{
  if (m_block.codePageFlag)
  {
    // Files name the 16-bit page (1200) for texts of TrueType fonts whose
    // 8-bit forms still hold one byte per character: that page cannot
    // read bytes, so such texts take the default reading.
    const OdCodePageId cp = odCodePageFromWindowsNumber(m_block.codePage);
    if (cp != CP_UNDEFINED && cp != CP_ANSI_1200)
      return cp;
  }
  if (m_fontId == 0)
    return CP_UNDEFINED;
  return m_fontCodePage;
}

void OdDgTextRecord::setFontCodePage(OdCodePageId codePage)
{
  if (codePage == m_fontCodePage)
    return;
  m_fontCodePage = codePage;
  if (!m_textSet && m_bytesRead)
    m_text = odDgDecodeStoredText(m_textBytes.data(), m_textBytes.size(), m_fontId, getTextCodePage(), &m_bigFont);
}

OdResult OdDgTextRecord::setEnterDataField(OdUInt32 index, const OdDgTextEditField& field)
{
  if (index >= m_fields.size())
    return eInvalidInput;
  m_fields[index] = field;
  return eOk;
}

OdResult OdDgTextRecord::addEnterDataField(const OdDgTextEditField& field)
{
  // The count is stored in 16 bits.
  if (m_fields.size() >= 0xFFFF)
    return eInvalidInput;
  m_fields.push_back(field);
  return eOk;
}

OdResult OdDgTextRecord::removeEnterDataField(OdUInt32 index)
{
  if (index >= m_fields.size())
    return eInvalidInput;
  m_fields.erase(m_fields.begin() + index);
  return eOk;
}

void OdDgTextRecord::setOrigin(const OdGePoint3d& origin)
{
  m_placement.origin = origin;
  if (!m_threeD)
    m_placement.origin.z = 0.0;
}

OdResult OdDgTextRecord::getEnterDataField(OdUInt32 index, OdDgTextEditField* out) const
{
  if (index >= m_fields.size() || !out)
    return eInvalidInput;
  *out = m_fields[index];
  return eOk;
}

bool OdDgTextRecord::hasVisibleText() const
{
  if (std::fabs(m_heightMult) <= 1e-10 || std::fabs(m_lengthMult) <= 1e-10 || m_text.isEmpty())
    return false;
  // These properties draw something even for a text of blanks.
  if (m_block.underline || m_block.backgroundFlag || m_block.overline)
    return true;
  for (int i = 0; i < m_text.getLength(); ++i)
    if (m_text.c_str()[i] != L' ')
      return true;
  return false;
}

void OdDgTextRecord::setAnnotationScale(double scale)
{
  if (std::fabs(scale - m_annotationScale) <= 1e-10)
    return;
  // A held scale of 0 gives no ratio: the sizes stay.
  const double ratio = m_annotationScale != 0.0 ? scale / m_annotationScale : 1.0;
  m_annotationScale = scale;
  m_annotation = true;
  rescaleForAnnotation(ratio);
}

void OdDgTextRecord::scaleSizes(double f)
{
  m_third *= f;
  m_fourth *= f;
  m_lengthMult *= f;
  m_heightMult *= f;
  if (f > 0.0)
    odDgScaleTextParameterLengths(m_block, f, f);
  packTextProperties();
}

void OdDgTextRecord::setIndentFirst(double value)
{
  m_firstIndent = value;
  m_indentChanged = true;
}

void OdDgTextRecord::setIndentSecond(double value)
{
  m_secondIndent = value;
  m_indentChanged = true;
}

void OdDgTextRecord::setTabStops(const std::vector<double>& tabs)
{
  m_tabs = tabs;
  m_indentChanged = true;
}

void OdDgTextRecord::readLinkages(const OdDgElement& element)
{
  odDgLoadTextProperties(element, m_attributes, m_block);
  const OdDgTextLinkageStamp now = odDgTextLinkageStamp(element);
  // A first read, or the record read again, takes every linkage as stored.
  const bool asRead = !m_stamp.taken || m_stamp.reread;
  const bool byRoute = !asRead;
  const bool annotationChanged = asRead || now.annotation != m_stamp.annotation;
  const bool indentationChanged = asRead || now.indentation != m_stamp.indentation;
  const bool whiteSpaceChanged = asRead || now.whiteSpace != m_stamp.whiteSpace;
  m_stamp = now;
  if (!annotationChanged && !indentationChanged && !whiteSpaceChanged)
    return;
  const OdDgTextLinkageValues values = odDgReadTextLinkageValues(element);
  // An annotation scale removed by another route stays with the text: it
  // is an annotation until its own setter says otherwise.
  if (annotationChanged)
  {
    if (values.hasAnnotationScale)
    {
      m_annotationScale = values.annotationScale;
      m_annotation = true;
    }
    else if (!byRoute)
    {
      m_annotationScale = 1.0;
      m_annotation = false;
    }
  }
  if (indentationChanged)
  {
    const double s = byRoute ? element.getScaleFactor() : 1.0;
    m_tabs.clear();
    m_indentChanged = values.hasIndentation;
    m_firstIndent = values.hasIndentation ? values.firstIndent * s : 0.0;
    m_secondIndent = values.hasIndentation ? values.secondIndent * s : 0.0;
    for (double t : values.tabStops)
      m_tabs.push_back(t * s);
  }
  if (whiteSpaceChanged)
    m_whiteSpace = values.hasWhiteSpace ? values.whiteSpace : std::vector<OdUInt32>();
}

OdResult OdDgTextRecord::writeLinkages(OdDgElement& element)
{
  odDgWriteTextLinkageValues(element, linkageValues());
  odDgPackTextProperties(m_block, m_attributes);
  const OdResult res = odDgStoreTextProperties(element, m_attributes, m_block);
  m_stamp = odDgTextLinkageStamp(element);
  return res;
}

void OdDgTextRecord::collectReferences(const std::function<void(OdDgTextReferenceKind, OdUInt32)>& report) const
{
  report(OdDgTextReferenceKind::kFont, m_fontId);
  odDgCollectTextPropertyReferences(m_block, report);
}

void OdDgTextRecord::translateReferences(const std::function<OdUInt32(OdDgTextReferenceKind, OdUInt32)>& map)
{
  m_fontId = map(OdDgTextReferenceKind::kFont, m_fontId);
  odDgTranslateTextPropertyReferences(m_block, map);
}
