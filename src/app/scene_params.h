#pragma once

#include <string>
#include <vector>

#include "backend/message_record.h"

// What each screen is opened with, handed over in engine::SceneChange::params. A screen opened
// without its struct (a return, a re-show) keeps what it was opened with before.
namespace qmv::app {

// The conversation screen `BubbleMessages`, opened from a row of the list.
struct BubbleMessagesParams {
  long long viewID = 0;    // the partner
  std::string viewType{};  // the partner's kind: "parent" or "therapist"
  // The row's unread messages, as the list's unread query found them.
  std::vector<backend::message::Message> unreadMsgsToPass{};
  std::string viewerType{};                 // the viewer's kind, as the unread query found it
  std::string viewName{};                   // the row's title, shown over the conversation
  std::vector<std::string> viewChildren{};  // the children that tie viewer and partner
  // A partner the list no longer shows: their messages are read and answered, no text is written.
  bool formerPartner = false;
};

// A broadcast as the check hands it over: its picture downloaded into `imageFile`, or given up.
struct Broadcast {
  backend::message::Message message{};
  std::string imageFile{};
  bool imageFailed = false;
};

// The broadcast view `ShorthandMessages`, opened by the broadcast check over the screen named
// `prevView`, to which its Back returns.
struct ShorthandMessagesParams {
  // The office's conversation.
  BubbleMessagesParams conversation{};
  // The broadcasts to show, newest first.
  std::vector<Broadcast> broadcasts{};
  std::string prevView{};
};

// The signature screen `signature`: the visit's kind, as the list's row chose it.
struct SignatureParams {
  bool telepractice = false;
  bool missedVisit = false;
  bool peVisit = false;
};

}  // namespace qmv::app
