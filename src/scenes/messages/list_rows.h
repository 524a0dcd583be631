#pragma once

#include <string>

#include "core/language.h"
#include "engine/color.h"
#include "scenes/messages/list_entry.h"

namespace qmv::engine {
struct RowRenderEvent;
class Stage;
}  // namespace qmv::engine

namespace qmv::scenes {

// The practice's green, of the signature row and the badges: deep enough for white words on it
// and for green numbers on white (4.5:1).
inline constexpr engine::Color kPracticeGreen = engine::Color::rgb255(0, 122, 51);

// A row's height at the reader's text size: its plain height grown with the letters, and higher
// still where its texts wrap onto more lines than that holds. `note` as drawListRow takes it.
double rowHeight(const ListEntry& entry, const engine::Stage& stage, double width,
                 const std::string& staffName, core::Language language,
                 const std::string& note = {});
// A person's row before its texts are measured: the plain height at the reader's text size, which
// the table keeps until the row comes near the view, so a list of thousands measures what it shows.
double estimatedRowHeight(const engine::Stage& stage);

// Office and developer rows stand out; on a therapist's list the practice's own staff member too.
bool isBoldName(const ListEntry& entry, const std::string& staffName);

// `signedToday`: today's visit is signed already, which the title says in place of asking for it.
std::string signatureRowTitle(core::Language language, bool signedToday);

// Draws a section header or a conversation row of the list into the table's row group; a
// `note` goes under the name. A reader hears a conversation row as the person, the children
// and the unread count, in the language's form.
void drawListRow(const engine::RowRenderEvent& event, const ListEntry& entry, int unreadCount,
                 const std::string& staffName, core::Language language,
                 const std::string& note = {});
// "Lucía Ramírez, Mateo, 3 unread": a conversation row as a reader hears it.
std::string spokenListRow(const ListEntry& entry, int unreadCount, core::Language language,
                          const std::string& note);
// The signature row's title, in the language of the moment.
void drawSignatureRow(const engine::RowRenderEvent& event, core::Language language,
                      bool signedToday);

}  // namespace qmv::scenes
