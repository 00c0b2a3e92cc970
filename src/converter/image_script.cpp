#include "image_script.h"

std::string scriptOpening(int width, bool drawalpha, std::string_view lineBreak,
                          const DataLineForm& form) {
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
  text += form.opening;
  return text;
}

PictureScan scanPicture(const Bitmap& picture) {
  PictureScan scan;
  unsigned any = 0;
  for (int y = 0; y < picture.height(); ++y) {
    // The lengths come from the same table the groups are written from, so
    // the total is the data line's exact length without writing a digit.
    std::uint64_t rowBytes = 0;
    for (const Pixel& pixel : picture.row(y)) {
      any |= pixel.Alpha;
      rowBytes += groupLength(pixel);
    }
    scan.groupBytes += rowBytes;
  }
  scan.drawalpha = any != 0;
  return scan;
}

bool pictureHasAlpha(const Bitmap& picture) { return scanPicture(picture).drawalpha; }
