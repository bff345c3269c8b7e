# Third-party code. Installed copies come first; scripts/install-dependencies puts the rest into build/deps.

find_package(Threads REQUIRED)

set(ZLIB_USE_STATIC_LIBS ${WIN32})
find_package(ZLIB REQUIRED)

find_package(nlohmann_json 3.11 REQUIRED)

find_package(Protobuf 3.21 REQUIRED)

find_package(GTest 1.12 REQUIRED)
