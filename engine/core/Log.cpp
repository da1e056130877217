/*
 * Formats printf-style messages and passes each finished line to standard error and to the trace
 * sink. Two process-wide settings steer this: g_quiet silences standard error only, and g_trace,
 * when set, receives the line regardless.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Trace.h"

namespace engine {

namespace {
bool g_quiet = false;
TraceSink* g_trace = nullptr;

// Tries a stack buffer first and allocates only for longer text: 511 bytes still fit, 512 do not,
// because of the terminator. The first pass consumes a copy of args, since a va_list cannot be
// read twice. A formatting error gives an empty string.
ENGINE_PRINTF(1, 0) std::string vformat(const char* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(n));
    return out;
}
}  // namespace

TraceSink* trace() { return g_trace; }
// The sink is borrowed: it must outlive its use here or be replaced with null first.
void setTrace(TraceSink* sink) { g_trace = sink; }

void setLogQuiet(bool quiet) { g_quiet = quiet; }
bool logQuiet() { return g_quiet; }

ENGINE_PRINTF(1, 0) void logv(const char* fmt, va_list args)
{
    const std::string line = vformat(fmt, args);
    if (!g_quiet) std::fprintf(stderr, "%s\n", line.c_str());
    if (g_trace) g_trace->log(line);
}

void log(const char* fmt, ...)
{
    if (g_quiet && g_trace == nullptr) return;  // nobody reads it: skip the formatting
    va_list args;
    va_start(args, fmt);
    logv(fmt, args);
    va_end(args);
}

void systemLog(const char* tag, const char* text)
{
    if (!g_quiet) std::fprintf(stderr, "%s: %s\n", tag, text);
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

std::string quotedForMessage(std::string_view text)
{
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not compare as control bytes.
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (text.size() > kShown) out += "...";
    out += "'";
    return out;
}

}  // namespace engine
