/*
 * Runs the conversation list screen: it has the rows built, fetches the unread messages, and opens
 * a conversation or the signature screen when a row is tapped. create ends by starting the
 * builder; its answer goes through onBuilt into allObjects_ and the table, and then the unread
 * messages are fetched, after which former partners, marks, badge and panels are brought up to
 * date. Table rows and allObjects_ share their indexes, so whoever changes the entries must insert
 * the rows again. Life-cycle and push events can start the same path later, also while another
 * screen is shown. Callbacks that may answer late are bound to lifetime_.
 */
#include "scenes/messages/messages_scene.h"

#include <algorithm>
#include <iterator>

#include "app/app.h"
#include "app/scene_names.h"
#include "app/scene_params.h"
#include "app/update_check.h"
#include "backend/push_messages.h"
#include "core/language.h"
#include "core/local_date.h"
#include "core/profile_view.h"
#include "core/record_fields.h"
#include "engine/platform.h"
#include "engine/table_view.h"
#include "scenes/apps_button/apps_button.h"
#include "scenes/messages/former_partners.h"
#include "scenes/messages/list_rows.h"
#include "scenes/messages/list_unavailable.h"
#include "scenes/messages/unread_counts.h"

namespace qmv::scenes {
namespace {

// iOS keeps the status bar's strip clear, and on the tallest phones the home indicator's; other
// phones keep clear the strip their status bar covers.
constexpr double kStatusBarShare = 1.0 / 21;
// Compared with the stage's content height on iOS only; a height of exactly 1792 already gets the
// bottom margin.
constexpr double kTallScreen = 1792;
constexpr double kHomeIndicatorMargin = 50;
constexpr std::int64_t kSignatureSlideMs = 500;

}  // namespace

// The callbacks given to arrivals_ read allObjects_ and the unread messages at the moment they are
// called, so they see the current list and not the one at construction.
MessagesScene::MessagesScene(app::App& app)
    : app_(app),
      builder_(app.rest(), app.directory(), app.profiles(),
               [&app](const backend::patient_file::PatientFile& ptFile) {
                 app.updateCheck().saveLangPreferenceOnPtFile(ptFile);
               }),
      unread_(app.rest(), app.profiles(), app.platform().loop()),
      signedToday_(app.rest(), app.platform().loop()),
      arrivals_(app,
                {.entries = [this]() -> const ListEntries& { return allObjects_; },
                 .counted = [this]() -> const std::vector<backend::message::Message>& {
                   return unread_.messages();
                 },
                 .conversationInView = [this] { return conversationInView(); },
                 .open =
                     [this](const ListEntry& entry, std::vector<backend::message::Message> unread) {
                       openArrival(entry, std::move(unread));
                     }}),
      // Loading the screen's module: from now on every life-cycle and push event reaches it,
      // also while it is hidden.
      systemEvents_(app.lifecycle().onSystem([this](engine::SystemEvent e) { onSystem(e); })),
      notifications_(app.lifecycle().onNotification(
          [this](const engine::Notification& notification) { onNotification(notification); })),
      // The signature row tells that today's visit is signed once the signature is received.
      signaturesReceived_(app.saveNotice().onSignatureReceived([this] {
        // A signature may be reported before create has made the table, hence the check.
        if (table_) table_->reloadData();
      })) {}

MessagesScene::~MessagesScene() = default;

// Lays the screen out from top to bottom: each part that is present moves `top` down to its own
// lower edge, and the table takes what remains above `bottom`.
void MessagesScene::create(engine::Group& view, const std::any& /*params*/) {
  const auto& stage = app_.platform().stage();
  const bool ios = stage.profile().platform == "ios";
  double top = ios ? stage.contentHeight() * kStatusBarShare : stage.profile().safeTop;
  const double bottom = ios && stage.contentHeight() >= kTallScreen ? kHomeIndicatorMargin : 0;
  settingsBar_ = std::make_unique<SettingsBar>(app_, view, top);
  top = settingsBar_->bottom();
  // Only a profile whose name contains "Office" gets the group panel. For others group_ stays
  // null, which showGroupBox checks.
  if (app_.profiles().view().name.find("Office") != std::string::npos) {
    top = buildGroupToolbar(view, top, bottom);
  }
  engine::TableViewOptions options;
  options.top = top;
  options.width = stage.contentWidth();
  // With a content height of 1800, a `top` of 200 and a `bottom` of 50 the table is 1550 high and
  // ends at 1750. If the apps button starts at 1650, the end inset below becomes 100; if the
  // button starts beneath the table's end, the inset is 0.
  options.height = stage.contentHeight() - top - bottom;
  // Scrolled to its end, the last row stands clear of the apps button.
  options.endInset = std::max(0.0, top + options.height - appsButtonTop(stage));
  options.onRowRender = [this](const engine::RowRenderEvent& event) { onRowRender(event); };
  options.measureRow = [this](std::size_t index, const nlohmann::json&) {
    // The index is the position in allObjects_. Unlike the drawing and touch callbacks, `at`
    // throws when it is out of range.
    return measuredRowHeight(allObjects_.at(index), rowsLanguage());
  };
  options.onRowTouch = [this](const engine::RowTouchEvent& event) { onRowTouch(event); };
  table_ = std::make_unique<engine::TableView>(view, app_.platform().transitions(), options);
  promotion_ = std::make_unique<PromotionPanel>(app_, view);
  // Comes last because the answer leads to code that uses table_ and promotion_ without a null
  // check.
  buildList();
}

void MessagesScene::buildList() {
  builder_.configureView(
      [this](Viewer viewer, ListEntries entries) { onBuilt(viewer, std::move(entries)); });
}

// Starts a new building if the last one lost a request, and tells the caller whether it did. On
// true the caller must not fetch unread messages itself, since onBuilt does so once the new list
// is there.
bool MessagesScene::rebuildIfUnloaded() {
  if (!listUnloaded_) return false;
  // Lowered before the building starts, so a second trigger in the meantime does not start
  // another. onBuilt raises it again if requests fail once more.
  listUnloaded_ = false;
  app_.platform().alerts().cancel(unloadedAlert_);
  // Goes off again in afterUnreadMessages, or in onBuilt for a visitor.
  app_.platform().activity().setOn(true);
  buildList();
  return true;
}

double MessagesScene::buildGroupToolbar(engine::Group& view, double top, double bottom) {
  group_ = std::make_unique<GroupPanel>(app_, view, top, bottom);
  return group_->bottom();
}

void MessagesScene::showGroupBox(bool onScreen) {
  if (group_) group_->showBox(onScreen);
}

// Coming back from another screen is no new look at the day's panel: one still open stays. Its
// showing may have come just before the broadcasts came up over the list a sign-in opens.
void MessagesScene::checkPromotion(bool onReturn) {
  if (onReturn && promotion_->isShown()) return;
  promotion_->checkToShow();
}

// Takes over a finished list. The rows are shown at once without counts, and the unread messages
// follow in a request of their own. It runs again after each rebuilding, so it replaces the
// earlier state and does not add to it.
void MessagesScene::onBuilt(Viewer viewer, ListEntries entries) {
  viewer_ = viewer;
  // True from two patient ids on; one child, or a viewer who is not a parent, gives false.
  // rowFacts hands it to the rows.
  severalChildren_ = viewer == Viewer::Parent && app_.profiles().view().pids.size() > 1;
  allObjects_ = std::move(entries);
  insertRows();
  checkSignedToday();
  listUnloaded_ = !builder_.complete();
  // An alert that is still open is left alone, so repeated failures do not pile up alerts.
  if (listUnloaded_ && !app_.platform().alerts().isOpen(unloadedAlert_)) {
    unloadedAlert_ = tellListUnavailable(app_.platform().alerts(), app_.profiles().view().language,
                                         lifetime_.bind([this] { rebuildIfUnloaded(); }));
  }
  // A visitor has no unread messages to wait for, so what afterUnreadMessages would finish is
  // finished here: activity off, welcome checked, badge at zero.
  if (viewer == Viewer::Visitor) {
    app_.platform().activity().setOn(false);
    welcomeOnFirstOpen();
    app_.platform().system().setBadge(0);
    return;
  }
  unread_.clear();
  getUnreadMessages();
}

void MessagesScene::show(engine::ScenePhase phase, engine::Group& /*view*/,
                         const std::any& /*params*/) {
  // Before the slide in, only what is visible during it is refreshed. Requests and the change of
  // showingScene_ wait until the screen has arrived.
  if (phase == engine::ScenePhase::Will) {
    showGroupBox(true);
    settingsBar_->refresh();
    return;
  }
  // Raised by a resume or by a push with a text, and lowered here, so the other devices are asked
  // to refresh once for however many pushes came in between.
  if (ownDevicesMayHoldPushes_) {
    ownDevicesMayHoldPushes_ = false;
    app_.rest().run(
        backend::push::kRefreshOtherDevicesFunction,
        backend::push::otherDevicesRefresh(app_.profiles().view(), app_.device().deviceId),
        [](const backend::ParseResponse&) {});
  }
  // Coming back, messages of rows that were not opened may have changed meanwhile. The first
  // appearance has nothing to come back to: the counts it holds arrived during its own slide in.
  if (shownBefore_ && !unread_.messages().empty()) refreshUnread(true);
  // Only the signature screen or another device changes today's signing, not a conversation; and
  // a visit signed stays signed for the day.
  if (shownBefore_ && leftFor_ != app::scene::kBubbleMessages && !signedToday()) {
    checkSignedToday();
  }
  // Set after both tests above, which must still see false on the first appearance.
  shownBefore_ = true;
  showingScene_ = true;
  app_.broadcastCheck().whenShown(app::scene::kMessages);
  app_.updateCheck().queryForLatestUpdate();
}

void MessagesScene::hide(engine::ScenePhase phase, engine::Group& /*view*/) {
  if (phase == engine::ScenePhase::Will) {
    // Kept for the next show, which skips the signature check when the user comes back from a
    // conversation.
    leftFor_ = app_.platform().scenes().currentScene();
    showGroupBox(false);
  } else {
    // Falls only when the screen is gone, so a push that arrives during the slide out is still
    // treated as arriving on the list.
    showingScene_ = false;
  }
}

// Clears first, so messages read elsewhere do not stay in the counts until the answer comes.
void MessagesScene::refreshUnread(bool onReturn) {
  app_.platform().activity().setOn(true);
  unread_.clear();
  getUnreadMessages(onReturn);
}

void MessagesScene::getUnreadMessages(bool onReturn) {
  if (app_.profiles().view().visitor) {
    app_.platform().system().setBadge(0);
    return;
  }
  // `onReturn` travels with the request to checkPromotion, which treats coming back differently
  // from a new look. The binding keeps an answer from reaching a scene that is gone.
  unread_.getUnreadMessages(lifetime_.bind([this, onReturn] { afterUnreadMessages(onReturn); }));
}

// Caches the language together with the value of profiles.records() it was read under, and reads
// the profile again when that value differs. Drawing or measuring a thousand rows under unchanged
// records reads it once.
core::Language MessagesScene::rowsLanguage() {
  auto& profiles = app_.profiles();
  if (!rowsLanguage_ || rowsLanguage_->first != profiles.records()) {
    const core::Language language = profiles.view().language;
    rowsLanguage_ = {profiles.records(), language};
  }
  return rowsLanguage_->second;
}

// Makes one table row per entry in the order of allObjects_; drawing, measuring and touches all
// rely on that shared index.
void MessagesScene::insertRows() {
  table_->deleteAllRows();
  // These are indexes into the rows just deleted and would point at other people in the new list.
  markedRows_.clear();
  const core::Language language = rowsLanguage();
  const engine::Stage& stage = app_.platform().stage();
  for (const auto& entry : allObjects_) {
    engine::RowOptions row;
    // Headers and the signature row are measured right away. People start with the plain height,
    // and the table asks measureRow for the real one later.
    row.estimated = entry.type != ListEntry::Type::Divider && entry.type != ListEntry::Type::Button;
    row.height = row.estimated ? estimatedRowHeight(stage) : measuredRowHeight(entry, language);
    row.isCategory = entry.type == ListEntry::Type::Divider;
    if (entry.type == ListEntry::Type::Button) row.rowColor = kPracticeGreen;
    table_->insertRow(std::move(row));
  }
}

// Passes the content width, which is also the table's width in create. If the two differed, texts
// would wrap differently than measured.
double MessagesScene::measuredRowHeight(const ListEntry& entry, core::Language language) {
  const engine::Stage& stage = app_.platform().stage();
  return rowHeight(entry, stage, stage.contentWidth(), app_.settings().staffName, language,
                   rowFacts(entry, language));
}

void MessagesScene::showRows() {
  // The answers' mark comes and goes with the counts, and may take a line of its own: the rows
  // that show it now or showed it are measured again, the others keep their height.
  const core::Language language = app_.profiles().view().language;
  // If rows 2 and 5 had the mark and now 5 and 7 have it, then 2, 5 and 7 are measured: 2 to
  // shrink, 7 to grow, and 5 twice with the same result.
  std::vector<std::size_t> marked;
  for (std::size_t i = 0; i < allObjects_.size() && i < table_->numRows(); ++i) {
    if (allObjects_[i].isConversation() &&
        rowCounts(allObjects_[i], unread_.messages()).toAnswer > 0) {
      marked.push_back(i);
    }
  }
  for (const auto* rows : {&markedRows_, &marked}) {
    for (const std::size_t i : *rows) {
      if (i < allObjects_.size())
        table_->setRowHeight(i, measuredRowHeight(allObjects_[i], language));
    }
  }
  markedRows_ = std::move(marked);
  // The heights are set first, so the redraw with the new counts already uses them.
  table_->reloadData();
}

// The order matters: former partners change which entries exist, and both the rows and the badge
// count are worked out from those entries.
void MessagesScene::afterUnreadMessages(bool onReturn) {
  showFormerPartners();
  showRows();
  app_.platform().activity().setOn(false);
  checkPromotion(onReturn);
  showBadge();
  welcomeOnFirstOpen();
}

// Works out the former partners anew from the current unread messages. The old ones are taken out
// first, so that they do not pass for partners still on the list when formerPartners compares.
void MessagesScene::showFormerPartners() {
  const auto isFormer = [](const ListEntry& entry) { return entry.former; };
  ListEntries shown;
  std::copy_if(allObjects_.begin(), allObjects_.end(), std::back_inserter(shown), isFormer);
  std::erase_if(allObjects_, isFormer);
  ListEntries former;
  // A list that lost a request lacks rows of partners who are still on it: none of their
  // messages may pass for a former partner's.
  if (builder_.complete() && viewer_ != Viewer::Visitor) {
    const auto type =
        viewer_ == Viewer::Parent ? ListEntry::Type::Therapist : ListEntry::Type::Parent;
    former = formerPartners(allObjects_, unread_.messages(), type, app_.profiles().view().language);
  }
  // The former partners go in just before the signature row. Without such a row find_if gives the
  // end, and they are appended.
  const auto signature = std::find_if(allObjects_.begin(), allObjects_.end(), [](const auto& e) {
    return e.type == ListEntry::Type::Button;
  });
  // Compares length, order, id and name. If 12 "Ana" was shown and the result is again 12 "Ana",
  // the table keeps its rows; with a second partner added, or with none left, the rows are
  // inserted again. After a rebuilding `shown` starts empty, so any former partner found is
  // inserted.
  const bool same = std::equal(
      shown.begin(), shown.end(), former.begin(), former.end(),
      [](const ListEntry& a, const ListEntry& b) { return a.id == b.id && a.name == b.name; });
  allObjects_.insert(signature, former.begin(), former.end());
  if (!same) insertRows();
}

// Counts through the entries as well as the messages, so it belongs after any change to either.
void MessagesScene::showBadge() {
  app_.platform().system().setBadge(shownUnreadCount(allObjects_, unread_.messages()));
}

// Greets a parent once. The stored flag reads the other way round from its name: "firstOpen" is
// true when the greeting has already been given. A profile without a positive parentID is not
// greeted and not marked, so the greeting can still come after a sign-in.
void MessagesScene::welcomeOnFirstOpen() {
  auto profile = app_.profiles().loadGameData();
  if (core::readId(profile, "parentID") <= 0 || core::readFlag(profile, "firstOpen")) {
    return;
  }
  profile["firstOpen"] = true;
  // Saved before the alert is shown, so closing the app while it is open does not bring the
  // greeting back.
  app_.profiles().saveGameData(profile);
  // The icon's number counts the reminders, confirmations and surveys that wait for an answer
  // too, which the list's rows tell apart from new messages.
  const std::string badgeNote = core::localized(
      core::profileView(profile).language,
      "The number on the app's icon counts new messages and the answers waiting for you.",
      "El número en el ícono de la app cuenta los mensajes nuevos y las respuestas que le "
      "esperan.",
      core::Joiner::Message);
  app_.platform().alerts().show("Welcome!",
                                "Thank you for downloading Tamsorn Text!\n\n" + badgeNote, {"OK"});
}

void MessagesScene::onRowRender(const engine::RowRenderEvent& event) {
  // allObjects_ changes before the table's rows do, in onBuilt and showFormerPartners, so a row of
  // the old list may lie beyond the new entries.
  if (event.index >= allObjects_.size()) return;
  const auto& entry = allObjects_[event.index];
  // Only the signature row follows the profile (the language may be chosen while the list is
  // shown); the others carry what they show, so a list of thousands reads no profile per row.
  if (entry.type == ListEntry::Type::Button) {
    drawSignatureRow(event, app_.profiles().view().language, signedToday());
    return;
  }
  const core::Language language = rowsLanguage();
  drawListRow(event, entry, rowFacts(entry, language), app_.settings().staffName, language);
}

// The single source of what a row shows beside its entry. Measuring and drawing both call it, so a
// height fits what is drawn in it. The note is empty except for former partners.
ListRowFacts MessagesScene::rowFacts(const ListEntry& entry, core::Language language) {
  return {rowCounts(entry, unread_.messages()),
          entry.former ? formerPartnerNote(language, entry.type) : "", severalChildren_};
}

void MessagesScene::onRowTouch(const engine::RowTouchEvent& event) {
  // Acts on the release, not on the first touch, and not while the group message lies over the
  // list.
  if (event.phase != engine::RowTouchPhase::Release || groupMsgShowing()) return;
  if (event.index >= allObjects_.size()) return;
  // A copy, because opening a screen can lead to changes in allObjects_ while the entry is still
  // in use. Section headers match neither branch below and do nothing.
  const auto entry = allObjects_[event.index];
  if (entry.isConversation()) {
    openConversation(entry);
  } else if (entry.type == ListEntry::Type::Button) {
    openSignature();
  }
}

// Hands the row's unread messages to the conversation and brings the list up to date before
// leaving it.
void MessagesScene::openConversation(const ListEntry& entry) {
  lastOpened_ = entry;
  // Comes before showRows and showBadge, as both count from unread_.messages().
  const auto rowMessages = takeRowMessages(entry, unread_.messages());
  showRows();
  showBadge();
  // On before the change: a screen that has nothing to load switches it off as it appears.
  app_.platform().activity().setOn(true);
  engine::SceneChange change{engine::SceneEffect::None, 0,
                             app::BubbleMessagesParams{.viewID = entry.id,
                                                       .viewType = entry.typeName(),
                                                       .unreadMsgsToPass = rowMessages,
                                                       .viewerType = unread_.viewerType(),
                                                       .viewName = entry.name,
                                                       .viewChildren = entry.children,
                                                       .formerPartner = entry.former}};
  app_.platform().scenes().gotoScene(app::scene::kBubbleMessages, std::move(change));
}

// Opens a conversation for a push in the same way as a tap, so lastOpened_, rows and badge follow.
// `unread` replaces all messages held so far, not just those of this entry.
void MessagesScene::openArrival(const ListEntry& entry,
                                std::vector<backend::message::Message> unread) {
  // A conversation shown is left for the list first: going to the screen shown does nothing.
  auto& scenes = app_.platform().scenes();
  if (scenes.currentScene() == app::scene::kBubbleMessages) {
    scenes.gotoScene(app::scene::kMessages, {engine::SceneEffect::None, 0, {}});
  }
  // After the list's own refresh on coming into view, which starts from none.
  unread_.messages() = std::move(unread);
  openConversation(entry);
}

// lastOpened_ keeps its value after the conversation is left, so it counts only while the
// conversation screen is the current one.
std::optional<ListEntry> MessagesScene::conversationInView() const {
  if (app_.platform().scenes().currentScene() != app::scene::kBubbleMessages) return std::nullopt;
  return lastOpened_;
}

// Either source is enough: the date kept in the profile, or the answer of the last check with the
// backend. The date is compared as text with today's local date, so a signature dated yesterday
// stops counting at midnight without being reset. An empty date does not count.
bool MessagesScene::signedToday() const {
  const core::ProfileView user = app_.profiles().view();
  const bool signedHere = !user.signedVisitDate.empty() &&
                          user.signedVisitDate == core::localDateText(app_.platform().loop().now());
  return signedHere || signedToday_.isSigned();
}

// Asks for parents only. The rows are redrawn when the answer comes, because the signature row's
// title is chosen while drawing.
void MessagesScene::checkSignedToday() {
  const core::ProfileView user = app_.profiles().view();
  if (!user.isParent()) return;
  signedToday_.check(user.parentID, user.pids, lifetime_.bind([this] {
    if (table_) table_->reloadData();
  }));
}

// The first signature of the day goes straight on. A further one needs a confirmation, where the
// button at index 1 means yes.
void MessagesScene::openSignature() {
  if (!signedToday()) {
    openSignatureScreen();
    return;
  }
  const SignAgainQuestion question = signAgainQuestion(app_.profiles().view().language);
  app_.platform().alerts().show(question.title, question.message, question.buttons,
                                lifetime_.bind([this](const engine::AlertResult& result) {
                                  if (!result.dismissed && result.index == 1) {
                                    openSignatureScreen();
                                  }
                                }));
}

// Signing requires the latest known update. Without a known one, or with currentUpdate equal to it
// or higher, the screen opens; 40 against a latest of 41 leads to the question instead. The
// optional is tested first, so it is read only when it holds a value.
void MessagesScene::openSignatureScreen() {
  if (!app_.latestUpdate || app_.currentUpdate >= *app_.latestUpdate) {
    app_.platform().scenes().gotoScene(
        app::scene::kSignature,
        {engine::SceneEffect::SlideUp, kSignatureSlideMs, app::SignatureParams{}});
    return;
  }
  const core::Language lang = app_.profiles().view().language;
  const std::string title = app::versionTitle(lang, *app_.latestUpdate);
  const auto message = core::localized(
      lang, "You must update to sign. Would you like to install it?",
      "Debes actualizar para firmar. ¿Le gustaría instalarlo?", core::Joiner::Message);
  const auto yes = core::localized(lang, "YES", "Sí", core::Joiner::Label);
  app_.platform().alerts().show(title, message, {"NO", yes},
                                lifetime_.bind([this](const engine::AlertResult& result) {
                                  // The second button accepts the update. "NO" or a dismissal
                                  // stays on the list, and the signature screen does not open.
                                  if (!result.dismissed && result.index == 1) {
                                    app_.updateCheck().acceptRequiredUpdate();
                                  }
                                }));
}

// Runs for events that arrive while the list is hidden too, so it keeps to work that does not
// depend on the screen being in view.
void MessagesScene::onSystem(engine::SystemEvent event) {
  switch (event) {
    case engine::SystemEvent::Suspend:
      table_->view().setVisible(false);
      return;
    case engine::SystemEvent::Resume: {
      // Passed on by the next show, not from here.
      ownDevicesMayHoldPushes_ = true;
      table_->view().setVisible(true);
      const core::ProfileView user = app_.profiles().view();
      if (user.visitor) {
        app_.platform().system().setBadge(0);
      } else if (user.isSignedIn()) {
        // One of the two happens: a rebuilding, which fetches the unread messages at its end, or
        // just the fetching. Both at once would ask twice.
        if (!rebuildIfUnloaded()) {
          unread_.clear();
          getUnreadMessages();
        }
        app_.lifecycle().recheckDirectory();
        checkSignedToday();
        app_.platform().activity().setOn(true);
      }
      return;
    }
    case engine::SystemEvent::Exit:
      return;
  }
}

// With the list out of view, a push with a text goes to arrivals_. In view, it refreshes the
// counts and shows an alert. A push without a text can still start a rebuilding, but shows
// nothing.
void MessagesScene::onNotification(const engine::Notification& notification) {
  if (!notification.alert.empty()) ownDevicesMayHoldPushes_ = true;
  // Tried before the returns below, so a remote push repairs an incomplete list even while another
  // screen is shown.
  const bool rebuilt =
      notification.kind == engine::Notification::Kind::Remote && rebuildIfUnloaded();
  if (!showingScene_ && !notification.alert.empty()) {
    arrivals_.pushArrived(notification.alert);
    return;
  }
  if (!showingScene_ || notification.alert.empty() || showingAlert_) return;
  // A rebuilding fetches the unread messages itself when it is done.
  if (!rebuilt) {
    unread_.clear();
    getUnreadMessages();
  }
  const core::Language lang = app_.profiles().view().language;
  // Raised before the alert opens and lowered in its callback, however it is closed, so there is
  // one message alert at a time.
  showingAlert_ = true;
  app_.platform().alerts().show(
      core::localized(lang, "New Message", "Nuevo Mensaje", core::Joiner::Label),
      notification.alert, {"OK"},
      lifetime_.bind([this](const engine::AlertResult&) { showingAlert_ = false; }));
}

}  // namespace qmv::scenes
