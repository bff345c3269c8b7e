# Third-party code. Installed copies come first; scripts/install-dependencies puts the rest into build/deps and
# node_modules.

find_package(Threads REQUIRED)
find_package(GTest 1.12 REQUIRED)

# The modules that ship carry protobuf inside them. Debian's static library cannot be linked into a module, so the
# Linux one takes the same version compiled as position-independent code.
if(NOT WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(Protobuf_LIBRARY_RELEASE ${PROJECT_SOURCE_DIR}/build/deps/linux/lib/libprotobuf.a)
endif()
find_package(Protobuf 3.21 REQUIRED)

set(ZLIB_USE_STATIC_LIBS ${WIN32})
find_package(ZLIB REQUIRED)

# nlohmann-json
find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${NLOHMANN_JSON_INCLUDE_DIR})

# miniaudio: devices and decoding, without the mixing engine above them.
find_path(MINIAUDIO_INCLUDE_DIR miniaudio.h PATHS ${PROJECT_SOURCE_DIR}/build/deps/include REQUIRED
          NO_CMAKE_FIND_ROOT_PATH)
configure_file(${MINIAUDIO_INCLUDE_DIR}/miniaudio.h miniaudio/miniaudio.h COPYONLY)
file(CONFIGURE OUTPUT miniaudio/miniaudio.c CONTENT "#define MINIAUDIO_IMPLEMENTATION\n#include \"miniaudio.h\"\n")
add_library(miniaudio STATIC ${PROJECT_BINARY_DIR}/miniaudio/miniaudio.c)
target_include_directories(miniaudio SYSTEM PUBLIC ${PROJECT_BINARY_DIR}/miniaudio)
target_compile_definitions(miniaudio PUBLIC MA_NO_ENCODING MA_NO_ENGINE MA_NO_GENERATION MA_NO_NODE_GRAPH
                                            MA_NO_RESOURCE_MANAGER)
target_link_libraries(miniaudio PRIVATE Threads::Threads ${CMAKE_DL_LIBS})

# Node-API
set(packages ${PROJECT_SOURCE_DIR}/node_modules)
find_path(NODE_ADDON_API_DIR napi.h PATHS ${packages}/node-addon-api REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(NODE_API_HEADERS_DIR include/node_api.h PATHS ${packages}/node-api-headers REQUIRED NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
add_library(node_api INTERFACE)
target_include_directories(node_api SYSTEM INTERFACE ${NODE_ADDON_API_DIR} ${NODE_API_HEADERS_DIR}/include)
target_compile_definitions(node_api INTERFACE
  BUILDING_NODE_EXTENSION
  NAPI_VERSION=8
  NAPI_CPP_EXCEPTIONS
  NODE_ADDON_API_CPP_EXCEPTIONS_ALL # Any exception that leaves a callback becomes a JavaScript error.
  NODE_ADDON_API_DISABLE_DEPRECATED
  NODE_API_SWALLOW_UNTHROWABLE_EXCEPTIONS) # An environment that is shutting down can take no error.
