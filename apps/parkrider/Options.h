#pragma once
#include <string>
#include <vector>

#include "engine/app/RunOptions.h"

namespace parkrider {

/// Bad command line; the message is the one line printed on stderr.
struct UsageError {
    std::string message;
};

/// Parses the command line (without argv[0]); throws UsageError.
engine::RunOptions parseOptions(const std::vector<std::string>& args);

/// The usage text for --help.
const char* usageText();

} // namespace parkrider
