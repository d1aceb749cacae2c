# Runs at install time, when the final prefix is known: writes the desktop entry with the full
# path of the installed program, so it works whether or not the prefix is on PATH.
set(KORVEL_PROGRAM "${CMAKE_INSTALL_PREFIX}/lib/korvel/korvel")
configure_file("${KORVEL_DESKTOP_TEMPLATE}"
               "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/korvel.desktop"
               @ONLY NO_SOURCE_PERMISSIONS)
message(STATUS "Installing: $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/korvel.desktop")
foreach(program korvel korvel-decode)
  if(EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/korvel/${program}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(CREATE_LINK "../lib/korvel/${program}" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${program}"
         SYMBOLIC)
  endif()
endforeach()
