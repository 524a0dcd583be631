#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace qmv::backend {
class RestClient;
}

namespace qmv::scenes {

// The recipients of a group message: the parent of every current patient of the practice, each
// once. The patient files are read page after page, so that a practice of more patients than one
// backend page holds is read whole.
class GroupRecipients {
 public:
  // The parent ids in ascending order; none when a page could not be read, since a list that
  // lacks the later pages would leave parents out without anybody knowing.
  using OnCollected = std::function<void(std::optional<std::vector<long long>> parentIds)>;

  explicit GroupRecipients(backend::RestClient& rest);

  // Starts a new collection; the answers of an earlier one that is still under way go unheard.
  void queryForAllPatients(OnCollected onCollected);

 private:
  void queryPage(const std::string& afterObjectId);

  backend::RestClient& rest_;
  OnCollected onCollected_;
  std::set<long long> found_;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
