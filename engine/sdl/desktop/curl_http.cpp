/*
 * Runs HTTP transfers on one worker thread, so callers never block. start() wraps the callback in
 * a shared HttpRequest and submit() queues it as a Job; the worker's run() loop takes the queued
 * jobs, begin() turns each into a Transfer on the curl multi handle, and the loop drives them
 * together until each one finishes, is abandoned or the worker stops. Outcomes leave through
 * HttpRequest::complete with the main-thread queue. The active list and its easy handles belong to
 * the worker thread alone, so only jobs and stop need the mutex.
 */
#include "engine/sdl/desktop/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/main_thread_queue.h"

namespace engine {
namespace {

// How long an abandoned transfer can go unnoticed while nothing else wakes the worker.
constexpr int kPollMilliseconds = 50;
// One redirect more than this makes curl fail the transfer, which finish() reports as a refusal.
constexpr long kMaxRedirects = 5;

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Checked before curl sees the URL: curl would guess a scheme for "host/path" and speaks
// many protocols the game never wants.
bool is_http_url(std::string_view url) {
    return starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://");
}

// Zero, negative, infinite and NaN values all take the fallback; the isfinite test is what stops
// infinity, which would pass the comparison.
double usable_seconds(double seconds, double fallback) {
    return std::isfinite(seconds) && seconds > 0.0 ? seconds : fallback;
}

// Each field falls back on its own: a connect time of -1 with a total of 20 keeps the 20 and
// replaces only the connect time.
HttpTimeouts usable(HttpTimeouts t, HttpTimeouts fallback) {
    return HttpTimeouts{usable_seconds(t.connect_seconds, fallback.connect_seconds),
                        usable_seconds(t.total_seconds, fallback.total_seconds)};
}

// curl reads 0 as "wait forever", so the result is at least 1 ms; a day is far beyond any
// sensible wait and keeps the product inside a long.
long to_milliseconds(double seconds) {
    // For example, 2.5 s gives 2500, while 0.0002 s is raised to 0.001 and gives 1.
    return std::max(1L, std::lround(std::clamp(seconds, 0.001, 86400.0) * 1000.0));
}

// The static is initialised once per process even if several threads get here together, and a
// failure is remembered rather than retried.
bool curl_ready() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

}  // namespace

struct CurlHttp::Worker {
    // Owns everything it carries, so nothing the worker reads depends on the caller's arguments
    // staying alive.
    struct Job {
        std::shared_ptr<HttpRequest> request;
        std::string url;
        HttpTimeouts timeouts;
    };
    // Held by unique_ptr because curl keeps raw pointers to the object and its error buffer: the
    // address must not change when the active list grows or shrinks.
    struct Transfer {
        Worker* worker = nullptr;
        Job job;
        CURL* easy = nullptr;
        std::string body;
        // Set by on_body so that finish() can tell an oversized reply from any other write error.
        bool too_large = false;
        char error[CURL_ERROR_SIZE] = {};
    };

    // The thread starts after multi has its final value, so the worker can read it without a lock.
    // With no multi handle the worker still runs, and begin() refuses each job.
    Worker(MainThreadQueue& q, Log& l, HttpTimeouts d, std::size_t max)
        : queue(q), log(l), defaults(usable(d, HttpTimeouts{})), max_body(max) {
        if (curl_ready()) multi = curl_multi_init();
        if (!multi) log.error("network problem: libcurl could not be initialised");
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            // Holding the mutex means the worker cannot test its wait condition, miss this change
            // and then sleep through the notify.
            std::lock_guard lock(mutex);
            stop = true;
        }
        // Read by on_progress, which runs inside curl and does not take the mutex; it ends
        // transfers that are still moving.
        stopping.store(true);
        wake.notify_all();
        if (multi) curl_multi_wakeup(multi);
        thread.join();
        // run() has removed every easy handle by the time join returns, and nothing else can be
        // using multi.
        if (multi) curl_multi_cleanup(multi);
    }

    // The worker sleeps in one of two places, on wake when idle or in curl's poll when busy, so
    // both are signalled. A wakeup sent just before the poll begins still cuts it short.
    void submit(Job job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
        // Cuts short a poll in progress, so a new request does not wait for it to time out.
        if (multi) curl_multi_wakeup(multi);
    }

    // Called on the worker and, for a bad URL, on the thread that called start(), so it must not
    // touch worker-only state such as active.
    void refuse(const std::shared_ptr<HttpRequest>& request, const std::string& why) {
        log.error("network problem: " + why);
        HttpRequest::complete(request, queue, http_refused(why));
    }

