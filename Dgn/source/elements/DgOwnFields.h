// Reading and changing the own fields of an element kept in a record class
// beside the element's bytes: the bytes stay the truth, the held copy is
// refreshed on every read, and a change is taken only when the record
// accepted it.
#pragma once

#include <functional>
#include <memory>

#include "elements/DgElement.h"
#include "OdResult.h"

namespace odDgOwnFields
{
// Reads the fields afresh from the element's bytes into the held copy
// (made on first use), keeping what lives only in memory. `read` tells
// whether the record held the fields.
template <class Record>
const Record& freshFields(const OdDgElement& element, std::shared_ptr<Record>& held, bool& read)
{
  if (!held)
    held = std::make_shared<Record>(element.is3d());
  read = held->read(element);
  return *held;
}

// Runs `change` on a copy of the fields and writes it in place; the held
// fields take the copy only when the record took it.
template <class Record>
OdResult changeFields(OdDgElement& element, std::shared_ptr<Record>& held, bool& read,
                      const std::function<OdResult(Record&)>& change)
{
  element.assertWriteEnabled();
  freshFields(element, held, read);
  if (!read)
    return eInvalidInput;
  Record trial = *held;
  OdResult res = change(trial);
  if (res != eOk)
    return res;
  res = trial.write(element);
  if (res == eOk)
    *held = trial;
  return res;
}
} // namespace odDgOwnFields
