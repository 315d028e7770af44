// The nickname entry: what it stores, what it refuses and says, and that it shows only once.
#include "game/frontend/user_name_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "common/game_harness.h"
#include "engine/scene/entity.h"
#include "engine/ui/input_field.h"

namespace {

class UserNameTest : public ::testing::Test {
protected:
    static constexpr const char* kScreen = "NameTestScene";

    game::UserNameController& build() {
        game.world().register_screen(kScreen, [this](engine::World& w) {
            engine::Entity& panel = w.create("UserNamePanel");
            auto& names = panel.add<game::UserNameController>();
            names.nameInputField = &w.create("nameInputField", &panel).add<engine::InputField>();
            controller = &names;
        });
        game.load(kScreen);
        return *controller;
    }
    std::string last_toast() const {
        const auto& shown = game.services.toasts.shown();
        return shown.empty() ? std::string() : shown.back().text;
    }

    test::GameHarness game;
    game::UserNameController* controller = nullptr;
};

TEST_F(UserNameTest, StoresATrimmedNameOrSaysWhyNot) {
    struct Case {
        const char* typed;
        const char* stored;  // nullptr: refused
        const char* toast;
    };
    const Case cases[] = {
        {"李白", "李白", ""},
        {"  剑仙  ", "剑仙", ""},
        {"\xE3\x80\x80"
         "道友"
         "\xE3\x80\x80",
         "道友", ""},                                                  // full-width spaces
        {"一二三四五六七八九十一二", "一二三四五六七八九十一二", ""},  // 12: the longest
        {"", nullptr, "您还没输入呢"},
        {"    ", nullptr, "您还没输入呢"},
        {"a-b", nullptr, "不支持特殊字符"},
        {"it's", nullptr, "不支持特殊字符"},
        {"say \"hi\"", nullptr, "不支持特殊字符"},
        {"a+b", nullptr, "不支持特殊字符"},  // the leaderboard's separators
        {"a:b", nullptr, "不支持特殊字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        game.services.preferences.remove("PlayerName");
        game::UserNameController& names = build();
        names.nameInputField->set_text(c.typed);
        names.NameConfirm();
        if (c.stored) {
            EXPECT_EQ(game.services.preferences.get_string("PlayerName"), c.stored);
            EXPECT_FALSE(names.entity().active_self()) << "the panel closes";
        } else {
            EXPECT_FALSE(game.services.preferences.has("PlayerName"));
            EXPECT_EQ(last_toast(), c.toast);
            EXPECT_TRUE(names.entity().active_self());
        }
    }
}

// The input field already drops control characters as they are typed; a name set any other
// way is still checked for them.
TEST(UserNameRefusal, ControlCharactersAreSpecialCharacters) {
    for (const char* name : {"a\x7F"
                             "b",
                             "a\x01", "x\xC2\x85y", "tab\there"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(game::UserNameController::Refusal(name), "不支持特殊字符");
    }
}

// The field takes no more than the longest name, so a longer one can only be set in code.
TEST_F(UserNameTest, TheFieldStopsAtTheLongestNameAndALongerOneIsRefused) {
    game::UserNameController& names = build();
    names.nameInputField->set_text("一二三四五六七八九十一二三");
    EXPECT_EQ(names.nameInputField->text(), "一二三四五六七八九十一二");
    EXPECT_EQ(game::UserNameController::Refusal("一二三四五六七八九十一二三"), "昵称最多12个字");
}

TEST_F(UserNameTest, HiddenOnceANameIsSaved) {
    game.services.preferences.set_string("PlayerName", "李白");
    EXPECT_FALSE(build().entity().active_self());
}

}  // namespace
