# zelmar_embed(<target> <Name> <glob>) compiles the files that match <glob> into <target>. The generated header
# "Embedded/<Name>.h" declares
#
#   std::optional<std::string_view> zelmar::embedded::<Name>(std::string_view fileName);
function(zelmar_embed target name glob)
  file(GLOB files CONFIGURE_DEPENDS ${glob})
  set(stem ${PROJECT_BINARY_DIR}/generated/Embedded/${name})
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WriteEmbedded.cmake)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Embedded.h.in ${stem}.h @ONLY)
  add_custom_command(
    OUTPUT ${stem}.cpp
    COMMAND ${CMAKE_COMMAND} -Dname=${name} "-Dfiles=${files}" -Doutput=${stem}.cpp -P ${script}
    DEPENDS ${files} ${script} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Embedded.cpp.in
    VERBATIM)
  target_sources(${target} PRIVATE ${stem}.cpp)
endfunction()
