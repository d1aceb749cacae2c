# The Debian package, built by `cpack -G DEB` from a build configured with
# -DKORVEL_DEBIAN_PACKAGE=ON -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does both). The
# install then holds what Debian asks of a package beyond the plain install: manual pages
# compressed, the copyright in machine-readable form and the changelog under share/doc/korvel.
# Installing that build with `cmake --install` gives the very tree the package holds.

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "KORVEL_DEBIAN_PACKAGE needs -DCMAKE_INSTALL_PREFIX=/usr")
endif()

# Folders made by the install get rwxr-xr-x whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The changelog's newest entry names the version the package gets.
file(STRINGS data/debian/changelog KORVEL_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT KORVEL_CHANGELOG_HEAD MATCHES "^korvel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog starts with \"${KORVEL_CHANGELOG_HEAD}\", "
                      "not with an entry for version ${PROJECT_VERSION}")
endif()

# gzip -n leaves out the name and time of the source, so that the same text always gives the
# same bytes.
set(KORVEL_COMPRESSED_DOCS)
foreach(source ${KORVEL_MANUAL_PAGES} ${CMAKE_CURRENT_SOURCE_DIR}/data/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/debian/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
    COMMAND gzip -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND KORVEL_COMPRESSED_DOCS ${compressed})
  if(source MATCHES "\\.1$")
    install(FILES ${compressed} DESTINATION share/man/man1)
  else()
    install(FILES ${compressed} DESTINATION share/doc/korvel)
  endif()
endforeach()
add_custom_target(korvel_debian_docs ALL DEPENDS ${KORVEL_COMPRESSED_DOCS})
install(FILES data/debian/copyright DESTINATION share/doc/korvel)
# The programs' lib/korvel folder holds constants.ini beside them, where both look for it, so it
# stays in lib rather than libexec; the override says so to lintian.
install(FILES data/debian/lintian-overrides DESTINATION share/lintian/overrides RENAME korvel)

# The binaries are stripped as Debian strips them: their symbols, and the compiler's version
# notes (.comment, .note) that a plain strip keeps. Both the install and the package get them so.
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "KORVEL_DEBIAN_PACKAGE needs strip (binutils)")
endif()
install(CODE "
  foreach(program korvel korvel-decode)
    set(binary \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/korvel/\${program}\")
    if(EXISTS \"\${binary}\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Korvel developers")
set(KORVEL_MAINTAINER "The Korvel developers <korvel@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${KORVEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decompiler for compiled Cueline behaviour scripts")
# The extended description, in plain paragraphs: CPack indents it as the control file wants.
file(READ data/debian/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: from the libraries the programs are linked with (dpkg-shlibdeps, package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The triggers of these two register the MIME type and the desktop entry as the package is
# installed (and again, over every package, when they are installed later). Both programs work
# without them, so they are recommended, which apt installs by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Installs into the staging folder through DESTDIR with the prefix /usr, so that what the
# install writes with its final prefix (the desktop entry's Exec line) names /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
