# What `cmake --install` puts where, and the Debian package `./run package` builds from it.

include(GNUInstallDirs)
# Debian keeps a package's documents under the package's name.
set(CV_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/cvsqlbuilder)

install(TARGETS cvsqlbuilder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET cvsqlbuilder-gui)
  install(TARGETS cvsqlbuilder-gui RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/cvsqlbuilder-gui.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
install(FILES README.md DESTINATION ${CV_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CV_INSTALL_DOCDIR}/docs)

# The manual page, generated from the program's help whenever the program changes.
set(CV_MAN_PAGE ${CMAKE_BINARY_DIR}/man/cvsqlbuilder.1)
add_custom_command(
  OUTPUT ${CV_MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:cvsqlbuilder> -DOUTPUT=${CV_MAN_PAGE}
          -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND gzip -9nf ${CV_MAN_PAGE}
  DEPENDS cvsqlbuilder ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the manual page of cvsqlbuilder"
  VERBATIM)
add_custom_target(cvsqlbuilder-man ALL DEPENDS ${CV_MAN_PAGE}.gz)
install(FILES ${CV_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cvsqlbuilder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Corvana SQL Dataset Builder: a Corvana data set into one SQL database")
set(CPACK_PACKAGE_DESCRIPTION
    "Moves a Corvana document-management data set (a group of Access/Jet databases) into one SQL\
 Server database: re-creates every table with mapped column types and copies every row. A Qt window\
 (cvsqlbuilder-gui) and a command line (cvsqlbuilder) that does everything the window does.")
set(CPACK_PACKAGE_CONTACT "cvSQLBuilder2 developers <cvsqlbuilder@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# The libraries the programs link come from dpkg-shlibdeps, as Debian's own packages name them. What
# is loaded or run only at run time is named here: the ODBC driver manager's tools and the FreeTDS
# driver for SQL Server, and cabextract for cabinets.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unixodbc, odbcinst, tdsodbc, cabextract")
# The clipboard tool, the SQLite ODBC driver and the FreeTDS tools (tsql) that the documents use.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xclip, libsqliteodbc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "freetds-bin")
set(CPACK_STRIP_FILES ON)
include(CPack)
