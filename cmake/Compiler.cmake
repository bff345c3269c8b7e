# Options for everything that is compiled, and the zelmar_warnings target for our own code.

set(ZELMAR_SANITIZERS "" CACHE STRING "The argument of -fsanitize=, or empty for none")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

foreach(language C CXX)
  set(CMAKE_${language}_FLAGS_DEBUG "-O0 -g1")
  set(CMAKE_${language}_FLAGS_RELEASE "-O2 -DNDEBUG")
endforeach()
add_compile_definitions($<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)

# __FILE__ is relative to the repository, so no path of the build machine gets into the module. The second form is how
# ccache spells the sources when it has a base directory.
add_compile_options(-pipe -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/= -fmacro-prefix-map=../../=)

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

if(WIN32)
  add_compile_definitions(_WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
  add_compile_options(-Wa,-mbig-obj)
  add_link_options(-static) # The module needs system DLLs only.
else()
  find_program(MOLD mold)
  if(MOLD)
    add_link_options($<$<CONFIG:Debug>:-fuse-ld=mold>)
  endif()
endif()

if(ZELMAR_SANITIZERS)
  add_compile_options(-fsanitize=${ZELMAR_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZELMAR_SANITIZERS})
endif()
if(ZELMAR_SANITIZERS MATCHES fuzzer)
  add_compile_options(-O1) # A fuzzer finds more the faster it runs.
endif()

# Designated initialisers leave fields out on purpose.
add_library(zelmar_warnings INTERFACE)
target_compile_options(zelmar_warnings INTERFACE -Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers)

# CMake wants a source in every library, even while its glob matches nothing.
set(ZELMAR_EMPTY_SOURCE ${PROJECT_BINARY_DIR}/generated/Empty.cpp)
file(CONFIGURE OUTPUT ${ZELMAR_EMPTY_SOURCE} CONTENT "")
