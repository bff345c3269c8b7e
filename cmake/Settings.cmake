# Values that a builder may change with -D<VARIABLE>=<value>. Each becomes a constant in namespace zelmar::settings of
# the generated header "BuildSettings.h".

set(settings "")

# zelmar_setting(<VARIABLE> <Constant> TEXT|NUMBER <default> <description>)
function(zelmar_setting variable constant kind default description)
  set(${variable} "${default}" CACHE STRING "${description}")
  if(kind STREQUAL "TEXT")
    set(definition "std::string_view ${constant} = R\"setting(${${variable}})setting\"")
  else()
    set(definition "auto ${constant} = ${${variable}}")
  endif()
  set(settings "${settings}// ${description}\ninline constexpr ${definition};\n\n" PARENT_SCOPE)
endfunction()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${PROJECT_BINARY_DIR}/generated/BuildSettings.h @ONLY)
