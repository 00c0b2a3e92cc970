#include "image_script.h"

std::string scriptOpening(int width, bool drawalpha, std::string_view lineBreak) {
  std::string text =
      "echo \"^f1This image was converted using ^f7Tarnwick's ^f1Pixelvane(ver.^f1.1^f1).\"";
  text += lineBreak;
  text += "imgwidth = ";
  text += std::to_string(width);
  text += lineBreak;
  if (drawalpha) {
    text += "drawalpha = 1";
    text += lineBreak;
  }
  text += "imgdata = [ ";
  return text;
}

bool pictureHasAlpha(const Bitmap& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y).Alpha != 0) return true;
    }
  }
  return false;
}
