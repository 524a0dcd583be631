#include "scenes/messages/arrival_banner.h"

#include "app/app.h"
#include "app/scene_names.h"
#include "core/language.h"
#include "engine/platform.h"
#include "engine/scenes.h"
#include "scenes/conversation_view/row_content.h"
#include "scenes/messages/unread_counts.h"

namespace qmv::scenes {
namespace {

bool sameRow(const ListEntry& a, const ListEntry& b) { return a.type == b.type && a.id == b.id; }

const ListEntry* rowOf(const ListEntries& entries, const backend::message::Message& message) {
  for (const auto& entry : entries) {
    if (!entry.isConversation()) continue;
    if (entry.type == ListEntry::Type::Parent && entry.id == 0) continue;
    if (countedSender(entry.type, message) == entry.id) return &entry;
  }
  return nullptr;
}

// What the user sees elsewhere than on the list and in a conversation: only there does a push
// that names no row of the list still say something.
bool showsNoConversation(const std::string& scene) {
  return scene != app::scene::kBubbleMessages && scene != app::scene::kMessages &&
         scene != app::scene::kMenu;
}

}  // namespace

std::optional<Arrival> newestArrival(const ListEntries& entries,
                                     const std::vector<backend::message::Message>& unread,
                                     const std::set<std::string>& seen) {
  const backend::message::Message* newest = nullptr;
  const ListEntry* row = nullptr;
  for (const auto& message : unread) {
    if (message.objectId.empty() || seen.contains(message.objectId)) continue;
    const ListEntry* counting = rowOf(entries, message);
    if (!counting) continue;
    if (!newest || message.createdAt > newest->createdAt) {
      newest = &message;
      row = counting;
    }
  }
  if (!newest) return std::nullopt;
  return Arrival{*row, firstShownLine(*newest)};
}

std::string firstShownLine(const backend::message::Message& message) {
  const std::string body = rowContent(message).body;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find_first_of("\r\n", start);
    if (end == std::string::npos) end = body.size();
    const std::string line = body.substr(start, end - start);
    if (line.find_first_not_of(" \t") != std::string::npos) return line;
    start = end + 1;
  }
  return {};
}

ArrivalBanner::ArrivalBanner(app::App& app, Hooks hooks)
    : app_(app),
      hooks_(std::move(hooks)),
      query_(app.rest(), app.profiles(), app.platform().loop()) {}

void ArrivalBanner::pushArrived(const std::string& alert) {
  if (app_.profiles().view().visitor) return;
  query_.clear();
  query_.getUnreadMessages(lifetime_.bind([this, alert] { announce(alert); }));
}

void ArrivalBanner::announce(const std::string& alert) {
  const std::string& scene = app_.platform().scenes().currentScene();
  // The list came into view meanwhile: it counts them itself.
  if (scene == app::scene::kMessages || scene == app::scene::kMenu) return;
  for (const auto& message : hooks_.counted()) seen_.insert(message.objectId);
  const std::vector<backend::message::Message> unread = query_.messages();
  const auto arrival = newestArrival(hooks_.entries(), unread, seen_);
  for (const auto& message : unread) seen_.insert(message.objectId);
  auto& banner = app_.banner();
  if (!arrival) {
    if (!showsNoConversation(scene)) return;
    const core::Language lang = app_.profiles().view().language;
    banner.show(core::localized(lang, "New Message", "Nuevo Mensaje", core::Joiner::Label), alert,
                lifetime_.bind([this] {
                  app_.platform().scenes().gotoScene(app::scene::kMessages,
                                                     {engine::SceneEffect::None, 0, {}});
                }));
    return;
  }
  if (const auto inView = hooks_.conversationInView(); inView && sameRow(*inView, arrival->entry)) {
    return;
  }
  banner.show(
      arrival->entry.name, arrival->line,
      lifetime_.bind([this, entry = arrival->entry, unread] { hooks_.open(entry, unread); }));
}

}  // namespace qmv::scenes
