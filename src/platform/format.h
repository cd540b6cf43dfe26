#pragma once

#include <string>

namespace travolinde {

// printf into a string of whatever length the text needs.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
format(const char* pattern, ...);

} // namespace travolinde
