# A Debian package of the installed program (cpack -G DEB in the build directory). Library
# dependencies come from dpkg-shlibdeps; the Qt plug-ins the program loads at run time are
# named here, since no library links to them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane-ventoria)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumeria Srl")
set(CPACK_PACKAGE_CONTACT "Lumeria Srl <info@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Yearly energy estimates for small wind turbines and photovoltaic installations")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VENTORIA_MAKER_WEBSITE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
include(CPack)
