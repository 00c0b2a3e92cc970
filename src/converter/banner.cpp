/*
 * Prints a fixed table of coloured pieces from top to bottom, setting the colours before each
 * text. The tabs that indent the banner lines are rows of their own in 7 on 0, so the blue block
 * starts only after the indentation.
 */
#include "banner.h"

#include <array>
#include <string_view>

#include "consolegraphics.h"

namespace {

// One run of text in one pair of colours; text views a string literal, so a row owns no memory.
struct ColouredText {
  int foreground;
  int background;
  std::string_view text;
};

// Each row sets its colours and writes its text. The four banner lines are
// 50 columns wide, so the yellow-on-blue block is a rectangle.
constexpr std::array<ColouredText, 19> bannerRows{{
    {7, 0, "\t\t"},
    {14, 1, "--------------------------------------------------\n"},
    {7, 0, "\t\t"},
    {14, 1, "Welcome to Tarnwick's simplistic bitmap converter!\n"},
    {7, 0, "\t\t"},
    {14, 1, "                 Version 1.1                      \n"},
    {7, 0, "\t\t"},
    {14, 1, "--------------------------------------------------\n"},
    {7, 0,
     "\n    This program will convert the specified \".bmp\" into an ugly \".cfg\" format.\n\n\n"},
    {15, 0, "\tHow to:"},
    {9, 0, "  1."},
    {7, 0, " I recommend dropping the image file to this program's dir.\n"},
    {9, 0, "\t         2. "},
    {7, 0, "Enter the image's filename.\n"},
    {9, 0, "\t         3. "},
    {7, 0, "Enter the name you would like to save the \".cfg\" as.\n"},
    {9, 0, "\t         4. "},
    {7, 0, "Move the new file into the \"Sauerbraten/zedo-art/\" folder.\n"},
    {14, 0,
     "\n\t*NOTE*- Large images are not reccomended!  They take forever and are\n"
     "\t\timpractical in-game!\n"},
}};

}  // namespace

// The colours of the last row, 14 on 0, stay set on return, and text written next takes them
// unless the caller changes them.
void writeBanner(Console& console) {
  for (const ColouredText& row : bannerRows) {
    txtColor(console, row.foreground, row.background);
    console.write(row.text);
  }
}
