// game/meta: the main screen's talent panel, its two faces and the daily ad draws.
//
// Purpose: MyTalentPanelMain sits on the panel the main menu opens and switches between its
// faces. MyTalentPanlController is the equipped view (tag "MyTalentPanel"): a slot for each
// weapon that has a talent, and the lines of the one touched. GetTalentByAd is the ad face
// (tag "MyTalentPanelAD"): each video (ad 6) drops a bag of one talent per minute of the
// best endless run ("EndlessSurviveTime"), at most five a day ("TalentQDNums", reset when
// "NetWorkDateTalent" is behind today's date from the date service). Its bag is the end
// panel's (TalentBagPanel): compare, equip, break down.
// Dependencies: TalentBagPanel, the talent file (meta); NetworkService, check_new_day, the
// saved values and GlobalToolBox (core); the ad broker (ads), which pays ad 6 through the
// TalentAdReward role of the entity tagged "MyTalentPanelAD".
// Limitations: the layout (game/screens/main_talent_panel_layout.h) makes the entities and
// binds the buttons. The ad bag lives as long as the main screen and is never saved, so no
// way out of the panel is open while it holds talents (CanLeave, the checked backs).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"
#include "engine/scene/entity_ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "game/ads/reward_ad_script.h"
#include "game/core/talent_data.h"
#include "game/meta/talent_controller.h"

namespace game {

class MyTalentPanlController : public engine::Cloneable<MyTalentPanlController> {
public:
    engine::Ref<engine::Text> currentClickTalentTextTitle;
    engine::Ref<engine::Text> currentClickTalentText;
    engine::TemplateRef talentSlotTemplate;
    engine::EntityRef slotGrid;  // tagged "MyTalentGrid"
    std::array<std::string, kTalentGrades> slotImages;
    int currentClickTalentIndex = -1;  // weapon number, -1 for none

    // The grid made again from the equipped list: a slot for each talent that is there.
    void MyTalentShow();
    void CurrentTalentAttributeShow();

private:
    void on_show() override;
};

class GetTalentByAd : public engine::Cloneable<GetTalentByAd, TalentBagPanel>,
                      public TalentAdReward {
public:
    static constexpr int kDrawAd = 6;

    engine::EntityRef talentPanel;  // the equipped view, shown again on leaving
    engine::Ref<engine::Text> canGetNumText;
    engine::Ref<engine::Text> endlessSurviveTimeText;

    // The date service's callback: a later day than the saved one gives five draws again.
    void continueQD(const std::string& a);
    void GetTalentAgain();
    void GetTalentAgainCallBack() override;
    // Back to the equipped view, saved; refused while the bag holds talents.
    void TalentPanelADBackButtonDown();

    const std::string& NetworkDate() const { return networkDate; }

private:
    void on_show() override;
    int BagMinutes() const override { return endlessSurviveTime; }
    std::string_view SelectFirstToast() const override;
    void ShowDrawCount(int count);

    std::string networkDate;
    int endlessSurviveTime = 0;
};

class MyTalentPanelMain : public engine::Cloneable<MyTalentPanelMain> {
public:
    engine::EntityRef talentPanel;    // the equipped view
    engine::EntityRef talentPanelAd;  // the ad face

    void TalentPanelADButtonDown();
    // Back from the ad face through its own checked back.
    void TalentPanelADBackButtonDown();
    // False, with the toast that asks for a break-down, while the ad bag holds talents: the
    // main screen asks before it hides the panel.
    bool CanLeave();

private:
    GetTalentByAd* ad() const;
};

}  // namespace game
