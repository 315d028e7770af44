/*
 * Checks a text protocol at its edges: request paths, the parameters inside them and the ranking
 * text sent as a reply. One idea links the groups: "-" parts the values of a path, and ":", "-"
 * and "+" structure a ranking, so a value holding one of them must be escaped, refused or
 * stripped. The table-driven tests put each input in a SCOPED_TRACE, so a failure names the case
 * that broke. No state is shared between tests, so they can run in any order.
 */
#include "protocol/protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace protocol {
namespace {

// Each case runs both ways, so the encoder and the splitter cannot drift apart. A "-" inside a
// value travels as %2D, while a bare one ends the value: "x%2Dy-50%25" is two values, "x-y" and
// "50%". An empty value survives as two dashes in a row.
TEST(ProtocolPath, BuildsEncodedSegmentsAndSplitsThemBack) {
    struct Case {
        std::vector<std::string> values;
        std::string path;
    };
    const std::vector<Case> cases = {
        {{"dev_1", "6", "120"}, "/p/dev_1-6-120"},
        {{"dev_1", "a b/c", "7"}, "/p/dev_1-a%20b%2Fc-7"},
        {{"dev_1", "", "7"}, "/p/dev_1--7"},
        {{"x-y", "50%"}, "/p/x%2Dy-50%25"},
        {{"修士"}, "/p/%E4%BF%AE%E5%A3%AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string built;
        // The values are spelled out in braces for each count. A case with four values would match
        // no branch, leave the string empty and fail the comparison below.
        if (c.values.size() == 1) built = build_path("/p/", {c.values[0]});
        if (c.values.size() == 2) built = build_path("/p/", {c.values[0], c.values[1]});
        if (c.values.size() == 3)
            built = build_path("/p/", {c.values[0], c.values[1], c.values[2]});
        EXPECT_EQ(built, c.path);
        // Drops the three characters of "/p/", since the splitter takes only the parameters.
        const auto parts = split_params(std::string_view(c.path).substr(3));
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(*parts, c.values);
    }
}

// One broken escape refuses the whole text, even when another segment is sound, as in "ok-%2".
TEST(ProtocolPath, RejectsBrokenEscapes) {
    for (const char* raw : {"%", "%4", "%zz", "a-%G0", "ok-%2"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(split_params(raw).has_value());
    }
    // In a query a bare "+" means a space, so a real plus has to arrive as %2B and must not be
    // turned into a space after decoding.
    EXPECT_EQ(decode_query_value("a+b%2Bc"), "a b+c");
}

TEST(ProtocolParams, DeviceIds) {
    EXPECT_TRUE(valid_device_id("a"));
    EXPECT_TRUE(valid_device_id("Dev_09"));
    EXPECT_TRUE(valid_device_id(std::string(64, 'z')));
    for (const std::string& bad : {std::string(), std::string(65, 'z'), std::string("a-b"),
                                   std::string("a b"), std::string("a.b"), std::string("设备")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(valid_device_id(bad));
    }
}

// Out of range means no value, never a clamped one: 11 with a maximum of 10 gives nullopt. Leading
// zeros are fine, but signs, spaces and exponents are not. INT64_MAX plus one must be refused
// rather than wrap round.
TEST(ProtocolParams, Decimals) {
    struct Case {
        const char* text;
        std::int64_t min, max;
        std::optional<std::int64_t> want;
    };
    const std::vector<Case> cases = {
        {"0", 0, 10, 0},
        {"007", 0, 10, 7},
        {"10", 0, 10, 10},
        {"11", 0, 10, std::nullopt},
        {"0", 1, 10, std::nullopt},
        {"", 0, 10, std::nullopt},
        {"+5", 0, 10, std::nullopt},
        {" 5", 0, 10, std::nullopt},
        {"5x", 0, 10, std::nullopt},
        {"1e3", 0, 10000, std::nullopt},
        {"9223372036854775807", 0, INT64_MAX, INT64_MAX},
        {"9223372036854775808", 0, INT64_MAX, std::nullopt},
        {"99999999999999999999999", 0, INT64_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_decimal(c.text, c.min, c.max), c.want);
    }
}

// Trimming has to follow the removal of bad bytes: "\xff\xfe ok \xc0\x80" first becomes " ok ",
// then "ok". A name with nothing left gets the nameless default. The last case uses three-byte
// characters, so it fails if the length limit counts bytes.
TEST(ProtocolParams, NamesAreCleaned) {
    struct Case {
        std::string in, want;
    };
    const std::vector<Case> cases = {
        {"修士", "修士"},
        {"a:b+c-d", "abcd"},
        {"line\nbreak\t\x7f", "linebreak"},
        {"  padded  ", "padded"},
        {"", std::string(kNamelessPlayer)},
        {":+-", std::string(kNamelessPlayer)},
        {"\xff\xfe ok \xc0\x80", "ok"},
        {"a\xc2\x85z", "az"},  // U+0085, a C1 control
        {std::string(30, 'n'), std::string(kMaxNameChars, 'n')},
        {"名名名名名名名名名名名名名名名名名名名名名名名名名名",
         "名名名名名名名名名名名名名名名名名名名名名名名名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(clean_name(c.in), c.want);
    }
}

TEST(ProtocolRequest, ParsesEveryPath) {
    Request r = parse_request("/vantorelstore/dev_1-6-120-9-3");
    EXPECT_EQ(r.kind, RequestKind::Store);
    EXPECT_EQ(r.device, "dev_1");
    EXPECT_EQ(r.values, (std::vector<std::int64_t>{6, 120, 9, 3}));

    r = parse_request("/vantorelnight/dev_1-a%20b%2Fc-7");
    EXPECT_EQ(r.kind, RequestKind::Night);
    EXPECT_EQ(r.name, "a b/c");
    EXPECT_EQ(r.values, std::vector<std::int64_t>{7});

    // The two dashes enclose an empty name, which becomes the default; they are not a minus sign
    // before the number.
    r = parse_request("/vantorelbossreducehp/dev_1--9223372036854775807");
    EXPECT_EQ(r.kind, RequestKind::Boss);
    EXPECT_EQ(r.name, kNamelessPlayer);
    EXPECT_EQ(r.values, std::vector<std::int64_t>{INT64_MAX});

    EXPECT_EQ(parse_request("/vantorelinherit/dev_1").device, "dev_1");
    EXPECT_EQ(parse_request("/vantorelupgrade/").kind, RequestKind::Upgrade);
    EXPECT_EQ(parse_request("/vantorelnightranking/").kind, RequestKind::NightRanking);
    EXPECT_EQ(parse_request("/vantorelbossranking/").kind, RequestKind::BossRanking);
    EXPECT_EQ(parse_request("/healthz").kind, RequestKind::Health);
    // The closing slash is part of the path, so without it the request is unknown rather than bad.
    EXPECT_EQ(parse_request("/vantorelupgrade").kind, RequestKind::NotFound);
    EXPECT_EQ(parse_request("/").kind, RequestKind::NotFound);

    r = parse_request(
        "/logstores/dau/"
        "track?APIVersion=0.6.0&account_id=dev_1&package_name=com.a&app_name=%E4%BF%AE+x&event="
        "start");
    EXPECT_EQ(r.kind, RequestKind::Track);
    EXPECT_EQ(r.device, "dev_1");
    EXPECT_TRUE(r.start_event);
    // The package and app names may be absent, and an event other than "start" still parses as a
    // Track, only with the flag unset.
    r = parse_request("/logstores/dau/track?APIVersion=0.6.0&account_id=dev_1&event=stop");
    EXPECT_EQ(r.kind, RequestKind::Track);
    EXPECT_FALSE(r.start_event);
}

// A known path with wrong parameters is Bad and carries a reason, unlike an unknown path, which is
// NotFound. Splitting comes before decoding: "dev%2D1" stays one parameter and then fails as a
// device id, while "n--5" yields "n", an empty value and "5", one too many.
TEST(ProtocolRequest, RejectsBadParameters) {
    for (const char* target : {
             "/vantorelstore/dev_1-6-120-9",           // too few
             "/vantorelstore/dev_1-6-120-9-3-1",       // too many
             "/vantorelstore/dev_1-6-x-9-3",           // not an integer
             "/vantorelstore/dev_1-6-2147483648-9-3",  // above the 32-bit range
             "/vantorelstore/dev%2D1-6-1-9-3",         // "-" in the device id
             "/vantorelstore/-6-1-9-3",                // empty device id
             "/vantorelnight/dev_1-n-0",               // night 0
             "/vantorelnight/dev_1-n-%2B7",            // "+7"
             "/vantorelnight/dev_1-n",                 // no night
             "/vantorelbossreducehp/dev_1-n-9223372036854775808",
             "/vantorelbossreducehp/dev_1-n--5",  // a negative cannot be written
             "/vantorelinherit/",                 // no device
             "/vantorelinherit/a-b",              // two parameters
             "/vantorelinherit/dev%zz",
             "/vantorelupgrade/x",
             "/vantorelnightranking/1",
             "/logstores/dau/track?APIVersion=0.6.0&event=start",
             "/logstores/dau/track?APIVersion=9&account_id=dev_1&event=start",
             "/logstores/dau/track?APIVersion=0.6.0&account_id=a%2Cb&event=start",
         }) {
        SCOPED_TRACE(target);
        const Request r = parse_request(target);
        EXPECT_EQ(r.kind, RequestKind::Bad);
        EXPECT_FALSE(r.why.empty());
    }
}

// Scores stay text throughout, so the largest 64-bit value comes back digit for digit.
TEST(ProtocolRanking, RoundTrips) {
    const std::vector<std::vector<RankingLine>> blocks = {
        {{"修士", "15"}, {"a b/c", "9"}, {std::string(kNamelessPlayer), "0"}},
        {{"z", "9223372036854775807"}},
    };
    const std::string text = build_ranking(blocks);
    EXPECT_EQ(text, "修士:15-a b/c:9-无名修士:0+z:9223372036854775807");
    EXPECT_EQ(parse_ranking(text), blocks);
}

// Names are cleaned while the text is built. Left as it is, "c-d+e" would read back as pieces of
// several entries and blocks.
TEST(ProtocolRanking, SeparatorsInNamesCannotCorruptTheText) {
    const std::string text = build_ranking({{{"a:b", "1"}, {"c-d+e", "2"}, {"", "3"}}, {}});
    EXPECT_EQ(text, "ab:1-cde:2-无名修士:3");  // an empty second block is left out
    const auto blocks = parse_ranking(text);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size(), 3u);
}

TEST(ProtocolRanking, ReadsWhatTheGameReads) {
    // Empty text gives one empty block, not zero blocks.
    EXPECT_EQ(parse_ranking(""), (std::vector<std::vector<RankingLine>>{{}}));
    EXPECT_EQ(parse_ranking("a:1+b:2+c:3").size(), 2u);  // further blocks are ignored
    // An entry without ":" is kept, with an empty score.
    EXPECT_EQ(parse_ranking("a"), (std::vector<std::vector<RankingLine>>{{{"a", ""}}}));
    EXPECT_EQ(parse_ranking("+b:2"), (std::vector<std::vector<RankingLine>>{{}, {{"b", "2"}}}));
}

TEST(ProtocolHandOver, FormatsFourValues) {
    EXPECT_EQ(format_progress(6, 120, 9, 3), "6-120-9-3");
}

}  // namespace
}  // namespace protocol
