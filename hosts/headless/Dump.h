#pragma once
// The running scene's nodes as the trace's "dump" event describes them.

#include <nlohmann/json.hpp>

namespace engine {
class Scene;
}

namespace headless {
nlohmann::ordered_json dumpScene(engine::Scene& scene);
}
