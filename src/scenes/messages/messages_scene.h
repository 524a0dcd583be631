#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/language.h"
#include "engine/alerts.h"
#include "engine/lifetime.h"
#include "engine/scenes.h"
#include "engine/subscription.h"
#include "scenes/messages/arrival_banner.h"
#include "scenes/messages/group_panel.h"
#include "scenes/messages/list_builder.h"
#include "scenes/messages/list_entry.h"
#include "scenes/messages/list_rows.h"
#include "scenes/messages/promotion_panel.h"
#include "scenes/messages/settings_bar.h"
#include "scenes/messages/signed_today.h"
#include "scenes/messages/unread_query.h"

namespace qmv::app {
class App;
}
namespace qmv::engine {
class TableView;
struct RowRenderEvent;
struct RowTouchEvent;
enum class SystemEvent;
struct Notification;
}  // namespace qmv::engine

namespace qmv::scenes {

// The conversation list `Messages`, the home screen after sign-in: one row per person the user
// can write to, with a badge of unread messages, and the signature row. Built once per run; each
// time it comes into view it only refreshes the unread counts.
class MessagesScene : public engine::Scene {
 public:
  explicit MessagesScene(app::App& app);
  ~MessagesScene() override;

  void create(engine::Group& view, const std::any& params) override;
  void show(engine::ScenePhase phase, engine::Group& view, const std::any& params) override;
  void hide(engine::ScenePhase phase, engine::Group& view) override;

  const ListEntries& allObjects() const { return allObjects_; }
  const std::vector<backend::message::Message>& allUnreadMsgs() { return unread_.messages(); }
  engine::TableView* table() const { return table_.get(); }
  GroupPanel* groupPanel() const { return group_.get(); }
  PromotionPanel& promotion() const { return *promotion_; }

 private:
  void buildList();
  void onBuilt(Viewer viewer, ListEntries entries);
  // A list whose building lost a request is built again at the next chance; false when the list
  // stands as built.
  bool rebuildIfUnloaded();
  // `onReturn`: the counts are asked again because the list came back from another screen.
  void getUnreadMessages(bool onReturn = false);
  void afterUnreadMessages(bool onReturn);
  void refreshUnread(bool onReturn);
  // The rows of former partners follow the unread messages: one for each sender that the list
  // as built does not show.
  void showFormerPartners();
  void insertRows();
  // A row's height from its texts at the reader's size, as drawn.
  double measuredRowHeight(const ListEntry& entry, core::Language language);
  // The language the rows are drawn in: the profile's, read again only once it took in another
  // record.
  core::Language rowsLanguage();
  // The icon's badge: what the rows show together.
  void showBadge();
  void welcomeOnFirstOpen();

  void onRowRender(const engine::RowRenderEvent& event);
  void onRowTouch(const engine::RowTouchEvent& event);
  // What a conversation row shows beside its name: its counts, that the partner is a former one,
  // the children it is about.
  ListRowFacts rowFacts(const ListEntry& entry, core::Language language);
  // The rows drawn again after their counts changed, as high as what they show now needs.
  void showRows();
  void openConversation(const ListEntry& entry);
  // From the banner, over whatever screen is shown: the conversation comes up as from its row.
  void openArrival(const ListEntry& entry, std::vector<backend::message::Message> unread);
  std::optional<ListEntry> conversationInView() const;
  // A second signing on the same day asks first.
  void openSignature();
  void openSignatureScreen();
  // Today's visit is signed: by this phone, or as the backend's signatures of today tell.
  bool signedToday() const;
  void checkSignedToday();

  void onSystem(engine::SystemEvent event);
  void onNotification(const engine::Notification& notification);

  // The office's toolbar and group panel; returns where the list starts below the toolbar.
  double buildGroupToolbar(engine::Group& view, double top, double bottom);
  void showGroupBox(bool onScreen);
  bool groupMsgShowing() const { return group_ && group_->groupMsgShowing(); }
  void checkPromotion(bool onReturn);

  app::App& app_;
  ListBuilder builder_;
  UnreadQuery unread_;
  SignedToday signedToday_;
  std::unique_ptr<engine::TableView> table_;
  ListEntries allObjects_;
  // The profile's language with the store's count of records it was read at: asking the profile
  // row by row would read a freshly written profile file again for each row.
  std::optional<std::pair<std::uint64_t, core::Language>> rowsLanguage_;
  Viewer viewer_ = Viewer::Visitor;
  // A parent of several children: each therapist row names the children it is about.
  bool severalChildren_ = false;
  std::unique_ptr<GroupPanel> group_;  // office accounts only
  std::unique_ptr<PromotionPanel> promotion_;
  std::unique_ptr<SettingsBar> settingsBar_;
  // The rows last measured with the answers' mark.
  std::vector<std::size_t> markedRows_;
  ArrivalBanner arrivals_;
  // The row whose conversation the list opened last: the one shown while a conversation is.
  std::optional<ListEntry> lastOpened_;
  bool showingScene_ = false;
  bool shownBefore_ = false;
  std::string leftFor_;  // the screen the list last gave way to
  // The user's other devices may show a push in their notifications that the list's empty push
  // to them would clear: at first, after a push with an alert reached this phone (the
  // same channel's pushes reach them all), and after the background, where pushes go to the
  // notifications without reaching the app. Without one there is nothing to clear.
  bool ownDevicesMayHoldPushes_ = true;
  bool showingAlert_ = false;
  bool listUnloaded_ = false;
  engine::AlertId unloadedAlert_ = 0;
  engine::Lifetime lifetime_;
  engine::Subscription systemEvents_;
  engine::Subscription notifications_;
  engine::Subscription signaturesReceived_;
};

}  // namespace qmv::scenes
