# The Windows download, made by CPack's ZIP generator (cpack in the build folder, or the package
# target): sorvane-<version>-windows.zip holding sorvane.scr, SorvaneBMP with the sample images,
# and INSTALL.txt. Included by the Windows build only; everything it installs is in the
# "windows" component, and only that component is packed, so install rules other parts of the
# project may add stay out of the zip.

configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/platform/win32/INSTALL.txt.in
  ${CMAKE_CURRENT_BINARY_DIR}/INSTALL.txt @ONLY NEWLINE_STYLE WIN32)

install(TARGETS sorvane_scr RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${sample_files} DESTINATION SorvaneBMP COMPONENT windows)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/INSTALL.txt DESTINATION . COMPONENT windows)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VENDOR "Sorvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME sorvane-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Sorvane;windows;/")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
