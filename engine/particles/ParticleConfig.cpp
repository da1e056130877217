/*
 * Reads a particle effect from an XML property list into a ParticleConfig, or stops at the first
 * problem with a message and no result. loadParticleConfig reads the bytes within a size limit and
 * passes them to parseParticleConfig, which takes the <dict> as pairs of key and value. Float keys
 * are checked and stored through a table as they are met. Whole-number keys are set aside and
 * checked after the loop, where the values derived from them, such as the blend mode and a default
 * emission rate, are worked out. Unknown keys are skipped, and maxParticles is the one key that
 * must be present.
 */
#include "engine/particles/ParticleConfig.h"

#include <tinyxml2.h>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"

namespace engine {

namespace {

// Bounds that no sensible effect goes near; larger values are typing
// mistakes or hostile files, and would only make the simulation misbehave.
constexpr double kBig = 1e6;
// Limits a rate given in the file and also the one derived when the file has none.
constexpr double kMaxEmissionRate = 1e5;
constexpr int kMaxParticles = 10000;
// Editors may embed the image in the file, so allow a generous size.
constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
// Colours written as floats by the editors land a rounding step outside
// 0..1 (1.0000001); that much is clamped, more is a mistake.
constexpr double kRoundingSlack = 1e-5;

// One row ties a key to the field it fills and to the inclusive range it may have, so a single
// loop can parse, check and store all the float keys. A row with the range 0 to 1 is treated as a
// colour part and gets the rounding slack, so a new row with those bounds gets it too.
struct FloatKey {
    const char* name;
    float ParticleConfig::*member;
    double min, max;
};

// The order of the rows is free, but a row's position is also its index in seenFloat.
const FloatKey kFloatKeys[] = {
    {"duration", &ParticleConfig::duration, -kBig, kBig},
    {"emissionRate", &ParticleConfig::emissionRate, 0, kMaxEmissionRate},
    {"particleLifespan", &ParticleConfig::particleLifespan, -kBig, kBig},
    {"particleLifespanVariance", &ParticleConfig::particleLifespanVariance, -kBig, kBig},
    {"angle", &ParticleConfig::angle, -kBig, kBig},
    {"angleVariance", &ParticleConfig::angleVariance, -kBig, kBig},
    {"speed", &ParticleConfig::speed, -kBig, kBig},
    {"speedVariance", &ParticleConfig::speedVariance, -kBig, kBig},
    {"gravityx", &ParticleConfig::gravityX, -kBig, kBig},
    {"gravityy", &ParticleConfig::gravityY, -kBig, kBig},
    {"radialAcceleration", &ParticleConfig::radialAcceleration, -kBig, kBig},
    {"radialAccelVariance", &ParticleConfig::radialAccelVariance, -kBig, kBig},
    {"tangentialAcceleration", &ParticleConfig::tangentialAcceleration, -kBig, kBig},
    {"tangentialAccelVariance", &ParticleConfig::tangentialAccelVariance, -kBig, kBig},
    {"sourcePositionx", &ParticleConfig::sourcePositionX, -kBig, kBig},
    {"sourcePositiony", &ParticleConfig::sourcePositionY, -kBig, kBig},
    {"sourcePositionVariancex", &ParticleConfig::sourcePositionVarianceX, -kBig, kBig},
    {"sourcePositionVariancey", &ParticleConfig::sourcePositionVarianceY, -kBig, kBig},
    {"startParticleSize", &ParticleConfig::startParticleSize, -kBig, kBig},
    {"startParticleSizeVariance", &ParticleConfig::startParticleSizeVariance, -kBig, kBig},
    {"finishParticleSize", &ParticleConfig::finishParticleSize, -kBig, kBig},
    {"finishParticleSizeVariance", &ParticleConfig::finishParticleSizeVariance, -kBig, kBig},
    {"rotationStart", &ParticleConfig::rotationStart, -kBig, kBig},
    {"rotationStartVariance", &ParticleConfig::rotationStartVariance, -kBig, kBig},
    {"rotationEnd", &ParticleConfig::rotationEnd, -kBig, kBig},
    {"rotationEndVariance", &ParticleConfig::rotationEndVariance, -kBig, kBig},
    {"startColorRed", &ParticleConfig::startColorRed, 0, 1},
    {"startColorGreen", &ParticleConfig::startColorGreen, 0, 1},
    {"startColorBlue", &ParticleConfig::startColorBlue, 0, 1},
    {"startColorAlpha", &ParticleConfig::startColorAlpha, 0, 1},
    {"startColorVarianceRed", &ParticleConfig::startColorVarianceRed, 0, 1},
    {"startColorVarianceGreen", &ParticleConfig::startColorVarianceGreen, 0, 1},
    {"startColorVarianceBlue", &ParticleConfig::startColorVarianceBlue, 0, 1},
    {"startColorVarianceAlpha", &ParticleConfig::startColorVarianceAlpha, 0, 1},
    {"finishColorRed", &ParticleConfig::finishColorRed, 0, 1},
    {"finishColorGreen", &ParticleConfig::finishColorGreen, 0, 1},
    {"finishColorBlue", &ParticleConfig::finishColorBlue, 0, 1},
    {"finishColorAlpha", &ParticleConfig::finishColorAlpha, 0, 1},
    {"finishColorVarianceRed", &ParticleConfig::finishColorVarianceRed, 0, 1},
    {"finishColorVarianceGreen", &ParticleConfig::finishColorVarianceGreen, 0, 1},
    {"finishColorVarianceBlue", &ParticleConfig::finishColorVarianceBlue, 0, 1},
    {"finishColorVarianceAlpha", &ParticleConfig::finishColorVarianceAlpha, 0, 1},
    {"maxRadius", &ParticleConfig::maxRadius, -kBig, kBig},
    {"maxRadiusVariance", &ParticleConfig::maxRadiusVariance, -kBig, kBig},
    {"minRadius", &ParticleConfig::minRadius, -kBig, kBig},
    {"minRadiusVariance", &ParticleConfig::minRadiusVariance, -kBig, kBig},
    {"rotatePerSecond", &ParticleConfig::rotatePerSecond, -kBig, kBig},
    {"rotatePerSecondVariance", &ParticleConfig::rotatePerSecondVariance, -kBig, kBig},
};
constexpr std::size_t kFloatKeyCount = sizeof(kFloatKeys) / sizeof(kFloatKeys[0]);

// Keys whose value is a whole number (written as <real> or <integer>).
enum class IntKey { MaxParticles, EmitterType, BlendSource, BlendDestination, Count };
// Must stay in the order of IntKey, whose values index this list and the arrays in the parser.
// Count is no key; it gives those arrays their size.
const char* const kIntKeyNames[] = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"};
constexpr const char* kTextureKey = "textureFileName";
constexpr const char* kImageDataKey = kTextureImageDataKey;

// The blend factors GL knows: ZERO, ONE, the colour/alpha factors 0x300..0x308
// and the constant-colour ones 0x8001..0x8004.
bool isBlendFactor(double v)
{
    // The comparison with floor refuses fractions inside the ranges: 770 passes, 770.5 does not.
    return v == 0 || v == 1 || (v >= 0x300 && v <= 0x308 && v == std::floor(v)) ||
           (v >= 0x8001 && v <= 0x8004 && v == std::floor(v));
}

ParticleBlend blendFor(int source, int destination)
{
    // Destination 1 decides alone, whatever the source. Source 1 with 0x303 is premultiplied, and
    // every other pair that passed the factor check is drawn as Normal.
    if (destination == 1) return ParticleBlend::Additive;
    if (source == 1 && destination == 0x303) return ParticleBlend::Premultiplied;
    return ParticleBlend::Normal;
}

// Just the four characters XML itself counts as white space, whatever the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the caller's text, which must outlive it. Text of nothing but white space
// comes back empty.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string where(const char* key, const tinyxml2::XMLElement* e)
{
    // The line is that of the element passed in, which for the callers here is the value, not its
    // <key>.
    return "key '" + std::string(key) + "' (line " + std::to_string(e->GetLineNum()) + ")";
}

// A finite number from a <real> or <integer> element, or a reason why not.
std::optional<double> numberOf(const tinyxml2::XMLElement* value, std::string& why)
{
    const std::string_view kind = value->Name();
    if (kind != "real" && kind != "integer") {
        why = "expected <real> or <integer>, found <" + std::string(kind) + ">";
        return std::nullopt;
    }
    // GetText() is null for an element without text; that counts as an empty number, not as 0.
    const char* raw = value->GetText();
    std::string_view text = trim(raw ? std::string_view(raw) : std::string_view());
    if (text.empty()) {
        why = "the number is empty";
        return std::nullopt;
    }
    std::string_view digits = text;
    // One leading plus is taken off before parsing. "+-5" and "++5" keep theirs, so the parser
    // sees them whole and the first cannot pass as -5. A plus on its own stays as well. Messages
    // quote the text as it was written.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
    engine::NumberProblem problem = engine::NumberProblem::none;
    const std::optional<double> parsed = engine::parseDouble(digits, &problem);
    if (problem == engine::NumberProblem::outOfRange) {
        why = quotedForMessage(text) + " is out of range";
        return std::nullopt;
    }
    if (!parsed) {
        why = quotedForMessage(text) + " is not a number";
        return std::nullopt;
    }
    const double v = *parsed;
    // Must be caught here: comparisons with NaN are false, so the range test in the caller would
    // let one through.
    if (!std::isfinite(v)) {
        why = quotedForMessage(text) + " is not a finite number";
        return std::nullopt;
    }
    return v;
}

std::string formatNumber(double v) { return engine::formatDouble(v); }

// "mismatched element (XMLElement name=dict)" from tinyxml2's error name and text.
std::string xmlProblem(const tinyxml2::XMLDocument& doc)
{
    std::string name = doc.ErrorName() ? doc.ErrorName() : "error";
    // Ten characters is the length of the prefix: XML_ERROR_MISMATCHED_ELEMENT becomes "mismatched
    // element" once the loop below has run.
    if (name.rfind("XML_ERROR_", 0) == 0) name.erase(0, 10);
    for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string text = doc.ErrorStr() ? doc.ErrorStr() : "";
    // The search for the detail starts at "Line number=", so a colon further ahead is not mistaken
    // for it. If that text is absent, the search starts at npos, finds nothing, and the name
    // stands alone.
    const std::size_t detail = text.find(": ", text.find("Line number="));
    if (detail != std::string::npos && detail + 2 < text.size()) name += " (" + text.substr(detail + 2) + ")";
    return name;
}

}  // namespace

std::optional<ParticleConfig> parseParticleConfig(std::string_view xml, std::string* error)
{
    // Callers may pass no error string; the message is then dropped. Returning the empty result
    // from here lets each check leave in one statement.
    auto fail = [error](std::string message) -> std::optional<ParticleConfig> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };

