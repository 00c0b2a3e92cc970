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
    // A whole row at a time, without an early exit inside it, so that the
    // compiler can scan it in wide steps.
    unsigned any = 0;
    for (const Pixel& pixel : picture.row(y)) any |= pixel.Alpha;
    if (any != 0) return true;
  }
  return false;
}
