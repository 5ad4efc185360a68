// The image decoder used by the picture tests.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
