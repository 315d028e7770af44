/*
 * Turns what happens in a run into running counts and, when there is a stream, JSON lines. The
 * event methods update their counts first, then ask line() for the common start of a record and
 * add their own fields and the closing brace. EventFile supplies such a stream over a file
 * descriptor and keeps the first error. SampleClock is driven from outside, by a tick per frame,
 * and adds the periodic state lines.
 */
#include "event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/core/global_tool_box.h"
#include "game/player/player_controller.h"

namespace sim {

std::map<int, int> EventLog::begin_run() {
    // Before the talents, whose lines take their time from this start.
    begin();
    std::map<int, int> grades;
    for (const game::TalentData& t : game::GlobalToolBox::talentInventory.talentDatas) {
        // A negative level means not equipped: no line and no grade. Level 0 counts as equipped.
        if (t.level < 0) continue;
        talent(t);
        grades[t.index] = t.level;
    }
    return grades;
}

void SampleClock::tick(EventLog& log) {
    // The small tolerance lets a frame that falls a rounding error short of a whole second still
    // count as that second. The first sample is due at 0.
    if (log.world().game_time() - log.start() < next_ - 1e-9) return;
    // Moved on by a whole second from the due time, not from now, so late frames do not make the
    // samples drift: one taken at 1.01 is followed by one due at 2. It moves on without a player
    // too, so that second is skipped, not made up later.
    next_ += 1.0;
    const game::PlayerController* p = game::PlayerController::palyer;
    if (!p) return;
    int enemies = 0;
    game::GlobalToolBox* box = game::GlobalToolBox::globalToolBox;
    if (box && !box->enemysTransform.empty() && box->enemysTransform[0]) {
        enemies = static_cast<int>(box->enemysTransform[0]->children().size());
    }
    log.sample(p->Hp, p->HpMax, enemies, p->playerLevel);
}

std::string json_string(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        // Where char is signed, the bytes of UTF-8 text from 0x80 up are negative and would pass
        // for control characters in the test below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;  // UTF-8 passes through as it is
        }
    }
    return out + "\"";
}

std::string json_number(float v) {
    // JSON has no infinity or NaN, so these are written as null and the line still parses.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // Unlike printf, to_chars ignores the locale, so the decimal point is never a comma. 0.1f
    // gives 0.1, not the longer digits of its double value.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "null";
}

bool EventFile::open(const std::string& path, std::string& error) {
    (void)close();
    // An error left from the previous file would make drain() drop everything written to this one.
    buffer_.error.clear();
    buffer_.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (buffer_.fd < 0) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    // A failed write leaves the stream in a bad state, in which it would refuse output to the new
    // file.
    out_.clear();
    return true;
}

std::error_code EventFile::close() {
    // Closed already, or never opened: the kept error is given again, so the destructor can follow
    // an explicit close().
    if (buffer_.fd < 0) return buffer_.error;
    buffer_.drain();
    // Some file systems report a failed write only at close, so its result counts too, unless an
    // earlier error is already held.
    if (::close(buffer_.fd) != 0 && !buffer_.error) buffer_.error = {errno, std::system_category()};
    // Cleared even when close failed, because the descriptor must not be closed twice: its number
    // may by then belong to another file.
    buffer_.fd = -1;
    return buffer_.error;
}

// Called when the buffer is full, with the character that did not fit. Draining empties the
// buffer, so there is room to store it. The end-of-file value means there is no character to
// store, and not_eof() turns it into a success result.
EventFile::Buffer::int_type EventFile::Buffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

bool EventFile::Buffer::drain() {
    const char* from = pbase();
    const char* const end = pptr();
    // write() may take only part of the data: if 1000 of 4096 bytes go out, the next pass sends
    // the other 3096. A call interrupted by a signal is simply repeated.
    while (!error && from < end) {
        const ssize_t n = ::write(fd, from, static_cast<std::size_t>(end - from));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = {errno, std::system_category()};
        if (n > 0) from += n;
    }
    // Emptied after a failure as well, so later output is dropped instead of filling the buffer
    // for good.
    setp(data, data + sizeof data);
    return !error;
}

// Null without a stream, which is why callers test the result before adding fields. A caller that
// gets a stream must finish the record with a brace and a newline. With the start at 0.25 and game
// time at 12.5, t reads 12.25.
std::ostream* EventLog::line(std::string_view ev) {
    if (!out_) return nullptr;
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", world_.game_time() - t0_);
    *out_ << "{\"t\":" << t << ",\"ev\":" << json_string(ev);
    return out_;
}

