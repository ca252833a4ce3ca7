# The Windows downloads, made by CPack (cpack in the build folder, or the package target):
# - sorvane-<version>-windows.zip (ZIP): sorvane.scr, SorvaneBMP with the sample images,
#   sorvane-tool.exe and INSTALL.txt, for copying by hand;
# - sorvane-<version>-windows-setup.exe (NSIS, needs makensis): the installer made from
#   packaging/windows/NSIS.template.in, which puts the saver and its images into the system folder
#   and the tool beside its uninstaller.
# Included by the Windows build only; everything it installs is in the "windows" component, and
# only that component is packed, so install rules other parts of the project may add stay out.

configure_file(${CMAKE_CURRENT_LIST_DIR}/../src/platform/win32/INSTALL.txt.in
  ${CMAKE_CURRENT_BINARY_DIR}/INSTALL.txt @ONLY NEWLINE_STYLE WIN32)

install(TARGETS sorvane_scr sorvane-tool RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${sample_files} DESTINATION SorvaneBMP COMPONENT windows)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/INSTALL.txt DESTINATION . COMPONENT windows)

find_program(SORVANE_MAKENSIS makensis)
set(CPACK_GENERATOR ZIP)
if(SORVANE_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
  set(CPACK_NSIS_EXECUTABLE ${SORVANE_MAKENSIS})
endif()
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VENDOR "Sorvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME sorvane-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Sorvane;windows;/")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
# The installer's name and its list of files to remove, made when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackageOptions.cmake)

# The installer: CPack looks for NSIS.template.in on the module path before taking its own.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
set(CPACK_NSIS_PACKAGE_NAME Sorvane)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/src/platform/win32/sorvane.ico)
set(CPACK_SORVANE_SAMPLE_NAMES "")
foreach(sample ${sample_files})
  cmake_path(GET sample FILENAME name)
  list(APPEND CPACK_SORVANE_SAMPLE_NAMES ${name})
endforeach()
include(CPack)
