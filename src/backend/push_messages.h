#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/profile_view.h"

namespace qmv::backend::push {

std::string parentChannel(long long parentId);
std::string therapistChannel(long long therapistId);
// The signed-in user's own channel: the parent's when the profile is a parent's, else the
// therapist's.
std::string ownChannel(const core::ProfileView& user);

// The request bodies of every push the app sends.
nlohmann::json newMessage(const std::string& channel, const std::string& senderUsername);
nlohmann::json appointmentAnswer(long long therapistId, const std::string& appointmentTime,
                                 bool confirmed);
nlohmann::json signatureReceived(long long therapistId, const std::string& signerName);
nlohmann::json signatureError(const core::ProfileView& user);
nlohmann::json ownChannelRefresh(const core::ProfileView& user);

}  // namespace qmv::backend::push
