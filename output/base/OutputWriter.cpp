/*
 * Formats numbers in stack arrays and appends integers to the buffer, which Flush hands to the
 * stream and empties.
 */
#include "OutputWriter.h"

#include <charconv>

std::string OutputWriter::NumberText(double value) const
{
  char text[kNumberTextCapacity];
  char* end = numbersFixed ? WriteFixedNumber(text, value, 6) : WriteGeneralNumber(text, value, 6);
  return std::string(text, end);
}

void OutputWriter::Flush()
{
  if (buffer.empty())
    return;
  if (target != nullptr)
    target->write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  // Emptied even without a stream, so dropped text cannot reach one set later.
  buffer.clear();
}

void OutputWriter::WriteInteger(long long value)
{
  // The longest value, -9223372036854775808, takes 20 characters, and to_chars adds no terminator.
  char text[24];
  buffer.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void OutputWriter::WriteUnsigned(unsigned long long value)
{
  char text[24];
  buffer.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}
