// The value holders element templates build on: a typed value, the
// compound value one of its kinds carries, and a list of values and names.
// Plain value classes; how they are stored is the element template's.
#pragma once

#include <memory>
#include <new>
#include <vector>

#include "OdError.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgElementTemplateCompoundValue
{
public:
  enum Presence : OdUInt16
  {
    kValueA = 0x01,
    kValueB = 0x02,
    kValueC = 0x04,
    kValueD = 0x08,
    kText = 0x10
  };
  typedef std::shared_ptr<const std::vector<OdUInt8>> Data;

  OdUInt32 getSubKind() const { return m_subKind; }
  void setSubKind(OdUInt32 kind) { m_subKind = kind; }
  OdUInt16 getPresenceFlags() const { return m_presence; }
  // A value that was never set answers 0.
  OdInt32 getValueA() const { return get(kValueA, m_a); }
  OdInt32 getValueB() const { return get(kValueB, m_b); }
  OdInt32 getValueC() const { return get(kValueC, m_c); }
  OdInt32 getValueD() const { return get(kValueD, m_d); }
  void setValueA(OdInt32 v) { set(kValueA, m_a, v); }
  void setValueB(OdInt32 v) { set(kValueB, m_b, v); }
  void setValueC(OdInt32 v) { set(kValueC, m_c, v); }
  void setValueD(OdInt32 v) { set(kValueD, m_d, v); }
  OdString getText() const { return (m_presence & kText) ? m_text : OdString(); }
  void setText(const OdString& text)
  {
    m_text = text;
    m_presence |= kText;
  }
  // Shared, never copied: the holder passes it through unchanged.
  Data getAttachedData() const { return m_data; }
  void setAttachedData(const Data& data) { m_data = data; }

private:
  OdInt32 get(OdUInt16 bit, OdInt32 v) const { return (m_presence & bit) ? v : 0; }
  void set(OdUInt16 bit, OdInt32& field, OdInt32 v)
  {
    field = v;
    m_presence = static_cast<OdUInt16>(m_presence | bit);
  }
  OdUInt16 m_presence = 0;
  OdUInt32 m_subKind = 0;
  OdInt32 m_a = 0;
  OdInt32 m_b = 0;
  OdInt32 m_c = 0;
  OdInt32 m_d = 0;
  OdString m_text;
  Data m_data;
};

// Getters answer their field whatever the kind; setters never change it.
class OdDgElementTemplateValue
{
public:
  enum Kind : OdUInt32
  {
    kNone = 0,
    kSmall1 = 1,
    kSmall2 = 2,
    k16Bit = 3,
    kReal = 4,
    kPoint = 5,
    kCompound = 6,
    kText = 7
  };
  OdUInt32 getKind() const { return m_kind; }
  void setKind(OdUInt32 kind) { m_kind = kind; }
  OdUInt8 getSmallValue1() const { return m_small1; }
  void setSmallValue1(OdUInt8 v) { m_small1 = v; }
  OdUInt8 getSmallValue2() const { return m_small2; }
  void setSmallValue2(OdUInt8 v) { m_small2 = v; }
  OdUInt16 get16BitValue() const { return m_16; }
  void set16BitValue(OdUInt16 v) { m_16 = v; }
  double getRealValue() const { return m_real; }
  void setRealValue(double v) { m_real = v; }
  OdGePoint3d getPointValue() const { return m_point; }
  void setPointValue(const OdGePoint3d& p) { m_point = p; }
  OdString getTextValue() const { return m_text; }
  void setTextValue(const OdString& t) { m_text = t; }
  OdDgElementTemplateCompoundValue getCompoundValue() const { return m_compound; }
  void setCompoundValue(const OdDgElementTemplateCompoundValue& c) { m_compound = c; }

private:
  OdUInt32 m_kind = kNone;
  OdUInt8 m_small1 = 0;
  OdUInt8 m_small2 = 0;
  OdUInt16 m_16 = 0;
  double m_real = 0.0;
  OdGePoint3d m_point;
  OdString m_text;
  OdDgElementTemplateCompoundValue m_compound;
};

// Out-of-range indexes are ignored. Copies share both arrays until one of
// them changes: a change copies the array first when another list still
// holds it. A change that cannot get the memory it needs throws
// OdError(eOutOfMemory) and leaves the list as it was.
class OdDgElementTemplateValueList
{
public:
  OdDgElementTemplateValueList()
    : m_values(std::make_shared<std::vector<OdDgElementTemplateValue>>())
    , m_names(std::make_shared<std::vector<OdString>>())
  {
  }
  OdUInt32 getValueCount() const { return static_cast<OdUInt32>(m_values->size()); }
  // A default value past the end.
  OdDgElementTemplateValue getValueAt(OdUInt32 index) const
  {
    return index < m_values->size() ? (*m_values)[index] : OdDgElementTemplateValue();
  }
  void setValueAt(OdUInt32 index, const OdDgElementTemplateValue& value)
  {
    if (index < m_values->size())
      orOutOfMemory([&] {
        const OdDgElementTemplateValue copy = value;
        values()[index] = copy;
      });
  }
  // The argument may be one of the list's own values: it is copied before
  // the array grows.
  void appendValue(const OdDgElementTemplateValue& value)
  {
    orOutOfMemory([&] {
      const OdDgElementTemplateValue copy = value;
      values().push_back(copy);
    });
  }
  void removeValueAt(OdUInt32 index)
  {
    if (index < m_values->size())
      orOutOfMemory([&] { values().erase(values().begin() + index); });
  }
  OdUInt32 getNameCount() const { return static_cast<OdUInt32>(m_names->size()); }
  OdString getNameAt(OdUInt32 index) const { return index < m_names->size() ? (*m_names)[index] : OdString(); }
  void setNameAt(OdUInt32 index, const OdString& name)
  {
    if (index < m_names->size())
      orOutOfMemory([&] {
        const OdString copy = name;
        names()[index] = copy;
      });
  }
  void appendName(const OdString& name)
  {
    orOutOfMemory([&] {
      const OdString copy = name;
      names().push_back(copy);
    });
  }
  void removeNameAt(OdUInt32 index)
  {
    if (index < m_names->size())
      orOutOfMemory([&] { names().erase(names().begin() + index); });
  }
  // Whether the two still share their arrays (no change since one was
  // copied from the other).
  bool sharesArraysWith(const OdDgElementTemplateValueList& o) const
  {
    return m_values == o.m_values && m_names == o.m_names;
  }

private:
  // Each change is made whole or not at all: the array's own copy and its
  // growth either succeed or leave the list untouched.
  template <class Change> static void orOutOfMemory(Change&& change)
  {
    try
    {
      change();
    }
    catch (const std::bad_alloc&)
    {
      throw OdError(eOutOfMemory);
    }
  }
  std::vector<OdDgElementTemplateValue>& values()
  {
    if (m_values.use_count() > 1)
      m_values = std::make_shared<std::vector<OdDgElementTemplateValue>>(*m_values);
    return *m_values;
  }
  std::vector<OdString>& names()
  {
    if (m_names.use_count() > 1)
      m_names = std::make_shared<std::vector<OdString>>(*m_names);
    return *m_names;
  }
  std::shared_ptr<std::vector<OdDgElementTemplateValue>> m_values;
  std::shared_ptr<std::vector<OdString>> m_names;
};
