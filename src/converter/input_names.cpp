/*
 * Completes typed names by appending an extension; only the picture's name is checked first.
 */
#include "input_names.h"

std::string bitmapNameFor(std::string typed) {
  constexpr std::string_view extension = ".bmp";
  if (typed.size() <= extension.size() || !typed.ends_with(extension)) typed += extension;
  return typed;
}

std::string scriptNameFor(const std::string& typed) { return typed + ".cfg"; }
