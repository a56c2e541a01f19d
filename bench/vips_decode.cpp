// measure's benchmark's peer (bench/measure.sh): libvips decodes a whole
// image at full size into memory, as a program reading it must, and nothing
// more.
#include <vips/vips.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 2 || VIPS_INIT(argv[0]) != 0) return 2;
  VipsImage* image = vips_image_new_from_file(argv[1], "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  if (image == nullptr) return 1;
  std::size_t bytes = 0;
  void* memory = vips_image_write_to_memory(image, &bytes);
  g_object_unref(image);
  if (memory == nullptr) return 1;
  std::printf("%zu bytes\n", bytes);
  g_free(memory);
  return 0;
}
