/*
 * Passes the command line to gs::app::Main, whose result is the exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) { return gs::app::Main(argc, argv); }
