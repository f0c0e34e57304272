// Fontconfig loses a few hundred bytes while it parses its configuration on
// first use (inside the library itself); the leak checker ignores it alone.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
