# Checks who may include whom, over the sources under ROOT:
#   - the game (Classes/) includes only its own headers, the engine's API (engine/..., but not
#     the host contracts in engine/host/ or the file formats in engine/formats/) and the build
#     configuration: no backend (engine_<name>/...), no host, no system graphics or JNI;
#   - the engine core (engine/src, engine/include) includes no backend header, except from
#     engine/compat/, where the browser build's stand-ins live;
#   - a backend (engine/backends/<name>) includes no other backend's headers.
# Every include that breaks a rule is printed as "layering: FILE includes HEADER: WHY", and the
# script fails when there is any.
#
#   cmake -DROOT=<source tree> -P tests/layering/check_layering.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "layering: give the source tree as -DROOT=DIR")
endif()
if(NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "layering: ${ROOT} is not a folder")
endif()

set(JS_LAYERING_FAULTS 0)

function(js_layering_fault file header why)
  message("layering: ${file} includes ${header}: ${why}")
  math(EXPR n "${JS_LAYERING_FAULTS} + 1")
  set(JS_LAYERING_FAULTS ${n} PARENT_SCOPE)
endfunction()

# The quoted and angled includes of FILE, as "q:name" and "a:name".
function(js_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(result "")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND result "q:${CMAKE_MATCH_1}")
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND result "a:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# --- the game
file(GLOB_RECURSE game_files RELATIVE "${ROOT}" "${ROOT}/Classes/*.cpp" "${ROOT}/Classes/*.h")
foreach(rel IN LISTS game_files)
  js_includes("${ROOT}/${rel}" incs)
  get_filename_component(dir "${ROOT}/${rel}" DIRECTORY)
  foreach(inc IN LISTS incs)
    string(SUBSTRING "${inc}" 2 -1 name)
    if(inc MATCHES "^q:")
      if(name MATCHES "^engine_[a-z0-9]+/")
        js_layering_fault("${rel}" "${name}" "the game reaches a backend")
      elseif(name MATCHES "^engine/(host|formats)/")
        js_layering_fault("${rel}" "${name}" "a host contract or file format, not the game's API")
      elseif(name MATCHES "^engine/")
        if(NOT EXISTS "${ROOT}/engine/include/${name}")
          js_layering_fault("${rel}" "${name}" "not a header of the engine's API")
        endif()
      elseif(NOT name STREQUAL "juicestorm_config.h" AND NOT EXISTS "${dir}/${name}"
             AND NOT EXISTS "${ROOT}/Classes/${name}")
        js_layering_fault("${rel}" "${name}" "not a header of the game")
      endif()
    elseif(name MATCHES "^(SDL|GLES|EGL|GL/|emscripten|jni\\.h)")
      js_layering_fault("${rel}" "${name}" "the game reaches a system the hosts own")
    endif()
  endforeach()
endforeach()

# --- the engine core
file(GLOB_RECURSE core_files RELATIVE "${ROOT}" "${ROOT}/engine/src/*.cpp" "${ROOT}/engine/src/*.h"
     "${ROOT}/engine/include/*.h")
foreach(rel IN LISTS core_files)
  js_includes("${ROOT}/${rel}" incs)
  foreach(inc IN LISTS incs)
    string(SUBSTRING "${inc}" 2 -1 name)
    if(inc MATCHES "^q:" AND name MATCHES "^engine_[a-z0-9]+/")
      js_layering_fault("${rel}" "${name}" "the engine core reaches a backend")
    endif()
  endforeach()
endforeach()

# --- the backends
file(GLOB backends RELATIVE "${ROOT}/engine/backends" "${ROOT}/engine/backends/*")
foreach(backend IN LISTS backends)
  if(NOT IS_DIRECTORY "${ROOT}/engine/backends/${backend}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/engine/backends/${backend}/*.cpp"
       "${ROOT}/engine/backends/${backend}/*.h")
  foreach(rel IN LISTS files)
    js_includes("${ROOT}/${rel}" incs)
    foreach(inc IN LISTS incs)
      string(SUBSTRING "${inc}" 2 -1 name)
      if(inc MATCHES "^q:" AND name MATCHES "^engine_([a-z0-9]+)/")
        if(NOT CMAKE_MATCH_1 STREQUAL backend)
          js_layering_fault("${rel}" "${name}" "the ${backend} backend reaches the ${CMAKE_MATCH_1} backend")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH game_files game_count)
list(LENGTH core_files core_count)
if(JS_LAYERING_FAULTS GREATER 0)
  message(FATAL_ERROR "layering: ${JS_LAYERING_FAULTS} include(s) cross a layer")
endif()
message("layering: ${game_count} game files and ${core_count} engine core files include only what their layer may")
