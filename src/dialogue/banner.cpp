/*
 * Prints the start-up text by walking a constant table from top to bottom, setting each row's
 * colours before writing its text to the console.
 */
#include "banner.h"

#include <array>
#include <string_view>

#include "consolegraphics.h"

namespace pixelvane {

namespace {

using enum Colour;

// One run of text in a single colour pair. A screen line that changes colour is split over several
// rows, as where a black tab row indents each blue banner line.
struct ColouredText {
  Colour foreground;
  Colour background;
  // Holds its own line breaks, since none are added on writing; it views a string literal, which
  // outlives the table.
  std::string_view text;
};

// Each row sets its colours and writes its text. The four banner lines are
// 50 columns wide, so the yellow-on-blue block is a rectangle.
constexpr std::array<ColouredText, 19> kBannerRows{{
    {LightGrey, Black, "\t\t"},
    {Yellow, Blue, "--------------------------------------------------\n"},
    {LightGrey, Black, "\t\t"},
    {Yellow, Blue, "Welcome to Tarnwick's simplistic bitmap converter!\n"},
    {LightGrey, Black, "\t\t"},
    {Yellow, Blue, "                 Version 1.1                      \n"},
    {LightGrey, Black, "\t\t"},
    {Yellow, Blue, "--------------------------------------------------\n"},
    {LightGrey, Black,
     "\n    This program will convert the specified \".bmp\" into an ugly \".cfg\" format.\n\n\n"},
    {BrightWhite, Black, "\tHow to:"},
    {LightBlue, Black, "  1."},
    {LightGrey, Black, " I recommend dropping the image file to this program's dir.\n"},
    {LightBlue, Black, "\t         2. "},
    {LightGrey, Black, "Enter the image's filename.\n"},
    {LightBlue, Black, "\t         3. "},
    {LightGrey, Black, "Enter the name you would like to save the \".cfg\" as.\n"},
    {LightBlue, Black, "\t         4. "},
    {LightGrey, Black, "Move the new file into the \"Sauerbraten/zedo-art/\" folder.\n"},
    {Yellow, Black,
     "\n\t*NOTE*- Large images are not reccomended!  They take forever and are\n"
     "\t\timpractical in-game!\n"},
}};

}  // namespace

void writeBanner(Console& console) {
  for (const ColouredText& row : kBannerRows) {
    // Colours must be set before the text they apply to. The last pair set here is yellow on
    // black, so later output needs its own call.
    txtColor(console, row.foreground, row.background);
    console.write(row.text);
  }
}

}  // namespace pixelvane
