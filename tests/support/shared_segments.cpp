/*
 * Reads the kernel's table of System V shared memory and returns the rows a given process created.
 * Columns are found by their headings, not by fixed positions.
 */
#include "shared_segments.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

std::vector<SharedSegmentRow> SharedSegmentsMadeBy(pid_t pid)
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line);
    std::istringstream header(line);
    std::vector<std::string> names;
    for (std::string name; header >> name;)
        names.push_back(name);
    // Gives names.size() for a heading that is not there. With the headings "key shmid size cpid",
    // size is 2 and rss is 4, which is past the end of a four-value row.
    const auto column = [&](const char* name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return i;
        return names.size();
    };
    const std::size_t id = column("shmid"), size = column("size"), creator = column("cpid"),
                      attached = column("nattch"), resident = column("rss");
    std::vector<SharedSegmentRow> found;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::vector<std::string> values;
        for (std::string value; fields >> value;)
            values.push_back(value);
        // A row too short to name its creator is dropped, even for pid 0.
        if (creator >= values.size() || (pid != 0 && values[creator] != std::to_string(pid)))
            continue;
        SharedSegmentRow row;
        // An absent column gives an empty id or a zero and does not lose the row.
        row.id = id < values.size() ? values[id] : "";
        row.bytes = size < values.size() ? std::strtoull(values[size].c_str(), nullptr, 10) : 0;
        row.attached = attached < values.size() ? std::atoi(values[attached].c_str()) : 0;
        row.resident = resident < values.size() ? std::strtoull(values[resident].c_str(), nullptr, 10) : 0;
        found.push_back(row);
    }
    return found;
}

}  // namespace testing_support
