// The pictures a user may have meant by a name that is not there: the files
// beside it of the same stem with an extension of a picture format the
// program reads, as "pixelvane arrow" means "arrow.png".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pixelvane {

// The files that open of `missing`'s folder and stem with the extensions
// ".bmp", ".png", ".jpg", ".jpeg", ".gif" and ".webp" (each in small letters
// and in capitals), in that order, leaving out `missing` itself; at most
// `most` of them, as messages show names.
std::vector<std::string> similarPictureNames(const std::filesystem::path& missing,
                                             std::size_t most);

// "; did you mean "arrow.png"?", or with more names "; did you mean
// "arrow.png", "arrow.jpg" or "arrow.gif"?"; empty for no names.
std::string didYouMean(const std::vector<std::string>& names);

}  // namespace pixelvane
