#pragma once

#include <algorithm>
#include <string>

#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/conversation_view/conversation_note.h"
#include "scenes/signature/signature_scene.h"
#include "support/e2e_phone.h"
#include "support/signature_driver.h"

namespace qmv::testing {

// The parent's side of the tour's steps through what every messenger shows: the line under the
// newest bubble, the composer growing with its lines, a long link inside its bubble, an empty
// conversation and the signature screen's way back.
class ScreensTour {
 public:
  static constexpr const char* kFourLines =
      "Hola Lucía \U0001F600\nSofía practised her sounds\nevery evening this week\n"
      "See you Thursday \u2764\uFE0F";
  static constexpr const char* kLongLink =
      "The home-practice video: https://portal.tamsorn.example/home-practice/week?family=501"
      "&child=1001&token=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"
      "4e1f5c2b7d3a9e6f0c8b1d4a7e2f5c9b3d6a0e4f8c2b5d9a3e7f1c4b8d2a6e0f3c7b1d5a9e \U0001F44D";

  ScreensTour(LiveBackend& live, E2EPhone& parent) : live_(live), parent_(parent) {}

  // The text of the line under the newest bubble is `state`.
  bool lineSays(const std::string& state) {
    return live_.waitUntil([&] {
      engine::TableView* table = parent_.conversation().table();
      // Opened at an answer waiting, the newest bubble is a scroll away.
      if (table && table->scrollOffset() < table->maxScrollOffset()) {
        table->scrollTo(table->maxScrollOffset());
      }
      const engine::Group* row = table ? table->rowGroup(table->numRows() - 1) : nullptr;
      if (!row) return false;
      for (const auto& child : row->children()) {
        const auto* text = dynamic_cast<const engine::Text*>(child.get());
        if (text && text->text() == state) return true;
      }
      return false;
    });
  }
  bool sendAndWait(const std::string& state) {
    parent_.pressSend();
    auto& table = *parent_.conversation().table();
    return lineSays(state) &&
           live_.waitUntil([&] { return table.scrollOffset() >= table.maxScrollOffset() - 1; });
  }
  bool emptyNoteShown() {
    SignatureDriver finger(parent_.platform().stage());
    const std::string note =
        scenes::emptyConversationText(parent_.app().profiles().view().language);
    return live_.waitUntil([&] { return finger.findText(note) != nullptr; });
  }
  // Once the other phone has heard the alert this many times, closes what it shows: its list
  // shows a notification only while no alert of its own is open.
  bool quiet(E2EPhone& other, const std::string& alert, std::size_t times) {
    const bool heard = live_.waitUntil([&] {
      const auto& all = other.heard();
      return static_cast<std::size_t>(std::count(all.begin(), all.end(), alert)) >= times;
    });
    for (const auto& open : other.platform().alerts().open()) {
      other.platform().alerts().press(open.id, 0);
    }
    return heard;
  }
  // Taps the signature screen's way back and waits for the list.
  bool leaveSignature() {
    auto& platform = parent_.platform();
    const auto* screen =
        static_cast<scenes::SignatureScene*>(platform.scenes().loadedScene("signature"));
    if (!screen) return false;
    parent_.tap(screen->backButton());
    return live_.waitUntil([&] {
      return platform.scenes().currentScene() == "Messages" && !platform.scenes().changing();
    });
  }

 private:
  LiveBackend& live_;
  E2EPhone& parent_;
};

}  // namespace qmv::testing
