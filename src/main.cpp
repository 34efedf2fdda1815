/*
 * Passes the command line unchanged to vorlin_main, whose result becomes the exit status.
 */
#include "app/startup.h"

using namespace app;

int main(int argc, char** argv) { return vorlin_main(argc, argv); }
