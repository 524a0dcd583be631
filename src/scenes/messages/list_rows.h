#pragma once

#include <string>

#include "core/language.h"
#include "engine/color.h"
#include "scenes/messages/list_entry.h"
#include "scenes/messages/unread_counts.h"

namespace qmv::engine {
struct RowRenderEvent;
class Stage;
}  // namespace qmv::engine

namespace qmv::scenes {

// The practice's green, of the signature row and the badges: deep enough for white words on it
// and for green numbers on white (4.5:1).
inline constexpr engine::Color kPracticeGreen = engine::Color::rgb255(0, 122, 51);

// Office and developer rows stand out; on a therapist's list the practice's own staff member too.
bool isBoldName(const ListEntry& entry, const std::string& staffName);

// `signedToday`: today's visit is signed already, which the title says in place of asking for it.
std::string signatureRowTitle(core::Language language, bool signedToday);

// What a conversation row shows beside its name.
struct ListRowFacts {
  RowCounts counts{};
  // Under the name: a former partner's note.
  std::string note{};
  // A parent of several children: under the name, which of them the row is about.
  bool showChildren = false;
};

// A row's height at the reader's text size: its plain height grown with the letters, and higher
// still where its texts (the name, what stands under it and the answers' mark, as drawListRow
// draws them) wrap onto more lines than that holds.
double rowHeight(const ListEntry& entry, const engine::Stage& stage, double width,
                 const std::string& staffName, core::Language language,
                 const ListRowFacts& facts = {});
// A person's row before its texts are measured: the plain height at the reader's text size, which
// the table keeps until the row comes near the view, so a list of thousands measures what it shows.
double estimatedRowHeight(const engine::Stage& stage);

// "2 to answer": the mark of a row's messages that wait for the viewer's answer.
std::string toAnswerText(core::Language language, int count);

// Draws a section header or a conversation row of the list into the table's row group: the new
// messages on the badge, the answers waiting as a mark of their own under the name. A reader
// hears a conversation row as the person, the children, the answers waiting and the unread
// count, in the language's form.
void drawListRow(const engine::RowRenderEvent& event, const ListEntry& entry,
                 const ListRowFacts& facts, const std::string& staffName, core::Language language);
// "Lucía Ramírez, Mateo, 2 to answer, 3 unread": a conversation row as a reader hears it.
std::string spokenListRow(const ListEntry& entry, const ListRowFacts& facts,
                          core::Language language);
// The signature row's title, in the language of the moment.
void drawSignatureRow(const engine::RowRenderEvent& event, core::Language language,
                      bool signedToday);

}  // namespace qmv::scenes
