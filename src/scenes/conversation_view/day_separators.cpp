/*
 * Places a separator row above the messages of each local day and gives that separator its
 * wording, height and look. messageDay assigns a message its date, conversationRows starts a new
 * separator wherever that date changes, and rowsAbove joins an older batch to rows already on
 * screen. For a separator, dayTitle turns the stored date into words, dayRowHeight measures them
 * and drawDayRow paints them. The measuring and the drawing share one style, width and margin, so
 * change these in the helpers and not in one of the two functions.
 */
#include "scenes/conversation_view/day_separators.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>

#include "calendar/time_stamps.h"
#include "core/local_date.h"
#include "engine/color.h"
#include "engine/display_object.h"
#include "engine/graphics.h"
#include "engine/shapes.h"
#include "engine/stage.h"
#include "engine/text.h"
#include "scenes/conversation_view/conversation_layout.h"

namespace qmv::scenes {

namespace {

constexpr engine::Color kPill = engine::Color::rgb255(228, 228, 232);
constexpr engine::Color kPillInk = engine::Color::rgb255(80, 80, 90);
// Used on both sides of the title in the pill, and again on both sides of the pill. With a layout
// 320 wide, the title gets at most 272, the pill at most 296, and 12 stay free at each edge.
constexpr double kPillPadding = 12;

// Indexed by CalendarDay::weekday, so Sunday has to stay first; the Spanish names below follow the
// same order.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kDiasSemana = {"domingo", "lunes",   "martes", "miércoles",
                                                    "jueves",  "viernes", "sábado"};
// Indexed by month - 1, as are the Spanish names below.
constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
constexpr std::array<const char*, 12> kMeses = {"enero",      "febrero", "marzo",     "abril",
                                                "mayo",       "junio",   "julio",     "agosto",
                                                "septiembre", "octubre", "noviembre", "diciembre"};

engine::TextStyle titleStyle(const ConversationLayout& layout) {
  return {layout.fontSize * 0.8, true, engine::TextAlign::Center};
}
// Above and below the title, inside its pill.
double pillMargin(const ConversationLayout& layout) { return layout.fontSize * 0.6; }
// A long date at a large text size wraps inside the pill, which keeps a margin to the screen's
// edges.
double titleWidth(const ConversationLayout& layout) { return layout.width - 4 * kPillPadding; }

struct CalendarDay {
  int year = 0;
  unsigned month = 0;  // 1-12
  unsigned day = 0;
  unsigned weekday = 0;  // 0 = Sunday
};

// "%Y-%m-%d" read as a day of the calendar; nothing for any other text.
std::optional<CalendarDay> calendarDay(const std::string& text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  // All three numbers must be read: an empty text or "2024-01" ends here.
  if (std::sscanf(text.c_str(), "%d-%u-%u", &year, &month, &day) != 3) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                         std::chrono::day{day}};
  // Rejects dates such as 2023-02-30 before a weekday is worked out from them. It also guarantees
  // a month of 1 to 12, which dayTitle relies on when it indexes the month names with month - 1.
  if (!date.ok()) return std::nullopt;
  return CalendarDay{year, month, day,
                     std::chrono::weekday{std::chrono::sys_days{date}}.c_encoding()};
}

}  // namespace

// An MDate that reads as a date is returned as it stands, without conversion to this phone's time
// zone. Otherwise createdAt is converted, and nowMs stands in when that cannot be read either.
std::string messageDay(const LoadedMessage& message, std::int64_t nowMs) {
  if (calendarDay(message.record.MDate)) return message.record.MDate;
  const auto written = calendar::isoTimeToEpochMs(message.record.createdAt);
  return core::localDateText(written ? *written : nowMs);
}

// Compares each message only with the one before it, so the messages must come in order of time; a
// day that came back later would get a second separator. Messages of the 4th, 4th and 5th give:
// day 4, message 0, message 1, day 5, message 2.
ConversationRows conversationRows(const LoadedMessages& messages, std::int64_t nowMs,
                                  bool olderToCome) {
  ConversationRows rows;
  // Only a capacity: one row per message and up to kConversationDays + 1 separators. More rows
  // would make the vector grow.
  rows.reserve(messages.size() + kConversationDays + 1);
  std::string lastDay;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    std::string day = messageDay(*messages[i], nowMs);
    if (day != lastDay) {
      // Must be read before lastDay is overwritten, since an empty lastDay is what marks the first
      // message.
      const bool first = lastDay.empty();
      lastDay = day;
      if (!(first && olderToCome)) rows.push_back({ConversationRow::Kind::Day, 0, std::move(day)});
    }
    // The index counts within `messages`, not within the rows, which run ahead of it by the
    // separators.
    rows.push_back({ConversationRow::Kind::Message, i, {}});
  }
  return rows;
}

