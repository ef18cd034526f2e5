// A plan's address, read as links saved at every release of the page were written.
#include "calendar/plan_link.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "calendar/calendar_text.h"
#include "calendar/dates.h"
#include "engine/dialogue.h"
#include "engine/questions.h"
#include "text/decimal_text.h"
#include "text/form_data.h"

namespace taper {

namespace {

constexpr std::string_view kDateField = "start-date";

// A change's answers, numbered in the link, in the order written: from when; a reduction for
// days or for weeks; or a share of the dose every so many weeks down to a floor.
constexpr std::array<std::string_view, 9> kChangeKeys = {"change", "cut",   "days", "weeks", "pct",
                                                         "every",  "floor", "half", "taken"};

std::u8string asText(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

// The data of a link, by name: every value of each, in order.
class LinkData {
 public:
  explicit LinkData(std::string_view fragment) : pairs_(readFormData(fragment)) {}
  const std::vector<FormPair>& pairs() const { return pairs_; }
  bool has(std::string_view name) const { return count(name) > 0; }
  std::size_t count(std::string_view name) const {
    return static_cast<std::size_t>(std::count_if(
        pairs_.begin(), pairs_.end(), [&](const FormPair& pair) { return pair.name == name; }));
  }
  // The first value, as URLSearchParams.get gives it; '' for none.
  std::string get(std::string_view name) const {
    for (const FormPair& pair : pairs_) {
      if (pair.name == name) return pair.value;
    }
    return {};
  }

 private:
  std::vector<FormPair> pairs_;
};

bool isQuestionKey(std::string_view key) {
  return std::any_of(kQuestions.begin(), kQuestions.end(),
                     [&](Question question) { return rowOf(question).key == key; });
}

std::string numbered(std::string_view name, std::size_t n) {
  return std::string(name) + std::to_string(n);
}

// "2026-12-28T08:00", or a date as a date field holds it: written as it is.
bool plainMoment(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == 'T' || c == ':';
  });
}

std::string numbered(std::string_view name, std::size_t n);

// A half taken at another time: its own moment and when it was taken, in place of `change`.
bool takenKind(const LinkData& given, std::size_t n) {
  return !given.has(numbered("change", n)) &&
         (given.has(numbered("half", n)) || given.has(numbered("taken", n)));
}

// A field's text without the blanks around it, as the page trims what was typed.
std::string_view trimmed(std::string_view text) {
  const auto blank = [](std::string_view rest) -> std::size_t {
    for (std::string_view space : {" ", "\t", "\n", "\v", "\f", "\r", "\xC2\xA0", "\xEF\xBB\xBF"}) {
      if (rest.starts_with(space)) return space.size();
    }
    return 0;
  };
  while (const std::size_t size = blank(text)) text.remove_prefix(size);
  for (bool more = true; more && !text.empty();) {
    more = false;
    for (std::string_view space : {" ", "\t", "\n", "\v", "\f", "\r", "\xC2\xA0", "\xEF\xBB\xBF"}) {
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        more = true;
      }
    }
  }
  return text;
}

}  // namespace

