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

# Placeholders: block transfer to real hardware needs the values that the device expects.
zelmar_setting(ZELMAR_STREAM_KEY_0 StreamKey0 NUMBER 0x5A00 "The 16-bit key of block-transfer stream 0: short writes.")
zelmar_setting(ZELMAR_STREAM_KEY_1 StreamKey1 NUMBER 0x5A01 "The 16-bit key of block-transfer stream 1: audio.")
zelmar_setting(ZELMAR_STREAM_KEY_2 StreamKey2 NUMBER 0x5A02 "The 16-bit key of block-transfer stream 2.")
zelmar_setting(ZELMAR_STREAM_KEY_3 StreamKey3 NUMBER 0x5A03 "The 16-bit key of block-transfer stream 3: large files.")

zelmar_setting(ZELMAR_LINK_LOCAL_ADDRESS LinkLocalAddress TEXT "169.254.10.2"
               "The link-local IPv4 address at which a device is looked for first. The default is a placeholder.")
zelmar_setting(ZELMAR_LAN_ADDRESS LanAddress TEXT "192.168.10.2"
               "The private IPv4 address at which a device is looked for next. The default is a placeholder.")
zelmar_setting(ZELMAR_EVENT_BIND_HOST EventBindHost TEXT "0.0.0.0"
               "The local IPv4 address on which the events that a device pushes are received. The default is all of them.")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${PROJECT_BINARY_DIR}/generated/BuildSettings.h @ONLY)
