/*
 * Runs skribo-reg: a lone --version prints the version; other arguments, without the program name,
 * go to RunRegCommand.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/RegCommand.h"
#include "platform/Registry.h"
#include "version/Version.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "skribo-reg " << skribo::SkriboVersion << "\n";
    return 0;
  }
  // An escaping exception becomes an ERROR line and exit code 1.
  try {
    return skribo::RunRegCommand(args, std::cout, std::cerr, skribo::DefaultRegistryFolder());
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << "\n";
    return 1;
  }
}
