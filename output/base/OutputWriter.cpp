#include "OutputWriter.h"

std::string OutputWriter::NumberText(double value) const
{
  char text[kNumberTextCapacity];
  char* end = numbersFixed ? WriteFixedNumber(text, value, 6) : WriteGeneralNumber(text, value, 6);
  return std::string(text, end);
}
