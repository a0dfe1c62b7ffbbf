# Turns the files of config/ into the C++ source of juicestorm_config. Run by the build as
#   cmake -DTEXTURE_KEY=<file> -DHOST_IDS=<file> -DPROMOTED=<file> -DOUTPUT=<file> -P <this>
# A malformed file stops the build with "<file>:<line>: <what is wrong>".

cmake_minimum_required(VERSION 3.25)

function(js_fail file line what)
  message(FATAL_ERROR "${file}:${line}: ${what}")
endfunction()

# Reads a config file into <out>: one element a line (line numbers are list index + 1), with
# comments and surrounding blanks removed. Characters a CMake list cannot carry are refused.
function(js_read_lines file out)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file}: the file is missing")
  endif()
  file(READ "${file}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  # Comments may say anything; only values must fit in a CMake list.
  string(REGEX REPLACE "#[^\n]*" "" content "${content}")
  foreach(bad ";" "[" "]" "\\" "\"")
    string(FIND "${content}" "${bad}" at)
    if(at GREATER_EQUAL 0)
      string(SUBSTRING "${content}" 0 ${at} before)
      string(REGEX MATCHALL "\n" newlines "${before}")
      list(LENGTH newlines line)
      math(EXPR line "${line} + 1")
      js_fail("${file}" ${line} "the character '${bad}' is not allowed in this file")
    endif()
  endforeach()
  string(REPLACE "\n" ";" raw "${content}")
  set(lines "")
  foreach(line IN LISTS raw)
    string(STRIP "${line}" line)
    # An empty element would vanish from the list, so blank lines are kept as a marker.
    if(line STREQUAL "")
      set(line "<blank>")
    endif()
    list(APPEND lines "${line}")
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Splits a line into whitespace-separated fields.
function(js_fields line out)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  set(${out} "${fields}" PARENT_SCOPE)
endfunction()

# --- texture key: four 32-bit parts in hex -------------------------------------------------------
js_read_lines("${TEXTURE_KEY}" key_lines)
set(key_parts "")
set(number 0)
foreach(line IN LISTS key_lines)
  math(EXPR number "${number} + 1")
  if(line STREQUAL "<blank>")
    continue()
  endif()
  if(NOT line MATCHES "^0[xX][0-9a-fA-F]([0-9a-fA-F]?)([0-9a-fA-F]?)([0-9a-fA-F]?)([0-9a-fA-F]?)([0-9a-fA-F]?)([0-9a-fA-F]?)([0-9a-fA-F]?)$")
    js_fail("${TEXTURE_KEY}" ${number} "expected one 32-bit hex number such as 0x1a2b3c4d, found '${line}'")
  endif()
  list(LENGTH key_parts count)
  if(count EQUAL 4)
    js_fail("${TEXTURE_KEY}" ${number} "more than four key parts")
  endif()
  list(APPEND key_parts "${line}u")
endforeach()
list(LENGTH key_parts count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "${TEXTURE_KEY}: the key needs four parts, the file has ${count}")
endif()
list(JOIN key_parts ", " key_text)

# --- host identifier table -----------------------------------------------------------------------
# The ids the host asks for and the shape of each value.
set(shape_65556 "cipher;52")
set(shape_65557 "cipher;40")
set(shape_65558 "word;12")
set(shape_65559 "address-by-store;0")
set(shape_65560 "address;0")
set(shape_65561 "store;0")
set(shape_65562 "cipher;120")
set(shape_65572 "cipher-by-store;32")
set(shape_65573 "cipher-by-store;56")
set(shape_65577 "cipher;16")
set(all_ids 65556 65557 65558 65559 65560 65561 65562 65572 65573 65577)

# Checks one enciphered value (key and Base64 text) and sets <out> to its C++ initialiser.
function(js_cipher_value file line key text length out)
  string(LENGTH "${key}" key_length)
  if(NOT key_length EQUAL 1 OR NOT key MATCHES "^[!-~]$")
    js_fail("${file}" ${line} "the key must be one printable character, found '${key}'")
  endif()
  string(LENGTH "${text}" text_length)
  if(NOT text_length EQUAL length)
    js_fail("${file}" ${line} "the enciphered value must be ${length} Base64 characters, found ${text_length}")
  endif()
  if(NOT text MATCHES "^[A-Za-z0-9+/]+(=|==)?$")
    js_fail("${file}" ${line} "the enciphered value is not Base64 (A-Z a-z 0-9 + / and = padding)")
  endif()
  string(HEX "${key}" key_hex)
  set(${out} "{HostIdKind::Enciphered, '\\x${key_hex}', \"${text}\"}" PARENT_SCOPE)
endfunction()

function(js_address_value file line text out)
  if(NOT text MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/?&=%+-]*)?$")
    js_fail("${file}" ${line} "not a web address: '${text}'")
  endif()
  set(${out} "{HostIdKind::Plain, 0, \"${text}\"}" PARENT_SCOPE)
