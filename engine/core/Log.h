#pragma once
// The debug log: printf-style lines, no levels, never written to a file by
// the engine. Lines go to standard error (unless quiet) and to the trace.

#include <cstdarg>
#include <string>
#include <string_view>

namespace engine {

#if defined(__GNUC__)
#define ENGINE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ENGINE_PRINTF(fmt, args)
#endif

void log(const char* format, ...) ENGINE_PRINTF(1, 2);
void logv(const char* format, va_list args);

// The platform's system log with a tag (on Android its log; here stderr).
void systemLog(const char* tag, const char* text);

// Standard-error output of debug lines; the trace gets them either way.
void setLogQuiet(bool quiet);
[[nodiscard]] bool logQuiet();

// printf into a std::string.
std::string format(const char* format, ...) ENGINE_PRINTF(1, 2);

// Outside text shown in a message: in single quotes, its first 40 bytes,
// control bytes as '?', "..." when cut.
std::string quotedForMessage(std::string_view text);

}  // namespace engine
