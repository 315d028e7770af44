/*
 * Builds the shared widgets by adding components to entities that node creates with a rect. Labels
 * and buttons carry a text with a fitting mode, while panels and bars nest one entity in another
 * and hand a second piece back through a reference parameter. The returned references point into
 * the world's entities, for callers to fill in or bind.
 */
#include "game/screens/ui_kit.h"

#include <string_view>
#include <utility>

#include "engine/scene/entity.h"
#include "engine/ui/fit_text.h"
#include "engine/ui/ui_rect.h"

namespace game::ui_kit {

using engine::Entity;
using engine::Vec2;
using engine::World;

Entity& node(World& w, const char* name, Entity* parent, Vec2 at, Vec2 size) {
    Entity& e = w.create(name, parent);
    e.add<engine::UiRect>(at, size);
    return e;
}

engine::Text& label(World& w, const char* name, Entity* parent, Vec2 at, Vec2 size,
                    std::string text, float font, engine::Color c, engine::TextAlign align) {
    Entity& e = node(w, name, parent, at, size);
    auto& t = e.add<engine::Text>(std::move(text), font);
    t.set_color(c);
    t.set_align(align);
    e.add<engine::FitText>(engine::FitText::Mode::Grow);
    return t;
}

// A text made by label already carries a FitText in Grow mode, so that one is switched; a bare
// text, such as a new button caption, gets its own.
engine::Text& shrink_to_fit(engine::Text& t) {
    if (auto* fit = t.entity().get<engine::FitText>()) {
        fit->set_mode(engine::FitText::Mode::Shrink);
    } else {
        t.entity().add<engine::FitText>(engine::FitText::Mode::Shrink);
    }
    return t;
}

// Picture, caption and press share one entity, so the caption can be reached from the returned
// button. The sprite's name also picks the ink, so it must not be null.
engine::Button& button(World& w, const char* name, Entity* parent, Vec2 at, std::string text,
                       const char* sprite) {
    Entity& e = node(w, name, parent, at, Vec2{420.0f, 130.0f});
    e.add<engine::Image>(sprite);
    // Light ink reads on the dark buttons, dark ink on the gold ones.
    const bool gold = std::string_view(sprite) == "ui_button_gold";
    auto& caption = shrink_to_fit(e.add<engine::Text>(std::move(text), 48.0f));
    caption.set_color(gold ? kCardInk : kInk);
    caption.set_padding(kCaptionPadding);
    return e.add<engine::Button>();
}

Entity& panel(World& w, const char* name, Entity* parent, Entity*& card, Vec2 card_size) {
    Entity& e = node(w, name, parent, Vec2{}, engine::Canvas::kReferenceSize);
    auto& dim = e.add<engine::Image>();
    dim.set_color(kDim);
    dim.set_blocks_pointer(true);
    e.add<PanelRoot>();
    card = &node(w, "Frame", &e, Vec2{}, card_size);
    card->add<engine::Image>("ui_panel");
    // Callers go on filling the card while the root is hidden, then activate the root to show
    // everything at once.
    e.set_active(false);
    return e;
}

// The returned entity is the fill, a child of the back: "Hp" gives "HpBack" with "Hp" inside.
// Deactivating it leaves the back drawn, so hide or move the whole bar through its parent.
Entity& bar(World& w, const char* name, Entity* parent, Vec2 at, Vec2 size, const char* fill,
            engine::Image*& fill_image) {
    Entity& back = node(w, (std::string(name) + "Back").c_str(), parent, at, size);
    back.add<engine::Image>("ui_bar_back");
    Entity& e = node(w, name, &back, Vec2{}, size);
    fill_image = &e.add<engine::Image>(fill);
    fill_image->set_fill_enabled(true);
    return e;
}

}  // namespace game::ui_kit