endfunction()

js_read_lines("${HOST_IDS}" id_lines)
set(entries "")
set(seen "")
set(number 0)
foreach(line IN LISTS id_lines)
  math(EXPR number "${number} + 1")
  if(line STREQUAL "<blank>")
    continue()
  endif()
  js_fields("${line}" fields)
  list(LENGTH fields nfields)
  if(nfields LESS 3)
    js_fail("${HOST_IDS}" ${number} "expected '<id> <kind> <values...>'")
  endif()
  list(GET fields 0 id)
  list(GET fields 1 kind)
  if(NOT id MATCHES "^[0-9]+$" OR NOT DEFINED shape_${id})
    js_fail("${HOST_IDS}" ${number} "'${id}' is not an id the host asks for (${all_ids})")
  endif()
  if(id IN_LIST seen)
    js_fail("${HOST_IDS}" ${number} "id ${id} is listed twice")
  endif()
  list(APPEND seen ${id})
  list(GET shape_${id} 0 want_kind)
  list(GET shape_${id} 1 want_length)
  if(NOT kind STREQUAL want_kind)
    js_fail("${HOST_IDS}" ${number} "id ${id} must be of kind '${want_kind}', found '${kind}'")
  endif()
  set(want_fields 3)
  if(kind STREQUAL "cipher")
    set(want_fields 4)
  elseif(kind STREQUAL "cipher-by-store")
    set(want_fields 6)
  elseif(kind STREQUAL "address-by-store")
    set(want_fields 4)
  endif()
  if(NOT nfields EQUAL want_fields)
    math(EXPR want_values "${want_fields} - 2")
    js_fail("${HOST_IDS}" ${number} "kind '${kind}' takes ${want_values} values after it")
  endif()
  list(SUBLIST fields 2 -1 values)
  set(by_store false)
  if(kind STREQUAL "cipher")
    list(GET values 0 key)
    list(GET values 1 text)
    js_cipher_value("${HOST_IDS}" ${number} "${key}" "${text}" ${want_length} other)
    set(amazon "${other}")
  elseif(kind STREQUAL "cipher-by-store")
    set(by_store true)
    list(GET values 0 key)
    list(GET values 1 text)
    js_cipher_value("${HOST_IDS}" ${number} "${key}" "${text}" ${want_length} amazon)
    list(GET values 2 key)
    list(GET values 3 text)
    js_cipher_value("${HOST_IDS}" ${number} "${key}" "${text}" ${want_length} other)
  elseif(kind STREQUAL "word")
    list(GET values 0 text)
    string(LENGTH "${text}" text_length)
    if(NOT text MATCHES "^[a-z]+$" OR NOT text_length EQUAL want_length)
      js_fail("${HOST_IDS}" ${number} "the word must be ${want_length} lowercase letters, found '${text}'")
    endif()
    set(other "{HostIdKind::Plain, 0, \"${text}\"}")
    set(amazon "${other}")
  elseif(kind STREQUAL "address")
    list(GET values 0 text)
    js_address_value("${HOST_IDS}" ${number} "${text}" other)
    set(amazon "${other}")
  elseif(kind STREQUAL "address-by-store")
    set(by_store true)
    list(GET values 0 text)
    js_address_value("${HOST_IDS}" ${number} "${text}" amazon)
    list(GET values 1 text)
    js_address_value("${HOST_IDS}" ${number} "${text}" other)
  elseif(kind STREQUAL "store")
    list(GET values 0 text)
    if(NOT text MATCHES "^[a-z]+$")
      js_fail("${HOST_IDS}" ${number} "the store name must be lowercase letters, found '${text}'")
    endif()
    set(other "{HostIdKind::Plain, 0, \"${text}\"}")
    set(amazon "${other}")
  endif()
  string(APPEND entries "    {${id}, ${by_store}, ${amazon}, ${other}},\n")
