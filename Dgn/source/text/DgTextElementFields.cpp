// The text setters the V7 conversion fills a new text with, beside those of
// DgTextElementRecords.cpp.
#include "elements/DgTextRecord.h"
#include "text/DgTextElements.h"

// Each enter-data setter and setHeight wraps one record call in a lambda for changeText, which
// runs it on a trial copy and keeps the copy only if the call answers eOk, so a refused index or
// field leaves the text as it was. The property byte is a member of the element, set directly
// after the write check.
OdResult OdDgTextElement::addEnterDataField(OdUInt8 start, OdUInt8 length, OdUInt8 justification)
{
  OdDgTextEditField field;
  field.startPosition = start;
  field.length = length;
  field.justification = justification;
  return changeText([&field](OdDgTextRecord& r) { return r.addEnterDataField(field); });
}

OdDgTextEditField OdDgTextElement::getEnterDataField(OdUInt32 index) const
{
  OdDgTextEditField field;
  // The record's result code is not passed on; the overload with an out pointer returns it.
  textRecord().getEnterDataField(index, &field);
  return field;
}

OdResult OdDgTextElement::setEnterDataField(OdUInt32 index, const OdDgTextEditField& field)
{
  return changeText([index, &field](OdDgTextRecord& r) { return r.setEnterDataField(index, field); });
}

OdResult OdDgTextElement::removeEnterDataField(OdUInt32 index)
{
  return changeText([index](OdDgTextRecord& r) { return r.removeEnterDataField(index); });
}

OdResult OdDgTextElement::addEnterDataField(const OdDgTextEditField& field)
{
  return changeText([&field](OdDgTextRecord& r) { return r.addEnterDataField(field); });
}

OdResult OdDgTextElement::setHeight(double height)
{
  return changeText([height](OdDgTextRecord& r) {
    r.setTextHeight(height);
    return eOk;
  });
}

OdResult OdDgTextElement::setTextPropertyByte(OdUInt8 value)
{
  assertWriteEnabled();
  m_propertyByte = value;
  return eOk;
}
