# libcue as the tests' reference for the cue reader (tests/reference); the core does not link it.
pkg_check_modules(LIBCUE REQUIRED IMPORTED_TARGET libcue)
add_library(krv_cue_reference STATIC ${CMAKE_SOURCE_DIR}/tests/reference/libcue_reference.cpp)
target_include_directories(krv_cue_reference PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(krv_cue_reference PUBLIC krv_image PkgConfig::LIBCUE)