endforeach()
foreach(id IN LISTS all_ids)
  if(NOT id IN_LIST seen)
    message(FATAL_ERROR "${HOST_IDS}: id ${id} is missing")
  endif()
endforeach()

# --- promoted games: ten store package identifiers -----------------------------------------------
js_read_lines("${PROMOTED}" promoted_lines)
set(number 0)
foreach(line IN LISTS promoted_lines)
  math(EXPR number "${number} + 1")
  if(line STREQUAL "<blank>")
    continue()
  endif()
  js_fields("${line}" fields)
  list(LENGTH fields nfields)
  if(NOT nfields EQUAL 2)
    js_fail("${PROMOTED}" ${number} "expected '<entry number> <package id>'")
  endif()
  list(GET fields 0 entry)
  list(GET fields 1 package)
  if(NOT entry MATCHES "^([1-9]|10)$")
    js_fail("${PROMOTED}" ${number} "the entry number must be 1 to 10, found '${entry}'")
  endif()
  if(DEFINED package_${entry})
    js_fail("${PROMOTED}" ${number} "entry ${entry} is listed twice")
  endif()
  if(NOT package MATCHES "^[a-z][a-z0-9_]*(\\.[a-z][a-z0-9_]*)+$")
    js_fail("${PROMOTED}" ${number} "not a store package identifier: '${package}'")
  endif()
  set(package_${entry} "${package}")
endforeach()
set(packages "")
foreach(entry RANGE 1 10)
  if(NOT DEFINED package_${entry})
    message(FATAL_ERROR "${PROMOTED}: entry ${entry} is missing")
  endif()
  string(APPEND packages "    \"${package_${entry}}\",\n")
endforeach()

# --- the source ----------------------------------------------------------------------------------
file(WRITE "${OUTPUT}.tmp" "// Made by the build from config/*.cfg; edit those files, not this one.
#include \"juicestorm_config.h\"

namespace jsconfig {

namespace {

const uint32_t kTextureKey[4] = {${key_text}};

const HostIdEntry kHostIds[] = {
${entries}};

const char* const kPromoted[kPromotedGameCount] = {
${packages}};

}  // namespace

uint32_t textureKeyPart(int index) {
    return index >= 0 && index < 4 ? kTextureKey[index] : 0u;
}

int hostIdCount() { return static_cast<int>(sizeof kHostIds / sizeof kHostIds[0]); }

const HostIdEntry* hostIdAt(int index) {
    return index >= 0 && index < hostIdCount() ? &kHostIds[index] : nullptr;
}

const HostIdEntry* findHostId(int32_t id) {
    for (const HostIdEntry& entry : kHostIds)
        if (entry.id == id) return &entry;
    return nullptr;
}

const char* promotedPackageId(int n) {
    return n >= 1 && n <= kPromotedGameCount ? kPromoted[n - 1] : nullptr;
}

}  // namespace jsconfig
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