std::string readPlanLinkJson(std::string_view fragment) {
  std::string out = "{";
  if (fragment.size() > kLongestLink) {
    // Longer than the page writes for any plan: reading it would keep the page busy for seconds.
    appendField(out, "status",
                u8"План не составлен: ссылка слишком длинная (знаков после #: " +
                    groupedText(static_cast<long long>(fragment.size())) +
                    u8", а в ссылке на план их не бывает больше " + groupedText(kLongestLink) +
                    u8"); проверьте ссылку.");
    return out + ",\"tooLong\":true,\"make\":false,\"fields\":{},\"said\":{},\"changes\":[]}";
  }
  const LinkData given(fragment);
  // The changes of pace: change1, cut1, days1 (or weeks1; or pct1, every1, floor1), then
  // change2 ..., each whole, none skipped. Only the answers given are handed on.
  std::vector<std::vector<std::pair<std::string_view, std::string>>> changes;
  const auto hasChange = [&](std::size_t n) {
    return std::any_of(kChangeKeys.begin(), kChangeKeys.end(),
                       [&](std::string_view key) { return given.has(numbered(key, n)); });
  };
  for (std::size_t n = 1; hasChange(n); ++n) {
    auto& change = changes.emplace_back();
    for (std::string_view key : kChangeKeys) {
      if ((key == "change" && !takenKind(given, n)) || given.has(numbered(key, n))) {
        change.emplace_back(key, given.get(numbered(key, n)));
      }
    }
  }
  const auto known = [&](std::string_view key) {
    if (key == "date" || isQuestionKey(key)) return true;
    for (std::size_t n = 1; n <= changes.size(); ++n) {
      for (std::string_view name : kChangeKeys) {
        if (key == numbered(name, n)) return true;
      }
    }
    return false;
  };
  // What is wrong with the link itself: said at the field of its key where it has one, else
  // on the status line ('' here), naming the key. The first word for a place stands.
  std::map<std::string, std::u8string> wrong;
  const auto fieldOf = [](std::string_view key) -> std::string {
    if (key == "date") return std::string(kDateField);
    return isQuestionKey(key) ? std::string(key) : std::string();
  };
  const auto note = [&](std::string_view key, std::u8string atField, std::u8string elsewhere) {
    const std::string id = fieldOf(key);
    if (!wrong.contains(id)) wrong[id] = id.empty() ? std::move(elsewhere) : std::move(atField);
  };
  for (const FormPair& pair : given.pairs()) {
    if (!known(pair.name)) {
      note(pair.name, {}, u8"в ссылке неизвестная часть «" + asText(pair.name) + u8"»");
    } else if (given.count(pair.name) > 1) {
      note(pair.name, u8"В ссылке этот ответ указан дважды.",
           u8"в ссылке «" + asText(pair.name) + u8"» указано дважды");
    }
  }
  const std::string date = given.get("date");
  bool whole = wrong.empty() && std::all_of(kQuestions.begin(), kQuestions.end(), [&](Question q) {
                 return given.has(rowOf(q).key) || rowOf(q).linkDefault ||
                        (q == Question::kWeekday && !date.empty());
               });
  // Only a day a date field takes is put in it.
  const bool dateTaken = date.empty() || parseDate(date).has_value();
  if (!dateTaken) {
    whole = false;
    note("date", u8"В ссылке дата начала записана неверно: «" + asText(date) + u8"».", {});
  }
  std::map<std::string, std::string> fields;
  fields[std::string(kDateField)] = dateTaken ? date : std::string();
  for (Question question : kQuestions) {
    const QuestionRow& row = rowOf(question);
    const std::string_view key = row.key;
    std::string value =
        !given.has(key) && row.linkDefault ? std::string(*row.linkDefault) : given.get(key);
    // A field drops line breaks from what it is given: "1%0A5" would be a dose of 15.
    if (value.find_first_of("\r\n") != std::string::npos) {
      std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
      whole = false;
      note(key, u8"В этом ответе в ссылке есть перевод строки.", {});
    }
    fields[std::string(key)] = value;
  }
  // A weekday beside the date must be an answer, and the date's. The answers before it are
  // checked first, as a later rule may read them.
  std::optional<std::u8string> dateRefusal;
  if (!date.empty() && given.has(rowOf(Question::kWeekday).key)) {
    TaperInputs inputs;
    bool weekday = true;
    for (Question question : kQuestions) {
      weekday =
          weekday && !acceptAnswer(question, fields[std::string(rowOf(question).key)], inputs);
      if (question == Question::kWeekday) break;
    }
    if (weekday) {
      dateRefusal = refuseStartDate(fields[std::string(kDateField)]);
      if (!dateRefusal && weekdayOf(*parseStartDate(date)) != inputs.startWeekday) {
        dateRefusal = u8"День недели не совпадает с датой.";
      }
    }
    whole = whole && weekday;
  }
  whole = whole && std::all_of(changes.begin(), changes.end(), [](const auto& change) {
            std::string answered;
            for (const auto& [key, value] : change) {
              if (value.empty()) return false;
              answered += std::string(key) + ' ';
            }
            // One kind of change, all its answers.
            return answered == "change cut days " || answered == "change cut weeks " ||
                   answered == "change pct every floor " || answered == "half taken ";
          });
  const bool make = whole && !dateRefusal;

  out += "\"make\":";
  out += make ? "true" : "false";
  out += ",\"weekdayFromDate\":";
  out += !date.empty() && !given.has(rowOf(Question::kWeekday).key) ? "true" : "false";
  out += ",\"fields\":{";
  for (auto field = fields.begin(); field != fields.end(); ++field) {
    if (field != fields.begin()) out += ',';
    appendField(out, field->first, asText(field->second));
  }
  out += "},\"changes\":[";
  for (std::size_t n = 0; n < changes.size(); ++n) {
    if (n > 0) out += ',';
    JsonObject change;
    for (const auto& [key, value] : changes[n]) change.text(key, asText(value));
    out += change.done();
  }
  out += "],\"said\":{";
  if (!make) {
    // What the link's own faults say at a field stands over the date's refusal there.
    std::map<std::string, std::u8string> said;
    if (dateRefusal) said[std::string(kDateField)] = *dateRefusal;
    for (const auto& [id, text] : wrong) {
      if (!id.empty()) said[id] = text;
    }
    for (auto field = said.begin(); field != said.end(); ++field) {
      if (field != said.begin()) out += ',';
      appendField(out, field->first, field->second);
    }
  }
  out += "},";
  appendField(out, "status",
              make ? u8""
              : wrong.contains("") ? u8"План не составлен: " + wrong[""] + u8"; проверьте ссылку."
                                   : u8"План не составлен: в ссылке не хватает ответов или в них "
                                     u8"ошибка; проверьте ответы.");
  return out + "}";
}

std::string writePlanLink(std::string_view typed) {
  const LinkData given(typed);
  const std::string date = given.get("date");
  std::string out = "#";
  const auto add = [&](std::string_view name, std::string_view value, bool asIs = false) {
    if (out.size() > 1) out += '&';
    out += name;
    out += '=';
    out += asIs && plainMoment(value) ? std::string(value) : encodeFormValue(trimmed(value));
  };
  for (Question question : kQuestions) {
    const std::string_view key = rowOf(question).key;
    if (question == Question::kWeekday && !date.empty()) {
      add("date", date, true);
    } else {
      add(key, given.get(key));
    }
  }
  // Then each change, in order: from when and its answers, or a half and when it was taken.
  for (std::size_t n = 1; given.has(numbered("change", n)) || given.has(numbered("half", n)); ++n) {
    for (std::string_view key : kChangeKeys) {
      if (given.has(numbered(key, n))) {
        const bool moment = key == "change" || key == "half" || key == "taken";
        add(numbered(key, n), given.get(numbered(key, n)), moment);
      }
    }
  }
  return out;
}

}  // namespace taper
