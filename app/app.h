// app: the gorgostomp command line.
#pragma once

namespace gs::app {
int Main(int argc, char** argv);
}
