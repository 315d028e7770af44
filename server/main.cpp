// vantorel-server: the game's HTTP server. See docs/server.md.
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/handler.h"
#include "server/http_server.h"
#include "server/memory_store.h"
#include "server/options.h"

namespace {

std::unique_ptr<server::Store> open(const std::string& db, std::string& error) {
    if (db == "memory:") return std::make_unique<server::MemoryStore>();
#ifdef VANTOREL_SERVER_HAS_STORE
    return server::open_store(db, error);
#else
    error = "this build has no database store; use --db memory:";
    return nullptr;
#endif
}

// `vantorel-server dau`: the day's count on standard output; any failure is one line, exit 2.
int daily_active(const std::vector<std::string>& args) {
    std::string error;
    const auto options = server::parse_dau_options(args, error);
    if (!options) {
        std::fprintf(stderr, "vantorel-server: %s\n", error.c_str());
        return 2;
    }
    // Opening would make a missing SQLite file, and count 0 in it.
    if (options->db.starts_with("sqlite:") &&
        !std::filesystem::is_regular_file(options->db.substr(7))) {
        std::fprintf(stderr, "vantorel-server: dau: no SQLite database at %s\n",
                     options->db.substr(7).c_str());
        return 2;
    }
    auto store = open(options->db, error);
    if (!store) {
        std::fprintf(stderr, "vantorel-server: dau: cannot open the store: %s\n", error.c_str());
        return 2;
    }
    try {
        const std::string day =
            options->date.empty() ? server::Handler::local_date() : options->date;
        std::printf("%lld\n", static_cast<long long>(store->daily_active(day)));
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "vantorel-server: dau: %s\n", e.what());
        return 2;
    }
    return 0;
}

// Processes often start with a soft limit of 1024 open files or less under a far higher hard
// one; --max-connections, not that, should decide how many clients are served.
void raise_open_files_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "dau")
        return daily_active({argv + 2, argv + argc});
    std::string error;
    const auto options = server::parse_options({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "vantorel-server: %s\n%s", error.c_str(), server::kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(server::kUsage, stdout);
        return 0;
    }
    raise_open_files_limit();
    // The connection text may hold a password: errors name the kind of store only.
    auto store = open(options->db, error);
    if (!store) {
        std::fprintf(stderr, "vantorel-server: cannot open the store: %s\n", error.c_str());
        return 1;
    }
    try {
        server::Handler handler(*store, options->upgrade, server::Handler::local_date,
                                server::Handler::Clock::now, options->upload);
        server::HttpServer http(handler, options->server, stderr);

        // Signals are waited for on a thread of their own, so a busy pool cannot delay stop.
        boost::asio::io_context signal_ctx;
        boost::asio::signal_set signals(signal_ctx, SIGTERM, SIGINT);
        signals.async_wait([&http](const boost::system::error_code& ec, int) {
            if (!ec) http.stop();
        });
        std::thread signal_thread([&signal_ctx] { signal_ctx.run(); });

        std::printf("vantorel-server: listening on %s\n", http.local_address().c_str());
        std::fflush(stdout);
        http.run();

        signals.cancel();
        signal_thread.join();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorel-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
