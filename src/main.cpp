#include "app/startup.h"

int main(int argc, char** argv) { return vorlin_main(argc, argv); }
