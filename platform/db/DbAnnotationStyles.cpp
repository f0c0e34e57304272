// Multiline and multileader styles, and the dictionaries that hold them.

#include "OdDbMLeaderStyle.h"
#include "OdDbMlineStyle.h"

#include <cmath>
#include <vector>

#include "DbEntityHelpers.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxClass.h"

DB_DEFINE_MEMBERS(OdDbMlineStyle, OdDbObject)
DB_DEFINE_MEMBERS(OdDbMLeaderStyle, OdDbObject)

namespace
{
const char* const kMlineSection = "AcDbMlineStyle";
const char* const kMLeaderSection = "AcDbMLeaderStyle";

// Multiline style flags (group 70).
enum : OdInt64
{
  kFillOn = 1,
  kShowMiters = 2,
  kStartSquare = 16,
  kStartInnerArcs = 32,
  kStartRound = 64,
  kEndSquare = 256,
  kEndInnerArcs = 512,
  kEndRound = 1024
};

// A colour as the files hold it: a colour number (62), with the exact
// colour beside it (420) for true colours.
OdCmEntityColor colorFromGroups(OdInt64 index, bool hasTrue, OdInt64 rgb)
{
  OdCmEntityColor c(OdCmEntityColor::kByLayer);
  if (hasTrue)
  {
    c.setRGB(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8(rgb & 0xFF));
    return c;
  }
  if (index >= 0 && index <= 257)
    c.setColorIndex(OdInt16(index));
  return c;
}

void appendColor(OdDbDxfGroups& g, const OdCmEntityColor& c)
{
  g.append(62, OdInt64(c.colorIndex()));
  if (c.isByColor())
    g.append(420, OdInt64((OdInt64(c.red()) << 16) | (OdInt64(c.green()) << 8) | c.blue()));
}

// Replaces the groups of the marker's section by `body` (adding the marker
// when the object has none yet).
void replaceSection(OdDbDxfGroups& groups, const char* marker, const OdDbDxfGroups& body)
{
  OdDbDxfGroups::Section s = groups.findSection(marker);
  if (!s.found())
  {
    groups.set(2, std::string_view(), marker);
    s = groups.findSection(marker);
  }
  groups.eraseRange(s.begin, s.end);
  std::size_t at = s.begin;
  for (const OdDbDxfGroups::Group g : body)
  {
    groups.insert(at, g.code, g.value);
    at += OdDbDxfGroups::kHeader + g.value.size();
  }
}

struct MlineElement
{
  double offset = 0;
  OdCmEntityColor color{OdCmEntityColor::kByLayer};
  std::string linetype = "BYLAYER";
};

struct MlineStyleData
{
  std::string name;
  OdInt64 flags = 0;
  std::string description;
  OdCmEntityColor fillColor{OdCmEntityColor::kByLayer};
  double startAngle = 90;
  double endAngle = 90;
  std::vector<MlineElement> elements;
  // Groups this class does not interpret, kept in place after the rest.
  OdDbDxfGroups others;
};

// Element groups follow the count (71): offset (49) opens each line, the
// colour and line type name belong to the line opened last.
MlineStyleData readMlineStyle(const OdDbDxfGroups& groups)
{
  MlineStyleData d;
  const OdDbDxfGroups::Section s = groups.section(kMlineSection);
  if (!s.found())
    return d;
  bool inElements = false;
  OdInt64 index = 256;
  bool hasTrue = false;
  OdInt64 rgb = 0;
  auto closeColor = [&](OdCmEntityColor& target) {
    target = colorFromGroups(index, hasTrue, rgb);
    index = 256;
    hasTrue = false;
  };
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group g = groups.at(pos);
    pos += OdDbDxfGroups::kHeader + g.value.size();
    OdInt64 i = 0;
    double v = 0;
    switch (g.code)
    {
    case 2:
      d.name = std::string(g.value);
      break;
    case 70:
      OdDbDxfGroups::parseInt(g.value, d.flags);
      break;
    case 3:
      d.description = std::string(g.value);
      break;
    case 51:
      OdDbDxfGroups::parseDouble(g.value, d.startAngle);
      break;
    case 52:
      OdDbDxfGroups::parseDouble(g.value, d.endAngle);
      break;
    case 71:
      closeColor(d.fillColor);
      inElements = true;
      break;
    case 49:
      if (!inElements)
      {
        closeColor(d.fillColor);
        inElements = true;
      }
      else if (!d.elements.empty())
        closeColor(d.elements.back().color);
      OdDbDxfGroups::parseDouble(g.value, v);
      d.elements.push_back(MlineElement());
      d.elements.back().offset = v;
      break;
    case 62:
      OdDbDxfGroups::parseInt(g.value, index);
      break;
    case 420:
      hasTrue = OdDbDxfGroups::parseInt(g.value, i);
      rgb = i;
      break;
    case 6:
      if (!d.elements.empty())
        d.elements.back().linetype = std::string(g.value);
      break;
    default:
      d.others.append(g.code, g.value);
      break;
    }
  }
  if (!inElements)
    closeColor(d.fillColor);
  else if (!d.elements.empty())
    closeColor(d.elements.back().color);
  return d;
}

