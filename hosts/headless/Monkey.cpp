#include "hosts/headless/Monkey.h"

#include <cstdio>

namespace headless {
int runMonkey(const Options&, TraceWriter&)
{
    std::fprintf(stderr, "quizzaro: the monkey is not available in this build\n");
    return 1;
}
}  // namespace headless
