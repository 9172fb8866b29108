// Handing a URL or a file path to another program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

class Form;

// Opens the target with `browserProgram` when `browserChoice` is 1,
// otherwise with its default handler. Returns what could not be started.
std::optional<LaunchFailure> LaunchInBrowser(const Form* owner, const std::string& target, std::int32_t browserChoice,
                                             const std::string& browserProgram);
// Opens the target with its default handler.
std::optional<LaunchFailure> OpenWithShell(const Form* owner, const std::string& target);
