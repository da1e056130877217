#pragma once
// A particle effect as described by a particle file: an XML property list
// (a <dict> of <key>/value pairs) written by 2D particle editors. The reader
// checks every value it takes, so that the simulation can trust the config.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// How the renderer blends particles onto what is below them. A source
// factor of one means a premultiplied source: the image premultiplied by
// its alpha at load and the particle colour by its own, so that 1, 771 and
// 1, 1 give the same pixels as 770, 771 and 770, 1 on a straight image.
enum class ParticleBlend {
    Normal,         // source alpha, one minus source alpha (770, 771)
    Additive,       // source alpha (or one), one (770, 1 or 1, 1)
    Premultiplied,  // one, one minus source alpha (1, 771)
};

struct ParticleConfig {
    // Emission.
    int maxParticles = 0;            // size of the pool, 1..10000
    float duration = -1;             // seconds of emission; negative: for ever
    float emissionRate = 0;          // particles per second
    float particleLifespan = 0;      // seconds
    float particleLifespanVariance = 0;

    // Start position, relative to the emitter (the file's source position is
    // kept for reference; the game places the node itself).
    float sourcePositionX = 0, sourcePositionY = 0;
    float sourcePositionVarianceX = 0, sourcePositionVarianceY = 0;

    // Direction and speed at birth; degrees, 90 is up.
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;

    // Gravity mode.
    float gravityX = 0, gravityY = 0;
    float radialAcceleration = 0, radialAccelVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelVariance = 0;

    // Radial mode: particles circle the emitter, the radius going from
    // maxRadius to minRadius over their life.
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    // Size (diameter in design units); finishParticleSize -1 keeps the start size.
    float startParticleSize = 0, startParticleSizeVariance = 0;
    float finishParticleSize = 0, finishParticleSizeVariance = 0;

    // Rotation of the particle image, degrees clockwise.
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;

    // Colours, 0..1.
    float startColorRed = 1, startColorGreen = 1, startColorBlue = 1, startColorAlpha = 1;
    float startColorVarianceRed = 0, startColorVarianceGreen = 0, startColorVarianceBlue = 0,
          startColorVarianceAlpha = 0;
    float finishColorRed = 1, finishColorGreen = 1, finishColorBlue = 1, finishColorAlpha = 1;
    float finishColorVarianceRed = 0, finishColorVarianceGreen = 0, finishColorVarianceBlue = 0,
          finishColorVarianceAlpha = 0;

    // 0 gravity, 1 radial; `radial` says the same.
    int emitterType = 0;
    bool radial = false;

    // GL blend factors as written in the file, and what they mean to the renderer.
    int blendFuncSource = 770;
    int blendFuncDestination = 771;
    ParticleBlend blend = ParticleBlend::Normal;

    // The particle image: a name inside the asset folders ("spark.png",
    // "particles/spark.png"); may be empty when the image is embedded.
    std::string textureFile;
    // The image embedded in the file: its base64 text as written (null when
    // the key is absent or blank), shared by every emitter of the file, and
    // the line of its value for messages. Decoded only when drawn.
    std::shared_ptr<const std::string> textureImageData;
    int textureImageDataLine = 0;
};

// The key of the embedded image, for messages about it.
inline constexpr const char* kTextureImageDataKey = "textureImageData";

// The config, or nullopt with a message in *error naming what is wrong (the
// key, or the XML error and its line) when the bytes are not a valid particle file.
std::optional<ParticleConfig> parseParticleConfig(std::string_view xml, std::string* error = nullptr);
std::optional<ParticleConfig> loadParticleConfig(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
