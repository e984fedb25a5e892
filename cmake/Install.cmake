# Installation and packaging.
#
# `cmake --install` lays out the same tree as the build: the program in bin/, the catalogues in
# lib/locale/ (so that QUILLONDIR can name the prefix), plus the manual page and the
# documentation. Every destination is relative, so --prefix and packaging work.
#
# The Debian package (TRACOMP_DEB_LAYOUT, set by `cpack -G DEB` builds) keeps that tree in
# lib/tracomp/ under /usr, away from the system's own lib/locale, and installs small wrappers in
# bin/ that set QUILLONDIR to it when the user has not.

option(TRACOMP_DEB_LAYOUT "Install for the Debian package (program tree in lib/tracomp)" OFF)

set(TRACOMP_PROGRAMS tracomp tdfview)

if(TRACOMP_DEB_LAYOUT)
  set(TRACOMP_TREE lib/tracomp)
  set(TRACOMP_HOME ${CMAKE_INSTALL_PREFIX}/${TRACOMP_TREE})
  foreach(TRACOMP_PROGRAM ${TRACOMP_PROGRAMS})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/wrapper.sh.in
                   ${PROJECT_BINARY_DIR}/packaging/${TRACOMP_PROGRAM} @ONLY)
    install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/${TRACOMP_PROGRAM}
            DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
  set(TRACOMP_PROGRAM_DESTINATION ${TRACOMP_TREE}/bin)
  set(TRACOMP_CATALOGUE_DESTINATION ${TRACOMP_TREE}/lib/locale)
else()
  set(TRACOMP_PROGRAM_DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(TRACOMP_CATALOGUE_DESTINATION lib/locale)
endif()

install(TARGETS ${TRACOMP_PROGRAMS} RUNTIME DESTINATION ${TRACOMP_PROGRAM_DESTINATION})
install(FILES ${TRACOMP_CATALOGUES} DESTINATION ${TRACOMP_CATALOGUE_DESTINATION})

# The manual pages carry the version of the build, and are installed compressed.
set(TRACOMP_VERSION ${PROJECT_VERSION})
set(TRACOMP_MANUAL_PAGES)
foreach(TRACOMP_PAGE tracomp.1 tdfview.1)
  set(TRACOMP_PAGE_OUT ${PROJECT_BINARY_DIR}/docs/${TRACOMP_PAGE})
  configure_file(${PROJECT_SOURCE_DIR}/docs/${TRACOMP_PAGE} ${TRACOMP_PAGE_OUT} @ONLY)
  add_custom_command(OUTPUT ${TRACOMP_PAGE_OUT}.gz
    COMMAND gzip -9n -c ${TRACOMP_PAGE_OUT} > ${TRACOMP_PAGE_OUT}.gz
    DEPENDS ${TRACOMP_PAGE_OUT})
  list(APPEND TRACOMP_MANUAL_PAGES ${TRACOMP_PAGE_OUT}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${TRACOMP_MANUAL_PAGES})
install(FILES ${TRACOMP_MANUAL_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md CONTRIBUTING.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.svg")
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME tracomp)
set(CPACK_PACKAGE_VENDOR "the tracomp developers")
set(CPACK_PACKAGE_CONTACT "the tracomp developers <tracomp@users.noreply.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})

if(TRACOMP_DEB_LAYOUT)
  # Debian keeps the licence in a machine-readable copyright file, made here from LICENSE,
  # and wants a changelog, whose latest entry must be this version.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TRACOMP_LICENSE_LINES)
  list(GET TRACOMP_LICENSE_LINES 2 TRACOMP_COPYRIGHT)
  string(REGEX REPLACE "^Copyright \\(c\\) " "" TRACOMP_COPYRIGHT "${TRACOMP_COPYRIGHT}")
  list(SUBLIST TRACOMP_LICENSE_LINES 4 -1 TRACOMP_LICENSE_LINES)
  set(TRACOMP_LICENSE_TEXT "")
  foreach(TRACOMP_LINE IN LISTS TRACOMP_LICENSE_LINES)
    if(TRACOMP_LINE STREQUAL "")
      set(TRACOMP_LINE ".")
    endif()
    string(APPEND TRACOMP_LICENSE_TEXT " ${TRACOMP_LINE}\n")
  endforeach()
  string(STRIP "${TRACOMP_LICENSE_TEXT}" TRACOMP_LICENSE_TEXT)
  set(TRACOMP_LICENSE_TEXT " ${TRACOMP_LICENSE_TEXT}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog TRACOMP_CHANGELOG_TOP LIMIT_COUNT 1)
  if(NOT TRACOMP_CHANGELOG_TOP MATCHES "^tracomp \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION} on top")
  endif()
  set(TRACOMP_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${TRACOMP_CHANGELOG}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${TRACOMP_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
  add_custom_target(changelog ALL DEPENDS ${TRACOMP_CHANGELOG})
  install(FILES ${TRACOMP_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies come from the libraries the programs link (dpkg-shlibdeps). The debug
# symbols of the programs go to a package of their own (tracomp-dbgsym, found through the
# programs' build ids and debug links), and the programs are stripped of them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# CPack puts the summary on the first line and indents the paragraph as Debian wants.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fold the repetitions of execution traces into loops")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tracomp reads the configuration, the static definitions and the dynamic
trace of an instrumented application and writes a trace in which every
repetition is one loop statement with its iteration count. tdfview draws a
trace, original or folded, as a sequence diagram: an SVG picture, or
PlantUML or Mermaid text.")
include(CPack)