// Message indices in the result count within `older`. If the older batch ends on the shown day,
// its own separator already covers the shown rows: older messages of the 3rd and 4th above a shown
// 4th give day 3, message 0, day 4, message 1. If it ends on the 3rd, a day 4 separator closes the
// result.
ConversationRows rowsAbove(const LoadedMessages& older, std::int64_t nowMs,
                           const std::optional<std::string>& shownDay) {
  ConversationRows rows = conversationRows(older, nowMs);
  if (!shownDay) return rows;
  // The empty check must come first, because back() on an empty vector is undefined. An empty
  // `older` therefore yields just the shown day's separator.
  const bool continues = !older.empty() && messageDay(*older.back(), nowMs) == *shownDay;
  if (!continues) rows.push_back({ConversationRow::Kind::Day, 0, *shownDay});
  return rows;
}

std::string dayTitle(const std::string& day, std::int64_t nowMs, core::Language language) {
  // The day is compared as text, so it has to be written in the same form that localDateText
  // produces.
  if (day == core::localDateText(nowMs)) {
    return core::localized(language, "Today", "Hoy", core::Joiner::Label);
  }
  if (day == core::localDateTextDaysBefore(nowMs, 1)) {
    return core::localized(language, "Yesterday", "Ayer", core::Joiner::Label);
  }
  const auto date = calendarDay(day);
  // A text that is no calendar date is shown unchanged.
  if (!date) return day;
  // Holds the English ending, comma included, and is empty for the current year. The Spanish text
  // below only tests whether it is empty and writes its own " de ".
  const std::string year = day.substr(0, 4) == core::localDateText(nowMs).substr(0, 4)
                               ? ""
                               : ", " + std::to_string(date->year);
  // For 2021-01-04 seen in another year this gives "Monday, January 4, 2021", and the Spanish text
  // is "lunes, 4 de enero de 2021".
  const std::string english = std::string(kWeekdays[date->weekday]) + ", " +
                              kMonths[date->month - 1] + " " + std::to_string(date->day) + year;
  const std::string spanish = std::string(kDiasSemana[date->weekday]) + ", " +
                              std::to_string(date->day) + " de " + kMeses[date->month - 1] +
                              (year.empty() ? "" : " de " + std::to_string(date->year));
  return core::localized(language, english, spanish, core::Joiner::Message);
}

// Needs the same title that drawDayRow will get, since a title that wraps to two lines makes the
// row higher.
double dayRowHeight(const ConversationLayout& layout, engine::Graphics& graphics,
                    const std::string& title) {
  const double text = graphics.measureText(title, titleStyle(layout), titleWidth(layout)).height;
  // The room above and below grows with the letters, as the title's does.
  return text + pillMargin(layout) + 2 * layout.verticalPadding() * layout.textScale;
}

void drawDayRow(engine::Group& row, double width, double height, const ConversationLayout& layout,
                const std::string& title) {
  engine::TextOptions options;
  options.text = title;
  options.style = titleStyle(layout);
  options.color = kPillInk;
  options.width = titleWidth(layout);
  // The pill is drawn first so the title stands on it; its size comes from the title's lines.
  engine::Rect* pill = row.newRect(width / 2, height / 2, 0, 0, layout.fontSize * 0.8);
  pill->setFillColor(kPill);
  engine::Text* text = row.newText(options);
  text->setPosition(width / 2, height / 2);
  // Measured with the style and width the text was created with, so the pill encloses the lines as
  // they wrap and matches the height dayRowHeight allowed for.
  const engine::Size lines =
      row.stage().graphics().measureText(title, options.style, options.width);
  pill->setSize(lines.width + 2 * kPillPadding, lines.height + pillMargin(layout));
}

}  // namespace qmv::scenes
