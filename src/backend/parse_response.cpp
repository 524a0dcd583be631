#include "backend/parse_response.h"

namespace qmv::backend {

nlohmann::json ParseResponse::resultList() const {
  if (results && results->is_array()) return *results;
  if (response && response->is_object()) {
    auto it = response->find("results");
    if (it != response->end() && it->is_array()) return *it;
  }
  return nlohmann::json::array();
}

}  // namespace qmv::backend
