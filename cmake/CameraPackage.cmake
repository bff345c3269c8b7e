# zelmar_embed_camera_package(<target>) packs a camera's firmware with the system's tar and gzip, as its maker does.
# The target finds "package.tar.gz", and the members that went into it, through "Embedded/CameraPackageFiles.h".
function(zelmar_embed_camera_package target)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/camera-package)
  set(image O43.ZQ_V10.2.3_test.bin)
  if(NOT EXISTS ${folder}/package.tar.gz OR ${CMAKE_CURRENT_FUNCTION_LIST_FILE} IS_NEWER_THAN ${folder}/package.tar.gz)
    # The image fills its last tar block, and names the other members, so only its size tells where it ends.
    set(text "")
    foreach(line RANGE 1000 1255)
      string(APPEND text "${line} config.ini.tar.gz md5.txt \n")
    endforeach()
    file(WRITE ${folder}/${image} "${text}")
    file(WRITE ${folder}/config.ini "[camera]\nflicker=50\n")
    file(WRITE ${folder}/md5.txt "The digests are not compared.\n")

    set(here WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND tar -czf config.ini.tar.gz config.ini ${here})
    execute_process(COMMAND tar -czf package.tar.gz config.ini.tar.gz ${image} md5.txt ${here})
  endif()
  zelmar_embed(${target} CameraPackageFiles ${folder}/*)
endfunction()
