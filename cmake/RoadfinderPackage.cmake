# `make package`: a Debian package built by CPack from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME roadfinder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The roadfinder developers <maintainers@users.noreply.c-seed-15d901c5.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "route finder for a network of six roads (Traditional Chinese)")
set(CPACK_PACKAGE_DESCRIPTION
    "roadfinder finds the shortest, the traffic-flow or the fastest route in a fixed network of six
roads read from a SQLite database or a Microsoft Access file, draws it, and lets the road table be
edited. roadfinder-cli answers the same questions without a display.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only linked libraries. What Qt opens at run time is named here: the SQL
# drivers, the platform plugins and Qt's own Traditional Chinese texts. (The SVG icon engine comes
# with libqt6svg6, and libmdb3 with the reader: dpkg-shlibdeps finds both.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-uming, fonts-noto-cjk, qt6-wayland")
include(CPack)
