// The enciphered resource pack that carries the window's layouts, icon and pictures.
#pragma once

#include <filesystem>

#include "resources/pack_cipher.h"
#include "resources/zip_file.h"

// Looked up like every file of Resources/ (platform/resource_lookup.h).
inline constexpr char pack_file_name[] = "randomizer.dat";

class Resource {
  public:
    // The pack, deciphered and opened on first use from the first randomizer.dat of the
    // resource lookup, and kept until the process ends.
    // Throws the pack's messages; a failed load leaves nothing behind and the next call
    // tries again. Main thread only. The misspelt name is the established one and is kept on
    // purpose (see docs/DEVELOPING.md).
    static zip_file* get_instane();
    // The file the pack is read from: the test override, else the lookup above.
    static std::filesystem::path pack_path();

    // Test only: reads the pack from path at the next load instead of the usual lookup.
    static void set_pack_path(const std::filesystem::path& path);
    // Test only: drops the loaded pack and the path override, back to the first-use state.
    static void reset_for_tests();

  private:
    static zip_file* instance;
};
