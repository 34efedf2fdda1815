/*
 * Requires a program argument: with argc below 2 it prints usage and returns 251.
 */
#include "core/startup.h"

#include <cstdio>

int vorlin_main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENTS...]\n", argv[0]);
    return 251;
  }
  return 0;
}
