#include "RandomIds.h"

#include <random>

namespace
{
std::mt19937& Generator()
{
  // Everything here runs on the conversion thread; a generator per thread
  // keeps a second converter thread from sharing its state all the same.
  thread_local std::mt19937 generator{std::random_device{}()};
  return generator;
}
} // namespace

int RandomIdNumber(int low, int high)
{
  return std::uniform_int_distribution<int>(low, high)(Generator());
}

char RandomIdCharacter()
{
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  return kAlphabet[RandomIdNumber(0, 35)];
}
