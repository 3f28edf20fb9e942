// Writes the game's manual page from its option table: eggrace_manpage VERSION OUT
#include <cstdio>
#include <fstream>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: eggrace_manpage VERSION OUT\n");
    return 2;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  out << eggrace::ManPage(eggrace::OptionTable(), argv[1]);
  out.close();
  if (!out) {
    std::fprintf(stderr, "eggrace_manpage: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
