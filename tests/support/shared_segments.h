#pragma once

// The System V shared-memory segments that exist now, as /proc/sysvipc/shm lists them: a segment
// marked for removal is listed until the last process attached to it lets go.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

struct SharedSegmentRow {
    std::string id;
    std::size_t bytes = 0;
    int attached = 0;          // how many processes have it attached
    std::size_t resident = 0;  // the bytes of it that have pages
};

// The segments the process pid created; pid 0: every segment.
std::vector<SharedSegmentRow> SharedSegmentsMadeBy(pid_t pid);

}  // namespace testing_support
