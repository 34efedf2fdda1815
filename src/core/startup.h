// The process entry: start-up in its fixed order, the run, and shutdown.
#pragma once

int vorlin_main(int argc, char** argv);
