# zelmar_add_test_clip(<target>) generates the test tone and defines TestClip(), of "Device/Audio/TestClip.h", in
# <target>. The clip is too large for zelmar_embed, so the assembler includes it.
function(zelmar_add_test_clip target)
  find_program(NODE_EXECUTABLE node REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(script ${PROJECT_SOURCE_DIR}/scripts/make-test-clip.js)
  set(clip ${PROJECT_BINARY_DIR}/generated/TestClip.wav)
  set(source ${PROJECT_BINARY_DIR}/generated/TestClip.cpp)
  if(WIN32)
    set(readOnlySection .rdata)
  else()
    set(readOnlySection .rodata)
  endif()

  add_custom_command(OUTPUT ${clip} COMMAND ${NODE_EXECUTABLE} ${script} ${clip} DEPENDS ${script} VERBATIM)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TestClip.cpp.in ${source} @ONLY)
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${clip})
  target_sources(${target} PRIVATE ${source})
endfunction()
