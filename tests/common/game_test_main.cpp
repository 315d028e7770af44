// The main of every test binary that runs game code: each test starts from the run state of a
// fresh process, whatever ran before it in the same process (CI runs each binary shuffled).
#include <gtest/gtest.h>

#include "game/ads/reward_ad_script.h"
#include "game/core/run_statics.h"

namespace {

class FreshProcess : public testing::EmptyTestEventListener {
    // Before the fixture is made, so a fixture's own settings win.
    void OnTestStart(const testing::TestInfo&) override {
        game::reset_process_statics();
        game::reset_ad_statics();
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
    return RUN_ALL_TESTS();
}
