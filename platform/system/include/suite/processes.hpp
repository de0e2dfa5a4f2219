// Running processes, as the suite's programs look them up by executable name.
#pragma once
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace suite {

struct ProcessInfo {
    pid_t pid = 0;
    std::string name;  // executable name: the kernel's short name or the first argument's file name
};

// Every live process readable under /proc (an unreadable entry, or a process that has
// ended and waits to be reaped, is skipped).
std::vector<ProcessInfo> list_processes();

// True when `process_name` is the program `wanted` ("tornik.exe"), ignoring letter case;
// a native name without ".exe" ("tornik") matches as well, and a Windows path in the
// first argument counts by its file name.
bool process_name_matches(std::string_view process_name, std::string_view wanted);

// Processes of the program `wanted` (see process_name_matches).
std::vector<pid_t> find_processes(std::string_view wanted);

// Raises a process's scheduling priority (the "high" class: nice -10). False when it
// is not allowed or the process is gone; nothing else happens then.
bool raise_priority(pid_t pid);

}  // namespace suite
