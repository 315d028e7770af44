// Where lines break: in CJK text anywhere, in Latin text at spaces, and never inside a number,
// between a number and its unit, or after the sign in front of one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/sdl/text_renderer.h"

namespace {

// Lines joined by '|', with every CJK character two units wide and everything else one, as
// in most CJK fonts.
std::string wrapped(const std::string& text, float width) {
    const std::vector<char32_t> cps = engine::utf8::decode(text);
    std::vector<float> advances;
    for (char32_t c : cps) advances.push_back(c < 0x2E80 ? 1.0f : 2.0f);
    std::vector<engine::TextLine> lines;
    engine::wrap_text(cps, advances, width, lines);
    std::string out;
    for (const engine::TextLine& line : lines) {
        if (!out.empty()) out += '|';
        float sum = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            engine::utf8::append(out, cps[i]);
            sum += advances[i];
        }
        EXPECT_EQ(line.width, sum) << out;
    }
    return out;
}

struct WrapCase {
    const char* text;
    float width;
    const char* lines;
};

template <std::size_t N>
void expect_lines(const WrapCase (&cases)[N]) {
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        EXPECT_EQ(wrapped(c.text, c.width), c.lines);
    }
}

TEST(TextWrap, NumbersStayWholeWithTheirSignAndUnit) {
    const WrapCase cases[] = {
        // The level-up cards that split: "间隔-0." | "02秒" and "范围+10" | "%".
        {"间隔-0.02秒", 7, "间隔|-0.02秒"},
        {"间隔-0.02秒", 9, "间隔|-0.02秒"},
        {"范围+10%", 7, "范围|+10%"},
        {"冷却-0.1秒，间隔-0.02秒", 18, "冷却-0.1秒，间隔|-0.02秒"},
        {"伤害+6，穿透+1，持续+0.2秒", 13, "伤害+6，穿透|+1，持续|+0.2秒"},
        // Each unit character, and the signs.
        {"持续1.5秒", 7, "持续|1.5秒"},
        {"提升至110%", 9, "提升至|110%"},
        {"提升至110％", 10, "提升至|110％"},
        {"境界9级", 6, "境界|9级"},
        {"伤害3倍", 6, "伤害|3倍"},
        {"飞剑12个", 7, "飞剑|12个"},
        {"恢复30点", 7, "恢复|30点"},
        {"范围2米", 6, "范围|2米"},
        {"伤害×2", 5, "伤害|×2"},
        {"冷却−0.5秒", 8, "冷却|−0.5秒"},
        {"速度＋20", 7, "速度|＋20"},
        {"间隔-.5秒", 7, "间隔|-.5秒"},
        {"金币1,000个", 9, "金币|1,000个"},
        {"speed +20 now", 8, "speed|+20 now"},
        {"wait 0.5s", 6, "wait|0.5s"},
        // A number wider than the line overflows it rather than split; text after it wraps.
        {"伤害+0.25秒很好", 6, "伤害|+0.25秒|很好"},
        {"+123456", 3, "+123456"},
        {"修仙ab+12345", 6, "修仙|ab|+12345"},
        // A short number ending the text never stands alone on the last line.
        {"伤害43，数量2", 12, "伤害43，数|量2"},
        {"数量2\n冷却", 4, "数|量2|冷却"},
        {"数量123", 6, "数量|123"},  // three figures read as a number of their own
    };
    expect_lines(cases);
}

TEST(TextWrap, OtherTextBreaksAnywhereInCjkAndAtSpacesInLatin) {
    const WrapCase cases[] = {
        {"修仙之路漫漫", 7, "修仙之|路漫漫"},
        {"修仙之路漫漫", 0, "修仙之路漫漫"},
        {"修仙之路漫漫", 12, "修仙之路漫漫"},
        {"剑，阵。", 4, "剑，|阵。"},
        {"deal more damage", 10, "deal more|damage"},
        {"abcdefghij", 4, "abcd|efgh|ij"},
        {"修仙abcdef", 6, "修仙|abcdef"},  // a Latin word goes down whole when it can
        {"伤害10，数量3\n冷却", 0, "伤害10，数量3|冷却"},
        {"ab\n\ncd", 1, "a|b||c|d"},
        {"a.b,c", 2, "a.|b,|c"},
        {"", 5, ""},
    };
    expect_lines(cases);
}

// Punctuation keeps to the character it belongs to: a line never starts with a comma or a
// full stop, nor ends with an opening bracket; the character before goes down with it.
TEST(TextWrap, CjkPunctuationNeverStartsOrEndsALineAlone) {
    const WrapCase cases[] = {
        {"苦等天明。", 8, "苦等天|明。"},
        {"古洞，得残剑", 4, "古|洞，|得残|剑"},
        {"灵泉（0/5）", 8, "灵泉|（0/5）"},
        {"剑阵……", 5, "剑|阵……"},
        {"修仙之路", 4, "修仙|之路"},  // no punctuation: as before
    };
    expect_lines(cases);
}

}  // namespace
