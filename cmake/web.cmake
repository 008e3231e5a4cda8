# The web page from the core: krv-core.js (the wasm inside it) from src/web and the core's
# libraries, and the site's static files beside it in build-web/site (KRV_SITE_DIR).
set(KRV_SITE_DIR ${CMAKE_SOURCE_DIR}/build-web/site CACHE PATH "Where the site is written")

# What the site may load: its own files, and no connection at all once loaded. The service
# worker alone fetches (the site's own files, into its cache). Sent as a header (_headers,
# scripts/serve-web.sh) and, for hosts that send none, as the page's <meta>: a worker takes
# only its own response's header.
set(KRV_PAGE_POLICY "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'none'; worker-src 'self'; style-src 'self'; img-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'")
string(REPLACE "connect-src 'none'" "connect-src 'self'" KRV_SERVICE_WORKER_POLICY
       "${KRV_PAGE_POLICY}")

file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/*.cpp)
add_executable(krv-core ${web_sources})
krv_one_unit(krv-core)
target_link_libraries(krv-core PRIVATE krv_jobs)
set(web_exports _krv_free,_krv_option_rows,_krv_parse_seed,_krv_settings_code)
string(APPEND web_exports ,_krv_read_settings_code,_krv_check_pick,_krv_randomize)
# A module for the worker (importScripts) and for node (require). The wasm is inside the
# script, so that the worker loads it as a script and needs no connection. Memory is capped:
# the worker holds the data files and a block cache, never the image.
target_link_options(krv-core PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createKrvCore -sENVIRONMENT=worker,node -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sMAXIMUM_MEMORY=96MB
  -sEXPORTED_FUNCTIONS=${web_exports} -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  --embed-file ${CMAKE_SOURCE_DIR}/assets/config@/config)
set_target_properties(krv-core PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${KRV_SITE_DIR})
file(GLOB web_config CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/config/*)
set_property(TARGET krv-core APPEND PROPERTY LINK_DEPENDS ${web_config})

# The page's static files, the layout's texts for its labels (as a script: the page fetches
# nothing), and the service worker, which keeps every file of this build under a name that
# changes with them.
set(web_static style.css page.js worker.js new-image.js manifest.webmanifest)
set(site_outputs)
foreach(name ${web_static})
  add_custom_command(OUTPUT ${KRV_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${name} ${KRV_SITE_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${name})
  list(APPEND site_outputs ${KRV_SITE_DIR}/${name})
endforeach()
# The page with its policy.
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${KRV_SITE_DIR}/index.html @ONLY)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${KRV_SITE_DIR}/layout-texts.js
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/layout-texts.py
          ${CMAKE_SOURCE_DIR}/assets/pack/randomizer.txt > ${KRV_SITE_DIR}/layout-texts.js
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/layout-texts.py ${CMAKE_SOURCE_DIR}/assets/pack/randomizer.txt)
list(APPEND site_outputs ${KRV_SITE_DIR}/layout-texts.js)
# The icons of the installed page and the favicon, from the program's icon by krv-icon, built
# here as for the desktop and run by node (NODERAWFS: the build's own files; the wasm inside
# the script). Node is named here: the toolchain's emulator line passes options today's node
# refuses.
add_executable(krv-icon ${CMAKE_SOURCE_DIR}/tools/krv-icon/main.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/stb-include)
file(CREATE_LINK /usr/include/stb ${CMAKE_BINARY_DIR}/stb-include/stb SYMBOLIC)
target_include_directories(krv-icon SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/stb-include)
target_link_options(krv-icon PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1
                    -sALLOW_MEMORY_GROWTH=1)
find_program(KRV_NODE NAMES node nodejs REQUIRED)
set(icon_source ${CMAKE_SOURCE_DIR}/assets/pack/icon.png)
set(site_icons)
foreach(icon icon-192.png:192 icon-512.png:512 favicon.ico:32)
  string(REPLACE ":" ";" icon ${icon})
  list(GET icon 0 name)
  list(GET icon 1 size)
  add_custom_command(OUTPUT ${KRV_SITE_DIR}/${name}
    COMMAND ${KRV_NODE} $<TARGET_FILE:krv-icon> ${icon_source} ${size} ${KRV_SITE_DIR}/${name}
    DEPENDS krv-icon ${icon_source}
    COMMENT "Making the site's ${name}")
  list(APPEND site_outputs ${KRV_SITE_DIR}/${name})
  list(APPEND site_icons ${name})
endforeach()
set(cached_files index.html ${web_static} layout-texts.js krv-core.js ${site_icons})
add_custom_command(OUTPUT ${KRV_SITE_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${KRV_SITE_DIR} "-DFILES=${cached_files}"
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js
          -P ${CMAKE_SOURCE_DIR}/cmake/service_worker.cmake
  DEPENDS ${site_outputs} ${KRV_SITE_DIR}/index.html krv-core
          ${CMAKE_SOURCE_DIR}/web/service-worker.js ${CMAKE_SOURCE_DIR}/cmake/service_worker.cmake
  VERBATIM)
# The headers a static host sends with each file (Netlify's and Cloudflare Pages' _headers),
# which scripts/serve-web.sh sends too.
set(served_files ${cached_files} service-worker.js)
add_custom_command(OUTPUT ${KRV_SITE_DIR}/_headers
  COMMAND ${CMAKE_COMMAND} -DOUT=${KRV_SITE_DIR}/_headers "-DFILES=${served_files}"
          "-DPAGE_POLICY=${KRV_PAGE_POLICY}" "-DSERVICE_WORKER_POLICY=${KRV_SERVICE_WORKER_POLICY}"
          -P ${CMAKE_SOURCE_DIR}/cmake/site_headers.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/site_headers.cmake ${CMAKE_SOURCE_DIR}/cmake/web.cmake
  VERBATIM)

# The page as one file for the disk (scripts/single-file-page.py): beside the site, and in the
# Windows download.
set(KRV_SINGLE_PAGE "${KRV_SITE_DIR}/../KRV Randomizer.html" CACHE FILEPATH
    "Where the page as one file is written")
add_custom_command(OUTPUT "${KRV_SINGLE_PAGE}"
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/single-file-page.py ${KRV_SITE_DIR}
          "${KRV_SINGLE_PAGE}"
  DEPENDS ${site_outputs} ${KRV_SITE_DIR}/index.html krv-core
          ${CMAKE_SOURCE_DIR}/scripts/single-file-page.py
  VERBATIM)
add_custom_target(krv_site ALL DEPENDS ${site_outputs} ${KRV_SITE_DIR}/service-worker.js
                  ${KRV_SITE_DIR}/_headers "${KRV_SINGLE_PAGE}")
