/*
 * Pins down how an HTTP request is finished, delivered and given up. A result goes from the thread
 * that completes the request through MainThreadQueue to the callback, which runs inside drain();
 * until then the HttpCall handle reads as pending. The handle owns the request, so destroying it,
 * resetting it or assigning over it abandons the request and silences its callback. FakeHttp
 * answers from scripted replies first, then from a handler, then with a refusal, and can hold
 * requests back until they are released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/headless/fake_http.h"
#include "engine/headless/headless_services.h"
#include "engine/platform/http.h"
#include "engine/platform/main_thread_queue.h"

namespace engine {
namespace {

TEST(HttpResults, OnlyStatus200IsSuccess) {
    struct Case {
        HttpResult result;
        bool ok;
        HttpFailure failure;
        // The success row leaves this empty, and find("") matches at 0 even in an empty error, so
        // the same check serves all rows.
        const char* error_mentions;
    };
    const Case cases[] = {
        {http_response(200, "body"), true, HttpFailure::None, ""},
        {http_response(204, ""), false, HttpFailure::Status, "204"},
        {http_response(404, "not here"), false, HttpFailure::Status, "404"},
        {http_response(500, ""), false, HttpFailure::Status, "500"},
        {http_refused("127.0.0.1:8080"), false, HttpFailure::Refused, "refused"},
        {http_timed_out(), false, HttpFailure::TimedOut, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.error);
        EXPECT_EQ(c.result.ok, c.ok);
        EXPECT_EQ(c.result.failure, c.failure);
        // An error text is present exactly when the result is not ok.
        EXPECT_EQ(c.result.error.empty(), c.ok);
        EXPECT_NE(c.result.error.find(c.error_mentions), std::string::npos);
    }
    EXPECT_EQ(http_response(404, "not here").body, "not here");
    // No response arrived, so there is no HTTP status to report and it stays 0.
    EXPECT_EQ(http_timed_out().status, 0);
}

// What a real backend does: a worker finishes the request, perhaps twice when a time-out
// races the reply; the main thread hears the first result once, on its own drain.
TEST(HttpRequestTest, WorkerCompletionIsDeliveredOnceOnTheMainThread) {
    MainThreadQueue queue;
    std::vector<HttpResult> delivered;
    // Shared, because the worker's copy must keep the request alive independently of the handle.
    auto request = std::make_shared<HttpRequest>(
        [&delivered](const HttpResult& r) { delivered.push_back(r); });
    HttpCall call(request);

    // The request is captured by value for that reason. The queue is captured by reference, which
    // holds because the thread is joined before the queue goes out of scope.
    std::thread worker([&queue, request] {
        HttpRequest::complete(request, queue, http_response(200, "first"));
        HttpRequest::complete(request, queue, http_timed_out());
    });
    // Joining first gives the next checks their meaning: both completions have happened, and still
    // nothing was delivered from the worker.
    worker.join();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(call.pending());

    queue.drain();
    ASSERT_EQ(delivered.size(), 1u);
    // The time-out came second and is dropped; the result that completed the request first wins.
    EXPECT_EQ(delivered[0].body, "first");
    EXPECT_FALSE(call.pending());
}

class FakeHttpTest : public ::testing::Test {
protected:
    // Records every delivery, so a second one or a missing one shows.
    HttpCallback recorder() {
        return [this](const HttpResult& r) { delivered.push_back(r); };
    }
    // Declared before http, which is built from it; members are initialised in declaration order.
    MainThreadQueue queue;
    // The values are the connect limit and the total limit, in that order, and apply to requests
    // that bring no timeouts of their own.
    FakeHttp http{queue, HttpTimeouts{3.0, 7.0}};
    std::vector<HttpResult> delivered;
};

TEST_F(FakeHttpTest, DeliversExactlyOnceOnTheNextDrain) {
    http.reply_ok("http://s/a", "hello");
    HttpCall call = http.get("http://s/a", recorder());
    EXPECT_TRUE(call.pending());
    EXPECT_TRUE(delivered.empty());  // never inside get()

    queue.drain();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(delivered[0].ok);
    EXPECT_EQ(delivered[0].body, "hello");
    EXPECT_FALSE(call.pending());

    // A second drain finds nothing left, so a repeated delivery would show up here.
    queue.drain();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(FakeHttpTest, RepliesComeFromTheScriptThenTheHandlerElseRefused) {
    http.reply("http://s/exact", http_response(503, ""));
    http.set_handler([](const std::string& url) -> std::optional<HttpResult> {
        if (url.rfind("http://s/user/", 0) == 0) return http_response(200, url.substr(14));
        // No answer from the handler makes the request end as refused, which is what the third URL
        // gets.
        return std::nullopt;
    });
    HttpCall a = http.get("http://s/exact", recorder());
    HttpCall b = http.get("http://s/user/42", recorder());
    HttpCall c = http.get("http://s/other", recorder());
    // The results arrive in the order of the requests, and the indexes below depend on it.
    queue.drain();

    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].status, 503);
    EXPECT_FALSE(delivered[0].ok);
    EXPECT_EQ(delivered[1].body, "42");
    EXPECT_EQ(delivered[2].failure, HttpFailure::Refused);
    EXPECT_FALSE(delivered[2].ok);
}

TEST_F(FakeHttpTest, AbandonedRequestsNeverCallBack) {
    // Each callback holds a copy of this pointer, so use_count() reveals whether an abandoned
    // callback was destroyed, and the value reveals whether it ran.
    auto captured = std::make_shared<int>(0);
    {
        // The handle dies at the closing brace, which abandons the request just as reset() does
        // below.
        HttpCall dropped = http.get("http://s/a", [captured](const HttpResult&) { ++*captured; });
    }
    HttpCall reset = http.get("http://s/b", [captured](const HttpResult&) { ++*captured; });
    reset.reset();
    EXPECT_FALSE(reset.pending());
    // The captures go with the abandon, not whenever the queue lets go.
    EXPECT_EQ(captured.use_count(), 1);

    queue.drain();
    EXPECT_EQ(*captured, 0);
}

TEST_F(FakeHttpTest, CopiesAreEmptyHandles) {
    HttpCall original = http.get("http://s/a", recorder());
    {
        // A request has one owner, so copying a handle gives an empty one instead of a second
        // owner.
        HttpCall copy(original);
        EXPECT_TRUE(copy.empty());
        EXPECT_FALSE(copy.pending());
    }  // destroying the copy must not abandon the original's request
    HttpCall assigned = http.get(
        "http://s/b", [](const HttpResult&) { ADD_FAILURE() << "abandoned request called back"; });
    assigned = original;  // becomes a fresh handle: its own request is abandoned
    EXPECT_TRUE(assigned.empty());
    EXPECT_TRUE(original.pending());

    queue.drain();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(FakeHttpTest, ABehaviourCloneDoesNotShareTheRequest) {
    struct Uploader {
        HttpCall call;
    };
    Uploader prototype;
    prototype.call = http.get("http://s/a", recorder());
    // Filling the vector copies the prototype three times, and each copy's handle starts empty.
    // The single delivery at the end shows that the request was neither repeated nor lost.
    std::vector<Uploader> clones(3, prototype);
    clones.clear();  // clones going away leave the prototype's request alone
    EXPECT_TRUE(prototype.call.pending());
    queue.drain();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(FakeHttpTest, MovingTransfersOwnership) {
    HttpCall first = http.get("http://s/a", recorder());
    HttpCall second(std::move(first));
    EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): the point of the test
    EXPECT_TRUE(second.pending());
    first.reset();  // the moved-from handle owns nothing to abandon

    HttpCall third = http.get(
        "http://s/b", [](const HttpResult&) { ADD_FAILURE() << "abandoned request called back"; });
    third = std::move(second);  // third's own request is abandoned, second's now lives in it
    queue.drain();
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_FALSE(third.pending());
}

TEST_F(FakeHttpTest, CallbackMayDropItsOwnHandle) {
    // Declared before the request is made so that the callback can capture it by reference.
    HttpCall call;
    int runs = 0;
    call = http.get("http://s/a", [&](const HttpResult&) {
        ++runs;
        // This drops the request while its own callback is still running, so delivery must not
        // depend on the handle surviving the call.
        call.reset();
    });
    queue.drain();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(call.empty());
}

TEST_F(FakeHttpTest, HeldRequestsWaitForRelease) {
    http.hold_replies(true);
    HttpCall a = http.get("http://s/a", recorder());
    HttpCall b = http.get("http://s/b", recorder());
    HttpCall c = http.get("http://s/c", recorder());
    queue.drain();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(http.held(), 3u);

    b.reset();
    EXPECT_EQ(http.held(), 2u);
    http.reply_ok("http://s/a", "late script counts");  // looked up at release
    // Releasing only puts the reply on the queue; the callback still waits for the drain that
    // follows.
    ASSERT_TRUE(http.release_next());
    queue.drain();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].body, "late script counts");

    // Of the three, a is already released and b abandoned, so c alone is counted.
    EXPECT_EQ(http.release_all(), 1u);  // the abandoned one is skipped
    EXPECT_FALSE(http.release_next());
    queue.drain();
    ASSERT_EQ(delivered.size(), 2u);
    // Nothing was scripted for c, so its release ends in a refusal.
    EXPECT_EQ(delivered[1].failure, HttpFailure::Refused);
}

TEST_F(FakeHttpTest, RecordsRequestsWithTheirTimeouts) {
    HttpCall a = http.get("http://s/a", recorder());
    HttpCall b = http.get("http://s/b", HttpTimeouts{1.0, 2.0}, recorder());
    ASSERT_EQ(http.requests().size(), 2u);
    EXPECT_EQ(http.requests()[0].url, "http://s/a");
    // The first request gave no timeouts and is recorded with the fixture's 7.0; the second keeps
    // its own values.
    EXPECT_EQ(http.requests()[0].timeouts.total_seconds, 7.0);
    EXPECT_EQ(http.requests()[1].timeouts.connect_seconds, 1.0);
}

TEST(HeadlessServicesTest, HttpDefaultTimeoutsComeFromSettings) {
    Settings settings;
    settings.http_timeouts = HttpTimeouts{1.5, 4.0};
    HeadlessServices headless(settings);
    Services services = headless.services();
    HttpCall call = services.http.get("http://s/a", [](const HttpResult&) {});
    // The call went through the Services view and is recorded by headless.http, so both reach the
    // same fake.
    ASSERT_EQ(headless.http.requests().size(), 1u);
    EXPECT_EQ(headless.http.requests()[0].timeouts.connect_seconds, 1.5);
    EXPECT_EQ(headless.http.requests()[0].timeouts.total_seconds, 4.0);
}

}  // namespace
}  // namespace engine
