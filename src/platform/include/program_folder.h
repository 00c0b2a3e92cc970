// The folder the running program's own file is in, where a user who follows
// the banner's advice puts the pictures.
#pragma once

#include <filesystem>

namespace pixelvane {

// An absolute path; empty when the system does not say.
std::filesystem::path programFolder();

}  // namespace pixelvane
