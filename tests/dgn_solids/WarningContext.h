// A drawing context that keeps each warning it is told, as plain text, so
// that a test can count them and read what they say.
#pragma once

#include <string>
#include <vector>

#include "OdGiDrawable.h"

namespace soltest
{
class WarningContext : public OdGiContext
{
public:
  mutable std::vector<std::string> warnings;
  void reportWarning(const OdString& message) const override
  {
    std::string s;
    for (int i = 0; i < message.getLength(); ++i)
      s += char(message[i]);
    warnings.push_back(s);
  }
};
} // namespace soltest
