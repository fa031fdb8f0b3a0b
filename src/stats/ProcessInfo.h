#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stats {

// Processor-type codes.
inline constexpr std::int32_t CPU_ARCH_ABI64 = 0x1000000;
inline constexpr std::int32_t CPU_TYPE_ANY = -1;
inline constexpr std::int32_t CPU_TYPE_X86 = 7;
inline constexpr std::int32_t CPU_TYPE_I386 = CPU_TYPE_X86;
inline constexpr std::int32_t CPU_TYPE_X86_64 = CPU_TYPE_X86 | CPU_ARCH_ABI64;
inline constexpr std::int32_t CPU_TYPE_ARM = 12;
inline constexpr std::int32_t CPU_TYPE_ARM64 = CPU_TYPE_ARM | CPU_ARCH_ABI64;
inline constexpr std::int32_t CPU_TYPE_POWERPC = 18;
inline constexpr std::int32_t CPU_TYPE_POWERPC64 = CPU_TYPE_POWERPC | CPU_ARCH_ABI64;

// One process.
struct ProcessInfo {
    std::int64_t pid = 0;
    std::int64_t ppid = 0;
    std::int64_t pgid = 0;
    std::int64_t uid = 0;      // effective user id
    std::string command;       // the kernel's short command name
    std::int32_t arch = CPU_TYPE_ANY;
    std::int32_t status = 0;   // the kernel's state letter ('R', 'S', ...) as its code
};

// The process list, read from the numeric entries of <root>/proc.
class ProcessAPI {
public:
    // One record per process in directory order; empty when the process table cannot be read.
    static std::vector<ProcessInfo> list(const std::string& root = "/");

private:
    static std::int32_t arch(std::int64_t pid, const std::string& root);
};

}  // namespace stats
