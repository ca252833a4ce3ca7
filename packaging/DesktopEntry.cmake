# Run when installing (install(SCRIPT) in CMakeLists.txt): writes the desktop entry with the full
# path of the saver's link in the hack folder under the prefix being installed to. Takes hack_dir
# (relative to the prefix, or absolute), template and entry.

cmake_path(ABSOLUTE_PATH hack_dir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE OUTPUT_VARIABLE saver_dir)
set(saver_path "${saver_dir}/sorvane")

# Exec takes a path with reserved characters only in double quotes, with \ " ` $ escaped inside,
# and the file's own string escapes then double every backslash. TryExec is a plain string.
set(saver_exec "${saver_path}")
if(saver_exec MATCHES [=[[^A-Za-z0-9/._+-]]=])
  foreach(reserved [[\]] [["]] [[`]] [[$]])
    string(REPLACE "${reserved}" "\\${reserved}" saver_exec "${saver_exec}")
  endforeach()
  set(saver_exec "\"${saver_exec}\"")
endif()
string(REPLACE [[\]] [[\\]] saver_exec "${saver_exec}")
string(REPLACE [[\]] [[\\]] saver_try_exec "${saver_path}")

configure_file("${template}" "${entry}" @ONLY)
