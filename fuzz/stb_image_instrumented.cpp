// The image decoder compiled into the image and video fuzz targets, so that the sanitizers and
// the coverage feedback see inside it. The game links the same header's code from the system
// library; this copy takes precedence in the fuzz executables.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
