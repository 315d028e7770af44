/*
 * Parses the front end's texts: string_list checks and copies each of the two lists, and
 * parse_front_texts joins the intro paragraphs and puts the file name before any fault.
 */
#include "game/content/front_texts.h"

#include "game/content/json_fields.h"

namespace game {
namespace {

// The non-empty strings of root[key]; false with `error` naming the element otherwise.
bool string_list(const nlohmann::json& root, const char* key, std::vector<std::string>& out,
                 std::string& error) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array() || it->empty()) {
        error = std::string(key) + ": must be a list of at least one text";
        return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& v = (*it)[i];
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
            error = std::string(key) + "[" + std::to_string(i) + "]: not a non-empty text";
            return false;
        }
        out.push_back(v.get<std::string>());
    }
    return true;
}

}  // namespace

std::optional<FrontTexts> parse_front_texts(const std::string& text, const std::string& file,
                                            std::string& error) {
    std::string why;
    auto root = parse_object(text, why);
    std::vector<std::string> intro;
    FrontTexts out;
    // The order matters: root is dereferenced only if the parse succeeded, and the first step to
    // fail stops the rest, so why holds that step's message.
    if (!root || !string_list(*root, "intro", intro, why) ||
        !string_list(*root, "sayings", out.sayings, why)) {
        error = file + ": " + why;
        return std::nullopt;
    }
    // The break goes before every paragraph but the first, so "A", "B", "C" become "A\nB\nC" with
    // none at the end.
    for (std::size_t i = 0; i < intro.size(); ++i) out.intro += (i ? "\n" : "") + intro[i];
    return out;
}

}  // namespace game
