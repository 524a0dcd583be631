#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/outbox.h"
#include "app/scene_params.h"
#include "core/language.h"
#include "engine/lifetime.h"
#include "engine/scenes.h"
#include "engine/subscription.h"
#include "scenes/conversation_view/answer_guard.h"
#include "scenes/conversation_view/conversation.h"
#include "scenes/conversation_view/conversation_layout.h"
#include "scenes/conversation_view/conversation_loader.h"
#include "scenes/conversation_view/conversation_note.h"
#include "scenes/conversation_view/conversation_query.h"
#include "scenes/conversation_view/day_separators.h"
#include "scenes/conversation_view/delivery_line.h"

namespace qmv::app {
class App;
class Panel;
}  // namespace qmv::app
namespace qmv::engine {
class TableView;
class Text;
struct Notification;
struct RowOptions;
struct RowRenderEvent;
enum class SystemEvent;
}  // namespace qmv::engine

namespace qmv::scenes {

class InputPanel;
class PartnerTitle;

// What the conversation screen `BubbleMessages` and the broadcast view `ShorthandMessages` share:
// the last 14 days between the viewer and one partner as chat bubbles, oldest first, with their
// answer rows, and the input panel to write to the partner. The list opens the conversation with
// `viewID` and `viewType`; each showing loads it anew into a new table.
class ConversationView : public engine::Scene {
 public:
  explicit ConversationView(app::App& app);
  ~ConversationView() override;

  void create(engine::Group& view, const std::any& params) override;
  void show(engine::ScenePhase phase, engine::Group& view, const std::any& params) override;
  void hide(engine::ScenePhase phase, engine::Group& view) override;

  // Clears the conversation and loads it again from the start into a new table.
  void reload();

  const LoadedMessages& messages() const { return messages_; }
  // The table's rows: the messages and, above each day's first, the day's separator.
  const ConversationRows& rows() const { return rows_; }
  // The table row that shows message `index`; none for a message without a row.
  std::optional<std::size_t> rowOfMessage(std::size_t index) const;
  const Conversation& conversation() const { return conversation_; }
  const ConversationLayout& layout() const { return layout_; }
  engine::TableView* table() const { return table_.get(); }
  InputPanel& inputPanel() const { return *input_; }
  engine::Group& topBarGroup() const;
  // The rows' height, in part estimated while rows out of view wait to be measured.
  double contentHeight() const;
  // Until the whole conversation is in: its newest rows may show before.
  bool isLoading() const { return loading_; }
  // The rows are in the table, the newest part of the conversation at least.
  bool rowsShown() const { return rowsInserted_; }
  // The last load ended without the conversation: the screen says so and offers to retry.
  bool loadFailed() const { return loadFailed_; }

 protected:
  // The broadcast view: the same rows in a larger font, with no input and no loading of its own.
  ConversationView(app::App& app, bool broadcastView);

  // What a showing fills its new table with: the conversation of the last days, from the backend.
  virtual void fillTable(const app::BubbleMessagesParams& params);
  // The conversation's part of what the screen was opened with; none when it was opened
  // without its parameters.
  virtual const app::BubbleMessagesParams* conversationParams(const std::any& params);
  // After the showing has come into view: the broadcast check's turn.
  virtual void afterShown();
  virtual void goBack();
  // A push with a text while the screen is shown and no answer alert is open.
  virtual void onPushWhileShown();
  // The rows and, unless the older part of the conversation is still to come, a mark of what
  // needs no answer as read, the scroll to the oldest message waiting for the viewer's answer
  // (else to the end; while the older part is to come, to the end) and the busy indicator off.
  void sortAndInsertRows();

  app::App& app_;
  std::unique_ptr<InputPanel> input_;
  Conversation conversation_;
  app::BubbleMessagesParams openedWith_;  // what the conversation shown was opened with
  LoadedMessages messages_;
  ConversationRows rows_;
  bool showingScene_ = false;
  engine::Lifetime lifetime_;

 private:
  void buildTable();
  // Loads the conversation's window (its last 14 days) from the backend.
  void queryForDay();
  // Adds row `index` of rows_ to the table, scrolled into view when `scroll`.
  void insertRowInTable(std::size_t index, bool scroll);
  engine::RowOptions rowFor(std::size_t index);
  // The older part of the conversation, above its newest rows, with their day separators: what
  // is on screen stays, unless a message waiting for an answer is where the conversation opens.
  void insertOlderRows(LoadedMessages older);
  // The whole conversation is in: the note of an empty one, the busy indicator off.
  void endLoading();
  // A text written here: its row, after a separator when it is the first of a new day.
  void appendMessageRow(std::size_t message);
  double measuredRowHeight(std::size_t index);
  void scrollMsgTableBottom(bool animate);
  // The oldest message that waits for the viewer's answer at the top of the view, under its
  // day's separator; false when no message waits.
  bool scrollToOldestUnanswered();
  void onRowRender(const engine::RowRenderEvent& event);
  void clearMessages();
  // In place of the rows: the messages could not be loaded, and a button that loads them again.
  // A return to the foreground or a push loads them again too.
  void showUnloaded();
  void onSystem(engine::SystemEvent event);
  void onImageArrived(LoadedMessage& message);
  void sendText(const std::string& text);
  // A text written on this phone goes into the outbox: the first time, or again after the
  // backend refused it.
  void deliver(const std::shared_ptr<LoadedMessage>& local);
  void sendAgain(const std::shared_ptr<LoadedMessage>& local);
  // The texts of this conversation that wait in the outbox, after the loaded ones, in order.
  void appendWaitingTexts();
  void onOutboxReport(const app::Outbox::Report& report);
  // The row of message `index`, the last one in the table, as high as its delivery line needs.
  void fitDeliveryLine(std::size_t index);
  // The line under the newest bubble again, after a text's state changed.
  void showDelivery();

  // A push with a text while the screen is shown, or any push after a failed load, is the screen's
  // to act on (onPushWhileShown).
  void notificationListener(const engine::Notification& notification);
  // An error that escaped a callback is logged with its stack, and the app carries on.
  bool unhandledErrorListener(const std::string& message);

  ConversationLayout layout_;
  ConversationLoader loader_;
  std::unique_ptr<app::Panel> topBar_;
  engine::Text* backButton_ = nullptr;
  std::unique_ptr<PartnerTitle> title_;
  engine::Group* view_ = nullptr;
  std::unique_ptr<engine::TableView> table_;
  DeliveryLine delivery_;
  // The room the delivery line takes in the last row now.
  double deliveryLine_ = 0;
  ConversationNote note_;
  core::Language language_ = core::Language::Both;
  // The viewer's patients as the profile held them at the showing: rows drawn later read them
  // here instead of the profile file.
  std::vector<long long> pids_;
  bool loading_ = false;
  bool rowsInserted_ = false;
  bool loadFailed_ = false;
  // The broadcast view takes no text of the viewer's.
  bool broadcastView_ = false;
  AnswerGuard answerGuard_;
  engine::Subscription notifications_;
  engine::Subscription errors_;
  engine::Subscription resumes_;
  engine::Subscription outboxReports_;
};

}  // namespace qmv::scenes
