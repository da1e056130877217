/*
 * Wraps the engine's audio, action and sprite calls in short helpers for the screens.
 */
#include "game/frame/Helpers.h"

#include "engine/actions/Action.h"
#include "engine/audio/Audio.h"
#include "engine/scene/ParticleSystem.h"

using namespace engine;

void TapSound() { playSound("TapSound.mp3"); }

void playSound(std::string_view name) { audio().playEffect(name, false, 1.0f, 0.0f, 1.0f); }

void TapEffect(Node* node)
{
    if (node == nullptr) return;
    // Stopping first keeps two quick taps from running two pulses at once. It also ends any
    // entrance or wobble on the node, and the pulse leaves the scale at 1.0 whatever it was
    // before.
    node->stopAllActions();
    node->runAction(act::seq(act::scaleTo(0.2, 1.1f), act::scaleTo(0.2, 1.0f)));
}

void setParticle(Node* parent, Vec2 position, bool full)
{
    if (parent == nullptr) return;
    ParticleSystem* p = nullptr;
    if (full) {
        p = ParticleSystem::create("FullScreenParti2.plist");
    } else {
        playSound("particle.mp3");
        p = ParticleSystem::create("COmpletepart.plist");
    }
    parent->addChild(p, 1000);
    p->setPosition(position);
}

Sprite* createSprite(Node* parent, std::string_view file, Vec2 position, unsigned z, float scaleX, float scaleY)
{
    // parent is used unchecked, so it must not be null.
    Sprite* s = Sprite::create(file);
    parent->addChild(s, static_cast<int>(z));
    s->setPosition(position);
    s->setScale(scaleX, scaleY);
    return s;
}
