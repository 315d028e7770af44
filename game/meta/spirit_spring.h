// game/meta: the spirit spring of the main screen, the daily reward paid for watching a video.
//
// Purpose: QDPanelController sits on the panel tagged "QDPanel". Up to five times a day the
// player drinks, each time after rewarded ad 0, and gets 150 x nights cleared + 300 spirit
// energy; after a drink the spring refills for one minute, counted down on the status line. A
// new date, checked each time the panel is shown, resets the count and makes a drink
// available at once.
// Dependencies: NetworkService and check_new_day (today's date), saved progress through
// saved_values.h and spirit_energy.h, GlobalToolBox (toasts) in core; the ad broker (ads),
// whose video for ad 0 pays through the SpringAdReward role.
// Limitations: the layout (game/screens/spring_panel_layout.h) makes the labels and binds the
// buttons. Nothing runs while the panel is hidden; its state is derived again when shown.
#pragma once

#include <string>

#include "engine/scene/behaviour.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"

namespace game {

// Spirit energy one drink pays after `night_level` nights cleared.
int spring_reward(int night_level);

class QDPanelController : public engine::Cloneable<QDPanelController>, public SpringAdReward {
public:
    static constexpr int kSpringAd = 0;

    engine::Ref<engine::Text> gettableLQText;
    engine::Ref<engine::Text> isQDResetText;

    // The date service's answer.
    void continueQD(const std::string& a);
    // The drink button.
    void SingleQD();
    void CallBackAfterAD() override;

    int reward() const { return gettableLQ; }
    bool drinkable() const { return isQDReset; }

private:
    void on_show() override;
    void on_frame() override;

    void set_status(std::string text);

    int gettableLQ = 0;
    bool isQDReset = false;
    std::string networkDate;
};

}  // namespace game
