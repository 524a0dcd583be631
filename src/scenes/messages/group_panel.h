#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lifetime.h"
#include "scenes/messages/group_recipients.h"
#include "scenes/messages/group_sending.h"

namespace qmv::app {
class App;
class Panel;
}  // namespace qmv::app
namespace qmv::engine {
class Group;
class Text;
class TextInput;
}  // namespace qmv::engine

namespace qmv::scenes {

// The office account's group messages on the conversation list: a toolbar across the top with
// "Group", which opens a panel with a message box and "Send" that writes the text to the parent
// of every current patient. The toolbar tells how a sending goes, and its end tells how many
// parents were reached and which were missed, with a way to send to those again. A message goes
// to every family only once the user has said yes to the number of parents it goes to.
class GroupPanel {
 public:
  // `top` and `bottomMargin` are the strips the screen keeps clear for the status bar and the
  // home indicator; the toolbar starts below the one, the panel ends above the other.
  GroupPanel(app::App& app, engine::Group& view, double top, double bottomMargin);
  ~GroupPanel();
  GroupPanel(const GroupPanel&) = delete;
  GroupPanel& operator=(const GroupPanel&) = delete;

  // Where the toolbar ends and the list begins.
  double bottom() const { return bottom_; }
  // True while the panel is open: the list ignores its rows' touches meanwhile.
  bool groupMsgShowing() const { return groupMsgShowing_; }
  // The message box goes with the list: hidden while it is off screen, back with its text.
  void showBox(bool onScreen);

  void onGroupBtnRelease();
  void onSendBtnRelease();

  engine::Text& groupButton() const { return *groupButton_; }
  engine::Text& sendButton() const { return *sendButton_; }
  engine::TextInput& messageBox() const { return *messageBox_; }
  engine::Text& status() const { return *status_; }
  engine::Group& panelGroup() const;

 private:
  void buildToolbar(engine::Group& view, double top, double stripHeight);
  void buildPanel(engine::Group& view, double bottomMargin);
  void openPanel();
  void closePanel();
  // Asks "Send to N parents?" and sends once the user says so.
  void askToSend(std::string text, std::vector<long long> recipients);
  void send(std::string text, std::vector<long long> recipients);
  // Send is enabled only while the box holds something to send.
  void updateSendButton();
  void onSendingFinished(GroupSending& sending);
  void showResult(GroupSending& sending);
  void updateStatus();

  app::App& app_;
  double width_, height_, bottom_;
  std::unique_ptr<app::Panel> toolbar_;
  std::unique_ptr<app::Panel> panel_;
  engine::Text* groupButton_ = nullptr;
  engine::Text* status_ = nullptr;
  engine::Text* sendButton_ = nullptr;
  engine::TextInput* messageBox_ = nullptr;
  bool groupMsgShowing_ = false;
  bool asking_ = false;

  GroupRecipients collection_;
  bool collecting_ = false;
  // allParentIDS: none before the first collection has answered, and after one that failed.
  std::optional<std::vector<long long>> allParentIDS_;

  std::vector<std::unique_ptr<GroupSending>> sendings_;
  // The sending whose result the toolbar shows, once one has finished.
  GroupSending* lastResult_ = nullptr;
  engine::Lifetime lifetime_;
};

}  // namespace qmv::scenes