    // Tested before the XML parser sees it, so the message can tell the user what to do instead of
    // reporting a syntax error.
    if (xml.substr(0, 6) == "bplist")
        return fail("a binary property list (\"bplist00\"), which is not read: save the file as XML");
    // The XML parser works on text that ends at a NUL, so anything after one would be ignored
    // without a word.
    if (xml.find('\0') != std::string_view::npos) return fail("not XML: the file contains a NUL byte");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        return fail("not XML (line " + std::to_string(doc.ErrorLineNum()) + "): " + xmlProblem(doc));
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), "plist") != 0)
        return fail("no <plist>: the root element is " + (root ? "<" + std::string(root->Name()) + ">" : "missing"));
    const tinyxml2::XMLElement* dict = root->FirstChildElement();
    if (!dict || std::strcmp(dict->Name(), "dict") != 0)
        return fail("no <dict> in <plist> (line " + std::to_string(root->GetLineNum()) + ")");

    ParticleConfig cfg;
    // Notes which rows were met, both to refuse duplicates and to tell later whether a rate was
    // given.
    bool seenFloat[kFloatKeyCount] = {};
    bool seenInt[static_cast<int>(IntKey::Count)] = {};
    // Kept as double until checked, because converting a double that does not fit into an int is
    // undefined.
    double intValue[static_cast<int>(IntKey::Count)] = {};
    int intLine[static_cast<int>(IntKey::Count)] = {};
    bool seenTexture = false, seenImageData = false;

    // The loop header does not advance: the body moves on past the value, so each round uses up
    // two siblings. An empty <dict> skips the loop and fails later on the missing maxParticles.
    for (const tinyxml2::XMLElement* keyElem = dict->FirstChildElement(); keyElem;) {
        if (std::strcmp(keyElem->Name(), "key") != 0)
            return fail("<" + std::string(keyElem->Name()) + "> (line " + std::to_string(keyElem->GetLineNum()) +
                        ") is not preceded by a <key>");
        const char* keyText = keyElem->GetText();
        const std::string key(trim(keyText ? keyText : ""));
        const tinyxml2::XMLElement* value = keyElem->NextSiblingElement();
        // Two keys in a row mean the first lost its value. Taking the second as that value would
        // shift every pair after it.
        if (!value || std::strcmp(value->Name(), "key") == 0)
            return fail("key " + quotedForMessage(key) + " (line " + std::to_string(keyElem->GetLineNum()) + ") has no value");
        keyElem = value->NextSiblingElement();

        std::string why;
        bool known = false;
        for (std::size_t i = 0; i < kFloatKeyCount && !known; ++i) {
            const FloatKey& k = kFloatKeys[i];
            if (key != k.name) continue;
            known = true;
            // A repeated key is refused instead of letting the last one win. This holds for the
            // known keys; a repeated unknown one is skipped like any other.
            if (seenFloat[i]) return fail(where(k.name, value) + " appears twice");
            seenFloat[i] = true;
            const std::optional<double> v = numberOf(value, why);
            if (!v) return fail(where(k.name, value) + ": " + why);
            double x = *v;
            // 1.0000001 becomes 1, while 1.00002 is past the slack and fails the test below. The
            // upper bound is tested too, so emissionRate, which also starts at 0, gets no slack.
            if (k.min == 0 && k.max == 1 && x >= -kRoundingSlack && x <= 1 + kRoundingSlack)
                x = std::clamp(x, 0.0, 1.0);
            if (x < k.min || x > k.max)
                return fail(where(k.name, value) + ": " + formatNumber(x) + " is not between " +
                            formatNumber(k.min) + " and " + formatNumber(k.max));
            // Narrowed only after the range check, so the value fits a float; it may still lose
            // digits.
            cfg.*k.member = static_cast<float>(x);
        }
        for (int i = 0; i < static_cast<int>(IntKey::Count) && !known; ++i) {
            if (key != kIntKeyNames[i]) continue;
            known = true;
            if (seenInt[i]) return fail(where(kIntKeyNames[i], value) + " appears twice");
            seenInt[i] = true;
            const std::optional<double> v = numberOf(value, why);
            if (!v) return fail(where(kIntKeyNames[i], value) + ": " + why);
            // The line is stored along with the value, so that a check made after the loop can
            // still name it.
            intValue[i] = *v;
            intLine[i] = value->GetLineNum();
        }
        if (!known && key == kTextureKey) {
            if (seenTexture) return fail(where(kTextureKey, value) + " appears twice");
            seenTexture = true;
            if (std::strcmp(value->Name(), "string") != 0)
                return fail(where(kTextureKey, value) + ": expected <string>, found <" + value->Name() + ">");
            // Some editors put the name on a line of its own inside <string>.
            const char* text = value->GetText();
            // Missing text counts as an empty name, which is allowed.
            cfg.textureFile = trim(text ? text : "");
            // Empty: the image is embedded, or there is none (the placeholder shows).
            if (!cfg.textureFile.empty()) {
                // An empty answer means the name is acceptable; otherwise it holds the rest of the
                // sentence for the message.
                const std::string problem = assetNameProblem(cfg.textureFile);
                if (!problem.empty()) return fail(where(kTextureKey, value) + ": the texture name " + problem);
            }
        }
        if (!known && key == kImageDataKey) {
            if (seenImageData) return fail(where(kImageDataKey, value) + " appears twice");
            seenImageData = true;
            if (std::strcmp(value->Name(), "string") != 0 && std::strcmp(value->Name(), "data") != 0)
                return fail(where(kImageDataKey, value) + ": expected <string> or <data>, found <" + value->Name() + ">");
            // GetText() would give only the text before a nested element, so the image would be
            // cut short without notice.
            if (value->FirstChildElement())
                return fail(where(kImageDataKey, value) + ": <" + value->FirstChildElement()->Name() +
                            "> inside the image data");
            const char* text = value->GetText();
            // Checked and decoded when first drawn: a damaged image costs the
            // effect its image, not the whole effect.
            if (text && !trim(text).empty()) {
                // Shared and constant, so copies of the config refer to one string instead of each
                // carrying the whole image text.
                cfg.textureImageData = std::make_shared<const std::string>(text);
                cfg.textureImageDataLine = value->GetLineNum();
            }
        }
        // Anything else (editor settings) is not ours.
    }

    const auto intSeen = [&](IntKey k) { return seenInt[static_cast<int>(k)]; };
    const auto intOf = [&](IntKey k) { return intValue[static_cast<int>(k)]; };
    const auto intWhere = [&](IntKey k) {
        return "key '" + std::string(kIntKeyNames[static_cast<int>(k)]) + "' (line " +
               std::to_string(intLine[static_cast<int>(k)]) + ")";
    };

    // Without a known pool size neither the range check nor the default rate below could be worked
    // out.
    if (!intSeen(IntKey::MaxParticles)) return fail("key 'maxParticles' is missing");
    {
        // A fraction is cut off before the check: 150.9 gives 150, while 0.5 gives 0 and is
        // refused. The message shows the number as it was written.
        const double v = std::trunc(intOf(IntKey::MaxParticles));
        if (v < 1 || v > kMaxParticles)
            return fail(intWhere(IntKey::MaxParticles) + ": " + formatNumber(intOf(IntKey::MaxParticles)) +
                        " is not between 1 and " + std::to_string(kMaxParticles));
        cfg.maxParticles = static_cast<int>(v);
    }
    if (intSeen(IntKey::EmitterType)) {
        const double v = intOf(IntKey::EmitterType);
        // Compared exactly, not cut off as above, so 0.5 is an error and not type 0.
        if (v != 0 && v != 1)
            return fail(intWhere(IntKey::EmitterType) + ": " + formatNumber(v) + " is neither 0 (gravity) nor 1 (radial)");
        cfg.emitterType = static_cast<int>(v);
    }
    // Set outside the branch so that it also follows the default type when the key is absent.
    cfg.radial = cfg.emitterType == 1;
    for (IntKey k : {IntKey::BlendSource, IntKey::BlendDestination}) {
        if (!intSeen(k)) continue;
        const double v = intOf(k);
        // Checked before the conversion to int. A factor missing from the file keeps its default.
        if (!isBlendFactor(v))
            return fail(intWhere(k) + ": " + formatNumber(v) + " is not a GL blend factor");
        (k == IntKey::BlendSource ? cfg.blendFuncSource : cfg.blendFuncDestination) = static_cast<int>(v);
    }
    // Comes after both factors are settled, since either may be a default while the other was
    // read.
    cfg.blend = blendFor(cfg.blendFuncSource, cfg.blendFuncDestination);

    // Without a rate, keep the pool full: one particle per slot per lifespan.
    bool rateGiven = false;
    // Finds the row by its field, so the table can be reordered without touching this.
    for (std::size_t i = 0; i < kFloatKeyCount; ++i)
        if (kFloatKeys[i].member == &ParticleConfig::emissionRate) rateGiven = seenFloat[i];
    if (!rateGiven) {
        // 200 particles living 2 seconds give 100 a second. 10000 living 0.001 seconds would give
        // ten million and are held to the cap. A lifespan of 0 or less gives rate 0, which also
        // avoids the division. The lifespan variance plays no part.
        cfg.emissionRate = cfg.particleLifespan > 0
                               ? static_cast<float>(std::min(cfg.maxParticles / static_cast<double>(cfg.particleLifespan),
                                                             kMaxEmissionRate))
                               : 0.0f;
    }
    return cfg;
}

std::optional<ParticleConfig> loadParticleConfig(const std::filesystem::path& file, std::string* error)
{
    auto fail = [error](std::string message) -> std::optional<ParticleConfig> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::error_code ec;
    // The form with an error code reports a missing or unreadable file through ec instead of
    // throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot read " + file.string() + ": " + ec.message());
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxFileBytes) return fail(file.string() + " is too large (" + std::to_string(size) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open " + file.string());
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The file may have shrunk since its size was taken; only what was really read is parsed, not
    // the zero bytes the buffer was filled with.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // A short read sets the end and fail flags but not bad(), so it goes on to the parser, and
    // only a real read error stops here.
    if (in.bad()) return fail("cannot read " + file.string());
    // Messages from the parser do not name the file, unlike the ones above.
    return parseParticleConfig(bytes, error);
}

}  // namespace engine
