// The shared store: PostgreSQL through libpq.
#include "server/store/store_internal.h"

namespace gds::store_detail {

std::unique_ptr<Store> OpenPostgresStore(const std::string&) {
  LogLine("postgresql", "not built yet");
  return nullptr;
}

}  // namespace gds::store_detail
