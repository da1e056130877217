#pragma once
// Free helpers shared by every screen: sounds, the press effect, particle
// bursts and sprite creation.

#include <string>
#include <string_view>

#include "engine/scene/Sprite.h"

// "TapSound.mp3" as a one-shot effect.
void TapSound();
// The named file as a one-shot effect (not looped, pitch 1, pan 0, gain 1).
void playSound(std::string_view name);
// Stops the node's actions and pulses its scale to 1.1 and back in 0.2 s each.
void TapEffect(engine::Node* node);
// full: the silent full-screen sparkle; otherwise "particle.mp3" and the
// play-button burst. Added to parent at z-order 1000 at position; never removed.
void setParticle(engine::Node* parent, engine::Vec2 position, bool full);
engine::Sprite* createSprite(engine::Node* parent, std::string_view file, engine::Vec2 position, unsigned z,
                             float scaleX, float scaleY);
