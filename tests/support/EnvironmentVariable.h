// Sets an environment variable for one test and puts the old value back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace skribo::test {

class TEnvironmentVariable {
 public:
  // value nullopt unsets the variable.
  TEnvironmentVariable(std::string name, const std::optional<std::string>& value)
      : Name(std::move(name)) {
    if (const char* old = std::getenv(Name.c_str())) Old = old;
    if (value)
      ::setenv(Name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(Name.c_str());
  }
  ~TEnvironmentVariable() {
    if (Old)
      ::setenv(Name.c_str(), Old->c_str(), 1);
    else
      ::unsetenv(Name.c_str());
  }
  TEnvironmentVariable(const TEnvironmentVariable&) = delete;
  TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

 private:
  std::string Name;
  std::optional<std::string> Old;
};

}  // namespace skribo::test
