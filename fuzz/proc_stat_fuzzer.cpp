// The stat parser answers for every text without reading outside it, and finds the fields after
// the last ')' however the command name looks.
#include "fuzz_check.h"
#include "platform/linux/proc_fs.h"

#include <string>

using namespace pilvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<ProcFs::ProcessStat> parsed = ProcFs::parseStat(text);
    if (!parsed) {
        return 0;
    }
    // The same fields behind another command name parse the same.
    const std::size_t close = text.rfind(')');
    Fuzz::require(close != std::string::npos, "a parsed stat has a command name");
    const std::optional<ProcFs::ProcessStat> renamed = ProcFs::parseStat("1 (a) b)" + text.substr(close));
    Fuzz::require(renamed && renamed->state == parsed->state && renamed->startTicks == parsed->startTicks,
                  "the fields do not depend on the command name");
    return 0;
}
