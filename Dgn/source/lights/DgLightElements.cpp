// Light sources: the settings cache, its texts and the free properties.
#include "lights/DgLightElements.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "database/DgDatabase.h"
#include "elements/DgNewObject.h"
#include "text/DgTextElements.h"
#include "elements/DgTextRecord.h"
#include "OdError.h"

namespace
{
constexpr double kEqualTolerance = 1e-10;

struct SettingRow
{
  OdDgLightImpl::Form form;
  const char* key;
  const char* format;
  OdUInt8 start, length, justification;
  // 0 the field's length stays, 1 the name's length, 2 the characters
  // after the key.
  int follows;
};

const SettingRow kRows[OdDgLightImpl::kSettingCount] = {
#define DG_LIGHT_SETTING(Name, Form, Key, Format, Start, Length, Justification, Follows) \
  {OdDgLightImpl::Form, Key, Format, Start, Length, Justification, Follows},
#include "lights/DgLightSettings.def"
#undef DG_LIGHT_SETTING
};

std::wstring wide(const OdString& s) { return std::wstring(s.c_str()); }

// The narrow form the numbers are read from and written as; characters
// beyond one byte cannot be part of a number.
std::string narrow(const std::wstring& s)
{
  std::string out;
  out.reserve(s.size());
  for (wchar_t c : s)
    out.push_back(c >= 0 && c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

OdString widen(const std::string& s)
{
  std::wstring out(s.begin(), s.end());
  return OdString(out);
}

bool beginsWith(const std::wstring& text, const char* key)
{
  std::size_t i = 0;
  for (; key[i]; ++i)
    if (i >= text.size() || text[i] != static_cast<unsigned char>(key[i]))
      return false;
  return true;
}

// As far as the text reads as a decimal number; 0 when nothing does.
double readNumber(const std::string& s)
{
  const char* begin = s.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  return end == begin ? 0.0 : v;
}

// A base-10 integer kept in its low 32 bits, as far as it reads.
OdUInt32 readCount(const std::string& s)
{
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+'))
    negative = s[i++] == '-';
  OdUInt32 v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = v * 10u + OdUInt32(s[i] - '0');
  return negative ? 0u - v : v;
}

// The whole part of a double as an unsigned 32-bit word: a value out of
// range (or not a number) is clamped, not wrapped.
OdUInt32 wholePart(double v)
{
  if (!(v > 0.0))
    return 0;
  if (v >= 4294967295.0)
    return 0xFFFFFFFFu;
  return static_cast<OdUInt32>(v);
}

std::string formatted(const char* format, double v)
{
  char buffer[64];
  if (std::string(format) == "%u")
    std::snprintf(buffer, sizeof buffer, "%u", wholePart(v));
  else if (std::isfinite(v) && std::fabs(v) < 1e15)
    std::snprintf(buffer, sizeof buffer, format, v);
  else
    // Kept short and readable back: a huge or undefined value writes 0.
    std::snprintf(buffer, sizeof buffer, format, 0.0);
  return buffer;
}

// The value text written after a setting's key.
std::wstring valueText(OdDgLightImpl::Setting s, const OdDgLightImpl::Value& v, bool feet)
{
  const SettingRow& row = kRows[s];
  switch (row.form)
  {
  case OdDgLightImpl::kFlagForm:
    return v.flag ? L"Y" : L"N";
  case OdDgLightImpl::kNameForm:
    return wide(v.name);
  case OdDgLightImpl::kCountForm:
  {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", v.count);
    return wide(widen(buffer));
  }
  case OdDgLightImpl::kNumberForm:
    break;
  }
  if (s == OdDgLightImpl::kDistance && feet)
  {
    const OdUInt32 whole = wholePart(std::trunc(v.number));
    const double inches = (v.number - double(whole)) * 12.0;
    return wide(widen(formatted("%u", double(whole)) + ":" + formatted("%.4f", inches)));
  }
  return wide(widen(formatted(row.format, v.number)));
}

bool sameValue(OdDgLightImpl::Form form, const OdDgLightImpl::Value& a, const OdDgLightImpl::Value& b)
{
  switch (form)
  {
  case OdDgLightImpl::kFlagForm:
    return a.flag == b.flag;
  case OdDgLightImpl::kCountForm:
    return a.count == b.count;
  case OdDgLightImpl::kNameForm:
    return a.name == b.name;
  case OdDgLightImpl::kNumberForm:
    break;
  }
  return std::fabs(a.number - b.number) <= kEqualTolerance;
}

// A field length is one byte: longer values are clamped to 255, never
// wrapped to a short field.
OdUInt8 fieldLength(std::size_t characters)
{
  return static_cast<OdUInt8>(characters > 255 ? 255 : characters);
}

OdDgText3d* asText(const OdDgElementPtr& e) { return dynamic_cast<OdDgText3d*>(e.get()); }
} // namespace

// ---------------------------------------------------------------------------
// Cache

OdDgLightCell::OdDgLightCell(OdInt32 kind) : m_kind(kind)
{
  initNewRecord(2, kind + 1, true);
}

bool OdDgLightCell::keepsTexts() const
{
  const OdDgElementId id = elementId();
  if (!id.database())
    return true;
  return id.getHandle() != 0 && !storedOwnerId().isNull();
}

void OdDgLightCell::refresh() const
{
  if (!m_light.stale)
    return;
  parseProperties();
  m_light.stale = false;
}

const OdDgLightImpl& OdDgLightCell::settings() const
{
  refresh();
  return m_light;
}

void OdDgLightCell::parseProperties() const
{
  // A second read (after a copy, say) starts from no texts: the ones known
  // before may be another light's.
  for (OdDgLightImpl::TextRef& ref : m_light.texts)
    ref.clear();
  m_light.properties.clear();
  m_light.propertyTexts.clear();
  for (const OdDgElementPtr& child : members())
  {
    const OdDgText3d* text = asText(child);
    if (!text)
      continue;
    const std::wstring s = wide(text->getText());
    if (s.empty())
      continue;
    OdDgLightImpl::TextRef ref;
    ref.id = child->elementId();
    if (ref.id.isNull())
      ref.held = child;
    const std::size_t colon = s.find(L": ");
    const std::wstring after = colon == std::wstring::npos ? std::wstring() : s.substr(colon + 2);
    int matched = -1;
    for (int i = 0; i < OdDgLightImpl::kSettingCount && matched < 0; ++i)
      if (beginsWith(s, kRows[i].key))
        matched = i;
    if (matched < 0)
    {
      if (colon != std::wstring::npos)
      {
        m_light.properties.push_back(OdDgLightProperty(OdString(s.substr(0, colon)), OdString(after)));
        m_light.propertyTexts.push_back(ref);
      }
      continue;
    }
    const OdDgLightImpl::Setting setting = static_cast<OdDgLightImpl::Setting>(matched);
    OdDgLightImpl::Value& v = m_light.values[setting];
    const std::size_t keyLength = std::char_traits<char>::length(kRows[setting].key);
    switch (kRows[setting].form)
    {
    case OdDgLightImpl::kNameForm:
      // The key alone empties the light's name but leaves a file name.
      if (setting != OdDgLightImpl::kIesFileName || s.size() > keyLength)
        v.name = OdString(after);
      break;
    case OdDgLightImpl::kFlagForm:
      v.flag = after.find(L'N') == std::wstring::npos;
      break;
    case OdDgLightImpl::kCountForm:
      v.count = readCount(narrow(after));
      break;
    case OdDgLightImpl::kNumberForm:
      if (setting == OdDgLightImpl::kDistance)
      {
        const std::wstring rest = s.substr(keyLength);
        const std::size_t feetMark = rest.find(L':');
        m_light.distanceInFeet = feetMark != std::wstring::npos;
        v.number = m_light.distanceInFeet ? readNumber(narrow(rest.substr(0, feetMark))) +
                                                readNumber(narrow(rest.substr(feetMark + 1))) / 12.0
                                          : readNumber(narrow(after));
      }
      else
        v.number = readNumber(narrow(after));
      break;
    }
    m_light.texts[setting] = ref;
  }
}

OdDgElementPtr OdDgLightCell::openText(OdDgLightImpl::TextRef& ref, bool openErased) const
{
  OdDgElementPtr e;
  if (!ref.held.isNull())
  {
    // Held while the light was outside a database: once it joined one the
    // text has an id like any child.
    if (ref.held->elementId().isNull())
    {
      if (openErased || !(ref.held->recordFlags() & OdDgRecordFlags::kErased))
        e = ref.held;
    }
    else
    {
      ref.id = ref.held->elementId();
      ref.held = OdDgElementPtr();
    }
  }
  if (e.isNull() && !ref.id.isNull())
    e = ref.id.openObject(openErased);
  if (!e.isNull() && !asText(e))
    throw OdError_NotThatKindOfClass(e->isA(), OdDgText3d::desc());
  return e;
}

OdDgElementPtr OdDgLightCell::newText(OdDgLightImpl::TextRef& ref)
{
  OdSmartPtr<OdDgText3d> text = odDgNewObject<OdDgText3d>();
  add(text.get());
  ref.id = text->elementId();
  ref.held = ref.id.isNull() ? OdDgElementPtr(text.get()) : OdDgElementPtr();
  text->setInvisibleFlag(true, false);
  text->setOrigin(getOrigin());
  text->setHeightMultiplier(0.01);
  text->setLengthMultiplier(0.01);
  return OdDgElementPtr(text.get());
}

void OdDgLightCell::change(OdDgLightImpl::Setting s, const OdDgLightImpl::Value& value)
{
  assertWriteEnabled();
  refresh();
  const SettingRow& row = kRows[s];
  if (sameValue(row.form, m_light.values[s], value))
    return;
  OdDgLightImpl::TextRef& ref = m_light.texts[s];
  if (!ref.exists())
  {
    if (!keepsTexts())
    {
      m_light.values[s] = value;
      return;
    }
    OdDgElementPtr made = newText(ref);
    asText(made)->addEnterDataField(row.start, row.length, row.justification);
  }
  OdDgElementPtr e = openText(ref, false);
  if (e.isNull())
  {
    // A text that is gone takes no value; a switch still does.
    if (row.form == OdDgLightImpl::kFlagForm)
      m_light.values[s] = value;
    return;
  }
  OdDgText3d* text = asText(e);
  m_light.values[s] = value;
  const std::wstring after = valueText(s, value, m_light.distanceInFeet);
  text->setText(OdString(std::wstring(row.key, row.key + std::char_traits<char>::length(row.key)) + after));
  if (row.follows == 0 || text->getEnterDataFieldCount() == 0)
    return;
  OdDgTextEditField field = text->getEnterDataField(0);
  const std::size_t characters = row.follows == 1 ? std::size_t(value.name.getLength()) : after.size();
  field.length = fieldLength(characters);
  text->setEnterDataField(0, field);
}

void OdDgLightCell::setNumber(OdDgLightImpl::Setting s, double value)
{
  OdDgLightImpl::Value v;
  v.number = value;
  change(s, v);
}

void OdDgLightCell::setCount(OdDgLightImpl::Setting s, OdUInt32 value)
{
  OdDgLightImpl::Value v;
  v.count = value;
  change(s, v);
}

void OdDgLightCell::setFlag(OdDgLightImpl::Setting s, bool value)
{
  OdDgLightImpl::Value v;
  v.flag = value;
  change(s, v);
}

void OdDgLightCell::setText(OdDgLightImpl::Setting s, const OdString& value)
{
  OdDgLightImpl::Value v;
  v.name = value;
  change(s, v);
}

void OdDgLightCell::setSun(bool on)
{
  assertWriteEnabled();
  m_light.sun = on;
}

OdString OdDgLightCell::getLightName() const { return getText(OdDgLightImpl::kName); }
void OdDgLightCell::setLightName(const OdString& name) { setText(OdDgLightImpl::kName, name); }
bool OdDgLightCell::getOnFlag() const { return getFlag(OdDgLightImpl::kOn); }
void OdDgLightCell::setOnFlag(bool on) { setFlag(OdDgLightImpl::kOn, on); }

// ---------------------------------------------------------------------------
// Free properties

OdUInt32 OdDgLightCell::getPropertyCount() const
{
  return static_cast<OdUInt32>(settings().properties.size());
}

OdDgLightProperty OdDgLightCell::getProperty(OdUInt32 index) const
{
  const OdDgLightImpl& s = settings();
  return index < s.properties.size() ? s.properties[index] : OdDgLightProperty();
}

OdDgLightProperty OdDgLightCell::getProperty(const OdString& name) const
{
  for (const OdDgLightProperty& p : settings().properties)
    if (p.first == name)
      return p;
  return OdDgLightProperty();
}

namespace
{
OdString propertyText(const OdString& name, const OdString& value)
{
  return OdString(wide(name) + L": " + wide(value));
}

int indexOf(const std::vector<OdDgLightProperty>& properties, const OdString& name)
{
  for (std::size_t i = 0; i < properties.size(); ++i)
    if (properties[i].first == name)
      return static_cast<int>(i);
  return -1;
}
} // namespace

void OdDgLightCell::addProperty(const OdDgLightProperty& property)
{
  assertWriteEnabled();
  refresh();
  if (indexOf(m_light.properties, property.first) >= 0)
    return;
  OdDgLightImpl::TextRef ref;
  if (keepsTexts())
    asText(newText(ref))->setText(propertyText(property.first, property.second));
  m_light.properties.push_back(property);
  m_light.propertyTexts.push_back(ref);
}

void OdDgLightCell::setProperty(OdUInt32 index, const OdDgLightProperty& property)
{
  assertWriteEnabled();
  refresh();
  if (index >= m_light.properties.size() || index >= m_light.propertyTexts.size())
    return;
  const int holder = indexOf(m_light.properties, property.first);
  if (holder >= 0 && OdUInt32(holder) != index)
    return;
  OdDgLightImpl::TextRef& ref = m_light.propertyTexts[index];
  if (ref.exists())
  {
    OdDgElementPtr e = openText(ref, true);
    if (e.isNull())
      return;
    asText(e)->setText(propertyText(property.first, property.second));
  }
  m_light.properties[index] = property;
}

void OdDgLightCell::setProperty(const OdString& name, const OdDgLightProperty& property)
{
  assertWriteEnabled();
  refresh();
  for (std::size_t i = 0; i < m_light.properties.size() && i < m_light.propertyTexts.size(); ++i)
  {
    if (m_light.properties[i].first != name)
      continue;
    OdDgLightImpl::TextRef& ref = m_light.propertyTexts[i];
    // A property without a text is one of a light that keeps none.
    if (ref.exists())
    {
      OdDgElementPtr e = openText(ref, true);
      if (e.isNull())
        return;
      asText(e)->setText(propertyText(name, property.second));
    }
    m_light.properties[i] = OdDgLightProperty(name, property.second);
    return;
  }
}

void OdDgLightCell::deleteProperty(OdUInt32 index)
{
  assertWriteEnabled();
  refresh();
  if (index >= m_light.properties.size())
    return;
  if (index < m_light.propertyTexts.size())
  {
    OdDgElementPtr e = openText(m_light.propertyTexts[index], true);
    if (!e.isNull())
      e->erase(true);
    m_light.propertyTexts.erase(m_light.propertyTexts.begin() + index);
  }
  m_light.properties.erase(m_light.properties.begin() + index);
}

void OdDgLightCell::deleteProperty(const OdString& name)
{
  assertWriteEnabled();
  refresh();
  const int at = indexOf(m_light.properties, name);
  if (at < 0)
    return;
  deleteProperty(OdUInt32(at));
}

// ---------------------------------------------------------------------------
// The cell

OdResult OdDgLightCell::setName(const OdString&) { return eOk; }

OdResult OdDgLightCell::setCellName(const OdString& name) { return OdDgCellHeaderElement::setName(name); }

OdResult OdDgLightCell::setLightTransformation(const OdGeMatrix3d& m)
{
  // A light made new has its head only: it becomes a 3D cell with the
  // fields of an empty one before its frame is stored.
  assertWriteEnabled();
  if (recordBytes().size() <= displayHeader().size())
    storeCellFieldsOfClass();
  return setTransformation(m, false);
}

void OdDgLightCell::copyRecordFrom(const OdDgElement& other)
{
  OdDgCellHeader3d::copyRecordFrom(other);
  m_light.stale = true;
  if (const OdDgLightCell* light = dynamic_cast<const OdDgLightCell*>(&other))
    m_light.sun = light->m_light.sun;
}

void OdDgLightCell::dependencyReferencesTranslated() { m_light.stale = true; }

void OdDgLightCell::translateLightReferences(const OdDgIdMapping& mapping)
{
  translateDependencyReferences(mapping);
  m_light.stale = true;
}

OdDgLightDistant::OdDgLightDistant() : OdDgLightEmitter(1) {}
OdDgLightPoint::OdDgLightPoint() : OdDgLightAtPoint(2) {}
OdDgLightSpot::OdDgLightSpot() : OdDgLightAtPoint(3) {}
OdDgLightArea::OdDgLightArea() : OdDgLightAtPoint(4) {}
OdDgLightOpenSky::OdDgLightOpenSky() : OdDgLightCell(5) {}

namespace
{
constexpr double kPi = 3.141592653589793;
}

double OdDgLightSpot::getConeAngle() const { return getNumber(OdDgLightImpl::kConeAngle) * kPi / 180.0; }
void OdDgLightSpot::setConeAngle(double radians) { setNumber(OdDgLightImpl::kConeAngle, radians * 180.0 / kPi); }
double OdDgLightSpot::getDeltaAngle() const { return getNumber(OdDgLightImpl::kDeltaAngle) * kPi / 180.0; }
void OdDgLightSpot::setDeltaAngle(double radians) { setNumber(OdDgLightImpl::kDeltaAngle, radians * 180.0 / kPi); }