void EventLog::spawn(std::string_view kind, engine::Vec2 at, float hp, float speed) {
    // Counted outside the test for a stream, so the summary is the same with or without lines.
    ++spawned[std::string(kind)];
    if (auto* o = line("spawn")) {
        *o << ",\"kind\":" << json_string(kind) << ",\"x\":" << json_number(at.x)
           << ",\"y\":" << json_number(at.y) << ",\"hp\":" << json_number(hp)
           << ",\"speed\":" << json_number(speed) << "}\n";
    }
}

void EventLog::kill(std::string_view kind) {
    ++killed[std::string(kind)];
    if (auto* o = line("kill")) *o << ",\"kind\":" << json_string(kind) << "}\n";
}

void EventLog::despawn(std::string_view kind) {
    ++despawned;
    if (auto* o = line("despawn")) *o << ",\"kind\":" << json_string(kind) << "}\n";
}

void EventLog::gem() {
    ++gems;
    if (auto* o = line("gem")) *o << "}\n";
}

void EventLog::levelup(int level) {
    if (auto* o = line("levelup")) *o << ",\"level\":" << level << "}\n";
}

void EventLog::hurt(float h, float hp_after) {
    ++hurts;
    if (auto* o = line("hurt"))
        *o << ",\"h\":" << json_number(h) << ",\"hp\":" << json_number(hp_after) << "}\n";
}

void EventLog::clock(std::string_view text) {
    last_clock = std::string(text);
    if (auto* o = line("clock")) *o << ",\"text\":" << json_string(text) << "}\n";
}

void EventLog::gameover(const game::GameOverReport& r) {
    over = true;
    over_mode = r.mode;
    over_reward = r.reward;
    over_boss_damage = r.boss_damage;
    over_endless_minutes = r.endless_minutes;
    if (auto* o = line("gameover")) {
        *o << ",\"mode\":" << r.mode << ",\"reward\":" << r.reward
           << ",\"boss_damage\":" << r.boss_damage << ",\"endless_minutes\":" << r.endless_minutes
           << "}\n";
    }
}

void EventLog::hit(int weapon, float damage_dealt, std::string_view target) {
    ++hits;
    // A weapon's first hit creates its entry at 0. The sum is a double, so many small float hits
    // lose less to rounding.
    damage[weapon] += damage_dealt;
    if (auto* o = line("hit")) {
        *o << ",\"weapon\":" << weapon << ",\"damage\":" << json_number(damage_dealt)
           << ",\"target\":" << json_string(target) << "}\n";
    }
}

void EventLog::talent(const game::TalentData& t) {
    if (auto* o = line("talent")) {
        *o << ",\"weapon\":" << t.index << ",\"level\":" << t.level
           << ",\"name\":" << json_string(t.TalentName)
           << ",\"damageBonus\":" << json_number(t.damageBonus) << ",\"numBonus\":" << t.numBonus
           << ",\"speedBonus\":" << json_number(t.speedBonus)
           << ",\"holdTimeBonus\":" << json_number(t.holdTimeBonus)
           << ",\"rangeBonus\":" << json_number(t.rangeBonus)
           << ",\"cooldownBonus\":" << json_number(t.cooldownBonus)
           << ",\"intervalBonus\":" << json_number(t.intervalBonus)
           << ",\"probability\":" << json_number(t.probability)
           << ",\"numBonusPer\":" << json_number(t.numBonusPer) << "}\n";
    }
}

void EventLog::sample(float hp, float hp_max, int enemies, int level) {
    if (auto* o = line("sample")) {
        *o << ",\"hp\":" << json_number(hp) << ",\"hp_max\":" << json_number(hp_max)
           << ",\"enemies\":" << enemies << ",\"level\":" << level << "}\n";
    }
}

void EventLog::offer(const int (&cards)[3]) {
    if (auto* o = line("offer")) {
        *o << ",\"cards\":[" << cards[0] << "," << cards[1] << "," << cards[2] << "]}\n";
    }
}

void EventLog::pick(int no, int level) {
    if (auto* o = line("pick")) *o << ",\"no\":" << no << ",\"level\":" << level << "}\n";
}

void EventLog::reroll(int left, bool ad) {
    ++rerolls;
    if (auto* o = line("reroll"))
        *o << ",\"left\":" << left << ",\"ad\":" << (ad ? "true" : "false") << "}\n";
}

void EventLog::pick_two(int left, bool ad) {
    ++pick_twos;
    if (auto* o = line("picktwo"))
        *o << ",\"left\":" << left << ",\"ad\":" << (ad ? "true" : "false") << "}\n";
}

void EventLog::suction() {
    ++suctions;
    if (auto* o = line("suction")) *o << "}\n";
}

// Counts closed videos whether or not they paid; one that failed to play is not reported here.
void EventLog::ad(int no, bool rewarded) {
    ++ads;
    if (auto* o = line("ad"))
        *o << ",\"no\":" << no << ",\"rewarded\":" << (rewarded ? "true" : "false") << "}\n";
}

}  // namespace sim
