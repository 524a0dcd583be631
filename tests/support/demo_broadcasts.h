#pragma once

#include <nlohmann/json.hpp>

#include "support/live_backend.h"
#include "support/live_records.h"

namespace qmv::testing {

// The demo practice's broadcasts to Ana as seeded: the news unread, the two visit confirmations
// read earlier and unanswered. A test that shows or answers them puts them back.
inline void resetDemoBroadcasts(LiveBackend& live) {
  const nlohmann::json keys = {"broadcast-closing",         "broadcast-parking",
                               "broadcast-picture",         "broadcast-visit-monday",
                               "broadcast-visit-wednesday", "broadcast-old-news"};
  for (const auto& record : liveRecords(live, "Message", {{"seedKey", {{"$in", keys}}}})) {
    const bool visit = record.value("signatureConfirmation", 0) == 1;
    nlohmann::json seeded = {{"answered", false}, {"read", visit}};
    if (record.contains("confirmed")) seeded["confirmed"] = {{"__op", "Delete"}};
    live.await([&](auto cb) {
      live.client().updateObject("Message", record.value("objectId", ""), seeded, cb);
    });
  }
}

}  // namespace qmv::testing
