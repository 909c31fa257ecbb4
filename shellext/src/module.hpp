// Module-wide state of the library and its one error convention: code inside the module throws,
// and every COM method or export that can meet an exception turns it into an HRESULT.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "shellext/com.hpp"

namespace qx {

// A failing HRESULT carried as an exception, with its text.
class HresultError : public std::runtime_error {
 public:
  HresultError(HRESULT code, const std::string& message) : std::runtime_error(message), code_(code) {}
  HRESULT code() const { return code_; }

 private:
  HRESULT code_;
};

// Call only inside a catch block: the HRESULT for the exception being handled.
HRESULT exception_to_hresult();

// Every object of the library counts itself here while it lives; locks count too.
void object_count_increment();
void object_count_decrement();  // never below zero
std::int32_t object_count();

// The registration exports' error text: appended to with "; " between messages.
std::string& last_error_text();
void set_last_error_text(const std::string& message);

// "0x" and eight upper-case hexadecimal digits.
std::string format_hresult(HRESULT hr);

}  // namespace qx
