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

configure_file(${PROJECT_SOURCE_DIR}/docs/tracomp.1 ${PROJECT_BINARY_DIR}/docs/tracomp.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/docs/tracomp.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md LICENSE CONTRIBUTING.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.svg")
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME tracomp)
set(CPACK_PACKAGE_VENDOR "the tracomp developers")
set(CPACK_PACKAGE_CONTACT "the tracomp developers <tracomp@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6core5compat6 (>= 6.4), libstdc++6, libc6")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Folds the repetitions of execution traces into loops.\n tracomp reads the configuration, static definitions and dynamic trace of an\n instrumented application and writes a trace in which every repetition is a\n loop statement with its iteration count.")
include(CPack)
