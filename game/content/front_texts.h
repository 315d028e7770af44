// game/content: the front end's own texts, content/texts.json - the boot screen's intro story
// and the main menu's sayings - so writers change them without touching code.
//
// Purpose: "intro" is a list of paragraphs (each opens with two full-width spaces), joined by
// line breaks into the story the boot screen types out; "sayings" is the list the main menu
// types out one after another.
// Limitations: both lists must be non-empty and hold non-empty strings; nothing else is checked.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

struct FrontTexts {
    std::string intro;                 // the paragraphs joined by "\n"
    std::vector<std::string> sayings;  // at least one
};

// Parses texts.json text; `file` names it in errors ("<file>: sayings[2]: not a string").
std::optional<FrontTexts> parse_front_texts(const std::string& text, const std::string& file,
                                            std::string& error);

}  // namespace game
