// The building blocks of the run's scene content, shared by its screens: generated pictures and
// meshes, materials, synthesised sounds, particle effects, UI panels, texts and buttons, scale
// pulses, and the run's colours.
#pragma once

#include <string>
#include <vector>

#include "content/ui_blocks.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/mesh.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace content::run {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace ui = engine::ui;

// The run's colours.
inline const Color kWhite{1, 1, 1, 1};
inline const Color kDim{0.f, 0.f, 0.f, 0.55f};
inline const Color kBall = Color::Hex(0xFF7F50);
inline const Color kGold = Color::Hex(0xFDCB6E);
inline const Color kTeal = Color::Hex(0x3FC1C9);
inline const Color kPink = Color::Hex(0xFD79A8);
inline const Color kDark = Color::Hex(0x2D3436);

// ----- Pictures and meshes -----
// A white anti-aliased disc (optionally a ring) as sprite pixels.
ui::SpriteRef CircleSprite(const char* name, float innerRatio = 0.f);
const ui::SpriteRef& Disc();
// The rewarded-video mark: a white camera body with a play triangle cut out of it (the button's
// colour shows through) and the camera's lens wedge at its right.
const ui::SpriteRef& VideoIcon();
// A white pointing hand (index finger up), for the drag hint.
const ui::SpriteRef& HandIcon();
// A white arrow head pointing right.
const ui::SpriteRef& ArrowIcon();
// A white coin mark: a ring around a disc, for prices.
const ui::SpriteRef& CoinIcon();
// A vertical shade, white, clear at the top and fully opaque at the bottom; tinted by the image's
// colour it dims the lower part of a screen more than the upper part.
const ui::SpriteRef& VerticalShade();
// A flat disc in the xz plane facing up, radius 1.
engine::MeshPtr DiscMesh();
// An axis-aligned box of the given half size.
engine::MeshPtr BoxMesh(const char* name, Vec3 h);
engine::MaterialPtr Mat(const char* name, Color c, const char* shader = "Standard");
GameObject* MeshObject(const std::string& name, engine::Transform* parent, engine::MeshPtr mesh,
                       engine::MaterialPtr material);

// ----- Sounds -----
engine::AudioSource* Sound(GameObject* on, engine::AudioClipPtr clip, float volume = 1.f);
engine::AudioClipPtr BounceClip();
engine::AudioClipPtr PassClip();
engine::AudioClipPtr FailClip();
engine::AudioClipPtr ClickClip();
engine::AudioClipPtr PrizeClip();

// ----- Effects -----
engine::ParticleSystem* Burst(GameObject* on, Color a, Color b, int count, float speed, float size,
                              float life);
engine::ParticleSystem* Flame(GameObject* on, Color a, Color b);

// ----- UI building -----
using blocks::AddImage;
using blocks::Fill;
using blocks::Node;
using blocks::Place;
// A bold label with the run's dark outline.
ui::Text* AddText(GameObject* o, const std::string& text, int size, Color c = {1, 1, 1, 1},
                  ui::TextAnchor align = ui::TextAnchor::MiddleCenter);
// A text on a full-size child of `o`.
ui::Text* Label(GameObject* o, const std::string& text, int size, Color c = {1, 1, 1, 1});
// A button whose click calls `operation` of `target` (no listener without a target).
ui::Button* AddButton(GameObject* o, engine::Component* target, const char* operation);
GameObject* RoundButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                        float size, Color c, const std::string& label, int fontSize,
                        engine::Component* target, const char* operation);
// A pill-shaped button (the game's and the kit's buttons share the pill).
GameObject* WideButton(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos,
                       Vec2 size, Color c, const std::string& label, int fontSize,
                       engine::Component* target, const char* operation);
// Animation clips.
engine::AnimationClipPtr ScalePulse(const char* name, float length, std::vector<float> times,
                                    std::vector<Vec3> scales, bool loop = false,
                                    std::string path = "");

}  // namespace content::run
