#pragma once

#include <optional>
#include <string>

#include "engine/alerts.h"
#include "engine/table_view.h"
#include "engine/text.h"
#include "scenes/messages/list_entry.h"
#include "scenes/messages/list_rows.h"
#include "scenes/messages/signed_today.h"
#include "scenes/messages/unread_counts.h"
#include "support/e2e_phone.h"

namespace qmv::testing {

// The tour's steps of the list's comforts: the answers a row waits for apart from its new
// messages, the question before a second signing on a day already signed, and the children
// under each therapist on the list of a parent of several (Begoña, on a phone of her own).
class ComfortsListTour {
 public:
  static constexpr long long kLucia = 12;

  ComfortsListTour(LiveBackend& live, E2EPhone& parent)
      : live_(live), parent_(parent), begona_(live, "begona") {}

  E2EPhone& begona() { return begona_; }

  // Lucía's row on Ana's list shows its mark of the answers waiting.
  bool answersMarked() {
    return live_.waitUntil([&] {
      const auto row = parent_.rowOf(scenes::ListEntry::Type::Therapist, kLucia);
      if (!row) return false;
      const auto counts =
          scenes::rowCounts(parent_.list().allObjects().at(*row), parent_.list().allUnreadMsgs());
      return counts.toAnswer > 0 &&
             shows(*row, scenes::toAnswerText(language(parent_), counts.toAnswer));
    });
  }
  // Ana taps the signature row of a visit signed today: the question before signing again.
  bool askSignAgain() {
    const auto row = parent_.signatureRow();
    return row && parent_.tapRow(*row) && live_.waitUntil([&] { return question().has_value(); });
  }
  // NO: the list stays, nothing is signed again.
  bool keepSigned() {
    const auto open = question();
    if (!open) return false;
    parent_.platform().alerts().press(open->id, 0);
    return live_.waitUntil([&] { return parent_.platform().alerts().open().empty(); });
  }
  // Begoña signs in: each therapist row of her list names which of her children it is about.
  bool begonaList() {
    if (!begona_.start() || !begona_.signIn("begona.ramirez", "demo1234") ||
        !begona_.closeAlert("Welcome!") || !begona_.closePromotion()) {
      return false;
    }
    return live_.waitUntil([&] {
      const auto row = begona_.rowOf(scenes::ListEntry::Type::Therapist, kLucia);
      if (!row) return false;
      const auto& children = begona_.list().allObjects().at(*row).children;
      return !children.empty() && shows(*row, children.front(), begona_) &&
             !begona_.platform().activity().isOn();
    });
  }

 private:
  static core::Language language(E2EPhone& phone) { return phone.app().profiles().view().language; }
  bool shows(std::size_t row, const std::string& part) { return shows(row, part, parent_); }
  static bool shows(std::size_t row, const std::string& part, E2EPhone& phone) {
    const engine::Group* drawn = phone.list().table()->rowGroup(row);
    if (!drawn) return false;
    for (const auto& child : drawn->children()) {
      const auto* text = dynamic_cast<const engine::Text*>(child.get());
      if (text && text->text().find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::optional<engine::OpenAlert> question() {
    const std::string title = scenes::signAgainQuestion(language(parent_)).title;
    for (const auto& alert : parent_.platform().alerts().open()) {
      if (alert.title == title) return alert;
    }
    return std::nullopt;
  }

  LiveBackend& live_;
  E2EPhone& parent_;
  E2EPhone begona_;
};

}  // namespace qmv::testing
