// The one translation unit that holds stb_image's implementation.
//
// Only the decoders of the pictures the program reads: the pack's are PNG, and PNM is what the
// loader's own tests use. The others of Debian's copy (JPEG, BMP, GIF, PSD, TGA, HDR, PIC) are
// left out: fuzzing found faults in them (an index past a Huffman table in JPEG), and no picture
// needs them.
#define STBI_ONLY_PNG
#define STBI_ONLY_PNM
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
