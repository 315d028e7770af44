// server: what each request target is answered with. No sockets here, so every reply can be
// tested directly; the HTTP side (http_server.h) only checks method and size first.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/store/store.h"

namespace server {

struct Reply {
    int status = 200;
    std::string body;
};

// Ranks 1-20 make the first block of a ranking reply, 21-40 the second.
inline constexpr int kRankingBlock = 20;

class Handler {
public:
    // today: the server's local date as "yyyy-MM-dd"; replaced in tests.
    Handler(Store& store, bool upgrade, std::function<std::string()> today = local_date);

    // A StoreError answers 503; nothing else throws.
    Reply handle(std::string_view target);

    static std::string local_date();

private:
    Reply answer(std::string_view target);
    std::string ranking(bool night);

    Store& store_;
    bool upgrade_;
    std::function<std::string()> today_;
};

}  // namespace server
