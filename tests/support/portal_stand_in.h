#pragma once

// What the parts of the stand-in program share (see portal_stand_in.cpp for its modes).

#include <systemd/sd-bus.h>

#include <map>
#include <string>

namespace stand_in {

// Appends one line to the record file the test named, if any.
void Record(const std::string& line);

// The portal itself (org.freedesktop.portal.Desktop), answering each Screenshot call as
// options["--answer"] says, with pictures made as options["--picture"] says. Returns when the bus
// goes or the answer is to leave it; the exit status.
int RunPortal(sd_bus* bus, const std::map<std::string, std::string>& options);

}  // namespace stand_in
