# The installed layout (prefix/bin, prefix/share/krv-randomizer, menu entry, icons, software-centre
# data, manual pages) and the Debian package CPack makes from it.

set(KRV_HOMEPAGE "https://krv-randomizer.example.org" CACHE STRING "Project home page")
set(KRV_SCREENSHOT_URL "${KRV_HOMEPAGE}/docs/screenshot.png" CACHE STRING
    "Where software centres fetch the screenshot (docs/screenshot.png of the repository)")
set(KRV_MAINTAINER "KRV Randomizer developers <maintainers@krv-randomizer.example.org>" CACHE STRING
    "Package maintainer")
set(KRV_APPSTREAM_ID "org.example.krv_randomizer")
# The release of PROJECT_VERSION, as the software centre and the package changelog show it.
set(KRV_RELEASE_DATE "2026-12-16")
set(KRV_CHANGELOG_DATE "Wed, 16 Dec 2026 00:00:00 +0000")

# The code looks for its data in ../share/krv-randomizer from its own folder.
set(KRV_INSTALL_BIN_DIR bin)
set(KRV_INSTALL_DATA_DIR share/krv-randomizer)
set(KRV_INSTALL_DOC_DIR share/doc/krv-randomizer)
set(KRV_SHARE_STAGE_DIR ${CMAKE_BINARY_DIR}/share)

set(krv_share_outputs)

# A gzipped copy of a generated file, as Debian wants documentation.
function(krv_gzip in out)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -P ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${in} ${CMAKE_SOURCE_DIR}/cmake/gzip_file.cmake)
endfunction()

# Manual page of krvrand: synopsis and options come from its --help.
set(krvrand_man ${KRV_SHARE_STAGE_DIR}/man/krvrand.1)
add_custom_command(
  OUTPUT ${krvrand_man}
  COMMAND ${CMAKE_COMMAND} -DKRVRAND=$<TARGET_FILE:krvrand>
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/assets/man/krvrand.1.in
          -DEXPLAINED=${CMAKE_SOURCE_DIR}/assets/man/krvrand-options.txt -DOUT=${krvrand_man}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/krvrand_man.cmake
  DEPENDS krvrand ${CMAKE_SOURCE_DIR}/assets/man/krvrand.1.in
          ${CMAKE_SOURCE_DIR}/assets/man/krvrand-options.txt
          ${CMAKE_SOURCE_DIR}/cmake/krvrand_man.cmake
  COMMENT "Writing the manual page of krvrand")
krv_gzip(${krvrand_man} ${krvrand_man}.gz)
list(APPEND krv_share_outputs ${krvrand_man} ${krvrand_man}.gz)
install(FILES ${krvrand_man}.gz DESTINATION share/man/man1)

configure_file(assets/debian/changelog.in ${KRV_SHARE_STAGE_DIR}/doc/changelog @ONLY)
krv_gzip(${KRV_SHARE_STAGE_DIR}/doc/changelog ${KRV_SHARE_STAGE_DIR}/doc/changelog.gz)
list(APPEND krv_share_outputs ${KRV_SHARE_STAGE_DIR}/doc/changelog.gz)
install(FILES ${KRV_SHARE_STAGE_DIR}/doc/changelog.gz assets/debian/copyright
        DESTINATION ${KRV_INSTALL_DOC_DIR})

install(TARGETS krvrand RUNTIME DESTINATION ${KRV_INSTALL_BIN_DIR})
install(FILES ${KRV_RESOURCES_DIR}/randomizer.dat ${config_inputs}
        DESTINATION ${KRV_INSTALL_DATA_DIR})

if(KRV_BUILD_APP)
  install(TARGETS krv-randomizer RUNTIME DESTINATION ${KRV_INSTALL_BIN_DIR})

  configure_file(assets/man/krv-randomizer.6.in ${KRV_SHARE_STAGE_DIR}/man/krv-randomizer.6 @ONLY)
  krv_gzip(${KRV_SHARE_STAGE_DIR}/man/krv-randomizer.6
           ${KRV_SHARE_STAGE_DIR}/man/krv-randomizer.6.gz)
  list(APPEND krv_share_outputs ${KRV_SHARE_STAGE_DIR}/man/krv-randomizer.6.gz)
  install(FILES ${KRV_SHARE_STAGE_DIR}/man/krv-randomizer.6.gz DESTINATION share/man/man6)

  install(FILES assets/desktop/krv-randomizer.desktop DESTINATION share/applications)
  configure_file(assets/desktop/krv-randomizer.metainfo.xml.in
                 ${KRV_SHARE_STAGE_DIR}/krv-randomizer.metainfo.xml @ONLY)
  install(FILES ${KRV_SHARE_STAGE_DIR}/krv-randomizer.metainfo.xml DESTINATION share/metainfo)

  # Every icon size comes from the one source picture.
  set(KRV_ICON_SOURCE ${CMAKE_SOURCE_DIR}/assets/pack/icon.png)
  add_executable(krv-icon tools/krv-icon/main.cpp)
  foreach(size 48 128 256)
    set(icon ${KRV_SHARE_STAGE_DIR}/icons/${size}x${size}/krv-randomizer.png)
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KRV_SHARE_STAGE_DIR}/icons/${size}x${size}
      COMMAND krv-icon ${KRV_ICON_SOURCE} ${size} ${icon}
      DEPENDS krv-icon ${KRV_ICON_SOURCE}
      COMMENT "Making the ${size} pixel icon")
    list(APPEND krv_share_outputs ${icon})
    install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

add_custom_target(krv_share_files ALL DEPENDS ${krv_share_outputs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME krv-randomizer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KRV Randomizer developers")
set(CPACK_PACKAGE_CONTACT ${KRV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "randomizer for the PlayStation game Korvane")
# Lines of at most 80 characters, as Debian wants the extended description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "KRV Randomizer rewrites the game data of Korvane inside the player's own CD\n"
  "image, so that every playthrough meets new creatures, techniques,\n"
  "vexolutions, models and music, and can still be finished. The same seed and\n"
  "options always give the same game. It comes as a window (krv-randomizer) and\n"
  "a command line program (krvrand).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KRV_MAINTAINER})
# utils, not games: Debian keeps games for programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KRV_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS mame-tools)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
