# Every outside library the project calls, as one imported target each
# (dep::<name>), so areas link by name and nothing else needs to find them.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
if(QUELT_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

function(quelt_pkg name module)
  pkg_check_modules(PC_${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(dep::${name} ALIAS PkgConfig::PC_${name})
endfunction()

quelt_pkg(zlib zlib)
quelt_pkg(lua lua5.3-c++)
# LuaSocket's pkg-config file pulls in the C build of Lua (liblua5.3.so); the
# project runs the C++ build (dep::lua), so link Debian's static socket and
# mime cores on top of it: one Lua runtime in the process, and a Lua error
# raised inside the socket code unwinds as a C++ exception.
find_library(QUELT_LUASOCKET_CORE NAMES liblua5.3-socket.a REQUIRED)
find_library(QUELT_LUAMIME_CORE NAMES liblua5.3-mime.a REQUIRED)
find_path(QUELT_LUASOCKET_LUA_DIR socket.lua PATHS /usr/share/lua/5.3 NO_DEFAULT_PATH REQUIRED)
add_library(dep::luasocket INTERFACE IMPORTED GLOBAL)
target_link_libraries(dep::luasocket INTERFACE ${QUELT_LUASOCKET_CORE} ${QUELT_LUAMIME_CORE} dep::lua)
quelt_pkg(freetype freetype2)
quelt_pkg(png libpng)
quelt_pkg(jpeg libjpeg)
quelt_pkg(lz4 liblz4)
quelt_pkg(lzma liblzma)
quelt_pkg(xxhash libxxhash)
quelt_pkg(uuid uuid)
quelt_pkg(plist libplist-2.0)
quelt_pkg(curl libcurl)
quelt_pkg(egl egl)
quelt_pkg(gles glesv2)
quelt_pkg(pcre2 libpcre2-8)
quelt_pkg(pugixml pugixml)
quelt_pkg(polyclipping polyclipping)
quelt_pkg(zip libzip)
quelt_pkg(minizip minizip)
quelt_pkg(glu glu)
quelt_pkg(sparsehash libsparsehash)
quelt_pkg(bullet bullet)

# mbed TLS ships no pkg-config file on this Debian release.
add_library(dep::mbedtls INTERFACE IMPORTED GLOBAL)
target_link_libraries(dep::mbedtls INTERFACE mbedtls mbedx509 mbedcrypto)

# Tests and benchmarks only: the loopback HTTP/HTTPS server that request-layer
# tests and download benchmarks start on 127.0.0.1 (cpp-httplib over OpenSSL).
# Nothing in the product links it.
if(QUELT_BUILD_TESTS OR QUELT_BUILD_BENCH)
  pkg_check_modules(PC_httplib IMPORTED_TARGET GLOBAL cpp-httplib openssl)
  if(PC_httplib_FOUND)
    add_library(dep::httplib INTERFACE IMPORTED GLOBAL)
    target_link_libraries(dep::httplib INTERFACE PkgConfig::PC_httplib ssl crypto)
  endif()
endif()

# Header-only libraries.
add_library(dep::rapidjson INTERFACE IMPORTED GLOBAL)
target_compile_definitions(dep::rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
add_library(dep::nlohmann_json INTERFACE IMPORTED GLOBAL)
add_library(dep::boost INTERFACE IMPORTED GLOBAL)

# The LZMA SDK's decoder comes as sources (Debian's lzma-dev): build it here once.
if(EXISTS /usr/include/lzma/LzmaDec.c)
  add_library(lzma_sdk_decoder STATIC /usr/include/lzma/LzmaDec.c)
  target_include_directories(lzma_sdk_decoder SYSTEM PUBLIC /usr/include/lzma)
  target_compile_definitions(lzma_sdk_decoder PUBLIC _7ZIP_ST)
  set_target_properties(lzma_sdk_decoder PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(dep::lzmasdk ALIAS lzma_sdk_decoder)
else()
  message(FATAL_ERROR "lzma-dev (the LZMA SDK decoder sources) is missing: run scripts/setup")
endif()
