// The one translation unit that holds stb_image_resize's implementation,
// built without the project's warnings: the header is someone else's code.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>
