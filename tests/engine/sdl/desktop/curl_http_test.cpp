/*
 * Runs CurlHttp against a real server on the loopback address. get() starts a request, its result
 * is posted to a MainThreadQueue, and the callback runs only when the test thread drains that
 * queue; so the tests wait for a condition, drain, then inspect an Outcome. The HttpCall handle
 * decides whether the callback may still run: resetting it, or destroying the client, cuts off the
 * transfer and drops the callback.
 */
#include "engine/sdl/desktop/curl_http.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/headless/recording_log.h"
#include "engine/platform/main_thread_queue.h"
#include "tests/engine/sdl/desktop/loopback_server.h"

namespace engine {
namespace {

using test::LoopbackServer;

// curl honours proxy variables; the loopback server must be reached directly. Cleared before
// main, while no thread can be reading the environment.
[[maybe_unused]] const bool kNoProxy = [] {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
    // The value itself is not needed; it lets the lambda initialise a constant and so run before
    // main.
    return true;
}();

constexpr std::size_t kBodyLimit = 1024;

// Counts calls instead of setting a flag, so a callback that runs twice shows up. A default thread
// id belongs to no thread, so it cannot match main_thread by accident.
struct Outcome {
    int calls = 0;
    std::thread::id thread;
    HttpResult result;
};

class CurlHttpTest : public ::testing::Test {
protected:
    CurlHttpTest() {
        using Mode = LoopbackServer::Mode;
        server.script("/ok", {200, "hello", {}, Mode::Answer});
        server.script("/empty", {204, "", {}, Mode::Answer});
        server.script("/missing", {404, "not here", {}, Mode::Answer});
        // Extra headers are given as raw lines, so each brings its own line ending.
        server.script("/moved", {302, "", "Location: " + server.url("/ok") + "\r\n", Mode::Answer});
        server.script("/to-file", {302, "", "Location: file:///etc/hostname\r\n", Mode::Answer});
        // One byte over the limit, the smallest body that must be refused.
        server.script("/big", {200, std::string(kBodyLimit + 1, 'x'), {}, Mode::Answer});
        server.script("/silent", {200, "", {}, Mode::Silent});
        // Held waits for release() before answering, which lets a test act while the transfer is
        // in progress; the silent path is for time-outs.
        server.script("/held", {200, "late", {}, Mode::Held});
    }

    // The callback keeps a reference, so the Outcome must outlive any chance of delivery. The
    // tests declare it before the HttpCall, whose handle is then destroyed first.
    HttpCallback record(Outcome& o) {
        return [&o](const HttpResult& r) {
            ++o.calls;
            o.thread = std::this_thread::get_id();
            o.result = r;
        };
    }

    // Waits for the worker to post a result, without running it.
    bool wait_posted() {
        return LoopbackServer::wait_for([this] { return queue.pending() > 0; });
    }

    template <class Pred>
    bool drain_until(Pred done) {
        // Each poll drains before it asks, because the callbacks that make done() true run only
        // inside drain().
        return LoopbackServer::wait_for([&] {
            queue.drain();
            return done();
        });
    }

