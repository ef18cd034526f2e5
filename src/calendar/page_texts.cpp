// The page's own sentences, each once. A value put in never stands where a noun would have to
// agree with it: the page has no rule of plurals.
#include "calendar/page_texts.h"

#include <string_view>
#include <utility>

#include "calendar/calendar_text.h"

namespace taper {

namespace {

// Pairs each sentence's name with its Russian text, and the function below turns the rows into one
// JSON object in this order. Names must stay unique: nothing here checks them, and of two equal
// keys JSON.parse keeps the later one. The braces are plain text here; with first 1, last 4 and
// all 12, "weeks" comes to read "Недели 1–4 из 12". Renaming a row or a braced value therefore
// needs the same change in the page's script. Spaces count: " ночью" and " (прошла)" bring their
// own leading one, and a text split over several literals is joined with nothing between the
// pieces.
constexpr std::pair<std::string_view, std::u8string_view> kSentences[] = {
    // The status line.
    {"busy", u8"Составляю план…"},
    {"stopped", u8"Расчёт остановлен."},
    {"fixAnswers", u8"План не составлен: исправьте отмеченные ответы."},
    {"checkAnswers", u8"План не составлен: проверьте ответы."},
    {"noWorker", u8"План не составлен: браузер не дал запустить расчёт."},
    {"workerStopped", u8"План не составлен: браузер прервал расчёт."},
    {"planFailed",
     u8"План не составлен: расчёт в браузере прервался (возможно, не хватило памяти)."},
    {"answersChanged", u8"Ответы изменены: составьте план заново."},
    {"notMade", u8"План не составлен. {why}"},
    // A plan under way whose answers are edited.
    {"remake", u8"План уже идёт: после изменения ответа он будет составлен заново с первого дня."},
    {"remakeChanged",
     u8"План уже идёт: после изменения ответа он будет составлен заново с первого дня, а изменения "
     u8"темпа будут отменены."},
    {"remakeDoseNow", u8"Сейчас по нему суточная доза — {dose} табл."},
    {"remakeDoseAgain", u8"По новому плану она сейчас была бы {dose} табл."},
    {"remakeHow",
     u8"Если нужно изменить только темп, верните прежний план и нажмите «Изменить темп»."},
    {"remakeAsk",
     u8"Составить план заново с первого дня? Будут отменены изменения темпа (всего: {count}):"},
    {"changeItem", u8"{span} — {pace}"},
    // The change of pace's form.
    {"paceKept",
     u8"Ответы в форме изменены. Сначала верните в форму ответы текущего плана или составьте "
     u8"новый план."},
    {"paceFixing",
     u8"Исправляется последнее изменение (№ {number}): новые ответы заменят его, а план "
     u8"до него останется прежним."},
    {"paceFixApply", u8"Исправить изменение"},
    {"paceUndone", u8"Изменение № {number} отменено. Кнопка «Назад» браузера вернёт его."},
    {"paceApply", u8"Изменить темп"},
    {"toZeroKept", u8"Число дней в поле осталось прежним."},
    // The plan's lines, its file and its page.
    {"linesSome",
     u8"Показаны первые {shown} строк из {lines}; весь план — в файле, который даёт кнопка "
     u8"«Сохранить table.txt»."},
    {"linesAll", u8"План целиком, как в файле table.txt:"},
    {"partLinesSome",
     u8"Часть {part} плана, по которой вы идёте сейчас. Показаны первые {shown} строк из {lines}; "
     u8"весь файл можно сохранить кнопкой «Сохранить table.txt для части {part}…»."},
    {"partLinesAll",
     u8"Часть {part} плана, по которой вы идёте сейчас. Показана целиком, как в файле table.txt:"},
    {"save", u8"Сохранить table.txt"},
    {"savePartInForce", u8"Сохранить table.txt для части {part} ({span})"},
    {"savePart", u8"Сохранить table.txt для части {part}"},
    {"pageName", u8"план-снижения-{stem}.html"},
    {"copyChanged",
     u8"План изменён после того, как эта страница была сохранена; в файле остался прежний план. "
     u8"Чтобы потом открыть из файла изменённый план, сохраните страницу снова кнопкой «Сохранить "
     u8"страницу с планом» и открывайте потом новый файл."},
    {"pageSaved", u8"Страница с планом сохранена в файл «{name}» (обычно он в папке «Загрузки»)."},
    {"linkCopied", u8"Ссылка скопирована."},
    {"linkNotCopied", u8"Не удалось скопировать: ссылка выделена в поле, скопируйте её сами."},
    {"shareFailed", u8"Поделиться не удалось: скопируйте ссылку кнопкой «Скопировать ссылку»."},
    // The calendar.
    {"weeks", u8"Недели {first}–{last} из {all}"},
    {"today", u8"сегодня"},
    {"atNight", u8" ночью"},
    {"past", u8" (прошла)"},
    // Paper.
    {"printedSome",
     u8"Напечатано строк календаря: {rows} из {all}; весь план — в файле table.txt."},
    {"printedSomeParts",
     u8"Напечатано строк календаря: {rows} из {all}; весь план — в файлах table.txt частей плана."},
    {"printedFromWeek",
     u8"Напечатано строк календаря: {rows} из {all}, с текущей недели; весь план — в файле "
     u8"table.txt."},
    {"printedFromWeekParts",
     u8"Напечатано строк календаря: {rows} из {all}, с текущей недели; весь план — в файлах "
     u8"table.txt частей плана."},
    // Reminders.
    {"remindersName", u8"taper-reminders-{from}{since}.ics"},
    {"remindersFailed", u8"Напоминания не сохранены: расчёт в браузере прервался."},
    {"remindersSaved",
     u8"Сохранено: {summary} Следующий файл начнётся со дня, который теперь в поле «С какого "
     u8"дня»."},
    {"remindersSavedLast", u8"Сохранено: {summary} {end}"},
};

}  // namespace

// Builds the object afresh on each call from the constant table alone, so the result is the same
// every time and no earlier call is needed. A new row needs no change here: the array takes its
// size from its rows and the loop visits them all.
std::string pageSentencesJson() {
  // The opening brace is also what the comma test in the loop counts on: it must stay exactly one
  // character long.
  std::string out = "{";
  for (const auto& [name, text] : kSentences) {
    // appendField writes a name and its text but no separator, so the comma is added here. At
    // "busy", the first row, `out` holds only "{" (size 1) and gets none; from "stopped" on it is
    // longer, and a comma goes before each field. None is left after the last one, which JSON
    // would reject.
    if (out.size() > 1) out += ',';
    appendField(out, name, text);
  }
  // The brace is added once, after the loop, to close the object.
  return out + "}";
}

}  // namespace taper
