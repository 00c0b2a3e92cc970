// libspng's bare decode of each PNG named on the command line, into RGBA8
// memory that is dropped: the yardstick for Pixelvane's PNG conversion in
// bench/formats.sh. It is never installed or shipped.
#include <spng.h>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
  int status = 0;
  for (int n = 1; n < argc; ++n) {
    std::FILE* file = std::fopen(argv[n], "rb");
    if (file == nullptr) {
      std::perror(argv[n]);
      status = 1;
      continue;
    }
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_file(context, file);
    std::size_t size = 0;
    int error = spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
    std::unique_ptr<unsigned char[]> pixels;
    if (error == 0) {
      pixels.reset(new unsigned char[size]);
      error = spng_decode_image(context, pixels.get(), size, SPNG_FMT_RGBA8, 0);
    }
    if (error != 0) {
      std::fprintf(stderr, "%s: %s\n", argv[n], spng_strerror(error));
      status = 1;
    }
    spng_ctx_free(context);
    std::fclose(file);
  }
  return status;
}