void writeMlineStyle(OdDbDxfGroups& groups, const MlineStyleData& d)
{
  OdDbDxfGroups body;
  body.append(2, std::string_view(d.name));
  body.append(70, d.flags);
  body.append(3, std::string_view(d.description));
  appendColor(body, d.fillColor);
  body.append(51, d.startAngle);
  body.append(52, d.endAngle);
  body.append(71, OdInt64(d.elements.size()));
  for (const MlineElement& e : d.elements)
  {
    body.append(49, e.offset);
    appendColor(body, e.color);
    body.append(6, std::string_view(e.linetype));
  }
  body.appendAll(d.others);
  replaceSection(groups, kMlineSection, body);
}

void checkAngle(double angle)
{
  if (!std::isfinite(angle) || angle <= 0 || angle >= 3.14159265358979323846)
    throw OdError(eInvalidInput);
}

void checkLength(double value)
{
  if (!std::isfinite(value) || value < 0)
    throw OdError(eInvalidInput);
}

OdDbObjectId namedDictionary(OdDbDatabase* pDb, const wchar_t* name, bool create)
{
  OdDbDictionaryPtr pNod = OdDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject().get());
  if (pNod.isNull())
    return OdDbObjectId();
  const OdDbObjectId id = pNod->getAt(name);
  if (!id.isNull() && !OdDbDictionary::cast(id.openObject().get()).isNull())
    return id;
  if (!create)
    return OdDbObjectId();
  pNod->upgradeOpen();
  OdDbDictionaryPtr pDict = OdDbDictionary::createObject();
  return pNod->setAt(name, pDict);
}
} // namespace

