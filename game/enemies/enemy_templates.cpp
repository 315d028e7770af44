/*
 * Turns battle content records into World templates, which the returned BattleTemplates refers to
 * by name. Order matters: the damage number, gem and bullets are put into the result first,
 * because build_enemy copies those references out of it into each enemy behaviour. A template the
 * World already holds keeps its components and values, and only its reference is collected.
 * Numbers from the records go in raw, since the behaviours rescale them to the stage on creation.
 */
#include "game/enemies/enemy_templates.h"

#include <cassert>

#include "engine/audio/audio_source.h"
#include "engine/physics/shapes.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/entity.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/widgets.h"
#include "game/core/layers.h"
#include "game/enemies/bat_enemy_controller.h"
#include "game/enemies/boss_enemy_controller.h"
#include "game/enemies/bullet_controller.h"
#include "game/enemies/enemy_contorller.h"
#include "game/enemies/enemy_trigger.h"
#include "game/enemies/exp_controller.h"
#include "game/enemies/hp_text_controler.h"
#include "game/enemies/shoot_enemy_controller.h"
#include "game/enemies/shoot_many_enemy_controller.h"

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;

// Drawing order of the battle, back to front.
constexpr int kGemOrder = 2;
constexpr int kEnemyOrder = 5;
constexpr int kBossOrder = 6;
constexpr int kBulletOrder = 8;

// A near-black ring keeps the numbers' vermilion readable over dark ground and over a white
// hit flash alike.
constexpr engine::Color kNumberOutline{0.1f, 0.04f, 0.02f, 1.0f};
constexpr float kNumberOutlinePx = 3.0f;

// Works for behaviours with the EnemyControllerBase fields. The boss is not one of them, so
// build_enemy fills it by hand.
template <class T>
void set_base(T& b, const EnemyRecord& r, const BattleTemplates& t) {
    b.expItem = t.gem;
    b.hitText = t.hit_text;
    b.Hp = r.hp;
    b.speed = r.speed;
    // A record without a target size leaves the class default, 0.9 by 0.9 for ordinary enemies.
    if (r.target_size) b.targetSize = *r.target_size;
}

template <class T>
void add_shooter(engine::Entity& e, const EnemyRecord& r, const BattleTemplates& t) {
    auto& b = e.add<T>();
    set_base(b, r, t);
    b.interval = r.interval;
    auto it = t.bullets.find(r.bullet);
    // With NDEBUG defined the assert is gone, and the check below then leaves the bullet reference
    // untouched instead of dereferencing end().
    assert(it != t.bullets.end() && "shooter names a bullet the content check let through");
    if (it != t.bullets.end()) b.bullet = it->second;
}

void build_enemy(engine::Entity& e, const EnemyRecord& r, const BattleTemplates& t) {
    const bool boss = r.behaviour == "BossEnemyController";
    e.set_tag(boss ? "EnemyBoss" : "enemy");
    e.set_layer(layers::kEnemy);
    e.set_local_scale(Vec3{r.scale, r.scale, 1.0f});
    auto& sprite = e.add<engine::SpriteRenderer>(r.sprite);
    sprite.set_sort_order(boss ? kBossOrder : kEnemyOrder);
    // Zero is the unflashed state; set_be_attack writes 1 here to turn a sprite white.
    sprite.set_material_int("_BeAttack", 0);
    e.add<engine::BoxShape>(r.box);
    e.add<engine::AudioSource>(r.sound);
    if (r.behaviour == "EnemyContorller") {
        set_base(e.add<EnemyContorller>(), r, t);
    } else if (r.behaviour == "BatEnemyController") {
        set_base(e.add<BatEnemyController>(), r, t);
    } else if (r.behaviour == "ShootEnemyController") {
        add_shooter<ShootEnemyController>(e, r, t);
    } else if (r.behaviour == "ShootManyEnemyController") {
        add_shooter<ShootManyEnemyController>(e, r, t);
    } else {
        // Takes only the number template and the target size: the record's hp and speed and the
        // gem are not copied to a boss.
        auto& b = e.add<BossEnemyController>();
        b.hitText = t.hit_text;
        if (r.target_size) b.targetSize = *r.target_size;
    }
    engine::Entity& contact = e.create_child("Contact");
    contact.set_layer(layers::kEnemyContact);
    contact.add<engine::BoxShape>(r.contact);
    // The record's base damage; EnemyTrigger::on_create passes it through stage_hit, so scaling it
    // here as well would count the stage twice.
    contact.add<EnemyTrigger>().hit = r.hit;
}

// Sets made to true only when the template is new and still empty. Callers add components only
// then, as filling a found template would add them a second time.
engine::TemplateRef make(engine::World& world, const std::string& name, bool& made) {
    engine::TemplateRef t = world.find_template(name);
    made = !t;
    return t ? t : world.create_template(name);
}

}  // namespace

engine::TemplateRef BattleTemplates::enemy(std::string_view kind) const {
    // The map's std::less<> lets a string_view be looked up without building a string. An unknown
    // kind gives an empty reference.
    auto it = enemies.find(kind);
    return it == enemies.end() ? engine::TemplateRef{} : it->second;
}

BattleTemplates install_battle_templates(engine::World& world, const BattleContent& c) {
    BattleTemplates t;
    bool made = false;

    t.hit_text = make(world, c.hit_text.template_name, made);
    if (made) {
        engine::Entity& e = world.prototype(t.hit_text);
        e.add<engine::UiRect>(Vec2{}, Vec2{220.0f, 70.0f});
        auto& text = e.add<engine::Text>("0", c.hit_text.font_size);
        text.set_color(c.hit_text.color);
        text.set_outline(kNumberOutline, kNumberOutlinePx);
        auto& h = e.add<HPTextControler>();
        h.speed = c.hit_text.speed;
        h.ttl = c.hit_text.ttl;
    }

    t.gem = make(world, c.gem.template_name, made);
    if (made) {
        engine::Entity& e = world.prototype(t.gem);
        e.set_layer(layers::kGem);
        e.set_local_scale(Vec3{c.gem.scale, c.gem.scale, 1.0f});
        e.add<engine::SpriteRenderer>(c.gem.sprite).set_sort_order(kGemOrder);
        e.add<engine::BoxShape>(c.gem.box);
        e.add<engine::AudioSource>(c.gem.sound);
        auto& g = e.add<ExpController>();
        g.speed = c.gem.speed;
        g.distance = c.gem.distance;
    }

    for (const BulletRecord& b : c.bullets) {
        engine::TemplateRef ref = make(world, b.template_name, made);
        // Recorded before the made check, so that reused bullets can also be found by add_shooter.
        t.bullets[b.template_name] = ref;
        if (!made) continue;
        engine::Entity& e = world.prototype(ref);
        e.set_layer(layers::kEnemyBullet);
        e.add<engine::SpriteRenderer>(b.sprite).set_sort_order(kBulletOrder);
        e.add<engine::CircleShape>(b.radius);
        e.add<BulletController>().hit = b.hit;
    }

    for (const EnemyRecord& r : c.enemies) {
        engine::TemplateRef ref = make(world, r.template_name, made);
        t.enemies[r.template_name] = ref;
        // t must already hold the gem, number and bullets here, since they are copied now and not
        // looked up later.
        if (made) build_enemy(world.prototype(ref), r, t);
    }
    return t;
}

}  // namespace game
