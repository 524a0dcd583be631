#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qmv::scenes {

// What the office's toolbar and result say about a group message, in English as the rest of the
// office's tools.

// "To: 120 parents", the recipients found for the next message
std::string recipientCountText(std::size_t total);
// "Sending: 10 of 120 parents"
std::string sendingProgressText(std::size_t done, std::size_t total);
// "Sent to all 120 parents", or "Sent to 118 of 120 parents" and "2 missed" on a line of its own
std::string sentSummaryText(std::size_t reached, std::size_t total);
// The result's message: the summary and, when parents were missed, their ids.
std::string sentResultText(std::size_t reached, std::size_t total,
                           const std::vector<long long>& missed);

}  // namespace qmv::scenes
