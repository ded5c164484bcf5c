#pragma once
// Starts one of the program's helpers (the drive probe, the folder lister) holding nothing of
// the program's: a stream socket as its descriptor 0, /dev/null for its output, no other
// descriptor but one it is given to share (no display connection, no lock file, no store),
// every signal at its default and unblocked, an empty environment.
#include <string>

namespace dravik::process {

struct Helper {
    int pid = -1;
    int fd = -1; // the program's end of the socket: non-blocking, closed on exec
};

// The helper of that name beside the running program, where the program always looks for its
// helpers; the bare name when the program's own path cannot be read.
std::string helperBeside(const char *name);

// 0 and the helper started, or the errno of what failed (nothing is left open then). A
// `shared` descriptor, if any, is the helper's descriptor 3.
int startHelper(const std::string &path, const char *name, Helper &out, int shared = -1);

} // namespace dravik::process
