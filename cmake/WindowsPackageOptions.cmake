# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE). The installer is named apart from
# the zip, and its uninstaller removes the sample images by name, so that depth images of the
# user's own stay. Its lines are made here rather than in the build: CPackConfig.cmake keeps
# values without escaping their quotes.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
  set(CPACK_NSIS_SORVANE_DELETE_SAMPLES "")
  foreach(name IN LISTS CPACK_SORVANE_SAMPLE_NAMES)
    string(APPEND CPACK_NSIS_SORVANE_DELETE_SAMPLES "  Delete \"$SYSDIR\\SorvaneBMP\\${name}\"\n")
  endforeach()
endif()
