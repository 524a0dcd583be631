#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/language.h"

namespace qmv::scenes {

// What the office's toolbar and result say about a group message, in English as the rest of the
// office's tools; the question before a sending is asked in the user's language form, as every
// question the app asks.

// "Send to 104 parents?", and its buttons "Cancel" and "Send"
std::string sendQuestionText(core::Language language, std::size_t total);
std::string cancelButtonText(core::Language language);
std::string sendButtonText(core::Language language);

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
