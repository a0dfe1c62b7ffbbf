# What the browser build links instead of the desktop's system libraries. Emscripten as Debian
# ships it has no ports: zlib is the engine's own subset (zlib/), PNG and JPEG are stb's (the
# engine builds its codecs from src/codecs/image_codecs_stb.cpp there), and there are no threads,
# which would need a cross-origin isolated page.
find_path(JS_STB_INCLUDE stb/stb_image.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)

add_library(js_web_zlib STATIC ${CMAKE_CURRENT_LIST_DIR}/zlib/zlib_web.cpp)
target_include_directories(js_web_zlib PUBLIC ${CMAKE_CURRENT_LIST_DIR}/zlib)
target_link_libraries(js_web_zlib PRIVATE js_warnings)
add_library(ZLIB::ZLIB ALIAS js_web_zlib)

# stb's implementation files trip warnings that are not ours; the header folder is copied into the
# build so that no other desktop header can be reached through /usr/include.
file(COPY ${JS_STB_INCLUDE}/stb/stb_image.h ${JS_STB_INCLUDE}/stb/stb_image_write.h
     DESTINATION ${CMAKE_BINARY_DIR}/stb-include/stb)
add_library(js_web_codecs STATIC ${CMAKE_CURRENT_LIST_DIR}/stb_codecs.cpp)
target_include_directories(js_web_codecs PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                                         PRIVATE ${CMAKE_SOURCE_DIR}/engine/include)
target_include_directories(js_web_codecs SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/stb-include)
target_compile_options(js_web_codecs PRIVATE -Wno-unused-function -Wno-missing-field-initializers)
add_library(PNG::PNG ALIAS js_web_codecs)
add_library(JPEG::JPEG INTERFACE IMPORTED)

add_library(Threads::Threads INTERFACE IMPORTED)
