// Running a helper program of the desktop (update-mime-database and the like) to its end.
#pragma once

#include <string>
#include <vector>

namespace skribo {

// Runs arguments[0], searched on PATH, with the rest as its arguments, standard input and
// output on /dev/null, and waits for it. Returns its exit status; when it could not start, was
// killed by a signal or failed, whyNot says so (with what it wrote to standard error) and the
// result is not 0.
int RunTool(const std::vector<std::string>& arguments, std::string& whyNot);

}  // namespace skribo
