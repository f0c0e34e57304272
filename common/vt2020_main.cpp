#include <cstdio>

int main(int argc, char** argv)
{
  (void)argv;
  if (argc < 2) {
    std::printf("Usage: vt2020 <input file> <output file> <format> <parameters>\n");
    return 1;
  }
  return 0;
}
