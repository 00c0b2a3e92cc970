/*
 * Tests noColor for null before reading its first character, so a null pointer allows colours.
 */
#include "standard_output.h"

bool coloursWanted(bool outputShowsColours, const char* noColor) {
  return outputShowsColours && (noColor == nullptr || noColor[0] == '\0');
}
