#pragma once

#include <string>
#include <string_view>

namespace fuzzsupport {

// A folder of the fuzz run's own, made on first use and removed at exit.
const std::string& scratchFolder();

// Writes the file below the scratch folder, making its parent folders.
void writeFile(const std::string& relative, std::string_view content);
void removeFile(const std::string& relative);

// Stops the run with a message: the fuzzer keeps the input that led here.
[[noreturn]] void fail(const char* what);

}  // namespace fuzzsupport
