#include "scenes/conversation_view/conversation_view.h"

#include <algorithm>

#include "app/app.h"
#include "app/panel.h"
#include "app/scene_names.h"
#include "core/language.h"
#include "core/local_date.h"
#include "core/profile_view.h"
#include "engine/display_object.h"
#include "engine/events.h"
#include "engine/graphics.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/shapes.h"
#include "engine/stack_trace.h"
#include "engine/system.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/conversation_view/answer_context.h"
#include "scenes/conversation_view/answer_controls.h"
#include "scenes/conversation_view/input_panel.h"
#include "scenes/conversation_view/link_areas.h"
#include "scenes/conversation_view/loaded_message.h"
#include "scenes/conversation_view/mark_read.h"
#include "scenes/conversation_view/outgoing_text.h"
#include "scenes/conversation_view/partner_title.h"
#include "scenes/conversation_view/row_drawing.h"

namespace qmv::scenes {

namespace {

constexpr engine::Color kBackground = engine::Color::rgb255(240, 240, 240);
constexpr engine::Color kTopBar = engine::Color::rgb255(228, 228, 232);
constexpr engine::Color kBackInk = engine::colors::systemBlue;
constexpr std::int64_t kScrollMs = 250;

}  // namespace

ConversationView::ConversationView(app::App& app) : ConversationView(app, false) {}

ConversationView::ConversationView(app::App& app, bool broadcastView)
    : app_(app),
      layout_(ConversationLayout::forScreen(app.platform().profile(), broadcastView,
                                            app.platform().stage().textScale())),
      loader_(app.rest(), app.platform().stage().graphics(), app.platform().profile().pixelRatio,
              app.device().temporaryDir),
      delivery_(layout_, app.platform().stage().graphics()),
      broadcastView_(broadcastView),
      notifications_(
          app.lifecycle().onNotification([this](const engine::Notification& notification) {
            notificationListener(notification);
          })),
      errors_(app.lifecycle().onUnhandledError(
          [this](const std::string& message) { return unhandledErrorListener(message); })),
      resumes_(app.lifecycle().onSystem([this](engine::SystemEvent event) { onSystem(event); })),
      outboxReports_(app.outbox().onReport(
          [this](const app::Outbox::Report& report) { onOutboxReport(report); })) {}

ConversationView::~ConversationView() { loader_.drop(); }

engine::Group& ConversationView::topBarGroup() const { return topBar_->group(); }

void ConversationView::create(engine::Group& view, const std::any& /*params*/) {
  view_ = &view;
  engine::Rect* background = view.newRect(0, 0, layout_.width, layout_.height);
  background->setAnchor(0, 0);
  background->setFillColor(kBackground);

  app::PanelOptions top;
  top.location = "top";
  top.height = layout_.statusBarHeight + layout_.topBarHeight();
  top.speed = 0;
  topBar_ = std::make_unique<app::Panel>(view, app_.platform().transitions(), layout_.width,
                                         layout_.height, top);
  engine::Rect* bar = topBar_->group().newRect(0, 0, layout_.width,
                                               layout_.statusBarHeight + layout_.topBarHeight());
  bar->setAnchor(0, 0);
  bar->setFillColor(kTopBar);
  engine::TextOptions back;
  back.text = "< Back";
  back.style.fontSize = layout_.topBarHeight() * 0.4;
  back.color = kBackInk;
  backButton_ = topBar_->group().newText(back);
  backButton_->setAnchor(0, 0.5);
  backButton_->setPosition(12, layout_.statusBarHeight + layout_.topBarHeight() / 2);
  const double backWidth =
      app_.platform().stage().graphics().measureText("< Atrás", back.style, 0).width;
  title_ = std::make_unique<PartnerTitle>(topBar_->group(), layout_, 12 + backWidth);
  backButton_->setTapListener([this](const engine::TapEvent&) {
    goBack();
    return true;
  });
  topBar_->show();

  InputPanel::Hooks hooks;
  hooks.send = [this](const std::string& text) { sendText(text); };
  hooks.contentHeight = [this] { return contentHeight(); };
  hooks.messageCount = [this] { return messages_.size(); };
  input_ = std::make_unique<InputPanel>(app_.platform(), view, layout_, std::move(hooks));
}

void ConversationView::show(engine::ScenePhase phase, engine::Group& /*view*/,
                            const std::any& passed) {
  if (phase != engine::ScenePhase::Did) return;
  // The broadcast view's Back names nobody: it returns to the conversation it came up over.
  if (const app::BubbleMessagesParams* opened = conversationParams(passed)) openedWith_ = *opened;
  const app::BubbleMessagesParams& params = openedWith_;
  const core::ProfileView user = app_.profiles().view();
  language_ = user.language;
  pids_ = user.pids;
  backButton_->setText(language_ == core::Language::Spanish ? "< Atrás" : "< Back");
  input_->nameIn(language_);
  title_->show(params);
  conversation_ = openConversation(user, params);
  layout_.language = language_;
  layout_.viewerId = conversation_.viewerId;
  buildTable();
  fillTable(params);
  topBar_->group().toFront();
  input_->toFront();
  // The backend takes no new text to a partner the list no longer shows; their messages are
  // still read and answered here.
  input_->setClosedNote(
      params.formerPartner ? closedConversationText(language_, conversation_.partnerKind) : "");
  input_->showAtRest();
  showingScene_ = true;
  afterShown();
  app_.updateCheck().queryForLatestUpdate();
}

const app::BubbleMessagesParams* ConversationView::conversationParams(const std::any& params) {
  return std::any_cast<app::BubbleMessagesParams>(&params);
}

void ConversationView::fillTable(const app::BubbleMessagesParams& /*params*/) {
  app_.platform().activity().setOn(true);
  queryForDay();
}

void ConversationView::afterShown() {
  app_.broadcastCheck().whenShown(app::scene::kBubbleMessages);
}

void ConversationView::hide(engine::ScenePhase phase, engine::Group& /*view*/) {
  if (phase == engine::ScenePhase::Did) {
    showingScene_ = false;
    return;
  }
  input_->hideInputs();
  input_->attachTable(nullptr);
  clearMessages();
  table_.reset();
}

void ConversationView::buildTable() {
  clearMessages();
  table_.reset();
  engine::TableViewOptions options;
  options.left = layout_.tableLeft();
  options.top = layout_.tableTop();
  options.width = layout_.tableWidth();
  options.height = layout_.tableHeight();
  options.noLines = true;
  options.endInset = layout_.tableEndInset();
  options.backgroundColor = engine::colors::white;
  options.onRowRender = [this](const engine::RowRenderEvent& event) { onRowRender(event); };
  options.measureRow = [this](std::size_t index, const nlohmann::json&) {
    return measuredRowHeight(index);
  };
  table_ = std::make_unique<engine::TableView>(*view_, app_.platform().transitions(), options);
  input_->attachTable(table_.get());
}

void ConversationView::reload() {
  buildTable();
  topBar_->group().toFront();
  input_->toFront();
  app_.platform().activity().setOn(true);
  queryForDay();
}

void ConversationView::queryForDay() {
  loading_ = true;
  loader_.queryForDay(
      conversation_, conversationWindowStart(app_.platform().loop().now()),
      [this](LoadedMessages part, bool complete) {
        if (rowsInserted_) {
          insertOlderRows(std::move(part));
          return;
        }
        loading_ = !complete;
        messages_ = std::move(part);
        sortAndInsertRows();
      },
      [this] { showUnloaded(); }, [this](LoadedMessage& message) { onImageArrived(message); });
}

void ConversationView::sortAndInsertRows() {
  sortByCreatedAt(messages_);
  if (!broadcastView_) appendWaitingTexts();
  // Marked before the texts are laid out, which pushes the records out of the processor's
  // caches: it reads a field of every record. No row's height depends on it: the one mark a
  // height reads is that of the viewer's own last text, where "Read" takes the line "Delivered"
  // would. What is marked is the whole conversation, once it is in.
  if (!loading_) markReadMsgs(app_.rest(), messages_, conversation_.viewerId, app_.currentUpdate);
  if (table_) table_->beginUpdates();
  rows_ = conversationRows(messages_, app_.platform().loop().now(), loading_);
  for (std::size_t i = 0; i < rows_.size(); ++i) insertRowInTable(i, false);
  rowsInserted_ = true;
  // The oldest message waiting for an answer may be among the older ones: until they are in, the
  // conversation shows its end.
  if (loading_ || !scrollToOldestUnanswered()) scrollMsgTableBottom(false);
  // Only the rows at the end, where the conversation opens, are measured and drawn; the others
  // are measured as they come near view or in idle turns.
  if (table_) table_->endUpdates();
  if (!loading_) endLoading();
}

void ConversationView::insertOlderRows(LoadedMessages older) {
  loading_ = false;
  sortByCreatedAt(older);
  const std::int64_t now = app_.platform().loop().now();
  const auto firstShown = std::find_if(rows_.begin(), rows_.end(), [](const ConversationRow& row) {
    return row.kind == ConversationRow::Kind::Message;
  });
  const std::optional<std::string> shownDay =
      firstShown == rows_.end() ? std::nullopt
                                : std::optional(messageDay(*messages_[firstShown->message], now));
  ConversationRows above = rowsAbove(older, now, shownDay);
  const std::size_t count = older.size();
  for (ConversationRow& row : rows_) {
    if (row.kind == ConversationRow::Kind::Message) row.message += count;
  }
  rows_.insert(rows_.begin(), std::make_move_iterator(above.begin()),
               std::make_move_iterator(above.end()));
  messages_.insert(messages_.begin(), std::make_move_iterator(older.begin()),
                   std::make_move_iterator(older.end()));
  markReadMsgs(app_.rest(), messages_, conversation_.viewerId, app_.currentUpdate);
  if (table_) {
    table_->beginUpdates();
    std::vector<engine::RowOptions> rows;
    rows.reserve(above.size());
    for (std::size_t i = 0; i < above.size(); ++i) rows.push_back(rowFor(i));
    table_->insertRowsAtTop(std::move(rows));
    // The whole conversation is in: it opens at the oldest message waiting for an answer, else
    // what is on screen stays.
    scrollToOldestUnanswered();
    table_->endUpdates();
  }
  endLoading();
}

void ConversationView::endLoading() {
  if (messages_.empty() && table_) note_.showEmpty(*table_, layout_, language_);
  app_.platform().activity().setOn(false);
}

void ConversationView::showUnloaded() {
  clearMessages();
  loadFailed_ = true;
  if (table_) {
    // The button goes with the table that the retry builds anew: the retry waits for the touch
    // to end.
    note_.showUnloaded(*table_, layout_, language_, [this] {
      app_.platform().loop().after(0, lifetime_.bind([this] {
        if (showingScene_ && loadFailed_) reload();
      }));
    });
  }
  app_.platform().activity().setOn(false);
}

void ConversationView::insertRowInTable(std::size_t rowIndex, bool scroll) {
  if (!table_ || rowIndex >= rows_.size()) return;
  table_->insertRow(rowFor(rowIndex));
  if (scroll) scrollMsgTableBottom(true);
}

engine::RowOptions ConversationView::rowFor(std::size_t rowIndex) {
  engine::RowOptions row;
  if (rows_[rowIndex].kind == ConversationRow::Kind::Day) {
    row.height = measuredRowHeight(rowIndex);
    return row;
  }
  const std::size_t index = rows_[rowIndex].message;
  const double line = delivery_.heightUnder(index, messages_, conversation_, language_);
  if (index + 1 == messages_.size()) deliveryLine_ = line;
  LoadedMessage& message = *messages_[index];
  // A row measured before (laid out again for a late image) keeps its height.
  row.estimated = !message.textHeight;
  row.height = (row.estimated ? estimatedRowHeight(layout_, message)
                              : rowHeight(layout_, app_.platform().stage().graphics(), message)) +
               line;
  return row;
}

void ConversationView::appendMessageRow(std::size_t message) {
  const std::int64_t now = app_.platform().loop().now();
  std::string day = messageDay(*messages_[message], now);
  // Compared with the last message's day, not the last separator's: the first day's separator
  // waits while older messages are still to come.
  const auto last = std::find_if(rows_.rbegin(), rows_.rend(), [](const ConversationRow& row) {
    return row.kind == ConversationRow::Kind::Message;
  });
  if (last == rows_.rend() || messageDay(*messages_[last->message], now) != day) {
    rows_.push_back({ConversationRow::Kind::Day, 0, std::move(day)});
    insertRowInTable(rows_.size() - 1, false);
  }
  rows_.push_back({ConversationRow::Kind::Message, message, {}});
  insertRowInTable(rows_.size() - 1, true);
}

double ConversationView::measuredRowHeight(std::size_t rowIndex) {
  if (rowIndex >= rows_.size()) return 0;
  if (rows_[rowIndex].kind == ConversationRow::Kind::Day) {
    return dayRowHeight(layout_, app_.platform().stage().graphics(),
                        dayTitle(rows_[rowIndex].day, app_.platform().loop().now(), language_));
  }
  const std::size_t index = rows_[rowIndex].message;
  if (index >= messages_.size()) return 0;
  return rowHeight(layout_, app_.platform().stage().graphics(), *messages_[index]) +
         delivery_.heightUnder(index, messages_, conversation_, language_);
}

std::optional<std::size_t> ConversationView::rowOfMessage(std::size_t index) const {
  const auto row = std::find_if(rows_.begin(), rows_.end(), [index](const ConversationRow& r) {
    return r.kind == ConversationRow::Kind::Message && r.message == index;
  });
  if (row == rows_.end()) return std::nullopt;
  return static_cast<std::size_t>(row - rows_.begin());
}

double ConversationView::contentHeight() const { return table_ ? table_->contentHeight() : 0; }

void ConversationView::scrollMsgTableBottom(bool animate) {
  if (!table_ || contentHeight() + layout_.tableEndInset() <= layout_.tableHeight()) return;
  const double y = layout_.tableHeight() - contentHeight() - layout_.tableEndInset() -
                   static_cast<double>(messages_.size());
  table_->scrollTo(-y, animate ? kScrollMs : 0);
}

bool ConversationView::scrollToOldestUnanswered() {
  if (!table_) return false;
  const auto waiting = std::find_if(rows_.begin(), rows_.end(), [this](const ConversationRow& row) {
    if (row.kind != ConversationRow::Kind::Message) return false;
    const auto& record = messages_[row.message]->record;
    return record.receivedBy(conversation_.viewerId) && record.needsAnswer();
  });
  if (waiting == rows_.end()) return false;
  std::size_t top = static_cast<std::size_t>(waiting - rows_.begin());
  if (top > 0 && rows_[top - 1].kind == ConversationRow::Kind::Day) --top;
  double offset = 0;
  for (std::size_t i = 0; i < top; ++i) offset += table_->rowHeight(i);
  table_->scrollTo(offset);
  return true;
}

void ConversationView::onRowRender(const engine::RowRenderEvent& event) {
  if (event.index >= rows_.size()) return;
  const ConversationRow& shownRow = rows_[event.index];
  if (shownRow.kind == ConversationRow::Kind::Day) {
    drawDayRow(event.row, event.width, event.height, layout_,
               dayTitle(shownRow.day, app_.platform().loop().now(), language_));
    return;
  }
  const std::size_t index = shownRow.message;
  if (index >= messages_.size()) return;
  const auto& message = messages_[index];
  const double line = delivery_.heightUnder(index, messages_, conversation_, language_);
  const DrawnRow drawn =
      drawMessageRow(event.row, event.height - line, layout_, conversation_, *message, language_);
  if (line > 0) {
    delivery_.draw(event.row, drawn.bubble.bottom, *message, language_,
                   [this, message] { sendAgain(message); });
  }
  const AnswerContext answers{
      app_,      answerGuard_,           lifetime_, layout_.fontSize,
      language_, conversation_.viewerId, pids_,     app_.platform().loop().now()};
  addAnswerControls(event.row, drawn.bubble, drawn.content, message, answers);
  addLinkAreas(event.row, drawn.bubble, drawn.content.body, layout_.fontSize,
               conversation_.isOwn(message->record), app_.platform().stage().graphics(),
               [this](const std::string& url) { app_.platform().system().openUrl(url); });
  // A text that did not go out goes again with a tap on its row.
  if (message->notDelivered()) {
    event.row.setTapListener(
        [this, held = std::weak_ptr<LoadedMessage>(message)](const engine::TapEvent&) {
          if (const auto message = held.lock()) sendAgain(message);
          return true;
        });
  }
}

void ConversationView::clearMessages() {
  loader_.drop();
  if (loading_) app_.platform().activity().setOn(false);
  loading_ = false;
  rowsInserted_ = false;
  loadFailed_ = false;
  note_.hide();
  messages_.clear();
  rows_.clear();
  if (table_) table_->deleteAllRows();
  deliveryLine_ = 0;
}

void ConversationView::onImageArrived(LoadedMessage& message) {
  if (!rowsInserted_ || message.rowHoldsImage || !table_) return;
  const auto row = std::find_if(messages_.begin(), messages_.end(),
                                [&message](const auto& shown) { return shown.get() == &message; });
  // A message of the older part still to come, or a row not measured yet, is laid out with its
  // picture when it is measured.
  if (row == messages_.end() || !message.textHeight) return;
  // A picture that arrives after its row was laid out needs the row's room. Only its row is laid
  // out again: the others keep what they show, an answer on its way among them.
  const bool atBottom = table_->scrollOffset() >= table_->maxScrollOffset() - 1;
  const auto shown = rowOfMessage(static_cast<std::size_t>(row - messages_.begin()));
  if (!shown) return;
  table_->setRowHeight(*shown, measuredRowHeight(*shown));
  if (atBottom) scrollMsgTableBottom(false);
}

void ConversationView::sendText(const std::string& text) {
  const core::ProfileView user = app_.profiles().view();
  const std::int64_t now = app_.platform().loop().now();
  const backend::message::NewText written =
      newText(conversation_, user, text, now, app_.currentUpdate);
  auto local = std::make_shared<LoadedMessage>();
  // The transcript is of the messages loaded before this one.
  local->sent = LoadedMessage::Sent{
      Delivery::Sending,
      outboxText(conversation_, user, written, messages_, core::localDateText(now))};
  local->record = backend::message::bubbleMessage(written);
  note_.hide();
  messages_.push_back(local);
  // The line under the newest bubble moves down to the new one.
  fitDeliveryLine(messages_.size() - 2);
  appendMessageRow(messages_.size() - 1);
  deliver(local);
}

namespace {

Delivery deliveryFor(app::Outbox::Fate fate) {
  switch (fate) {
    case app::Outbox::Fate::Sending:
      return Delivery::Sending;
    case app::Outbox::Fate::Stored:
      return Delivery::Delivered;
    case app::Outbox::Fate::Refused:
      return Delivery::NotDelivered;
    case app::Outbox::Fate::Waiting:
      break;
  }
  return Delivery::Waiting;
}

}  // namespace

void ConversationView::deliver(const std::shared_ptr<LoadedMessage>& local) {
  LoadedMessage::Sent& sent = *local->sent;
  sent.outgoing.id = app_.outbox().add(sent.outgoing);
  sent.state =
      deliveryFor(app_.outbox().fateOf(sent.outgoing.id).value_or(app::Outbox::Fate::Waiting));
  showDelivery();
}

void ConversationView::sendAgain(const std::shared_ptr<LoadedMessage>& local) {
  // Only a refused text goes again by a tap: one in the outbox goes by itself.
  if (!local || !local->notDelivered()) return;
  // The refusal stored nothing, so nothing needs looking up first.
  local->sent->outgoing.mayBeStored = false;
  deliver(local);
}

void ConversationView::appendWaitingTexts() {
  for (const app::OutboxText& waiting : app_.outbox().waiting()) {
    backend::message::Message record = backend::message::bubbleMessage(waiting.text);
    if (!conversation_.isOwn(record) || !conversation_.belongs(record)) continue;
    // One that reached the backend while the conversation loaded is among the loaded already.
    const bool loaded = waiting.mayBeStored &&
                        std::any_of(messages_.begin(), messages_.end(), [&](const auto& message) {
                          return conversation_.isOwn(message->record) &&
                                 message->record.text == record.text &&
                                 message->record.dateTime == record.dateTime;
                        });
    if (loaded) continue;
    auto local = std::make_shared<LoadedMessage>();
    local->record = std::move(record);
    local->sent = LoadedMessage::Sent{
        deliveryFor(app_.outbox().fateOf(waiting.id).value_or(app::Outbox::Fate::Waiting)),
        waiting};
    messages_.push_back(std::move(local));
  }
}

void ConversationView::onOutboxReport(const app::Outbox::Report& report) {
  const auto row = std::find_if(messages_.begin(), messages_.end(), [&](const auto& message) {
    return message->sent && message->sent->outgoing.id == report.id;
  });
  if (row == messages_.end()) return;
  LoadedMessage& message = **row;
  message.sent->state = deliveryFor(report.fate);
  if (!report.objectId.empty()) message.record.objectId = report.objectId;
  const auto shown = rowOfMessage(static_cast<std::size_t>(row - messages_.begin()));
  // An older text that left the outbox gives up its line.
  if (table_ && shown && *shown + 1 < table_->numRows()) {
    table_->setRowHeight(*shown, measuredRowHeight(*shown));
  }
  showDelivery();
}

void ConversationView::fitDeliveryLine(std::size_t index) {
  // Only the table's last row carries the line: the newest message's.
  if (!table_ || rows_.empty() || table_->numRows() != rows_.size()) return;
  const ConversationRow& last = rows_.back();
  if (last.kind != ConversationRow::Kind::Message || last.message != index) return;
  const std::size_t row = rows_.size() - 1;
  const double line = delivery_.heightUnder(index, messages_, conversation_, language_);
  table_->setRowHeight(row, table_->rowHeight(row) - deliveryLine_ + line);
  deliveryLine_ = line;
}

void ConversationView::showDelivery() {
  if (!table_ || messages_.empty()) return;
  fitDeliveryLine(messages_.size() - 1);
  table_->reloadData();
}

void ConversationView::goBack() {
  app_.platform().scenes().gotoScene(app::scene::kMessages, {engine::SceneEffect::None, 500, {}});
}

void ConversationView::notificationListener(const engine::Notification& notification) {
  // Any push after a failed load is a sign that the backend is back.
  if ((!notification.alert.empty() || loadFailed_) && !answerGuard_.showingAlert && showingScene_) {
    onPushWhileShown();
  }
}

void ConversationView::onSystem(engine::SystemEvent event) {
  if (event == engine::SystemEvent::Resume && showingScene_ && loadFailed_) reload();
}

void ConversationView::onPushWhileShown() { reload(); }

bool ConversationView::unhandledErrorListener(const std::string& message) {
  // The app carries on: an error in one callback must not end a conversation.
  engine::log::error("unhandled error: " + message + "\n" + engine::stackTrace());
  return true;
}

}  // namespace qmv::scenes