    void run() {
        for (;;) {
            std::vector<Job> fresh;
            {
                std::unique_lock lock(mutex);
                // Idle, sleep until there is work; busy, only pick up what has arrived.
                if (active.empty()) wake.wait(lock, [this] { return stop || !jobs.empty(); });
                if (stop) break;
                // Leaves jobs empty and lets the lock go before begin() does the slower setup, so
                // submit() is not held up.
                fresh.swap(jobs);
            }
            for (Job& job : fresh) begin(std::move(job));
            // Every new job may have been abandoned or refused; going round again returns to the
            // idle sleep.
            if (active.empty()) continue;
            int running = 0;
            // multi cannot be null here, as begin() fills active only when it exists. The running
            // count is ignored because completions are read as messages.
            curl_multi_perform(multi, &running);
            collect_finished();
            drop_abandoned();
            if (!active.empty()) curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
        while (!active.empty()) drop(active.size() - 1);
    }

    void begin(Job job) {
        if (job.request->abandoned()) return;
        if (!multi) {
            refuse(job.request, "libcurl is not available");
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->worker = this;
        t->job = std::move(job);
        t->easy = curl_easy_init();
        // Tested left to right, so on any failure the easy handle is not in multi and a plain
        // cleanup is enough.
        if (!t->easy || !configure(*t) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            if (t->easy) curl_easy_cleanup(t->easy);
            refuse(t->job.request, "could not set up the transfer");
            return;
        }
        active.push_back(std::move(t));
    }

    // The URL, protocol and time-out options are checked: the first failure stops the chain and
    // begin() refuses the request. The results of the later options are not looked at.
    bool configure(Transfer& t) {
        CURL* e = t.easy;
        const HttpTimeouts& to = t.job.timeouts;
        bool ok = curl_easy_setopt(e, CURLOPT_URL, t.job.url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
        // 0x075500 is libcurl 7.85.0, which brought these string options in place of the bit masks
        // below.
        ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
        const long protocols = CURLPROTO_HTTP | CURLPROTO_HTTPS;
        ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS, protocols) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, protocols) == CURLE_OK;
#endif
        ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                                    to_milliseconds(to.connect_seconds)) == CURLE_OK;
        // This covers the whole transfer, connecting included, so a longer connect limit has no
        // effect.
        ok = ok &&
             curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, to_milliseconds(to.total_seconds)) == CURLE_OK;
        if (!ok) return false;
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Signals cannot tell threads apart; time-outs must not rely on them.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Vantorel-desktop");
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // curl writes here until the handle is cleaned up, so the Transfer must outlive its
        // handle; drop() keeps that order.
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::on_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        // curl leaves progress calls off by default; without this on_progress would never run.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Worker::on_progress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        return true;
    }

    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        // With a limit of 100 and 90 bytes held, a chunk of 10 is accepted and one of 11 ends the
        // transfer.
        if (t->body.size() + bytes > t->worker->max_body) {
            t->too_large = true;
            return 0;  // anything but bytes ends the transfer
        }
        t->body.append(data, bytes);
        return bytes;
    }

    // Runs often during a transfer, connecting included: the quickest place to give up on
    // one nobody waits for.
    static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        return t->job.request->abandoned() || t->worker->stopping.load() ? 1 : 0;
    }

    void collect_finished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // msg dies with its handle: copy what is needed first.
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            for (std::size_t i = 0; i < active.size(); ++i) {
                if (active[i]->easy != easy) continue;
                finish(*active[i], code);
                // Must follow finish(), which still reads the handle. It also shifts the later
                // indexes, so the search stops here.
                drop(i);
                break;
            }
        }
    }

    // Any completed exchange counts as a response, whatever its status: a 404 arrives here as
    // CURLE_OK.
    void finish(Transfer& t, CURLcode code) {
        // Aborts come only from on_progress, which aborts nothing anybody still wants.
        if (t.job.request->abandoned() || code == CURLE_ABORTED_BY_CALLBACK) return;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            HttpRequest::complete(t.job.request, queue,
                                  http_response(static_cast<int>(status), std::move(t.body)));
            return;
        }
        // Comes before curl's own text, which would only speak of a failed write.
        if (t.too_large) {
            refuse(t.job.request, "reply larger than " + std::to_string(max_body) + " bytes");
            return;
        }
        const std::string text =
            t.error[0] != '\0' ? std::string(t.error) : std::string(curl_easy_strerror(code));
        if (code == CURLE_OPERATION_TIMEDOUT) {
            log.error("network problem: " + text);
            HttpRequest::complete(t.job.request, queue, http_timed_out());
            return;
        }
        refuse(t.job.request, text);
    }

    // Also cancels a transfer still in progress. The handle leaves multi first, then is cleaned
    // up, and only then is the Transfer it points into freed.
    void drop(std::size_t index) {
        CURL* easy = active[index]->easy;
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void drop_abandoned() {
        // Runs backwards so that an erase shifts only entries already checked: three transfers are
        // visited as 2, 1, 0, and an empty list not at all.
        for (std::size_t i = active.size(); i-- > 0;) {
            if (active[i]->job.request->abandoned()) drop(i);
        }
    }

    MainThreadQueue& queue;
    Log& log;
    const HttpTimeouts defaults;
    const std::size_t max_body;
    CURLM* multi = nullptr;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Job> jobs;  // guarded by mutex
    bool stop = false;      // guarded by mutex
    std::atomic<bool> stopping{false};

    std::vector<std::unique_ptr<Transfer>> active;  // worker thread only
    std::thread thread;                             // last: starts once the rest is ready
};

CurlHttp::CurlHttp(MainThreadQueue& queue, Log& log, HttpTimeouts defaults,
                   std::size_t max_body_bytes)
    : worker_(std::make_unique<Worker>(queue, log, defaults, max_body_bytes)) {}

CurlHttp::~CurlHttp() = default;

// These have been through usable(), so they can differ from what the constructor was given.
HttpTimeouts CurlHttp::default_timeouts() const {
    return worker_->defaults;
}

// The returned handle and the queued job share one request, which is how the worker learns that it
// was abandoned. A bad URL still yields a handle; the refusal goes through the request.
HttpCall CurlHttp::start(std::string url, HttpTimeouts timeouts, HttpCallback callback) {
    auto request = std::make_shared<HttpRequest>(std::move(callback));
    if (!is_http_url(url)) {
        // The URL stays out of the line: it may carry a token.
        worker_->refuse(request, "only http:// and https:// URLs are fetched");
    } else {
        worker_->submit(Worker::Job{request, std::move(url), usable(timeouts, worker_->defaults)});
    }
    return HttpCall(std::move(request));
}

}  // namespace engine