OdDbObjectId OdDbDatabase::getMLStyleDictionaryId(bool createIfNotFound)
{
  return namedDictionary(this, L"ACAD_MLINESTYLE", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getMLeaderStyleDictionaryId(bool createIfNotFound)
{
  return namedDictionary(this, L"ACAD_MLEADERSTYLE", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getMaterialDictionaryId(bool createIfNotFound)
{
  return namedDictionary(this, L"ACAD_MATERIAL", createIfNotFound);
}

OdDbObjectId OdDbDatabase::getVisualStyleDictionaryId(bool createIfNotFound)
{
  return namedDictionary(this, L"ACAD_VISUALSTYLE", createIfNotFound);
}

// ---------------------------------------------------------------------------
// Multiline styles

OdDbMlineStyle::OdDbMlineStyle() = default;
OdString OdDbMlineStyle::dxfName() const { return L"MLINESTYLE"; }

void OdDbMlineStyle::initMlineStyle()
{
  MlineStyleData fresh;
  fresh.name = readMlineStyle(m_groups).name;
  writeMlineStyle(dxfGroupsForWrite(), fresh);
}

OdString OdDbMlineStyle::name() const { return odDbDxfDecodeText(readMlineStyle(m_groups).name); }

void OdDbMlineStyle::setName(const OdString& name)
{
  if (name.isEmpty() || name.getLength() > 32)
    throw OdError(eInvalidInput);
  MlineStyleData d = readMlineStyle(m_groups);
  d.name = odDbDxfUtf8(name);
  writeMlineStyle(dxfGroupsForWrite(), d);
}

OdString OdDbMlineStyle::description() const
{
  return odDbDxfDecodeText(readMlineStyle(m_groups).description);
}

void OdDbMlineStyle::setDescription(const OdString& description)
{
  MlineStyleData d = readMlineStyle(m_groups);
  d.description = odDbDxfUtf8(description);
  writeMlineStyle(dxfGroupsForWrite(), d);
}

#define MLINE_FLAG(Getter, Setter, Bit)                                                                \
  bool OdDbMlineStyle::Getter() const { return (readMlineStyle(m_groups).flags & (Bit)) != 0; }        \
  void OdDbMlineStyle::Setter(bool on)                                                                 \
  {                                                                                                    \
    MlineStyleData d = readMlineStyle(m_groups);                                                       \
    d.flags = on ? (d.flags | (Bit)) : (d.flags & ~OdInt64(Bit));                                      \
    writeMlineStyle(dxfGroupsForWrite(), d);                                                           \
  }
MLINE_FLAG(showMiters, setShowMiters, kShowMiters)
MLINE_FLAG(startSquareCap, setStartSquareCap, kStartSquare)
MLINE_FLAG(startInnerArcs, setStartInnerArcs, kStartInnerArcs)
MLINE_FLAG(startRoundCap, setStartRoundCap, kStartRound)
MLINE_FLAG(endSquareCap, setEndSquareCap, kEndSquare)
MLINE_FLAG(endInnerArcs, setEndInnerArcs, kEndInnerArcs)
MLINE_FLAG(endRoundCap, setEndRoundCap, kEndRound)
MLINE_FLAG(filled, setFilled, kFillOn)
#undef MLINE_FLAG

double OdDbMlineStyle::startAngle() const { return readMlineStyle(m_groups).startAngle * kDegree; }
double OdDbMlineStyle::endAngle() const { return readMlineStyle(m_groups).endAngle * kDegree; }

void OdDbMlineStyle::setStartAngle(double angle)
{
  checkAngle(angle);
  MlineStyleData d = readMlineStyle(m_groups);
  d.startAngle = angle / kDegree;
  writeMlineStyle(dxfGroupsForWrite(), d);
}

void OdDbMlineStyle::setEndAngle(double angle)
{
  checkAngle(angle);
  MlineStyleData d = readMlineStyle(m_groups);
  d.endAngle = angle / kDegree;
  writeMlineStyle(dxfGroupsForWrite(), d);
}

OdCmEntityColor OdDbMlineStyle::fillColor() const { return readMlineStyle(m_groups).fillColor; }

void OdDbMlineStyle::setFillColor(const OdCmEntityColor& color)
{
  MlineStyleData d = readMlineStyle(m_groups);
  d.fillColor = color;
  writeMlineStyle(dxfGroupsForWrite(), d);
}

int OdDbMlineStyle::numElements() const { return int(readMlineStyle(m_groups).elements.size()); }

int OdDbMlineStyle::addElement(double offset, const OdCmEntityColor& color, const OdDbObjectId& linetypeId)
{
  if (!std::isfinite(offset))
    throw OdError(eInvalidInput);
  MlineStyleData d = readMlineStyle(m_groups);
  MlineElement e;
  e.offset = offset;
  e.color = color;
  if (!linetypeId.isNull())
  {
    OdDbLinetypeTableRecordPtr pType = OdDbLinetypeTableRecord::cast(linetypeId.openObject().get());
    if (pType.isNull())
      throw OdError(eWrongObjectType);
    e.linetype = odDbDxfUtf8(pType->getName());
  }
  std::size_t at = 0;
  while (at < d.elements.size() && d.elements[at].offset >= offset)
    ++at;
  d.elements.insert(d.elements.begin() + std::ptrdiff_t(at), e);
  writeMlineStyle(dxfGroupsForWrite(), d);
  return int(at);
}

void OdDbMlineStyle::getElementAt(int index, double& offset, OdCmEntityColor& color, OdDbObjectId& linetypeId) const
{
  const MlineStyleData d = readMlineStyle(m_groups);
  if (index < 0 || std::size_t(index) >= d.elements.size())
    throw OdError(eInvalidIndex);
  const MlineElement& e = d.elements[std::size_t(index)];
  offset = e.offset;
  color = e.color;
  OdDbDatabase* pDb = database();
  linetypeId = pDb ? odDbRecordByName(pDb, pDb->getLinetypeTableId(), e.linetype) : OdDbObjectId();
}

void OdDbMlineStyle::removeElementAt(int index)
{
  MlineStyleData d = readMlineStyle(m_groups);
  if (index < 0 || std::size_t(index) >= d.elements.size())
    throw OdError(eInvalidIndex);
  d.elements.erase(d.elements.begin() + index);
  writeMlineStyle(dxfGroupsForWrite(), d);
}

// ---------------------------------------------------------------------------
// Multileader styles

OdDbMLeaderStyle::OdDbMLeaderStyle() = default;
OdString OdDbMLeaderStyle::dxfName() const { return L"MLEADERSTYLE"; }

void OdDbMLeaderStyle::setDatabaseDefaults(OdDbDatabase* pDb)
{
  // Inch drawings take the classic sizes; metric ones the same sizes in
  // millimetres rounded to what metric templates use.
  const bool metric = pDb && pDb->getMEASUREMENT() == OdDb::kMetric;
  const double text = metric ? 2.5 : 0.18;
  // Colours of this object are raw colour values; this one is by block.
  const OdInt64 byBlock = OdInt32(0xC1000000u);
  OdDbDxfGroups body;
  body.append(179, OdInt64(2));
  body.append(170, OdInt64(kMTextContent));
  body.append(171, OdInt64(1));
  body.append(172, OdInt64(0));
  body.append(90, OdInt64(2));
  body.append(40, 0.0);
  body.append(41, 0.0);
  body.append(173, OdInt64(kStraightLeader));
  body.append(91, byBlock);
  if (pDb)
    body.appendHandle(340, OdUInt64(pDb->getLinetypeByBlockId().handle()));
  body.append(92, OdInt64(-2));
  body.append(290, OdInt64(1));
  body.append(42, metric ? 2.0 : 0.09);
  body.append(291, OdInt64(1));
  body.append(43, metric ? 8.0 : 0.36);
  body.append(3, std::string_view(""));
  body.append(44, text);
  body.append(300, std::string_view(""));
  if (pDb)
    body.appendHandle(342, OdUInt64(pDb->getTextStyleStandardId().handle()));
  body.append(174, OdInt64(kAttachmentMiddleOfTop));
  body.append(175, OdInt64(kHorizontalAngle));
  body.append(176, OdInt64(0));
  body.append(178, OdInt64(kAttachmentMiddleOfTop));
  body.append(93, byBlock);
  body.append(45, text);
  body.append(292, OdInt64(0));
  body.append(297, OdInt64(0));
  body.append(46, text);
  body.append(94, byBlock);
  body.append(47, 1.0);
  body.append(49, 1.0);
  body.append(140, 1.0);
  body.append(293, OdInt64(1));
  body.append(141, 0.0);
  body.append(294, OdInt64(1));
  body.append(177, OdInt64(0));
  body.append(142, 1.0);
  body.append(295, OdInt64(0));
  body.append(296, OdInt64(0));
  body.append(143, metric ? 3.75 : 0.125);
  body.append(271, OdInt64(0));
  body.append(272, OdInt64(kAttachmentCenter));
  body.append(273, OdInt64(kAttachmentCenter));
  replaceSection(dxfGroupsForWrite(), kMLeaderSection, body);
}

OdString OdDbMLeaderStyle::getName() const
{
  OdDbDictionaryPtr pOwner = OdDbDictionary::cast(ownerId().openObject().get());
  const OdString entry = pOwner.isNull() ? OdString() : pOwner->nameAt(objectId());
  return entry.isEmpty() ? odDbDxfDecodeText(m_groups.getText(3, kMLeaderSection)) : entry;
}

void OdDbMLeaderStyle::setName(const OdString& name)
{
  dxfGroupsForWrite().set(3, odDbDxfUtf8(name), kMLeaderSection);
}

namespace
{
// A stored kind outside the enumeration (a damaged or newer file) reads as
// the default.
OdInt64 within(OdInt64 value, OdInt64 low, OdInt64 high, OdInt64 def)
{
  return value >= low && value <= high ? value : def;
}
} // namespace

OdDbMLeaderStyle::ContentType OdDbMLeaderStyle::contentType() const
{
  return ContentType(within(m_groups.getInt(170, kMTextContent, kMLeaderSection), 0, 3, kMTextContent));
}
void OdDbMLeaderStyle::setContentType(ContentType type)
{
  if (int(type) < kNoneContent || int(type) > kToleranceContent)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(170, type, kMLeaderSection);
}

OdDbMLeaderStyle::LeaderType OdDbMLeaderStyle::leaderLineType() const
{
  return LeaderType(within(m_groups.getInt(173, kStraightLeader, kMLeaderSection), 0, 2, kStraightLeader));
}
void OdDbMLeaderStyle::setLeaderLineType(LeaderType type)
{
  if (int(type) < kInVisibleLeader || int(type) > kSplineLeader)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(173, type, kMLeaderSection);
}

OdDbMLeaderStyle::TextAngleType OdDbMLeaderStyle::textAngleType() const
{
  return TextAngleType(within(m_groups.getInt(175, kHorizontalAngle, kMLeaderSection), 0, 2, kHorizontalAngle));
}
void OdDbMLeaderStyle::setTextAngleType(TextAngleType type)
{
  if (int(type) < kInsertAngle || int(type) > kAlwaysRightReadingAngle)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(175, type, kMLeaderSection);
}

namespace
{
// The group of each side's attachment and the kinds that side takes.
int attachmentCode(OdDbMLeaderStyle::LeaderDirectionType direction)
{
  switch (direction)
  {
  case OdDbMLeaderStyle::kLeftLeader:
    return 174;
  case OdDbMLeaderStyle::kRightLeader:
    return 178;
  case OdDbMLeaderStyle::kTopLeader:
    return 273;
  case OdDbMLeaderStyle::kBottomLeader:
    return 272;
  default:
    throw OdError(eInvalidInput);
  }
}
} // namespace

OdDbMLeaderStyle::TextAttachmentType OdDbMLeaderStyle::textAttachmentType(LeaderDirectionType direction) const
{
  const int code = attachmentCode(direction);
  const bool vertical = code == 272 || code == 273;
  const OdInt64 def = vertical ? kAttachmentCenter : kAttachmentMiddleOfTop;
  return TextAttachmentType(
      within(m_groups.getInt(code, def, kMLeaderSection), vertical ? 9 : 0, vertical ? 10 : 8, def));
}

void OdDbMLeaderStyle::setTextAttachmentType(TextAttachmentType type, LeaderDirectionType direction)
{
  const int code = attachmentCode(direction);
  const bool vertical = code == 272 || code == 273;
  const bool ok = vertical ? (type == kAttachmentCenter || type == kAttachmentLinedCenter)
                           : (int(type) >= kAttachmentTopOfTop && int(type) <= kAttachmentAllLine);
  if (!ok)
    throw OdError(eInvalidInput);
  dxfGroupsForWrite().setInt(code, type, kMLeaderSection);
}

#define MLEADER_LENGTH(Getter, Setter, Code, Default)                                                  \
  double OdDbMLeaderStyle::Getter() const { return m_groups.getDouble(Code, Default, kMLeaderSection); } \
  void OdDbMLeaderStyle::Setter(double value)                                                          \
  {                                                                                                    \
    checkLength(value);                                                                                \
    dxfGroupsForWrite().setDouble(Code, value, kMLeaderSection);                                       \
  }
#define MLEADER_SWITCH(Getter, Setter, Code, Default)                                                  \
  bool OdDbMLeaderStyle::Getter() const { return m_groups.getInt(Code, Default, kMLeaderSection) != 0; } \
  void OdDbMLeaderStyle::Setter(bool on) { dxfGroupsForWrite().setInt(Code, on ? 1 : 0, kMLeaderSection); }
MLEADER_LENGTH(textHeight, setTextHeight, 45, 0.18)
MLEADER_LENGTH(doglegLength, setDoglegLength, 43, 0.36)
MLEADER_LENGTH(landingGap, setLandingGap, 42, 0.09)
MLEADER_LENGTH(arrowSize, setArrowSize, 44, 0.18)
MLEADER_LENGTH(scale, setScale, 142, 1.0)
MLEADER_SWITCH(enableDogleg, setEnableDogleg, 291, 1)
MLEADER_SWITCH(enableLanding, setEnableLanding, 290, 1)
MLEADER_SWITCH(enableFrameText, setEnableFrameText, 292, 0)
#undef MLEADER_LENGTH
#undef MLEADER_SWITCH

OdDbObjectId OdDbMLeaderStyle::arrowSymbolId() const
{
  OdDbDatabase* pDb = database();
  const OdUInt64 h = m_groups.getHandle(341, kMLeaderSection);
  return pDb && h ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
}
void OdDbMLeaderStyle::setArrowSymbolId(const OdDbObjectId& blockId)
{
  if (blockId.isNull())
    dxfGroupsForWrite().remove(341, kMLeaderSection);
  else
    dxfGroupsForWrite().setHandle(341, OdUInt64(blockId.handle()), kMLeaderSection);
}

OdDbObjectId OdDbMLeaderStyle::textStyleId() const
{
  OdDbDatabase* pDb = database();
  if (!pDb)
    return OdDbObjectId();
  // Styles written without one (some writers leave it out) use the
  // standard text style.
  const OdUInt64 h = m_groups.getHandle(342, kMLeaderSection);
  const OdDbObjectId id = h ? pDb->getOdDbObjectId(OdDbHandle(h)) : OdDbObjectId();
  return OdDbTextStyleTableRecord::cast(id.openObject().get()).isNull() ? pDb->getTextStyleStandardId() : id;
}
void OdDbMLeaderStyle::setTextStyleId(const OdDbObjectId& styleId)
{
  if (!styleId.isNull() && OdDbTextStyleTableRecord::cast(styleId.openObject().get()).isNull())
    throw OdError(eWrongObjectType);
  dxfGroupsForWrite().setHandle(342, OdUInt64(styleId.handle()), kMLeaderSection);
}

// ---------------------------------------------------------------------------
// Entities naming their styles

namespace
{
const char* const kMLeaderEntitySection = "AcDbMLeader";

OdDbObjectId objectOfHandle(const OdDbObject* pObject, OdUInt64 handle)
{
  OdDbDatabase* pDb = pObject->database();
  return pDb && handle ? pDb->getOdDbObjectId(OdDbHandle(handle)) : OdDbObjectId();
}

// The multileader's own groups follow its context data ("300
// CONTEXT_DATA{" to "301 }"), which holds pointers of the same codes.
std::size_t afterContextData(const OdDbDxfGroups& g)
{
  const OdDbDxfGroups::Section s = g.section(kMLeaderEntitySection);
  if (!s.found())
    return OdDbDxfGroups::npos;
  const std::size_t close = g.find(301, s.begin, s.end);
  return close == OdDbDxfGroups::npos ? s.begin : close;
}
} // namespace

OdDbObjectId OdDbMLeader::MLeaderStyle() const
{
  const std::size_t from = afterContextData(m_groups);
  if (from == OdDbDxfGroups::npos)
    return OdDbObjectId();
  const std::size_t at = m_groups.find(340, from, m_groups.section(kMLeaderEntitySection).end);
  OdUInt64 h = 0;
  if (at == OdDbDxfGroups::npos || !OdDbDxfGroups::parseHandle(m_groups.at(at).value, h))
    return OdDbObjectId();
  const OdDbObjectId id = objectOfHandle(this, h);
  return OdDbMLeaderStyle::cast(id.openObject().get()).isNull() ? OdDbObjectId() : id;
}

void OdDbMLeader::setMLeaderStyle(const OdDbObjectId& styleId)
{
  if (!styleId.isNull() && OdDbMLeaderStyle::cast(styleId.openObject().get()).isNull())
    throw OdError(eWrongObjectType);
  OdDbDxfGroups& g = dxfGroupsForWrite();
  const std::size_t from = afterContextData(g);
  const std::string handle = OdDbDxfGroups::formatHandle(OdUInt64(styleId.handle()));
  if (from == OdDbDxfGroups::npos)
  {
    g.set(340, handle, kMLeaderEntitySection);
    return;
  }
  const OdDbDxfGroups::Section s = g.section(kMLeaderEntitySection);
  const std::size_t at = g.find(340, from, s.end);
  if (at != OdDbDxfGroups::npos)
  {
    const std::size_t next = at + OdDbDxfGroups::kHeader + g.at(at).value.size();
    g.eraseRange(at, next);
    g.insert(at, 340, handle);
    return;
  }
  // After the context data's closing group, where files keep it.
  const std::size_t close = g.find(301, s.begin, s.end);
  const std::size_t insertAt =
      close == OdDbDxfGroups::npos ? s.end : close + OdDbDxfGroups::kHeader + g.at(close).value.size();
  g.insert(insertAt, 340, handle);
}
