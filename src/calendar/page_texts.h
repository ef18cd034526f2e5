// The sentences the page says of itself, its plan and its work, by name: the page's script
// shows them, putting values in at their "{name}"s, and composes none of its own.
#pragma once

#include <string>

namespace taper {

/// Every sentence the page's script shows, as JSON: its name, then its text, each value it
/// takes named in braces ("Недели {first}–{last} из {all}").
std::string pageSentencesJson();

}  // namespace taper
