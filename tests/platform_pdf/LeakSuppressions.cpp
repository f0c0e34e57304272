// Fontconfig 2.14 loses a few hundred bytes while it parses its configuration
// on first use (a leak inside the library, also without any of our code). The
// leak checker of the sanitizer build is told to ignore that library alone.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
