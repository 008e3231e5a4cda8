# The web page from the core: krv-core.js and krv-core.wasm from src/web and the core's
# libraries, and the site's static files beside them in build-web/site (KRV_SITE_DIR).
set(KRV_SITE_DIR ${CMAKE_SOURCE_DIR}/build-web/site CACHE PATH "Where the site is written")

file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/*.cpp)
add_executable(krv-core ${web_sources})
krv_one_unit(krv-core)
target_link_libraries(krv-core PRIVATE krv_jobs)
set(web_exports _krv_free,_krv_option_rows,_krv_parse_seed,_krv_settings_code)
string(APPEND web_exports ,_krv_read_settings_code,_krv_randomize)
# A module for the worker (importScripts) and for node (require). Memory is capped: the worker
# holds the data files and a block cache, never the image.
target_link_options(krv-core PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createKrvCore -sENVIRONMENT=worker,node
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sMAXIMUM_MEMORY=96MB
  -sEXPORTED_FUNCTIONS=${web_exports} -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,WORKERFS
  -lworkerfs.js --embed-file ${CMAKE_SOURCE_DIR}/assets/config@/config)
set_target_properties(krv-core PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${KRV_SITE_DIR})
file(GLOB web_config CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/config/*)
set_property(TARGET krv-core APPEND PROPERTY LINK_DEPENDS ${web_config})

# The page's static files, the layout's texts for its labels (as a script: the page fetches
# nothing), and the service worker, which keeps every file of this build under a name that
# changes with them.
set(web_static index.html style.css page.js worker.js new-image.js)
set(site_outputs)
foreach(name ${web_static})
  add_custom_command(OUTPUT ${KRV_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${name} ${KRV_SITE_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${name})
  list(APPEND site_outputs ${KRV_SITE_DIR}/${name})
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${KRV_SITE_DIR}/layout-texts.js
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/layout-texts.py
          ${CMAKE_SOURCE_DIR}/assets/pack/randomizer.txt > ${KRV_SITE_DIR}/layout-texts.js
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/layout-texts.py ${CMAKE_SOURCE_DIR}/assets/pack/randomizer.txt)
list(APPEND site_outputs ${KRV_SITE_DIR}/layout-texts.js)
set(cached_files ${web_static} layout-texts.js krv-core.js krv-core.wasm)
add_custom_command(OUTPUT ${KRV_SITE_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${KRV_SITE_DIR} "-DFILES=${cached_files}"
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service-worker.js
          -P ${CMAKE_SOURCE_DIR}/cmake/service_worker.cmake
  DEPENDS ${site_outputs} krv-core ${CMAKE_SOURCE_DIR}/web/service-worker.js
          ${CMAKE_SOURCE_DIR}/cmake/service_worker.cmake
  VERBATIM)

# The page as one file for the disk (scripts/single-file-page.py): beside the site, and in the
# Windows download.
set(KRV_SINGLE_PAGE "${KRV_SITE_DIR}/../KRV Randomizer.html" CACHE FILEPATH
    "Where the page as one file is written")
add_custom_command(OUTPUT "${KRV_SINGLE_PAGE}"
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/single-file-page.py ${KRV_SITE_DIR}
          "${KRV_SINGLE_PAGE}"
  DEPENDS ${site_outputs} krv-core ${CMAKE_SOURCE_DIR}/scripts/single-file-page.py
  VERBATIM)
add_custom_target(krv_site ALL DEPENDS ${site_outputs} ${KRV_SITE_DIR}/service-worker.js
                  "${KRV_SINGLE_PAGE}")
