# The web build (emscripten): the system's code, the virtual PC and the web host, with the
# shipped files and the icon that a native build made (TESSIVAR_NATIVE_BUILD_DIR) and the PC
# font, as one page's site in ${CMAKE_BINARY_DIR}/site.
set(TESSIVAR_NATIVE_BUILD_DIR "" CACHE PATH "A native build with its shipped files (run/) and icons (icons/)")
set(TESSIVAR_DATA_DIR ${TESSIVAR_NATIVE_BUILD_DIR}/run)
set(icon ${TESSIVAR_NATIVE_BUILD_DIR}/icons/tessivar-64.png)
set(TESSIVAR_WEB_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH "The PC font (PSF, gzipped)")
if(NOT EXISTS "${TESSIVAR_DATA_DIR}/ELMNT.PCL" OR NOT EXISTS "${TESSIVAR_DATA_DIR}/Table1bk.chm"
   OR NOT EXISTS "${icon}")
  message(FATAL_ERROR "TESSIVAR_NATIVE_BUILD_DIR must name a native build with its shipped files and icons")
endif()
set(TESSIVAR_SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${TESSIVAR_SITE_DIR})

set(font ${CMAKE_BINARY_DIR}/font/default8x16.psf)
add_custom_command(OUTPUT ${font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
  COMMAND gzip -dc ${TESSIVAR_WEB_FONT} > ${font}
  DEPENDS ${TESSIVAR_WEB_FONT})
add_custom_target(tessivar_web_font DEPENDS ${font})

add_executable(tessivar start/web_main.cpp)
add_dependencies(tessivar tessivar_web_font)
target_link_libraries(tessivar PRIVATE tessivar_korvane tessivar_title tessivar_run_program tessivar_host_web
                                       tessivar_record)
set(library ${PROJECT_SOURCE_DIR}/host/web/web_library.js)
# Asyncify lets the programs sleep in a wait; every function that may be on the stack then is
# made able to unwind and come back, which is most of the code's weight. Those that never are
# (the record, the C and C++ libraries' strings, containers and formatting, the font and
# picture decoding: none of them waits or calls back into code that does) are left as they
# are: web/asyncify_remove.json, the wasm 0.78 MB to 0.56 MB. (Each name in it matches code
# of the build: the linker warns of one that no longer does.)
set(asyncify_remove ${PROJECT_SOURCE_DIR}/web/asyncify_remove.json)
target_link_options(tessivar PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[tessivar_web_wait] -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${asyncify_remove}
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=[_main,_tessivar_screen_text,_tessivar_progress_json,_tessivar_answers_csv,_tessivar_answers_json,_tessivar_take_lines,_tessivar_line_ok,_tessivar_import_csv,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8]
  "SHELL:--js-library ${library}"
  "SHELL:--preload-file ${TESSIVAR_DATA_DIR}/Table1bk.chm@/tessivar/Table1bk.chm"
  "SHELL:--preload-file ${TESSIVAR_DATA_DIR}/ELMNT.PCL@/tessivar/ELMNT.PCL"
  "SHELL:--preload-file ${font}@/tessivar-font/default8x16.psf")
set_target_properties(tessivar PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${TESSIVAR_SITE_DIR}
                                          LINK_DEPENDS "${library};${asyncify_remove}")
# The class view's reading, in a worker of the page's (web/class_worker.js): the record's code
# alone, loaded only when a teacher opens a class.
add_executable(tessivar-class start/web_class_main.cpp)
target_link_libraries(tessivar-class PRIVATE tessivar_record)
target_link_options(tessivar-class PRIVATE
  -Oz --no-entry -sMODULARIZE -sEXPORT_NAME=TessivarClass -sENVIRONMENT=worker -sALLOW_MEMORY_GROWTH
  -sEXPORTED_FUNCTIONS=[_tessivar_class_is_csv,_tessivar_class_add,_tessivar_class_begin,_tessivar_class_feed,_tessivar_class_end,_tessivar_class_unread,_tessivar_class_json,_malloc,_free]
  -sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8])
set_target_properties(tessivar-class PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${TESSIVAR_SITE_DIR})
# What a review pick costs in the page's WebAssembly, run by node (bench/page_pick_cost.cpp):
# built only when asked for.
add_executable(tessivar-page-pick-cost EXCLUDE_FROM_ALL bench/page_pick_cost.cpp)
target_link_libraries(tessivar-page-pick-cost PRIVATE tessivar_record)
target_link_options(tessivar-page-pick-cost PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH -sSINGLE_FILE)
set_target_properties(tessivar-page-pick-cost PROPERTIES SUFFIX .js)
# The page's own files, copied again whenever they change; the periodic table's cells for
# its text alternative come from the native build's element records.
set(icons ${TESSIVAR_NATIVE_BUILD_DIR}/icons)
set(page_parts element_table.js file_drop.js page_record.js page.js old_record.js class_view.js class_worker.js)
list(TRANSFORM page_parts PREPEND ${TESSIVAR_SITE_DIR}/ OUTPUT_VARIABLE site_parts)
list(TRANSFORM page_parts PREPEND ${PROJECT_SOURCE_DIR}/web/ OUTPUT_VARIABLE source_parts)
set(page_files ${TESSIVAR_SITE_DIR}/index.html ${site_parts}
               ${TESSIVAR_SITE_DIR}/manifest.webmanifest ${TESSIVAR_SITE_DIR}/favicon.png
               ${TESSIVAR_SITE_DIR}/icon-192.png ${TESSIVAR_SITE_DIR}/icon-512.png
               ${TESSIVAR_SITE_DIR}/icon-maskable-512.png ${TESSIVAR_SITE_DIR}/elements.json)
add_custom_command(
  OUTPUT ${page_files}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${source_parts}
          ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest ${TESSIVAR_DATA_DIR}/elements.json
          ${TESSIVAR_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${TESSIVAR_SITE_DIR}/favicon.png
  COMMAND ${CMAKE_COMMAND} -E copy ${icons}/tessivar-192.png ${TESSIVAR_SITE_DIR}/icon-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${icons}/tessivar-512.png ${TESSIVAR_SITE_DIR}/icon-512.png
  COMMAND ${CMAKE_COMMAND} -E copy ${icons}/tessivar-maskable-512.png
          ${TESSIVAR_SITE_DIR}/icon-maskable-512.png
  DEPENDS ${PROJECT_SOURCE_DIR}/web/index.html ${source_parts}
          ${PROJECT_SOURCE_DIR}/web/manifest.webmanifest ${icon} ${icons}/tessivar-192.png
          ${icons}/tessivar-512.png ${icons}/tessivar-maskable-512.png ${TESSIVAR_DATA_DIR}/elements.json)
add_custom_target(tessivar_page ALL DEPENDS ${page_files})
# The service worker last, named for every file of the site as built.
add_custom_target(tessivar_service_worker ALL
  COMMAND ${PROJECT_SOURCE_DIR}/web/service_worker.sh ${TESSIVAR_SITE_DIR}
  COMMENT "Writing the service worker")
add_dependencies(tessivar_service_worker tessivar tessivar-class tessivar_page)