    const std::thread::id main_thread = std::this_thread::get_id();
    // The queue, log and server come before http so that http is destroyed first, while the things
    // it uses still exist.
    MainThreadQueue queue;
    RecordingLog log;
    LoopbackServer server;
    // Long enough that a hang-up the tests wait for cannot be a time-out.
    CurlHttp http{queue, log, HttpTimeouts{30.0, 30.0}, kBodyLimit};
};

TEST_F(CurlHttpTest, EachReplyArrivesOnceOnTheMainThreadWhenDrained) {
    struct Case {
        const char* name;
        std::string url;
        std::optional<HttpTimeouts> timeouts;
        bool ok;
        int status;
        HttpFailure failure;
        std::string body;
        bool logs_network_problem;
    };
    // Every URL carries a token, which must never reach the log.
    const std::string q = "?token=SECRET-TOKEN";
    // No listener on this port, so the connection is turned down at once instead of timing out.
    const std::string nobody = "http://127.0.0.1:" + std::to_string(test::unused_port());
    const std::string capitals = "HTTP://127.0.0.1:" + std::to_string(server.port());
    // clang-format off
    const Case cases[] = {
        {"200 with a body", server.url("/ok" + q), {}, true, 200, HttpFailure::None, "hello",
         false},
        {"scheme in capitals", capitals + "/ok" + q, {}, true, 200, HttpFailure::None, "hello",
         false},
        {"204", server.url("/empty" + q), {}, false, 204, HttpFailure::Status, "", false},
        {"404 keeps its body", server.url("/missing" + q), {}, false, 404, HttpFailure::Status,
         "not here", false},
        {"redirect to http is followed", server.url("/moved" + q), {}, true, 200,
         HttpFailure::None, "hello", false},
        {"redirect to file: is not", server.url("/to-file" + q), {}, false, 0,
         HttpFailure::Refused, "", true},
        {"nothing listening", nobody + "/ok" + q, {}, false, 0, HttpFailure::Refused, "", true},
        {"no answer in the total time", server.url("/silent" + q), HttpTimeouts{2.0, 0.3}, false,
         0, HttpFailure::TimedOut, "", true},
        {"reply over the body limit", server.url("/big" + q), {}, false, 0, HttpFailure::Refused,
         "", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Outcome o;
        // An empty optional takes the client's default of 30 seconds. The silent case passes its
        // own 2.0 and 0.3, so the total limit is the one that ends it.
        HttpCall call =
            c.timeouts ? http.get(c.url, *c.timeouts, record(o)) : http.get(c.url, record(o));
        ASSERT_TRUE(wait_posted());
        EXPECT_EQ(o.calls, 0) << "ran before the queue was drained";
        // The call stays pending until its callback has run, not merely until the reply is in.
        EXPECT_TRUE(call.pending());
        queue.drain();
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.thread, main_thread);
        EXPECT_FALSE(call.pending());
        // A reply alone does not make a result ok: 204 and 404 keep their status but count as
        // failures. When no acceptable reply came, the status is 0, even if the server did send
        // one, as with the body over the limit.
        EXPECT_EQ(o.result.ok, c.ok) << o.result.error;
        EXPECT_EQ(o.result.status, c.status);
        EXPECT_EQ(o.result.failure, c.failure) << o.result.error;
        EXPECT_EQ(o.result.body, c.body);
        EXPECT_EQ(o.result.error.empty(), c.ok);
        const std::vector<std::string> errors = log.errors();
        if (c.logs_network_problem) {
            // One log line for each failed transfer; an unwelcome status is an answer, not a
            // network problem, and logs no error.
            ASSERT_EQ(errors.size(), 1u);
            // rfind limited to position 0 is a prefix test.
            EXPECT_EQ(errors[0].rfind("network problem: ", 0), 0u) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
        EXPECT_FALSE(log.contains("SECRET-TOKEN"));
    }
}

TEST_F(CurlHttpTest, OtherSchemesAreRefusedWithoutAConnection) {
    const std::string at = "127.0.0.1:" + std::to_string(server.port());
    // Besides foreign schemes the list has an address with no scheme, an empty string, and httpx,
    // which a test for the bare prefix "http" would let in.
    const std::string urls[] = {
        "ftp://" + at + "/ok?token=SECRET-TOKEN",
        "file:///etc/hostname",
        at + "/ok?token=SECRET-TOKEN",  // curl would guess http for this
        "httpx://" + at + "/ok",
        "dict://" + at + "/",
        "",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        Outcome o;
        HttpCall call = http.get(url, record(o));
        EXPECT_EQ(o.calls, 0) << "answered inside get()";
        // No wait is needed: a refusal is already in the queue when get() returns. It still goes
        // through the queue, so callers never see a callback run inside get().
        queue.drain();
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.thread, main_thread);
        EXPECT_FALSE(o.result.ok);
        EXPECT_EQ(o.result.failure, HttpFailure::Refused);
    }
    // Several of the addresses point at the live server, so zero connections shows the refusal
    // came before any network use.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(log.contains("SECRET-TOKEN"));
}

TEST_F(CurlHttpTest, AbandonedRequestIsCutOffAndNeverCallsBack) {
    Outcome abandoned;
    HttpCall call = http.get(server.url("/held"), record(abandoned));
    // Waits until the server has the request, so that reset() hits a transfer in progress and not
    // one that has yet to start.
    ASSERT_TRUE(LoopbackServer::wait_for([&] { return server.requests("/held") == 1; }));
    call.reset();
    // The worker gives up the transfer: the server sees the client hang up unanswered.
    EXPECT_TRUE(LoopbackServer::wait_for([&] { return server.hung_up("/held"); }));
    server.release("/held");

    // A reply already posted when the handle goes is dropped too.
    Outcome posted;
    HttpCall late = http.get(server.url("/ok"), record(posted));
    ASSERT_TRUE(wait_posted());
    late.reset();

    Outcome after;
    HttpCall next = http.get(server.url("/ok"), record(after));
    // The later request serves as a marker: once it has been delivered, the queue has been drained
    // past the dropped reply, so the zero counts below mean something.
    ASSERT_TRUE(drain_until([&] { return after.calls == 1; }));
    EXPECT_EQ(abandoned.calls, 0);
    EXPECT_EQ(posted.calls, 0);
    // Giving up a request on purpose is not reported as a network problem.
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(CurlHttpTest, SlowReplyDoesNotHoldUpLaterRequests) {
    Outcome slow;
    HttpCall held = http.get(server.url("/held"), record(slow));
    // The slow request must be under way first, or the quick one might simply have overtaken it.
    ASSERT_TRUE(LoopbackServer::wait_for([&] { return server.requests("/held") == 1; }));

    Outcome quick;
    HttpCall call = http.get(server.url("/ok"), record(quick));
    ASSERT_TRUE(drain_until([&] { return quick.calls == 1; }));
    EXPECT_EQ(slow.calls, 0);
    EXPECT_TRUE(held.pending());

    server.release("/held");
    ASSERT_TRUE(drain_until([&] { return slow.calls == 1; }));
    EXPECT_EQ(slow.result.body, "late");
}

TEST_F(CurlHttpTest, DestructionCutsOffTransfersAndDropsTheirCallbacks) {
    Outcome in_flight;
    // Lives outside the block so that the handle outlives the client. It is never reset, so the
    // missing callback is due to the client's destruction alone.
    HttpCall call;
    {
        CurlHttp doomed(queue, log, HttpTimeouts{30.0, 30.0});
        call = doomed.get(server.url("/held"), record(in_flight));
        ASSERT_TRUE(LoopbackServer::wait_for([&] { return server.requests("/held") == 1; }));
    }
    EXPECT_TRUE(LoopbackServer::wait_for([&] { return server.hung_up("/held"); }));
    server.release("/held");
    queue.drain();
    EXPECT_EQ(in_flight.calls, 0);
    // Nothing may be left in the queue either, since it outlives the client that posted to it.
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(CurlHttpTest, TimeoutsThatAreNotPositiveNeverMeanNoLimit) {
    const CurlHttp unset(queue, log, HttpTimeouts{0.0, -1.0});
    // Each field is judged by itself: 0.0 and -1.0 are both replaced by the built-in defaults.
    EXPECT_EQ(unset.default_timeouts().connect_seconds, HttpTimeouts{}.connect_seconds);
    EXPECT_EQ(unset.default_timeouts().total_seconds, HttpTimeouts{}.total_seconds);

    // With curl's own reading of 0 (no limit) these would never time out.
    CurlHttp quick(queue, log, HttpTimeouts{2.0, 0.3});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite values, each of which must still end in a time-out. NaN is
    // the awkward one, since a check such as "value <= 0" is false for it.
    const HttpTimeouts given[] = {{0.0, 0.0}, {-1.0, nan}, {inf, inf}};
    // Sized up front, because each callback holds a reference to its element and growing the
    // vector would move them.
    std::vector<Outcome> outcomes(std::size(given));
    // The handles must be kept: letting one go would abandon its request, and the wait below would
    // never be satisfied.
    std::vector<HttpCall> calls;
    for (std::size_t i = 0; i < std::size(given); ++i) {
        calls.push_back(quick.get(server.url("/silent"), given[i], record(outcomes[i])));
    }
    ASSERT_TRUE(drain_until([&] {
        for (const Outcome& o : outcomes) {
            if (o.calls == 0) return false;
        }
        return true;
    }));
    for (const Outcome& o : outcomes) EXPECT_EQ(o.result.failure, HttpFailure::TimedOut);
}

}  // namespace
}  // namespace engine
