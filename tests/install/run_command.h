#pragma once

// Another program run to the end, its output kept.

#include <string>
#include <utility>
#include <vector>

struct CommandResult {
    int exitStatus = -1;  // -1: it did not start or did not exit normally
    std::string out;
    std::string err;
};

// Runs arguments[0] (looked up on PATH) with the arguments, with these environment variables set
// on top of this process's own, stdin empty.
CommandResult RunCommand(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// What a command printed, a line at a time.
std::vector<std::string> Lines(const std::string& text);
