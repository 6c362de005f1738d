#include "app/app.h"

namespace gs::app {
int Main(int, char**) { return 0; }
}  // namespace gs::app
