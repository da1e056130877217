#pragma once
// A node that runs a particle emitter loaded from a particle file. A file
// that cannot be read is reported once and gives a node that shows nothing.

#include <memory>
#include <string>
#include <string_view>

#include "engine/director/Director.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/scene/Node.h"

namespace engine {

class ParticleSystem : public Node, public FrameUpdated {
public:
    static ParticleSystem* create(std::string_view particleFile);
    explicit ParticleSystem(std::string_view particleFile);

    [[nodiscard]] const std::string& getFile() const { return file_; }
    // Null when the file was rejected.
    [[nodiscard]] const ParticleEmitter* emitter() const { return emitter_.get(); }

    [[nodiscard]] NodeType type() const override { return NodeType::Particles; }
    void onEnter() override;
    void onExit() override;
    void frameUpdate(double dt) override;
    void draw(RenderContext& ctx, const Affine& world, std::uint8_t opacity) override;

private:
    std::string file_;
    std::unique_ptr<ParticleEmitter> emitter_;
};

// The parsed particle file, read once per name; null when it was rejected.
const ParticleConfig* particleConfig(std::string_view file);

}  // namespace engine
