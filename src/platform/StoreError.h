// The base of the errors of the program's stores (the INI files, the registry store) and of the
// file operations under them.
#pragma once

#include <stdexcept>
#include <string>

namespace skribo {

// The message, the errno of the failing call (0 when the system did not fail) and the kind's
// name, which error boxes show.
class TStoreError : public std::runtime_error {
 public:
  explicit TStoreError(const std::string& message, int errorCode = 0)
      : std::runtime_error(message), ErrorCode_(errorCode) {}

  int ErrorCode() const noexcept { return ErrorCode_; }
  virtual const char* KindName() const noexcept { return "TStoreError"; }

 private:
  int ErrorCode_;
};

}  // namespace skribo
