// A writable view of a value table that an element keeps inside its record
// bytes. The record is the only copy of the values, so the view holds a
// working copy: changes go there and are written back through the element's
// own setter, which checks write access and the record's value limit.
//
// `commit` writes back at once and reports a refusal (OdError(eInvalidInput)
// for more values than the record takes; the element keeps its values and
// the view stays open). The end of the view, which cannot report, hands
// what was not committed to the element whatever its length: the element
// holds a table over its limit, and writing the element refuses it with
// OdError(eInvalidInput), so that the values are neither lost unseen nor
// stored in a form the file cannot hold.
#pragma once

#include <utility>
#include <vector>

#include "OdError.h"
#include "OdSmartPtr.h"

template <class Element, class Value>
class OdDgValuesForWrite
{
public:
  explicit OdDgValuesForWrite(Element& element) : m_element(&element), m_values(element.getValues()) {}
  OdDgValuesForWrite(const OdDgValuesForWrite&) = delete;
  OdDgValuesForWrite& operator=(const OdDgValuesForWrite&) = delete;
  OdDgValuesForWrite(OdDgValuesForWrite&& other) noexcept
      : m_element(std::move(other.m_element)), m_values(std::move(other.m_values))
  {
    other.m_element = OdSmartPtr<Element>();
  }
  OdDgValuesForWrite& operator=(OdDgValuesForWrite&&) = delete;
  ~OdDgValuesForWrite()
  {
    try
    {
      if (!m_element.isNull() && m_values != m_element->getValues())
        m_element->holdValues(m_values);
    }
    catch (const OdError&)
    {
      // The element closed for write meanwhile: it keeps what it held.
    }
  }

  std::vector<Value>& values() { return m_values; }
  std::vector<Value>& operator*() { return m_values; }
  std::vector<Value>* operator->() { return &m_values; }

  // Writes the working copy back when it differs from the element's values;
  // an unchanged table leaves the element unmodified.
  void commit()
  {
    if (m_element.isNull() || m_values == m_element->getValues())
      return;
    m_element->setValues(m_values);
  }

private:
  OdSmartPtr<Element> m_element;
  std::vector<Value> m_values;
};
